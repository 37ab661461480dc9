/*
 * Loads a company's asset calculations and movements from their servers and turns the figures of a
 * month into printed summary bands and a record of totals. The loaded lists are sorted by account,
 * then by month or day, under one ChaveConta; the searches rely on that order and the position
 * indexes on the places in it, so a list must not be reordered later and the same key must be
 * passed throughout. Index values are read from the index currently selected, so the selection
 * comes before the reads. ImprimeResumo also changes the Resumo it prints, which affects totals
 * taken from it afterwards.
 */
#include "ZTCPGeradorS/reports/RazaoComum.h"

#include "framework/DiaMesAno.h"
#include "framework/MoedaCircular.h"
#include "idl/suite/IServidorPropriedades.h"
#include "platform/com/CreateServer.h"
#include "platform/win/Bstr.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace razao {

namespace {

// The labels of the totals record, in slot order; the second and the fourth take the
// transfer suffixes.
constexpr const char* kRotulosTotais[11] = {
    "Entrada de Bens",
    "Entrada por Transferência",
    "Transf. Deprec. (Entrada)",
    "Saída por Transferência",
    "Transf. Deprec. (Saída)",
    "Correção Monetária",
    "Deprec. do Período",
    "Baixa de Bens",
    "Baixa Depreciação",
    "C.M. Depreciação Acumulada",
    "C.M. Depreciação do mês",
};

// One label can take both suffixes, the account's before the branch's, when its line carries both
// marks.
constexpr const char kSufixoConta[] = " /de Conta ";
constexpr const char kSufixoFilial[] = " /de Filial ";

// The summary bands.
constexpr std::int32_t kFaixaSaldo = 2;
// Band 3 is printed once for each movement line; the other bands print at most once in a summary.
constexpr std::int32_t kFaixaLinha = 3;
constexpr std::int32_t kFaixaBaixaDepreciacao = 4;
constexpr std::int32_t kFaixaCorrecao = 5;
constexpr std::int32_t kFaixaCorrigido = 6;
constexpr std::int32_t kFaixaDeprecEntrada = 7;
constexpr std::int32_t kFaixaDeprecSaida = 8;
constexpr std::int32_t kFaixaDeprecAcumulada = 9;
constexpr std::int32_t kFaixaDeprecMes = 10;
constexpr std::int32_t kFaixaCMAcumulada = 11;
constexpr std::int32_t kFaixaCMMes = 12;
constexpr std::int32_t kFaixaLiquido = 13;

// The printed lists of band 3, in their order, with their labels; the transfer lists take
// the suffixes.
struct ListaImpressa {
    // This picks the slot in Listas, so the printing order is that of the table below and not that
    // of the enum.
    Lista lista;
    const char* rotulo;
    bool transferencia;
};
constexpr ListaImpressa kListasImpressas[] = {
    {kEntrada, "Entrada de Bens", false},
    {kEntradaTransf, "Entrada por Transferência", true},
    {kSaidaTransf, "Saída por Transferência", true},
    {kBaixaParcial, "Baixa Parcial", false},
    {kVendaParcial, "Venda Parcial", false},
    {kBaixaTotal, "Baixa Total", false},
    {kVendaTotal, "Venda Total", false},
};

// The opening index of 30/09/1994 and the override day of 31/12/1995.
constexpr WORD kDiaReal = 53600;
// ValorIndice compares with a strict greater-than: day 54057 still reads the index, and day 54058
// is the first to take kIndiceFixo, provided forcaIndice is 0.
constexpr WORD kDiaFixo = 54057;
// January 1989, whose opening and closing index is 1.
constexpr WORD kMesCruzadoNovo = 1693;
// This is 1.0000 in the ten-thousandths that a CY counts. The extra 1 that some forms add to a
// balance is therefore 0.0001.
constexpr std::int64_t kUm = 10000;
// The transfers' depreciation flag of the company's properties.
constexpr DWORD kDeprecTransfBruta = 0x10;

// A text copied into a fixed field, cut to it, without the terminator when it fills it.
template <std::size_t N>
void Copia(char (&campo)[N], const std::string& texto)
{
    // The zero fill comes first so that a text shorter than the field leaves no old bytes behind
    // it. The cut counts bytes, not letters.
    std::memset(campo, 0, N);
    std::memcpy(campo, texto.data(), std::min(N, texto.size()));
}

// strcasecmp folds case by the current locale; in the C locale it folds only ASCII letters, so an
// accented capital and its small letter compare as different.
int ComparaSemCaixa(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str());
}

// One band with the line record: given to the variables, printed, cleared.
void ImprimeLinha(CImpressao& impressao, CMemorias* memorias, Registro80& linha, std::int32_t faixa)
{
    // The variables get the address of the record, so it must be complete before this call and is
    // cleared only after the band is printed. Without memorias the band is printed all the same.
    if (memorias)
        memorias->SetRegistro80(&linha);
    impressao.ImprimeFaixa(faixa, true, false, false, 0);
    linha = Registro80{};
}

// Data is left as it stands: the dated bands set it themselves, and for the others it is still
// zero from the last clearing.
void Preenche(Registro80& linha, const std::string& rotulo, std::int64_t v1, std::int64_t v2, std::int64_t v3)
{
    Copia(linha.Rotulo, rotulo);
    linha.Valores[0] = Moeda(v1);
    linha.Valores[1] = Moeda(v2);
    linha.Valores[2] = Moeda(v3);
}

}   // namespace

// ---- Amounts ----------------------------------------------------------------------------

Vetor& Vetor::operator+=(const Vetor& v)
{
    // Amounts go through moeda instead of the plain operators, where a signed overflow would be
    // undefined behaviour.
    A = moeda::Soma(A, v.A);
    D = moeda::Soma(D, v.D);
    for (std::size_t i = 0; i < M.size(); ++i)
        M[i] = moeda::Soma(M[i], v.M[i]);
    return *this;
}

// Lets an amount be taken away by adding its opposite with +=.
Vetor Vetor::operator-() const
{
    Vetor v;
    v.A = moeda::Oposto(A);
    v.D = moeda::Oposto(D);
    for (std::size_t i = 0; i < M.size(); ++i)
        v.M[i] = moeda::Oposto(M[i]);
    return v;
}

// The caller chooses the source of A: Em460 takes Valores[12], anything else Montantes[0]. D is
// Montantes[1] in both cases, and M copies the leading slots of Valores under the same indices.
Vetor VetorDe(const RegTransacao& t, MontanteA a)
{
    Vetor v;
    v.A = a == MontanteA::Em460 ? t.Valores[12].int64 : t.Montantes[0].int64;
    v.D = t.Montantes[1].int64;
    for (std::size_t i = 0; i < v.M.size(); ++i)
        v.M[i] = t.Valores[i].int64;
    return v;
}

// The number in a cell's name is 58 plus 8 times its index in Valores: C114 is Valores[7], since
// 58 + 56 = 114. Indices 5 and 6 are not taken, which is why the names jump from C90 to C114.
Celulas::Celulas(const RegCalculoMensal& c)
    : C58(c.Valores[0].int64), C66(c.Valores[1].int64), C74(c.Valores[2].int64), C82(c.Valores[3].int64),
      C90(c.Valores[4].int64), C114(c.Valores[7].int64), C122(c.Valores[8].int64), C130(c.Valores[9].int64),
      C138(c.Valores[10].int64), C146(c.Valores[11].int64), C154(c.Valores[12].int64), C162(c.Valores[13].int64)
{
}

// Each of the three values is the sum of two M slots: 5 with 7, 6 with 8, and 10 with 11. The
// order matches the triples of Resumo, so the results can be combined slot by slot.
Tripla Depreciacoes(const Vetor& v)
{
    return {moeda::Soma(v.M[5], v.M[7]), moeda::Soma(v.M[6], v.M[8]), moeda::Soma(v.M[10], v.M[11])};
}

Tripla SomaTriplas(const Tripla& a, const Tripla& b)
{
    return {moeda::Soma(a[0], b[0]), moeda::Soma(a[1], b[1]), moeda::Soma(a[2], b[2])};
}

Tripla Diferenca(const Tripla& a, const Tripla& b)
{
    return {moeda::Subtrai(a[0], b[0]), moeda::Subtrai(a[1], b[1]), moeda::Subtrai(a[2], b[2])};
}

// Takes the written-off depreciation bd out of the calculation's cells and adds back the part
// found in p. With C114 = 1000, bd[0] = 300 and a first partial of 50, the first value is 1000 -
// 300 + 50 = 750.
Tripla DepreciacaoAcumulada(const Celulas& c, const Tripla& bd, const Vetor& p)
{
    const Tripla parciais = Depreciacoes(p);
    return {moeda::Soma(moeda::Subtrai(c.C114, bd[0]), parciais[0]), moeda::Soma(moeda::Subtrai(c.C122, bd[1]), parciais[1]),
            moeda::Soma(moeda::Subtrai(c.C154, bd[2]), parciais[2])};
}

// ---- Movement lists ---------------------------------------------------------------------

WORD MesDe(WORD dia)
{
    return DiaParaCompetencia(&dia);
}


// Keeps one line per day in a list. The first call for a day appends its line and later ones add
// to it: day 100 with 500 and then with 250 leaves a single line of 750. Lines stay in the order
// in which their days first came, so a caller that wants them by date must feed them by date.
void AcumulaLinha(std::vector<LinhaMovimento>& lista, WORD dia, std::int64_t v1, std::int64_t v2, std::int64_t v3,
                  char marca1, char marca2)
{
    const auto mesmoDia = std::find_if(lista.begin(), lista.end(), [dia](const LinhaMovimento& l) { return l.Dia == dia; });
    if (mesmoDia == lista.end()) {
        lista.push_back({dia, {v1, v2, v3}, {marca1, marca2}});
        return;
    }
    mesmoDia->Valores[0] = moeda::Soma(mesmoDia->Valores[0], v1);
    mesmoDia->Valores[1] = moeda::Soma(mesmoDia->Valores[1], v2);
    mesmoDia->Valores[2] = moeda::Soma(mesmoDia->Valores[2], v3);
    // A mark can be raised but not lowered: an unmarked movement leaves it as it is. Two transfers
    // of the same day, one marked in each place, give a line with both marks.
    if (marca1 == 's')
        mesmoDia->Marcas[0] = 's';
    if (marca2 == 's')
        mesmoDia->Marcas[1] = 's';
}

bool TemLinhas(const Listas& listas)
{
    return std::any_of(listas.begin(), listas.end(), [](const auto& l) { return !l.empty(); });
}

// ---- Totals -----------------------------------------------------------------------------

void Totais::Soma(const Incrementos& incrementos)
{
    // Totals and increments are matched by slot alone, so the order in IncrementosDoMes decides
    // what each total means.
    for (std::size_t i = 0; i < kNumeroTotais; ++i)
        Valores[i] = moeda::Soma(Valores[i], incrementos[i]);
}

// The slots are not the label numbers throughout. Up to 6 they agree, but r.DM[1] takes slot 7, so
// "Baixa Depreciação" is label 8 while r.BD[0] is slot 9. From slot 12 on come the values of the
// third column: e[3], the M[9] amounts and the third elements of DE, DS, DM and BD. Called after
// ImprimeResumo, it sees the r.CDA that the printing may have set to zero.
Incrementos IncrementosDoMes(const Resumo& r, const std::array<std::int64_t, 4>& e, std::int64_t entrouA,
                             std::int64_t saiuA, const Vetor& entrou, const Vetor& saiu, const Vetor& s)
{
    return {e[0], entrouA, r.DE[0],     saiuA,      r.DS[0],  r.CM,    r.DM[0], r.DM[1], s.A,    r.BD[0],
            r.CDA, r.CDM, e[3], entrou.M[9], r.DE[2], saiu.M[9], r.DS[2], r.DM[2], s.M[9], r.BD[2]};
}

// Builds the record from zero, so label bytes not written stay zero. Only the labels at indices 1
// and 3 can grow, by the marks gathered over the totals and not by those of a single line.
Registro720 RegistroTotais(const Totais& totais, bool sufixos)
{
    Registro720 registro{};
    for (std::size_t i = 0; i < 11; ++i) {
        std::string rotulo = kRotulosTotais[i];
        if (sufixos && (i == 1 || i == 3)) {
            if (totais.Marcas[0] == 's')
                rotulo += kSufixoConta;
            if (totais.Marcas[1] == 's')
                rotulo += kSufixoFilial;
        }
        Copia(registro.Rotulos[i], rotulo);
    }
    for (std::size_t i = 0; i < kNumeroTotais; ++i)
        registro.Totais[i] = Moeda(totais.Valores[i]);
    // The size is that of the record's field, so totais.Marcas must hold at least as many bytes.
    std::memcpy(registro.Marcas, totais.Marcas.data(), sizeof registro.Marcas);
    return registro;
}

// ---- Bands 2 to 13 ----------------------------------------------------------------------

void ImprimeResumo(CImpressao& impressao, CMemorias* memorias, WORD mes, Resumo& r, const Listas& listas,
                   const Registro32& indices, const FormaFaixas& forma)
{
    Registro80 linha{};
    char texto[16]{};

    // Band 2: the opening balance, dated with the month.
    if (memorias)
        memorias->SetRegistro32(&indices);
    // The copy takes exactly the width of the field, without a terminator of its own; texto must
    // stay at least as wide as linha.Data.
    TextoMa(&mes, texto);
    std::memcpy(linha.Data, texto, sizeof linha.Data);
    // The extra unit goes only into the printed copy: with r.SA[0] = 1000000 the line gets
    // 1000001, that is 100.0001, and r.SA[0] is unchanged by it.
    Preenche(linha, "Saldo do Mês Anterior", moeda::Soma(r.SA[0], forma.saldoMaisUm ? 1 : 0), r.SA[1], r.SA[2]);
    if (memorias)
        memorias->SetRegistro80(&linha);
    // Here r.SA[0] itself is raised, and the caller sees it. The line was filled before, so its
    // value does not move, but the accumulator must be set before the band is printed below.
    if (forma.saldoNoAcumulador) {
        r.SA[0] = moeda::Soma(r.SA[0], 1);
        if (memorias && memorias->Acumulador10001())
            memorias->Acumulador10001()[0] = EmDouble(r.SA[0]);
    }
    impressao.ImprimeFaixa(kFaixaSaldo, true, false, false, 0);
    linha = Registro80{};

    // Band 3: the lines of each list, dated with their day.
    for (const ListaImpressa& impressa : kListasImpressas) {
        // Lines are printed in the order the list holds them; nothing is sorted here. An empty
        // list prints nothing.
        for (const LinhaMovimento& l : listas[impressa.lista]) {
            TextoDmaValor(l.Dia, texto);
            std::memcpy(linha.Data, texto, sizeof linha.Data);
            std::string rotulo = impressa.rotulo;
            if (forma.sufixos && impressa.transferencia) {
                if (l.Marcas[0] == 's')
                    rotulo += kSufixoConta;
                if (l.Marcas[1] == 's')
                    rotulo += kSufixoFilial;
            }
            Preenche(linha, rotulo, l.Valores[0], l.Valores[1], l.Valores[2]);
            ImprimeLinha(impressao, memorias, linha, kFaixaLinha);
        }
    }

    // Only the first value decides whether the line appears: with BD[0] = 0 the band is skipped
    // even when the other two are not zero. The same test guards the transfer and the accumulated
    // depreciation bands.
    if (r.BD[0] != 0) {
        Preenche(linha, "Baixa Depreciação", r.BD[0], r.BD[1], r.BD[2]);
        ImprimeLinha(impressao, memorias, linha, kFaixaBaixaDepreciacao);
    }
    if (r.CM != 0) {
        Preenche(linha, "Correção Monetária", r.CM, 0, 0);
        ImprimeLinha(impressao, memorias, linha, kFaixaCorrecao);
    }
    using Corrigido = FormaFaixas::Corrigido;
    Tripla corrigido = r.VC;
    // SempreMaisUm prints the line even for zero and adds one unit. NaoZero prints a value other
    // than zero as it is; the remaining choice prints it with one unit more. The addition is made
    // on the copy, so r.VC is kept, while the net value below uses the copy.
    if (forma.corrigido == Corrigido::SempreMaisUm || r.VC[0] != 0) {
        const std::int64_t mais = forma.corrigido == Corrigido::NaoZero ? 0 : 1;
        corrigido[0] = moeda::Soma(r.VC[0], mais);
        Preenche(linha, "Valor Corrigido", corrigido[0], r.VC[1], r.VC[2]);
        ImprimeLinha(impressao, memorias, linha, kFaixaCorrigido);
    }
    if (r.DE[0] != 0) {
        Preenche(linha, "Depreciação Entrada Transf", r.DE[0], r.DE[1], r.DE[2]);
        ImprimeLinha(impressao, memorias, linha, kFaixaDeprecEntrada);
    }
    if (r.DS[0] != 0) {
        Preenche(linha, "Depreciação Saída Transf", r.DS[0], r.DS[1], r.DS[2]);
        ImprimeLinha(impressao, memorias, linha, kFaixaDeprecSaida);
    }
    if (r.DA[0] != 0) {
        Preenche(linha, "Depreciação Acumulada", r.DA[0], r.DA[1], r.DA[2]);
        ImprimeLinha(impressao, memorias, linha, kFaixaDeprecAcumulada);
    }
    // With depreciacaoTerceiro set, a month with value only in the third column still gets its
    // line.
    if (r.DM[0] != 0 || (forma.depreciacaoTerceiro && r.DM[2] != 0)) {
        Preenche(linha, "Depreciação do Mês", r.DM[0], r.DM[1], r.DM[2]);
        ImprimeLinha(impressao, memorias, linha, kFaixaDeprecMes);
    }
    // Without a correction in the month its share on the accumulated depreciation is dropped from
    // r itself and not just from the print, so totals taken later add zero for it.
    if (r.CM == 0)
        r.CDA = 0;
    if (r.CM != 0 && r.CDA != 0) {
        Preenche(linha, "C.M. da Depreciação Acumulada", r.CDA, 0, 0);
        ImprimeLinha(impressao, memorias, linha, kFaixaCMAcumulada);
    }
    if (r.CDM != 0) {
        Preenche(linha, "C.M. da Depr do Mês", r.CDM, 0, 0);
        ImprimeLinha(impressao, memorias, linha, kFaixaCMMes);
    }
    // The net value as a reader makes it of the lines above: the corrected value as printed
    // less the accumulated depreciation as printed, each rounded to the cent on its own.
    for (std::size_t k = 0; k < r.VL.size(); ++k)
        r.VL[k] = moeda::DiferencaImpressa(corrigido[k], r.DA[k]);
    // This band is printed in every summary, even with zeros. Rounding each side first changes the
    // result: 100.0049 less 50.0051 gives 100.00 - 50.01 = 49.99, while the exact difference,
    // 49.9998, would print as 50.00.
    Preenche(linha, "Valor Líquido", r.VL[0], r.VL[1], r.VL[2]);
    ImprimeLinha(impressao, memorias, linha, kFaixaLiquido);
}

// ---- Index values -------------------------------------------------------------------------

std::int64_t ValorIndice(IIndicesMoeda* indices, WORD dia, WORD forcaIndice, std::int64_t inicial)
{
    // The fixed value is decided before the server is looked at, so it applies even when indices
    // is null. A forcaIndice other than 0 turns it off and lets the later days be read.
    if (forcaIndice == 0 && dia > kDiaFixo)
        return kIndiceFixo;
    if (!indices)
        return inicial;
    WORD primeiro = 0;
    indices->PrimeiroDia(&primeiro);
    DWORD encontrado = 0;
    // Positions count from 1 at the first day of the index: with a first day of 100, day 103 is
    // position 4. The subtraction is done in LONG, so a day before the first gives zero or less
    // instead of wrapping to a large number.
    indices->Posiciona(static_cast<LONG>(dia) - static_cast<LONG>(primeiro) + 1, &encontrado);
    CY valor{};
    // Loaded beforehand so that inicial is the answer if LeValor leaves the value untouched.
    valor.int64 = inicial;
    indices->LeValor(&valor);
    return valor.int64;
}

// Builds the month's opening and closing so that they chain. Up to kDiaReal a month opens with the
// index of the day before it and closes with that of its last day; afterwards it opens with its
// own first day and closes with the day after its last.
Registro32 IndicesDoMes(IIndicesMoeda* indices, WORD mes, WORD forcaIndice, std::int64_t inicial)
{
    const WORD primeiro = MaParaDma(1, mes);
    const WORD ultimo = MaParaDma(31, mes);
    Registro32 r{};
    RegIndiceMes periodo{};
    if (indices)
        indices->LeIndicePeriodo(primeiro, ultimo, &periodo);
    r.IndiceMes = periodo.Indice;
    r.Quarto = periodo.Dias;
    // The two tests differ on purpose of the boundary: a month ending on 53600 closes with day
    // 53601, and a month starting on 53601 opens with that same day, so both use one value.
    if (primeiro > kDiaReal)
        r.Abertura = Moeda(ValorIndice(indices, primeiro, forcaIndice, inicial));
    else if (mes == kMesCruzadoNovo)
        r.Abertura = Moeda(kUm);
    else
        r.Abertura = Moeda(ValorIndice(indices, static_cast<WORD>(primeiro - 1), forcaIndice, inicial));
    if (ultimo >= kDiaReal)
        r.Fechamento = Moeda(ValorIndice(indices, static_cast<WORD>(ultimo + 1), forcaIndice, inicial));
    else if (mes == kMesCruzadoNovo)
        r.Fechamento = Moeda(kUm);
    else
        r.Fechamento = Moeda(ValorIndice(indices, ultimo, forcaIndice, inicial));
    // A negative period index is replaced by the closing one, so this must come after the closing
    // is set. Zero is kept.
    if (r.IndiceMes.int64 < 0)
        r.IndiceMes = r.Fechamento;
    return r;
}

// Reads a month once and then answers from the map. The key holds only the month and forcaIndice,
// not the index server or its selection, so one object serves one selected index.
const Registro32& IndicesPorMes::Le(IIndicesMoeda* indices, WORD mes, WORD forcaIndice)
{
    const auto chave = std::pair{mes, forcaIndice};
    if (const auto achado = lidos_.find(chave); achado != lidos_.end())
        return achado->second;
    return lidos_.emplace(chave, IndicesDoMes(indices, mes, forcaIndice, inicial_)).first->second;
}

// Reads the company's properties and selects the index they name. If the properties server cannot
// be created, p and bruta keep what the caller had in them; after that point both are overwritten,
// even when indices is null.
void SelecionaIndice(IIndicesMoeda* indices, const std::string& empresa, WORD usuario, LONG secao,
                     RegPropriedades& p, std::int32_t& bruta)
{
    qk::com::ComPtr<IServidorPropriedades> propriedades;
    if (FAILED(qk::com::CreateServer(CLSID_ServidorPropriedades, propriedades)))
        return;
    propriedades->Abre(qk::Bstr(std::string_view(empresa)), usuario, secao);
    p = RegPropriedades{};
    propriedades->LePropriedades(&p);
    bruta = (p.Atributos & kDeprecTransfBruta) ? 1 : 0;
    propriedades.Release();

    // The name may fill its field without a terminator, so its length is limited to the field.
    const std::string nome(p.NomeIndiceUfir, strnlen(p.NomeIndiceUfir, sizeof p.NomeIndiceUfir));
    DWORD encontrado = 0;
    if (!indices)
        return;
    // The name is selected only if it exists; otherwise the index selected before stays in use.
    indices->ExisteIndice(qk::Bstr(std::string_view(nome)), &encontrado);
    if (encontrado)
        indices->SelecionaIndice(qk::Bstr(std::string_view(nome)));
}

// ---- Selection ------------------------------------------------------------------------------

std::array<LONG, 6> TiposValor(const DCP_REL_PARAMETROS& p)
{
    // The order here is the numbering of the bases that BaseEntrada and BaseMovimento index, so it
    // must not change alone.
    return {p.valori ? 1 : 0, p.adicao ? 1 : 0, p.lautec ? 1 : 0, p.decret ? 1 : 0, p.coresp ? 1 : 0, p.vlrsoc ? 1 : 0};
}

// A base beyond the six is refused before the array is touched.
bool BaseEntrada(const std::array<LONG, 6>& tipos, unsigned base)
{
    return base < tipos.size() && tipos[base] != 0;
}

// Having all six types on matters only for a base outside them: base 7 is then accepted here,
// though BaseEntrada refuses it. For bases 0 to 5 both give the same answer.
bool BaseMovimento(const std::array<LONG, 6>& tipos, unsigned base)
{
    return std::all_of(tipos.begin(), tipos.end(), [](LONG t) { return t != 0; }) || BaseEntrada(tipos, base);
}

void Filiais::Limpa()
{
    marcadas_.reset();
    numeros_.clear();
}

// The bitset finds repeats and the vector keeps the order of arrival: 5, 2 and 5 again leave 5, 2.
// Numbers from kMaximo on are ignored without notice. The two members must change together, as in
// Limpa.
void Filiais::Inclui(WORD filial)
{
    if (filial >= kMaximo || marcadas_.test(filial))
        return;
    marcadas_.set(filial);
    numeros_.push_back(filial);
}

// Goes by the flags alone and not by the branches included in this object; the result is in
// ascending order, and empty if primeira is kMaximo or more.
std::vector<WORD> Filiais::Visiveis(const DEF_FILIAIS_ATIVAS& flags, WORD primeira)
{
    std::vector<WORD> visiveis;
    for (std::size_t b = primeira; b < kMaximo; ++b)
        if (flags.FiliaisAtivas[b])
            visiveis.push_back(static_cast<WORD>(b));
    return visiveis;
}

// ---- Loading ------------------------------------------------------------------------------

void OrdenaContas(std::span<DCP_REL_REGISTRO_CONTA> contas)
{
    // The sort is stable, so accounts whose classifications differ only in case keep the order
    // they came in.
    std::stable_sort(contas.begin(), contas.end(), [](const DCP_REL_REGISTRO_CONTA& a, const DCP_REL_REGISTRO_CONTA& b) {
        return ComparaSemCaixa(TextoCampo(a.Classificacao), TextoCampo(b.Classificacao)) < 0;
    });
}

namespace {

DWORD ContaDoCalculo(const RegCalculoMensal& c, ChaveConta chave)
{
    return chave == ChaveConta::Gerencial ? DWORD{c.ContaGerencial} : DWORD{c.ContaPatrimonial};
}

// The month number of a day number.
WORD MesDoDia(WORD dia)
{
    // The parameter is a copy, so the address handed on is that of a local and not that of a field
    // inside a record.
    return DiaParaCompetencia(&dia);
}

// At most this many records of a kind are taken from a server's count: a count beyond any
// company's data (a server's garbage) must not make the run allocate without bound.
constexpr DWORD kMaximoRegistros = 8'000'000;

// A list by the key's account and the day, equal ones in their order. The records are large
// (320 and 526 bytes): their keys are sorted with their positions, which keep equal keys in
// order, and the records are then put in place along the cycles of that order, each moved
// once, without a second list.
template <class Registro>
void Ordena(std::vector<Registro>& lista, ChaveConta chave)
{
    struct Posicao {
        DWORD conta;
        WORD dia;
        std::uint32_t posicao;
    };
    // A 32-bit position is enough because the loaders take at most kMaximoRegistros records.
    std::vector<Posicao> posicoes(lista.size());
    for (std::size_t i = 0; i < lista.size(); ++i)
        posicoes[i] = {ContaDe(lista[i], chave), WORD{lista[i].Data}, static_cast<std::uint32_t>(i)};
    // std::sort is not stable by itself; the position as the last criterion makes the order
    // complete.
    std::sort(posicoes.begin(), posicoes.end(), [](const Posicao& a, const Posicao& b) {
        if (a.conta != b.conta)
            return a.conta < b.conta;
        if (a.dia != b.dia)
            return a.dia < b.dia;
        return a.posicao < b.posicao;
    });
    // Place k takes the record from place posicoes[k].posicao; a place done points to itself.
    for (std::size_t inicio = 0; inicio < posicoes.size(); ++inicio) {
        if (posicoes[inicio].posicao == inicio)
            continue;
        // The first record of a cycle is set aside, since its place is overwritten first. For C,
        // A, B the sorted positions are 1, 2, 0: place 0 takes A, place 1 takes B, and the
        // position equal to inicio ends the walk, where place 2 receives the saved C.
        const Registro primeiro = lista[inicio];
        std::size_t k = inicio;
        while (posicoes[k].posicao != inicio) {
            const std::size_t de = posicoes[k].posicao;
            lista[k] = lista[de];
            // Marking the place as done keeps the outer loop from walking the same cycle again.
            posicoes[k].posicao = static_cast<std::uint32_t>(k);
            k = de;
        }
        lista[k] = primeiro;
        posicoes[k].posicao = static_cast<std::uint32_t>(k);
    }
}

// Sizes the list to the limited count and passes that same count to le, so the reader is never
// offered more room than there is. With a count of zero le is not called.
template <class Le>
std::vector<RegTransacao> LeLista(DWORD quantidade, Le&& le)
{
    std::vector<RegTransacao> lista(std::min(quantidade, kMaximoRegistros));
    if (!lista.empty())
        le(static_cast<DWORD>(lista.size()), lista.data());
    return lista;
}

}   // namespace

DWORD ContaDe(const RegEntradaBem& e, ChaveConta chave)
{
    return chave == ChaveConta::Gerencial ? DWORD{e.ContaGerencial} : DWORD{e.ContaPatrimonial};
}

DWORD ContaDe(const RegTransacao& t, ChaveConta chave)
{
    return chave == ChaveConta::Gerencial ? DWORD{t.ContaGerencialOrigem} : DWORD{t.ContaPatrimonialOrigem};
}

DWORD DestinoDe(const RegTransacao& t, ChaveConta chave)
{
    return chave == ChaveConta::Gerencial ? DWORD{t.ContaGerencialDestino} : DWORD{t.ContaPatrimonialDestino};
}

// Scans the whole list and returns positions in ascending order. A transfer counts for its origin
// and its destination, but only once when both are the same account.
std::vector<std::uint32_t> TransferenciasDoMes(const std::vector<RegTransacao>& lista, DWORD conta, WORD mes,
                                               ChaveConta chave)
{
    std::vector<std::uint32_t> posicoes;
    for (std::size_t i = 0; i < lista.size(); ++i) {
        const RegTransacao& t = lista[i];
        if ((ContaDe(t, chave) == conta || DestinoDe(t, chave) == conta) && MesDoDia(t.Data) == mes)
            posicoes.push_back(static_cast<std::uint32_t>(i));
    }
    return posicoes;
}

// Prepares the answers of TransferenciasDoMes for every account and month at once, as two parallel
// arrays sorted by key. The positions refer to the list as it stands now: build it after the list
// is sorted, and again if the list changes.
TransferenciasPorConta::TransferenciasPorConta(const std::vector<RegTransacao>& lista, ChaveConta chave)
{
    struct Item {
        std::uint64_t chave;
        std::uint32_t posicao;
    };
    // Account above, month in the low 16 bits: account 5 and month 1693 give 5 * 65536 + 1693 =
    // 329373. Da must build the key in the same way.
    const auto chaveDe = [](DWORD conta, WORD mes) { return (std::uint64_t{conta} << 16) | mes; };
    std::vector<Item> itens;
    // Two entries per transfer is the most there can be, one for each side.
    itens.reserve(2 * lista.size());
    for (std::size_t i = 0; i < lista.size(); ++i) {
        const RegTransacao& t = lista[i];
        const WORD mes = MesDoDia(t.Data);
        const DWORD origem = ContaDe(t, chave);
        const DWORD destino = DestinoDe(t, chave);
        const auto posicao = static_cast<std::uint32_t>(i);
        itens.push_back({chaveDe(origem, mes), posicao});
        // Without this test a transfer within one account would be returned twice for it.
        if (destino != origem)
            itens.push_back({chaveDe(destino, mes), posicao});
    }
    std::sort(itens.begin(), itens.end(), [](const Item& a, const Item& b) {
        return a.chave != b.chave ? a.chave < b.chave : a.posicao < b.posicao;
    });
    chaves_.reserve(itens.size());
    posicoes_.reserve(itens.size());
    for (const Item& item : itens) {
        chaves_.push_back(item.chave);
        posicoes_.push_back(item.posicao);
    }
}

// The equal keys lie together, so the answer is one stretch of posicoes_, empty if there is none.
// The span points into this object and must not outlive it.
std::span<const std::uint32_t> TransferenciasPorConta::Da(DWORD conta, WORD mes) const
{
    const std::uint64_t chave = (std::uint64_t{conta} << 16) | mes;
    const auto [inicio, fim] = std::equal_range(chaves_.begin(), chaves_.end(), chave);
    return std::span(posicoes_).subspan(static_cast<std::size_t>(inicio - chaves_.begin()),
                                        static_cast<std::size_t>(fim - inicio));
}

// With bits at 0 every record enters; otherwise a record enters if it has at least one of the
// bits, not necessarily all. As above, the positions hold only while the list keeps its order.
PosicoesPorBem::PosicoesPorBem(const std::vector<RegTransacao>& lista, DWORD bits)
{
    // The asset above and the position below in one number: sorted as numbers, they come
    // out by asset and, for an asset, by position.
    std::vector<std::uint64_t> itens;
    itens.reserve(bits == 0 ? lista.size() : 0);
    for (std::size_t i = 0; i < lista.size(); ++i)
        if (bits == 0 || (DWORD{lista[i].Atributos} & bits) != 0)
            itens.push_back((std::uint64_t{DWORD{lista[i].IdBem}} << 32) | static_cast<std::uint32_t>(i));
    std::sort(itens.begin(), itens.end());
    bens_.resize(itens.size());
    posicoes_.resize(itens.size());
    for (std::size_t i = 0; i < itens.size(); ++i) {
        // Splits the number again: asset 7 at position 3 was stored as 7 * 2^32 + 3, so the upper
        // half gives 7 and the cast to 32 bits keeps the 3.
        bens_[i] = static_cast<DWORD>(itens[i] >> 32);
        posicoes_[i] = static_cast<std::uint32_t>(itens[i]);
    }
}

std::span<const std::uint32_t> PosicoesPorBem::Do(DWORD idBem) const
{
    const auto [inicio, fim] = std::equal_range(bens_.begin(), bens_.end(), idBem);
    return std::span(posicoes_).subspan(static_cast<std::size_t>(inicio - bens_.begin()),
                                        static_cast<std::size_t>(fim - inicio));
}

// Joins each asset account with the plan account it refers to. A missing server gives an empty
// list, and once the reading is opened each way out closes it. The accounts come in the order of
// the ids; sorting by classification is left to OrdenaContas.
std::vector<DCP_REL_REGISTRO_CONTA> ContasDoPlano(IPlanoPatrimonial* patrimonial, IPlanoQK* plano)
{
    std::vector<DCP_REL_REGISTRO_CONTA> contas;
    if (!patrimonial || !plano)
        return contas;
    patrimonial->AbreLeitura();
    DWORD quantidade = 0;
    patrimonial->Quantidade(&quantidade);
    if (quantidade == 0) {
        patrimonial->FechaLeitura();
        return contas;
    }
    // The count is limited before allocating, and the limited size is what is asked of the server.
    std::vector<DWORD> ids(std::min<DWORD>(quantidade, 1'000'000));
    patrimonial->LeIds(static_cast<DWORD>(ids.size()), ids.data());
    contas.resize(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Both records start from zero for each account, so nothing of the previous account can
        // remain in them.
        RegContaPatrimonial conta{};
        patrimonial->LeConta(ids[i], &conta);
        RegContaPlano contabil{};
        plano->LeConta(conta.IdContaContabil, &contabil);
        DCP_REL_REGISTRO_CONTA& r = contas[i];
        CopiaTexto(r.Codigo, contabil.Codigo, 12);
        CopiaTexto(r.Classificacao, contabil.Classificacao, sizeof contabil.Classificacao);
        CopiaTexto(r.Nome, contabil.Descricao, sizeof contabil.Descricao);
        // The asset plan's id is kept here, not the id of the plan account that supplied the
        // texts.
        r.PosicaoCP = ids[i];
        r.taxa = conta.Taxa1;
    }
    patrimonial->FechaLeitura();
    return contas;
}

std::vector<RegCalculoMensal> CarregaCalculos(IArquivoCalculo* arquivo, const std::string& empresa,
                                              FiltroCalculo filtro, const std::vector<DWORD>& contas,
                                              const std::vector<WORD>& filiais, ChaveConta chave)
{
    std::vector<RegCalculoMensal> calculos;
    CarregaCalculos(arquivo, empresa, filtro, contas, filiais, chave, calculos);
    return calculos;
}

// Fills the caller's vector, which is emptied first and can keep its storage from one load to the
// next. With a null arquivo it comes back empty.
void CarregaCalculos(IArquivoCalculo* arquivo, const std::string& empresa, FiltroCalculo filtro,
                     const std::vector<DWORD>& contas, const std::vector<WORD>& filiais, ChaveConta chave,
                     std::vector<RegCalculoMensal>& calculos)
{
    calculos.clear();
    if (!arquivo)
        return;
    WORD situacao = 0;
    arquivo->Abre(&situacao, qk::Bstr(std::string_view(empresa)));
    // The pointer slots mean nothing to the server.
    filtro.PonteiroFiliais = 0;
    // filtro was taken by value, so clearing its slots does not touch the caller's filter. The
    // lists themselves travel as separate arguments.
    filtro.PonteiroLista1 = 0;
    filtro.PonteiroLista2 = 0;
    DWORD quantidade = 0;
    const auto nContas = static_cast<DWORD>(contas.size());
    const auto nFiliais = static_cast<WORD>(filiais.size());
    // The key chooses which search the contas are meant for, and the same key orders the result
    // below.
    if (chave == ChaveConta::Gerencial)
        arquivo->PesquisaGerenciais(filtro, nContas, nFiliais, contas.data(), filiais.data(), &quantidade);
    else
        arquivo->PesquisaContas(filtro, nContas, nFiliais, contas.data(), filiais.data(), &quantidade);
    calculos.resize(std::min(quantidade, kMaximoRegistros));
    if (!calculos.empty())
        arquivo->LeResultado(static_cast<DWORD>(calculos.size()), calculos.data());
    // The result is read before the file is closed, and sorted only afterwards, since sorting
    // needs nothing more from the server.
    arquivo->Fecha(&situacao);
    // By account and then by month, the order that the binary search of BuscaCalculo requires.
    OrdenaRegistros(calculos, [chave](const RegCalculoMensal& a, const RegCalculoMensal& b) {
        const DWORD ca = ContaDoCalculo(a, chave);
        const DWORD cb = ContaDoCalculo(b, chave);
        if (ca != cb)
            return ca < cb;
        return WORD{a.Mes} < WORD{b.Mes};
    });
}

// Returns the position of the first record of the account and month, or -1. The list must be
// sorted under this same chave, as CarregaCalculos leaves it.
int BuscaCalculo(const std::vector<RegCalculoMensal>& calculos, DWORD conta, WORD mes, ChaveConta chave)
{
    const auto antes = [chave](const RegCalculoMensal& c, std::pair<DWORD, WORD> k) {
        const DWORD cc = ContaDoCalculo(c, chave);
        return cc != k.first ? cc < k.first : WORD{c.Mes} < k.second;
    };
    const auto achado = std::lower_bound(calculos.begin(), calculos.end(), std::pair<DWORD, WORD>{conta, mes}, antes);
    // lower_bound gives the first record not below the key, which may belong to another account or
    // month, so both are checked again.
    if (achado == calculos.end() || ContaDoCalculo(*achado, chave) != conta || achado->Mes != mes)
        return -1;
    return static_cast<int>(achado - calculos.begin());
}

// Adds up all the records of one account and month, which the sort has placed side by side. Two
// records with 1000 and 2500 in a slot give 3500; with none the result is nullopt, which differs
// from a record of zeros.
std::optional<RegCalculoMensal> CalculoDoMes(const std::vector<RegCalculoMensal>& calculos, DWORD conta, WORD mes,
                                             ChaveConta chave)
{
    const int primeiro = BuscaCalculo(calculos, conta, mes, chave);
    if (primeiro < 0)
        return std::nullopt;
    // Fields that are not summed below keep what the first record had.
    RegCalculoMensal junto = calculos[static_cast<std::size_t>(primeiro)];
    for (std::size_t i = static_cast<std::size_t>(primeiro) + 1;
         i < calculos.size() && ContaDoCalculo(calculos[i], chave) == conta && calculos[i].Mes == mes; ++i) {
        const RegCalculoMensal& c = calculos[i];
        for (std::size_t k = 0; k < NUM_VALORES_CALCULO; ++k)
            junto.Valores[k].int64 = moeda::Soma(junto.Valores[k].int64, c.Valores[k].int64);
        junto.Campo170 += c.Campo170;
        junto.Campo174 += c.Campo174;
        junto.Campo178 += c.Campo178;
    }
    return junto;
}

void Movimentos::Libera()
{
    // clear() ends the records but keeps the capacity of the vectors. Positions taken from these
    // lists no longer refer to anything afterwards.
    entradas.clear();
    baixas.clear();
    vendas.clear();
    transferencias.clear();
    aglutinacoes.clear();
    desmembramentos.clear();
}

// Loads the movements of the months from primeiro to ultimo, each list sorted by account and day
// under chave. Either server may be null; its lists then stay empty. For transactions the account
// is the origin's, so a transfer's destination has to be found through DestinoDe or
// TransferenciasPorConta.
Movimentos CarregaMovimentos(IBens* bens, ITransacoes* transacoes, WORD primeiro, WORD ultimo, ChaveConta chave)
{
    Movimentos m;
    if (bens) {
        bens->IniciaSelecao();
        const FaixaMeses meses{primeiro, ultimo};
        DWORD quantidade = 0;
        bens->QuantidadeMeses(&meses, &quantidade);
        m.entradas.resize(std::min(quantidade, kMaximoRegistros));
        if (!m.entradas.empty())
            bens->LeValoresMes(static_cast<DWORD>(m.entradas.size()), m.entradas.data());
        Ordena(m.entradas, chave);
    }
    if (transacoes) {
        ContagensPeriodo contagens{};
        // One call gives the counts of all five kinds, and each list is then read with its own
        // count.
        transacoes->QuantidadesPeriodo(&contagens, primeiro, ultimo);
        m.baixas = LeLista(contagens.Baixas, [&](DWORD n, RegTransacao* t) { transacoes->LeBaixas(n, t); });
        m.vendas = LeLista(contagens.Vendas, [&](DWORD n, RegTransacao* t) { transacoes->LeVendas(n, t); });
        m.transferencias =
            LeLista(contagens.Transferencias, [&](DWORD n, RegTransacao* t) { transacoes->LeTransferencias(n, t); });
        m.aglutinacoes =
            LeLista(contagens.Aglutinacoes, [&](DWORD n, RegTransacao* t) { transacoes->LeAglutinacoes(n, t); });
        m.desmembramentos =
            LeLista(contagens.Desmembramentos, [&](DWORD n, RegTransacao* t) { transacoes->LeDesmembramentos(n, t); });
        for (auto* lista : {&m.baixas, &m.vendas, &m.transferencias, &m.aglutinacoes, &m.desmembramentos})
            Ordena(*lista, chave);
    }
    if (bens)
        bens->Fecha();
    return m;
}

}   // namespace razao
