#pragma once
// A value of a column or a parameter, typed the way the database reported it.
// Texts are UTF-8; decimals and dates keep the database's own character form,
// so that no digit is invented or lost on the way.

#include <cstdint>
#include <string>
#include <vector>

namespace odbc {

enum class VarType {
    Empty,
    Null,
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    Real4,
    Real8,
    Decimal,
    Date,
    Text,
    Bool,
    Binary
};

class Variant {
public:
    Variant() = default;
    Variant(int value) : m_type(VarType::Int32), m_int(value) {}
    Variant(const char* text) : m_type(VarType::Text), m_text(text) {}
    Variant(std::string text) : m_type(VarType::Text), m_text(std::move(text)) {}

    static Variant Null();
    static Variant Integer(VarType type, std::int64_t value);
    static Variant Real(VarType type, double value);
    static Variant Boolean(bool value);
    // Decimal digits ("-12.50") or a date ("2026-12-17 08:30:00") in character form.
    static Variant Characters(VarType type, std::string text);
    static Variant Bytes(std::vector<unsigned char> bytes);

    VarType Type() const { return m_type; }
    bool IsNull() const { return m_type == VarType::Null; }
    bool IsEmpty() const { return m_type == VarType::Empty; }
    std::int64_t Int() const { return m_int; }
    double Real() const { return m_real; }
    const std::string& Text() const { return m_text; }
    const std::vector<unsigned char>& Data() const { return m_bytes; }

private:
    VarType m_type = VarType::Empty;
    std::int64_t m_int = 0;
    double m_real = 0;
    std::string m_text;
    std::vector<unsigned char> m_bytes;
};

} // namespace odbc
