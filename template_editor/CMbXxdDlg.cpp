/*
 * Edits one information point on a working copy and puts it into the current page only when saving
 * succeeds. Opening the dialog or picking a kind fills the working group, from the group handed
 * over, a fixed layout, the page's highest numbered group or built-in defaults, and its values are
 * then loaded into the controls. Handlers first read the controls into the members, change those
 * and write them back, so the members carry the state between steps. Saving copies the members and
 * cell texts into the working group, has the engine locate its cells, sets its thresholds and
 * hands ownership to the page. A failed step leaves the dialog open and the page unchanged.
 */
#include "template_editor/CMbXxdDlg.h"

#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"
#include "platform/ui/UiSurfaceView.h"
#include "recognition/GridSearch.h"
#include "recognition/ResultDraw.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TextValue.h"
#include "template_editor/CMbView.h"
#include "template_editor/TemplateEditRules.h"

#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>

#include <algorithm>

using namespace TemplateEditRules;

namespace {

constexpr int kSpins[] = {1401, 1402, 1403, 1404};
// A spin keeps this position between steps, so that every step is told as up or down.
constexpr int kSpinRest = 0;

} // namespace

CMbXxdDlg::CMbXxdDlg(CMbView& view) : ui::UiDialog(IDD, view.Widget()), m_view(view) {
    OnButton(1024, [this] { OnSave(); });
    OnButton(1033, [this] { EndDialog(ui::IDCANCEL); });
    OnButton(1394, [this] { OnVerticalClicked(); });
    OnButton(1398, [] {});
    OnNotify(1392, ui::UiNotify::Click, [this](const ui::UiNotifyInfo& n) { OnKindClick(n.item); });
}

CMbXxdDlg::~CMbXxdDlg() = default;

// The lists are filled and the mapping list attached before LoadFromGroup, which selects a kind
// row and writes cells into them.
bool CMbXxdDlg::OnInitDialog() {
    InitKindLists();
    WatchSpins();
    m_map.SubclassDlgItem(1410, *this);
    if (QTreeWidget* grid = m_map.Widget())
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (m_group != nullptr) {
        // Works on a clone, so cancelling leaves the page's group as it was. Sequence, combine
        // mode and group sequence are taken from the parsed name; the question count is then set
        // again from itemNum in LoadFromGroup.
        m_work = m_group->clone();
        m_kind = m_work->omrType;
        const GroupName name = ParseGroupName(m_work->ogname);
        m_sequence = name.first;
        m_questions = name.count;
        m_combine = name.combine;
        m_groupSequence = name.groupSequence;
    } else {
        m_kind = 0;
        ApplyKindDefaults();
    }
    LoadFromGroup();
    return true;
}

// Runs in both directions, by the flag given to UpdateData. The kind has no entry here: it changes
// only through a click in the kind list or with the group loaded.
void CMbXxdDlg::DoDataExchange(ui::UiDataExchange& dx) {
    dx.ComboIndex(1325, m_fillIndex);
    dx.Int(1405, m_sequence);
    dx.Int(1406, m_questions);
    dx.Int(1407, m_options);
    dx.Int(1408, m_groupSequence);
    dx.ComboIndex(1411, m_combine);
    dx.Check(1393, m_multi);
    dx.Check(1394, m_vertical);
    dx.Check(1396, m_space);
    dx.Text(1409, m_spaceChar);
}

void CMbXxdDlg::InitKindLists() {
    ui::UiListCtrl kinds;
    kinds.SubclassDlgItem(1392, *this);
    if (QTreeWidget* list = kinds.Widget()) {
        list->setHeaderHidden(true);
        kinds.AddColumn("", list->viewport()->width());
    }
    for (int kind = 1; kind <= kKindCount; ++kind)
        kinds.InsertItem(-1, KindRowText(kind));
    ui::UiWnd methods = GetDlgItem(1325);
    methods.ResetContent();
    // Entry order matters: index 0 is fill type 1, so loading subtracts 1 and saving adds 1.
    for (int fillType = 1; fillType <= kFillTypeCount; ++fillType)
        methods.AddString(FillTypeText(fillType));
    methods.SetCurSel(0);
    m_fillIndex = 0;
    ui::UiWnd joins = GetDlgItem(1411);
    joins.ResetContent();
    joins.AddString("拼接");
    joins.AddString("合并");
}

// Turns each spin box into a pair of step buttons: its range is -1 to 1 around the rest position,
// and a step is passed on as a delta to OnSpin, which changes the real number.
void CMbXxdDlg::WatchSpins() {
    for (int id : kSpins) {
        auto* spin = qobject_cast<QSpinBox*>(GetDlgItem(id).Widget());
        if (spin == nullptr)
            continue;
        spin->setRange(kSpinRest - 1, kSpinRest + 1);
        spin->setValue(kSpinRest);
        QObject::connect(spin, &QSpinBox::valueChanged, spin, [this, spin, id](int value) {
            const int delta = value > kSpinRest ? 1 : -1;
            {
                // Without the blocker, putting the spin back to rest would raise valueChanged
                // again from inside its own handler.
                const QSignalBlocker quiet(spin);
                spin->setValue(kSpinRest);
            }
            if (value != kSpinRest)
                OnSpin(id, delta);
        });
    }
}

// Looks the group up once per dialog. The separate flag lets a null result be remembered too. The
// group stays the page's, so callers clone it.
TOmrGroupDef* CMbXxdDlg::HighestNumberedGroup() {
    if (!m_highestLooked) {
        m_highest = m_view.FindHighestNumberedGroup();
        m_highestLooked = true;
    }
    return m_highest;
}

std::unique_ptr<TOmrGroupDef> CMbXxdDlg::NewDefaultGroup(int questions, int options, bool vertical, int space,
                                                         const std::string& spaceChar) const {
    auto group = std::make_unique<TOmrGroupDef>();
    group->x = m_left;
    group->y = m_top;
    group->width = m_right - m_left + 1;
    group->height = m_bottom - m_top + 1;
    group->us = 129;
    group->sec = 1;
    group->cardmode = 1;
    group->checkChoice = -2;
    group->dxmbd = 20;
    group->maxd = 60;
    group->dxotherd = 15;
    group->minoxlen = 8;
    group->maxoxlen = 40;
    group->minoylen = 8;
    group->maxoylen = 36;
    group->mingxlen = 8;
    group->mingylen = 5;
    group->newGroupGrid(questions, options);
    // With no texts of its own, the group leaves the kind's standard texts standing in the mapping
    // list when it is loaded.
    group->omrmap.clear();
    group->omrGroupDirection = vertical ? 2 : 1;
    group->space = space;
    group->setSpaceChar(spaceChar);
    group->multOption = 1;
    group->omrType = m_kind;
    return group;
}

// Prepares m_work for m_kind; LoadFromGroup must follow to show the result.
void CMbXxdDlg::ApplyKindDefaults() {
    // Changing from one numbered kind to another keeps the working group and its numbering, and
    // only the type and, for kinds 5 and 6, the single or multiple choice change. Picking the same
    // kind again does not pass here and starts afresh below.
    if (m_work && IsNumberedKind(m_work->omrType) && m_kind != m_work->omrType && IsNumberedKind(m_kind)) {
        m_work->omrType = m_kind;
        if (m_kind == 5)
            m_work->multOption = 1;
        else if (m_kind == 6)
            m_work->multOption = 9;
        return;
    }
    m_work.reset();
    m_sequence = m_combine = m_groupSequence = 0;
    if (const auto layout = FixedKindLayout(m_kind)) {
        m_work = NewDefaultGroup(layout->questions, layout->options, layout->vertical, layout->space,
                                 layout->spaceChar);
    } else if (TOmrGroupDef* highest = HighestNumberedGroup()) {
        // The new group inherits the counts, thresholds and cell texts of the highest numbered one
        // and continues its numbering. Kind 0, a new group with nothing picked yet, takes over
        // that group's kind as well.
        m_work = highest->clone();
        if (m_kind == 0)
            m_kind = m_work->omrType;
        else
            m_work->omrType = m_kind;
        m_work->multOption = m_kind == 5 ? 1 : 9;
        const Numbering next = NumberingAfter(ParseGroupName(m_work->ogname));
        m_sequence = next.sequence;
        m_combine = next.combine;
        m_groupSequence = next.groupSequence;
    } else {
        m_work = NewDefaultGroup(5, 4, false, 0, " ");
        m_groupSequence = 1;
    }
}

// Copies the working group into the members and controls. Sequence, combine mode and group
// sequence are not touched, as the caller has set them already.
void CMbXxdDlg::LoadFromGroup() {
    if (!m_work)
        return;
    m_fillIndex = m_work->fillType - 1;
    m_questions = m_work->itemNum;
    m_options = m_work->optionNum;
    m_multi = m_work->multOption != 1 ? 1 : 0;
    m_vertical = m_work->omrGroupDirection == 2 ? 1 : 0;
    m_space = m_work->space;
    m_spaceChar = m_work->spacechar;
    UpdateData(false);
    BuildMappingList();
    // Stored texts go over the standard ones just built. The table is indexed by question, then
    // option: question 2, option 1 lands in row 2, column 1, or in row 1, column 2 when vertical.
    const auto& texts = m_work->omrmap;
    for (int q = 0; q < static_cast<int>(texts.size()); ++q)
        for (int o = 0; o < static_cast<int>(texts[q].size()); ++o) {
            if (m_vertical)
                m_map.SetItemText(o, q, texts[q][o]);
            else
                m_map.SetItemText(q, o, texts[q][o]);
        }
    GetDlgItem(1405).EnableWindow(m_sequence > 0);
    GetDlgItem(1401).EnableWindow(m_sequence > 0);
    // Kinds 5 and 6 imply their choice mode, so the box is locked for them.
    GetDlgItem(1393).EnableWindow(m_kind != 5 && m_kind != 6);
    ui::UiListCtrl kinds;
    kinds.SubclassDlgItem(1392, *this);
    for (int row : kinds.GetSelectedRows())
        kinds.SelectRow(row, false);
    if (m_kind >= 1 && m_kind <= kKindCount) {
        kinds.SelectRow(m_kind - 1);
        kinds.EnsureVisible(m_kind - 1);
    }
    UpdateData(false);
}

// Rebuilds the list from the members with the kind's standard texts, dropping whatever was typed
// into it. With 5 questions and 4 options it has 5 rows and 4 columns, or 4 rows and 5 columns
// when vertical.
void CMbXxdDlg::BuildMappingList() {
    QTreeWidget* grid = m_map.Widget();
    if (grid == nullptr)
        return;
    m_map.DeleteAllItems();
    grid->setColumnCount(0);
    const int columns = m_vertical ? m_questions : m_options;
    const int rows = m_vertical ? m_options : m_questions;
    // Headings 1 to 9 get the narrow width, two-digit ones from 10 on the wider.
    for (int c = 0; c < columns; ++c)
        m_map.AddColumn(std::to_string(c + 1), c < 9 ? 25 : 32);
    for (int r = 0; r < rows; ++r) {
        m_map.InsertItem(-1, m_vertical ? MappingText(m_kind, r) : MappingText(m_kind, 0));
        // Starts at 1 because InsertItem has already filled column 0.
        for (int c = 1; c < columns; ++c)
            m_map.SetItemText(r, c, m_vertical ? MappingText(m_kind, r) : MappingText(m_kind, c));
    }
}

void CMbXxdDlg::OnKindClick(int row) {
    if (row < 0 || row >= kKindCount || !UpdateData(true))
        return;
    m_kind = row + 1;
    ApplyKindDefaults();
    LoadFromGroup();
}

// Reads the controls first, so that a step counts from a typed number. The group sequence may go
// down to 0, the other numbers stop at 1.
void CMbXxdDlg::OnSpin(int id, int delta) {
    if (!UpdateData(true))
        return;
    switch (id) {
    case 1401:
        m_sequence = std::max(1, m_sequence + delta);
        break;
    case 1402:
        m_questions = std::max(1, m_questions + delta);
        break;
    case 1403:
        m_options = std::max(1, m_options + delta);
        break;
    case 1404:
        m_groupSequence = std::max(0, m_groupSequence + delta);
        break;
    default:
        return;
    }
    UpdateData(false);
    // Only the two counts shape the list; rebuilding for the other spins would lose typed texts
    // for nothing.
    if (id == 1402 || id == 1403)
        BuildMappingList();
}

// The direction swaps rows and columns, so the list is rebuilt from standard texts instead of
// being rearranged.
void CMbXxdDlg::OnVerticalClicked() {
    if (UpdateData(true))
        BuildMappingList();
}

std::string CMbXxdDlg::MappingCell(int question, int option) const {
    const int row = m_vertical ? option : question, column = m_vertical ? question : option;
    // Counts typed without a step of their spin leave the list short: such cells take the kind's text.
    if (row >= m_map.GetItemCount() || column >= m_map.GetColumnCount())
        return MappingText(m_kind, option);
    return m_map.GetItemText(row, column);
}

// Input and page image are checked before the working group is touched. If locating fails later,
// only m_work has changed, and the operator can adjust the values and save again.
void CMbXxdDlg::OnSave() {
    if (!UpdateData(true))
        return;
    if (!m_work) {
        Message("不可能错误");
        return;
    }
    if (m_questions < 1 || m_options < 1) {
        Message("题目数和选项数必须大于0");
        return;
    }
    TMbPage* page = m_view.CurrentPage();
    if (page == nullptr || page->image == nullptr) {
        Message("本页的图像没有载入,不能设置信息点");
        return;
    }
    // The reference stays bound to the group when m_work is moved into the page below.
    TOmrGroupDef& g = *m_work;
    g.x = m_left;
    g.y = m_top;
    g.width = m_right - m_left;
    g.height = m_bottom - m_top;
    g.fillType = m_fillIndex + 1;
    g.omrType = m_kind;
    g.newGroupGrid(m_questions, m_options);
    g.multOption = m_multi ? 9 : 1;
    g.omrGroupDirection = m_vertical ? 2 : 1;
    g.space = m_space;
    g.setSpaceChar(m_spaceChar);
    // The name carries the numbering that ParseGroupName reads back on the next edit, and it is
    // also the key by which the page finds a group to replace.
    const std::string name = cutToBytes(
        GroupNameOf(m_kind, m_sequence, m_questions, m_combine, m_groupSequence), TOmrGrid::kNameMax);
    g.ogname = name;
    g.omrmap = TOmrGroupDef::newCellTextTable(m_questions, m_options);
    for (int q = 0; q < m_questions; ++q)
        for (int o = 0; o < m_options; ++o)
            g.setCellText(q, o, MappingCell(q, o));
    g.image = page->image;

    // Types 1, 2 and 7 are located as a grid, rows before columns; type 3 by its seven-segment
    // bars. The image, rectangle and counts must be set by now, since the search gets nothing but
    // the group and the space setting.
    switch (g.fillType) {
    case 1:
    case 2:
    case 7:
        if (findRowBorders(g) < 0) {
            Message("计算Y位置失败");
            return;
        }
        if (findColumnBorders(g, g.space) < 0) {
            Message("计算X位置失败");
            return;
        }
        break;
    case 3:
        if (locateSevenSegmentBars(g) < 0) {
            Message("七段码位置确认失败");
            return;
        }
        break;
    default:
        Message("不支持的类型:" + std::to_string(g.fillType));
        return;
    }
    g.calcDensities();
    g.recalcAverages();
    // Nothing of the new group is drawn yet; the tree draws its grid and frame when it selects it.
    g.shown = 0;
    g.selected = 0;
    const int w = g.avgDensity.empty() ? 0 : static_cast<int>(g.avgDensity[0]);
    // Area of the first cell with both borders included: ax 10 and 29 with ay 5 and 14 give 20 *
    // 10 = 200. Fewer than two borders on either axis give 0.
    const int area =
        g.ax.size() >= 2 && g.ay.size() >= 2 ? (g.ax[1] - g.ax[0] + 1) * (g.ay[1] - g.ay[0] + 1) : 0;
    // When no densities come back, the group keeps the thresholds it was created or cloned with.
    if (const auto d = DensitiesFor(g.fillType, g.cardmode, m_multi != 0, w, area)) {
        g.dxmbd = d->dxmbd;
        g.dxotherd = d->dxotherd;
        g.maxd = d->maxd;
    }

    // The group it replaces leaves nothing drawn behind.
    auto replace = [this](std::unique_ptr<TOmrGroupDef>& slot, std::unique_ptr<TOmrGroupDef> group) {
        if (slot && slot->shown)
            drawGroupGrid(&m_view.ImageView(), slot.get());
        if (slot && slot->selected)
            drawGroupFrame(&m_view.ImageView(), slot.get());
        // Destroys the old group, so its drawing has to be dealt with before this.
        slot = std::move(group);
    };
    // The page number group has a slot of its own. Another group replaces the one of the same name
    // in place, keeping its position, or is appended; a name match on the page number slot does
    // not count.
    if (g.isPageNoGroup())
        replace(page->pageNoGroup, std::move(m_work));
    else if (std::unique_ptr<TOmrGroupDef>* slot = page->findGroupSlot(name);
             slot && slot != &page->pageNoGroup)
        replace(*slot, std::move(m_work));
    else
        page->groups.push_back(std::move(m_work));
    // The group must be in the page before the tree is refilled, as the tree is to select it by
    // name.
    m_view.FillInfoPoints(1, name);
    EndDialog(ui::IDOK);
}

void CMbXxdDlg::Message(const std::string& text) {
    ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_OK, Widget());
}
