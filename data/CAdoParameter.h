// A parameter of a stored-procedure call, made by CAdoCommand::CreateParameter and reached through
// CAdoCommand::GetParameters by position (from 0) or by name. Its value is read and set directly;
// errors there throw odbc::OdbcError to the caller.
#pragma once

#include "platform/odbc/Parameter.h"

#include <memory>

using CAdoParameter = odbc::Parameter;
using CAdoParameterPtr = std::shared_ptr<odbc::Parameter>;
