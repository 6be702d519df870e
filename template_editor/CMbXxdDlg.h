// Dialog 201 "设置信息点": one information point (a field or question group) of the current
// page. The operator picks the kind, the reading method, the counts, the direction and the text
// of each cell; saving places the group at the rectangle the template screen hands over (right
// and bottom just outside it), lets the engine find its rows and columns in the page image, sets
// its density thresholds, names it after its kind and puts it into the page.
#pragma once

#include "app/CEditListCtrl.h"
#include "platform/ui/UiDialog.h"

#include <memory>
#include <string>

class CMbView;
class TOmrGroupDef;

class CMbXxdDlg : public ui::UiDialog {
public:
    enum { IDD = 201 };
    explicit CMbXxdDlg(CMbView& view);
    ~CMbXxdDlg() override;

    // Set by the screen before DoModal: the group to edit (null for a new one) and the rectangle.
    TOmrGroupDef* m_group = nullptr;
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    int m_cursorX = 0, m_cursorY = 0;

    // The kind (1 to 16; 0 for a new group before one is chosen) and the controls' values.
    int m_kind = 0;
    int m_fillIndex = 0;
    int m_sequence = 0;
    int m_questions = 0;
    int m_options = 0;
    int m_groupSequence = 0;
    int m_combine = 0;
    int m_multi = 0;
    int m_vertical = 0;
    int m_space = 0;
    std::string m_spaceChar = " ";

    void OnKindClick(int row);
    // delta +1 for the up arrow, -1 for the down arrow; id is the spin's control.
    void OnSpin(int id, int delta);
    void OnVerticalClicked();
    void OnSave();
    const TOmrGroupDef* WorkingGroup() const { return m_work.get(); }
    CEditListCtrl& MappingList() { return m_map; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;

private:
    void InitKindLists();
    void ApplyKindDefaults();
    void LoadFromGroup();
    void BuildMappingList();
    TOmrGroupDef* HighestNumberedGroup();
    std::unique_ptr<TOmrGroupDef> NewDefaultGroup(int questions, int options, bool vertical, int space,
                                                  const std::string& spaceChar) const;
    // The text of cell (question, option) in the mapping list.
    std::string MappingCell(int question, int option) const;
    void WatchSpins();
    void Message(const std::string& text);

    CMbView& m_view;
    std::unique_ptr<TOmrGroupDef> m_work;
    bool m_highestLooked = false;
    TOmrGroupDef* m_highest = nullptr;
    CEditListCtrl m_map;
};
