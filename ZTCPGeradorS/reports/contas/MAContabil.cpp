/*
 * Works through the month's entries in one pass that posts and lists them, then lists those held
 * back and, with posting on, reverses the month if there were any. Imprime connects the servers,
 * starts the print engine and hands over to Principal, which runs ProcessaArquivo on one or both
 * files. There the managerial lines that precede an entry are ordered, turned into apportionment
 * items and sent with it through ContabilizaLancamento; failures collect in m_naoContabilizados.
 * Bands print from Memorias(), so its values are set before the Faixa call that needs them.
 * m_servidores holds the open entries file, closed around each write and reopened for the reads
 * that follow.
 */
#include "ZTCPGeradorS/reports/contas/MAContabil.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "framework/DiaMesAno.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr std::int32_t kFaixasTituloMAContabil = 2;
constexpr std::int32_t kFaixaLancamento = 1;
// Prints the text last given to SetTextoW1, so the same band serves for the list titles and for
// the reason under an entry that was not posted.
constexpr std::int32_t kFaixaTitulo = 2;
constexpr std::int32_t kFaixaLinhaMAContabil = 3;
constexpr std::int32_t kFaixaTotais = 10;

constexpr char kPrefixoCntb[] = "cntb";
constexpr char kPrefixoCntP[] = "cntP";

// The failure codes that name no text of their own when the rejection was on the entry side.
constexpr std::int32_t kCodigoGerenciaisDebito = 16;
// The code a managerial line gets when no relationship of the company covers it.
constexpr DWORD kSemRelacionamento = 2501;

// Keeps just the pointer, so the text has to outlive the table; string literals do.
struct TextoCodigo {
    std::int32_t codigo;
    const char* texto;
};

// The texts of the accounting integration server's result codes (ErroIntegracaoContabil);
// code 16 apart, by side.
constexpr TextoCodigo kErrosIntegracao[] = {
    {1, "1 - Data fora do periodo contabil !"},
    {2, "2 - Conta débito é igual a conta crédito !"},
    {3, "3 - Conta débito não cadastrada !"},
    {4, "4 - Conta crédito não cadastrada !"},
    {5, "5 - Conta débito não é analítica !"},
    {6, "6 - Conta crédito não é analítica !"},
    {7, "7 - Valor igual a zero !"},
    {8, "8 - Histórico não cadastrado !"},
    {9, "9 - Filial igual a zero !"},
    {10, "10 - Filial maior que a quantidade de filiais !"},
    {11, "11 - Período de bloqueio de integração informado no cadastro de Empresas/Filiais !"},
    {15, "15 - Somatórios do gerencial a débito diferente do valor do lançamento !"},
    {17, "17 - Somatórios do gerencial a crédito diferente do valor do lançamento !"},
    {18, "18 - Falta informar o gerencial do crédito !"},
    {20, "20 - Quantidade de Complementos diferente do esperado !"},
    {21, "21 - Período contábil bloqueado !"},
    {22, "22 - Gerencial não pertence ao grupo gerencial do relacionamento contábil x gerencial !"},
    {2500, "A grade utiliza opção Tabela para conta Débito e existem bens cujo gerencial não foi relacionado em "
           "Cadastros\\Plano de Contas\\Relacionamentos\\Relacionamento Gerencial x Conta!!"},
    {2501, "Falta relacionamento Conta X Gerencial. No Quarel Empresarial!"},
};
constexpr char kErro16Lancamento[] = "16 - Erro com gerenciais do débito, verificar os relacionamentos gerenciais!";
constexpr char kErro16Gerencial[] = "16 - Gerencial a débito já existente, verifique os relacionamentos!";

// The titles of the two lists (variable 50, band 2).
std::string Titulo(const char* texto)
{
    return "\n\n" + std::string(28, ' ') + texto + "\n\n";
}

// A classification field as text (it may fill its field).
std::string Classificacao(const RegContaPlano& conta)
{
    // A field filled to its last byte has no terminator, so the length is capped at the field's
    // size.
    return {conta.Classificacao, strnlen(conta.Classificacao, sizeof conta.Classificacao)};
}

// Groups keep at most 31 characters of a classification.
constexpr std::size_t kTamanhoGrupo = 31;

}   // namespace

CMAContabil::CMAContabil() = default;

CMAContabil::~CMAContabil()
{
    // Runs while m_servidores and m_impressao still exist: members are destroyed after this body.
    m_interfaces.Finaliza();
}

// Looks up code 16 by side first, as the table has no row for it, and then scans the table. With
// side 2, code 16 gives the entry text and with side 1 the managerial one; code 12 has no row and
// comes back as "12", and a failed call such as E_FAIL as "-2147467259".
std::string CMAContabil::TextoErro(std::int32_t codigo, std::int32_t lado)
{
    if (codigo == kCodigoGerenciaisDebito)
        return lado == LADO_LANCAMENTO ? kErro16Lancamento : kErro16Gerencial;
    for (const TextoCodigo& t : kErrosIntegracao)
        if (t.codigo == codigo)
            return t.texto;
    return std::to_string(codigo);
}

// Turns page recording on before each band, and returns false when the band could not be printed;
// callers stop the run on that.
bool CMAContabil::Faixa(std::int32_t faixa)
{
    m_impressao.SetGravaPaginas(true);
    return m_impressao.ImprimeFaixa(faixa, true, false, false, 0);
}

bool CMAContabil::Conecta()
{
    m_interfaces.SetContexto(m_contextoDados);
    return ConectaServidoresContabeis(m_interfaces, m_servidores, m_contexto.rParametros);
}

bool CMAContabil::Imprime()
{
    // pMemorias is tested first because Memorias() dereferences it without a check. A failed
    // connection returns before the print engine is started, so there is nothing to finish.
    if (!m_contexto.pMemorias || !Conecta())
        return false;

    m_contexto.nFaixasTitulo = kFaixasTituloMAContabil;
    m_impressao.SetContexto(m_contexto);
    if (!m_impressao.Inicia(true))
        return false;
    m_interfaces.SetImpressao(&m_impressao);

    // With posting off, ContabilizaLancamento accepts an entry without calling the server, so
    // entries with no earlier code are listed as posted and Principal skips the reversal.
    if (m_contexto.rParametros.hFilialImpostos == 1)
        m_contabiliza = false;
    CarregaRelacionamentos();

    const bool resultado = Principal();
    // Once Inicia has succeeded the engine is finished on both outcomes; after a failure that
    // happens within the lifetime of the error guard.
    if (resultado) {
        m_impressao.Finaliza();
    } else {
        const GuardaErrosRelatorio guarda;
        m_impressao.Finaliza();
    }
    m_interfaces.SetImpressao(nullptr);
    return resultado;
}

// Called at the start of the run and again by OrdenaGerenciais for each entry with managerial
// lines, so the ordering works on relationships read just then.
void CMAContabil::CarregaRelacionamentos()
{
    // Emptied first so that no slot of an earlier load survives when the branch server is
    // unreachable or fills fewer slots. BuscaRelacionamento passes over slots whose ContaContabil
    // is zero.
    m_relacionamentos.fill(RelacionamentoContaGerencial{});
    if (!m_interfaces.Filial() && !m_interfaces.ConectaFilial())
        return;
    m_interfaces.Filial()->LeRelacionamentoGerencial(MAX_RELACIONAMENTOS, m_relacionamentos.data());
}

// Keeps two outcomes apart: a return in mid-course means the run could not go on (no period, file
// or band failure), while resultado turns false for entries not posted and lets the listing
// continue.
bool CMAContabil::Principal()
{
    double* totais = Memorias().Acumulador10001();
    if (totais)
        totais[0] = totais[1] = 0;
    // Without a period there is no file to post: nothing is opened, posted or reversed.
    if (m_dadosInformados.dDataInicial == 0)
        return false;

    ArquivoContab contab;
    if (!contab.Cria())
        return false;

    Memorias().SetTextoW1(Titulo("RELAÇÃO DE LANÇAMENTOS CONTABILIZADOS").c_str());
    if (!Faixa(kFaixaTitulo))
        return false;
    m_naoContabilizados.clear();

    bool resultado = true;
    // The cntP file is also the fallback: with cCntb other than 's' it is processed whatever cCntP
    // says. With both at 's', cntb goes first and cntP after it, both feeding the same first list.
    const bool cntb = m_dadosInformados.cCntb == 's';
    if (!ProcessaArquivo(cntb ? kPrefixoCntb : kPrefixoCntP, resultado))
        return false;
    if (cntb && m_dadosInformados.cCntP == 's' && !ProcessaArquivo(kPrefixoCntP, resultado))
        return false;

    contab.Remove();
    // Closes the first list. It has to come before ImprimeNaoContabilizados, which passes the same
    // accumulator to MostraContasLancamento again.
    if (!Faixa(kFaixaTotais))
        return false;

    if (!m_naoContabilizados.empty()) {
        if (!ImprimeNaoContabilizados())
            return false;
        resultado = false;
        // Nothing was posted when posting is off: then there is nothing of this run to reverse,
        // and the month's earlier postings stay.
        if (m_contabiliza)
            EstornaLancamentos();
    }
    return resultado;
}

// Returns false when the file cannot be opened or a band fails; an entry that is not posted sets
// resultado to false and the loop moves on. resultado is not set back to true here, so a rejection
// in the first file survives the second.
bool CMAContabil::ProcessaArquivo(const char* prefixo, bool& resultado)
{
    const DEF_PARAMETROS_DIALOGO& parametros = m_contexto.rParametros;
    if (!AbreArquivoLancamentos(m_servidores, parametros,
                                NomeArquivoLancamentos(prefixo, m_dadosInformados.dDataInicial)))
        return false;

    DWORD n = 0;
    m_servidores.Lancamentos()->QuantidadeMes(&n, m_dadosInformados.dDataInicial);
    // LeIdsLancamentos gets just the server and a count, so it relies on the selection made by the
    // count call before it. The month's ids are all copied out here because QuantidadeGerenciais
    // makes another selection inside the loop.
    const std::vector<DWORD> ids = LeIdsLancamentos(*m_servidores.Lancamentos(), n);
    m_naoContabilizados.reserve(m_naoContabilizados.size() + ids.size());

    CMemorias& memorias = Memorias();
    double* totais = memorias.Acumulador10001();
    std::vector<RegLancamento> linhas;   // the managerial lines of the entry that follows them
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const DWORD id = ids[i];
        // Zeroed for each id: a record the read leaves untouched has value 0 and is dropped by the
        // test below.
        RegLancamento r{};
        m_servidores.Lancamentos()->LeLancamento(id, &r);
        if (!m_interfaces.FilialPermitida(r.Filial) || r.Valor.int64 <= 0) {
            // The lines gathered ahead of a skipped entry are its own: they must not go
            // with the next entry's posting.
            if (r.ContaGerencial == 0)
                linhas.clear();
            continue;
        }

        SeparaComplemento(memorias, r);
        if (r.Conta != 0) {
            const RegContaPlano conta = LeContaPlano(m_interfaces.PlanoContabil(), r.Conta);
            memorias.SetConta(&conta);
        }

        // A nonzero managerial account marks a line, zero marks the entry itself. Lines are
        // gathered here and wait in linhas until the loop reaches their entry.
        if (r.ContaGerencial != 0) {
            // The first line of an entry: its lines come together, ahead of the entry.
            DWORD k = 0;
            m_servidores.Lancamentos()->QuantidadeGerenciais(r.Conta, r.Filial, r.ContaDebito, r.ContaCredito, id, &k);
            const std::vector<DWORD> idsLinhas = LeIdsLancamentos(*m_servidores.Lancamentos(), k);
            linhas.clear();
            for (const DWORD idLinha : idsLinhas) {
                RegLancamento& linha = linhas.emplace_back();
                m_servidores.Lancamentos()->LeLancamento(idLinha, &linha);
            }
            // Jumps over the lines just read; the loop's own increment then lands on the entry.
            // With three lines at positions 4, 5 and 6, i goes from 4 to 6 and the next turn takes
            // 7. The cap stops at the last position: with 6 ids in all, i moves by 1 to 5 and the
            // loop ends.
            if (!idsLinhas.empty())
                i += std::min(idsLinhas.size() - 1, ids.size() - 1 - i);
            continue;
        }

        RegIntegracaoContabil integracao{};
        integracao.Valor.int64 = r.Valor.int64;
        integracao.Campo16 = r.Campo24;
        integracao.Filial = r.Filial;
        integracao.Data = r.Data;
        integracao.ContaDebito = r.ContaDebito;
        integracao.ContaCredito = r.ContaCredito;
        integracao.Historico = r.Historico;
        // Copies at most one byte less than the target holds, so the zeroed last byte stays as
        // terminator even when the source field is full.
        std::memcpy(integracao.Complemento, r.Complemento,
                    strnlen(r.Complemento, std::min(sizeof r.Complemento, sizeof integracao.Complemento - 1)));
        // Loaded before the outcome is known, because the entry band below prints from these
        // values as soon as the posting succeeds.
        memorias.SetRegistro308(&r);
        MostraContasLancamento(memorias, m_interfaces, r, totais);

        // Stays empty for an entry without managerial lines, and ContabilizaLancamento then leaves
        // out the apportionment step.
        std::vector<ItemRateioGerencial> itens;
        if (!linhas.empty()) {
            // Has to come before the items are built: they are submitted in the order of linhas.
            OrdenaGerenciais(linhas);
            for (const RegLancamento& linha : linhas) {
                ItemRateioGerencial& item = itens.emplace_back();
                item.Valor.int64 = linha.Valor.int64;
                // The ledger account of an item comes from the side the line's credit flag points
                // to.
                item.Conta = (linha.Flags & LANCAMENTO_CREDITO) ? linha.ContaCredito : linha.ContaDebito;
                item.ContaGerencial = linha.ContaGerencial;
            }
        }

        bool contabilizado = false;
        std::int32_t lado = m_ultimoLado;
        if (r.ResultadoLancamento != 0 || r.ResultadoGerencial != 0) {
            // A code of an earlier run: not submitted again; the code tells its side.
            lado = r.ResultadoGerencial != 0 ? LADO_GERENCIAL : LADO_LANCAMENTO;
        } else {
            contabilizado = ContabilizaLancamento(itens, integracao, id, r);
            lado = m_ultimoLado;
        }

        if (!contabilizado) {
            // The entry is copied with the result codes ContabilizaLancamento put into it; the
            // second list takes its reason from them.
            m_naoContabilizados.push_back({lado, id, r, std::move(linhas)});
            resultado = false;
        } else if (!Faixa(kFaixaLancamento) || !ImprimeLinhas(linhas)) {
            return false;
        }
        // Keeps these lines from going with the next entry, and brings the vector back to a known
        // empty state after the move above.
        linhas.clear();
    }
    return true;
}

bool CMAContabil::ImprimeLinhas(const std::vector<RegLancamento>& linhas)
{
    for (const RegLancamento& linha : linhas) {
        MostraLinhaGerencial(Memorias(), m_interfaces, linha);
        if (!Faixa(kFaixaLinhaMAContabil))
            return false;
    }
    return true;
}

// Prints each stored entry, its lines and then the reason. The reason is rebuilt from the codes
// kept in the entry, with writing turned off, so listing changes nothing in the entries file.
bool CMAContabil::ImprimeNaoContabilizados()
{
    CMemorias& memorias = Memorias();
    memorias.SetTextoW1(Titulo("RELAÇÃO DE LANÇAMENTOS NÃO CONTABILIZADOS").c_str());
    if (!Faixa(kFaixaTitulo))
        return false;
    for (LancamentoNaoContabilizado& item : m_naoContabilizados) {
        RegLancamento& r = item.lancamento;
        memorias.SetRegistro308(&r);
        MostraContasLancamento(memorias, m_interfaces, r, memorias.Acumulador10001());
        if (!Faixa(kFaixaLancamento))
            return false;
        const char* prefixo = nullptr;
        std::int32_t codigo = 0;
        // The prefix names the side when the entry has lines and is neutral otherwise. Code 15 on
        // the managerial side gives "Problema no gerencial: 15 - ..."; code 3 on an entry without
        // lines gives "Problema: 3 - ...".
        if (!item.linhas.empty()) {
            if (!ImprimeLinhas(item.linhas))
                return false;
            prefixo = r.ResultadoGerencial != 0 ? "Problema no gerencial: " : "Problema na informação: ";
        } else {
            prefixo = "Problema: ";
        }
        // The managerial code wins when both are set, the same precedence ProcessaArquivo uses to
        // choose the side.
        codigo = static_cast<std::int32_t>(r.ResultadoGerencial != 0 ? r.ResultadoGerencial : r.ResultadoLancamento);
        TextoErroIntegracao(prefixo, codigo, item.lado, false, item.id, r);
        if (!Faixa(kFaixaTitulo))
            return false;
    }
    return true;
}

// Submits one entry in a fixed order: apportionment, posting, posting key, and last the entry with
// that key written back to its file. The first step that fails puts its code into lancamento
// through TextoErroIntegracao and ends the sequence with false.
bool CMAContabil::ContabilizaLancamento(const std::vector<ItemRateioGerencial>& itens,
                                        const RegIntegracaoContabil& integracao, DWORD id, RegLancamento& lancamento)
{
    hrUltimo = 0;
    if (!m_contabiliza)
        return true;

    if (!itens.empty()) {
        // The server takes the count as a WORD, so it is held at 65535 rather than wrapping round.
        const auto quantidade = static_cast<WORD>(std::min<std::size_t>(itens.size(), 0xFFFF));
        hrUltimo = m_servidores.IntegracaoContabil()->RateioGerencial(ORIGEM_PATRIMONIO, quantidade, itens.data());
        if (hrUltimo != S_OK) {
            TextoErroIntegracao("Problema no gerencial: ", hrUltimo, LADO_GERENCIAL, true, id, lancamento);
            // Drops what the refused apportionment may have left on the server before another
            // entry is submitted.
            m_servidores.IntegracaoContabil()->DescartaRateio(ORIGEM_PATRIMONIO);
            return false;
        }
    }

    hrUltimo = m_servidores.IntegracaoContabil()->Contabiliza(ORIGEM_PATRIMONIO, &integracao, lancamento.Contabiliza == 's' ? 1 : 0);
    if (hrUltimo != S_OK) {
        TextoErroIntegracao("Problema na informação: ", hrUltimo, LADO_LANCAMENTO, true, id, lancamento);
        return false;
    }

    // The entry id goes above the low byte, which is left to the origin: id 5 becomes 1280
    // combined with the origin. Ids below 16777216 keep all their bits in the 32-bit key.
    // EstornaLancamentos rebuilds the key from the stored code and the same start date, so both
    // places must use the same date.
    const ChaveIntegracao chave{(id << 8) | ORIGEM_PATRIMONIO, m_dadosInformados.dDataInicial};
    hrUltimo = m_servidores.IntegracaoContabil()->GravaChave(ORIGEM_PATRIMONIO, &chave, 0, 1);
    if (hrUltimo != S_OK) {
        TextoErroIntegracao("Problema na gravação: ", hrUltimo, LADO_LANCAMENTO, true, id, lancamento);
        return false;
    }

    // The entries file is closed for the write and reopened at once, because the caller's loop
    // goes on reading from it. hrUltimo holds the result of the write, not of the reopening.
    m_servidores.Lancamentos()->FechaArquivo();
    lancamento.Chave = chave.Codigo;
    hrUltimo = m_servidores.Lancamentos()->GravaLancamento(id, &lancamento);
    m_servidores.Lancamentos()->AbreArquivo();
    if (hrUltimo != S_OK) {
        // The entry does not keep the key of its posting, so no reversal would find it: the
        // posting goes now, and the entry counts as not posted (the run's others are reversed).
        m_servidores.IntegracaoContabil()->Estorna(chave);
        lancamento.Chave = 0;
        TextoErroIntegracao("Problema na gravação: ", hrUltimo, LADO_LANCAMENTO, true, id, lancamento);
        return false;
    }
    return true;
}

// Composes the reason for the next title band and, with gravar set, records the code on the side
// that failed. lancamento is the caller's own record, so the code is still there when the second
// list is printed.
void CMAContabil::TextoErroIntegracao(const char* prefixo, std::int32_t codigo, std::int32_t lado, bool gravar,
                                      DWORD id, RegLancamento& lancamento)
{
    // ProcessaArquivo reads this after a failed posting to store the side with the entry.
    m_ultimoLado = lado;
    Memorias().SetTextoW1((prefixo + TextoErro(codigo, lado)).c_str());
    if (!gravar)
        return;
    // A negative result survives the unsigned field: -2147467259 is held as 2147500037, and the
    // cast in ImprimeNaoContabilizados turns it back.
    if (lado == LADO_LANCAMENTO)
        lancamento.ResultadoLancamento = static_cast<DWORD>(codigo);
    else
        lancamento.ResultadoGerencial = static_cast<DWORD>(codigo);
    // A call that failed (a negative result: the server could not read or write its data, or
    // could not be reached) said nothing of the entry: its result is listed with the entry but
    // not written into it, where the next run would take it for a rejection and never submit
    // the entry again.
    if (codigo < 0)
        return;
    m_servidores.Lancamentos()->FechaArquivo();
    m_servidores.Lancamentos()->GravaLancamento(id, &lancamento);
    m_servidores.Lancamentos()->AbreArquivo();
}

// Returns the index of the first relationship that covers the branch, ledger account and
// managerial account, or -1. An account is covered when its classification begins with that of the
// relationship, as "1101003" does with "1101". classificacao receives the managerial
// classification of the match and is left as it was otherwise.
std::int32_t CMAContabil::BuscaRelacionamento(WORD filial, DWORD conta, DWORD gerencial, std::string& classificacao)
{
    IPlanoQK* contabil = m_interfaces.PlanoContabil();
    IPlanoQK* planoGerencial = m_interfaces.PlanoGerencial();
    if (!contabil || !planoGerencial)
        return -1;
    for (std::size_t e = 0; e < m_relacionamentos.size(); ++e) {
        const RelacionamentoContaGerencial& rel = m_relacionamentos[e];
        const WORD filialRel = rel.Filial;
        // A relationship with branch 0 applies to any branch.
        if (rel.ContaContabil == 0 || (filialRel != 0 && filialRel != filial))
            continue;
        RegContaPlano contaRel{};
        RegContaPlano contaLinha{};
        // An account that cannot be read ends the search; later relationships are not tried.
        if (contabil->LeConta(rel.ContaContabil, &contaRel) < 0 || contabil->LeConta(conta, &contaLinha) < 0)
            return -1;
        if (!Classificacao(contaLinha).starts_with(Classificacao(contaRel)))
            continue;
        // Without a managerial account the ledger side alone decides.
        if (gerencial == 0)
            return static_cast<std::int32_t>(e);
        RegContaPlano gerencialRel{};
        RegContaPlano gerencialLinha{};
        if (planoGerencial->LeConta(rel.ContaGerencial, &gerencialRel) < 0 ||
            planoGerencial->LeConta(gerencial, &gerencialLinha) < 0)
            return -1;
        if (Classificacao(gerencialLinha).starts_with(Classificacao(gerencialRel))) {
            classificacao = Classificacao(gerencialRel);
            return static_cast<std::int32_t>(e);
        }
    }
    return -1;
}

void CMAContabil::OrdenaGerenciais(std::vector<RegLancamento>& linhas)
{
    CarregaRelacionamentos();
    std::vector<std::string> gruposDebito;
    std::vector<std::string> gruposCredito;
    std::vector<std::size_t> debito;
    std::vector<std::size_t> credito;
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        RegLancamento& linha = linhas[i];
        const bool ladoDebito = (linha.Flags & LANCAMENTO_GERENCIAL_DEBITO) != 0;
        std::string classificacao;
        if (BuscaRelacionamento(linha.Filial, ladoDebito ? linha.ContaDebito : linha.ContaCredito,
                                linha.ContaGerencial, classificacao) < 0) {
            linha.ResultadoGerencial = kSemRelacionamento;
            continue;
        }
        classificacao.resize(std::min(classificacao.size(), kTamanhoGrupo));
        auto& grupos = ladoDebito ? gruposDebito : gruposCredito;
        if (std::find(grupos.begin(), grupos.end(), classificacao) == grupos.end())
            grupos.push_back(classificacao);
        (ladoDebito ? debito : credito).push_back(i);
    }
    // With unequal sides the lines keep their order, but the 2501 marks set above remain.
    if (debito.size() != credito.size())
        return;

    // Each line once: under the first of its side's groups that its managerial
    // classification begins with, in group order; lines of no group after them, in order.
    std::vector<bool> colocada(linhas.size(), false);
    std::vector<RegLancamento> ordenadas;
    ordenadas.reserve(linhas.size());
    const auto coloca = [&](const std::vector<std::string>& grupos, const std::vector<std::size_t>& lado) {
        for (const std::string& grupo : grupos) {
            for (const std::size_t i : lado) {
                if (colocada[i])
                    continue;
                RegContaPlano gerencial{};
                if (m_interfaces.PlanoGerencial()->LeConta(linhas[i].ContaGerencial, &gerencial) < 0)
                    return false;
                if (Classificacao(gerencial).starts_with(grupo)) {
                    // Copied, not moved: if a later account cannot be read, linhas must still be
                    // whole.
                    ordenadas.push_back(linhas[i]);
                    colocada[i] = true;
                }
            }
        }
        return true;
    };
    // A managerial account that cannot be read leaves the lines in their order.
    if (!m_interfaces.PlanoGerencial() || !coloca(gruposDebito, debito) || !coloca(gruposCredito, credito))
        return;
    for (std::size_t i = 0; i < linhas.size(); ++i)
        if (!colocada[i])
            ordenadas.push_back(linhas[i]);
    linhas = std::move(ordenadas);
}

// Goes through both files of the month, whichever of them this run processed, and stops at the
// first call that fails; what was reversed up to then stays reversed.
void CMAContabil::EstornaLancamentos()
{
    const DEF_PARAMETROS_DIALOGO& parametros = m_contexto.rParametros;
    for (const char* prefixo : {kPrefixoCntb, kPrefixoCntP}) {
        // The posting pass leaves its file open, so it is closed before another is opened; the
        // second turn closes the first file in the same way.
        if (m_servidores.Lancamentos() && m_servidores.Lancamentos()->FechaArquivo() != S_OK)
            return;
        HRESULT hr = S_OK;
        if (!AbreArquivoLancamentos(m_servidores, parametros,
                                    NomeArquivoLancamentos(prefixo, m_dadosInformados.dDataInicial), &hr) ||
            hr != S_OK || m_servidores.Lancamentos()->AbreArquivo() != S_OK)
            return;
        DWORD n = 0;
        // Counts the whole file, where the posting pass counts by the month of the start date.
        if (m_servidores.Lancamentos()->QuantidadeArquivo(&n) != S_OK)
            return;
        const std::vector<DWORD> ids = LeIdsLancamentos(*m_servidores.Lancamentos(), n, &hr);
        if (hr != S_OK)
            return;
        for (const DWORD id : ids) {
            RegLancamento r{};
            if (m_servidores.Lancamentos()->LeLancamento(id, &r) != S_OK)
                return;
            if (!m_interfaces.FilialPermitida(r.Filial))
                continue;
            // A month up to the branch's integration block is closed: its postings stay.
            RegEmpresa empresa{};
            // The record starts zeroed, so without a branch server the block is 0 and the posting
            // is reversed.
            if (m_interfaces.Filial())
                m_interfaces.Filial()->LeEmpresa(r.Filial, &empresa, 1);
            const WORD bloqueio = empresa.MesIntegracao;
            // The block includes its own month: an entry dated in that month keeps its posting,
            // one from the following month is reversed.
            if (bloqueio == 0 || DmaParaMa(r.Data) > bloqueio) {
                // Reversed on the server before the entry is touched: if this fails, the entry
                // still holds the key of its posting.
                hrUltimo = m_servidores.IntegracaoContabil()->Estorna(ChaveIntegracao{r.Chave, m_dadosInformados.dDataInicial});
                if (hrUltimo != S_OK)
                    return;
            }
            if (m_servidores.Lancamentos()->FechaArquivo() != S_OK || m_servidores.Lancamentos()->EstornaLancamento(id) != S_OK ||
                m_servidores.Lancamentos()->AbreArquivo() != S_OK)
                return;
        }
    }
}
