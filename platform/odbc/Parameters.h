#pragma once
// The ordered parameters of a command, reached by position (from 0) or by name
// (ignoring case). A position or name that is not there throws OdbcError.

#include "platform/odbc/Parameter.h"

#include <memory>
#include <string>
#include <vector>

namespace odbc {

class Parameters {
public:
    void Append(std::shared_ptr<Parameter> parameter);
    long Count() const { return static_cast<long>(m_items.size()); }
    Parameter& Item(long index) const;
    Parameter& Item(const std::string& name) const;

private:
    std::vector<std::shared_ptr<Parameter>> m_items;
};

} // namespace odbc
