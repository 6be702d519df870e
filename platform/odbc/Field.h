#pragma once
// One column of the current row of a record set. The whole value is fetched
// with the row; GetChunk hands it out piece by piece for long columns.

#include "platform/odbc/Variant.h"

#include <string>

namespace odbc {

class Field {
public:
    static constexpr long adFldLong = 0x80;

    Field(std::string name, short sqlType, long attributes)
        : m_name(std::move(name)), m_sqlType(sqlType), m_attributes(attributes) {}

    const std::string& Name() const { return m_name; }
    short SqlType() const { return m_sqlType; }
    long Attributes() const { return m_attributes; }
    const Variant& Value() const { return m_value; }
    // Bytes of the value (text in UTF-8); 0 for NULL.
    long ActualSize() const;
    // The next count bytes of a binary or text value, from where the last chunk
    // ended; NULL once the value is used up.
    Variant GetChunk(long count);

    void SetValue(Variant value);

private:
    std::string m_name;
    short m_sqlType;
    long m_attributes;
    Variant m_value;
    std::size_t m_chunkOffset = 0;
};

} // namespace odbc
