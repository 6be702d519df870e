#pragma once
// One parameter of a command: name, data type and direction as the numbers the
// callers use (text 200, integer 3, input 1, output 2), declared size and value.
// A text value given to an integer parameter is converted when the command
// runs; one that is not a whole decimal number makes the command fail.

#include "platform/odbc/Variant.h"

#include <string>

namespace odbc {

enum DataType : long {
    adSmallInt = 2,
    adInteger = 3,
    adDouble = 5,
    adBigInt = 20,
    adChar = 129,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

enum ParameterDirection : long {
    adParamInput = 1,
    adParamOutput = 2,
    adParamInputOutput = 3,
    adParamReturnValue = 4,
};

class Parameter {
public:
    Parameter(std::string name, long type, long direction, long size, Variant value)
        : m_name(std::move(name)), m_type(type), m_direction(direction), m_size(size),
          m_value(std::move(value)) {}

    const std::string& Name() const { return m_name; }
    long Type() const { return m_type; }
    long Direction() const { return m_direction; }
    long Size() const { return m_size; }
    const Variant& Value() const { return m_value; }
    void SetValue(Variant value) { m_value = std::move(value); }

private:
    std::string m_name;
    long m_type;
    long m_direction;
    long m_size;
    Variant m_value;
};

} // namespace odbc
