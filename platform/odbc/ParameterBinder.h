#pragma once
// Internal to this layer: binds parameter values to a statement and keeps
// their buffers alive until the statement has run.

#include "platform/odbc/OdbcApi.h"
#include "platform/odbc/Variant.h"

#include <memory>
#include <string>
#include <vector>

namespace odbc::detail {

class ParameterBinder {
public:
    // Binds parameter `index` (from 1). `type` and `direction` are the numbers
    // of Parameter; `size` is the declared size (a longer input text is sent
    // whole: the database checks its own limits).
    void Bind(SQLHSTMT stmt, SQLUSMALLINT index, long type, long direction, long size, const Variant& value,
              const std::string& name);
    // The value an output parameter received, in the order of binding.
    Variant Output(std::size_t bound) const;

    // The parameter type that suits a plain value of a query.
    static long TypeOf(const Variant& value);

private:
    struct Slot {
        long type = 0;
        long direction = 0;
        SQLLEN indicator = 0;
        std::int64_t integer = 0;
        double real = 0;
        std::u16string text;
        std::vector<unsigned char> bytes;
    };
    std::vector<std::unique_ptr<Slot>> m_slots;
};

} // namespace odbc::detail
