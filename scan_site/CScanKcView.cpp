// The exam-site screen as a form: its controls and their set-up, hot keys, context menus, opening
// and closing. The screen's work lives in the other CScanKcView*.cpp files.
#include "scan_site/CScanKcView.h"

#include "app/CMainFrame.h"
#include "common/CParam.h"
#include "data/LCClient.h"
#include "data/WSClient.h"
#include "image/CGxImage.h"
#include "platform/ui/UiDataExchange.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiMenu.h"
#include "recognition/TMbTemplate.h"

#include <fmt/format.h>

#include <QTreeWidget>

#include <initializer_list>
#include <utility>

// Ties the form's controls, menus and keys to the methods of the class, fills the form when it
// opens and releases its resources when it closes. The constructor sets options and registers
// handlers, while OnInitialUpdate loads the sites, fills the combo from them and then lists the
// batches and statistics of the chosen one. Handlers that need what the operator entered call
// UpdateData(true) first, which runs DoDataExchange and brings the controls into the members.
// Popup menus hand their choice back as a command id, so a menu item and a button can share one
// method.
CScanKcView::CScanKcView(const CUser& user, CMainFrame* frame) : ExamScreenBase(IDD, user, frame) {
    // The site screen saves the control's alternate image unless told to keep the shown one, keeps
    // the front page of an abandoned fix-up and hints the back of any card as the next page.
    m_road.saveAlternate = [] { return CParam::CqImageSource.get() == 0; };
    m_road.abBackHint = false;
    m_road.abandonedFixUpClearsFront = false;
    m_downWrapsToFirst = true;

    OnButton(1002, [this] { OnScan(); });
    OnButton(1000, [this] { OnSelectScanner(); });
    OnButton(1277, [this] { OnScanAnswerKey(); });
    OnButton(1232, [this] { RefreshUnrecognisedList(); });
    OnButton(1180, [this] { RefreshErrorList(); });
    OnButton(1181, [this] { OnProcessErrors(false); });
    OnButton(1208, [this] { OnProcessErrors(true); });
    // The control has to be read first, because m_examineeNoCheck holds the state from before the
    // click until UpdateData(true) runs. Ticking 1316 then opens 1317 for input, and clearing it
    // locks 1317 again.
    OnButton(1316, [this] {
        UpdateData(true);
        GetDlgItem(1317).EnableWindow(m_examineeNoCheck != 0);
    });
    OnButton(1278, [this] {
        UpdateData(true);
        GetDlgItem(1279).EnableWindow(m_fixedPageCheck != 0);
    });
    // Batch list menu 190.
    OnButton(32847, [this] { OnDeleteSelectedBatch(); });
    OnButton(32848, [this] { OnDeleteAllBatches(); });
    OnButton(32885, [this] { Message("暂未实现"); });
    OnButton(1024, [this] { OnSave(); });
    OnButton(1121, [this] { OnUploadStatus(); });
    OnButton(32886, [this] { OnBackgroundUpload(); });
    // "保存所选考生识别结果(&S-F5)": no menu of the site offers it, F5 reaches it.
    OnButton(32819, [this] { OnSaveSelectedAnswers(); });
    // The image lists (buttons, error menu 192, unrecognised menu 166) and the examinee list's
    // menu 193.
    for (const auto& [id, command] : std::initializer_list<std::pair<int, void (CScanKcView::*)()>>{
             {1230, &CScanKcView::OnRecognizeSelected},
             {1231, &CScanKcView::OnRecognizeAll},
             {1182, &CScanKcView::OnDeleteSelectedErrors},
             {32849, &CScanKcView::OnDeleteSelectedErrors},
             {1209, &CScanKcView::OnDeleteAllErrors},
             {32850, &CScanKcView::OnDeleteAllErrors},
             {1004, &CScanKcView::OnClearScanData},
             {32787, &CScanKcView::OnClearScanData},
             {32804, &CScanKcView::OnBackupImages},
             {32803, &CScanKcView::OnClearBackup},
             {32802, &CScanKcView::OnRestoreFromBackup},
             {32807, &CScanKcView::OnDeleteSelectedImages},
             {32810, &CScanKcView::OnDeleteAllImages},
             {32812, &CScanKcView::OnExtractLogImages},
             {32813, &CScanKcView::OnExtractOverImages},
             {32806, &CScanKcView::OnExtractExamineeImages},
             {32877, &CScanKcView::OnDeleteAllExaminees},
             {32878, &CScanKcView::OnDeleteUnscannedExaminees},
             {32823, &CScanKcView::OnDeleteSelectedExaminee},
             {32791, &CScanKcView::OnInitSelected},
             {32801, &CScanKcView::OnInitAll},
             {32793, &CScanKcView::OnBlankPaper},
             {32792, &CScanKcView::OnSetAbsent},
             {32811, &CScanKcView::OnSetNotAbsent},
             {32880, &CScanKcView::OnDownloadExamineeImages},
             {32818, &CScanKcView::OnDirectUpload},
             {32815, &CScanKcView::OnExportAll},
             {32814, &CScanKcView::OnExportScanned},
             {32827, &CScanKcView::OnExportStatistics},
             {32843, &CScanKcView::FetchNextUncheckedRoom},
             {1276, &CScanKcView::OnRandomStashedRoom}})
        OnButton(id, [this, command = command] { (this->*command)(); });
    // These three commands differ just in the mode string, which must match the spelling
    // ListSiteExaminees expects, "notscaned" and "scaned" included.
    OnButton(32853, [this] { ListSiteExaminees("qk"); });
    OnButton(32852, [this] { ListSiteExaminees("notscaned"); });
    OnButton(32854, [this] { ListSiteExaminees("scaned"); });

    using ui::UiNotify;
    using ui::UiNotifyInfo;
    OnNotify(1370, UiNotify::SelChange, [this](const UiNotifyInfo&) { OnSiteChanged(); });
    // 1317 takes input in the match modes other than kRecognise. The handler of 1316 sets the same
    // enabled state, so the control used last decides it.
    OnNotify(1355, UiNotify::SelChange, [this](const UiNotifyInfo&) {
        UpdateData(true);
        GetDlgItem(1317).EnableWindow(m_matchMode != kRecognise);
    });
    OnNotify(1371, UiNotify::Click, [this](const UiNotifyInfo& n) { OnBatchListClick(n.item); });
    // A right click first chooses the row as a left click does, so the image and error lists
    // already show that batch when the menu opens. TrackPopup gives 0 when the menu closes without
    // a choice, and then no command is sent.
    OnNotify(1371, UiNotify::RClick, [this](const UiNotifyInfo& n) {
        OnBatchListClick(n.item);
        if (int cmd = ui::UiMenu::TrackPopup(190, 0, n.point, Widget()))
            SendCommand(cmd);
    });
    OnNotify(1178, UiNotify::RClick, [this](const UiNotifyInfo& n) {
        if (int cmd = ui::UiMenu::TrackPopup(192, 0, n.point, Widget()))
            SendCommand(cmd);
    });
    OnNotify(1034, UiNotify::RClick, [this](const UiNotifyInfo& n) {
        if (int cmd = ui::UiMenu::TrackPopup(193, 0, n.point, Widget()))
            SendCommand(cmd);
    });
    OnNotify(1034, UiNotify::Click, [this](const UiNotifyInfo& n) {
        if (n.item >= 0)
            ShowExamineePage(n.item);
    });
    OnNotify(1233, UiNotify::RClick, [this](const UiNotifyInfo& n) {
        if (int cmd = ui::UiMenu::TrackPopup(166, 0, n.point, Widget()))
            SendCommand(cmd);
    });
    OnNotify(1034, UiNotify::DblClk, [this](const UiNotifyInfo& n) { OnExamineeListDblClk(n.item); });
    OnNotify(1178, UiNotify::DblClk, [this](const UiNotifyInfo&) { OnErrorListDblClk(); });
    OnNotify(1233, UiNotify::DblClk, [this](const UiNotifyInfo&) { OnUnrecognisedListDblClk(); });
}

// OnDestroyView closes the source manager as well, so CloseSourceManager can run twice for one
// view and has to allow for that.
CScanKcView::~CScanKcView() {
    CloseSourceManager();
}

// One table serves both directions: UpdateData(true) reads controls into members,
// UpdateData(false) writes members out. A member changed in code is overwritten by the next read
// unless its control is changed too, which is why ChooseSiteOfSheet sets both m_siteIndex and the
// selection of combo 1370.
void CScanKcView::DoDataExchange(ui::UiDataExchange& dx) {
    dx.ComboIndex(1370, m_siteIndex);
    dx.Check(1375, m_rescan);
    dx.Text(1049, m_roomText);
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

// The order of the steps matters: the sites must be loaded before the combo is filled from them,
// and the lists must be set up before batches and statistics add rows to them.
void CScanKcView::OnInitialUpdate() {
    OpenSourceManager(ui::UiWnd(Widget()));
    FillMatchModes();
    ui::UiWnd sites = GetDlgItem(1370);
    sites.ResetContent();
    // The prompt takes position 0, so combo position k stands for m_sites[k - 1]; SelectedSite
    // relies on this offset.
    sites.AddString("请选择考场");
    ui::UiDialog::OnInitialUpdate();

    // Of the extra width the image lists take a quarter (their error messages can be read), the
    // page view most, and the examinee list, whose fourteen columns the narrow design hides, the
    // rest; the batch and statistics panes keep their width at the right.
    LayOutForm(1344, 137,
               {{1344, 1, 0},
                {137, 1, 1},
                {1347, 0.25, 1},
                {1233, 0.25, 0},
                {1178, 0.25, 1},
                {1182, 0, 0, 0, 1},
                {1209, 0, 0, 0, 1},
                {1348, 0.45, 1, 0.25},
                {1483, 0, 0, 0.25},
                {1320, 0.45, 1, 0.25},
                {1349, 0.3, 1, 0.7},
                {1034, 0.3, 1, 0.7},
                {1336, 0, 0, 1},
                {1371, 0, 0, 1},
                {1335, 0, 1, 1},
                {1372, 0, 0, 1},
                {1373, 0, 1, 1}});
    MovePageComboCaption(0.25);
    SetUpImageControl();
    if (m_layout)
        m_layout->Apply();

    // Acceptance passes this text to ScanSetupRules::SubjectCode to get the subject code for its
    // server calls, so the "code.name" form must stay in step with that function.
    m_subjectText = m_user.km.kmh + "." + m_user.km.mc;
    m_nPages = m_user.km.dtkface;
    for (int id : {1049, 1039, 1247, 1182, 1209})
        GetDlgItem(id).ShowWindow(false);
    // An operator of category 5 scans no answer key, as on the room screen.
    if (m_user.lb == 5)
        GetDlgItem(1277).EnableWindow(false);
    // The queue's status button is there while its thread runs; the queue fills up without it.
    GetDlgItem(1121).ShowWindow(CParam::ssoUpload.get() != 0);

    LoadSiteData();
    SetUpLists();

    FillPageCombo();

    // Entries are added in the order of m_sites, because a site is later found by its position
    // alone.
    for (const Kc& site : m_sites)
        sites.AddString(fmt::format("{}.{}", site.xxh, site.mc));
    // With exactly one site there is nothing to choose, so it is preselected at position 1. With
    // none or several the form opens on the prompt, and the site can still be found from the first
    // sheet.
    m_siteIndex = m_sites.size() == 1 ? 1 : 0;
    sites.SetCurSel(m_siteIndex);
    UpdateData(false);

    LoadTemplate();
    ResetClipDefinitions();
    // The site was set from code, so its batches and statistics are loaded here directly, as
    // OnSiteChanged does after a choice by the operator.
    ReloadBatches();
    RefreshSiteStatistics();
    GetDlgItem(1092).SetTextColor(ui::UiRgb(255, 0, 0));
    if (CParam::ssoUpload.get() != 0)
        StartUploadThread();
}

// Each load reports its own failure and the next one still runs, so the form opens even when the
// server refuses something. Without sites the combo holds just the prompt and SelectedSite answers
// kNoSite.
void CScanKcView::LoadSiteData() {
    std::string error;
    const int testh = m_user.km.testh;
    const std::string& kmh = m_user.km.kmh;
    const bool server = CParam::usehttp.get() != 0;
    // The usehttp setting decides whether WSClient or LCClient supplies the subjects and crop
    // definitions; either one reports success as 1, and any other value is shown with its error
    // text.
    const int cache = server ? WSClient::GetSubjectClipBlocks(error, testh, kmh, m_clips, m_subjects)
                             : LCClient::GetSubjectClipBlocks(error, testh, kmh, m_clips, m_subjects);
    if (cache != 1)
        Message(fmt::format("初始化Cache失败，返回代码:{}\n错误信息:{}", cache, error));
    if (server) {
        error.clear();
        const int types = WSClient::GetErrorTypeNames(error, m_abnormalTypes);
        if (types != 1)
            Message(fmt::format("初始化扫描识别错误类型失败, 返回代码:{}\n错误信息:{}", types, error));
    }
    error.clear();
    m_sites.clear();
    // The sites are asked from WSClient whatever usehttp says.
    const int sites = WSClient::GetSites(error, testh, kmh, m_user.param.sxh, m_user.param.kchs, m_sites);
    if (sites != 1) {
        // A failed call may have left some entries behind; emptying the vector keeps a partial
        // site list out of the combo.
        m_sites.clear();
        Message(fmt::format("初始化考场信息失败, 返回代码:{}\n错误信息:{}", sites, error));
    }
    // NeedCropDefinitions loads the definitions when it finds m_clips empty, so clearing them here
    // puts off that load until a page needs them. m_subjects, filled by the same call, is kept.
    m_clips.clear();
}

void CScanKcView::LoadTemplate() {
    LoadScreenTemplate();
}

// Other methods address columns by index, so the order of the headings is fixed. Counting from 0,
// "重扫" is column 13 of the examinee list and must agree with kColRescan.
void CScanKcView::SetUpLists() {
    m_examineeList.SubclassDlgItem(1034, *this);
    m_examineeList.SetHeadings("座位,40;考生号,88;姓名,50;状态,72;扫描进度,66;AB卡,40;缺考,40;"
                               "客观题答案串,480;1248串,320;错误信息,160;试室号,80;识别信息串,120;"
                               "考生号2,72;重扫,40");
    m_errorList.SubclassDlgItem(1178, *this);
    m_errorList.SetHeadings("序号,80;错误信息,480;文件名,80");
    m_errorList.AddColumnFormat(0, ":", 4);
    m_unrecognisedList.SubclassDlgItem(1233, *this);
    m_unrecognisedList.SetHeadings("文件名,164");
    m_unrecognisedList.AddColumnFormat(0, "_", 4);
    m_batchList.SubclassDlgItem(1371, *this);
    // RecountBatchRow rewrites columns 1 and 2 and reads columns 3 to 5 back into the batch
    // record, while AcceptSheet adds rooms to column 3. A new column therefore belongs at the end.
    m_batchList.SetHeadings("批次,40;图片,40;错误,40;相关试室,72;开始时间,120;结束时间,120");
    m_statisticsList.SubclassDlgItem(1373, *this);
    // AcceptSheet finds a room by column 0 and counts its newly completed examinees up in column
    // 3, "正在扫描".
    m_statisticsList.SetHeadings("试室号,70;考生数,70;已扫描,70;正在扫描,80;缺考,60;进度,60");
    SelectWholeRowsOfLists();
    m_batchList.SelectWholeRows();
    m_statisticsList.SelectWholeRows();
}

// The lambda returns true for a key it has acted on and false for the rest, which leaves them to
// their usual handling. Apart from F12, the function keys run methods that the constructor also
// binds to a command id.
bool CScanKcView::PreTranslateKey(int vk, bool down) {
    return RouteKey(vk, down, [this](int key) {
        switch (key) {
        case ui::VK_F2:
            OnScan();
            return true;
        case ui::VK_F6:
            OnDirectUpload();
            return true;
        case ui::VK_F7:
            OnProcessErrors(true);
            return true;
        case ui::VK_F8:
            OnRecognizeAll();
            return true;
        case ui::VK_F11:
            FetchNextUncheckedRoom();
            return true;
        case ui::VK_F12:
            SaveAsChecked();
            return true;
        case ui::VK_F9:
            OnRandomStashedRoom();
            return true;
        case ui::VK_F4:
            OnSave();
            return true;
        case ui::VK_F5:
            OnSaveSelectedAnswers();
            return true;
        default:
            // The examinee list looks at its keys before it moves its selection with them.
            if (QWidget* list = m_examineeList.Widget(); list != nullptr && list->hasFocus())
                OnExamineeListKeyDown(key);
            return false;
        }
    });
}

// Locking 1370 keeps the operator from changing the site meanwhile, which would empty the examinee
// list through OnSiteChanged. The widget test skips a control that does not exist.
void CScanKcView::EnableScanControls(bool on) {
    ExamScreenBase::EnableScanControls(on);
    for (int id : {1375, 1355, 1370}) {
        ui::UiWnd control = GetDlgItem(id);
        if (control.Widget() != nullptr)
            control.EnableWindow(on);
    }
}

// The upload thread is stopped before the images and the template are released. Closing the source
// manager pairs with opening it in OnInitialUpdate.
void CScanKcView::OnDestroyView() {
    StopUploadThread();
    m_image.ReleaseImage();
    ReleaseKeptImage();
    m_template.reset();
    CloseSourceManager();
}
