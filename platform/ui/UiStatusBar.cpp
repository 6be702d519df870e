/*
 * Builds a status bar from a layout and serves its panes by id. Create loads the pane ids, makes
 * the bar and lets SetIndicators fill it; the text calls then reach a label through Find. The Qt
 * parents own bar and labels, so the guarded pointers held here turn null when Qt destroys them
 * first.
 */
#include "platform/ui/UiStatusBar.h"

#include "platform/ui/UiApp.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiTestDriver.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>

namespace ui {

bool UiStatusBar::Create(QWidget* parent, int id) {
    if (!UiApp::CheckUiThread("UiStatusBar::Create"))
        return false;
    std::string error;
    // Loaded before the old bar is deleted, so a failed load leaves an existing bar as it was.
    auto panes = UiLayout::LoadStatusBar(id, &error);
    if (!panes) {
        UiTestDriver::ReportFailure("status bar " + std::to_string(id) + ": " + error);
        return false;
    }
    delete bar_.data();
    bar_ = new QStatusBar(parent);
    bar_->setSizeGripEnabled(false);
    SetIndicators(*panes);
    return true;
}

void UiStatusBar::SetIndicators(const std::vector<int>& ids) {
    if (!bar_ || !UiApp::CheckUiThread("SetIndicators"))
        return;
    // When Create has just replaced the bar, its labels died with it and these pointers are null,
    // which delete ignores.
    for (auto& pane : panes_)
        delete pane.label.data();
    panes_.clear();
    for (int id : ids) {
        auto* label = new QLabel(bar_);
        label->setObjectName(QString("pane_%1").arg(id));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (id == 0) {
            bar_->addWidget(label, 1);
        } else {
            const QString text = QString::fromStdString(UiLayout::LoadString(id));
            // A text 60 pixels wide gives a minimum width of 68.
            label->setText(text);
            // The string's blanks reserve the room of the texts set later; a longer text widens it.
            label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance(text) + 8);
            bar_->addPermanentWidget(label);
        }
        panes_.push_back({id, label});
    }
}

// The first pane wins if an id occurs twice; null also results when the pane is listed but its
// label is gone.
QLabel* UiStatusBar::Find(int id) const {
    for (const auto& pane : panes_)
        if (pane.id == id)
            return pane.label.data();
    return nullptr;
}

bool UiStatusBar::SetPaneText(int id, const std::string& text) {
    if (!UiApp::CheckUiThread("SetPaneText"))
        return false;
    QLabel* label = Find(id);
    if (label == nullptr)
        return false;
    label->setText(QString::fromStdString(text));
    return true;
}

std::string UiStatusBar::GetPaneText(int id) const {
    if (!UiApp::CheckUiThread("GetPaneText"))
        return {};
    QLabel* label = Find(id);
    return label ? label->text().toStdString() : std::string();
}

QStatusBar* UiStatusBar::Widget() const {
    return bar_.data();
}

int UiStatusBar::CommandToIndex(int id) const {
    for (size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i].id == id)
            return static_cast<int>(i);
    return -1;
}

} // namespace ui
