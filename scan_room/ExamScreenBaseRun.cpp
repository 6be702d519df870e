// What the scan runs of the screens share: the run's combos, the acquisition and scanner set-up,
// a delivered page shown, and the first checks of a sheet.
#include "scan_room/ExamScreenBase.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/DayClock.h"
#include "review/StopCorrection.h"
#include "scan_room/ScanSetupRules.h"
#include "scan_room/SheetRefusal.h"

#include <fmt/format.h>

void ExamScreenBase::FillMatchModes() {
    ui::UiWnd modes = GetDlgItem(1355);
    modes.ResetContent();
    for (const char* mode : {"识别考生", "指定考号", "考号递增", "指定座位", "座位递增"})
        modes.AddString(mode);
}

void ExamScreenBase::FillPageCombo() {
    ui::UiWnd pages = GetDlgItem(1483);
    pages.ResetContent();
    for (int n = 1; n <= m_user.km.dtkface; ++n)
        pages.AddString(fmt::format("第{}页", n));
    if (m_user.km.dtkface > 0)
        pages.SetCurSel(0);
    m_viewedPage = 0;
}

int ExamScreenBase::AcquirePages() {
    // A stop asked by the run before starts afresh.
    m_stopRun = false;
    const int count = m_singleSheet != 0 || m_answerKeyMode != 0 ? 1 : -1;
    return CTwain::Acquire(m_roomCounter, count) != 0 ? 0 : -1;
}

int ExamScreenBase::ApplyRunScanSetup() {
    ScanSetup setup = ScanSetupFromSettings();
    setup.duplex = m_twoSided != 0;
    ApplyScanSetup(setup);
    return 1;
}

bool ExamScreenBase::IsDroppedBlankBack() const {
    return m_twoSided != 0 && m_singleSheet == 0 && m_nPages % 2 == 1 && m_runCounter % 2 == 0 &&
           CUtils::ToInt(m_frontPage.page) == m_nPages;
}

void ExamScreenBase::ShowDeliveredPage(HGLOBAL bitmap) {
    m_image.ReleaseImage();
    m_image.LoadDIBHandle(bitmap);
    if (CParam::TYPE.get() == ".tif")
        RoundTripTif(bitmap);
    m_image.DisplayImage(1);
}

void ExamScreenBase::CheckSheetBasics(const OMR& record) const {
    using SheetRefusal::Refuse;
    if (record.zwh.empty() && record.ksh.empty())
        Refuse("座位号和考生号都为空,请检查答题卡!");
    if (record.page.empty())
        Refuse("无法识别答题卡的页码!");
    // A number from a sheet or a barcode becomes a folder name: refused before anything is asked
    // or written under it.
    if (!record.ksh.empty())
        SheetRefusal::CheckNumber(record.ksh);
    const std::string subject = ScanSetupRules::SubjectCode(m_subjectText);
    if (!record.kmh.empty() && record.kmh != subject)
        Refuse("科目号与登录操作员负责的科目号不一样,请检查扫描的试卷包是否正确!\n应负责的科目是:" + subject +
               "\n识别出来的科目号是:" + record.kmh);
}

std::int64_t ExamScreenBase::StartRunState() {
    m_runStart = GetUniqueDayMillis();
    const std::int64_t started = GetSteadyMillis();
    SetStatusText("正在扫描试卷,请稍候......");
    m_singleSheet = 0;
    m_runFinished = 0;
    m_showTiming = 0;
    m_runCounter = 1000;
    g_stopCorrection = 0;
    // The first page of a run is never the back of a page of an earlier run.
    m_frontPage.status = OMR().status;
    m_frontPage.msg.clear();
    return started;
}

bool ExamScreenBase::PageToOverwrite(const OMR& record, int row) const {
    // A page number the paper does not have has no place in the row.
    const int page = CUtils::ToInt(record.page);
    if (page < 1 || page > m_nPages)
        SheetRefusal::Refuse(fmt::format("页码非法,必须在0到{}间", m_nPages));
    const std::string progress = m_examineeList.GetItemText(row, kColProgress);
    return m_overwritePrompt != 0 && static_cast<std::size_t>(page) <= progress.size() &&
           progress[page - 1] == '1';
}
