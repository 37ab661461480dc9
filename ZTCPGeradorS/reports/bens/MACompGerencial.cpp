/*
 * Prints a listing of assets grouped by account and managerial account, either of them as the
 * outer group, with the transactions of an asset below its line. Imprime picks the grouping and
 * Executa does the run: it connects the servers, builds two account tables, loads the assets in
 * group order, prints them one at a time and closes. For an asset, ImprimeBem reads the record,
 * has a break method close and open groups, fills the memory area behind the bands and then lists
 * the transactions. The breaks compare neighbours, so the load order must match the break method
 * in use.
 */
#include "ZTCPGeradorS/reports/bens/MACompGerencial.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/base/GruposVariaveis.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/AuxiliaresBens.h"
#include "ZTCPGeradorS/reports/bens/ServidoresBens.h"
#include "ZTCPGeradorS/reports/ContasComposicao.h"
#include "ZTCPGeradorS/reports/VocabularioBens.h"
#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"
#include "framework/QKTrace.h"
#include "framework/TextoRelatorio.h"
#include "idl/suite/IAcessoFiliais.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"
#include "platform/win/Hooks.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr const char* kFonteMACompGerencial = "MACompGerencial";

constexpr std::int32_t kFaixasTituloMACompGerencial = 2;
// Band 1 opens the outer group and band 2 the inner one in both compositions. The footers instead
// follow the kind of group: 5 closes an account and 6 a managerial account, whichever is outer.
// That is why the two compositions print 5 and 6 in opposite order.
constexpr std::int32_t kFaixaGrupo1 = 1;
constexpr std::int32_t kFaixaGrupo2 = 2;
constexpr std::int32_t kFaixaBemMACompGerencial = 3;
constexpr std::int32_t kFaixaTransacaoMACompGerencial = 4;
constexpr std::int32_t kFaixaRodape5 = 5;
constexpr std::int32_t kFaixaRodape6 = 6;
constexpr std::int32_t kFaixaFim = 7;
constexpr std::int32_t kFaixaFinalMACompGerencial = 99;

// The run ended before printing because a server could not be created (no report error
// number is set for it).
constexpr std::int32_t kErroServidor = -1;

// At most this many accounts, items or transactions are taken from one count.
constexpr DWORD kMaximoRegistros = 1'000'000;
// The lines of a history's template: the first characters of the complement.
constexpr std::size_t kComplementoHistoricoMACompGerencial = 186;
// The species description keeps its first 50 characters.
constexpr std::size_t kDescricaoEspecie = 50;

// The sort keys the report writes over the first five of mParam_Sort: 15 the account, 16 the
// managerial account (their descriptions), then 1, 3, 4.
constexpr WORD kChavesPorConta[5] = {15, 16, 1, 3, 4};
// Swapping the first two keys makes the managerial account the outer group. QuebraPorGerencial
// depends on this order; with the other array it would open and close groups at nearly random
// places.
constexpr WORD kChavesPorGerencial[5] = {16, 15, 1, 3, 4};

// The value of a line: from the calculated values with `calcul` 1, else from the asset record
// (kZero: zero). Destination offsets in Registro576.
struct OrigemValorMACompGerencial {
    std::size_t destino;
    std::size_t calculado;
    std::size_t proprio;
};
// Offset 0 could be a real source, so the marker is a value that no record offset can reach.
constexpr std::size_t kZeroMACompGerencial = SIZE_MAX;
// Row {8, 18, 802} fills destination 8 from offset 18 of the calculated values, or from offset 802
// of the asset record. The last four rows have no source in the asset record and print zero unless
// `calcul` is 1. No row targets destination 40, so the loop in ImprimeBem leaves that amount as
// initialised.
constexpr OrigemValorMACompGerencial kOrigensMACompGerencial[] = {
    {0, 10, 794},   {8, 18, 802},   {16, 50, 810},   {24, 58, 818},   {32, 66, 826},    {48, 82, 834},
    {56, 122, 842}, {64, 130, 850}, {72, 90, kZeroMACompGerencial}, {80, 98, kZeroMACompGerencial}, {88, 106, kZeroMACompGerencial}, {96, 138, kZeroMACompGerencial},
};

// The transaction kinds in the order they are listed, with their selection flag.
struct TipoListado {
    unsigned tipo;
    std::uint8_t DCP_REL_PARAMETROS::*flag;
};
// ImprimeTransacoes goes through the asset's transactions once for each selected row, so this
// order, and not the date, is the first order of the printed lines.
constexpr TipoListado kTiposListados[] = {
    {9, &DCP_REL_PARAMETROS::bemdes},  {10, &DCP_REL_PARAMETROS::bemagl}, {5, &DCP_REL_PARAMETROS::bembto},
    {6, &DCP_REL_PARAMETROS::bembpa},  {7, &DCP_REL_PARAMETROS::bemvto},  {8, &DCP_REL_PARAMETROS::bemvpa},
    {11, &DCP_REL_PARAMETROS::bemtra},
};

// What a transfer moved: the first of these bits of its flag word that is set.
struct TextoTransferencia {
    DWORD bit;
    const char* texto;
};
// The table order decides when several bits are set: 0x600 gives "Conta", because 0x200 is tested
// before 0x400. The texts are padded to nine characters so that they have equal width.
constexpr TextoTransferencia kTransferencias[] = {
    {0x200, "Conta    "}, {0x400, "Gerencial"}, {0x800, "Planta   "}, {0x10000, "Filial   "}, {0x40000, "Local    "},
};

// A fixed text field into another (char or byte arrays), cut to the destination and to
// `limite` characters (not necessarily zero-ended).
template <class D, std::size_t N, class O, std::size_t M>
void CopiaCampo(D (&destino)[N], const O (&origem)[M], std::size_t limite = N)
{
    static_assert(sizeof(D) == 1 && sizeof(O) == 1);
    std::memset(destino, 0, N);
    const auto* texto = reinterpret_cast<const char*>(origem);
    // strnlen stops at M, so a source that fills its whole array without a zero is not read past
    // its end. The copy is the smallest of the text length, the limit and N: 15 characters with a
    // limit of 12 give 12. The memset above leaves zeros after a shorter text.
    std::memcpy(destino, texto, std::min({strnlen(texto, M), limite, N}));
}

// Finds the table entry with this id by a linear search. An unknown id does not give null but the
// first entry: in a table with ids 5 and 8, asking for 9 returns the entry of 5. Null comes back
// for an empty table alone, so callers test for that case. The pointer goes into the vector and is
// valid until the table changes.
const DCP_REL_REGISTRO_CONTA* Entrada(const std::vector<DCP_REL_REGISTRO_CONTA>& tabela, DWORD id)
{
    if (tabela.empty())
        return nullptr;
    for (const DCP_REL_REGISTRO_CONTA& entrada : tabela)
        if (static_cast<DWORD>(entrada.PosicaoCP) == id)
            return &entrada;
    return &tabela.front();
}

}   // namespace

CMACompGerencial::CMACompGerencial() = default;

CMACompGerencial::~CMACompGerencial() = default;

// Needs a non-null pMemorias; Executa tests it before anything else in the run calls this.
CMemorias& CMACompGerencial::Memorias() const
{
    return *m_contexto.pMemorias;
}

// Builds the 128-bit selection that goes both to the asset server's filter in Executa and to the
// loader in Carrega, so the two select by the same rule. With valori and lautec set and the other
// options off, the first word has bits 28, 30, 33 and 34, which is 0x650000000, and the second
// word is 0.
std::array<std::uint64_t, 2> CMACompGerencial::MascaraTipoValor(const DCP_REL_PARAMETROS& p)
{
    std::array<std::uint64_t, 2> mascara{};
    // The one must be 64 bits wide, because shifting a 32-bit value by 32 or more is undefined.
    const auto bit = [](unsigned n) { return std::uint64_t{1} << n; };
    mascara[0] |= p.valori ? bit(28) : 0;
    mascara[0] |= p.adicao ? bit(29) : 0;
    mascara[0] |= p.lautec ? bit(30) : 0;
    mascara[0] |= p.decret ? bit(31) : 0;
    mascara[0] |= p.coresp ? bit(32) : 0;
    // Debit and credit assets alike.
    mascara[0] |= bit(33) | bit(34);
    mascara[0] |= p.BensAtivos != 0 ? bit(38) : 0;
    mascara[1] |= p.vlrsoc ? bit(0) : 0;
    return mascara;
}

// Turns a table entry into the account record the bands print. The callers pass comId true for
// accounts and false for managerial accounts, whose image keeps Id 0. An empty table gives a
// zeroed image, and an unknown id gives the texts of the first entry, through Entrada.
RegContaPlano CMACompGerencial::Imagem(const std::vector<DCP_REL_REGISTRO_CONTA>& tabela, DWORD id, bool comId)
{
    RegContaPlano imagem{};
    const DCP_REL_REGISTRO_CONTA* entrada = Entrada(tabela, id);
    if (!entrada)
        return imagem;
    if (comId)
        imagem.Id = static_cast<DWORD>(entrada->PosicaoCP);
    CopiaCampo(imagem.Classificacao, entrada->Classificacao);
    CopiaCampo(imagem.Codigo, entrada->Codigo, 12);
    CopiaCampo(imagem.Descricao, entrada->Nome);
    return imagem;
}

// Supplies the account's side of the sign calculation in ImprimeBem. It has the same fallback as
// Imagem: the first entry's attributes for an unknown id, and 0 for an empty table.
DWORD CMACompGerencial::AtributosDe(const std::vector<DCP_REL_REGISTRO_CONTA>& tabela, DWORD id)
{
    const DCP_REL_REGISTRO_CONTA* entrada = Entrada(tabela, id);
    return entrada ? static_cast<DWORD>(entrada->ATRIBUTOS) : 0;
}

// Branch numbers count from 1, so number 3 reads element 2. Zero, or a number beyond the table,
// comes back unchanged.
WORD CMACompGerencial::CodigoFilial(WORD filial) const
{
    if (filial >= 1 && filial <= m_tabelaFiliais.size())
        return m_tabelaFiliais[filial - 1].Codigo;
    return filial;
}

// ---- The run -----------------------------------------------------------------------------------

bool CMACompGerencial::Imprime()
{
    // Executa writes m_erro on failure and does not clear it, so it has to be zero before the run.
    // A run that finds no assets leaves it at zero and counts as a success.
    m_erro = 0;
    if (m_parametros.composicao_conta == 0)
        ImprimePorConta();
    else
        ImprimePorGerencial();
    return m_erro == 0;
}

void CMACompGerencial::ImprimePorConta()
{
    Executa(Composicao::PorConta);
}

void CMACompGerencial::ImprimePorGerencial()
{
    Executa(Composicao::PorGerencial);
}

void CMACompGerencial::Executa(Composicao composicao)
{
    if (!m_contexto.pMemorias) {
        m_erro = kErroServidor;
        return;
    }
    // The number of title bands is set in the context before the context is handed to m_impressao,
    // and both come before Inicia.
    m_contexto.nFaixasTitulo = kFaixasTituloMACompGerencial;
    m_impressao.SetContexto(m_contexto);
    if (!m_impressao.Inicia(true)) {
        nErroRelatorio = 1;
        m_erro = 1;
        return;
    }

    const DEF_PARAMETROS_DIALOGO& dialogo = m_contexto.rParametros;
    m_empresa = auxbens::Texto(dialogo.sEmpresa);
    m_usuario = dialogo.hUsuario;
    m_secao = dialogo.nSecao;
    if (!Conecta()) {
        m_erro = kErroServidor;
        Desconecta();
        return;
    }

    // The group flags come first because the supplier client and ImprimeBem consult them. Both
    // tables must exist before Carrega, which passes their ids to the loader, and they need the
    // servers that Conecta opened.
    MarcaGrupos();
    MontaTabelaContas();
    MontaTabelaGerencial();

    // The tables to the asset server, each element the id and 32 classification characters.
    const auto tabela36 = [](const std::vector<DCP_REL_REGISTRO_CONTA>& tabela) {
        std::vector<ItemTabelaConta> itens(tabela.size());
        for (std::size_t i = 0; i < tabela.size(); ++i) {
            itens[i].PosicaoCP = static_cast<DWORD>(tabela[i].PosicaoCP);
            // The length is that of the destination field, so a full classification arrives
            // without a closing zero.
            std::memcpy(itens[i].Classificacao, tabela[i].Classificacao, sizeof itens[i].Classificacao);
        }
        return itens;
    };
    const std::vector<ItemTabelaConta> contas36 = tabela36(m_tabelaContas);
    const std::vector<ItemTabelaConta> gerenciais36 = tabela36(m_tabelaGerencial);
    m_servidores.Bens()->DefineTabelaPlano(static_cast<DWORD>(contas36.size()), contas36.data());
    m_servidores.Bens()->DefineTabelaGerencial(static_cast<DWORD>(gerenciais36.size()), gerenciais36.data());

    const std::array<std::uint64_t, 2> mascara = MascaraTipoValor(m_parametros);
    // The mask is copied byte for byte into the filter, so a change in the size of RegFiltroBens
    // must stop the build here.
    static_assert(sizeof mascara == sizeof(RegFiltroBens));
    RegFiltroBens filtro{};
    std::memcpy(&filtro, mascara.data(), sizeof filtro);
    hrUltimo = m_servidores.Bens()->DefineFiltro(&filtro);

    // The client object is created in every run that gets this far but opened just when the layout
    // uses supplier variables. ImprimeBem tests the same flag before reading through it.
    m_pFornecedor = std::make_unique<CQKCFRT>();
    if (m_grupos.fornecedor)
        m_pFornecedor->Abre(m_empresa.c_str(), m_usuario, static_cast<DWORD>(m_secao));

    if (Carrega(composicao) && !m_bens.empty()) {
        // Zero in the previous ids means that no group is open, which holds back the footers, and
        // the true flags make the first asset open both groups.
        m_contaAnterior = 0;
        m_gerencialAnterior = 0;
        m_novaConta = true;
        m_novaGerencial = true;
        // The position is passed instead of the record because ImprimeBem also uses it to find the
        // asset's calculated values in m_valores.
        for (std::size_t i = 0; i < m_bens.size(); ++i)
            ImprimeBem(i, composicao);

        // The closing bands print what the last line left in the variables.
        if (composicao == Composicao::PorConta) {
            for (std::int32_t faixa : {kFaixaRodape6, kFaixaRodape5, kFaixaFim, kFaixaFinalMACompGerencial})
                m_impressao.ImprimeFaixa(faixa, true, false, false, 0);
        } else {
            for (std::int32_t faixa : {kFaixaRodape5, kFaixaRodape6, kFaixaFim})
                m_impressao.ImprimeFaixa(faixa, true, false, false, 0);
        }
    }

    m_valores.clear();
    Desconecta();
    m_tabelaContas.clear();
    m_tabelaGerencial.clear();
    if (m_pFornecedor)
        m_pFornecedor->LiberaServidores();
    m_impressao.Finaliza();
}

// Loads the assets into m_bens and, with `calcul` 1, their calculated values into m_valores. False
// means an error, already stored in m_erro; an empty selection returns true and leaves m_bens
// empty, which Executa tests separately.
bool CMACompGerencial::Carrega(Composicao composicao)
{
    m_pCarga.reset();
    m_pCarga = std::make_unique<CCargaBens>();
    const WORD* chaves = composicao == Composicao::PorConta ? kChavesPorConta : kChavesPorGerencial;
    // Overwrites the first five sort keys of the parameters. It must happen before the loader's
    // Conecta, which receives those parameters.
    std::copy(chaves, chaves + 5, m_parametros.mParam_Sort);

    const std::array<std::uint64_t, 2> mascara = MascaraTipoValor(m_parametros);
    int erro = 0;
    m_pCarga->Conecta(&erro, m_empresa.c_str(), m_usuario, m_secao, m_parametros, &m_pesquisa, mascara.data());
    m_pCarga->SetDataCalculo(m_parametros.DT_CALCULO);
    m_pCarga->SetInterfacePlanoContabil(m_servidores.PlanoContabil());
    m_pCarga->SetInterfacePlanoGerencial(m_servidores.PlanoGerencial());
    m_pCarga->SetInterfacePlanoPatrimonial(m_servidores.PlanoPatrimonial());
    m_pCarga->SetInterfacePlanta(m_servidores.Plantas());
    m_pCarga->SetInterfaceLocal(m_servidores.Locais());
    // The loader gets bare id lists, under selector 1 for accounts and 3 for managerial accounts.
    // An empty table sends no list at all.
    const auto ids = [](const std::vector<DCP_REL_REGISTRO_CONTA>& tabela) {
        std::vector<DWORD> lista;
        for (const DCP_REL_REGISTRO_CONTA& entrada : tabela)
            lista.push_back(static_cast<DWORD>(entrada.PosicaoCP));
        return lista;
    };
    if (!m_tabelaContas.empty()) {
        const std::vector<DWORD> lista = ids(m_tabelaContas);
        m_pCarga->SetPonteiros(1, static_cast<DWORD>(lista.size()), lista.data());
    }
    if (!m_tabelaGerencial.empty()) {
        const std::vector<DWORD> lista = ids(m_tabelaGerencial);
        m_pCarga->SetPonteiros(3, static_cast<DWORD>(lista.size()), lista.data());
    }
    // This is the result of the loader's Conecta; the calls in between do not take `erro`.
    if (erro != 0) {
        m_erro = erro;
        return false;
    }

    DWORD n = 0;
    m_pCarga->CarregaBens(&erro, &n);
    if (erro != 0) {
        char mensagem[CCargaBens::TAM_MENSAGEM]{};
        m_pCarga->GetMensagemErro(mensagem);
        // The bounded format cuts a long message to the size of sMsgErro and ends it with a zero,
        // and "%s" keeps a percent sign in the message from being read as a format.
        std::snprintf(Memorias().sMsgErro, sizeof Memorias().sMsgErro, "%s", mensagem);
        nErroRelatorio = static_cast<std::int16_t>(erro);
        m_erro = erro;
        return false;
    }
    // The vector gets its final size before CopiaBens, which writes n records straight into its
    // memory.
    m_bens.assign(n, RegBemCompleto{});
    if (n == 0)
        return true;
    m_pCarga->CopiaBens(static_cast<int>(n), m_bens.data());

    if (m_parametros.calcul == 1) {
        // The ids are sent in the order of m_bens because ImprimeBem pairs m_valores[i] with
        // m_bens[i] by position. Sorting or filtering one of the vectors alone would print another
        // asset's values.
        std::vector<DWORD> idsBens;
        idsBens.reserve(n);
        for (const RegBemCompleto& registro : m_bens)
            idsBens.push_back(DWORD{registro.IdBem});
        m_parametros.BEM_INI = static_cast<decltype(m_parametros.BEM_INI)>(idsBens.front());
        m_parametros.BEM_FIM = static_cast<decltype(m_parametros.BEM_FIM)>(idsBens.back());
        m_valores.assign(n, RegValoresCalculados{});
        hrUltimo = m_servidores.Valores()->LeValoresLista(n, &m_parametros.DT_CALCULO, m_valores.data(), 4, idsBens.data(),
                                              idsBens.front(), idsBens.back());
    }
    return true;
}

// ---- Servers -----------------------------------------------------------------------------------

namespace {

using servidores::Servidor;
namespace sv = servidores;

// Every creation's result is kept; a failed one ends the run, except the component's (the
// process ends: Chamada 1). Chamada 0 connects the species client (an unconnected one ends
// the run), 2 starts it, 3 reads the branches.
constexpr sv::Passo kAberturaMACompGerencial[] = {
    sv::Cria(Servidor::Bens).Guarda(),
    sv::Chamada(0).Para(),
    sv::Cria(Servidor::ValoresCalculados).Guarda(),
    sv::Cria(Servidor::Transacoes).Guarda(),
    sv::Cria(Servidor::Plantas).Guarda(),
    sv::Cria(Servidor::Locais).Guarda(),
    sv::Cria(Servidor::PlanoPatrimonial).Guarda(),
    sv::Cria(Servidor::PlanoContabil).Guarda(),
    sv::Cria(Servidor::PlanoGerencial).Guarda(),
    sv::Cria(Servidor::Filial).Segue().Guarda(),
    sv::Chamada(1),
    sv::Cria(Servidor::Historicos).Guarda(),
    sv::Abre(Servidor::Bens).Guarda(),
    sv::Chamada(2),
    sv::Abre(Servidor::ValoresCalculados, sv::kValoresSemSecao).Guarda(),
    sv::Abre(Servidor::Transacoes).Guarda(),
    sv::Abre(Servidor::PlanoContabil).Guarda(),
    sv::Prepara(Servidor::PlanoContabil).Guarda(),
    sv::Abre(Servidor::PlanoGerencial).Guarda(),
    sv::Prepara(Servidor::PlanoGerencial).Guarda(),
    sv::Abre(Servidor::Plantas).Guarda(),
    sv::Abre(Servidor::Locais).Guarda(),
    sv::Abre(Servidor::PlanoPatrimonial).Guarda(),
    sv::Abre(Servidor::Filial).Guarda(),
    sv::Chamada(3),
    sv::Abre(Servidor::Historicos).Guarda(),
    sv::AbreLeitura(Servidor::Historicos).Guarda(),
    sv::AbreLeitura(Servidor::PlanoPatrimonial).Guarda(),
    sv::AbreLeitura(Servidor::Locais).Guarda(),
    sv::AbreLeitura(Servidor::Plantas).Guarda(),
};
// The branches the user may see are asked for (the answer is not used here): a failed
// creation ends the process (Chamada 0), 1 reads the flags.
constexpr sv::Passo kFiliaisMACompGerencial[] = {
    sv::Cria(Servidor::AcessoFiliais).Segue().Guarda(),
    sv::Chamada(0),
    sv::Abre(Servidor::AcessoFiliais).Guarda(),
    sv::Chamada(1).Guarda(),
    sv::Libera(Servidor::AcessoFiliais),
};

}   // namespace

// Runs the opening steps in table order. Chamada(n) refers to the nth function of this list,
// counted from 0, so adding or moving a function means renumbering the steps. A false result makes
// Executa call Desconecta, which therefore also runs after a partial opening.
bool CMACompGerencial::Conecta()
{
    return m_servidores.Executa(
        kAberturaMACompGerencial, servidores::Abertura{m_empresa, m_usuario, m_secao},
        {[this] {
             // The client reports its state through Conectado, so that state is turned into a
             // result the step table can stop on.
             m_especie.Conecta(TRUE);
             m_especie.VerificaErro(kFonteMACompGerencial, 1);
             return m_especie.Conectado() ? S_OK : E_FAIL;
         },
         [this] {
             if (!m_servidores.Filial())
                 qk::platform::EndProcess(1, TEXTO_FALHA_INTERFACE_FILIAL);
             Trace("QKCN_Filial", __FILE__, __LINE__);
             return S_OK;
         },
         [this] {
             m_especie.Inicializa(m_empresa.c_str(), m_usuario, m_secao);
             m_especie.VerificaErro(kFonteMACompGerencial, 2);
             return S_OK;
         },
         [this] {
             // This step comes after the branch server is opened, since the table is read through
             // it.
             CarregaFiliais();
             return S_OK;
         }});
}

// Fills m_tabelaFiliais, which CodigoFilial later uses to turn branch numbers into codes. The
// access server lives just for its own step table, which creates, opens and releases it before the
// branch table is read.
void CMACompGerencial::CarregaFiliais()
{
    DEF_FILIAIS_ATIVAS ativas{};
    m_servidores.Executa(kFiliaisMACompGerencial, servidores::Abertura{m_empresa, m_usuario, m_secao},
                         {[this] {
                              if (!m_servidores.AcessoFiliais())
                                  qk::platform::EndProcess(1, TEXTO_FALHA_INTERFACE_FILIAL);
                              return S_OK;
                          },
                          [&] { return m_servidores.AcessoFiliais()->LeFiliaisAtivas(m_usuario, &ativas); }});
    servidoresbens::LeTabelaFiliais(m_servidores.Filial(), m_tabelaFiliais);
}

void CMACompGerencial::Desconecta()
{
    // Noted before the release steps start, because the pointer may already be gone when the
    // second function runs and has to decide on its trace line.
    const bool filial = m_servidores.Filial() != nullptr;
    m_servidores.Executa(servidoresbens::kLiberacaoPlantasLocais, {}, {[this] {
                                                                    m_especie.Desconecta();
                                                                    return S_OK;
                                                                },
                                                                [filial] {
                                                                    if (filial)
                                                                        Trace("~QKCN_Filial", __FILE__, __LINE__);
                                                                    return S_OK;
                                                                }});
}

// Asks the layout which variable groups it uses. The flags spare the server reads for plants,
// locations and suppliers that no band would print, and they decide which records ImprimeBem hands
// to the memory area.
void CMACompGerencial::MarcaGrupos()
{
    using gruposvariaveis::Grupo;
    static constexpr std::pair<Grupo, bool Grupos::*> kCampos[] = {
        {Grupo::ContaContabil, &Grupos::conta}, {Grupo::ContaGerencial, &Grupos::gerencial},
        {Grupo::Registro494, &Grupos::registro494}, {Grupo::Fornecedor, &Grupos::fornecedor},
        {Grupo::Bem, &Grupos::bem}, {Grupo::Especie, &Grupos::especie},
        {Grupo::Planta, &Grupos::planta}, {Grupo::Local, &Grupos::local},
    };
    m_grupos = {};
    gruposvariaveis::Copia(gruposvariaveis::GruposDoLayout(m_contexto), m_grupos, kCampos);
}


// The client's accounts with their attribute words refreshed, or every account of the
// Plano Patrimonial with the texts of its accounting-chart account.
void CMACompGerencial::MontaTabelaContas()
{
    m_tabelaContas = m_registrosConta;
    if (!m_tabelaContas.empty()) {
        for (DCP_REL_REGISTRO_CONTA& entrada : m_tabelaContas) {
            // The record is new and zeroed on each turn, so a read that fills nothing gives
            // attributes 0 and not those of the previous account. The client's texts and ids are
            // kept as they came.
            RegContaPatrimonial conta{};
            hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(static_cast<DWORD>(entrada.PosicaoCP), &conta);
            entrada.ATRIBUTOS = conta.Atributos;
        }
        return;
    }
    DWORD quantidade = 0;
    hrUltimo = m_servidores.PlanoPatrimonial()->Quantidade(&quantidade);
    // The count is capped before memory is reserved: a count of 1,200,000 reads 1,000,000 ids. If
    // the count stays 0, the list is empty and nothing is read.
    std::vector<DWORD> ids(std::min(quantidade, kMaximoRegistros));
    if (!ids.empty())
        hrUltimo = m_servidores.PlanoPatrimonial()->LeIds(static_cast<DWORD>(ids.size()), ids.data());
    for (DWORD id : ids) {
        RegContaPatrimonial conta{};
        hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(id, &conta);
        RegContaPlano contabil{};
        // Two reads are needed for an account: the Plano Patrimonial gives the attributes and the
        // id of the accounting-chart account, and the chart gives the code, classification and
        // name. The entry keeps the Plano Patrimonial id, since that is what the assets refer to.
        hrUltimo = m_servidores.PlanoContabil()->LeConta(conta.IdContaContabil, &contabil);
        DCP_REL_REGISTRO_CONTA& entrada = m_tabelaContas.emplace_back();
        entrada.ATRIBUTOS = conta.Atributos;
        CopiaCampo(entrada.Codigo, contabil.Codigo);
        CopiaCampo(entrada.Classificacao, contabil.Classificacao);
        CopiaCampo(entrada.Nome, contabil.Descricao);
        entrada.PosicaoCP = id;
    }
}

// The client's managerial accounts, or the analytic accounts of the managerial chart.
void CMACompGerencial::MontaTabelaGerencial()
{
    m_tabelaGerencial = m_registrosGerencial;
    if (!m_tabelaGerencial.empty())
        return;
    m_tabelaGerencial = contas::ContasGerenciais(*m_servidores.PlanoGerencial(), false);
    // Keeps the low 24 bits of the id: 0x02000015 becomes 0x15. The result is what Entrada
    // compares with an asset's managerial account. A list from the client has already returned
    // above and is not masked.
    for (DCP_REL_REGISTRO_CONTA& entrada : m_tabelaGerencial)
        entrada.PosicaoCP = static_cast<DWORD>(entrada.PosicaoCP) & 0xFFFFFF;
}

// ---- Breaks ------------------------------------------------------------------------------------

void CMACompGerencial::QuebraPorConta(const RegBem& bem)
{
    // Closes and opens groups with the account outside. For assets (A,X), (A,Y) and (B,Y), the
    // bands before the asset lines are 1, 2 for the first, 6, 2 for the second and 6, 5, 1, 2 for
    // the third. Footers come before the group images are replaced, because they print the group
    // that is ending.
    CMemorias& memorias = Memorias();
    bool gerencialMudou = false;
    if (m_contaAnterior != 0 && m_contaAnterior != bem.ContaPatrimonial) {
        // ImprimeBem puts the asset's own account in this variable when the layout uses it, so the
        // group's account is put back before the footers print.
        memorias.SetConta(&m_contaGrupo);
        m_novaConta = true;
        m_novaGerencial = true;
        gerencialMudou = true;
    }
    // A change of account also ends the managerial group, even if the next asset has the same
    // managerial account. Without gerencialMudou, the Y group of A would run on into B without a
    // footer.
    if (m_gerencialAnterior != 0 && (gerencialMudou || m_gerencialAnterior != bem.ContaGerencial)) {
        memorias.SetContaGerencial(&m_gerencialGrupo);
        m_impressao.ImprimeFaixa(kFaixaRodape6, true, false, false, 0);
        m_novaGerencial = true;
    }
    // m_novaConta is also true for the first asset of the run; the test for a previous managerial
    // account stops a footer there, when no group has been opened.
    if (m_gerencialAnterior != 0 && m_novaConta)
        m_impressao.ImprimeFaixa(kFaixaRodape5, true, false, false, 0);
    if (m_novaConta) {
        m_impressao.SetGravaPaginas(true);
        m_contaGrupo = Imagem(m_tabelaContas, bem.ContaPatrimonial, true);
        memorias.SetConta(&m_contaGrupo);
        m_contaAnterior = bem.ContaPatrimonial;
        m_impressao.ImprimeFaixa(kFaixaGrupo1, true, false, false, 0);
        m_novaConta = false;
    }
    if (m_novaGerencial) {
        m_gerencialGrupo = Imagem(m_tabelaGerencial, bem.ContaGerencial, false);
        memorias.SetContaGerencial(&m_gerencialGrupo);
        m_gerencialAnterior = bem.ContaGerencial;
        m_impressao.ImprimeFaixa(kFaixaGrupo2, true, false, false, 0);
        m_novaGerencial = false;
    }
}

// Closes and opens groups with the managerial account outside. The variables trade places: the
// outer managerial group is printed through SetConta and the inner account through
// SetContaGerencial. For managerial and account pairs (X,A), (X,B) and (Y,B), the bands before the
// asset lines are 1, 2, then 5, 2, then 5, 6, 1, 2.
void CMACompGerencial::QuebraPorGerencial(const RegBem& bem)
{
    CMemorias& memorias = Memorias();
    bool mudouGerencial = false;
    if (m_gerencialAnterior != 0) {
        if (m_gerencialAnterior != bem.ContaGerencial) {
            memorias.SetContaGerencial(&m_contaGrupo);
            m_impressao.ImprimeFaixa(kFaixaRodape5, true, false, false, 0);
            // Both footers read the managerial variable, so it holds the account group for band 5
            // and is switched to the managerial group before band 6.
            memorias.SetContaGerencial(&m_gerencialGrupo);
            m_impressao.ImprimeFaixa(kFaixaRodape6, true, false, false, 0);
            m_novaConta = true;
            m_novaGerencial = true;
            mudouGerencial = true;
        } else {
            m_novaGerencial = false;
        }
    }
    // When the managerial account has changed, band 5 was already printed above; mudouGerencial
    // stops a second footer for the same account.
    if (!mudouGerencial && m_contaAnterior != 0 && m_contaAnterior != bem.ContaPatrimonial) {
        memorias.SetContaGerencial(&m_contaGrupo);
        m_impressao.ImprimeFaixa(kFaixaRodape5, true, false, false, 0);
        m_novaConta = true;
    }
    if (m_novaGerencial) {
        m_gerencialGrupo = Imagem(m_tabelaGerencial, bem.ContaGerencial, false);
        memorias.SetConta(&m_gerencialGrupo);
        m_gerencialAnterior = bem.ContaGerencial;
        m_impressao.ImprimeFaixa(kFaixaGrupo1, true, false, false, 0);
        m_novaGerencial = false;
    }
    if (m_novaConta) {
        m_impressao.SetGravaPaginas(true);
        m_contaGrupo = Imagem(m_tabelaContas, bem.ContaPatrimonial, true);
        memorias.SetContaGerencial(&m_contaGrupo);
        m_contaAnterior = bem.ContaPatrimonial;
        m_impressao.ImprimeFaixa(kFaixaGrupo2, true, false, false, 0);
        m_novaConta = false;
    }
}

// ---- One asset ---------------------------------------------------------------------------------

void CMACompGerencial::ImprimeBem(std::size_t posicao, Composicao composicao)
{
    // Prints one asset from start to end. The order matters: the record is read, unwanted assets
    // leave before any break, the breaks print with the old and new group images, and after that
    // the asset's own data replaces them for its line.
    CMemorias& memorias = Memorias();
    const DCP_REL_PARAMETROS& p = m_parametros;
    const RegBemCompleto& registro = m_bens[posicao];

    // 1. The full record.
    RegBem bem{};
    if (composicao == Composicao::PorConta)
        hrUltimo = m_servidores.Bens()->LeBemDaLista(&registro, &bem);
    else
        hrUltimo = m_servidores.Bens()->LeBem(DWORD{registro.IdBem}, &bem);

    // 2. Age in months up to the calculation day.
    const WORD diaCalculo = memorias.Trabalho.W9;
    const WORD aquisicao = bem.DataAquisicao;
    memorias.nMesesBem = static_cast<WORD>(DiaParaCompetencia(&diaCalculo) - DiaParaCompetencia(&aquisicao));

    // 3. The key block of the related asset.
    ChaveBem agregado{};
    // An asset without a related one keeps a zeroed key block and makes no server call.
    if (bem.IdPrincipal != 0)
        hrUltimo = m_servidores.Bens()->LeChave(bem.IdPrincipal, &agregado);

    // 4. Skipped assets cause no break.
    const WORD mesAquisicao = DmaParaMa(bem.DataAquisicao);
    // The test is strict, so an asset bought in the calculation month itself is listed. These
    // exits must stay above the breaks, or a skipped asset would open a group with no line in it.
    if (p.calcul != 0 && mesAquisicao > p.DT_CALCULO)
        return;
    if (p.reldat == 5 && (bem.Atributos & 0x4) == 0)
        return;
    if (p.reldat == 6 && (bem.Atributos & 0x8) == 0)
        return;

    // 5. Breaks.
    if (composicao == Composicao::PorConta)
        QuebraPorConta(bem);
    else
        QuebraPorGerencial(bem);

    // 6. Species.
    RegEspecie especie{};
    m_especie.LeEspecie(bem.Especie, &especie);
    m_especie.VerificaErro(kFonteMACompGerencial, 3);

    // 7. Supplier.
    RegistroZEZUCompleto parceiro{};
    // The code goes into the record before the call, because Le takes its search key from the same
    // structure it fills.
    if (m_grupos.fornecedor && m_pFornecedor) {
        parceiro.Registro.Codigo = bem.Fornecedor;
        m_pFornecedor->Le(&parceiro, 0);
    }

    // 8, 9. The listing records; the asset's account image as both sides of a transfer.
    Registro494 registro494{};
    Registro576 registro576{};
    m_contaBem = Imagem(m_tabelaContas, bem.ContaPatrimonial, true);
    // Both sides of a transfer start from the asset's own account. LeTransferencia replaces them
    // for a transfer line, and setting them again here keeps those accounts from carrying over to
    // the next asset.
    memorias.SetContaDestino(&m_contaBem);
    memorias.SetContaOrigem(&m_contaBem);

    // 10. The sign of the asset's amounts.
    const DWORD atributosConta = AtributosDe(m_tabelaContas, bem.ContaPatrimonial);
    // One sign serves the whole asset: it is applied to the values of its line below and passed on
    // to its transactions.
    const int sinal = vocabulario::SinalNatureza(bem.Atributos, atributosConta);

    // 11. The managerial account image.
    m_gerencialBem = Imagem(m_tabelaGerencial, bem.ContaGerencial, false);
    memorias.SetGerencialDestino(&m_gerencialBem);
    memorias.SetGerencialOrigem(&m_gerencialBem);

    // 12. Plant and location.
    if (m_grupos.planta) {
        // m_planta is a member and still holds the previous asset's plant; clearing it keeps that
        // text from printing if the read fills nothing. The same goes for m_local.
        m_planta = {};
        hrUltimo = m_servidores.Plantas()->LePlanta(bem.Planta, &m_planta);
    }
    if (m_grupos.local) {
        m_local = {};
        hrUltimo = m_servidores.Locais()->LeLocal(bem.Local, &m_local);
    }

    // 13. The listing texts; the nature is the asset's own.
    if (m_grupos.registro494) {
        auxbens::Copia(registro494.TipoValor, vocabulario::TextoTipoValor(vocabulario::TipoValor(bem.Tipo)));
        auxbens::Copia(registro494.TipoBem, vocabulario::TextoTipoBem(vocabulario::TipoBem(bem.Tipo)), vocabulario::kLarguraTexto);
        auxbens::Copia(registro494.Vinculo, vocabulario::TextoVinculoBem(vocabulario::VinculoBem(bem.Vinculo)),
              vocabulario::kLarguraTexto);
        auxbens::Copia(registro494.Natureza, vocabulario::TextoNatureza2(vocabulario::Natureza(bem.Atributos)));
        std::string descricaoEspecie = auxbens::Texto(especie.Descricao);
        if (descricaoEspecie.size() > kDescricaoEspecie)
            descricaoEspecie.resize(kDescricaoEspecie);
        // Trailing blanks are taken from the species part so that one space separates the two
        // texts: "Mesa   " and "Sala 2" give "Mesa Sala 2". The code below is joined the same way
        // with a hyphen: "12 " and "0045" give "12-0045".
        auxbens::Copia(registro494.Descricao, auxbens::SemBrancosFinais(descricaoEspecie) + " " + auxbens::Texto(bem.Descricao));
        auxbens::Copia(registro494.Codigo, auxbens::SemBrancosFinais(auxbens::Texto(especie.Codigo)) + "-" + auxbens::Texto(bem.CodBem));
    }

    // 14. Values: the calculated ones with `calcul` 1, else the asset's own; 1070 to 1081
    // negated for an asset whose nature differs from its account's.
    const RegValoresCalculados* calculados =
        p.calcul == 1 && posicao < m_valores.size() ? &m_valores[posicao] : nullptr;
    // A value of the line that leaves the 64-bit range is a fault of the data, named for the
    // request's message.
    auto& valores = registro576.Valores;
    const auto estouro = [&bem](const char* oque) {
        AnotaEstouroSoma(std::string(oque) + " do bem " + auxbens::SemBrancosFinais(auxbens::Texto(bem.CodBem)));
    };
    for (const OrigemValorMACompGerencial& o : kOrigensMACompGerencial) {
        std::int64_t valor = 0;
        if (calculados)
            valor = auxbens::Moeda(calculados, o.calculado);
        else if (o.proprio != kZeroMACompGerencial)
            valor = auxbens::Moeda(&bem, o.proprio);
        // With a negative sign, 150.00, held as 1,500,000 ten-thousandths, becomes -150.00. The
        // lowest 64-bit value has no opposite, so that case is reported with the asset's code and
        // the loop goes on.
        if (sinal < 0 && !moeda::OpostoVerificado(valor, valor))
            estouro("um valor");
        valores[ValorEm(o.destino)].int64 = valor;
    }
    // Runs after the loop because it works on the complete set of amounts with their sign already
    // applied; it reports overflow through the same function.
    CorrigidoEResidual(valores, estouro);

    // 15, 16. Branch codes in place of the branch numbers; the values.
    m_impressao.SetGravaPaginas(true);
    // The codes are written into the asset record before SetBem hands it over in step 19. Later
    // steps must not use these two fields as branch numbers.
    bem.Filial = CodigoFilial(bem.Filial);
    bem.SegundaFilial = CodigoFilial(bem.SegundaFilial);
    memorias.SetRegistro576(&registro576);

    // 17. History.
    memorias.SetTexto(&AreaTrabalho::W14, "");
    memorias.SetTexto(&AreaTrabalho::W12, "");
    RegHistorico historico{};
    hrUltimo = m_servidores.Historicos()->LeHistorico(bem.Historico, &historico);
    // Sized from the field it ends up in, so the expanded text cannot be longer than W14 holds.
    char expandido[sizeof memorias.Trabalho.W14]{};
    ExpandeTextoRelatorio(auxbens::Texto(historico.Texto).c_str(), auxbens::Texto(bem.Complemento, kComplementoHistoricoMACompGerencial).c_str(),
                          expandido);
    memorias.SetTexto(&AreaTrabalho::W14, expandido);
    memorias.SetTexto(&AreaTrabalho::W12, auxbens::Texto(historico.TextoCurto).c_str());

    // 18. The related asset's code.
    memorias.SetTexto(&AreaTrabalho::W1, bem.IdPrincipal != 0 ? auxbens::Texto(agregado.CodBem).c_str() : "");

    // 19. The used groups.
    if (m_grupos.bem)
        memorias.SetBem(&bem);
    if (m_grupos.planta)
        memorias.SetPlanta(&m_planta);
    if (m_grupos.local)
        memorias.SetLocal(&m_local);
    // From here the account and managerial variables describe the asset and no longer the group,
    // which is why the break methods set the group images again before a footer.
    if (m_grupos.conta)
        memorias.SetConta(&m_contaBem);
    if (m_grupos.gerencial)
        memorias.SetContaGerencial(&m_gerencialBem);
    if (m_grupos.especie)
        memorias.SetEspecie(&especie);
    if (m_grupos.registro494)
        memorias.SetRegistro494(&registro494);
    if (m_grupos.fornecedor)
        memorias.SetFornecedor(&parceiro);

    // 20, 21. The asset's line and its transactions.
    m_impressao.ImprimeFaixa(kFaixaBemMACompGerencial, true, false, false, 0);
    ImprimeTransacoes(bem, sinal);
}

// ---- Transactions ------------------------------------------------------------------------------

void CMACompGerencial::ImprimeTransacoes(const RegBem& bem, int sinal)
{
    // Lists the asset's transactions kind by kind. The server returns the ids of all kinds
    // together, so each selected kind reads the list again and keeps its own matches.
    const DCP_REL_PARAMETROS& p = m_parametros;
    // Both dates at zero mean that no transactions are wanted. With only the first at zero,
    // everything up to the final date is listed.
    if (p.datinit == 0 && p.datfimt == 0)
        return;
    CMemorias& memorias = Memorias();
    for (const TipoListado& listado : kTiposListados) {
        if (!(p.*listado.flag))
            continue;
        DWORD quantidade = 0;
        DWORD reservado = 0;
        hrUltimo = m_servidores.Transacoes()->QuantidadeDoBem(bem.IdBem, &quantidade, &reservado);
        if (FAILED(hrUltimo) || quantidade == 0)
            continue;
        std::vector<DWORD> ids(std::min(quantidade, kMaximoRegistros));
        // LeIds is given no asset: it depends on the QuantidadeDoBem call just before it, so no
        // other count may come between the two.
        hrUltimo = m_servidores.Transacoes()->LeIds(static_cast<DWORD>(ids.size()), ids.data());
        for (DWORD id : ids) {
            RegTransacao t{};
            hrUltimo = m_servidores.Transacoes()->LeTransacao(id, &t);
            // Both ends of the period are included: a transaction dated exactly datinit or datfimt
            // is printed.
            if (vocabulario::TipoTransacao(t.Atributos) != listado.tipo || t.Data < p.datinit || t.Data > p.datfimt)
                continue;

            m_impressao.SetGravaPaginas(true);
            if (listado.tipo == vocabulario::kTransferencia) {
                std::string texto = "Transferência ";
                // The first matching bit ends the search. With none of them set, the text stays at
                // "Transferência " alone.
                for (const TextoTransferencia& transferencia : kTransferencias) {
                    if (t.Atributos & transferencia.bit) {
                        texto += transferencia.texto;
                        break;
                    }
                }
                memorias.SetTexto(&AreaTrabalho::W3, texto.c_str());
                LeTransferencia(t);
            } else {
                memorias.SetTexto(&AreaTrabalho::W3, vocabulario::TextoTipoTransacao(listado.tipo));
            }

            // The derived amounts; +404 takes +420 first. Then the line's amounts take the sign.
            constexpr std::size_t k404 = (404 - 364) / sizeof(CY);
            // The record offsets become indexes by taking off 364, the start of Valores, and
            // dividing by the 8 bytes of a CY: 404 gives 5 and 420 gives 7.
            constexpr std::size_t k420 = (420 - 364) / sizeof(CY);
            // With Montantes[0] at 1000, Valores[0] at 200, Valores[5] at 300 and Valores[7] at
            // 50, the first derived amount is 1200, Valores[5] becomes 350 and the second derived
            // amount is 1200 - 350 = 850. All of this uses the amounts as read, so it has to stay
            // above the lines that apply the sign.
            memorias.cyValoresTransacao[4].int64 = moeda::Soma(t.Montantes[0].int64, t.Valores[0].int64);
            t.Valores[k404].int64 = moeda::Soma(t.Valores[k404].int64, t.Valores[k420].int64);
            memorias.cyValoresTransacao[5].int64 =
                moeda::Subtrai(moeda::Soma(t.Montantes[0].int64, t.Valores[0].int64), t.Valores[k404].int64);
            t.Montantes[0].int64 = moeda::ComSinal(t.Montantes[0].int64, sinal);
            t.Montantes[1].int64 = moeda::ComSinal(t.Montantes[1].int64, sinal);
            for (std::size_t i = 0; i < std::size(t.Valores); ++i)
                t.Valores[i].int64 = moeda::ComSinal(t.Valores[i].int64, sinal);

            // With a history, the complement is cut to 186 characters and expanded into the
            // history's text. Without one, the complement itself is the text of the line, uncut by
            // that limit.
            if (t.Historico != 0) {
                RegHistorico historico{};
                hrUltimo = m_servidores.Historicos()->LeHistorico(t.Historico, &historico);
                char expandido[sizeof memorias.Trabalho.W15]{};
                ExpandeTextoRelatorio(auxbens::Texto(historico.Texto).c_str(),
                                      auxbens::Texto(t.Complemento, kComplementoHistoricoMACompGerencial).c_str(), expandido);
                memorias.SetTexto(&AreaTrabalho::W15, expandido);
                memorias.SetTexto(&AreaTrabalho::W13, auxbens::Texto(historico.TextoCurto, 6).c_str());
                // The codes replace the branch numbers inside the transaction record, so this must
                // come before SetTransacao. A read that fills nothing leaves code 0.
                for (WORD* filial : {&t.FilialOrigem, &t.FilialDestino}) {
                    RegEmpresa empresa{};
                    hrUltimo = m_servidores.Filial()->LeEmpresa(*filial, &empresa, 1);
                    *filial = empresa.CodigoFilial;
                }
            } else {
                memorias.SetTexto(&AreaTrabalho::W15, auxbens::Texto(t.Complemento).c_str());
            }
            memorias.SetTransacao(&t);
            m_impressao.ImprimeFaixa(kFaixaTransacaoMACompGerencial, true, false, false, 0);
            // W13 is filled only for a transaction with a history; clearing it here keeps its
            // short text from showing on the next line that has none.
            memorias.SetTexto(&AreaTrabalho::W13, "");
            memorias.SetTexto(&AreaTrabalho::W15, "");
        }
    }
}

// Both sides of a transfer: accounts through their accounting-chart account, managerial
// accounts, plants and locations.
void CMACompGerencial::LeTransferencia(const RegTransacao& t)
{
    // Reads origin and destination for all four pairs, whichever bit the transfer carries; the bit
    // decides only the wording in W3.
    CMemorias& memorias = Memorias();
    // A transaction names accounts by their Plano Patrimonial id, which carries no texts, so the
    // chart account behind it is read second. As in the other readers here, the result starts
    // zeroed, so a read that fills nothing gives blank texts and not those of an earlier side.
    const auto contabil = [&](DWORD contaPatrimonial) {
        RegContaPatrimonial conta{};
        hrUltimo = m_servidores.PlanoPatrimonial()->LeConta(contaPatrimonial, &conta);
        RegContaPlano plano{};
        hrUltimo = m_servidores.PlanoContabil()->LeConta(conta.IdContaContabil, &plano);
        return plano;
    };
    const auto gerencial = [&](DWORD id) {
        RegContaPlano plano{};
        hrUltimo = m_servidores.PlanoGerencial()->LeConta(id, &plano);
        return plano;
    };
    const auto planta = [&](WORD id) {
        ItemPlantaLocal item{};
        hrUltimo = m_servidores.Plantas()->LePlanta(id, &item);
        return item;
    };
    const auto local = [&](WORD id) {
        ItemPlantaLocal item{};
        hrUltimo = m_servidores.Locais()->LeLocal(id, &item);
        return item;
    };
    RegContaPlano plano = contabil(t.ContaPatrimonialOrigem);
    memorias.SetContaOrigem(&plano);
    plano = contabil(t.ContaPatrimonialDestino);
    memorias.SetContaDestino(&plano);
    plano = gerencial(t.ContaGerencialOrigem);
    memorias.SetGerencialOrigem(&plano);
    plano = gerencial(t.ContaGerencialDestino);
    memorias.SetGerencialDestino(&plano);
    ItemPlantaLocal item = planta(t.PlantaOrigem);
    memorias.SetPlantaOrigem(&item);
    item = planta(t.PlantaDestino);
    memorias.SetPlantaDestino(&item);
    item = local(t.LocalOrigem);
    memorias.SetLocalOrigem(&item);
    item = local(t.LocalDestino);
    memorias.SetLocalDestino(&item);
}
