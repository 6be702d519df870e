/*
 * Checks that XML loaded from memory or from a file becomes a tree of nodes with UTF-8 names and
 * values, or is refused as a whole. A successful load makes root() usable for walking attributes,
 * children and text, while a refused one leaves root() empty. The tests also fix the lookup rules
 * callers rely on and how the text encoding is chosen.
 */
#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::filesystem::path writeTemp(const std::string& name, const std::string& bytes) {
    auto dir = std::filesystem::temp_directory_path() / "tessal_xml_test";
    std::filesystem::create_directories(dir);
    auto path = dir / name;
    // Binary mode keeps the GBK bytes unchanged. The temporary stream closes at the end of this
    // statement, so the file is complete before its path is used.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

} // namespace

TEST(XmlDocument, WalksElementsAttributesAndChildrenDroppingIndentation) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadMemory("<?xml version=\"1.0\"?>\n<MB Ver=\"2.0\" flag='QV'>\n  <page dpi=\"150\"/>\n"
                               "  <note><omr a=\"1&amp;2\"/></note>\n</MB>\n"));
    XmlNode root = doc.root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.name(), "MB");
    auto attrs = root.attributes();
    ASSERT_EQ(attrs.size(), 2u);
    EXPECT_EQ(attrs[0].name, "Ver");
    EXPECT_EQ(attrs[0].value, "2.0");
    // Lookup by name ignores case, although attributes() keeps the spelling "Ver".
    EXPECT_EQ(root.attribute("ver").value_or(""), "2.0");
    EXPECT_FALSE(root.attribute("missing"));

    auto kids = root.children();
    // The line breaks and spaces around page and note would make five children if kept as text
    // nodes.
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0].name(), "page");
    EXPECT_TRUE(kids[0].children().empty());
    auto inner = kids[1].children();
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].attribute("A").value_or(""), "1&2");
}

TEST(XmlDocument, CommentsAndTextStayVisibleAsNonElements) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadMemory("<mb><!-- c --><page/>text<![CDATA[x]]></mb>"));
    auto kids = doc.root().children();
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(kids[0].kind(), XmlNode::Kind::Comment);
    EXPECT_TRUE(kids[0].attributes().empty());
    EXPECT_TRUE(kids[1].isElement());
    EXPECT_EQ(kids[2].kind(), XmlNode::Kind::Text);
    // CDATA is reported as Text, and text() below joins it to the plain text before it, leaving
    // the comment out.
    EXPECT_EQ(kids[3].kind(), XmlNode::Kind::Text);
    EXPECT_EQ(doc.root().text(), "textx");
}

TEST(XmlDocument, RefusesBrokenMissingAndDtdDocuments) {
    XmlDocument doc;
    const char* bad[] = {
        "",
        "<mb><page></mb>",
        "<mb a=\"1\" a=\"2\"/>",
        "<mb a=1/>",
        "<?xml version=\"1.0\"?>",
        // Entities of any kind come only with a DTD, which is never loaded or accepted.
        "<!DOCTYPE mb [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><mb>&x;</mb>",
        "<!DOCTYPE mb [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><mb v=\"&b;\"/>",
        "<!DOCTYPE mb SYSTEM \"http://127.0.0.1:9/x.dtd\"><mb/>",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(doc.loadMemory(text)) << text;
        EXPECT_FALSE(doc.root()) << text;
        EXPECT_FALSE(doc.error().empty()) << text;
    }
    // A file that cannot be opened gives false like a bad document, not an exception.
    EXPECT_FALSE(doc.load("/nonexistent/folder/file.mb"));
    EXPECT_FALSE(doc.root());
}

TEST(XmlDocument, ChineseCodePageFilesGiveUtf8) {
    // "考号" in GBK is BF BC BA C5.
    const std::string gbkName = "\xBF\xBC\xBA\xC5";
    // This literal supplies the expected bytes, so the source must be compiled as UTF-8: two
    // characters, six bytes here against four in GBK.
    const std::string utf8Name = "考号";
    for (const char* enc : {"GBK", "gb2312", "GB18030"}) {
        std::string text = std::string("<?xml version=\"1.0\" encoding=\"") + enc + "\"?><mb><omr ogname=\"" +
                           gbkName + "\"/></mb>";
        auto path = writeTemp(std::string("gbk_") + enc + ".mb", text);
        XmlDocument doc;
        ASSERT_TRUE(doc.load(path)) << enc << ": " << doc.error();
        EXPECT_EQ(doc.root().children().at(0).attribute("ogname").value_or(""), utf8Name) << enc;
    }
    // Undeclared and not UTF-8: read as the Chinese code page.
    XmlDocument doc;
    // The first byte, BF, can only continue a UTF-8 character, never start one, so the UTF-8
    // reading fails.
    ASSERT_TRUE(doc.loadMemory("<mb n=\"" + gbkName + "\"/>"));
    EXPECT_EQ(doc.root().attribute("n").value_or(""), utf8Name);
    // Plain UTF-8 stays as it is.
    ASSERT_TRUE(doc.loadMemory("<mb n=\"" + utf8Name + "\"/>"));
    EXPECT_EQ(doc.root().attribute("n").value_or(""), utf8Name);
}
