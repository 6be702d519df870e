// A handle to one window or control, addressed by the screens through its control id.
// Each operation checks that it runs on the UI thread and does nothing (returns the empty
// value) on a handle whose widget is gone or of a kind without that operation.
#pragma once

#include "platform/ui/UiIds.h"

#include <QPointer>
#include <QWidget>

#include <string>

class QTreeWidgetItem;

namespace ui {

using UiTreeItem = QTreeWidgetItem*;

class UiWnd {
public:
    UiWnd() = default;
    explicit UiWnd(QWidget* widget) : widget_(widget) {}

    QWidget* Widget() const { return widget_.data(); }
    explicit operator bool() const { return !widget_.isNull(); }
    int GetDlgCtrlID() const;

    // Text of an edit, static, button, group, combo (its edit text) or window caption.
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    void ShowWindow(bool show);
    bool IsWindowVisible() const;
    void SetFocus();
    // Edits: selects characters start..end (end -1: to the end).
    void SetSel(int start, int end);
    void SetReadOnly(bool readOnly);
    void SetLimitText(int chars);

    // Check boxes and radio buttons: 0 or 1.
    void SetCheck(int state);
    int GetCheck() const;

    // Combo boxes and list boxes; what the program changes here is not notified (UiNotify.h).
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    // Selects the first entry that begins with text; its index or -1.
    int SelectString(const std::string& text);
    int FindStringExact(const std::string& text) const;
    std::string GetLBText(int index) const;

    // Progress bars and spin controls.
    void SetRange(int low, int high);
    void SetPos(int pos);
    int GetPos() const;

    // Trees.
    UiTreeItem InsertItem(const std::string& text, UiTreeItem parent = nullptr);
    void DeleteAllItems();
    UiTreeItem GetSelectedItem() const;
    void SelectItem(UiTreeItem item);
    void Expand(UiTreeItem item);
    static std::string GetItemText(UiTreeItem item);

    // Static texts and edits: colour and font.
    void SetTextColor(UiColor color);
    void SetBackColor(UiColor color);
    void SetFont(const std::string& family, int pixelHeight, int weight = 400);

    void Invalidate();
    void UpdateWindow();
    // Renders the window as it looks now into a PNG file.
    bool SaveWindowPng(const std::string& path) const;

private:
    bool Usable(const char* what) const;
    QPointer<QWidget> widget_;
};

} // namespace ui
