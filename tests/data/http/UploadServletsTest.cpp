#include "tests/data/http/ServerFixture.h"
#include "tests/peers/server/ServletScripts.h"

namespace {

using Texts = std::vector<std::string>;
using Uploads = ServerTest;

TEST_F(Uploads, SubjectFileReadsTextOnlyWithARefusal) {
    const HttpBytes bytes{0x00, 0xFF, 0x10};
    for (const char* servlet : {"/supload", "/suploaddtk"}) {
        SCOPED_TRACE(servlet);
        auto upload =
            std::string(servlet) == "/supload" ? WSClient::UploadImage : WSClient::UploadAnswerCardImage;
        // Result 1 and nothing more is a whole reply here.
        server->Script(servlet, peers::Reply().Int(1));
        ASSERT_EQ(upload(error, "SC01", 2026, "03", "SC01.mb", bytes), 1);
        auto in = server->Requests(servlet).back().fields();
        EXPECT_EQ(in->Text(), "SC01");
        EXPECT_EQ(in->Int(), 2026);
        EXPECT_EQ(in->Text(), "03");
        EXPECT_EQ(in->Text(), "SC01.mb");
        EXPECT_EQ(in->File(), bytes);
        EXPECT_TRUE(in->AtEnd());

        server->Script(servlet, peers::MakeFailure(0, "无权上传"));
        EXPECT_EQ(upload(error, "SC01", 2026, "03", "form.tif", bytes), 0);
        EXPECT_EQ(error, "无权上传");
    }
}

TEST_F(Uploads, HomeworkCardWithTwoCutRegions) {
    server->Script("/uploadzyk", peers::Reply().Int(1).Text(""));
    std::vector<Sosfile> files{{std::string(WSClient::kHomeworkCardPrefix) + "1.jpg", {0xFF, 0xD8, 0x01}},
                               {std::string(WSClient::kHomeworkCropPrefix) + "1_1.jpg", {0x02}},
                               {std::string(WSClient::kHomeworkCropPrefix) + "1_2.jpg", {}}};
    ASSERT_EQ(WSClient::UploadHomework(error, 44, 301, 2, 7, 3, "05", "T9", "S001", files), 1);

    peers::Reply golden;
    golden.Int(44).Int(301).Int(2).Int(7).Int(3).Text("05").Text("T9").Text("S001").Int(3);
    golden.Text("zyk:1.jpg")
        .File({0xFF, 0xD8, 0x01})
        .Text("cqk:1_1.jpg")
        .File({0x02})
        .Text("cqk:1_2.jpg")
        .File({});
    EXPECT_EQ(server->Requests("/uploadzyk").at(0).body, golden.body);
}

TEST_F(Uploads, ExamineeImagesAndQueueRequest) {
    server->Script("/suploadksdtk", peers::Reply().Int(1).Text(""));
    ASSERT_EQ(WSClient::UploadExamineeImages(error, 2026, "03", "1001",
                                             {{"1001_1.jpg", {1, 2}}, {"1001_2.jpg", {3}}}),
              1);
    auto in = server->Requests("/suploadksdtk").at(0).fields();
    EXPECT_EQ(in->Int(), 2026);
    EXPECT_EQ(in->Text(), "03");
    EXPECT_EQ(in->Text(), "1001");
    auto files = peers::ReadNamedFiles(*in);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].first, "1001_2.jpg");
    EXPECT_EQ(files[1].second, HttpBytes{3});
    EXPECT_TRUE(in->AtEnd());

    server->Script("/suploadkspic", peers::Reply().Int(1).Text(""));
    ASSERT_EQ(WSClient::UploadExamineePicture(error, "op1", 2026, "03", {"1001", "1002"}), 1);
    EXPECT_EQ(server->Requests("/suploadkspic").at(0).fields()->Texts(),
              (Texts{"op1", "2026", "03", "2", "1001", "1002"}));
}

TEST_F(Uploads, RowLists) {
    KS a;
    a.ksh = "S001";
    a.zwh = 4;
    a.bh = 12;
    a.scanschedule = "P";
    a.scanstatus = "1";
    a.kgstr = "AB";
    a.msg = "m";
    KS b = a;
    b.ksh = "S002";
    b.scanstatus = "2";
    server->Script("/scjks", peers::Reply().Int(1).Text(""));
    ASSERT_EQ(WSClient::SaveExamineeSheets(error, 2026, "03", {a, b}), 1);
    EXPECT_EQ(server->Requests("/scjks").at(0).fields()->Texts(),
              (Texts{"2026", "03", "2", "S001", "4", "12", "S002", "4", "12"}));

    // The homework screen leaves the answer code and the result string empty.
    server->Script("/savezy", peers::Reply().Int(1).Text(""));
    ASSERT_EQ(WSClient::SaveHomework(error, "t1", 301, 2, 7, 3, "05", "T9", {a, b}), 1);
    EXPECT_EQ(server->Requests("/savezy").at(0).fields()->Texts(),
              (Texts{"t1", "301", "2", "7", "3",    "05", "T9", "2",  "S001", "P", "1",
                     "AB", "m",   "",  "",  "S002", "P",  "2",  "AB", "m",    "",  ""}));
}

TEST_F(Uploads, TeacherInfo) {
    peers::TeacherInfo info;
    info.questionSet.sxh = 44;
    info.questionSet.xxh = 301;
    info.questionSet.kmh = "05";
    info.questionSet.njh = 7;
    info.questionSet.bjh = 3;
    info.questionSet.tth = "T9";
    info.subjects = {{"05", "数", "数学"}, {"06", "英", "英语"}};
    XQ term;
    term.int1 = 20261;
    term.text1 = "上";
    term.text2 = "2026";
    info.terms = {term};
    NJ grade;
    grade.int1 = 7;
    grade.int3 = 2;
    grade.text1 = "七";
    grade.text2 = "初一";
    info.grades = {grade};
    BJ cls;
    cls.int1 = 3;
    cls.int3 = 7;
    cls.int4 = 301;
    cls.text1 = "三班";
    cls.text2 = "x";
    info.classes = {cls, cls};
    server->Script("/sgetteacherinfo", peers::MakeTeacherInfoReply(info));

    TT set;
    set.mc = "kept";
    std::vector<Km> subjects(1);
    std::vector<XQ> terms;
    std::vector<NJ> grades;
    std::vector<BJ> classes;
    ASSERT_EQ(WSClient::GetTeacherInfo(error, "t1", set, subjects, terms, grades, classes), 1);
    EXPECT_EQ(server->Requests("/sgetteacherinfo").at(0).fields()->Texts(), Texts{"t1"});
    EXPECT_EQ(set.sxh, 44);
    EXPECT_EQ(set.xxh, 301);
    EXPECT_EQ(set.kmh, "05");
    EXPECT_EQ(set.njh, 7);
    EXPECT_EQ(set.bjh, 3);
    EXPECT_EQ(set.tth, "T9");
    EXPECT_EQ(set.mc, "kept");
    ASSERT_EQ(subjects.size(), 3u); // appended
    EXPECT_EQ(subjects[2].kmh, "06");
    EXPECT_EQ(subjects[2].mc, "英语");
    ASSERT_EQ(terms.size(), 1u);
    EXPECT_EQ(terms[0].int1, 20261);
    EXPECT_EQ(terms[0].text2, "2026");
    ASSERT_EQ(grades.size(), 1u);
    EXPECT_EQ(grades[0].int1, 7);
    EXPECT_EQ(grades[0].int2, 0);
    EXPECT_EQ(grades[0].int3, 2);
    EXPECT_EQ(grades[0].text2, "初一");
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[1].int2, 0);
    EXPECT_EQ(classes[1].int4, 301);
    EXPECT_EQ(classes[1].text1, "三班");

    // Empty lists still fill the question set.
    server->Script("/sgetteacherinfo", peers::MakeTeacherInfoReply({info.questionSet, {}, {}, {}, {}}));
    TT fresh;
    std::vector<Km> none;
    ASSERT_EQ(WSClient::GetTeacherInfo(error, "t1", fresh, none, terms, grades, classes), 1);
    EXPECT_EQ(fresh.tth, "T9");
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(classes.size(), 2u);
}

} // namespace
