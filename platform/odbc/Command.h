#pragma once
// A statement or stored-procedure call with parameters. Executed as a stored
// procedure, the command becomes the driver's call escape
// "{call name(?, ...)}" with one marker per parameter in collection order
// ("{? = call ...}" when the first parameter is the return value); after the
// call the output parameters hold what the procedure returned.

#include "platform/odbc/Parameters.h"
#include "platform/odbc/Recordset.h"

#include <memory>
#include <string>

namespace odbc {

class Connection;

class Command {
public:
    void SetActiveConnection(Connection* connection) { m_connection = connection; }
    Connection* ActiveConnection() const { return m_connection; }
    void SetCommandText(std::string text) { m_text = std::move(text); }
    const std::string& CommandText() const { return m_text; }

    std::shared_ptr<Parameter> CreateParameter(const std::string& name, long type, long direction, long size,
                                               Variant value) const;
    Parameters& GetParameters() { return m_parameters; }

    // options: Recordset::adCmdText or Recordset::adCmdStoredProc. The result is
    // open when the statement produced rows, closed otherwise; never null.
    std::unique_ptr<Recordset> Execute(long options);

private:
    Connection* m_connection = nullptr;
    std::string m_text;
    Parameters m_parameters;
};

} // namespace odbc
