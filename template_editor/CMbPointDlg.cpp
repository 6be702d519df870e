/*
 * Lists every slot of the current page, shows the chosen slot's values and, on saving, replaces
 * that slot's point with one cut from the page image. OnInitDialog fills the list and selects a
 * row, OnSelectRow lets the derived class set the fields through ShowPoint or ShowEmptySlot, and
 * OnSave reads them back and calls SetSearch. The rectangle, cursor and preselected row must be
 * set before DoModal, because OnInitDialog reads them. The page belongs to the view's template;
 * the dialog works on its slots directly.
 */
#include "template_editor/CMbPointDlg.h"

#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"
#include "platform/ui/UiSurfaceView.h"
#include "recognition/ResultDraw.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TextValue.h"
#include "template_editor/CMbView.h"
#include "template_editor/TemplateEditRules.h"

#include <fmt/format.h>

#include <QTreeWidget>

#include <optional>
#include <vector>

CMbPointDlg::CMbPointDlg(int templateId, int listId, int kind, CMbView& view)
    : ui::UiDialog(templateId, view.Widget()), m_view(view), m_listId(listId), m_kind(kind) {
    OnButton(1024, [this] { OnSave(); });
    OnButton(1033, [this] { EndDialog(ui::IDCANCEL); });
    // A click beside the rows has a negative item and leaves the shown values alone.
    OnNotify(listId, ui::UiNotify::Click, [this](const ui::UiNotifyInfo& n) {
        if (n.item >= 0)
            OnSelectRow();
    });
}

int CMbPointDlg::SlotCount() const {
    return m_kind == TMbLocateImg::kCheckPointKind ? TMbPage::kCheckSlots : TMbPage::kMarkSlots;
}

std::unique_ptr<TMbLocateImg>* CMbPointDlg::Slot(TMbPage& page, int slot) const {
    if (slot < 0 || slot >= SlotCount())
        return nullptr;
    return m_kind == TMbLocateImg::kCheckPointKind ? &page.checkPoints[slot] : &page.marks[slot];
}

bool CMbPointDlg::OnInitDialog() {
    // Both coordinates must be positive for the dialog to move beside the cursor; 0, 0 leaves its
    // position alone.
    if (m_cursorX > 0 && m_cursorY > 0)
        if (QWidget* window = Widget())
            window->move(m_cursorX + 5, m_cursorY + 5);
    m_coordinates = fmt::format("{},{};{},{}", m_left, m_top, m_right, m_bottom);
    ui::UiWnd types = GetDlgItem(1383);
    types.ResetContent();
    for (const char* type : {"1. 实心矩形", "2. 实心三角形", "3. 实心圆", "4. 其他"})
        types.AddString(type);
    m_list.SubclassDlgItem(m_listId, *this);
    if (QTreeWidget* list = m_list.Widget()) {
        list->setHeaderHidden(true);
        m_list.AddColumn("", list->viewport()->width());
    }
    TMbPage* page = m_view.Template() != nullptr ? m_view.CurrentPage() : nullptr;
    if (page != nullptr) {
        std::vector<bool> defined;
        // Empty slots get a row too, so the row number is the slot number. OnSelectRow and OnSave
        // rely on this when they pass the row to Slot and use the result without a null check.
        for (int s = 0; s < SlotCount(); ++s) {
            const TMbLocateImg* point = Slot(*page, s)->get();
            m_list.InsertItem(-1, TMbLocateImg::describeMark(point, s, m_kind));
            // A point whose x or y is 0 counts as undefined here, although its slot holds an
            // object.
            defined.push_back(point != nullptr && point->x > 0 && point->y > 0);
        }
        if (QTreeWidget* list = m_list.Widget())
            list->resizeColumnToContents(0);
        const int row = TemplateEditRules::RowToSelect(defined, m_preselected);
        if (row >= 0) {
            m_list.SelectRow(row);
            m_list.EnsureVisible(row);
        }
    }
    // Called directly so that the fields match the row selected above, without waiting for a
    // click.
    OnSelectRow();
    UpdateData(false);
    return true;
}

void CMbPointDlg::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Text(1386, m_name);
    dx.ComboIndex(1383, m_typeIndex);
    dx.Int(1360, m_rate);
    dx.Text(1387, m_coordinates);
}

int CMbPointDlg::SelectedRow() const {
    return m_list.GetFirstSelectedRow();
}

void CMbPointDlg::OnSelectRow() {
    const int row = SelectedRow();
    TMbPage* page = m_view.CurrentPage();
    if (row < 0 || page == nullptr)
        return;
    if (const TMbLocateImg* point = Slot(*page, row)->get())
        ShowPoint(*point);
    else
        ShowEmptySlot(row);
    UpdateData(false);
}

void CMbPointDlg::OnSave() {
    if (!UpdateData(true))
        return;
    const int row = SelectedRow();
    TMbPage* page = m_view.CurrentPage();
    if (row < 0 || page == nullptr)
        return;
    // The new point is cut from this image, so nothing can be saved without it.
    if (page->image == nullptr) {
        Message("本页的图像没有载入,不能设置点");
        return;
    }
    // A reference to the page's own slot: assigning to it further down changes the template
    // itself. Until then each early return leaves the former point in place.
    std::unique_ptr<TMbLocateImg>& slot = *Slot(*page, row);
    const TMbLocateImg* stored = slot.get();
    const int type = TemplateEditRules::MarkTypeOfShape(
        m_typeIndex, stored != nullptr ? std::optional<int>(stored->type) : std::nullopt);
    // The new point is cut before the slot's former one goes, so a rectangle outside the image
    // leaves the slot as it was.
    std::unique_ptr<TMbLocateImg> point = TMbLocateImg::cutMarkImage(
        page->image, m_left, m_top, m_right - m_left + 1, m_bottom - m_top + 1, type);
    if (!point) {
        Message("所画的矩形不在本页图像内");
        return;
    }
    // These values must be copied while the former point still exists; the assignment to slot
    // destroys it and leaves stored dangling.
    if (stored != nullptr) {
        // What the dialog does not show stays as the slot's point had it: a check point keeps
        // whether a failed check stops the page, and with what text.
        point->ec = stored->ec;
        point->emsg = stored->emsg;
        point->targetRate = stored->targetRate;
        point->margins = stored->margins;
    }
    // A box mark is found by its solid box: the same rectangle keeps the stored box, another one
    // takes the box it holds on the page.
    if (type == TemplateEditRules::kBoxMarkType && m_kind != TMbLocateImg::kCheckPointKind) {
        // The box is reused only for the same type, position and size, and only if boxLeft shows
        // that one was stored. Moving the rectangle by a single pixel leads to a new search.
        if (stored != nullptr && stored->type == type && stored->boxLeft > 0 && stored->x == point->x &&
            stored->y == point->y && stored->getWidth() == point->getWidth() &&
            stored->getHeight() == point->getHeight()) {
            point->boxLeft = stored->boxLeft;
            point->boxTop = stored->boxTop;
            point->boxRight = stored->boxRight;
            point->boxBottom = stored->boxBottom;
        } else if (const auto box = TemplateEditRules::FindSolidBox(*page->image, point->x, point->y,
                                                                    point->getWidth(), point->getHeight())) {
            point->boxLeft = box->left;
            point->boxTop = box->top;
            point->boxRight = box->right;
            point->boxBottom = box->bottom;
        } else {
            Message("所画的矩形内没有实心矩形");
            return;
        }
    }
    // The former point's rectangle can only be drawn while the point exists, so this comes before
    // slot is reassigned. It also comes after the last early return, so a refused save does not
    // touch the drawing.
    if (slot && slot->shown)
        drawMarkRect(&m_view.ImageView(), slot.get(), 2);
    point->name = cutToBytes(m_name, TMbLocateImg::kNameMax);
    // The complementary rate of the match rate; an unchanged rate keeps the point's own.
    point->mismatchCutoff =
        stored != nullptr && stored->minRate == m_rate ? stored->mismatchCutoff : 100 - m_rate;
    // A changed rate of 45 goes with a cutoff of 55.
    point->minRate = m_rate;
    SetSearch(*point);
    slot = std::move(point);
    // The view builds its tree texts with the same describeMark call and selects the item whose
    // text equals this one, so both must use the same slot and kind.
    const std::string text = TMbLocateImg::describeMark(slot.get(), row, m_kind);
    if (m_kind == TMbLocateImg::kCheckPointKind)
        m_view.FillCheckPoints(1, text);
    else
        m_view.FillPositioningPoints(1, text);
    EndDialog(ui::IDOK);
}

void CMbPointDlg::Message(const std::string& text) {
    ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_OK, Widget());
}
