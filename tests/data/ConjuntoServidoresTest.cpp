// The server set of a report run: the order its tables give, where a failure stops, what is
// released, and which slot each step calls on the stand-ins; the open blocks' builders.
#include "tests/data/EmpresaDados.h"

#include "ZTCPGeradorS/base/ErrosGerador.h"
#include "ZTCPGeradorS/data/ConjuntoServidores.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "suite/ServidorSuite.h"

#include <cstring>
#include <string>
#include <vector>

namespace qk::test {
namespace {

using namespace servidores;

// What the spies saw, in order: "cria H", "abre H", "leitura H", "fecha H", "~H" ...
std::vector<std::string>* g_diario = nullptr;
HRESULT g_falhaAbertura = S_OK;   // the answer of every spy's open call

void Anota(const std::string& texto)
{
    if (g_diario)
        g_diario->push_back(texto);
}

// Spies of three servers: they note each call and their end.
class EspiaHistoricos : public com::ComObject<EspiaHistoricos, IHistoricos> {
public:
    EspiaHistoricos() { Anota("cria H"); }
    ~EspiaHistoricos() override { Anota("~H"); }
    HRESULT Abre(BSTR, WORD, LONG) override { return Anota("abre H"), g_falhaAbertura; }
    HRESULT AbreLeitura() override { return Anota("leitura H"), S_OK; }
    HRESULT Fecha() override { return Anota("fecha H"), S_OK; }
    HRESULT LeHistorico(WORD, RegHistorico*) override { return E_FAIL; }
};

class EspiaLocalizacoes : public com::ComObject<EspiaLocalizacoes, ILocalizacoes> {
public:
    EspiaLocalizacoes() { Anota("cria L"); }
    ~EspiaLocalizacoes() override { Anota("~L"); }
    HRESULT AbreLeitura() override { return Anota("leitura L"), S_OK; }
    HRESULT FechaLeitura() override { return Anota("fim leitura L"), S_OK; }
    HRESULT LeIds(DWORD, DWORD*) override { return E_FAIL; }
    HRESULT Quantidade(DWORD*) override { return E_FAIL; }
    HRESULT Abre(BSTR, WORD, LONG) override { return Anota("abre L"), g_falhaAbertura; }
    HRESULT LeLocalizacao(DWORD, RegLocalizacao*) override { return E_FAIL; }
};

class EspiaMunicipios : public com::ComObject<EspiaMunicipios, IMunicipios> {
public:
    EspiaMunicipios() { Anota("cria M"); }
    ~EspiaMunicipios() override { Anota("~M"); }
    HRESULT Abre(BSTR, WORD, LONG) override { return Anota("abre M"), g_falhaAbertura; }
    HRESULT LeMunicipio(WORD, RegMunicipio*) override { return E_FAIL; }
};

class ConjuntoEspias : public ::testing::Test {
protected:
    ConjuntoEspias()
    {
        g_diario = &diario_;
        g_falhaAbertura = S_OK;
        hrUltimo = 0;
        com::RegisterBuiltInClass(CLSID_Historicos, &com::CreateInstanceOf<EspiaHistoricos>);
        com::RegisterBuiltInClass(CLSID_Localizacoes, &com::CreateInstanceOf<EspiaLocalizacoes>);
        com::RegisterBuiltInClass(CLSID_Municipios, &com::CreateInstanceOf<EspiaMunicipios>);
    }
    ~ConjuntoEspias() override
    {
        com::ClearCreateFailures();
        com::UnregisterBuiltInClass(CLSID_Historicos);
        com::UnregisterBuiltInClass(CLSID_Localizacoes);
        com::UnregisterBuiltInClass(CLSID_Municipios);
        g_diario = nullptr;
    }

    std::vector<std::string> diario_;
    const Abertura abertura_{"TESTE", 5, 3};
};

// Creation and open order of a report, and its release order.
constexpr Passo kAbertura[] = {
    Cria(Servidor::Historicos),   Cria(Servidor::Localizacoes),        Cria(Servidor::Municipios),
    Abre(Servidor::Localizacoes), Abre(Servidor::Historicos).Guarda(), Chamada(0),
    Abre(Servidor::Municipios),   AbreLeitura(Servidor::Historicos),   AbreLeitura(Servidor::Localizacoes).Para(),
};
constexpr Passo kLiberacao[] = {
    Fecha(Servidor::Historicos),  Libera(Servidor::Historicos), Libera(Servidor::Municipios),
    FechaLeitura(Servidor::Localizacoes), Libera(Servidor::Localizacoes),
};

TEST_F(ConjuntoEspias, OpensInTheTableOrderAndReleasesInTheOther)
{
    {
        CConjuntoServidores conjunto;
        ASSERT_TRUE(conjunto.Executa(kAbertura, abertura_, {[&] { return Anota("chamada"), HRESULT{S_FALSE}; }}));
        EXPECT_EQ(conjunto.PassoFinal(), std::size(kAbertura));
        EXPECT_NE(conjunto.Historicos(), nullptr);
        EXPECT_TRUE(conjunto.Tem(Servidor::Municipios));
        EXPECT_FALSE(conjunto.Tem(Servidor::Bens));
        EXPECT_EQ(diario_, (std::vector<std::string>{"cria H", "cria L", "cria M", "abre L", "abre H", "chamada",
                                                     "abre M", "leitura H", "leitura L"}));
        diario_.clear();
        EXPECT_TRUE(conjunto.Executa(kLiberacao));
        EXPECT_EQ(diario_, (std::vector<std::string>{"fecha H", "~H", "~M", "fim leitura L", "~L"}));
        EXPECT_EQ(conjunto.Historicos(), nullptr);

        // Twice is harmless: nothing is held, nothing is called.
        diario_.clear();
        EXPECT_TRUE(conjunto.Executa(kLiberacao));
        EXPECT_TRUE(diario_.empty());
    }
    EXPECT_TRUE(diario_.empty()) << "the set ended holding nothing";
}

TEST_F(ConjuntoEspias, AFailedCreationStopsWhereItIsAndTheSetReleasesWhatItHolds)
{
    struct Caso {
        CLSID recusada;
        std::size_t passoFinal;
        std::vector<std::string> vistos;
    };
    const Caso casos[] = {
        {CLSID_Historicos, 0, {}},
        {CLSID_Localizacoes, 1, {"cria H"}},
        {CLSID_Municipios, 2, {"cria H", "cria L"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.passoFinal);
        diario_.clear();
        com::InjectCreateFailure(caso.recusada, 1, REGDB_E_CLASSNOTREG);
        {
            CConjuntoServidores conjunto;
            EXPECT_FALSE(conjunto.Executa(kAbertura, abertura_));
            EXPECT_EQ(conjunto.PassoFinal(), caso.passoFinal);
            EXPECT_EQ(conjunto.Resultado(), REGDB_E_CLASSNOTREG);
            EXPECT_EQ(diario_, caso.vistos);
            diario_.clear();
        }
        // The destructor releases what the half-open run holds, in the order of Servidor
        // (historicos before localizations).
        std::vector<std::string> liberados;
        for (const std::string& visto : caso.vistos)
            liberados.push_back("~" + visto.substr(5));
        EXPECT_EQ(diario_, liberados);
    }
}

TEST_F(ConjuntoEspias, AGivenServerIsHeldAndCalledUntilReplaced)
{
    CConjuntoServidores origem;
    const Passo cria[] = {Cria(Servidor::Historicos)};
    ASSERT_TRUE(origem.Executa(cria, abertura_));
    CConjuntoServidores conjunto;
    conjunto.Segura<Servidor::Historicos>(com::ComPtr<IHistoricos>(origem.Historicos()));
    origem.LiberaTodos();
    // The set given the server keeps it alive and its steps reach it.
    EXPECT_TRUE(conjunto.Tem(Servidor::Historicos));
    const Passo abre[] = {Abre(Servidor::Historicos)};
    EXPECT_TRUE(conjunto.Executa(abre, abertura_));
    // Holding nothing in its place lets it go.
    conjunto.Segura<Servidor::Historicos>(com::ComPtr<IHistoricos>());
    EXPECT_FALSE(conjunto.Tem(Servidor::Historicos));
    EXPECT_EQ(diario_, (std::vector<std::string>{"cria H", "abre H", "~H"}));
}

TEST_F(ConjuntoEspias, OpenResultsGoOnOrStopAsTheTableSays)
{
    g_falhaAbertura = E_ACCESSDENIED;
    CConjuntoServidores conjunto;
    // The open results are only kept (the historicos' one in hrUltimo); the run goes on to the
    // reading, marked Para, which succeeds.
    EXPECT_TRUE(conjunto.Executa(kAbertura, abertura_, {[] { return HRESULT{E_FAIL}; }}));
    EXPECT_EQ(hrUltimo, E_ACCESSDENIED);

    // A step on a server not held calls nothing, keeps nothing in hrUltimo and answers
    // E_POINTER: marked Para, it stops.
    const Passo semServidor[] = {AbreLeitura(Servidor::Plantas).Guarda(), AbreLeitura(Servidor::Plantas).Para(),
                                 Chamada(0)};
    bool chamada = false;
    EXPECT_FALSE(conjunto.Executa(semServidor, abertura_, {[&] { return chamada = true, HRESULT{S_OK}; }}));
    EXPECT_EQ(conjunto.Resultado(), E_POINTER);
    EXPECT_EQ(hrUltimo, E_ACCESSDENIED);
    EXPECT_EQ(conjunto.PassoFinal(), 1u);
    EXPECT_FALSE(chamada);

    // A failing callback marked Para stops the run; a callback missing from the list fails.
    const Passo chamadas[] = {Chamada(0).Para(), Chamada(1)};
    EXPECT_FALSE(conjunto.Executa(chamadas, abertura_, {[] { return HRESULT{E_ABORT}; }}));
    EXPECT_EQ(conjunto.Resultado(), E_ABORT);
    const Passo faltando[] = {Chamada(3).Para()};
    EXPECT_FALSE(conjunto.Executa(faltando, abertura_));
}

// ---- The stand-ins: which slot each step calls ------------------------------------------

class ConjuntoSuite : public EmpresaDados {
protected:
    ~ConjuntoSuite() override { suite::ClearCallFailures(); }
};

struct CasoSlot {
    Passo passo;
    CLSID clsid;
    int slot;
};

// The slots are those of the servers' catalogue (the open, the reading brackets, the
// chart's preparation, the asset filter).
const CasoSlot kSlots[] = {
    {Abre(Servidor::Bens), CLSID_Bens, 3},
    {AbreLeitura(Servidor::Bens), CLSID_Bens, 7},
    {Fecha(Servidor::Bens), CLSID_Bens, 9},
    {LimpaFiltro(Servidor::Bens), CLSID_Bens, 34},
    {Prepara(Servidor::Bens, 1), CLSID_Bens, 114},
    {Abre(Servidor::PlanoContabil), CLSID_PlanoQK, 3},
    {Prepara(Servidor::PlanoGerencial), CLSID_PlanoQK, 27},
    {Abre(Servidor::PlanoPatrimonial), CLSID_PlanoPatrimonial, 19},
    {AbreLeitura(Servidor::PlanoPatrimonial), CLSID_PlanoPatrimonial, 18},
    {FechaLeitura(Servidor::PlanoPatrimonial), CLSID_PlanoPatrimonial, 17},
    {Abre(Servidor::Historicos), CLSID_Historicos, 13},
    {AbreLeitura(Servidor::Historicos), CLSID_Historicos, 19},
    {Fecha(Servidor::Historicos), CLSID_Historicos, 20},
    {Abre(Servidor::Plantas), CLSID_Plantas, 14},
    {AbreLeitura(Servidor::Plantas), CLSID_Plantas, 3},
    {FechaLeitura(Servidor::Locais), CLSID_Locais, 4},
    {Abre(Servidor::Locais), CLSID_Locais, 15},
    {Abre(Servidor::Localizacoes), CLSID_Localizacoes, 13},
    {Abre(Servidor::Requerentes), CLSID_Requerentes, 3},
    {Abre(Servidor::AcessoFiliais), CLSID_AcessoFiliais, 3},
    {Abre(Servidor::Filial), CLSID_QKCN_Filial, 6},
    {Abre(Servidor::ValoresCalculados), CLSID_ValoresCalculados, 3},
    {Abre(Servidor::Transacoes), CLSID_Transacoes, 6},
    {Abre(Servidor::Municipios), CLSID_Municipios, 3},
    {Abre(Servidor::Propriedades), CLSID_ServidorPropriedades, 3},
    {Abre(Servidor::ValoresCalculados, kValoresSecaoQuartoZero), CLSID_ValoresCalculados, 3},
    {Prepara(Servidor::IntegracaoContabil), CLSID_IntegracaoContabil, 12},
    {Abre(Servidor::IntegracaoContabil), CLSID_IntegracaoContabil, 3},
    {Abre(Servidor::ListaGerencial), CLSID_ListaGerencial, 13},
    {Abre(Servidor::GerencialContabil), CLSID_GerencialContabil, 12},
    {Abre(Servidor::ArquivoInventario), CLSID_ArquivoInventario, 16},
};

TEST_F(ConjuntoSuite, EachStepCallsItsSlotAndAnOpenReachesTheCompany)
{
    constexpr HRESULT kFalha = static_cast<HRESULT>(0x80041234u);
    for (const CasoSlot& caso : kSlots) {
        SCOPED_TRACE(caso.slot);
        CConjuntoServidores conjunto;
        const Passo passos[] = {servidores::Cria(caso.passo.servidor), servidores::Abre(caso.passo.servidor), caso.passo};
        const Abertura abertura{kEmpresa, kUsuario, 3};
        // Every step answers success on the test's company...
        EXPECT_TRUE(conjunto.Executa(passos, abertura));
        EXPECT_EQ(conjunto.Resultado(), S_OK);
        // ... and the injected failure of its slot is what the step answers.
        suite::InjectCallFailure(caso.clsid, caso.slot, 1, kFalha);
        const Passo passo[] = {caso.passo};
        conjunto.Executa(passo, abertura);
        EXPECT_EQ(conjunto.Resultado(), kFalha);
        suite::ClearCallFailures();
    }
}

// ---- The open blocks ----------------------------------------------------------------------

TEST(BlocosAbertura, CompanyCutToEachFieldUserAndSectionInPlace)
{
    // 27 characters: the chart block keeps 24 with no terminator, the branch block 24 and
    // zeros after, the requester block 29 and its terminator.
    const std::string empresa = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!";
    const BlocoAberturaPlano plano = BlocoPlano(empresa, 0x0102, 0x03040506, 'G');
    const auto* p = reinterpret_cast<const unsigned char*>(&plano);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 24), "ABCDEFGHIJKLMNOPQRSTUVWX");
    const unsigned char esperadoPlano[8] = {0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 'G', 0};
    EXPECT_EQ(std::memcmp(p + 24, esperadoPlano, 8), 0);

    const BlocoAberturaFiliais filiais = BlocoFiliais(empresa, 7, -2);
    EXPECT_EQ(std::string(filiais.Empresa, 24), "ABCDEFGHIJKLMNOPQRSTUVWX");
    for (std::size_t i = 24; i < 32; ++i)
        EXPECT_EQ(filiais.Empresa[i], 0) << i;
    EXPECT_EQ(WORD{filiais.Usuario}, 7);
    EXPECT_EQ(LONG{filiais.Secao}, -2);

    const BlocoAberturaRequerente requerente = BlocoRequerente(empresa, 9, 11);
    EXPECT_EQ(WORD{requerente.Usuario}, 9);
    EXPECT_EQ(LONG{requerente.Secao}, 11);
    EXPECT_STREQ(requerente.Empresa, "ABCDEFGHIJKLMNOPQRSTUVWXYZ!");

    const std::string longa(40, 'x');
    const BlocoAberturaRequerente cortada = BlocoRequerente(longa, 0, 0);
    EXPECT_EQ(std::string(cortada.Empresa), std::string(29, 'x'));
}

}   // namespace
}   // namespace qk::test
