// Set-up of the scanning screen tests: a main frame over a program folder of its own, server mode
// pointed at the double, the texts the lower layers meant for the operator, and the screens
// plugged in as the program plugs them.
#pragma once

#include "ScanRoomDialogFixture.h"

#include "app/CMainFrame.h"
#include "common/CIniFile.h"
#include "common/CMessage.h"
#include "platform/ui/UiChildFrame.h"
#include "tests/common/TestFiles.h"
#include "tests/peers/server/KnownStatements.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiSubWindow>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The texts of a combo box's entries, in order; none for a widget that is not a combo box.
inline std::vector<std::string> ComboTexts(QWidget* combo) {
    std::vector<std::string> texts;
    auto* box = qobject_cast<QComboBox*>(combo);
    for (int i = 0; box && i < box->count(); ++i)
        texts.push_back(box->itemText(i).toStdString());
    return texts;
}

class ScanScreenTest : public ScanRoomDialogTest {
protected:
    void SetUp() override {
        ScanRoomDialogTest::SetUp();
        CParam::appDir = home.str();
        CParam::PICDIR = home.file("pic");
        fs::create_directories(home.file("pic"));
        CParam::usehttp = 1;
        CParam::appname = server->appname();
        user.mbname = "SC01";
        user.rights = "1100000000";
        // The scanner manager with no SANE device: the folder source over sheets/ is the default.
        fs::create_directories(home.file("sane"));
        std::ofstream(home.file("sane") + "/dll.conf") << "\n";
        setenv("SANE_CONFIG_DIR", home.file("sane").c_str(), 1);
        setenv("TESSAL_DSM", TESSAL_DSM_PATH, 1);
        setenv("TESSAL_DSM_CONFIG", home.file("dsm.ini").c_str(), 1);
        fs::create_directories(sheets());
        std::ofstream(home.file("dsm.ini")) << "folder=" << sheets() << "\ndefault=图片文件夹\n";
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
        ScanRoomDialogTest::TearDown();
    }
    // The screen's view, opened by its menu command as the operator opens it.
    template <class View> View* Open(Screen screen, int command) {
        CMainFrame::SetViewFactory(screen, [this] { return std::make_unique<View>(user, frame.get()); });
        frame->ChooseMenuCommand(command);
        CMainFrame::SetViewFactory(screen, nullptr);
        ui::UiChildFrame* child = frame->ScreenFrame(screen);
        return child ? dynamic_cast<View*>(child->GetActiveView()) : nullptr;
    }

    // Every shown label, button and combo entry of a form is whole, in a font that has its glyphs.
    static void ExpectTextsFit(QWidget* form) {
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            QStringList texts;
            int room = w->contentsRect().width();
            if (auto* label = qobject_cast<QLabel*>(w)) {
                texts << label->text();
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                texts << button->text();
                if (w->property("ui_kind") == "check")
                    room -= 20; // the box
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                for (int i = 0; i < combo->count(); ++i)
                    texts << combo->itemText(i);
                room -= 24; // the drop-down arrow
            }
            const QFontMetrics metrics(w->font());
            for (const QString& text : texts) {
                EXPECT_LE(metrics.horizontalAdvance(text), room) << text.toStdString();
                for (QChar c : text)
                    EXPECT_TRUE(metrics.inFont(c)) << text.toStdString();
            }
        }
    }
    std::string sheets() const { return home.file("sheets"); }
    // The statement of the double's fixed list that holds part.
    static std::string Fixed(const std::string& part) {
        const auto& all = peers::FixedStatements();
        return *std::find_if(all.begin(), all.end(),
                             [&](const std::string& s) { return s.find(part) != s.npos; });
    }
    // The names of a folder's entries, sorted.
    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A key of section "MSG" of an error image's side file; "<none>" when it cannot be read.
    static std::string SideText(const std::string& path, const std::string& key) {
        CIniFile ini;
        const auto slash = path.rfind('/');
        ini.SetFolder(path.substr(0, slash));
        ini.SetFileName(path.substr(slash + 1));
        std::string value;
        if (ini.OpenRead() == 0 || ini.ReadString("MSG", key, value) == 0)
            return "<none>";
        return value;
    }

    // Plain sheets as a scanner gives them, told apart by their width; names in feeding order.
    void RenderSheets(int count) {
        fs::remove_all(sheets());
        fs::create_directories(sheets());
        for (int i = 0; i < count; ++i) {
            cv::Mat sheet(300, 200 + i, CV_8UC1, cv::Scalar(255));
            cv::rectangle(sheet, {10, 10}, {sheet.cols - 11, sheet.rows - 11}, cv::Scalar(0), 3);
            cv::putText(sheet, "Page " + std::to_string(i + 1), {30, 50}, cv::FONT_HERSHEY_SIMPLEX, 0.8,
                        cv::Scalar(0), 2);
            ASSERT_TRUE(cv::imwrite(sheets() + "/sheet-" + std::to_string(i + 1) + ".png", sheet));
        }
    }

    TempDir home;
    std::vector<std::string> messages;
    CMessage::Handler previous;
    std::unique_ptr<CMainFrame> frame;
};
