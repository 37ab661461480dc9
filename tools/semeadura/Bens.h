// The demo's assets and transactions (kBens, kTransacoes) and what the month records make of
// them, shared by the assets (Bens.cpp) and the calculation files (Calculos.cpp).
#pragma once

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

struct Data {
    int dia, mes, ano;
};

struct Bem {
    int numero;              // the asset code's number
    int adicao;
    int principal;           // the number of the asset it is an agregado of (0 = none)
    const char* descricao;
    int especie;
    int filial, planta, local, gerencial;
    double valor;
    Data aquisicao;
    const char* marca;
    const char* modelo;
    const char* notaFiscal;
};

inline constexpr Bem kBens[] = {
    {1, 0, 0, "Terreno industrial - Rua das Indústrias, 500", 106, 1, 1, 1, 2, 1800000.00, {10, 3, 2018}, "", "", "000118"},
    {2, 0, 0, "Galpão industrial de 2.400 m²", 105, 1, 1, 5, 8, 2350000.00, {15, 6, 2018}, "Construtora Alvorada", "Pré-moldado", "001532"},
    {2, 1, 0, "Ampliação do mezanino do galpão", 105, 1, 1, 5, 8, 185000.00, {20, 8, 2021}, "Construtora Alvorada", "Estrutura metálica", "004410"},
    {2, 2, 0, "Reforma da cobertura do galpão", 105, 1, 1, 5, 8, 96500.00, {12, 4, 2023}, "Telhados Paulista", "Telha termoacústica", "007825"},
    {3, 0, 0, "Torno CNC Romi GL 240", 102, 1, 2, 6, 6, 385000.00, {5, 2, 2019}, "Romi", "GL 240", "052881"},
    {4, 0, 0, "Centro de usinagem vertical Romi D 800", 102, 1, 2, 6, 6, 612000.00, {18, 9, 2020}, "Romi", "D 800", "061204"},
    {4, 1, 0, "Retrofit do comando CNC do centro de usinagem", 102, 1, 2, 6, 6, 48700.00, {3, 11, 2023}, "Siemens", "Sinumerik 828D", "009931"},
    {5, 0, 0, "Fresadora ferramenteira Clever FVF 3000", 102, 1, 2, 6, 6, 128500.00, {22, 7, 2018}, "Clever", "FVF 3000", "018832"},
    {6, 0, 0, "Prensa hidráulica 100 t", 102, 1, 3, 7, 7, 210000.00, {14, 1, 2019}, "Ribeiro", "PH-100", "003371"},
    {7, 0, 0, "Compressor de ar parafuso", 102, 1, 3, 7, 8, 67800.00, {9, 5, 2019}, "Schulz", "SRP 3030", "118274"},
    {8, 0, 0, "Ponte rolante 10 t", 107, 1, 3, 7, 7, 298000.00, {30, 10, 2018}, "Demag", "EKKE 10", "027710"},
    {9, 0, 0, "Empilhadeira a gás 2,5 t", 103, 1, 3, 4, 11, 142000.00, {11, 3, 2020}, "Toyota", "8FG25", "015402"},
    {10, 0, 0, "Caminhão Mercedes-Benz Accelo 1016", 103, 1, 1, 4, 11, 285000.00, {25, 8, 2019}, "Mercedes-Benz", "Accelo 1016", "220145"},
    {11, 0, 0, "Automóvel Toyota Corolla XEi", 103, 1, 1, 2, 2, 142990.00, {3, 2, 2021}, "Toyota", "Corolla XEi 2.0", "310877"},
    {12, 0, 0, "Notebook Dell Latitude 5420", 104, 1, 1, 2, 2, 8450.00, {12, 4, 2022}, "Dell", "Latitude 5420", "884512"},
    {13, 0, 12, "Monitor Dell 24 polegadas", 104, 1, 1, 2, 2, 1390.00, {12, 4, 2022}, "Dell", "P2422H", "884512"},
    {14, 0, 12, "Estação de acoplamento Dell", 104, 1, 1, 2, 2, 1150.00, {12, 4, 2022}, "Dell", "WD19", "884512"},
    {15, 0, 0, "Servidor de rede Dell PowerEdge", 104, 1, 1, 3, 3, 38900.00, {17, 6, 2020}, "Dell", "PowerEdge T440", "512093"},
    {16, 0, 0, "Switch gerenciável 48 portas", 104, 1, 1, 3, 3, 6200.00, {17, 6, 2020}, "HPE", "1920-48G", "512093"},
    {17, 0, 0, "Impressora multifuncional laser", 104, 1, 1, 3, 3, 7850.00, {8, 10, 2019}, "Brother", "MFC-L6902DW", "099817"},
    {18, 0, 0, "Mesa de reunião para 12 lugares", 101, 1, 1, 2, 2, 6980.00, {20, 2, 2018}, "Marelli", "Linha Prima", "002211"},
    {19, 0, 0, "Cadeiras de diretor (conjunto de 4)", 101, 1, 1, 2, 2, 9800.00, {20, 2, 2018}, "Cavaletti", "Air", "002211"},
    {20, 0, 0, "Armário de aço com 2 portas", 101, 1, 1, 3, 3, 1890.00, {14, 5, 2018}, "Pandin", "AR-200", "003305"},
    {21, 0, 0, "Estantes porta-paletes (conjunto)", 107, 1, 1, 4, 11, 54300.00, {2, 9, 2019}, "Águia Sistemas", "Porta-palete seletivo", "041126"},
    {22, 0, 0, "Sistema ERP - licença perpétua", 301, 1, 1, 3, 3, 180000.00, {1, 3, 2021}, "Sistemas QK", "ERP Industrial", "000977"},
    {23, 0, 0, "Licenças de software de projeto (CAD)", 301, 1, 2, 6, 6, 24600.00, {15, 7, 2022}, "Autodesk", "AutoCAD 2022", "156320"},
    {24, 0, 0, "Subestação elétrica de média tensão", 107, 1, 1, 5, 8, 165000.00, {10, 12, 2018}, "Eletro Paulista", "500 kVA", "008743"},
    {25, 0, 0, "Jogo de paquímetros e micrômetros", 201, 1, 2, 6, 6, 9870.00, {21, 3, 2021}, "Mitutoyo", "Linha 500", "230448"},
    {26, 0, 0, "Gerador a diesel 150 kVA", 102, 1, 1, 5, 8, 189000.00, {6, 6, 2023}, "Stemac", "GTA 150", "071559"},
    {27, 0, 0, "Sala comercial - Av. Norte-Sul, 1200", 105, 2, 4, 8, 10, 720000.00, {18, 5, 2020}, "", "", "000045"},
    {28, 0, 0, "Veículo utilitário Fiat Fiorino", 103, 2, 4, 9, 11, 84990.00, {4, 8, 2021}, "Fiat", "Fiorino Endurance", "402318"},
    {29, 0, 0, "Notebook Lenovo ThinkPad E14", 104, 2, 4, 8, 10, 5890.00, {9, 1, 2023}, "Lenovo", "ThinkPad E14", "771204"},
    {30, 0, 0, "Estações de trabalho do escritório", 101, 2, 4, 8, 10, 23400.00, {19, 5, 2020}, "Marelli", "Linha Vitra", "014420"},
    {31, 0, 0, "Ar-condicionado split 36.000 BTU", 107, 2, 4, 8, 10, 11800.00, {22, 11, 2020}, "Daikin", "Ecoswing", "118930"},
    {32, 0, 0, "Sala comercial - Av. Afonso Pena, 3000", 105, 3, 5, 10, 10, 540000.00, {14, 9, 2022}, "", "", "000312"},
    {33, 0, 0, "Automóvel Volkswagen Virtus", 103, 3, 5, 10, 10, 98900.00, {30, 9, 2022}, "Volkswagen", "Virtus Highline", "551207"},
    {34, 0, 0, "Notebook HP ProBook 440", 104, 3, 5, 10, 10, 6340.00, {5, 10, 2022}, "HP", "ProBook 440 G9", "903318"},
    {35, 0, 0, "Mobiliário da recepção", 101, 3, 5, 10, 10, 14750.00, {10, 10, 2022}, "Marelli", "Linha Prima", "021187"},
    {36, 0, 0, "Projetor multimídia", 104, 3, 5, 10, 10, 4290.00, {10, 10, 2022}, "Epson", "PowerLite E20", "903402"},
    // The part split off the pallet racks (transaction below).
    {37, 0, 0, "Estantes porta-paletes - lote desmembrado", 107, 1, 1, 4, 11, 18100.00, {10, 10, 2022}, "Águia Sistemas", "Porta-palete seletivo", "041126"},
};

enum Tipo : std::uint32_t {
    kBaixaTotal = 5,
    kBaixaParcial = 6,
    kVendaTotal = 7,
    kVendaParcial = 8,
    kDesmembramento = 9,
    kTransferencia = 11,
};

// What a transaction changes: destination branch, plant, location, managerial account and
// asset-chart account (0 = unchanged).
struct Transacao {
    int bem;                 // the asset code's number (its record of addition 0)
    std::uint32_t tipo;
    bool ativa;
    Data data;
    int historico;
    const char* complemento;
    double valor;            // the amount the transaction moves (sale price, part written off)
    int filial, planta, local, gerencial;
    int contaPatrimonial = 0;
};

inline constexpr Transacao kTransacoes[] = {
    {21, kDesmembramento, true, {10, 10, 2022}, 6, "Lote de 10 módulos separado para o depósito\nLaudo 014/2022", 18100.00, 0, 0, 0, 0},
    {11, kTransferencia, false, {14, 11, 2022}, 4, "Transferência cancelada\nVeículo permanece na matriz", 0.0, 2, 4, 8, 0},
    {9, kTransferencia, true, {15, 3, 2023}, 4, "Para a filial Campinas\nNF de remessa 004877", 0.0, 2, 4, 9, 0},
    {23, kTransferencia, true, {1, 7, 2023}, 5, "Licenças passam ao setor de montagem", 0.0, 0, 0, 0, 7},
    {17, kBaixaTotal, true, {31, 8, 2023}, 2, "Laudo técnico 031/2023\nEquipamento sem conserto", 0.0, 0, 0, 0, 0},
    {25, kBaixaParcial, true, {14, 2, 2024}, 2, "Extravio de dois micrômetros\nBO 2024/118", 2100.00, 0, 0, 0, 0},
    {12, kTransferencia, true, {5, 5, 2024}, 4, "Notebook cedido ao financeiro", 0.0, 0, 0, 3, 0},
    {10, kVendaTotal, true, {28, 6, 2024}, 3, "NF de venda 004512\nComprador: Transportes Vale Verde Ltda.", 168000.00, 0, 0, 0, 0},
    // From machinery to installations, under the same managerial account (maintenance).
    {7, kTransferencia, true, {16, 9, 2024}, 4, "Compressor reclassificado como instalação", 0.0, 0, 0, 0, 0, 7},
};

// The asset's flag bit that says it has a transaction of the kind.
inline std::uint32_t BitDoTipo(std::uint32_t tipo)
{
    switch (tipo) {
    case kBaixaTotal: return 0x40000;
    case kBaixaParcial: return 0x100000;
    case kVendaTotal: return 0x20000;
    case kDesmembramento: return 0x1000;
    case kTransferencia: return 0x400000;
    default: return 0;
    }
}

// The movement item's flag that says the asset has partial write-offs or sales in its month.
inline constexpr std::uint32_t kItemComBaixasParciais = 0x800;

// The accumulated depreciation a transaction of kind `tipo` carries in its month, of an asset
// with `antes` at the end of the month before and `fim` at the end of its month: a total
// write-off or sale takes the asset with the month's depreciation, which its month charged (the
// month's values and depreciation hold it); any other transaction what the month before left.
inline std::int64_t AcumuladaDaTransacao(std::uint32_t tipo, std::int64_t antes, std::int64_t fim)
{
    return tipo == kBaixaTotal || tipo == kVendaTotal ? fim : antes;
}

// What a transaction stores from +324 on, as the reports read these cells: +324 the value of
// what it moves, in original value (for a partial write-off the part written off); the
// transaction's value is +324 + +364 and its accumulated depreciation +404 + +420, +364 and +420
// being the parts of them that came from monetary correction (none: every asset here was bought
// after the last correction); +460 the value that left (a write-off or sale) or that moved (a
// transfer: the ledgers print it on the transfer's line) and, for a sale, +468 its price. (+340,
// the amount the transaction names, is stored beside them as it was.) The company keeps its books
// in one measure: the cells of the second and third measures (+332, +412 and +428; +436, +444 and
// +452), which the ledgers and the account reports print as their second and third amounts,
// hold 0, as the calculation file's cells of those measures do.
struct ValoresTransacao {
    std::int64_t valor = 0;           // +324
    std::int64_t correcao = 0;        // +364
    std::int64_t depreciacao = 0;     // +404
    std::int64_t correcaoDepr = 0;    // +420
    std::int64_t saida = 0;           // +460
    std::int64_t preco = 0;           // +468
};

// The amounts of a transaction of kind `tipo` of an asset worth `valor` with `acumulada` of
// accumulated depreciation, naming `montante` (the part written off, the sale price).
inline ValoresTransacao ValoresDaTransacao(std::uint32_t tipo, std::int64_t valor, std::int64_t acumulada,
                                           std::int64_t montante)
{
    ValoresTransacao v;
    v.valor = valor;
    v.depreciacao = acumulada;
    if (tipo == kBaixaParcial && montante > 0 && montante < valor) {
        // The part carries its share of the asset's depreciation.
        v.valor = montante;
        v.depreciacao = std::llround(static_cast<double>(acumulada) * static_cast<double>(montante) /
                                     static_cast<double>(valor));
    }
    if (tipo == kBaixaTotal || tipo == kVendaTotal || tipo == kBaixaParcial || tipo == kTransferencia)
        v.saida = v.valor;
    else if (tipo == kVendaParcial)
        v.saida = montante;
    if (tipo == kVendaTotal || tipo == kVendaParcial)
        v.preco = montante;
    return v;
}

// Straight-line depreciation of one month, and the month values of an asset.
struct Depreciacao {
    std::int64_t original;
    double taxaMensal;       // fraction of the original value per month

    std::int64_t Acumulada(int meses) const
    {
        const std::int64_t total = std::llround(static_cast<double>(original) * taxaMensal * meses);
        return std::min(total, original);
    }
};

struct Situacao {
    int filial, planta, local, gerencial, contaPatrimonial;
    std::uint32_t atributos = 0;
    std::int64_t dataBaixa = 0;
};

// An active transaction as the month records see it.
struct Evento {
    int idTransacao;
    std::int64_t mes;
    std::uint32_t tipo;
    Situacao depois;
};

// The month values of one asset from its acquisition: straight-line at its rate on what it is
// worth, which each partial write-off or partial sale lowers from its own month on. The part
// that leaves takes its share of the accumulated depreciation of the month before it (what its
// transaction carries); what stays keeps the rest and depreciates at the same rate on its own
// value, until that is spent.
class MesesDoBem {
public:
    // A partial write-off or sale: its month and the value of the part that leaves.
    struct Parte {
        std::int64_t mes;
        std::int64_t valor;
    };
    struct Valores {
        std::int64_t valor;       // what the asset is worth in the month, after its parts left
        std::int64_t acumulada;   // the accumulated depreciation at the month's end
        std::int64_t doMes;       // the depreciation of the month
    };

    MesesDoBem(const Depreciacao& depreciacao, std::int64_t mesAquisicao, const std::vector<Parte>& partes = {})
        : taxa_(depreciacao.taxaMensal)
    {
        trechos_.push_back({mesAquisicao, depreciacao.original, 0, 0, depreciacao.original});
        for (const Parte& p : partes) {
            const Trecho atual = trechos_.back();
            if (p.mes <= atual.inicio || p.valor <= 0 || p.valor >= atual.valor)
                continue;
            const std::int64_t antes = No(p.mes - 1).acumulada;
            const std::int64_t daParte = std::llround(static_cast<double>(antes) * static_cast<double>(p.valor) /
                                                      static_cast<double>(atual.valor));
            trechos_.push_back({p.mes, atual.valor - p.valor, antes - daParte, daParte, atual.valor});
        }
    }

    Valores No(std::int64_t mes) const
    {
        const Trecho& t = TrechoDe(mes);
        const auto depreciada = [&](std::int64_t meses) {
            const std::int64_t d = std::llround(static_cast<double>(t.valor) * taxa_ * static_cast<double>(meses));
            return t.base + std::min(d, t.valor - t.base);
        };
        const std::int64_t meses = mes - t.inicio;
        const std::int64_t acumulada = depreciada(meses + 1);
        return {t.valor, acumulada, acumulada - depreciada(meses)};
    }

    // What the asset was worth before the parts of month `mes` left (its value when none left in
    // it), and the accumulated depreciation those parts took with them.
    std::int64_t ValorAntes(std::int64_t mes) const
    {
        const Trecho& t = TrechoDe(mes);
        return t.inicio == mes ? t.antes : t.valor;
    }
    std::int64_t AcumuladaDasPartes(std::int64_t mes) const
    {
        const Trecho& t = TrechoDe(mes);
        return t.inicio == mes ? t.daParte : 0;
    }

private:
    struct Trecho {
        std::int64_t inicio;    // the month it starts
        std::int64_t valor;     // what the asset is worth from it on
        std::int64_t base;      // the accumulated depreciation it starts from
        std::int64_t daParte;   // what the part that left at its start took with it
        std::int64_t antes;     // what the asset was worth before that part left
    };
    const Trecho& TrechoDe(std::int64_t mes) const
    {
        const Trecho* achado = &trechos_.front();
        for (const Trecho& t : trechos_)
            if (t.inicio <= mes)
                achado = &t;
        return *achado;
    }

    double taxa_;
    std::vector<Trecho> trechos_;
};

// The partial write-offs and sales among the demo's transactions, by asset id (the position in
// kBens plus 1), oldest first.
std::map<int, std::vector<MesesDoBem::Parte>> PartesDosBens();

// The calculation file's records of the account reports, per Plano Patrimonial account,
// managerial account, branch and month (Calculos.cpp): c0 the value, c7 the accumulated
// depreciation and c9 the depreciation of the month, as SemeiaCalculos describes them.
class MesesDeConta {
public:
    // One asset in the month `mes` at the place `fim` (after the month's transfers): its value,
    // its accumulated depreciation and that of the month; `saiu` when a total write-off or
    // sale ended it that month.
    void Acumula(const Situacao& fim, std::int64_t mes, std::int64_t valor, std::int64_t acumulada,
                 std::int64_t doMes, bool saiu);
    // Every record into RegCalculoMensal, added to a record of the same key already there.
    void Grava(sqlite3* banco) const;

private:
    std::map<std::tuple<int, int, int, std::int64_t>, std::array<std::int64_t, 3>> celulas_;
};

// The months of one asset from `primeiro` (or its acquisition) to `ultimo` (or its total
// write-off or sale) into `meses`: `historia` holds the asset's places after each active
// transaction, by month (oldest first).
void AcumulaMesesDoBem(MesesDeConta& meses, const Situacao& inicial,
                       const std::vector<std::pair<std::int64_t, Situacao>>& historia, std::int64_t mesAquisicao,
                       std::int64_t mesBaixa, const Depreciacao& depreciacao, std::int64_t primeiro,
                       std::int64_t ultimo);

// The company's conversion index (the properties' "UFIR", Calculos.cpp) on a day as the currency
// reports read it, in ten-thousandths: its series holds the first day of each month from 2022
// to the last month and, in the demo (`diasDe2025`), every day of 2025 (the card's); any other
// day reads the default 0,8287. The audit always takes the default (the properties force it).
std::int64_t UfirDoDia(const Data& dia, bool diasDe2025);
// The demo's UFIR of a day of 2025: 1,2000 on the first day, one ten-thousandth more each day.
inline std::int64_t UfirDe2025(std::int64_t dia)
{
    return Reais(1.2) + (dia - Dia(1, 1, 2025));
}
inline constexpr std::int64_t kUfirPadrao = 8287;

// An amount in index units: the amount over the index, truncated toward zero, as the audit
// recomputes the stored ones.
inline std::int64_t EmIndice(std::int64_t valor, std::int64_t indice)
{
    return static_cast<std::int64_t>(static_cast<double>(valor) / (static_cast<double>(indice) / 10000.0));
}

// The three calculated values kept in index units (1071 the value, 1075 the accumulated
// depreciation, 1087 the month's depreciation) over the index of the asset's day, so that the
// currency reports' value × index gives the amount in R$ again and (1071 - 1075) / 1087 counts
// the months of depreciation left.
struct EmIndices {
    std::int64_t valor, acumulada, doMes;
};
inline EmIndices ValoresEmIndice(std::int64_t valor, std::int64_t acumulada, std::int64_t doMes, std::int64_t indice)
{
    return {EmIndice(valor, indice), EmIndice(acumulada, indice), EmIndice(doMes, indice)};
}

// One asset's movement items and month calculation records of the account reports' months
// (Calculos.cpp), with its months added into `arquivo`: `id` its id, `aquisicao` its value
// of acquisition, `eventos` its active transactions, `mesBaixa` the month of its total
// write-off or sale (0: none), `valores` its month values. `proximoId` holds the next id of
// the two records and moves past the ones written.
void GravaMesesDoBem(Banco& banco, MesesDeConta& arquivo, int id, std::int64_t aquisicao, std::int64_t mesAquisicao,
                     const Situacao& inicial, const std::vector<Evento>& eventos, std::int64_t mesBaixa,
                     const MesesDoBem& valores, int& proximoId, std::int64_t desde = 0);

// The account reports' calculation records (Calculos.cpp).
void SemeiaCalculos(Banco& banco, const std::vector<Situacao>& iniciais,
                    const std::vector<std::vector<Evento>>& eventos, const std::vector<Situacao>& finais);
// The ledgers' entries (Calculos.cpp): the demo's assets', and one asset's of id `id` acquired
// on `aquisicao` for `valor` under the value base `tipoValor` (0 VO, 1 AD, ...) at `lugar`.
void SemeiaRazao(Banco& banco, const std::vector<Situacao>& iniciais);
void InsereEntrada(Banco& banco, int id, const Data& aquisicao, int tipoValor, const Situacao& lugar,
                   std::int64_t valor);

}   // namespace qk::semeadura
