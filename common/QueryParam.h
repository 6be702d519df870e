// One parameterised statement for the server's query service: the statement with one "?" per value,
// the values in placeholder order (integers already as decimal text), and the result column names.
#pragma once

#include <string>
#include <utility>
#include <vector>

class QueryParam {
public:
    QueryParam() = default;
    QueryParam(std::string statement, std::vector<std::string> valueList, std::vector<std::string> nameList)
        : sql(std::move(statement)), values(std::move(valueList)), names(std::move(nameList)) {}
    virtual ~QueryParam() = default;
    QueryParam(const QueryParam&) = default;
    QueryParam& operator=(const QueryParam&) = default;

    std::string sql;
    std::vector<std::string> values;
    std::vector<std::string> names;
};
