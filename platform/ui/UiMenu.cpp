#include "platform/ui/UiMenu.h"

#include "platform/ui/UiApp.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiTestDriver.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QStatusTipEvent>

namespace ui {

void UiMenu::Fill(QMenu& menu, const UiMenuSpec& spec) {
    for (const auto& item : spec.items) {
        if (item.separator) {
            menu.addSeparator();
        } else if (!item.items.empty()) {
            QMenu* sub = menu.addMenu(QString::fromStdString(item.text));
            Fill(*sub, item);
        } else {
            QAction* action = menu.addAction(QString::fromStdString(item.text));
            action->setData(item.id);
            // The command's prompt of the string table shows in the frame's status bar.
            if (const std::string prompt = UiLayout::LoadString(item.id); !prompt.empty())
                action->setStatusTip(QString::fromStdString(prompt));
        }
    }
}

void UiMenu::ShowPrompts(QMenu& menu, QWidget* owner) {
    if (owner == nullptr)
        return;
    // A popup is a window of its own: its prompts go to the owner, which hands them on to the
    // frame's status bar; leaving the menu empties the message again.
    auto tell = [owner = QPointer<QWidget>(owner)](const QString& text) {
        if (owner) {
            QStatusTipEvent tip(text);
            QCoreApplication::sendEvent(owner, &tip);
        }
    };
    QObject::connect(&menu, &QMenu::hovered, &menu, [tell](QAction* action) { tell(action->statusTip()); });
    QObject::connect(&menu, &QMenu::aboutToHide, &menu, [tell] { tell(QString()); });
}

int UiMenu::TrackPopup(int menuId, int index, const QPoint& globalPos, QWidget* owner) {
    if (!UiApp::CheckUiThread("TrackPopup"))
        return 0;
    std::string error;
    auto spec = UiLayout::LoadMenu(menuId, &error);
    if (!spec || index < 0 || index >= static_cast<int>(spec->items.size())) {
        UiTestDriver::ReportFailure("menu " + std::to_string(menuId) + " has no submenu " +
                                    std::to_string(index) + (error.empty() ? "" : ": " + error));
        return 0;
    }
    if (UiTestDriver::Instance().Armed())
        return UiTestDriver::Instance().AnswerMenu(menuId);
    QMenu menu(owner);
    Fill(menu, spec->items[index]);
    ShowPrompts(menu, owner);
    QAction* chosen = menu.exec(globalPos);
    return chosen ? chosen->data().toInt() : 0;
}

} // namespace ui
