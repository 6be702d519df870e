/*
 * Checks the text helpers that other code builds on: Base64, cutting and splitting at separators,
 * number parsing, and the handling of old Chinese encodings. Most of the cases pin down what
 * happens at the edges, such as where reading stops and what a failed call leaves behind.
 */
#include "common/CUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(CUtilsText, Base64Decode) {
    // The decoder returns the number of bytes written and stops at the first foreign character,
    // keeping what it has. In "TWFuTW*xx" the full group gives "Man" and the two characters left
    // before "*" still give one byte, "M".
    const std::pair<const char*, std::string> cases[] = {
        {"TWFu", "Man"},          {"TWE=", "Ma"}, {"TW", "M"}, {"", ""},
        {"TWFu TWFu", "Man"},  // a blank ends the data
        {"TWFu\nTWFu", "Man"}, // so does a line break
        {"TWFuTW*xx", "ManM"}, // and any foreign character
        {"+/+/", "\xfb\xff\xbf"},
    };
    for (const auto& [text, bytes] : cases) {
        unsigned char buffer[16] = {};
        int n = base64Decode(buffer, text);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n)), bytes) << text;
    }
    const unsigned char raw[] = {0, 1, 2, 250, 251};
    std::string encoded = CUtils::base64Encode(raw, sizeof raw);
    EXPECT_EQ(encoded, "AAEC+vs=");
    EXPECT_EQ(CUtils::base64Decode(encoded), std::vector<unsigned char>(raw, raw + sizeof raw));
}

TEST(CUtilsText, TextBefore) {
    // The result is the position of the separator in the whole text, not counted from the start
    // offset. With no match, or a start outside the text, it is -1 and out keeps its old value.
    std::string out = "untouched";
    EXPECT_EQ(TextBefore(out, "10,20;", 0, ","), 2);
    EXPECT_EQ(out, "10");
    out = "untouched";
    EXPECT_EQ(TextBefore(out, "10,20;", 3, ","), -1);
    EXPECT_EQ(TextBefore(out, "10,20;", 3, ";"), 5);
    EXPECT_EQ(out, "20");
    out = "untouched";
    EXPECT_EQ(TextBefore(out, "10,20;", 6, ";"), -1);
    EXPECT_EQ(TextBefore(out, "10,20;", -1, ";"), -1);
    EXPECT_EQ(out, "untouched");
}

TEST(CUtilsText, SplitToList) {
    using L = std::vector<std::string>;
    // A separator at the end adds an empty last item, and an empty text gives one empty item, so
    // the list has one item more than there are separators.
    EXPECT_EQ(CUtils::SplitToList("a;;b;", ";"), (L{"a", "", "b", ""}));
    EXPECT_EQ(CUtils::SplitToList("", ";"), (L{""}));
    EXPECT_EQ(CUtils::SplitToList("x||y", "||"), (L{"x", "y"}));
    EXPECT_EQ(CUtils::SplitToList("甲，乙", "，"), (L{"甲", "乙"}));
}

TEST(CUtilsText, NumbersReadLikeTheCLibrary) {
    // Text after the number is ignored, text without a number gives 0, and a value too large stops
    // at the int maximum instead of wrapping.
    const std::pair<const char*, int> ints[] = {{"42", 42}, {"  -7x", -7}, {"+3", 3},
                                                {"abc", 0}, {"", 0},       {"99999999999", 2147483647}};
    for (auto [text, value] : ints)
        EXPECT_EQ(CUtils::ToInt(text), value) << text;
    const std::pair<const char*, double> reals[] = {
        {"8.000000", 8.0}, {" -1.5e1z", -15.0}, {"x", 0.0}, {"+2", 2}};
    for (auto [text, value] : reals)
        EXPECT_EQ(CUtils::ToDouble(text), value) << text;
    EXPECT_EQ(CUtils::FloatToStr(8), "8.000000");
}

TEST(CUtilsText, LegacyTextDecoding) {
    EXPECT_EQ(CUtils::DecodeLegacyText("\xEF\xBB\xBFplain"), "plain");
    EXPECT_EQ(CUtils::DecodeLegacyText("图片"), "图片");
    // These four bytes are not valid UTF-8, so they are read as the older Chinese encoding, two
    // bytes for each character.
    EXPECT_EQ(CUtils::DecodeLegacyText("\xcd\xbc\xc6\xac"), "图片");
    EXPECT_FALSE(CUtils::IsValidUtf8("\xc0\xaf")); // overlong "/"
}

TEST(CUtilsText, CodePageLength) {
    // The four Chinese characters take 2 bytes each and the six ASCII ones 1 each: 8+6=14. A
    // broken byte counts as 1, so 2+1+2=5.
    for (auto [text, bytes] : {std::pair<std::string, std::size_t>{"", 0},
                               {"A,B,C", 5},
                               {"识别S#1-5失败:", 14},
                               {"图\xff片", 5},
                               {std::string(300, 'x') + "图", 302}})
        EXPECT_EQ(CUtils::Gb18030Length(text), bytes) << text;
}

} // namespace
