// One database connection for one operation of the direct-database client. Members report failures
// as results (1/0, -1 for BeginTrans) and never throw.
//
// ConnectOracle opens the ODBC data source named by the data source setting: a deployment points
// that data source at its Oracle database through Oracle's ODBC driver. Data source, user and
// password are handed to the driver manager as three separate values, so none of them can add or
// change a connection attribute, and the password is not kept after the connection is opened.
#pragma once

#include <memory>
#include <string>

namespace odbc {
class Connection;
}

class CAdoConnection {
public:
    CAdoConnection();
    virtual ~CAdoConnection();
    CAdoConnection(const CAdoConnection&) = delete;
    CAdoConnection& operator=(const CAdoConnection&) = delete;

    // Opens with an ODBC connection string; an empty string reopens with the last one given.
    int Open(const std::string& connectString, long options = -1);
    int ConnectOracle(const std::string& dataSource, const std::string& user, const std::string& password,
                      long options = -1);
    bool IsOpen();
    void Close();
    long BeginTrans();
    int CommitTrans();
    int RollbackTrans();
    void Release();

    // The last connect string; after ConnectOracle it names the data source and user only.
    const std::string& GetConnectString() const { return m_connectString; }
    // The connection object the commands and record sets bind to; null after Release.
    odbc::Connection* GetConnection() const { return m_connection.get(); }

private:
    std::string m_connectString;
    std::unique_ptr<odbc::Connection> m_connection;
};
