/*
 * Wraps an odbc::Command for a call built in steps: connection and text first, then parameters
 * created and appended, then Execute. Exceptions thrown while creating, appending or executing are
 * caught here, but only Execute keeps their text for GetLastError.
 */
#include "data/CAdoCommand.h"

#include "data/CAdoConnection.h"
#include "platform/odbc/Command.h"
#include "platform/odbc/Connection.h"

CAdoCommand::CAdoCommand() : m_command(std::make_unique<odbc::Command>()) {}

CAdoCommand::~CAdoCommand() = default;

int CAdoCommand::SetConnection(CAdoConnection& connection) {
    // A released connection has no object to bind, so the command keeps the binding it had.
    if (!connection.GetConnection())
        return 0;
    m_command->SetActiveConnection(connection.GetConnection());
    return 1;
}

int CAdoCommand::SetCommandText(const std::string& text) {
    m_command->SetCommandText(text);
    return 1;
}

CAdoParameterPtr CAdoCommand::CreateParameter(const std::string& name, long type, long direction, long size,
                                              const odbc::Variant& value) {
    try {
        return m_command->CreateParameter(name, type, direction, size, value);
    } catch (...) {
        return nullptr;
    }
}

long CAdoCommand::Append(const CAdoParameterPtr& parameter) {
    try {
        m_command->GetParameters().Append(parameter);
    } catch (...) {
    }
    return 0;
}

odbc::Parameters* CAdoCommand::GetParameters() {
    return &m_command->GetParameters();
}

std::unique_ptr<odbc::Recordset> CAdoCommand::Execute(long options) {
    try {
        return m_command->Execute(options);
    } catch (const std::exception& e) {
        // A later success does not clear this text; the null result is what marks a failure.
        m_lastError = e.what();
        return nullptr;
    }
}
