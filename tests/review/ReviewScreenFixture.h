// The review screens opened from a main frame as the program opens them: server mode against the
// double, a program folder with the two-page test template installed as subject 01's, and page
// images of examinees rendered from it into the picture folder.
#pragma once

#include "ReviewServerFixture.h"

#include "app/CMainFrame.h"
#include "common/CUtils.h"
#include "image/CGxImage.h"
#include "platform/ui/UiChildFrame.h"

#include "recognition/PageRecord.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TemplateXml.h"
#include "tests/support/SheetRenderer.h"
#include <QMainWindow>
#include <QMdiSubWindow>

#include <opencv2/imgcodecs.hpp>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ReviewScreenTest : public ReviewServerTest {
protected:
    void SetUp() override {
        ReviewServerTest::SetUp();
        std::filesystem::create_directories(root / "home");
        CParam::appDir = (root / "home").string();
        CParam::usehttp = 1;
        CParam::appname = server->appname();
        // No scanner manager: these screens do not scan.
        setenv("TESSAL_DSM", (root / "no-manager.so").c_str(), 1);
        user.userid = "CHECK";
        user.km.testh = 2026;
        user.km.kmh = "01";
        user.km.mc = "语文";
        user.km.dtkface = 2;
        user.mbname = "S01";
        user.rights = "1111111111";
        templatePath = CParam::MakeTemplatePath(2026, "01", "S01");
        std::filesystem::create_directories(std::filesystem::path(templatePath).parent_path());
        tpl = loadTemplateFile(supportTemplatePath("sheet3_200.mb").string());
        frame = std::make_unique<CMainFrame>(user);
        ASSERT_TRUE(frame->OnCreate());
        frame->ShowWindow(false);
        frame->Widget()->resize(1280, 800); // the size of the demo's screen
    }
    void TearDown() override {
        if (frame && frame->IsWindow())
            frame->DestroyWindow();
        frame.reset();
        unsetenv("TESSAL_DSM");
        ReviewServerTest::TearDown();
    }
    void InstallTemplate() {
        std::filesystem::copy_file(supportTemplatePath("sheet3_200.mb"), templatePath,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The screen's view, opened by its menu command as the operator opens it.
    template <class View> View* Open(Screen screen, int command) {
        CMainFrame::SetViewFactory(screen, [this] { return std::make_unique<View>(user); });
        frame->ChooseMenuCommand(command);
        CMainFrame::SetViewFactory(screen, nullptr);
        ui::UiChildFrame* child = frame->ScreenFrame(screen);
        return child ? dynamic_cast<View*>(child->GetActiveView()) : nullptr;
    }
    void Close(Screen screen) {
        if (ui::UiChildFrame* child = frame->ScreenFrame(screen))
            child->SendClose();
        ui::UiApp::PumpMessages();
    }

    // Page index of the template filled with answers (group name to one answer per question) and the
    // examinee number, filed as the examinee's page image; returns the page's result string.
    std::string FilePage(const std::string& ksh, int index,
                         const std::map<std::string, std::vector<std::string>>& answers,
                         bool readable = true) {
        const TMbPage& page = *tpl->page(index);
        RenderOptions o;
        o.fills = SheetRenderer::fillsForText(*page.findGroup("KSH"), ksh);
        for (const auto& [group, items] : answers)
            for (const CellFill& f : SheetRenderer::fillsForAnswers(*page.findGroup(group), items))
                o.fills.push_back(f);
        const cv::Mat sheet = SheetRenderer::render(*tpl, index, o);
        const std::string path =
            CUtils::MakeImagePath(CParam::PICDIR, CParam::TYPE, 2026, "01", ksh, CUtils::IntToStr(index + 1));
        EXPECT_TRUE(cv::imwrite(path, sheet));
        auto image = CGxImage::fromFile(path.c_str(), -1); // as the screens read it
        const OMR record = RecognizePageRecord(tpl.get(), *image, index + 1, RecognitionOptions());
        EXPECT_EQ(record.status == 0, readable) << record.msg;
        return record.omrstr;
    }

    CUser user;
    std::string templatePath;
    std::unique_ptr<TMbTemplate> tpl;
    std::unique_ptr<CMainFrame> frame;
};
