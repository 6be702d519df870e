/*
 * Tests the scan setup screen, first through the plain functions behind it and then through the
 * opened view. The function tests pin how stored numbers become combo texts and back, how the
 * password line is cut from a configuration text, and which subjects and scanners a user may pick.
 * The view tests script server replies and expected message boxes first, then press buttons by
 * control id and compare the controls, the static CParam settings, scan.ini and the recorded
 * requests. CParam holds the values the view shows and saves, so tests that need particular
 * settings assign them before the screen opens.
 */
#include "ScanScreenFixture.h"

#include "app/SubjectScannerLists.h"
#include "scan_room/CScanSetupView.h"
#include "scan_room/ScanSetupRules.h"
#include "tests/app/ReadOnlyFolder.h"
#include "tests/peers/server/ServletReplies.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace ScanSetupRules;

TEST(ScanSetupRules, ComboConversionsBothWays) {
    struct Case {
        int value;
        std::string sides, colour, filter;
        int yesNo;
    };
    // The rows for 3 and -1 pin the fallbacks: a colour outside 0 to 2 reads as grey, while a
    // filter outside 0 to 2 reads as none. For sides only 0 is single-sided. The yes/no index runs
    // opposite to the value, so 0 selects index 1 and anything else index 0.
    const Case cases[] = {
        {0, "单面", "黑白", "红", 1}, {1, "双面", "灰度", "绿", 0},  {2, "双面", "彩色", "蓝", 0},
        {3, "双面", "灰度", "无", 0}, {-1, "双面", "灰度", "无", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SidesText(c.value), c.sides);
        EXPECT_EQ(ColourText(c.value), c.colour);
        EXPECT_EQ(FilterText(c.value), c.filter);
        EXPECT_EQ(YesNoIndex(c.value), c.yesNo);
    }
    // Saving: what each shown text or index stores.
    EXPECT_EQ(SidesValue("双面"), 1);
    EXPECT_EQ(SidesValue("单面"), 0);
    EXPECT_EQ(ColourValue("黑白"), 0);
    EXPECT_EQ(ColourValue("灰度"), 1);
    EXPECT_EQ(ColourValue("彩色"), 2);
    EXPECT_EQ(FilterValue("红"), 0);
    EXPECT_EQ(FilterValue("蓝"), 2);
    EXPECT_EQ(FilterValue("无"), 3);
    // An empty text stores the same 3 as the explicit "none" entry, so a blank combo cannot turn
    // into the red filter, which is 0.
    EXPECT_EQ(FilterValue(""), 3);
    EXPECT_EQ(YesNoValue(0), 1);
    EXPECT_EQ(YesNoValue(1), 0);
    EXPECT_EQ(YesNoValue(-1), 0);
    // The combo index is the stored value plus one: -1 sits at index 0, and index 2 stores 1.
    EXPECT_EQ(SingleErrorCopeIndex(-1), 0);
    EXPECT_EQ(SingleErrorCopeValue(2), 1);
    EXPECT_EQ(SubjectCode("03.数学"), "03");
    // The code ends at the first dot, so "03.a.b" gives "03" and dots inside a subject name do no
    // harm. A text without a dot is the code itself.
    EXPECT_EQ(SubjectCode("03.a.b"), "03");
    EXPECT_EQ(SubjectCode("03"), "03");
}

// The password line goes together with its line end, and only inside the DB section. Section and
// key match regardless of letter case and surrounding spaces, while the remaining lines keep their
// bytes, CRLF included.
TEST(ScanSetupRules, UploadedConfigurationLeavesOnlyTheDatabasePasswordOut) {
    struct Case {
        const char* name;
        std::string in, out;
    };
    const Case cases[] = {
        {"plain", "[CONTROL]\nPICDIR=/p\n[DB]\ndbsrc=qy\ndbpwd=secret\ndbuser=scan\n",
         "[CONTROL]\nPICDIR=/p\n[DB]\ndbsrc=qy\ndbuser=scan\n"},
        {"CRLF, spaces and letter case", "[ db ]\r\n DBPWD = secret\r\ndbuser=scan\r\n",
         "[ db ]\r\ndbuser=scan\r\n"},
        {"last line without its end", "[DB]\ndbuser=a\ndbpwd=secret", "[DB]\ndbuser=a\n"},
        {"same key in another section stays", "[SERVER]\ndbpwd=x\n[DB]\ndbpwd=y\n[SCAN]\nTYPE=.tif\n",
         "[SERVER]\ndbpwd=x\n[DB]\n[SCAN]\nTYPE=.tif\n"},
        {"no DB section", "[SCAN]\nTYPE=.jpg\n", "[SCAN]\nTYPE=.jpg\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithoutDbPassword(c.in), c.out) << c.name;
}

// Category 10 gets the full lists with the user's own entry preselected: subject "02" and scanner
// "SC02" are both second, hence index 1. With category 3 each list shrinks to that one entry, so
// the selection becomes 0. The scanner is found by its id in mbname but shown by its mc.
TEST(SubjectScannerLists, Category10SeesEverythingOthersTheirOwn) {
    std::vector<Km> subjects(3);
    subjects[0].kmh = "01", subjects[0].mc = "语文";
    subjects[1].kmh = "02", subjects[1].mc = "数学";
    subjects[2].kmh = "03", subjects[2].mc = "英语";
    std::vector<CScaner> scanners(2);
    scanners[0].scanerid = "SC01", scanners[0].mc = "一号机";
    scanners[1].scanerid = "SC02", scanners[1].mc = "二号机";
    CUser user;
    user.km.kmh = "02";
    user.km.mc = "数学";
    user.mbname = "SC02";
    user.lb = 10;
    ComboEntries s = SubjectEntries(user, subjects);
    EXPECT_EQ(s.items, (std::vector<std::string>{"01.语文", "02.数学", "03.英语"}));
    EXPECT_EQ(s.selected, 1);
    ComboEntries c = ScannerEntries(user, scanners);
    EXPECT_EQ(c.items, (std::vector<std::string>{"一号机", "二号机"}));
    EXPECT_EQ(c.selected, 1);
    user.lb = 3;
    s = SubjectEntries(user, subjects);
    EXPECT_EQ(s.items, (std::vector<std::string>{"02.数学"}));
    EXPECT_EQ(s.selected, 0);
    c = ScannerEntries(user, scanners);
    EXPECT_EQ(c.items, (std::vector<std::string>{"二号机"}));
    EXPECT_EQ(c.selected, 0);
}

class ScanSetupViewTest : public ScanScreenTest {
protected:
    // Both answers must be registered before Open, because the view queries its subject and
    // scanner lists while it opens.
    CScanSetupView* OpenSetup() {
        server->AnswerQuery("select kmh, mc, dtkface from tkm where testh=?",
                            {{"01", "语文", "2"}, {"03", "数学", "2"}});
        server->AnswerQuery("select scanerid, xh, mc, cj from TScaner order by scanerid",
                            {{"SC01", "1", "一号机", "某厂"}});
        return Open<CScanSetupView>(Screen::ScanSetup, kCmdScanSetup);
    }
};

TEST_F(ScanSetupViewTest, ShowsConvertsAndSavesTheSettings) {
    // Several of these values lie outside what the combos offer, to show that the screen still
    // finds an entry for them: debugtype 2 shows as yes and filter 7 as none.
    CParam::singleErrorCope = -1;
    CParam::debugtype = 2;
    CParam::SCANTYPE = 1;
    CParam::sfiltercolor = 7;
    CParam::SIZEX = 150;
    CParam::SIZEY = 150;
    CScanSetupView* view = OpenSetup();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlgItemText(1333), "模板设置");
    EXPECT_EQ(view->GetDlgItemText(1107), "是");
    EXPECT_EQ(view->GetDlgItemText(1008), "双面");
    EXPECT_EQ(view->GetDlgItemText(1094), "无");
    EXPECT_EQ(view->GetDlgItemText(1036), ".tif");
    EXPECT_EQ(view->GetDlgItemText(1012), "03.数学");
    EXPECT_EQ(view->GetDlgItemText(1222), "一号机");
    EXPECT_EQ(view->GetDlgItemText(1015), home.file("pic"));
    Shoot(*view, "scan-setup-104");

    view->GetDlgItem(1333).SetCurSel(2); // "取最大值"
    view->SetDlgItemText(1291, "200");
    view->GetDlgItem(1008).SetCurSel(0);
    driver.ExpectMessageBox(ui::IDOK, "保存成功");
    view->PressButton(1024);
    EXPECT_EQ(CParam::singleErrorCope.get(), 1);
    // Saving writes back what the combos show, so untouched settings are normalised too: debugtype
    // goes from 2 to 1 and the filter from 7 to 3.
    EXPECT_EQ(CParam::debugtype.get(), 1);
    // The single resolution field 1291 feeds both SIZEX and SIZEY.
    EXPECT_EQ(CParam::SIZEX.get(), 200.0f);
    EXPECT_EQ(CParam::SIZEY.get(), 200.0f);
    EXPECT_EQ(CParam::SCANTYPE.get(), 0);
    EXPECT_EQ(CParam::sfiltercolor.get(), 3);
    const std::string ini = ReadBytes(home.file("scan.ini"));
    EXPECT_NE(ini.find("singleErrorCope=1"), std::string::npos);
    EXPECT_NE(ini.find("debugtype=1"), std::string::npos);
    // 1022 showed the old resolution; the saved one also shows after a reset.
    EXPECT_EQ(view->GetDlgItemText(1022), "150");
    // These edits are never saved. Button 1025 must discard them and reload the controls from the
    // settings stored above.
    view->GetDlgItem(1333).SetCurSel(4);
    view->SetDlgItemText(1484, "3:1,B");
    view->PressButton(1025);
    EXPECT_EQ(view->GetDlgItemText(1333), "取最大值");
    EXPECT_EQ(view->GetDlgItemText(1484), "");
    EXPECT_EQ(view->GetDlgItemText(1022), "200");
}

// A refused subject call does not keep the scanners from a category-10 user: both lists are
// asked for, and every failure is shown in turn.
TEST_F(ScanSetupViewTest, ScannersComeAfterARefusedSubjectCall) {
    user.lb = 10;
    server->Script("/squery", [](const peers::Request& r) {
        const auto statements = peers::ParseQueryRequest(r.body);
        if (statements.at(0).sql.find("tkm") != std::string::npos)
            return peers::MakeFailure(-5, "科目表不可用");
        if (statements.at(0).sql.find("TScaner") != std::string::npos)
            return peers::MakeQueryReply(
                {{{"SC01", "1", "一号机", "某厂"}, {"SC02", "2", "二号机", "某厂"}}});
        // Other statements get one empty row set each, so that the reply matches the number of
        // statements asked.
        return peers::MakeQueryReply(std::vector<peers::QueryRows>(statements.size()));
    });
    driver.ExpectMessageBox(ui::IDOK, "返回代码:-5\n错误信息:科目表不可用");
    CScanSetupView* view = Open<CScanSetupView>(Screen::ScanSetup, kCmdScanSetup);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDlgItem(1222).GetCount(), 2);
    EXPECT_EQ(view->GetDlgItemText(1222), "一号机");

    server->Script("/squery", peers::MakeFailure(-12, "无法连接数据库"));
    std::vector<Km> subjects;
    std::vector<CScaner> scanners;
    // Both calls fail here, and the result carries one text per failed call, even when the texts
    // are equal.
    EXPECT_EQ(LoadSubjectsAndScanners(user, subjects, scanners),
              (std::vector<std::string>{"返回代码:-12\n错误信息:无法连接数据库",
                                        "返回代码:-12\n错误信息:无法连接数据库"}));
}

TEST_F(ScanSetupViewTest, VisibleTextsFit) {
    CScanSetupView* view = OpenSetup();
    ASSERT_NE(view, nullptr);
    ExpectTextsFit(view->Widget());
}

TEST_F(ScanSetupViewTest, BadValuesStoreNothing) {
    CScanSetupView* view = OpenSetup();
    ASSERT_NE(view, nullptr);
    struct Case {
        int id;
        const char* text;
        const char* message;
    };
    // 256 and 361 lie just one step beyond their limits, and the third text is no number in digits
    // at all.
    const Case cases[] = {{1065, "256", "0 和 255"}, {1216, "361", "-360"}, {1328, "八十", "整数"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The reset clears the bad text of the previous case, so each round has exactly one
        // invalid field. It has to come before the edits, which it would otherwise undo.
        view->PressButton(1025);
        view->GetDlgItem(1008).SetCurSel(0); // "单面" against the setting's two-sided 1
        view->SetDlgItemText(c.id, c.text);
        driver.ExpectMessageBox(ui::IDOK, c.message);
        view->PressButton(1024);
        // The valid change to single-sided must not get through either: the fields are checked
        // before the first setting is stored.
        EXPECT_EQ(CParam::SCANTYPE.get(), 1);
        EXPECT_FALSE(fs::exists(home.file("scan.ini")));
    }
}

TEST_F(ScanSetupViewTest, AFailedWriteIsNoSuccess) {
    CScanSetupView* view = OpenSetup();
    ASSERT_NE(view, nullptr);
    view->SetDlgItemText(1484, "3:1,B");
    ASSERT_EQ(chmod(home.str().c_str(), 0555), 0);
    {
        NoPermissionOverride asUser;
        // Mode bits alone do not stop a privileged process, so the test first makes sure that the
        // folder really refuses writes. Otherwise the save could succeed and the case would prove
        // nothing.
        ASSERT_FALSE(Writable(home.str()));
        view->PressButton(1024);
    }
    // Write access has to return before the fixture's folder is used or removed again.
    chmod(home.str().c_str(), 0755);
    for (const std::string& shown : driver.TakeShownTexts())
        EXPECT_EQ(shown.find("保存成功"), std::string::npos);
    EXPECT_EQ(messages, (std::vector<std::string>{"无法保存 Ini 文件！"}));
    // The settings hold for the running program all the same.
    EXPECT_EQ(CParam::PAGEMAP.get(), "3:1,B");
}

TEST_F(ScanSetupViewTest, UploadedConfigurationHoldsNoDatabasePassword) {
    CParam::dbuser = "scanuser";
    CParam::dbpwd = "Secret-99";
    ASSERT_EQ(CParam::SaveConfig(), 1);
    // Shows that the password is in the file on disk, without which its absence from the upload
    // would mean nothing.
    ASSERT_NE(ReadBytes(home.file("scan.ini")).find("Secret-99"), std::string::npos);
    CScanSetupView* view = OpenSetup();
    ASSERT_NE(view, nullptr);
    server->Script("/supload", peers::Reply().Int(1));
    driver.ExpectMessageBox(ui::IDYES, "确实要上传配置文件吗?");
    driver.ExpectMessageBox(ui::IDOK, "上传成功!");
    view->OnUploadConfig();
    ASSERT_EQ(server->Requests("/supload").size(), 1u);
    // The fields are read in the order they were sent, each read moving on to the next, so these
    // lines cannot be reordered.
    auto in = server->Requests("/supload")[0].fields();
    EXPECT_EQ(in->Text(), "SC01");
    EXPECT_EQ(in->Int(), 2026);
    EXPECT_EQ(in->Text(), "03");
    EXPECT_EQ(in->Text(), "scan.ini");
    const HttpBytes body = in->File();
    const std::string sent(body.begin(), body.end());
    EXPECT_EQ(sent.find("Secret-99"), std::string::npos);
    EXPECT_NE(sent.find("dbuser=scanuser"), std::string::npos);

    // No ends before anything is read or sent.
    driver.ExpectMessageBox(ui::IDNO, "确实要上传配置文件吗?");
    view->OnUploadConfig();
    EXPECT_EQ(server->Requests("/supload").size(), 1u);
}

// The order under test is upload first, install second: a cancelled choice sends nothing, a
// refusal leaves no local template, and only an accepted upload creates one.
TEST_F(ScanSetupViewTest, TemplateUploadInstallsOnlyWhatTheServerTook) {
    CScanSetupView* view = OpenSetup();
    ASSERT_NE(view, nullptr);
    const std::string chosen = home.file("new.mb");
    std::ofstream(chosen) << "template bytes";
    const std::string local = CParam::MakeTemplatePath(2026, "03", "SC01");

    driver.ExpectOpenFile(std::nullopt); // cancelled
    view->PressButton(1330);
    EXPECT_TRUE(server->Requests("/supload").empty());

    server->Script("/supload", peers::MakeFailure(0, "无权上传"));
    driver.ExpectOpenFile(chosen);
    driver.ExpectMessageBox(ui::IDOK, "无权上传");
    view->PressButton(1330);
    EXPECT_FALSE(fs::exists(local));

    server->Script("/supload", peers::Reply().Int(1));
    driver.ExpectOpenFile(chosen);
    driver.ExpectMessageBox(ui::IDOK, "上传模板成功!");
    view->PressButton(1330);
    // The refused attempt went to the same path, so the last request is the one to inspect.
    auto in = server->Requests("/supload").back().fields();
    // Steps over the three leading fields to reach the file name, which is built from the scanner
    // id and not from the chosen "new.mb".
    in->Text(), in->Int(), in->Text();
    EXPECT_EQ(in->Text(), "SC01.mb");
    EXPECT_EQ(ReadBytes(local), "template bytes");
}

} // namespace
