// Where an operator's click leaves the keyboard focus on a screen before a hot key: nowhere yet
// (the screen as it opened), in a list, then on the page view, on a caption and on a bare part of
// the form (the keys before them went to the list: a key hook that took a later key for the same
// one passing through would miss them). Each click is made through the window layer's test
// input, as a person's click is.
#pragma once

#include "platform/ui/UiIds.h"
#include "platform/ui/UiSurfaceView.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTestInput.h"

#include <QLabel>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using OperatorClick = std::pair<std::string, std::function<void()>>;

inline std::vector<OperatorClick> OperatorClicks(QWidget* form) {
    QWidget* pageView = nullptr;
    for (auto* view : form->findChildren<ui::UiSurfaceView*>())
        if (view->isVisible() && pageView == nullptr)
            pageView = view;
    QWidget* list = nullptr;
    for (auto* tree : form->findChildren<QTreeWidget*>())
        if (list == nullptr && tree->isVisible() && tree->isEnabled())
            list = tree;
    QLabel* caption = nullptr;
    for (auto* label : form->findChildren<QLabel*>())
        if (caption == nullptr && label->isVisible() && !label->text().isEmpty() &&
            label->property("ui_id").toInt() < 0)
            caption = label;
    // A point of the form with no control under it.
    std::optional<QPoint> bare;
    for (int y = form->height() - 2; !bare && y > 0; y -= 7)
        for (int x = form->width() - 2; !bare && x > 0; x -= 7)
            if (form->childAt(x, y) == nullptr)
                bare = QPoint(x, y);
    return {
        {"as the screen opened", [] {}},
        {"in a list", [list] { ui::UiTestInput::MoveFocus(ui::UiWnd(list)); }},
        {"after a click on the page view", [pageView] { ui::UiTestInput::ClickWidget(pageView); }},
        {"after a click on a caption", [caption] { ui::UiTestInput::ClickWidget(caption); }},
        {"after a click on the bare form", [form, bare] { ui::UiTestInput::ClickWidget(form, bare); }},
    };
}

// The key pressed after each of the operator's clicks shows the screen's message box with text.
inline void ExpectKeyMessageAfterEachClick(QWidget* form, int vk, const std::string& text) {
    ui::UiTestDriver& driver = ui::UiTestDriver::Instance();
    for (const auto& [where, click] : OperatorClicks(form)) {
        click();
        driver.ExpectMessageBox(ui::IDOK, text);
        ui::UiTestInput::PressKey(vk);
        EXPECT_EQ(driver.TakeShownTexts(), std::vector<std::string>{text}) << where;
        EXPECT_EQ(driver.Pending(), 0u) << where;
        driver.VerifyAndReset();
    }
}
