#include "suite/RecordTable.h"

#include "platform/com/RequestScope.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>

namespace qk::suite {

namespace {

std::string Lowercase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Stores the low `width` bytes of a value, least significant first. Every field of a record
// (every column of every row read) comes here: the usual widths are stores of their own size.
inline void StoreLittleEndian(unsigned char* dst, std::size_t width, std::uint64_t value)
{
    if constexpr (std::endian::native == std::endian::little) {
        switch (width) {
        case 8:
            std::memcpy(dst, &value, 8);
            break;
        case 4: {
            const auto low = static_cast<std::uint32_t>(value);
            std::memcpy(dst, &low, 4);
            break;
        }
        case 2: {
            const auto low = static_cast<std::uint16_t>(value);
            std::memcpy(dst, &low, 2);
            break;
        }
        case 1:
            *dst = static_cast<unsigned char>(value);
            break;
        default:
            std::memcpy(dst, &value, std::min(width, sizeof value));
            break;
        }
    } else {
        for (std::size_t i = 0; i < width; ++i)
            dst[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// A text's bytes as Latin-1, up to its first NUL: at most `limite` of them into `dst`.
void StoreLatin1(unsigned char* dst, std::size_t limite, const unsigned char* bytes, int length)
{
    if (!bytes || length <= 0 || limite == 0)
        return;
    auto size = static_cast<std::size_t>(length);
    if (const void* nul = std::memchr(bytes, 0, size))
        size = static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - bytes);
    // Plain ASCII, most texts, is its own Latin-1.
    unsigned char bits = 0;
    for (std::size_t i = 0; i < size; ++i)
        bits |= bytes[i];
    if ((bits & 0x80) == 0) {
        std::memcpy(dst, bytes, std::min(size, limite));
        return;
    }
    const std::string text = Latin1FromText(std::string_view(reinterpret_cast<const char*>(bytes), size));
    std::memcpy(dst, text.data(), std::min(text.size(), limite));
}

// The fault of a table noted for the request under way, then thrown.
[[noreturn]] void ColumnFaultOf(std::string_view table, std::string_view column, const std::string& text)
{
    com::RequestScope::NoteFault(table, text);
    throw ColumnFault(table, column, text);
}

bool KeptAsNumber(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Letters:
    case FieldKind::Text:
    case FieldKind::Bytes:
        return false;
    default:
        return true;
    }
}

// Whether a column's declared type makes it a column of texts or of bytes: the type SQLite
// gives text affinity (it names CHAR, CLOB or TEXT, and not INT) or one that names BLOB. A
// column of no declared type keeps each value as it was written, and is read by its values.
bool DeclaredAsTextOrBytes(std::string_view declared)
{
    const std::string type = Lowercase(declared);
    const auto names = [&type](std::string_view part) { return type.find(part) != std::string::npos; };
    if (names("int"))
        return false;
    return names("char") || names("clob") || names("text") || names("blob");
}

// A value as a fault's text shows it: a text quoted (its first 40 characters, controls as
// blanks), bytes by their count.
std::string Shown(sqlite3_value* value)
{
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return std::to_string(sqlite3_value_bytes(value)) + " bytes";
    const auto* bytes = sqlite3_value_text(value);
    const int length = sqlite3_value_bytes(value);
    std::string text = bytes ? Latin1FromText(std::string_view(reinterpret_cast<const char*>(bytes),
                                                               static_cast<std::size_t>(std::max(length, 0))))
                             : std::string();
    constexpr std::size_t kShown = 40;
    const bool cut = text.size() > kShown;
    text.resize(std::min(text.size(), kShown));
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return "'" + text + (cut ? "...'" : "'");
}

// A value as a fault of its range shows it: a text quoted, a number in its shortest exact form.
std::string ShownNumber(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_value_int64(value));
    case SQLITE_FLOAT: {
        char text[40];
        const auto end = std::to_chars(text, text + sizeof text, sqlite3_value_double(value)).ptr;
        return std::string(text, end);
    }
    default:
        return Shown(value);
    }
}

// What the record keeps a number in, as a fault of its range names it.
const char* FieldText(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Int8:
    case FieldKind::UInt8:
        return "an 8-bit integer";
    case FieldKind::Int16:
    case FieldKind::UInt16:
        return "a 16-bit integer";
    case FieldKind::Int32:
    case FieldKind::UInt32:
        return "a 32-bit integer";
    case FieldKind::Currency:
        return "an amount in ten-thousandths of 64 bits";
    case FieldKind::Float:
        return "a 32-bit real";
    default:
        return "a 64-bit integer";
    }
}

// Where a value is read from, for a fault's text: the table, and the column by its name or as
// a result column of a statement (its name looked up only when there is a fault).
struct Place {
    std::string_view table;
    std::string_view name;
    sqlite3_stmt* statement = nullptr;
    int column = 0;

    std::string_view Column() const
    {
        if (!statement)
            return name;
        const char* named = sqlite3_column_name(statement, column);
        return named ? named : "";
    }
};

[[noreturn]] void NoNumber(sqlite3_value* value, const Place& place)
{
    const std::string column(place.Column());
    ColumnFaultOf(place.table, column,
                  "datatype mismatch: column " + column + " holds " + Shown(value) + " where a number is needed");
}

[[noreturn]] void OutOfRange(sqlite3_value* value, FieldKind kind, const Place& place)
{
    const std::string column(place.Column());
    ColumnFaultOf(place.table, column,
                  "numeric value out of range: column " + column + " holds " + ShownNumber(value) +
                      " where the record keeps " + FieldText(kind));
}

// A value as a number, in SQLite's own reading: an integer or a real (NULL is the integer 0). A
// text that reads wholly as a number (spaces around it allowed) is that number, whatever the
// column's declared type: a column of no type keeps a text as it was written, so '6.38e8'
// there is 638000000 as it is in a column of numbers. It is converted in a copy, the
// statement's own row left as it is. Anything else (a text that is no number, bytes) is a
// fault of the table.
struct Number {
    bool real = false;
    std::int64_t integer = 0;
    double value = 0.0;
};

Number NumberIn(sqlite3_value* value)
{
    Number n;
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        n.integer = sqlite3_value_int64(value);
        n.value = static_cast<double>(n.integer);
        break;
    case SQLITE_FLOAT:
        n.real = true;
        n.value = sqlite3_value_double(value);
        break;
    default:
        break;
    }
    return n;
}

Number ReadNumber(sqlite3_value* value, const Place& place)
{
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT || type == SQLITE_NULL)
        return NumberIn(value);
    if (type == SQLITE_TEXT) {
        sqlite3_value* copy = sqlite3_value_dup(value);
        if (!copy)
            throw std::bad_alloc();
        const bool number = sqlite3_value_numeric_type(copy) != SQLITE_TEXT;
        const Number n = NumberIn(copy);
        sqlite3_value_free(copy);
        if (number)
            return n;
    }
    NoNumber(value, place);
}

// An integer kept in `width` bytes: as a signed or an unsigned number of that width (the low
// bytes of its two's complement, so that -1 in a 16-bit field is 0xFFFF, as 65535 is). A real
// drops its fraction, as SQLite's own conversion does. A real beyond the 64-bit range, or an
// integer beyond the field's, is a fault of the table: no bits of it are dropped.
std::int64_t ReadInteger(sqlite3_value* value, std::size_t width, FieldKind kind, const Place& place)
{
    const Number n = ReadNumber(value, place);
    std::int64_t integer = n.integer;
    if (n.real) {
        constexpr double kLimit = 9223372036854775808.0;   // 2^63
        if (!(n.value >= -kLimit && n.value < kLimit))
            OutOfRange(value, kind, place);
        integer = static_cast<std::int64_t>(n.value);
    }
    if (!FitsWidth(integer, width))
        OutOfRange(value, kind, place);
    return integer;
}

// A real as a float field keeps it: a finite one beyond the float range is a fault of the table.
float ReadFloat(sqlite3_value* value, const Place& place)
{
    const double real = ReadNumber(value, place).value;
    if (std::isfinite(real) && std::fabs(real) > std::numeric_limits<float>::max())
        OutOfRange(value, FieldKind::Float, place);
    return static_cast<float>(real);
}

// The current row's value of a bound column into its field, read in the form the field keeps.
// A NULL reads as 0, 0.0, or no text or bytes: the field, zeroed before, stays zero. Every
// other type goes through SQLite's own conversion, except a value that is no number where the
// field keeps one, or one beyond the field's range (ReadInteger, ReadFloat).
void StoreColumn(unsigned char* dst, std::size_t width, FieldKind kind, sqlite3_stmt* statement, int column,
                 std::string_view table)
{
    const Place place{table, {}, statement, column};
    switch (kind) {
    case FieldKind::Int8:
    case FieldKind::UInt8:
    case FieldKind::Int16:
    case FieldKind::UInt16:
    case FieldKind::Int32:
    case FieldKind::UInt32:
    case FieldKind::Int64:
    case FieldKind::Currency: {
        // Most values are integers that fit, or NULL (the field stays zero): read at once.
        sqlite3_value* value = sqlite3_column_value(statement, column);
        const int type = sqlite3_value_type(value);
        std::int64_t integer = 0;
        if (type == SQLITE_NULL)
            break;
        if (type == SQLITE_INTEGER && FitsWidth(integer = sqlite3_value_int64(value), width))
            StoreLittleEndian(dst, width, static_cast<std::uint64_t>(integer));
        else
            StoreLittleEndian(dst, width, static_cast<std::uint64_t>(ReadInteger(value, width, kind, place)));
        break;
    }
    case FieldKind::Float:
    case FieldKind::Double: {
        sqlite3_value* value = sqlite3_column_value(statement, column);
        if (sqlite3_value_type(value) == SQLITE_NULL)
            break;   // 0.0, as zero bytes
        if (kind == FieldKind::Float)
            StoreLittleEndian(dst, 4, std::bit_cast<std::uint32_t>(ReadFloat(value, place)));
        else
            StoreLittleEndian(dst, 8, std::bit_cast<std::uint64_t>(ReadNumber(value, place).value));
        break;
    }
    case FieldKind::Letters:
    case FieldKind::Text: {
        // Through the column's value: one column read (each takes the connection's mutex)
        // for both the text and its length. The text first, then its length (the length of
        // the form asked for).
        sqlite3_value* value = sqlite3_column_value(statement, column);
        const unsigned char* text = sqlite3_value_text(value);
        const int length = sqlite3_value_bytes(value);
        // A text keeps its last byte for the terminator, already zero.
        StoreLatin1(dst, kind == FieldKind::Text ? width - 1 : width, text, length);
        break;
    }
    case FieldKind::Bytes: {
        sqlite3_value* value = sqlite3_column_value(statement, column);
        const void* blob = sqlite3_value_blob(value);
        const int length = sqlite3_value_bytes(value);
        if (blob && length > 0)
            std::memcpy(dst, blob, std::min(static_cast<std::size_t>(length), width));
        break;
    }
    }
}

// Decodes strict UTF-8 into Latin-1; false when `text` is not valid UTF-8.
bool DecodeUtf8(std::string_view text, std::string& out)
{
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::uint32_t code = 0;
        std::size_t more = 0;
        std::uint32_t least = 0;
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            more = 1;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            more = 2;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07;
            more = 3;
            least = 0x10000;
        } else {
            return false;
        }
        if (i + more >= text.size())
            return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        out += code <= 0xFF ? static_cast<char>(code) : '?';
        i += more + 1;
    }
    return true;
}

}   // namespace

const char* SqlType(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Float:
    case FieldKind::Double:
        return "REAL";
    case FieldKind::Letters:
    case FieldKind::Text:
        return "TEXT";
    case FieldKind::Bytes:
        return "BLOB";
    default:
        return "INTEGER";
    }
}

std::string ColumnName(const FieldDesc& field, std::size_t element)
{
    if (field.count <= 1)
        return field.name;
    return std::string(field.name) + "_" + std::to_string(element);
}

std::vector<Column> Columns(const RecordTable& table)
{
    std::vector<Column> columns;
    for (const KeyColumn& key : table.keys)
        columns.push_back({key.name, key.sqlType});
    for (const FieldDesc& field : table.fields)
        for (std::size_t i = 0; i < field.count; ++i)
            columns.push_back({ColumnName(field, i), SqlType(field.kind)});
    return columns;
}

std::string CreateTableSql(const RecordTable& table)
{
    auto inPrimaryKey = [&table](const std::string& name) {
        for (const char* key : table.primaryKey)
            if (name == key)
                return true;
        return false;
    };

    std::string sql = "CREATE TABLE ";
    sql += table.name;
    sql += " (";
    const char* separator = "\n    ";
    for (const Column& column : Columns(table)) {
        sql += separator;
        sql += column.name;
        sql += ' ';
        sql += column.sqlType;
        if (inPrimaryKey(column.name))
            sql += " NOT NULL";
        separator = ",\n    ";
    }
    if (!table.primaryKey.empty()) {
        sql += separator;
        sql += "PRIMARY KEY (";
        for (std::size_t i = 0; i < table.primaryKey.size(); ++i) {
            if (i > 0)
                sql += ", ";
            sql += table.primaryKey[i];
        }
        sql += ')';
    }
    sql += "\n)";
    return sql;
}

std::string Latin1FromText(std::string_view text)
{
    std::string decoded;
    if (DecodeUtf8(text, decoded))
        return decoded;
    return std::string(text);
}

ColumnFault::ColumnFault(std::string_view table, std::string_view column, const std::string& text)
    : std::runtime_error(std::string(table) + ": " + text), table_(table), column_(column)
{
}

void RequireNumber(sqlite3_value* value, std::string_view table, std::string_view column)
{
    ReadNumber(value, Place{table, column});
}

std::int64_t IntegerOf(sqlite3_value* value, std::string_view table, std::string_view column, std::size_t width)
{
    const FieldKind kind = width == 1 ? FieldKind::Int8
                           : width == 2 ? FieldKind::Int16
                           : width == 4 ? FieldKind::Int32
                                        : FieldKind::Int64;
    return ReadInteger(value, std::min<std::size_t>(width, 8), kind, Place{table, column});
}

double RealOf(sqlite3_value* value, std::string_view table, std::string_view column)
{
    return ReadNumber(value, Place{table, column}).value;
}

RecordBuilder::RecordBuilder(const RecordTable& table, sqlite3_stmt* statement, NeededColumns needed)
    : table_(table), statement_(statement)
{
    // The first result column of a name wins, as in SQLite's own lookups.
    std::unordered_map<std::string, int> byName;
    const int count = statement ? sqlite3_column_count(statement) : 0;
    for (int i = 0; i < count; ++i)
        if (const char* name = sqlite3_column_name(statement, i))
            byName.emplace(Lowercase(name), i);

    for (const FieldDesc& field : table_.fields)
        for (std::size_t element = 0; element < field.count; ++element) {
            const std::string column = ColumnName(field, element);
            auto found = byName.find(Lowercase(column));
            if (found == byName.end()) {
                if (needed == NeededColumns::All)
                    ColumnFaultOf(table_.name, column, "no such column: " + column);
                continue;
            }
            if (KeptAsNumber(field.kind)) {
                const char* declared = sqlite3_column_decltype(statement, found->second);
                if (declared && DeclaredAsTextOrBytes(declared))
                    ColumnFaultOf(table_.name, column,
                                  "datatype mismatch: column " + column + " is declared " + declared +
                                      " where a number is needed");
            }
            ++matched_;
            const std::size_t offset = field.offset + element * field.width;
            // A descriptor never reaches past its record; a field that would (a wrong table)
            // is left out here, so that no row can ever write past the caller's buffer. A
            // text field of no width has no room even for its terminator.
            if (offset > table_.recordSize || field.width > table_.recordSize - offset ||
                (field.kind == FieldKind::Text && field.width == 0))
                continue;
            bindings_.push_back({offset, field.width, field.kind, found->second});
        }
    std::stable_sort(bindings_.begin(), bindings_.end(),
                     [](const Binding& a, const Binding& b) { return a.column < b.column; });
}

bool RecordBuilder::Build(void* record, std::size_t size) const
{
    if (!record || size != table_.recordSize)
        return false;
    auto* bytes = static_cast<unsigned char*>(record);
    std::memset(bytes, 0, size);
    // Every column read takes the connection's mutex; held once for the row, each column
    // only re-enters it (a wide record has dozens of columns).
    sqlite3_mutex* mutex = statement_ ? sqlite3_db_mutex(sqlite3_db_handle(statement_)) : nullptr;
    sqlite3_mutex_enter(mutex);
    const struct Libera {
        sqlite3_mutex* mutex;
        ~Libera() { sqlite3_mutex_leave(mutex); }
    } libera{mutex};
    // The table's name is measured once a row, not once a field.
    const std::string_view table(table_.name ? table_.name : "");
    for (const Binding& binding : bindings_)
        StoreColumn(bytes + binding.offset, binding.width, binding.kind, statement_, binding.column, table);
    return true;
}

std::size_t RecordBuilder::MatchedColumns() const
{
    return matched_;
}

}   // namespace qk::suite
