// The homework screen as a form: its controls and their set-up, the layout, the student display,
// keys, context menus, opening and closing. The screen's work lives in the other CZyScanView*.cpp
// files.
#include "homework/CZyScanView.h"

#include "app/CMainFrame.h"
#include "app/FormGrowLayout.h"
#include "app/ImageViewPlacement.h"
#include "common/CParam.h"
#include "common/ZY_ST.h"
#include "homework/HomeworkRules.h"
#include "image/TImageArea.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiMenu.h"
#include "recognition/ResultDraw.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TemplateXml.h"

#include <QTreeWidget>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

// Only wires commands and notifications; the controls are set up later, in OnInitialUpdate.
CZyScanView::CZyScanView(const CUser& user, CMainFrame* frame)
    : ui::UiDialog(IDD), m_user(user), m_frame(frame) {
    // Any setting other than 1 counts as one-sided.
    m_duplex = CParam::SCANTYPE.get() == 1 ? 1 : 0;

    OnButton(1002, [this] { OnScan(); });
    OnButton(1359, [this] { OnSelectScanner(); });
    OnButton(1421, [this] { OnSwitchSet(); });
    OnButton(1024, [this] { OnSave(); });
    OnButton(1121, [this] { OnUploadStatus(); });
    OnButton(1232, [this] { RefreshScanList(); });
    OnButton(1180, [this] { RefreshErrorList(); });
    // Student list menu 210.
    OnButton(32864, [this] { OnResetStudent(); });
    OnButton(32865, [this] { OnResetAllStudents(); });
    WireListCommands();

    using ui::UiNotify;
    using ui::UiNotifyInfo;
    OnNotify(1034, UiNotify::RClick, [this](const UiNotifyInfo& n) {
        // 0 means the menu was closed without a choice. A chosen entry goes out as a command and
        // so reaches the OnButton handlers, such as 32864 for this menu.
        if (int cmd = ui::UiMenu::TrackPopup(210, 0, n.point, Widget()))
            SendCommand(cmd);
    });
    OnNotify(1034, UiNotify::Click, [this](const UiNotifyInfo& n) {
        if (n.item < 0)
            return;
        ui::UiWnd pages = GetDlgItem(1483);
        // ShowStudent takes the page from this combo. Without the reset, a click on another
        // student would open the page number last viewed instead of the first page.
        if (pages.GetCount() > 0)
            pages.SetCurSel(0);
        ShowStudent(n.item);
    });
    OnNotify(1034, UiNotify::DblClk, [this](const UiNotifyInfo&) {
        if (m_studentList.GetFirstSelectedRow() < 0)
            Message("请选择要查看的学生");
    });
    OnNotify(1233, UiNotify::RClick, [this](const UiNotifyInfo& n) {
        if (int cmd = ui::UiMenu::TrackPopup(209, 0, n.point, Widget()))
            SendCommand(cmd);
    });
    OnNotify(1233, UiNotify::Click, [this](const UiNotifyInfo&) { OnScanListClick(); });
    OnNotify(1178, UiNotify::Click, [this](const UiNotifyInfo&) { OnErrorListClick(); });
    OnNotify(1483, UiNotify::SelChange, [this](const UiNotifyInfo&) {
        const int row = m_studentList.GetFirstSelectedRow();
        if (row >= 0)
            ShowStudent(row);
    });
}

// Covers a form destroyed without OnDestroyView, which makes the same call.
CZyScanView::~CZyScanView() {
    CloseSourceManager();
}

// The order matters: the image view must exist before the layout is applied, and the lists need
// their columns before data is loaded into them. The teacher data is loaded before the set is
// chosen, since m_tt is the starting point for that choice.
void CZyScanView::OnInitialUpdate() {
    OpenSourceManager(ui::UiWnd(Widget()));
    ui::UiDialog::OnInitialUpdate();
    LayoutControls();
    CreateImageView();
    // The layout's callback moves m_imageView, so it is applied only after CreateImageView.
    if (m_layout)
        m_layout->Apply();
    SetUpLists();
    LoadTemplate();
    LoadTeacherInfo();
    StartUploadThread();
    // A single-sign-on login may bring the set to open with; the teacher data's set otherwise.
    TT set = m_tt;
    HomeworkRules::ApplyPreset(m_user.kmh, set);
    if (!SetQuestionSet(set)) {
        // A set that cannot name its folder, or whose count no card holds, is not opened: the
        // teacher chooses another.
        set.kmh.clear();
        set.tth.clear();
        set.sts = 0;
        // Only subject, set number and count were cleared; the other fields of the set, such as
        // term, grade and class, are passed on.
        SetQuestionSet(set);
    }
}

void CZyScanView::LayoutControls() {
    // The image view is not in the table itself: the callback places it over placeholder 1320,
    // which is.
    m_layout = FormGrowLayout::ForDialog(
        *this, 1092, 1347, [this] { ImageViewPlacement::FollowPlaceholder(m_imageView, *this, 1320); },
        {{1092, 1, 0},
         {1408, 0, 0, 1},
         {1411, 0, 0, 1},
         {1483, 0, 0, 1},
         {1347, 0, 1},
         {1178, 0, 1},
         {1182, 0, 0, 0, 1},
         {1209, 0, 0, 0, 1},
         {1348, 1, 1},
         {1320, 1, 1},
         {1349, 0, 1, 1},
         {1034, 0, 1, 1}});
}

void CZyScanView::CreateImageView() {
    ImageViewPlacement::SetUp(m_imageView, *this, 1320, ImageViewPlacement::Placeholder::Hide);
}

void CZyScanView::SetUpLists() {
    m_studentList.SubclassDlgItem(1034, *this);
    // The headings follow the Column enum one for one, from kColSeat = 0 to kColScores = 6.
    // ShowStudent finds the student number through kColNumber, so a moved heading needs the enum
    // moved too.
    m_studentList.SetHeadings("座位,40;学号,88;姓名,50;卡数,40;状态,70;扫描信息,200;识别结果,320");
    m_studentList.SelectWholeRows();
    m_scanList.SubclassDlgItem(1233, *this);
    m_scanList.SetHeadings("文件名,164");
    m_scanList.AddColumnFormat(0, "_", 4);
    m_scanList.SelectWholeRows();
    m_errorList.SubclassDlgItem(1178, *this);
    m_errorList.SetHeadings("序号,60;错误信息,480;文件名,80");
    m_errorList.AddColumnFormat(0, ":", 4);
    m_errorList.SelectWholeRows();
    m_scoreList.SubclassDlgItem(1411, *this);
    m_scoreList.AddColumn("序", 20);
    m_scoreList.AddColumn("分数", 40);
    m_scoreList.SetGridLines(true);
    m_scoreList.m_editableColumns = {1};
    if (QTreeWidget* tree = m_scoreList.Widget())
        tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row per possible item is made once and kept; row n - 1 shows number n. ShowPageScores
    // uses a question's index as the row, so these rows must not be removed or reordered.
    for (int n = 1; n <= OMR_ZY::kItemCount; ++n) {
        const int row = m_scoreList.InsertItem(n - 1, std::to_string(n));
        m_scoreList.SetItemText(row, 1, "");
    }
}

// Drops the old template first, so a failed load leaves none rather than a stale one. A missing
// template is thrown as text to share the message box with the read errors; the failure is
// reported here and not passed on, so the screen still opens.
void CZyScanView::LoadTemplate() {
    m_template.reset();
    std::string path;
    try {
        path = CParam::MakeHomeworkTemplatePath("kwzy");
        m_template = loadTemplateFile(path);
        if (!m_template)
            throw std::string("没有模板:" + path);
    } catch (const std::string& text) {
        m_template.reset();
        ui::UiCommonDialogs::MessageBox(fmt::format("读取文件失败:{}", text), "错误", ui::MB_OK, Widget());
    } catch (const std::exception& e) {
        m_template.reset();
        ui::UiCommonDialogs::MessageBox(fmt::format("读取文件失败:{}", e.what()), "错误", ui::MB_OK,
                                        Widget());
    }
}

void CZyScanView::EnableCommands(bool on) {
    for (int id : {1002, 1121, 1024, 1359, 1181, 1208, 1182, 1209, 1230, 1231, 1421}) {
        ui::UiWnd control = GetDlgItem(id);
        // Ids that yield no control are skipped, so the list may name more than the form holds.
        if (control.Widget() != nullptr)
            control.EnableWindow(on);
    }
}

// Blanks the score column but keeps the rows, which ShowPageScores writes into.
void CZyScanView::ClearScores() {
    for (int r = 0; r < m_scoreList.GetItemCount(); ++r)
        m_scoreList.SetItemText(r, 1, "");
}

void CZyScanView::ResetPageView() {
    GetDlgItem(1483).ResetContent();
    ClearScores();
    m_shownKsh.clear();
    m_shownZypno.clear();
}

// Entries count from 1 while index counts from 0: count 3 and index 1 select "2".
void CZyScanView::ShowPageChoice(int count, int index) {
    ui::UiWnd pages = GetDlgItem(1483);
    pages.ResetContent();
    for (int i = 1; i <= count; ++i)
        pages.AddString(std::to_string(i));
    pages.SetCurSel(index);
}

void CZyScanView::ShowStudent(int row) {
    const auto clear = [this] {
        m_imageView.ReleaseImage();
        m_imageView.ClearDisplay();
        ResetPageView();
    };
    if (row < 0 || row >= m_studentList.GetItemCount()) {
        clear();
        return;
    }
    const std::string ksh = m_studentList.GetItemText(row, kColNumber);
    const XS_ZYK card = GetCard(ksh);
    // Also protects the clamp below, whose upper bound would be -1 for a card without pages.
    const int n = card.GetPageCount();
    if (n == 0) {
        clear();
        return;
    }
    // Read before ShowPageChoice empties the combo. The page last viewed is kept where the card
    // has it: index 2 on a card of two pages becomes 1, and no selection (-1) becomes 0.
    const int index = std::clamp(GetDlgItem(1483).GetCurSel(), 0, n - 1);
    ShowPageChoice(n, index);
    const OMR_ZY page = card.GetPage(index);
    m_imageView.ReleaseImage();
    const std::string path = CardImagePath(ksh, page.zypno);
    // An empty path means CardImagePath has already told the operator why. The scores below are
    // shown with or without a picture.
    if (!path.empty() && m_imageView.LoadImageFile(path) > 0) {
        m_imageView.DisplayImage(1);
        if (!page.omrstr.empty())
            drawResultString(&m_imageView, page.omrstr, false, false);
    } else {
        m_imageView.ClearDisplay();
    }
    ShowPageScores(page);
}

void CZyScanView::ShowPageScores(const OMR_ZY& page) {
    ClearScores();
    m_shownKsh = page.ksh;
    m_shownZypno = page.zypno;
    for (const ZY_ST& q : page.GetQuestions())
        if (q.index >= 0 && q.index < m_scoreList.GetItemCount())
            m_scoreList.SetItemText(q.index, 1, q.GetLastValue());
}

// Moves one row for the arrow keys and reloads the same row for space. At either end it gives a
// message and stays: in a list of 5, down on row 4 stops because 4 + 1 reaches the count. The page
// combo is not reset as it is on a click, so the same page can be compared from student to
// student.
void CZyScanView::OnStudentKey(int vk) {
    const int row = m_studentList.GetFirstSelectedRow();
    if (row < 0)
        return;
    int next = row;
    if (vk == ui::VK_DOWN) {
        if (row + 1 >= m_studentList.GetItemCount()) {
            Message("已是最后一个考生");
            return;
        }
        next = row + 1;
    } else if (vk == ui::VK_UP) {
        if (row == 0) {
            Message("已是第一个学生");
            return;
        }
        next = row - 1;
    } else if (vk != ui::VK_SPACE) {
        return;
    }
    if (next != row) {
        // The old row is deselected first. With 3 and 4 both selected, GetFirstSelectedRow would
        // still answer 3, and the next key down would not advance.
        m_studentList.SelectRow(row, false);
        m_studentList.SelectRow(next);
        m_studentList.EnsureVisible(next);
    }
    ShowStudent(next);
}

bool CZyScanView::PreTranslateKey(int vk, bool down) {
    QTreeWidget* students = m_studentList.Widget();
    // Taken only on key down and while the student list has the focus. Returning true ends the
    // key's handling here, so the list does not move its selection a second time; other keys go to
    // the base class.
    if (down && students != nullptr && students->hasFocus() &&
        (vk == ui::VK_DOWN || vk == ui::VK_UP || vk == ui::VK_SPACE)) {
        OnStudentKey(vk);
        return true;
    }
    return ui::UiDialog::PreTranslateKey(vk, down);
}

// With 3 waiting and 1 failed, button 1121 reads "上传情况 [3, 1]".
void CZyScanView::SetUploadStatus(int waiting, int failed) {
    SetDlgItemText(1121, fmt::format("上传情况 [{}, {}]", waiting, failed));
}

// Gives back what the screen acquired while the form still exists: the upload thread first, then
// the picture, the page copies and the template, and the scanner's source manager last.
void CZyScanView::OnDestroyView() {
    StopUploadThread();
    m_imageView.ReleaseImage();
    FreePageDib();
    DeletePageImage();
    m_template.reset();
    CloseSourceManager();
}

void CZyScanView::OnSelectScanner() {
    // A result of 0 leaves the frame's scanner identity as it was, and so does a form opened
    // without a frame.
    if (SelectSource() != 0 && m_frame != nullptr)
        m_frame->SetScannerIdentity(SourceIdentity());
}

// Returns the button's id, so callers compare with ui::IDYES; "No" is not 0.
int CZyScanView::Ask(const std::string& text) {
    return ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_YESNO | ui::MB_ICONQUESTION, Widget());
}

void CZyScanView::Message(const std::string& text) {
    ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_OK, Widget());
}
