// One result of a query of the direct-database client. Members report failures as results and
// never throw.
//
// Values become texts and integers by VariantToString and VariantToLong. Decimal columns (the
// database's NUMBER) arrive as the database's own digits, so an examinee number stored as a number
// reads as "20230001", not as a rendering of a binary real.
#pragma once

#include "platform/odbc/Variant.h"

#include <memory>
#include <string>
#include <vector>

class CAdoConnection;

namespace odbc {
class Field;
class Recordset;
} // namespace odbc

// Text form of a value: "" for NULL, decimal digits for integers, "%.4f" and "%.8f" for reals,
// "TRUE"/"FALSE", "[BLOB]" for bytes.
std::string VariantToString(const odbc::Variant& value);
// Integer form of a value: reals rounded half up, decimals to the nearest (ties to even) with a
// value outside the 32-bit range an error (odbc::OdbcError), texts by their leading number,
// NULL 0.
long VariantToLong(const odbc::Variant& value);

class CAdoRecordSet {
public:
    CAdoRecordSet();
    virtual ~CAdoRecordSet();
    CAdoRecordSet(const CAdoRecordSet&) = delete;
    CAdoRecordSet& operator=(const CAdoRecordSet&) = delete;

    void SetConnection(CAdoConnection* connection) { m_connection = connection; }
    int SetCursorLocation(long location);
    // Runs the statement; a "?" in it takes the next of values, bound, never pasted into the text.
    // An empty statement reruns the last one with its values.
    int OpenRecordset(const std::string& statement, const std::vector<odbc::Variant>& values = {},
                      long options = 1, long cursorType = 3, long lockType = 3);
    long GetState();
    bool IsOpen();
    bool IsEOF();
    int MoveNext();
    // 1 and the value; 0 with value 0 when the column is missing or cannot be converted.
    int GetCollect(const std::string& column, int& value);
    // 1 and the value; 0 with text unchanged when the column is missing, at the end of the rows,
    // or when the record set is not open (the operator is told that the database may be gone).
    int GetCollect(const std::string& column, std::string& text);
    odbc::Field* GetField(const std::string& column);
    long GetFieldAttributes(const std::string& column);
    // Copies a long binary column into buffer, which holds at least the field's actual size.
    int GetChunk(const std::string& column, unsigned char* buffer);
    void Close();
    void Release();
    // What the last failed open or step reported (the driver's text); empty when none failed.
    const std::string& GetLastError() const { return m_lastError; }

private:
    CAdoConnection* m_connection = nullptr;
    std::string m_lastError;
    std::unique_ptr<odbc::Recordset> m_recordset;
    std::string m_statement;
    std::vector<odbc::Variant> m_values;
};
