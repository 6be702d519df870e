// The exam-room screen as a form: its controls and their set-up, hot keys, context menus, colours,
// opening and closing. The screen's work lives in the other CScanView*.cpp files.
#include "scan_room/CScanView.h"

#include "app/CMainFrame.h"
#include "app/FormGrowLayout.h"
#include "common/CParam.h"
#include "data/LCClient.h"
#include "data/WSClient.h"
#include "image/CGxImage.h"
#include "platform/ui/UiDataExchange.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiMenu.h"
#include "recognition/TMbTemplate.h"
#include "scan_room/RoomBatchRules.h"

#include <fmt/format.h>

#include <QAbstractItemView>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

CScanView::CScanView(const CUser& user, CMainFrame* frame) : ExamScreenBase(IDD, user, frame) {
    // Set before the form opens, so in these two modes OnInitialUpdate finds a room and fills the
    // error and unrecognised lists at once.
    if (CParam::IsDemo.get() != 0 || CParam::IsDc.get() != 0)
        m_roomText = "9999";

    // Buttons of the form.
    OnButton(1002, [this] { OnScan(); });
    OnButton(1039, [this] { OnRollCallOrChooseRoom(); });
    OnButton(1024, [this] { OnSave(); });
    OnButton(1277, [this] { OnScanAnswerKey(); });
    OnButton(1247, [this] { OnBatchRecognize(); });
    OnButton(1000, [this] { OnSelectScanner(); });
    OnButton(1232, [this] { RefreshUnrecognisedList(); });
    OnButton(1230, [this] { OnRecognizeSelected(); });
    OnButton(1231, [this] { OnRecognizeAll(); });
    OnButton(1180, [this] { RefreshErrorList(); });
    OnButton(1182, [this] { OnDeleteSelectedErrors(); });
    OnButton(1209, [this] { OnDeleteAllErrors(); });
    OnButton(1181, [this] { OnProcessSelectedErrors(); });
    OnButton(1208, [this] { OnProcessAllErrors(); });
    OnButton(1004, [this] { OnClearScanData(); });
    OnButton(1246, [this] { OnStash(); });
    OnButton(1276, [this] { OnRandomStashedRoom(); });
    OnButton(1278, [this] { OnFixedPageChecked(); });
    OnButton(1316, [this] { OnExamineeNoChecked(); });

    // Examinee list menu 150.
    OnButton(32785, [this] { OnStash(); });
    // Menu entries are registered like buttons because the right-click handlers below pass the
    // chosen id to SendCommand, which comes back to this table. An entry may share its method with
    // a button, as 32787 does with 1004.
    OnButton(32786, [this] { OnImportStash(); });
    OnButton(32816, [this] { OnRecropSelected(); });
    OnButton(32817, [this] { OnRecropAll(); });
    OnButton(32806, [this] { OnExtractExamineeImages(); });
    OnButton(32829, [this] { OnRecognizeAsSelected(); });
    OnButton(32787, [this] { OnClearScanData(); });
    OnButton(32791, [this] { OnInitSelected(); });
    OnButton(32801, [this] { OnInitAll(); });
    OnButton(32793, [this] { OnBlankPaper(); });
    OnButton(32792, [this] { OnSetAbsent(); });
    OnButton(32811, [this] { OnSetNotAbsent(); });
    OnButton(32808, [this] { OnMarkUploadSelected(); });
    OnButton(32809, [this] { OnMarkUploadAll(); });
    OnButton(32818, [this] { OnDirectUpload(); });
    OnButton(32819, [this] { OnSaveSelectedAnswers(); });
    OnButton(32823, [this] { OnBigRoomRemove(); });
    OnButton(32825, [this] { OnBigRoomListAll(); });
    OnButton(32826, [this] { OnBigRoomListAbsent(); });
    OnButton(32824, [this] { OnBigRoomListUnscanned(); });
    OnButton(32841, [this] { OnBigRoomListScanned(); });
    OnButton(32842, [this] { OnSaveScannedExaminees(); });
    OnButton(32815, [this] { OnExportAll(); });
    OnButton(32814, [this] { OnExportScanned(); });
    OnButton(32827, [this] { OnExportStatistics(); });
    // Room checking: F11 of the main frame's accelerators, and a command without a menu entry.
    OnButton(32843, [this] { OnFetchNextUnchecked(); });
    OnButton(32844, [this] { OnSaveAsChecked(); });

    // Unrecognised list menu 166.
    OnButton(32804, [this] { OnBackupImages(); });
    OnButton(32803, [this] { OnClearBackup(); });
    OnButton(32802, [this] { OnRestoreFromBackup(); });
    OnButton(32807, [this] { OnDeleteSelectedImages(); });
    OnButton(32810, [this] { OnDeleteAllImages(); });
    OnButton(32812, [this] { OnExtractLogImages(); });
    OnButton(32813, [this] { OnExtractOverImages(); });

    using ui::UiNotify;
    using ui::UiNotifyInfo;
    OnNotify(1355, UiNotify::SelChange, [this](const UiNotifyInfo&) { OnMatchModeChanged(); });
    OnNotify(1483, UiNotify::SelChange, [this](const UiNotifyInfo&) { OnViewedPageChanged(); });
    // TrackPopup gives the id of the chosen entry, or 0 when the menu is closed without a choice,
    // and then no command is sent.
    OnNotify(1034, UiNotify::RClick, [this](const UiNotifyInfo& n) {
        if (int cmd = ui::UiMenu::TrackPopup(150, 0, n.point, Widget()))
            SendCommand(cmd);
    });
    OnNotify(1233, UiNotify::RClick, [this](const UiNotifyInfo& n) {
        if (int cmd = ui::UiMenu::TrackPopup(166, 0, n.point, Widget()))
            SendCommand(cmd);
    });
    OnNotify(1034, UiNotify::Click, [this](const UiNotifyInfo& n) { OnExamineeListClick(n.item); });
    OnNotify(1034, UiNotify::DblClk, [this](const UiNotifyInfo& n) { OnExamineeListDblClk(n.item); });
    OnNotify(1178, UiNotify::DblClk, [this](const UiNotifyInfo&) { OnErrorListDblClk(); });
    OnNotify(1233, UiNotify::DblClk, [this](const UiNotifyInfo&) { OnUnrecognisedListDblClk(); });
}

// OnDestroyView closes the source manager as well; this call covers a form that is deleted without
// passing through there, so closing must bear being done twice.
CScanView::~CScanView() {
    CloseSourceManager();
}

// Combos 1483 and 1355 are exchanged by index. m_matchMode is compared with constants such as
// kRecognise, so the entries made by FillMatchModes must stand in the order of those constants.
void CScanView::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Int(1015, m_nPages);
    dx.ComboText(1012, m_subjectText);
    dx.Text(1049, m_roomText);
    dx.Check(1069, m_rollCallCheck);
    dx.Check(1132, m_simulatedCheck);
    dx.Check(1138, m_showTiming);
    dx.Check(1157, m_overwritePrompt);
    dx.Check(1179, m_deferErrors);
    dx.Text(1092, m_status);
    dx.Check(1278, m_fixedPageCheck);
    dx.Text(1279, m_fixedPage);
    dx.Check(1316, m_examineeNoCheck);
    dx.Text(1317, m_modeValue);
    dx.ComboIndex(1483, m_viewedPage);
    dx.ComboIndex(1355, m_matchMode);
}

void CScanView::OnInitialUpdate() {
    OpenSourceManager(ui::UiWnd(Widget()));
    // Filled before the first exchange so that the combo indexes have entries to select.
    FillMatchModes();
    ui::UiDialog::OnInitialUpdate();

    LayOut();
    SetUpImageControl();
    if (m_layout)
        m_layout->Apply();

    // Built as code, dot and name, the same form LoadSubjects gives the entries: code 03 and name
    // 数学 make "03.数学". The selection that stays is made by LoadSubjects, which empties and refills
    // the combo after the exchange below.
    m_subjectText = m_user.km.kmh + "." + m_user.km.mc;
    m_nPages = m_user.km.dtkface;
    // One button serves two tasks, and its caption follows UseDmk. The button and F3 both lead to
    // OnRollCallOrChooseRoom.
    GetDlgItem(1039).SetWindowText(CParam::UseDmk.get() != 0 ? "扫描点名卡-F3" : "选择试室-F3");
    if (m_user.lb == 5)
        for (int id : {1039, 1277, 1247})
            GetDlgItem(id).EnableWindow(false);
    UpdateData(false);

    LoadSubjects();
    // The list objects must be attached to their controls and have their columns before the
    // refreshes further down put rows into them.
    SetUpLists();

    FillPageCombo();

    LoadTemplate();
    LoadCropDefinition();
    // Without a room there is nothing to list yet, so both lists stay empty until one is known.
    if (!m_roomText.empty()) {
        RefreshErrorList();
        RefreshUnrecognisedList();
    }

    GetDlgItem(1049).SetFont("黑体", 20, 200);
    for (int id : {1049, 1092})
        GetDlgItem(id).SetTextColor(ui::UiRgb(255, 0, 0));
}

// Each row gives a control's share of the extra width and height, then how far it moves right and
// down. With 400 extra pixels of width, 1347 grows by 100, 1348 moves right by 100 and grows by
// 300, and 1349 moves by the full 400. The shares across a row must add up to 1, or the groups
// would overlap or leave a gap. Buttons 1182 and 1209 move down by the height that list 1178
// gains.
void CScanView::LayOut() {
    LayOutForm(1344, 137,
               {{1344, 1, 0},
                {137, 1, 1},
                // The image lists take a quarter of the extra width, so that the error messages
                // can be read.
                {1347, 0.25, 1},
                {1233, 0.25, 0},
                {1178, 0.25, 1},
                {1182, 0, 0, 0, 1},
                {1209, 0, 0, 0, 1},
                {1348, 0.75, 1, 0.25},
                {1483, 0, 0, 0.25},
                {1320, 0.75, 1, 0.25},
                {1349, 0, 1, 1},
                {1034, 0, 1, 1}});
    // The same share as combo 1483 moves by, so that the caption stays beside it.
    MovePageComboCaption(0.25);
}

// Fetches the subjects and clip blocks over HTTP or through LCClient, as usehttp says. A failure
// is shown but does not stop the method: the combo is filled with whatever m_subjects holds.
void CScanView::LoadSubjects() {
    std::string error;
    const int testh = m_user.km.testh;
    const std::string& kmh = m_user.km.kmh;
    int result = CParam::usehttp.get() != 0
                     ? WSClient::GetSubjectClipBlocks(error, testh, kmh, m_clips, m_subjects)
                     : LCClient::GetSubjectClipBlocks(error, testh, kmh, m_clips, m_subjects);
    // The abnormal type names are fetched over HTTP alone, and after the first call has succeeded.
    // Reusing result and error lets the one check below report a failure of either call.
    if (result == 1 && CParam::usehttp.get() != 0)
        result = WSClient::GetErrorTypeNames(error, m_abnormalTypes);
    if (result != 1)
        Message(fmt::format("返回代码:{}\n错误信息:{}", result, error));

    ui::UiWnd combo = GetDlgItem(1012);
    combo.ResetContent();
    for (std::size_t i = 0; i < m_subjects.size(); ++i) {
        const Km& km = m_subjects[i];
        combo.AddString(km.kmh + "." + km.mc);
        // Codes are compared by the shared rule and not as plain strings. If several subjects
        // match, the last one stays selected.
        if (RoomBatchRules::SameSubjectCode(km.kmh, m_user.km.kmh))
            combo.SetCurSel(static_cast<int>(i));
    }
    // The combo shows the user's subject and cannot be changed here.
    combo.EnableWindow(false);
}

// Headings are pairs of caption and width separated by semicolons: "座位,40" makes a column 座位 of
// width 40. Each list is attached to its control before its columns are set.
void CScanView::SetUpLists() {
    m_examineeList.SubclassDlgItem(1034, *this);
    m_examineeList.SetHeadings("座位,40;考生号,88;姓名,50;状态,72;扫描进度,66;AB卡,40;缺考,40;"
                               "客观题答案串,480;1248串,320;错误信息,160;试室号,80;识别信息串,120;"
                               "考生号2,72");
    m_errorList.SubclassDlgItem(1178, *this);
    m_errorList.SetHeadings("序号,60;错误信息,480;文件名,80");
    m_errorList.AddColumnFormat(0, ":", 4);
    m_unrecognisedList.SubclassDlgItem(1233, *this);
    m_unrecognisedList.SetHeadings("文件名,164");
    m_unrecognisedList.AddColumnFormat(0, "_", 4);
    SelectWholeRowsOfLists();
}

// RouteKey decides whether the key reaches this switch. True marks the key as used up, false lets
// it go on to the control that has the focus.
bool CScanView::PreTranslateKey(int vk, bool down) {
    return RouteKey(vk, down, [this](int key) {
        switch (key) {
        case ui::VK_F2:
            // Set before OnScan and not after it, so that the flag already holds while the scan is
            // running.
            m_swallowKey = true;
            OnScan();
            return true;
        case ui::VK_F3:
            OnRollCallOrChooseRoom();
            return true;
        case ui::VK_F4:
            OnSave();
            return true;
        case ui::VK_F5:
            OnSaveSelectedAnswers();
            return true;
        case ui::VK_F6:
            OnDirectUpload();
            return true;
        case ui::VK_F7:
            OnProcessAllErrors();
            return true;
        case ui::VK_F8:
            OnRecognizeAll();
            return true;
        case ui::VK_F9:
            OnRandomStashedRoom();
            return true;
        // Reported as handled without starting any work here.
        case ui::VK_F11:
        case ui::VK_F12:
            return true;
        default:
            // The examinee list looks at its keys before it moves its selection with them.
            if (QWidget* list = m_examineeList.Widget(); list != nullptr && list->hasFocus())
                OnExamineeListKeyDown(key);
            // Returned even after OnExamineeListKeyDown has seen the key, because the list still
            // needs it to move its selection.
            return false;
        }
    });
}

void CScanView::OnMatchModeChanged() {
    UpdateData(true);
    // The value field is needed in every match mode but kRecognise. UpdateData(true) has to come
    // first, or the test would use the previous mode.
    GetDlgItem(1317).EnableWindow(m_matchMode != kRecognise);
}

void CScanView::OnFixedPageChecked() {
    UpdateData(true);
    GetDlgItem(1279).EnableWindow(m_fixedPageCheck != 0);
}

void CScanView::OnExamineeNoChecked() {
    UpdateData(true);
    // OnMatchModeChanged switches the same field, so the state of 1317 follows whichever of the
    // two controls was changed last.
    GetDlgItem(1317).EnableWindow(m_examineeNoCheck != 0);
}

// The exchange brings the new page into m_viewedPage before the picture is shown, as
// ShowExamineePage is given just the row. With no row selected the choice is kept and nothing is
// drawn.
void CScanView::OnViewedPageChanged() {
    UpdateData(true);
    const int row = m_examineeList.GetFirstSelectedRow();
    if (row >= 0)
        ShowExamineePage(row);
}

// Rows in the examinee list count as unsaved work and select the stronger question. An answer
// other than yes gives 0, which keeps the screen open.
int CScanView::ConfirmExit() {
    const std::string question = m_examineeList.GetItemCount() == 0
                                     ? "确实要退出试室扫描吗"
                                     : "考生数据扫描数据还未保存,\n确实要退出试室扫描吗";
    return Ask(question) == ui::IDYES ? 1 : 0;
}

// Releases the pictures, the template and the source manager while the form object still exists;
// the destructor then has just the source manager to close again.
void CScanView::OnDestroyView() {
    m_image.ReleaseImage();
    ReleaseKeptImage();
    m_template.reset();
    CloseSourceManager();
}
