/*
 * Holds a column's value and a read position within it. GetChunk advances that position, and
 * SetValue replaces the value and starts again from the beginning.
 */
#include "platform/odbc/Field.h"

#include "platform/odbc/OdbcError.h"

#include <algorithm>

namespace odbc {

long Field::ActualSize() const {
    switch (m_value.Type()) {
    case VarType::Binary:
        return static_cast<long>(m_value.Data().size());
    case VarType::Text:
    case VarType::Decimal:
    case VarType::Date:
        return static_cast<long>(m_value.Text().size());
    case VarType::Null:
    case VarType::Empty:
        return 0;
    // The remaining types count as a fixed 8 bytes, whatever their value.
    default:
        return 8;
    }
}

Variant Field::GetChunk(long count) {
    if (count < 0)
        throw OdbcError("ODBC: negative chunk size");
    const bool binary = m_value.Type() == VarType::Binary;
    if (!binary && m_value.Type() != VarType::Text)
        throw OdbcError("ODBC: field '" + m_name + "' holds no long value");
    const std::size_t total = binary ? m_value.Data().size() : m_value.Text().size();
    // An empty value gives NULL on the first call already.
    if (m_chunkOffset >= total)
        return Variant::Null();
    // With 10 bytes and a count of 4, successive calls return 4, 4 and 2 bytes, then NULL.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), total - m_chunkOffset);
    const std::size_t from = m_chunkOffset;
    m_chunkOffset += n;
    if (binary) {
        const auto& d = m_value.Data();
        return Variant::Bytes(std::vector<unsigned char>(d.begin() + from, d.begin() + from + n));
    }
    return Variant(m_value.Text().substr(from, n));
}

void Field::SetValue(Variant value) {
    m_value = std::move(value);
    // Without this reset the next row's value would be read from the old row's position.
    m_chunkOffset = 0;
}

} // namespace odbc
