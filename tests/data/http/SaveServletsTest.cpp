/*
 * Checks the request bodies of the save calls field by field and byte by byte. SetUp fills one
 * user, two rows, one anomaly log and three results, and scripts a success for the three servlets.
 * Each test builds the header and row fields its servlet expects, lets Tail add the counts and
 * lists the saves have in common, and hands the whole to ExpectBody. Requests must be cleared
 * between saves, because ExpectBody accepts exactly one.
 */
#include "tests/data/http/ServerFixture.h"
#include "tests/peers/server/ServletScripts.h"

namespace {

using Texts = std::vector<std::string>;

// Writes every field as text, numbers included, and adds no count of its own; counts are ordinary
// entries in the list.
HttpBytes Encode(const Texts& fields) {
    peers::Reply r;
    for (const auto& f : fields)
        r.Text(f);
    return r.body;
}

// Derives several fields from ksh so that mixed-up rows or fields show: 1001 gives the message
// m1001 and the ksh2 own1001. The latter is in none of the expected bodies, so sending ksh2 in
// place of ksh would fail.
KS Row(int zwh, const std::string& ksh, const std::string& qkflag, int bh) {
    KS k;
    k.zwh = zwh;
    k.ksh = ksh;
    k.xm = "名" + ksh;
    k.ab = "A";
    k.kgstr = "AB";
    k.qkflag = qkflag;
    k.scanstatus = "1";
    k.scanschedule = "2";
    k.msg = "m" + ksh;
    k.bh = bh;
    k.kgstr1248 = "K8";
    k.ksh2 = "own" + ksh;
    return k;
}

class Saves : public ServerTest {
protected:
    void SetUp() override {
        // Comes first because it points the client settings at the double; the rest builds on
        // that.
        ServerTest::SetUp();
        CParam::ctrlstr = "1100";
        user.userid = "op1";
        user.km.testh = 2026;
        user.km.kmh = "03";
        user.lb = 2;
        rows = {Row(1, "1001", "0", 12), Row(2, "1002", "1", 12)};
        CScanLog log;
        log.testh = 2026;
        log.kmh = "03";
        log.ssh = "12";
        log.ksh = "1002";
        log.ty = "缺考";
        log.pageno = "0";
        log.note = "n";
        log.fn = "a.jpg";
        log.overfn = "b.jpg";
        logs = {log};
        // Inserted out of order: the request carries them in key order.
        results = {{"2003", "r3"}, {"1001", "r1"}, {"1002", "r2"}};
        for (const char* servlet : {"/scansave", "/rescansave", "/TmpScanSave"})
            server->Script(servlet, peers::Reply().Int(1).Text("保存成功"));
    }

    // Rows, anomaly list and result list as every save ends.
    Texts Tail(const Texts& row1, const Texts& row2) const {
        // Starts with the row count. The row fields are passed in because each servlet orders them
        // differently.
        Texts t{"2"};
        t.insert(t.end(), row1.begin(), row1.end());
        t.insert(t.end(), row2.begin(), row2.end());
        // One anomaly with six fields, then three results as key and text pairs. The log's testh,
        // kmh and ssh are not repeated here.
        Texts rest{"1", "1002", "0",  "缺考", "n",  "a.jpg", "b.jpg",
                   "3", "1001", "r1", "1002", "r2", "2003",  "r3"};
        t.insert(t.end(), rest.begin(), rest.end());
        return t;
    }

    void ExpectBody(const std::string& servlet, const Texts& golden) {
        auto got = server->Requests(servlet);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].fields()->Texts(), golden);
        // The field comparison gives a readable difference; this one also covers bytes outside the
        // fields.
        EXPECT_EQ(got[0].body, Encode(golden));
        server->ClearRequests();
    }

    CUser user;
    std::vector<KS> rows;
    std::vector<CScanLog> logs;
    WSClient::ResultMap results;
};

TEST_F(Saves, FinalSaveBodyAndUpdateFlagByCategory) {
    // Of the categories 0 to 5 only 2 and 4 set the last header field to 1.
    const std::pair<int, const char*> categories[] = {{0, "0"}, {1, "0"}, {2, "1"},
                                                      {3, "0"}, {4, "1"}, {5, "0"}};
    for (auto [lb, flag] : categories) {
        SCOPED_TRACE(lb);
        user.lb = lb;
        ASSERT_EQ(WSClient::SaveScanBatch(error, user, 1, "12", rows, logs, results), 1);
        EXPECT_EQ(error, "保存成功");
        // The 2 before the flag is the row count, which Tail then repeats in front of the rows.
        Texts golden{"1100", "op1", "op1", "2026", "03", "12", "1", "2", flag};
        Texts tail = Tail({"1001", "1", "K8", "0", "A", "m1001"}, {"1002", "2", "K8", "1", "A", "m1002"});
        golden.insert(golden.end(), tail.begin(), tail.end());
        ExpectBody("/scansave", golden);
    }
    // The double reads it back the way the server does: the row count twice, and equal.
    ASSERT_EQ(WSClient::SaveScanBatch(error, user, 1, "12", rows, logs, results), 1);
    auto save = peers::ParseSaveRequest(server->Requests("/scansave").at(0));
    EXPECT_EQ(save.rows.size(), 2u);
    EXPECT_EQ(save.results.front().first, "1001");
}

TEST_F(Saves, RescanAndSiteBodies) {
    Texts tail =
        Tail({"12", "1001", "1", "K8", "A", "m1001", "0"}, {"12", "1002", "2", "K8", "A", "m1002", "1"});
    ASSERT_EQ(WSClient::SaveRescan(error, user, "12", rows, logs, results), 1);
    // The header has no room here; instead each row starts with 12, the bh of the rows.
    Texts golden{"1100", "op1", "op1", "2026", "03"};
    golden.insert(golden.end(), tail.begin(), tail.end());
    ExpectBody("/rescansave", golden);

    server->Script("/rescansave", peers::Reply().Int(1).Text("").Int(5));
    // Starts at -1 so that the 5 must come from the number after the reply text. After the refusal
    // below, -1 must still be there.
    int extra = -1;
    ASSERT_EQ(WSClient::SaveSiteScan(error, extra, user, rows, logs, results), 1);
    EXPECT_EQ(extra, 5);
    // The site save shares servlet and body with the rescan; only this third field, otherwise the
    // user, tells them apart.
    golden[2] = "kcscansave";
    ExpectBody("/rescansave", golden);

    server->Script("/rescansave", peers::MakeFailure(0, "批次已保存"));
    extra = -1;
    EXPECT_EQ(WSClient::SaveSiteScan(error, extra, user, rows, logs, results), 0);
    EXPECT_EQ(error, "批次已保存");
    EXPECT_EQ(extra, -1);
}

TEST_F(Saves, StashBody) {
    ASSERT_EQ(WSClient::SaveTempScanData(error, "op1", 2026, "03", "12", rows, logs, results), 1);
    // The stash sends neither the control string nor a second user field, but its rows are the
    // fullest, with the name, the answers and both scan states.
    Texts golden{"op1", "2026", "03", "12"};
    Texts tail = Tail({"1", "1001", "名1001", "A", "AB", "0", "1", "2", "K8", "m1001", "12"},
                      {"2", "1002", "名1002", "A", "AB", "1", "1", "2", "K8", "m1002", "12"});
    golden.insert(golden.end(), tail.begin(), tail.end());
    ExpectBody("/TmpScanSave", golden);
}

TEST_F(Saves, EmptyRoomSendsZeroCounts) {
    ASSERT_EQ(WSClient::SaveTempScanData(error, "op1", 2026, "03", "12", {}, {}, {}), 1);
    // All three lists still send their count, so the reader finds a 0 where it expects each list.
    ExpectBody("/TmpScanSave", {"op1", "2026", "03", "12", "0", "0", "0"});
}

} // namespace
