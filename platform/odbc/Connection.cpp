/*
 * Opens and closes the database session and switches between autocommit and manual transactions.
 * The state lives in a Link shared with the statements, so they can see whether the session they
 * belong to still exists. Outside a transaction the connection runs in autocommit; BeginTrans
 * turns it off, and EndTrans or Close turns it back on.
 */
#include "platform/odbc/Connection.h"

#include "platform/odbc/OdbcApi.h"
#include "platform/odbc/OdbcError.h"

namespace odbc {

using namespace detail;

Connection::Connection() : m_link(std::make_shared<Link>()) {}

// This disconnects even while statements still share the Link; the connection handle itself is
// freed when the last holder lets go.
Connection::~Connection() {
    Close();
}

void Connection::Open(const std::string& connectString) {
    if (m_link->connected)
        throw OdbcError("ODBC: the connection is already open");
    std::u16string text = Widen(connectString);
    SQLRETURN r = SQLDriverConnectW(m_link->dbc, nullptr, Wide(text), static_cast<SQLSMALLINT>(text.size()),
                                    nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    // Check throws on failure, so the Link is marked connected only after a successful connect.
    Check(r, SQL_HANDLE_DBC, m_link->dbc, "ODBC: the connection could not be opened");
    m_link->connected = true;
    // A new number for each successful open lets statements of an earlier session be told from
    // current ones.
    ++m_link->session;
}

void Connection::Open(const std::string& dataSource, const std::string& user, const std::string& password) {
    if (m_link->connected)
        throw OdbcError("ODBC: the connection is already open");
    std::u16string dsn = Widen(dataSource), uid = Widen(user), pwd = Widen(password);
    SQLRETURN r =
        SQLConnectW(m_link->dbc, Wide(dsn), static_cast<SQLSMALLINT>(dsn.size()), Wide(uid),
                    static_cast<SQLSMALLINT>(uid.size()), Wide(pwd), static_cast<SQLSMALLINT>(pwd.size()));
    // The wide copy of the password is wiped before it goes back to the heap.
    std::fill(pwd.begin(), pwd.end(), u'\0');
    // This check must follow the wipe, because its exception would skip it.
    Check(r, SQL_HANDLE_DBC, m_link->dbc, "ODBC: the connection could not be opened");
    m_link->connected = true;
    ++m_link->session;
}

void Connection::Close() {
    if (!m_link->connected)
        return;
    // ODBC refuses to disconnect while a transaction is open, so it is rolled back first.
    // Autocommit is restored because the same handle serves a later Open and keeps its attributes.
    if (m_link->inTransaction) {
        SQLEndTran(SQL_HANDLE_DBC, m_link->dbc, SQL_ROLLBACK);
        SQLSetConnectAttrW(m_link->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                           0);
        m_link->inTransaction = false;
    }
    SQLDisconnect(m_link->dbc);
    m_link->connected = false;
}

long Connection::State() const {
    return m_link->connected ? StateOpen : 0;
}

long Connection::BeginTrans() {
    if (!m_link->connected)
        throw OdbcError("ODBC: the connection is closed");
    if (m_link->inTransaction)
        throw OdbcError("ODBC: transactions do not nest");
    Check(SQLSetConnectAttrW(m_link->dbc, SQL_ATTR_AUTOCOMMIT,
                             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, m_link->dbc, "ODBC: the transaction could not be started");
    // The flag is set only once autocommit is off; if that fails, no transaction counts as open.
    m_link->inTransaction = true;
    return 1;
}

void Connection::CommitTrans() {
    EndTrans(true);
}

void Connection::RollbackTrans() {
    EndTrans(false);
}

void Connection::EndTrans(bool commit) {
    if (!m_link->connected || !m_link->inTransaction)
        throw OdbcError("ODBC: no transaction is open");
    SQLRETURN r = SQLEndTran(SQL_HANDLE_DBC, m_link->dbc, commit ? SQL_COMMIT : SQL_ROLLBACK);
    // A failed commit leaves inTransaction set, so the caller can still roll back.
    if (!SQL_SUCCEEDED(r))
        Raise(SQL_HANDLE_DBC, m_link->dbc, commit ? "ODBC: commit failed" : "ODBC: rollback failed");
    m_link->inTransaction = false;
    Check(SQLSetConnectAttrW(m_link->dbc, SQL_ATTR_AUTOCOMMIT,
                             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
          SQL_HANDLE_DBC, m_link->dbc, "ODBC: autocommit could not be restored");
}

} // namespace odbc
