// The test layout of the three ledgers: a marker of two characters at column 1 of every band
// line, then the band's items.
#pragma once

#include "RequisicaoTeste.h"
#include "framework/DiaMesAno.h"
#include "platform/com/Activation.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace qk::test {

// A marker of two characters at column 1 and the item.
inline std::string Marcador(const std::string& marca, int faixa, int linha, int id)
{
    return demo::ItemNaLinha(1, "m" + std::to_string(faixa) + "_" + std::to_string(linha), "", faixa, linha, 1, 2, -1,
                             "f" + std::to_string(id) + "-" + marca + ">");
}

// Band 1 the account's name; bands 2 to 13 a marker of their own (2 to 9, then A to D), the
// date, the label and the three amounts; bands 14 and 15 the label of the transfers in with
// its suffixes and three totals on two lines; bands 16 and 17 the branch frame.
inline std::string LayoutRazaoTeste()
{
    std::string texto = CabecalhoTeste() + Marcador("1", 1, 1, 1) + demo::ItemNaLinha(302, "nome", "", 1, 1, 4, 20);
    const char* marcas = "23456789ABCD";
    for (int faixa = 2; faixa <= 13; ++faixa) {
        const std::string f = std::to_string(faixa);
        texto += Marcador(std::string(1, marcas[faixa - 2]), faixa, 1, 10 + faixa) +
                 demo::ItemNaLinha(1700, "d" + f, "", faixa, 1, 4, 5) +
                 demo::ItemNaLinha(1701, "h" + f, "", faixa, 1, 10, 30) +
                 demo::ItemNaLinha(1702, "a" + f, "", faixa, 1, 41, 12, 2) +
                 demo::ItemNaLinha(1703, "b" + f, "", faixa, 1, 54, 12, 2) +
                 demo::ItemNaLinha(1704, "c" + f, "", faixa, 1, 67, 12, 2);
    }
    for (int faixa : {14, 15}) {
        const std::string f = std::to_string(faixa);
        const std::string marca = faixa == 14 ? "T" : "F";
        texto += Marcador(marca, faixa, 1, 30 + faixa) + demo::ItemNaLinha(1802, "r" + f, "", faixa, 1, 4, 40) +
                 demo::ItemNaLinha(1801, "e" + f, "", faixa, 1, 45, 12, 2) +
                 demo::ItemNaLinha(1816, "x" + f, "", faixa, 1, 58, 12, 2) +
                 Marcador(marca == "T" ? "U" : "G", faixa, 2, 50 + faixa) +
                 demo::ItemNaLinha(1803, "i" + f, "", faixa, 2, 4, 12, 2) +
                 demo::ItemNaLinha(1807, "o" + f, "", faixa, 2, 17, 12, 2) +
                 demo::ItemNaLinha(1813, "p" + f, "", faixa, 2, 30, 12, 2);
    }
    return texto + Marcador("I", 16, 1, 70) + demo::ItemNaLinha(863, "dados", "", 16, 1, 4, 30) + Marcador("J", 17, 1, 71);
}

namespace razaoteste {

// The ledgers' requests run over March and April 2024.
inline const WORD kMar = MaDeMesAno(3, 2024);
inline const WORD kAbr = MaDeMesAno(4, 2024);

// A day of 2024 as the number a row stores, in SQL text.
inline std::string Dia(int dia, int mes)
{
    return std::to_string(DmaDeDiaMesAno(dia, mes, 2024));
}

// A text into a fixed field of a request record.
template <std::size_t N>
void Texto(std::uint8_t (&campo)[N], const char* texto)
{
    std::memcpy(campo, texto, std::min(N - 1, std::strlen(texto)));
}

// The printed lines that start with `inicio`.
inline std::vector<std::string> Com(const std::vector<std::string>& linhas, const std::string& inicio)
{
    std::vector<std::string> achadas;
    std::copy_if(linhas.begin(), linhas.end(), std::back_inserter(achadas),
                 [&](const std::string& l) { return l.starts_with(inicio); });
    return achadas;
}

// A ledger's request with the failures every ledger shares.
class RequisicaoRazao : public RequisicaoTeste {
protected:
    // Each server in turn cannot be created: the run ends false with no report error number and
    // prints nothing; without a failure the request prints.
    void ServidoresQueNaoSeCriam(std::initializer_list<std::pair<const char*, const CLSID*>> servidores)
    {
        for (const auto& [nome, clsid] : servidores) {
            SCOPED_TRACE(nome);
            com::InjectCreateFailure(*clsid, 1, REGDB_E_CLASSNOTREG);
            const ResultadoRequisicao r = Imprime();
            EXPECT_EQ(r.lImpressaoOk, 0);
            EXPECT_EQ(nErroRelatorio, 0);
            EXPECT_EQ(Marcadas(r.impresso), std::vector<std::string>{});
            com::ClearCreateFailures();
        }
        EXPECT_EQ(Imprime().lImpressaoOk, 1);
    }

    // A reports folder whose path leaves room for the layout's name but not for the printed
    // report's: printing cannot start, the run ends false with report error 1.
    void RelatorioQueNaoComeca()
    {
        const std::string base = relatorios_.string() + "/";
        const std::filesystem::path longa = relatorios_ / std::string(241 - base.size() - 1, 'p');
        std::filesystem::create_directory(longa);
        GravaRegistro("SOFTWARE\\QK Sistemas", "Relatorios", longa.string() + "/");
        WriteFile(longa / "CPTeste.rel", LayoutRazaoTeste());
        const ResultadoRequisicao r = Imprime();
        EXPECT_EQ(r.lImpressaoOk, 0);
        EXPECT_EQ(nErroRelatorio, 1);
    }
};

}   // namespace razaoteste

}   // namespace qk::test
