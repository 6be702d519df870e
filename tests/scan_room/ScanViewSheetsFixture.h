// The exam-room screen with sheets to scan: the two-page test template installed as subject 01's,
// pages rendered for given examinees and fed to the folder source, and the double answering the
// room look-ups and the room's examinee list.
#pragma once

#include "ScanViewFixture.h"

#include "common/CIniFile.h"
#include "common/CUtils.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TemplateXml.h"
#include "tests/peers/server/KnownStatements.h"
#include "tests/support/SheetRenderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>

class ScanViewSheetsTest : public ScanViewTest {
protected:
    void SetUp() override {
        ScanViewTest::SetUp();
        user.rights = "1111111111";
        CParam::TYPE = std::string(".jpg");
        CParam::SHOWUI = 0;
        CParam::SAVEDTK = 1;
        CParam::CLIP = 1;
        CParam::JpegParam = 80;
        const std::string path = CParam::MakeTemplatePath(2026, "01", "SC01");
        fs::create_directories(fs::path(path).parent_path());
        fs::copy_file(supportTemplatePath("sheet3_200.mb"), path, fs::copy_options::overwrite_existing);
        tpl = loadTemplateFile(path);
        ASSERT_TRUE(tpl);
    }

    // One examinee of room 12: seat, the number on the sheets, the number the images are filed under.
    struct Examinee {
        int seat;
        std::string shown;
        std::string storage;
    };
    static std::vector<Examinee> FiveExaminees() {
        std::vector<Examinee> list;
        for (int i = 1; i <= 5; ++i)
            list.push_back({i, fmt::format("2026000{}", i), fmt::format("90000{}", i)});
        return list;
    }
    // The double knows room 12 (scanned before when scanned is set) and its examinees.
    void AnswerRoom12(const std::vector<Examinee>& examinees, bool scanned = false) {
        const std::string flag = scanned ? "1" : "0";
        server->AnswerQuery(Fixed("from tsssm m, tkssj k"), {{"12", flag, "30", "第一中学"}});
        server->AnswerQuery(Fixed("from tsssm m, txx x"), {{"12", flag, "30", "第一中学"}});
        std::vector<std::vector<std::string>> rows;
        // zwh, ksh, xm, abcard, zkzh, scanflag, qkflag, kganswer, ssh
        for (const Examinee& e : examinees)
            rows.push_back({std::to_string(e.seat), e.storage, "考生" + std::to_string(e.seat), "A", e.shown,
                            "0", "0", "", "12"});
        server->AnswerQuery(peers::known::ExamineeList(false, true, peers::known::ExamineeFilter::None),
                            rows);
    }

    // Page index 0 or 1 of the template with the examinee number and the first question group filled.
    cv::Mat Page(int index, const std::string& number, const std::string& barcode = {}) const {
        const TMbPage& page = *tpl->page(index);
        RenderOptions o;
        if (!number.empty())
            o.fills = SheetRenderer::fillsForText(*page.findGroup("KSH"), number);
        const char* group = index == 0 ? "S#1-5" : "S#9-13";
        for (auto& f : SheetRenderer::fillsForAnswers(*page.findGroup(group), {"A", "B", "C", "D", "A"}))
            o.fills.push_back(f);
        o.barcode = barcode;
        return SheetRenderer::render(*tpl, index, o);
    }
    // The pages in feeding order.
    void Feed(const std::vector<cv::Mat>& pages) {
        fs::remove_all(sheets());
        fs::create_directories(sheets());
        for (std::size_t i = 0; i < pages.size(); ++i)
            ASSERT_TRUE(cv::imwrite(fmt::format("{}/sheet-{:02}.png", sheets(), i + 1), pages[i]));
    }
    // The crop definition file of the subject.
    void WriteCropFile(const std::string& text) {
        std::ofstream(CParam::MakeClipPath(2026, "01", "SC01"), std::ios::binary) << text;
    }

    static std::string RoomDir(const char* leaf, int room = 12) {
        return fmt::format("{}/2026/01/ss_{}/{}", CParam::PICDIR.get(), room, leaf);
    }
    // A file's whole content, empty when it cannot be read.
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The end-of-run dialog 186 closed with one of its buttons; before prepares the next run.
    void ExpectRunEnd(int button, std::function<void()> before = {}) {
        driver.ExpectDialog(186, [=](ui::UiDialog& d) {
            if (before)
                before();
            d.PressButton(button);
            RunPosted();
        });
    }

    // Closes the screen as the operator does, so that the next test step opens a new one.
    void CloseScreen() {
        driver.ExpectMessageBox(ui::IDYES, "确实要退出试室扫描");
        frame->ScreenFrame(Screen::RoomScan)->SendClose();
        ASSERT_EQ(frame->ScreenFrame(Screen::RoomScan), nullptr);
    }
    static OMR Sheet(const std::string& ksh, const std::string& zwh, const std::string& page = "1") {
        OMR r;
        r.ksh = ksh;
        r.zwh = zwh;
        r.page = page;
        return r;
    }
    // The text a refused sheet is thrown with; empty when it is accepted.
    static std::string Refusal(CScanView& view, OMR record) {
        try {
            view.AcceptSheet(record, 1);
        } catch (const std::string& text) {
            return text;
        }
        return {};
    }

    std::unique_ptr<TMbTemplate> tpl;
};

// Helpers of the page and acceptance tests: a page shown as a source puts it into the image control.
inline void ShowPage(CScanView& view, const cv::Mat& page, const std::string& path) {
    ASSERT_TRUE(cv::imwrite(path, page));
    view.ImageView().ReleaseImage();
    ASSERT_EQ(view.ImageView().LoadImageFile(path), 1);
    view.ImageView().DisplayImage(1);
}
