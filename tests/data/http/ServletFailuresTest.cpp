// Every call of the room, save, upload, homework and check servlets against the three ways an
// exchange fails: the transport, a refusal by the server, and a reply cut short.
#include "tests/data/http/ServerFixture.h"
#include "tests/peers/server/ServletScripts.h"

#include <functional>

namespace {

// Holds a target for each value the calls can write, filled with marks that the success replies do
// not contain. A call gets a new object, and untouched() then tells whether it wrote anything.
struct Outputs {
    int room = 77;
    int extra = 77;
    int outcome = 77;
    double first = 7.5, second = 7.5;
    std::string score = "kept";
    TT set;
    COmrCheckTj stats;
    // The lists start with one entry, so clearing them or adding to them changes the size. The
    // check replies carry two rows for the same reason.
    std::vector<Km> subjects{Km()};
    std::vector<XQ> terms{XQ()};
    std::vector<NJ> grades{NJ()};
    std::vector<BJ> classes{BJ()};
    std::vector<COmrCheckEntity> rows{COmrCheckEntity()};
    std::map<std::string, std::string> texts{{"K0", "t0"}};

    Outputs() {
        set.tth = "kept";
        stats.scanned = 77;
    }
    // Compares the marks and list sizes, not the entries inside the lists. The statistics are
    // checked in two places because the success reply sets examinees to 5, while scanned starts at
    // 77.
    bool untouched() const {
        return room == 77 && extra == 77 && outcome == 77 && first == 7.5 && second == 7.5 &&
               score == "kept" && set.tth == "kept" && set.sxh == 0 && stats.scanned == 77 &&
               stats.examinees == 0 && subjects.size() == 1 && terms.size() == 1 && grades.size() == 1 &&
               classes.size() == 1 && rows.size() == 1 && texts.size() == 1;
    }
};

struct Case {
    const char* name;
    const char* servlet;
    // Takes the outputs as a parameter, so that the same call can run once for the success and
    // again for each failure with new targets.
    std::function<int(std::string&, Outputs&)> call;
    peers::Reply success; // a whole reply of result 1 with data, if the call reads any
};

// Builds one case for each call, with fixed arguments and a reply the call accepts in full. A new
// servlet call is covered by adding a line here with such a reply.
std::vector<Case> Cases() {
    CUser user;
    user.userid = "op1";
    user.km.testh = 2026;
    user.km.kmh = "03";
    std::vector<KS> rows(2);
    std::vector<CScanLog> logs(1);
    WSClient::ResultMap results{{"1", "r"}};
    std::vector<Sosfile> files{{"a.jpg", {1, 2, 3}}};
    const HttpBytes bytes{1, 2};
    peers::TeacherInfo info;
    info.subjects = {{"05", "a", "b"}};
    info.classes = {BJ()};
    COmrCheckTj stats;
    stats.examinees = 5;
    // For calls that read nothing beyond the code and the text.
    auto plain = peers::Reply().Int(1).Text("完成");

    using namespace WSClient;
    using O = Outputs;
    using S = std::string;
    // Lambdas that use the rows, user, files or bytes capture them by value, because these locals
    // are gone when the cases run. Several calls share /scheckomr or /rescansave, which works
    // because the test scripts the servlet anew before each exchange.
    return {
        {"batchScan", "/batchScanSS",
         [](S& e, O&) { return SaveBatchScanRoom(e, 1, "03", 2, "SC", 0, "n", "u"); }, plain},
        {"batchGet", "/sbatchgetss", [](S& e, O& o) { return BatchGetRoom(e, "u", 1, "03", o.room); },
         peers::MakeRoomReply(5)},
        {"batchUnlock", "/sbatchunlockss", [](S& e, O&) { return BatchUnlockRoom(e, 1, "03", 2); }, plain},
        {"batchFinish", "/sbatchfinish", [](S& e, O&) { return BatchFinishRoom(e, 1, "03", "2", 1); }, plain},
        {"tempRoom", "/sgettmpscanss", [](S& e, O& o) { return GetTempScanRoom(e, "u", 1, "03", o.room); },
         peers::MakeRoomReply(5)},
        {"tempReset", "/sresettmpscanss", [](S& e, O&) { return ResetTempScanRoom(e, 1, "03", 2); }, plain},
        {"checkRoom", "/sgetcheckss", [](S& e, O& o) { return GetCheckRoom(e, "u", 1, "03", o.room); },
         peers::MakeRoomReply(5)},
        {"checkSave", "/ssavecheckss", [](S& e, O&) { return SaveCheckRoom(e, 1, "03", 2); }, plain},
        {"scanSave", "/scansave",
         [=](S& e, O&) { return SaveScanBatch(e, user, 2, "2", rows, logs, results); }, plain},
        {"rescan", "/rescansave", [=](S& e, O&) { return SaveRescan(e, user, "2", rows, logs, results); },
         plain},
        {"siteSave", "/rescansave",
         [=](S& e, O& o) { return SaveSiteScan(e, o.extra, user, rows, logs, results); },
         peers::Reply().Int(1).Text("").Int(5)},
        {"stash", "/TmpScanSave",
         [=](S& e, O&) { return SaveTempScanData(e, "u", 1, "03", "2", rows, logs, results); }, plain},
        {"upload", "/supload", [=](S& e, O&) { return UploadImage(e, "SC", 1, "03", "SC.mb", bytes); },
         peers::Reply().Int(1)},
        {"uploadCard", "/suploaddtk",
         [=](S& e, O&) { return UploadAnswerCardImage(e, "SC", 1, "03", "1.jpg", bytes); },
         peers::Reply().Int(1)},
        {"examineeImages", "/suploadksdtk",
         [=](S& e, O&) { return UploadExamineeImages(e, 1, "03", "K", files); }, plain},
        {"examineeQueue", "/suploadkspic",
         [](S& e, O&) { return UploadExamineePicture(e, "u", 1, "03", {"K"}); }, plain},
        {"demoRows", "/scjks", [=](S& e, O&) { return SaveExamineeSheets(e, 1, "03", rows); }, plain},
        {"homeworkSave", "/savezy",
         [=](S& e, O&) { return SaveHomework(e, "u", 1, 2, 3, 4, "05", "T", rows); }, plain},
        {"homeworkUpload", "/uploadzyk",
         [=](S& e, O&) { return UploadHomework(e, 1, 2, 3, 4, 5, "05", "T", "K", files); }, plain},
        {"teacher", "/sgetteacherinfo",
         [](S& e, O& o) { return GetTeacherInfo(e, "u", o.set, o.subjects, o.terms, o.grades, o.classes); },
         peers::MakeTeacherInfoReply(info)},
        {"queryks", "/scheckomr",
         [](S& e, O& o) { return QueryCheckExaminees(e, 1, "03", 2, -1, -1, -1, false, false, 10, o.rows); },
         peers::MakeCheckRowsReply({COmrCheckEntity(), COmrCheckEntity()})},
        {"getcheck", "/scheckomr",
         [](S& e, O& o) { return GetCheckBatch(e, "u", 1, "03", 30, o.rows, o.texts); },
         peers::MakeCheckRowsReply({COmrCheckEntity(), COmrCheckEntity()}, {"a", "b"})},
        {"checkomr", "/scheckomr",
         [](S& e, O& o) { return SetOmrCheckResult(e, "u", 1, "03", "K", true, "", o.outcome); },
         peers::Reply().Int(1).Text("").Int(1)},
        {"updateomr", "/scheckomr",
         [](S& e, O& o) { return UpdateOmrResult(e, "u", 1, "03", "K", 0, "A", "A", o.first, o.second); },
         peers::Reply().Int(1).Text("").Text("1").Text("2")},
        {"checktj", "/scheckomr", [](S& e, O& o) { return GetCheckStatistics(e, 1, "03", o.stats); },
         peers::MakeCheckStatsReply(stats)},
        {"answerKey", "/ssavekgda", [](S& e, O&) { return SaveObjectiveAnswers(e, 1, "03", "A", "A"); },
         plain},
        {"score", "/scalckgval",
         [](S& e, O& o) { return CalcObjectiveScores(e, o.score, 1, "03", "A", "A"); },
         peers::Reply().Int(1).Text("").Text("90")},
        {"panelSave", "/scansaveksomr", [=](S& e, O&) { return SaveExamineeOmr(e, "u", 1, "03", rows); },
         plain},
    };
}

using Failures = ServerTest;

// Runs each case first with its good reply and then with four failing ones. A failure must return
// the expected code, set a text and leave all outputs as they were.
TEST_F(Failures, EveryCallFailsCleanly) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Outputs out;

        // The whole reply is good: what follows is a real cut, not a reply the call never accepts.
        server->Script(c.servlet, c.success);
        // If this fails, the cut reply further down would prove nothing about the missing end, so
        // the test stops here.
        ASSERT_EQ(c.call(error, out), 1);

        struct Failure {
            const char* what;
            peers::Reply reply;
            int code;
            const char* text; // nullptr: any non-empty text
        };
        // A refusal passes on the server's code and text, 0 included, so only 1 counts as success.
        // The transport error and the cut reply both become -12 with a text of the client's own.
        // The cut works on a copy, as the case itself is const, and takes the end off the last
        // field. For updateomr that leaves the first number complete and the second broken, so a
        // call that stored each value as it read it would change first from 7.5 and fail.
        const Failure failures[] = {
            {"transport", peers::Reply::Status(500), -12, nullptr},
            {"refused", peers::MakeFailure(-3, "服务器拒绝"), -3, "服务器拒绝"},
            {"refused with 0", peers::MakeFailure(0, "未通过"), 0, "未通过"},
            {"cut short", peers::Reply(c.success).Cut(1), -12, nullptr},
        };
        for (const auto& f : failures) {
            SCOPED_TRACE(f.what);
            server->Script(c.servlet, f.reply);
            // The object from the success run already holds data, so each failure needs new marks.
            Outputs fresh;
            // Without this, a text left by the previous exchange could pass for one set by this
            // call.
            error.clear();
            EXPECT_EQ(c.call(error, fresh), f.code);
            if (f.text)
                EXPECT_EQ(error, f.text);
            else
                EXPECT_FALSE(error.empty());
            EXPECT_TRUE(fresh.untouched());
        }
    }
}

} // namespace
