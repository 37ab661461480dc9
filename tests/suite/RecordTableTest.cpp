// Records built from rows of the suite's database, and the schema file that creates its
// tables.
#include "suite/RecordTables.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace qk::suite {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes one byte per step from the low end by shifting, so the result is least significant byte
// first whatever the byte order of the machine that runs the test: LE(0x0501, 2) gives 01 05. The
// width must not exceed 8, since a shift by 64 bits or more is undefined.
Bytes LE(std::uint64_t value, std::size_t width)
{
    Bytes out;
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return out;
}
Bytes LE16(std::uint16_t v) { return LE(v, 2); }
Bytes LE32(std::uint32_t v) { return LE(v, 4); }
// The argument is signed because SQLite integers and money amounts are; the conversion to unsigned
// is modulo 2^64, so -1 becomes eight bytes of 0xFF.
Bytes LE64(std::int64_t v) { return LE(static_cast<std::uint64_t>(v), 8); }
// Keeps the bit pattern, not the number, so a comparison of reals is exact and has no tolerance: a
// value rounded differently in its last bit fails.
Bytes F32(float v) { return LE(std::bit_cast<std::uint32_t>(v), 4); }
Bytes F64(double v) { return LE(std::bit_cast<std::uint64_t>(v), 8); }
// A text field's bytes: the Latin-1 characters and their terminator.
Bytes Z(const std::string& latin1)
{
    Bytes out(latin1.begin(), latin1.end());
    // The terminator is part of the expected bytes, so comparing a text also proves that the
    // builder ended it.
    out.push_back(0);
    return out;
}

// Copies the bytes out, so a field of a packed record can be compared at any offset without
// forming a misaligned pointer to its type. Nothing checks the range: offset plus count must lie
// within the record.
Bytes At(const void* record, std::size_t offset, std::size_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(record) + offset;
    return Bytes(p, p + count);
}

// Owns one in-memory database, which begins empty and ends with the object. A statement has to be
// finalised before its database closes, or sqlite3_close refuses; the tests therefore declare the
// Database first, so that their statements, declared later, are destroyed earlier.
class Database {
public:
    Database()
    {
        // A fatal gtest assertion returns from its function and cannot be used in a constructor,
        // so a failed open is thrown instead.
        if (sqlite3_open(":memory:", &db_) != SQLITE_OK)
            throw std::runtime_error("sqlite3_open");
    }
    ~Database() { sqlite3_close(db_); }
    // Two copies would hold the same handle and close it twice.
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs a whole script of statements separated by semicolons, which is what the schema texts
    // are. The fatal assertion leaves only this function: after a failure the calling test goes on
    // with whatever the script had done.
    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
        // The message is copied before its buffer is freed on the next line. SQLite leaves the
        // pointer null on success, and a std::string must not be built from null.
        const std::string message = error ? error : "";
        sqlite3_free(error);
        ASSERT_EQ(rc, SQLITE_OK) << message << "\n" << sql;
    }

    using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

    // Compiles without stepping, so that the caller can bind parameters or look at the columns
    // first. A syntax error is reported but does not stop the test; the returned pointer is then
    // null.
    Statement Prepare(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        const int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
        // The error text is read here, before another call on the connection can replace it.
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db_) << "\n" << sql;
        return Statement(statement, sqlite3_finalize);
    }

    // Prepares `sql` and steps to its first row.
    Statement Row(const std::string& sql)
    {
        // The result stays positioned on its row, and a builder reads its values from there;
        // stepping or finalising it ends that row. A query with no rows is reported as a failure,
        // and the statement is returned all the same.
        Statement statement = Prepare(sql);
        EXPECT_EQ(sqlite3_step(statement.get()), SQLITE_ROW) << sql;
        return statement;
    }

    // Gives the first column of the first row, with NULL and the empty text both as an empty
    // string.
    std::string Text(const std::string& sql)
    {
        Statement statement = Row(sql);
        const auto* text = sqlite3_column_text(statement.get(), 0);
        // SQLite owns the text's memory only until the statement is finalised at the end of this
        // function, so the characters are copied into the returned string.
        return text ? reinterpret_cast<const char*>(text) : "";
    }

private:
    sqlite3* db_ = nullptr;
};

using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// Inserts one row with the given columns; texts are bound as UTF-8 bytes as given.
void Insert(Database& db, const std::string& table,
            const std::vector<std::pair<std::string, Value>>& values)
{
    // Both lists grow in one pass, so the nth mark belongs to the nth name: IdBem and CodBem give
    // "IdBem, CodBem" and "?, ?". At least one value is needed, since SQLite accepts no empty
    // column list.
    std::string names, marks;
    for (const auto& [name, value] : values) {
        names += (names.empty() ? "" : ", ") + name;
        marks += marks.empty() ? "?" : ", ?";
    }
    // Names cannot be bound as parameters and are joined into the text; the values are bound, so
    // quotes, line breaks and invalid UTF-8 reach the table unchanged.
    auto statement = db.Prepare("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")");
    // SQLite counts parameters from 1, while it counts result columns from 0.
    int index = 1;
    for (const auto& [name, value] : values) {
        sqlite3_stmt* s = statement.get();
        // The type held by the variant chooses the storage class SQLite receives. Nothing but
        // nullptr is left for the last branch. SQLITE_TRANSIENT makes SQLite take its own copy of
        // a text.
        if (const auto* i = std::get_if<std::int64_t>(&value))
            sqlite3_bind_int64(s, index, *i);
        else if (const auto* d = std::get_if<double>(&value))
            sqlite3_bind_double(s, index, *d);
        else if (const auto* t = std::get_if<std::string>(&value))
            sqlite3_bind_text(s, index, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(s, index);
        ++index;
    }
    // An INSERT returns no row, so success is SQLITE_DONE; a broken constraint shows up here and
    // not when the statement is prepared.
    ASSERT_EQ(sqlite3_step(statement.get()), SQLITE_DONE);
}

// UTF-8 bytes written as escapes, so that the Latin-1 build of this file cannot touch them.
const std::string kMaquinaUtf8 = "M\xC3\xA1quina de solda";

// ---- Records at the offsets the reports read -------------------------------------------

struct FieldCase {
    const char* column;
    Value value;
    // Given as a plain number rather than with offsetof, so that a member moved within the struct
    // fails the test instead of taking the expectation along with it.
    std::size_t offset;
    // Its length also decides how many bytes are compared: Z("AB") compares three, the two letters
    // and the terminator.
    Bytes expected;
};

// Carries one row the whole way: creates the tables, inserts only the columns of the cases,
// selects the row back and builds the record, then compares each listed field at its offset. Bytes
// between the listed fields are not compared here; the tests that compare whole records do that.
template <class Record>
void ExpectRowGivesBytes(const char* table, const std::vector<FieldCase>& cases)
{
    Database db;
    db.Exec(RecordTablesSql());
    std::vector<std::pair<std::string, Value>> values;
    // The same cases serve twice, first as the columns to insert and later as the bytes to expect,
    // so the two cannot drift apart.
    for (const FieldCase& c : cases)
        values.emplace_back(c.column, c.value);
    Insert(db, table, values);

    auto row = db.Row(std::string("SELECT * FROM ") + table);
    Record record;
    // The pattern makes a field that was never written show up as AB bytes, where a fresh buffer
    // might happen to hold the expected zeros.
    std::memset(&record, 0xAB, sizeof record);
    ASSERT_TRUE(BuildRecord(row.get(), record));
    for (const FieldCase& c : cases) {
        // Adds the column's name to a failure, which would otherwise show two byte lists only.
        SCOPED_TRACE(c.column);
        EXPECT_EQ(At(&record, c.offset, c.expected.size()), c.expected);
    }
}

// Covers each sort of conversion in the widest record. 0xC0800001 is beyond a signed 32-bit
// integer, so SQLite holds it as 3229614081 and the field must still receive the same 32 bits.
// Array elements are columns with a numbered suffix, eight bytes apart for money:
// ValoresProprios_0 lies at 794 and ValoresProprios_7 at 794 + 7 * 8 = 850.
TEST(RecordTable, RegBemFromRowHasFieldsAtTheirOffsets)
{
    // Descricao goes in as UTF-8 and is expected as Latin-1, so the two bytes C3 A1 become the
    // single byte E1. Taxa and TaxaPisCofins2 are REAL columns of 64 bits rounded to 32 bits in
    // the record.
    ExpectRowGivesBytes<RegBem>("RegBem", {
        {"Atributos", std::int64_t{0xC0800001}, 0, LE32(0xC0800001)},
        {"CodBem", std::string("BEM-0001"), 4, Z("BEM-0001")},
        {"Especie", std::int64_t{17}, 28, LE16(17)},
        {"Tipo", std::int64_t{0x0501}, 30, {0x01, 0x05}},
        {"Adicao", std::int64_t{3}, 32, LE16(3)},
        {"Plaqueta", std::string("PL-77"), 34, Z("PL-77")},
        {"IdPrincipal", std::int64_t{41}, 86, LE32(41)},
        {"Filial", std::int64_t{2}, 90, LE16(2)},
        {"ContaPatrimonial", std::int64_t{0x12345678}, 92, LE32(0x12345678)},
        {"ContaGerencial", std::int64_t{7}, 96, LE32(7)},
        {"Planta", std::int64_t{0x0102}, 100, LE16(0x0102)},
        {"Local", std::int64_t{0x0304}, 102, LE16(0x0304)},
        {"DataAquisicao", std::int64_t{54100}, 104, LE16(54100)},
        {"DataBaixa", std::int64_t{54500}, 106, LE16(54500)},
        {"Quantidade", 2.5, 116, F64(2.5)},
        {"Descricao", kMaquinaUtf8, 124, Z("Máquina de solda")},
        {"Complemento", std::string("linha 1\nlinha 2"), 380, Z("linha 1\nlinha 2")},
        {"Historico", std::int64_t{12}, 636, LE16(12)},
        {"DataInicioUso", std::int64_t{54200}, 638, LE16(54200)},
        {"Vinculo", std::int64_t{5}, 650, LE16(5)},
        {"Fornecedor", std::int64_t{900}, 656, LE32(900)},
        {"ValoresProprios_0", std::int64_t{1234567}, 794, LE64(1234567)},
        {"ValoresProprios_7", std::int64_t{-10000}, 850, LE64(-10000)},
        {"Taxa", 0.25, 858, F32(0.25f)},
        {"Var1047", std::int64_t{5}, 922, LE64(5)},
        {"ValorIcms", std::int64_t{180000}, 930, LE64(180000)},
        {"SegundaFilial", std::int64_t{4}, 958, LE16(4)},
        {"ContaPatrimonialInclusao", std::int64_t{31}, 962, LE32(31)},
        {"ContaGerencialInclusao", std::int64_t{32}, 966, LE32(32)},
        {"IdBem", std::int64_t{42}, 974, LE32(42)},
        {"CodExtra2", std::string("AB"), 982, Z("AB")},
        {"ChaveTextos", std::int64_t{99}, 1040, LE32(99)},
        {"Residual_2", std::int64_t{-1}, 1092, LE64(-1)},
        {"ConsultaTransacoes", std::int64_t{1}, 1260, LE16(1)},
        {"IndicadorCredito", std::int64_t{-1}, 1280, {0xFF, 0xFF}},
        {"CstCofins", std::int64_t{50}, 1292, LE16(50)},
        {"TaxaPisCofins2", 7.6, 1298, F32(7.6f)},
        {"MesesCredito", std::int64_t{24}, 1302, LE16(24)},
        {"MesPisCofins", std::int64_t{1861}, 1434, LE16(1861)},
    });
}

// Many fields here lie on odd or unaligned offsets, such as the 32-bit Atributos at 2, so the test
// depends on the record being packed. Valores_n lies at 364 + 8 * n, which puts Valores_14 at 476.
TEST(RecordTable, RegTransacaoFromRowHasFieldsAtTheirOffsets)
{
    // The largest 64-bit integer in Valores_14 comes through only if money is never passed through
    // a double, which has 53 bits of precision.
    ExpectRowGivesBytes<RegTransacao>("RegTransacao", {
        {"Data", std::int64_t{54321}, 0, LE16(54321)},
        {"Atributos", std::int64_t{0x20817}, 2, LE32(0x20817)},
        {"IdBem", std::int64_t{42}, 6, LE32(42)},
        {"FilialOrigem", std::int64_t{1}, 10, LE16(1)},
        {"ContaPatrimonialOrigem", std::int64_t{0x01020304}, 12, LE32(0x01020304)},
        {"ContaGerencialOrigem", std::int64_t{5}, 16, LE32(5)},
        {"PlantaOrigem", std::int64_t{6}, 20, LE16(6)},
        {"LocalOrigem", std::int64_t{7}, 22, LE16(7)},
        {"FilialDestino", std::int64_t{2}, 24, LE16(2)},
        {"ContaPatrimonialDestino", std::int64_t{0x0A0B0C0D}, 26, LE32(0x0A0B0C0D)},
        {"ContaGerencialDestino", std::int64_t{8}, 30, LE32(8)},
        {"PlantaDestino", std::int64_t{9}, 34, LE16(9)},
        {"LocalDestino", std::int64_t{10}, 36, LE16(10)},
        {"Var1511", 1.5, 42, F64(1.5)},
        {"Historico", std::int64_t{7}, 50, LE16(7)},
        // The record keeps the carriage return; only the variable setter cuts it.
        {"Complemento", std::string("linha 1\r"), 52, Z("linha 1\r")},
        {"Var1514", std::string("ABCDE"), 307, Z("ABCDE")},
        {"Var1515", std::string("XY"), 313, Z("XY")},
        {"Var1516", std::int64_t{1}, 316, LE64(1)},
        {"Montantes_0", std::int64_t{1000000}, 324, LE64(1000000)},
        {"Montantes_1", std::int64_t{-2500}, 332, LE64(-2500)},
        {"Valores_0", std::int64_t{11}, 364, LE64(11)},
        {"Valores_9", std::int64_t{99}, 436, LE64(99)},
        {"Valores_14", std::int64_t{0x7FFFFFFFFFFFFFFF}, 476, LE64(0x7FFFFFFFFFFFFFFF)},
        {"IdTransacao", std::int64_t{1001}, 496, LE32(1001)},
    });
}

// ---- Texts longer than their field ---------------------------------------------------

struct CutCase {
    // Matched with the name in the descriptor, because one suite runs over several record types
    // and has no C++ type to go by.
    const char* table;
    const char* column;
    std::string value;      // as stored (UTF-8)
    std::size_t offset;
    std::size_t span;       // bytes from the field's offset up to the next field
    std::string expected;   // Latin-1 characters kept; the rest of the span is zero
};

// gtest finds this function by the type of its argument and uses it to describe a case; otherwise
// it would print the raw bytes of the struct.
void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.table << "." << c.column << " given " << c.value.size() << " bytes";
}

class TextCut : public ::testing::TestWithParam<CutCase> {};

// Builds a record from a single text column and compares the whole of it, so a cut one character
// too late, a lost terminator and a write into the next field all fail.
TEST_P(TextCut, KeepsWidthLessOneAndEndsWithNul)
{
    const CutCase& c = GetParam();
    Database db;
    // No table is needed: the builder goes by the column's name, which the alias supplies. Prepare
    // is used and not Row, because the parameter has to be bound before the first step.
    auto row = db.Prepare(std::string("SELECT ? AS ") + c.column);
    sqlite3_bind_text(row.get(), 1, c.value.data(), static_cast<int>(c.value.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(row.get()), SQLITE_ROW);

    // Stays null if the case names no table, and the assertion after the loop stops the test
    // before it is dereferenced.
    const RecordTable* table = nullptr;
    for (const RecordTable* t : AllRecordTables())
        if (std::string(t->name) == c.table)
            table = t;
    ASSERT_NE(table, nullptr);
    // The size is known only at run time, so the record is a plain buffer. It starts filled with
    // AB and is expected to end as zero outside the text, which shows that Build clears the record
    // before filling it.
    std::vector<std::uint8_t> record(table->recordSize, 0xAB);
    ASSERT_TRUE(RecordBuilder(*table, row.get()).Build(record.data(), record.size()));

    // The kept characters, then zero up to the next field; nothing else written.
    ASSERT_LE(c.expected.size(), c.span);
    // With thirty X for CodBem at offset 4 and a span of 24, bytes 4 to 26 are X, byte 27 is the
    // terminator and byte 28 already belongs to Especie.
    Bytes expected(record.size(), 0);
    std::copy(c.expected.begin(), c.expected.end(), expected.begin() + c.offset);
    EXPECT_EQ(record, expected);
}

// The count is of pieces, not bytes: the two-byte UTF-8 form of an accented letter repeated 300
// times is 600 bytes but 300 characters.
std::string Repeat(const std::string& piece, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// CodBem is tried above its width, exactly at it and one below: 30, 24 and 23 characters all give
// 23, as the last byte is for the terminator. For ItemPlantaLocal the kept length is shorter than
// the span allows, 49 characters of 100 bytes and 9 of 13, so the limit there comes from the
// descriptor and not from the distance to the next field.
INSTANTIATE_TEST_SUITE_P(Records, TextCut, ::testing::Values(
    CutCase{"RegBem", "CodBem", Repeat("X", 30), 4, 24, Repeat("X", 23)},
    CutCase{"RegBem", "CodBem", Repeat("X", 24), 4, 24, Repeat("X", 23)},
    CutCase{"RegBem", "CodBem", Repeat("X", 23), 4, 24, Repeat("X", 23)},
    // The width counts Latin-1 characters, not the UTF-8 bytes of the database.
    CutCase{"RegBem", "Descricao", Repeat("\xC3\xA9", 300), 124, 256, Repeat("é", 255)},
    CutCase{"RegTransacao", "Var1515", "ABCDEF", 313, 3, "AB"},
    CutCase{"RegTransacao", "Complemento", Repeat("c", 300), 52, 255, Repeat("c", 254)},
    // Plant and location texts are kept to what the narrower readers see.
    CutCase{"ItemPlantaLocal", "Descricao", Repeat("d", 120), 52, 100, Repeat("d", 49)},
    CutCase{"ItemPlantaLocal", "CodigoProprio", Repeat("p", 13), 38, 13, Repeat("p", 9)}),
    [](const ::testing::TestParamInfo<CutCase>& info) {
        // gtest wants unique names of letters, digits and underscores. The index separates cases
        // of the same column, as in RegBem_CodBem_0 and RegBem_CodBem_1.
        return std::string(info.param.table) + "_" + info.param.column + "_" + std::to_string(info.index);
    });

// ---- Missing and NULL columns ------------------------------------------------------------

TEST(RecordTable, MissingAndNullColumnsLeaveZero)
{
    Database db;
    db.Exec(RecordTablesSql());
    // The NULLs are written out, so that the row has columns that are present but empty beside
    // those never mentioned.
    Insert(db, "RegBem", {{"IdBem", std::int64_t{5}}, {"CodBem", nullptr}, {"Taxa", nullptr},
                          {"ValoresProprios_3", nullptr}});
    // Only three of the record's columns are selected; one is no field at all.
    auto row = db.Row("SELECT IdBem, CodBem, Taxa, 'x' AS Outra FROM RegBem");
    // Built without saying which columns are needed, so a partial selection is accepted. Matching
    // goes by name and not by value: CodBem and Taxa count although they are NULL, and Outra does
    // not.
    RecordBuilder builder(RecordTableOf<RegBem>(), row.get());
    EXPECT_EQ(builder.MatchedColumns(), 3u);

    RegBem record;
    std::memset(&record, 0xAB, sizeof record);
    ASSERT_TRUE(builder.Build(record));
    // Only IdBem has a value, so bytes 974 to 977 are 05 00 00 00 and the rest of the record,
    // including the matched NULL columns, must be zero.
    Bytes expected(sizeof record, 0);
    const Bytes id = LE32(5);
    std::copy(id.begin(), id.end(), expected.begin() + 974);
    EXPECT_EQ(At(&record, 0, sizeof record), expected);
}

// SQLite hands back an alias in the spelling of the query, so ignoring case has to be the
// builder's own doing.
TEST(RecordTable, ColumnsMatchWithoutRegardToCase)
{
    Database db;
    auto row = db.Row("SELECT 42 AS idbem, 'abc' AS CODBEM");
    RegBem record;
    ASSERT_TRUE(BuildRecord(row.get(), record));
    EXPECT_EQ(DWORD{record.IdBem}, 42u);   // a copy: the packed field is not aligned
    EXPECT_STREQ(record.CodBem, "abc");
}

// The buffer is one byte too short. Build has to refuse before it clears anything: even zeros
// written ahead of the size check would replace the AB bytes that are compared afterwards.
TEST(RecordTable, WrongRecordSizeWritesNothing)
{
    Database db;
    auto row = db.Row("SELECT 42 AS IdBem");
    std::vector<std::uint8_t> buffer(sizeof(RegBem) - 1, 0xAB);
    EXPECT_FALSE(RecordBuilder(RecordTableOf<RegBem>(), row.get()).Build(buffer.data(), buffer.size()));
    EXPECT_EQ(buffer, Bytes(buffer.size(), 0xAB));
}

// ---- Every column kind -----------------------------------------------------------------

#pragma pack(push, 1)
struct AllKinds {
    // Packed to one byte, so each offset is the sum of the widths before it: i32 at 6, i64 at 14,
    // cy at 34, cys at 52 and letters at 68, 71 bytes in all. With no padding, a write that is one
    // byte too long always lands in a neighbour or past the end.
    std::int8_t i8;
    std::uint8_t u8;
    std::int16_t i16;
    std::uint16_t u16;
    std::int32_t i32;
    std::uint32_t u32;
    std::int64_t i64;
    float f;
    double d;
    CY cy;
    // A single character with no terminator, so a longer text gives its first letter only.
    char letter;
    // Five bytes hold four characters and the terminator.
    char text[5];
    BYTE raw[4];
    CY cys[2];
    // The same C++ type as text but with another rule: all three bytes are letters, with no room
    // kept for a terminator.
    char letters[3];
};
#pragma pack(pop)

// The fields are listed in ascending offset. A plain char array is described as a terminated text,
// so letters needs the separate macro to be filled to its last byte.
constexpr FieldDesc kAllKinds[] = {
    QK_FIELD(AllKinds, i8),   QK_FIELD(AllKinds, u8),     QK_FIELD(AllKinds, i16),
    QK_FIELD(AllKinds, u16),  QK_FIELD(AllKinds, i32),    QK_FIELD(AllKinds, u32),
    QK_FIELD(AllKinds, i64),  QK_FIELD(AllKinds, f),      QK_FIELD(AllKinds, d),
    QK_FIELD(AllKinds, cy),   QK_FIELD(AllKinds, letter), QK_FIELD(AllKinds, text),
    QK_FIELD(AllKinds, raw),  QK_FIELD(AllKinds, cys),    QK_LETTERS_FIELD(AllKinds, letters),
};
// A descriptor for the tests alone. No table in a database has to match it, as the tests select
// expressions under the names of its columns.
constexpr RecordTable kAllKindsTable{"AllKinds", sizeof(AllKinds), {}, kAllKinds, {}};

struct KindCase {
    const char* expression;   // SQL expression selected as the column
    const char* column;
    // For the NULL cases it is 0 beside an empty list of bytes, which means that the whole record
    // must be zero.
    std::size_t offset;
    Bytes expected;           // the field's bytes; every other byte stays zero
};

// Describes the case by the query it runs, so a failure can be repeated by hand.
void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << "SELECT " << c.expression << " AS " << c.column;
}

class ColumnKind : public ::testing::TestWithParam<KindCase> {};

// Converts one value of one kind and compares the entire record, so both the stored bytes and the
// untouched neighbours are checked.
TEST_P(ColumnKind, StoresTheValueInTheFieldOnly)
{
    const KindCase& c = GetParam();
    Database db;
    // The column is an expression and has no declared type, so the value reaches the builder in
    // the storage class of the literal itself: 12 as an integer, '12' as a text.
    auto row = db.Row(std::string("SELECT ") + c.expression + " AS " + c.column);
    AllKinds record;
    std::memset(&record, 0xAB, sizeof record);
    ASSERT_TRUE(RecordBuilder(kAllKindsTable, row.get()).Build(record));

    Bytes expected(sizeof record, 0);
    std::copy(c.expected.begin(), c.expected.end(), expected.begin() + c.offset);
    EXPECT_EQ(At(&record, 0, sizeof record), expected);
}

// An integer field accepts what fits either as signed or as unsigned: both 255 and -128 go into
// u8, the latter as 80. SQLite reads 9e999 as infinity, which a real field keeps, while a finite
// value too large for it is refused. The bytes 43 E9 74 69 are not valid UTF-8 and are taken as
// Latin-1 as they stand; E2 82 AC is valid but beyond Latin-1 and becomes a question mark. A text
// with a zero byte inside ends there.
INSTANTIATE_TEST_SUITE_P(Kinds, ColumnKind, ::testing::Values(
    KindCase{"-1", "i8", offsetof(AllKinds, i8), {0xFF}},
    KindCase{"255", "u8", offsetof(AllKinds, u8), {0xFF}},
    KindCase{"-128", "u8", offsetof(AllKinds, u8), {0x80}},
    KindCase{"-2", "i16", offsetof(AllKinds, i16), {0xFE, 0xFF}},
    KindCase{"-1", "u16", offsetof(AllKinds, u16), {0xFF, 0xFF}},
    KindCase{"-100000", "i32", offsetof(AllKinds, i32), LE32(static_cast<std::uint32_t>(-100000))},
    KindCase{"4294967295", "u32", offsetof(AllKinds, u32), LE32(0xFFFFFFFF)},
    KindCase{"-9223372036854775807 - 1", "i64", offsetof(AllKinds, i64), LE64(INT64_MIN)},
    KindCase{"0.1", "f", offsetof(AllKinds, f), F32(0.1f)},
    KindCase{"9e999", "f", offsetof(AllKinds, f), F32(std::numeric_limits<float>::infinity())},
    KindCase{"-9e999", "f", offsetof(AllKinds, f), F32(-std::numeric_limits<float>::infinity())},
    KindCase{"-2.5", "d", offsetof(AllKinds, d), F64(-2.5)},
    // Money is the count of ten-thousandths: 12,3456.
    KindCase{"123456", "cy", offsetof(AllKinds, cy), LE64(123456)},
    KindCase{"'-789'", "cy", offsetof(AllKinds, cy), LE64(-789)},
    KindCase{"'D'", "letter", offsetof(AllKinds, letter), {'D'}},
    KindCase{"'DC'", "letter", offsetof(AllKinds, letter), {'D'}},
    KindCase{"'abcdefg'", "text", offsetof(AllKinds, text), Z("abcd")},
    KindCase{"12", "text", offsetof(AllKinds, text), Z("12")},
    KindCase{"CAST(X'43C3A97469' AS TEXT)", "text", offsetof(AllKinds, text), {0x43, 0xE9, 0x74, 0x69, 0}},
    KindCase{"CAST(X'43E97469' AS TEXT)", "text", offsetof(AllKinds, text), {0x43, 0xE9, 0x74, 0x69, 0}},
    KindCase{"CAST(X'E282AC41' AS TEXT)", "text", offsetof(AllKinds, text), Z("?A")},
    KindCase{"CAST(X'4100420043' AS TEXT)", "text", offsetof(AllKinds, text), Z("A")},
    KindCase{"X'0102030405'", "raw", offsetof(AllKinds, raw), {1, 2, 3, 4}},
    KindCase{"X'09'", "raw", offsetof(AllKinds, raw), {9}},
    KindCase{"5", "cys_1", offsetof(AllKinds, cys) + 8, LE64(5)},
    KindCase{"'SNSN'", "letters", offsetof(AllKinds, letters), {'S', 'N', 'S'}},
    KindCase{"'S'", "letters", offsetof(AllKinds, letters), {'S'}},
    KindCase{"NULL", "i32", 0, {}},
    KindCase{"NULL", "text", 0, {}},
    // A NULL of every other kind leaves its field zero too.
    KindCase{"NULL", "f", 0, {}},
    KindCase{"NULL", "d", 0, {}},
    KindCase{"NULL", "cy", 0, {}},
    KindCase{"NULL", "raw", 0, {}},
    KindCase{"NULL", "letters", 0, {}},
    // Values of another type go through SQLite's conversions: a real to an integer drops its
    // fraction, a text that is a number to a number is that number, a number to a text or
    // bytes is its text. (A text that is no number, or bytes, where a number is kept is a
    // fault: ValueFault below.)
    KindCase{"2.9", "i32", offsetof(AllKinds, i32), LE32(2)},
    KindCase{"-2.9", "i16", offsetof(AllKinds, i16), {0xFE, 0xFF}},
    KindCase{"' 12 '", "i16", offsetof(AllKinds, i16), LE16(12)},
    KindCase{"'4294967295'", "u32", offsetof(AllKinds, u32), LE32(0xFFFFFFFF)},
    // Each width takes what fits it as a signed or an unsigned number.
    KindCase{"65535", "i16", offsetof(AllKinds, i16), {0xFF, 0xFF}},
    KindCase{"-2147483648", "u32", offsetof(AllKinds, u32), LE32(0x80000000)},
    KindCase{"9223372036854775807", "cy", offsetof(AllKinds, cy), LE64(INT64_MAX)},
    KindCase{"-9.2e18", "cy", offsetof(AllKinds, cy), LE64(-9200000000000000000)},
    // A text is the number SQLite reads in it, exponent and all, in a column of no type as
    // in a typed one: before, a column of no type gave the digits before the point (6).
    KindCase{"'6.38e8'", "cy", offsetof(AllKinds, cy), LE64(638000000)},
    KindCase{"'1e8'", "i64", offsetof(AllKinds, i64), LE64(100000000)},
    KindCase{"' -1.5E+3 '", "i32", offsetof(AllKinds, i32), LE32(static_cast<std::uint32_t>(-1500))},
    KindCase{"'9223372036854775807'", "cy", offsetof(AllKinds, cy), LE64(INT64_MAX)},
    KindCase{"'2.5e-1'", "d", offsetof(AllKinds, d), F64(0.25)},
    KindCase{"'1e2'", "f", offsetof(AllKinds, f), F32(100.0f)},
    KindCase{"'3.5'", "d", offsetof(AllKinds, d), F64(3.5)},
    KindCase{"7", "d", offsetof(AllKinds, d), F64(7.0)},
    KindCase{"12345", "letters", offsetof(AllKinds, letters), {'1', '2', '3'}},
    KindCase{"7", "raw", offsetof(AllKinds, raw), {'7'}},
    KindCase{"'ab'", "raw", offsetof(AllKinds, raw), {'a', 'b'}},
    KindCase{"X'616263646566'", "text", offsetof(AllKinds, text), Z("abcd")}),
    [](const ::testing::TestParamInfo<KindCase>& info) {
        // The expression holds characters that a test name may not contain, so the column and the
        // index make up the name.
        return std::string(info.param.column) + "_" + std::to_string(info.index);
    });

// ---- Values and columns a record cannot be read from -----------------------------------

// A value that is no number where the record keeps a number: the row gives no record, and
// the fault names the table, the column and the value.
struct ValueFaultCase {
    const char* expression;
    const char* column;
    // Given without the table's name, which the test puts in front as "AllKinds: ".
    const char* text;   // the fault's text
};

void PrintTo(const ValueFaultCase& c, std::ostream* os)
{
    *os << "SELECT " << c.expression << " AS " << c.column;
}

class ValueFault : public ::testing::TestWithParam<ValueFaultCase> {};

// The row also carries a good value for i8, so the fault must name the column at issue and not
// merely the first one.
TEST_P(ValueFault, IsAFaultOfTheTableNamingTheColumn)
{
    const ValueFaultCase& c = GetParam();
    Database db;
    auto row = db.Row(std::string("SELECT 7 AS i8, ") + c.expression + " AS " + c.column);
    // Stands outside the try block: the columns have no declared type, so the constructor has
    // nothing to object to, and the fault has to come from the value when Build reads it.
    const RecordBuilder builder(kAllKindsTable, row.get());
    AllKinds record;
    try {
        builder.Build(record);
        // Reached only when Build did not throw, which is a failure here even if it returned
        // false.
        ADD_FAILURE() << "no fault";
    } catch (const ColumnFault& fault) {
        EXPECT_EQ(fault.Table(), "AllKinds");
        EXPECT_EQ(fault.Column(), c.column);
        EXPECT_EQ(std::string(fault.what()), std::string("AllKinds: ") + c.text);
    }
}

// The message tells the value's type by its form: a text stands in quotes, a number does not, and
// bytes are given only by their count. A line break in a text is shown as a space, to keep the
// message on one line. In the last case "M\xE1quina " is 8 characters, so 32 of the 50 x follow
// before the dots. 9223372036854775808 is one above the largest 64-bit integer, so SQLite holds it
// as a real.
INSTANTIATE_TEST_SUITE_P(Kinds, ValueFault, ::testing::Values(
    ValueFaultCase{"'12abc'", "i16", "datatype mismatch: column i16 holds '12abc' where a number is needed"},
    ValueFaultCase{"X'3132'", "u32", "datatype mismatch: column u32 holds 2 bytes where a number is needed"},
    ValueFaultCase{"''", "cy", "datatype mismatch: column cy holds '' where a number is needed"},
    ValueFaultCase{"'abc'", "cys_1", "datatype mismatch: column cys_1 holds 'abc' where a number is needed"},
    ValueFaultCase{"'x'", "f", "datatype mismatch: column f holds 'x' where a number is needed"},
    ValueFaultCase{"'6.38e8 reais'", "cy", "datatype mismatch: column cy holds '6.38e8 reais' where a number is needed"},
    // A value beyond the field the record keeps it in: before, 263 in 8 bits was 7, 70000 in
    // 16 bits 4464, and a real beyond 64 bits the largest integer.
    ValueFaultCase{"263", "u8", "numeric value out of range: column u8 holds 263 where the record keeps an 8-bit integer"},
    ValueFaultCase{"-129", "u8",
                   "numeric value out of range: column u8 holds -129 where the record keeps an 8-bit integer"},
    ValueFaultCase{"70000", "i16",
                   "numeric value out of range: column i16 holds 70000 where the record keeps a 16-bit integer"},
    ValueFaultCase{"'65536'", "u16",
                   "numeric value out of range: column u16 holds '65536' where the record keeps a 16-bit integer"},
    ValueFaultCase{"4294967296", "u32",
                   "numeric value out of range: column u32 holds 4294967296 where the record keeps a 32-bit integer"},
    ValueFaultCase{"-2147483649.0", "i32",
                   "numeric value out of range: column i32 holds -2147483649 where the record keeps a 32-bit integer"},
    ValueFaultCase{"1e300", "cy",
                   "numeric value out of range: column cy holds 1e+300 where the record keeps an amount in "
                   "ten-thousandths of 64 bits"},
    ValueFaultCase{"9223372036854775808", "cys_1",
                   "numeric value out of range: column cys_1 holds 9223372036854775808 where the record keeps an "
                   "amount in ten-thousandths of 64 bits"},
    ValueFaultCase{"'-9.3e18'", "i64",
                   "numeric value out of range: column i64 holds '-9.3e18' where the record keeps a 64-bit integer"},
    ValueFaultCase{"9e999", "i64",
                   "numeric value out of range: column i64 holds inf where the record keeps a 64-bit integer"},
    ValueFaultCase{"1e300", "f", "numeric value out of range: column f holds 1e+300 where the record keeps a 32-bit real"},
    ValueFaultCase{"'-1e39'", "f",
                   "numeric value out of range: column f holds '-1e39' where the record keeps a 32-bit real"},
    ValueFaultCase{"'um' || char(10) || 'dois'", "d",
                   "datatype mismatch: column d holds 'um dois' where a number is needed"},
    // A long text is shown by its first 40 characters; Latin-1 in the text.
    ValueFaultCase{"'M' || char(225) || 'quina ' || printf('%.50c', 'x')", "i64",
                   "datatype mismatch: column i64 holds 'M\xE1quina xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' where a "
                   "number is needed"}),
    [](const ::testing::TestParamInfo<ValueFaultCase>& info) {
        return std::string(info.param.column) + "_" + std::to_string(info.index);
    });

// A column that keeps numbers must not be declared as text or bytes, whatever it holds; one of
// no declared type, or of a numeric one, is read by its values.
TEST(RecordTable, ANumberKeptInAColumnDeclaredAsTextOrBytesIsAFault)
{
    // The outcome follows SQLite's rules for a column's affinity, where INT is looked for before
    // CHAR: CHARINT is therefore an integer column and NCHAR a text one. BLOB and no type at all
    // have the same affinity in SQLite, but the builder tells them apart and refuses only BLOB.
    const struct {
        const char* declared;
        bool fault;
    } cases[] = {
        {"TEXT", true},    {"VARCHAR(10)", true}, {"CLOB", true},         {"NCHAR", true},
        {"BLOB", true},    {"", false},           {"INTEGER", false},     {"NUMERIC", false},
        {"REAL", false},   {"BIGINT", false},     {"DECIMAL(10,2)", false}, {"CHARINT", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declared);
        Database db;
        // A real table is needed, since SQLite reports a declared type only for a column that
        // comes straight from one.
        db.Exec(std::string("CREATE TABLE AllKinds (u16 ") + c.declared + ")");
        // In a TEXT column the 12 is stored as the text '12', which by its value alone would pass
        // as a number. The fault thus comes from the declaration and not from the value.
        db.Exec("INSERT INTO AllKinds VALUES (12)");
        auto row = db.Row("SELECT * FROM AllKinds");
        if (c.fault) {
            try {
                // The declared types are known as soon as the statement is prepared, so the
                // constructor throws and Build is never called.
                RecordBuilder builder(kAllKindsTable, row.get());
                ADD_FAILURE() << "no fault";
            } catch (const ColumnFault& fault) {
                EXPECT_EQ(fault.Column(), "u16");
                EXPECT_EQ(std::string(fault.what()), std::string("AllKinds: datatype mismatch: column u16 is declared ") +
                                                         c.declared + " where a number is needed");
            }
            // A case that expects a fault has nothing to build, so the rest of the loop is for the
            // accepted declarations only.
            continue;
        }
        AllKinds record;
        ASSERT_TRUE(RecordBuilder(kAllKindsTable, row.get()).Build(record));
        EXPECT_EQ(At(&record, offsetof(AllKinds, u16), 2), LE16(12));
    }
}

// One statement's rows built one after the other, its columns in another order than the
// record's fields, some named twice: each record holds its own row's values only, the first
// column of a name winning.
TEST(RecordTable, RowsOfOneStatementEachGiveTheirOwnRecord)
{
    Database db;
    // VALUES names its columns column1, column2 and so on, and the aliases turn them into field
    // names. i8 stands twice, for column3 and column5, so the second set of numbers, 9, 8 and 7,
    // must never appear in a record.
    auto statement = db.Prepare(
        "SELECT column1 AS letters, column2 AS text, column3 AS i8, column4 AS d, column5 AS i8, column6 AS raw "
        "FROM (VALUES ('SN', 'um', 5, 1.5, 9, X'0A0B'), (NULL, 'longo demais', NULL, -0.25, 8, NULL), "
        "('N', NULL, -3, NULL, 7, X''))");
    // Made before the first step and used for all the rows, since the match of columns to fields
    // depends only on the names. Six columns with one repeated give five matches. Build reads the
    // statement's current row, so the statement must stay alive as long as the builder is used.
    const RecordBuilder builder(kAllKindsTable, statement.get());
    EXPECT_EQ(builder.MatchedColumns(), 5u);

    struct Expected {
        // Offset and bytes of each field that is not zero.
        std::vector<std::pair<std::size_t, Bytes>> fields;   // every other byte zero
    };
    // In the second row the first i8 is NULL and stays zero; the 8 in the later column of that
    // name does not stand in for it. In the third row -3 is the byte FD, and the empty X'' leaves
    // raw at zero just as a NULL does.
    const Expected rows[] = {
        {{{offsetof(AllKinds, letters), {'S', 'N'}}, {offsetof(AllKinds, text), Z("um")},
          {offsetof(AllKinds, i8), {5}}, {offsetof(AllKinds, d), F64(1.5)},
          {offsetof(AllKinds, raw), {0x0A, 0x0B}}}},
        {{{offsetof(AllKinds, text), Z("long")}, {offsetof(AllKinds, d), F64(-0.25)}}},
        {{{offsetof(AllKinds, letters), {'N'}}, {offsetof(AllKinds, i8), {0xFD}}}},
    };
    for (const Expected& row : rows) {
        // Each step moves the shared statement on, and the same builder then reads the new row.
        ASSERT_EQ(sqlite3_step(statement.get()), SQLITE_ROW);
        AllKinds record;
        std::memset(&record, 0xAB, sizeof record);
        ASSERT_TRUE(builder.Build(record));
        // Starts from zero for each row, so a value left over from the row before, such as the
        // letters of the first in the second, fails the comparison.
        Bytes expected(sizeof record, 0);
        for (const auto& [offset, bytes] : row.fields)
            std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(offset));
        EXPECT_EQ(At(&record, 0, sizeof record), expected);
    }
    EXPECT_EQ(sqlite3_step(statement.get()), SQLITE_DONE);
}

// A text that is not valid UTF-8 comes back byte for byte, on the view that it is Latin-1 already;
// a valid one is decoded, one byte per character, with a question mark for a character above 255.
// A cut sequence, an overlong form and a surrogate all count as invalid.
TEST(RecordTable, Latin1FromText)
{
    // The literal is split after \xA9 because the b that follows is a hexadecimal digit and would
    // be read as part of the escape.
    EXPECT_EQ(Latin1FromText("D\xC3\xA9" "bito"), "Débito");
    EXPECT_EQ(Latin1FromText("Débito"), "Débito");                  // already Latin-1
    EXPECT_EQ(Latin1FromText("\xC3"), "\xC3");                       // cut sequence
    EXPECT_EQ(Latin1FromText("\xC0\x80"), "\xC0\x80");               // overlong NUL
    EXPECT_EQ(Latin1FromText("\xED\xA0\x80"), "\xED\xA0\x80");       // surrogate
    EXPECT_EQ(Latin1FromText("\xF0\x9F\x98\x80!"), "?!");            // beyond Latin-1
}

// ---- Descriptors and the schema file ----------------------------------------------------

TEST(RecordTables, DescriptorsStayInsideTheirRecordAndDoNotOverlap)
{
    for (const RecordTable* table : AllRecordTables()) {
        SCOPED_TRACE(table->name);
        // First byte after the previous field. Each field has to start there or later, so the
        // descriptors must be listed in order of offset; gaps between them are allowed.
        std::size_t end = 0;
        std::set<std::string> names;
        // Names are compared in lower case, since SQLite treats IdBem and idbem as one column and
        // could not create a table with both.
        for (const Column& column : Columns(*table)) {
            std::string lower;
            // The cast matters for characters above 127: passing a negative char to tolower is
            // undefined.
            for (char c : column.name)
                lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_TRUE(names.insert(lower).second) << "column " << column.name << " twice";
        }
        for (const FieldDesc& field : table->fields) {
            SCOPED_TRACE(field.name);
            EXPECT_GE(field.offset, end);
            EXPECT_GE(field.width, 1u);
            EXPECT_GE(field.count, 1u);
            // The width is that of one element, so an array of two money amounts takes 8 * 2 = 16
            // bytes.
            end = field.offset + field.width * field.count;
            EXPECT_LE(end, table->recordSize);
        }
        // Looked up among all the columns of the table, since a primary key may name a key column
        // that has no field in the record.
        for (const char* key : table->primaryKey) {
            bool found = false;
            for (const Column& column : Columns(*table))
                found = found || column.name == key;
            EXPECT_TRUE(found) << "primary key column " << key;
        }
    }
}

// Ties each C++ type to its descriptor through the size. Build refuses a buffer of any other size,
// so a struct that grows without its descriptor would give no records at all.
TEST(RecordTables, EachRecordTypeHasItsTable)
{
    EXPECT_EQ(RecordTableOf<RegBem>().recordSize, sizeof(RegBem));
    EXPECT_EQ(RecordTableOf<RegTransacao>().recordSize, sizeof(RegTransacao));
    EXPECT_EQ(RecordTableOf<RegValoresCalculados>().recordSize, sizeof(RegValoresCalculados));
    EXPECT_EQ(RecordTableOf<RegContaPlano>().recordSize, sizeof(RegContaPlano));
    EXPECT_EQ(RecordTableOf<RegContaPatrimonial>().recordSize, sizeof(RegContaPatrimonial));
    EXPECT_EQ(RecordTableOf<RegContaParalela>().recordSize, sizeof(RegContaParalela));
    EXPECT_EQ(RecordTableOf<ItemPlantaLocal>().recordSize, sizeof(ItemPlantaLocal));
    EXPECT_EQ(RecordTableOf<RegRequerente>().recordSize, sizeof(RegRequerente));
    EXPECT_EQ(RecordTableOf<RegFilial>().recordSize, sizeof(RegFilial));
    EXPECT_EQ(RecordTableOf<RegEmpresa>().recordSize, sizeof(RegEmpresa));
    EXPECT_EQ(RecordTableOf<RegHistorico>().recordSize, sizeof(RegHistorico));
    EXPECT_EQ(RecordTableOf<RegPropriedades>().recordSize, sizeof(RegPropriedades));
    EXPECT_EQ(RecordTableOf<RegSelecaoEmpresa>().recordSize, sizeof(RegSelecaoEmpresa));
    EXPECT_EQ(RecordTableOf<DadosComplementaresFilial>().recordSize, sizeof(DadosComplementaresFilial));
    EXPECT_EQ(RecordTableOf<DEF_FILIAIS_ATIVAS>().recordSize, sizeof(DEF_FILIAIS_ATIVAS));
    EXPECT_EQ(RecordTableOf<RegEspecie>().recordSize, sizeof(RegEspecie));
    EXPECT_EQ(RecordTableOf<RegLocalizacao>().recordSize, sizeof(RegLocalizacao));
    EXPECT_EQ(RecordTableOf<RegMunicipio>().recordSize, sizeof(RegMunicipio));
    EXPECT_EQ(RecordTableOf<PropriedadesEmpresa>().recordSize, sizeof(PropriedadesEmpresa));
    EXPECT_EQ(RecordTableOf<PropriedadesFilial>().recordSize, sizeof(PropriedadesFilial));
    EXPECT_EQ(RecordTableOf<RegTextoBem>().recordSize, sizeof(RegTextoBem));
    EXPECT_EQ(RecordTableOf<RegInventario>().recordSize, sizeof(RegInventario));
    EXPECT_EQ(RecordTableOf<RegCalculoMensal>().recordSize, sizeof(RegCalculoMensal));
    EXPECT_EQ(RecordTableOf<RegMovimentoBem>().recordSize, sizeof(RegMovimentoBem));
    EXPECT_EQ(RecordTableOf<RegCalculoBem>().recordSize, sizeof(RegCalculoBem));
    EXPECT_EQ(RecordTableOf<RegEntradaBem>().recordSize, sizeof(RegEntradaBem));
    EXPECT_EQ(RecordTableOf<RegTaxaEspecial>().recordSize, sizeof(RegTaxaEspecial));
    EXPECT_EQ(RecordTableOf<Registro144>().recordSize, sizeof(Registro144));
    EXPECT_EQ(RecordTableOf<ValorIndiceMoeda>().recordSize, sizeof(ValorIndiceMoeda));
    EXPECT_EQ(RecordTableOf<MesProcessamento>().recordSize, sizeof(MesProcessamento));
    EXPECT_EQ(RecordTableOf<ComplementoResumo>().recordSize, sizeof(ComplementoResumo));
    EXPECT_EQ(RecordTableOf<ComplementoListaBem>().recordSize, sizeof(ComplementoListaBem));

    
    EXPECT_EQ(RecordTableOf<RegListaGerencial>().recordSize, sizeof(RegListaGerencial));
    EXPECT_EQ(RecordTableOf<RegGerencialContabil>().recordSize, sizeof(RegGerencialContabil));
    EXPECT_EQ(RecordTableOf<RegItemPlano>().recordSize, sizeof(RegItemPlano));
    EXPECT_EQ(RecordTableOf<ItemMovimento>().recordSize, sizeof(ItemMovimento));
    EXPECT_EQ(RecordTableOf<RegVinculoGerencial>().recordSize, sizeof(RegVinculoGerencial));
    EXPECT_EQ(RecordTableOf<RegVinculoContabil>().recordSize, sizeof(RegVinculoContabil));
    EXPECT_EQ(RecordTableOf<RegEntradaIntegracao>().recordSize, sizeof(RegEntradaIntegracao));
    EXPECT_EQ(RecordTableOf<RegParcelaBem>().recordSize, sizeof(RegParcelaBem));
    // Counts all the tables, more than the forty types checked above. Adding or removing a table
    // means changing this number as well.
    EXPECT_EQ(AllRecordTables().size(), 64u);
}

// Starting from tests/suite/data, three steps up and then down give suite/schema.sql at the top of
// the source tree. An empty result is reported, but the test that asked for it goes on.
std::string SchemaFile()
{
    // The test data folder (tests/suite/data) need not exist: resolve the path by its text.
    const auto path =
        (std::filesystem::path(QK_TEST_DATA_DIR) / "../../../suite/schema.sql").lexically_normal();
    std::string sql = test::ReadFile(path);
    EXPECT_FALSE(sql.empty()) << path;
    return sql;
}

// Compares the file with the descriptors twice: by the text of each CREATE TABLE, and by the
// columns SQLite made of it.
TEST(SchemaFile, LoadsAndCreatesEveryRecordTableAsTheDescriptorsSay)
{
    Database db;
    db.Exec(SchemaFile());
    EXPECT_EQ(db.Text("PRAGMA integrity_check"), "ok");

    for (const RecordTable* table : AllRecordTables()) {
        SCOPED_TRACE(table->name);
        // SQLite keeps the text of a CREATE TABLE as it was written, without the closing
        // semicolon, so spacing and line breaks in the file have to agree with CreateTableSql too.
        // The expected text is printed on failure and can be put into the file.
        const std::string expected = CreateTableSql(*table);
        EXPECT_EQ(db.Text(std::string("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '") +
                          table->name + "'"),
                  expected)
            << "schema.sql must hold:\n" << expected << ";";

        // Pairs of name and declared type, compared as lists, so a column that is absent, added or
        // out of order fails as well as one of another type.
        std::vector<std::pair<std::string, std::string>> actual, wanted;
        // Gives one row per column in the table's order, with the name in result column 1 and the
        // declared type in 2.
        auto info = db.Prepare(std::string("PRAGMA table_info(") + table->name + ")");
        while (sqlite3_step(info.get()) == SQLITE_ROW)
            actual.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1)),
                                reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2)));
        for (const Column& column : Columns(*table))
            wanted.emplace_back(column.name, column.sqlType);
        EXPECT_EQ(actual, wanted);
    }
}

// A company database has the indexes of the per-asset and per-group look-ups, of the
// calculation file read by branch, of the assets of an account, of an asset's agregados, of an
// asset by code and of the special-rate movements by month, whichever way it was made: without
// them each look-up reads the whole table.
TEST(SchemaFile, BothWaysOfMakingADatabaseIndexThePerAssetLookUps)
{
    struct Caso {
        const char* consulta;
        // A part of the plan's text and not the whole of it. COVERING means that the index alone
        // answers the query and the table is not read.
        const char* indice;
    };
    // The wording is SQLite's own and may differ in another release of it. A query that selects
    // all columns can expect only USING INDEX, because the rest of the row has to come from the
    // table; the two queries on Mes = 2124 show both forms with the same index.
    const Caso casos[] = {
        {"SELECT IdTransacao FROM RegTransacao WHERE IdBem = 7 ORDER BY Data, IdTransacao",
         "USING COVERING INDEX RegTransacaoPorBem (IdBem=?)"},
        {"SELECT t.IdTransacao FROM RegTransacao t JOIN ComplementoResumo c ON c.IdTransacao = t.IdTransacao "
         "WHERE c.Grupo = 3 ORDER BY c.IdTransacao",
         "USING COVERING INDEX ComplementoResumoPorGrupo (Grupo=?)"},
        {"SELECT IdBem FROM RegValoresCalculados WHERE Mes = 2124 ORDER BY IdBem",
         "USING COVERING INDEX RegValoresCalculadosPorMes (Mes=?)"},
        {"SELECT * FROM RegValoresCalculados WHERE Mes = 2124 ORDER BY IdBem", "USING INDEX RegValoresCalculadosPorMes (Mes=?)"},
        {"SELECT c.Grupo, t.IdTransacao FROM RegTransacao t JOIN ComplementoResumo c ON c.IdTransacao = t.IdTransacao "
         "WHERE typeof(c.Grupo) = 'integer' ORDER BY c.Grupo, c.IdTransacao",
         "SCAN c USING COVERING INDEX ComplementoResumoPorGrupo"},
        {"SELECT * FROM RegCalculoMensal WHERE Filial = 2 AND Mes BETWEEN 2100 AND 2111 "
         "ORDER BY ContaPatrimonial, ContaGerencial, Mes",
         "USING INDEX RegCalculoMensalPorFilial (Filial=?)"},
        {"SELECT * FROM RegBem WHERE ContaPatrimonial = 5", "USING INDEX RegBemPorConta (ContaPatrimonial=?)"},
        {"SELECT IdBem FROM RegBem WHERE IdPrincipal = 7 ORDER BY IdBem",
         "USING COVERING INDEX RegBemPorPrincipal (IdPrincipal=?)"},
        {"SELECT IdBem FROM RegBem WHERE CodBem = '000007' ORDER BY Adicao, IdBem LIMIT 1",
         "USING COVERING INDEX RegBemPorCodigo (CodBem=?)"},
        // The card's selection (slot 12): every asset acquired up to a day, of two value bases.
        {"SELECT IdBem FROM RegBem WHERE 1 AND DataAquisicao <= 64650 AND ((Tipo >> 8) & 255) IN (0, 1) "
         "ORDER BY CodBem, Adicao, Tipo, IdBem",
         "SCAN RegBem USING COVERING INDEX RegBemEmOrdem"},
        {"SELECT IdMovimento FROM RegMovimentoBem WHERE Mes BETWEEN 2100 AND 2111 ORDER BY Mes, IdBem, IdMovimento",
         "USING COVERING INDEX RegMovimentoBemPorMes (Mes>? AND Mes<?)"},
    };
    // The file and the generated text each make a fresh database, so an index added to one and
    // forgotten in the other fails for that one, and the trace says which.
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "schema.sql" : "RecordTablesSql");
        Database db;
        db.Exec(fromFile ? SchemaFile() : RecordTablesSql());
        for (const Caso& caso : casos) {
            std::string plan;
            // Only the plan is asked for and the query itself does not run, so the tables can stay
            // empty.
            auto explain = db.Prepare(std::string("EXPLAIN QUERY PLAN ") + caso.consulta);
            // A plan has one row per step, with its description in result column 3; the lines are
            // joined so that one search covers them all.
            while (sqlite3_step(explain.get()) == SQLITE_ROW)
                plan += reinterpret_cast<const char*>(sqlite3_column_text(explain.get(), 3)) + std::string("\n");
            EXPECT_NE(plan.find(caso.indice), std::string::npos) << plan;
            // SQLite names a temporary B-tree when it has to sort the rows itself. Its absence
            // shows that the index also supplies the order asked for, and not only the rows.
            EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
        }
    }
}

// Every column of every table lands in its field: a value in each column gives non-zero
// bytes at each field, through the schema file's own tables.
TEST(SchemaFile, EveryColumnReachesItsField)
{
    Database db;
    db.Exec(SchemaFile());
    for (const RecordTable* table : AllRecordTables()) {
        SCOPED_TRACE(table->name);
        std::vector<std::pair<std::string, Value>> values;
        // Key columns belong to the table but have no field in the record. They get a value so
        // that the row is complete, and are left out of the count of matches further down.
        for (const KeyColumn& key : table->keys)
            values.emplace_back(key.name, std::string(key.sqlType) == "TEXT" ? Value(std::string("C"))
                                                                             : Value(std::int64_t{1}));
        for (const FieldDesc& field : table->fields)
            for (std::size_t i = 0; i < field.count; ++i) {
                // The value follows the column's type so that it is not zero in any width: 1 is 01
                // in an integer, 1.0 has exponent bits set, and x is a letter. Where the record
                // keeps bytes, the integer arrives as the character 1.
                const std::string type = SqlType(field.kind);
                values.emplace_back(ColumnName(field, i), type == "TEXT"   ? Value(std::string("x"))
                                                          : type == "REAL" ? Value(1.0)
                                                                           : Value(std::int64_t{1}));
            }
        Insert(db, table->name, values);

        auto row = db.Row(std::string("SELECT * FROM ") + table->name);
        RecordBuilder builder(*table, row.get());
        // Every column of a field must find its place, array elements included; only the key
        // columns go unmatched.
        EXPECT_EQ(builder.MatchedColumns(), values.size() - table->keys.size());
        // Starts as zero, so a field that Build leaves out stays zero and is caught below.
        std::vector<std::uint8_t> record(table->recordSize);
        ASSERT_TRUE(builder.Build(record.data(), record.size()));
        for (const FieldDesc& field : table->fields)
            for (std::size_t i = 0; i < field.count; ++i) {
                // Checks element by element, so an array of which only the first element is filled
                // does not pass.
                const Bytes bytes = At(record.data(), field.offset + i * field.width, field.width);
                EXPECT_NE(bytes, Bytes(field.width, 0)) << ColumnName(field, i);
            }
    }
}

// A read of whole rows needs every column of its record: of every table, a row without any one
// of its field columns is a fault naming that column; a read of some columns needs those only.
TEST(SchemaFile, EveryTableLackingAColumnOfItsRecordIsAFault)
{
    Database db;
    db.Exec(SchemaFile());
    for (const RecordTable* table : AllRecordTables()) {
        SCOPED_TRACE(table->name);
        const std::vector<Column> columns = Columns(*table);
        // Columns lists the key columns first and the fields after them, so starting at the number
        // of keys leaves out one field column at a time and never a key.
        for (std::size_t left = table->keys.size(); left < columns.size(); ++left) {
            std::string others;
            for (std::size_t i = 0; i < columns.size(); ++i)
                if (i != left)
                    others += (others.empty() ? "" : ", ") + columns[i].name;
            // A table whose only column is the one left out would have an empty list, which is no
            // valid query; a constant under a name that matches no field takes its place.
            auto statement =
                db.Prepare("SELECT " + (others.empty() ? std::string("NULL AS Vazio") : others) + " FROM " + table->name);
            // The statement is never stepped and the table is empty: whether a column is there is
            // settled by names when the builder is made.
            try {
                RecordBuilder builder(*table, statement.get(), NeededColumns::All);
                ADD_FAILURE() << "no fault without " << columns[left].name;
            } catch (const ColumnFault& fault) {
                EXPECT_EQ(fault.Table(), table->name);
                EXPECT_EQ(fault.Column(), columns[left].name);
                EXPECT_EQ(std::string(fault.what()), std::string(table->name) + ": no such column: " + columns[left].name);
            }
            // The same statement is accepted when only the selected columns are needed, and all
            // the field columns but the one left out are matched.
            EXPECT_EQ(RecordBuilder(*table, statement.get(), NeededColumns::Selected).MatchedColumns(),
                      columns.size() - table->keys.size() - 1);
        }
    }
}

// Of every table, a text that is no number in any column its record keeps as a number is a
// fault naming that column.
TEST(SchemaFile, EveryNumberColumnHoldingATextIsAFault)
{
    Database db;
    db.Exec(SchemaFile());
    for (const RecordTable* table : AllRecordTables()) {
        SCOPED_TRACE(table->name);
        std::vector<std::pair<std::string, Value>> values;
        for (const KeyColumn& key : table->keys)
            values.emplace_back(key.name, std::string(key.sqlType) == "TEXT" ? Value(std::string("C"))
                                                                             : Value(std::int64_t{1}));
        // Names of the columns that are to hold a text in turn. Texts and bytes are left out,
        // since they accept any value.
        std::vector<std::string> numbers;
        for (const FieldDesc& field : table->fields)
            for (std::size_t i = 0; i < field.count; ++i) {
                const std::string type = SqlType(field.kind);
                if (type == "INTEGER" || type == "REAL")
                    numbers.push_back(ColumnName(field, i));
                values.emplace_back(ColumnName(field, i), type == "TEXT" ? Value(std::string("x")) : Value(std::int64_t{2}));
            }
        Insert(db, table->name, values);
        for (const std::string& column : numbers) {
            // Not a key: a text where the row's key is would not be found by the reads either.
            if (std::find(table->primaryKey.begin(), table->primaryKey.end(), column) != table->primaryKey.end())
                continue;
            // A text that is no number is stored as it is even in an INTEGER or REAL column,
            // because SQLite's affinity converts only what looks like a number.
            db.Exec(std::string("UPDATE ") + table->name + " SET " + column + " = 'dois'");
            auto row = db.Row(std::string("SELECT * FROM ") + table->name);
            std::vector<std::uint8_t> record(table->recordSize);
            try {
                // The selection is complete and the declared types are numeric, so the constructor
                // finds nothing amiss and the fault comes from Build, on reading the value.
                RecordBuilder(*table, row.get(), NeededColumns::All).Build(record.data(), record.size());
                ADD_FAILURE() << "no fault in " << column;
            } catch (const ColumnFault& fault) {
                EXPECT_EQ(fault.Column(), column);
            }
            // Finalises the query, which still stands on the row, before that row is written
            // again.
            row.reset();
            // Puts a number back, so that on the next turn the column under test is again the only
            // one with a text and the fault can name no other.
            db.Exec(std::string("UPDATE ") + table->name + " SET " + column + " = 2");
        }
        db.Exec(std::string("DELETE FROM ") + table->name);
    }
}

}   // namespace
}   // namespace qk::suite
