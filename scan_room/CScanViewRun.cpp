// Scan runs, scanner set-up and page intake, and the scanner choice.
#include "scan_room/CScanView.h"

#include "app/CMainFrame.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/DayClock.h"
#include "review/StopCorrection.h"
#include "scan_room/CBatscanComfirmDlg.h"
#include "scan_room/RoomBatchRules.h"

#include <fmt/format.h>

#include <algorithm>

void CScanView::OnScan() {
    // A new run chosen at the end of a run starts here again rather than inside the run before.
    for (;;) {
        // Inside the loop, so the permission is tested again and the controls are read again
        // before each further run.
        if (!m_user.CanRunRoomFunctions() && !m_user.CanBatchScanRooms()) {
            Message("您没有权限执行本功能");
            return;
        }
        m_twoSided = CParam::SCANTYPE.get();
        UpdateData(true);
        EnableScanControls(false);
        const std::int64_t started = StartRunState();

        const int acquired = Acquire();
        // StartRunState's value is subtracted from GetSteadyMillis, so both must come from the
        // same clock. The time is taken before the lists are refreshed and leaves that work out of
        // the pages-per-minute figure.
        const std::int64_t elapsed = GetSteadyMillis() - started;
        RefreshErrorList();
        EnableScanControls(true);
        std::string noRoomFolder;
        const int withoutRoom = UnplacedPagesOfRun(m_runStart, noRoomFolder);
        // Both counters carry a base of 1000: an m_runCounter of 1012 is shown as 12 pages.
        std::string endText = fmt::format("扫描结束!试室已扫页数:{},当次扫描页数:{}", m_roomCounter - 1000,
                                          m_runCounter - 1000);
        if (withoutRoom > 0)
            endText += fmt::format(",{}页确定不了试室,存放在:{}", withoutRoom, noRoomFolder);
        SetStatusText(endText);
        m_runFinished = 1;
        // A non-zero result from Acquire ends here with the status text alone; the summary dialog
        // and its choices follow only on 0.
        if (acquired != 0)
            return;

        const int images = m_runCounter - 1000;
        int unrecognised = 0;
        int missing = 0;
        for (int r = 0; r < m_examineeList.GetItemCount(); ++r) {
            if (m_examineeList.GetItemText(r, kColState) == "已完成")
                continue;
            ++unrecognised;
            const std::string progress = m_examineeList.GetItemText(r, kColProgress);
            // Each '0' in the progress text is one missing page, so "1010" adds 2. Rows already
            // completed were skipped above.
            missing += static_cast<int>(std::count(progress.begin(), progress.end(), '0'));
        }
        CBatscanComfirmDlg dlg(Widget());
        // The error list shows room 0's pages too, with a room loaded or without.
        dlg.SetSummary(CUtils::ToInt(m_roomText), images, RoomBatchRules::PagesPerMinute(images, elapsed),
                       m_errorList.GetItemCount(), missing, unrecognised);
        dlg.DoModal();
        std::string error;
        switch (dlg.m_nChoice) {
        case 1:
            // Choice 1 starts the next run only after a successful save; choice 2 saves and stops;
            // choice 3 scans on without saving. Anything else just closes.
            if (SaveAndContinue(error) != 1) {
                if (!error.empty())
                    Message(error);
                return;
            }
            continue;
        case 2:
            if (SaveAndContinue(error) != 1 && !error.empty())
                Message(error);
            return;
        case 3:
            continue;
        default:
            return;
        }
    }
}

int CScanView::Acquire() {
    return AcquirePages();
}

int CScanView::BeforeAcquire() {
    return ApplyRunScanSetup();
}

// The order decides what is counted: an answer key page is taken before the counters move, while a
// dropped blank back is counted but neither shown nor processed.
void CScanView::OnImageReceived(int, HGLOBAL bitmap, const TW_IMAGEINFO&) {
    if (TakeAnswerKeyPage(bitmap))
        return;
    ++m_runCounter;
    ++m_roomCounter;
    if (IsDroppedBlankBack())
        return;
    ShowDeliveredPage(bitmap);
    ProcessPage(1, m_roomCounter, m_runCounter, kModeLive, "");
}

void CScanView::OnSelectScanner() {
    if (SelectSource() != 0 && m_frame != nullptr)
        m_frame->SetScannerIdentity(SourceIdentity());
}
