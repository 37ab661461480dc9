/*
 * Prints the assets of the selected patrimonial accounts, with their movements, group totals and
 * level totals, and shows values in up to five currencies. Imprime connects the servers, selects
 * the indexes, prepares the query and hands over to ImprimeContas, which loads one account's asset
 * ids at a time. An asset that passes the filters has its records placed in the shared Memorias,
 * is added to the open group and level, and then has its bands printed, so the memory must be
 * filled before a band is printed. Conversions multiply by the index in slot 0 and divide by a
 * currency's index, and their caches must be emptied when an index server or selection changes.
 */
#include "ZTCPGeradorS/reports/niveis/CMAContaBemME.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/reports/AuxiliaresBens.h"
#include "ZTCPGeradorS/reports/niveis/NiveisPlano.h"
#include "ZTCPGeradorS/reports/RazaoComum.h"
#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"
#include "framework/QKCurrency.h"
#include "framework/TextoRelatorio.h"
#include "idl/suite/IServidorPropriedades.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr const char* kFonte = "CMAContaBemME";

// The data layer's servers in the order the run connects them; it ends at the first that
// fails. The six currency index servers are the report's own (CriaInterfaceUfir / Moeda).
constexpr CInterfaces::Conexao kConexoesCMAContaBemME[] = {
    CInterfaces::Conexao::Historico,  CInterfaces::Conexao::PlanoContabil, CInterfaces::Conexao::PlanoGerencial,
    CInterfaces::Conexao::Filial,     CInterfaces::Conexao::Permissoes,    CInterfaces::Conexao::Plantas,
    CInterfaces::Conexao::Locais,     CInterfaces::Conexao::Requerentes,   CInterfaces::Conexao::PlanoPatrimonial,
    CInterfaces::Conexao::Bens,       CInterfaces::Conexao::Especie,       CInterfaces::Conexao::Calculos,
    CInterfaces::Conexao::Transacoes, CInterfaces::Conexao::Fornecedor,    CInterfaces::Conexao::CarregaFiliais,
};


// A currency count as the framework's money value, and back.
CQKCurrency Valor(std::int64_t v)
{
    CQKCurrency c;
    const auto bits = static_cast<std::uint64_t>(v);
    // The count is split as raw bits, so negatives survive: -1 becomes low word 0xFFFFFFFF and
    // high word -1, which together are -1 again.
    DefineCy(static_cast<ULONG>(bits & 0xFFFFFFFFu), static_cast<LONG>(bits >> 32), c);
    return c;
}

std::int64_t Contagem(const CQKCurrency& c)
{
    CY cy{};
    ObtemCy(c, cy);
    return cy.int64;
}

// The kind of a transaction: bits 1 to 8 of its flag word.
unsigned TipoTransacao(const RegTransacao& t)
{
    // Bit 0 is dropped by the mask and the shift brings bit 1 down to bit 0. A flag word of 0x16
    // gives 11, the transfer kind.
    return (t.Atributos & 0x1FEu) >> 1;
}

// The label of a printable kind whose switch is on, and its movement totals (-1: none).
struct Movimento {
    // A null label tells ImprimeBem to skip the transaction altogether, so it neither prints a
    // line nor enters a total.
    const char* rotulo = nullptr;
    // Index into m_totaisMovimento, m_temMovimento and planobem::kRotulosMovimento, so the numbers
    // given in MovimentoDoTipo must follow the order of those labels.
    int totais = -1;
};

Movimento MovimentoDoTipo(const DCP_REL_PARAMETROS& p, unsigned tipo, bool saida)
{
    // Several kinds can share a label and a switch, as 9, 21 and 22 do. Kinds not named here fall
    // to the default and print nothing.
    switch (tipo) {
    case 9:
    case 21:
    case 22: return p.bemdes ? Movimento{"Desmembramento", -1} : Movimento{};
    case 10:
    case 20: return p.bemagl ? Movimento{"Aglutinação", -1} : Movimento{};
    case 5: return p.bembto ? Movimento{"Baixa Total", 2} : Movimento{};
    case 6: return p.bembpa ? Movimento{"Baixa Parcial", 3} : Movimento{};
    case 7: return p.bemvto ? Movimento{"Venda Total", 0} : Movimento{};
    case 8: return p.bemvpa ? Movimento{"Venda Parcial", 1} : Movimento{};
    case 11:
        if (!p.bemtra)
            return {};
        // The direction matters for transfers alone. The same transaction is an exit when its
        // origin account is the one being listed and an entry otherwise, and the two directions
        // have separate totals.
        return saida ? Movimento{"Saída Transf.", 4} : Movimento{"Entrada Transf.", 5};
    default: return {};
    }
}

// A text of at most `largura` characters of a record's bytes from `posicao`.
std::string TextoEm(const void* registro, std::size_t posicao, std::size_t largura)
{
    return auxbens::Texto(static_cast<const char*>(registro) + posicao, largura);
}

}   // namespace

namespace {

// One currency index server per set: created (a failed creation is false), released with the
// report.
constexpr servidores::Passo kCriacaoIndiceME[] = {
    servidores::Cria(servidores::Servidor::IndicesMoeda),
};
constexpr servidores::Passo kLiberacaoIndiceME[] = {
    servidores::Libera(servidores::Servidor::IndicesMoeda),
};

}   // namespace

CCMAContaBemME::CCMAContaBemME() = default;

CCMAContaBemME::~CCMAContaBemME()
{
    // The data layer is finalised before the index servers are released.
    m_idsBens.clear();
    m_valoresCalculados.clear();
    m_interfaces.Finaliza();
    // The conversion index first, then slots 1 to 5.
    for (CConjuntoServidores& indice : m_indices)
        indice.Executa(kLiberacaoIndiceME);
}

// ---- Conversion -----------------------------------------------------------------------------

std::size_t CCMAContaBemME::QuantidadeMoedas() const
{
    // Clamping keeps a slot number from 1 to this count inside m_indices and the arrays of five: a
    // parameter of 7 gives 5, and -1 gives 0, which means no conversion.
    return static_cast<std::size_t>(std::clamp<std::int32_t>(m_parametros.iQtdMoedas, 0, MOEDAS));
}

bool CCMAContaBemME::CriaInterfaceUfir()
{
    // Values cached from the former server must not outlive it, so the caches are emptied before
    // the new one is created.
    EsqueceConversoes();
    return m_indices[0].Executa(kCriacaoIndiceME);
}

bool CCMAContaBemME::CriaInterfaceMoeda(std::size_t slot)
{
    // Slot 0 is refused because it belongs to the conversion index, which CriaInterfaceUfir
    // creates.
    if (slot < 1 || slot > MOEDAS)
        return false;
    EsqueceConversoes();
    return m_indices[slot].Executa(kCriacaoIndiceME);
}

void CCMAContaBemME::SelecionaIndiceUfir()
{
    // The ledgers' selection: properties read, then the index selected when it exists.
    EsqueceConversoes();
    // The call below is given m_propriedades, whose ForcaIndice then enters ValorUfir's lookup and
    // the keys of the conversion caches. The selection must therefore come before the first
    // conversion.
    const DEF_PARAMETROS_DIALOGO& dialogo = Contexto().rParametros;
    std::int32_t bruta = 0;
    razao::SelecionaIndice(m_indices[0].Indices(), auxbens::Texto(dialogo.sEmpresa), dialogo.hUsuario, dialogo.nSecao, m_propriedades, bruta);
}

std::int64_t CCMAContaBemME::ValorUfir(WORD dia)
{
    // The key holds ForcaIndice above the 16 bits of the day, so the same day under another
    // setting is a different entry: ForcaIndice 1 and day 100 give 65636.
    const std::uint64_t chave = (std::uint64_t{m_propriedades.ForcaIndice} << 16) | dia;
    if (const auto achado = m_valoresIndice.find(chave); achado != m_valoresIndice.end())
        return achado->second;
    const std::int64_t valor = razao::ValorIndice(m_indices[0].Indices(), dia, m_propriedades.ForcaIndice, UFIR_PADRAO);
    m_valoresIndice.emplace(chave, valor);
    return valor;
}

std::int64_t CCMAContaBemME::ConverteMoeda(std::size_t slot, WORD dia)
{
    // The slot starts at bit 32, above the bits used by the keys of ValorUfir, so both can share
    // m_valoresIndice. Slot 2 and day 100 give 2 × 2^32 + 100. Slot 0 and slots above MOEDAS are
    // neither looked up nor stored.
    const std::uint64_t chave = (std::uint64_t{slot} << 32) | dia;
    if (slot >= 1 && slot <= MOEDAS)
        if (const auto achado = m_valoresIndice.find(chave); achado != m_valoresIndice.end())
            return achado->second;
    // A default returned by LeValorMoeda is stored like a real value, so a day without an index is
    // not searched again until EsqueceConversoes runs.
    const std::int64_t valor = LeValorMoeda(slot, dia);
    if (slot >= 1 && slot <= MOEDAS)
        m_valoresIndice.emplace(chave, valor);
    return valor;
}

std::int64_t CCMAContaBemME::LeValorMoeda(std::size_t slot, WORD dia)
{
    CY valor{};
    // The default is the answer when the slot has no server, when the day comes before the first
    // indexed day and when no entry is found.
    valor.int64 = INDICE_PADRAO;
    IIndicesMoeda* indices = slot >= 1 && slot <= MOEDAS ? m_indices[slot].Indices() : nullptr;
    if (!indices)
        return valor.int64;
    WORD primeiro = 0;
    hrUltimo = indices->PrimeiroDia(&primeiro);
    // Positions count from 1 at the first indexed day. With a first day of 100, day 100 is
    // position 1 and day 105 is position 6, while day 99 gives 0 and takes the default.
    const LONG posicao = static_cast<LONG>(dia) - static_cast<LONG>(primeiro) + 1;
    if (posicao <= 0)
        return valor.int64;
    DWORD encontrado = 0;
    hrUltimo = indices->Posiciona(posicao, &encontrado);
    if (static_cast<LONG>(encontrado) <= 0)
        return valor.int64;
    // The default is still in place here, so a read that writes nothing returns INDICE_PADRAO.
    hrUltimo = indices->LeValor(&valor);
    return valor.int64;
}

// A zero operand needs no operation: the product of the doubles is a zero, which the currency
// holds as 0, and so is a quotient of 0 or by 0 (no currency holds an infinity or a NaN).
std::int64_t CCMAContaBemME::MultiplicaValor(std::int64_t a, std::int64_t b)
{
    if (a == 0 || b == 0)
        return 0;
    // Counts are ten-thousandths of a unit, the scale of CY. The operation works on the money
    // values, so 15000 (1.5) times 20000 (2.0) is 30000 (3.0) and not the raw product of the
    // counts.
    CQKCurrency resultado;
    AplicaOperador(Valor(a), '*', Valor(b), resultado);
    return Contagem(resultado);
}

std::int64_t CCMAContaBemME::DivideValor(std::int64_t a, std::int64_t b)
{
    // A zero divisor gives 0 instead of an error, so a currency whose index is 0 on that day shows
    // zero values.
    if (a == 0 || b == 0)
        return 0;
    CQKCurrency resultado;
    AplicaOperador(Valor(a), '/', Valor(b), resultado);
    return Contagem(resultado);
}

std::int64_t CCMAContaBemME::AplicaPercentual(std::int64_t a, std::int64_t b)
{
    if (a == 0 || b == 0)
        return 0;
    // The product is taken before the division by 100: 200.00 at 25 percent goes through 5000.00
    // to 50.00. The percentage is itself a money count, so 25 percent arrives as 250000.
    CQKCurrency produto;
    AplicaOperador(Valor(a), '*', Valor(b), produto);
    CQKCurrency resultado;
    AplicaOperadorInteiro(produto, '/', 100, resultado);
    return Contagem(resultado);
}

void CCMAContaBemME::EsqueceConversoes()
{
    // The three stores are layers of one result: single index values, the indexes of the last day
    // and finished conversions. They have to be emptied together, since a finished conversion left
    // behind would still carry the old index.
    m_valoresIndice.clear();
    m_indicesDoDia = {};
    m_conversoes.clear();
}

const CCMAContaBemME::IndicesDoDia& CCMAContaBemME::IndicesDe(WORD dia)
{
    const std::size_t moedas = QuantidadeMoedas();
    const WORD forca = m_propriedades.ForcaIndice;
    // One day is remembered, which suits runs of conversions for the same asset. The returned
    // reference points at this member and its contents change on a call with another day, setting
    // or currency count.
    IndicesDoDia& d = m_indicesDoDia;
    if (!d.valido || d.dia != dia || d.forca != forca || d.moedas != moedas) {
        // The reset also zeroes the currencies beyond the count, so a smaller count leaves no
        // values from a larger one.
        d = {};
        d.ufir = ValorUfir(dia);
        for (std::size_t n = 1; n <= moedas; ++n)
            d.moeda[n - 1] = ConverteMoeda(n, dia);
        // The entry is marked valid after its values are read, so it cannot match while it is half
        // filled.
        d.valido = true;
        d.dia = dia;
        d.forca = forca;
        d.moedas = moedas;
    }
    return d;
}

CCMAContaBemME::Convertidos CCMAContaBemME::ConverteValores(std::int64_t x, std::int64_t y, WORD dia)
{
    const std::size_t moedas = QuantidadeMoedas();
    const WORD forca = m_propriedades.ForcaIndice;
    // EsqueceConversoes leaves this vector empty, so it is sized again here at the next
    // conversion.
    if (m_conversoes.empty())
        m_conversoes.resize(CONVERSOES_GUARDADAS);
    // The mix only chooses a place in the table. The comparison below checks the complete key, so
    // two keys that land on the same place cost a recalculation and cannot give a wrong value.
    const std::uint64_t mistura = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15u ^
                                  static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Fu ^
                                  (std::uint64_t{dia} | std::uint64_t{forca} << 16 | std::uint64_t{moedas} << 32) *
                                      0x165667B19E3779F9u;
    // Masking with the size less one reaches the whole table only if CONVERSOES_GUARDADAS is a
    // power of two. The reference stays valid until the result is stored below, because IndicesDe
    // does not touch this vector.
    ConversaoGuardada& guardada = m_conversoes[(mistura >> 32) & (CONVERSOES_GUARDADAS - 1)];
    if (guardada.valida && guardada.x == x && guardada.y == y && guardada.dia == dia && guardada.forca == forca &&
        guardada.moedas == moedas)
        return guardada.valores;

    const IndicesDoDia& indices = IndicesDe(dia);
    // The result holds a pair per currency: 0 and 1 for the first, 8 and 9 for the fifth.
    // Currencies beyond the count stay 0.
    Convertidos valores{};
    const std::int64_t u = indices.ufir;
    std::int64_t percentual = 0;   // Y × 100 ÷ X, 0 when either is 0 (see MultiplicaValor)
    // Y is carried as a percentage of X and not converted by itself. As a currency the percentage
    // keeps four decimals, so X = 3 and Y = 1 give 33.3333, and the converted Y can differ
    // slightly from a direct conversion.
    if (x != 0 && y != 0) {
        CQKCurrency cem;
        AplicaOperadorInteiro(Valor(y), '*', 100, cem);
        CQKCurrency p;
        AplicaOperador(cem, '/', Valor(x), p);
        percentual = Contagem(p);
    }
    // X goes into the conversion index once and is then divided for each currency. With X = 1000,
    // Y = 250, conversion index 2 and currency index 4, this is 2000, the converted X is 500 and
    // the converted Y is 25 percent of it, 125.
    const std::int64_t e = MultiplicaValor(x, u);
    for (std::size_t n = 1; n <= moedas; ++n) {
        const std::int64_t valor = DivideValor(e, indices.moeda[n - 1]);
        valores[2 * (n - 1)] = valor;
        valores[2 * (n - 1) + 1] = AplicaPercentual(valor, percentual);
    }
    // The new conversion replaces whatever shared this place, so the table never grows.
    guardada = {true, dia, forca, moedas, x, y, valores};
    return valores;
}

// ---- Set-up ---------------------------------------------------------------------------------

bool CCMAContaBemME::EspecieSelecionada(WORD codigo) const
{
    // Without a list nothing counts as selected. ImprimeContas therefore asks only when it has a
    // list with entries, so a missing list lets all species through.
    if (!m_pPosicoesEspecies)
        return false;
    for (std::uint32_t i = 0; i < m_nPosicoesEspecies; ++i)
        if (m_pPosicoesEspecies[i].nPosicao == codigo)
            return true;
    return false;
}

// ---- Kept reads -----------------------------------------------------------------------------

HRESULT CCMAContaBemME::LeContaPatrimonial(DWORD id, RegContaPatrimonial* conta)
{
    // Without the server the answer is E_POINTER and the record is left as the caller had it, so a
    // caller that wants a blank record must zero it first. The other kept reads below follow the
    // same rule.
    IPlanoPatrimonial* plano = m_interfaces.PlanoPatrimonial();
    return plano ? m_lidasPatrimonial.Le(id, conta, [&](RegContaPatrimonial* r) { return plano->LeConta(id, r); })
                 : E_POINTER;
}

HRESULT CCMAContaBemME::LeContaContabil(DWORD id, RegContaPlano* conta)
{
    IPlanoQK* plano = m_interfaces.PlanoContabil();
    return plano ? m_lidasContabil.Le(id, conta, [&](RegContaPlano* r) { return plano->LeConta(id, r); }) : E_POINTER;
}

HRESULT CCMAContaBemME::LeContaGerencial(DWORD id, RegContaPlano* conta)
{
    IPlanoQK* plano = m_interfaces.PlanoGerencial();
    return plano ? m_lidasGerencial.Le(id, conta, [&](RegContaPlano* r) { return plano->LeConta(id, r); }) : E_POINTER;
}

HRESULT CCMAContaBemME::LePlanta(DWORD numero, ItemPlantaLocal* planta)
{
    IPlantas* plantas = m_interfaces.Plantas();
    return plantas ? m_lidasPlantas.Le(numero, planta, [&](ItemPlantaLocal* r) { return plantas->LePlanta(numero, r); })
                   : E_POINTER;
}

HRESULT CCMAContaBemME::LeLocal(DWORD numero, ItemPlantaLocal* local)
{
    ILocais* locais = m_interfaces.Locais();
    return locais ? m_lidasLocais.Le(numero, local, [&](ItemPlantaLocal* r) { return locais->LeLocal(numero, r); })
                  : E_POINTER;
}

HRESULT CCMAContaBemME::LeHistorico(WORD codigo, RegHistorico* historico)
{
    IHistoricos* historicos = m_interfaces.Historicos();
    return historicos ? m_lidasHistoricos.Le(codigo, historico,
                                             [&](RegHistorico* r) { return historicos->LeHistorico(codigo, r); })
                      : E_POINTER;
}

HRESULT CCMAContaBemME::LeEmpresa(WORD filial, RegEmpresa* empresa)
{
    IQKCN_Filial* filiais = m_interfaces.Filial();
    return filiais ? m_lidasFiliais.Le(filial, empresa, [&](RegEmpresa* r) { return filiais->LeEmpresa(filial, r, 1); })
                   : E_POINTER;
}

HRESULT CCMAContaBemME::LeRequerente(DWORD id, RegRequerente* requerente)
{
    IRequerentes* requerentes = m_interfaces.ServidorRequerentes();
    return requerentes ? m_lidasRequerentes.Le(id, requerente,
                                               [&](RegRequerente* r) { return requerentes->LeRequerente(id, r); })
                       : E_POINTER;
}

HRESULT CCMAContaBemME::LeChave(DWORD idBem, ChaveBem* chave)
{
    IBens* bens = m_interfaces.Bens();
    return bens ? m_lidasChaves.Le(idBem, chave, [&](ChaveBem* r) { return bens->LeChave(idBem, r); }) : E_POINTER;
}

void CCMAContaBemME::PreparaConsulta()
{
    CInterfaces& d = m_interfaces;
    const DCP_REL_PARAMETROS& p = m_parametros;
    d.MarcaGruposDeCampos();
    // A count of zero means all accounts. The count then becomes the size of the loaded table,
    // because ImprimeContas uses it as the limit of its loop.
    if (m_nPosicoesConta == 0) {
        d.CarregaContasCP();
        m_nPosicoesConta = static_cast<std::uint32_t>(d.TabelaContas().size());
    } else {
        d.CarregaContasCPSelecionadas(m_nPosicoesConta);
    }

    // The value mask: the value bases asked for (28 to 32), debit and credit assets (33, 34,
    // always), active assets only (38); the corporate value in bit 0 of the second word.
    std::uint64_t mascara = 0;
    // The 1 is widened to 64 bits before the shift, since bits 32 and above would not fit a 32-bit
    // integer. With valori and active assets only, bits 28, 33, 34 and 38 make 0x4610000000.
    const auto bit = [&](bool liga, int n) {
        if (liga)
            mascara |= std::uint64_t{1} << n;
    };
    bit(p.valori, 28);
    bit(p.adicao, 29);
    bit(p.lautec, 30);
    bit(p.decret, 31);
    bit(p.coresp, 32);
    bit(true, 33);
    bit(true, 34);
    bit(p.BensAtivos != 0, 38);
    m_filtroBens = {mascara, p.vlrsoc ? std::uint64_t{1} : 0};
    RegFiltroBens filtro{};
    static_assert(sizeof filtro == sizeof m_filtroBens);
    // The two mask words are copied over the filter record as raw bytes. The assertion above stops
    // the build if the sizes come to differ.
    std::memcpy(&filtro, m_filtroBens.data(), sizeof filtro);
    if (IBens* bens = d.Bens())
        hrUltimo = bens->DefineFiltro(&filtro);

    d.Pesquisa().ATIVARFILIAIS = 1;

    // The query of each account: 31 for the plain selections of the period, else 5.
    const bool movimentos = p.bemvto || p.bembto || p.bemvpa || p.bembpa || p.bemtra || p.bemdes || p.bemagl;
    // The query is cleared first so that the transfer fields of an earlier run do not stay when
    // bemtra is off now.
    m_consulta = {};
    m_consulta.TipoConsulta = 33;
    // Selection 31 needs calcul 0 with reldat 1 or 5, or reldat 6 with no movement switch on. For
    // example, reldat 6 with bemvto on falls to 5.
    m_consulta.Selecao = (p.calcul == 0 && (p.reldat == 1 || p.reldat == 5)) || (p.reldat == 6 && !movimentos) ? 31 : 5;
    // The query carries the datini to datfim period and the two directions only for transfers. The
    // movement lines are limited separately, by datinit and datfimt in ImprimeBem.
    if (p.bemtra) {
        m_consulta.FiltroTransferencia = 32;
        m_consulta.DataInicial = p.datini;
        m_consulta.DataFinal = p.datfim;
        m_consulta.TransSaida = p.trans_saida;
        m_consulta.TransEntrada = p.trans_entrada;
    }
    m_consulta.Campo228 = 1;
    m_consulta.TipoPessoa = d.Pesquisa().TIPO_PESSOA;

    // The twelve sort keys, the word of trans_saida and trans_entrada, Nivel, then 0.
    static_assert(offsetof(DCP_REL_PARAMETROS, Nivel) - offsetof(DCP_REL_PARAMETROS, mParam_Sort) == 13 * 2);
    m_ordem = {};
    // Fourteen consecutive words are read starting at the first sort key, so the copy depends on
    // the field order of the parameters. The assertion fixes Nivel at word 13, the last one
    // copied.
    std::memcpy(m_ordem.data(), &p.mParam_Sort, 14 * sizeof(WORD));
    BlocoOrdemBens ordem{};
    std::copy(m_ordem.begin(), m_ordem.end(), ordem.Chaves);
    if (IBens* bens = d.Bens())
        hrUltimo = bens->DefineOrdem(ordem);
}

DWORD CCMAContaBemME::CarregaBensDaConta(std::int32_t indice)
{
    CInterfaces& d = m_interfaces;
    const auto tabela = d.TabelaContas();
    // Both lists are emptied before the first return, so an account that yields nothing cannot
    // leave the assets of the previous one behind.
    m_idsBens.clear();
    m_valoresCalculados.clear();
    IBens* bens = d.Bens();
    if (indice < 0 || static_cast<std::size_t>(indice) >= tabela.size() || !bens)
        return 0;
    const std::string id = std::to_string(tabela[static_cast<std::size_t>(indice)].PosicaoCP);
    // The rest of m_consulta was prepared once by PreparaConsulta; the account's position, as
    // text, is what changes from one account to the next.
    auxbens::Copia(m_consulta.IdGrupo, id);

    DWORD n = 0;
    hrUltimo = bens->QuantidadeConsulta(&m_consulta, &n);
    if (FAILED(hrUltimo) || n == 0)
        return 0;
    // With a search active its count replaces the count of the query, and the id list is sized by
    // it.
    if (m_parametros.pesquisa != 0) {
        n = 0;
        hrUltimo = bens->QuantidadePesquisa(&d.Pesquisa(), &n);
        if (FAILED(hrUltimo) || n == 0)
            return 0;
    }
    // The list is sized before the read because the server writes straight into it. The count is
    // at least 1 here, which the later uses of front and back depend on.
    m_idsBens.assign(n, 0);
    hrUltimo = bens->LeIdsSelecao(n, m_idsBens.data());

    // Calculated values are fetched only when calcul is 1 and the layout shows values. Otherwise
    // the list stays empty, and SomaTotais either returns at once or takes the asset's own values.
    if (m_parametros.calcul == 1 && m_usaValores && d.Calculos()) {
        d.Parametros().BEM_INI = m_idsBens.front();
        d.Parametros().BEM_FIM = m_idsBens.back();
        // This list runs parallel to m_idsBens: entry k belongs to asset k, and SomaTotais finds
        // it by that position. Neither list may be sorted or shortened alone.
        m_valoresCalculados.assign(n, RegValoresCalculados{});
        const WORD mes = m_parametros.DT_CALCULO;
        hrUltimo = d.Calculos()->LeValoresLista(n, &mes, m_valoresCalculados.data(), 4, m_idsBens.data(),
                                                d.Parametros().BEM_INI, d.Parametros().BEM_FIM);
    }
    return n;
}

// ---- The run --------------------------------------------------------------------------------

std::int32_t CCMAContaBemME::Imprime()
{
    // A result of 0 means the set-up stopped before any account was walked. Once ImprimeContas is
    // reached the result is 1, even if no asset passed the filters.
    CInterfaces& d = m_interfaces;
    d.SetParametros(m_parametros);
    // The search record is copied in before PreparaConsulta, which sets ATIVARFILIAIS on the data
    // layer's copy; copying later would overwrite that.
    d.Pesquisa() = m_pesquisa;
    // Records kept from an earlier run are dropped so that this run reads the current ones.
    m_lidasPatrimonial.Limpa();
    m_lidasContabil.Limpa();
    m_lidasGerencial.Limpa();
    m_lidasPlantas.Limpa();
    m_lidasLocais.Limpa();
    m_lidasHistoricos.Limpa();
    m_lidasFiliais.Limpa();
    m_lidasRequerentes.Limpa();
    m_lidasChaves.Limpa();
    // Expanded texts are built from history records, so they are dropped together with them.
    m_historicosExpandidos.clear();
    d.SetDataCalculo(m_parametros.DT_CALCULO);

    // 1. The data layer.
    if (!d.Conecta(kConexoesCMAContaBemME))
        return 0;

    // 2, 3. The conversion index and the client's currencies, each of which must exist.
    if (!CriaInterfaceUfir())
        return 0;
    SelecionaIndiceUfir();
    const std::uint8_t* nomes[MOEDAS] = {m_parametros.moeda1, m_parametros.moeda2, m_parametros.moeda3,
                                         m_parametros.moeda4, m_parametros.moeda5};
    // Names count from 0 and slots from 1, because slot 0 holds the conversion index: moeda1 goes
    // to slot 1.
    for (std::size_t i = 0; i < QuantidadeMoedas(); ++i) {
        if (!CriaInterfaceMoeda(i + 1))
            return 0;
        const qk::Bstr nome(std::string_view(auxbens::Texto(reinterpret_cast<const char*>(nomes[i]), sizeof m_parametros.moeda1)));
        // Starting from 0 makes a lookup that writes nothing count as a missing index, which ends
        // the run.
        DWORD encontrado = 0;
        hrUltimo = m_indices[i + 1].Indices()->ExisteIndice(nome, &encontrado);
        if (encontrado == 0)
            return 0;
        // The caches need no emptying after this selection: CriaInterfaceMoeda has just done it
        // and nothing was converted in between.
        hrUltimo = m_indices[i + 1].Indices()->SelecionaIndice(nome);
    }

    // 4. The account positions are the data layer's selection.
    m_idsSelecionados.clear();
    if (m_pPosicoesConta)
        for (std::uint32_t i = 0; i < m_nPosicoesConta; ++i)
            m_idsSelecionados.push_back(m_pPosicoesConta[i].nPosicao);
    // This matters when a count arrives without a list: three positions and a null pointer leave
    // the selection empty, the count drops to 0, and PreparaConsulta then loads all accounts.
    if (m_idsSelecionados.size() < m_nPosicoesConta)
        m_nPosicoesConta = static_cast<std::uint32_t>(m_idsSelecionados.size());
    d.SetContasCPSelecionadas(m_idsSelecionados.data(), m_idsSelecionados.size());

    // 5, 6. The captions of bands 1 and 2 head each page.
    DEF_CONTEXTO_RELATORIO contexto = Contexto();
    // The title band count is changed on a copy, which is handed to the data layer and to the
    // printer.
    contexto.nFaixasTitulo = 2;
    d.SetContexto(contexto);
    m_impressao.SetContexto(contexto);
    if (!m_impressao.Inicia(true))
        return 0;
    d.SetImpressao(&m_impressao);

    // The layout's values decide whether lines carry values.
    m_usaValores = false;
    // Fields 1070 to 1099 are the ones that show values. If the layout has none,
    // CarregaBensDaConta does not fetch calculated values and SomaTotais adds nothing.
    for (std::int32_t i = 0; Contexto().pCampos && i < Contexto().nCampos; ++i) {
        const std::int32_t codigo = Contexto().pCampos[i].nCodigo;
        if (codigo >= 1070 && codigo <= 1099)
            m_usaValores = true;
    }

    // 7, 8.
    PreparaConsulta();
    // The selection starts after PreparaConsulta has given the asset server its filter and its
    // order.
    hrUltimo = d.PlanoPatrimonial()->AbreLeitura();
    hrUltimo = d.Bens()->IniciaSelecao();
    // The filter's and the movement lines' walks of an asset read its transactions once.
    d.GuardaTransacoesDoBem(true);

    // 9. The level stack: the "*a" flags are the first and the third option byte; the third
    // makes title levels print their headers.
    m_opcoes = {m_flagsA[0], 0, m_flagsA[1]};
    m_filaNiveis.nTipoPlano = 1;
    // The first option byte is the low half and the second the high half. The second is 0 here, so
    // a first flag of 1 gives 1.
    m_filaNiveis.nOpcaoLayout1 = static_cast<std::int16_t>(m_opcoes[0] | (m_opcoes[1] << 8));
    m_filaNiveis.nOpcaoLayout2 = m_opcoes[2];
    m_filaNiveis.nLinhasTotal = m_impressao.UltimaLinhaFaixa(FAIXA_TOTAL);
    m_filaNiveis.NomeiaTotais(m_impressao);

    return ImprimeContas();
}

std::int32_t CCMAContaBemME::ImprimeContas()
{
    CInterfaces& d = m_interfaces;
    CMemorias& memorias = Memorias();
    const DCP_REL_PARAMETROS& p = m_parametros;
    const auto tabela = d.TabelaContas();
    // The smaller of the two limits protects the table access when fewer accounts were loaded than
    // were asked for.
    const std::size_t contas = std::min<std::size_t>(m_nPosicoesConta, tabela.size());
    const WORD diaCalculo = memorias.Trabalho.W9;
    const WORD mesCalculo = DiaParaCompetencia(&diaCalculo);
    const WORD quebra = p.ordem_quebra;

    for (std::size_t j = 0; j < contas; ++j) {
        const auto indice = static_cast<std::int32_t>(j);
        const DWORD n = CarregaBensDaConta(indice);
        // An account without assets is passed over completely: no header, no totals and no new
        // page.
        if (n == 0)
            continue;
        const DWORD contaListada = tabela[j].PosicaoCP;
        bool niveisAbertos = false;
        // Empty at the start of each account, so the first asset that reaches the check below
        // causes a read of the account's nature.
        std::optional<DWORD> contaLida;
        std::int32_t naturezaConta = 0;

        // The open group starts at the account's first asset.
        RegBem primeiro{};
        hrUltimo = d.Bens()->LeBemPorPosicao(m_idsBens.front(), &primeiro);
        m_especieGrupo = primeiro.Especie;
        m_filialGrupo = primeiro.Filial;
        m_localGrupo = primeiro.Local;

        for (DWORD k = 0; k < n && k < m_idsBens.size(); ++k) {
            // 1. The asset and its 48-byte record.
            // The first was read for the open group.
            RegBem bem{};
            if (k == 0)
                bem = primeiro;
            else
                hrUltimo = d.Bens()->LeBemPorPosicao(m_idsBens[k], &bem);
            // Kept as a member because ImprimeGrupo also prints its code. It is cleared first so
            // that an asset without IdPrincipal does not keep the code of the one before.
            m_extensao = {};
            if (bem.IdPrincipal != 0)
                hrUltimo = LeChave(bem.IdPrincipal, &m_extensao);
            // 2. Its age in months at the calculation day.
            memorias.nMesesBem = static_cast<WORD>(mesCalculo - DiaParaCompetencia(&bem.DataAquisicao));
            // 3. The species positions, only for the species groups.
            if (quebra == QUEBRA_ESPECIE && m_pPosicoesEspecies && m_nPosicoesEspecies != 0 &&
                !EspecieSelecionada(bem.Especie))
                continue;
            // 5. The natures: the account's read when it changes, the asset's own; an asset
            // without nature takes its account's, one of the other nature has sign -1.
            if (!contaLida || *contaLida != bem.ContaPatrimonial) {
                RegContaPatrimonial conta{};
                hrUltimo = LeContaPatrimonial(bem.ContaPatrimonial, &conta);
                naturezaConta = planobem::Natureza(conta.Atributos);
                contaLida = bem.ContaPatrimonial;
            }
            std::int32_t naturezaBem = planobem::Natureza(bem.Atributos);
            std::int32_t sinal = 1;
            // The result travels two ways: SomaTotais receives the two natures and compares them
            // again, while ImprimeBem receives the sign. With account nature 2, an asset of nature
            // 0 becomes 2 with sign 1, and one of nature 1 gets sign -1.
            if (naturezaBem != naturezaConta) {
                if (naturezaBem == 0)
                    naturezaBem = naturezaConta;
                else
                    sinal = -1;
            }
            // 6. The date and movement filters.
            d.SetBem(bem);
            // The date test comes first, so the transactions are not examined for an asset it
            // rejects. The sign goes in by address, and ImprimeBem uses whatever value the filter
            // leaves there.
            if (!d.FiltraDataBem(bem) || !d.FiltraTransacoesPeriodo(bem, &sinal))
                continue;
            // 7. The first asset that passes opens the account's levels.
            if (!niveisAbertos) {
                // Levels are opened late so that an account whose assets are all filtered out
                // prints neither header nor level total.
                niveisAbertos = true;
                EmpilhaNiveis(indice);
            }
            // 8. The group break.
            if ((quebra == QUEBRA_ESPECIE && bem.Especie != m_especieGrupo) ||
                (quebra == QUEBRA_FILIAL && bem.Filial != m_filialGrupo) ||
                (quebra == QUEBRA_LOCAL && bem.Local != m_localGrupo)) {
                // The old group is printed before the current asset is added, otherwise this
                // asset's values would fall into the wrong total.
                ImprimeGrupo(false);
                m_especieGrupo = bem.Especie;
                m_filialGrupo = bem.Filial;
                m_localGrupo = bem.Local;
            }
            // 9, 10.
            MontaRegistroBem(bem, indice);
            // The totals come before the asset band because SomaTotais also places the line's
            // values in the memory that the band prints.
            SomaTotais(bem, static_cast<std::int32_t>(k), naturezaConta, naturezaBem);
            // Asset and movement lines appear with level 0 or 99. With another level the asset
            // still enters the group and level totals, but no movement lines or movement totals
            // arise from it.
            if (p.Nivel == 0 || p.Nivel == 99) {
                m_impressao.ImprimeFaixa(FAIXA_BEM, true, false, false, 0);
                ImprimeBem(bem.IdBem, p.datinit, p.datfimt, sinal, contaListada, bem);
            }
        }

        // End of the account: movement totals, the closing group, the level total.
        ImprimeMovimentos();
        // No later asset can trigger the break for the last group, so it is closed here.
        if (quebra == QUEBRA_ESPECIE || quebra == QUEBRA_FILIAL || quebra == QUEBRA_LOCAL)
            ImprimeGrupo(true);
        if (niveisAbertos) {
            m_filaNiveis.ImprimeTotais(m_impressao, Contexto(), FAIXA_TOTAL, 1);
            // With the first option byte at 0 each printed account is followed by a new page;
            // another value lets the next account continue on the same one.
            if (m_opcoes[0] == 0)
                m_impressao.NovaPagina(false, 0);
        }
    }

    // The end: the levels still open, printed only with a level limit.
    while (m_filaNiveis.Quantidade() > 0)
        m_filaNiveis.ImprimeTotais(m_impressao, Contexto(), FAIXA_TOTAL, p.Nivel != 0);
    // The asset selection is closed after the last account and the printer is finalised last, once
    // the remaining level totals are out.
    hrUltimo = d.Bens()->Fecha();
    m_idsBens.clear();
    m_valoresCalculados.clear();
    m_impressao.Finaliza();
    return 1;
}

// ---- Per account ----------------------------------------------------------------------------

void CCMAContaBemME::EmpilhaNiveis(std::int32_t indice)
{
    const auto tabela = m_interfaces.TabelaContas();
    if (indice < 0 || static_cast<std::size_t>(indice) >= tabela.size())
        return;
    const ItemConta& conta = tabela[static_cast<std::size_t>(indice)];
    // Levels of the previous account that do not hold this one are closed before the new ones are
    // pushed. The headers come last, when the account and its titles are all on the stack.
    planobem::FechaNiveis(m_filaNiveis, m_impressao, Contexto(), m_parametros.Nivel != 0, conta);
    planobem::AbreConta(m_filaNiveis, conta, 0.0f);
    planobem::EmpilhaTitulos(m_filaNiveis, conta.IdTitulo, 0.0f, m_parametros.Nivel, m_interfaces.PlanoContabil(), {});
    m_filaNiveis.ImprimeCabecalhos(m_impressao, Contexto(), FAIXA_CABECALHO);
}

void CCMAContaBemME::ImprimeMovimentos()
{
    CMemorias& memorias = Memorias();
    for (std::size_t i = 0; i < m_temMovimento.size(); ++i) {
        if (!m_temMovimento[i])
            continue;
        // The total stands in for a transaction, so the total band can use the same variables as a
        // movement line. It is cleared after the band is printed, not before.
        memorias.SetTransacao(&m_totaisMovimento[i]);
        memorias.SetTexto(&AreaTrabalho::W4, planobem::kRotulosMovimento[i]);
        m_impressao.ImprimeFaixa(FAIXA_TOTAL_MOVIMENTO, true, false, false, 0);
        m_totaisMovimento[i] = {};
    }
    // Movement totals belong to one account; with the flags cleared, the next account prints only
    // the kinds it has itself.
    m_temMovimento.fill(0);
}

void CCMAContaBemME::ImprimeGrupo(bool fechamento)
{
    CInterfaces& d = m_interfaces;
    CMemorias& memorias = Memorias();
    // The group's name and codes are placed in an account record, so one total band serves
    // species, branches and locations alike.
    RegContaPlano rotulo{};
    const char* texto = "";
    switch (m_parametros.ordem_quebra) {
    case QUEBRA_ESPECIE: {
        RegEspecie especie{};
        d.Especie().LeEspecie(m_especieGrupo, &especie);
        d.Especie().VerificaErro(kFonte, __LINE__);
        auxbens::Copia(rotulo.Classificacao, auxbens::Texto(especie.CodigoFormatado), 12);
        auxbens::Copia(rotulo.Codigo, auxbens::Texto(especie.Codigo), 10);
        auxbens::Copia(rotulo.Descricao, auxbens::Texto(especie.Descricao), 50);
        texto = "*** Total da Espécie ";
        break;
    }
    case QUEBRA_FILIAL: {
        // A handle without an entry of the branch table shows itself and no name.
        const auto filiais = d.TabelaFiliais();
        std::string numero = std::to_string(m_filialGrupo);
        std::string nome;
        // Handles count from 1, so handle 3 is entry 2 of the table, and 0 means no branch.
        if (m_filialGrupo != 0 && m_filialGrupo <= filiais.size()) {
            const RegFilial& filial = filiais[m_filialGrupo - 1u];
            numero = std::to_string(filial.Codigo);
            nome = auxbens::Texto(filial.Nome);
        }
        auxbens::Copia(rotulo.Classificacao, numero);
        auxbens::Copia(rotulo.Codigo, numero);
        auxbens::Copia(rotulo.Descricao, nome, 20);
        texto = "*** Total da Filial ";
        break;
    }
    case QUEBRA_LOCAL: {
        ItemPlantaLocal local{};
        hrUltimo = LeLocal(m_localGrupo, &local);
        auxbens::Copia(rotulo.Classificacao, TextoEm(&local, 8, 30));
        auxbens::Copia(rotulo.Codigo, TextoEm(&local, 38, fechamento ? 10 : 12));
        auxbens::Copia(rotulo.Descricao, TextoEm(&local, 52, 50));
        texto = "*** Total do Local ";
        break;
    }
    // Without one of the three group orders the function returns before touching the memory or
    // printing.
    default: return;
    }
    memorias.SetConta(&rotulo);

    // The group's eight own values ride in a blank asset.
    RegBem vazio{};
    for (std::size_t i = 0; i < 8; ++i)
        auxbens::GravaMoeda(&vazio, 866 + 8 * i, m_totaisQuebra[15 + i]);
    memorias.SetBem(&vazio);
    memorias.SetTexto(&AreaTrabalho::W1, auxbens::Texto(m_extensao.CodBem).c_str());
    // The totals are handed over before they are zeroed; in the other order the group would print
    // as empty. Zeroing here starts the next group from nothing.
    memorias.SetRegistro576(m_totaisQuebra.data());
    m_totaisQuebra.fill(0);
    memorias.SetTexto(&AreaTrabalho::W4, texto);
    m_impressao.ImprimeFaixa(FAIXA_TOTAL, true, false, false, 0);
}

// ---- Per asset ------------------------------------------------------------------------------

const char* CCMAContaBemME::ExpandeHistorico(WORD codigo, const RegHistorico& historico, const char* complemento)
{
    // The length is bounded because the complement is a fixed field that may fill its 186 bytes
    // without a terminator.
    const std::string_view texto(complemento, strnlen(complemento, 186));
    HistoricoExpandido& guardado = m_historicosExpandidos[codigo];
    // One expansion is kept per history code, so alternating complements under the same code are
    // expanded again each time. An expansion that came out empty is also repeated.
    if (guardado.texto.empty() || guardado.complemento != texto) {
        char expandido[256]{};
        ExpandeTextoRelatorio(auxbens::Texto(historico.Texto).c_str(), std::string(texto).c_str(), expandido);
        guardado.complemento = texto;
        guardado.texto = expandido;
    }
    // The pointer leads into the kept entry. It must be used before another call with this code
    // and a different complement replaces the text.
    return guardado.texto.c_str();
}

// The asset is taken by value because the branch handles are replaced by branch numbers further
// down. ImprimeContas goes on comparing handles for the group break and must not see the change.
void CCMAContaBemME::MontaRegistroBem(RegBem bem, std::int32_t /*indice*/)
{
    CInterfaces& d = m_interfaces;
    CMemorias& memorias = Memorias();
    const GruposDeCampos& grupos = d.Grupos();

    // 1. The business party.
    RegistroZEZUCompleto fornecedor{};
    if (grupos.lFornecedor) {
        // The supplier id is written at byte 96 of the record before the read, which receives that
        // same record.
        std::memcpy(reinterpret_cast<unsigned char*>(&fornecedor) + 96, &bem.Fornecedor, sizeof bem.Fornecedor);
        d.Fornecedor().Le(&fornecedor, 0);
    }

    // 2, 3. The accounting account of the asset's account, then of its origin account: the
    // image keeps the last one read.
    RegContaPlano conta{};
    // Two steps lead to the accounting account: the patrimonial account gives IdContaContabil, and
    // that id is read from the accounting plan.
    const auto leConta = [&](DWORD id) {
        RegContaPatrimonial patrimonial{};
        hrUltimo = LeContaPatrimonial(id, &patrimonial);
        hrUltimo = LeContaContabil(patrimonial.IdContaContabil, &conta);
    };
    leConta(bem.ContaPatrimonial);
    memorias.SetContaDestino(&conta);
    // An origin account of 0 means there is none, and the origin image is then not set here.
    if (bem.ContaPatrimonialInclusao != 0) {
        leConta(bem.ContaPatrimonialInclusao);
        memorias.SetContaOrigem(&conta);
    }

    // 4. The managerial accounts.
    RegContaPlano contaGerencial{};
    if (bem.ContaGerencial != 0) {
        hrUltimo = LeContaGerencial(bem.ContaGerencial, &contaGerencial);
        memorias.SetGerencialDestino(&contaGerencial);
    }
    if (bem.ContaGerencialInclusao != 0) {
        hrUltimo = LeContaGerencial(bem.ContaGerencialInclusao, &contaGerencial);
        memorias.SetGerencialOrigem(&contaGerencial);
    }

    // 5, 6. Plant, location, managerial account for its own variables.
    ItemPlantaLocal planta{};
    ItemPlantaLocal local{};
    if (grupos.lPlanta)
        hrUltimo = LePlanta(bem.Planta, &planta);
    if (grupos.lLocal)
        hrUltimo = LeLocal(bem.Local, &local);
    // The variable may by now hold the origin account from step 4. Reading the asset's own account
    // again keeps the origin from being shown as the current managerial account.
    if (grupos.lContaGerencial)
        hrUltimo = LeContaGerencial(bem.ContaGerencial, &contaGerencial);

    // 7. The species.
    RegEspecie especie{};
    // The species is also read for fields 500 to 505, because their description and code texts are
    // built from it.
    if (grupos.lGrupo500 || grupos.lEspecie) {
        d.Especie().LeEspecie(bem.Especie, &especie);
        d.Especie().VerificaErro(kFonte, __LINE__);
    }

    // 8. The texts of 500 to 505.
    planobem::RegTextos494 textos{};
    if (grupos.lGrupo500) {
        // Tipo packs two values: 0x0203 gives value type 2 from the high byte and asset type 3
        // from the low byte.
        auxbens::Copia(textos.TipoValor, planobem::TextoTipoValor(bem.Tipo >> 8));
        auxbens::Copia(textos.TipoBem, planobem::TextoTipoBem(bem.Tipo & 0xFF), 15);
        auxbens::Copia(textos.Vinculo, planobem::TextoVinculo(bem.Vinculo & 0xFF), 15);
        // Nature 2 prints as debit; any other value, including 0, prints as credit.
        auxbens::Copia(textos.Natureza, planobem::Natureza(bem.Atributos) == 2 ? "D " : "C ");
        std::string nomeEspecie = auxbens::Texto(especie.Descricao);
        if (nomeEspecie.size() > 50)
            nomeEspecie.resize(50);
        auxbens::Copia(textos.Descricao, auxbens::SemBrancosFinais(nomeEspecie) + " " + auxbens::Texto(bem.Descricao), 349);
        // Trailing blanks of the species code are cut so that the parts join cleanly: "03  " and
        // "0012" become "03-0012".
        auxbens::Copia(textos.Codigo, auxbens::SemBrancosFinais(auxbens::Texto(especie.Codigo)) + "-" + auxbens::Texto(bem.CodBem), 34);
    }

    // 9. The history.
    memorias.SetTexto(&AreaTrabalho::W14, "");
    // Both history texts are emptied first, so an asset without a history does not show that of
    // the asset before it.
    memorias.SetTexto(&AreaTrabalho::W12, "");
    if (bem.Historico != 0) {
        RegHistorico historico{};
        hrUltimo = LeHistorico(bem.Historico, &historico);
        memorias.SetTexto(&AreaTrabalho::W14, ExpandeHistorico(bem.Historico, historico, bem.Complemento));
        std::memcpy(memorias.Trabalho.W12, historico.TextoCurto, sizeof memorias.Trabalho.W12);
    }

    // 10. The branch handles become the branch numbers of the table.
    const auto filiais = d.TabelaFiliais();
    // The handle is replaced in place. Handle 2 becomes the Codigo of entry 1, while 0 or a handle
    // past the end of the table stays as it is.
    const auto numero = [&](WORD& filial) {
        if (filial != 0 && filial <= filiais.size())
            filial = filiais[filial - 1u].Codigo;
    };
    numero(bem.Filial);
    numero(bem.SegundaFilial);

    // 11. The 48-byte record's text.
    ChaveBem extensao{};
    if (bem.IdPrincipal != 0)
        hrUltimo = LeChave(bem.IdPrincipal, &extensao);
    memorias.SetTexto(&AreaTrabalho::W1, auxbens::Texto(extensao.CodBem).c_str());

    // 12 to 15.
    if (grupos.lBem)
        memorias.SetBem(&bem);
    if (grupos.lPlanta)
        memorias.SetPlanta(&planta);
    if (grupos.lLocal) {
        memorias.SetLocal(&local);
        RegRequerente requerente{};
        // The requester's id comes from the location record, which is read under the same
        // condition, lLocal; without that read the id would be 0.
        hrUltimo = LeRequerente(local.IdRequerente, &requerente);
        memorias.SetRequerente(&requerente);
    }
    memorias.SetConta(&conta);
    if (grupos.lContaGerencial)
        memorias.SetContaGerencial(&contaGerencial);
    if (grupos.lEspecie)
        memorias.SetEspecie(&especie);
    if (grupos.lGrupo500)
        memorias.SetRegistro494(&textos);
    if (grupos.lFornecedor)
        memorias.SetFornecedor(&fornecedor);
}

// A line keeps its values in positions 0 to 12 and the converted ones in 29 to 38. The group
// totals use the same positions and add the asset's eight own values in 15 to 22. The asset's day
// picks the indexes, and the two natures decide whether the line is reversed.
void CCMAContaBemME::SomaTotais(RegBem bem, std::int32_t posicao, std::int32_t naturezaConta,
                                std::int32_t naturezaBem)
{
    if (!m_usaValores)
        return;

    // 1. The line: the calculated values with calcul 1, else the asset's own.
    Linha linha{};
    if (m_parametros.calcul == 1) {
        // A position without calculated values leaves the line at zero; the asset's own values are
        // not used in its place.
        if (posicao >= 0 && static_cast<std::size_t>(posicao) < m_valoresCalculados.size()) {
            const RegValoresCalculados& v = m_valoresCalculados[static_cast<std::size_t>(posicao)];
            // The list gives the byte of the source for each line position and is not in ascending
            // order: position 5 comes from byte 114 and position 6 from byte 82.
            constexpr std::size_t kFontes[13] = {10, 18, 50, 58, 66, 114, 82, 122, 130, 90, 98, 106, 138};
            for (std::size_t i = 0; i < std::size(kFontes); ++i)
                linha[i] = auxbens::Moeda(&v, kFontes[i]);
        }
    } else {
        // The asset's own values have nothing for position 5, so the sixth source, byte 834, goes
        // to position 6 and position 5 stays 0.
        constexpr std::size_t kFontes[8] = {794, 802, 810, 818, 826, 834, 842, 850};
        for (std::size_t i = 0; i < 5; ++i)
            linha[i] = auxbens::Moeda(&bem, kFontes[i]);
        for (std::size_t i = 0; i < 3; ++i)
            linha[6 + i] = auxbens::Moeda(&bem, kFontes[5 + i]);
    }

    // 2. Fields 2 and 7 converted at the asset's day.
    const Convertidos convertidos = ConverteValores(linha[1], linha[6], bem.DataAquisicao);
    // Positions 29 and 30 are the pair of the first currency, 37 and 38 that of the fifth. The
    // conversion runs before the sign is turned, so a value of 100 in an asset of the other nature
    // totals as -100 while its converted value stays positive.
    std::copy(convertidos.begin(), convertidos.end(), linha.begin() + 29);

    // 3. The sign: field 6 and the converted values keep theirs.
    if (naturezaBem != naturezaConta)
        for (std::size_t i = 0; i < 13; ++i)
            if (i != 5)
                linha[i] = moeda::Oposto(linha[i]);

    // 4. The open group.
    for (std::size_t i = 0; i < 15; ++i)
        if (i != 5)
            m_totaisQuebra[i] = moeda::Soma(m_totaisQuebra[i], linha[i]);
    for (std::size_t i = 29; i < 39; ++i)
        m_totaisQuebra[i] = moeda::Soma(m_totaisQuebra[i], linha[i]);
    // These eight are read from the asset record again and added without a change of sign.
    // ImprimeGrupo writes them to bytes 866 to 929 of a blank asset.
    for (std::size_t i = 0; i < 8; ++i)
        m_totaisQuebra[15 + i] = moeda::Soma(m_totaisQuebra[15 + i], auxbens::Moeda(&bem, 794 + 8 * i));

    // 5. The open level.
    NoNivel no{};
    for (std::size_t i = 0; i < 5; ++i)
        no.Totais[i] = linha[i];
    // The level node has no place for line position 5, so later values move down by one: position
    // 6 goes to total 5 and position 14 to total 13.
    for (std::size_t i = 0; i < 9; ++i)
        no.Totais[5 + i] = linha[6 + i];
    // The converted values start at total 28 in the node, against position 29 in the line.
    for (std::size_t i = 0; i < CONVERTIDOS; ++i)
        no.Totais[28 + i] = convertidos[i];
    m_filaNiveis.SomaTopo(no);

    // 6.
    CMemorias& memorias = Memorias();
    // The line goes to the memory after the sign is applied, so the printed asset agrees with what
    // was added to the totals.
    memorias.SetRegistro576(linha.data());
    memorias.SetValores(convertidos.data());
}

void CCMAContaBemME::ImprimeBem(DWORD idBem, WORD primeiroDia, WORD ultimoDia, std::int32_t sinal,
                                DWORD contaListada, RegBem bem)
{
    CInterfaces& d = m_interfaces;
    CMemorias& memorias = Memorias();
    ITransacoes* transacoes = d.Transacoes();
    if (!transacoes)
        return;
    // The asset's transactions, as the period filter read them a moment ago.
    std::vector<DWORD> ids;
    hrUltimo = d.IdsTransacoesDoBem(idBem, ids);
    if (ids.empty())
        return;

    for (std::size_t i = 0; i < ids.size(); ++i) {
        RegTransacao t{};
        hrUltimo = d.LeTransacaoDoBem(idBem, i, ids[i], &t);
        // Both ends of the period are included.
        if (t.Data < primeiroDia || t.Data > ultimoDia)
            continue;
        const unsigned tipo = TipoTransacao(t);
        // Both sides of the transfer are placed in the memory before the movement band is printed,
        // since that band can show origin and destination together.
        if (tipo == 11 && m_parametros.bemtra) {
            // The transfer's two sides.
            const auto contaDoLado = [&](DWORD idConta) {
                RegContaPatrimonial patrimonial{};
                hrUltimo = LeContaPatrimonial(idConta, &patrimonial);
                RegContaPlano conta{};
                hrUltimo = LeContaContabil(patrimonial.IdContaContabil, &conta);
                return conta;
            };
            const auto gerencial = [&](DWORD idConta) {
                RegContaPlano conta{};
                hrUltimo = LeContaGerencial(idConta, &conta);
                return conta;
            };
            const auto planta = [&](WORD numero) {
                ItemPlantaLocal item{};
                hrUltimo = LePlanta(numero, &item);
                return item;
            };
            const auto local = [&](WORD numero) {
                ItemPlantaLocal item{};
                hrUltimo = LeLocal(numero, &item);
                return item;
            };
            const RegContaPlano origem = contaDoLado(t.ContaPatrimonialOrigem);
            memorias.SetContaOrigem(&origem);
            const RegContaPlano destino = contaDoLado(t.ContaPatrimonialDestino);
            memorias.SetContaDestino(&destino);
            const RegContaPlano gerencialOrigem = gerencial(t.ContaGerencialOrigem);
            memorias.SetGerencialOrigem(&gerencialOrigem);
            const RegContaPlano gerencialDestino = gerencial(t.ContaGerencialDestino);
            memorias.SetGerencialDestino(&gerencialDestino);
            const ItemPlantaLocal plantaOrigem = planta(t.PlantaOrigem);
            memorias.SetPlantaOrigem(&plantaOrigem);
            const ItemPlantaLocal plantaDestino = planta(t.PlantaDestino);
            memorias.SetPlantaDestino(&plantaDestino);
            const ItemPlantaLocal localOrigem = local(t.LocalOrigem);
            memorias.SetLocalOrigem(&localOrigem);
            const ItemPlantaLocal localDestino = local(t.LocalDestino);
            memorias.SetLocalDestino(&localDestino);
        }
        // With account 12 listed, a transfer from 12 to 15 is an exit; when account 15 is listed,
        // the same transfer is an entry.
        const Movimento movimento = MovimentoDoTipo(m_parametros, tipo, t.ContaPatrimonialOrigem == contaListada);
        if (!movimento.rotulo)
            continue;
        memorias.SetTexto(&AreaTrabalho::W3, movimento.rotulo);

        // The amounts: +404 takes +420; 1535 and 1536 from them; all by the sign.
        auxbens::GravaMoeda(&t, 404, moeda::Soma(auxbens::Moeda(&t, 404), auxbens::Moeda(&t, 420)));
        // Traced with 1000 at byte 324, 200 at 364, 300 at 404 and 50 at 420: byte 404 has become
        // 350, this base is 1200 and the second value is 1200 - 350 = 850. With sign -1 they print
        // as -1200 and -850.
        const std::int64_t base = moeda::Soma(auxbens::Moeda(&t, 324), auxbens::Moeda(&t, 364));
        const auto assina = [sinal](std::int64_t v) { return moeda::ComSinal(v, sinal); };
        memorias.cyValoresTransacao[4].int64 = assina(base);
        memorias.cyValoresTransacao[5].int64 = assina(moeda::Soma(base, moeda::Oposto(auxbens::Moeda(&t, 404))));
        // The amounts are signed after the two values above were worked out from them. Signing
        // first would apply the sign twice to any of those amounts that this list contains.
        for (const std::size_t posicao : planobem::kMontantesTransacao)
            auxbens::GravaMoeda(&t, posicao, assina(auxbens::Moeda(&t, posicao)));

        // Kinds with -1 print their line but keep no total.
        if (movimento.totais >= 0) {
            const auto i = static_cast<std::size_t>(movimento.totais);
            // The flag is what makes ImprimeMovimentos print this total, so a kind whose amounts
            // cancel out to zero still gets its line.
            m_temMovimento[i] = 1;
            RegTransacao& total = m_totaisMovimento[i];
            for (const std::size_t posicao : planobem::kMontantesTransacao)
                auxbens::GravaMoeda(&total, posicao, moeda::Soma(auxbens::Moeda(&total, posicao), auxbens::Moeda(&t, posicao)));
        }

        // The amounts are already signed where the list above covers them. The index day is the
        // asset's acquisition date, as in SomaTotais, and not the date of the transaction.
        const Convertidos convertidos = ConverteValores(auxbens::Moeda(&t, 332), auxbens::Moeda(&t, 412), bem.DataAquisicao);
        memorias.SetValores(convertidos.data());

        // The history, and the branch numbers of a transaction with one.
        if (t.Historico != 0) {
            RegHistorico historico{};
            hrUltimo = LeHistorico(t.Historico, &historico);
            // Assets and transactions share the kept expansions, since the key is the history code
            // and the complement is compared on each call.
            memorias.SetTexto(&AreaTrabalho::W15, ExpandeHistorico(t.Historico, historico, t.Complemento));
            std::memcpy(memorias.Trabalho.W13, historico.TextoCurto, sizeof memorias.Trabalho.W13);
            const auto filial = [&](WORD& numero) {
                // The record starts blank, so a branch that cannot be read and leaves it untouched
                // becomes number 0.
                RegEmpresa empresa{};
                hrUltimo = LeEmpresa(numero, &empresa);
                numero = empresa.CodigoFilial;
            };
            filial(t.FilialOrigem);
            filial(t.FilialDestino);
        } else {
            // Without a history the complement is printed as it stands, with no expansion.
            memorias.SetTexto(&AreaTrabalho::W15, auxbens::Texto(t.Complemento).c_str());
        }

        // The transaction is handed over after its amounts and branch numbers have been changed,
        // so the band shows the signed amounts and the final numbers.
        memorias.SetTransacao(&t);
        m_impressao.ImprimeFaixa(FAIXA_MOVIMENTO, true, false, false, 0);
        // The history texts are emptied after each line so that the next movement cannot show
        // them.
        memorias.SetTexto(&AreaTrabalho::W13, "");
        memorias.SetTexto(&AreaTrabalho::W15, "");
    }
    hrUltimo = d.Bens()->Fecha();
}
