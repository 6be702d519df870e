// One command of the direct-database client, used for stored-procedure calls. Members report
// failures as results and never throw; the parameter objects themselves throw (CAdoParameter.h).
#pragma once

#include "data/CAdoParameter.h"
#include "platform/odbc/Recordset.h"
#include "platform/odbc/Variant.h"

#include <memory>
#include <string>

class CAdoConnection;

namespace odbc {
class Command;
class Parameters;
} // namespace odbc

class CAdoCommand {
public:
    CAdoCommand();
    virtual ~CAdoCommand();
    CAdoCommand(const CAdoCommand&) = delete;
    CAdoCommand& operator=(const CAdoCommand&) = delete;

    int SetConnection(CAdoConnection& connection);
    // For a stored procedure: its name, schema included.
    int SetCommandText(const std::string& text);
    // Type and direction as the numbers of odbc::DataType and odbc::ParameterDirection.
    CAdoParameterPtr CreateParameter(const std::string& name, long type, long direction, long size,
                                     const odbc::Variant& value);
    long Append(const CAdoParameterPtr& parameter);
    odbc::Parameters* GetParameters();
    // 4 runs the text as a stored procedure, 1 as a statement. Null on an error.
    std::unique_ptr<odbc::Recordset> Execute(long options);
    // What the last failed call reported (the driver's text); empty when none failed.
    const std::string& GetLastError() const { return m_lastError; }

private:
    std::string m_lastError;
    std::unique_ptr<odbc::Command> m_command;
};
