// The inventory file server: files of collected tags filed under keys, with a status filter.
#include "EmpresaTeste.h"

#include "idl/suite/IArquivoInventario.h"

#include <array>
#include <vector>

namespace qk::test {
namespace {

// Exercises the inventory server against five rows that the fixture inserts for two files. A test
// gets a server with the company and one file already open, then asks for a key's ids, reads a
// record or sets a filter. The server holds the open file and the filter between calls, so the
// order of calls matters: company, file, then counts and reads.
class ArquivoInventario : public EmpresaTeste {
protected:
    ArquivoInventario()
    {
        // Id 3 goes in before id 1, so insertion order can't pass for id order. Id 9 shares key
        // 01001 but belongs to the other file.
        Sql("INSERT INTO RegInventario (Arquivo, Chave, IdRegistro, Situacao, IdBem, Texto) VALUES "
            "('INV2024', '01001', 3, 0, 12, 'PT-01012'), ('INV2024', '01001', 1, 3, 13, 'PT-01013 sala errada'), "
            "('INV2024', '02001', 2, 1, 0, 'PT-09999'), ('INV2024', '', 4, 2, 7, ''), "
            "('INV2023', '01001', 9, 4, 14, 'PT-01014')");
    }

    com::ComPtr<IArquivoInventario> AbertoNoArquivo(const char* arquivo)
    {
        auto servidor = Cria<IArquivoInventario>(CLSID_ArquivoInventario);
        EXPECT_EQ(servidor->Abre(Bstr(kEmpresa)), S_OK);
        // Starts nonzero so that the check for 0 below proves the call wrote it.
        WORD reservado = 0xEE;
        DWORD registros = 0;
        EXPECT_EQ(servidor->AbreArquivo(&reservado, &registros, Bstr(arquivo)), S_OK);
        EXPECT_EQ(reservado, 0);
        return servidor;
    }

    // LeIds takes no key: it hands out the ids of the key last counted, so Quantidade must run
    // first, and its count also sizes the buffer.
    static std::vector<DWORD> Ids(IArquivoInventario& servidor, const char* chave)
    {
        DWORD n = 0xEE;
        EXPECT_EQ(servidor.Quantidade(chave, &n), S_OK);
        std::vector<DWORD> ids(n);
        EXPECT_EQ(servidor.LeIds(n, ids.data()), S_OK);
        return ids;
    }
};

TEST_F(ArquivoInventario, KeysSelectTheRecordsOfTheOpenFileInIdOrder)
{
    auto servidor = AbertoNoArquivo("INV2024");
    EXPECT_EQ(Ids(*servidor, "01001"), (std::vector<DWORD>{1, 3})) << "not the other file's 9";
    EXPECT_EQ(Ids(*servidor, "02001"), (std::vector<DWORD>{2}));
    EXPECT_EQ(Ids(*servidor, ""), (std::vector<DWORD>{4})) << "the empty key is a key";
    EXPECT_TRUE(Ids(*servidor, "99").empty());
}

TEST_F(ArquivoInventario, TheRecordCarriesItsStatusInBits16To23)
{
    auto servidor = AbertoNoArquivo("INV2024");
    // Four bytes more than the record's 88, filled with 0xEE so that a write past the end shows.
    std::array<std::uint8_t, 92> registro{};
    registro.fill(0xEE);
    ASSERT_EQ(servidor->LeRegistro(1, reinterpret_cast<RegInventario*>(registro.data())), S_OK);
    EXPECT_EQ((Em<DWORD>(registro.data(), 0) >> 16) & 0xFF, 3u);
    EXPECT_EQ(Em<DWORD>(registro.data(), 8), 13u);
    // The field's 14 bytes end at 88; of the text's 20 characters, 13 come back.
    EXPECT_EQ(TextoEm(registro.data(), 74, 14), "PT-01013 sala");
    EXPECT_EQ(registro[88], 0xEE) << "88 bytes written, never more";
    RegInventario outro{};
    EXPECT_EQ(servidor->LeRegistro(9, &outro), E_FAIL) << "a record of another file";
}

TEST_F(ArquivoInventario, TheFilterKeepsTheStatusesOfItsMask)
{
    auto servidor = AbertoNoArquivo("INV2024");
    // Bit n of the mask stands for status n: 1 keeps status 0, which under this key is record 3
    // alone.
    ASSERT_EQ(servidor->DefineFiltro(1u << 0), S_OK);
    EXPECT_EQ(Ids(*servidor, "01001"), (std::vector<DWORD>{3}));
    ASSERT_EQ(servidor->DefineFiltro((1u << 3) | (1u << 1)), S_OK);
    EXPECT_EQ(Ids(*servidor, "01001"), (std::vector<DWORD>{1}));
    // A mask of 0 lifts the filter rather than rejecting every status.
    ASSERT_EQ(servidor->DefineFiltro(0), S_OK);
    EXPECT_EQ(Ids(*servidor, "01001").size(), 2u);
}

TEST_F(ArquivoInventario, AnUnknownFileIsNoFileAndCountsNeedOne)
{
    auto servidor = Cria<IArquivoInventario>(CLSID_ArquivoInventario);
    ASSERT_EQ(servidor->Abre(Bstr(kEmpresa)), S_OK);
    DWORD n = 7;
    // The company is open but no file is yet.
    EXPECT_EQ(servidor->Quantidade("01001", &n), E_FAIL);
    WORD w = 0;
    EXPECT_EQ(servidor->AbreArquivo(&w, &n, Bstr("NENHUM")), E_FAIL);
    // A name longer than the callers' field is compared by its first 14 characters.
    Sql("INSERT INTO RegInventario (Arquivo, Chave, IdRegistro, Situacao) VALUES ('ABCDEFGHIJKLMN', 'x', 1, 0)");
    EXPECT_EQ(servidor->AbreArquivo(&w, &n, Bstr("ABCDEFGHIJKLMNOPQ")), S_OK);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(servidor->Quantidade("x", &n), S_OK);
    EXPECT_EQ(n, 1u);
}

}   // namespace
}   // namespace qk::test
