/*
 * Lists the month's entries of one named file by debit account, without posting or writing to
 * them. Imprime starts the print engine, connects and calls Lista, which reads the month into
 * memory and sorts it by managerial account. AgrupaLancamento then merges entries into m_grupos
 * and JuntaLinhas adds their managerial lines, so totals are complete before anything is printed.
 * The groups are finally sorted by account pair and printed one at a time by ImprimeGrupo, which
 * relies on values set in Memorias() before each band.
 */
#include "ZTCPGeradorS/reports/contas/MAContabilDebito.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "framework/MoedaCircular.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr std::int32_t kFaixasTituloMAContabilDebito = 2;
constexpr std::int32_t kFaixaTituloMAContabilDebito = 1;
constexpr std::int32_t kFaixaContaMAContabilDebito = 2;
constexpr std::int32_t kFaixaGrupo = 3;
constexpr std::int32_t kFaixaLinhaMAContabilDebito = 4;
constexpr std::int32_t kFaixaFimMAContabilDebito = 5;

// The group array grows by this many groups when full.
constexpr std::size_t kCrescimentoGrupos = 50;

// Managerial account 0 sorts first, so entries come ahead of managerial lines. Used with stable
// sorts, it leaves records of the same account in the order they had.
bool PorGerencial(const RegLancamento& a, const RegLancamento& b)
{
    return DWORD{a.ContaGerencial} < DWORD{b.ContaGerencial};
}

}   // namespace

CMAContabilDebito::CMAContabilDebito() = default;

CMAContabilDebito::~CMAContabilDebito()
{
    m_interfaces.Finaliza();
}

bool CMAContabilDebito::Faixa(std::int32_t faixa)
{
    m_impressao.SetGravaPaginas(true);
    return m_impressao.ImprimeFaixa(faixa, true, false, false, 0);
}

bool CMAContabilDebito::Conecta()
{
    return ConectaServidoresContabeis(m_interfaces, m_servidores, m_contexto.rParametros);
}

bool CMAContabilDebito::Imprime()
{
    if (!m_contexto.pMemorias)
        return false;
    m_contexto.nFaixasTitulo = kFaixasTituloMAContabilDebito;
    m_impressao.SetContexto(m_contexto);
    if (!m_impressao.Inicia(true))
        return false;
    // Both are set before Conecta, which passes m_interfaces on to the connection routine.
    m_interfaces.SetImpressao(&m_impressao);
    m_interfaces.SetContexto(m_contextoDados);
    if (!Conecta())
        return false;

    const bool resultado = Lista();
    if (resultado) {
        m_impressao.Finaliza();
    } else {
        const GuardaErrosRelatorio guarda;
        m_impressao.Finaliza();
    }
    m_interfaces.SetImpressao(nullptr);
    return resultado;
}

// Returns the index of the group that takes the record, opening one if none fits. Two groupable
// entries of 100 and 50 with the same Conta, branch and account pair make one group of 150. A
// group opened by a record that is not groupable can still take later ones that are.
std::size_t CMAContabilDebito::AgrupaLancamento(const RegLancamento& e)
{
    const bool agrupavel = (e.Flags & LANCAMENTO_AGRUPAVEL) != 0 &&
                           (e.Flags & (LANCAMENTO_GERENCIAL_DEBITO | LANCAMENTO_CREDITO)) != 0;
    if (agrupavel) {
        for (std::size_t g = 0; g < m_grupos.size(); ++g) {
            GrupoLancamento& grupo = m_grupos[g];
            if (grupo.lancamento.Conta != e.Conta || grupo.lancamento.Filial != e.Filial ||
                grupo.contaDebito != e.ContaDebito || grupo.contaCredito != e.ContaCredito)
                continue;
            // A managerial line finds its group but adds nothing: its amount is gathered by
            // JuntaLinhas, so a line of 30 leaves the 150 as it is.
            if (e.ContaGerencial == 0)
                grupo.lancamento.Valor.int64 = moeda::Soma(grupo.lancamento.Valor.int64, e.Valor.int64);
            return g;
        }
    }
    if (m_grupos.size() == m_grupos.capacity())
        m_grupos.reserve(m_grupos.capacity() + kCrescimentoGrupos);
    m_grupos.push_back({e.ContaDebito, e.ContaCredito, e, {}});
    return m_grupos.size() - 1;
}

// Reads all the managerial lines belonging to e and merges them into the group. Lines equal in
// both accounts, managerial account, Historico and branch become one: 30 and 20 are kept as a
// single line of 50.
void CMAContabilDebito::JuntaLinhas(GrupoLancamento& grupo, const RegLancamento& e, std::vector<DWORD>& linhasLidas)
{
    DWORD k = 0;
    m_servidores.Lancamentos()->QuantidadeGerenciais(e.Conta, e.Filial, e.ContaDebito, e.ContaCredito, e.Id, &k);
    const std::vector<DWORD> ids = LeIdsLancamentos(*m_servidores.Lancamentos(), k);
    grupo.linhas.reserve(grupo.linhas.size() + ids.size());
    for (const DWORD id : ids) {
        // Noted even when the line is merged into another, since Lista skips by id and would
        // otherwise read the whole set again.
        linhasLidas.push_back(id);
        RegLancamento linha{};
        m_servidores.Lancamentos()->LeLancamento(id, &linha);
        const auto igual = std::find_if(grupo.linhas.begin(), grupo.linhas.end(), [&](const RegLancamento& l) {
            return l.ContaCredito == linha.ContaCredito && l.ContaDebito == linha.ContaDebito &&
                   l.ContaGerencial == linha.ContaGerencial && l.Historico == linha.Historico &&
                   l.Filial == linha.Filial;
        });
        if (igual != grupo.linhas.end())
            igual->Valor.int64 = moeda::Soma(igual->Valor.int64, linha.Valor.int64);
        else
            grupo.linhas.push_back(linha);
    }
}

bool CMAContabilDebito::Lista()
{
    CMemorias& memorias = Memorias();
    double* totais = memorias.Acumulador10001();
    if (totais)
        totais[0] = totais[1] = 0;
    ArquivoContab contab;
    if (!contab.Cria())
        return false;
    m_grupos.clear();

    // The file the client named: at most its 16 characters.
    std::string arquivo;
    // Without these parameters the name stays empty and is passed on like that. The length is
    // capped because the field may have no terminator.
    if (m_pParametrosInterno) {
        const char* nome = m_pParametrosInterno->sNomeArqCtbzcao;
        arquivo.assign(nome, strnlen(nome, sizeof m_pParametrosInterno->sNomeArqCtbzcao));
    }
    if (!AbreArquivoLancamentos(m_servidores, m_contexto.rParametros, arquivo))
        return false;

    DWORD n = 0;
    m_servidores.Lancamentos()->QuantidadeMes(&n, m_dadosInformados.dDataInicial);
    // A month without entries gets neither the title nor groups, just the closing band.
    if (n != 0) {
        const std::vector<DWORD> ids = LeIdsLancamentos(*m_servidores.Lancamentos(), n);
        // A record adds at most one group, so this room is enough and the array does not move
        // while it is filled.
        m_grupos.reserve(ids.size());
        std::vector<RegLancamento> trabalho(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i)
            m_servidores.Lancamentos()->LeLancamento(ids[i], &trabalho[i]);
        std::stable_sort(trabalho.begin(), trabalho.end(), PorGerencial);

        // An entry's lines are read once, with the first of them met: the others are then
        // skipped by id (the sort has moved them apart).
        std::vector<DWORD> linhasLidas;
        for (const RegLancamento& e : trabalho) {
            if (e.ContaGerencial != 0 &&
                std::find(linhasLidas.begin(), linhasLidas.end(), DWORD{e.Id}) != linhasLidas.end())
                continue;
            const std::size_t g = AgrupaLancamento(e);
            // The reference into m_grupos holds during the call because JuntaLinhas adds lines,
            // not groups.
            if (e.ContaGerencial != 0)
                JuntaLinhas(m_grupos[g], e, linhasLidas);
        }
        trabalho.clear();
        // Orders by debit account and then credit account: (10,7), (5,9), (10,2) come out as
        // (5,9), (10,2), (10,7).
        std::stable_sort(m_grupos.begin(), m_grupos.end(), [](const GrupoLancamento& a, const GrupoLancamento& b) {
            return a.contaDebito != b.contaDebito ? a.contaDebito < b.contaDebito : a.contaCredito < b.contaCredito;
        });

        memorias.SetTextoW1("POR CONTAS A DEBITO");
        if (!Faixa(kFaixaTituloMAContabilDebito))
            return false;
        for (GrupoLancamento& grupo : m_grupos) {
            const RegLancamento& r = grupo.lancamento;
            // Tested on the merged group, not on single entries: amounts of 100 and -100 in one
            // group cancel out and it is left out. The flags are those of the record that opened
            // the group.
            if (!m_interfaces.FilialPermitida(r.Filial) || r.Valor.int64 <= 0 || (r.Flags & LANCAMENTO_CREDITO))
                continue;
            if (!ImprimeGrupo(grupo))
                return false;
        }
    }

    contab.Remove();
    return Faixa(kFaixaFimMAContabilDebito);
}

// Prints the debit account, the group and then its lines. Each band has its own values, so the
// calls that fill Memorias() must stay right before their band.
bool CMAContabilDebito::ImprimeGrupo(GrupoLancamento& grupo)
{
    CMemorias& memorias = Memorias();
    const RegLancamento& r = grupo.lancamento;
    SeparaComplemento(memorias, r);
    const RegContaPlano debito = LeContaPlano(m_interfaces.PlanoContabil(), grupo.contaDebito);
    memorias.SetConta(&debito);
    if (!Faixa(kFaixaContaMAContabilDebito))
        return false;

    memorias.SetRegistro308(&r);
    MostraContasLancamento(memorias, m_interfaces, r, memorias.Acumulador10001());
    if (!Faixa(kFaixaGrupo))
        return false;

    // Sorted again because lines merged from several entries were appended in the order they were
    // read.
    std::stable_sort(grupo.linhas.begin(), grupo.linhas.end(), PorGerencial);
    for (const RegLancamento& linha : grupo.linhas) {
        MostraLinhaGerencial(memorias, m_interfaces, linha);
        // No accumulator is passed for lines, which keeps their amounts out of the totals the
        // group was already given to.
        MostraContasLancamento(memorias, m_interfaces, linha, nullptr);
        if (!Faixa(kFaixaLinhaMAContabilDebito))
            return false;
    }
    // Once printed, the group gives up its lines.
    grupo.linhas.clear();
    return true;
}
