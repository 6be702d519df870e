// Scan runs and page intake: every run is one scan batch of the chosen site (a run that fills a
// batch goes on in the next), with the summary of dialog 194 at its end.
#include "scan_site/CScanKcView.h"

#include "app/CMainFrame.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/DayClock.h"
#include "review/StopCorrection.h"
#include "scan_room/CBatchscanKcConfirmDlg.h"
#include "scan_room/RoomBatchRules.h"
#include "scan_site/SiteBatchRules.h"

#include <fmt/format.h>

void CScanKcView::OnScan() {
    for (;;) {
        if (!m_user.CanRunRoomFunctions() && !m_user.CanBatchScanRooms()) {
            Message("您没有权限执行本功能");
            return;
        }
        if (m_sites.empty()) {
            Message("没有考场可选择");
            return;
        }
        m_twoSided = CParam::SCANTYPE.get();
        UpdateData(true);
        EnableScanControls(false);
        const std::int64_t started = StartRunState();
        m_pagesOfRun = 0;
        m_stopRun = false;
        m_pagesWithoutSite.clear();

        const int acquired = Acquire();
        const std::int64_t elapsed = GetSteadyMillis() - started;
        RefreshErrorList();
        EnableScanControls(true);
        SetStatusText(
            fmt::format("扫描结束!试室已扫页数:{},当次扫描页数:{}", m_roomCounter - 1000, m_pagesOfRun));
        m_runFinished = 1;
        if (acquired != 0)
            return;
        if (SelectedSite() == CReviewOwner::kNoSite) {
            Message("确定不了考场,请选择考场再识别");
            return;
        }
        std::string withoutSite;
        for (const std::string& page : m_pagesWithoutSite)
            withoutSite += "\n" + page;
        if (m_selectedBatch > 0) {
            const int row = FindBatchRow(m_selectedBatch);
            if (row >= 0) {
                m_batchList.SetItemText(row, 5, CParam::GetNowText());
                m_batchList.SetItemText(row, 2, std::to_string(m_errorList.GetItemCount()));
                SaveBatchRow(row);
            }
        } else {
            SaveAllBatches();
        }
        UpdateTotalsRow();
        if (!withoutSite.empty())
            Message("确定考场前扫描的页放在了批次0:" + withoutSite);

        int toSave = 0;
        for (int r = 0; r < m_examineeList.GetItemCount(); ++r)
            if (m_examineeList.GetItemText(r, kColState) == "已完成")
                ++toSave;
        CBatchscanKcConfirmDlg dlg(Widget());
        dlg.SetSummary(m_sites[m_siteIndex - 1].mc, m_pagesOfRun,
                       RoomBatchRules::PagesPerMinute(m_pagesOfRun, elapsed), toSave,
                       m_errorList.GetItemCount());
        dlg.DoModal();
        switch (dlg.m_nChoice) {
        case 1:
        case 2: {
            std::string error;
            int siteFlag = 0;
            if (SaveScanResults(error, siteFlag) != 1) {
                // A failed queueing has told the operator already.
                if (!error.empty())
                    Message(error);
                return;
            }
            if (siteFlag == 0) {
                m_siteIndex = 0;
                GetDlgItem(1370).SetCurSel(0);
                OnSiteChanged();
            } else {
                ReloadBatches();
                RefreshSiteStatistics();
            }
            if (dlg.m_nChoice == 1)
                continue;
            return;
        }
        case 3:
            continue;
        default:
            return;
        }
    }
}

int CScanKcView::Acquire() {
    return AcquirePages();
}

int CScanKcView::BeforeAcquire() {
    return ApplyRunScanSetup();
}

void CScanKcView::OnImageReceived(int, HGLOBAL bitmap, const TW_IMAGEINFO&) {
    if (TakeAnswerKeyPage(bitmap))
        return;
    ++m_runCounter;
    ++m_roomCounter;
    if (IsDroppedBlankBack()) {
        ++m_pagesOfRun;
        return;
    }
    ShowDeliveredPage(bitmap);
    // The run's first page opens its batch, and so does a page that its batch has no number for.
    if (SiteBatchRules::NextPageOpensBatch(m_pagesOfRun, m_runCounter - 1, m_twoSided != 0)) {
        if (SelectedSite() != CReviewOwner::kNoSite) {
            if (!OpenNewBatch()) {
                // No number could be handed out (shown): the run stops at this page rather than
                // file it into a batch that does not exist; the operator feeds it again.
                --m_runCounter;
                --m_roomCounter;
                // The screen base ends the run before the next page.
                m_stopRun = true;
                return;
            }
            m_runCounter = SiteBatchRules::FirstRunCounter(m_selectedBatch);
        } else if (m_pagesOfRun == 0) {
            m_runCounter = SiteBatchRules::FirstRunCounter(0);
        }
    }
    ProcessPage(1, m_roomCounter, m_runCounter, kModeLive, "");
    if (SelectedSite() != CReviewOwner::kNoSite) {
        const int row = FindBatchRow(m_selectedBatch);
        if (row >= 0)
            m_batchList.SetItemText(row, 1,
                                    std::to_string(CUtils::ToInt(m_batchList.GetItemText(row, 1)) + 1));
    }
    ++m_pagesOfRun;
}

void CScanKcView::OnSelectScanner() {
    if (SelectSource() != 0 && m_frame != nullptr)
        m_frame->SetScannerIdentity(SourceIdentity());
}
