// Tables of fixed-size records in the suite's database: one table per kind of record, one
// column per field, named after the field. A field descriptor says where a field sits in the
// record and how it is stored; from the descriptors of a record come its CREATE TABLE
// statement and the builder that turns a row into the record's exact bytes.
//
// Storage conventions of the columns:
//   - integers (8 to 64 bits, signed or not): INTEGER. A value is stored in the field's width
//     as the low bytes of its two's complement, so -1 in a 16-bit field gives 0xFFFF; one that
//     fits that width neither as a signed nor as an unsigned number (70000 in 16 bits) is a
//     fault of the table, as is a real beyond the 64-bit range (1e300).
//   - currency (CY): INTEGER, the count of ten-thousandths itself (12,3456 is 123456); exact.
//     A real beyond the 64-bit range (1e300) is a fault of the table.
//   - float, double: REAL. A finite value beyond the float range is a fault of the table; an
//     infinity stays one.
//   - text (char[n], zero-ended): TEXT, cut to n - 1 characters and ended by a NUL.
//   - letters (char or char[n] of single letters, no terminator): TEXT, its first n characters.
//   - bytes (opaque): BLOB, its first n bytes.
//   - an array field of n elements is n columns, Name_0 to Name_{n-1}.
// Texts are UTF-8 in the database, as every SQLite tool writes them, and become the system's
// Latin-1 in the record (a character beyond Latin-1 becomes '?'); a text that is not valid
// UTF-8 is taken as Latin-1 bytes already. A NULL leaves the field zero; other value types go
// through SQLite's own conversion to the column's kind, except where the record keeps a number
// (an integer, money, a float or a double): there the column must hold numbers that fit the
// field (see RequireNumber), and one declared as text or bytes is a fault of the table, as is
// a column that a read of whole rows needs and the table lacks (see RecordBuilder).
#pragma once

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

namespace qk::suite {

enum class FieldKind : std::uint8_t {
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    Float,
    Double,
    Currency,
    Letters,
    Text,
    Bytes,
};

struct FieldDesc {
    const char* name;      // the field's name, which is its column's name
    std::size_t offset;    // byte offset in the record
    FieldKind kind;
    std::size_t width;     // bytes of one element (for a text: its width, NUL included)
    std::size_t count;     // number of elements: 1, or the length of an array field
};

// A column that selects a row and is not part of the record (the chart letter of an account,
// the asset and month of a calculated values record, ...).
struct KeyColumn {
    const char* name;
    const char* sqlType;
};

struct RecordTable {
    const char* name;                       // table name: the record's name
    std::size_t recordSize;
    std::span<const KeyColumn> keys;        // columns ahead of the fields
    std::span<const FieldDesc> fields;      // in offset order
    std::span<const char* const> primaryKey;
};

struct Column {
    std::string name;
    const char* sqlType;
};

const char* SqlType(FieldKind kind);

// Column name of one element of a field: the field's name, or Name_i for an array field.
std::string ColumnName(const FieldDesc& field, std::size_t element);

// Every column of the table in order: key columns, then the fields' columns.
std::vector<Column> Columns(const RecordTable& table);

// The table's CREATE TABLE statement, without the closing ';'.
std::string CreateTableSql(const RecordTable& table);

// A text of the database in the system's Latin-1 (see the conventions above).
std::string Latin1FromText(std::string_view text);

// A table whose rows its records cannot be read from: a column the record needs that the
// table lacks, a column of numbers declared as text or bytes, a value that is no number where
// the record keeps one, or a number beyond the field it goes to. Before it is thrown the fault is noted, with the table, for the
// request under way (com::RequestScope), as a failed query is: the stand-in's call fails, and
// the request knows that what it read is not the company's data.
class ColumnFault : public std::runtime_error {
public:
    ColumnFault(std::string_view table, std::string_view column, const std::string& text);

    const std::string& Table() const { return table_; }
    const std::string& Column() const { return column_; }

private:
    std::string table_;
    std::string column_;
};

// A value that a record or a caller reads as a number: NULL (read as zero), an integer, a
// real, or a text that reads wholly as a number in SQLite's own reading (spaces around it
// allowed, '1e3' and '6.38e8' too), whatever the column's declared type: a column of no type
// keeps a text as it was written. A text that is not a number, or bytes, is a fault of the
// table: noted and thrown as ColumnFault, naming `table` and `column`.
void RequireNumber(sqlite3_value* value, std::string_view table, std::string_view column);

// Whether an integer fits a field of `width` bytes as a signed or an unsigned number of that
// width (-1 and 65535 fit 16 bits, 70000 does not); any fits 8 bytes.
inline bool FitsWidth(std::int64_t integer, std::size_t width)
{
    if (width >= 8)
        return true;
    const int bits = static_cast<int>(8 * width);
    return integer >= -(std::int64_t{1} << (bits - 1)) && integer <= (std::int64_t{1} << bits) - 1;
}

// Such a value as an integer of `width` bytes (a real drops its fraction), or as a real. One
// that does not fit the width as a signed or an unsigned number, or a real beyond the 64-bit
// range, is a fault of the table too (SQLite's own conversion would give the nearest end of
// the range, a cast the low bytes).
std::int64_t IntegerOf(sqlite3_value* value, std::string_view table, std::string_view column, std::size_t width = 8);
double RealOf(sqlite3_value* value, std::string_view table, std::string_view column);

// Which of the record's field columns a statement must have.
enum class NeededColumns : std::uint8_t {
    Selected,   // those it names (a read of some columns): a field without a column stays zero
    All,        // every one (a read of whole rows, SELECT *): a column the table lacks is a fault
};

// Builds records from the rows of one prepared statement, matching the statement's result
// columns to the fields by name (without regard to case, as SQLite names are). Columns that
// are no field are ignored; fields without a column stay zero, unless every column is needed.
// A field kept as a number whose column is declared as text or bytes (TEXT, VARCHAR, CLOB,
// BLOB...) makes the table's rows unreadable: ColumnFault. A column of expressions or of no
// declared type is read by its values (RequireNumber).
class RecordBuilder {
public:
    // Throws ColumnFault when the statement lacks a needed column or has a numeric field's
    // column declared as text or bytes.
    RecordBuilder(const RecordTable& table, sqlite3_stmt* statement,
                  NeededColumns needed = NeededColumns::Selected);

    // Fills `record` from the statement's current row (after sqlite3_step gave SQLITE_ROW):
    // every byte zero first, then each field that has a column. False, with nothing written,
    // when `size` is not the table's record size. Throws ColumnFault when a field kept as a
    // number has a value that is none (RequireNumber) or that does not fit the field (see the
    // conventions above); the record is then incomplete.
    bool Build(void* record, std::size_t size) const;

    template <class Record>
    bool Build(Record& record) const
    {
        static_assert(std::is_trivially_copyable_v<Record>);
        return Build(&record, sizeof record);
    }

    // Number of the table's field columns that the statement has.
    std::size_t MatchedColumns() const;

private:
    // One column's place in the record, worked out once for the statement: where its bytes
    // go, how many, and how the column is read. In column order, the order SQLite keeps a
    // row's values in.
    struct Binding {
        std::size_t offset;
        std::size_t width;
        FieldKind kind;
        int column;
    };

    const RecordTable& table_;
    sqlite3_stmt* statement_;
    std::vector<Binding> bindings_;
    std::size_t matched_ = 0;
};

// ---- Descriptors deduced from the record's members -------------------------------------

template <class T>
constexpr FieldKind ScalarKind()
{
    if constexpr (std::is_same_v<T, char>)
        return FieldKind::Letters;
    else if constexpr (std::is_same_v<T, std::int8_t>)
        return FieldKind::Int8;
    else if constexpr (std::is_same_v<T, std::uint8_t>)
        return FieldKind::UInt8;
    else if constexpr (std::is_same_v<T, std::int16_t>)
        return FieldKind::Int16;
    else if constexpr (std::is_same_v<T, std::uint16_t>)
        return FieldKind::UInt16;
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return FieldKind::Int32;
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        return FieldKind::UInt32;
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return FieldKind::Int64;
    else if constexpr (std::is_same_v<T, float>)
        return FieldKind::Float;
    else if constexpr (std::is_same_v<T, double>)
        return FieldKind::Double;
    else if constexpr (std::is_same_v<T, CY>)
        return FieldKind::Currency;
    else
        static_assert(!sizeof(T), "no column kind for this member type");
}

// char[n] is a text, BYTE[n] opaque bytes, any other array one column per element.
template <class Member>
constexpr FieldDesc MakeField(const char* name, std::size_t offset)
{
    if constexpr (std::is_array_v<Member>) {
        using Element = std::remove_extent_t<Member>;
        constexpr std::size_t n = std::extent_v<Member>;
        if constexpr (std::is_same_v<Element, char>)
            return {name, offset, FieldKind::Text, n, 1};
        else if constexpr (std::is_same_v<Element, std::uint8_t>)
            return {name, offset, FieldKind::Bytes, n, 1};
        else
            return {name, offset, ScalarKind<Element>(), sizeof(Element), n};
    } else {
        return {name, offset, ScalarKind<Member>(), sizeof(Member), 1};
    }
}

// A text kept narrower than the span its member covers (the readers disagree on its width).
template <class Member, std::size_t Width>
constexpr FieldDesc MakeTextField(const char* name, std::size_t offset)
{
    static_assert(std::is_same_v<std::remove_extent_t<Member>, char> && Width >= 1 &&
                  Width <= std::extent_v<Member>);
    return {name, offset, FieldKind::Text, Width, 1};
}

// char[n] holding n single letters, with no terminator.
template <class Member>
constexpr FieldDesc MakeLettersField(const char* name, std::size_t offset)
{
    static_assert(std::is_same_v<std::remove_extent_t<Member>, char>);
    return {name, offset, FieldKind::Letters, sizeof(Member), 1};
}

}   // namespace qk::suite

#define QK_FIELD(Record, member) \
    ::qk::suite::MakeField<decltype(Record::member)>(#member, offsetof(Record, member))
#define QK_TEXT_FIELD(Record, member, width) \
    ::qk::suite::MakeTextField<decltype(Record::member), width>(#member, offsetof(Record, member))
#define QK_LETTERS_FIELD(Record, member) \
    ::qk::suite::MakeLettersField<decltype(Record::member)>(#member, offsetof(Record, member))
