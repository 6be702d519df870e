/*
 * Drives LCClient through login, template files, subject lists, room lookups and the saving of
 * examinee rows, against the seeded test database. Saving a batch or a rescan ends in tproccall,
 * where Rows reads back what was stored; the control text in CParam::ctrlstr picks out the rows of
 * one save. A stash is written with SaveTempScanData and read back with GetTempScanData. In these
 * tests 1 means success, -1 data that is missing or does not match, and -20 a failed connection or
 * save.
 */
#include "data/LCClient.h"
#include "data/CAdoConnection.h"
#include "data/CAdoRecordSet.h"
#include "tests/data/db/DbFixture.h"
#include "tests/data/db/DbRows.h"

#include <unistd.h>

namespace {

class LCClientTest : public DbFixture {
protected:
    // A control text (or room) of this test alone, so that tests running side by side never meet.
    static std::string Unique(const std::string& prefix) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // In SaveScanBatchStoresEveryRowWithTheCountsAndCategory, process 4321 and prefix "b" give
        // "b4321Save". Within one process, tests whose names share their first four letters are
        // told apart only by the prefix, so a new test may need its own.
        return prefix + std::to_string(::getpid() % 100000) + std::string(info->name()).substr(0, 4);
    }

    // Rows of a query on a separate connection, each row its columns joined by "|".
    static std::vector<std::string> Rows(const std::string& sql, const std::vector<odbc::Variant>& values,
                                         const std::vector<std::string>& columns) {
        // Another connection sees only committed rows, so an empty answer after a failed save
        // shows that the rollback took place.
        return DbRows(sql, values, columns);
    }

    // Row i gets seat i + 1 and number K followed by 1000 + i. The first two rows carry qkflag
    // "1", which leaves 28 of 30 rows with "0", the count passed to SaveScanBatch below.
    static std::vector<KS> Examinees(int count) {
        std::vector<KS> rows(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            KS& ks = rows[static_cast<std::size_t>(i)];
            ks.zwh = i + 1;
            ks.ksh = "K" + std::to_string(1000 + i);
            ks.xm = "考生" + std::to_string(i);
            ks.ab = "A";
            ks.kgstr = "AB";
            ks.qkflag = i < 2 ? "1" : "0";
            ks.kgstr1248 = "0110";
            ks.msg = "note " + std::to_string(i);
            ks.bh = 101;
        }
        return rows;
    }

    static CUser Scanner(int lb) {
        CUser user;
        user.userid = "scan01";
        user.lb = lb;
        user.km.testh = 2026;
        user.km.kmh = "01";
        return user;
    }

    // Arranges that the n-th row saved under the given control text is answered with code. It must
    // run before the save, and it opens no transaction, so the entry is already visible to the
    // connection LCClient uses.
    static void FailNthCall(const std::string& ctrl, int n, int code) {
        CAdoConnection conn;
        ASSERT_EQ(conn.ConnectOracle(CParam::dbsrc, CParam::dbuser, CParam::dbpwd), 1);
        CAdoRecordSet rs;
        rs.SetConnection(&conn);
        ASSERT_EQ(rs.OpenRecordset("insert into tprocfail (vctrlstr, fail_at, code) values (?, ?, ?)",
                                   {ctrl, n, code}),
                  1);
    }
};

// The expected content of scan01.mb: 3, 10, 17 and so on, wrapping at 256, so that i = 37 gives
// 262 - 256 = 6. The seeded file must follow the same formula, since the login test compares the
// two byte for byte.
std::vector<unsigned char> TemplateBytes() {
    std::vector<unsigned char> b(2500);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<unsigned char>((i * 7 + 3) % 256);
    return b;
}

TEST_F(LCClientTest, LoginReadsUserSubjectFilesAndFormsButKeepsNoPassword) {
    std::string error;
    CUser user;
    Km km;
    std::vector<Sosfile> files;
    OMRFormMap forms;
    ASSERT_EQ(LCClient::Login("scan01", "secret01", error, user, km, files, forms), 1) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(user.userid, "scan01");
    EXPECT_EQ(user.pwd, "");
    EXPECT_EQ(user.xm, "张三");
    EXPECT_EQ(user.lb, 1);
    EXPECT_EQ(user.km.testh, 2026);
    EXPECT_EQ(user.km.kmh, "01");
    EXPECT_EQ(km.testh, 2026);
    EXPECT_EQ(km.kmh, "01");
    EXPECT_EQ(km.mc, "语文");
    EXPECT_EQ(km.dtkface, 2);

    ASSERT_EQ(files.size(), 2u);
    // The order of the two files is left open, so the template is picked by name; if neither has
    // it, the next check fails.
    const Sosfile& mb = files[0].fn == "scan01.mb" ? files[0] : files[1];
    EXPECT_EQ(mb.fn, "scan01.mb");
    EXPECT_EQ(mb.size(), 2500u);
    EXPECT_EQ(mb.content, TemplateBytes());

    ASSERT_EQ(forms.size(), 3u);
    EXPECT_EQ(forms.count("page1"), 2u);
    // forms holds several entries under one key, and find would give just one of them. The map by
    // fieldname makes the check independent of their order.
    auto [from, to] = forms.equal_range("page1");
    std::map<std::string, OMRForm> byField;
    for (auto it = from; it != to; ++it)
        byField[it->second.fieldname] = it->second;
    const OMRForm& f = byField.at("ksh");
    EXPECT_EQ(f.testh, 2026);
    EXPECT_EQ(f.kmh, "01");
    EXPECT_EQ(std::vector<int>({f.x0, f.y0, f.x1, f.y1, f.ty, f.exclude, f.readorder, f.markshape, f.marktype,
                                f.markhold, f.unmarkhold, f.confidence, f.rc, f.cc, f.image_x, f.image_y,
                                f.image_width, f.image_height}),
              std::vector<int>({10, 20, 110, 220, 1, 5, 1, 2, 3, 60, 30, 90, 10, 8, 1, 2, 300, 400}));
    EXPECT_EQ(f.unmarkvalue, "-");
    EXPECT_EQ(f.valuestr, "0123456789");
    EXPECT_EQ(forms.find("page2")->second.valuestr, "");
}

TEST_F(LCClientTest, LoginRefusals) {
    struct Case {
        const char* userid;
        const char* password;
        const char* text;
    } cases[] = {
        {"nobody", "pw", "用户不存在!请重新输入"},
        {"scan01", "wrong", "密码不正确,请重新输入密码!"},
        {"scan01", "secret0", "密码不正确,请重新输入密码!"}, // a prefix is no match
        {"scan01", "secret011", "密码不正确,请重新输入密码!"},
        {"scan01", "", "密码不正确,请重新输入密码!"},
        {"nokm", "pw", "科目号不存在,请确认扫描用户是否正确!\n科目号为:99"},
        {"nofile", "pw", "02 科目的模板文件为空!请与管理员联系!"},
    };
    for (const Case& c : cases) {
        std::string error;
        CUser user;
        user.xm = "untouched";
        Km km;
        std::vector<Sosfile> files;
        OMRFormMap forms;
        EXPECT_EQ(LCClient::Login(c.userid, c.password, error, user, km, files, forms), -1) << c.userid;
        EXPECT_EQ(error, c.text) << c.userid << " " << c.password;
        EXPECT_TRUE(forms.empty());
        // Rows with password "pw", other than "nobody", get past the password check and fail
        // later, on the subject or its files, when the user record may already be filled. For an
        // unknown user or a wrong password it must stay as it was.
        if (std::string(c.userid) == "nobody" || std::string(c.password) != "pw") {
            EXPECT_EQ(user.xm, "untouched");
        }
        EXPECT_EQ(user.pwd, "");
    }
}

TEST_F(LCClientTest, QuotesInUserIdAndSubjectCodeMatchLiterally) {
    std::string error;
    CUser user;
    Km km;
    std::vector<Sosfile> files;
    OMRFormMap forms;
    ASSERT_EQ(LCClient::Login("o'brien", "pw'x", error, user, km, files, forms), 1) << error;
    EXPECT_EQ(km.kmh, "q'");
    EXPECT_EQ(km.mc, "引号科");
    ASSERT_EQ(files.size(), 1u);
    // Zero bytes at the start and in the middle must not cut the content short.
    EXPECT_EQ(files[0].content, (std::vector<unsigned char>{0, 255, 0, 255}));
    EXPECT_EQ(forms.size(), 1u);

    std::vector<Sosfile> none;
    // Pasted between quotes, this id would read 'o' or '1'='1', a condition true for every user.
    // Matched literally it names nobody, so the answer is an unknown user and not a wrong
    // password.
    EXPECT_EQ(LCClient::Login("o' or '1'='1", "x", error, user, km, none, forms), -1);
    EXPECT_EQ(error, "用户不存在!请重新输入");
}

TEST_F(LCClientTest, ConnectFailureNamesNoPassword) {
    CParam::dbpwd = std::string("wrong-secret");
    std::string error;
    std::vector<Km> subjects;
    EXPECT_EQ(LCClient::GetSubjects(error, 2026, subjects), -20);
    EXPECT_EQ(error, "连接数据库失败");
    EXPECT_TRUE(subjects.empty());
    // Settings are read anew by every call.
    CParam::dbpwd = TestDatabase::Password();
    EXPECT_EQ(LCClient::GetSubjects(error, 2026, subjects), 1);
    EXPECT_EQ(subjects.size(), 3u);
}

TEST_F(LCClientTest, TemplateFilesOfAnEmptySubjectDependOnUsefdlfile) {
    std::string error;
    std::vector<Sosfile> files;
    // With 0 a subject without files is a success with an empty list; with 1, which is also the
    // fixture's setting, it is refused. The "nofile" login above meets the same text under that
    // setting.
    CParam::usefdlfile = 0;
    EXPECT_EQ(LCClient::GetTemplateFiles(error, 2026, "02", files), 1);
    EXPECT_TRUE(files.empty());
    CParam::usefdlfile = 1;
    EXPECT_EQ(LCClient::GetTemplateFiles(error, 2026, "02", files), -1);
    EXPECT_EQ(error, "02 科目的模板文件为空!请与管理员联系!");
}

TEST_F(LCClientTest, SubjectsAndCutBlocksInTheirOrder) {
    std::string error;
    std::vector<CClips> clips;
    std::vector<Km> subjects;
    ASSERT_EQ(LCClient::GetSubjectClipBlocks(error, 2026, "01", clips, subjects), 1) << error;
    // Each block is flattened to one text: "01:13:1/2@50,60,70,80" is kmh 01, dth 13, pageno 1,
    // kno 2, then the four coordinates. Comparing the whole list checks the order as well.
    std::vector<std::string> got;
    for (const CClips& c : clips)
        got.push_back(c.kmh + ":" + c.dth + ":" + std::to_string(c.pageno) + "/" + std::to_string(c.kno) +
                      "@" + std::to_string(c.x1) + "," + std::to_string(c.y1) + "," + std::to_string(c.x2) +
                      "," + std::to_string(c.y2));
    EXPECT_EQ(got, (std::vector<std::string>{"01:13:1/1@10,20,30,40", "01:13:1/2@50,60,70,80",
                                             "01:21:2/1@5,6,7,8"}));
    ASSERT_EQ(subjects.size(), 3u);
    for (const Km& k : subjects)
        EXPECT_EQ(k.testh, 2026);
    std::vector<Km> more;
    ASSERT_EQ(LCClient::GetSubjects(error, 2027, more), 1);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(more[0].mc, "英语");
    EXPECT_EQ(more[0].dtkface, 4);
}

TEST_F(LCClientTest, RoomsAndExaminees) {
    std::string error;
    int scanned = -1;
    EXPECT_EQ(LCClient::IsRoomScanned(error, 2026, "01", "101", scanned), 1);
    EXPECT_EQ(scanned, 1);
    EXPECT_EQ(LCClient::IsRoomScanned(error, 2026, "01", "999", scanned), -1);
    EXPECT_EQ(error, "试室999 不存在!");

    std::vector<KS> room;
    ASSERT_EQ(LCClient::GetRoomExaminees(error, 2026, "01", "101", room), 1);
    std::vector<std::string> got;
    for (const KS& k : room)
        got.push_back(std::to_string(k.zwh) + ":" + k.ksh + ":" + k.xm + ":" + k.ab);
    EXPECT_EQ(got, (std::vector<std::string>{"1:20230001:甲:A", "2:20230002:乙:A", "3:20230003:丙:B"}));

    struct Case {
        const char* ksh;
        const char* zwh;
        int result;
        const char* found; // examinee number found, or the error text
    } cases[] = {
        {"", "", -1, "考生号和座位号都为空!"},    {"20230001", "3", 1, "20230003"}, // the seat wins
        {"20230002", "", 1, "20230002"},          {"", "9", -1, "考生资料 01 101 9"},
        {"K404", "", -1, "考生资料 01 101 K404"},
    };
    for (const Case& c : cases) {
        KS ks;
        // error is shared by the cases; without clearing, an old text could satisfy a refusal that
        // sets none.
        error.clear();
        EXPECT_EQ(LCClient::FindExaminee(error, 2026, "01", "101", c.ksh, c.zwh, ks), c.result)
            << c.ksh << c.zwh;
        // found holds the examinee number for a success and the error text otherwise. When nobody
        // is found, the text ends in the key that was searched: seat 9 or number K404.
        EXPECT_EQ(c.result == 1 ? ks.ksh : error, c.found);
    }
}

TEST_F(LCClientTest, SaveScanBatchStoresEveryRowWithTheCountsAndCategory) {
    struct Case {
        int lb;
        const char* update;
    } cases[] = {{1, "0"}, {2, "1"}, {3, "0"}, {4, "1"}};
    for (const Case& c : cases) {
        const std::string ctrl = Unique("b") + std::to_string(c.lb);
        CParam::ctrlstr = ctrl;
        std::string error;
        ASSERT_EQ(LCClient::SaveScanBatch(error, Scanner(c.lb), 28, "101", Examinees(30)), 1) << error;
        auto rows =
            Rows("select vopr, vmgr, vtesth, vkmh, vbh, vksh, vzwh, vqkflag, vabcard, vsmnote, vcnt, vcnt0, "
                 "vupdate, vcommit_b from tproccall where vctrlstr = ? order by seq",
                 {ctrl},
                 {"vopr", "vmgr", "vtesth", "vkmh", "vbh", "vksh", "vzwh", "vqkflag", "vabcard", "vsmnote",
                  "vcnt", "vcnt0", "vupdate", "vcommit_b"});
        ASSERT_EQ(rows.size(), 30u);
        // 28 is the count passed in and 30 the number of rows sent. The last field, vcommit_b, is
        // 0, in line with a batch that is committed or rolled back as a whole.
        EXPECT_EQ(rows[0],
                  std::string("scan01|scan01|2026|01|101|K1000|1|1|A|note 0|28|30|") + c.update + "|0");
        EXPECT_EQ(rows[29],
                  std::string("scan01|scan01|2026|01|101|K1029|30|0|A|note 29|28|30|") + c.update + "|0");
    }
}

TEST_F(LCClientTest, RefusedRowRollsBackTheWholeBatch) {
    const std::string ctrl = Unique("f");
    // Eleven rows are accepted before the twelfth gets code 3. They must vanish too, and the
    // message counts rows from 1.
    FailNthCall(ctrl, 12, 3);
    CParam::ctrlstr = ctrl;
    std::string error;
    EXPECT_EQ(LCClient::SaveScanBatch(error, Scanner(1), 28, "101", Examinees(30)), -20);
    EXPECT_EQ(error, "第12行数据保存失败!\n返回代码是:3");
    EXPECT_TRUE(Rows("select vksh from tproccall where vctrlstr = ?", {ctrl}, {"vksh"}).empty());

    // A call that fails in the database is no stored row either.
    CParam::ctrlstr = Unique("g");
    std::vector<KS> rows = Examinees(3);
    rows[1].qkflag = "x"; // not a number for the integer parameter
    EXPECT_EQ(LCClient::SaveScanBatch(error, Scanner(1), 1, "101", rows), -20);
    // rfind with position 0 tests only the beginning; what follows is left open. Index 1 is
    // reported as row 2, and row 1 had been sent before it.
    EXPECT_EQ(error.rfind("发生异常:\n第2行", 0), 0u) << error;
    EXPECT_TRUE(
        Rows("select vksh from tproccall where vctrlstr = ?", {CParam::ctrlstr.get()}, {"vksh"}).empty());
}

TEST_F(LCClientTest, RescanSendsEachRowsOwnRoom) {
    const std::string ctrl = Unique("r");
    CParam::ctrlstr = ctrl;
    std::vector<KS> rows = Examinees(3);
    // Differs from the "101" passed to SaveRescan; the stored vbh shows that the row's own bh
    // wins.
    rows[1].bh = 205;
    std::string error;
    ASSERT_EQ(LCClient::SaveRescan(error, Scanner(2), "101", rows), 1) << error;
    EXPECT_EQ(Rows("select vbh, vksh, vsmnote from tproccall where vctrlstr = ? order by seq", {ctrl},
                   {"vbh", "vksh", "vsmnote"}),
              (std::vector<std::string>{"101|K1000|note 0", "205|K1001|note 1", "101|K1002|note 2"}));

    const std::string failing = Unique("s");
    FailNthCall(failing, 1, 7);
    CParam::ctrlstr = failing;
    EXPECT_EQ(LCClient::SaveRescan(error, Scanner(2), "101", rows), -20);
    EXPECT_EQ(error, "第1行数据保存失败!\n返回代码是:7");
}

TEST_F(LCClientTest, StashReplacesTheRoomsRowsOrLeavesThemWhole) {
    // The stash is found by room, not by control text, so the room carries the process number to
    // keep parallel runs apart.
    const std::string room = "s" + std::to_string(::getpid() % 1000000);
    std::string error;
    std::vector<KS> first = Examinees(2);
    first[0].msg = "it's \"quoted\"";
    ASSERT_EQ(LCClient::SaveTempScanData(error, 2026, "01", room, first), 1) << error;
    EXPECT_EQ(error, "暂存扫描数据成功!");

    std::vector<KS> back;
    ASSERT_EQ(LCClient::GetTempScanData(error, 2026, "01", room, back), 1);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].ksh, "K1000");
    EXPECT_EQ(back[0].msg, "it's \"quoted\"");
    EXPECT_EQ(back[0].xm, "考生0");
    EXPECT_EQ(back[0].qkflag, "1");
    EXPECT_EQ(back[0].kgstr1248, "0110");
    EXPECT_EQ(back[0].bh, 101);
    EXPECT_EQ(back[1].zwh, 2);

    std::vector<KS> failing = Examinees(5);
    failing[2].ksh = std::string(40, '9'); // longer than the column: the third insert fails
    error.clear();
    EXPECT_EQ(LCClient::SaveTempScanData(error, 2026, "01", room, failing), -20);
    EXPECT_EQ(error.rfind("发生异常:\n第3行", 0), 0u) << error;
    back.clear();
    ASSERT_EQ(LCClient::GetTempScanData(error, 2026, "01", room, back), 1);
    // Neither the removal of the old rows nor the new inserts may last when one row fails; the
    // stash of the first save stays in place.
    EXPECT_EQ(back.size(), 2u);

    // An empty list is a valid stash: it removes the room's rows and adds none, which also leaves
    // nothing of this test behind.
    ASSERT_EQ(LCClient::SaveTempScanData(error, 2026, "01", room, {}), 1);
    back.clear();
    ASSERT_EQ(LCClient::GetTempScanData(error, 2026, "01", room, back), 1);
    EXPECT_TRUE(back.empty());

    // The seeded stash of another room is untouched and reads back ordered by examinee number.
    ASSERT_EQ(LCClient::GetTempScanData(error, 2026, "01", "101", back), 1);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].ksh, "20230001");
    EXPECT_EQ(back[0].msg, "");
    EXPECT_EQ(back[1].scanstatus, "已扫描");
    EXPECT_EQ(back[1].scanschedule, "2/2");
}

} // namespace
