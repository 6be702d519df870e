// Screenshots for looking at the screens: a PNG of a frame, dialog or form view into the
// folder named by the environment variable TESSAL_SHOTS. Without it nothing is written, so
// tests may take their pictures unconditionally.
#pragma once

#include <filesystem>
#include <string>

class QWidget;

namespace ui {

class UiScreenshot {
public:
    // The folder of TESSAL_SHOTS; empty when it is not set.
    static std::filesystem::path Folder();
    // Writes <folder>/<name>.png of the window as it looks now; the path written, or empty when
    // TESSAL_SHOTS is not set. A failure to write, or a name that is not a plain file name, is reported.
    static std::filesystem::path Save(QWidget* window, const std::string& name);
    // The same for the shown frame, dialog or form view of that resource or layout id; the
    // name defaults to the id.
    static std::filesystem::path Save(int id, const std::string& name = {});
};

} // namespace ui
