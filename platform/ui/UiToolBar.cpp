/*
 * Builds a frame's toolbar from a loaded layout and routes each button to one command callback.
 * Create must succeed before there are any buttons; the queries read the bar's actions, where each
 * button keeps its command id as data. The frame owns the bar, and the QPointer becomes null when
 * the frame destroys it.
 */
#include "platform/ui/UiToolBar.h"

#include "platform/ui/UiApp.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiTestDriver.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

namespace ui {

bool UiToolBar::Create(QMainWindow* frame, int id, std::function<void(int)> command) {
    if (!UiApp::CheckUiThread("UiToolBar::Create"))
        return false;
    std::string error;
    auto spec = UiLayout::LoadToolBar(id, &error);
    if (!spec) {
        UiTestDriver::ReportFailure("toolbar " + std::to_string(id) + ": " + error);
        return false;
    }
    // Only reached once the layout has loaded, so a failed Create keeps the previous bar.
    delete bar_.data();
    bar_ = new QToolBar(frame);
    bar_->setObjectName(QString("toolbar_%1").arg(id));
    bar_->setFloatable(false);
    frame->addToolBar(Qt::TopToolBarArea, bar_);
    for (const auto& b : spec->buttons) {
        // Command 0 marks a separator, not a button.
        if (b.command == 0) {
            bar_->addSeparator();
            continue;
        }
        QAction* action = bar_->addAction(QString::fromStdString(b.text));
        action->setData(b.command);
        const int cmd = b.command;
        // Each button holds its own copy of the callback, and the bar as context ends the
        // connection when it is deleted.
        QObject::connect(action, &QAction::triggered, bar_, [command, cmd] { command(cmd); });
    }
    ShowWindow(!spec->hidden);
    return true;
}

void UiToolBar::ShowWindow(bool show) {
    // Stored before the checks, so the wish is kept even without a bar.
    shown_ = show;
    if (bar_ && UiApp::CheckUiThread("UiToolBar::ShowWindow"))
        bar_->setVisible(show);
}

// QWidget::isVisible would be false as long as the frame is hidden.
bool UiToolBar::IsWindowVisible() const {
    // The frame itself may not be shown yet: the bar's own state is what counts.
    return bar_ && shown_;
}

bool UiToolBar::HasButton(int command) const {
    for (QAction* a : Buttons())
        if (a->data().toInt() == command)
            return true;
    return false;
}

QToolBar* UiToolBar::Widget() const {
    return bar_.data();
}

std::vector<QAction*> UiToolBar::Buttons() const {
    std::vector<QAction*> out;
    if (!bar_)
        return out;
    for (QAction* a : bar_->actions())
        if (!a->isSeparator())
            out.push_back(a);
    return out;
}

} // namespace ui
