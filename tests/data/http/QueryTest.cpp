/*
 * Runs the WSClient query calls against the server double and checks both directions: the
 * statements, values and column names that go out, and what a call makes of the rows or errors
 * that come back. Rows are set up with AnswerQuery, or a whole reply is scripted for /squery; then
 * the call runs, and its code, its outputs and the requests recorded by the double are compared.
 * Where a statement is put together from conditions, the expected text comes from the double's
 * known statements, so both sides must agree on it letter for letter.
 */
#include "tests/data/http/ServerFixture.h"
#include "tests/peers/server/KnownStatements.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace {

using Cells = std::vector<std::string>;
using peers::known::ExamineeFilter;
using peers::known::SiteCode;
namespace known = peers::known;

// This text and kShortName are compared as a whole with what the client sends, so even a changed
// space in the client's statement fails the table test below.
const std::string kSystemParams = "select fitem,fvalue from tsysparam where fsysid='qy' and fsection='bm'";
const std::string kScanners = "select scanerid, xh, mc, cj from TScaner order by scanerid";
const std::string kShortName = "select jc from ttest where testh=?";

} // namespace

using RemoteQuery = ServerTest;

TEST_F(RemoteQuery, RequestLayoutAndSetsInRequestOrder) {
    // Only two of the three statements get rows. The double knows kSystemParams but has nothing to
    // give for it, so the query still succeeds and its set comes back empty.
    server->AnswerQuery(kShortName, peers::QueryRows{{"期末"}});
    server->AnswerQuery(kScanners, peers::QueryRows{{"1", "a", "b", "c"}, {"2", "d", "e", "f"}});
    std::vector<QueryParam> statements = {QueryParam(kShortName, {"7"}, {"jc"}),
                                          QueryParam(kScanners, {}, {"scanerid", "xh", "mc", "cj"}),
                                          QueryParam(kSystemParams, {}, {"fitem", "fvalue"})};
    // One set is there before the call, so the three new ones must land at indexes 1 to 3 and make
    // four in all. A call that cleared the vector first would leave three.
    WSClient::QuerySets sets = {{"earlier"}};
    ASSERT_EQ(WSClient::Query(error, statements, sets), 1) << error;
    ASSERT_EQ(sets.size(), 4u) << "sets are appended";
    EXPECT_EQ(sets[1], Cells{"期末"});
    // Row borders are not kept in a set: two rows of four cells arrive as eight cells in a line.
    // The reader has to split them again by the number of columns it asked for.
    EXPECT_EQ(sets[2], (Cells{"1", "a", "b", "c", "2", "d", "e", "f"}));
    EXPECT_TRUE(sets[3].empty());

    // Statement count, then per statement its text, values and names, each list with its count.
    HttpBytes expected;
    // Fields are written with the same CHttpUtils functions for the whole body, so this comparison
    // is about the order of the fields and their counts, not about how a single field is encoded.
    auto text = [&](const std::string& t) { CHttpUtils::WriteStringField(t, expected); };
    CHttpUtils::WriteIntField(3, expected);
    text(kShortName);
    CHttpUtils::WriteIntField(1, expected);
    text("7");
    CHttpUtils::WriteIntField(1, expected);
    text("jc");
    text(kScanners);
    // A list without entries still sends its count. Without this 0 the reader would take the 4
    // that follows as the number of values and read column names as values.
    CHttpUtils::WriteIntField(0, expected);
    CHttpUtils::WriteIntField(4, expected);
    for (const char* n : {"scanerid", "xh", "mc", "cj"})
        text(n);
    text(kSystemParams);
    CHttpUtils::WriteIntField(0, expected);
    CHttpUtils::WriteIntField(2, expected);
    text("fitem");
    text("fvalue");
    EXPECT_EQ(server->Requests("/squery").at(0).body, expected);
}

// Uses GetScanners as the sample caller for replies that must not reach the outputs. It asks for
// one set of four columns, and that is what makes some of these otherwise readable replies wrong.
TEST_F(RemoteQuery, MalformedAndRefusedRepliesLeaveOutputsAlone) {
    struct Case {
        const char* name;
        peers::Reply reply;
        int code;
        const char* text;
    };
    // A refusal keeps the server's own code and text, while a reply the client itself rejects
    // becomes -12. Two texts tell the reasons apart: one for a readable reply of the wrong shape,
    // such as no set, two sets or a row of three cells where four were asked for, and one for a
    // reply that ends before its counts are met. The case of 100000 by 100000 announces
    // 10,000,000,000 cells, a product that no longer fits in 32 bits. A negative count is reported
    // as an incomplete reply too.
    const Case cases[] = {
        {"server error", peers::MakeFailure(-3, "查询出错"), -3, "查询出错"},
        {"no set", peers::Reply().Int(1).Text("").Int(0), -12, "返回数据不正确!"},
        {"two sets", peers::MakeQueryReply({{{"a", "b"}}, {}}), -12, "返回数据不正确!"},
        {"short row", peers::Reply().Int(1).Text("").Int(1).Int(1).Int(3).Text("a").Text("b").Text("c"), -12,
         "返回数据不正确!"},
        {"cut in a cell", peers::MakeQueryReply({{{"abc", "def"}}}).Cut(2), -12, "服务器返回的数据不完整"},
        {"more cells than the reply holds", peers::Reply().Int(1).Text("").Int(1).Int(100000).Int(100000),
         -12, "服务器返回的数据不完整"},
        {"negative count", peers::Reply().Int(1).Text("").Int(-1), -12, "服务器返回的数据不完整"},
    };
    for (const auto& c : cases) {
        server->Script("/squery", c.reply);
        // Starts with one scanner so that both a cleared and an extended list would show in the
        // size check.
        std::vector<CScaner> scanners(1);
        EXPECT_EQ(WSClient::GetScanners(error, scanners), c.code) << c.name;
        EXPECT_EQ(error, c.text) << c.name;
        EXPECT_EQ(scanners.size(), 1u) << c.name;
    }
}

// Sends each typed query once and looks at the request only. No rows are set up here, so what the
// calls write to their outputs is not checked.
TEST_F(RemoteQuery, TypedQueriesSendTheirStatementsAndValues) {
    struct Case {
        const char* name;
        std::function<int(std::string&)> call;
        std::vector<std::string> sql; // whole texts, or for fixed statements a telling part
        // Runs in step with sql, one list for each statement the call sends. A case written as
        // {{}} therefore means one statement without values, not no statement.
        std::vector<Cells> values;
    };
    // The list cases show when the room joins the statement: "5" adds a condition and the value 5,
    // while "" and "0" add neither and leave just 9 and 01. The name search puts a percent sign on
    // both sides, so O'Ne% goes out as %O'Ne%%. It travels as a value, which is why the quote
    // needs no escaping.
    std::vector<KS> ks;
    // The site code picks the condition in the GetSites cases. 4400 and 100, multiples of a
    // hundred, use the Hundred form; 4401 and 5 use the Exact form; 00 and x1 add no condition and
    // send no code. The list after it gives one value for each entry, with blanks trimmed and
    // empty entries dropped: " 3 ,,5" becomes 3 and 5.
    std::vector<Kc> kc;
    std::vector<SS> ss;
    std::vector<CClips> clips;
    std::vector<Km> km;
    std::vector<TT> tt;
    std::vector<CScanLog> logs;
    // For the checked examinees -1 means any flag and sends no third value, while 0 is a real flag
    // and is sent. Treating 0 as unset would turn the second case into the first.
    std::vector<COmrCheckEntity> checks;
    std::vector<WSClient::RoomCount> counts;
    std::vector<std::string> names;
    // GetTempScanData fills this map together with the rows and logs, and sends three statements
    // for it, each with the same values 9, 01 and 5.
    WSClient::ResultMap results;
    // In the FindExaminee cases the seat 12 takes the place of the ticket K1: with both given, the
    // values are 9, 01, 5, 12 and 3. K1 is sent when the seat is empty, and then the empty room
    // and the final 0 add nothing.
    KS one;
    SS room;
    Kc site;
    int a = 0, b = 0, c = 0, port = 0;
    std::string s1, s2, s3, s4;
    // The lambdas hold references to the variables above, so those must be declared first and
    // outlive the table.
    const std::vector<Case> cases = {
        {"list: site, room 0",
         [&](auto& e) {
             return WSClient::GetExamineeList(e, 9, "01", 12, "0", WSClient::ExamineeFilter::None, "", ks);
         },
         {known::ExamineeList(true, false, ExamineeFilter::None)},
         {{"9", "01", "12"}}},
        {"list: room 5",
         [&](auto& e) { return WSClient::GetRoomExaminees(e, 9, "01", "5", ks); },
         {known::ExamineeList(false, true, ExamineeFilter::None)},
         {{"9", "01", "5"}}},
        {"list: no room",
         [&](auto& e) { return WSClient::GetRoomExaminees(e, 9, "01", "", ks); },
         {known::ExamineeList(false, false, ExamineeFilter::None)},
         {{"9", "01"}}},
        {"list: scanned",
         [&](auto& e) { return WSClient::GetScannedExaminees(e, 9, "01", "5", ks); },
         {known::ExamineeList(false, true, ExamineeFilter::Scanned)},
         {{"9", "01", "5"}}},
        {"list: unscanned",
         [&](auto& e) { return WSClient::GetUnscannedExaminees(e, 9, "01", "0", ks); },
         {known::ExamineeList(false, false, ExamineeFilter::Unscanned)},
         {{"9", "01"}}},
        {"list: absent",
         [&](auto& e) { return WSClient::GetAbsentScannedExaminees(e, 9, "01", "5", ks); },
         {known::ExamineeList(false, true, ExamineeFilter::AbsentScanned)},
         {{"9", "01", "5"}}},
        {"list: absent of a site, scanned or not",
         [&](auto& e) {
             // Unlike the two scan-state filters, this one goes together with a site. The site
             // number 1001 is sent and the room "0" again adds no value.
             return WSClient::GetExamineeList(e, 9, "01", 1001, "0", WSClient::ExamineeFilter::Absent, "",
                                              ks);
         },
         {known::ExamineeList(true, false, ExamineeFilter::Absent)},
         {{"9", "01", "1001"}}},
        {"list: name",
         [&](auto& e) { return WSClient::GetRoomExamineesBy(e, 9, "01", "O'Ne%", ks); },
         {known::ExamineeList(false, false, ExamineeFilter::NameLike)},
         {{"9", "01", "%O'Ne%%"}}},
        {"find: all conditions",
         [&](auto& e) { return WSClient::FindExaminee(e, 9, "01", "5", "K1", "12", one, 3); },
         {known::FindExaminee(true, true, true)},
         {{"9", "01", "5", "12", "3"}}},
        {"find: ticket only",
         [&](auto& e) { return WSClient::FindExaminee(e, 9, "01", "", "K1", "", one, 0); },
         {known::FindExaminee(false, false, false)},
         {{"9", "01", "K1"}}},
        {"sites: hundred, list",
         [&](auto& e) { return WSClient::GetSites(e, 9, "01", "4400", "3,5", kc); },
         {known::Sites(SiteCode::Hundred, 2)},
         {{"9", "01", "4400", "3", "5"}}},
        {"sites: 100",
         [&](auto& e) { return WSClient::GetSites(e, 9, "01", "100", "", kc); },
         {known::Sites(SiteCode::Hundred, 0)},
         {{"9", "01", "100"}}},
        {"sites: exact",
         [&](auto& e) { return WSClient::GetSites(e, 9, "01", "4401", "7", kc); },
         {known::Sites(SiteCode::Exact, 1)},
         {{"9", "01", "4401", "7"}}},
        {"sites: 5",
         [&](auto& e) { return WSClient::GetSites(e, 9, "01", "5", "", kc); },
         {known::Sites(SiteCode::Exact, 0)},
         {{"9", "01", "5"}}},
        {"sites: 00",
         [&](auto& e) { return WSClient::GetSites(e, 9, "01", "00", "", kc); },
         {known::Sites(SiteCode::None, 0)},
         {{"9", "01"}}},
        {"sites: not a number",
         [&](auto& e) { return WSClient::GetSites(e, 9, "01", "x1", " 3 ,,5", kc); },
         {known::Sites(SiteCode::None, 2)},
         {{"9", "01", "3", "5"}}},
        {"checked: any flag",
         [&](auto& e) { return WSClient::GetCheckedExaminees(e, 9, "01", -1, checks); },
         {known::CheckedExaminees(false)},
         {{"9", "01"}}},
        {"checked: flag 0",
         [&](auto& e) { return WSClient::GetCheckedExaminees(e, 9, "01", 0, checks); },
         {known::CheckedExaminees(true)},
         {{"9", "01", "0"}}},
        {"rooms: scanned",
         [&](auto& e) { return WSClient::GetUserRooms(e, "u1", 9, "01", ss, "scaned"); },
         {known::UserRooms(true)},
         {{"u1", "9", "01"}}},
        {"rooms: all",
         [&](auto& e) { return WSClient::GetUserRooms(e, "u1", 9, "01", ss, ""); },
         {known::UserRooms(false)},
         {{"u1", "9", "01"}}},
        {"clips",
         [&](auto& e) { return WSClient::GetClipBlocks(e, 9, "01", clips); },
         {"k.fntype from tkmzgcqk"},
         {{"9", "01"}}},
        {"scanners",
         [&](auto& e) {
             std::vector<CScaner> v;
             return WSClient::GetScanners(e, v);
         },
         {"from TScaner order by scanerid"},
         {{}}},
        {"subjects",
         [&](auto& e) { return WSClient::GetSubjects(e, 9, km); },
         {"from tkm where testh=?"},
         {{"9"}}},
        {"error types",
         [&](auto& e) { return WSClient::GetErrorTypeNames(e, names); },
         {"from tsmsbcwty"},
         {{}}},
        {"subjects and clips",
         [&](auto& e) { return WSClient::GetSubjectClipBlocks(e, 9, "01", clips, km); },
         {"testh=? order by kmh", "to_number(k.pageno)"},
         {{"9"}, {"9", "01"}}},
        {"room scanned",
         [&](auto& e) { return WSClient::IsRoomScanned(e, "u1", 9, "01", "5", a, b); },
         {"from VScanRange"},
         {{"u1", "9", "01", "5"}}},
        {"stashed rooms",
         [&](auto& e) { return WSClient::GetTempScanRooms(e, "u1", 9, "01", ss); },
         {"from ttmpscanss"},
         {{"u1", "9", "01"}}},
        {"stashed data",
         [&](auto& e) { return WSClient::GetTempScanData(e, 9, "01", "5", ks, logs, results); },
         {"from TTmpScanData", "from TTMPSCANABNORMITYLOG", "from TTmpScanOmrData"},
         {{"9", "01", "5"}, {"9", "01", "5"}, {"9", "01", "5"}}},
        {"result strings",
         [&](auto& e) { return WSClient::GetScanOmrStrings(e, 9, "01", 5, results); },
         {"k.ssh=?"},
         {{"9", "01", "5"}}},
        {"result string",
         [&](auto& e) { return WSClient::GetScanOmrString(e, 9, "01", "K1", s1); },
         {"s.omrstr from TScanOmrData"},
         {{"9", "01", "K1"}}},
        {"room of examinee",
         [&](auto& e) { return WSClient::GetRoomOfExaminee(e, 9, "01", "K1", room); },
         {"c.zkzh=?"},
         {{"9", "01", "K1"}}},
        {"room",
         [&](auto& e) { return WSClient::GetRoom(e, 9, "01", 5, room); },
         {"from tsssm m, txx x"},
         {{"9", "01", "5"}}},
        {"site of examinee",
         [&](auto& e) { return WSClient::GetSiteOfExaminee(e, 9, "01", "K1", site); },
         {"tkscj c"},
         {{"9", "01", "K1"}}},
        {"site of seat",
         [&](auto& e) { return WSClient::GetSiteOfSeat(e, 9, "01", 5, 12, site); },
         {"s.zwh=?"},
         {{"9", "01", "5", "12"}}},
        {"scan counts",
         [&](auto& e) { return WSClient::GetScanCounts(e, 9, "01", 3, a, b, counts); },
         {"count(1) as ksnum, sum", "group by s.ssh"},
         {{"9", "01", "3"}, {"9", "01", "3"}}},
        {"roster",
         [&](auto& e) { return WSClient::GetClassRoster(e, 1, 2, 3, 4, ks); },
         {"from tks k,tksbj b"},
         {{"1", "2", "3", "4"}}},
        {"homework sets",
         [&](auto& e) { return WSClient::GetHomeworkSets(e, 1, 2, 3, 4, "01", tt); },
         {"from zy_zytt"},
         {{"1", "2", "3", "4", "01"}}},
        {"system params",
         [&](auto& e) { return WSClient::GetSystemParams(e, a, s1, s2, port, s3, b, s4); },
         {kSystemParams},
         {{}}},
        {"room status",
         [&](auto& e) { return WSClient::GetRoomStatus(e, 9, "01", 5, a, b, c); },
         {"nvl(b.lockflag,0)"},
         {{"9", "01", "5"}}},
        {"site results",
         [&](auto& e) { return WSClient::GetSiteExamineeOmr(e, 9, "01", 3, ks); },
         {"left join tomrks"},
         {{"9", "01", "3"}}},
        {"exam short name",
         [&](auto& e) { return WSClient::GetExamShortName(e, 9, s1); },
         {kShortName},
         {{"9"}}},
    };
    for (const auto& c : cases) {
        // Statements() is compared by count and position below, so what the previous case sent has
        // to be gone first.
        server->ClearRequests();
        int rc = c.call(error);
        // The double answers unknown statement texts with -9.
        EXPECT_TRUE(rc == 1 || rc == -1) << c.name << ": " << rc << " " << error;
        auto sent = server->Statements();
        // Stops the test on a mismatch, because the loop indexes sql and values by the position of
        // the sent statement. It also catches a call that sends one statement too many.
        ASSERT_EQ(sent.size(), c.sql.size()) << c.name;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            // Tests whether the text starts with select, as rfind may only match at position 0
            // here. Such a text is compared as a whole; anything else, for example "from
            // ttmpscanss", only has to occur somewhere in the statement.
            if (c.sql[i].rfind("select", 0) == 0)
                EXPECT_EQ(sent[i].sql, c.sql[i]) << c.name;
            else
                EXPECT_NE(sent[i].sql.find(c.sql[i]), std::string::npos) << c.name << ": " << sent[i].sql;
            EXPECT_EQ(sent[i].values, c.values[i]) << c.name;
            // Ties placeholders to values, which the comparison by part would miss. A statement
            // with "testh=?" as its one placeholder must come with exactly one value, such as 9.
            EXPECT_EQ(std::count(sent[i].sql.begin(), sent[i].sql.end(), '?'),
                      static_cast<std::ptrdiff_t>(sent[i].values.size()))
                << c.name;
        }
    }
}

// A seat the seat field cannot hold refuses the roster, naming the student, rather than show the
// student under 2147483647; the largest seat that fits, and a seat without digits, stay as they read.
TEST_F(RemoteQuery, RosterSeatOutsideAnIntIsRefused) {
    const auto& all = peers::FixedStatements();
    // Finds the complete roster text by a part of it, because AnswerQuery is given a whole
    // statement to attach the rows to.
    const std::string roster = *std::find_if(all.begin(), all.end(), [](const std::string& sql) {
        return sql.find("from tks k,tksbj b") != std::string::npos;
    });
    // The first row holds the largest 32-bit int and the second an empty seat, which reads as 0
    // and is no error.
    server->AnswerQuery(roster, peers::QueryRows{{"2147483647", "S1", "甲"}, {"", "S2", "乙"}});
    std::vector<KS> students;
    ASSERT_EQ(WSClient::GetClassRoster(error, 1, 2, 3, 4, students), 1) << error;
    ASSERT_EQ(students.size(), 2u);
    EXPECT_EQ(students[0].zwh, 2147483647);
    EXPECT_EQ(students[1].zwh, 0);
    // One above the largest int, a number far beyond it, one below the smallest, and one with a
    // leading blank and plus sign. The last shows that the range check also applies to spellings a
    // number parser skips over.
    for (const char* seat : {"2147483648", "99999999999", "-2147483649", " +3000000000"}) {
        // The bad seat sits in the second row, after a good one, so the message must name S2 and
        // the row already read must not reach the caller.
        server->AnswerQuery(roster, peers::QueryRows{{"1", "S1", "甲"}, {seat, "S2", "乙"}});
        students.assign(1, KS());
        EXPECT_EQ(WSClient::GetClassRoster(error, 1, 2, 3, 4, students), -12) << seat;
        // The seat appears in the message exactly as it was received, including the blank and the
        // plus sign of the last case.
        EXPECT_EQ(error, fmt::format("学生S2的座位号{}超出范围", seat)) << seat;
        EXPECT_EQ(students.size(), 1u) << seat;
    }
}
