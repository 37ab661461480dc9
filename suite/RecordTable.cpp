#include "suite/RecordTable.h"

#include "platform/com/RequestScope.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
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

float ToFloat(double value)
{
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(value));
    return static_cast<float>(value);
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

// Whether a text value reads wholly as a number, as numeric affinity would take it (a copy is
// converted: the statement's own row is left as it is).
bool TextIsNumber(sqlite3_value* value)
{
    sqlite3_value* copy = sqlite3_value_dup(value);
    if (!copy)
        throw std::bad_alloc();
    const bool number = sqlite3_value_numeric_type(copy) != SQLITE_TEXT;
    sqlite3_value_free(copy);
    return number;
}

// A column's value of a text or of bytes where a number is read: a fault of the table unless
// the text reads wholly as a number. Kept out of NumberOf, which reads every numeric field of
// every row, so that a number or NULL costs a few instructions there.
[[gnu::noinline, gnu::cold]] void RequireNumberOfColumn(sqlite3_value* value, sqlite3_stmt* statement, int column,
                                                        const char* table)
{
    const char* name = sqlite3_column_name(statement, column);
    RequireNumber(value, table ? table : "", name ? name : "");
}

// The value of a column read as a number: most are numbers or NULL already, and only a text
// or bytes is looked into further (the table's name is no string until then).
inline sqlite3_value* NumberOf(sqlite3_stmt* statement, int column, const RecordTable& table)
{
    sqlite3_value* value = sqlite3_column_value(statement, column);
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) [[unlikely]]
        RequireNumberOfColumn(value, statement, column, table.name);
    return value;
}

// The current row's value of a bound column into its field, read in the form the field keeps.
// A NULL reads as 0, 0.0, or no text or bytes: the field, zeroed before, stays zero. Every
// other type goes through SQLite's own conversion, except a value that is no number where the
// field keeps one (RequireNumber).
void StoreColumn(unsigned char* dst, std::size_t width, FieldKind kind, sqlite3_stmt* statement, int column,
                 const RecordTable& table)
{
    switch (kind) {
    case FieldKind::Int8:
    case FieldKind::UInt8:
    case FieldKind::Int16:
    case FieldKind::UInt16:
    case FieldKind::Int32:
    case FieldKind::UInt32:
    case FieldKind::Int64:
    case FieldKind::Currency:
        StoreLittleEndian(dst, width,
                          static_cast<std::uint64_t>(sqlite3_value_int64(NumberOf(statement, column, table))));
        break;
    case FieldKind::Float:
        StoreLittleEndian(dst, 4,
                          std::bit_cast<std::uint32_t>(ToFloat(sqlite3_value_double(NumberOf(statement, column, table)))));
        break;
    case FieldKind::Double:
        StoreLittleEndian(dst, 8, std::bit_cast<std::uint64_t>(sqlite3_value_double(NumberOf(statement, column, table))));
        break;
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
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
    case SQLITE_NULL:
        return;
    case SQLITE_TEXT:
        if (TextIsNumber(value))
            return;
        break;
    default:
        break;
    }
    ColumnFaultOf(table, column,
                  "datatype mismatch: column " + std::string(column) + " holds " + Shown(value) +
                      " where a number is needed");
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
    for (const Binding& binding : bindings_)
        StoreColumn(bytes + binding.offset, binding.width, binding.kind, statement_, binding.column, table_);
    return true;
}

std::size_t RecordBuilder::MatchedColumns() const
{
    return matched_;
}

}   // namespace qk::suite
