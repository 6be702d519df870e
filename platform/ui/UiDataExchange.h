// Data exchange between a dialog's controls and its members, with range validation.
// Saving stops at the first bad value: a message box says what is expected, the control
// gets the focus with its text selected, and UpdateData returns false.
#pragma once

#include <string>

namespace ui {

class UiDialog;

class UiDataExchange {
public:
    UiDataExchange(UiDialog& dialog, bool save) : dialog_(dialog), save_(save) {}
    bool Saving() const { return save_; }
    bool Failed() const { return failed_; }

    void Text(int id, std::string& value, int maxChars = 0);
    void Int(int id, int& value);
    void Int(int id, int& value, int min, int max);
    void Real(int id, double& value);
    void Real(int id, double& value, double min, double max);
    void Check(int id, int& value);
    // The radio group that begins with firstId: the index of the checked button, -1 for none.
    void Radio(int firstId, int& index);
    void ComboIndex(int id, int& index);
    void ComboText(int id, std::string& text);

private:
    void Fail(int id, const std::string& message);
    bool IntValue(int id, int& value, bool ranged, int min, int max);
    bool RealValue(int id, double& value, bool ranged, double min, double max);

    UiDialog& dialog_;
    bool save_;
    bool failed_ = false;
};

} // namespace ui
