#include "tests/data/http/ServerFixture.h"
#include "tests/peers/server/KnownStatements.h"

namespace known = peers::known;
using peers::known::ExamineeFilter;

using TypedRows = ServerTest;

TEST_F(TypedRows, CutBlocksTakeTheCallsExamAndADottedType) {
    server->AnswerQuery(peers::FixedStatements()[0],
                        peers::QueryRows{{"12", "2", "1", "10", "20", "30", "40", "5", "jpg"},
                                         {"13", "x", "2", "", "0", "0", "0", "0", ""}});
    std::vector<CClips> clips;
    ASSERT_EQ(WSClient::GetClipBlocks(error, 9, "01", clips), 1) << error;
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].testh, 9);
    EXPECT_EQ(clips[0].kmh, "01");
    EXPECT_EQ(clips[0].dth, "12");
    EXPECT_EQ(clips[0].kno, 2);
    EXPECT_EQ(clips[0].pageno, 1);
    EXPECT_EQ(clips[0].x2, 30);
    EXPECT_EQ(clips[0].y2, 40);
    EXPECT_EQ(clips[0].xlen, 5);
    EXPECT_EQ(clips[0].fntype, ".jpg");
    EXPECT_EQ(clips[1].kno, 0) << "a cell that is not a number reads as 0";
    EXPECT_EQ(clips[1].fntype, ".");
}

TEST_F(TypedRows, FindExamineeWantsExactlyOneRow) {
    const std::string sql = known::FindExaminee(true, true, false);
    const std::vector<std::string> row = {"12", "K1", "王五", "B", "T1", "1", "0", "A1", "5", "omr=1"};
    KS examinee;
    examinee.xm = "untouched";

    EXPECT_EQ(WSClient::FindExaminee(error, 9, "01", "5", "", "", examinee, 0), -1);
    EXPECT_EQ(error, "考生号和座位号都为空!");
    EXPECT_TRUE(server->Requests().empty());

    EXPECT_EQ(WSClient::FindExaminee(error, 9, "01", "5", "", "12", examinee, 0), -1);
    EXPECT_EQ(error, "考生资料 01 5 12 不存在!");
    server->AnswerQuery(sql, peers::QueryRows{row, row});
    EXPECT_EQ(WSClient::FindExaminee(error, 9, "01", "5", "T1", "12", examinee, 0), -1);
    EXPECT_EQ(error, "考生资料 01 5 T1 返回多个考生记录(相同准考证号)!");
    EXPECT_EQ(examinee.xm, "untouched");

    server->AnswerQuery(sql, peers::QueryRows{row});
    ASSERT_EQ(WSClient::FindExaminee(error, 9, "01", "5", "T1", "12", examinee, 0), 1);
    EXPECT_EQ(examinee.zwh, 12);
    EXPECT_EQ(examinee.ksh2, "K1");
    EXPECT_EQ(examinee.xm, "王五");
    EXPECT_EQ(examinee.ab, "B");
    EXPECT_EQ(examinee.ksh, "T1");
    EXPECT_EQ(examinee.scanstatus, "1");
    EXPECT_EQ(examinee.qkflag, "0");
    EXPECT_EQ(examinee.kgstr1248, "A1");
    EXPECT_EQ(examinee.bh, 5);
    EXPECT_EQ(examinee.omrstr, "omr=1");
}

TEST_F(TypedRows, SingleRowLookupsReportMissingRows) {
    SS room;
    room.kmh = "kept";
    EXPECT_EQ(WSClient::GetRoom(error, 9, "01", 5, room), -1);
    EXPECT_EQ(error, "试室不存在，试室为:5");
    EXPECT_EQ(WSClient::GetRoomOfExaminee(error, 9, "01", "K9", room), -1);
    EXPECT_EQ(error, "试室不存在，考生号为:K9");
    Kc site;
    EXPECT_EQ(WSClient::GetSiteOfSeat(error, 9, "01", 5, 12, site), -1);
    EXPECT_EQ(error, "考场不存在，试室号为:5, 座位号为:12");
    int scanned = 7, sjnum0 = 7;
    EXPECT_EQ(WSClient::IsRoomScanned(error, "u", 9, "01", "5", scanned, sjnum0), -1);
    EXPECT_EQ(error, "试室5 不存在!");
    EXPECT_EQ(scanned, 7);

    const std::string roomSql =
        "select m.ssh,m.isscaned,m.sjnum0,x.mc from tsssm m, txx x \t\twhere m.xxh=x.xxh and "
        "m.testh=? and m.kmh=? and m.ssh=?";
    server->AnswerQuery(roomSql, peers::QueryRows{{"5", "1", "30", "一中"}});
    ASSERT_EQ(WSClient::GetRoom(error, 9, "01", 5, room), 1);
    EXPECT_EQ(room.ssh, 5);
    EXPECT_EQ(room.isscaned, 1);
    EXPECT_EQ(room.sjnum0, 30);
    EXPECT_EQ(room.xxmc, "一中");
    EXPECT_EQ(room.kmh, "kept") << "the other fields are not touched";

    std::string omr = "old";
    EXPECT_EQ(WSClient::GetScanOmrString(error, 9, "01", "K1", omr), 1);
    EXPECT_EQ(error, "返回结果多于1");
    EXPECT_EQ(omr, "old");
}

TEST_F(TypedRows, StashedDataFillsThreeListsFromOneExchange) {
    const auto& fixed = peers::FixedStatements();
    auto find = [&](const char* part) {
        for (const auto& s : fixed)
            if (s.find(part) != std::string::npos)
                return s;
        return std::string();
    };
    server->AnswerQuery(find("from TTmpScanData"), peers::QueryRows{{"3", "T1", "甲", "A", "ABCD", "0", "1",
                                                                     "2", "1248", "m", "5", "K1"}});
    server->AnswerQuery(find("from TTMPSCANABNORMITYLOG"),
                        peers::QueryRows{{"K1", "0", "缺考", "n", "f.jpg", ""}});
    server->AnswerQuery(find("from TTmpScanOmrData"),
                        peers::QueryRows{{"K1", "new"}, {"K2", "first"}, {"K2", "second"}});
    std::vector<KS> examinees;
    std::vector<CScanLog> logs;
    WSClient::ResultMap results = {{"K1", "kept"}};
    ASSERT_EQ(WSClient::GetTempScanData(error, 9, "01", "5", examinees, logs, results), 1) << error;
    EXPECT_EQ(server->Requests("/squery").size(), 1u);
    ASSERT_EQ(examinees.size(), 1u);
    EXPECT_EQ(examinees[0].zwh, 3);
    EXPECT_EQ(examinees[0].ksh, "T1");
    EXPECT_EQ(examinees[0].msg, "m");
    EXPECT_EQ(examinees[0].bh, 5);
    EXPECT_EQ(examinees[0].ksh2, "K1");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].testh, 9);
    EXPECT_EQ(logs[0].kmh, "01");
    EXPECT_EQ(logs[0].ssh, "5");
    EXPECT_EQ(logs[0].ty, "缺考");
    EXPECT_EQ(logs[0].fn, "f.jpg");
    // A key already held keeps its string; of two rows for one examinee the first wins.
    EXPECT_EQ(results, (WSClient::ResultMap{{"K1", "kept"}, {"K2", "first"}}));
}

TEST_F(TypedRows, ScanCountsOfASite) {
    const auto& fixed = peers::FixedStatements();
    std::string total, rooms;
    for (const auto& s : fixed) {
        if (s.find("count(1) as ksnum, sum") != std::string::npos)
            total = s;
        if (s.find("group by s.ssh") != std::string::npos)
            rooms = s;
    }
    server->AnswerQuery(total, peers::QueryRows{{"0", ""}}); // no examinee: an empty sum
    std::vector<WSClient::RoomCount> counts;
    int examinees = -1, scanned = -1;
    ASSERT_EQ(WSClient::GetScanCounts(error, 9, "01", 3, examinees, scanned, counts), 1);
    EXPECT_EQ(examinees, 0);
    EXPECT_EQ(scanned, 0);
    EXPECT_TRUE(counts.empty());

    server->AnswerQuery(total, peers::QueryRows{{"60", "41"}});
    server->AnswerQuery(rooms, peers::QueryRows{{"1", "30", "30", "2"}, {"2", "30", "11", "0"}});
    ASSERT_EQ(WSClient::GetScanCounts(error, 9, "01", 3, examinees, scanned, counts), 1);
    EXPECT_EQ(examinees, 60);
    EXPECT_EQ(scanned, 41);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[1], (WSClient::RoomCount{"2", "30", "11", "0"}));
}

TEST_F(TypedRows, StashedRoomsCarryTheStashStatusApart) {
    std::string sql;
    for (const auto& s : peers::FixedStatements())
        if (s.find("from ttmpscanss") != std::string::npos)
            sql = s;
    server->AnswerQuery(
        sql, peers::QueryRows{{"3", "5", "7", "一中", "30", "1", "2026-12-01", "五室", "东楼", "2"}});
    std::vector<SS> rooms;
    ASSERT_EQ(WSClient::GetTempScanRooms(error, "u1", 9, "01", rooms), 1);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].testh, 9);
    EXPECT_EQ(rooms[0].kch, 3);
    EXPECT_EQ(rooms[0].ssh, 5);
    EXPECT_EQ(rooms[0].scantime, "2026-12-01");
    EXPECT_EQ(rooms[0].sswz, "东楼");
    EXPECT_EQ(rooms[0].status, 0);
    EXPECT_EQ(rooms[0].tmpStatus, 2);
}

TEST_F(TypedRows, ServerParametersAreParsedItemByItem) {
    const std::string sql = "select fitem,fvalue from tsysparam where fsysid='qy' and fsection='bm'";
    struct Case {
        const char* url;
        const char* host;
        const char* path;
        int port;
    };
    // Start-up presets the port to -1 and the texts to empty.
    const Case cases[] = {
        {"http://bm.host:8080/bmapp/servlet", "bm.host", "bmapp", 8080},
        {"http://bm.host/bmapp", "bm.host", "bmapp", 80},
        {"http://bm.host", "", "", -1},
        {"markbm", "", "markbm", -1},
        {"HTTP://bm.host/x", "", "HTTP://bm.host/x", -1},
        {"https://bm.host/x", "", "https://bm.host/x", -1},
        {"http://bm.host:abc/x", "bm.host", "x", 0},
        {"http://h//x", "h", "/x", 80},
    };
    for (const auto& c : cases) {
        server->AnswerQuery(sql, peers::QueryRows{{"bmURL", c.url}});
        int useBm = -1, images = -1, port = -1;
        std::string host, path, user, key;
        ASSERT_EQ(WSClient::GetSystemParams(error, useBm, host, path, port, user, images, key), 1) << c.url;
        EXPECT_EQ(host, c.host) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
        EXPECT_EQ(useBm, -1) << "no row set it";
    }

    server->AnswerQuery(sql, peers::QueryRows{{"useBmDb", " 1"},
                                              {"securityImage", "1"},
                                              {"securityKey", " k e y \t "},
                                              {"bmUser", "bm"},
                                              {"bmPwd", "secret"},
                                              {"SecurityKey", "ignored"},
                                              {"bmUser", "later"}});
    int useBm = -1, images = -1, port = -1;
    std::string host, path, user, key;
    ASSERT_EQ(WSClient::GetSystemParams(error, useBm, host, path, port, user, images, key), 1);
    EXPECT_EQ(useBm, 0);
    EXPECT_EQ(images, 1);
    EXPECT_EQ(key, " k e y");
    EXPECT_EQ(user, "later");
}

TEST_F(TypedRows, ListsAppendInRowOrder) {
    server->AnswerQuery(known::ExamineeList(false, true, ExamineeFilter::None),
                        peers::QueryRows{{"1", "K1", "甲", "A", "T1", "1", "0", "", "5"},
                                         {"2", "K2", "乙", "B", "K2", "0", "1", "", "5"}});
    std::vector<KS> examinees(1);
    ASSERT_EQ(WSClient::GetRoomExaminees(error, 9, "01", "5", examinees), 1);
    ASSERT_EQ(examinees.size(), 3u);
    EXPECT_EQ(examinees[1].ksh, "T1");
    EXPECT_EQ(examinees[1].ksh2, "K1");
    EXPECT_EQ(examinees[2].zwh, 2);
    EXPECT_EQ(examinees[2].qkflag, "1");
    EXPECT_EQ(examinees[2].bh, 5);

    server->AnswerQuery(known::Sites(peers::known::SiteCode::None, 0),
                        peers::QueryRows{{"3", "三中", "三", "4401"}, {"5", "五中", "五", "4402"}});
    std::vector<Kc> sites;
    ASSERT_EQ(WSClient::GetSites(error, 9, "01", "", "", sites), 1);
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(sites[1].xxh, 5);
    EXPECT_EQ(sites[1].mc, "五中");
    EXPECT_EQ(sites[1].jc, "五");
    EXPECT_EQ(sites[1].sxh, 4402);
}
