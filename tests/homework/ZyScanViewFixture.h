// Set-up of the homework screen tests: a teacher (exam 0) whose data the double hands out, the
// class 2013年5班 of term 12 with five students, its question sets, the homework card template in
// the program folder, and homework cards rendered from it for the folder scanner source.
#pragma once

#include "tests/scan_room/ScanScreenFixture.h"

#include "common/CIniFile.h"
#include "homework/CSelTTDlg.h"
#include "homework/CZyScanView.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TemplateXml.h"
#include "tests/peers/server/DemoFolder.h"
#include "tests/peers/server/KnownStatements.h"
#include "tests/peers/server/ServletScripts.h"
#include "tests/support/ListTexts.h"
#include "tests/support/SheetRenderer.h"

#include <fmt/format.h>

#include <algorithm>

// The homework screen with the card template in the program folder and cards to render.
class ZyScreenTest : public ScanScreenTest {
protected:
    void SetUp() override {
        ScanScreenTest::SetUp();
        user.km.testh = 0;
        user.km.kmh = "02";
        CParam::TYPE = std::string(".jpg");
        CParam::SHOWUI = 0;
        CParam::SCANTYPE = 0;
        CParam::NEED_ROTATE = 0;
        const std::string path = CParam::MakeHomeworkTemplatePath("kwzy");
        fs::copy_file(supportTemplatePath("kwzy.mb"), path, fs::copy_options::overwrite_existing);
        tpl = loadTemplateFile(path);
        ASSERT_TRUE(tpl);
    }
    CZyScanView* OpenScreen() { return Open<CZyScanView>(Screen::HomeworkScan, kCmdHomeworkScan); }

    // Side index (0 front, 1 back) of a card: the seat and page number (front only) and one score
    // per question from the first box.
    cv::Mat Card(int side, const std::string& seat, const std::string& zypno,
                 const std::vector<std::string>& scores, bool upsideDown = false) const {
        const TMbPage& page = *tpl->page(side);
        RenderOptions o;
        o.upsideDown = upsideDown;
        if (side == 0) {
            o.fills = SheetRenderer::fillsForText(*page.findGroup("ZWH"), seat);
            for (auto& f : SheetRenderer::fillsForText(*page.findGroup("zypno"), zypno))
                o.fills.push_back(f);
        }
        for (std::size_t k = 0; k < scores.size(); ++k)
            for (auto& f :
                 SheetRenderer::fillsForAnswers(*page.findGroup(fmt::format("F#{}", k + 1)), {scores[k]}))
                o.fills.push_back(f);
        return SheetRenderer::render(*tpl, side, o);
    }
    void Feed(const std::vector<cv::Mat>& pages) {
        fs::remove_all(sheets());
        fs::create_directories(sheets());
        for (std::size_t i = 0; i < pages.size(); ++i)
            ASSERT_TRUE(cv::imwrite(fmt::format("{}/card-{:02}.png", sheets(), i + 1), pages[i]));
    }
    // A scan run through button 1002, ended by its statistics box.
    void Scan(CZyScanView& view) {
        driver.ExpectMessageBox(ui::IDOK, "当次扫描页数");
        view.PressButton(1002);
    }

    // The double serving a copy of the demo's data (kept in data), and the demo teacher logged in
    // by password.
    void InstallDemo(TempDir& data) {
        std::string error;
        ASSERT_TRUE(
            peers::DemoFolder::InstallCopy(fs::path(TESSAL_DEMO_DIR) / "server", data.str(), *server, error))
            << error;
        user.userid = "TEACHER";
        user.kmh = "02"; // a password login brings no preset
    }

    std::unique_ptr<TMbTemplate> tpl;
};

// The double knowing the teacher T01 with class 2013年5班 of term 12, five students and two sets;
// the teacher logged in with the preset of set T15 (five questions).
class ZyScanViewTest : public ZyScreenTest {
protected:
    void SetUp() override {
        ZyScreenTest::SetUp();
        user.userid = "T01";
        user.kmh = "02_T15_3301_12_2013_5_5";
        peers::TeacherInfo info;
        info.questionSet.sxh = 1;
        info.questionSet.xxh = 3301;
        info.questionSet.kmh = "02";
        info.questionSet.njh = 2013;
        info.questionSet.bjh = 5;
        info.questionSet.tth = "T15";
        info.subjects = {{"01", "语文", "语文"}, {"02", "数学", "数学"}};
        XQ term;
        term.int1 = 12;
        term.text1 = "2013学年第一学期";
        info.terms.push_back(term);
        term.int1 = 13;
        term.text1 = "2013学年第二学期";
        info.terms.push_back(term);
        NJ grade;
        grade.int1 = 12;
        grade.int3 = 2013;
        grade.text1 = "初一";
        info.grades.push_back(grade);
        for (int cls : {4, 5}) {
            BJ c;
            c.int1 = 12;
            c.int3 = 2013;
            c.int4 = cls;
            info.classes.push_back(c);
        }
        server->Script("/sgetteacherinfo", peers::MakeTeacherInfoReply(info));
        server->AnswerQuery(Fixed("from tks k,tksbj b"), [this](const peers::Statement&) { return roster; });
        server->AnswerQuery(Fixed("from zy_zytt"), {{"T16", "第二课", "3", "0", "1", "2013-09-02 10:00"},
                                                    {"T15", "第一课", "5", "1", "0", ""}});
        for (int seat = 1; seat <= 5; ++seat)
            roster.push_back({std::to_string(seat), fmt::format("S{}", seat), fmt::format("学生{}", seat)});
    }

    static cv::Mat BlankPage() { return cv::Mat(1754, 1240, CV_8UC1, cv::Scalar(250)); }
    static std::string SetDir(const std::string& leaf) {
        return fmt::format("{}/12/3301/2013/02/5/T15/{}", CParam::PICDIR.get(), leaf);
    }
    // The messages of the error folder's side files, in name order.
    static std::vector<std::string> ErrorMessages() {
        std::vector<std::string> texts;
        for (const std::string& name : Names(SetDir("error")))
            if (name.size() > 4 && name.substr(name.size() - 4) == ".ini")
                texts.push_back(SideText(SetDir("error") + "/" + name, "msg"));
        return texts;
    }

    peers::QueryRows roster;
};
