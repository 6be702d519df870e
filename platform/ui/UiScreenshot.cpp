/*
 * Turns a window, given by pointer or by id, into a PNG file. The id overload finds the widget and
 * hands it to the pointer overload, which checks the name, lets pending events run and saves. Both
 * read the folder afresh and, when it is empty, return before checking or reporting anything.
 */
#include "platform/ui/UiScreenshot.h"

#include "platform/ui/UiApp.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiWnd.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

namespace ui {

std::filesystem::path UiScreenshot::Folder() {
    const char* env = std::getenv("TESSAL_SHOTS");
    return env != nullptr && *env != '\0' ? std::filesystem::path(env) : std::filesystem::path();
}

std::filesystem::path UiScreenshot::Save(QWidget* window, const std::string& name) {
    const auto folder = Folder();
    if (folder.empty() || !UiApp::CheckUiThread("UiScreenshot::Save"))
        return {};
    // The name must stay one path component, since a slash could lead the file out of the folder.
    if (window == nullptr || name.empty() || name == "." || name == ".." ||
        name.find('/') != std::string::npos) {
        UiTestDriver::ReportFailure("screenshot \"" + name + "\": no window or not a file name");
        return {};
    }
    // The error code keeps create_directories from throwing; a folder that could not be made shows
    // up as the failed save below.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto path = folder / (name + ".png");
    UiApp::PumpMessages(); // pending layouts and paints first
    if (!UiWnd(window).SaveWindowPng(path.string())) {
        UiTestDriver::ReportFailure("screenshot: cannot write " + path.string());
        return {};
    }
    return path;
}

std::filesystem::path UiScreenshot::Save(int id, const std::string& name) {
    if (Folder().empty() || !UiApp::CheckUiThread("UiScreenshot::Save"))
        return {};
    // Controls carry their control id too; their object names tell them apart ("ctl_<id>").
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->property("ui_id").toInt() == id && !w->objectName().startsWith("ctl_") && w->isVisible())
            return Save(w, name.empty() ? std::to_string(id) : name);
    }
    UiTestDriver::ReportFailure("screenshot: no shown window of id " + std::to_string(id));
    return {};
}

} // namespace ui
