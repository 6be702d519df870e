/*
 * Checks the homework rules as plain functions: values go in, texts, numbers or filled structs
 * come out, with no screen or server. The cases follow a card's way through them. A preset string
 * fills the question set, recognised answer groups become a page, and the back of a sheet takes
 * its identity from the front. The smaller rules for seats, page order, row colours and list texts
 * come last. Many expectations are exact operator messages, so a change of wording fails here too.
 */
#include "homework/HomeworkRules.h"

#include "scan_room/RowColours.h"

#include <gtest/gtest.h>

using namespace HomeworkRules;

TEST(HomeworkRulesTest, PresetFillsTheSetFieldByField) {
    struct Case {
        std::string preset;
        bool used;
        std::string kmh, tth;
        int xxh, xdh, njh, bjh, sts;
    };
    // The long form gives one field per part. In the short form the third number is the question
    // count: "02_T15_3301" sets sts to 3301 and the other four numbers to 0. A string with an
    // empty first part or no underscore is refused.
    const Case cases[] = {
        {"02_T15_3301_12_2013_5_20", true, "02", "T15", 3301, 12, 2013, 5, 20},
        {"02_T15_3301", true, "02", "T15", 0, 0, 0, 0, 3301},
        {"_02_T15", false, "kept", "kept", 1, 1, 1, 1, 1},
        {"02T15", false, "kept", "kept", 1, 1, 1, 1, 1},
        {"", false, "kept", "kept", 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        TT set;
        set.kmh = set.tth = "kept";
        // Neither "kept" nor 1 is a default, so a refused preset shows that it left the set alone,
        // and the short form shows that it writes zeros instead of skipping fields.
        set.xxh = set.xdh = set.njh = set.bjh = set.sts = 1;
        EXPECT_EQ(ApplyPreset(c.preset, set), c.used) << c.preset;
        EXPECT_EQ(set.kmh, c.kmh) << c.preset;
        EXPECT_EQ(set.tth, c.tth) << c.preset;
        EXPECT_EQ((std::vector<int>{set.xxh, set.xdh, set.njh, set.bjh, set.sts}),
                  (std::vector<int>{c.xxh, c.xdh, c.njh, c.bjh, c.sts}))
            << c.preset;
    }
    TT set;
    ApplyPreset("02_T15_3301_12_2013_5_20", set);
    EXPECT_EQ(ClassHeader(set), "2013年5班");
}

TEST(HomeworkRulesTest, UnscannedTextsCountTheQuestions) {
    EXPECT_EQ(UnscannedNumbers(3), "1,2,3");
    EXPECT_EQ(BlankScores(3), "1=0,0,0;2=0,0,0;3=0,0,0");
    // A count of zero or below gives an empty text, not an error.
    EXPECT_EQ(UnscannedNumbers(0), "");
    EXPECT_EQ(BlankScores(-1), "");
}

TEST(HomeworkRulesTest, AnswerMapBecomesAHomeworkPage) {
    // The number after "F#" picks the box, counted from 1, so "F#10" lands in items[9]. " 2 " is
    // trimmed, "000" leaves its box blank, and "F#x" and "F#0" fill no box. A zypno of "0" becomes
    // "1", and its name matches in either case.
    const std::vector<OMRAnswerEntry> answers = {
        {"F#1", 11, 0, " 2 ", ""}, {"F#10", 11, 0, "1", ""},  {"F#11", 11, 0, "1", ""},
        {"F#12", 11, 0, "2", ""},  {"F#3", 11, 0, "000", ""}, {"F#x", 11, 0, "2", ""},
        {"F#02", 11, 0, "0", ""},  {"F#0", 11, 0, "2", ""},   {"ZWH", 4, 0, "", ""},
        {"zypno", 11, 0, "0", ""},
    };
    OMR_ZY page = PageFromAnswers(0, answers);
    EXPECT_EQ(page.page, "1");
    EXPECT_EQ(page.status, kRecognised);
    EXPECT_EQ(page.msg, "");
    EXPECT_EQ(page.zwh, ""); // kind 4 is taken whatever it reads
    EXPECT_EQ(page.zypno, "1");
    EXPECT_EQ(page.qkflag, "0");
    EXPECT_EQ(page.ab, "A");
    EXPECT_EQ(page.items[0].value, "2");
    EXPECT_EQ(page.items[1].value, "0"); // "F#02" fills box 2
    EXPECT_EQ(page.items[2].value, "");
    EXPECT_EQ(page.items[9].value, "1");
    EXPECT_EQ(page.items[10].value, "1");
    EXPECT_EQ(page.items[0].left, 0);

    // A wrong page number and two groups that failed: every reason, in order, and the page fails.
    page = PageFromAnswers(
        4, {{"F#1", 11, -1, "", "太多"}, {"ZWH", 4, -3, "", "空"}, {"ZYPNO", 11, 0, "3", ""}});
    // The index counts from 0, so 4 is page "5", which a sheet cannot have. The reasons are joined
    // without a separator, the page number first and then the groups in entry order; zypno is
    // still filled on a failed page.
    EXPECT_EQ(page.page, "5");
    EXPECT_EQ(page.status, kFailed);
    EXPECT_EQ(page.msg, "页码识别错误:5识别F#1失败:太多识别ZWH失败:空");
    EXPECT_EQ(page.zypno, "3");
    EXPECT_EQ(PageFromAnswers(-1, {}).page, "1");
    EXPECT_EQ(PageFromAnswers(1, {{"ZWH", 4, -2222, "07", ""}}).zwh, "07");
}

TEST(HomeworkRulesTest, SecondSideOfASheet) {
    OMR_ZY first;
    first.page = "1";
    first.zwh = "05";
    first.zypno = "3";
    // A front that was turned counts as read, just like a recognised one.
    for (int status : {kRecognised, kTurned}) {
        first.status = status;
        OMR_ZY second;
        second.page = "2";
        // The back has no seat or number of its own here: it takes seat "05" from the front and
        // zypno 3 + 1 = 4, while its page stays as set before the call.
        MakeSecondSide(second, first);
        EXPECT_EQ(second.page, "2");
        EXPECT_EQ(second.face, "0");
        EXPECT_EQ(second.zypno, "4");
        EXPECT_EQ(second.zwh, "05");
        EXPECT_EQ(SecondSideFailure(first, second, false), "");
        second.status = kFailed;
        second.msg = "生成页错误:x";
        EXPECT_EQ(SecondSideFailure(first, second, false), "背面识别出错!生成页错误:x");
        EXPECT_EQ(SecondSideFailure(first, second, true), "背面OMR识别错误\n生成页错误:x");
    }
    first.status = kFailed;
    first.msg = "座位";
    OMR_ZY second;
    // Both sides have failed here, and the front's message wins, so the front is checked first.
    second.status = first.status;
    EXPECT_EQ(SecondSideFailure(first, second, false), "双面扫前一页识别出错!座位");
    EXPECT_EQ(SecondSideFailure(first, second, true), "正面OMR识别错误\n座位");
    first.status = kRecognised;
    second.status = kRecognised;
    // With both sides read, the page number decides: a second side must be page "2".
    second.page = "3";
    EXPECT_EQ(SecondSideFailure(first, second, false), "双面扫描试卷放反了!\n页码是:3,必须为单数!");
    EXPECT_EQ(SecondSidePage(first), 2);
}

TEST(HomeworkRulesTest, SeatsExpectedPagesColoursAndDialogTexts) {
    // Seats compare as numbers: "05" equals 5, and "ab" reads as 0.
    EXPECT_TRUE(SeatMatches("5", "05"));
    EXPECT_TRUE(SeatMatches("0", "ab"));
    EXPECT_FALSE(SeatMatches("5", "50"));

    OMR_ZY last;
    // The expected side alternates, and a page without a number counts as nothing scanned yet, so
    // 1 comes first.
    EXPECT_EQ(ExpectedPage(last), 1);
    last.page = "1";
    EXPECT_EQ(ExpectedPage(last), 2);
    last.page = "2";
    EXPECT_EQ(ExpectedPage(last), 1);

    EXPECT_EQ(RowBack("扫描完成", ""), RowColours::kCompletedBack);
    EXPECT_EQ(RowBack("正在扫描", ""), RowColours::kScanningBack);
    // A note about an illegal score outranks the state: the row is red although its scan is
    // complete.
    EXPECT_EQ(RowBack("扫描完成", "分数非法:2:7"), ui::UiRgb(255, 0, 0));

    EXPECT_EQ(ClassNoOf("12班"), 12);
    EXPECT_EQ(ClassNoOf("3"), 3);
    EXPECT_EQ(GradeNoOf("7.初一"), 7);
    EXPECT_EQ(GradeNoOf("初一"), 0);
    EXPECT_EQ(SubjectCodeOf("02.数学"), "02");
    EXPECT_EQ(SubjectCodeOf("数学"), "");
}
