/*
 * Runs a statement on the connection given by SetConnection and hands out columns of the current
 * row as text or integer. The usual path is OpenRecordset, then GetCollect and MoveNext until
 * IsEOF. The connection is held as a bare pointer and not owned, so it must outlive its use here.
 * Release drops the odbc object for good; opening, stepping and reading then return failure.
 */
#include "data/CAdoRecordSet.h"

#include "common/CMessage.h"
#include "data/CAdoConnection.h"
#include "platform/odbc/Field.h"
#include "platform/odbc/OdbcError.h"
#include "platform/odbc/Recordset.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using odbc::VarType;

std::string VariantToString(const odbc::Variant& v) {
    char buf[64];
    switch (v.Type()) {
    case VarType::Empty:
    case VarType::Null:
        return {};
    case VarType::Int16:
    case VarType::UInt16:
    case VarType::Int32:
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v.Int()));
        return buf;
    case VarType::UInt32:
    // An unsigned 4294967295 therefore prints as "-1", and a 64-bit 4294967298 as "2".
    case VarType::Int64:
        // The low 32 bits.
        std::snprintf(buf, sizeof buf, "%d", static_cast<std::int32_t>(static_cast<std::uint32_t>(v.Int())));
        return buf;
    case VarType::Int8:
    case VarType::UInt8:
        // Going through unsigned char makes a signed -1 print as "255".
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(static_cast<unsigned char>(v.Int())));
        return buf;
    case VarType::Real4:
        // The number of places is fixed: 2.5 becomes "2.5000" here and "2.50000000" as a Real8.
        std::snprintf(buf, sizeof buf, "%.4f", v.Real());
        return buf;
    case VarType::Real8:
        std::snprintf(buf, sizeof buf, "%.8f", v.Real());
        return buf;
    case VarType::Decimal:
    case VarType::Date:
    case VarType::Text:
        return v.Text();
    case VarType::Bool:
        return v.Int() ? "TRUE" : "FALSE";
    case VarType::Binary:
        return "[BLOB]";
    }
    return "UN_KNOW";
}

namespace {

// A decimal to a 32-bit integer, rounded to the nearest with ties to even.
long DecimalToLong(const std::string& digits) {
    // strtold sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise look like a failure of this call.
    errno = 0;
    char* end = nullptr;
    long double x = std::strtold(digits.c_str(), &end);
    // An end pointer still at the start means that no number was read. Text following a number is
    // ignored.
    if (end == digits.c_str() || errno == ERANGE)
        throw odbc::OdbcError("the decimal '" + digits + "' is no number");
    long double r = std::nearbyint(x); // the default rounding mode: to nearest, ties to even
    // The range is tested after rounding: "2147483647.4" becomes 2147483647 and passes, while
    // "2147483647.5" rounds to 2147483648 and throws.
    if (r < INT32_MIN || r > INT32_MAX)
        throw odbc::OdbcError("the decimal '" + digits + "' is out of the integer range");
    return static_cast<long>(r);
}

} // namespace

long VariantToLong(const odbc::Variant& v) {
    switch (v.Type()) {
    case VarType::Int16:
    case VarType::UInt16:
        // Both 16-bit types are taken as signed, so 40000 becomes -25536.
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(v.Int()));
    case VarType::Bool:
        // True is -1, as in COM's VARIANT_BOOL, so callers have to compare with 0 and not with 1.
        return v.Int() ? -1 : 0;
    case VarType::Int32:
    case VarType::UInt32:
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v.Int()));
    case VarType::Int64:
        // Counts and sums of the database come as 64-bit integers; they convert like decimals.
        if (v.Int() < INT32_MIN || v.Int() > INT32_MAX)
            throw odbc::OdbcError("the integer is out of the 32-bit range");
        return static_cast<long>(v.Int());
    case VarType::Real4:
    case VarType::Real8:
        // 2.5 gives 3 here, whereas the decimal "2.5" goes to the even neighbour 2.
        return static_cast<long>(std::trunc(v.Real() + 0.5));
    case VarType::Decimal:
        return DecimalToLong(v.Text());
    case VarType::Text:
        // "12a" gives 12 and "abc" gives 0; a text that is no number raises no error.
        return std::atol(v.Text().c_str());
    case VarType::Int8:
    case VarType::UInt8:
        return static_cast<unsigned char>(v.Int());
    default:
        // NULL, empty values, dates and bytes end here, so a caller cannot tell them from a real
        // 0.
        return 0;
    }
}

CAdoRecordSet::CAdoRecordSet() : m_recordset(std::make_unique<odbc::Recordset>()) {}

CAdoRecordSet::~CAdoRecordSet() {
    Release();
}

int CAdoRecordSet::SetCursorLocation(long location) {
    if (!m_recordset)
        return 0;
    m_recordset->SetCursorLocation(location);
    return 1;
}

int CAdoRecordSet::OpenRecordset(const std::string& statement, const std::vector<odbc::Variant>& values,
                                 long options, long cursorType, long lockType) {
    // Statement and values are stored together so that a rerun binds the same ones; values passed
    // with an empty statement are ignored.
    if (!statement.empty()) {
        m_statement = statement;
        m_values = values;
    }
    if (!m_connection || !m_connection->GetConnection() || !m_recordset || m_statement.empty())
        return 0;
    try {
        // The previous result is closed first. An exception from this also ends the call and
        // leaves its text in m_lastError.
        m_recordset->Close();
        m_recordset->Open(m_statement, *m_connection->GetConnection(), cursorType, lockType, options,
                          m_values);
        return 1;
    } catch (const std::exception& e) {
        m_lastError = e.what();
        return 0;
    }
}

long CAdoRecordSet::GetState() {
    try {
        return m_recordset ? m_recordset->State() : -1;
    } catch (...) {
        return -1;
    }
}

bool CAdoRecordSet::IsOpen() {
    long state = GetState();
    // GetState returns -1 on failure, and -1 has all bits set, so the mask alone would report an
    // open record set.
    return state > 0 && (state & odbc::Recordset::StateOpen) != 0;
}

bool CAdoRecordSet::IsEOF() {
    try {
        // False does not prove that there is a row: a released record set or an error gives it
        // too.
        return m_recordset && m_recordset->IsEOF();
    } catch (...) {
        return false;
    }
}

int CAdoRecordSet::MoveNext() {
    try {
        if (!m_recordset)
            return 0;
        m_recordset->MoveNext();
        return 1;
    } catch (const std::exception& e) {
        m_lastError = e.what();
        return 0;
    }
}

int CAdoRecordSet::GetCollect(const std::string& column, int& value) {
    value = 0;
    if (!m_recordset)
        return 0;
    try {
        // A missing column and a value out of range both throw, and both end as 0 in the handler.
        // Unlike the text form, this one shows the operator no message.
        value = static_cast<int>(VariantToLong(m_recordset->GetField(column).Value()));
        return 1;
    } catch (...) {
        value = 0;
        return 0;
    }
}

int CAdoRecordSet::GetCollect(const std::string& column, std::string& text) {
    if (!IsOpen()) {
        CMessage::Show("数据库可能已经断开,\r\n请重新连接、然后重试.");
        return 0;
    }
    try {
        // Checked before the read so that the end of the rows returns 0 with text untouched.
        if (m_recordset->IsEOF())
            return 0;
        text = VariantToString(m_recordset->GetField(column).Value());
        return 1;
    } catch (...) {
        return 0;
    }
}

odbc::Field* CAdoRecordSet::GetField(const std::string& column) {
    try {
        // The field stays owned by the record set; callers must not delete it.
        return m_recordset ? &m_recordset->GetField(column) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

long CAdoRecordSet::GetFieldAttributes(const std::string& column) {
    odbc::Field* field = GetField(column);
    return field ? field->Attributes() : -1;
}

int CAdoRecordSet::GetChunk(const std::string& column, unsigned char* buffer) {
    long attributes = GetFieldAttributes(column);
    // -1 needs its own test, because its bits would pass the check for a long column.
    if (attributes == -1 || (attributes & odbc::Field::adFldLong) == 0)
        return 0;
    try {
        odbc::Field* field = GetField(column);
        if (!field)
            return 0;
        // The size fixes how much is copied: 2500 bytes may arrive as pieces of 1024, 1024 and
        // 452. A size of 0 copies nothing and still succeeds.
        const long n = field->ActualSize();
        long i = 0;
        while (i < n) {
            odbc::Variant chunk = field->GetChunk(1024);
            // An empty piece before the end would keep the loop from advancing, so it counts as a
            // failure; buffer may then be partly filled.
            if (chunk.Type() != VarType::Binary || chunk.Data().empty())
                return 0;
            // Capped at what is left, so a larger piece cannot run past the size the caller
            // allotted.
            const std::size_t take =
                std::min<std::size_t>(chunk.Data().size(), static_cast<std::size_t>(n - i));
            std::memcpy(buffer + i, chunk.Data().data(), take);
            i += static_cast<long>(take);
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

void CAdoRecordSet::Close() {
    try {
        if (m_recordset)
            m_recordset->Close();
    } catch (...) {
    }
}

void CAdoRecordSet::Release() {
    Close();
    m_recordset.reset();
}
