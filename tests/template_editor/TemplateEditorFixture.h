// Set-up of the template maker tests: a main frame over a program folder of its own holding the
// committed two-page test template as the operator's template ("SC01.mb" of exam 2026, subject
// 01) and its pages rendered blank as "SC01_<n>.jpg", server mode pointed at the double, which
// answers the subject list, and the texts the lower layers meant for the operator.
#pragma once

#include "app/CMainFrame.h"
#include "common/CMessage.h"
#include "common/CParam.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/UiChildFrame.h"
#include "platform/ui/UiScreenshot.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTestInput.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TemplateXml.h"
#include "template_editor/CMbView.h"
#include "tests/common/TestFiles.h"
#include "tests/data/http/ServerFixture.h"
#include "tests/support/SheetRenderer.h"

#include "platform/ui/UiSurfaceView.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>

#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

class TemplateEditorTest : public ServerTest {
protected:
    static void SetUpTestSuite() {
        setenv("TESSAL_RES", TEMPLATE_EDITOR_RES, 1);
        ui::UiApp::Ensure();
        // The blank pages of the test sheet, rendered once for the whole suite.
        if (Pages().empty()) {
            auto tpl = loadTemplateFile(TemplatePath());
            for (int page = 0; page < tpl->pageCount; ++page) {
                std::vector<unsigned char> jpeg;
                RenderOptions blank;
                blank.fillPageNumber = false;
                // The option boxes printed dark enough to count as ink, as on a scanned blank sheet.
                blank.boxGrey = 100;
                cv::imencode(".jpg", SheetRenderer::render(*tpl, page, blank), jpeg,
                             {cv::IMWRITE_JPEG_QUALITY, 90});
                Pages().push_back(std::move(jpeg));
            }
        }
    }
    void SetUp() override {
        ServerTest::SetUp();
        driver.SetFailureHandler([](const std::string& text) { ADD_FAILURE() << text; });
        CParam::appDir = home.str();
        CParam::usehttp = 1;
        CParam::appname = server->appname();
        user.userid = "maker";
        user.lb = 1;
        user.km.testh = 2026;
        user.km.kmh = "01";
        user.km.dtkface = 2;
        user.mbname = "SC01";
        const std::string folder = fs::path(CParam::MakeTemplatePath(2026, "01", "SC01")).parent_path();
        fs::create_directories(folder);
        fs::copy_file(TemplatePath(), CParam::MakeTemplatePath(2026, "01", "SC01"));
        for (std::size_t i = 0; i < Pages().size(); ++i)
            WriteBytes(PageImage(static_cast<int>(i) + 1), Pages()[i]);
        server->AnswerQuery("select kmh, mc, dtkface from tkm where testh=?", {{"01", "语文", "2"}});
        previous = CMessage::SetHandler([this](const std::string& text) { messages.push_back(text); });
        frame = std::make_unique<CMainFrame>(user);
        ASSERT_TRUE(frame->OnCreate());
        frame->ShowWindow(true);
    }
    void TearDown() override {
        if (frame && frame->IsWindow())
            frame->DestroyWindow();
        frame.reset();
        CMessage::SetHandler(previous);
        driver.VerifyAndReset();
        driver.SetFailureHandler({});
        ServerTest::TearDown();
    }

    static std::string TemplatePath() { return std::string(TESSAL_SUPPORT_DIR) + "/templates/sheet3_200.mb"; }
    static std::vector<std::vector<unsigned char>>& Pages() {
        static std::vector<std::vector<unsigned char>> pages;
        return pages;
    }
    static std::string PageImage(int n) { return CParam::MakePageImagePath(2026, "01", "SC01", n); }
    static void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    // The template screen as the main frame opens it at the start of a template-maker login.
    CMbView* OpenView() {
        CMainFrame::SetViewFactory(Screen::Template,
                                   [this] { return std::make_unique<CMbView>(user, frame.get()); });
        frame->OpenTemplateView();
        CMainFrame::SetViewFactory(Screen::Template, nullptr);
        ui::UiChildFrame* child = frame->ScreenFrame(Screen::Template);
        return child ? dynamic_cast<CMbView*>(child->GetActiveView()) : nullptr;
    }

    // The tree of a view: the three roots and their children's texts.
    static QTreeWidget* Tree(CMbView& view) {
        return qobject_cast<QTreeWidget*>(view.GetDlgItem(1380).Widget());
    }
    static ui::UiTreeItem Root(CMbView& view, int index) { return Tree(view)->topLevelItem(index); }
    static std::vector<std::string> Children(CMbView& view, int root) {
        std::vector<std::string> texts;
        ui::UiTreeItem r = Root(view, root);
        for (int i = 0; i < r->childCount(); ++i)
            texts.push_back(ui::UiWnd::GetItemText(r->child(i)));
        return texts;
    }
    static ui::UiTreeItem Child(CMbView& view, int root, const std::string& text) {
        ui::UiTreeItem r = Root(view, root);
        for (int i = 0; i < r->childCount(); ++i)
            if (ui::UiWnd::GetItemText(r->child(i)) == text)
                return r->child(i);
        return nullptr;
    }
    static void Click(CMbView& view, ui::UiTreeItem item,
                      ui::UiTestInput::Mouse how = ui::UiTestInput::Click) {
        ui::UiTestInput::ClickTreeItem(view.GetDlgItem(1380), item, how);
    }
    // A drag with the left button on the page view between two points of the view's window.
    static void Drag(CMbView& view, QPoint from, QPoint to) {
        QWidget* w = view.ImageView().GetWindow();
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, (from + to) / 2);
        QTest::mouseMove(w, to);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    }
    // The window point showing image pixel (x, y), and back.
    static QPoint WindowPoint(CMbView& view, int x, int y) {
        const CMbImageViewCtrl& v = view.ImageView();
        // Window points lie inside the view's edge.
        return QPoint(CImageViewCtrl::ImageToSurface(x, v.m_zoomX) - v.m_origin.x + ui::UiSurfaceView::kEdge,
                      CImageViewCtrl::ImageToSurface(y, v.m_zoomY) - v.m_origin.y + ui::UiSurfaceView::kEdge);
    }
    static QPoint ImagePoint(CMbView& view, QPoint at) {
        const CMbImageViewCtrl& v = view.ImageView();
        return QPoint(
            CImageViewCtrl::SurfaceToImage(at.x() - ui::UiSurfaceView::kEdge + v.m_origin.x, v.m_zoomX),
            CImageViewCtrl::SurfaceToImage(at.y() - ui::UiSurfaceView::kEdge + v.m_origin.y, v.m_zoomY));
    }
    static void Shoot(QWidget* widget, const std::string& name) {
        if (!ui::UiScreenshot::Folder().empty()) {
            EXPECT_FALSE(ui::UiScreenshot::Save(widget, name).empty());
        }
    }

    ui::UiTestDriver& driver = ui::UiTestDriver::Instance();
    CUser user;
    TempDir home;
    std::vector<std::string> messages;
    CMessage::Handler previous;
    std::unique_ptr<CMainFrame> frame;
};
