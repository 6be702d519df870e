/*
 * Runs a statement, or takes over one already run, and shows its rows through a single set of
 * Field objects that each fetch overwrites. Open prepares, binds, executes and hands the statement
 * to Attach, which describes the columns and fetches the first row, so a caller tests IsEOF before
 * the first read and calls MoveNext after it. m_stmt decides whether the set is open, m_eof
 * whether the fields hold a row. Calls that reach the rows first check that the connection session
 * of the statement still lasts.
 */
#include "platform/odbc/Recordset.h"

#include "platform/odbc/Connection.h"
#include "platform/odbc/OdbcApi.h"
#include "platform/odbc/OdbcError.h"
#include "platform/odbc/ParameterBinder.h"

#include <cstdio>
#include <strings.h>

namespace odbc {

using namespace detail;

namespace {

bool IsLongType(SQLSMALLINT t) {
    return t == SQL_LONGVARBINARY || t == SQL_LONGVARCHAR || t == SQL_WLONGVARCHAR;
}

bool IsBinaryType(SQLSMALLINT t) {
    return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY;
}

// Reads a character or binary column in pieces until the driver has no more.
bool ReadPieces(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT ctype, std::vector<unsigned char>& out) {
    out.clear();
    // Every piece of character data ends with a terminator, binary data has none. unit is the size
    // of that terminator and also of one character.
    const std::size_t unit = ctype == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 0;
    std::vector<unsigned char> buf(8192);
    for (;;) {
        SQLLEN ind = 0;
        SQLRETURN r = SQLGetData(stmt, col, ctype, buf.data(), static_cast<SQLLEN>(buf.size()), &ind);
        if (r == SQL_NO_DATA)
            return true;
        Check(r, SQL_HANDLE_STMT, stmt, "ODBC: a column could not be read");
        if (ind == SQL_NULL_DATA)
            return false;
        // The buffer holds what fitted, less the terminator of character data.
        std::size_t room = buf.size() - unit;
        // ind tells what was left before this call, not what was delivered. With 20000 bytes of
        // text left, the 8192-byte buffer yields 8190 and the loop goes on. SQL_NO_TOTAL means the
        // driver does not know the rest, so the buffer counts as full.
        std::size_t got = (ind == SQL_NO_TOTAL || static_cast<std::size_t>(ind) > room)
                              ? room
                              : static_cast<std::size_t>(ind);
        if (unit)
            got -= got % unit;
        out.insert(out.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(got));
        // SQL_SUCCESS marks the last piece; a cut one returns SQL_SUCCESS_WITH_INFO, which Check
        // lets pass.
        if (r == SQL_SUCCESS)
            return true;
    }
}

Variant ReadText(SQLHSTMT stmt, SQLUSMALLINT col, VarType type) {
    std::vector<unsigned char> raw;
    if (!ReadPieces(stmt, col, SQL_C_WCHAR, raw))
        return Variant::Null();
    std::string text = Narrow(reinterpret_cast<const SQLWCHAR*>(raw.data()), raw.size() / sizeof(SQLWCHAR));
    return type == VarType::Text ? Variant(std::move(text)) : Variant::Characters(type, std::move(text));
}

template <typename T> bool ReadFixed(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT ctype, T& value) {
    SQLLEN ind = 0;
    Check(SQLGetData(stmt, col, ctype, &value, sizeof value, &ind), SQL_HANDLE_STMT, stmt,
          "ODBC: a column could not be read");
    return ind != SQL_NULL_DATA;
}

Variant ReadColumn(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT sqlType) {
    switch (sqlType) {
    case SQL_SMALLINT: {
        SQLSMALLINT v = 0;
        return ReadFixed(stmt, col, SQL_C_SSHORT, v) ? Variant::Integer(VarType::Int16, v) : Variant::Null();
    }
    case SQL_INTEGER: {
        SQLINTEGER v = 0;
        return ReadFixed(stmt, col, SQL_C_SLONG, v) ? Variant::Integer(VarType::Int32, v) : Variant::Null();
    }
    case SQL_BIGINT: {
        SQLBIGINT v = 0;
        return ReadFixed(stmt, col, SQL_C_SBIGINT, v) ? Variant::Integer(VarType::Int64, v) : Variant::Null();
    }
    // Read as unsigned, so 200 stays 200 instead of turning into -56.
    case SQL_TINYINT: {
        SQLCHAR v = 0;
        return ReadFixed(stmt, col, SQL_C_UTINYINT, v) ? Variant::Integer(VarType::UInt8, v)
                                                       : Variant::Null();
    }
    case SQL_BIT: {
        SQLCHAR v = 0;
        return ReadFixed(stmt, col, SQL_C_BIT, v) ? Variant::Boolean(v != 0) : Variant::Null();
    }
    case SQL_REAL: {
        SQLREAL v = 0;
        return ReadFixed(stmt, col, SQL_C_FLOAT, v) ? Variant::Real(VarType::Real4, v) : Variant::Null();
    }
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        SQLDOUBLE v = 0;
        return ReadFixed(stmt, col, SQL_C_DOUBLE, v) ? Variant::Real(VarType::Real8, v) : Variant::Null();
    }
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        // The database's own digits: "20230001", never a binary real.
        return ReadText(stmt, col, VarType::Decimal);
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIMESTAMP: {
        // One timestamp form serves pure dates too, whose time becomes 00:00:00. Fractions of a
        // second are dropped.
        SQL_TIMESTAMP_STRUCT ts{};
        if (!ReadFixed(stmt, col, SQL_C_TYPE_TIMESTAMP, ts))
            return Variant::Null();
        char buf[64];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", ts.year, ts.month, ts.day, ts.hour,
                      ts.minute, ts.second);
        return Variant::Characters(VarType::Date, buf);
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: {
        std::vector<unsigned char> bytes;
        return ReadPieces(stmt, col, SQL_C_BINARY, bytes) ? Variant::Bytes(std::move(bytes))
                                                          : Variant::Null();
    }
    default:
        return ReadText(stmt, col, VarType::Text);
    }
}

} // namespace

Recordset::Recordset() = default;

Recordset::~Recordset() = default;

void Recordset::Open(const std::string& statement, Connection& connection, long /*cursorType*/,
                     long /*lockType*/, long options, const std::vector<Variant>& values) {
    if (m_stmt)
        throw OdbcError("ODBC: the record set is already open");
    if (connection.State() != Connection::StateOpen)
        throw OdbcError("ODBC: the connection is closed");
    if (options != adCmdText && options != -1)
        throw OdbcError("ODBC: a record set opens statement texts only");
    // The new statement stays in a local until it has run, so a failure before Attach leaves the
    // record set closed, as it was.
    auto stmt = std::make_unique<StatementHandle>(connection.GetLink());
    SQLHSTMT h = stmt->Get();
    std::u16string text = Widen(statement);
    Check(SQLPrepareW(h, Wide(text), static_cast<SQLINTEGER>(text.size())), SQL_HANDLE_STMT, h,
          "ODBC: the statement could not be prepared");
    ParameterBinder binder;
    for (std::size_t i = 0; i < values.size(); ++i)
        binder.Bind(h, static_cast<SQLUSMALLINT>(i + 1), ParameterBinder::TypeOf(values[i]), 1, 0, values[i],
                    std::to_string(i + 1));
    // SQL_NO_DATA is no failure here: an UPDATE or DELETE that touched no row returns it.
    SQLRETURN r = SQLExecute(h);
    if (r != SQL_NO_DATA)
        Check(r, SQL_HANDLE_STMT, h, "ODBC: the statement failed");
    // The binder dies when Open returns while the statement lives on, so the driver must first
    // forget the addresses of its buffers.
    SQLFreeStmt(h, SQL_RESET_PARAMS);
    Attach(std::move(stmt));
}

// A statement without columns, such as an UPDATE, is accepted: nothing is fetched, m_eof stays
// true and the set still counts as open. If describing or the first fetch fails, Close returns the
// set to closed before the error goes on.
void Recordset::Attach(std::unique_ptr<StatementHandle> stmt) {
    m_stmt = std::move(stmt);
    m_fields.clear();
    m_eof = true;
    try {
        Describe();
        if (!m_fields.empty())
            Fetch();
    } catch (...) {
        Close();
        throw;
    }
}

void Recordset::Describe() {
    SQLHSTMT h = m_stmt->Get();
    SQLSMALLINT count = 0;
    Check(SQLNumResultCols(h, &count), SQL_HANDLE_STMT, h, "ODBC: the result could not be described");
    for (SQLSMALLINT c = 1; c <= count; ++c) {
        SQLWCHAR name[256];
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        Check(SQLDescribeColW(h, static_cast<SQLUSMALLINT>(c), name,
                              static_cast<SQLSMALLINT>(std::size(name)), &nameLen, &type, &size, &digits,
                              &nullable),
              SQL_HANDLE_STMT, h, "ODBC: a column could not be described");
        long attributes = 0;
        // Binary columns of no stated size are long values too (BLOB-like).
        if (IsLongType(type) || (IsBinaryType(type) && (size == 0 || size > 8000)))
            attributes |= Field::adFldLong;
        // nameLen is the full length even when the name was cut to fit the buffer, so it is
        // limited to the 255 characters that can be there.
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(nameLen, 0)),
                                              std::size(name) - 1);
        m_fields.emplace_back(Narrow(name, n), type, attributes);
    }
}

// Columns are read from left to right, because many drivers let SQLGetData go only forward within
// a row. Past the last row the fields become Empty, not Null, so no value of the previous row
// remains.
void Recordset::Fetch() {
    SQLHSTMT h = m_stmt->Get();
    SQLRETURN r = SQLFetch(h);
    if (r == SQL_NO_DATA) {
        m_eof = true;
        for (Field& f : m_fields)
            f.SetValue(Variant());
        return;
    }
    Check(r, SQL_HANDLE_STMT, h, "ODBC: the next row could not be read");
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i].SetValue(ReadColumn(h, static_cast<SQLUSMALLINT>(i + 1), m_fields[i].SqlType()));
    m_eof = false;
}

void Recordset::Close() {
    if (!m_stmt)
        return;
    // Once the connection has closed or been reopened, the driver manager has already freed this
    // handle, so it must not be passed on again.
    if (m_stmt->Alive())
        SQLFreeStmt(m_stmt->Get(), SQL_CLOSE);
    m_stmt.reset();
    m_fields.clear();
    m_eof = true;
}

void Recordset::RequireOpen() const {
    if (!m_stmt)
        throw OdbcError("ODBC: the record set is closed");
    if (!m_stmt->Alive())
        throw OdbcError("ODBC: the connection of the record set is closed");
}

bool Recordset::IsEOF() const {
    RequireOpen();
    return m_eof;
}

void Recordset::MoveNext() {
    RequireOpen();
    if (m_eof)
        throw OdbcError("ODBC: there is no further row");
    Fetch();
}

long Recordset::FieldCount() const {
    RequireOpen();
    return static_cast<long>(m_fields.size());
}

// The reference lasts until the set is closed or attached again, but the value behind it changes
// with MoveNext.
Field& Recordset::GetField(long index) {
    RequireOpen();
    if (index < 0 || index >= static_cast<long>(m_fields.size()))
        throw OdbcError("ODBC: no column at position " + std::to_string(index));
    if (m_eof)
        throw OdbcError("ODBC: there is no current row");
    return m_fields[static_cast<std::size_t>(index)];
}

Field& Recordset::GetField(const std::string& name) {
    RequireOpen();
    for (Field& f : m_fields) {
        if (strcasecmp(f.Name().c_str(), name.c_str()) == 0) {
            // Tested after the name has matched, so a column that does not exist is reported as
            // such even at the end of the rows. Of columns with equal names the first is found.
            if (m_eof)
                throw OdbcError("ODBC: there is no current row");
            return f;
        }
    }
    throw OdbcError("ODBC: the result has no column '" + name + "'");
}

} // namespace odbc
