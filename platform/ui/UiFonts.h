// Fonts of the window layer. The stored layouts and the frames name the Windows fonts the
// screens were designed with ("宋体", "黑体", "System", "MS Sans Serif"); the fontconfig file
// res/fonts/fonts.conf, shipped with the program, maps them to Noto CJK (Debian's
// fonts-noto-cjk), so that Chinese texts are drawn by a CJK font of their own and not by a
// fallback of a Latin one. UiApp::Ensure points fontconfig at that file through
// FONTCONFIG_FILE before the application exists, unless FONTCONFIG_FILE is set already (a
// file of one's own should include ours), and makes "MS Sans Serif" 9 pt the application's
// font: the menus', status panes' and default dialog font.
#pragma once

namespace ui {

class UiFonts {
public:
    // Before the application is made.
    static void PrepareFontConfig();
    // After it is made.
    static void SetApplicationFont();
};

} // namespace ui
