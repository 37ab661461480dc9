// CPropriedades: the company and its branches as three of the suite's servers give them. It
// opens the company on the company/branch component QKCN_Filial, reads the company record
// (whose text at +442 heads the reports) and branch 1's texts, reads the company's
// properties record from the properties-file server, and can list the branches a user may
// see (branch access server) and check that they share one configuration.
//
// Every failure leaves its code in the object (Erro()) and returns false; nothing is shown
// or thrown. While a file "LogProp.log" exists in the company's folder of module "EF", some
// failures also append a line to "LogErroProp.txt" there (GravaLog).
//
// The report road creates one per request: AbreFilial (read flag 1), AbreEmpresa (release
// flag 1), the company record's text, Finaliza, deletion.
#pragma once

#include "idl/suite/RegistrosCadastro.h"
#include "idl/gerador/RegistrosGerador.h"
#include "platform/com/ComPtr.h"
#include "platform/win/WinTypes.h"
#include "idl/suite/IPropriedadesArquivo.h"
#include "idl/suite/IQKCN_Filial.h"

#include <cstdint>

// Failure codes (Erro()).
enum : std::int16_t {
    ERRO_PROP_CRIA_ARQUIVO = 5000,          // the properties-file server could not be created
    ERRO_PROP_ABRE_ARQUIVO = 5001,          // its open call failed
    ERRO_PROP_STATUS_ABRE_ARQUIVO = 5002,   // its open call refused (status)
    ERRO_PROP_CRIA_FILIAL = 5003,           // QKCN_Filial could not be created
    ERRO_PROP_ABRE_FILIAL = 5004,           // its open call failed
    ERRO_PROP_OPCAO_FILIAL = 5005,          // its option call failed
    ERRO_PROP_SELECIONA_EMPRESA = 5007,     // its selection call failed
    // The branch's complementary data could not be read, or the properties record was asked
    // for without the properties-file server.
    ERRO_PROP_SEM_DADOS = 5009,
    ERRO_PROP_INICIA_LEITURA = 5010,        // reading the properties record: slot 10
    ERRO_PROP_STATUS_INICIA_LEITURA = 5011,
    ERRO_PROP_LOCALIZA_EMPRESA = 5012,      // slot 14
    ERRO_PROP_STATUS_LOCALIZA_EMPRESA = 5013,
    ERRO_PROP_LE_PROPRIEDADES = 5014,       // slot 13
    ERRO_PROP_FINALIZA_LEITURA = 5016,      // slot 11
    ERRO_PROP_STATUS_FINALIZA_LEITURA = 5017,
    ERRO_PROP_SEM_ARQUIVO_FILIAL = 5018,    // a branch's area asked for without the server
    ERRO_PROP_INICIA_FILIAL = 5019,         // reading a branch's area: slot 4
    ERRO_PROP_STATUS_INICIA_FILIAL = 5020,
    ERRO_PROP_SELECIONA_FILIAL = 5021,      // slot 8
    ERRO_PROP_STATUS_SELECIONA_FILIAL = 5022,
    ERRO_PROP_LE_FILIAL = 5023,             // slot 7
    ERRO_PROP_FINALIZA_FILIAL = 5025,       // slot 5
    ERRO_PROP_STATUS_FINALIZA_FILIAL = 5026,
    ERRO_PROP_LE_EMPRESA = 5027,            // the company record could not be read
    ERRO_PROP_CRIA_ACESSO = 5029,           // the branch access server could not be created
    ERRO_PROP_ABRE_ACESSO = 5030,           // its open call failed
    ERRO_PROP_FILIAIS_ATIVAS = 5031,        // its list of the user's branches failed
    ERRO_PROP_OPCAO25 = 5038,               // the properties-file server's option 25 failed
    ERRO_PROP_TEXTO_FILIAL = 5039,          // branch 1's text could not be read
    ERRO_PROP_ABRE_EMPRESA = 15009,         // AbreFilial: opening the company failed
    ERRO_PROP_SELECAO = 15010,              // AbreEmpresa: the company selection failed
};

// Sites of the log entries (GravaLog).
enum : DWORD {
    LOG_PROP_ABRE_EMPRESA = 123,            // opening the company failed inside AbreFilial
    LOG_PROP_SEM_ARQUIVO = 132,             // the company keeps no properties file
    LOG_PROP_DADOS_COMPLEMENTARES = 280,    // the branch's complementary data could not be read
    LOG_PROP_SEM_SERVIDOR = 371,            // properties record asked for without the server
};

class CPropriedades {
public:
    CPropriedades();
    ~CPropriedades();
    CPropriedades(const CPropriedades&) = delete;
    CPropriedades& operator=(const CPropriedades&) = delete;

    // Opens the company on QKCN_Filial (connecting first when not connected), reads the
    // selection area, branch 1's text and complementary data and the company record of
    // branch 1; with `libera` set, the component is released at the end.
    bool AbreEmpresa(const char* empresa, WORD usuario, LONG secao, BOOL libera);
    // AbreEmpresa keeping the component connected, then, when the company keeps a properties
    // file, opens it on the properties-file server and (with `le` set) reads the company's
    // properties record into the object.
    bool AbreFilial(const char* empresa, WORD usuario, LONG secao, BOOL le);
    // The company's properties record from the open properties file.
    bool LeRegistroPropriedades(PropriedadesEmpresa& registro);
    bool LeRegistroPropriedadesAtual();   // into the object's own record
    // The company record of a branch, into the object's record.
    bool LeEmpresa(WORD filial);
    // The company selection area of the connected component.
    bool SelecionaEmpresa(RegSelecaoEmpresa& area);

    // The property area of a branch at a day (16-bit day number) from the open properties file.
    bool LePropriedadesFilial(WORD filial, WORD dia, PropriedadesFilial& area);
    // The same into the object's area, the day taken through CZTDma (a day outside the
    // 16-bit window becomes 0).
    bool LePropriedadesFilialMes(WORD filial, WORD dia);
    bool LePropriedadesFilialDia(WORD filial, WORD dia);
    // The branches the user may see, from the branch access server; iFilialUnica becomes the
    // lowest visible branch 1..999.
    bool FiliaisPermitidas(const char* empresa, WORD usuario, LONG secao, DEF_FILIAIS_ATIVAS& filiais);
    // Option 25 of the open properties file.
    bool Opcao25(LONG valor);
    // True, with the user's branches of the branch's company that share one configuration
    // in `resultado`, when more than one of them does, exactly one leads (setting 1) and at
    // least one follows (setting 2); `resultado` is untouched otherwise. The company and
    // the properties file must be open (AbreFilial).
    bool VerificaConfiguracaoUnica(const char* empresa, WORD usuario, LONG secao, WORD dia, WORD filial,
                                   DEF_FILIAIS_ATIVAS& resultado);

    // Release the properties-file server, then QKCN_Filial. Finaliza is the road's call
    // before deletion; the destructor calls Libera.
    void Finaliza();
    void Libera();

    // One log entry of the site, while "LogProp.log" exists in the company's "EF" folder.
    void GravaLog(DWORD local);

    // What was read.
    const RegEmpresa& Empresa() const { return m_Empresa; }
    const char* TextoEmpresa() const { return m_Empresa.Var870; }   // +442: the heading's text
    const char* TextoFilial() const { return m_sTextoFilial; }
    const DadosComplementaresFilial& DadosComplementares() const { return m_DadosComplementares; }
    const PropriedadesEmpresa& Propriedades() const { return m_Propriedades; }
    const PropriedadesFilial& AreaFilial() const { return m_PropriedadesFilial; }
    const RegSelecaoEmpresa& Selecao() const { return m_Selecao; }
    std::int16_t Erro() const { return m_nErro; }
    HRESULT UltimoHResult() const { return m_hr; }

private:
    bool Falha(std::int16_t codigo);
    // The two status words of a call: a negative result gives `codigoHr`, a status other
    // than 0 `codigoStatus` (when given), each with false.
    bool VerificaStatus(HRESULT hr, std::int16_t codigoHr, std::int16_t codigoStatus = 0);
    void LiberaFilial();

    qk::com::ComPtr<IQKCN_Filial> m_pFilial;
    RegEmpresa m_Empresa;
    char m_sTextoFilial[128];
    DadosComplementaresFilial m_DadosComplementares;
    PropriedadesEmpresa m_Propriedades;
    PropriedadesFilial m_PropriedadesFilial;
    RegSelecaoEmpresa m_Selecao;
    std::int16_t m_nErro;
    qk::com::ComPtr<IPropriedadesArquivo> m_pArquivo;
    char m_sEmpresa[24];
    WORD m_hUsuario;
    LONG m_nSecao;
    HRESULT m_hr;
    WORD m_wStatus;
    DWORD m_dwStatus2;
    char m_sTrabalho[MAX_PATH];   // the log's folder
};
