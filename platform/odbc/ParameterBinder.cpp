/*
 * Turns Variant values into ODBC parameter bindings and reads back what the driver wrote into
 * them. Bind picks a buffer by the parameter type (64-bit integer, double, UTF-16 text or bytes),
 * converts the value into a Slot of its own and gives the driver pointers into that Slot. The
 * driver uses those pointers when the statement executes, so the binder must outlive the
 * execution. Output makes sense only afterwards, because until then a Slot holds just what Bind
 * put there.
 */
#include "platform/odbc/ParameterBinder.h"

#include "platform/odbc/OdbcError.h"
#include "platform/odbc/Parameter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace odbc::detail {

namespace {

bool IsIntegerType(long t) {
    return t == adSmallInt || t == adInteger || t == adBigInt;
}
bool IsTextType(long t) {
    return t == adChar || t == adVarChar || t == adLongVarChar || t == adVarWChar;
}
bool IsBinaryType(long t) {
    return t == adVarBinary || t == adLongVarBinary;
}

// A whole decimal number with optional blanks around it and an optional sign.
bool ParseWhole(const std::string& text, std::int64_t& out) {
    // Only outer blanks go. A blank, point or letter inside the number fails the character test
    // below, so " -42 " gives -42 while "4 2" and "4.0" are refused.
    std::size_t b = text.find_first_not_of(" \t");
    std::size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos)
        return false;
    std::string t = text.substr(b, e - b + 1);
    if (t.empty() || t.find_first_not_of("+-0123456789") != std::string::npos)
        return false;
    // strtoll reports overflow only through errno, so errno is cleared first. The end check
    // catches misplaced signs: "5-3" passes the character test but stops at the "-".
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || end == t.c_str())
        return false;
    out = v;
    return true;
}

std::int64_t ToInteger(const Variant& v, const std::string& name) {
    switch (v.Type()) {
    case VarType::Real4:
    case VarType::Real8:
        return static_cast<std::int64_t>(std::llround(v.Real()));
    case VarType::Text:
    case VarType::Decimal: {
        std::int64_t n = 0;
        if (ParseWhole(v.Text(), n))
            return n;
        throw OdbcError("ODBC: the value '" + v.Text() + "' of parameter " + name + " is not a whole number");
    }
    case VarType::Binary:
    case VarType::Date:
        throw OdbcError("ODBC: parameter " + name + " needs a number");
    default:
        return v.Int();
    }
}

std::string ToText(const Variant& v) {
    switch (v.Type()) {
    case VarType::Text:
    case VarType::Decimal:
    case VarType::Date:
        return v.Text();
    case VarType::Real4:
    case VarType::Real8: {
        // Seventeen significant digits are enough to get the same double back from the text: 0.1
        // is sent as 0.10000000000000001.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", v.Real());
        return buf;
    }
    case VarType::Binary:
        return std::string(v.Data().begin(), v.Data().end());
    default:
        return std::to_string(v.Int());
    }
}

} // namespace

// UInt32 goes to the 64-bit type because values above 2147483647 do not fit a signed 32-bit one.
// Decimals, dates and null or empty values fall to text.
long ParameterBinder::TypeOf(const Variant& value) {
    switch (value.Type()) {
    case VarType::Int8:
    case VarType::UInt8:
    case VarType::Int16:
    case VarType::UInt16:
    case VarType::Int32:
    case VarType::Bool:
        return adInteger;
    case VarType::UInt32:
    case VarType::Int64:
        return adBigInt;
    case VarType::Real4:
    case VarType::Real8:
        return adDouble;
    case VarType::Binary:
        return adLongVarBinary;
    default:
        return adVarWChar;
    }
}

void ParameterBinder::Bind(SQLHSTMT stmt, SQLUSMALLINT index, long type, long direction, long size,
                           const Variant& value, const std::string& name) {
    // The driver keeps the addresses of the Slot's members, so each Slot lives on the heap:
    // m_slots may grow and move its pointers while the Slots stay where they are.
    auto slot = std::make_unique<Slot>();
    Slot& s = *slot;
    s.type = type;
    s.direction = direction;
    SQLSMALLINT io = direction == adParamOutput        ? SQL_PARAM_OUTPUT
                     : direction == adParamInputOutput ? SQL_PARAM_INPUT_OUTPUT
                     : direction == adParamReturnValue ? SQL_PARAM_OUTPUT
                                                       : SQL_PARAM_INPUT;
    // Output and return-value parameters send nothing, so their value is ignored and counts as
    // null here. The indicator becomes SQL_NULL_DATA only where a null is really sent.
    const bool sendsValue = io != SQL_PARAM_OUTPUT;
    const bool null = !sendsValue || value.IsNull() || value.IsEmpty();
    SQLRETURN r;
    if (IsIntegerType(type)) {
        if (!null)
            s.integer = ToInteger(value, name);
        s.indicator = null && sendsValue ? SQL_NULL_DATA : 0;
        r = SQLBindParameter(stmt, index, io, SQL_C_SBIGINT, type == adBigInt ? SQL_BIGINT : SQL_INTEGER, 0,
                             0, &s.integer, 0, &s.indicator);
    } else if (type == adDouble) {
        if (!null) {
            const Variant& v = value;
            if (v.Type() == VarType::Real4 || v.Type() == VarType::Real8)
                s.real = v.Real();
            else if (v.Type() == VarType::Text || v.Type() == VarType::Decimal) {
                char* end = nullptr;
                s.real = std::strtod(v.Text().c_str(), &end);
                if (end == v.Text().c_str())
                    throw OdbcError("ODBC: the value '" + v.Text() + "' of parameter " + name +
                                    " is not a number");
            } else
                s.real = static_cast<double>(v.Int());
        }
        s.indicator = null && sendsValue ? SQL_NULL_DATA : 0;
        r = SQLBindParameter(stmt, index, io, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &s.real, 0, &s.indicator);
    } else if (IsTextType(type)) {
        if (!null)
            s.text = Widen(ToText(value));
        // The column size is at least 1, and a text longer than declared raises it: size 5 with 8
        // characters binds as 8.
        const std::size_t declared = size > 0 ? static_cast<std::size_t>(size) : 1;
        const std::size_t columnSize = std::max(declared, std::max<std::size_t>(s.text.size(), 1));
        // Output texts need room for the declared size and the terminator.
        if (!sendsValue || io == SQL_PARAM_INPUT_OUTPUT)
            s.text.resize(std::max(s.text.size(), columnSize) + 1, u'\0');
        // The length of an input text is given in bytes: 3 UTF-16 units make 6. An input-output
        // text was padded with zeros above, so it is marked as zero-terminated; its padded size
        // would be the wrong length.
        if (null && sendsValue)
            s.indicator = SQL_NULL_DATA;
        else if (io == SQL_PARAM_INPUT)
            s.indicator = static_cast<SQLLEN>(s.text.size() * sizeof(SQLWCHAR));
        else
            s.indicator = io == SQL_PARAM_INPUT_OUTPUT ? SQL_NTS : 0;
        r = SQLBindParameter(stmt, index, io, SQL_C_WCHAR, SQL_WVARCHAR, columnSize, 0, Wide(s.text),
                             static_cast<SQLLEN>(s.text.size() * sizeof(SQLWCHAR)), &s.indicator);
    } else if (IsBinaryType(type)) {
        if (!null)
            s.bytes = value.Type() == VarType::Binary
                          ? value.Data()
                          : std::vector<unsigned char>(value.Text().begin(), value.Text().end());
        const std::size_t columnSize =
            std::max({static_cast<std::size_t>(std::max(size, 0L)), s.bytes.size(), std::size_t{1}});
        if (!sendsValue)
            s.bytes.resize(columnSize);
        s.indicator = null && sendsValue ? SQL_NULL_DATA : static_cast<SQLLEN>(s.bytes.size());
        r = SQLBindParameter(stmt, index, io, SQL_C_BINARY, SQL_LONGVARBINARY, columnSize, 0, s.bytes.data(),
                             static_cast<SQLLEN>(s.bytes.size()), &s.indicator);
    } else {
        throw OdbcError("ODBC: parameter " + name + " has an unsupported type " + std::to_string(type));
    }
    // The Slot joins m_slots only once the driver has accepted the binding, so the positions
    // Output takes count successful binds.
    Check(r, SQL_HANDLE_STMT, stmt, ("ODBC: parameter " + name + " could not be bound").c_str());
    m_slots.push_back(std::move(slot));
}

// Positions count from 0 here, while Bind's index counts from 1; one that was never bound throws
// std::out_of_range. A small integer comes back as Int32.
Variant ParameterBinder::Output(std::size_t bound) const {
    const Slot& s = *m_slots.at(bound);
    if (s.indicator == SQL_NULL_DATA)
        return Variant::Null();
    if (IsIntegerType(s.type))
        return Variant::Integer(s.type == adBigInt ? VarType::Int64 : VarType::Int32, s.integer);
    if (s.type == adDouble)
        return Variant::Real(VarType::Real8, s.real);
    if (IsTextType(s.type)) {
        // The indicator counts bytes, so 12 stands for 6 UTF-16 units. A negative one gives no
        // length, and the text then ends at its first zero.
        std::size_t n =
            s.indicator == SQL_NTS || s.indicator < 0
                ? std::char_traits<char16_t>::length(s.text.c_str())
                : std::min(static_cast<std::size_t>(s.indicator) / sizeof(SQLWCHAR), s.text.size());
        return Variant(Narrow(reinterpret_cast<const SQLWCHAR*>(s.text.data()), n));
    }
    std::size_t n = std::min(static_cast<std::size_t>(std::max<SQLLEN>(s.indicator, 0)), s.bytes.size());
    return Variant::Bytes(std::vector<unsigned char>(s.bytes.begin(), s.bytes.begin() + n));
}

} // namespace odbc::detail
