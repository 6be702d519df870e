// Message boxes and choosers. While UiTestDriver is armed they take its queued answers.
#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace ui {

class UiCommonDialogs {
public:
    // type: MB_OK, MB_OKCANCEL or MB_YESNO, optionally with an MB_ICON... value.
    // Returns IDOK, IDCANCEL, IDYES or IDNO.
    static int MessageBox(const std::string& text, const std::string& caption = {}, int type = 0,
                          QWidget* owner = nullptr);

    // filter: pairs of a description and a pattern list ("模板文件(*.mb)", "*.mb"); defaultExt without dot.
    using Filter = std::vector<std::pair<std::string, std::string>>;
    static std::optional<std::string> ChooseOpenFile(const std::string& title, const Filter& filter,
                                                     const std::string& defaultExt = {},
                                                     const std::string& start = {}, QWidget* owner = nullptr);
    static std::optional<std::string> ChooseSaveFile(const std::string& title, const Filter& filter,
                                                     const std::string& defaultExt = {},
                                                     const std::string& start = {}, QWidget* owner = nullptr);
    static std::optional<std::string> ChooseFolder(const std::string& title, const std::string& start = {},
                                                   QWidget* owner = nullptr);
    // A list to pick one entry from (the scanner source chooser); the index of the chosen entry.
    static std::optional<int> ChooseFromList(const std::string& title, const std::vector<std::string>& items,
                                             int current = 0, QWidget* owner = nullptr);
};

} // namespace ui
