// Button 1024 of a scanning screen stays disabled while a save is under way and is enabled on
// every way out.
#pragma once

#include "platform/ui/UiWnd.h"

class SaveButtonOff {
public:
    explicit SaveButtonOff(ui::UiWnd button) : m_button(button) { m_button.EnableWindow(false); }
    ~SaveButtonOff() { m_button.EnableWindow(true); }
    SaveButtonOff(const SaveButtonOff&) = delete;
    SaveButtonOff& operator=(const SaveButtonOff&) = delete;

private:
    ui::UiWnd m_button;
};
