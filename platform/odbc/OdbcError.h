#pragma once
// The error every object of this layer throws when the driver manager or the
// driver reports a failure, or when an object is used in a state that does not
// allow the call. what() carries the driver's diagnostic records.

#include <stdexcept>
#include <string>

namespace odbc {

class OdbcError : public std::runtime_error {
public:
    OdbcError(const std::string& message, std::string sqlState = {}, long nativeCode = 0)
        : std::runtime_error(message), m_sqlState(std::move(sqlState)), m_nativeCode(nativeCode) {}

    // Five-character SQLSTATE of the first diagnostic record; empty for errors of this layer.
    const std::string& SqlState() const { return m_sqlState; }
    long NativeCode() const { return m_nativeCode; }

private:
    std::string m_sqlState;
    long m_nativeCode;
};

} // namespace odbc
