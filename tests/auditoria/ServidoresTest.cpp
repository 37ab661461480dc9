// The audit's servers over the stand-ins of a test company: their creation in order (a failure
// stops it and the dialog's later servers stay uncreated), the index selection, the
// conversion index of a day on call counters, the tolerance test and the two loaders.
#include "ZTCPAuditoria/Auditoria.h"

#include "EmpresaTeste.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/win/Hooks.h"
#include "suite/ServidorSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace qk::test {
namespace {

// A currency index server that counts its calls: a series from day 50000 (value 1,5) with no
// value on day 50002.
class IndicesContados final : public com::ComObject<IndicesContados, IIndicesMoeda> {
public:
    HRESULT SelecionaIndice(BSTR) override { ++selecoes; return S_OK; }
    HRESULT PrimeiroDia(WORD* dia) override
    {
        ++chamadas;
        *dia = 50000;
        return S_OK;
    }
    HRESULT LeValor(CY* valor) override
    {
        ++chamadas;
        valor->int64 = valorDoDia;
        return S_OK;
    }
    HRESULT LeIndicePeriodo(WORD, WORD, RegIndiceMes*) override { return E_NOTIMPL; }
    HRESULT ExisteIndice(BSTR, DWORD* encontrado) override
    {
        *encontrado = 1;
        return S_OK;
    }
    HRESULT Posiciona(LONG posicao, DWORD* encontrado) override
    {
        ++chamadas;
        ultimaPosicao = posicao;
        *encontrado = posicao == 3 ? 0 : 1;
        return S_OK;
    }

    int chamadas = 0;
    int selecoes = 0;
    LONG ultimaPosicao = 0;
    std::int64_t valorDoDia = 15000;
};

// The audit with its protected parts in reach of the tests.
class AuditoriaTeste : public CAuditoria {
public:
    using CAuditoria::CAuditoria;
    void ComIndices(com::ComPtr<IIndicesMoeda> indices) { iIndices_ = std::move(indices); }
    void ForcaIndice(WORD valor) { std::memcpy(propriedades_.data() + 1014, &valor, sizeof valor); }
};

class Servidores : public EmpresaTeste {
protected:
    Servidores()
    {
        platform::SetMessageBoxHook([this](const std::string&, const std::string& texto, UINT estilo) {
            caixas.push_back(texto);
            estilos.push_back(estilo);
            return IDOK;
        });
    }
    ~Servidores() override
    {
        suite::ClearCallFailures();
        com::ClearCreateFailures();
    }

    HookGuard ganchos_;
    std::vector<std::string> caixas;
    std::vector<UINT> estilos;
};

struct Servidor {
    const char* nome;
    const CLSID* clsid;
    int slotAbertura;   // 0: no open call
};

const Servidor kServidores[] = {
    {"propriedades", &CLSID_ServidorPropriedades, 3}, {"bens", &CLSID_Bens, 3}, {"indices", &CLSID_IndicesMoeda, 0},
    {"transacoes", &CLSID_Transacoes, 6},             {"valores", &CLSID_ValoresCalculados, 3},
    {"conta", &CLSID_PlanoPatrimonial, 19},
};

std::vector<bool> Presentes(const CAuditoria& a)
{
    return {a.TemPropriedades(), a.TemBens(), a.TemIndices(), a.TemTransacoes(), a.TemValores(), a.TemConta()};
}

TEST_F(Servidores, AllCreatedAndOpenedForTheCompany)
{
    CAuditoria auditoria(kEmpresa, 1, 0);
    EXPECT_TRUE(auditoria.CriaInterfaces());
    EXPECT_EQ(Presentes(auditoria), std::vector<bool>(6, true));
}

TEST_F(Servidores, AFailedCreationOrOpenStopsTheOnesAfterIt)
{
    for (std::size_t i = 0; i < std::size(kServidores); ++i) {
        for (bool naAbertura : {false, true}) {
            if (naAbertura && kServidores[i].slotAbertura == 0)
                continue;
            SCOPED_TRACE(std::string(kServidores[i].nome) + (naAbertura ? " open" : " creation"));
            if (naAbertura)
                suite::InjectCallFailure(*kServidores[i].clsid, kServidores[i].slotAbertura, 1, E_FAIL);
            else
                com::InjectCreateFailure(*kServidores[i].clsid, 1, REGDB_E_CLASSNOTREG);
            CAuditoria auditoria(kEmpresa, 1, 0);
            EXPECT_FALSE(auditoria.CriaInterfaces());
            const auto presentes = Presentes(auditoria);
            for (std::size_t j = 0; j < presentes.size(); ++j) {
                const bool esperado = j < i || (j == i && naAbertura);
                EXPECT_EQ(presentes[j], esperado) << kServidores[j].nome;
            }
            suite::ClearCallFailures();
            com::ClearCreateFailures();
        }
    }
}

TEST_F(Servidores, TheIndexNamedInThePropertiesIsSelectedWhenItExists)
{
    Sql("DELETE FROM RegPropriedades");
    Sql("INSERT INTO RegPropriedades (NomeIndiceUfir) VALUES ('UFIR')");
    CAuditoria semSerie(kEmpresa, 1, 0);
    semSerie.CriaInterfaces();
    EXPECT_FALSE(semSerie.SelecionaIndice()) << "no series of that name";

    Sql("INSERT INTO ValorIndiceMoeda (Indice, Dia, Valor) VALUES ('UFIR', 50000, 12000)");
    CAuditoria auditoria(kEmpresa, 1, 0);
    auditoria.CriaInterfaces();
    EXPECT_TRUE(auditoria.SelecionaIndice());

    suite::InjectCallFailure(CLSID_ServidorPropriedades, 44, 1, E_FAIL);
    EXPECT_FALSE(auditoria.SelecionaIndice());
}

TEST_F(Servidores, ConversionIndexOfADayOnCallCounters)
{
    AuditoriaTeste auditoria(kEmpresa, 1, 0);
    auto indices = com::MakeComObject<IndicesContados>();
    auditoria.ComIndices(indices);

    // After 31/12/1995 the default with no call.
    EXPECT_EQ(auditoria.BuscaIndiceConversao(54058).int64, kIndicePadrao);
    EXPECT_EQ(indices->chamadas, 0);
    // 31/12/1995 itself asks the server.
    EXPECT_EQ(auditoria.BuscaIndiceConversao(54057).int64, 15000);
    EXPECT_EQ(indices->ultimaPosicao, 54057 - 50000 + 1);
    // The series' first day is position 1.
    EXPECT_EQ(auditoria.BuscaIndiceConversao(50000).int64, 15000);
    EXPECT_EQ(indices->ultimaPosicao, 1);
    // Before the series' start: the default, no message, no positioning.
    indices->chamadas = 0;
    EXPECT_EQ(auditoria.BuscaIndiceConversao(49999).int64, kIndicePadrao);
    EXPECT_EQ(indices->chamadas, 1) << "only the first day is asked";
    EXPECT_TRUE(caixas.empty());
    // A day without a value: the message once per lookup, with the error icon.
    EXPECT_EQ(auditoria.BuscaIndiceConversao(50002).int64, kIndicePadrao);
    EXPECT_EQ(auditoria.BuscaIndiceConversao(50002).int64, kIndicePadrao);
    ASSERT_EQ(caixas.size(), 2u);
    EXPECT_EQ(caixas[0], "O índice da data de aquisição para conversão dos valores não foi encontrado.");
    EXPECT_EQ(estilos[0] & MB_ICONERROR, MB_ICONERROR);
    // An index of 0 or below would divide by zero: it counts as no value.
    indices->valorDoDia = 0;
    EXPECT_EQ(auditoria.BuscaIndiceConversao(50001).int64, kIndicePadrao);
    EXPECT_EQ(caixas.size(), 3u);
    // The properties' flag: the default for every day, no call.
    indices->valorDoDia = 15000;
    auditoria.ForcaIndice(1);
    indices->chamadas = 0;
    EXPECT_EQ(auditoria.BuscaIndiceConversao(50001).int64, kIndicePadrao);
    EXPECT_EQ(indices->chamadas, 0);
}

TEST_F(Servidores, WithoutTheIndexServerEveryLookupGivesTheDefaultSilently)
{
    AuditoriaTeste auditoria(kEmpresa, 1, 0);
    EXPECT_EQ(auditoria.BuscaIndiceConversao(50000).int64, kIndicePadrao);
    EXPECT_TRUE(caixas.empty());
}

TEST_F(Servidores, ToleranceOnTheExactAmounts)
{
    auto cy = [](std::int64_t v) {
        CY c{};
        c.int64 = v;
        return c;
    };
    struct Caso {
        std::int64_t a, b, tolerancia;
        bool fora;
    };
    const Caso casos[] = {
        {100, 100, 0, false}, {101, 100, 0, true},   {100, 101, 0, true},  {150, 100, 50, false},
        {151, 100, 50, true}, {100, 151, 50, true},  {100, 150, 50, false},
        // Differences beyond 64 bits are still compared rightly.
        {INT64_MAX, INT64_MIN, INT64_MAX, true},    {INT64_MIN, INT64_MAX, 0, true},
        {INT64_MIN, INT64_MIN, 0, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CAuditoria::ForaDaTolerancia(cy(c.a), cy(c.b), cy(c.tolerancia)), c.fora)
            << c.a << " " << c.b << " " << c.tolerancia;
}

TEST_F(Servidores, AssetLoaderCountsEveryRecordAndFilesTheActiveOnes)
{
    Sql("INSERT INTO RegBem (IdBem, Atributos, CodBem) VALUES (1, 1, 'b002'), (2, 1, 'B001'), (3, 0, 'A000')");
    CAuditoria auditoria(kEmpresa, 1, 0);
    ASSERT_TRUE(auditoria.CriaInterfaces());
    auditoria.CarregaBens();
    EXPECT_EQ(auditoria.QuantidadeBens(), 3u) << "inactive records are counted";
    EXPECT_EQ(auditoria.MapaBens().Quantidade(), 2u);
    EXPECT_EQ(auditoria.MapaBens().Procura(3), nullptr);

    // A failed list read leaves the map empty.
    suite::InjectCallFailure(CLSID_Bens, 146, 1, E_FAIL);
    auditoria.CarregaBens();
    EXPECT_EQ(auditoria.MapaBens().Quantidade(), 0u);
    suite::InjectCallFailure(CLSID_Bens, 145, 1, E_FAIL);
    auditoria.CarregaBens();
    EXPECT_EQ(auditoria.QuantidadeBens(), 0u);
}

// The loader files the assets in code order as _stricmp compares codes (byte by byte as
// unsigned, A to Z without regard to case, up to the NUL), equal codes in the server's order;
// the map lists each bucket newest first, so each bucket read backwards is that order.
TEST_F(Servidores, AssetLoaderFilesInCodeOrderWithoutRegardToCase)
{
    // A small alphabet, so that equal codes, prefixes and case pairs occur; 0xC9 and 0xE9 are
    // Latin-1 letters that keep their case; a code longer than the field is cut.
    const std::string alfabeto = "aAbB_1~\xC9\xE9";
    std::mt19937 gerador(5);
    std::vector<std::string> codigos;
    std::string valores;
    for (int id = 1; id <= 300; ++id) {
        std::string codigo(1 + gerador() % 4, ' ');
        for (char& c : codigo)
            c = alfabeto[gerador() % alfabeto.size()];
        if (id == 7)
            codigo = std::string(30, 'b');
        std::string hexa;
        for (unsigned char c : codigo) {
            char par[3];
            std::snprintf(par, sizeof par, "%02X", c);
            hexa += par;
        }
        valores += (valores.empty() ? "" : ", ") + ("(" + std::to_string(id) + ", 1, CAST(X'" + hexa + "' AS TEXT))");
        codigos.push_back(codigo);
    }
    Sql("INSERT INTO RegBem (IdBem, Atributos, CodBem) VALUES " + valores);
    CAuditoria auditoria(kEmpresa, 1, 0);
    ASSERT_TRUE(auditoria.CriaInterfaces());
    auditoria.CarregaBens();
    ASSERT_EQ(auditoria.MapaBens().Quantidade(), 300u);

    // The reference order, from the codes as the records hold them.
    auto compara = [](const char* a, const char* b) {
        for (std::size_t i = 0; i < sizeof RegBemCompleto::CodBem; ++i) {
            unsigned char ca = static_cast<unsigned char>(a[i]);
            unsigned char cb = static_cast<unsigned char>(b[i]);
            ca = static_cast<unsigned char>(ca >= 'A' && ca <= 'Z' ? ca + 32 : ca);
            cb = static_cast<unsigned char>(cb >= 'A' && cb <= 'Z' ? cb + 32 : cb);
            if (ca != cb)
                return ca < cb;
            if (ca == 0)
                return false;
        }
        return false;
    };
    std::vector<DWORD> arquivados;
    for (DWORD id = 1; id <= 300; ++id)
        arquivados.push_back(id);
    std::stable_sort(arquivados.begin(), arquivados.end(), [&](DWORD a, DWORD b) {
        return compara(auditoria.MapaBens().Procura(a)->CodBem, auditoria.MapaBens().Procura(b)->CodBem);
    });
    std::vector<DWORD> esperado;
    for (unsigned balde = 0; balde < 17; ++balde)
        for (auto i = arquivados.rbegin(); i != arquivados.rend(); ++i)
            if (CMapaHash17<int>::Balde(*i) == balde)
                esperado.push_back(*i);
    std::vector<DWORD> ordem;
    auditoria.MapaBens().ParaCada([&](const RegBemCompleto& bem) { ordem.push_back(DWORD{bem.IdBem}); });
    EXPECT_EQ(ordem, esperado);
    EXPECT_EQ(std::string(auditoria.MapaBens().Procura(7)->CodBem, 3), "bbb");
}

TEST_F(Servidores, TransactionLoaderSortsEachAssetsListByDateThenSequence)
{
    Sql("INSERT INTO RegTransacao (IdTransacao, IdBem, Data, Atributos) VALUES "
        "(1, 5, 300, 1), (2, 5, 100, 1), (3, 6, 200, 1), (4, 5, 100, 1), (5, 5, 50, 0)");
    CAuditoria auditoria(kEmpresa, 1, 0);
    ASSERT_TRUE(auditoria.CriaInterfaces());
    auditoria.CarregaTransacoes();
    const CListTransacaoCompleto* lista = auditoria.MapaTransacoes().Lista(5);
    ASSERT_NE(lista, nullptr);
    std::vector<DWORD> ids;
    for (const RegTransacaoCompleto* t : *lista)
        ids.push_back(t->IdTransacao);
    EXPECT_EQ(ids, (std::vector<DWORD>{2, 4, 1}));
    EXPECT_NE(auditoria.MapaTransacoes().Transacao(5), nullptr);

    suite::InjectCallFailure(CLSID_Transacoes, 45, 1, E_FAIL);
    auditoria.CarregaTransacoes();
    EXPECT_EQ(auditoria.MapaTransacoes().QuantidadeCopias(), 0u);
    suite::InjectCallFailure(CLSID_Transacoes, 44, 1, E_FAIL);
    auditoria.CarregaTransacoes();
    EXPECT_EQ(auditoria.MapaTransacoes().QuantidadeCopias(), 0u);
}

}   // namespace
}   // namespace qk::test
