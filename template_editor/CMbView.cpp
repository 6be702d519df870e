/*
 * Shows a subject's template one page at a time, with a tree of its positioning points, check
 * points and info groups beside the page image. LoadTemplate installs the template, SelectPage
 * makes a page current, and ShowPage copies its image into the view and fills the three branches.
 * Clicks find the object behind a tree item by the item's text, toggle its drawing and remember it
 * for the delete command; a drag on the image opens the dialog of the selected branch. The
 * remembered pointers refer into the template, so they are cleared before it or the page changes.
 */
#include "template_editor/CMbView.h"

#include "app/FormGrowLayout.h"
#include "app/SubjectTemplate.h"
#include "common/CParam.h"
#include "data/WSClient.h"
#include "image/CGxImage.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiMenu.h"
#include "platform/ui/UiSurfaceView.h"
#include "recognition/ResultDraw.h"
#include "recognition/TMbTemplate.h"
#include "template_editor/CMbDwdDlg.h"
#include "template_editor/CMbJcdDlg.h"
#include "template_editor/CMbXxdDlg.h"
#include "template_editor/TemplateEditRules.h"

#include <fmt/format.h>

#include <QCursor>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Indexed by Branch in FillBranch and cast back to Branch in BranchOf, so the order must follow
// that enum.
constexpr const char* kRootWords[] = {"定位点", "检查点", "信息点"};
// The page-number group's item.
constexpr const char* kPageNoItem = "页码";
// The pages the combo can show: the template's last slot is never shown.
constexpr int kShownPages = 14;

// A prefix test, because a filled root carries its count after the word, as in "定位点 (4)".
bool StartsWith(const std::string& text, const char* word) {
    return text.rfind(word, 0) == 0;
}

} // namespace

CMbView::CMbView(const CUser& user, CMainFrame* frame) : ui::UiDialog(IDD), user_(user), frame_(frame) {
    m_pageStatus.fill(0);
    OnButton(1180, [this] { OnRefresh(); });
    OnButton(kCmdDeleteSelected, [this] { OnDeleteSelected(); });
    OnNotify(1377, ui::UiNotify::SelChange,
             [this](const ui::UiNotifyInfo&) { SelectPage(GetDlgItem(1377).GetCurSel()); });
    OnNotify(1380, ui::UiNotify::Click, [this](const ui::UiNotifyInfo& n) { OnTreeClick(n.treeItem); });
    OnNotify(1380, ui::UiNotify::RClick,
             [this](const ui::UiNotifyInfo& n) { OnTreeRClick(n.treeItem, n.point); });
    OnNotify(1380, ui::UiNotify::DblClk, [this](const ui::UiNotifyInfo& n) { OnTreeDblClk(n.treeItem); });
}

CMbView::~CMbView() {
    FreeTemplate();
}

void CMbView::OnInitialUpdate() {
    ui::UiDialog::OnInitialUpdate();
    // The tree and the page take what the frame gives beyond the design size.
    if (QWidget* form = Widget()) {
        QWidget* page = GetDlgItem(1320).Widget();
        QWidget* tree = GetDlgItem(1380).Widget();
        if (page != nullptr && tree != nullptr) {
            // The design width is the page's right edge plus the tree's left margin, taken again
            // as the right margin: with the tree at x 10 and the page's last pixel at 789 it is
            // 800. The height is found likewise from the page's own top margin.
            const QSize design(page->geometry().right() + 1 + tree->x(),
                               page->geometry().bottom() + 1 + page->y());
            // The image view is a window of its own laid over control 1381, so after each layout
            // it has to be given that control's geometry and drawn anew.
            auto* layout = new FormGrowLayout(form, design, [this] {
                if (QWidget* window = m_view.GetWindow())
                    window->setGeometry(GetDlgItem(1381).Widget()->geometry());
                if (m_view.GetImage() == nullptr)
                    m_view.ClearDisplay();
                else
                    m_view.DisplayImage(1);
            });
            layout->Add(tree, 0, 1);
            layout->Add(GetDlgItem(1376).Widget(), 0, 1);
            layout->Add(page, 1, 1);
            layout->Add(GetDlgItem(1381).Widget(), 1, 1);
            layout->Apply();
        }
    }
    ResetTree();
    // Must run before LoadTemplate, which takes the number of pages from the combo filled here.
    InitTemplatePages();
    LoadTemplate();
}

void CMbView::OnDestroyView() {
    ForgetSelections();
    m_view.ReleaseImage();
    FreeTemplate();
}

void CMbView::InitTemplatePages() {
    if (m_view.CreateAtControl(*this, 1381) == 1) {
        // The control only marks the place of the image view, so it is hidden once the view
        // exists; its geometry is still read after each layout.
        GetDlgItem(1381).ShowWindow(false);
        // OnImageMouseUp is static and casts its first argument back to CMbView, so this must be
        // the screen itself.
        m_view.m_user = this;
        m_view.m_onSelection = nullptr;
        m_view.m_onImage = [](void*, CGxImage*) {};
        m_view.m_onDragEnd = &CMbView::OnImageMouseUp;
        m_view.m_bandShown = false;
        m_view.m_dragging = false;
        m_view.m_keepZoom = true;
        // The page shows across the view's width; drags are reported in image pixels.
        m_view.m_fitMode = 1;
        m_view.ClearDisplay();
    }
    // The subjects come from the server in either data-access mode.
    std::string error;
    m_subjects.clear();
    // On failure the combo is left as it is. A subject missing from a good reply leaves it empty,
    // and LoadTemplate then loads no page images.
    const int rc = WSClient::GetSubjects(error, user_.km.testh, m_subjects);
    if (rc != 1) {
        Message(fmt::format("返回代码:{}\n错误信息:{}", rc, error));
        return;
    }
    ui::UiWnd combo = GetDlgItem(1377);
    combo.ResetContent();
    auto subject = std::find_if(m_subjects.begin(), m_subjects.end(),
                                [this](const Km& km) { return km.kmh == user_.km.kmh; });
    if (subject == m_subjects.end())
        return;
    for (int n = 1; n <= subject->dtkface; ++n)
        combo.AddString(fmt::format("第{}页", n));
    if (subject->dtkface > 0)
        combo.SetCurSel(0);
}

// Replaces the template with one of three outcomes: an empty template when LoadSubjectTemplate
// returns false, no template when it returns true with a failure text, and the loaded one
// otherwise. Selections go first because they point into the template that is about to be freed.
void CMbView::LoadTemplate() {
    ForgetSelections();
    const int entries = GetDlgItem(1377).GetCount();
    std::unique_ptr<TMbTemplate> loaded;
    std::string failure;
    if (!LoadSubjectTemplate(user_, loaded, failure)) {
        // No template file: an empty template of the subject's page count.
        FreeTemplate();
        m_template = std::make_unique<TMbTemplate>();
        m_template->pageCount = std::min(entries, TMbTemplate::kMaxPages);
        SelectPage(0);
        return;
    }
    // From here until the move below there is no template. After a failure CurrentPage therefore
    // gives null, and clicks in the tree do nothing.
    FreeTemplate();
    if (!failure.empty()) {
        ResetTree();
        m_view.ReleaseImage();
        m_view.ClearDisplay();
        ui::UiCommonDialogs::MessageBox(failure, "错误", ui::MB_OK, Widget());
        return;
    }
    m_template = std::move(loaded);
    // Page indexes start at 0 but image files are numbered from 1, so index 0 loads the image of
    // page 1.
    for (int g = 0; g < std::min(entries, TMbTemplate::kMaxPages); ++g) {
        TMbPage* page = m_template->page(g);
        if (page == nullptr)
            continue;
        std::unique_ptr<CGxImage> image;
        // An image that throws while loading is treated like one that gives no result: only its
        // page gets status -1, and the loop goes on with the others.
        try {
            image = CGxImage::fromFile(
                CParam::MakePageImagePath(user_.km.testh, user_.km.kmh, user_.mbname, g + 1).c_str(), 0);
        } catch (const std::exception&) {
            image.reset();
        }
        if (image) {
            image->threshold = image->calcOptimalThreshold(0, nullptr, nullptr);
            // The page takes a raw pointer, so from here on the image is freed through
            // freePageImages in FreeTemplate.
            page->image = image.release();
            m_pageStatus[g] = 0;
        } else {
            page->image = nullptr;
            m_pageStatus[g] = -1;
        }
    }
    SelectPage(0);
}

// The page images are freed while the pages that point to them still exist, so freePageImages must
// come before the reset. Without a template only the page states are cleared.
void CMbView::FreeTemplate() {
    if (m_template) {
        m_template->freePageImages();
        m_template.reset();
    }
    m_pageStatus.fill(0);
}

void CMbView::ForgetSelections() {
    m_selectedGroup = nullptr;
    m_selectedMark = nullptr;
    m_selectedCheck = nullptr;
}

// An index outside the array reads as 0, the same as a page whose image loaded.
int CMbView::PageStatus(int index) const {
    return index >= 0 && index < static_cast<int>(m_pageStatus.size()) ? m_pageStatus[index] : 0;
}

std::string CMbView::PageMessage(int index) const {
    return PageStatus(index) == -1 ? kImageLoadFailed : std::string();
}

// Null without a template or when the template has no such page, so callers check before use.
TMbPage* CMbView::CurrentPage() const {
    return m_template ? m_template->page(m_template->currentPage) : nullptr;
}

// Deleting the items makes the old root pointers invalid, so all three are set again at once. The
// new roots show no count until FillBranch runs.
void CMbView::ResetTree() {
    ui::UiWnd tree = GetDlgItem(1380);
    tree.DeleteAllItems();
    for (int i = 0; i < 3; ++i)
        m_roots[i] = tree.InsertItem(kRootWords[i]);
}

void CMbView::SelectPage(int index) {
    ResetTree();
    // The points of another page, or of a template that was replaced, are not the screen's any more.
    ForgetSelections();
    TMbPage* page = nullptr;
    // An index outside 0 to 13 empties the tree and the view but does not change currentPage.
    if (m_template && index >= 0 && index < kShownPages) {
        m_template->currentPage = index;
        page = m_template->page(index);
    }
    if (page != nullptr) {
        ShowPage(*page);
    } else {
        m_view.ReleaseImage();
        m_view.ClearDisplay();
    }
}

void CMbView::ShowPage(TMbPage& page) {
    m_view.ReleaseImage();
    if (auto* image = dynamic_cast<CGxImage*>(page.image)) {
        // The view gets a copy, so releasing or replacing the shown image leaves the page's own
        // image intact for cutting points and for showing the page again.
        m_view.m_image.reset(image->copy());
        m_view.DisplayImage(1);
    } else {
        // A page whose image did not load shows an empty view.
        m_view.ClearDisplay();
    }
    // A freshly shown image has nothing drawn on it, so the flags must say the same: FillMarks,
    // OnSave of the point dialogs and DeleteGroup decide by them what to draw. Check points are
    // reset separately in the loop below.
    page.setMarksShown(0);
    page.setGroupsShown(0);
    page.setGroupsSelected(0);
    for (auto& check : page.checkPoints)
        if (check)
            check->shown = 0;
    FillPositioningPoints(0, {});
    FillCheckPoints(0, {});
    FillInfoPoints(1, {});
}

// Rebuilds one branch and returns the first new item whose text equals select, or null when select
// is empty or matches nothing. The caller turns the returned item's position back into an object.
ui::UiTreeItem CMbView::FillBranch(Branch branch, const std::vector<std::string>& texts, int expand,
                                   const std::string& select) {
    ui::UiTreeItem root = m_roots[branch];
    if (root == nullptr)
        return nullptr;
    // The old items are detached and deleted, so an item pointer taken before this call must not
    // be used afterwards.
    qDeleteAll(root->takeChildren());
    ui::UiWnd tree = GetDlgItem(1380);
    ui::UiTreeItem chosen = nullptr;
    for (const std::string& text : texts) {
        ui::UiTreeItem item = tree.InsertItem(text, root);
        if (chosen == nullptr && !select.empty() && text == select)
            chosen = item;
    }
    root->setText(0, QString::fromStdString(fmt::format("{} ({})", kRootWords[branch], texts.size())));
    if (expand != 0)
        tree.Expand(root);
    if (chosen != nullptr)
        tree.SelectItem(chosen);
    return chosen;
}

void CMbView::FillMarks(Branch branch, int expand, const std::string& select) {
    const bool check = branch == Check;
    std::vector<std::string> texts;
    std::vector<TMbLocateImg*> marks;
    if (TMbPage* page = CurrentPage())
        for (int s = 0; s < (check ? TMbPage::kCheckSlots : TMbPage::kMarkSlots); ++s)
            if (TMbLocateImg* mark = check ? page->checkPoints[s].get() : page->marks[s].get();
                mark && mark->x != 0 && mark->y != 0) {
                // Both lists grow together, so a child's position in the branch finds its mark.
                // That position is not the slot: with only slots 0 and 3 filled, child 1 is slot
                // 3.
                texts.push_back(
                    TMbLocateImg::describeMark(mark, s, check ? TMbLocateImg::kCheckPointKind : 0));
                marks.push_back(mark);
            }
    if (ui::UiTreeItem chosen = FillBranch(branch, texts, expand, select)) {
        TMbLocateImg* mark = marks[m_roots[branch]->indexOfChild(chosen)];
        if (!mark->shown)
            drawMarkRect(&m_view, mark, 2);
    }
}

void CMbView::FillPositioningPoints(int expand, const std::string& select) {
    FillMarks(Positioning, expand, select);
}

void CMbView::FillCheckPoints(int expand, const std::string& select) {
    FillMarks(Check, expand, select);
}

void CMbView::FillInfoPoints(int expand, const std::string& select) {
    std::vector<std::string> texts;
    std::vector<TOmrGroupDef*> groups;
    if (TMbPage* page = CurrentPage()) {
        // The page-number group comes first when there is one, which moves the other groups down
        // by one; groups is filled in the same order, so the child index still fits.
        if (page->pageNoGroup) {
            texts.push_back(kPageNoItem);
            groups.push_back(page->pageNoGroup.get());
        }
        for (auto& group : page->groups) {
            texts.push_back(group->ogname);
            groups.push_back(group.get());
        }
    }
    if (ui::UiTreeItem chosen = FillBranch(Info, texts, expand, select)) {
        // Grid, frame and both flags change just as in ToggleGroup, so a group chosen after saving
        // is toggled like a clicked one.
        TOmrGroupDef* group = groups[m_roots[Info]->indexOfChild(chosen)];
        drawGroupGrid(&m_view, group);
        group->shown = !group->shown;
        drawGroupFrame(&m_view, group);
        group->selected = !group->selected;
    }
}

TOmrGroupDef* CMbView::FindHighestNumberedGroup() const {
    TMbPage* page = CurrentPage();
    if (page == nullptr)
        return nullptr;
    TOmrGroupDef* highest = nullptr;
    int best = 0;
    for (auto& group : page->groups) {
        const int first = TemplateEditRules::ParseGroupName(group->ogname).first;
        // With >= a later group wins a tie, and a group numbered 0 can still be the result. First
        // numbers 1, 11 and 6 give the group with 11; a page without groups gives null.
        if (first >= best) {
            best = first;
            highest = group.get();
        }
    }
    return highest;
}

CMbView::Branch CMbView::BranchOf(ui::UiTreeItem item) const {
    if (item == nullptr)
        return None;
    // A child is judged by its parent's text and a root by its own, so both give the same branch:
    // "检查点 (2)" matches the word at index 1.
    const std::string text = ui::UiWnd::GetItemText(item->parent() ? item->parent() : item);
    for (int b = 0; b < 3; ++b)
        if (StartsWith(text, kRootWords[b]))
            return static_cast<Branch>(b);
    return None;
}

TMbLocateImg* CMbView::MarkOfItem(TMbPage& page, bool check, const std::string& text, int& slot) const {
    // The slot comes from the first character of the item's text, the label that describeMark puts
    // there. It is written even when null is returned, either for a label out of range or for an
    // empty slot.
    slot = TMbLocateImg::markLabelToIndex(text.empty() ? '\0' : text[0]);
    if (slot < 0 || slot >= (check ? TMbPage::kCheckSlots : TMbPage::kMarkSlots))
        return nullptr;
    return check ? page.checkPoints[slot].get() : page.marks[slot].get();
}

TOmrGroupDef* CMbView::GroupOfItem(TMbPage& page, const std::string& text) const {
    // The fixed text is tested first, so it leads to the page-number group whatever the other
    // groups are called.
    if (text == kPageNoItem)
        return page.pageNoGroup.get();
    return page.findGroup(text);
}

// Each draw comes before the flip of its flag, the order FillInfoPoints keeps too. Calling this
// twice brings both flags back to where they were.
void CMbView::ToggleGroup(TOmrGroupDef* group) {
    drawGroupGrid(&m_view, group);
    group->shown = !group->shown;
    drawGroupFrame(&m_view, group);
    group->selected = !group->selected;
}

bool CMbView::TakeClickedItem(ui::UiTreeItem item) {
    if (CurrentPage() == nullptr || item == nullptr)
        return false;
    // The tree's selection is what OnRectangleDrawn reads to choose the dialog, so a click has to
    // move it to the clicked item.
    GetDlgItem(1380).SelectItem(item);
    return true;
}

void CMbView::OnTreeClick(ui::UiTreeItem item) {
    // The release that ends a double click is no click of its own.
    if (std::exchange(m_endingDoubleClick, false))
        return;
    if (!TakeClickedItem(item))
        return;
    TMbPage& page = *CurrentPage();
    // A root stays selected in the tree while no object is remembered, so a drag after this opens
    // the branch's dialog without a chosen group.
    if (item->parent() == nullptr) {
        ForgetSelections();
        return;
    }
    const std::string text = ui::UiWnd::GetItemText(item);
    switch (BranchOf(item)) {
    case Positioning:
    case Check: {
        const bool check = BranchOf(item) == Check;
        int slot = -1;
        TMbLocateImg* mark = MarkOfItem(page, check, text, slot);
        drawMarkRect(&m_view, mark, 2);
        // Clearing all three before setting one keeps at most one object remembered after a click,
        // which OnDeleteSelected needs to act on the clicked one.
        ForgetSelections();
        (check ? m_selectedCheck : m_selectedMark) = mark;
        break;
    }
    case Info: {
        TOmrGroupDef* group = GroupOfItem(page, text);
        // Done before the lookup is checked, so a group that is not found leaves nothing selected
        // for deletion.
        ForgetSelections();
        if (group == nullptr) {
            Message("找不到信息点: " + text);
            return;
        }
        m_selectedGroup = group;
        ToggleGroup(group);
        break;
    }
    case None:
        ForgetSelections();
        Message("未知:" + text);
        break;
    }
}

void CMbView::OnTreeRClick(ui::UiTreeItem item, const QPoint& at) {
    // Handling it as a click first makes the popup's command act on the item under the cursor. A
    // root leaves nothing remembered, so no menu appears.
    OnTreeClick(item);
    if (m_selectedGroup == nullptr && m_selectedMark == nullptr && m_selectedCheck == nullptr)
        return;
    if (int command = ui::UiMenu::TrackPopup(kPopupMenu, 0, at, Widget()))
        SendCommand(command);
}

void CMbView::OnTreeDblClk(ui::UiTreeItem item) {
    // Set before any return, because the release that follows comes whatever the double click
    // does.
    m_endingDoubleClick = true;
    if (!TakeClickedItem(item))
        return;
    TMbPage& page = *CurrentPage();
    if (item->parent() == nullptr) {
        m_selectedGroup = nullptr;
        return;
    }
    const std::string text = ui::UiWnd::GetItemText(item);
    switch (BranchOf(item)) {
    case Positioning:
    case Check: {
        const bool check = BranchOf(item) == Check;
        int slot = -1;
        TMbLocateImg* mark = MarkOfItem(page, check, text, slot);
        if (mark == nullptr)
            return;
        drawMarkRect(&m_view, mark, 2);
        // The dialog takes right and bottom as inclusive: x 100 and width 20 pass 119, and OnSave
        // gets back to 20 by adding 1.
        if (RunPositioningDialog(mark->x, mark->y, mark->x + mark->getWidth() - 1,
                                 mark->y + mark->getHeight() - 1, slot, check)) {
            // An accepted dialog has put a new object into the slot and destroyed the old one, so
            // a remembered pointer may be dangling. After a cancel the selection stays.
            m_selectedMark = nullptr;
            m_selectedCheck = nullptr;
        }
        break;
    }
    case Info: {
        TOmrGroupDef* group = GroupOfItem(page, text);
        if (group == nullptr) {
            Message("找不到信息点: " + text);
            return;
        }
        m_selectedMark = nullptr;
        m_selectedCheck = nullptr;
        m_selectedGroup = group;
        // The single click that comes before a double click has toggled the group once already;
        // this second call returns its flags to their former values.
        ToggleGroup(group);
        if (RunInfoDialog(group, group->x, group->y, group->x + group->width, group->y + group->height))
            m_selectedGroup = nullptr;
        break;
    }
    case None:
        Message("未知:" + text);
        break;
    }
}

void CMbView::OnImageMouseUp(void* user, int x1, int y1, int x2, int y2) {
    auto* view = static_cast<CMbView*>(user);
    // Only the horizontal distance counts, in either direction: from 100 to 110 is ignored, from
    // 100 to 111 goes on.
    if (view == nullptr || std::abs(x2 - x1) <= 10)
        return;
    view->OnRectangleDrawn(x1, y1, x2, y2);
}

void CMbView::OnRectangleDrawn(int x1, int y1, int x2, int y2) {
    ui::UiTreeItem item = GetDlgItem(1380).GetSelectedItem();
    if (item == nullptr)
        return;
    // The dialogs take left <= right and top <= bottom, whichever way the drag went.
    const TemplateEditRules::Rect r = TemplateEditRules::OrderedCorners(x1, y1, x2, y2);
    switch (BranchOf(item)) {
    case Positioning:
    case Check:
        // Slot -1 names no row, which leaves the choice to RowToSelect in the dialog.
        if (RunPositioningDialog(r.left, r.top, r.right, r.bottom, -1, BranchOf(item) == Check)) {
            m_selectedMark = nullptr;
            m_selectedCheck = nullptr;
        }
        break;
    case Info:
        if (RunInfoDialog(m_selectedGroup, r.left, r.top, r.right, r.bottom))
            m_selectedGroup = nullptr;
        break;
    case None:
        break;
    }
}

bool CMbView::RunPositioningDialog(int left, int top, int right, int bottom, int slot, bool check) {
    // A known slot comes from a double click in the tree, and 0, 0 keeps the dialog from moving;
    // after a drag it opens next to the cursor.
    const QPoint cursor = slot >= 0 ? QPoint(0, 0) : QCursor::pos();
    // Generic because the two dialogs are separate types; the fields it sets come from their
    // common base and must be filled before DoModal.
    auto run = [&](auto& dlg) {
        dlg.m_left = left, dlg.m_top = top, dlg.m_right = right, dlg.m_bottom = bottom;
        dlg.m_cursorX = cursor.x(), dlg.m_cursorY = cursor.y();
        dlg.m_preselected = slot;
        return dlg.DoModal() == ui::IDOK;
    };
    if (check) {
        CMbJcdDlg dlg(*this);
        return run(dlg);
    }
    CMbDwdDlg dlg(*this);
    return run(dlg);
}

bool CMbView::RunInfoDialog(TOmrGroupDef* group, int left, int top, int right, int bottom) {
    CMbXxdDlg dlg(*this);
    // May be null, as OnRectangleDrawn passes the remembered group whether or not there is one.
    dlg.m_group = group;
    dlg.m_left = left, dlg.m_top = top, dlg.m_right = right, dlg.m_bottom = bottom;
    const QPoint cursor = QCursor::pos();
    dlg.m_cursorX = cursor.x(), dlg.m_cursorY = cursor.y();
    return dlg.DoModal() == ui::IDOK;
}

ui::UiTreeItem CMbView::FindChild(Branch branch, const std::string& text) const {
    ui::UiTreeItem root = m_roots[branch];
    // The whole text has to match, so callers must pass exactly the text the item was filled with.
    for (int i = 0; root != nullptr && i < root->childCount(); ++i)
        if (ui::UiWnd::GetItemText(root->child(i)) == text)
            return root->child(i);
    return nullptr;
}

void CMbView::OnDeleteSelected() {
    if (m_selectedMark != nullptr)
        DeleteMark(false);
    else if (m_selectedCheck != nullptr)
        DeleteMark(true);
    else if (m_selectedGroup != nullptr)
        DeleteGroup();
}

void CMbView::DeleteMark(bool check) {
    // A reference to the member, so clearing it below clears the screen's selection. It must not
    // be null on entry, since the search would then match an empty slot.
    TMbLocateImg*& selected = check ? m_selectedCheck : m_selectedMark;
    TMbPage* page = CurrentPage();
    // Only a point that the current page still holds is removed.
    int slot = -1;
    const int slotCount = check ? TMbPage::kCheckSlots : TMbPage::kMarkSlots;
    for (int s = 0; page != nullptr && s < slotCount; ++s)
        if ((check ? page->checkPoints[s].get() : page->marks[s].get()) == selected)
            slot = s;
    if (slot < 0) {
        selected = nullptr;
        return;
    }
    std::unique_ptr<TMbLocateImg>& held = check ? page->checkPoints[slot] : page->marks[slot];
    drawMarkRect(&m_view, held.get(), 0);
    // Both the drawing and the text need the point, so they come before the reset. The text is
    // built just as in FillMarks, so that FindChild finds the item.
    const std::string text =
        TMbLocateImg::describeMark(held.get(), slot, check ? TMbLocateImg::kCheckPointKind : 0);
    held.reset();
    // Deleting a tree item also takes it out of its parent, and deleting null does nothing when no
    // item matches.
    delete FindChild(check ? Check : Positioning, text);
    selected = nullptr;
}

void CMbView::DeleteGroup() {
    TMbPage* page = CurrentPage();
    TOmrGroupDef* group = m_selectedGroup;
    m_selectedGroup = nullptr;
    if (page == nullptr)
        return;
    // Takes over the group from the page and keeps it alive to the end of the method, so that its
    // name and drawing can still be used after it has left the page.
    std::unique_ptr<TOmrGroupDef> removed;
    std::string text;
    if (page->pageNoGroup.get() == group) {
        removed = std::move(page->pageNoGroup);
        text = kPageNoItem;
    } else {
        removed = page->removeGroup(group);
        if (removed)
            text = removed->ogname;
    }
    if (!removed)
        return;
    // Its grid and frame go with it: nothing is left drawn for a group that no longer exists.
    if (removed->shown)
        drawGroupGrid(&m_view, removed.get());
    if (removed->selected)
        drawGroupFrame(&m_view, removed.get());
    delete FindChild(Info, text);
}

void CMbView::OnRefresh() {
    if (ui::UiCommonDialogs::MessageBox("注意：未保存的信息将被清空。\n确实要刷新吗?", {}, ui::MB_YESNO,
                                        Widget()) == ui::IDNO)
        return;
    // LoadTemplate ends on page 0 whatever page was shown, so the combo is set to its first entry
    // to match.
    LoadTemplate();
    GetDlgItem(1377).SetCurSel(0);
}

void CMbView::Message(const std::string& text) {
    ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_OK, Widget());
}
