/*
 * Keeps a command's parameters in the order they were appended and finds them by position, or by a
 * linear search that compares names without regard to case; when two share a name, the one
 * appended first is found.
 */
#include "platform/odbc/Parameters.h"

#include "platform/odbc/OdbcError.h"

#include <strings.h>

namespace odbc {

void Parameters::Append(std::shared_ptr<Parameter> parameter) {
    if (!parameter)
        throw OdbcError("ODBC: no parameter to append");
    m_items.push_back(std::move(parameter));
}

Parameter& Parameters::Item(long index) const {
    if (index < 0 || index >= Count())
        throw OdbcError("ODBC: no parameter at position " + std::to_string(index));
    return *m_items[static_cast<std::size_t>(index)];
}

Parameter& Parameters::Item(const std::string& name) const {
    for (const auto& p : m_items)
        if (strcasecmp(p->Name().c_str(), name.c_str()) == 0)
            return *p;
    throw OdbcError("ODBC: no parameter named '" + name + "'");
}

} // namespace odbc
