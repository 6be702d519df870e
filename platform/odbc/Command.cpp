/*
 * Execute turns the stored text and parameters into a prepared ODBC statement, binds, runs it, and
 * then takes one of two ways. A procedure call is drained and its output values go back into the
 * parameters; any other command hands its statement to the Recordset if it has columns.
 */
#include "platform/odbc/Command.h"

#include "platform/odbc/Connection.h"
#include "platform/odbc/OdbcApi.h"
#include "platform/odbc/OdbcError.h"
#include "platform/odbc/ParameterBinder.h"

namespace odbc {

using namespace detail;

// The new parameter is not yet part of the command; the caller has to add it through
// GetParameters.
std::shared_ptr<Parameter> Command::CreateParameter(const std::string& name, long type, long direction,
                                                    long size, Variant value) const {
    return std::make_shared<Parameter>(name, type, direction, size, std::move(value));
}

std::unique_ptr<Recordset> Command::Execute(long options) {
    if (!m_connection || m_connection->State() != Connection::StateOpen)
        throw OdbcError("ODBC: the command has no open connection");
    if (m_text.empty())
        throw OdbcError("ODBC: the command has no text");
    const bool call = options == Recordset::adCmdStoredProc;
    // An options value of -1 is run as plain text.
    if (!call && options != Recordset::adCmdText && options != -1)
        throw OdbcError("ODBC: unsupported command type " + std::to_string(options));

    const long count = m_parameters.Count();
    std::string text = m_text;
    if (call) {
        // For procedure p with three parameters, the first a return value, the loop starts at 1
        // and the text becomes "{? = call p(?,?)}". Without parameters it is "{call p()}".
        const bool returns = count > 0 && m_parameters.Item(0L).Direction() == adParamReturnValue;
        std::string markers;
        for (long i = returns ? 1 : 0; i < count; ++i)
            markers += markers.empty() ? "?" : ",?";
        text = std::string(returns ? "{? = call " : "{call ") + m_text + "(" + markers + ")}";
    }

    auto stmt = std::make_unique<StatementHandle>(m_connection->GetLink());
    SQLHSTMT h = stmt->Get();
    std::u16string wide = Widen(text);
    Check(SQLPrepareW(h, Wide(wide), static_cast<SQLINTEGER>(wide.size())), SQL_HANDLE_STMT, h,
          "ODBC: the command could not be prepared");
    ParameterBinder binder;
    for (long i = 0; i < count; ++i) {
        const Parameter& p = m_parameters.Item(i);
        // ODBC counts markers from 1, the collection from 0.
        binder.Bind(h, static_cast<SQLUSMALLINT>(i + 1), p.Type(), p.Direction(), p.Size(), p.Value(),
                    p.Name());
    }
    SQLRETURN r = SQLExecute(h);
    // SQL_NO_DATA is no error here: an UPDATE or DELETE that matched no row reports it.
    if (r != SQL_NO_DATA)
        Check(r, SQL_HANDLE_STMT, h, call ? "ODBC: the procedure call failed" : "ODBC: the command failed");

    auto result = std::make_unique<Recordset>();
    if (call) {
        // Output parameters are complete only once every result of the call is consumed.
        while (SQL_SUCCEEDED(SQLMoreResults(h))) {
        }
        for (long i = 0; i < count; ++i) {
            Parameter& p = m_parameters.Item(i);
            // Outputs are looked up by the same index the parameter was bound with, so the
            // collection must keep its order during the call.
            if (p.Direction() != adParamInput)
                p.SetValue(binder.Output(static_cast<std::size_t>(i)));
        }
        return result;
    }
    // The statement may live on in the Recordset while binder ends with this method, so the driver
    // must let go of the bound buffers first.
    SQLFreeStmt(h, SQL_RESET_PARAMS);
    SQLSMALLINT columns = 0;
    if (SQL_SUCCEEDED(SQLNumResultCols(h, &columns)) && columns > 0)
        result->Attach(std::move(stmt));
    return result;
}

} // namespace odbc
