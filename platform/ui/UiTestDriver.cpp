/*
 * Lets a test script the answers to modal windows ahead of time. The Expect methods append to one
 * queue; the Answer methods and TakeDialogAnswer go through Take, which removes the front entry if
 * its kind fits, and they turn a missing answer into a default. Problems go to ReportFailure,
 * which calls the test's handler or aborts. One mutex guards the queue, shown texts, handler and
 * armed flag. The Answer methods do not look at the armed flag; that check is left to the caller.
 */
#include "platform/ui/UiTestDriver.h"

#include "platform/ui/UiIds.h"

#include <cstdio>
#include <cstdlib>

namespace ui {

UiTestDriver::UiTestDriver() {
    // "offscreen", or with its options ("offscreen:configfile=screen.json" for another screen size).
    const std::string platform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    // The colon keeps longer names that merely start with "offscreen" from arming the driver.
    armed_ = platform == "offscreen" || platform.starts_with("offscreen:");
}

UiTestDriver& UiTestDriver::Instance() {
    // Built on the first call, so the environment is read once; a later change needs Arm.
    static UiTestDriver driver;
    return driver;
}

void UiTestDriver::ReportFailure(const std::string& text) {
    auto& self = Instance();
    FailureHandler handler;
    {
        std::lock_guard lock(self.mutex_);
        // Copied under the lock and called after it, so a slow handler does not hold up other
        // threads.
        handler = self.handler_;
    }
    if (handler) {
        handler(text);
        return;
    }
    std::fprintf(stderr, "window layer: %s\n", text.c_str());
    std::abort();
}

void UiTestDriver::SetFailureHandler(FailureHandler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void UiTestDriver::Arm(bool on) {
    std::lock_guard lock(mutex_);
    armed_ = on;
}

bool UiTestDriver::Armed() const {
    std::lock_guard lock(mutex_);
    return armed_;
}

void UiTestDriver::ExpectMessageBox(int answer, std::string textContains) {
    std::lock_guard lock(mutex_);
    // The braces follow Expectation's member order: kind, number, text, contains, index, dialog.
    // Here number is the button id to return.
    queue_.push_back({MessageBox, answer, {}, std::move(textContains), {}, {}});
}

void UiTestDriver::ExpectOpenFile(std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    queue_.push_back({OpenFile, 0, std::move(path), {}, {}, {}});
}

void UiTestDriver::ExpectSaveFile(std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    queue_.push_back({SaveFile, 0, std::move(path), {}, {}, {}});
}

void UiTestDriver::ExpectFolder(std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    queue_.push_back({Folder, 0, std::move(path), {}, {}, {}});
}

void UiTestDriver::ExpectChoice(std::optional<int> index, std::string titleContains) {
    std::lock_guard lock(mutex_);
    queue_.push_back({Choice, 0, {}, std::move(titleContains), index, {}});
}

void UiTestDriver::ExpectMenu(int command) {
    std::lock_guard lock(mutex_);
    queue_.push_back({Menu, command, {}, {}, {}, {}});
}

void UiTestDriver::ExpectDialog(int dialogId, DialogAnswer answer) {
    std::lock_guard lock(mutex_);
    // Here number is the dialog id to match, not an answer.
    queue_.push_back({Dialog, dialogId, {}, {}, {}, std::move(answer)});
}

size_t UiTestDriver::Pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void UiTestDriver::VerifyAndReset() {
    std::vector<Expectation> left;
    {
        std::lock_guard lock(mutex_);
        // The queue is emptied before the first report, so leftovers do not reach the next test
        // even if a handler throws. The handler and the armed flag stay as they are.
        left.swap(queue_);
        shown_.clear();
    }
    for (const auto& e : left)
        ReportFailure(std::string("expected ") + KindName(e.kind) + " never came");
}

std::vector<std::string> UiTestDriver::TakeShownTexts() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.swap(shown_);
    return out;
}

const char* UiTestDriver::KindName(Kind kind) {
    switch (kind) {
    case MessageBox:
        return "message box";
    case OpenFile:
        return "file-open chooser";
    case SaveFile:
        return "file-save chooser";
    case Folder:
        return "folder chooser";
    case Choice:
        return "list chooser";
    case Menu:
        return "popup menu";
    case Dialog:
        return "modal dialog";
    }
    return "window";
}

// A wrong kind leaves the front entry queued: if a menu answer is next and a message box comes,
// the failure names both and the menu answer still waits. A text mismatch differs: the entry is
// consumed, the failure reported and the answer still returned.
std::optional<UiTestDriver::Expectation> UiTestDriver::Take(Kind kind, const std::string& what,
                                                            const std::string& shown) {
    std::string failure;
    std::optional<Expectation> taken;
    {
        std::lock_guard lock(mutex_);
        // Recorded before matching, so TakeShownTexts also lists unexpected boxes.
        if (kind == MessageBox)
            shown_.push_back(shown);
        if (queue_.empty() || queue_.front().kind != kind) {
            failure = std::string("unexpected ") + KindName(kind) + ": " + what;
            if (!queue_.empty())
                failure += std::string(" (the next answer is for a ") + KindName(queue_.front().kind) + ")";
        } else {
            taken = std::move(queue_.front());
            queue_.erase(queue_.begin());
            if (!taken->contains.empty() && shown.find(taken->contains) == std::string::npos)
                failure = std::string(KindName(kind)) + " \"" + shown + "\" does not contain \"" +
                          taken->contains + "\"";
        }
    }
    if (!failure.empty())
        ReportFailure(failure);
    return taken;
}

int UiTestDriver::AnswerMessageBox(const std::string& text, const std::string& caption, int type) {
    auto e = Take(MessageBox, "\"" + text + "\" (" + caption + ")", text);
    if (e)
        return e->number;
    // The low four bits hold the button set, with the icon flags above them: MB_YESNO |
    // MB_ICONQUESTION is 0x24, masked to 4, which gives IDNO.
    return (type & 0xF) == MB_YESNO ? IDNO : (type & 0xF) == MB_OKCANCEL ? IDCANCEL : IDOK;
}

std::optional<std::string> UiTestDriver::AnswerFileChooser(int kind, const std::string& title) {
    auto e = Take(static_cast<Kind>(kind), title, title);
    // A scripted nullopt and an unexpected chooser look the same to the caller: cancelled.
    return e ? e->text : std::nullopt;
}

std::optional<int> UiTestDriver::AnswerChoice(const std::string& title,
                                              const std::vector<std::string>& items) {
    std::string what = title + " [";
    for (size_t i = 0; i < items.size(); ++i)
        what += (i ? ", " : "") + items[i];
    what += "]";
    auto e = Take(Choice, what, title);
    if (!e || !e->index)
        return std::nullopt;
    // Checked here because the item count is unknown when the answer is queued. With three items,
    // 0 to 2 pass and 3 is reported, its entry already consumed.
    if (*e->index < 0 || *e->index >= static_cast<int>(items.size())) {
        ReportFailure("list chooser answer " + std::to_string(*e->index) + " is outside " + what);
        return std::nullopt;
    }
    return e->index;
}

int UiTestDriver::AnswerMenu(int menuId) {
    auto e = Take(Menu, "menu " + std::to_string(menuId), {});
    return e ? e->number : 0;
}

UiTestDriver::DialogAnswer UiTestDriver::TakeDialogAnswer(int dialogId, const std::string& caption) {
    std::string what = "dialog " + std::to_string(dialogId) + " \"" + caption + "\"";
    auto e = Take(Dialog, what, caption);
    if (!e)
        return {};
    if (e->number != 0 && e->number != dialogId) {
        ReportFailure("expected dialog " + std::to_string(e->number) + " but " + what + " came");
        return {};
    }
    // An entry without a callback yields a no-op, because an empty function tells the caller that
    // the dialog was not expected.
    return e->dialog ? e->dialog : DialogAnswer([](UiDialog&) {});
}

} // namespace ui
