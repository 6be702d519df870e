// Form 195, the template maker: the template of the operator's subject over its page images,
// page by page, with a tree of the page's positioning, check and information points. A point is
// picked in the tree (its rectangle or grid is drawn over the page), edited in its dialog from a
// double click or a rectangle drawn on the page, or deleted. Edits stay in memory: the screen
// stores no template, and "刷新" reloads the file and drops them.
#pragma once

#include "app/CMbImageViewCtrl.h"
#include "common/CUser.h"
#include "common/Km.h"
#include "platform/ui/UiDialog.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class TMbLocateImg;
class TMbPage;
class TMbTemplate;
class TOmrGroupDef;

class CMbView : public ui::UiDialog {
public:
    enum { IDD = 195 };
    static constexpr int kPopupMenu = 206;
    static constexpr int kCmdDeleteSelected = 32857;
    // The load state of a page: 0 its image loaded, -1 it did not.
    static constexpr const char* kImageLoadFailed = "error load image file";

    CMbView(const CUser& user, CMainFrame* frame);
    ~CMbView() override;

    void LoadTemplate();
    void SelectPage(int index);
    void OnRefresh();
    void OnDeleteSelected();
    // A rectangle drawn on the page, in image pixels, corners in drag order.
    void OnRectangleDrawn(int x1, int y1, int x2, int y2);

    // What the point dialogs work on and call back.
    void FillPositioningPoints(int expand, const std::string& select);
    void FillCheckPoints(int expand, const std::string& select);
    void FillInfoPoints(int expand, const std::string& select);
    // The group of the current page with the largest first question number (the later of equal
    // ones); null when the page has no groups.
    TOmrGroupDef* FindHighestNumberedGroup() const;
    TMbTemplate* Template() const { return m_template.get(); }
    TMbPage* CurrentPage() const;
    CMbImageViewCtrl& ImageView() { return m_view; }
    TOmrGroupDef* SelectedGroup() const { return m_selectedGroup; }
    TMbLocateImg* SelectedMark() const { return m_selectedMark; }
    TMbLocateImg* SelectedCheck() const { return m_selectedCheck; }
    int PageStatus(int index) const;
    std::string PageMessage(int index) const;

protected:
    void OnInitialUpdate() override;
    void OnDestroyView() override;

private:
    enum Branch { Positioning, Check, Info, None };
    void InitTemplatePages();
    void ResetTree();
    void ShowPage(TMbPage& page);
    void FreeTemplate();
    void ForgetSelections();
    void OnTreeClick(ui::UiTreeItem item);
    void OnTreeRClick(ui::UiTreeItem item, const QPoint& at);
    void OnTreeDblClk(ui::UiTreeItem item);
    // The click's common part: false when nothing is to be done.
    bool TakeClickedItem(ui::UiTreeItem item);
    Branch BranchOf(ui::UiTreeItem item) const;
    // The point of a positioning or check item, by the label its text begins with.
    TMbLocateImg* MarkOfItem(TMbPage& page, bool check, const std::string& text, int& slot) const;
    void FillMarks(Branch branch, int expand, const std::string& select);
    TOmrGroupDef* GroupOfItem(TMbPage& page, const std::string& text) const;
    void ToggleGroup(TOmrGroupDef* group);
    ui::UiTreeItem FillBranch(Branch branch, const std::vector<std::string>& texts, int expand,
                              const std::string& select);
    ui::UiTreeItem FindChild(Branch branch, const std::string& text) const;
    void DeleteMark(bool check);
    void DeleteGroup();
    // Runs a point dialog; true when it ended with OK.
    bool RunPositioningDialog(int left, int top, int right, int bottom, int slot, bool check);
    bool RunInfoDialog(TOmrGroupDef* group, int left, int top, int right, int bottom);
    static void OnImageMouseUp(void* user, int x1, int y1, int x2, int y2);
    void Message(const std::string& text);

    CUser user_;
    CMainFrame* frame_;
    std::vector<Km> m_subjects;
    std::unique_ptr<TMbTemplate> m_template;
    std::array<int, 15> m_pageStatus{};
    std::array<ui::UiTreeItem, 3> m_roots{};
    TOmrGroupDef* m_selectedGroup = nullptr;
    TMbLocateImg* m_selectedMark = nullptr;
    TMbLocateImg* m_selectedCheck = nullptr;
    bool m_endingDoubleClick = false;
    CMbImageViewCtrl m_view;
};
