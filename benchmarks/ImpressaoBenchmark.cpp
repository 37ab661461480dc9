// The print engine against a plain formatter of the same lines, side by side: a band of one
// line of 132 columns with eight amounts in the Brazilian form ("1.234.567,89"), printed
// page after page into the report file; the plain formatter prints the same line texts with
// snprintf, puts the separators in and writes the lines to a file. Also one evaluation of
// the formula "&5001*100+&5002". The closing table gives each ratio and its target.
#include "ZTCPGeradorS/print/Formula.h"
#include "ZTCPGeradorS/print/Impressao.h"
#include "ZTCPGeradorS/print/Memorias.h"
#include "ZTCPGeradorS/server/ZTCPGerador.h"
#include "benchmarks/Comparacao.h"
#include "framework/Arredonda.h"
#include "platform/registry/Registry.h"
#include "tests/framework/ArredondaReferencia.h"
#include "tests/support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The eight fields lie 16 columns apart (kLargura plus 2), so the last one covers columns 113 to
// 126 of the 132.
constexpr int kCampos = 8;
constexpr int kColunas = 132;
constexpr int kLargura = 14;
constexpr int kLinhasPorRodada = 10000;

// The value of field k on line i: amounts of every size, negative now and then.
double ValorCampo(int i, int k)
{
    // The power repeats after six fields, so fields 6 and 7 are of the size of 0 and 1. The
    // largest amount, 99.700.002,81 in field 5, takes 13 characters and 14 with its sign, exactly
    // kLargura. A larger factor here would make the plain formatter cut digits.
    const double base = (i % 997 + 1) * std::pow(10.0, k % 6) + k * 0.37 + (i % 100) / 100.0;
    return (i + k) % 13 == 0 ? -base : base;
}

// A "C" line of the layout: its 28 values by number, the others empty.
std::string LinhaC(const std::string (&valores)[29])
{
    // Index 0 of the array stays unused so that the indexes are the value numbers. An empty value
    // still gets its separator, which keeps the later ones in their places.
    std::string linha = "C";
    for (int n = 1; n <= 28; ++n)
        linha += "|" + valores[n];
    return linha + "\n";
}

std::string Layout()
{
    std::string texto = "*p|60|132|r|p\n";
    for (int k = 0; k < kCampos; ++k) {
        std::string v[29];
        // Value 5001 + k ties field k to element k of Acumulador5001(), which the engine's loop
        // fills before each line.
        v[1] = std::to_string(5001 + k);
        v[2] = "v" + std::to_string(k);
        v[4] = "10";
        // Columns count from 1 here, while the plain formatter uses offsets from 0: field 1 is at
        // column 17 here and at offset 16 there. The two must move together or the first-line
        // check fails.
        v[5] = "1";
        v[6] = std::to_string(1 + k * (kLargura + 2));
        v[7] = "6";
        v[8] = "d";
        v[9] = "0";
        v[10] = "2";
        v[11] = std::to_string(kLargura);
        v[12] = "1";
        v[13] = std::to_string(kLargura);
        texto += LinhaC(v);
    }
    return texto;
}

struct Solta {
    // The object is reference counted, so the owner gives back its reference instead of deleting
    // it.
    void operator()(CZTCPGerador* objeto) const { objeto->Release(); }
};

// The report server's object with the layout read, its own registry and reports folder.
struct Ambiente {
    qk::test::RegistryFixture registro;
    qk::test::TempDir pasta;
    // Declared last, so it is destroyed first, while the folder and the registry it was set up
    // with still exist.
    std::unique_ptr<CZTCPGerador, Solta> gerador;

    Ambiente()
    {
        // The reports folder goes into the registry before the object is created, so the object
        // can find it from its first call on.
        HKEY chave = nullptr;
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\QK Sistemas", 0, nullptr, 0, KEY_WRITE, nullptr, &chave,
                       nullptr);
        const std::string valor = pasta.str();
        // The size of a REG_SZ value includes the terminating null, hence the + 1.
        RegSetValueEx(chave, "Relatorios", 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                      static_cast<DWORD>(valor.size() + 1));
        RegCloseKey(chave);
        void* interface = nullptr;
        if (FAILED(CZTCPGerador::CreateInstance(IID_IZTCPGerador, &interface)))
            std::abort();
        // The void pointer holds an IZTCPGerador pointer, so it is cast back to that type first; a
        // direct cast to the class would skip any pointer adjustment between the two. The
        // unique_ptr takes over the reference from CreateInstance.
        gerador.reset(static_cast<CZTCPGerador*>(static_cast<IZTCPGerador*>(interface)));
        gerador->DefineFlagsLeitor(1, 0, 0);
        gerador->Memorias().AlocaAcumuladores();
        const auto caminho = pasta / "CPBNC1.rel";
        qk::test::WriteFile(caminho, Layout());
        if (!gerador->LeLayout(caminho.string()))
            std::abort();
    }
};

// Points to the local object of main, which sets it before the benchmarks run and keeps it alive
// until they end.
Ambiente* gAmbiente = nullptr;

// "1.234.567,89" of v with 2 decimals, right-aligned in `largura` columns at `destino`.
void FormataSimples(char* destino, double v, int largura)
{
    char impresso[64];
    const int n = std::snprintf(impresso, sizeof impresso, "%.2f", std::fabs(v));
    char texto[80];
    int t = 0;
    if (v < 0)
        texto[t++] = '-';
    // Leaves out the decimal point and two decimals. For 1234567.89, n is 10 and inteiros 7;
    // separators go in where 6 and 3 digits remain, at i = 1 and i = 4, giving 1.234.567,89.
    const int inteiros = n - 3;
    for (int i = 0; i < inteiros; ++i) {
        if (i > 0 && (inteiros - i) % 3 == 0)
            texto[t++] = '.';
        texto[t++] = impresso[i];
    }
    texto[t++] = ',';
    texto[t++] = impresso[n - 2];
    texto[t++] = impresso[n - 1];
    // A longer text keeps only its rightmost characters. A shorter one leaves the columns to its
    // left untouched and no null is written, so the caller must fill the line with spaces first.
    const int copia = std::min(t, largura);
    std::memcpy(destino + largura - copia, texto + t - copia, static_cast<std::size_t>(copia));
}

void MotorDeImpressao(benchmark::State& state)
{
    CZTCPGerador& gerador = *gAmbiente->gerador;
    double* valores = gerador.Memorias().Acumulador5001();
    qk::bench::Amostras amostras(state, "print/engine");
    for (auto _ : state) {
        // A local copy, so the file flag and method name set below do not change the context the
        // server object holds.
        DEF_CONTEXTO_RELATORIO contexto = gerador.Contexto();
        contexto.rRelatorio.lCriarArquivo = 1;
        std::memcpy(contexto.rRelatorio.sNomeMetodo, "BNC1", 4);
        amostras.Inicio();
        {
            // The inner block destroys the engine before Fim, so its cleanup counts in the sample
            // too.
            CImpressao impressao;
            impressao.SetContexto(contexto);
            if (!impressao.Inicia(true))
                std::abort();
            for (int i = 0; i < kLinhasPorRodada; ++i) {
                for (int k = 0; k < kCampos; ++k)
                    valores[k] = ValorCampo(i, k);
                impressao.ImprimeFaixa(10);
            }
            impressao.Finaliza();
        }
        amostras.Fim();
    }
    // The engine printed what the plain formatter prints: the first line's eight amounts.
    const std::string impresso = qk::test::ReadFile(gerador.Memorias().sArquivoImpresso);
    char esperada[kColunas + 1];
    std::memset(esperada, ' ', kColunas);
    esperada[kColunas] = '\n';
    for (int k = 0; k < kCampos; ++k)
        FormataSimples(esperada + k * (kLargura + 2), ValorCampo(0, k), kLargura);
    if (impresso.compare(0, sizeof esperada, esperada, sizeof esperada) != 0) {
        std::fprintf(stderr, "the engine's first line differs from the plain formatter's:\n%.*s%.*s",
                     static_cast<int>(sizeof esperada), impresso.c_str(), static_cast<int>(sizeof esperada), esperada);
        state.SkipWithError("the print engine printed other lines");
    }
    state.SetItemsProcessed(state.iterations() * kLinhasPorRodada);
}

void FormatadorSimples(benchmark::State& state)
{
    const std::string caminho = (gAmbiente->pasta / "simples.txt").string();
    qk::bench::Amostras amostras(state, "print/plain");
    for (auto _ : state) {
        amostras.Inicio();
        std::FILE* arquivo = std::fopen(caminho.c_str(), "wb");
        char linha[kColunas + 1];
        for (int i = 0; i < kLinhasPorRodada; ++i) {
            // Each line is blanked again, or characters of a longer amount from the line before
            // would remain.
            std::memset(linha, ' ', kColunas);
            linha[kColunas] = '\n';
            for (int k = 0; k < kCampos; ++k)
                FormataSimples(linha + k * (kLargura + 2), ValorCampo(i, k), kLargura);
            std::fwrite(linha, 1, sizeof linha, arquivo);
        }
        // Closed before Fim so that writing out the buffered lines is part of the measured time.
        std::fclose(arquivo);
        amostras.Fim();
    }
    state.SetItemsProcessed(state.iterations() * kLinhasPorRodada);
}

void FormulaAritmetica(benchmark::State& state)
{
    CMemorias memorias;
    memorias.AlocaAcumuladores();
    memorias.Acumulador5001()[0] = 1.005;
    memorias.Acumulador5001()[1] = 2.004;
    CFormula formula;
    formula.DefineMemorias(&memorias);
    char mensagem[TAMANHO_MENSAGEM_FORMULA];
    int i = 0;
    qk::bench::Media media(state, "formula");
    for (auto _ : state) {
        // The operand cycles through 1,024 values, from 1.005 to 11.235, so the evaluations do not
        // all repeat one input. The first is 1.005 * 100 + 2.004 = 102.504 before any rounding.
        memorias.Acumulador5001()[0] = 1.005 + (i++ & 1023) * 0.01;
        benchmark::DoNotOptimize(formula.CalculaTexto("&5001*100+&5002", 0, 2, mensagem, TV_DOUBLE, 0, 0, 0, 0));
    }
}

// Amounts with two decimals from a few cents to millions, as Arredonda meets them.
double ValorArredonda(int i)
{
    // Odd calls add half a cent, which puts the third decimal at 5, the borderline case of
    // rounding to two places: i = 1 gives 79.195.
    return (i * 7919 % 100000007) / 100.0 + 0.005 * (i & 1);
}

void ArredondaAtual(benchmark::State& state)
{
    int i = 0;
    qk::bench::Media media(state, "arredonda/atual");
    for (auto _ : state)
        benchmark::DoNotOptimize(Arredonda(ValorArredonda(i++), 2));
}

void ArredondaReferencia(benchmark::State& state)
{
    // Counts from 0 as ArredondaAtual does, so both functions get the same sequence of values and
    // the same cost of making them.
    int i = 0;
    qk::bench::Media media(state, "arredonda/referencia");
    for (auto _ : state)
        benchmark::DoNotOptimize(qk::test::ArredondaReferencia(ValorArredonda(i++), 2));
}

}   // namespace

int main(int argc, char** argv)
{
    Ambiente ambiente;
    gAmbiente = &ambiente;
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("Print8Fields132Columns/PlainSnprintf", FormatadorSimples)->UseManualTime();
    benchmark::RegisterBenchmark("Print8Fields132Columns/PrintEngine", MotorDeImpressao)->UseManualTime();
    benchmark::RegisterBenchmark("Formula/&5001*100+&5002", FormulaAritmetica);
    benchmark::RegisterBenchmark("Arredonda/TwoPassReference", ArredondaReferencia);
    benchmark::RegisterBenchmark("Arredonda/OnePass", ArredondaAtual);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto& r = qk::bench::Registro();
    // A filter may leave a benchmark out. Looking the names up with count avoids operator[]
    // creating an empty entry, whose zero median would then be a divisor.
    if (r.count("print/engine") && r.count("print/plain")) {
        // Medians are in microseconds, so dividing by 1e6 gives seconds: a median of 5,000 means
        // 10,000 / 0.005 = 2,000,000 lines per second.
        const double motor = kLinhasPorRodada / (r["print/engine"].mediana / 1e6);
        const double simples = kLinhasPorRodada / (r["print/plain"].mediana / 1e6);
        std::printf("\n");
        qk::bench::Compara("print engine lines/s / plain formatter lines/s", motor, simples, 0.7, true, "l/s");
    }
    if (r.count("arredonda/atual") && r.count("arredonda/referencia"))
        qk::bench::Compara("Arredonda(x, 2), one pass / the two-pass reference", r["arredonda/atual"].media * 1000,
                           r["arredonda/referencia"].media * 1000, 1.0, false, "ns");
    // The formula has no baseline in this run, so its mean, turned from microseconds into
    // nanoseconds, is held against a fixed limit.
    if (r.count("formula"))
        std::printf("%-60s %11.2f ns  target <= 300 ns  %s\n", "formula &5001*100+&5002, one evaluation",
                    r["formula"].media * 1000, r["formula"].media * 1000 <= 300 ? "met" : "MISSED");
    // A missed target shows only in the printed text; the exit code stays 0.
    return 0;
}
