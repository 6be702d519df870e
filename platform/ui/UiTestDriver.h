// Answers the message boxes, choosers, popup menus and modal dialogs of the window layer
// in tests, and turns an unexpected one into a test failure that shows its text.
//
// The driver is armed when the Qt platform is "offscreen" (the test command sets it) or by
// Arm(true). While armed nothing waits for a person: each box, chooser, menu or dialog takes
// the next queued answer, which must be of its kind; anything else is reported through the
// failure handler and answered with Cancel / No / nothing. A test installs its handler once:
//     ui::UiTestDriver::Instance().SetFailureHandler([](const std::string& t) { ADD_FAILURE() << t; });
// Without a handler a failure is printed and the process aborts, so no run passes unnoticed.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class UiDialog;

class UiTestDriver {
public:
    using FailureHandler = std::function<void(const std::string&)>;
    using DialogAnswer = std::function<void(UiDialog&)>;

    static UiTestDriver& Instance();
    static void ReportFailure(const std::string& text);

    void SetFailureHandler(FailureHandler handler);
    void Arm(bool on);
    bool Armed() const;

    // Queued answers, taken in order. An empty "contains" matches any text.
    void ExpectMessageBox(int answer, std::string textContains = {});
    void ExpectOpenFile(std::optional<std::string> path);
    void ExpectSaveFile(std::optional<std::string> path);
    void ExpectFolder(std::optional<std::string> path);
    void ExpectChoice(std::optional<int> index, std::string titleContains = {});
    void ExpectMenu(int command); // 0 dismisses the menu
    // The callback runs inside the dialog's modal loop after its initial update; it fills the
    // controls and presses a button that ends the dialog. Dialog id 0 matches any dialog.
    void ExpectDialog(int dialogId, DialogAnswer answer);

    // Answers still queued; a test that ends with some left was not driven as it meant.
    size_t Pending() const;
    // Drops the queue and reports what was left in it.
    void VerifyAndReset();
    // Texts of the message boxes shown since the last call, in order.
    std::vector<std::string> TakeShownTexts();

    // Called by the layer while armed.
    int AnswerMessageBox(const std::string& text, const std::string& caption, int type);
    std::optional<std::string> AnswerFileChooser(int kind, const std::string& title);
    std::optional<int> AnswerChoice(const std::string& title, const std::vector<std::string>& items);
    int AnswerMenu(int menuId);
    // Empty when the dialog was not expected (already reported).
    DialogAnswer TakeDialogAnswer(int dialogId, const std::string& caption);

    enum Kind { MessageBox, OpenFile, SaveFile, Folder, Choice, Menu, Dialog };

private:
    struct Expectation {
        Kind kind;
        int number = 0;
        std::optional<std::string> text;
        std::string contains;
        std::optional<int> index;
        DialogAnswer dialog;
    };
    UiTestDriver();
    std::optional<Expectation> Take(Kind kind, const std::string& what, const std::string& shown);
    static const char* KindName(Kind kind);

    mutable std::recursive_mutex mutex_;
    std::vector<Expectation> queue_;
    std::vector<std::string> shown_;
    FailureHandler handler_;
    bool armed_ = false;
};

} // namespace ui
