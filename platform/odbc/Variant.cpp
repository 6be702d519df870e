/*
 * Builds variants whose type tells which member carries the value: a factory fills the integer,
 * the real, the text or the bytes and leaves the others at their defaults. Null fills none, and
 * Boolean stores 1 or 0 where Int() reads it.
 */
#include "platform/odbc/Variant.h"

namespace odbc {

Variant Variant::Null() {
    Variant v;
    v.m_type = VarType::Null;
    return v;
}

Variant Variant::Integer(VarType type, std::int64_t value) {
    Variant v;
    v.m_type = type;
    v.m_int = value;
    return v;
}

Variant Variant::Real(VarType type, double value) {
    Variant v;
    v.m_type = type;
    v.m_real = value;
    return v;
}

Variant Variant::Boolean(bool value) {
    Variant v;
    v.m_type = VarType::Bool;
    v.m_int = value ? 1 : 0;
    return v;
}

Variant Variant::Characters(VarType type, std::string text) {
    Variant v;
    v.m_type = type;
    v.m_text = std::move(text);
    return v;
}

Variant Variant::Bytes(std::vector<unsigned char> bytes) {
    Variant v;
    v.m_type = VarType::Binary;
    v.m_bytes = std::move(bytes);
    return v;
}

} // namespace odbc
