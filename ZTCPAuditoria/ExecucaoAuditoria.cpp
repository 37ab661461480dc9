/*
 * Runs the audit over the company held by a CAuditoria, writes the differences it finds to a text
 * report and opens that report in a viewer. Executa drives it: it checks the servers, reloads both
 * maps, walks the asset records and hands each to the checks chosen in the options, whose text
 * goes to the file under a heading for the asset. The checks share record buffers, caches and a
 * tolerance kept in members, which Executa prepares before calling them. Amounts are 64-bit
 * integers scaled by 10000, divided by a conversion index before they are compared.
 */
#include "ZTCPAuditoria/ExecucaoAuditoria.h"

#include "framework/DiaMesAno.h"
#include "framework/QKRegistry.h"
#include "platform/com/RequestScope.h"
#include "platform/win/Hooks.h"
#include "platform/win/Process.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

constexpr const char* kTitulo = "\t\t    Relatório de Auditoria - ZTPatrimonial    \n\n\n";
// Ends in a backslash because LeRegistroPathProduto appends the product's key directly to it.
constexpr const char* kChaveQK = "SOFTWARE\\QK Sistemas\\";
// Indexed by the number TipoValor returns, so the order is part of the record format.
constexpr const char* kNomesTipoValor[] = {"VO", "AD", "LT", "DE", "CE", "VS"};

// Offsets of the calculated values record that the transfer and value checks read.
constexpr std::size_t kDepreciacaoAcumulada = 58;
constexpr std::size_t kDepreciacaoAcumuladaEmIndice = 82;
constexpr std::size_t kValorDoMes = 254;

// The transaction kinds the checks know.
enum Tipo : unsigned {
    kBaixaTotal = 5,
    kBaixaParcial = 6,
    kVendaTotal = 7,
    kVendaParcial = 8,
    kDesmembramento = 9,
    kAglutinacao = 10,
    kTransferencia = 11,
    // Counts only as a member of a group, in VerificaAglutinacao; VerificaTransacao gives no text
    // for a transaction of this kind.
    kAglutinado = 20,
};

CY Cy(std::int64_t valor)
{
    CY c{};
    c.int64 = valor;
    return c;
}

// A sum of amounts wider than 64 bits, brought back to the currency range (saturated).
CY Saturado(__int128 valor)
{
    if (valor > std::numeric_limits<std::int64_t>::max())
        return Cy(std::numeric_limits<std::int64_t>::max());
    if (valor < std::numeric_limits<std::int64_t>::min())
        return Cy(std::numeric_limits<std::int64_t>::min());
    return Cy(static_cast<std::int64_t>(valor));
}

// Adds in 128 bits, so two amounts near the limit give the saturated value instead of overflowing.
CY Soma(CY a, CY b)
{
    return Saturado(static_cast<__int128>(a.int64) + b.int64);
}

// An amount over the conversion index: its integer representation divided in double precision
// by the index's value and truncated toward zero; a quotient beyond the range saturates.
CY Divide(CY valor, CY indice)
{
    // An index of zero or below would divide by zero or flip the sign, so the default 0,8287 takes
    // its place.
    if (indice.int64 <= 0)
        indice = Cy(kIndicePadrao);
    // Only the index is scaled down, so the quotient keeps the currency scale. For 100,00 over
    // 0,8287: 1000000 / 0.8287 = 1206709.30, truncated to 1206709, which is 120,6709.
    const double quociente = std::trunc(static_cast<double>(valor.int64) / (static_cast<double>(indice.int64) / 10000.0));
    if (std::isnan(quociente))
        return Cy(0);
    // The limit is 2^63, which a double holds exactly while the largest 64-bit integer does not.
    // The test must include equality, since converting 2^63 itself to a signed 64-bit integer is
    // undefined.
    if (quociente >= 9.2233720368547758e18)
        return Cy(std::numeric_limits<std::int64_t>::max());
    if (quociente <= -9.2233720368547758e18)
        return Cy(std::numeric_limits<std::int64_t>::min());
    return Cy(static_cast<std::int64_t>(quociente));
}

// Reads a field at a byte offset through memcpy, because offsets such as 58 are not aligned for an
// 8-byte value and a cast pointer could not be dereferenced portably. The caller must keep offset
// plus the size of T inside the record.
template <class T>
T Em(const void* registro, std::size_t offset)
{
    T valor;
    std::memcpy(&valor, static_cast<const BYTE*>(registro) + offset, sizeof valor);
    return valor;
}

// The kind sits above the low byte of Tipo: 0x0200 gives 2, which is LT in the names table. Kind 0
// is the VO record the additions are compared with.
unsigned TipoValor(const RegBemCompleto& bem)
{
    return static_cast<unsigned>(bem.Tipo >> 8);
}

// A kind outside the table is also shown as VO, so the label in the report does not prove that the
// kind is 0.
const char* NomeTipoValor(const RegBemCompleto& bem)
{
    const unsigned tipo = TipoValor(bem);
    return tipo < std::size(kNomesTipoValor) ? kNomesTipoValor[tipo] : "VO";
}

// The length is bounded by the field, so a code that fills it without a closing NUL is still read
// correctly.
std::string Codigo(const RegBemCompleto& bem)
{
    return std::string(bem.CodBem, strnlen(bem.CodBem, sizeof bem.CodBem));
}

// The nature is the top two bits of the attributes, 0 to 3: 0x80000000 gives 2. Asset and account
// records both keep it there, which lets the checks compare them directly.
unsigned Natureza(DWORD atributos)
{
    return atributos >> 30;
}

// The kind is bits 1 to 8 of the attributes: 0x16 gives 11, a transfer. Bit 0 and the 0x200 flag
// that the transfer check tests lie just outside this field.
unsigned TipoTransacao(const RegTransacaoCompleto& t)
{
    return (t.Atributos >> 1) & 0xFF;
}

// The attribute lets the compiler check the arguments against the format.
std::string Formata(const char* formato, ...) __attribute__((format(printf, 1, 2)));
std::string Formata(const char* formato, ...)
{
    char texto[512];
    va_list argumentos;
    va_start(argumentos, formato);
    const int n = std::vsnprintf(texto, sizeof texto, formato, argumentos);
    va_end(argumentos);
    // vsnprintf returns the length the full text would need, so it is cut to the 511 characters
    // that fit the buffer; a formatting error gives an empty text.
    return std::string(texto, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof texto - 1));
}

// "Bem: %s - Tipo de valor: %s - Adição: %d"
std::string CabecalhoBem(const RegBemCompleto& bem)
{
    return "Bem: " + Codigo(bem) + " - Tipo de valor: " + NomeTipoValor(bem) + " - Adição: " +
           std::to_string(static_cast<int>(bem.Adicao));
}

// The report file: every line feed stored as CR LF, the bytes as they are (Latin-1).
class ArquivoRelatorio {
public:
    explicit ArquivoRelatorio(const std::string& caminho) : arquivo_(std::fopen(caminho.c_str(), "wb")) {}
    // Only closes the handle when a run leaves early. Text still in the buffer is not written
    // here, so a complete report depends on calling Fecha.
    ~ArquivoRelatorio()
    {
        if (arquivo_)
            std::fclose(arquivo_);
    }
    // The object owns the file handle, and a copy would close it twice.
    ArquivoRelatorio(const ArquivoRelatorio&) = delete;
    ArquivoRelatorio& operator=(const ArquivoRelatorio&) = delete;

    bool Aberto() const { return arquivo_ != nullptr; }

    // Callers pass plain line feeds; a text already holding CR LF would come out with the CR
    // doubled. Text gathers in memory and goes to the disk once 1 MiB is held, so a write error
    // may show only at a later call or in Fecha. The file must be open.
    void Escreve(const std::string& texto)
    {
        for (char c : texto) {
            if (c == '\n')
                buffer_ += '\r';
            buffer_ += c;
        }
        if (buffer_.size() >= (1u << 20))
            Descarrega();
    }

    // Writes what is held and closes: false when any write or the close failed. Closing again
    // (a refused run closes the file it already closed) closes nothing and says the same.
    bool Fecha()
    {
        if (!arquivo_)
            return !falhou_;
        Descarrega();
        // fclose flushes the C library's own buffer, so a full disk can show up here even when
        // each fwrite succeeded.
        if (std::fclose(arquivo_) != 0)
            falhou_ = true;
        arquivo_ = nullptr;
        return !falhou_;
    }

private:
    void Descarrega()
    {
        // A short write marks the file as failed for good. The buffer is emptied all the same, so
        // the run carries on and Fecha reports the failure at the end.
        if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), arquivo_) != buffer_.size())
            falhou_ = true;
        buffer_.clear();
    }

    std::FILE* arquivo_;
    std::string buffer_;
    bool falhou_ = false;
};

void Erro(const char* texto)
{
    MessageBox(nullptr, texto, "ZTCPAuditoria", MB_OK | MB_ICONERROR);
}

// Why a run's reading of the company is not the company's data as it is, or empty: a fault of
// the data that a server met (its table and the database's text), or a change committed
// between two of the run's reads.
std::string TextoDadosIncompletos(const qk::com::RequestScope& escopo)
{
    // A fault is reported ahead of a change of data, since it can name the table where it
    // occurred.
    if (const auto falha = escopo.Fault())
        return "Erro na leitura dos dados da empresa (tabela " +
               (falha->where.empty() ? std::string("não identificada") : falha->where) + ": " + falha->text +
               "): a auditoria não foi executada.";
    if (escopo.DataChanged())
        return "Os dados da empresa foram alterados durante a auditoria: a auditoria não foi executada. "
               "Execute-a novamente.";
    return {};
}

}   // namespace

CExecucaoAuditoria::CExecucaoAuditoria(CAuditoria& auditoria)
    : auditoria_(auditoria), visualizador_([](const std::string& programa, const std::vector<std::string>& argumentos) {
          qk::platform::StartDetachedProgram(programa, argumentos);
      })
{
}

// Six decimals with a point, whatever the locale, because to_chars ignores it: an integer of 8287
// gives "0.828700".
std::string CExecucaoAuditoria::TextoValor(CY valor)
{
    char texto[64];
    const auto fim = std::to_chars(texto, texto + sizeof texto, static_cast<double>(valor.int64) / 10000.0,
                                   std::chars_format::fixed, 6);
    return std::string(texto, fim.ptr);
}

// A key that cannot be opened gives an empty text, which the callers carry on with as an empty
// folder.
std::string CExecucaoAuditoria::LeValorRegistro(const char* valor, const std::string& chave)
{
    CQKRegistry registro;
    if (registro.OpenLocalMachine(chave.c_str()) != ERROR_SUCCESS)
        return {};
    std::string texto = registro.QueryString(valor);
    registro.Close();
    return texto;
}

namespace {

std::string ComBarra(std::string pasta)
{
    // An empty folder stays empty: adding the slash would turn a missing setting into the root
    // directory, while without it the file name is relative to the current directory.
    if (!pasta.empty() && pasta.back() != '/')
        pasta += '/';
    return pasta;
}

}   // namespace

std::string CExecucaoAuditoria::LeRegistroRelatorios()
{
    return ComBarra(LeValorRegistro("Relatorios", kChaveQK));
}

std::string CExecucaoAuditoria::LeRegistroPathProduto()
{
    std::string produto = NomeChaveProduto();
    // The prefix already ends in a backslash, so a leading one in the product's key is dropped to
    // avoid doubling it.
    if (!produto.empty() && produto.front() == '\\')
        produto.erase(0, 1);
    return ComBarra(LeValorRegistro("Path", kChaveQK + produto));
}

void CExecucaoAuditoria::LimpaValoresCalculados()
{
    valores_.fill(0);
}

// Builds, for each asset code, a bit mask of the natures found among its active VO records (bit 0
// of the attributes set, kind 0). Natures 0 and 2 under one code give 1 + 4 = 5.
// VerificaNaturezaAdicao then needs one lookup per record instead of a walk through the whole map.
// The index describes the map as loaded, so it must be rebuilt after each CarregaBens.
void CExecucaoAuditoria::IndexaNaturezasVO()
{
    naturezasVO_.clear();
    auditoria_.MapaBens().ParaCada([&](const RegBemCompleto& bem) {
        if ((bem.Atributos & 1) && TipoValor(bem) == 0)
            naturezasVO_[Codigo(bem)] |= 1u << Natureza(bem.Atributos);
    });
    naturezasIndexadas_ = true;
}

// Returns true only when a complete report was written; each refusal shows its reason and returns
// false. The conversion index is not selected here: BuscaIndiceConversao works with the properties
// record and index that SelecionaIndice set up earlier. The scope object comes first so that it
// covers every server call of the run.
bool CExecucaoAuditoria::Executa(const OpcoesAuditoria& opcoes, IProgressoAuditoria* progresso)
{
    // What the servers meet while serving the run (see TextoDadosIncompletos).
    qk::com::RequestScope escopo;

    // 1. The run's state.
    valores_.fill(0);
    conta_.fill(0);
    // Account numbers are compared as non-negative 64-bit values, so -1 matches none and the first
    // asset fetches its account.
    ultimaConta_ = -1;
    // Accounts may have changed since the last run, so none read then is reused.
    contasLidas_.clear();
    naturezasIndexadas_ = false;
    DWORD mesProcessamento = 0;

    // A server the run needs that was not created: no report (it would read as a clean audit).
    struct Necessario {
        bool presente;
        const char* texto;
    };
    // The calculated values and Plano Patrimonial servers are required only when the options use
    // them. The currency index server is not listed, because without it BuscaIndiceConversao falls
    // back to the default index.
    const Necessario necessarios[] = {
        {auditoria_.TemPropriedades(), "O servidor de propriedades não está disponível: a auditoria não foi executada."},
        {auditoria_.TemBens(), "O servidor de bens não está disponível: a auditoria não foi executada."},
        {auditoria_.TemTransacoes(), "O servidor de transações não está disponível: a auditoria não foi executada."},
        {auditoria_.TemValores() || !opcoes.transacoes,
         "O servidor de valores calculados não está disponível: a auditoria não foi executada."},
        {auditoria_.TemConta() || !opcoes.natureza,
         "O servidor do Plano Patrimonial não está disponível: a auditoria não foi executada."},
    };
    for (const Necessario& n : necessarios) {
        if (!n.presente) {
            Erro(n.texto);
            return false;
        }
    }

    // 2. The processing month.
    if (FAILED(auditoria_.Propriedades()->LeMesProcessamento(&mesProcessamento))) {
        Erro("Não foi possível ler o mês de processamento: a auditoria não foi executada.");
        return false;
    }

    // 3. The report file, rewritten.
    const std::string caminho = LeRegistroRelatorios() + kArquivoRelatorio;
    // Opening truncates the file: from here on the previous report is gone, even if the run is
    // refused later.
    ArquivoRelatorio arquivo(caminho);
    if (!arquivo.Aberto()) {
        Erro("Erro ao abrir o arquivo para auditora");
        return false;
    }

    // 4. The title; 5. the records. With something to check, the progress window shows from
    // here: the loads are long on a large company, and the window stays live through them.
    arquivo.Escreve(kTitulo);
    // With no check chosen there is no progress window, but both maps are still reloaded.
    const bool verifica = opcoes.implantacao || opcoes.transacoes || opcoes.natureza;
    IProgressoAuditoria* janela = verifica ? progresso : nullptr;
    if (janela) {
        janela->Cria();
        janela->Etapa("Carregando as transações...", true);
    }
    ExecutaBombeando(janela, [this] { auditoria_.CarregaTransacoes(); });
    if (janela)
        janela->Etapa("Carregando os bens...", true);
    ExecutaBombeando(janela, [this] { auditoria_.CarregaBens(); });

    // 6., 7. Nothing checked: the title alone.
    bool gravado = true;
    if (verifica) {
        // 8. The progress window, 1 to the asset record count.
        if (progresso) {
            progresso->Etapa("Verificando os bens...", false);
            // The count is unsigned and is capped to fit the signed range. It includes records the
            // map may not hold, so the position can stop short of the end.
            progresso->SetRange(1, static_cast<std::int32_t>(std::min<DWORD>(auditoria_.QuantidadeBens(), INT32_MAX)));
            progresso->SetStep(1);
        }
        // 9. The implantation index of the processing month's last day, and the tolerance.
        const CY indice = auditoria_.BuscaIndiceConversao(MaParaDma(31, static_cast<WORD>(mesProcessamento)));
        tolerancia_ = opcoes.tolerancia;
        if (opcoes.implantacao)
            IndexaNaturezasVO();

        // 10. Every asset record in the map's order.
        std::int32_t contador = 1;
        auditoria_.MapaBens().ParaCada([&](const RegBemCompleto& bem) {
            if (progresso) {
                progresso->BombeiaMensagens();
                progresso->SetPos(contador);
                progresso->AtualizaPercentual(contador);
            }
            ++contador;
            // Cleared for each asset, so that figures read for one asset are not taken for the
            // next one's. VerificaTransacao relies on this when it treats a zero as no figure.
            valores_.fill(0);
            std::string texto;
            if (opcoes.implantacao)
                texto += VerificaImplantacao(bem, indice, tolerancia_);
            if (opcoes.transacoes) {
                // The list pointer is null for an asset without transactions.
                if (const CListTransacaoCompleto* lista = auditoria_.MapaTransacoes().Lista(bem.IdBem))
                    for (const RegTransacaoCompleto* transacao : *lista)
                        texto += VerificaTransacao(bem, *transacao);
            }
            // Any difference produces a line far longer than 3 characters, so this amounts to
            // skipping assets with nothing to report.
            if (texto.size() >= 3)
                arquivo.Escreve(CabecalhoBem(bem) + "\n" + texto + "\n");
            if (opcoes.natureza) {
                std::string linha;
                // The nature line carries its own asset heading and is written apart from the
                // block above, so one asset can appear twice in the report.
                VerificaNaturezaConta(bem, linha);
                arquivo.Escreve(linha);
            }
        });
        // The end of the report goes to the disk with the window still live.
        if (progresso)
            progresso->Etapa("Gravando o relatório...", true);
        ExecutaBombeando(progresso, [&] { gravado = arquivo.Fecha(); });
        if (progresso)
            progresso->Destroi();
    } else {
        gravado = arquivo.Fecha();
    }

    // A run that read an incomplete or mixed company would read as a clean audit: its report
    // goes, and the user is told why there is none.
    if (const std::string recusa = TextoDadosIncompletos(escopo); !recusa.empty()) {
        arquivo.Fecha();
        std::remove(caminho.c_str());
        Erro(recusa.c_str());
        return false;
    }

    // 11. The file closed; a report that could not be written whole is not shown as one.
    if (!gravado) {
        Erro("Erro ao gravar o arquivo da auditoria");
        return false;
    }

    // 12. The viewer, not waited for.
    if (visualizador_)
        visualizador_(LeRegistroPathProduto() + "ZTEditor.exe", {"-f", caminho});
    return true;
}

// Recomputes the indexed value and depreciation from the currency amounts and reports those that
// differ from the stored ones. With amounts adding up to 100,00, index 0,8287 and tolerance 0,01,
// the audited value is 120,6709: a stored 120,68 passes (0,0091 away) and 120,69 is reported
// (0,0191 away).
std::string CExecucaoAuditoria::VerificaImplantacao(const RegBemCompleto& bem, CY indice, CY tolerancia)
{
    std::string texto;
    const CY numeros = Divide(Soma(Cy(bem.ValorIndice1.int64), Cy(bem.ValorIndice2.int64)), indice);
    if (CAuditoria::ForaDaTolerancia(Cy(bem.ValorEmIndice.int64), numeros, tolerancia))
        texto += "     Números     - Informado: " + TextoValor(Cy(bem.ValorEmIndice.int64)) + "    Auditado: " +
                 TextoValor(numeros) + "\n";
    const CY depreciacao = Divide(Cy(bem.Depreciacao.int64), indice);
    if (CAuditoria::ForaDaTolerancia(Cy(bem.DepreciacaoEmIndice.int64), depreciacao, tolerancia))
        texto += "     Depreciação - Informada: " + TextoValor(Cy(bem.DepreciacaoEmIndice.int64)) + "    Auditada: " +
                 TextoValor(depreciacao) + "\n";
    texto += VerificaNaturezaAdicao(bem);
    return texto;
}

// Any active VO record of the same code whose nature differs gives the line: which one comes
// first does not change its text, so the records are looked up by code.
std::string CExecucaoAuditoria::VerificaNaturezaAdicao(const RegBemCompleto& bem)
{
    // A VO record is the reference itself and is not compared.
    if (TipoValor(bem) == 0)
        return {};
    // Executa builds the index beforehand when it runs the implantation check; this covers a call
    // that arrives without it.
    if (!naturezasIndexadas_)
        IndexaNaturezasVO();
    auto it = naturezasVO_.find(Codigo(bem));
    // Clearing the record's own nature from the mask leaves the differing ones. With mask 5,
    // nature 1 leaves 5 and gives the line; with mask 2, nature 1 leaves 0 and gives none. A code
    // without an active VO record gives none either.
    if (it == naturezasVO_.end() || (it->second & ~(1u << Natureza(bem.Atributos))) == 0)
        return {};
    return Formata("     Natureza da Adição %u diferente da Natureza do bem VO:\n", static_cast<unsigned>(bem.Adicao));
}

// Compares the asset's nature with its account's. Assets come in code order, so the same accounts
// keep returning: conta_ holds the current one and contasLidas_ those already read, which spares a
// server call per asset.
void CExecucaoAuditoria::VerificaNaturezaConta(const RegBemCompleto& bem, std::string& saida)
{
    const DWORD conta = bem.ContaPatrimonial;
    if (static_cast<std::int64_t>(conta) != ultimaConta_) {
        if (const auto lida = contasLidas_.find(conta); lida != contasLidas_.end())
            conta_ = lida->second;
        else if (auditoria_.TemConta() &&
                 auditoria_.Conta()->LeConta(conta, reinterpret_cast<RegContaPatrimonial*>(conta_.data())) == S_OK)
            contasLidas_.emplace(conta, conta_);
        ultimaConta_ = conta;
    }
    // The account's attributes are the first four bytes of its record.
    if (Natureza(Em<DWORD>(conta_.data(), 0)) != Natureza(bem.Atributos))
        saida += CabecalhoBem(bem) + " ->" + "Natureza Do Bem diferente da natureza da Conta \n";
}

// Fills valores_ with the calculated values of the transaction's asset for a month; without the
// server the buffer stays as it was. The month arrives as a DWORD but is handed over as a pointer
// to WORD, which reads its low half on a little-endian machine.
void CExecucaoAuditoria::LeValoresCalculados(const RegTransacaoCompleto& transacao, DWORD mes)
{
    if (!auditoria_.TemValores())
        return;
    const DWORD id = transacao.IdBem;
    auditoria_.Valores()->LeValores(&id, reinterpret_cast<const WORD*>(&mes),
                                    reinterpret_cast<RegValoresCalculados*>(valores_.data()), 4);
}

// Returns the block of lines for one transaction, or an empty text when nothing differs or the
// kind has no check. t is the transaction's amount in currency and s the indexed amount stored
// with it; most cases convert t and compare it with s.
std::string CExecucaoAuditoria::VerificaTransacao(const RegBemCompleto& bem, const RegTransacaoCompleto& x)
{
    const unsigned tipo = TipoTransacao(x);
    const CY t = Soma(Cy(x.Valor1.int64), Cy(x.Valor2.int64));
    const CY s = Cy(x.ValorEmIndice.int64);
    std::string bloco;
    // Adds the heading only before the first line of the block, so several differences share one
    // heading.
    auto cabecalho = [&](const char* nome) {
        if (bloco.empty())
            bloco = nome;
    };
    // Stays null for the kinds that write their own heading or have no check; those cases must not
    // use cabecalho.
    const char* nome = nullptr;
    switch (tipo) {
    case kBaixaTotal: nome = "     Baixa Total:\n"; break;
    case kBaixaParcial: nome = "     Baixa Parcial:\n"; break;
    case kVendaTotal: nome = "     Venda Total:\n"; break;
    case kVendaParcial: nome = "     Venda Parcial:\n"; break;
    case kTransferencia: nome = "     Transferência:\n"; break;
    default: break;
    }

    switch (tipo) {
    case kBaixaTotal:
    case kVendaTotal: {
        LeValoresCalculados(x, DmaParaMa(x.Data));
        CY v = Cy(Em<std::int64_t>(valores_.data(), kValorDoMes));
        // A zero means no calculated figure for that month, and the asset's own two values are
        // compared instead.
        if (v.int64 == 0)
            v = Soma(Cy(bem.Valor1.int64), Cy(bem.Valor2.int64));
        if (CAuditoria::ForaDaTolerancia(v, t, tolerancia_))
            bloco = std::string(nome) + (tipo == kBaixaTotal ? "                 Valor da baixa: "
                                                              : "                 Valor da venda: ") +
                    TextoValor(t) + " Valor do bem: " + TextoValor(v) + "\n";
        // The total kinds also need the index check of the partial ones. If the value line was
        // written, the heading is already in place and is not repeated.
        [[fallthrough]];
    }
    case kBaixaParcial:
    case kVendaParcial: {
        // Uses the index of the transaction's own day; days after 31/12/1995 get the default
        // 0,8287 without a lookup.
        const CY c = Divide(t, auditoria_.BuscaIndiceConversao(x.Data));
        if (CAuditoria::ForaDaTolerancia(s, c, tolerancia_)) {
            cabecalho(nome);
            bloco += "                 Numeros: " + TextoValor(s) + "    Apurado: " + TextoValor(c) + "\n";
        }
        break;
    }
    case kDesmembramento: {
        const std::string texto = VerificaDesmembramento(x);
        // An error text from reading the group is non-empty too, so it is reported under the same
        // heading.
        if (!texto.empty())
            bloco = "     Desmembramento:\n" + texto;
        break;
    }
    case kAglutinacao: {
        const std::string texto = VerificaAglutinacao(x);
        if (!texto.empty())
            bloco = "     Aglutinação:\n" + texto;
        break;
    }
    case kTransferencia: {
        bool semLinhaNumeros = true;
        // The destination account is always required, the origin only when flag 0x200 is set: with
        // the flag clear, origin 0 and destination 12 give no line.
        if (((x.Atributos & 0x200) && x.ContaPatrimonialOrigem == 0) || x.ContaPatrimonialDestino == 0)
            bloco = std::string(nome) + Formata("                 Conta origem: %d    Destino: %d\n",
                                                static_cast<int>(x.ContaPatrimonialOrigem),
                                                static_cast<int>(x.ContaPatrimonialDestino));
        const CY indice = auditoria_.BuscaIndiceConversao(x.Data);
        const CY c = Divide(t, indice);
        if (CAuditoria::ForaDaTolerancia(s, c, tolerancia_)) {
            cabecalho(nome);
            bloco += "                 Numeros: " + TextoValor(s) + "    Apurado: " + TextoValor(c) + "\n";
            semLinhaNumeros = false;
        }
        // The accumulated depreciation triple, read at the record's own offsets.
        const CY c2 = Divide(Cy(x.DepreciacaoAcumulada.int64), indice);
        const CY s2 = Cy(x.DepreciacaoAcumuladaEmIndice.int64);
        if (CAuditoria::ForaDaTolerancia(s2, c2, tolerancia_)) {
            cabecalho(nome);
            // The comparison with the calculated values runs only when both indexed amounts
            // agreed; after either of those lines it is skipped.
            bloco += "  Depr.Acumulada Numeros: " + TextoValor(s2) + "    Apurado: " + TextoValor(c2) + "\n";
        } else if (semLinhaNumeros) {
            // Asks for the month number one below that of the transfer's date. The month's
            // depreciation is then added to the transfer's accumulated amounts before they are
            // compared with the calculated ones.
            LeValoresCalculados(x, static_cast<DWORD>(DmaParaMa(x.Data)) - 1);
            const CY p = Soma(Cy(x.DepreciacaoAcumulada.int64), Cy(x.DepreciacaoMes.int64));
            const CY q = Soma(Cy(x.DepreciacaoAcumuladaEmIndice.int64), Cy(x.DepreciacaoMes.int64));
            const CY acumulada = Cy(Em<std::int64_t>(valores_.data(), kDepreciacaoAcumulada));
            const CY acumuladaEmIndice = Cy(Em<std::int64_t>(valores_.data(), kDepreciacaoAcumuladaEmIndice));
            if (CAuditoria::ForaDaTolerancia(p, acumulada, tolerancia_)) {
                cabecalho(nome);
                bloco += "  Depr.Acumulada Valor: " + TextoValor(p) + "    Apurado: " + TextoValor(acumulada) + "\n";
            }
            if (CAuditoria::ForaDaTolerancia(q, acumuladaEmIndice, tolerancia_)) {
                cabecalho(nome);
                bloco += "  Depr.Acumulada Numeros: " + TextoValor(q) + "    Apurado: " +
                         TextoValor(acumuladaEmIndice) + "\n";
            }
        }
        break;
    }
    default:
        break;
    }
    return bloco;
}

namespace {

// The ids of a transaction group: empty text and the ids, or one of the two error texts.
std::string IdsDoGrupo(ITransacoes* transacoes, DWORD grupo, std::vector<DWORD>& ids)
{
    DWORD quantidade = 0;
    if (!transacoes || FAILED(transacoes->QuantidadeDoGrupo(grupo, &quantidade)))
        return "     Erro ao buscar quantidade de grupo de transações:\n";
    try {
        ids.assign(quantidade, 0);
    } catch (const std::bad_alloc&) {
        return "     Erro ao buscar posicoes de grupo de transações:\n";
    } catch (const std::length_error&) {
        return "     Erro ao buscar posicoes de grupo de transações:\n";
    }
    // LeIds is not told the group, so it has to follow the QuantidadeDoGrupo call for that group
    // with no other group counted in between.
    if (FAILED(transacoes->LeIds(quantidade, ids.data())))
        return "     Erro ao buscar posicoes de grupo de transações:\n";
    return {};
}

}   // namespace

// Adds up the first value of the group's kind 9 transactions whose assets are in the map and
// compares the total with this transaction's own first value. Ids that the transaction map does
// not hold are skipped.
std::string CExecucaoAuditoria::VerificaDesmembramento(const RegTransacaoCompleto& x)
{
    std::vector<DWORD> ids;
    if (std::string erro = IdsDoGrupo(auditoria_.Transacoes(), x.Grupo, ids); !erro.empty())
        return erro;
    // A DWORD count of 64-bit amounts stays below 2^95, so the sum cannot overflow; it is
    // saturated only once, after the loop.
    __int128 soma = 0;
    for (DWORD id : ids) {
        const RegTransacaoCompleto* membro = auditoria_.MapaTransacoes().Transacao(id);
        if (membro && TipoTransacao(*membro) == kDesmembramento && auditoria_.MapaBens().Procura(membro->IdBem))
            soma += membro->Valor1.int64;
    }
    const CY total = Saturado(soma);
    if (!CAuditoria::ForaDaTolerancia(total, Cy(x.Valor1.int64), tolerancia_))
        return {};
    return "                 VLR_ORIGINAL DESMEMBRAMENTO: " + TextoValor(Cy(x.Valor1.int64)) + "    VLR_ORIGINAL BENS: " +
           TextoValor(total) + "\n";
}

// Compares two totals over the group: the first value of the assets behind its kind 20 members,
// and the first value of its kind 10 transactions. Assets of 300,00 and 200,00 joined by a
// transaction of 500,00 give no line.
std::string CExecucaoAuditoria::VerificaAglutinacao(const RegTransacaoCompleto& x)
{
    std::vector<DWORD> ids;
    if (std::string erro = IdsDoGrupo(auditoria_.Transacoes(), x.Grupo, ids); !erro.empty())
        return erro;
    __int128 a = 0;
    __int128 b = 0;
    for (DWORD id : ids) {
        const RegTransacaoCompleto* membro = auditoria_.MapaTransacoes().Transacao(id);
        if (!membro)
            continue;
        // Members whose asset is not in the map count toward neither total.
        const RegBemCompleto* bem = auditoria_.MapaBens().Procura(membro->IdBem);
        if (!bem)
            continue;
        if (TipoTransacao(*membro) == kAglutinado)
            a += bem->Valor1.int64;
        else if (TipoTransacao(*membro) == kAglutinacao)
            b += membro->Valor1.int64;
    }
    const CY totalA = Saturado(a);
    const CY totalB = Saturado(b);
    if (!CAuditoria::ForaDaTolerancia(totalA, totalB, tolerancia_))
        return {};
    return "                 VLR_ORIGINAL AGLUTINACAO: " + TextoValor(totalA) + "    VLR_ORIGINAL BENS: " +
           TextoValor(totalB) + "\n";
}
