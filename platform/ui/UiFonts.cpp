/*
 * Names the fontconfig file in the environment and sets the application font, one step before the
 * application exists and one after.
 */
#include "platform/ui/UiFonts.h"

#include "platform/ui/UiApp.h"

#include <QApplication>
#include <QFont>

#include <cstdlib>

namespace ui {

void UiFonts::PrepareFontConfig() {
    if (std::getenv("FONTCONFIG_FILE") != nullptr)
        return;
    const auto conf = UiApp::FindResource("fonts/fonts.conf");
    if (conf.empty())
        return;
    std::error_code ec;
    // An absolute path still holds after a change of working directory.
    const auto absolute = std::filesystem::absolute(conf, ec);
    setenv("FONTCONFIG_FILE", (ec ? conf : absolute).c_str(), 1);
}

void UiFonts::SetApplicationFont() {
    QApplication::setFont(QFont("MS Sans Serif", 9));
}

} // namespace ui
