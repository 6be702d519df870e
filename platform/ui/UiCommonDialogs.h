// Message boxes and choosers. While UiTestDriver is armed they take its queued answers.
//
// Their standard buttons carry the program's own Chinese texts (是(&Y), 否(&N), 确定, 取消), so
// they read the same whether or not Qt's own translation (UiApp) is installed. A message box
// without an icon kind shows the question icon when it asks (Yes/No, OK/Cancel) and the
// information icon otherwise.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialogButtonBox;
class QMessageBox;
class QWidget;

namespace ui {

class UiCommonDialogs {
public:
    // type: MB_OK, MB_OKCANCEL or MB_YESNO, optionally with an MB_ICON... value.
    // Returns IDOK, IDCANCEL, IDYES or IDNO.
    static int MessageBox(const std::string& text, const std::string& caption = {}, int type = 0,
                          QWidget* owner = nullptr);
    // The box MessageBox shows, not yet shown.
    static std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& text, const std::string& caption,
                                                       int type, QWidget* owner = nullptr);
    // Gives the standard buttons of a button row the program's texts.
    static void NameStandardButtons(QDialogButtonBox& buttons);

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
    // A list that is still growing has more: while the chooser is up it is asked every 100 ms
    // for the whole new list (nullopt while nothing changed) and sets its flag once no further
    // change will come; the index is then one of the latest list. The driver's answer is taken
    // once the list is complete.
    using MoreItems = std::function<std::optional<std::vector<std::string>>(bool& complete)>;
    static std::optional<int> ChooseFromList(const std::string& title, const std::vector<std::string>& items,
                                             int current = 0, QWidget* owner = nullptr, MoreItems more = {});
};

} // namespace ui
