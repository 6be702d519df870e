#pragma once
// A database connection through the ODBC driver manager. Every failure throws
// OdbcError. Transactions do not nest: BeginTrans inside a transaction throws.

#include <memory>
#include <string>

namespace odbc {

namespace detail {
struct Link;
}

class Connection {
public:
    static constexpr long StateOpen = 1;

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens with a complete ODBC connection string ("DSN=...;UID=...").
    void Open(const std::string& connectString);
    // Opens the named data source. The three values travel apart, never inside
    // a connection string, so no value can add or change a connection attribute.
    void Open(const std::string& dataSource, const std::string& user, const std::string& password);
    // Closing inside a transaction rolls it back first.
    void Close();
    long State() const;

    // Starts a transaction and returns its level (always 1).
    long BeginTrans();
    void CommitTrans();
    void RollbackTrans();

    const std::shared_ptr<detail::Link>& GetLink() const { return m_link; }

private:
    void EndTrans(bool commit);
    std::shared_ptr<detail::Link> m_link;
};

} // namespace odbc
