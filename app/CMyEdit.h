// The edit that types capitals: every typed a..z becomes A..Z, replacing the selection,
// with the caret after it. Used for user names and as the grid's cell editor.
#pragma once

#include "platform/ui/UiUpperEdit.h"

class CMyEdit : public ui::UiUpperEdit {
public:
    explicit CMyEdit(QWidget* parent = nullptr) : ui::UiUpperEdit(parent) {}
    // One typed character: capitals for a..z, everything else as the plain edit types it.
    void OnChar(unsigned ch);
};
