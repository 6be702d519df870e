/*
 * Pins down how a Variant of each tested type turns into text and into a 32-bit integer, and which
 * values are refused with OdbcError.
 */
#include "data/CAdoRecordSet.h"
#include "platform/odbc/OdbcError.h"

#include <gtest/gtest.h>

using odbc::Variant;
using odbc::VarType;

TEST(AdoVariantTest, TextAndIntegerForms) {
    // Halves depend on the type: reals go up, so 2.5 gives 3 and -2.5 gives -2, while decimals go
    // to the even neighbour, so 2.5 gives 2. As text, Real4 has four digits after the point and
    // Real8 eight.
    struct Case {
        Variant value;
        std::string text;
        long integer;
    } cases[] = {
        {Variant(), "", 0},
        {Variant::Null(), "", 0},
        {Variant::Integer(VarType::Int16, -1), "-1", -1},
        {Variant::Integer(VarType::Int32, 123456), "123456", 123456},
        {Variant::Integer(VarType::UInt8, 200), "200", 200},
        {Variant::Integer(VarType::Int64, 0x100000005LL), "5", 0}, // text keeps the low 32 bits
        {Variant::Real(VarType::Real4, 2.5), "2.5000", 3},
        {Variant::Real(VarType::Real8, 3), "3.00000000", 3},
        {Variant::Real(VarType::Real8, -2.5), "-2.50000000", -2},
        // Decimals keep the database's digits as text and round to the nearest, ties to even.
        {Variant::Characters(VarType::Decimal, "20230001"), "20230001", 20230001},
        {Variant::Characters(VarType::Decimal, "2.5"), "2.5", 2},
        {Variant::Characters(VarType::Decimal, "3.5"), "3.5", 4},
        {Variant("12abc"), "12abc", 12},
        {Variant("abc"), "abc", 0},
        {Variant::Boolean(true), "TRUE", -1},
        {Variant::Boolean(false), "FALSE", 0},
        {Variant::Bytes({1, 2}), "[BLOB]", 0},
        {Variant::Characters(VarType::Date, "2026-12-17 08:30:00"), "2026-12-17 08:30:00", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VariantToString(c.value), c.text) << c.text;
        // 0x100000005 needs 33 bits, so the conversion throws and the 0 in its table row is never
        // compared.
        if (c.value.Type() == VarType::Int64)
            EXPECT_THROW(VariantToLong(c.value), odbc::OdbcError);
        else
            EXPECT_EQ(VariantToLong(c.value), c.integer) << c.text;
    }
    EXPECT_THROW(VariantToLong(Variant::Characters(VarType::Decimal, "3000000000")), odbc::OdbcError);
    // A small Int64 converts, so the refusal above depends on the value and not on the type.
    EXPECT_EQ(VariantToLong(Variant::Integer(VarType::Int64, 42)), 42);
}
