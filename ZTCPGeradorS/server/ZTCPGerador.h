// The report generator object: one per client. The client stores a request's parameters
// through the parameter methods, runs it with ImprimirRelatorio, fetches the printed report
// with the file methods and ends with Finaliza. The object keeps the parameters between
// requests until they are replaced; the dispatcher and the report classes read them
// through the accessors below.
#pragma once

#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/base/ContextoRelatorio.h"
#include "idl/gerador/IZTCPGerador.h"
#include "idl/gerador/LeituraAdiante.h"
#include "ZTCPGeradorS/print/LayoutADR.h"
#include "ZTCPGeradorS/print/ParametrosInterno.h"
#include "ZTCPGeradorS/server/ServicosRoteiro.h"
#include "ZTCPGeradorS/server/ZTList.h"
#include "platform/win/ArquivoC.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qk::com {
class RequestScope;
}

// One of the client's lists as a reader sees it. The lists come in pairs that share a
// count (account records and positions, managerial records and positions), and the
// client may give the two of a pair different lengths; the count held is that of the
// later call. A reader uses Elementos(): never more elements than this array holds.
template <typename T>
struct ListaCliente {
    T* pElementos = nullptr;          // null when the client gave no array
    std::uint32_t nElementos = 0;     // length of this array
    std::uint32_t nContagem = 0;      // count held for the list (shared within a pair)

    std::uint32_t Utilizaveis() const { return std::min(nElementos, nContagem); }
    std::span<T> Elementos() const { return {pElementos, Utilizaveis()}; }
};

// The four counts of the client's lists.
enum class ContagemLista : std::uint8_t {
    Contas,      // account records and account positions (count A)
    Gerencial,   // managerial records and managerial positions (count G)
    Especies,    // species positions (count E)
    Bens,        // asset positions (count B)
};

class CZTCPGerador final : public IZTCPGerador, public LeituraAdiante {
public:
    // Creates an object and hands out the interface asked for (the class factory's work).
    static HRESULT CreateInstance(REFIID riid, void** ppv);

    CZTCPGerador();
    CZTCPGerador(const CZTCPGerador&) = delete;
    CZTCPGerador& operator=(const CZTCPGerador&) = delete;

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IZTCPGerador
    HRESULT ImprimirRelatorio(DEF_PARAMETROS_DIALOGO* rParam, DEF_RELATORIOS* rRelato, std::int32_t* plImpressaoOk,
                              char* sMsgErro) override;
    HRESULT AbrirArquivo(std::int16_t* retorno, std::uint32_t* ret_erro, strParArquivo rParArquivo,
                         std::int32_t* lResultado) override;
    HRESULT FecharArquivo() override;
    HRESULT ExcluirArquivo(strParArquivo rParArquivo, std::int32_t* lResultado) override;
    HRESULT MontaListaArquivos(strParArquivo rParArquivo, char* sNomeMetodo, std::int16_t* hNumArquivos) override;
    HRESULT VerificaSeArquivoExiste(strParArquivo rParArquivo, std::int32_t* lResultado) override;
    HRESULT BuscaListaArquivos(std::int16_t nTamanho, strListaArquivos* pTabArquivos) override;
    HRESULT LerArquivo(strBuffer* rBuffer) override;
    HRESULT GravarArquivo(strBuffer rBuffer) override;
    HRESULT CopiaArquivoImpresso(std::int16_t* retorno, std::uint32_t* ret_erro, strBuffer* rBuffer,
                                 std::int32_t* lFimDeArquivo, std::int32_t lMapeamento) override;
    HRESULT Inicializa() override;
    HRESULT Finaliza() override;
    HRESULT PassaFiliais(DEF_FILIAIS_ATIVAS* prFiliaisAtivas) override;
    HRESULT PassaListaDeCampoSolicitados(std::int16_t Tamanho, strTexto* ptListaCamposSolicitados) override;
    HRESULT PassaDadosInformados(DEF_DADOS_INFORMADOS* pParam) override;
    HRESULT SetParamFiltroBens(DCP_REL_PARAMETROS* rParam) override;
    HRESULT SetParametrosPesquisa(DCP_REL_PESQUISA* rParam) override;
    HRESULT SetRegistroConta(std::uint32_t Tamanho, DCP_REL_REGISTRO_CONTA* sParametrosContas) override;
    HRESULT SetRegistroPosicoes(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) override;
    HRESULT SetRegistroGerencial(std::uint32_t Tamanho, DCP_REL_REGISTRO_CONTA* sParametrosContas) override;
    HRESULT SetRegistroPosicoesGerencial(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) override;
    HRESULT SetPosicoesEspecies(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) override;
    HRESULT SetRegistroPosicoesBens(std::uint32_t Tamanho, _RegPosicao* sParametrosPosicoes) override;
    HRESULT ZeraPonteiros() override;
    HRESULT SetPonteiros(std::uint8_t tipoCadastro, std::uint32_t ulQtde, std::uint32_t* pPonteiros) override;
    HRESULT CopiaArqDeErroDoRlto(std::int16_t* retorno, std::uint32_t* ret_erro, strBuffer* rBuffer,
                                 std::int32_t* lFimDeArquivo) override;

    // LeituraAdiante: the output streams read ahead by the stub (a whole chunk is ahead
    // while at least 1019 bytes of the open file remain; calls given back move the open
    // stream back 1019 bytes each).
    bool TrechoInteiroAFrente(Saida saida) override;
    void DevolveTrechos(Saida saida, std::uint32_t chamadas) override;

    // The id list that SetPonteiros stored for a register kind (ids in the client's order;
    // a list stored with no ids exists and is empty), or null when the client stored none.
    const CZTList<std::uint32_t>* GetPonteiros(std::uint8_t tipoCadastro) const;

    // Resets the layout reader's state and the words hrUltimo, nErroRelatorio and nErroSO;
    // done by Inicializa and at the start of every request.
    void ReiniciaLeitor();

    // ---- Report road (RoteiroRelatorio.cpp) ----

    // ImprimirRelatorio's result when the company/branch component cannot be reached.
    static constexpr HRESULT RESULTADO_FILIAL_INACESSIVEL = 19899;
    // Size of the client's error text sMsgErro: 255 characters and the NUL.
    static constexpr std::size_t TAM_MSG_ERRO = 256;

    // The data layer, properties and dispatcher that requests use; null puts back the
    // services of a new object.
    void DefineServicosRoteiro(std::unique_ptr<IServicosRoteiro> servicos);

    // The client's message: the prefix, then the detail or, when the detail is empty, a text
    // built from the process-wide error words; cut to sDestino (255 characters and the NUL).
    static void MontaMensagemErro(char (&sDestino)[TAM_MSG_ERRO], const char* sPrefixo, const char* sDetalhe);

    // ---- Folders of the file methods (ArquivosGerador.cpp) ----

    // Folder lookup: under HKEY_LOCAL_MACHINE the key sRegistro, its value sChave, the text
    // as stored up to its NUL, completed with one '/' when it does not end with one.
    // sNomeArquivo and sModo are not used. False when the key is missing (nErroRelatorio 15)
    // or the value is (nErroRelatorio 14); erroRegistro, when given, gets the registry's code.
    static bool BuscaDiretorio(const strParArquivo& rParArquivo, std::string& sDiretorio,
                               DWORD* erroRegistro = nullptr);
    // The reports folder, where the layout files are: BuscaDiretorio with the key
    // "Software\QK Sistemas\" and the value "Relatorios" (15 and 14 as there).
    static bool BuscaDiretorioRelatorios(std::string& sDiretorio, DWORD* erroRegistro = nullptr);
    // A file name from a client for a file of a given folder: a plain name that cannot leave
    // it (not empty, not "." or "..", no '/', '\' or ':'; no '*' or '?' unless curingas, for
    // a directory search). The folder's file functions refuse any other name with
    // ERROR_INVALID_NAME.
    static bool NomeArquivoSimples(std::string_view nome, bool curingas);

    // ---- What the report road, the dispatcher, the layout reader and the reports read ----

    // The request context; its pMemorias points to Memorias().
    DEF_CONTEXTO_RELATORIO& Contexto() { return m_contexto; }
    const DEF_CONTEXTO_RELATORIO& Contexto() const { return m_contexto; }
    CMemorias& Memorias() { return m_memorias; }

    // DCP_REL_PARAMETROS as the client sent it, and the converted copy (reports keep a
    // pointer to the converted copy, not a copy of it).
    const DCP_REL_PARAMETROS& ParametrosFiltro() const { return m_parametros; }
    DCP_REL_PARAMETROS_INTERNO& ParametrosInterno() { return m_parametrosInterno; }
    const DCP_REL_PARAMETROS_INTERNO& ParametrosInterno() const { return m_parametrosInterno; }
    const DCP_REL_PESQUISA& ParametrosPesquisa() const { return m_pesquisa; }
    const DEF_FILIAIS_ATIVAS& FiliaisAtivas() const { return m_filiais; }
    const DEF_DADOS_INFORMADOS& DadosInformados() const { return m_dadosInformados; }

    // Selection record images handed to the report classes; no method fills them, so they
    // stay zero.
    std::array<std::uint8_t, 1436>& RegistroBem() { return m_registroBem; }
    std::array<std::uint8_t, 98>& RegistroEspecie() { return m_registroEspecie; }
    std::array<std::uint8_t, 164>& RegistroPlanta() { return m_registroPlanta; }
    std::array<std::uint8_t, 164>& RegistroLocal() { return m_registroLocal; }
    std::array<std::uint8_t, 82>& RegistroContaPlano() { return m_registroContaPlano; }

    // The six client lists, each with its own array length and the count held for it.
    ListaCliente<const DCP_REL_REGISTRO_CONTA> RegistrosConta() const;
    // The same list for the reports that sort it in place (the ledgers).
    ListaCliente<DCP_REL_REGISTRO_CONTA> RegistrosContaOrdenaveis();
    ListaCliente<const _RegPosicao> PosicoesConta() const;
    ListaCliente<const DCP_REL_REGISTRO_CONTA> RegistrosGerencial() const;
    ListaCliente<const _RegPosicao> PosicoesGerencial() const;
    ListaCliente<const _RegPosicao> PosicoesEspecies() const;
    ListaCliente<const _RegPosicao> PosicoesBens() const;
    std::uint32_t Contagem(ContagemLista qual) const { return ContagemRef(qual); }
    // After a run the dispatcher sets to 0 the counts of the lists it handed over; the
    // arrays stay until replaced or Finaliza.
    void ZeraContagem(ContagemLista qual) { ContagemRef(qual) = 0; }

    // The texts of PassaListaDeCampoSolicitados (empty when there is no list).
    std::span<const strTexto> CamposSolicitados() const { return m_camposSolicitados; }

    // The two flags of the layout's "*a" line.
    const std::array<std::uint8_t, 2>& FlagsLinhaA() const { return m_flagsA; }

    // ---- Layout (read by CLayoutADR) ----

    // The reader's starting flags (the report road sets 1, 0, 0 before each read): standard
    // header, delimited output, map file.
    void DefineFlagsLeitor(bool lCabecalhoPadrao, bool lDelimitado, bool lMapa);
    // Reads the layout file at `caminho` (reports folder + sNomeArquivoADR) into the
    // request's tables and the context: items, conditions, vertical lines with their
    // counts, page and delimited-output settings, the three flags. False: the reason is in
    // Memorias().sMsgErro, or, when the file could not be opened, in nErroRelatorio and
    // nErroSO. Whatever was built stays in the tables, read or not, until LiberaLayout.
    bool LeLayout(const std::string& caminho);
    // Frees the layout tables and the export mode text; the context's pointers become null
    // and its counts 0. The report road calls it after the run; Inicializa, Finaliza and
    // the start of every request do too.
    void LiberaLayout();

private:
    ~CZTCPGerador();

    using ArquivoC = qk::ArquivoC;

    struct RespostaRelatorio;
    struct EstadoRequisicao;
    RespostaRelatorio Tentativa(const DEF_PARAMETROS_DIALOGO& rParam, const DEF_RELATORIOS& rRelato);
    RespostaRelatorio ExecutaRoteiro(const DEF_PARAMETROS_DIALOGO& rParam, const DEF_RELATORIOS& rRelato);
    static void RecusaDadosIncompletos(const qk::com::RequestScope& escopo, const DEF_PARAMETROS_DIALOGO& rParam,
                                       RespostaRelatorio& resposta);
    void GuardaTextosFilial(IInterfacesRoteiro& interfaces, const IPropriedadesRoteiro& propriedades);
    bool LeLayoutRelatorio(const DEF_RELATORIOS& rRelato);

    void LiberaListas();
    void FechaArquivos();
    std::uint32_t& ContagemRef(ContagemLista qual);
    const std::uint32_t& ContagemRef(ContagemLista qual) const;

    ULONG m_cRef = 0;

    // 1. The request context; its pMemorias points to m_memorias.
    DEF_CONTEXTO_RELATORIO m_contexto{};
    // 2, 3. DCP_REL_PARAMETROS as the client sent it, and its converted copy.
    DCP_REL_PARAMETROS m_parametros{};
    DCP_REL_PARAMETROS_INTERNO m_parametrosInterno{};
    // 4. Record images for the report classes and the records of the parameter methods.
    std::array<std::uint8_t, 1436> m_registroBem{};        // asset record (RegBem layout)
    std::array<std::uint8_t, 98> m_registroEspecie{};      // species record
    DEF_FILIAIS_ATIVAS m_filiais{};
    DEF_DADOS_INFORMADOS m_dadosInformados{};
    std::array<std::uint8_t, 164> m_registroPlanta{};      // plant record
    std::array<std::uint8_t, 3> m_campoEntreRegistros{};   // 3-byte field; nothing reads it
    std::array<std::uint8_t, 164> m_registroLocal{};       // location record
    std::array<std::uint8_t, 82> m_registroContaPlano{};   // asset-chart account record
    DCP_REL_PESQUISA m_pesquisa{};
    // 5. The six client lists (each array the object's own; empty = none) and their counts.
    std::vector<DCP_REL_REGISTRO_CONTA> m_registrosConta;
    std::vector<_RegPosicao> m_posicoesConta;
    std::vector<_RegPosicao> m_posicoesGerencial;
    std::vector<_RegPosicao> m_posicoesEspecies;
    std::vector<_RegPosicao> m_posicoesBens;
    std::uint32_t m_nContas = 0;
    std::uint32_t m_nBens = 0;
    std::vector<DCP_REL_REGISTRO_CONTA> m_registrosGerencial;
    std::uint32_t m_nGerencial = 0;
    std::uint32_t m_nEspecies = 0;
    // 6. The layout tables of the last read, and its "*a" flags.
    TabelasLayout m_tabelas;
    std::array<std::uint8_t, 2> m_flagsA{};
    // 7. The request's variable memory.
    CMemorias m_memorias;
    // 8. Streams of the file methods, each null when closed: the generic file, the printed
    // report or map file being streamed, the error report being streamed; the read buffers of
    // the last two (declared first: they outlive the streams that use them).
    std::unique_ptr<char[]> m_leituraImpresso;
    std::unique_ptr<char[]> m_leituraErro;
    ArquivoC m_arquivoGenerico;
    ArquivoC m_arquivoImpresso;
    ArquivoC m_arquivoErro;
    // While an output stream is open, the file it reads: its end deletes that file.
    std::string m_sCaminhoImpresso;
    std::string m_sCaminhoErro;
    // While an output stream is open: the bytes its calls gave (its position, kept here so that
    // a batch's look-ahead asks the system nothing per chunk) and the file's size when last
    // asked (-1: not a regular file).
    struct PosicaoSaida {
        std::int64_t lidos = 0;
        std::int64_t tamanho = -1;
    };
    PosicaoSaida m_posicaoImpresso;
    PosicaoSaida m_posicaoErro;
    // The generic file was opened in text mode (read with a CR before an LF dropped).
    bool m_lGenericoTexto = false;
    // 9. The file-name list of MontaListaArquivos, until BuscaListaArquivos hands it over.
    std::vector<strListaArquivos> m_listaArquivos;
    // 10. Starting flags of the layout reader, copied into the context after a read.
    bool m_lCabecalhoPadraoInicial = false;
    bool m_lDelimitadoInicial = false;
    bool m_lMapaInicial = false;
    // 11. The texts of PassaListaDeCampoSolicitados.
    std::vector<strTexto> m_camposSolicitados;
    // 12. The id lists of SetPonteiros, by register kind.
    std::map<std::uint8_t, std::unique_ptr<CZTList<std::uint32_t>>> m_ponteiros;
    // 13. The data layer, properties and dispatcher of the report road.
    std::unique_ptr<IServicosRoteiro> m_servicos;
};
