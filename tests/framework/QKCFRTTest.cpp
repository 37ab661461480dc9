// The business-party client against two fake servers whose answers each test sets: the
// fill rules of the party record, the party texts, the party cache, the retries while a
// server is unavailable, and the refusals of a client that cannot read.
#include "TestSupport.h"
#include "framework/QKCFRT.h"

#include "framework/QKDma.h"
#include "framework/TextoRelatorio.h"
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/win/Bstr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The switches that only the library's configuration operations set.
struct CQKCFRTTeste {
    // Switches the party cache on and sets its entry limit in one step. The tests call it after
    // Abre and before the first read; reads made without it reach the server each time.
    static void LigaCache(CQKCFRT& cliente, DWORD limite)
    {
        cliente.m_cCacheParceiros = 1;
        cliente.m_lLimiteCache = limite;
    }
    // Has to run before Abre, because the opening decides whether the chart server is created and
    // opened. With 0 the client opens on the registry server alone.
    static void UsaPlano(CQKCFRT& cliente, char usa) { cliente.m_cUsaPlano = usa; }
};

namespace {

// The one answer the client treats as temporary: it pauses and tries again. Another failure, such
// as E_FAIL, ends the operation at the first call.
constexpr HRESULT kInacessivelCFRT = RPC_S_SERVER_UNAVAILABLE_HR;

// What the two fake servers hold and answer, and what they were asked.
struct Cenario {
    ConfiguracaoPlanoQK configuracao{};
    // A missing id makes LeConta answer S_FALSE, while a missing id in principais makes LeParceiro
    // answer E_FAIL, so the two servers report an unknown id differently.
    std::map<DWORD, RegContaPlano> contas;                 // Plano QK slot 4
    std::map<std::string, RegContaPlano> chaves;           // Plano QK slot 16
    std::map<DWORD, RegZEZUPrincipal> principais;          // ZEZU slot 10
    std::string texto1, texto2;
    // The records from here down are not keyed by party: the fake returns the same one whatever id
    // is asked for.
    RegZEZUTaxas taxas{};
    RegZEZUPessoaFisica fisica{};
    RegZEZUPessoaRelacionada relacionada{};
    RegZEZUPessoaJuridica juridica{};
    RegZEZU23 registro23{};
    RegZEZU29 registro29{};
    RegZEZUComplemento complemento{};
    RegZEZUInfoExtras extras{};

    // Counts calls received, whether they succeed or not, so a call repeated by the client adds
    // one for each attempt.
    std::map<std::pair<char, int>, int> chamadas;                          // ('P' or 'Z', slot)
    // The count goes down with each injected answer; an entry that has reached 0 stays in the map
    // and has no further effect.
    std::map<std::pair<char, int>, std::pair<int, HRESULT>> falhas;        // next n calls answer hr
    BlocoAberturaPlano bloco{};
    // Holds the parts mask of the latest LeParceiro call, also when that call was made to fail.
    DWORD partesPedidas = 0;
    DWORD chaveTaxas = 0;

    // Looks the pair up with find, so asking about a slot that was never called gives 0 and adds
    // no entry to the map.
    int Chamadas(char servidor, int slot) const
    {
        const auto achado = chamadas.find({servidor, slot});
        return achado == chamadas.end() ? 0 : achado->second;
    }
    // Replaces what was planned before for the same slot instead of adding to it.
    void Falha(char servidor, int slot, int vezes, HRESULT hr) { falhas[{servidor, slot}] = {vezes, hr}; }
};

// The class registry creates the servers without arguments, so they reach the running test through
// this pointer. SetUp sets it and TearDown clears it; the fake methods that use it do so without a
// null test, so no server may be called outside that span.
Cenario* g_cenario = nullptr;

// Counts the call; the injected answer of this call, or S_OK.
HRESULT ChamadaCFRT(char servidor, int slot)
{
    // Counted before the injected answer is looked up, so failed attempts are included. With 5
    // failures planned, calls 1 to 5 return the failure, call 6 returns S_OK and the count reads
    // 6.
    ++g_cenario->chamadas[{servidor, slot}];
    auto achado = g_cenario->falhas.find({servidor, slot});
    if (achado != g_cenario->falhas.end() && achado->second.first > 0) {
        --achado->second.first;
        return achado->second.second;
    }
    return S_OK;
}

// The chart server. Its methods record what they were asked, let ChamadaCFRT decide the answer,
// and fill their outputs from the scenario only on S_OK. The E_NOTIMPL methods do not count their
// calls.
class PlanoFalso final : public qk::com::ComObject<PlanoFalso, IPlanoQK> {
public:
    HRESULT Abre(BlocoAberturaPlano bloco) override
    {
        // Stored before the answer is chosen, so a test can inspect the block even when the
        // opening is made to fail.
        g_cenario->bloco = bloco;
        return ChamadaCFRT('P', 3);
    }
    HRESULT LeConta(DWORD id, RegContaPlano* conta) override
    {
        // The test is against S_OK and not FAILED, so an injected positive answer also returns
        // early and leaves the account untouched.
        if (const HRESULT hr = ChamadaCFRT('P', 4); hr != S_OK)
            return hr;
        // An unknown account answers S_FALSE, a success code. The client has to tell it from S_OK,
        // and reports it to its caller as CONTA_NAO_ENCONTRADA.
        const auto achada = g_cenario->contas.find(id);
        if (achada == g_cenario->contas.end())
            return S_FALSE;
        *conta = achada->second;
        return S_OK;
    }
    HRESULT GravaConta(const void*) override { return E_NOTIMPL; }
    HRESULT LeConfiguracao(ConfiguracaoPlanoQK* configuracao) override
    {
        if (const HRESULT hr = ChamadaCFRT('P', 7); hr != S_OK)
            return hr;
        *configuracao = g_cenario->configuracao;
        return S_OK;
    }
    HRESULT BuscaOuCriaConta(BSTR, DWORD*) override { return E_NOTIMPL; }
    HRESULT BuscaConta(BSTR, DWORD*) override { return E_NOTIMPL; }
    HRESULT QuantidadeContas(DWORD*) override { return E_NOTIMPL; }
    HRESULT QuantidadeLista(BSTR, DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT LeLista(DWORD, ItemListaPlano*) override { return E_NOTIMPL; }
    // The client sends both the short key and the classification through this method, so the map
    // serves either kind of key. The id returned is the Id inside the stored record, which a test
    // must set itself.
    HRESULT LeContaPorChave(BSTR chave, DWORD* id, RegContaPlano* conta) override
    {
        if (const HRESULT hr = ChamadaCFRT('P', 16); hr != S_OK)
            return hr;
        const auto achada = g_cenario->chaves.find(qk::BstrToLatin1(chave));
        if (achada == g_cenario->chaves.end())
            return S_FALSE;
        *conta = achada->second;
        *id = achada->second.Id;
        return S_OK;
    }
    HRESULT CriaConta(BSTR, DWORD*) override { return E_NOTIMPL; }
    HRESULT Prepara(DWORD, DWORD) override { return ChamadaCFRT('P', 27); }
    HRESULT LeContaParalela(DWORD, RegContaParalela*) override { return E_NOTIMPL; }
    HRESULT Inicia() override { return ChamadaCFRT('P', 37); }
};

// The registry server. LeParceiro looks its party up by id, the other reading methods go through
// Da and ignore the id, and the remaining ones answer E_NOTIMPL, so a client that came to depend
// on one of them would get a failure.
class ZEZUFalso final : public qk::com::ComObject<ZEZUFalso, IZEZU> {
public:
    HRESULT Abre(BSTR, DWORD, DWORD) override { return ChamadaCFRT('Z', 9); }
    HRESULT LeParceiro(DWORD id, RegZEZUPrincipal* principal, DWORD partes, TextosParceiroZEZU* textos) override
    {
        // Recorded before the answer is chosen; the cache test uses it to see which parts the
        // client combined.
        g_cenario->partesPedidas = partes;
        if (const HRESULT hr = ChamadaCFRT('Z', 10); hr != S_OK)
            return hr;
        // Unlike the chart server, an unknown id is a failure here, so a test has to add each
        // party it reads to principais.
        const auto achado = g_cenario->principais.find(id);
        if (achado == g_cenario->principais.end())
            return E_FAIL;
        *principal = achado->second;
        // Each call builds new strings and keeps no reference to them, so releasing them falls to
        // the caller. An empty text goes out as a null BSTR, a form the client also has to accept.
        textos->Texto1 = g_cenario->texto1.empty() ? nullptr : qk::Latin1ToBstr(g_cenario->texto1);
        textos->Texto2 = g_cenario->texto2.empty() ? nullptr : qk::Latin1ToBstr(g_cenario->texto2);
        return S_OK;
    }
    HRESULT LePessoaJuridica(DWORD, RegZEZUPessoaJuridica* r) override { return Da(11, g_cenario->juridica, r); }
    HRESULT LePessoaFisica(DWORD, RegZEZUPessoaFisica* r) override { return Da(12, g_cenario->fisica, r); }
    HRESULT LePessoaRelacionada(DWORD, RegZEZUPessoaRelacionada* r) override
    {
        return Da(13, g_cenario->relacionada, r);
    }
    HRESULT LeComplemento(DWORD, RegZEZUComplemento* r) override { return Da(14, g_cenario->complemento, r); }
    HRESULT LeInfoExtras(DWORD, RegZEZUInfoExtras* r) override { return Da(15, g_cenario->extras, r); }
    HRESULT LeRegistro23(DWORD, RegZEZU23* r) override { return Da(23, g_cenario->registro23, r); }
    HRESULT LeRegistro29(DWORD, RegZEZU29* r) override { return Da(29, g_cenario->registro29, r); }
    HRESULT LeTaxas(DWORD chave, RegZEZUTaxas* r) override
    {
        // Kept so that a test can check that the key came from ChaveTaxas of the main record.
        g_cenario->chaveTaxas = chave;
        return Da(32, g_cenario->taxas, r);
    }

    HRESULT GravaPrincipal(DWORD, const RegZEZUPrincipal*, const TextosParceiroZEZU*) override { return E_NOTIMPL; }
    HRESULT GravaPessoaJuridica(DWORD, const RegZEZUPessoaJuridica*) override { return E_NOTIMPL; }
    HRESULT GravaPessoaFisica(DWORD, const RegZEZUPessoaFisica*) override { return E_NOTIMPL; }
    HRESULT GravaPessoaRelacionada(DWORD, const RegZEZUPessoaRelacionada*) override { return E_NOTIMPL; }
    HRESULT GravaComplemento(DWORD, const RegZEZUComplemento*, DWORD*) override { return E_NOTIMPL; }
    HRESULT GravaInfoExtras(DWORD, const RegZEZUInfoExtras*) override { return E_NOTIMPL; }
    HRESULT QuantidadeListaLetra(BSTR, DWORD*) override { return E_NOTIMPL; }
    HRESULT LeListaLetra(BSTR, DWORD, ItemListaLetraZEZU*) override { return E_NOTIMPL; }
    HRESULT LeLote(DWORD, const DWORD*, ItemLoteZEZU*, DWORD) override { return E_NOTIMPL; }
    HRESULT QuantidadeIds(BSTR, BSTR, DWORD*) override { return E_NOTIMPL; }
    HRESULT LeIds(DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT GravaRegistro23(DWORD, const RegZEZU23*) override { return E_NOTIMPL; }
    HRESULT GravaContato(WORD, const RegContatoZEZU*, DWORD) override { return E_NOTIMPL; }
    HRESULT LeContato(WORD, RegContatoZEZU*) override { return E_NOTIMPL; }
    HRESULT LeContatoPorChave(DWORD, DWORD, DWORD, RegContatoZEZU*) override { return E_NOTIMPL; }
    HRESULT QuantidadeContatos(WORD*) override { return E_NOTIMPL; }
    HRESULT LeContatos(WORD, RegContatoZEZU*) override { return E_NOTIMPL; }
    HRESULT GravaRegistro29(DWORD, const RegZEZU29*) override { return E_NOTIMPL; }
    HRESULT GravaTaxas(DWORD, WORD, WORD, WORD, WORD, WORD, const char*) override { return E_NOTIMPL; }
    HRESULT Metodo35(BlocoZEZU<2368>) override { return E_NOTIMPL; }
    HRESULT Metodo36(DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo37(DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo38(DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo39(DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT LeInfoExtrasPorChave(DWORD, _Reg_InfoExtras_PS*) override { return E_NOTIMPL; }
    HRESULT Metodo41(DWORD, WORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo42(DWORD, WORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo43(DWORD, WORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo44(DWORD, WORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo46(BlocoZEZU<256>, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo47(BlocoZEZU<516>) override { return E_NOTIMPL; }
    HRESULT Metodo51(DWORD, WORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo52(DWORD, WORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo53(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo54(DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo55(DWORD, BlocoZEZU<32>, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo56(DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo57(DWORD, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo58(DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo59(DWORD, BlocoZEZU<384>, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT LeContatoCadastro(DWORD, _REG_DF_ZEZU_CONTATOPS*) override { return E_NOTIMPL; }
    HRESULT Metodo62(DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo63(BlocoZEZU<174>, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo64(DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo65(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo67(BlocoZEZU<458>, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo68(BlocoZEZU<458>, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo69(BlocoZEZU<458>, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo70(WORD, BlocoZEZU<74>, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo71(BlocoZEZU<108>, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo72(DWORD, BlocoZEZU<458>, DWORD) override { return E_NOTIMPL; }
    HRESULT Metodo73(DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    HRESULT IniciaBlocos() override { return E_NOTIMPL; }
    HRESULT TerminaBlocos() override { return E_NOTIMPL; }
    HRESULT LeBlocos(DWORD, RegBlocoZEZU*, DWORD*) override { return E_NOTIMPL; }

private:
    // Shared body of the reading methods that have one fixed record. Fonte and destino must have
    // the same record type, so a method paired with the wrong scenario field does not compile.
    template <class Registro>
    static HRESULT Da(int slot, const Registro& fonte, Registro* destino)
    {
        const HRESULT hr = ChamadaCFRT('Z', slot);
        // SUCCEEDED lets an injected positive answer fill the record too, whereas LeParceiro
        // leaves its outputs alone for anything but S_OK.
        if (SUCCEEDED(hr))
            *destino = fonte;
        return hr;
    }
};

template <std::size_t N>
void Copia(char (&campo)[N], const char* texto)
{
    // Up to the whole field, with no terminator when the text fills it.
    std::memcpy(campo, texto, std::min(std::strlen(texto), N));
}

// Reads a text field that may fill its whole width: strnlen stops at the first zero or at largura,
// so a field without terminator does not run into the next one.
std::string Texto(const void* registro, std::size_t offset, std::size_t largura)
{
    const char* p = static_cast<const char*>(registro) + offset;
    return std::string(p, strnlen(p, largura));
}

template <class T>
T Em(const void* registro, std::size_t offset)
{
    T valor;
    std::memcpy(&valor, static_cast<const BYTE*>(registro) + offset, sizeof valor);
    return valor;
}

// Expected days are computed with the library's own date class, so a comparison shows that the
// client converts the same way, not that the conversion is right. The large fill test therefore
// also checks that the result is not 0.
LONG DiaCompacto(WORD compacto)
{
    CQKDma dia;
    dia.DefineCompacta(compacto);
    return dia.Valor();
}

// Each test gets a new scenario with party 42 in registry mode. A test changes the scenario first
// and then opens a client, because the settings are read at opening; the party records are read
// later and may still change between reads.
class QKCFRTTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before a client can create a server, since the fakes dereference it in their first
        // counted call.
        g_cenario = &cenario;
        // From here on the activation code answers these two class ids with the fakes, so the
        // client under test runs its normal creation path.
        qk::com::RegisterBuiltInClass(CLSID_PlanoQK, &qk::com::CreateInstanceOf<PlanoFalso>);
        qk::com::RegisterBuiltInClass(CLSID_ZEZU, &qk::com::CreateInstanceOf<ZEZUFalso>);
        // Records the pause instead of waiting. The creation test alone would otherwise sleep 500
        // times 500 ms, that is 250 seconds. The lambda holds this fixture's address and is valid
        // only while the fixture lives.
        qk::platform::SetSleepHook([this](DWORD ms) { pausas.push_back(ms); });
        qk::platform::SetEventLogHook([](const std::string&, WORD, DWORD, const std::string&) {});
        // 'S' selects registry mode, where the code of the record goes straight to the registry
        // server. The chart tests change it to 'N' before they open the client.
        cenario.configuracao.ModoCadastro = 'S';
        MontaParceiro();
    }
    void TearDown() override
    {
        qk::com::UnregisterBuiltInClass(CLSID_PlanoQK);
        qk::com::UnregisterBuiltInClass(CLSID_ZEZU);
        // A test may end with injected creation failures unused; left in place they would hit the
        // next test's first Abre.
        qk::com::ClearCreateFailures();
        g_cenario = nullptr;
    }

    // Party 42: a natural person with a related person, rates, record 29 and extra
    // information; every server record carries recognisable values.
    void MontaParceiro()
    {
        RegZEZUPrincipal p{};
        Copia(p.Nome, "JOSE DA SILVA");
        Copia(p.Documento, "123.456.789-01");
        Copia(p.ChaveCurta, "JSILVA");
        Copia(p.Texto228, "ENDERECO");
        Copia(p.Texto1036, "TEXTO 1036");
        std::memcpy(p.Campo1092, "PRINT", 5);
        Copia(p.Texto1304, "ABCDEFGH");   // 6 characters fit, with no terminator
        p.Campo48 = 0x11223344;
        // This value and the next equal the offset at which the client's record must show them:
        // 104 from +52 lands at 104, and 100 from +56 lands at 100. Swapped copies would be
        // noticed.
        p.Campo52 = 104;
        p.Campo56 = 100;
        // 0x83 sets bits 0, 1 and 7. Bits 0 and 1 both name a kind, so the expected letter 'C'
        // shows which of them takes precedence.
        p.Flags1274 = 0x83;               // client and supplier bits, active, natural person
        // Binary 0101: bit 1 is clear and bit 2 is set, so the letters expected for them are 'N'
        // and 'S'.
        p.Flags1275 = 0x05;
        // Binary 0010 0101: bits 0, 2 and 5 are set, bits 1 and 7 are clear. The client turns some
        // of these bits into letters and others into the numbers 0 and 1, and the table checks
        // both forms.
        p.Flags1282 = 0x25;
        // With 'S' the client asks the server for the rates under ChaveTaxas; with 'N' it makes no
        // such call and the rates stay zero.
        p.Taxas1283 = 'S';
        p.ChaveTaxas = 7;
        p.TemRegistro29 = 1;
        // The parts this answer holds. The client copies the mask into its record, and the cache
        // compares it with the parts of a later request.
        p.Partes = 0x0F;
        // Amounts are stored in hundredths and become currency values: 1250 gives 12.50. Index 3
        // lies 6 bytes further on here and 24 bytes further on in the client's record, where each
        // amount takes 8 bytes.
        p.Centesimos[0] = 1250;
        p.Centesimos[3] = 1;
        // The largest 16-bit value. Read as unsigned it gives 655.35; a signed read would give
        // -0.01.
        p.Centesimos216 = 65535;
        std::memcpy(p.Campo1314, "FECHAMENTO12", 12);
        // The text sent has 7 characters and the count allows 5, so "Obs. um" must arrive as "Obs.
        // ". The count of 0 below must give an empty text although the server sends one.
        p.TamanhoTexto1 = 5;
        p.TamanhoTexto2 = 0;
        cenario.principais[42] = p;
        cenario.texto1 = "Obs. um";
        cenario.texto2 = "ignorado";

        cenario.taxas.Centesimos[0] = 1250;
        cenario.taxas.Centesimos[4] = 3;
        Copia(cenario.taxas.Texto, "TAXA1");

        // Any id other than 0 makes the client read the related person as well.
        cenario.fisica.IdRelacionada = 9;
        cenario.fisica.EstadoCivil = 'V';
        Copia(cenario.fisica.Texto430, "RG 1234");
        Copia(cenario.fisica.Texto50, "NOME DO PAI");

        // The document travels as packed digits: the 11 digits of a CPF go into 6 bytes, and the
        // client unpacks and punctuates them.
        QKPackDigits("12345678901", cenario.relacionada.Documento, 6);
        // Ten days after 28856, the first value of the compact range. The line below takes the
        // value just before that range, which must come out as day 0.
        cenario.relacionada.Dia8 = 28856 + 10;
        cenario.relacionada.Dia160 = 28855;   // before the compact range
        // These two bytes follow the six document bytes. A 14-digit document needs them as well,
        // so the CNPJ test clears this field before it writes its digits.
        cenario.relacionada.Campo158 = 0xBEEF;
        Copia(cenario.relacionada.Texto164, "CONJUGE");

        cenario.registro23.Centesimos24 = 250;
        std::memcpy(cenario.registro23.Texto26, "T26", 3);
        cenario.registro23.Campo32 = 0x1234;
        cenario.registro29.Campo0 = 0x2929;

        // Seven digits, because the leading zero is lost in a number. The client has to restore
        // it: 01310100, or 01.310-100 when punctuated.
        cenario.complemento.Cep = 1310100;
        // This flag sets the punctuation letter, which affects the postal code of the same record
        // and is kept by the client for Pontuacao().
        cenario.complemento.Flags402 = ZEZU_COMPLEMENTO_PONTUADO;
        cenario.complemento.Campo4 = 0x0404;
        // Without this mark the client does not ask for the extra information and leaves its text
        // empty.
        cenario.complemento.TemInfoExtras = 1;
        Copia(cenario.complemento.Texto56, "COMPLEMENTO");
        Copia(cenario.extras.Texto, "INFORMACAO EXTRA");
    }

    // Opening twice through this helper names the same company, which keeps the cache; a test that
    // needs another company calls cliente.Abre itself.
    HRESULT Abre(CQKCFRT& cliente) { return cliente.Abre("EMPRESA", 3, 77); }

    // Reads by code into a zeroed record, with 0 as the mask of requested parts, and returns a
    // copy. It uses EXPECT because the fatal ASSERT macros need a function that returns void, so a
    // test goes on after a wrong answer.
    RegistroZEZUCompleto Le(CQKCFRT& cliente, DWORD codigo, HRESULT esperado = S_OK)
    {
        RegistroZEZUCompleto registro{};
        registro.Registro.Codigo = codigo;
        EXPECT_EQ(cliente.Le(&registro, 0), esperado);
        return registro;
    }

    qk::test::HookGuard hooks;
    qk::test::RegistryFixture registro;
    Cenario cenario;
    std::vector<DWORD> pausas;
};

// ---- Party texts ---------------------------------------------------------------------------

struct CasoDocumento {
    const char* digitos;
    const char* texto;
};

TEST(QKCFRTTextos, DocumentsArePunctuatedByTheirLength)
{
    // The number of digits alone decides: 11 and 14 are punctuated, while other lengths, the empty
    // text included, come back unchanged.
    const CasoDocumento casos[] = {
        {"12345678901", "123.456.789-01"},        // CPF
        {"12345678000195", "12.345.678/0001-95"}, // CNPJ
        {"1234567890", "1234567890"},
        {"123456789012", "123456789012"},
        {"", ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(CQKCFRT::PontuaDocumento(caso.digitos), caso.texto) << caso.digitos;
}

struct CasoCep {
    DWORD cep;
    char pontuacao;
    const char* texto;
};

TEST(QKCFRTTextos, PostalCodesWithAndWithoutPunctuation)
{
    // Seven digits are padded to eight, but 123456 and 0 come back as plain numbers even with 'S'.
    // The last three digits follow the dash and the three before them follow the point, so the
    // ten-digit maximum becomes 4294.967-295.
    const CasoCep casos[] = {
        {1310100, 'N', "01310100"},  {1310100, 'S', "01.310-100"}, {22041001, 'S', "22.041-001"},
        {22041001, 'N', "22041001"}, {123456, 'S', "123456"},       {0, 'S', "0"},
        {4294967295u, 'S', "4294.967-295"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(CQKCFRT::FormataCep(caso.cep, caso.pontuacao), caso.texto) << caso.cep << caso.pontuacao;
}

TEST(QKCFRTTextos, MaritalStatesInEitherCase)
{
    // An unknown letter, or the zero of an empty field, must give an empty string and not a null
    // pointer: EXPECT_STREQ tells the two apart.
    const std::pair<char, const char*> casos[] = {
        {'c', "Casado"},     {'C', "Casado"},   {'s', "Solteiro"},   {'d', "Divorciado"}, {'v', "Viúvo"},
        {'V', "Viúvo"},      {'x', "Separado"}, {'Z', "Convivente"}, {'q', ""},           {'\0', ""},
    };
    for (const auto& [letra, texto] : casos)
        EXPECT_STREQ(CQKCFRT::EstadoCivil(letra), texto) << letra;
}

struct CasoTelefone {
    const char* numero;
    char pontuacao;
    const char* texto;
};

TEST(QKCFRTTextos, PhonesArePunctuatedByTheirNumberOfDigits)
{
    // The last four digits follow the dash. From nine digits on an area code is split off: 9
    // digits divide as 2+3+4, 10 as 3+3+4, 11 as 3+4+4 and 12 as 4+4+4. Four digits or fewer have
    // nothing to separate.
    const CasoTelefone casos[] = {
        {"1234", 'S', "1234"},
        {"12345", 'S', "1-2345"},
        {"12345678", 'S', "1234-5678"},
        {"112345678", 'S', "(11)234-5678"},
        {"1123456789", 'S', "(112)345-6789"},
        {"11234567890", 'S', "(112)3456-7890"},
        {"011234567890", 'S', "(0112)3456-7890"},
        {"0112345678901", 'S', "0112345678901"},   // more than 12 digits: unchanged
        {"12345678", 'N', "12345678"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(CQKCFRT::PontuaTelefone(caso.numero, caso.pontuacao), caso.texto) << caso.numero;
}

// ---- Reading a party -------------------------------------------------------------------------

struct CampoEsperado {
    const char* nome;
    std::size_t offset;
    std::string bytes;   // the field's bytes from its offset
};

// Built with an explicit length, so zero bytes inside the data are kept and compared.
std::string B(const void* dados, std::size_t n)
{
    return std::string(static_cast<const char*>(dados), n);
}

template <class T>
std::string B(const T& valor)
{
    return B(&valor, sizeof valor);
}

std::string CyDe(double valor)
{
    CY cy{};
    // CY counts ten-thousandths: 12.5 becomes 125000. Rounding is needed because a decimal such as
    // 655.35 has no exact double, and truncation could give one unit less.
    cy.int64 = std::llround(valor * 10000);
    return B(cy);
}

TEST_F(QKCFRTTest, ReadingANaturalPersonFillsTheRecordByTheFillRules)
{
    CQKCFRT cliente;
    ASSERT_EQ(Abre(cliente), S_OK);
    // The copy must outlive the reference r taken below, so it is kept in a variable of its own.
    const RegistroZEZUCompleto lido = Le(cliente, 42);
    const RegistroZEZU& r = lido.Registro;

    const CampoEsperado campos[] = {
        {"identifier", 92, B(DWORD{42})},
        {"code", 96, B(DWORD{42})},
        {"copy of main +56 (closing)", 100, B(DWORD{100})},
        {"copy of main +52 (closing)", 104, B(DWORD{104})},
        {"main +48", 72, B(DWORD{0x11223344})},
        {"hundredths +196: 12.5", 0, CyDe(12.5)},
        {"hundredths +202: 0.01", 24, CyDe(0.01)},
        {"hundredths +216: 655.35", 64, CyDe(655.35)},
        {"name", 984, std::string("JOSE DA SILVA") + '\0'},
        {"classification emptied in registry mode", 1036, std::string(1, '\0')},
        {"short key", 1300, std::string("JSILVA") + '\0'},
        {"second copy of the short key", 1068, std::string("JSILVA") + '\0'},
        {"document", 1184, std::string("123.456.789-01") + '\0'},
        {"main +1036 text", 1100, std::string("TEXTO 1036") + '\0'},
        {"main +1092 bytes", 1132, "PRINT"},
        {"at most 6 characters, no terminator", 217, std::string("ABCDEF") + '\0'},
        {"text +228", 228, std::string("ENDERECO") + '\0'},
        {"kind: bit 0 wins over bit 1", 1320, "C"},
        {"active", 1321, "A"},
        {"natural person", 1322, "F"},
        {"1275 bits 0..3", 1323, "S"},
        {"1275 bit 1", 1325, "N"},
        {"1275 bit 2", 1326, "S"},
        {"1282 bit 0 'A'", 1330, "A"},
        {"1282 bit 1", 1331, "N"},
        {"1282 bit 2 as 1", 1332, std::string(1, '\1')},
        {"1282 bit 5 as 1", 1347, std::string(1, '\1')},
        {"1282 bit 7 as 0", 1351, std::string(1, '\0')},
        {"rates flag copied", 3524, "S"},
        {"parts mask", 3534, B(DWORD{0x0F})},
        {"closing +1314", 3538, "FECHAMENTO12"},
        {"rate 1: 12.5", 3408, CyDe(12.5)},
        {"rate 5: 0.03", 3440, CyDe(0.03)},
        {"rate text", 1312, std::string("TAXA1") + '\0'},
        {"record 23 +32", 1344, B(WORD{0x1234})},
        {"record 23 hundredths: 2.5", 3332, CyDe(2.5)},
        {"record 23 text (no letter at +30)", 3356, "T26"},
        {"record 29", 3364, B(WORD{0x2929})},
        {"complement +4 (bit 2 clear)", 2584, B(DWORD{0x0404})},
        {"complement text", 2610, "COMPLEMENTO"},
        {"postal code punctuated", 2960, std::string("01.310-100") + '\0'},
        {"complement active", 3064, "A"},
        {"punctuation letter", 3066, "S"},
        {"bit 2 letter", 3068, "N"},
        {"extra information", 3072, std::string("INFORMACAO EXTRA") + '\0'},
        {"natural person +430", 1266, std::string("RG 1234") + '\0'},
        {"natural person +50", 1632, std::string("NOME DO PAI") + '\0'},
        {"marital status", 2022, std::string("Viúvo") + '\0'},
        {"related person document", 2524, std::string("123.456.789-01") + '\0'},
        {"related person day", 2146, B(DiaCompacto(28856 + 10))},
        {"day before the compact range", 2152, B(LONG{0})},
        {"related person +158", 2150, B(WORD{0xBEEF})},
        {"related person text", 2160, std::string("CONJUGE") + '\0'},
    };
    // Compares raw bytes at fixed offsets and not named members, so a member that moved within the
    // record is found as well as a wrong value.
    for (const auto& campo : campos)
        EXPECT_EQ(B(reinterpret_cast<const BYTE*>(&r) + campo.offset, campo.bytes.size()), campo.bytes) << campo.nome;

    // Guards the related person's day in the table: were the conversion to give 0, that comparison
    // would also pass for a client that left the field empty.
    EXPECT_NE(DiaCompacto(28856 + 10), 0);
    // The letter was taken from the complement just read, so it describes the latest party and not
    // a setting of the client.
    EXPECT_EQ(cliente.Pontuacao(), 'S');
    EXPECT_EQ(cenario.chaveTaxas, 7u);
    // The natural-person path: slots 12 and 13 are asked once each, and slot 11, the legal entity,
    // not at all.
    EXPECT_EQ(cenario.Chamadas('Z', 12), 1);
    EXPECT_EQ(cenario.Chamadas('Z', 13), 1);
    EXPECT_EQ(cenario.Chamadas('Z', 11), 0);
    EXPECT_EQ(cenario.Chamadas('Z', 29), 1);
    EXPECT_EQ(cenario.Chamadas('Z', 15), 1);
}

TEST_F(QKCFRTTest, TheEntryTakesTheCountedTextsOfTheMainRecord)
{
    CQKCFRT cliente;
    ASSERT_EQ(Abre(cliente), S_OK);
    CQKCFRTDados dados;
    // LeRegistro takes its input from the record inside the entry, so the code has to be set there
    // before the call.
    dados.m_Registro.Registro.Codigo = 42;
    ASSERT_EQ(cliente.LeRegistro(dados, 0), S_OK);
    EXPECT_EQ(dados.m_Texto1, "Obs. ") << "the count limits the text";
    EXPECT_EQ(dados.m_Texto2, "") << "a count of 0 gives an empty text";
}

TEST_F(QKCFRTTest, ALegalEntityIsReadWithItsOwnRecord)
{
    RegZEZUPrincipal& p = cenario.principais[42];
    // 0x50 sets bits 4 and 6. With bits 0 to 3 clear, bit 4 gives the kind letter.
    p.Flags1274 = 0x50;   // 'D' (bit 4), inactive, legal entity
    p.TemRegistro29 = 0;
    p.Taxas1283 = 'N';
    std::memcpy(cenario.juridica.Campo32, "RAZAO JURIDICA", 14);
    Copia(cenario.juridica.Texto94, "TEXTO QUE PASSA DE VINTE");
    // Above 32767, so a signed 16-bit read of the day would show as a wrong date.
    cenario.juridica.Dia218 = 40000;
    cenario.complemento.Flags402 = ZEZU_COMPLEMENTO_INATIVO | ZEZU_COMPLEMENTO_BIT2;
    cenario.complemento.TemInfoExtras = 0;

    CQKCFRT cliente;
    ASSERT_EQ(Abre(cliente), S_OK);
    const RegistroZEZU r = Le(cliente, 42).Registro;
    EXPECT_EQ(r.Tipo, 'D');
    EXPECT_EQ(r.Situacao, 'I');
    EXPECT_EQ(r.Pessoa, 'J');
    EXPECT_EQ(B(r.TextoPessoaJuridica, 14), "RAZAO JURIDICA");
    EXPECT_EQ(B(r.Texto1418, 20), "TEXTO QUE PASSA DE V") << "at most 20 characters";
    // The unary plus passes a copy. EXPECT_EQ takes its arguments by reference, and the record is
    // packed, with four-byte fields at offsets such as 2146, so its fields should not be bound
    // directly.
    EXPECT_EQ(+r.Dia1370, DiaCompacto(40000));
    EXPECT_EQ(+r.Campo2584, 0u) << "bit 2 set: +4 not copied";
    EXPECT_EQ(r.SituacaoComplemento, 'I');
    EXPECT_EQ(r.Pontuacao, 'N');
    EXPECT_EQ(Texto(&r, 2960, 18), "01310100") << "no punctuation";
    EXPECT_EQ(r.InfoExtras[0], '\0');
    // Le starts from a zeroed record and slot 32 is not called, so the rates must still be all
    // zero.
    EXPECT_EQ(B(r.Taxas, sizeof r.Taxas), std::string(sizeof r.Taxas, '\0'));
    EXPECT_EQ(cenario.Chamadas('Z', 11), 1);
    EXPECT_EQ(cenario.Chamadas('Z', 12), 0);
    EXPECT_EQ(cenario.Chamadas('Z', 13), 0);
    EXPECT_EQ(cenario.Chamadas('Z', 29), 0);
    EXPECT_EQ(cenario.Chamadas('Z', 15), 0);
    EXPECT_EQ(cenario.Chamadas('Z', 32), 0);
}

TEST_F(QKCFRTTest, KindLetterFromTheFirstSetBitOrBlank)
{
    // The lowest set bit among bits 0 to 4 decides: 0x0C has bits 2 and 3 and gives 'R', not 'T'.
    // 0x60 has just bits 5 and 6, which name no kind, so the letter is a blank.
    const std::pair<BYTE, char> casos[] = {{0x83, 'C'}, {0x02, 'F'}, {0x0C, 'R'}, {0x08, 'T'}, {0x10, 'D'}, {0x60, ' '}};
    CQKCFRT cliente;
    ASSERT_EQ(Abre(cliente), S_OK);
    for (const auto& [flags, tipo] : casos) {
        // The same client sees the new flags on each pass because its cache is off; with the cache
        // on, the first answer would be returned again.
        cenario.principais[42].Flags1274 = flags;
        EXPECT_EQ(Le(cliente, 42).Registro.Tipo, tipo) << int(flags);
    }
}

TEST_F(QKCFRTTest, ARelatedPersonOnlyWhenTheNaturalPersonNamesOne)
{
    // The natural person is still read, since the id of the related person comes from that record;
    // the 0 found there stops the second call.
    cenario.fisica.IdRelacionada = 0;
    CQKCFRT cliente;
    ASSERT_EQ(Abre(cliente), S_OK);
    const RegistroZEZU r = Le(cliente, 42).Registro;
    EXPECT_EQ(cenario.Chamadas('Z', 12), 1);
    EXPECT_EQ(cenario.Chamadas('Z', 13), 0);
    EXPECT_EQ(B(r.DocumentoRelacionado, sizeof r.DocumentoRelacionado), std::string(16, '\0'));
}

TEST_F(QKCFRTTest, ACnpjOfTheRelatedPersonIsPunctuatedAndFitsItsField)
{
    std::memset(cenario.relacionada.Documento, 0, sizeof cenario.relacionada.Documento);
    cenario.relacionada.Campo158 = 0;
    BYTE empacotado[8] = {};
    QKPackDigits("12345678000195", empacotado, 8);
    // Writes 8 bytes from offset 152: the six of Documento and the two of Campo158. The copy goes
    // through the whole record because Documento alone is too short for 14 digits.
    std::memcpy(reinterpret_cast<BYTE*>(&cenario.relacionada) + 152, empacotado, 8);
    CQKCFRT cliente;
    ASSERT_EQ(Abre(cliente), S_OK);
    const RegistroZEZU r = Le(cliente, 42).Registro;
    // "12.345.678/0001-95" has 18 characters: the field keeps 15 and a terminator.
    EXPECT_EQ(B(r.DocumentoRelacionado, 16), std::string("12.345.678/0001") + '\0');
}

TEST_F(QKCFRTTest, APartyIsFoundByItsShortKeyWhenItHasNoCode)
{
    RegContaPlano conta{};
    conta.Id = 42;
    cenario.chaves["JSILVA"] = conta;
    CQKCFRT cliente;
    ASSERT_EQ(Abre(cliente), S_OK);
    RegistroZEZUCompleto registro{};
    Copia(registro.Registro.ChaveCurta, "JSILVA");
    ASSERT_EQ(cliente.Le(&registro, 0), S_OK);
    EXPECT_EQ(+registro.Registro.IdRegistro, 42u);
    // The code was 0 on entry; the client fills it with the id found through the key, so a later
    // read can go by code.
    EXPECT_EQ(+registro.Registro.Codigo, 42u);
    EXPECT_EQ(Texto(&registro, 984, 52), "JOSE DA SILVA");

    RegistroZEZUCompleto outro{};
    // The record has a classification and no short key, so the client searches by that. The
    // chart's S_FALSE becomes CHAVE_NAO_ENCONTRADA, and the registry server is not needed.
    Copia(outro.Registro.Classificacao, "NAO.EXISTE");
    EXPECT_EQ(cliente.Le(&outro, 0), CQKCFRT::CHAVE_NAO_ENCONTRADA);
    EXPECT_EQ(cenario.Chamadas('P', 16), 2);
}

TEST_F(QKCFRTTest, ARecordWithoutCodeOrKeyIsNotLookedUpAndStaysAsItWas)
{
    CQKCFRT cliente;
    ASSERT_EQ(Abre(cliente), S_OK);
    RegistroZEZUCompleto registro{};
    Copia(registro.Registro.Nome, "INTACTO");
    // The name and the trailer are markers at different places of the record; the byte comparison
    // below shows that the refusal comes before the client clears or fills anything.
    registro.Trailer = 0xABCD;
    const RegistroZEZUCompleto antes = registro;
    EXPECT_EQ(cliente.Le(&registro, 0), CQKCFRT::SEM_CODIGO);
    EXPECT_EQ(B(registro), B(antes));
    EXPECT_EQ(cenario.Chamadas('Z', 10), 0);
}

// ---- Chart mode ------------------------------------------------------------------------------

TEST_F(QKCFRTTest, ChartModeReadsTheAccountFirst)
{
    // Must precede Abre, which reads the settings.
    cenario.configuracao.ModoCadastro = 'N';
    RegContaPlano conta{};
    // The account and the party have different ids, so the checks can tell Codigo, which keeps the
    // account's 500, from IdRegistro, which takes the party's 42.
    conta.Id = 500;
    conta.IdParceiro = 42;
    Copia(conta.Classificacao, "2.1.01.0001");
    Copia(conta.Descricao, "CONTA DO FORNECEDOR");
    Copia(conta.Documento, "12.345.678/0001-95");
    // Fifteen characters, for two fields of different width: the copy at 1300 is cut to 10 and a
    // terminator, the one at 1068 holds the whole key.
    Copia(conta.ChaveCurta, "CHAVECURTALONGA");
    conta.Tipo = 'A';
    conta.Campo111 = 'Z';
    // The letters at indexes 2, 4 and 5 are 'S'. The client tests the representative at 5 before
    // the carrier at 4, so the carrier's 'T' is the letter that remains: the order of the tests
    // counts, not the position.
    std::memcpy(conta.Indicadores, "NNSNSSNNNNN", 11);   // client (166), carrier (168), representative (169)
    cenario.contas[500] = conta;

    CQKCFRT cliente;
    ASSERT_EQ(Abre(cliente), S_OK);
    const RegistroZEZU r = Le(cliente, 500).Registro;
    EXPECT_EQ(+r.Codigo, 500u);
    EXPECT_EQ(+r.IdRegistro, 42u);
    EXPECT_EQ(Texto(&r, 1036, 32), "2.1.01.0001");
    EXPECT_EQ(Texto(&r, 984, 52), "CONTA DO FORNECEDOR") << "the account's name, not the main record's";
    EXPECT_EQ(Texto(&r, 1184, 20), "12.345.678/0001-95");
    EXPECT_EQ(Texto(&r, 1300, 11), "CHAVECURTA") << "10 characters and a terminator";
    EXPECT_EQ(Texto(&r, 1068, 32), "CHAVECURTALONGA");
    EXPECT_EQ(r.Tipo, 'T') << "client, representative, carrier in that order: the last 'S' wins";
    EXPECT_EQ(B(r.Campo1335, 2), "AZ");
    EXPECT_EQ(r.Pessoa, 'F') << "the main record still gives the person letter";
}

TEST_F(QKCFRTTest, ChartModeAccountWithoutRegistryIdGivesTheChartDataOnly)
{
    cenario.configuracao.ModoCadastro = 'N';
    RegContaPlano conta{};
    // IdParceiro stays 0, so there is no party to read: slot 10 is not called and the situation
    // letter 'A' is expected without a main record.
    conta.Id = 501;
    Copia(conta.Descricao, "SO NO PLANO");
    cenario.contas[501] = conta;
    CQKCFRT cliente;
    ASSERT_EQ(Abre(cliente), S_OK);
    const RegistroZEZU r = Le(cliente, 501).Registro;
    EXPECT_EQ(r.Situacao, 'A');
    EXPECT_EQ(Texto(&r, 984, 52), "SO NO PLANO");
    EXPECT_EQ(cenario.Chamadas('Z', 10), 0);

    // The chart answers S_FALSE for 999. That is a missing account and not a broken server, so the
    // client must keep both connections.
    Le(cliente, 999, CQKCFRT::CONTA_NAO_ENCONTRADA);
    EXPECT_NE(cliente.ServidorCadastro(), nullptr) << "a positive answer releases nothing";
}

// ---- Opening, refusals and the cache ----------------------------------------------------------

TEST_F(QKCFRTTest, OpeningSendsTheOpenBlockAndReadsTheSettings)
{
    cenario.configuracao.UsaChaveCurta = 's';
    CQKCFRT cliente;
    // The 3 and the 77 are passed on in the open block, where the checks below find them at
    // Campo24 and Campo26.
    ASSERT_EQ(cliente.Abre("EMPRESA COM NOME DE MAIS DE VINTE E QUATRO", 3, 77), S_OK);
    // The block's field has 24 bytes and the name fills it, so there is no terminator and the
    // bytes are compared by length. The client's own copy is longer and is checked separately.
    EXPECT_EQ(B(cenario.bloco.Empresa, 24), "EMPRESA COM NOME DE MAIS");
    EXPECT_EQ(+cenario.bloco.Campo24, 3);
    EXPECT_EQ(+cenario.bloco.Campo26, 77u);
    EXPECT_EQ(cenario.bloco.Plano, 'C');
    EXPECT_STREQ(cliente.Empresa(), "EMPRESA COM NOME DE MAIS DE V") << "29 characters kept";
    EXPECT_EQ(cenario.Chamadas('P', 37), 1);
    EXPECT_EQ(cenario.Chamadas('P', 27), 1);
    EXPECT_EQ(cenario.Chamadas('P', 7), 1);
    EXPECT_EQ(cenario.Chamadas('Z', 9), 1);
}

TEST_F(QKCFRTTest, WithoutTheChartServerTheClientOpensButRefusesToRead)
{
    CQKCFRT cliente;
    // Switched off before the opening, so the chart server is not even created. The opening still
    // succeeds, and the refusal comes with the first read.
    CQKCFRTTeste::UsaPlano(cliente, 0);
    EXPECT_EQ(Abre(cliente), S_OK);
    EXPECT_EQ(cliente.ServidorPlano(), nullptr);
    EXPECT_EQ(cenario.Chamadas('P', 3), 0);
    EXPECT_EQ(cenario.Chamadas('Z', 9), 1);
    Le(cliente, 42, CQKCFRT::ERRO_NAO_ABERTO);
    EXPECT_EQ(cenario.Chamadas('Z', 10), 0);
}

TEST_F(QKCFRTTest, AnUnopenedClientRefusesToRead)
{
    CQKCFRT cliente;
    // The answer is written as a number and not by a constant's name, so the test fixes the value
    // itself. The cast is needed because the unsigned literal does not fit a positive HRESULT.
    Le(cliente, 42, static_cast<HRESULT>(0x80043FED));
}

TEST_F(QKCFRTTest, AFullCacheTakesNoNewEntry)
{
    cenario.principais[43] = cenario.principais[42];
    CQKCFRT cliente;
    ASSERT_EQ(Abre(cliente), S_OK);
    CQKCFRTTeste::LigaCache(cliente, 1);
    Le(cliente, 42);
    Le(cliente, 42);
    EXPECT_EQ(cenario.Chamadas('Z', 10), 1) << "the second read comes from the cache";
    Le(cliente, 43);
    Le(cliente, 43);
    // Party 42 cost one call and party 43 costs two. A full cache neither drops an old entry nor
    // refuses the read; it just does not store the result.
    EXPECT_EQ(cenario.Chamadas('Z', 10), 3) << "the cache was full: 43 is read each time";
    EXPECT_EQ(cliente.EntradasCache(), 1u);
}

TEST_F(QKCFRTTest, TheDefaultCacheLimitIs5000)
{
    for (DWORD codigo = 1; codigo <= 5001; ++codigo)
        cenario.principais[codigo] = cenario.principais[42];
    CQKCFRT cliente;
    ASSERT_EQ(Abre(cliente), S_OK);
    CQKCFRTTeste::LigaCache(cliente, CQKCFRT::LIMITE_CACHE);
    for (DWORD codigo = 1; codigo <= 5001; ++codigo)
        Le(cliente, codigo);
    EXPECT_EQ(cliente.EntradasCache(), 5000u);
    const int antes = cenario.Chamadas('Z', 10);
    Le(cliente, 5001);
    // 5000 was the last entry that fitted and comes from the cache, so these two reads add one
    // call and not two.
    Le(cliente, 5000);
    EXPECT_EQ(cenario.Chamadas('Z', 10), antes + 1) << "5001 read again, 5000 from the cache";
}

TEST_F(QKCFRTTest, ACachedEntryWithFewerPartsIsReadAgainAndReplaced)
{
    CQKCFRT cliente;
    ASSERT_EQ(Abre(cliente), S_OK);
    CQKCFRTTeste::LigaCache(cliente, 10);
    // Stores the entry with the parts of the main record, 0x0F, although the request itself asked
    // for 0.
    Le(cliente, 42);
    RegistroZEZUCompleto registro{};
    registro.Registro.Codigo = 42;
    EXPECT_EQ(cliente.Le(&registro, 0x03), S_OK);
    EXPECT_EQ(cenario.Chamadas('Z', 10), 1) << "the cached parts (0x0F) cover 0x03";
    // 0x30 has no bit in common with 0x0F, so the entry does not cover it. The client asks for
    // 0x30 | 0x0F = 0x3F, so the new entry does not lose the parts already held.
    EXPECT_EQ(cliente.Le(&registro, 0x30), S_OK);
    EXPECT_EQ(cenario.Chamadas('Z', 10), 2);
    EXPECT_EQ(cenario.partesPedidas, 0x3Fu) << "the parts asked for and those held";
    registro = RegistroZEZUCompleto{};
    registro.Registro.Codigo = 42;
    // A request for 0 parts would be covered by any entry, so just this mark can cause the third
    // call.
    registro.Registro.LerNovamente = 1;
    EXPECT_EQ(cliente.Le(&registro, 0), S_OK);
    EXPECT_EQ(cenario.Chamadas('Z', 10), 3) << "read-again skips the cache";
}

TEST_F(QKCFRTTest, AnotherCompanyEmptiesTheCacheTheSameOneKeepsIt)
{
    CQKCFRT cliente;
    ASSERT_EQ(Abre(cliente), S_OK);
    CQKCFRTTeste::LigaCache(cliente, 10);
    Le(cliente, 42);
    ASSERT_EQ(Abre(cliente), S_OK);
    EXPECT_EQ(cliente.EntradasCache(), 1u);
    ASSERT_EQ(cliente.Abre("OUTRA", 3, 77), S_OK);
    EXPECT_EQ(cliente.EntradasCache(), 0u);
    // One slot 9 call for each Abre, the repeated one for the same company included: keeping the
    // cache does not mean skipping the opening.
    EXPECT_EQ(cenario.Chamadas('Z', 9), 3) << "the servers are reused and opened again";
}

// ---- Retries while a server is unavailable ------------------------------------------------------

TEST_F(QKCFRTTest, CreationIsTried500TimesWhileTheServerIsUnavailable)
{
    // Exactly as many failures as the client makes attempts: one fewer and the last attempt would
    // succeed.
    qk::com::InjectCreateFailure(CLSID_ZEZU, 500, kInacessivelCFRT);
    CQKCFRT cliente;
    EXPECT_EQ(Abre(cliente), kInacessivelCFRT);
    // Parentheses matter here: this is 500 elements of value 500, while braces would make a vector
    // of two. There is a pause after each failed attempt, the last one included.
    EXPECT_EQ(pausas, std::vector<DWORD>(500, 500));
    EXPECT_EQ(cliente.ServidorCadastro(), nullptr);
}

TEST_F(QKCFRTTest, CreationSucceedsAfterSomeFailures)
{
    qk::com::InjectCreateFailure(CLSID_PlanoQK, 3, kInacessivelCFRT);
    CQKCFRT cliente;
    EXPECT_EQ(Abre(cliente), S_OK);
    // Three failures, three pauses and a fourth attempt that succeeds, so a success is not
    // followed by a pause.
    EXPECT_EQ(pausas.size(), 3u);
    EXPECT_NE(cliente.ServidorPlano(), nullptr);
}

// One case of the repetition test: falhas is what the server is told to fail, chamadas is what it
// must have received afterwards, and liberado says whether the client must have let go of both
// servers.
struct CasoRepeticao {
    char servidor;
    int slot;
    int falhas;
    HRESULT esperado;
    int chamadas;
    bool liberado;
};

TEST_F(QKCFRTTest, EachCallIsRepeatedAtMost400TimesWhileTheServerIsUnavailable)
{
    // Both sides of the limit of 400 calls: after 399 failures the last call succeeds, and with
    // 400 none does. With 1000 planned the client still stops at 400. Slots 10, 12, 14 and 32 are
    // reached at different points of a read, so the rule is checked at each.
    const CasoRepeticao casos[] = {
        {'Z', 10, 400, kInacessivelCFRT, 400, true},
        {'Z', 10, 5, S_OK, 6, false},
        {'Z', 12, 399, S_OK, 400, false},
        {'Z', 14, 1000, kInacessivelCFRT, 400, true},
        {'Z', 32, 400, kInacessivelCFRT, 400, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(1, caso.servidor) + std::to_string(caso.slot) + " x" + std::to_string(caso.falhas));
        cenario.chamadas.clear();
        cenario.falhas.clear();
        pausas.clear();
        CQKCFRT cliente;
        ASSERT_EQ(Abre(cliente), S_OK);
        // Planned after the opening, so the counts and pauses below belong to the read alone.
        cenario.Falha(caso.servidor, caso.slot, caso.falhas, kInacessivelCFRT);
        Le(cliente, 42, caso.esperado);
        EXPECT_EQ(cenario.Chamadas(caso.servidor, caso.slot), caso.chamadas);
        // The planned failures capped at 400: 1000 gives 400 pauses, 5 gives 5.
        EXPECT_EQ(pausas.size(), static_cast<std::size_t>(std::min(caso.falhas, 400)));
        EXPECT_EQ(cliente.ServidorCadastro() == nullptr, caso.liberado);
        // The chart server is released too, although the failure came from the registry server:
        // the client gives up both together.
        EXPECT_EQ(cliente.ServidorPlano() == nullptr, caso.liberado);
        if (caso.liberado) {
            Le(cliente, 42, CQKCFRT::ERRO_NAO_ABERTO);
            // In the case of 1000 failures 600 are still pending; without this the read after the
            // new opening would fail again.
            cenario.falhas.clear();
            ASSERT_EQ(Abre(cliente), S_OK) << "opening again creates the servers again";
            Le(cliente, 42);
        }
    }
}

TEST_F(QKCFRTTest, AFailedOpenReleasesAndAPositiveOneKeepsTheServers)
{
    CQKCFRT cliente;
    // A single failure is enough because E_FAIL is not repeated; a second attempt would have
    // succeeded and Abre would have returned S_OK.
    cenario.Falha('Z', 9, 1, E_FAIL);
    EXPECT_EQ(Abre(cliente), E_FAIL);
    EXPECT_EQ(cliente.ServidorCadastro(), nullptr);
    EXPECT_EQ(cliente.ServidorPlano(), nullptr);

    cenario.Falha('P', 3, 1, 5);
    // The opening stops at the first answer other than S_OK, so the later steps do not run, but
    // the servers stay because a positive answer is not a failure.
    EXPECT_EQ(Abre(cliente), 5) << "a positive answer of the chart's open is returned";
    EXPECT_NE(cliente.ServidorPlano(), nullptr);
    EXPECT_EQ(cenario.Chamadas('P', 37), 1) << "only the first open went past the chart's open";
}

TEST_F(QKCFRTTest, APositiveAnswerOfTheMainRecordIsReturnedWithTheRecordPartlyFilled)
{
    CQKCFRT cliente;
    ASSERT_EQ(Abre(cliente), S_OK);
    // The fake returns 7 without filling the main record. The id was set before the call and is
    // kept, the name stays empty, and the client stays open.
    cenario.Falha('Z', 10, 1, 7);
    const RegistroZEZU r = Le(cliente, 42, 7).Registro;
    EXPECT_EQ(+r.IdRegistro, 42u);
    EXPECT_EQ(r.Nome[0], '\0');
    EXPECT_NE(cliente.ServidorCadastro(), nullptr);
}

}   // namespace
