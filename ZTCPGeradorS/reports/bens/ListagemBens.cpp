/*
 * Works out what a listing prints for one asset: whether its dates and transactions let it in, its
 * text and value records, its history and its transactions as bands. The records start zeroed and
 * are filled from fixed-width fields, then reach the layout through the report variables in
 * CMemorias. One walk over the asset's transactions serves both the period test and the printed
 * section, and its visitor can end it early. Server results go to hrUltimo; only the history read
 * of a transaction can change the flow, by ending the section when the listing asks for that.
 */
#include "ZTCPGeradorS/reports/bens/ListagemBens.h"

#include "ZTCPGeradorS/reports/VocabularioBens.h"
#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/base/GruposVariaveis.h"
#include "ZTCPGeradorS/print/LayoutADR.h"
#include "framework/BemPisCofins.h"
#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"
#include "framework/QKTrace.h"
#include "framework/TextoRelatorio.h"
#include "idl/suite/RegistrosConta.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace listagem {

namespace {

// The characters of a complement that make a history's line list, and those of a
// transaction's text.
constexpr std::size_t kComplementoHistorico = 186;
// A transaction count beyond this is not allocated.
constexpr DWORD kMaximoTransacoes = 1'000'000;
// The kind that kTiposDoBem pairs with bit 0x400000. ListaTransacoes looks up both sides for this
// kind only.
constexpr int kTransferencia = 11;

// Indexed by the high byte of the asset's Tipo, so the order of the entries is part of the data
// format: a new text can only go at the end.
constexpr const char* kTiposValor[] = {"VO", "AD", "LT", "DE", "CE", "VS"};
constexpr const char* kTiposBem[] = {"Imobilizado", "Não Imobilizado", "Capital"};
// Encumbrance 6 has no text.
constexpr const char* kVinculos[] = {"Sem vínculo", "Hipotecado", "Comodato", "Alienado",
                                     "Disponível",  "Leasing",    "",         "Incentivado"};

// A view of a fixed field that may fill its whole width without a terminator, which is why the
// length is bounded by the field. The view points into the record and must not outlive it.
template <std::size_t N>
std::string_view Texto(const char (&campo)[N], std::size_t limite = N)
{
    return {campo, strnlen(campo, std::min(N, limite))};
}

// A text into a fixed field: at most `limite` characters and always a terminator.
template <std::size_t N>
void Copia(char (&campo)[N], std::string_view texto, std::size_t limite = N - 1)
{
    // Zeroing the whole field first supplies the terminator and also leaves no old bytes behind a
    // shorter text.
    std::memset(campo, 0, N);
    std::memcpy(campo, texto.data(), std::min({texto.size(), limite, N - 1}));
}

// A text of blanks only gives an empty view, since no character other than a blank is found.
std::string_view SemBrancosFinais(std::string_view texto)
{
    const auto fim = texto.find_last_not_of(' ');
    return fim == std::string_view::npos ? std::string_view() : texto.substr(0, fim + 1);
}

// Currency arithmetic: an amount that leaves the 64-bit range is told to the request (see
// MoedaCircular.h), which then ends as not printed.
std::int64_t Soma(std::int64_t a, std::int64_t b)
{
    return moeda::Soma(a, b);
}

std::int64_t ComSinal(std::int64_t valor, int sinal)
{
    return moeda::ComSinal(valor, sinal);
}

// Both bounds are inclusive and 0 opens a side: with inicio 0 and fim 500, dates 0 to 500 pass and
// 501 does not.
bool NaFaixa(WORD data, WORD inicio, WORD fim)
{
    return (inicio == 0 || data >= inicio) && (fim == 0 || data <= fim);
}

// The kind sits in bits 1 to 8 of Atributos. For 0x216 the shift gives 0x10B and the mask leaves
// 11, a transfer; the account flags 0x200 and 0x400 lie above the mask and do not disturb it.
int TipoTransacao(const RegTransacao& t)
{
    return static_cast<int>((t.Atributos >> 1) & 0xFF);
}

// The asset's transactions, in the server's order, until `visita` answers false.
template <class Visita>
void PercorreTransacoes(ITransacoes& transacoes, DWORD idBem, Visita&& visita)
{
    // Starts at 0 so that a count the server does not fill in ends the walk with nothing visited.
    DWORD quantidade = 0;
    DWORD reservado = 0;
    hrUltimo = transacoes.QuantidadeDoBem(idBem, &quantidade, &reservado);
    if (quantidade == 0)
        return;
    // The vector's size, not the server's count, is what LeIds is given, so the request never
    // exceeds the room allocated. Transactions past the limit are not visited.
    std::vector<DWORD> ids(std::min(quantidade, kMaximoTransacoes));
    hrUltimo = transacoes.LeIds(static_cast<DWORD>(ids.size()), ids.data());
    for (DWORD id : ids)
        if (!visita(id))
            return;
}

// The accounting-chart account that a Plano Patrimonial account is linked to.
RegContaPlano ContaContabil(const ServidoresTransacoes& s, DWORD idPatrimonial)
{
    // Two steps: the Plano Patrimonial account holds the id of its chart account, and that id is
    // then read in the chart. Both records start zeroed, so a read that fills nothing yields an
    // empty account and not stray data.
    RegContaPatrimonial patrimonial{};
    hrUltimo = s.patrimonial->LeConta(idPatrimonial, &patrimonial);
    RegContaPlano conta{};
    hrUltimo = s.contabil->LeConta(patrimonial.IdContaContabil, &conta);
    return conta;
}

// Both sides of a transfer into the report variables.
void LadosTransferencia(const ServidoresTransacoes& s, CMemorias& memorias, const RegTransacao& t)
{
    RegContaPlano conta = ContaContabil(s, t.ContaPatrimonialOrigem);
    memorias.SetContaOrigem(&conta);
    conta = ContaContabil(s, t.ContaPatrimonialDestino);
    memorias.SetContaDestino(&conta);
    // The record is emptied before each managerial, plant and location read, so that a side whose
    // read fills nothing does not show the values of the side before it.
    conta = {};
    hrUltimo = s.gerencial->LeConta(t.ContaGerencialOrigem, &conta);
    memorias.SetGerencialOrigem(&conta);
    conta = {};
    hrUltimo = s.gerencial->LeConta(t.ContaGerencialDestino, &conta);
    memorias.SetGerencialDestino(&conta);
    ItemPlantaLocal item{};
    hrUltimo = s.plantas->LePlanta(t.PlantaOrigem, &item);
    memorias.SetPlantaOrigem(&item);
    item = {};
    hrUltimo = s.plantas->LePlanta(t.PlantaDestino, &item);
    memorias.SetPlantaDestino(&item);
    item = {};
    hrUltimo = s.locais->LeLocal(t.LocalOrigem, &item);
    memorias.SetLocalOrigem(&item);
    item = {};
    hrUltimo = s.locais->LeLocal(t.LocalDestino, &item);
    memorias.SetLocalDestino(&item);
}

}   // namespace

bool FiltraDataBem(const DCP_REL_PARAMETROS& p, const RegBem& bem)
{
    // Only mode 0 leaves the switch and goes on to the write-off test below; the other modes are
    // decided here.
    switch (p.reldat) {
    case 1:
    case 5:
    case 6: return NaFaixa(bem.DataAquisicao, p.datini, p.datfim);
    case 2: return NaFaixa(bem.DataInicioUso, p.datini, p.datfim);
    case 3: return NaFaixa(bem.DataGarantia, p.datini, p.datfim);
    case 4: return NaFaixa(bem.DataManutencao, p.datini, p.datfim);
    case 0: break;
    default: return false;
    }
    if (p.calcul != 1)
        return true;
    // Compared by month, not by day, and the calculation month itself still counts: with
    // DT_CALCULO at month 100, an asset whose date falls in month 100 stays and one in month 99 is
    // dropped.
    const WORD baixa = bem.DataBaixa;
    return baixa == 0 || DiaParaCompetencia(&baixa) >= p.DT_CALCULO;
}

bool FiltraTransacoesPeriodo(const DCP_REL_PARAMETROS& p, const RegBem& bem,
                             const std::function<bool(int tipo)>& temTransacao)
{
    // Pairs each kind bit of the asset with the request parameter that asks for that kind.
    const std::pair<DWORD, std::uint8_t> pedidos[] = {
        {0x20000, p.bemvto}, {0x40000, p.bembto}, {0x200000, p.bemvpa}, {0x100000, p.bembpa},
        {0x400000, p.bemtra}, {0x1000, p.bemdes},  {0x800, p.bemagl},
    };
    const bool nenhumPedido = !p.bemvto && !p.bembto && !p.bemvpa && !p.bembpa && !p.bemtra;
    const bool pedido = std::any_of(std::begin(pedidos), std::end(pedidos), [&](const auto& par) {
        return (bem.Atributos & par.first) != 0 && par.second == 1;
    });
    // Decided from the asset record alone, before any transaction is read.
    if (!pedido && !nenhumPedido)
        return false;
    // Without a transaction period the kind bits are enough, and the callback, which may read the
    // server, is not called.
    if (p.datinit == 0 && p.datfimt == 0)
        return true;
    // The callback is asked only about kinds whose bit the asset carries, and the search stops at
    // the first kind found, which keeps the number of transaction walks low.
    return std::any_of(std::begin(kTiposDoBem), std::end(kTiposDoBem), [&](const KindBit& k) {
        return (bem.Atributos & k.bit) != 0 && temTransacao(k.tipo);
    });
}

bool TemTransacaoNoPeriodo(ITransacoes& transacoes, DWORD idBem, WORD primeiro, WORD ultimo, int tipo,
                           DWORD bitExigido)
{
    bool achou = false;
    PercorreTransacoes(transacoes, idBem, [&](DWORD id) {
        RegTransacao t{};
        hrUltimo = transacoes.LeTransacao(id, &t);
        // Overwritten at each visit, which is sound because the walk stops at the first match: the
        // last value assigned is the answer.
        achou = TipoTransacao(t) == tipo && (t.Atributos & bitExigido) != 0 && t.Data >= primeiro && t.Data <= ultimo;
        return !achou;
    });
    return achou;
}

Registro494 TextosBem(const RegBem& bem, const RegEspecie& especie, unsigned natureza)
{
    Registro494 textos{};
    // Tipo packs two codes: 0x0302 gives value base 3, "DE", and asset type 2, "Capital".
    const unsigned tipoValor = bem.Tipo >> 8;
    const unsigned tipoBem = bem.Tipo & 0xFF;
    const unsigned vinculo = bem.Vinculo & 0xFF;
    // A code past the end of its table prints as an empty text instead of reading beyond it.
    Copia(textos.TipoValor, tipoValor < std::size(kTiposValor) ? kTiposValor[tipoValor] : "", 2);
    Copia(textos.TipoBem, tipoBem < std::size(kTiposBem) ? kTiposBem[tipoBem] : "", 15);
    Copia(textos.Vinculo, vinculo < std::size(kVinculos) ? kVinculos[vinculo] : "", 15);
    Copia(textos.Natureza, natureza == 2 ? "D " : "C ");
    // The species text loses its trailing blanks before the join, so exactly one blank separates
    // it from the asset's own description.
    std::string descricao(SemBrancosFinais(Texto(especie.Descricao, 50)));
    descricao += ' ';
    descricao += Texto(bem.Descricao);
    Copia(textos.Descricao, descricao, 349);
    // The code keeps its terminator: the credit text follows it directly.
    std::string codigo(SemBrancosFinais(Texto(especie.Codigo)));
    codigo += '-';
    codigo += Texto(bem.CodBem);
    Copia(textos.Codigo, codigo);
    Copia(textos.PisCofins, CBemPisCofins::TextoIndicadorCredito(&bem));
    return textos;
}

Registro576 ValoresBem(const RegBem& bem, const RegValoresCalculados* calculados, int sinal)
{
    // Where each value comes from: its offset in the calculated values and in the asset
    // record (none: zero).
    struct Origem {
        std::size_t destino;
        std::size_t calculado;
        std::size_t proprio;
    };
    constexpr std::size_t kNenhum = SIZE_MAX;
    // Each row is a target offset, then the offset in either source. Row {16, 50, 810} fills v[2]
    // from +50 of the calculated values or from +810 of the asset. No row targets +40, so it stays
    // zero, and +104 and +112 are computed further down.
    constexpr Origem kOrigens[] = {
        {0, 10, 794},   {8, 18, 802},   {16, 50, 810},    {24, 58, 818},    {32, 66, 826},    {48, 82, 834},
        {56, 122, 842}, {64, 130, 850}, {72, 90, kNenhum}, {80, 98, kNenhum}, {88, 106, kNenhum}, {96, 138, kNenhum},
    };
    const auto* fonte = calculados ? reinterpret_cast<const std::uint8_t*>(calculados)
                                   : reinterpret_cast<const std::uint8_t*>(&bem);
    // A value of the line that leaves the 64-bit range is a fault of the data, named for the
    // request's message.
    const auto estouro = [&bem](const char* oque) {
        // Only notes the overflow under the asset's code; the remaining values are still computed,
        // and the record is still returned.
        AnotaEstouroSoma(std::string(oque) + " do bem " + std::string(SemBrancosFinais(Texto(bem.CodBem))));
    };
    std::int64_t v[15]{};
    for (const Origem& o : kOrigens) {
        const std::size_t de = calculados ? o.calculado : o.proprio;
        // Copied byte by byte because offsets such as 18 and 50 are not multiples of 8, so the
        // source may not be aligned for a 64-bit read.
        if (de != kNenhum)
            std::memcpy(&v[o.destino / 8], fonte + de, sizeof(std::int64_t));
        // The smallest 64-bit number has no opposite, so even a change of sign is checked.
        if (sinal < 0 && !moeda::OpostoVerificado(v[o.destino / 8], v[o.destino / 8]))
            estouro("um valor");
    }
    // Computed after the change of sign, so the two totals carry it without being negated
    // themselves. Values 1000 at +0, 200 at +16 and 300 at +24 give 1200 at +104 and 900 at +112;
    // with sinal -1 they give -1200 and -900.
    if (!moeda::SomaVerificada(v[ValorEm(0)], v[ValorEm(16)], v[ValorEm(104)]))
        estouro("o valor corrigido");
    if (!moeda::SubtraiVerificada(v[ValorEm(104)], v[ValorEm(24)], v[ValorEm(112)]))
        estouro("o residual");
    Registro576 r{};
    std::memcpy(&r, v, sizeof v);
    return r;
}

// Replaces positions in place: position 3 becomes the code of filiais[2]. Call it once per record,
// since a second call would take the branch number just written for a position.
void NumerosFiliais(RegBem& bem, std::span<const RegFilial> filiais)
{
    for (std::size_t deslocamento : {offsetof(RegBem, Filial), offsetof(RegBem, SegundaFilial)}) {
        auto* campo = reinterpret_cast<std::uint8_t*>(&bem) + deslocamento;
        WORD posicao = 0;
        std::memcpy(&posicao, campo, sizeof posicao);
        if (posicao >= 1 && posicao <= filiais.size()) {
            const WORD numero = filiais[posicao - 1].Codigo;
            std::memcpy(campo, &numero, sizeof numero);
        }
    }
}

void HistoricoBem(IHistoricos& historicos, CMemorias& memorias, const RegBem& bem)
{
    memorias.SetTexto(&AreaTrabalho::W14, "");
    memorias.SetTexto(&AreaTrabalho::W12, "");
    RegHistorico historico{};
    hrUltimo = historicos.LeHistorico(bem.Historico, &historico);
    // Copied into a terminated string, as the field may be full and the calls below take C
    // strings.
    const std::string linhas(Texto(bem.Complemento, kComplementoHistorico));
    Trace(linhas.c_str(), __FILE__, __LINE__);
    const std::string modelo(Texto(historico.Texto));
    ExpandeTextoRelatorio(modelo.c_str(), linhas.c_str(), memorias.Trabalho.W14);
    const std::string codigo(Texto(historico.TextoCurto));
    memorias.SetTexto(&AreaTrabalho::W12, codigo.c_str());
}

ResultadoTransacoes ListaTransacoes(const ServidoresTransacoes& s, CMemorias& memorias, CImpressao& impressao,
                                    const DCP_REL_PARAMETROS& p, DWORD idBem, WORD inicio, WORD fim,
                                    const OpcoesTransacoes& opcoes)
{
    using Conta = OpcoesTransacoes::Conta;
    ResultadoTransacoes resultado;
    RegTransacao t{};
    PercorreTransacoes(*s.transacoes, idBem, [&](DWORD id) {
        // The record lives outside the visitor, so without this option a field that a read does
        // not fill keeps its content from the previous transaction.
        if (opcoes.zeraRegistro)
            t = {};
        hrUltimo = s.transacoes->LeTransacao(id, &t);
        if (t.Data < inicio || t.Data > fim)
            return true;
        resultado.noPeriodo = true;

        impressao.SetGravaPaginas(true);
        const int tipo = TipoTransacao(t);
        const char* texto = vocabulario::TextoTipoListado(p, static_cast<unsigned>(tipo));
        // With Conta::Nenhuma these hold the Plano Patrimonial accounts but go unused: the account
        // test and the direction of a transfer are both skipped.
        const DWORD primeira = opcoes.conta == Conta::Gerencial ? t.ContaGerencialOrigem : t.ContaPatrimonialOrigem;
        const DWORD segunda = opcoes.conta == Conta::Gerencial ? t.ContaGerencialDestino : t.ContaPatrimonialDestino;
        if (tipo == kTransferencia && p.bemtra) {
            LadosTransferencia(s, memorias, t);
            if (opcoes.conta == Conta::Nenhuma)
                texto = opcoes.textoTransferencia;
            else
                texto = opcoes.idListado == primeira ? "Saída Transf." : "Entrada Transf.";
        }
        // No text means the request did not ask for this kind; the walk goes on to the next
        // transaction.
        if (!texto)
            return true;
        memorias.SetTexto(&AreaTrabalho::W3, texto);

        // The section's copy of the amounts: the write-off's two parts as one, then signed.
        t.Valores[5].int64 = Soma(t.Valores[5].int64, t.Valores[7].int64);
        // Must be taken before the amounts are negated below, or the sign would be applied twice.
        // With Montantes[0] 1000, Valores[0] 200 and Valores[5] 300 plus Valores[7] 50, the two
        // variables get 1200 and 850, or -1200 and -850 with sinal -1.
        const std::int64_t soma = Soma(t.Montantes[0].int64, t.Valores[0].int64);
        memorias.cyValoresTransacao[4].int64 = ComSinal(soma, opcoes.sinal);
        memorias.cyValoresTransacao[5].int64 = ComSinal(Soma(soma, ComSinal(t.Valores[5].int64, -1)), opcoes.sinal);
        t.Montantes[0].int64 = ComSinal(t.Montantes[0].int64, opcoes.sinal);
        t.Montantes[1].int64 = ComSinal(t.Montantes[1].int64, opcoes.sinal);
        for (std::size_t i = 0; i < std::size(t.Valores); ++i)
            t.Valores[i].int64 = ComSinal(t.Valores[i].int64, opcoes.sinal);

        // A listing by account prints only transactions in which the listed account is one of the
        // two sides.
        if (opcoes.conta != Conta::Nenhuma && opcoes.idListado != primeira && opcoes.idListado != segunda)
            return true;

        const std::string complemento(Texto(t.Complemento, kComplementoHistorico));
        if (t.Historico != 0) {
            RegHistorico historico{};
            const HRESULT hr = s.historicos->LeHistorico(t.Historico, &historico);
            hrUltimo = hr;
            if (hr != S_OK && opcoes.historicoEncerra) {
                // Ends the walk and hands the failure to the caller, so the asset's later
                // transactions are not printed.
                resultado.hr = hr;
                return false;
            }
            Trace(complemento.c_str(), __FILE__, __LINE__);
            const std::string modelo(Texto(historico.Texto));
            char expandido[255]{};
            ExpandeTextoRelatorio(modelo.c_str(), complemento.c_str(), expandido);
            memorias.SetTexto(&AreaTrabalho::W15, expandido);
            const std::string codigo(Texto(historico.TextoCurto));
            memorias.SetTexto(&AreaTrabalho::W13, codigo.c_str());
            RegEmpresa empresa{};
            hrUltimo = s.filial->LeEmpresa(t.FilialOrigem, &empresa, 1);
            t.FilialOrigem = empresa.CodigoFilial;
            // Emptied again so that the destination does not inherit the origin's branch code.
            empresa = {};
            hrUltimo = s.filial->LeEmpresa(t.FilialDestino, &empresa, 1);
            t.FilialDestino = empresa.CodigoFilial;
        } else {
            Trace(complemento.c_str(), __FILE__, __LINE__);
            memorias.SetTexto(&AreaTrabalho::W15, complemento.c_str());
        }
        // Handed over last, once the amounts are signed and the branch fields replaced in this
        // working copy.
        memorias.SetTransacao(&t);
        impressao.ImprimeFaixa(3, true, false, false, 0);
        // A transaction without a history sets W15 but not W13, so without this it would print the
        // short text of an earlier transaction.
        memorias.SetTexto(&AreaTrabalho::W13, "");
        memorias.SetTexto(&AreaTrabalho::W15, "");
        if (opcoes.zeraRegistro)
            t = {};
        return true;
    });
    return resultado;
}

GruposListagem MarcaGrupos(const DEF_CONTEXTO_RELATORIO& contexto)
{
    using gruposvariaveis::Grupo;
    // Pairs each variable group with the flag it sets. The asset group is absent because its flag
    // does not depend on a group code.
    static constexpr std::pair<Grupo, bool GruposListagem::*> kCampos[] = {
        {Grupo::ContaGerencial, &GruposListagem::gerencial}, {Grupo::Registro494, &GruposListagem::registro494},
        {Grupo::Fornecedor, &GruposListagem::fornecedor}, {Grupo::Especie, &GruposListagem::especie},
        {Grupo::Planta, &GruposListagem::planta}, {Grupo::Local, &GruposListagem::local},
        {Grupo::Localizacao, &GruposListagem::localizacao},
    };
    const gruposvariaveis::Grupos grupos = gruposvariaveis::GruposDoLayout(contexto);
    GruposListagem g;
    g.bem = grupos.ComItens();
    gruposvariaveis::Copia(grupos, g, kCampos);
    return g;
}


}   // namespace listagem
