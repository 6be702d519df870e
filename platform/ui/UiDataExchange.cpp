/*
 * Moves values between a dialog's controls and its variables, one call per field, in the direction
 * fixed by save_, so the same list of calls fills the controls and reads them back. The calls
 * share failed_: the first rejected input sets it through Fail, and later calls then return before
 * touching their control or variable. Fields stored before the bad one keep their new values, so a
 * failed save can be partial.
 */
#include "platform/ui/UiDataExchange.h"

#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QString>

#include <charconv>
#include <clocale>
#include <cmath>

namespace ui {

namespace {

// Strips spaces and tabs from both ends; text of nothing else gives an empty string. For " 12 " b
// is 1 and e is 2, so two characters are kept.
std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Ten significant digits without trailing zeros: 0.5 gives "0.5" and 0.12345678901 gives
// "0.123456789".
std::string Number(double v) {
    return QString::number(v, 'g', 10).toStdString();
}

} // namespace

void UiDataExchange::Fail(int id, const std::string& message) {
    failed_ = true;
    UiCommonDialogs::MessageBox(message, {}, 0x30, dialog_.Widget());
    // The focus moves after MessageBox has returned, so closing the box does not take it away
    // again.
    UiWnd control = dialog_.GetDlgItem(id);
    control.SetFocus();
    control.SetSel(0, -1);
}

void UiDataExchange::Text(int id, std::string& value, int maxChars) {
    if (failed_)
        return;
    UiWnd control = dialog_.GetDlgItem(id);
    if (!save_) {
        control.SetWindowText(value);
        if (maxChars > 0)
            control.SetLimitText(maxChars);
        return;
    }
    std::string text = control.GetWindowText();
    // QString counts UTF-16 units while the std::string holds UTF-8 bytes: "模板" counts as 2, not
    // 6. A maxChars of 0 means no limit.
    if (maxChars > 0 && QString::fromStdString(text).size() > maxChars) {
        Fail(id, "请输入不多于 " + std::to_string(maxChars) + " 个字符。");
        return;
    }
    value = std::move(text);
}

bool UiDataExchange::IntValue(int id, int& value, bool ranged, int min, int max) {
    if (failed_)
        return false;
    UiWnd control = dialog_.GetDlgItem(id);
    if (!save_) {
        control.SetWindowText(std::to_string(value));
        return true;
    }
    std::string text = Trim(control.GetWindowText());
    const char* first = text.data();
    // from_chars accepts a minus sign but no plus, so the plus of "+5" is skipped here.
    if (!text.empty() && text[0] == '+')
        ++first;
    int parsed = 0;
    auto [end, ec] = std::from_chars(first, text.data() + text.size(), parsed);
    // Stopping short of the end rejects "12a", and a number too large for int comes back as an
    // error code. In both cases value keeps its old content.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        Fail(id,
             ranged ? "请输入一个介于 " + std::to_string(min) + " 和 " + std::to_string(max) + " 之间的整数。"
                    : std::string("请输入一个整数。"));
        return false;
    }
    if (ranged && (parsed < min || parsed > max)) {
        Fail(id, "请输入一个介于 " + std::to_string(min) + " 和 " + std::to_string(max) + " 之间的整数。");
        return false;
    }
    value = parsed;
    return true;
}

void UiDataExchange::Int(int id, int& value) {
    IntValue(id, value, false, 0, 0);
}
void UiDataExchange::Int(int id, int& value, int min, int max) {
    IntValue(id, value, true, min, max);
}

bool UiDataExchange::RealValue(int id, double& value, bool ranged, double min, double max) {
    if (failed_)
        return false;
    UiWnd control = dialog_.GetDlgItem(id);
    if (!save_) {
        control.SetWindowText(Number(value));
        return true;
    }
    // Numbers are read in the "C" locale whatever the user's locale says.
    bool ok = false;
    double parsed = QString::fromStdString(Trim(control.GetWindowText())).toDouble(&ok);
    if (!ok || !std::isfinite(parsed)) {
        Fail(id, ranged ? "请输入一个介于 " + Number(min) + " 和 " + Number(max) + " 之间的数字。"
                        : std::string("请输入一个数字。"));
        return false;
    }
    if (ranged && (parsed < min || parsed > max)) {
        Fail(id, "请输入一个介于 " + Number(min) + " 和 " + Number(max) + " 之间的数字。");
        return false;
    }
    value = parsed;
    return true;
}

void UiDataExchange::Real(int id, double& value) {
    RealValue(id, value, false, 0, 0);
}
void UiDataExchange::Real(int id, double& value, double min, double max) {
    RealValue(id, value, true, min, max);
}

void UiDataExchange::Check(int id, int& value) {
    if (failed_)
        return;
    UiWnd control = dialog_.GetDlgItem(id);
    if (save_)
        value = control.GetCheck();
    else
        control.SetCheck(value);
}

// Positions follow the button group's own list; firstId serves to find that group. Without a
// button or a group, index stays as it was in both directions.
void UiDataExchange::Radio(int firstId, int& index) {
    if (failed_)
        return;
    auto* first = qobject_cast<QAbstractButton*>(dialog_.GetDlgItem(firstId).Widget());
    if (first == nullptr || first->group() == nullptr)
        return;
    const auto buttons = first->group()->buttons();
    if (save_) {
        index = -1;
        for (int i = 0; i < buttons.size(); ++i) {
            if (buttons[i]->isChecked())
                index = i;
        }
        return;
    }
    // Exclusive groups refuse to uncheck their last button; none checked needs the exclusivity off for a
    // moment.
    first->group()->setExclusive(false);
    // An index outside the list, such as -1, leaves the whole group unchecked.
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setChecked(i == index);
    first->group()->setExclusive(true);
}

void UiDataExchange::ComboIndex(int id, int& index) {
    if (failed_)
        return;
    UiWnd control = dialog_.GetDlgItem(id);
    if (save_)
        index = control.GetCurSel();
    else
        control.SetCurSel(index);
}

void UiDataExchange::ComboText(int id, std::string& text) {
    if (failed_)
        return;
    UiWnd control = dialog_.GetDlgItem(id);
    auto* combo = qobject_cast<QComboBox*>(control.Widget());
    if (save_) {
        text = control.GetWindowText();
        return;
    }
    // When no entry matches, the selection is cleared instead of leaving the previous entry
    // showing. Editable combos, and controls that are not combos, take the text as it is.
    if (combo && !combo->isEditable()) {
        // A fixed list selects the entry that begins with the text, as typing it would.
        if (control.SelectString(text) < 0)
            control.SetCurSel(-1);
    } else {
        control.SetWindowText(text);
    }
}

} // namespace ui
