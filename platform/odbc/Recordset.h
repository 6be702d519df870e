#pragma once
// The rows of one statement, read forward one row at a time. Every failure,
// and every call that the record set's state does not allow (reading a field
// at the end of the rows, moving past the end, reading a closed record set),
// throws OdbcError.

#include "platform/odbc/Field.h"
#include "platform/odbc/Variant.h"

#include <memory>
#include <string>
#include <vector>

namespace odbc {

class Connection;

namespace detail {
class StatementHandle;
}

class Recordset {
public:
    static constexpr long StateOpen = 1;
    static constexpr long adCmdText = 1;
    static constexpr long adCmdStoredProc = 4;
    static constexpr long adUseClient = 3;

    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Rows are always read forward; the location is kept for those who ask.
    void SetCursorLocation(long location) { m_cursorLocation = location; }
    long CursorLocation() const { return m_cursorLocation; }

    // Runs the statement with its "?" markers bound to the values in order and
    // stands on the first row. Cursor and lock types are accepted and have no
    // effect: the rows are read forward and never written back.
    void Open(const std::string& statement, Connection& connection, long cursorType, long lockType,
              long options = adCmdText, const std::vector<Variant>& values = {});
    void Close();
    long State() const { return m_stmt ? StateOpen : 0; }
    bool IsEOF() const;
    void MoveNext();

    long FieldCount() const;
    Field& GetField(long index);
    // By name, ignoring case (drivers differ in the case they report).
    Field& GetField(const std::string& name);

    // Takes over a statement that has produced a result (used by Command).
    void Attach(std::unique_ptr<detail::StatementHandle> stmt);

private:
    void RequireOpen() const;
    void Describe();
    void Fetch();

    long m_cursorLocation = 2;
    std::unique_ptr<detail::StatementHandle> m_stmt;
    std::vector<Field> m_fields;
    bool m_eof = true;
};

} // namespace odbc
