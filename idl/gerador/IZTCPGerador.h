// The report generator's interface and identifiers (type library ZTCPGERADORSLib 1.0).
// The methods are in the interface's slot order (3..28 after the three of IUnknown):
// proxies and stubs call them by slot number, so the order is part of the contract.
#pragma once

#include "idl/gerador/RegistrosGerador.h"
#include "platform/com/Unknown.h"

#include <cstdint>

// {D1B148E4-DA56-11D3-B0FA-00D0092E5740} type library ZTCPGERADORSLib, version 1.0
constexpr GUID LIBID_ZTCPGERADORSLib = {0xD1B148E4, 0xDA56, 0x11D3, {0xB0, 0xFA, 0x00, 0xD0, 0x09, 0x2E, 0x57, 0x40}};
// {D1B148F2-DA56-11D3-B0FA-00D0092E5740} coclass ZTCPGerador ("ZTCPGerador Class")
constexpr CLSID CLSID_ZTCPGerador = {0xD1B148F2, 0xDA56, 0x11D3, {0xB0, 0xFA, 0x00, 0xD0, 0x09, 0x2E, 0x57, 0x40}};
// {D1B148F1-DA56-11D3-B0FA-00D0092E5740} interface IZTCPGerador ("IZTCPGerador Interface")
constexpr IID IID_IZTCPGerador = {0xD1B148F1, 0xDA56, 0x11D3, {0xB0, 0xFA, 0x00, 0xD0, 0x09, 0x2E, 0x57, 0x40}};

// Every method returns S_OK, except ImprimirRelatorio, which returns 19899 (a success
// code) when the company/branch component cannot be reached. The file methods report
// their errors in `retorno` (0 = success) and `ret_erro` (the system's last error).
struct IZTCPGerador : public IUnknown {
    static constexpr IID iid = IID_IZTCPGerador;

    // slot 3; sMsgErro: 256 bytes
    virtual HRESULT ImprimirRelatorio(DEF_PARAMETROS_DIALOGO* rParam, DEF_RELATORIOS* rRelato,
                                      std::int32_t* plImpressaoOk, char* sMsgErro) = 0;
    // slot 4
    virtual HRESULT AbrirArquivo(std::int16_t* retorno, std::uint32_t* ret_erro, strParArquivo rParArquivo,
                                 std::int32_t* lResultado) = 0;
    // slot 5
    virtual HRESULT FecharArquivo() = 0;
    // slot 6
    virtual HRESULT ExcluirArquivo(strParArquivo rParArquivo, std::int32_t* lResultado) = 0;
    // slot 7; sNomeMetodo: 4 bytes
    virtual HRESULT MontaListaArquivos(strParArquivo rParArquivo, char* sNomeMetodo,
                                       std::int16_t* hNumArquivos) = 0;
    // slot 8
    virtual HRESULT VerificaSeArquivoExiste(strParArquivo rParArquivo, std::int32_t* lResultado) = 0;
    // slot 9
    virtual HRESULT BuscaListaArquivos(std::int16_t nTamanho, strListaArquivos* pTabArquivos) = 0;
    // slot 10
    virtual HRESULT LerArquivo(strBuffer* rBuffer) = 0;
    // slot 11
    virtual HRESULT GravarArquivo(strBuffer rBuffer) = 0;
    // slot 12
    virtual HRESULT CopiaArquivoImpresso(std::int16_t* retorno, std::uint32_t* ret_erro, strBuffer* rBuffer,
                                         std::int32_t* lFimDeArquivo, std::int32_t lMapeamento) = 0;
    // slot 13
    virtual HRESULT Inicializa() = 0;
    // slot 14
    virtual HRESULT Finaliza() = 0;
    // slot 15
    virtual HRESULT PassaFiliais(DEF_FILIAIS_ATIVAS* prFiliaisAtivas) = 0;
    // slot 16
    virtual HRESULT PassaListaDeCampoSolicitados(std::int16_t Tamanho, strTexto* ptListaCamposSolicitados) = 0;
    // slot 17
    virtual HRESULT PassaDadosInformados(DEF_DADOS_INFORMADOS* pParam) = 0;
    // slot 18
    virtual HRESULT SetParamFiltroBens(DCP_REL_PARAMETROS* rParam) = 0;
    // slot 19
    virtual HRESULT SetParametrosPesquisa(DCP_REL_PESQUISA* rParam) = 0;
    // slot 20
    virtual HRESULT SetRegistroConta(std::uint32_t Tamanho, DCP_REL_REGISTRO_CONTA* sParametrosContas) = 0;
    // slot 21
    virtual HRESULT SetRegistroPosicoes(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) = 0;
    // slot 22
    virtual HRESULT SetRegistroGerencial(std::uint32_t Tamanho, DCP_REL_REGISTRO_CONTA* sParametrosContas) = 0;
    // slot 23
    virtual HRESULT SetRegistroPosicoesGerencial(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) = 0;
    // slot 24
    virtual HRESULT SetPosicoesEspecies(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) = 0;
    // slot 25
    virtual HRESULT SetRegistroPosicoesBens(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) = 0;
    // slot 26
    virtual HRESULT ZeraPonteiros() = 0;
    // slot 27
    virtual HRESULT SetPonteiros(std::uint8_t tipoCadastro, std::uint32_t ulQtde, std::uint32_t* pPonteiros) = 0;
    // slot 28
    virtual HRESULT CopiaArqDeErroDoRlto(std::int16_t* retorno, std::uint32_t* ret_erro, strBuffer* rBuffer,
                                         std::int32_t* lFimDeArquivo) = 0;

protected:
    ~IZTCPGerador() = default;
};

// Every program that uses the interface can call it in another process: its proxy and stub
// (ZTCPGeradorPS.cpp) are registered before main.
bool RegisterIZTCPGeradorMarshaler();
inline const bool kIZTCPGeradorMarshaler = RegisterIZTCPGeradorMarshaler();
