/*
 * Drives the client's recognition-check, answer-key and scan-save calls against a scripted server,
 * comparing the request fields in wire order and the values stored from the reply. Entity makes a
 * full record from one examinee number, and ExpectSame compares two records. Replies open with a
 * result code and a message. A call's return value tells whether the server accepted the call,
 * while finer results, such as whether a mark was taken, come in the fields behind it.
 */
#include "tests/data/http/ServerFixture.h"
#include "tests/peers/server/ServletScripts.h"

namespace {

using Texts = std::vector<std::string>;
using Check = ServerTest;

// Just ksh and zkzh depend on the argument, so K1 gives "K1" and "ZK1"; two entities of different
// numbers share the rest.
COmrCheckEntity Entity(const std::string& ksh) {
    COmrCheckEntity e;
    e.ssh = "12";
    e.zwh = "3";
    e.zkzh = "Z" + ksh;
    e.xm = "名";
    e.scanflag = "1";
    e.abcard = "A";
    e.qkflag = "0";
    e.kganswer = "ABCD";
    e.omrcheckflag = "11";
    e.omrchecknote = "note";
    e.ksh = ksh;
    return e;
}

// One comparison of whole lists makes a failure print both records in full, which shows a shift
// between fields at once.
void ExpectSame(const COmrCheckEntity& a, const COmrCheckEntity& b) {
    EXPECT_EQ(Texts({a.ssh, a.zwh, a.zkzh, a.xm, a.scanflag, a.abcard, a.qkflag, a.kganswer, a.omrcheckflag,
                     a.omrchecknote, a.ksh}),
              Texts({b.ssh, b.zwh, b.zkzh, b.xm, b.scanflag, b.abcard, b.qkflag, b.kganswer, b.omrcheckflag,
                     b.omrchecknote, b.ksh}));
}

TEST_F(Check, QueryRowsLandInTheirFields) {
    // Fields that differ in every position, so a row read in record order instead of wire order shows.
    COmrCheckEntity e = Entity("K1");
    server->Script("/scheckomr", peers::MakeCheckRowsReply({e}));
    // The list starts with one blank record, so a size of 2 afterwards proves that the call
    // appends and does not replace.
    std::vector<COmrCheckEntity> rows(1);
    ASSERT_EQ(WSClient::QueryCheckExaminees(error, 2026, "03", 12, WSClient::kCheckAny, WSClient::kCheckAny,
                                            WSClient::kCheckAny, true, false, 200, rows),
              1);
    ASSERT_EQ(rows.size(), 2u);
    ExpectSame(rows[1], e);
    // kCheckAny travels as "-1" and the two booleans as "1" and "0", ahead of the row limit.
    EXPECT_EQ(server->Requests("/scheckomr").at(0).fields()->Texts(),
              (Texts{"queryks", "2026", "03", "12", "-1", "-1", "-1", "1", "0", "200"}));
}

TEST_F(Check, BatchKeepsFirstTextOfARepeatedExaminee) {
    server->Script("/scheckomr",
                   peers::MakeCheckRowsReply({Entity("K1"), Entity("K2"), Entity("K1")}, {"s1", "s2", "s3"}));
    std::vector<COmrCheckEntity> rows;
    std::map<std::string, std::string> texts;
    ASSERT_EQ(WSClient::GetCheckBatch(error, "op1", 2026, "03", 30, rows, texts), 1);
    ASSERT_EQ(rows.size(), 3u);
    ExpectSame(rows[1], Entity("K2"));
    // The list keeps all three rows, the repeated one included, but the map is keyed by ksh: K1
    // already has "s1" when the third row comes, and "s3" is dropped.
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"K1", "s1"}, {"K2", "s2"}}));
    EXPECT_EQ(server->Requests("/scheckomr").at(0).fields()->Texts(),
              (Texts{"getcheck", "op1", "2026", "03", "30"}));
}

TEST_F(Check, MarkWithAndWithoutProblem) {
    // The sequence gives one reply to each call in turn; the third field is the outcome of the
    // mark.
    server->ScriptSequence("/scheckomr",
                           {peers::Reply().Int(1).Text("").Int(1), peers::Reply().Int(1).Text("").Int(0)});
    // Neither reply carries -5, so a call that failed to store the outcome would show.
    int outcome = -5;
    ASSERT_EQ(WSClient::SetOmrCheckResult(error, "op1", 2026, "03", "K1", true, "", outcome), 1);
    EXPECT_EQ(outcome, 1);
    // The mark itself refused: the call succeeded, the outcome says no.
    ASSERT_EQ(WSClient::SetOmrCheckResult(error, "op1", 2026, "03", "K2", false, "涂改", outcome), 1);
    EXPECT_EQ(outcome, 0);
    auto got = server->Requests("/scheckomr");
    // The bodies are compared byte for byte. An empty note is still sent as a field of its own,
    // which keeps the number of fields fixed.
    EXPECT_EQ(
        got.at(0).body,
        peers::Reply().Text("checkomr").Text("op1").Int(2026).Text("03").Text("K1").Text("1").Text("").body);
    EXPECT_EQ(got.at(1).body, peers::Reply()
                                  .Text("checkomr")
                                  .Text("op1")
                                  .Int(2026)
                                  .Text("03")
                                  .Text("K2")
                                  .Text("0")
                                  .Text("涂改")
                                  .body);
}

TEST_F(Check, UpdateSendsCardChoice) {
    // The second value is not a number and reads as 0.0, replacing the 9 it starts with, without
    // failing the call.
    server->Script("/scheckomr", peers::Reply().Int(1).Text("").Text("1.5").Text("x"));
    // Entries 0, 1 and 2 choose a card text; 3 and -1 lie outside and give an empty text, which is
    // sent as a field all the same.
    const std::pair<int, const char*> entries[] = {{0, "A"}, {1, "B"}, {2, "AB"}, {3, ""}, {-1, ""}};
    for (auto [entry, card] : entries) {
        double first = 9, second = 9;
        ASSERT_EQ(WSClient::UpdateOmrResult(error, "op1", 2026, "03", "K1", 1, WSClient::CheckCardText(entry),
                                            "A,B", first, second),
                  1);
        EXPECT_EQ(server->Requests("/scheckomr").back().fields()->Texts(),
                  (Texts{"updateomr", "op1", "2026", "03", "K1", "1", card, "A,B"}));
        EXPECT_EQ(first, 1.5);
        EXPECT_EQ(second, 0.0);
    }
}

TEST_F(Check, StatisticsWithAndWithoutCount) {
    COmrCheckTj stats;
    // A third field of 0 means that no figures follow; the call still succeeds and the statistics
    // read 0.
    server->Script("/scheckomr", peers::Reply().Int(1).Text("").Int(0));
    ASSERT_EQ(WSClient::GetCheckStatistics(error, 2026, "03", stats), 1);
    EXPECT_EQ(stats.examinees, 0);
    EXPECT_EQ(stats.modified, 0);

    // The seven figures all differ, so two fields read in the wrong order would show. They also
    // add up: 20 + 5 + 10 + 2 + 1 = 38, the number scanned.
    COmrCheckTj sent;
    sent.examinees = 40;
    sent.scanned = 38;
    sent.unchecked = 20;
    sent.checking = 5;
    sent.noProblem = 10;
    sent.withProblem = 2;
    sent.modified = 1;
    server->Script("/scheckomr", peers::MakeCheckStatsReply(sent));
    ASSERT_EQ(WSClient::GetCheckStatistics(error, 2026, "03", stats), 1);
    EXPECT_EQ((std::vector<int>{stats.examinees, stats.scanned, stats.unchecked, stats.checking,
                                stats.noProblem, stats.withProblem, stats.modified}),
              (std::vector<int>{40, 38, 20, 5, 10, 2, 1}));
    EXPECT_EQ(server->Requests("/scheckomr").at(0).fields()->Texts(), (Texts{"checktj", "2026", "03"}));
}

TEST_F(Check, AnswerKeyAndPanelSave) {
    server->Script("/ssavekgda", peers::Reply().Int(1).Text("ok"));
    ASSERT_EQ(WSClient::SaveObjectiveAnswers(error, 2026, "03", "A", "A,BC,D"), 1);
    // Unlike the requests to /scheckomr, this one has no command word in front: the servlet's path
    // alone says what is asked.
    EXPECT_EQ(server->Requests("/ssavekgda").at(0).fields()->Texts(), (Texts{"2026", "03", "A", "A,BC,D"}));

    server->Script("/scalckgval", peers::Reply().Int(1).Text("").Text("87.5"));
    std::string score;
    ASSERT_EQ(WSClient::CalcObjectiveScores(error, score, 2026, "03", "B", "A"), 1);
    // The score is handed over as the text that arrived, not as a number.
    EXPECT_EQ(score, "87.5");
    EXPECT_EQ(server->Requests("/scalckgval").at(0).fields()->Texts(), (Texts{"2026", "03", "B", "A"}));

    KS k;
    k.ksh = "Z1"; // shown number: not sent
    k.ksh2 = "K1";
    k.scanstatus = "1";
    k.qkflag = "0";
    k.ab = "A";
    k.msg = "m";
    k.kgstr = "AB";
    k.kgstr1248 = "12";
    k.omrstr = "kh=K1";
    server->Script("/scansaveksomr", peers::Reply().Int(1).Text(""));
    // An empty list is sent too, as a count of 0 with no records behind it.
    ASSERT_EQ(WSClient::SaveExamineeOmr(error, "op1", 2026, "03", {}), 1);
    ASSERT_EQ(WSClient::SaveExamineeOmr(error, "op1", 2026, "03", {k}), 1);
    auto got = server->Requests("/scansaveksomr");
    EXPECT_EQ(got.at(0).fields()->Texts(), (Texts{"op1", "2026", "03", "0"}));
    // After the count come eight fields for each examinee, beginning with ksh2; the "Z1" of ksh
    // appears nowhere.
    EXPECT_EQ(got.at(1).fields()->Texts(),
              (Texts{"op1", "2026", "03", "1", "K1", "1", "0", "A", "m", "AB", "12", "kh=K1"}));
}

} // namespace
