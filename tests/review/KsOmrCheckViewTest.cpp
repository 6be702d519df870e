/*
 * Exercises the rule functions of KsOmrCheckRules on plain values, then the whole CKsOmrCheckView
 * screen against a scripted server. The fixture keeps the server's side in members such as rows,
 * batches and outcome, and its script reads them at each request, so a test can change the next
 * reply between two key presses. Tests act through buttons, combos and keys, then compare the
 * recorded requests and SQL statements with what the lists show. A message box is announced to the
 * driver before the action that raises it.
 */
#include "review/CKsOmrCheckView.h"
#include "review/KsOmrCheckRules.h"

#include "ReviewInput.h"
#include "ReviewScreenFixture.h"

#include "data/WSClient.h"
#include "tests/peers/server/KnownStatements.h"
#include "tests/peers/server/ServletScripts.h"

#include <QTest>

namespace {

using namespace KsOmrCheckRules;

// Flags are matched as whole strings, not as numbers: "09" counts as unchecked although "9" is a
// state of its own. Unknown and empty flags fall back to the unchecked text too.
TEST(KsOmrCheckRules, StateTextsFilterCodesAndCards) {
    // Only the first element spells out std::pair; the list's element type is deduced from it, and
    // the braced pairs after it convert to that type.
    for (auto [flag, text] : {std::pair{"0", "未查"},
                              {"", "未查"},
                              {"x", "未查"},
                              {"09", "未查"},
                              {"9", "检查中"},
                              {"11", "没问题"},
                              {"12", "有问题"},
                              {"19", "已修改"}})
        EXPECT_EQ(CheckStateText(flag), text) << flag;
    // The position in this array is the item index of the check filter combo. Item 0 gives -1,
    // which queryks sends as it stands, while the recheck leaves the state out of its statement
    // altogether.
    const int codes[] = {-1, 0, 9, 11, 12, 19};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(CheckFilterCode(i), codes[i]);
    // Item 0 already yields -1 as a real code, so an index outside 0 to 5 has to be told apart by
    // a result that tests false.
    EXPECT_FALSE(CheckFilterCode(6));
    EXPECT_FALSE(CheckFilterCode(-1));
    // Index and code differ here: item 1 means 1 and item 2 means 0, so sending the index itself
    // would turn the filter round.
    EXPECT_EQ(YesNoFilterCode(0), -1);
    EXPECT_EQ(YesNoFilterCode(1), 1);
    EXPECT_EQ(YesNoFilterCode(2), 0);
    // The match is exact and case-sensitive. Anything but "A", "B" and "AB" lands on index 3, the
    // blank card, which is why "b" does not become 1.
    for (auto [card, index] : {std::pair{"A", 0}, {"B", 1}, {"AB", 2}, {"", 3}, {"b", 3}})
        EXPECT_EQ(CardIndex(card), index) << card;
    // A default-constructed count must print as zeros. The space before each line break is part of
    // the expected text.
    EXPECT_EQ(StatisticsText({}),
              "考生数: 0 \n已扫数: 0 \n未查数: 0 \n正查数: 0 \n没问题: 0 \n有问题: 0 \n修改数: 0");
}

// Answers covered by the groups of the counted pages are skipped and the rest comes back
// untouched. Pages 1 and 2 cover 5 + 3 + 5 = 13 answers, so nothing of the 13 is left; with one
// page 8 are covered and the last five remain. A page without groups covers nothing, and then
// empty answers and a final comma survive. Fewer answers than the groups cover give an empty
// string.
TEST(KsOmrCheckRules, AnswersPastTheGroupsGoOnAsStored) {
    const PageGroupNames groups{{"1", {"S#1-5", "M#6-8"}}, {"2", {"S#9-13"}}};
    const std::string all = "A,B,C,D,A,AB,C,BD,A,B,C,D,A";
    struct Case {
        std::string answers;
        PageGroupNames groups;
        int pages;
        std::string beyond;
    } cases[] = {
        {all, groups, 2, ""},
        {all, groups, 1, "A,B,C,D,A"}, // page 2 lies past the subject's pages
        {all, {}, 2, all},             // no template: every answer as stored
        {"A,,B,", {{"1", {}}}, 1, "A,,B,"},
        {"A,B", groups, 2, ""},
        {"", {}, 2, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnswersBeyondGroups(c.answers, c.groups, c.pages), c.beyond) << c.answers << " " << c.pages;
}

// Derives one list row from ksh: "26010101" gives seat "01", number "Z26010101" and a name ending
// in 1. ksh needs at least two characters, because size() - 2 would otherwise wrap round and
// substr would throw.
COmrCheckEntity Row(const std::string& ksh, const std::string& answers, const std::string& flag = "0") {
    COmrCheckEntity e;
    e.ssh = "001";
    e.zwh = ksh.substr(ksh.size() - 2);
    e.zkzh = "Z" + ksh;
    e.xm = "考生" + ksh.substr(ksh.size() - 1);
    e.scanflag = "1";
    e.omrcheckflag = flag;
    e.qkflag = "0";
    e.abcard = "A";
    e.kganswer = answers;
    e.ksh = ksh;
    return e;
}

// The stored answer strings reach the view by two routes: after queryks it fetches them one
// examinee at a time by SQL, while getcheck delivers them together with the batch. Both routes
// read the map `stored`, so the number of SQL statements shows which route was taken.
class KsOmrCheckViewTest : public ReviewScreenTest {
protected:
    void SetUp() override {
        ReviewScreenTest::SetUp();
        InstallTemplate();
        // Answers of page 1 (5 single, 3 multiple) and page 2 (5 single), joined by ",".
        for (int i = 1; i <= 3; ++i) {
            const std::string ksh = "2601010" + std::to_string(i);
            // Each page stands between two equal tags, "{1}...{1}{2}...{2}". The tags count from
            // 1, while FilePage is given the page index from 0.
            stored[ksh] =
                "{1}" +
                FilePage(ksh, 0, {{"S#1-5", {"A", "B", "C", "D", "A"}}, {"M#6-8", {"AB", "C", "BD"}}}) +
                "{1}{2}" + FilePage(ksh, 1, {{"S#9-13", {"A", "B", "C", "D", "A"}}}) + "{2}";
            // The same 13 answers as in the stored string, flattened over both pages. Keep the two
            // in step: some tests compare the list cells per group, others the whole string sent
            // by updateomr.
            rows.push_back(Row(ksh, "A,B,C,D,A,AB,C,BD,A,B,C,D,A"));
        }
        // The first text of a request names the action and picks the reply. The last return
        // catches every other action, so an unexpected one is answered with statistics instead of
        // failing here.
        server->Script("/scheckomr", [this](const peers::Request& r) {
            const std::string action = r.fields()->Text();
            if (action == "queryks")
                return peers::MakeCheckRowsReply(rows);
            if (action == "getcheck") {
                // With no batch left the reply holds no rows, which is how a test brings the view
                // to its message that nobody is left to check.
                if (batches.empty())
                    return peers::MakeCheckRowsReply({}, {});
                // Copied before the erase, which destroys the front element. Each batch is thus
                // served once, and the next getcheck gets the following one.
                auto batch = batches.front();
                batches.erase(batches.begin());
                std::vector<std::string> texts;
                // The texts go out in the order of the batch, one per row. A ksh missing from the
                // map would be added by operator[] with an empty string.
                for (const COmrCheckEntity& e : batch)
                    texts.push_back(stored[e.ksh]);
                return peers::MakeCheckRowsReply(batch, texts);
            }
            // The last number decides whether the mark is accepted: 1 lets the view go on, and 3
            // makes it show "返回:3". The updateomr reply below does not depend on it.
            if (action == "checkomr")
                return peers::Reply().Int(1).Text("").Int(outcome);
            if (action == "updateomr")
                return peers::Reply().Int(1).Text("").Text("1").Text("0");
            return peers::MakeCheckStatsReply(stats);
        });
        // The third bound value is the ksh, as in the order of the placeholders. at() throws if
        // the statement carries fewer values.
        server->AnswerQuery(ScanOmrString(), [this](const peers::Statement& s) {
            return peers::QueryRows{{stored[s.values.at(2)]}};
        });
    }
    // StoredStringQueries compares the whole text, so the space and the two tabs before "where"
    // have to stay exactly as they are.
    static std::string ScanOmrString() {
        return "select s.omrstr from TScanOmrData s \t\twhere s.testh=? and s.kmh=? and s.ksh=?";
    }
    // Uses EXPECT because an ASSERT can only stand in a function returning void. Callers therefore
    // repeat the null check with ASSERT_NE before they touch the view.
    CKsOmrCheckView* OpenView() {
        auto* view = Open<CKsOmrCheckView>(Screen::Check, kCmdCheck);
        EXPECT_NE(view, nullptr);
        return view;
    }
    // Keeps the recorded order and leaves the action at index 0, so the indexes used in the tests
    // count from the action: in a checkomr body, 4 is the ksh, 5 the mark and 6 the note.
    std::vector<std::vector<std::string>> Bodies(const std::string& action) const {
        std::vector<std::vector<std::string>> out;
        for (const peers::Request& r : server->Requests("/scheckomr")) {
            auto texts = r.fields()->Texts();
            if (!texts.empty() && texts[0] == action)
                out.push_back(texts);
        }
        return out;
    }
    int StoredStringQueries() const {
        int n = 0;
        for (const peers::Statement& s : server->Statements())
            n += s.sql == ScanOmrString();
        return n;
    }
    static void Press(CKsOmrCheckView& v, int id) { v.PressButton(id); }

    std::map<std::string, std::string> stored;
    std::vector<COmrCheckEntity> rows;
    std::vector<std::vector<COmrCheckEntity>> batches;
    int outcome = 1;
    COmrCheckTj stats;
};

// Sends seven queries, six that differ only in the check filter and one with room, absent filter
// and blanks set. Only the last result is then used to follow how often stored strings are
// fetched.
TEST_F(KsOmrCheckViewTest, QuerySendsTheFiltersAndShowsTheFirstExamineeOnce) {
    CKsOmrCheckView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ResultList().GetItemCount(), 2); // page 1's groups before any examinee
    EXPECT_EQ(view->ResultList().GetItemText(0, 0), "单选1-5");
    EXPECT_FALSE(view->GetDlgItem(CKsOmrCheckView::IDC_SCAN_FILTER).IsWindowEnabled());
    const char* codes[] = {"-1", "0", "9", "11", "12", "19"};
    for (int i = 0; i < 6; ++i) {
        ui::UiTestInput::ChooseComboItem(view->GetDlgItem(CKsOmrCheckView::IDC_CHECK_FILTER), i);
        Press(*view, CKsOmrCheckView::IDC_QUERY);
    }
    // Emptied first so that the typed digits are the whole content of the field.
    view->SetDlgItemText(CKsOmrCheckView::IDC_ROOM, "");
    ui::UiTestInput::TypeText(view->GetDlgItem(CKsOmrCheckView::IDC_ROOM), "12");
    ui::UiTestInput::ChooseComboItem(view->GetDlgItem(CKsOmrCheckView::IDC_ABSENT_FILTER), 2);
    view->PressButton(CKsOmrCheckView::IDC_WITH_BLANKS);
    Press(*view, CKsOmrCheckView::IDC_QUERY);
    const auto bodies = Bodies("queryks");
    ASSERT_EQ(bodies.size(), 7u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bodies[i], (std::vector<std::string>{"queryks", "2026", "01", "0", "1", codes[i], "-1", "0",
                                                       "0", "2400"}));
    // The check filter still stands on its last item from the loop, hence "19". Item 2 of the
    // absent filter is sent as "0", and the pressed blanks button turns the next field to "1".
    EXPECT_EQ(bodies[6],
              (std::vector<std::string>{"queryks", "2026", "01", "12", "1", "19", "0", "1", "0", "2400"}));

    // The first row is shown: its fields, its page with the stored marks, one stored-string query.
    ASSERT_EQ(view->ExamineeList().GetItemCount(), 3);
    EXPECT_EQ(view->ExamineeList().GetItemText(0, CKsOmrCheckView::COL_STATE), "未查");
    EXPECT_EQ(view->ExamineeList().GetItemText(0, CKsOmrCheckView::COL_SCAN), "已扫");
    EXPECT_EQ(view->GetDlgItemText(CKsOmrCheckView::IDC_EXAMINEE), "Z26010101");
    EXPECT_EQ(view->CurrentExaminee(), "26010101");
    EXPECT_NE(view->ImageView().GetImage(), nullptr);
    EXPECT_EQ(view->ResultList().GetItemText(0, 1), "A,B,C,D,A");
    EXPECT_EQ(view->ResultList().GetItemText(1, 1), "AB,C,BD");
    // Counting starts afresh here: the fetch for the first examinee is left out, and only further
    // ones would show.
    server->ClearRequests();
    // Pages back and forth and F5 round the pages: the stored string was asked for once.
    ui::UiTestInput::ChooseComboItem(view->GetDlgItem(CKsOmrCheckView::IDC_PAGE), 1);
    EXPECT_EQ(view->ResultList().GetItemText(0, 0), "单选9-13");
    EXPECT_EQ(view->ResultList().GetItemText(0, 1), "A,B,C,D,A");
    QTest::keyClick(view->GetDlgItem(CKsOmrCheckView::IDC_NOTE).Widget(), Qt::Key_F5);
    EXPECT_EQ(view->GetDlgItem(CKsOmrCheckView::IDC_PAGE).GetCurSel(), 0); // round to the first page
    Shoot(*view, "screen-217");
    EXPECT_EQ(StoredStringQueries(), 0);
    // Down shows the next examinee: one query for it, also from the note box.
    QTest::keyClick(view->GetDlgItem(CKsOmrCheckView::IDC_NOTE).Widget(), Qt::Key_Down);
    EXPECT_EQ(view->CurrentRow(), 1);
    // Turns the second examinee's page as well, which must not cause another fetch.
    QTest::keyClick(view->GetDlgItem(CKsOmrCheckView::IDC_NOTE).Widget(), Qt::Key_F5);
    QTest::keyClick(view->GetDlgItem(CKsOmrCheckView::IDC_NOTE).Widget(), Qt::Key_Up);
    QTest::keyClick(view->GetDlgItem(CKsOmrCheckView::IDC_NOTE).Widget(), Qt::Key_Up); // first row: nothing
    EXPECT_EQ(view->CurrentRow(), 0);
    // The single fetch belongs to the second examinee. Going back up to the first row reuses the
    // string that was already there.
    EXPECT_EQ(StoredStringQueries(), 1);
}

// Follows one batch of three rows to its end: the first is marked as a problem, the second is
// refused and then corrected, the third is marked as fine. The run itself outlives the batch and
// ends only when stopping is confirmed.
TEST_F(KsOmrCheckViewTest, CheckingRunMarksCorrectsAndStops) {
    batches = {rows};
    CKsOmrCheckView* view = OpenView();
    ASSERT_NE(view, nullptr);
    Press(*view, CKsOmrCheckView::IDC_START_STOP);
    EXPECT_EQ(view->GetDlgItemText(CKsOmrCheckView::IDC_START_STOP), "停止检查");
    EXPECT_FALSE(view->GetDlgItem(CKsOmrCheckView::IDC_QUERY).IsWindowEnabled());
    EXPECT_EQ(Bodies("getcheck").at(0), (std::vector<std::string>{"getcheck", "CHECK", "2026", "01", "30"}));
    EXPECT_NE(view->ImageView().GetImage(), nullptr);
    EXPECT_EQ(StoredStringQueries(), 0); // the batch brought the stored strings

    // A mark with a note moves on; one that the server refuses leaves the row.
    ui::UiTestInput::TypeText(view->GetDlgItem(CKsOmrCheckView::IDC_NOTE), "涂改");
    Press(*view, CKsOmrCheckView::IDC_CHECK_PROBLEM);
    EXPECT_EQ(view->ExamineeList().GetItemText(0, CKsOmrCheckView::COL_STATE), "有问题");
    EXPECT_EQ(view->ExamineeList().GetItemText(0, CKsOmrCheckView::COL_NOTE), "涂改");
    EXPECT_EQ(view->CurrentRow(), 1);
    // The refused mark has to leave both the state and the current row alone, so the correction
    // below still applies to the second examinee.
    outcome = 3;
    ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDOK, "返回:3");
    QTest::keyClick(view->GetDlgItem(CKsOmrCheckView::IDC_NOTE).Widget(), Qt::Key_F3);
    EXPECT_EQ(view->ExamineeList().GetItemText(1, CKsOmrCheckView::COL_STATE), "未查");
    outcome = 1;
    // A correction of row 2: its first answer, the absent mark and the blank card.
    EditAnswers(view->ResultList(), 0, "D,D,D,D,D");
    // Index 3 is the blank card and travels as an empty string, the field after the absent mark
    // "1" in the body below.
    ui::UiTestInput::ChooseComboItem(view->GetDlgItem(CKsOmrCheckView::IDC_CARD), 3);
    view->PressButton(CKsOmrCheckView::IDC_ABSENT);
    QTest::keyClick(view->GetDlgItem(CKsOmrCheckView::IDC_NOTE).Widget(), Qt::Key_F4);
    // Only the first group was edited, yet all 13 answers are sent: the five new ones, then the
    // other group of page 1 and those of page 2, which was not on display, as they were stored.
    EXPECT_EQ(Bodies("updateomr").at(0),
              (std::vector<std::string>{"updateomr", "CHECK", "2026", "01", "26010102", "1", "",
                                        "D,D,D,D,D,AB,C,BD,A,B,C,D,A"}));
    EXPECT_EQ(view->ExamineeList().GetItemText(1, CKsOmrCheckView::COL_STATE), "已修改");
    EXPECT_EQ(view->ExamineeList().GetItemText(1, CKsOmrCheckView::COL_ANSWERS),
              "D,D,D,D,D,AB,C,BD,A,B,C,D,A");
    EXPECT_EQ(view->CurrentRow(), 2);
    // The last row: the next batch is asked for, and none is left; the run goes on.
    ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDYES, "要继续获取一下批待检查的考生吗?");
    ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDOK, "已没有学生需要检查");
    Press(*view, CKsOmrCheckView::IDC_CHECK_OK);
    // One request from the start and one after the last row. The second brought no rows, so the
    // list is empty while the run is still on.
    EXPECT_EQ(Bodies("getcheck").size(), 2u);
    EXPECT_EQ(view->ExamineeList().GetItemCount(), 0);
    EXPECT_TRUE(view->Running());
    EXPECT_EQ(view->GetDlgItemText(CKsOmrCheckView::IDC_START_STOP), "停止检查");
    const auto marks = Bodies("checkomr");
    // The refused F3 counts as well, since it was sent before the server turned it down. The mark
    // sent is "0" for a problem and "1" for fine, not the state codes 12 and 11.
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0],
              (std::vector<std::string>{"checkomr", "CHECK", "2026", "01", "26010101", "0", "涂改"}));
    EXPECT_EQ(marks[2][5], "1");

    // Answering no must leave the run going; the same button asks again the next time.
    ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDNO, "确实要停止检查吗?");
    Press(*view, CKsOmrCheckView::IDC_START_STOP);
    EXPECT_TRUE(view->Running());
    ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDYES, "确实要停止检查吗?");
    Press(*view, CKsOmrCheckView::IDC_START_STOP);
    EXPECT_FALSE(view->Running());
    EXPECT_EQ(view->GetDlgItemText(CKsOmrCheckView::IDC_START_STOP), "开始检查");
    EXPECT_TRUE(view->GetDlgItem(CKsOmrCheckView::IDC_QUERY).IsWindowEnabled());

    // Statistics: a count of 0 shows every counter 0.
    server->Script("/scheckomr", peers::Reply().Int(1).Text("").Int(0));
    // The script just set replaces the fixture's for this path. Its reply ends after the count 0,
    // so there are no counters to read and the zeros have to come from the view's side.
    ui::UiTestDriver::Instance().ExpectMessageBox(
        ui::IDOK, "考生数: 0 \n已扫数: 0 \n未查数: 0 \n正查数: 0 \n没问题: 0 \n有问题: 0 \n修改数: 0");
    Press(*view, CKsOmrCheckView::IDC_STATISTICS);
}

// Row 1 is the group M#6-8 and needs three answers, so "AB,C" is refused when the page changes.
// The combo, already moved by the user, must go back to page 1, and the editor stays open on the
// same row for the text to be put right.
TEST_F(KsOmrCheckViewTest, RefusedPageChangeKeepsTheComboOnTheEditedPage) {
    CKsOmrCheckView* view = OpenView();
    ASSERT_NE(view, nullptr);
    Press(*view, CKsOmrCheckView::IDC_QUERY);
    TypeIntoCell(view->ResultList(), 1, "AB,C");
    ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDOK);
    ui::UiTestInput::ChooseComboItem(view->GetDlgItem(CKsOmrCheckView::IDC_PAGE), 1);
    EXPECT_EQ(view->GetDlgItem(CKsOmrCheckView::IDC_PAGE).GetCurSel(), 0);
    EXPECT_EQ(view->ResultList().GetItemText(0, 0), "单选1-5");
    ASSERT_NE(view->ResultList().Editor(), nullptr);
    EXPECT_TRUE(view->ResultList().m_editing);
    EXPECT_EQ(view->ResultList().m_currentRow, 1);
    // An empty cell stands for blanks and passes.
    QTest::keyClick(view->ResultList().Editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view->ResultList().Editor(), Qt::Key_Backspace);
    ui::UiTestInput::ChooseComboItem(view->GetDlgItem(CKsOmrCheckView::IDC_PAGE), 1);
    EXPECT_EQ(view->GetDlgItem(CKsOmrCheckView::IDC_PAGE).GetCurSel(), 1);
    // The emptied cell becomes one space for each of the group's three questions, separated by
    // commas, with "|" closing the group.
    EXPECT_NE(view->TaggedAnswers().find("M#6-8: , , |"), std::string::npos) << view->TaggedAnswers();
}

// Item 4 of the check filter binds its code "12" as a third value, whereas item 0 uses the
// statement without that condition and binds two. Both statements are scripted with the same row,
// so the list looks alike and the bound values tell the two apart.
TEST_F(KsOmrCheckViewTest, RecheckListsByTheCheckFilterAlone) {
    const peers::QueryRows checked = {
        {"002", "07", "Z26010102", "考生2", "1", "12", "0", "B", "", "涂改", "26010102"}};
    server->AnswerQuery(peers::known::CheckedExaminees(true), checked);
    server->AnswerQuery(peers::known::CheckedExaminees(false), checked);
    CKsOmrCheckView* view = OpenView();
    ASSERT_NE(view, nullptr);
    ui::UiTestInput::ChooseComboItem(view->GetDlgItem(CKsOmrCheckView::IDC_CHECK_FILTER), 4);
    Press(*view, CKsOmrCheckView::IDC_RECHECK);
    ui::UiTestInput::ChooseComboItem(view->GetDlgItem(CKsOmrCheckView::IDC_CHECK_FILTER), 0);
    Press(*view, CKsOmrCheckView::IDC_RECHECK);
    std::vector<std::vector<std::string>> values;
    // The log also holds statements of other kinds, such as the fetch of stored strings, so only
    // those that name this table are compared.
    for (const peers::Statement& st : server->Statements())
        if (st.sql.find("KW_CJFC") != std::string::npos)
            values.push_back(st.values);
    EXPECT_EQ(values, (std::vector<std::vector<std::string>>{{"2026", "01", "12"}, {"2026", "01"}}));
    ASSERT_EQ(view->ExamineeList().GetItemCount(), 1);
    EXPECT_EQ(view->ExamineeList().GetItemText(0, CKsOmrCheckView::COL_STATE), "有问题");
    EXPECT_EQ(view->CurrentExaminee(), "26010102");
    EXPECT_EQ(view->GetDlgItem(CKsOmrCheckView::IDC_CARD).GetCurSel(), 1);
    EXPECT_EQ(view->GetDlgItemText(CKsOmrCheckView::IDC_NOTE), "涂改");
    EXPECT_TRUE(Bodies("queryks").empty());
}

// Without the template the result list stays empty: a correction of the card type alone sends the
// stored answer string, never an empty one in its place.
TEST_F(KsOmrCheckViewTest, CardCorrectionWithoutTemplateKeepsTheStoredAnswers) {
    // SetUp has installed the template, so it has to go before the view opens and loads its page
    // groups.
    std::filesystem::remove(templatePath);
    CKsOmrCheckView* view = OpenView();
    ASSERT_NE(view, nullptr);
    Press(*view, CKsOmrCheckView::IDC_QUERY);
    EXPECT_EQ(view->ResultList().GetItemCount(), 0);
    ui::UiTestInput::ChooseComboItem(view->GetDlgItem(CKsOmrCheckView::IDC_CARD), 1);
    Press(*view, CKsOmrCheckView::IDC_MODIFY);
    ASSERT_EQ(Bodies("updateomr").size(), 1u);
    EXPECT_EQ(Bodies("updateomr")[0],
              (std::vector<std::string>{"updateomr", "CHECK", "2026", "01", "26010101", "0", "B",
                                        "A,B,C,D,A,AB,C,BD,A,B,C,D,A"}));
    EXPECT_EQ(view->ExamineeList().GetItemText(0, CKsOmrCheckView::COL_ANSWERS),
              "A,B,C,D,A,AB,C,BD,A,B,C,D,A");
}

// A missing right must stop the action before a request is sent, with a separate message for
// marking and for correcting.
TEST_F(KsOmrCheckViewTest, RightsAndTemplateInstalledWhileOpen) {
    std::filesystem::remove(templatePath);
    user.rights = "1100000000"; // no right 9 or 10
    CKsOmrCheckView* view = OpenView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->PageGroups().empty());
    EXPECT_EQ(view->ResultList().GetItemCount(), 0);
    // The page combo has two entries even without page groups, so the number of pages does not
    // depend on the template.
    EXPECT_EQ(view->GetDlgItem(CKsOmrCheckView::IDC_PAGE).GetCount(), 2);
    Press(*view, CKsOmrCheckView::IDC_QUERY);
    ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDOK, "您没有执行检查的权限");
    Press(*view, CKsOmrCheckView::IDC_CHECK_OK);
    ui::UiTestDriver::Instance().ExpectMessageBox(ui::IDOK, "您没有权限执行修改识别结果");
    Press(*view, CKsOmrCheckView::IDC_MODIFY);
    EXPECT_TRUE(Bodies("checkomr").empty());
    // The main frame's install reloads the screen's page groups.
    ASSERT_EQ(frame->InstallTemplateFile(supportTemplatePath("sheet3_200.mb").string()), 1);
    EXPECT_FALSE(view->PageGroups().empty());
    // Queried again to show the first examinee with the new groups; page 1 now fills two rows.
    Press(*view, CKsOmrCheckView::IDC_QUERY);
    EXPECT_EQ(view->ResultList().GetItemCount(), 2);
}

} // namespace
