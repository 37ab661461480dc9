// The ZEZU server stand-in (the party registry) and the business-party client reading
// through it and the Plano QK stand-in.
#include "EmpresaTeste.h"

#include "framework/QKCFRT.h"
#include "framework/TextoRelatorio.h"
#include "idl/suite/IPlanoQK.h"
#include "idl/suite/IZEZU.h"
#include "suite/ServidorSuite.h"

#include <cstdio>
#include <vector>

namespace qk::test {
namespace {

// A record as an SQL blob literal.
template <class Registro>
std::string Blob(const Registro& registro)
{
    std::string texto = "X'";
    const auto* bytes = reinterpret_cast<const unsigned char*>(&registro);
    // Two hex digits and the terminating zero. Reading the record as unsigned char matters too: a
    // signed 0x82 would be widened to FFFFFF82 and cut to FF here.
    char par[3];
    for (std::size_t i = 0; i < sizeof registro; ++i) {
        std::snprintf(par, sizeof par, "%02X", bytes[i]);
        texto += par;
    }
    return texto + "'";
}

// Copies at most N - 1 bytes and writes no terminator of its own, so the field must already be
// zeroed, as the records here are by their {} initialisers. Longer text is cut.
template <std::size_t N>
void Copia(char (&campo)[N], const char* texto)
{
    std::memcpy(campo, texto, std::min(std::strlen(texto), N - 1));
}

// Seeds the company with a natural person, 42, and a legal entity, 43, each with its part records
// stored as blobs. The tests call the server directly; the derived client fixture reads the same
// rows through CQKCFRT.
class ZEZU : public EmpresaTeste {
protected:
    ZEZU()
    {
        Sql("INSERT INTO ConfiguracaoPlanoQK (UsaChaveCurta, ModoCadastro) VALUES ('N', 'S')");

        RegZEZUPrincipal pessoa{};
        Copia(pessoa.Nome, "José da Silva");
        Copia(pessoa.Documento, "123.456.789-01");
        Copia(pessoa.ChaveCurta, "JSILVA");
        pessoa.Flags1274 = 0x82;   // supplier, natural person
        pessoa.Taxas1283 = 'S';
        // Points to the rate record inserted below under Chave 7; rates are found by this key and
        // not by the party's id.
        pessoa.ChaveTaxas = 7;
        pessoa.Partes = 0xFF;
        Grava(42, pessoa, "Observação", "");

        RegZEZUPrincipal empresa{};
        Copia(empresa.Nome, "Ferragens Paulista Ltda");
        Copia(empresa.Documento, "12.345.678/0001-95");
        // 0x82 of party 42 is 0x80 + 0x02. Here bit 0x80 is missing, and the client reports 'J'
        // where it reports 'F' for 42.
        empresa.Flags1274 = 0x02;   // supplier, legal entity
        Grava(43, empresa, "", "");

        RegZEZUPessoaFisica fisica{};
        fisica.IdRelacionada = 1;
        // The client turns this code into the word "Casado".
        fisica.EstadoCivil = 'c';
        Sql("INSERT INTO RegZEZUPessoaFisica (IdParceiro, Registro) VALUES (42, " + Blob(fisica) + ")");
        RegZEZUPessoaRelacionada relacionada{};
        // Eleven digits go into six bytes, so digits share bytes; the client gives them back
        // punctuated as 987.654.321-00.
        QKPackDigits("98765432100", relacionada.Documento, 6);
        Sql("INSERT INTO RegZEZUPessoaRelacionada (IdParceiro, Registro) VALUES (42, " + Blob(relacionada) + ")");
        RegZEZUPessoaJuridica juridica{};
        // Exactly the 13 characters, without a terminator; the zeroed record supplies the bytes
        // after them.
        std::memcpy(juridica.Campo32, "INSCRICAO 123", 13);
        Sql("INSERT INTO RegZEZUPessoaJuridica (IdParceiro, Registro) VALUES (43, " + Blob(juridica) + ")");

        RegZEZUComplemento complemento{};
        // As a number the postal code loses its leading zero: the client must pad 4538133 to eight
        // digits to show 04.538-133.
        complemento.Cep = 4538133;
        complemento.Flags402 = ZEZU_COMPLEMENTO_PONTUADO;
        Copia(complemento.Texto56, "Rua das Flores, 10");
        complemento.TemInfoExtras = 1;
        for (int id : {42, 43})
            Sql("INSERT INTO RegZEZUComplemento (IdParceiro, Registro) VALUES (" + std::to_string(id) + ", " +
                Blob(complemento) + ")");
        RegZEZUInfoExtras extras{};
        Copia(extras.Texto, "Entrega só pela manhã");
        RegZEZU23 registro23{};
        // 1250 hundredths are 12,50; the client's amounts have four decimals, so it returns
        // 125000.
        registro23.Centesimos24 = 1250;
        for (int id : {42, 43}) {
            Sql("INSERT INTO RegZEZUInfoExtras (IdParceiro, Registro) VALUES (" + std::to_string(id) + ", " +
                Blob(extras) + ")");
            Sql("INSERT INTO RegZEZU23 (IdParceiro, Registro) VALUES (" + std::to_string(id) + ", " +
                Blob(registro23) + ")");
        }
        RegZEZUTaxas taxas{};
        taxas.Centesimos[0] = 365;
        Copia(taxas.Texto, "ISS");
        Sql("INSERT INTO RegZEZUTaxas (Chave, Registro) VALUES (7, " + Blob(taxas) + ")");

        for (WORD indice : {1, 2}) {
            RegContatoZEZU contato{};
            contato.Parceiro = 42;
            // Gives the contacts the numbers 101 and 102, the first argument when one is read by
            // key.
            contato.Numero0 = 100 + indice;
            contato.Tipo = indice;
            Copia(contato.Nome, indice == 1 ? "Maria" : "João");
            Sql("INSERT INTO RegContatoZEZU (IdParceiro, Indice, Registro) VALUES (42, " + std::to_string(indice) +
                ", " + Blob(contato) + ")");
        }
        // Number 3 is left out to leave a gap in the range, and each block carries its own number
        // in its first byte so that a read can tell which one it got.
        for (DWORD numero : {1u, 2u, 4u}) {
            RegBlocoZEZU bloco{};
            bloco.Dados[0] = static_cast<BYTE>(numero);
            Sql("INSERT INTO RegBlocoZEZU (Numero, Registro) VALUES (" + std::to_string(numero) + ", " + Blob(bloco) +
                ")");
        }
    }

    // The two texts go into columns of their own and the record is stored with its length field
    // still 0; a read is expected to fill that length in from the text.
    void Grava(DWORD id, const RegZEZUPrincipal& principal, const std::string& texto1, const std::string& texto2)
    {
        Sql("INSERT INTO RegZEZUPrincipal (IdParceiro, Texto1, Texto2, Registro) VALUES (" + std::to_string(id) +
            ", '" + texto1 + "', '" + texto2 + "', " + Blob(principal) + ")");
    }

    com::ComPtr<IZEZU> Abre()
    {
        auto zezu = Cria<IZEZU>(CLSID_ZEZU);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_EQ(zezu->Abre(Bstr(kEmpresa), 1, 0), S_OK);
        return zezu;
    }
};

// LeParceiro makes a party current for that server object, and the part reads, called with 0, then
// refer to it. Before such a read they fail.
TEST_F(ZEZU, AReadSelectsThePartyForItsParts)
{
    auto zezu = Abre();
    RegZEZUPessoaFisica fisica{};
    EXPECT_EQ(zezu->LePessoaFisica(0, &fisica), E_FAIL) << "no party selected yet";

    RegZEZUPrincipal principal{};
    TextosParceiroZEZU textos;
    ASSERT_EQ(zezu->LeParceiro(42, &principal, 0, &textos), S_OK);
    EXPECT_EQ(TextoEm(&principal, 984), "José da Silva");
    EXPECT_EQ(Em<WORD>(&principal, 1336), 10u) << "the text's length";
    EXPECT_EQ(BstrToLatin1(textos.Texto1), "Observação");
    EXPECT_EQ(textos.Texto2, nullptr) << "an empty text does not travel";
    EXPECT_EQ(Em<DWORD>(&principal, 1338), 0u) << "no pointer crosses in the record";
    // The text returned belongs to the caller, who must free it. Texto2 came back null, so there
    // is nothing more to release.
    SysFreeString(textos.Texto1);

    EXPECT_EQ(zezu->LePessoaFisica(0, &fisica), S_OK);
    EXPECT_EQ(fisica.EstadoCivil, 'c');
    RegZEZUPessoaJuridica juridica{};
    EXPECT_EQ(zezu->LePessoaJuridica(0, &juridica), E_FAIL) << "the natural person has no legal-entity record";
    EXPECT_EQ(zezu->LeParceiro(99, &principal, 0, &textos), E_FAIL);
}

// A principal written with id 0 is a new party. Its id comes back from the complement write that
// follows on the same object: 43 is the highest seeded id, so 44 is expected.
TEST_F(ZEZU, WritesGoToTheDatabaseAndANewPartyGetsTheNextId)
{
    auto zezu = Abre();
    RegZEZUPrincipal principal{};
    Copia(principal.Nome, "Novo Cliente");
    const Bstr texto(std::string_view("Nota"));
    // textos only borrows the string that texto owns, so texto has to outlive the call and nothing
    // is freed here.
    TextosParceiroZEZU textos{texto.get(), nullptr};
    ASSERT_EQ(zezu->GravaPrincipal(0, &principal, &textos), S_OK);
    RegZEZUComplemento complemento{};
    complemento.Cep = 1310100;
    DWORD id = 0;
    ASSERT_EQ(zezu->GravaComplemento(0, &complemento, &id), S_OK);
    EXPECT_EQ(id, 44u);

    // A second server object has no selection or data from the first, so what it reads must have
    // come from the database.
    auto outro = Abre();
    RegZEZUPrincipal lido{};
    TextosParceiroZEZU lidos;
    ASSERT_EQ(outro->LeParceiro(44, &lido, 0, &lidos), S_OK);
    EXPECT_EQ(TextoEm(&lido, 984), "Novo Cliente");
    EXPECT_EQ(BstrToLatin1(lidos.Texto1), "Nota");
    SysFreeString(lidos.Texto1);
    RegZEZUComplemento lidoComplemento{};
    ASSERT_EQ(outro->LeComplemento(0, &lidoComplemento), S_OK);
    EXPECT_EQ(Em<DWORD>(&lidoComplemento, 12), 1310100u);

    ASSERT_EQ(zezu->GravaTaxas(44, 100, 200, 0, 0, 0, "IR"), S_OK);
    RegZEZUTaxas taxas{};
    ASSERT_EQ(outro->LeTaxas(44, &taxas), S_OK);
    // The second rate is the second WORD, at byte 2; five rates take 10 bytes, which puts the text
    // at byte 10.
    EXPECT_EQ(Em<WORD>(&taxas, 2), 200u);
    EXPECT_EQ(TextoEm(&taxas, 10), "IR");
}

TEST_F(ZEZU, ListsContactsAndBlocks)
{
    auto zezu = Abre();
    DWORD total = 0;
    ASSERT_EQ(zezu->QuantidadeIds(Bstr("F"), Bstr("X"), &total), S_OK);
    EXPECT_EQ(total, 2u);
    // The nines show that LeIds writes the whole array: with two ids for three places, the last
    // becomes 0.
    DWORD ids[3] = {9, 9, 9};
    ASSERT_EQ(zezu->LeIds(3, ids), S_OK);
    EXPECT_EQ(std::vector<DWORD>(ids, ids + 3), (std::vector<DWORD>{42, 43, 0}));
    ASSERT_EQ(zezu->QuantidadeIds(Bstr("c"), Bstr("X"), &total), S_OK);
    EXPECT_EQ(total, 0u);

    RegZEZUPrincipal principal{};
    TextosParceiroZEZU textos;
    ASSERT_EQ(zezu->LeParceiro(42, &principal, 0, &textos), S_OK);
    SysFreeString(textos.Texto1);
    WORD contatos = 0;
    ASSERT_EQ(zezu->QuantidadeContatos(&contatos), S_OK);
    EXPECT_EQ(contatos, 2u);
    RegContatoZEZU contato{};
    ASSERT_EQ(zezu->LeContatoPorChave(102, 2, 0, &contato), S_OK);
    EXPECT_EQ(TextoEm(&contato, 16), "João");

    // Element i holds block number 2 + i. The missing 3 leaves its element zeroed instead of
    // moving 4 forward, ultimo gives the highest number present, and a start beyond it fails.
    std::vector<RegBlocoZEZU> blocos(ZEZU_REGISTROS_BLOCO);
    DWORD ultimo = 0;
    ASSERT_EQ(zezu->LeBlocos(2, blocos.data(), &ultimo), S_OK);
    EXPECT_EQ(ultimo, 4u);
    EXPECT_EQ(blocos[0].Dados[0], 2);
    EXPECT_EQ(blocos[1].Dados[0], 0) << "number 3 is missing";
    EXPECT_EQ(blocos[2].Dados[0], 4);
    EXPECT_EQ(zezu->LeBlocos(5, blocos.data(), &ultimo), E_FAIL);
}

TEST_F(ZEZU, TheChartSettingsComeFromTheCompany)
{
    auto plano = Cria<IPlanoQK>(CLSID_PlanoQK);
    BlocoAberturaPlano bloco{};
    std::memcpy(bloco.Empresa, kEmpresa, std::strlen(kEmpresa));
    bloco.Plano = 'C';
    ASSERT_EQ(plano->Abre(bloco), S_OK);
    ConfiguracaoPlanoQK configuracao{};
    ASSERT_EQ(plano->LeConfiguracao(&configuracao), S_OK);
    EXPECT_EQ(configuracao.ModoCadastro, 'S');
    EXPECT_EQ(configuracao.UsaChaveCurta, 'N');
}

// ---- The client through the stand-ins ----------------------------------------------------

class ClienteZEZU : public ZEZU {
protected:
    ClienteZEZU()
    {
        // Counts the client's pauses between attempts. The hook captures this, so it must not be
        // called once the fixture is gone.
        platform::SetSleepHook([this](DWORD) { ++pausas; });
        platform::SetEventLogHook([](const std::string&, WORD, DWORD, const std::string&) {});
    }

    // Only Codigo is set before the read; the record is returned even when the expected status is
    // a failure.
    RegistroZEZUCompleto Le(DWORD codigo, HRESULT esperado = S_OK)
    {
        RegistroZEZUCompleto registro{};
        registro.Registro.Codigo = codigo;
        EXPECT_EQ(cliente.Le(&registro, 0), esperado);
        return registro;
    }

    // Declared before cliente and therefore destroyed after it, so the guard's own cleanup runs
    // once the client is gone.
    HookGuard hooks;
    CQKCFRT cliente;
    int pausas = 0;
};

// One client read gathers the main record, the person or entity part, the related person,
// complement, extras, rates and contents of RegZEZU23 into a single record, checked here at its
// offsets.
TEST_F(ClienteZEZU, ReadsANaturalPersonAndALegalEntity)
{
    ASSERT_EQ(cliente.Abre(kEmpresa, 1, 0), S_OK);
    const RegistroZEZUCompleto pessoa = Le(42);
    EXPECT_EQ(TextoEm(&pessoa, 984), "José da Silva");
    EXPECT_EQ(TextoEm(&pessoa, 1184), "123.456.789-01");
    EXPECT_EQ(TextoEm(&pessoa, 1300), "JSILVA");
    EXPECT_EQ(Em<char>(&pessoa, 1320), 'F');
    EXPECT_EQ(Em<char>(&pessoa, 1322), 'F');
    EXPECT_EQ(TextoEm(&pessoa, 2022), "Casado");
    EXPECT_EQ(TextoEm(&pessoa, 2524), "987.654.321-00");
    EXPECT_EQ(TextoEm(&pessoa, 2960), "04.538-133");
    EXPECT_EQ(TextoEm(&pessoa, 3072), "Entrega só pela manhã");
    EXPECT_EQ(Em<std::int64_t>(&pessoa, 3408), 36500) << "3,65 from the rate record";
    EXPECT_EQ(TextoEm(&pessoa, 1312), "ISS");
    EXPECT_EQ(Em<std::int64_t>(&pessoa, 3332), 125000);

    const RegistroZEZUCompleto empresa = Le(43);
    EXPECT_EQ(TextoEm(&empresa, 984), "Ferragens Paulista Ltda");
    EXPECT_EQ(Em<char>(&empresa, 1322), 'J');
    EXPECT_EQ(TextoEm(&empresa, 1374, 20), "INSCRICAO 123");
    EXPECT_EQ(Em<char>(&empresa, 3066), 'S');

    Le(99, E_FAIL);
    EXPECT_EQ(cliente.ServidorCadastro(), nullptr) << "a negative answer releases the servers";
}

TEST_F(ClienteZEZU, AnUnavailableRegistryIsWaitedFor)
{
    ASSERT_EQ(cliente.Abre(kEmpresa, 1, 0), S_OK);
    // Three failed calls give three pauses, and the attempt after them succeeds, so the caller
    // sees only a normal read.
    suite::InjectCallFailure(CLSID_ZEZU, 10, 3, RPC_S_SERVER_UNAVAILABLE_HR);
    const RegistroZEZUCompleto lido = Le(42);
    EXPECT_EQ(TextoEm(&lido, 984), "José da Silva");
    EXPECT_EQ(pausas, 3);

    // With 400 failures the client gives up and returns the server's error. pausas is not reset,
    // so 3 + 400 = 403.
    suite::InjectCallFailure(CLSID_ZEZU, 14, 400, RPC_S_SERVER_UNAVAILABLE_HR);
    Le(42, RPC_S_SERVER_UNAVAILABLE_HR);
    EXPECT_EQ(pausas, 403);
    // Giving up also closes the client: a further read is refused as not opened and does not try
    // the server again.
    Le(42, CQKCFRT::ERRO_NAO_ABERTO);
}

}   // namespace
}   // namespace qk::test
