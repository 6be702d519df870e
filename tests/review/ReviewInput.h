// What the review dialog tests do as a person would: edit a result cell, and take the dialog's
// picture for looking at when the run names a folder in TESSAL_SHOTS.
#pragma once

#include "app/CEditListCtrl.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiScreenshot.h"
#include "platform/ui/UiTestInput.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTreeWidget>

#include <string>

// A click selects the answers' cell, a second opens its editor, and the text is typed over the
// old one; the editor stays open.
inline void TypeIntoCell(CEditListCtrl& list, int row, const std::string& text) {
    ui::UiTestInput::ClickRow(ui::UiWnd(list.Widget()), row, 1);
    ui::UiTestInput::ClickRow(ui::UiWnd(list.Widget()), row, 1);
    ASSERT_NE(list.Editor(), nullptr);
    ui::UiTestInput::TypeText(ui::UiWnd(list.Editor()), text);
}

// The same, and Enter takes the text.
inline void EditAnswers(CEditListCtrl& list, int row, const std::string& text) {
    TypeIntoCell(list, row, text);
    ASSERT_NE(list.Editor(), nullptr);
    QTest::keyClick(list.Editor(), Qt::Key_Return);
}

inline void Shoot(ui::UiDialog& d, const std::string& name) {
    if (!ui::UiScreenshot::Folder().empty()) {
        EXPECT_FALSE(ui::UiScreenshot::Save(d.Widget(), name).empty());
    }
}
