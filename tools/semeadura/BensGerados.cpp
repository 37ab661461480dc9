// The demo seeder's generated company of N assets (--bens).

#include "framework/DiaMesAno.h"
#include "platform/win/Hooks.h"
#include "suite/RecordTables.h"
#include "suite/ServidorSuite.h"
#include "tools/semeadura/Bens.h"
#include "tools/semeadura/Cadastros.h"
#include "tools/semeadura/Semeadura.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace qk::semeadura {

// ---- A generated company of N assets (--bens) ------------------------------------------------

namespace {

// One prepared INSERT run row after row.
class Insercao {
public:
    Insercao(sqlite3* banco, const char* tabela, std::initializer_list<const char*> colunas) : banco_(banco)
    {
        std::string nomes;
        std::string marcas;
        for (const char* c : colunas) {
            nomes += (nomes.empty() ? "" : ", ") + std::string(c);
            marcas += marcas.empty() ? "?" : ", ?";
        }
        const std::string sql = std::string("INSERT INTO ") + tabela + " (" + nomes + ") VALUES (" + marcas + ")";
        if (sqlite3_prepare_v2(banco_, sql.c_str(), -1, &comando_, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(banco_));
    }
    ~Insercao() { sqlite3_finalize(comando_); }
    Insercao(const Insercao&) = delete;
    Insercao& operator=(const Insercao&) = delete;

    // The row's values in column order; texts are Latin-1.
    template <class... Valores>
    void Linha(const Valores&... valores)
    {
        int i = 0;
        (Liga(++i, valores), ...);
        if (sqlite3_step(comando_) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(banco_));
        sqlite3_reset(comando_);
    }

private:
    void Liga(int i, std::int64_t v) { sqlite3_bind_int64(comando_, i, v); }
    void Liga(int i, int v) { sqlite3_bind_int64(comando_, i, v); }
    void Liga(int i, double v) { sqlite3_bind_double(comando_, i, v); }
    void Liga(int i, const std::string& latin1)
    {
        const std::string utf8 = qk::platform::Latin1ToUtf8(latin1);
        sqlite3_bind_text(comando_, i, utf8.c_str(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }

    sqlite3* banco_;
    sqlite3_stmt* comando_ = nullptr;
};

// A small deterministic generator (the same company on every run and machine).
class Gerador {
public:
    std::uint32_t Proximo()
    {
        estado_ = estado_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(estado_ >> 33);
    }
    int Entre(int minimo, int maximo) { return minimo + static_cast<int>(Proximo() % (maximo - minimo + 1)); }

private:
    std::uint64_t estado_ = 20241231;
};

struct Lugar {
    int filial, planta;
    int locais[2];
};

// The plants of each branch and their locations, as the registers hold them.
constexpr Lugar kLugares[] = {
    {1, 1, {1, 2}}, {1, 2, {5, 6}}, {1, 3, {3, 7}}, {2, 4, {8, 9}}, {3, 5, {10, 10}},
};
constexpr int kGerenciaisAnaliticos[] = {2, 3, 4, 6, 7, 8, 10, 11};

}   // namespace

void SemeiaBensGerados(sqlite3* banco, int quantidade)
{
    Gerador g;
    Insercao bens(banco, "RegBem",
                  {"IdBem", "Atributos", "CodBem", "Especie", "Tipo", "Adicao", "Plaqueta", "Filial",
                   "ContaPatrimonial", "ContaGerencial", "Planta", "Local", "DataAquisicao", "DataBaixa", "Quantidade",
                   "Descricao", "Complemento", "Historico", "DataInicioUso", "NotaFiscal", "Marca", "Modelo", "Ano",
                   "ValoresProprios_0", "Taxa", "SegundaFilial", "ContaPatrimonialInclusao", "ContaGerencialInclusao",
                   "ChaveTextos", "Residual_0", "Residual_1", "IndicadorCredito", "BaseCredito", "GrupoBem",
                   "TaxaPisCofins1", "TaxaPisCofins2", "MesesCredito"});
    Insercao transacoes(banco, "RegTransacao",
                        {"IdTransacao", "Data", "Atributos", "IdBem", "FilialOrigem", "ContaPatrimonialOrigem",
                         "ContaGerencialOrigem", "PlantaOrigem", "LocalOrigem", "FilialDestino",
                         "ContaPatrimonialDestino", "ContaGerencialDestino", "PlantaDestino", "LocalDestino", "Var1511",
                         "Historico", "Complemento", "Montantes_0", "Montantes_1", "Montantes_2", "Valores_5",
                         "Valores_6", "Valores_12", "Valores_13"});
    // The account reports' records of 2024: the calculation file's, and the assets' month
    // calculation records of the months that have an acquisition or a total write-off or sale
    // (those are what the account reports read in them).
    MesesDeConta meses;
    Insercao calculos(banco, "RegCalculoBem",
                      {"IdCalculo", "Atributos", "Moeda", "Mes", "ContaPatrimonial", "ContaGerencial", "Filial",
                       "Valores_0", "MesTransacao", "IdTransacao", "ContaPatrimonialTransacao",
                       "ContaGerencialTransacao", "FilialTransacao", "IdBem"});
    const std::int64_t primeiroMesContas = Mes(1, 2024);
    int idCalculo = 0;
    Insercao valores(banco, "RegValoresCalculados",
                     {"IdBem", "Mes", "Var1070", "Var1071", "Var1072", "Var1073", "Var1074", "Var1087"});
    static const char* const kMarcas[] = {"Romi", "Dell", "Toyota", "Marelli", "Schulz", "HP", "Siemens", "WEG"};

    const std::int64_t mesFinal = Mes(kMesFinal, kAnoFinal);
    int idTransacao = 0;
    for (int id = 1; id <= quantidade; ++id) {
        const Especie& especie = kEspecies[g.Proximo() % std::size(kEspecies)];
        const ContaPatrimonial& conta = ContaDe(especie.contaPatrimonial);
        const Lugar& lugar = kLugares[g.Proximo() % std::size(kLugares)];
        Situacao agora{lugar.filial, lugar.planta, lugar.locais[g.Proximo() % 2],
                       kGerenciaisAnaliticos[g.Proximo() % std::size(kGerenciaisAnaliticos)],
                       especie.contaPatrimonial};
        const int ano = g.Entre(2015, 2024);
        const int mes = g.Entre(1, 12);
        const int dia = g.Entre(1, 28);
        const std::int64_t aquisicao = Dia(dia, mes, ano);
        const std::int64_t original = Reais(g.Entre(500, 900000) + g.Entre(0, 99) / 100.0);
        const Depreciacao depreciacao{original, conta.taxa / 1200.0};
        double quantidade_ = g.Entre(1, 4);
        // The asset's calculated values of a month, one row per month.
        std::int64_t ultimoMesGravado = 0;
        const auto gravaMes = [&](std::int64_t mesValores) {
            if (mesValores == ultimoMesGravado)
                return;
            ultimoMesGravado = mesValores;
            const int meses = static_cast<int>(mesValores - Mes(mes, ano));
            const std::int64_t ate = depreciacao.Acumulada(meses + 1);
            valores.Linha(id, mesValores, original, ate, 0, ate, original,
                          static_cast<std::int64_t>(std::llround(conta.taxa * 10000.0)));
        };

        const Situacao inicial = agora;
        std::vector<std::pair<std::int64_t, Situacao>> historia;   // its places after each transaction
        int saida = 0;                                             // its total write-off or sale
        // Three transactions on average, oldest first, each from the asset's place at the time.
        const int nTransacoes = g.Entre(2, 4);
        std::int64_t dataTransacao = aquisicao;
        for (int t = 0; t < nTransacoes && agora.dataBaixa == 0; ++t) {
            dataTransacao += g.Entre(30, 400);
            if (dataTransacao > Dia(31, 12, 2024))
                dataTransacao = Dia(31, 12, 2024);
            const Situacao antes = agora;
            const int sorte = g.Entre(1, 100);
            std::uint32_t tipo = kTransferencia;
            std::uint32_t atributos = 0;
            double tirada = 0;
            if (sorte <= 55) {
                const Lugar& novo = kLugares[g.Proximo() % std::size(kLugares)];
                if (novo.filial != agora.filial)
                    atributos |= 0x10000;
                if (novo.planta != agora.planta)
                    atributos |= 0x800 | 0x20000;
                const int local = novo.locais[g.Proximo() % 2];
                if (local != agora.local)
                    atributos |= 0x40000;
                const int gerencial = kGerenciaisAnaliticos[g.Proximo() % std::size(kGerenciaisAnaliticos)];
                if (gerencial != agora.gerencial)
                    atributos |= 0x400;
                agora.filial = novo.filial;
                agora.planta = novo.planta;
                agora.local = local;
                agora.gerencial = gerencial;
            } else if (sorte <= 95 && (sorte <= 80 || quantidade_ <= 1)) {
                tipo = kBaixaParcial;
            } else if (sorte <= 95) {
                tipo = kDesmembramento;
                tirada = 1;
                quantidade_ -= 1;
            } else if (t + 1 == nTransacoes) {
                // A total write-off or sale ends the asset's life: only as its last transaction.
                tipo = sorte <= 98 ? kBaixaTotal : kVendaTotal;
                agora.dataBaixa = dataTransacao;
            } else {
                tipo = kBaixaParcial;
            }
            agora.atributos |= BitDoTipo(tipo);
            const int meses = static_cast<int>(DmaParaMa(static_cast<WORD>(dataTransacao)) - (Mes(mes, ano)));
            // A transfer's audit reads the values of the month before it.
            if (tipo == kTransferencia)
                gravaMes(DmaParaMa(static_cast<WORD>(dataTransacao)) - 1);
            const std::int64_t montante = tipo == kBaixaParcial ? original / 10 : std::int64_t{0};
            const ValoresTransacao v = ValoresDaTransacao(tipo, original, depreciacao.Acumulada(meses), montante);
            transacoes.Linha(++idTransacao, dataTransacao, static_cast<std::int64_t>((tipo << 1) | 1u | atributos), id,
                             antes.filial, antes.contaPatrimonial, antes.gerencial, antes.planta, antes.local,
                             agora.filial, agora.contaPatrimonial, agora.gerencial, agora.planta, agora.local, tirada,
                             tipo == kTransferencia ? 4 : 2,
                             std::string(tipo == kTransferencia ? "Remanejamento de setor" : "Laudo técnico"),
                             v.valor, v.acumulada, montante, v.depreciacao, v.residual,
                             v.saida, v.preco);
            historia.emplace_back(DmaParaMa(static_cast<WORD>(dataTransacao)), agora);
            if (agora.dataBaixa != 0)
                saida = idTransacao;
        }
        const std::int64_t mesAquisicao = Mes(mes, ano);
        const std::int64_t mesBaixa = agora.dataBaixa != 0 ? DmaParaMa(static_cast<WORD>(agora.dataBaixa)) : 0;
        AcumulaMesesDoBem(meses, inicial, historia, mesAquisicao, mesBaixa, depreciacao, primeiroMesContas, mesFinal);
        if (mesAquisicao >= primeiroMesContas) {
            Situacao fim = inicial;   // its place at the end of the month of its acquisition
            for (const auto& [quando, depois] : historia)
                if (quando <= mesAquisicao)
                    fim = depois;
            calculos.Linha(++idCalculo, 1, 0, mesAquisicao, fim.contaPatrimonial, fim.gerencial, fim.filial, original,
                           0, 0, fim.contaPatrimonial, fim.gerencial, fim.filial, id);
        }
        if (mesBaixa >= primeiroMesContas)
            calculos.Linha(++idCalculo, 1, 0, mesBaixa, agora.contaPatrimonial, agora.gerencial, agora.filial, 0,
                           mesBaixa, saida, agora.contaPatrimonial, agora.gerencial, agora.filial, id);

        char codigo[16];
        char plaqueta[16];
        char nota[16];
        std::snprintf(codigo, sizeof codigo, "%06d", id);
        std::snprintf(plaqueta, sizeof plaqueta, "PT-%06d", id);
        std::snprintf(nota, sizeof nota, "%06d", 100000 + static_cast<int>(g.Proximo() % 800000));
        const std::int64_t ultimoMes =
            agora.dataBaixa != 0 ? DmaParaMa(static_cast<WORD>(agora.dataBaixa)) : mesFinal;
        const std::int64_t acumulada = depreciacao.Acumulada(static_cast<int>(ultimoMes - Mes(mes, ano)));
        const bool credito = especie.codigo == 102 || especie.codigo == 201;
        const char* marca = kMarcas[g.Proximo() % std::size(kMarcas)];
        bens.Linha(id, static_cast<std::int64_t>(agora.atributos | 1u), std::string(codigo), especie.codigo, 0, 0,
                   std::string(plaqueta), agora.filial, agora.contaPatrimonial, agora.gerencial, agora.planta,
                   agora.local, aquisicao, agora.dataBaixa, quantidade_,
                   std::string(especie.descricao) + " nº " + std::to_string(id), std::string(nota) + "\n" + marca, 1,
                   aquisicao, std::string(nota), std::string(marca), std::string("Modelo ") + std::to_string(ano), ano,
                   original, static_cast<double>(conta.taxa), agora.filial, especie.contaPatrimonial, agora.gerencial,
                   id, original - acumulada, acumulada, credito ? 2 : 65535, credito ? 1 : 0, credito ? 3 : 0,
                   credito ? 1.65 : 0.0, credito ? 7.6 : 0.0, credito ? 12 : 0);
        if (agora.dataBaixa == 0)
            gravaMes(mesFinal);
    }
    meses.Grava(banco);
}
}   // namespace qk::semeadura
