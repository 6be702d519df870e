// Scan runs and page intake: every run is one scan batch of the chosen site (a run that fills a
// batch goes on in the next), with the summary of dialog 194 at its end.
#include "scan_site/CScanKcView.h"

#include "app/CMainFrame.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/DayClock.h"
#include "common/ImageFolderRules.h"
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

        const int acquired = Acquire();
        const std::int64_t elapsed = GetSteadyMillis() - started;
        RefreshErrorList();
        EnableScanControls(true);
        // Pages that failed before the run knew its site lie in the site-less batch 0: the
        // operator learns how many and where, and finds them under "合计" once a site is chosen.
        std::string noSiteFolder;
        const int withoutSite = UnplacedPagesOfRun(m_runStart, noSiteFolder);
        std::string endText =
            fmt::format("扫描结束!试室已扫页数:{},当次扫描页数:{}", m_roomCounter - 1000, m_pagesOfRun);
        if (withoutSite > 0)
            endText += fmt::format(",{}页确定不了考场,存放在:{}", withoutSite, noSiteFolder);
        SetStatusText(endText);
        m_runFinished = 1;
        if (acquired != 0)
            return;
        const std::string withoutSiteText =
            withoutSite == 0
                ? std::string()
                : fmt::format("{}页在确定考场前识别出错,存放在:{}\n"
                              "选择考场后,在扫描批次中选择\"合计\",可在识别错误试卷中处理这些图片",
                              withoutSite, noSiteFolder);
        if (SelectedSite() == CReviewOwner::kNoSite) {
            Message("确定不了考场,请选择考场再识别" +
                    (withoutSiteText.empty() ? "" : "\n" + withoutSiteText));
            return;
        }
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
        if (!withoutSiteText.empty())
            Message(withoutSiteText);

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
            if (siteFlag == 0 && FileUnsentRows()) {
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

bool CScanKcView::FileUnsentRows() {
    std::vector<std::string> notFiled;
    for (int r = 0; r < m_examineeList.GetItemCount(); ++r)
        if (m_examineeList.GetItemText(r, kColProgress).find('1') != std::string::npos) {
            const std::vector<std::string> missed = FilePartialExaminee(r);
            notFiled.insert(notFiled.end(), missed.begin(), missed.end());
        }
    if (notFiled.empty())
        return true;
    Message(ImageFolderRules::FailedFilesText("以下图片未能放入错误图片文件夹,考场和未保存的考生保留:",
                                              notFiled));
    return false;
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
