// CQKCFRT: the client of the suite's business-party registry. A report or the data layer
// opens it once for a company, branch and user (Abre) and reads parties by their code into
// the party record (Le). It talks to two suite servers: the Plano QK server (the chart
// settings and, in chart mode, the account that stands for a party) and the ZEZU server (the
// party's data in several records). Every call to either server is repeated while the
// server answers that the RPC server is unavailable (0x800706BA): at most 400 calls, 500 ms
// apart, so a call can block the thread for about 200 seconds.
//
// Byte 721 of the chart settings sets the mode: 'S' registry mode (a party code is its id in
// the ZEZU server), anything else chart mode (a party code is an account of the Plano QK
// server, whose +8 names the party in the ZEZU server).
//
// Besides reading (QKCFRT.cpp) the client writes parties back, hands out lists, reads in
// batches and blocks, reads contacts and extra information with their caches, and passes
// the ZEZU server's further methods through (QKCFRTGrava.cpp).
#pragma once

#include "framework/QKCFRTRegistro.h"
#include "framework/QKCreateInstance.h"
#include "platform/win/Hooks.h"
#include "platform/win/WinTypes.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IZEZU.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CQKCFRT {
public:
    // ---- Results ----
    // The client is not open, or was released after a failure (CodigoErro(16365)).
    static constexpr HRESULT ERRO_NAO_ABERTO = static_cast<HRESULT>(0x80043FED);
    static constexpr HRESULT SEM_CODIGO = 0x00040601;          // no code and no key text
    static constexpr HRESULT CONTA_NAO_ENCONTRADA = 0x000405E0;   // chart account not found
    static constexpr HRESULT CHAVE_NAO_ENCONTRADA = 0x000407BB;   // key text not found
    static constexpr HRESULT SEM_COMPLEMENTO = 0x000405FE;     // complement text empty (write)
    static constexpr HRESULT JA_CADASTRADO = 0x00040600;       // new party with a registry id
    static constexpr HRESULT TIPO_INVALIDO = 0x000405FC;       // kind letter not C, F, R, T, D
    static constexpr HRESULT PESSOA_INVALIDA = 0x000405FD;     // person letter not F, J
    static constexpr HRESULT CONTATO_DE_OUTRO = 0x00040603;    // contact of another party
    static constexpr HRESULT ERRO_CHAVE_PLANO = static_cast<HRESULT>(0x8004077A);   // CodigoErro(1914)

    // ---- Retries ----
    static constexpr int TENTATIVAS = 400;           // calls of one server method
    static constexpr DWORD PAUSA_MS = 500;           // pause after each unavailable answer
    static constexpr DWORD LIMITE_CACHE = 5000;      // default party cache limit

    static constexpr std::size_t TAM_EMPRESA = 30;   // company field: 29 characters and a NUL

    CQKCFRT();
    ~CQKCFRT();
    // Copies the servers (adding references), the switches, the settings, the company, the
    // list letters, branch, user, the cache limit and switches and the three caches; list
    // state and block buffer start empty.
    CQKCFRT(const CQKCFRT& outro);
    CQKCFRT& operator=(const CQKCFRT& outro);

    // ---- Reading ----
    // Opens the client for a company (at most 29 characters kept), branch and user: creates
    // the servers when not held, opens them and reads the chart settings. Another company
    // than the last one empties the party cache. 0 or the servers' result.
    HRESULT Abre(const char* empresa, WORD filial, DWORD usuario);
    // Reads the party whose code the caller put at +96 (or whose key text at +1300 / +1036)
    // into the caller's record and trailer, whatever the result.
    HRESULT Le(RegistroZEZUCompleto* registro, DWORD partes);
    // Reads one party into an entry (record, trailer and the two texts).
    HRESULT LeRegistro(CQKCFRTDados& dados, DWORD partes);
    // Releases the chart server and then the registry server.
    void LiberaServidores();
    // Empties the party cache.
    void LimpaCache();
    // 0x80040000 OR'ed with the number.
    static HRESULT CodigoErro(DWORD numero) { return static_cast<HRESULT>(0x80040000u | numero); }

    // ---- Party texts ----
    // A document of 11 characters as a CPF ("123.456.789-01"), of 14 as a CNPJ
    // ("12.345.678/0001-95"); other lengths unchanged.
    static std::string PontuaDocumento(const std::string& digitos);
    // A postal code number as text: 7 characters get a leading '0'; with punctuation 'S' a
    // '.' before the last six digits and a '-' before the last three; shorter texts unchanged.
    static std::string FormataCep(DWORD cep, char pontuacao);
    // The marital status text of its letter (either case); empty for any other letter.
    static const char* EstadoCivil(char letra);
    // A phone number with punctuation 'S' by its number of digits: 5 to 8 "1234-5678";
    // 9 or 10 "(11)234-5678"; 11 or 12 "(11)2345-6789". 4 characters or fewer, more than 12,
    // or punctuation other than 'S': unchanged.
    static std::string PontuaTelefone(const std::string& numero, char pontuacao);

    // ---- Caches and switches ----
    void ConfiguraCache(char ligado, DWORD limite);
    void ConfiguraCacheContatos(char ligado);
    void ConfiguraCacheInfoExtras(char ligado);
    void LimpaCacheContatos();
    void LimpaCacheInfoExtras();
    void RemoveDoCache(DWORD codigo);
    void UsaPlano(char usa);
    void OpcaoGravacao(char opcao);
    const char* Empresa() const { return m_sEmpresa; }
    WORD Filial() const { return m_hFilial; }
    DWORD Usuario() const { return m_lUsuario; }
    std::size_t EntradasCache() const { return m_CacheParceiros.size(); }
    char Pontuacao() const { return m_cPontuacao; }

    // ---- Writing ----
    // Validates the entry's record and writes it to the servers.
    HRESULT Grava(CQKCFRTDados& dados);
    // Writes the caller's record: read first (for its texts) when it has a code, then Grava;
    // the record and trailer that Grava leaves go back to the caller.
    HRESULT GravaRegistro(RegistroZEZUCompleto* registro);
    // Builds a new party from a block of another module and writes it.
    HRESULT ImportaParceiro(BlocoImportacaoZEZU bloco);

    // ---- Lists and batch reading ----
    // The next item of the list of a letter; 'N' in Mais after the last one.
    HRESULT ListaPorLetra(char letra, SaidaListaLetraZEZU* saida);
    // The next id of the list of a kind and second letter, fetched `pagina` ids at a time.
    HRESULT ListaIds(char tipo, char segunda, DWORD pagina, SaidaListaIdsZEZU* saida);
    // The number of ids of a list; restarts the id list.
    HRESULT QuantidadeIds(char tipo, char segunda, DWORD* quantidade);
    // The next party of a caller's id array (elements 6 bytes apart, each starting with a
    // 32-bit id) into the caller's record; a count of 0 zeroes the record.
    HRESULT LeLote(DWORD quantidade, const BYTE* ids, RegistroZEZUCompleto* registro, DWORD flags);
    // Block reader: start, end, and record n.
    HRESULT IniciaBlocos();
    HRESULT TerminaBlocos();
    HRESULT LeBloco(DWORD n, RegBlocoZEZU* registro);

    // ---- Contacts and extra information ----
    HRESULT LeContatoCadastro(DWORD chave, _REG_DF_ZEZU_CONTATOPS* contato);
    HRESULT LeInfoExtrasPorChave(DWORD chave, _Reg_InfoExtras_PS* registro);
    HRESULT LeContato(WORD indice, _REG_DF_ZEZU_CONTATOPS* contato);
    HRESULT LeContatoPorChave(DWORD chave, DWORD tipo, DWORD parceiro, _REG_DF_ZEZU_CONTATOPS* contato);
    HRESULT LeContatoPorChave(DWORD chave, DWORD tipo, _REG_DF_ZEZU_CONTATOPS* contato);   // party 0
    HRESULT QuantidadeContatos(WORD* quantidade);
    HRESULT LeContatos(WORD quantidade, _REG_DF_ZEZU_CONTATOPS* contatos);
    HRESULT GravaContato(WORD indice, const _REG_DF_ZEZU_CONTATOPS* contato, DWORD flags);
    static void ConverteContato(const RegContatoZEZU& servidor, _REG_DF_ZEZU_CONTATOPS& cliente);
    static void ConverteContato(const _REG_DF_ZEZU_CONTATOPS& cliente, RegContatoZEZU& servidor);

    // ---- ZEZU methods passed through (no retry, except 47) ----
    HRESULT Metodo35(BlocoZEZU<2368> bloco);
    HRESULT Metodo36(DWORD a, DWORD b);
    HRESULT Metodo37(DWORD a);
    HRESULT Metodo38(DWORD a);
    HRESULT Metodo39(DWORD a, DWORD b);
    HRESULT Metodo41(DWORD a, WORD b, DWORD c);
    HRESULT Metodo42(DWORD a, WORD b, DWORD c);
    HRESULT Metodo43(DWORD a, WORD b, DWORD c);
    HRESULT Metodo44(DWORD a, WORD b, DWORD c);
    HRESULT Metodo46(BlocoZEZU<256> bloco, DWORD a);
    HRESULT Metodo47(BlocoZEZU<516> bloco);
    HRESULT Metodo51(DWORD a, WORD b, DWORD c);   // not called when b is 0 (answers 0)
    HRESULT Metodo52(DWORD a, WORD b, DWORD c);
    HRESULT Metodo53(DWORD a, DWORD b, DWORD c);
    HRESULT Metodo54(DWORD a, DWORD b);
    HRESULT Metodo55(DWORD a, BlocoZEZU<32> bloco, DWORD b);
    HRESULT Metodo56(DWORD a, DWORD b);
    HRESULT Metodo57(DWORD a, DWORD b, DWORD c, DWORD d);
    HRESULT Metodo58(DWORD a, DWORD b);
    HRESULT Metodo59(DWORD a, BlocoZEZU<384> bloco, DWORD b, DWORD c);
    HRESULT Metodo62(DWORD a, DWORD b);
    HRESULT Metodo63(BlocoZEZU<174> bloco, DWORD a);
    HRESULT Metodo64(DWORD a, DWORD b);
    HRESULT Metodo65(DWORD a, DWORD b, DWORD c);
    HRESULT Metodo67(BlocoZEZU<458> bloco, DWORD a, DWORD b);
    HRESULT Metodo68(BlocoZEZU<458> bloco, DWORD a, DWORD b);
    HRESULT Metodo69(BlocoZEZU<458> bloco, DWORD a, DWORD b);
    HRESULT Metodo70(WORD a, BlocoZEZU<74> bloco, DWORD b);
    HRESULT Metodo71(BlocoZEZU<108> bloco, DWORD a);
    HRESULT Metodo72(DWORD a, BlocoZEZU<458> bloco, DWORD b);
    HRESULT Metodo73(DWORD a, DWORD b, DWORD c);

    // The servers, for the tests of their state.
    IPlanoQK* ServidorPlano() const { return m_pPlano.Get(); }
    IZEZU* ServidorCadastro() const { return m_pCadastro.Get(); }

private:
    friend struct CQKCFRTTeste;   // the tests set the switches of the caches and the chart

    // Grava's chart account of the party and its person records.
    HRESULT GravaContaDoParceiro(RegistroZEZU& r, RegContaPlano conta, bool novo);
    HRESULT GravaPessoa(const RegistroZEZU& r, bool pessoaFisica);

    // The retry rule: `chamada` runs while it answers 0x800706BA, at most TENTATIVAS times,
    // with a pause after each such answer; a negative result then releases the servers.
    template <class Chamada>
    HRESULT Repete(Chamada&& chamada)
    {
        HRESULT hr = RPC_S_SERVER_UNAVAILABLE_HR;
        for (int tentativa = 0; hr == RPC_S_SERVER_UNAVAILABLE_HR && tentativa < TENTATIVAS; ++tentativa) {
            hr = chamada();
            if (hr == RPC_S_SERVER_UNAVAILABLE_HR)
                Sleep(PAUSA_MS);
        }
        if (FAILED(hr))
            LiberaAposFalha();
        return hr;
    }

    // Releases the registry server, and the chart server while use chart server is set.
    void LiberaAposFalha();
    bool ModoCadastro() const { return m_Configuracao.ModoCadastro == 'S'; }

    // Conversions of the servers' records into the party record (the party record is
    // zeroed by the reader first). ConvertePrincipal also takes the registry-mode texts.
    void ConverteConta(RegistroZEZU& r, const RegContaPlano& conta) const;
    void ConvertePrincipal(RegistroZEZU& r, const RegZEZUPrincipal& p) const;
    static void ConverteCentesimos(RegistroZEZU& r, const RegZEZUPrincipal& p);
    static void ConverteTaxas(RegistroZEZU& r, const RegZEZUTaxas& t);
    static void ConverteRegistro23(RegistroZEZU& r, const RegZEZU23& s);
    static void ConverteRegistro29(RegistroZEZU& r, const RegZEZU29& s);
    void ConverteComplemento(RegistroZEZU& r, const RegZEZUComplemento& c);   // sets the punctuation switch
    static void ConverteInfoExtras(RegistroZEZU& r, const RegZEZUInfoExtras& t);
    static void ConvertePessoaFisica(RegistroZEZU& r, const RegZEZUPessoaFisica& f);
    static void ConvertePessoaRelacionada(RegistroZEZU& r, const RegZEZUPessoaRelacionada& s);
    static void ConvertePessoaJuridica(RegistroZEZU& r, const RegZEZUPessoaJuridica& j);
    static void ConverteFechamento(RegistroZEZU& r, const RegZEZUPrincipal& p);
    // The rates of a main record (slot 32) when it says it has them; zero otherwise.
    HRESULT LeTaxas(RegistroZEZU& r, const RegZEZUPrincipal& p);

    // Fields in the order of the client's data model.
    CQKComPtr<IPlanoQK> m_pPlano;                    // chart server
    CQKComPtr<IZEZU> m_pCadastro;                    // registry server
    char m_cPontuacao = 0;                           // 'S': postal codes and phones punctuated
    ConfiguracaoPlanoQK m_Configuracao{};            // chart settings of the last Abre
    DWORD m_lItensEntregues = 0;                     // letter-keyed list: items handed out
    DWORD m_lItensLista = 0;                         // letter-keyed list: items held
    char m_sEmpresa[TAM_EMPRESA] = {};
    char m_cLetraLista = 0;                          // kind letter of the last id list
    char m_cSegundaLetraLista = 0;                   // second letter of the last id list
    WORD m_hFilial = 0;
    DWORD m_lUsuario = 0;

    // Letter-keyed list.
    std::vector<ItemListaLetraZEZU> m_ItensLetra;
    DWORD m_lProximoItem = 0;
    // Batch reader: the caller's id array (not owned), position, ids left, the ids and items
    // of the current block.
    const BYTE* m_pIdsLote = nullptr;
    DWORD m_lPosicaoLote = 0;
    DWORD m_lRestantesLote = 0;
    std::array<DWORD, ZEZU_ITENS_LOTE> m_IdsBloco{};
    std::unique_ptr<ItemLoteZEZU[]> m_pItensLote;
    DWORD m_lItensBloco = 0;
    DWORD m_lProximoItemBloco = 0;
    // Id list: the page of ids, the next one, the total and the ids handed out.
    std::vector<DWORD> m_IdsPagina;
    DWORD m_lProximoId = 0;
    DWORD m_lTotalIds = 0;
    DWORD m_lIdsPagina = 0;                          // handed out in the current page
    DWORD m_lIdsEntregues = 0;                       // handed out in all
    char m_cListaEmCurso = 0;                        // an id list is under way
    // Block reader: the first and last number held.
    DWORD m_lPrimeiroBloco = 0;
    DWORD m_lUltimoBloco = 0;

    char m_cUsaPlano = 1;                            // 0: no chart server, no reading
    char m_cOpcaoGravacao = 0;                       // read only by Grava
    char m_cFlagPlano = 0;                           // byte 291 of the settings is 'S'/'s'

    std::unordered_map<DWORD, CQKCFRTDados> m_CacheParceiros;
    std::unordered_map<DWORD, _REG_DF_ZEZU_CONTATOPS> m_CacheContatos;
    std::unordered_map<DWORD, _Reg_InfoExtras_PS> m_CacheInfoExtras;
    DWORD m_lLimiteCache = LIMITE_CACHE;
    char m_cCacheParceiros = 0;
    char m_cCacheContatos = 0;
    char m_cCacheInfoExtras = 0;
    std::unique_ptr<RegBlocoZEZU[]> m_pBlocos;       // block reader buffer, 200 records
};
