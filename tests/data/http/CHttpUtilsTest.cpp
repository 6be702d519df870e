/*
 * Pins the byte format of HTTP body fields: a text is a two-byte length, high byte first, followed
 * by its bytes, and numbers and flags travel as such texts. Two helpers build bodies of one field,
 * which the tests compare with literal bytes or read back through an HttpCursor. A read that
 * succeeds moves the cursor past its field, while a refused read leaves both cursor and output as
 * they were.
 */
#include "data/CHttpUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A refused text is reported with EXPECT, because ASSERT cannot be used in a function that returns
// a value; the body is returned either way.
HttpBytes Field(std::string_view text) {
    HttpBytes body;
    EXPECT_TRUE(CHttpUtils::WriteStringField(text, body));
    return body;
}

HttpBytes IntField(int v) {
    HttpBytes body;
    CHttpUtils::WriteIntField(v, body);
    return body;
}

} // namespace

TEST(CHttpUtilsCodec, FieldVectorsAreByteExact) {
    struct Case {
        const char* name;
        HttpBytes actual;
        HttpBytes expected;
    };
    // The count is of bytes, not characters: -12 gives 00 03 and then the three ASCII codes 2D 31
    // 32. The smallest int is spelled -2147483647 - 1 because 2147483648 does not fit an int
    // before the minus applies.
    const Case cases[] = {
        {"int 0", IntField(0), {0x00, 0x01, 0x30}},
        {"int -12", IntField(-12), {0x00, 0x03, 0x2D, 0x31, 0x32}},
        {"int min",
         IntField(-2147483647 - 1),
         {0x00, 0x0B, '-', '2', '1', '4', '7', '4', '8', '3', '6', '4', '8'}},
        {"zhong", Field("中"), {0x00, 0x03, 0xE4, 0xB8, 0xAD}},
        {"empty", Field(""), {0x00, 0x00}},
        {"two-byte", Field("é"), {0x00, 0x02, 0xC3, 0xA9}},
        // U+1F600 goes as its surrogate pair D83D DE00, each unit in three bytes.
        {"beyond BMP", Field("\xF0\x9F\x98\x80"), {0x00, 0x06, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},
        // A text that is not UTF-8 cannot reach the wire as it stands.
        {"broken byte", Field("a\xFF"), {0x00, 0x04, 'a', 0xEF, 0xBF, 0xBD}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(CHttpUtilsCodec, LongestTextIsCarriedAndOneByteMoreRefused) {
    HttpBytes body;
    // 65535 is the largest count that two bytes hold, hence FF FF in front.
    std::string longest(65535, 'a');
    ASSERT_TRUE(CHttpUtils::WriteStringField(longest, body));
    EXPECT_EQ(body[0], 0xFF);
    EXPECT_EQ(body[1], 0xFF);
    HttpCursor cur(body);
    std::string back;
    ASSERT_TRUE(CHttpUtils::ReadStringField(back, cur));
    EXPECT_EQ(back, longest);
    EXPECT_TRUE(cur.atEnd());

    // The limit counts wire bytes: 21845 Chinese characters take 65535, one more does not fit.
    HttpBytes other;
    std::string chinese;
    for (int i = 0; i < 21845; ++i)
        chinese += "中";
    EXPECT_TRUE(CHttpUtils::WriteStringField(chinese, other));
    // Emptied so that the last check speaks of the refused writes alone.
    other.clear();
    EXPECT_FALSE(CHttpUtils::WriteStringField(longest + "a", other));
    // This text has just 21846 characters but 65536 bytes, so a limit that counted characters
    // would let it through.
    EXPECT_FALSE(CHttpUtils::WriteStringField(chinese + "a", other));
    EXPECT_TRUE(other.empty()) << "a refused text appends nothing";
}

TEST(CHttpUtilsCodec, TextsRoundTrip) {
    // The explicit length 3 keeps the zero byte inside the last text; built from the bare literal,
    // the string would end after "a".
    for (std::string text :
         std::vector<std::string>{"", "abc", "中文考生", "\xF0\x9F\x98\x80x", std::string("a\0b", 3)}) {
        HttpBytes body = Field(text);
        HttpCursor cur(body);
        // The old content shows that reading an empty text replaces the output.
        std::string back = "old";
        ASSERT_TRUE(CHttpUtils::ReadStringField(back, cur));
        EXPECT_EQ(back, text);
    }
}

TEST(CHttpUtilsCodec, WireTextsDecode) {
    struct Case {
        const char* name;
        HttpBytes wire;
        std::string text;
    };
    // ED A0 BD is D83D and ED B8 80 is DE00, which join to U+1F600. Bytes that form no character
    // each become their own EF BF BD, so a lone surrogate gives three of them. The "a" stands in a
    // literal of its own because it is a hex digit and would be drawn into the escape before it.
    const Case cases[] = {
        {"pair written unit by unit", {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, "\xF0\x9F\x98\x80"},
        {"four-byte form", {0xF0, 0x9F, 0x98, 0x80}, "\xF0\x9F\x98\x80"},
        {"lone high surrogate",
         {0xED, 0xA0, 0xBD, 'a'},
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
         "a"},
        {"overlong slash", {0xC0, 0xAF}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"cut sequence", {'x', 0xE4, 0xB8}, "x\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string text = "old";
        CHttpUtils::Utf8BytesToAnsi(c.wire, text);
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(CHttpUtilsCodec, FlagsIntsAndRealsReadLikeTheCLibrary) {
    struct Case {
        const char* text;
        bool flag;
        int number;
    };
    // A flag needs exactly "1" or "true", whereas a number skips leading blanks and stops at the
    // first character that is no digit. So " 1" is false as a flag but 1 as a number, and a value
    // too large stops at 2147483647.
    const Case cases[] = {
        {"1", true, 1},
        {"true", true, 0},
        {"TRUE", false, 0},
        {"0", false, 0},
        {"yes", false, 0},
        {"", false, 0},
        {" 1", false, 1},
        {"12abc", false, 12},
        {"-7", false, -7},
        {"+5", false, 5},
        {"99999999999", false, 2147483647},
    };
    for (const auto& c : cases) {
        HttpBytes body = Field(c.text);
        // Each read uses up the field, so the two readings need a cursor each.
        HttpCursor a(body), b(body);
        // Both outputs start at values that no case expects, so a read that stored nothing would
        // show.
        bool flag = !c.flag;
        int number = -99;
        ASSERT_TRUE(CHttpUtils::ReadBoolField(flag, a));
        ASSERT_TRUE(CHttpUtils::ReadIntField(number, b));
        EXPECT_EQ(flag, c.flag) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
    }
    HttpBytes body = Field(" 2.5kg");
    HttpCursor cur(body);
    double real = 0;
    ASSERT_TRUE(CHttpUtils::ReadDoubleField(real, cur));
    EXPECT_DOUBLE_EQ(real, 2.5);
}

TEST(CHttpUtilsCodec, FileIsCountThenRawBytes) {
    HttpBytes body;
    const unsigned char data[5] = {0, 1, 2, 0xFE, 0xFF};
    CHttpUtils::WriteIntField(5, body);
    // The raw bytes get no length of their own; a reader has to take the count field first and
    // pass it on.
    CHttpUtils::WriteBytes(data, 5, body);
    EXPECT_EQ(body, (HttpBytes{0x00, 0x01, 0x35, 0, 1, 2, 0xFE, 0xFF}));

    HttpCursor cur(body);
    int count = 0;
    HttpBytes back;
    ASSERT_TRUE(CHttpUtils::ReadIntField(count, cur));
    ASSERT_TRUE(CHttpUtils::ReadBytes(back, count, cur));
    EXPECT_EQ(back, HttpBytes(data, data + 5));
}

TEST(CHttpUtilsCodec, ReadsNeverPassTheEndAndLeaveOutputsAlone) {
    // A count that runs past the end, a lone count byte, and raw bytes beyond the end.
    const HttpBytes cut = {0x00, 0x05, 'a', 'b'};
    const HttpBytes half = {0x00};
    std::string text = "kept";
    int number = 42;
    bool flag = true;
    // The first body promises five bytes where two follow, the second lacks half of its length.
    // The three reads can share a cursor because a failed read does not move it.
    for (const HttpBytes* reply : {&cut, &half}) {
        HttpCursor cur(*reply);
        EXPECT_FALSE(CHttpUtils::ReadStringField(text, cur));
        EXPECT_FALSE(CHttpUtils::ReadIntField(number, cur));
        EXPECT_FALSE(CHttpUtils::ReadBoolField(flag, cur));
        EXPECT_EQ(cur.position(), 0u);
    }
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(number, 42);
    EXPECT_TRUE(flag);

    HttpCursor cur(cut);
    HttpBytes buffer = {9};
    // Five bytes are asked of four, and nothing is copied in part. The read of four after it
    // reaches the end exactly, so the refusal moved nothing.
    EXPECT_FALSE(CHttpUtils::ReadBytes(buffer, 5, cur));
    EXPECT_EQ(buffer, HttpBytes{9});
    EXPECT_TRUE(CHttpUtils::ReadBytes(buffer, 4, cur));
    EXPECT_TRUE(cur.atEnd());
}

TEST(CHttpUtilsCodec, LengthBytes) {
    auto [high, low] = CHttpUtils::LengthToBytes(0x1234);
    EXPECT_EQ(high, 0x12);
    EXPECT_EQ(low, 0x34);
    // 255 * 256 + 254 = 65534; the bytes must count as unsigned, or the result would turn
    // negative.
    EXPECT_EQ(CHttpUtils::BytesToLength(0xFF, 0xFE), 65534);
}
