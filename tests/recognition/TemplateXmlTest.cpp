/*
 * Checks how the XML text of a sheet template becomes a TMbTemplate with its pages, marks, check
 * points, strips and groups. One test loads a committed sheet and inspects it in depth; the others
 * build small documents from the helpers mb and omr. Marks, groups and strips attach to the page
 * opened before them, so the order of elements matters and an element ahead of the first page is
 * an error. Bad input ends in one thrown string, kTemplateParseError, whatever the cause. The last
 * test goes through a real file to cover text in a Chinese encoding.
 */
#include "recognition/TemplateXml.h"

#include "recognition/TMbTemplate.h"
#include "tests/support/SheetRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The page element closes itself, so whatever a test appends after it is a sibling, not a child,
// and must still attach to this page.
const std::string kPage = "<page dpi=\"150\"/>";

// Attributes passed by a caller replace the default ver; they are not added to it.
std::string mb(const std::string& body, const std::string& attrs = "ver=\"1.0\"") {
    return "<mb " + attrs + ">" + body + "</mb>";
}

// One item with two options: two cell texts, two densities per list, and four ax numbers, a left
// and a right edge for each option. Each list ends with its separator.
std::string omr(const std::string& extra = "", const std::string& name = "S#1") {
    return "<omr ogname=\"" + name +
           "\" omrType=\"5\" inum=\"1\" onum=\"2\" omrmap=\"A,B,\" ax=\"1,5,9,13,\" ay=\"1,5,\" "
           "density=\"1,2,\" densityS=\"3,4,\" " +
           extra + "/>";
}

// Turns both outcomes into text, so a case can be compared in a single expectation that can carry
// its own label. An exception of another type is not caught and fails the calling test.
std::string loadError(const std::string& xml) {
    try {
        loadTemplateXmlText(xml);
    } catch (const std::string& e) {
        return e;
    }
    return "loaded";
}

} // namespace

TEST(TemplateXml, CommittedTwoPageSheetLoadsWhole) {
    auto t = loadTemplateFile(supportTemplatePath("sheet2.mb"));
    ASSERT_EQ(t->pageCount, 2);
    EXPECT_EQ(t->marker, "QVMB01");
    EXPECT_EQ(t->testh, 2026);
    EXPECT_EQ(t->kmh, "01");
    EXPECT_EQ(t->currentPage, 0);
    for (int p = 0; p < 2; ++p) {
        TMbPage* page = t->page(p);
        ASSERT_NE(page, nullptr);
        // Slots count from 0, while idx in the file counts from 1.
        for (int slot : {0, 1, 2, 3, 6, 7})
            ASSERT_NE(page->marks[slot], nullptr) << "page " << p << " slot " << slot;
        ASSERT_NE(page->checkPoints[0], nullptr);
        ASSERT_NE(page->pageNoGroup, nullptr);
        EXPECT_EQ(page->pageNoGroup->ogname, "PNO");
        EXPECT_EQ(page->pageNoGroup->omrmap[0], (std::vector<std::string>{"1", "2"}));
    }
    // The corner mark's pixels: a black box with a 5-pixel white margin.
    const TMbLocateImg& corner = *t->page(0)->marks[0];
    EXPECT_EQ(corner.name, "左上角");
    EXPECT_EQ(corner.getWidth(), 40);
    EXPECT_EQ(corner.getHeight(), 30);
    EXPECT_EQ(corner.type, 1);
    EXPECT_EQ(corner.threshold, 128);
    EXPECT_EQ(corner.boxLeft, corner.x + 5);
    // The pixels are only read; the cast gives getImgLine a non-const object to be called on.
    auto& c = const_cast<TMbLocateImg&>(corner);
    EXPECT_EQ(c.getImgLine(0)[0], 255);
    EXPECT_EQ(c.getImgLine(5)[5], 0);
    // The last black pixel: a margin of 5 leaves rows 5 to 24 of 30 and columns 5 to 34 of 40, so
    // row 25 must be white again.
    EXPECT_EQ(c.getImgLine(24)[34], 0);
    EXPECT_EQ(c.getImgLine(25)[34], 255);
    EXPECT_EQ(c.getImgLine(29)[39], 255);

    const TMbDwt* strip = t->page(0)->strips[0].get();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->num, 8);
    // Blocks are 48 pixels apart from 300 down, which puts the eighth at 636.
    EXPECT_EQ(strip->blocks[7].top, 300 + 48 * 7);
    EXPECT_EQ(t->page(1)->strips[0], nullptr);

    // Names are found regardless of case: "ksh" finds this group, and "s#9-13" finds one on the
    // second page.
    TOmrGroupDef* ksh = t->page(0)->findGroup("ksh");
    ASSERT_NE(ksh, nullptr);
    EXPECT_EQ(ksh->omrGroupDirection, 2);
    EXPECT_EQ(ksh->itemNum, 10);
    EXPECT_EQ(ksh->optionNum, 8);
    // With direction 2 a line runs down a storage column, so the ten items are the digits and the
    // eight options the positions of the number. Row 7 therefore reads "7" in column 3 as well.
    EXPECT_EQ(ksh->omrmap[7][3], "7");
    // Two edges for each of the eight columns.
    EXPECT_EQ(ksh->ax.size(), 16u);
    EXPECT_EQ(t->page(1)->findGroup("KSH"), nullptr);
    EXPECT_NE(t->page(1)->findGroup("s#9-13"), nullptr);

    std::vector<std::string> keys;
    // The KSH group is on this page too but is not listed as a question group.
    EXPECT_EQ(t->page(0)->listQuestionGroupNames(keys), 2);
    EXPECT_EQ(keys, (std::vector<std::string>{"S#1-5", "M#6-8"}));
}

TEST(TemplateXml, AttributesFollowTheFormat) {
    auto t = loadTemplateXmlText(
        mb("<Page dpi=\"200\" minangle=\"0.5\" pageMLI=\"x\"/>"
           "<mli name=\"m\" width=\"10\" height=\"2\" img=\"AAECAwQFBgcICQoLDA0ODxAREhMUFRYX\"/>"
           "<chk idx=\"16\" width=\"10\" height=\"2\" img=\"/f79\"/>"
           "<note>" +
               omr("", "HIDDEN") + "</note>" +
               omr("mingylen=\"4\" mingxlen=\"6\" dxmbd=\"30\" dxmbdS=\"40\" sec=\"2.7\"", "pno") +
               "<omr ogname=\"s#2\" omrType=\"5\" inum=\"1\" onum=\"1\" omrmap=\"A,\" ax=\"1,5,\" "
               "ay=\"1,5,\" density=\"1,\" densityS=\"2,\" spacechar=\"-\"/>"
               "<dwt idx=\"3\" num=\"2\" dwb=\"1,2,3,4,50;5,6,7,8,60;\"/>"
               "<dwt idx=\"4\" num=\"0\" dwb=\"broken\"/>",
           "Ver=\"2.0\" minzoom=\"6.7\" flag=\"ABCDEFGHIJKLMNOPQRS\""));
    // Attribute names match in either case, here Ver. The version is kept as text of three
    // characters, which is why "10.0" at the end of this test comes back as "10." and, compared as
    // text, passes the limit of 2.0.
    EXPECT_EQ(t->version, "2.0");
    // The fraction is cut off, not rounded: 6.7 becomes 6, just as sec="2.7" becomes 2 below.
    EXPECT_DOUBLE_EQ(t->minZoom, 6.0);
    // The flag has 19 letters and the marker keeps the first 15; a long flag is shortened, whereas
    // an overlong name or emsg makes the load fail.
    EXPECT_EQ(t->marker, "ABCDEFGHIJKLMNO");
    TMbPage* page = t->page(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->dpi, 200);
    EXPECT_DOUBLE_EQ(page->minAngle, 0.5);

    // An mli after its page but outside it still attaches, to slot 1 by default; a
    // short img fills the leading bytes (the bottom row first).
    ASSERT_NE(page->marks[0], nullptr);
    // Rows are padded to a multiple of 4 bytes, so 10 pixels take 12 and the two rows 24. Value 0
    // therefore lands first in the bottom row and 23 last in the top row.
    EXPECT_EQ(page->marks[0]->getBytesPerLine(), 12);
    EXPECT_EQ(page->marks[0]->getImgLine(1)[0], 0);
    EXPECT_EQ(page->marks[0]->getImgLine(0)[11], 23);
    // Index 16 is the highest check point accepted and fills slot 15.
    ASSERT_NE(page->checkPoints[15], nullptr);
    EXPECT_EQ(page->checkPoints[15]->getImgLine(1)[2], 253);

    EXPECT_EQ(page->findGroup("HIDDEN"), nullptr) << "unknown elements are skipped with their content";
    ASSERT_NE(page->pageNoGroup, nullptr);
    const TOmrGroupDef& pno = *page->pageNoGroup;
    // The name is upper-cased first, and PNO then goes to the page's own pageNoGroup. That is why
    // groups holds one entry below, not two.
    EXPECT_EQ(pno.ogname, "PNO");
    EXPECT_EQ(pno.mingxlen, 6);
    EXPECT_EQ(pno.mingylen, 4);
    EXPECT_DOUBLE_EQ(pno.dxmbd, 30);
    EXPECT_DOUBLE_EQ(pno.dxmbdS, 40);
    EXPECT_EQ(pno.sec, 2);
    EXPECT_EQ(pno.density[0], (std::vector<double>{1, 2}));
    EXPECT_EQ(pno.densityS[0], (std::vector<double>{3, 4}));

    ASSERT_EQ(page->groups.size(), 1u);
    const TOmrGroupDef& s2 = *page->groups[0];
    EXPECT_EQ(s2.ogname, "S#2");
    EXPECT_EQ(s2.spacechar, "-");
    // This group gives none of the six thresholds, so these are the defaults, the same for both
    // sets.
    EXPECT_EQ((std::vector<double>{s2.dxotherd, s2.maxd, s2.dxmbd, s2.dxotherdS, s2.maxdS, s2.dxmbdS}),
              (std::vector<double>{20, 60, 15, 20, 60, 15}));

    ASSERT_NE(page->strips[2], nullptr);
    // The fifth number of a block is its density; the four before it are its rectangle.
    EXPECT_EQ(page->strips[2]->densities, (std::vector<int>{50, 60}));
    // With num 0 the malformed block list does no harm, although a wrong list fails the load when
    // num counts blocks.
    EXPECT_EQ(page->strips[3], nullptr) << "a strip of num 0 is not kept";

    // Versions compare as text.
    EXPECT_EQ(loadTemplateXmlText(mb(kPage, "ver=\"10.0\""))->version, "10.");
}

TEST(TemplateXml, BrokenFilesFailWithOneText) {
    // One page more than a template may hold; the first 15 are cut from this string again below to
    // show that the limit itself loads.
    const std::string tooMany = [] {
        std::string s;
        for (int i = 0; i < 16; ++i)
            s += kPage;
        return s;
    }();
    struct Case {
        const char* what;
        std::string xml;
    };
    // Several cases go one step past a limit: check-point index 17 after 16 loaded above, a name
    // of 32 bytes, an emsg of 256. The overlong image belongs to a mark of 10 by 2, whose buffer
    // holds 24 bytes.
    const Case cases[] = {
        {"empty", ""},
        {"not well-formed", "<mb><page></mb>"},
        {"root is not mb", "<note>" + kPage + "</note>"},
        {"comment under the root", mb("<!-- made by hand -->" + kPage)},
        {"comment deep inside", mb("<page><omr><!-- x --></omr></page>")},
        {"text inside", mb(kPage + "stray")},
        {"version above 2.0", mb(kPage, "ver=\"2.1\"")},
        {"broken attribute list", "<mb ver=\"1.0\" dpi=150>" + kPage + "</mb>"},
        {"mark index out of range", mb(kPage + "<mli idx=\"36\"/>")},
        {"mark index zero", mb(kPage + "<mli idx=\"0\"/>")},
        {"check-point index out of range", mb(kPage + "<chk idx=\"17\"/>")},
        {"strip index out of range", mb(kPage + "<dwt idx=\"11\" num=\"1\" dwb=\"1,2,3,4,5;\"/>")},
        {"strip without its final ;", mb(kPage + "<dwt num=\"2\" dwb=\"1,2,3,4,50;5,6,7,8,60\"/>")},
        {"16 pages", mb(tooMany)},
        {"mark image longer than its buffer",
         mb(kPage + "<mli width=\"10\" height=\"2\" img=\"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGw==\"/>")},
        {"mark image of no size", mb(kPage + "<mli img=\"AAAA\"/>")},
        {"negative mark size", mb(kPage + "<mli width=\"-5\" height=\"3\"/>")},
        {"huge mark size", mb(kPage + "<mli width=\"2000000\" height=\"2000000\"/>")},
        {"mark before the first page", mb("<mli/>" + kPage)},
        {"group before the first page", mb(omr() + kPage)},
        {"strip before the first page", mb("<dwt num=\"1\" dwb=\"1,2,3,4,5;\"/>" + kPage)},
        {"group without densityS",
         mb(kPage + "<omr inum=\"1\" onum=\"1\" omrmap=\"A,\" ax=\"1,5,\" ay=\"1,5,\" density=\"1,\"/>")},
        {"group cell texts too short", mb(kPage + omr("omrmap=\"A,B\""))},
        {"group negative counts", mb(kPage + omr("inum=\"-1\" onum=\"-2\""))},
        {"name over 31 bytes", mb(kPage + "<mli name=\"" + std::string(32, 'n') + "\"/>")},
        {"emsg over 255 bytes", mb(kPage + "<chk emsg=\"" + std::string(256, 'e') + "\"/>")},
        {"kmh over 15 bytes", mb(kPage, "kmh=\"0123456789ABCDEF\"")},
        {"external entity", "<!DOCTYPE mb [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + mb(kPage + "&x;")},
        {"internal entity", "<!DOCTYPE mb [<!ENTITY k \"01\">]>" + mb(kPage, "kmh=\"&k;\"")},
    };
    // The error text is the same for all cases, so the label is what tells a failing one apart.
    for (const Case& c : cases)
        EXPECT_EQ(loadError(c.xml), kTemplateParseError) << c.what;
    EXPECT_EQ(loadError(mb(tooMany.substr(0, kPage.size() * 15))), "loaded");

    try {
        loadTemplateFile("/nonexistent/sheet.mb");
        // A load that returns normally must fail the test here, because the catch block would
        // never run.
        FAIL() << "a missing file loaded";
    } catch (const std::string& e) {
        EXPECT_EQ(e, kTemplateParseError);
    }
}

TEST(TemplateXml, ChineseCodePageFileGivesUtf8Texts) {
    // "检查点" and "答题卡" in GBK.
    const std::string gbkName = "\xBC\xEC\xB2\xE9\xB5\xE3";
    // Two bytes per character, so the first two bytes used for spacechar below are one whole
    // character.
    const std::string gbkMsg = "\xB4\xF0\xCC\xE2\xBF\xA8";
    // The declaration names the encoding. Without it an XML parser takes the bytes for UTF-8, in
    // which they are not valid text.
    const std::string xml = "<?xml version=\"1.0\" encoding=\"GB2312\"?>" +
                            mb(kPage + "<chk name=\"" + gbkName + "\" emsg=\"" + gbkMsg + "\"/>" +
                               omr("spacechar=\"" + gbkMsg.substr(0, 2) + "\"", gbkMsg));
    auto path = std::filesystem::temp_directory_path() / "tessal_gbk_template.mb";
    // Binary mode writes the bytes unchanged, and the temporary stream closes at the end of this
    // statement, so the file is complete before it is loaded.
    std::ofstream(path, std::ios::binary) << xml;
    auto t = loadTemplateFile(path);
    // Removed before the checks, so a failed assertion leaves no file behind.
    std::filesystem::remove(path);
    TMbPage* page = t->page(0);
    EXPECT_EQ(page->checkPoints[0]->name, "检查点");
    EXPECT_EQ(page->checkPoints[0]->emsg, "答题卡");
    ASSERT_EQ(page->groups.size(), 1u);
    // Group names are upper-cased on loading, which must not disturb characters outside ASCII.
    EXPECT_EQ(page->groups[0]->ogname, "答题卡");
    EXPECT_EQ(page->groups[0]->spacechar, "答");
}
