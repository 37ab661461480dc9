// Variable memory of one report request.
//
// Holds byte images of the records a report is printing, the heading texts, the names of
// the output files, the report counters and the two accumulator arrays. Every printable
// value has a 16-bit code; BuscaVariavel resolves a code once into a type and an address
// inside this object, and the print engine reads the value through that address each time
// the item prints. So every image has a fixed place for the object's whole life: setters
// copy into it, never replace it, and the object can be neither copied nor moved.
//
// Values behind an address may be unaligned (they sit at record offsets): read them with
// memcpy.
#pragma once

#include "ZTCPGeradorS/print/DiarioArquivos.h"
#include "platform/win/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Number of one printable value.
using CodigoVariavel = WORD;

// How the value at a resolved address is stored.
using TipoVariavel = BYTE;
inline constexpr TipoVariavel TV_INTEIRO = 0;       // 16-bit integer
inline constexpr TipoVariavel TV_INTEIRO_1 = 1;     // 16-bit integer, printed as type 0
inline constexpr TipoVariavel TV_INTEIRO32_2 = 2;   // types 2 to 5: 32-bit integer
inline constexpr TipoVariavel TV_INTEIRO32_3 = 3;
inline constexpr TipoVariavel TV_INTEIRO32 = 4;
inline constexpr TipoVariavel TV_INTEIRO32_5 = 5;
inline constexpr TipoVariavel TV_DOUBLE = 6;
inline constexpr TipoVariavel TV_FLOAT = 7;
inline constexpr TipoVariavel TV_DMA = 8;           // 16-bit day number
inline constexpr TipoVariavel TV_MA = 9;            // 16-bit month number
inline constexpr TipoVariavel TV_CARACTER = 10;     // one character
inline constexpr TipoVariavel TV_TEXTO = 11;        // NUL-terminated text
inline constexpr TipoVariavel TV_BYTE = 12;         // unsigned byte, printed as a number
inline constexpr TipoVariavel TV_INTEIRO64 = 13;
inline constexpr TipoVariavel TV_FORMULA = 15;      // no storage: the item's formula
inline constexpr TipoVariavel TV_MOEDA = 16;        // OLE currency
inline constexpr TipoVariavel TV_HORA = 17;         // 16-bit count of seconds of the day

// What BuscaVariavel hands back: the value's type and address (null for a formula).
struct ReferenciaVariavel {
    TipoVariavel tipo = 0;
    void* endereco = nullptr;
};

// Report work area: heading texts and dates written by the dispatcher, the report road,
// the level totals and the report classes. The layout is the original's natural one, so
// the double W10 sits on an 8-byte boundary after four unused bytes.
#pragma pack(push, 1)
struct AreaTrabalho {
    char W1[512];        // fill and heading-line text (codes 50, 1004)
    char W2[128];        // branch name (888)
    char W3[51];         // report heading (51, 1500)
    char W4[31];         // total label (9)
    WORD W5;             // period start (52)
    WORD W6;             // period end (53)
    WORD W7;             // transaction period start (58)
    WORD W8;             // transaction period end (59)
    WORD W9;             // calculation date (55)
    BYTE reservado[4];
    double W10;          // UFIR (56)
    char W11[32];        // company text (57)
    char W12[6];         // history code (62, 1015)
    char W13[6];         // (1512)
    char W14[256];       // expanded history (506)
    char W15[256];       // expanded history (507, 1513)
    char W16[42];        // (1407)
    char W17[6];         // (1408)
    std::int32_t W18;    // (1406)
    float W19;           // rate (303)
    float W20;           // rate (304)
    char W21[256];       // value-kind label (60)
    char W22[50];        // branch list (61)
    char W23[20];        // branch name (63)
    char W24[20];        // branch text (64)
    WORD W25;            // (66)
    WORD W26;            // (67)
    char W27[256];       // posting complement, lines 1 to 3 (2143-2145)
    char W28[256];
    char W29[256];
    char W30[30];        // SetNomes texts (3851, 3852)
    char W31[30];
    char W32[40];        // (1547)
    char W33[46];        // (1548)
};
#pragma pack(pop)
static_assert(sizeof(AreaTrabalho) == 2624);
static_assert(offsetof(AreaTrabalho, W5) == 722);
static_assert(offsetof(AreaTrabalho, W10) == 736);
static_assert(offsetof(AreaTrabalho, W18) == 1348);
static_assert(offsetof(AreaTrabalho, W25) == 1706);
static_assert(offsetof(AreaTrabalho, W33) == 2578);

// Posting-link texts (SetMovimentoTextos) and account attribute texts (SetAtributosConta).
struct TextosVinculo {
    char sLancamento[64];       // posting text (2156)
    WORD nNumero;               // (2157)
    char cNumero;               // 'S'/'N' (2158)
    char sTipoValor[50];        // value-kind text (2159)
    char cOpcoes[2];            // 'S'/'N' (2160, 2161)
    char cFlagsConta[4];        // 'S'/'N' (1610-1613)
    char sTipoMovimento[50];    // movement-kind text (2162)
    char sNatureza[15];         // "Débito" / "Crédito" (1614)
};

// The texts of SetTextos.
struct TextosAuxiliares {
    char sTexto1[2];            // 1620
    char sTexto2[20];           // 1634
    char sTexto3[10];           // 1621
    char sTextos[12][10];       // 1622-1633
};

class CMemorias {
public:
    // Image sizes of the records the setters take.
    static constexpr std::size_t TAM_ITEM_MOVIMENTO = 108;
    static constexpr std::size_t TAM_TEXTO_BEM = 272;
    static constexpr std::size_t TAM_BEM = 1436;
    static constexpr std::size_t TAM_ESPECIE = 98;
    static constexpr std::size_t TAM_REGISTRO576 = 576;
    static constexpr std::size_t TAM_REGISTRO494 = 494;
    static constexpr std::size_t TAM_FORNECEDOR = 3578;
    static constexpr std::size_t TAM_CONTA = 208;
    static constexpr std::size_t TAM_LOCALIZACAO = 166;
    static constexpr std::size_t TAM_PLANTA_LOCAL = 164;
    static constexpr std::size_t TAM_REQUERENTE = 116;
    static constexpr std::size_t TAM_REGISTRO144 = 144;
    static constexpr std::size_t TAM_TRANSACAO = 526;
    static constexpr std::size_t TAM_ATRIBUTOS_CONTA = 82;
    static constexpr std::size_t TAM_EMPRESA = 4818;
    static constexpr std::size_t TAM_VALORES = 80;
    static constexpr std::size_t TAM_REGISTRO96 = 96;
    static constexpr std::size_t TAM_REGISTRO40 = 40;
    static constexpr std::size_t TAM_REGISTRO112 = 112;
    static constexpr std::size_t TAM_REGISTRO224 = 224;
    static constexpr std::size_t TAM_REGISTRO308 = 308;
    static constexpr std::size_t TAM_REGISTRO92 = 92;
    static constexpr std::size_t TAM_PARALELA = 78;
    static constexpr std::size_t TAM_DADOS_FILIAL = 114;
    static constexpr std::size_t TAM_REGISTRO_LISTA = 24;
    static constexpr std::size_t TAM_REGISTRO18 = 18;
    static constexpr std::size_t TAM_PIS_COFINS = 152;
    static constexpr std::size_t TAM_VINCULO = 92;

    static constexpr int MAX_CONTADORES = 128;
    static constexpr std::size_t TAM_ACUMULADOR = 1024;

    CMemorias();
    virtual ~CMemorias();
    CMemorias(const CMemorias&) = delete;
    CMemorias& operator=(const CMemorias&) = delete;

    // Resolves a code into its type and address. False, with the variable error text set,
    // when the code names no value, or for the 129th counter of a request.
    bool BuscaVariavel(CodigoVariavel codigo, ReferenciaVariavel& referencia);
    // Sets the lookup-error flag and the "not found" text of the code.
    void ErroVariavel(CodigoVariavel codigo);
    const char* TextoErroVariavel() const { return m_ErroVariavel; }

    // Counters (code 8) are handed out per report request: the report road calls this at
    // each request, which zeroes the 128 cells and the number handed out.
    void ReiniciaContadores();

    // The two accumulator arrays (codes 5001-6024 and 10001-11024), 1024 doubles each.
    // AlocaAcumuladores gives both fresh, zeroed arrays (replacing earlier ones);
    // LiberaAcumuladores frees them. Null while not allocated.
    void AlocaAcumuladores();
    void LiberaAcumuladores();
    double* Acumulador5001() { return m_Acumulador5001.get(); }
    double* Acumulador10001() { return m_Acumulador10001.get(); }

    // Bounded writers of the work-area texts: cut to the field's width less one.
    template <std::size_t N>
    void SetTexto(char (AreaTrabalho::*campo)[N], const char* texto)
    {
        CopiaTexto(Trabalho.*campo, N, texto);
    }
    // Sets `quantidade` characters from position `inicio` (from 0) to `c`, only inside
    // the field and never over its last byte, which stays the text's end.
    template <std::size_t N>
    void PreencheTexto(char (AreaTrabalho::*campo)[N], long inicio, long quantidade, char c)
    {
        PreencheCampo(Trabalho.*campo, N, inicio, quantidade, c);
    }
    void SetTextoW1(const char* texto) { SetTexto(&AreaTrabalho::W1, texto); }

    // Setters: each copies its record whole into its image.
    void SetPagina(std::int32_t pagina);
    void SetNomeFilial(const char* nome);
    const char* NomeFilial() const { return m_NomeFilial; }
    void SetTextoFilial(const char* texto);
    void SetAtributosConta(const void* registro82);
    void SetTransacao(const void* regTransacao);
    void SetConta(const void* conta208);
    void SetContaParalela(const void* bloco78);
    void SetDescricaoParalelaGerencial(const void* bloco78);
    void SetContaGerencial(const void* conta208);
    void SetContaOrigem(const void* conta208);
    void SetContaDestino(const void* conta208);
    void SetGerencialOrigem(const void* conta208);
    void SetGerencialDestino(const void* conta208);
    void SetPlantaOrigem(const void* item164);
    void SetPlantaDestino(const void* item164);
    void SetLocalOrigem(const void* item164);
    void SetLocalDestino(const void* item164);
    void SetPlanta(const void* item164);
    void SetLocal(const void* item164);
    void SetRequerente(const void* registro116);
    void SetLocalizacao(const void* registro166);
    void SetEmpresa(const void* regEmpresa);
    void SetDadosComplementaresFilial(const void* dados114);
    void SetValores(const void* valores80);
    void SetFornecedor(const void* registro3578);
    void SetRegistro494(const void* registro);
    void SetRegistro576(const void* registro);
    void SetBem(const void* regBem);
    void SetTextosPisCofins();
    void SetRegistro144(const void* registro);
    void SetRegistro80(const void* registro);
    void SetRegistro24(const void* registro);
    void SetRegistro32(const void* registro);
    void SetRegistro720(const void* registro);
    void SetEspecie(const void* registro98);
    void SetTextos(const std::array<const char*, 15>& textos);
    void SetRegistro308(const void* registro);
    void SetRegistro92(const void* registro);
    void SetRegistro18(const void* registro);
    void SetRegistro96(const void* registro);
    void SetRegistro40(const void* registro);
    void SetRegistro112_1(const void* registro);
    void SetRegistro112_2(const void* registro);
    void SetRegistro112_3(const void* registro);
    void SetRegistro224_1(const void* registro);
    void SetRegistro224_2(const void* registro);
    void SetMovimentoTextos(const void* vinculo92);
    void SetPisCofins(const void* bloco152);
    void SetPisCofins2(const void* bloco152);
    void SetValor(double valor);
    void SetNomes(const char* nome1, const char* nome2);
    void SetRegistroLista(const void* registro24);
    void SetTextoBem(const void* registro272);
    void SetItemMovimento(const void* item108);

private:
    static void CopiaTexto(char* campo, std::size_t tamanho, const char* texto);
    static void PreencheCampo(char* campo, std::size_t tamanho, long inicio, long quantidade, char c);
    void BuscaSistema(CodigoVariavel codigo, ReferenciaVariavel& referencia);
    void BuscaCatalogo(CodigoVariavel codigo, ReferenciaVariavel& referencia);
    void BuscaAcumulador(double* acumulador, CodigoVariavel primeiro, CodigoVariavel codigo,
                         ReferenciaVariavel& referencia);

public:
    // Output file names (printed report, error report, map) and the request error text
    // that ImprimirRelatorio hands back; written by the print engine and the layout reader.
    char sArquivoImpresso[260]{};
    char sArquivoErroRelatorio[260]{};
    char sArquivoMapa[260]{};
    char sMsgErro[256]{};
    // Bytes the print engines wrote to the output files for the current request (the report
    // road sets it to 0 when a request starts), and the limit the last engine started held
    // them to (CImpressao::Inicia).
    std::uint64_t nBytesSaida = 0;
    std::uint64_t nLimiteSaida = 0;

    // The output files the print engine created for this object, by name and identity (kept
    // again after each report's last write). The client's fetch of a file deletes it; what no
    // client fetched (a client that gave up or died) goes when the object goes, and only while
    // the name is still the same file.
    void RegistraArquivoCriado(const char* caminho, int descritor);
    void ExcluiArquivosCriados();
    // Deletes one of those files, while the name is still the same file, and forgets it.
    void ExcluiArquivoCriado(const char* caminho);

    // A copy of everything a report can leave in the object but the accumulators (each
    // request gets fresh ones) and the created files: the images, texts, output file names,
    // counters and flags. Put back, the object is as it was when the copy was taken (a report
    // run again from the start sees nothing of the run before).
    std::vector<unsigned char> GuardaEstado() const;
    void RestauraEstado(const std::vector<unsigned char>& estado);
    // The bytes of that copy.
    std::size_t TamanhoEstado() const;

private:
    // Calls f(address, size) for every part of GuardaEstado's copy, always in the same order.
    template <typename Memorias, typename F>
    static void CadaParteDoEstado(Memorias& memorias, F&& f);

    struct ArquivoCriado {
        std::string caminho;
        // Device, inode and birth time (or, where the file system keeps none, the change
        // time after the engine's last write): a file made later under the name differs.
        DiarioArquivos::Identidade identidade;
    };
    std::vector<ArquivoCriado> m_arquivosCriados;

    unsigned char m_ItemMovimento[TAM_ITEM_MOVIMENTO]{};
    unsigned char m_TextoBem[TAM_TEXTO_BEM]{};
    std::unique_ptr<double[]> m_Acumulador10001{};
    std::unique_ptr<double[]> m_Acumulador5001{};
    unsigned char m_Bem[TAM_BEM]{};
    unsigned char m_Especie[TAM_ESPECIE]{};
    unsigned char m_Registro576[TAM_REGISTRO576]{};
    unsigned char m_Registro494[TAM_REGISTRO494]{};

public:
    // Transaction extra values, written by the transaction printing of the report classes
    // (codes 1535 and 1536 read the fifth and sixth).
    CY cyValoresTransacao[6]{};

private:
    unsigned char m_Fornecedor[TAM_FORNECEDOR]{};
    unsigned char m_Conta[TAM_CONTA]{};
    unsigned char m_ContaReserva1[TAM_CONTA]{};   // no code reads the two spare images
    unsigned char m_ContaReserva2[TAM_CONTA]{};
    unsigned char m_ContaDestino[TAM_CONTA]{};
    unsigned char m_ContaOrigem[TAM_CONTA]{};
    unsigned char m_GerencialDestino[TAM_CONTA]{};
    unsigned char m_GerencialOrigem[TAM_CONTA]{};
    unsigned char m_ContaGerencial[TAM_CONTA]{};
    unsigned char m_Localizacao[TAM_LOCALIZACAO]{};
    unsigned char m_Planta[TAM_PLANTA_LOCAL]{};
    unsigned char m_Local[TAM_PLANTA_LOCAL]{};
    unsigned char m_PlantaDestino[TAM_PLANTA_LOCAL]{};
    unsigned char m_LocalDestino[TAM_PLANTA_LOCAL]{};
    unsigned char m_PlantaOrigem[TAM_PLANTA_LOCAL]{};
    unsigned char m_LocalOrigem[TAM_PLANTA_LOCAL]{};
    TextosVinculo m_Vinculo{};
    unsigned char m_Requerente[TAM_REQUERENTE]{};
    unsigned char m_Registro144[TAM_REGISTRO144]{};
    unsigned char m_Transacao[TAM_TRANSACAO]{};
    unsigned char m_AtributosConta[TAM_ATRIBUTOS_CONTA]{};
    unsigned char m_Empresa[TAM_EMPRESA]{};
    char m_ErroVariavel[256]{};

public:
    // Report work area; write its texts through SetTexto/PreencheTexto.
    AreaTrabalho Trabalho{};

private:
    unsigned char m_Registro80[80]{};
    unsigned char m_Registro24[24]{};
    unsigned char m_Registro32[32]{};
    unsigned char m_Registro720[720]{};
    unsigned char m_Valores[TAM_VALORES]{};   // ten currency values
    TextosAuxiliares m_Textos{};
    unsigned char m_Registro96[TAM_REGISTRO96]{};
    unsigned char m_Registro40[TAM_REGISTRO40]{};
    char m_TextosPisCofins[7][256]{};
    std::int32_t m_QuantidadeInteira{};
    unsigned char m_Registro112_1[TAM_REGISTRO112]{};
    unsigned char m_Registro112_2[TAM_REGISTRO112]{};
    unsigned char m_Registro112_3[TAM_REGISTRO112]{};
    unsigned char m_Registro224_1[TAM_REGISTRO224]{};
    unsigned char m_Registro224_2[TAM_REGISTRO224]{};
    unsigned char m_Registro308[TAM_REGISTRO308]{};
    unsigned char m_Registro92[TAM_REGISTRO92]{};
    unsigned char m_ContaParalela[TAM_PARALELA]{};
    unsigned char m_DescricaoParalelaGerencial[TAM_PARALELA]{};
    unsigned char m_DadosComplementaresFilial[TAM_DADOS_FILIAL]{};

public:
    // Active-filter description (code 65), written by the active-filter describer.
    char sFiltroAtivo[1024]{};

private:
    unsigned char m_RegistroLista[TAM_REGISTRO_LISTA]{};
    WORD m_Hoje{};            // code 2, taken at lookup
    char m_Hora[8]{};         // code 3, "HH:mm", taken at lookup
    std::int32_t m_Pagina{};
    std::int32_t m_ContadoresUsados{};
    std::unique_ptr<double[]> m_Contadores{};
    BYTE m_ErroBusca{};
    unsigned char m_Registro18[TAM_REGISTRO18]{};
    char m_TextoFilial[100]{};
    char m_NomeFilial[104]{};
    unsigned char m_PisCofins1[TAM_PIS_COFINS]{};
    unsigned char m_PisCofins2[TAM_PIS_COFINS]{};
    double m_Valor{};         // code 2130

public:
    // Age of the asset in months (code 1035), written by the asset reports; 0 until then.
    WORD nMesesBem{};
    // The account id the level stacks use, set by the asset listing by chart account before
    // its account header; 0 until then.
    DWORD nIdContaAtual{};
};
