// The common part of the positioning point and check point dialogs: a list of the page's slots,
// the chosen slot's name, type and match rate, and saving a point cut from the page image at the
// rectangle the template screen hands over (right and bottom inclusive) into the chosen slot.
#pragma once

#include "platform/ui/UiDialog.h"
#include "platform/ui/UiListCtrl.h"

#include <QTreeWidget>

#include <memory>
#include <string>

class CMbView;
class TMbLocateImg;
class TMbPage;

class CMbPointDlg : public ui::UiDialog {
public:
    // Set by the screen before DoModal.
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    int m_cursorX = 0, m_cursorY = 0; // screen coordinates; 0, 0 when not given
    int m_preselected = -1;

    std::string m_name;
    int m_typeIndex = -1;
    int m_rate = 0;
    std::string m_coordinates;

    void OnSelectRow();
    void OnSave();
    int SelectedRow() const;

protected:
    // kind: 0 positioning points, TMbLocateImg::kCheckPointKind check points.
    CMbPointDlg(int templateId, int listId, int kind, CMbView& view);

    bool OnInitDialog() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;
    // The values of the chosen slot: its point, or the proposal for an empty slot.
    virtual void ShowPoint(const TMbLocateImg& point) = 0;
    virtual void ShowEmptySlot(int slot) = 0;
    // The search settings of a new point.
    virtual void SetSearch(TMbLocateImg& point) const = 0;

    CMbView& m_view;

private:
    int SlotCount() const;
    std::unique_ptr<TMbLocateImg>* Slot(TMbPage& page, int slot) const;
    void Message(const std::string& text);

    int m_listId;
    int m_kind;
    ui::UiListCtrl m_list;
};
