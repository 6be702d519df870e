#pragma once
// Internal to this layer: the driver manager's handles, text conversion and
// diagnostics. Nothing outside platform/odbc includes this header.

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string>

namespace odbc::detail {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager must use UTF-16 wide characters");

// Texts cross the driver boundary as UTF-16, so neither the driver's nor the
// machine's code page can change them.
std::u16string Widen(const std::string& utf8);
std::string Narrow(const SQLWCHAR* text, std::size_t length);

inline SQLWCHAR* Wide(std::u16string& text) {
    return reinterpret_cast<SQLWCHAR*>(text.data());
}

SQLHENV Environment();

// Throws OdbcError with every diagnostic record of the handle, after `what`.
[[noreturn]] void Raise(SQLSMALLINT handleType, SQLHANDLE handle, const std::string& what);
inline void Check(SQLRETURN ret, SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
    if (!SQL_SUCCEEDED(ret))
        Raise(handleType, handle, what);
}

// One connection handle, shared with the statements made on it. Disconnecting
// frees the statements inside the driver manager, so each statement remembers
// the session it was made in and frees its handle only while that session lasts.
struct Link {
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    bool inTransaction = false;
    unsigned session = 0;
    Link();
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
};

class StatementHandle {
public:
    explicit StatementHandle(std::shared_ptr<Link> link);
    ~StatementHandle();
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    SQLHSTMT Get() const { return m_stmt; }
    bool Alive() const { return m_link->connected && m_link->session == m_session; }

private:
    std::shared_ptr<Link> m_link;
    unsigned m_session;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
};

} // namespace odbc::detail
