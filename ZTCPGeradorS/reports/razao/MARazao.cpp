/*
 * Prints the ledger of asset movements by patrimonial account, either for all the user's branches
 * in one pass or framed branch by branch. Imprime opens the servers, selects the branches and
 * hands the account list to ImprimeContas. A month's figures depend on order: CalculaMes sorts the
 * movements into m_grupos, ResumoCalculado or ResumoSemCalculo turns the groups and m_entradas
 * into m_resumo, and AcumulaTotais adds the result to the account and branch totals. CalculaMes
 * also zeroes amounts in the loaded transfers, so LiberaFilial has to run between two branches to
 * put them back from m_zerados.
 */
#include "ZTCPGeradorS/reports/razao/MARazao.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"
#include "idl/suite/IQKCN_Filial.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstring>

using razao::MontanteA;
using razao::Vetor;
using razao::VetorDe;
using razao::SomaS;
using razao::SomaP;
using moeda::Soma;
using moeda::Subtrai;

namespace {

// The two bands belong to ImprimeFilialEmolurada; the run over all branches in one pass prints
// neither.
constexpr std::int32_t kFaixaAbreFilial = 16;
constexpr std::int32_t kFaixaFechaFilial = 17;

// Report errors of the branch modes.
constexpr std::int16_t kErroDadosFilial = 5009;
// The report error word is 16 bits: 36081 is kept as its bit pattern.
constexpr std::int16_t kErroNomeFilial = static_cast<std::int16_t>(std::uint16_t{36081});

// Transfer flags of a movement, and the attribute bits of an asset.
constexpr DWORD kEntreContas = 0x200;
constexpr DWORD kEntreFiliais = 0x10000;
// Tested on the asset's attribute record, unlike the two flags above, which are tested on the
// movement.
constexpr DWORD kTransferenciaTardia = 0x100000;
// Also an asset bit: step 6 of CalculaMes skips the transfers of an asset without it. It is
// unrelated to bit 0 of a sale's own flags, which step 5 tests.
constexpr DWORD kTransfereConta = 0x1;
// Entries with bit 2 or 3 of their flags are left out.
constexpr DWORD kEntradaExcluida = 0x4 | 0x8;

// Kinds of the movements.
constexpr unsigned kBaixaTotalMARazao = 5;
// Write-offs and sales are kept in separate lists, and within each list any kind other than its
// total (5 or 7) is counted as partial.
constexpr unsigned kVendaTotalMARazao = 7;
constexpr unsigned kDesmembramento = 9;

// The groups of the computation.
using enum razao::Grupo;

// The servers: created (the branch server through the data interfaces: call 0), opened on the
// accounting chart, released.
namespace passos_razao {
using namespace servidores;
using enum servidores::Servidor;
// Chamada(0) is an index into the array of calls given to Abre: entry 0 is the lambda in Imprime
// that connects the branch interfaces. Adding a call there or moving one means keeping these
// indexes in step.
constexpr Passo kCriaRazao[] = {Cria(IndicesMoeda),      Cria(AcessoFiliais), Chamada(0),
                                Cria(PlanoContabil),     Cria(PlanoPatrimonial), Cria(Bens),
                                Cria(Transacoes),        Cria(ArquivoCalculo)};
constexpr Passo kAbreRazao[] = {Abre(AcessoFiliais),    Abre(PlanoContabil), Prepara(PlanoContabil),
                                Abre(PlanoPatrimonial), Abre(Bens),          Abre(Transacoes)};
// Has one entry for each server created in kCriaRazao; a server added there needs its release
// here. The branch interfaces are not in this table, LiberaServidores ends them through
// m_interfaces.
constexpr Passo kLiberaRazao[] = {Libera(IndicesMoeda),     Libera(ArquivoCalculo), Libera(AcessoFiliais),
                                  Libera(PlanoContabil),    Libera(PlanoPatrimonial), Libera(Bens),
                                  Libera(Transacoes)};
}   // namespace passos_razao

// The accounting chart; the ledger's own bands 2 to 13, the suffixes and flag characters of
// the totals ('n' in fresh account totals and in the first branch's).
razao::FormaRazao FormaRazaoContabil()
{
    razao::FormaRazao forma;
    forma.abertura = {passos_razao::kCriaRazao, passos_razao::kAbreRazao, passos_razao::kLiberaRazao, 2};
    // The same key is used by the searches in CalculaMes and by TransferenciasPorConta, so the
    // three have to change together.
    forma.chave = razao::ChaveConta::Patrimonial;
    forma.faixas = razao::FormaFaixas{};
    forma.sufixosTotais = true;
    forma.marcasConta = {'n', 'n', 'n', 'n'};
    forma.marcasFilial = {'n', 'n', 'n', 'n'};
    return forma;
}

char Marca(DWORD atributos, DWORD bit)
{
    return (atributos & bit) ? 's' : 'n';
}

// Sets the flag characters `primeira` and `primeira + 1` of a group from a transfer's bits.
void MarcaTransferencia(razao::GrupoMovimento& g, std::size_t primeira, DWORD atributos)
{
    // Flags are only raised here, so 's' on a group means that at least one of its transfers had
    // the bit. With `primeira` 2 and attributes 0x10200, both characters 2 and 3 become 's'; a
    // later transfer with 0x200 alone leaves character 3 as it is.
    if (atributos & kEntreContas)
        g.Marcas[primeira] = 's';
    if (atributos & kEntreFiliais)
        g.Marcas[primeira + 1] = 's';
}
}   // namespace

CMARazao::CMARazao() : QuadroRazao(FormaRazaoContabil()) {}

CMARazao::~CMARazao()
{
    // Imprime has already released the servers on each of its return paths, so LiberaServidores
    // has to bear being called a second time.
    LiberaServidores();
}

// ---- The run ------------------------------------------------------------------------------

bool CMARazao::Imprime()
{
    m_correntes = {};
    // Its outcome is not tested: without the branch server the branch texts stay empty.
    const servidores::ChamadaServidores conectaFilial[] = {[this] {
        m_interfaces.SetContexto(m_contexto);
        m_interfaces.SetParametros(m_parametros);
        m_interfaces.ConectaFilial();
        return S_OK;
    }};
    // A failed opening may leave some servers created, hence the release before giving up.
    if (!Abre(conectaFilial)) {
        LiberaServidores();
        return false;
    }
    const std::uint8_t tipoFilial = m_parametros.TipoFilial;
    const std::uint8_t tipoEmissao = m_parametros.TipoEmissao;
    const WORD filial = m_parametros.Filial;
    // Three combinations print: all branches in one pass (0, 0), each visible branch framed (0,
    // 1), and one given branch framed (TipoFilial 1 with a non-zero Filial). Any other, such as
    // TipoFilial 1 with Filial 0, prints no branch but still finishes the print job and answers
    // true.
    if (tipoFilial == 0 && tipoEmissao == 0) {
        CarregaFiliais(0);
        SelecionaIndice();
        ImprimeFilial();
        LiberaFilial();
    } else if (tipoFilial == 0 && tipoEmissao == 1) {
        // The loop runs over its own copy of the user's flags: loading one branch clears the
        // others from the report's block.
        DEF_FILIAIS_ATIVAS flags{};
        m_servidores.AcessoFiliais()->LeFiliaisAtivas(m_servidores.abertura.usuario, &flags);
        for (WORD b : razao::Filiais::Visiveis(flags, 1)) {
            // The first branch that fails ends the whole run: later branches are not tried and
            // Finaliza is not reached.
            if (!ImprimeFilialEmolurada(b)) {
                LiberaServidores();
                return false;
            }
        }
    } else if (tipoFilial == 1 && filial > 0) {
        if (!ImprimeFilialEmolurada(filial)) {
            LiberaServidores();
            return false;
        }
    }
    m_impressao.Finaliza();
    LiberaServidores();
    return true;
}

// One branch between bands 16 and 17.
bool CMARazao::ImprimeFilialEmolurada(WORD filial)
{
    // Comes before the opening band because it places the company and the branch text in the
    // memories. A failed text read does not stop the branch; it only leaves it without selected
    // branches.
    CarregaFiliais(filial);
    DadosComplementaresFilial dados{};
    IQKCN_Filial* componente = m_interfaces.Filial();
    // A missing branch component counts as a failure here, so the framed modes cannot print
    // without it, while the one-pass mode can.
    hrUltimo = componente ? componente->LeDadosComplementares(filial, &dados) : E_POINTER;
    if (FAILED(hrUltimo)) {
        nErroRelatorio = kErroDadosFilial;
        return false;
    }
    if (CMemorias* memorias = Memorias())
        memorias->SetDadosComplementaresFilial(&dados);
    if (!m_impressao.ImprimeFaixa(kFaixaAbreFilial, true, false, false, 0))
        return false;
    SelecionaIndice();
    ImprimeFilial();
    if (!m_impressao.ImprimeFaixa(kFaixaFechaFilial, true, false, false, 0))
        return false;
    // Reached only on success. After an early return the caller's LiberaServidores discards the
    // movements, so there are no amounts to restore.
    LiberaFilial();
    return true;
}

// Rebuilds the branch selection from nothing. With 0, m_flags comes from the user's active
// branches and m_todasFiliais from the full branch list; with a number, both hold that branch
// alone.
void CMARazao::CarregaFiliais(WORD filial)
{
    m_todasFiliais.clear();
    m_filiais.Limpa();
    // Cleared up front so that the early return on a failed text read leaves a count that agrees
    // with the emptied m_filiais.
    m_filtro.QuantidadeFiliais = 0;
    IQKCN_Filial* componente = m_interfaces.Filial();
    if (filial == 0) {
        m_flags = DEF_FILIAIS_ATIVAS{};
        m_servidores.AcessoFiliais()->LeFiliaisAtivas(m_servidores.abertura.usuario, &m_flags);
        WORD quantidade = 0;
        if (componente)
            componente->QuantidadeFiliais(&quantidade);
        // Without a component the count stays 0, the vector is empty and no branch is listed.
        std::vector<RegFilial> filiais(quantidade);
        if (componente && quantidade)
            componente->LeFiliais(quantidade, filiais.data());
        for (const RegFilial& f : filiais)
            m_todasFiliais.push_back(f.Codigo);
    } else {
        RegEmpresa empresa{};
        if (componente)
            componente->LeEmpresa(filial, &empresa, 1);
        if (CMemorias* memorias = Memorias())
            memorias->SetEmpresa(&empresa);
        m_todasFiliais.push_back(filial);
        qk::Bstr nome;
        hrUltimo = componente ? componente->LeTextoFilial(filial, &nome, 1) : E_POINTER;
        if (FAILED(hrUltimo)) {
            // The branch is printed without selected branches.
            nErroRelatorio = kErroNomeFilial;
            return;
        }
        if (CMemorias* memorias = Memorias())
            memorias->SetTextoFilial(nome.ToLatin1().c_str());
        m_flags = DEF_FILIAIS_ATIVAS{};
        // A number from kMaximo upwards has no place in the flags; the selection then stays empty.
        if (filial < razao::Filiais::kMaximo)
            m_flags.FiliaisAtivas[filial] = 1;
    }
    // Both paths end here, so m_filiais and the filter's count are derived from m_flags and cannot
    // disagree with each other.
    for (WORD b : razao::Filiais::Visiveis(m_flags))
        m_filiais.Inclui(b);
    m_filtro.QuantidadeFiliais = static_cast<WORD>(m_filiais.Numeros().size());
}

void CMARazao::ImprimeFilial()
{
    CMemorias* memorias = Memorias();
    char nome[TAM_NOME_FILIAL]{};
    if (m_interfaces.BuscaNomeFilial(nome) && memorias)
        memorias->SetNomeFilial(nome);
    char texto[TAM_NOME_FILIAL]{};
    // Text and complementary data are replaced together, and only when the read succeeds;
    // otherwise nothing is set here.
    if (m_interfaces.BuscaDadosFilial(texto) && memorias) {
        memorias->SetTextoFilial(texto);
        memorias->SetDadosComplementaresFilial(&m_interfaces.DadosFilial());
    }

    m_itemConta = RegContaPlano{};
    // Accounts sent with the request take precedence; a null pointer or a count of 0 means the
    // accounts of the plan.
    if (m_pRegistrosConta && m_nRegistrosConta > 0) {
        m_contas = std::span(m_pRegistrosConta, m_nRegistrosConta);
    } else {
        // m_contas is only a view, so the list built here is kept in a member that outlives the
        // call to ImprimeContas.
        m_contasProprias = razao::ContasDoPlano(m_servidores.PlanoPatrimonial(), m_servidores.PlanoContabil());
        m_contas = m_contasProprias;
    }
    ImprimeContas(m_contas);
}

void CMARazao::CarregouPeriodo()
{
    // This list and the indexes per asset hold positions in m_movimentos, not copies. They have to
    // be rebuilt whenever the movements are loaded again, or they would point at other records.
    m_transferenciasPorConta = razao::TransferenciasPorConta(m_movimentos.transferencias, razao::ChaveConta::Patrimonial);
    IndexaPorBem();
}

void CMARazao::IndexaPorBem()
{
    // Only a transfer between accounts can make a write-off late: without one, no asset's
    // write-offs are looked up.
    m_transferenciasPorBem = razao::PosicoesPorBem(m_movimentos.transferencias, kEntreContas);
    // The empty index cannot change a result: ColetaTransacoes answers false for an asset without
    // transfers before it looks at write-offs.
    m_baixasPorBem = m_transferenciasPorBem.Vazio() ? razao::PosicoesPorBem() : razao::PosicoesPorBem(m_movimentos.baixas);
}

void CMARazao::IniciaConta(const DCP_REL_REGISTRO_CONTA& conta)
{
    LeContaPatrimonial(conta.PosicaoCP);
    // The running values carry over from month to month within one account, so they restart here
    // and not in CalculaMes.
    m_correntes = {};
}

void CMARazao::LiberaFilial()
{
    m_todasFiliais.clear();
    // The transfers' amounts zeroed for this branch come back for the next one, which keeps
    // the period's movements.
    for (auto zerado = m_zerados.rbegin(); zerado != m_zerados.rend(); ++zerado) {
        // Undone from last to first because a record may have been zeroed more than once. If 500
        // was saved first and 0 the second time, this order writes 0 and then 500; the opposite
        // order would leave 0.
        RegTransacao& t = m_movimentos.transferencias[zerado->posicao];
        for (std::size_t i = 0; i < kZerados.size(); ++i)
            t.Valores[kZerados[i]].int64 = zerado->valores[i];
    }
    m_zerados.clear();
    // Has to follow the restoring loop, which still needs the transfers and the positions saved
    // for them.
    LiberaPeriodo(true);
}

void CMARazao::LiberaServidores()
{
    // The saved amounts are dropped and not restored, since the transfers they refer to are
    // discarded by the next call.
    m_zerados.clear();
    DescartaMovimentos();
    Libera();
    m_interfaces.Finaliza();
}

// ---- One account and month ------------------------------------------------------------------

void CMARazao::CalculaMes(DWORD conta)
{
    // This form prepares the indexes and the month's transfers itself. The form below relies on
    // indexes already built, as CarregouPeriodo does once per period.
    IndexaPorBem();
    CalculaMes(conta, razao::TransferenciasDoMes(m_movimentos.transferencias, conta, m_mes,
                                                 razao::ChaveConta::Patrimonial));
}

// Adds the account's movements of m_mes to m_grupos and to the accumulators. Write-offs, sales and
// splits are read as one contiguous run per account, from razao::Inicio to the first record of
// another account, so those lists must be sorted by origin account.
void CMARazao::CalculaMes(DWORD conta, std::span<const std::uint32_t> transferencias)
{
    const auto chave = razao::ChaveConta::Patrimonial;
    // Shared by the three lists that have only an origin: account, selected branch and month must
    // all match. Transfers have two sides and make their own tests in step 6.
    auto qualifica = [&](const RegTransacao& t) {
        return DWORD{t.ContaPatrimonialOrigem} == conta && FilialSelecionada(t.FilialOrigem) && razao::MesDe(t.Data) == m_mes;
    };

    // 1. Entries: those of account 0 count for every account.
    CalculaEntradasPatrimoniais(conta, kEntradaExcluida);

    // 2.
    MarcaLeituraBens(true);

    // 3, 4. Write-offs: only this read of an attribute record is tested.
    bool tardia = false;
    const auto& baixas = m_movimentos.baixas;
    for (std::size_t i = razao::Inicio(baixas, conta, chave); i < baixas.size() && baixas[i].ContaPatrimonialOrigem == conta;
         ++i) {
        const RegTransacao& t = baixas[i];
        if (!qualifica(t))
            continue;
        ChaveBem atributos{};
        if (LeChave(t.IdBem, atributos) != S_OK)
            continue;
        // The asset's bit is tested first, so the search through its transfers is made only for
        // assets that carry it.
        tardia = (atributos.Atributos & kTransferenciaTardia) ? ColetaTransacoes(t.IdBem, m_mes) : false;
        // The high byte of Tipo is the value base: Tipo 0x0300 gives base 3. Records of a base
        // that m_tiposValor does not include are left out.
        if (!razao::BaseMovimento(m_tiposValor, WORD{atributos.Tipo} >> 8))
            continue;
        const Vetor v = ComNatureza(VetorDe(t, MontanteA::Em460), atributos.Atributos);
        if (razao::Tipo(t) == kBaixaTotalMARazao) {
            m_grupos[G2] += v;
            Acumula(razao::kBaixaTotal, t.Data, v.A, v.D, v.M[9]);
        } else {
            // Being late only changes the group of a partial write-off: late and timely ones share
            // the kBaixaParcial accumulator, and a total write-off ignores it.
            m_grupos[tardia ? G9 : G4] += v;
            Acumula(razao::kBaixaParcial, t.Data, v.A, v.D, v.M[9]);
        }
    }

    // 5. Sales: only those with bit 0 of their flags.
    const auto& vendas = m_movimentos.vendas;
    for (std::size_t i = razao::Inicio(vendas, conta, chave); i < vendas.size() && vendas[i].ContaPatrimonialOrigem == conta;
         ++i) {
        const RegTransacao& t = vendas[i];
        if (!qualifica(t))
            continue;
        ChaveBem atributos{};
        // The outcome is not tested here or in steps 6 and 8. The record starts zeroed, so a read
        // that fills nothing is judged as base 0 with no attribute bits.
        LeChave(t.IdBem, atributos);
        if (!(t.Atributos & 1) || !razao::BaseMovimento(m_tiposValor, WORD{atributos.Tipo} >> 8))
            continue;
        const Vetor v = ComNatureza(VetorDe(t, MontanteA::Em460), atributos.Atributos);
        if (razao::Tipo(t) == kVendaTotalMARazao) {
            m_grupos[G3] += v;
            Acumula(razao::kVendaTotal, t.Data, v.A, v.D, v.M[9]);
        } else {
            m_grupos[G5] += v;
            Acumula(razao::kVendaParcial, t.Data, v.A, v.D, v.M[9]);
        }
    }

    // 6. Transfers: the records of the month, in the list's order. A record that cannot touch
    // this account is not read (its reads would change nothing).
    for (const std::uint32_t posicao : transferencias) {
        // The positions come from the caller; one beyond the loaded list is skipped instead of
        // indexing past its end.
        if (posicao >= m_movimentos.transferencias.size())
            continue;
        RegTransacao& t = m_movimentos.transferencias[posicao];
        // Repeated here because the list passed in may hold an account's transfers of other months
        // too.
        if (razao::MesDe(t.Data) != m_mes)
            continue;
        const DWORD origem = t.ContaPatrimonialOrigem;
        const DWORD destino = t.ContaPatrimonialDestino;
        if (origem != conta && destino != conta)
            continue;
        ChaveBem atributos{};
        LeChave(t.IdBem, atributos);
        if (!razao::BaseMovimento(m_tiposValor, WORD{atributos.Tipo} >> 8) || !(atributos.Atributos & kTransfereConta))
            continue;
        const DWORD bits = t.Atributos;
        const bool transfere = (bits & (kEntreContas | kEntreFiliais)) != 0;
        if (!transfere)
            continue;
        // The asset's start of use is read only where it decides something: whether the
        // transfer falls in the month the asset started.
        bool mesmoMes = false;
        // With gross transfer depreciation mesmoMes stays false: the start date is not read, G10
        // and G11 receive nothing from this step, and no amount is zeroed.
        if (bDeprecTransfBruta == 0) {
            RegDatasBem datas{};
            if (IBens* bens = m_servidores.Bens())
                bens->LeDatas(t.IdBem, &datas);
            mesmoMes = razao::MesDe(datas.DataInicioUso) == m_mes;
        }
        // The two sides are tested separately, so one record can count twice. A move between two
        // selected branches within the same account is both an exit and an entry.
        if (origem == conta && FilialSelecionada(t.FilialOrigem)) {
            if (mesmoMes) {
                // Must read the amounts before the loop below zeroes some of them. The vectors
                // built afterwards, those of the entry side included, see the record with the
                // zeros.
                m_grupos[G10] += ComNatureza(VetorDe(t, MontanteA::Em460), atributos.Atributos);
                MarcaTransferencia(m_grupos[G10], 2, bits);
                // For this and every later use of the record in the branch.
                Zerado& zerado = m_zerados.emplace_back();
                zerado.posicao = posicao;
                for (std::size_t i = 0; i < kZerados.size(); ++i) {
                    zerado.valores[i] = t.Valores[kZerados[i]].int64;
                    t.Valores[kZerados[i]].int64 = 0;
                }
            }
            const Vetor v = ComNatureza(VetorDe(t, MontanteA::Em324), atributos.Atributos);
            m_grupos[G1] += v;
            MarcaTransferencia(m_grupos[G1], 2, bits);
            // Two sets of amounts are taken from one record: the Em324 set feeds the group, the
            // Em460 set feeds the accumulator.
            const Vetor linha = ComNatureza(VetorDe(t, MontanteA::Em460), atributos.Atributos);
            Acumula(razao::kSaidaTransf, t.Data, linha.A, linha.D, linha.M[9], Marca(bits, kEntreContas), Marca(bits, kEntreFiliais));
        }
        // A destination account of 0 means that the account does not change, so the transfer
        // enters the same account if the branch differs. Origin account 12, destination 0, branch
        // 1 to branch 2 leaves and enters account 12; with branch 1 on both sides it is only an
        // exit.
        const bool entra = destino == conta ||
                           (destino == 0 && origem == conta && WORD{t.FilialOrigem} != WORD{t.FilialDestino});
        // Here the destination branch must be selected. In a run framed on branch 2, a transfer
        // from branch 1 to 2 counts only as an entry.
        if (entra && FilialSelecionada(t.FilialDestino)) {
            if (mesmoMes) {
                m_grupos[G11] += ComNatureza(VetorDe(t, MontanteA::Em460), atributos.Atributos);
                MarcaTransferencia(m_grupos[G11], 0, bits);
            }
            const Vetor v = ComNatureza(VetorDe(t, MontanteA::Em324), atributos.Atributos);
            m_grupos[G0] += v;
            MarcaTransferencia(m_grupos[G0], 0, bits);
            const Vetor linha = ComNatureza(VetorDe(t, MontanteA::Em460), atributos.Atributos);
            Acumula(razao::kEntradaTransf, t.Data, linha.A, linha.D, linha.M[9], Marca(bits, kEntreContas),
                                 Marca(bits, kEntreFiliais));
        }
    }

    // 7. The fourth list takes no part. 8. Splits.
    const auto& desmembramentos = m_movimentos.desmembramentos;
    for (std::size_t i = razao::Inicio(desmembramentos, conta, chave);
         i < desmembramentos.size() && desmembramentos[i].ContaPatrimonialOrigem == conta; ++i) {
        const RegTransacao& t = desmembramentos[i];
        // Unlike write-offs and sales, records of another kind in this list are skipped, not
        // counted elsewhere.
        if (!qualifica(t) || razao::Tipo(t) != kDesmembramento)
            continue;
        ChaveBem atributos{};
        LeChave(t.IdBem, atributos);
        if (!razao::BaseMovimento(m_tiposValor, WORD{atributos.Tipo} >> 8))
            continue;
        // Splits go to their group only and feed no accumulator.
        m_grupos[G8] += ComNatureza(VetorDe(t, MontanteA::Em324), atributos.Atributos);
    }
}

// Answers whether the asset has, in month `mes`, a transfer between accounts dated after its last
// write-off of that month. The answer holds for the asset and month, not for one write-off: with
// write-offs on days 5 and 12 and a transfer on day 20, both count as late.
bool CMARazao::ColetaTransacoes(DWORD idBem, WORD mes) const
{
    const auto posicoes = m_transferenciasPorBem.Do(idBem);
    if (posicoes.empty())
        return false;
    // Stays 0 when the index holds no write-off of the month, so any dated transfer of the month
    // then qualifies.
    WORD ultimaBaixa = 0;
    for (const std::uint32_t posicao : m_baixasPorBem.Do(idBem)) {
        const RegTransacao& t = m_movimentos.baixas[posicao];
        if (razao::MesDe(t.Data) == mes)
            ultimaBaixa = std::max(ultimaBaixa, WORD{t.Data});
    }
    return std::any_of(posicoes.begin(), posicoes.end(), [&](std::uint32_t posicao) {
        const RegTransacao& t = m_movimentos.transferencias[posicao];
        // The comparison is strict: a transfer on the same day as the last write-off does not
        // count as after it.
        return razao::MesDe(t.Data) == mes && (t.Atributos & kEntreContas) && WORD{t.Data} > ultimaBaixa;
    });
}

// ---- The summary block --------------------------------------------------------------------

namespace {

// DS and DE, alike with and without a calculation record: without gross transfer
// depreciation the month's depreciation of the transfers in during their start month
// (G11) is not counted in.
void Transferencias(razao::Resumo& r, const std::array<razao::GrupoMovimento, EstadoRazaoContabil::kGrupos>& g,
                    std::int32_t bruta)
{
    r.DS = razao::Depreciacoes(g[G1]);
    r.DE = razao::Depreciacoes(g[G0]);
    // Takes out the same three depreciation positions that G11 received: 900 transferred in with
    // 200 of it in G11 leaves 700.
    if (bruta == 0)
        r.DE = {Subtrai(r.DE[0], g[G11].M[7]), Subtrai(r.DE[1], g[G11].M[8]), Subtrai(r.DE[2], g[G11].M[11])};
}

}   // namespace

void CMARazao::ResumoCalculado(const RegCalculoMensal& registro)
{
    // The record supplies the calculated cells and the groups supply the month's movements, so
    // CalculaMes must have finished the month before this runs.
    const razao::Celulas c(registro);
    const auto& g = m_grupos;
    const auto& e = m_entradas;
    razao::Resumo& r = m_resumo;
    // S: the write-offs and sales; P: the partial ones.
    const Vetor s = SomaS(g);
    const Vetor p = SomaP(g);

    // Only total write-offs and sales are taken off the cells. With C58 1000, C74 200, a total
    // write-off of 300 and a total sale of 100, the first value is 800.
    r.VC = {Subtrai(Soma(c.C58, c.C74), Soma(g[G2].A, g[G3].A)), Subtrai(c.C66, Soma(g[G2].D, g[G3].D)),
            Subtrai(c.C146, Soma(g[G2].M[9], g[G3].M[9]))};
    // Works backwards from r.VC, which must be set first: what left is added back and what came in
    // is taken off. From 800, with 400 written off or sold, 50 transferred out and entries of 150,
    // the result is 1100.
    r.SA = {Subtrai(Soma(r.VC[0], s.A, g[G9].A, g[G1].A, g[G1].M[0], g[G1].M[1]),
                    Soma(c.C82, g[G8].M[1], g[G0].A, g[G0].M[0], e[0])),
            Subtrai(Soma(r.VC[1], s.D, g[G9].D, g[G1].D), Soma(g[G0].D, e[1])),
            Subtrai(Soma(r.VC[2], s.M[9], g[G1].M[9]), Soma(g[G0].M[9], e[3]))};
    r.CM = Soma(c.C82, g[G8].M[1]);
    // The order matters from here on: DepreciacaoAcumulada takes r.BD, and the closing Diferenca
    // takes r.VC and r.DA.
    r.BD = razao::Depreciacoes(s);
    r.DA = razao::DepreciacaoAcumulada(c, r.BD, p);
    Transferencias(r, g, bDeprecTransfBruta);
    r.DM = {Soma(c.C130, p.M[7]), Subtrai(Soma(c.C138, p.M[8]), g[G10].M[8]), Soma(c.C162, p.M[11])};
    r.CDA = c.C90;
    r.CDM = 0;
    r.VL = razao::Diferenca(r.VC, r.DA);

    // The running values of the account.
    auto& R = m_correntes;
    // R[0] and R[1] take the record's cells only when its month is dcalde, or when dcalde equals
    // dcalat, so the other months of a longer period do not add them again.
    if (registro.Mes == m_parametros.dcalde || m_parametros.dcalde == m_parametros.dcalat) {
        R[0] = Soma(R[0], Subtrai(Soma(c.C114, g[G4].M[5], g[G1].M[5]), Soma(c.C130, g[G0].M[5])));
        R[1] = Soma(R[1], Subtrai(c.C122, c.C138));
    }
    // Has to follow the update of R[0], which it uses as the starting amount. After that, R[2]
    // gains each month's movement until IniciaConta clears it for the next account.
    if (m_mes == m_parametros.dcalde)
        R[2] = Soma(R[2], R[0]);
    R[2] = Soma(R[2], Subtrai(Soma(g[G0].M[1], g[G0].M[5], r.DM[0]), Soma(g[G1].M[1], r.BD[0], g[G1].M[5])));
    if (CMemorias* memorias = Memorias(); memorias && memorias->Acumulador10001()) {
        // 11001 to 11003: positions 1000 to 1002 of the accumulators from 10001.
        for (std::size_t k = 0; k < 3; ++k)
            memorias->Acumulador10001()[1000 + k] = razao::EmDouble(R[k]);
    }
}

void CMARazao::ResumoSemCalculo()
{
    // Used without a calculation record, so the amounts come from the movements alone. The running
    // values in m_correntes are left untouched.
    const auto& g = m_grupos;
    const auto& e = m_entradas;
    razao::Resumo& r = m_resumo;
    const Vetor s = SomaS(g);
    const Vetor p = SomaP(g);
    // A copy, so that adding the sales does not alter the write-off group itself.
    Vetor totais = g[G2];
    totais += g[G3];
    const razao::Tripla parciais = razao::Depreciacoes(p);

    // With nothing to start from, the next values are the month's movements worked back from zero:
    // a single write-off of 300 gives r.VC 0 and r.SA 300.
    r.VC = {0, 0, 0};
    r.SA = {Subtrai(Soma(s.A, g[G9].A, g[G1].A, g[G1].M[0], g[G1].M[1]), Soma(g[G0].A, g[G0].M[0], g[G0].M[1], e[0], e[2])),
            Subtrai(Soma(s.D, g[G9].D, g[G1].D), Soma(g[G0].D, e[1])), Subtrai(Soma(s.M[9], g[G1].M[9]), g[G0].M[9])};
    r.CM = 0;
    r.BD = razao::Depreciacoes(s);
    r.DA = {Subtrai(razao::Depreciacoes(totais)[0], g[G10].M[7]), Subtrai(Soma(r.BD[1], parciais[1]), g[G10].M[8]),
            Soma(r.BD[2], parciais[2])};
    Transferencias(r, g, bDeprecTransfBruta);
    r.DM = {Subtrai(p.M[7], g[G10].M[7]), Subtrai(p.M[8], g[G10].M[8]), p.M[11]};
    r.CDA = 0;
    r.CDM = 0;
    r.VL = razao::Diferenca(r.VC, r.DA);
}

razao::Incrementos CMARazao::IncrementosMes() const
{
    const auto& g = m_grupos;
    // Reads m_resumo, so one of the two summary methods must have run for the same month.
    return razao::IncrementosDoMes(m_resumo, m_entradas, Soma(g[G0].A, g[G0].M[0], g[G0].M[1]), Soma(g[G1].A, g[G1].M[0], g[G1].M[1]), g[G0], g[G1], SomaS(g));
}

void CMARazao::AcumulaTotais()
{
    const razao::Incrementos incrementos = IncrementosMes();
    const auto& g = m_grupos;
    // Positions 0 and 1 come from transfers in, 2 and 3 from transfers out. CalculaMes marks G11
    // only together with G0 and with the same bits, so testing G0 alone for position 1 loses
    // nothing.
    const std::array<bool, 4> marcas = {g[G0].Marca(0) || g[G11].Marca(0), g[G0].Marca(1),
                                        g[G1].Marca(2) || g[G10].Marca(2), g[G1].Marca(3) || g[G10].Marca(3)};
    m_totaisConta.Soma(incrementos);
    // The branch receives the month's increment: the account's running totals would count
    // every month again in each later month of a longer period.
    m_totaisFilial.Soma(incrementos);
    // Flags go from 'n' to 's' and are not reset here, so one month with such a transfer marks the
    // account's total, and one such account marks the branch's.
    for (std::size_t i = 0; i < marcas.size(); ++i) {
        if (!marcas[i])
            continue;
        m_totaisConta.Marcas[i] = 's';
        m_totaisFilial.Marcas[i] = 's';
    }
}
