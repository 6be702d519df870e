/*
 * Turns key presses into commands through one event filter on the application object. The filter
 * walks from the widget that got the key up to its window, and the first table on the way holding
 * that exact combination runs its command and swallows the key. Apply and Remove edit the shared
 * list that the filter reads.
 */
#include "platform/ui/UiAccelerators.h"

#include "platform/ui/UiApp.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiLayout.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

struct Table {
    QPointer<QWidget> window;
    std::vector<UiAccelSpec> keys;
    std::function<bool(int)> run;
};

std::vector<Table>& Tables() {
    static std::vector<Table> tables; // UI thread only
    return tables;
}

class Dispatcher : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || Tables().empty())
            return false;
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (widget == nullptr)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const int vk = UiDialog::VkFromQtKey(key->key());
        if (vk == 0)
            return false;
        const auto mods = key->modifiers();
        const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier,
                   alt = mods & Qt::AltModifier;
        // The nearest window with a table decides: a dialog's table before its frame's.
        for (QWidget* w = widget; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
            auto& tables = Tables();
            // A widget without a table, or whose table lacks the key, passes the search on to its
            // parent.
            auto t =
                std::find_if(tables.begin(), tables.end(), [w](const Table& t) { return t.window == w; });
            if (t == tables.end())
                continue;
            for (const auto& a : t->keys) {
                // Modifiers must match exactly: Ctrl+Shift+S does not run an entry for Ctrl+S.
                if (a.vk == vk && a.ctrl == ctrl && a.shift == shift && a.alt == alt) {
                    auto run = t->run; // the command may apply or drop tables
                    // The key counts as handled even when run returns false. Neither t nor a may
                    // be used after this call.
                    run(a.command);
                    return true;
                }
            }
        }
        return false;
    }
};

} // namespace

void UiAccelerators::Install() {
    static Dispatcher* dispatcher = nullptr;
    if (dispatcher != nullptr || QCoreApplication::instance() == nullptr)
        return;
    dispatcher = new Dispatcher; // lives as long as the application
    QCoreApplication::instance()->installEventFilter(dispatcher);
}

bool UiAccelerators::Apply(QWidget* window, int tableId, std::function<bool(int)> run) {
    if (window == nullptr || !UiApp::CheckUiThread("UiAccelerators::Apply"))
        return false;
    // The old table goes first, so a missing or empty new one leaves the window with none.
    Remove(window);
    auto keys = UiLayout::LoadAccelerators(tableId);
    if (keys.empty())
        return false;
    Tables().push_back({window, std::move(keys), std::move(run)});
    return true;
}

void UiAccelerators::Remove(QWidget* window) {
    // Entries whose window has been destroyed are swept out here too.
    std::erase_if(Tables(), [window](const Table& t) { return !t.window || t.window == window; });
}

bool UiAccelerators::Apply(UiDialog& dialog, int tableId) {
    // The table keeps a reference to dialog, which must outlive its use.
    return Apply(dialog.Widget(), tableId, [&dialog](int command) { return dialog.SendCommand(command); });
}

} // namespace ui
