/*
 * Owns one odbc::Connection and turns its exceptions into result values. The object lives from the
 * constructor to Release; without it, opening and transaction calls report failure. Transaction
 * calls go straight to the connection, and no record of a running transaction is kept here.
 */
#include "data/CAdoConnection.h"

#include "platform/odbc/Connection.h"

CAdoConnection::CAdoConnection() {
    try {
        m_connection = std::make_unique<odbc::Connection>();
    } catch (...) {
        // Without a driver manager every member fails as on a closed connection.
    }
}

CAdoConnection::~CAdoConnection() {
    Release();
}

int CAdoConnection::Open(const std::string& connectString, long /*options*/) {
    // Stored before the attempt, so a string that failed to open is still the one an empty string
    // retries.
    if (!connectString.empty())
        m_connectString = connectString;
    if (m_connectString.empty())
        return 0;
    try {
        if (!m_connection)
            return 0;
        if (IsOpen())
            m_connection->Close();
        m_connection->Open(m_connectString);
        return 1;
    } catch (...) {
        return 0;
    }
}

int CAdoConnection::ConnectOracle(const std::string& dataSource, const std::string& user,
                                  const std::string& password, long /*options*/) {
    // Source "EXAM" and user "scan" give "DSN=EXAM;UID=scan", set even when the connection then
    // fails.
    m_connectString = "DSN=" + dataSource + ";UID=" + user;
    try {
        if (!m_connection)
            return 0;
        if (IsOpen())
            m_connection->Close();
        m_connection->Open(dataSource, user, password);
        return 1;
    } catch (...) {
        return 0;
    }
}

bool CAdoConnection::IsOpen() {
    try {
        // The state is a set of bits, so the open bit is masked out instead of comparing the whole
        // value.
        return m_connection && (m_connection->State() & odbc::Connection::StateOpen) != 0;
    } catch (...) {
        return false;
    }
}

void CAdoConnection::Close() {
    try {
        if (IsOpen())
            m_connection->Close();
    } catch (...) {
    }
}

long CAdoConnection::BeginTrans() {
    try {
        if (!m_connection)
            return -1;
        return m_connection->BeginTrans();
    } catch (...) {
        return -1;
    }
}

int CAdoConnection::CommitTrans() {
    try {
        if (!m_connection)
            return 0;
        m_connection->CommitTrans();
        return 1;
    } catch (...) {
        return 0;
    }
}

int CAdoConnection::RollbackTrans() {
    try {
        if (!m_connection)
            return 0;
        m_connection->RollbackTrans();
        return 1;
    } catch (...) {
        return 0;
    }
}

void CAdoConnection::Release() {
    // Close swallows its errors and accepts a missing object, so the destructor can run this again
    // after an explicit Release.
    Close();
    m_connection.reset();
}
