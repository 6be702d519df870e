// Sheet acceptance across the site: the site found from the first sheet when none is chosen, the
// examinee found in the site's list by room and seat or by number, or fetched with the site
// number, and the batch and statistics rows brought up to date.
#include "scan_site/CScanKcView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "data/WSClient.h"
#include "scan_room/ScanSetupRules.h"
#include "scan_room/SheetRefusal.h"
#include "scan_site/SiteBatchRules.h"

#include <fmt/format.h>

using SheetRefusal::CheckNumber;
using SheetRefusal::Refuse;

int CScanKcView::AcceptPage(OMR& record, int quiet) {
    // A roll-call card is taken as it is on this screen.
    if (m_singleSheet != 0)
        return 1;
    return AcceptSheet(record, quiet);
}

std::vector<std::string> CScanKcView::ExtraColumnsOf(const KS& ks, bool scanned) const {
    (void)ks;
    return {scanned ? "1" : "0"};
}

int CScanKcView::FiledRunPageNo(int runPageNo) const {
    // The page that found the run's site was processed as a page of batch 0; its copy goes with
    // the batch the run was rebased onto.
    if (SiteBatchRules::BatchFromCounter(runPageNo) == 0 &&
        SiteBatchRules::BatchFromCounter(m_runCounter) > 0 &&
        SiteBatchRules::RunPagesScanned(runPageNo) == SiteBatchRules::RunPagesScanned(m_runCounter))
        return m_runCounter;
    return runPageNo;
}

void CScanKcView::ChooseSiteOfSheet(const OMR& record) {
    if (m_examineeList.GetItemCount() > 0)
        Refuse("考场不允许为空");
    const int testh = m_user.km.testh;
    const std::string subject = ScanSetupRules::SubjectCode(m_subjectText);
    std::string error;
    Kc site;
    int rc;
    if (!record.ksh.empty())
        rc = WSClient::GetSiteOfExaminee(error, testh, subject, record.ksh, site);
    else if (!record.ssh.empty() && !record.zwh.empty())
        rc = WSClient::GetSiteOfSeat(error, testh, subject, CUtils::ToInt(record.ssh),
                                     CUtils::ToInt(record.zwh), site);
    else
        Refuse("识别结果非法，至少必须有考号或试室号+座位号");
    if (rc != 1)
        Refuse(error);
    int index = -1;
    for (std::size_t i = 0; i < m_sites.size(); ++i)
        if (m_sites[i].xxh == site.xxh)
            index = static_cast<int>(i) + 1;
    if (index < 0)
        Refuse(fmt::format("考场{}不在可扫描的考场中", site.xxh));
    if (index != m_siteIndex) {
        m_siteIndex = index;
        GetDlgItem(1370).SetCurSel(index);
        RefreshSiteStatistics();
        ReloadBatches();
    }
    if (!OpenNewBatch())
        Refuse("新建扫描批次失败");
    // The pages of the run so far belong to the new batch from here on.
    if (SiteBatchRules::BatchFromCounter(m_runCounter) == 0)
        m_runCounter =
            SiteBatchRules::RebasedCounter(m_selectedBatch, SiteBatchRules::RunPagesScanned(m_runCounter));
    m_pageBatch = m_selectedBatch;
}

int CScanKcView::IdentifySheet(OMR& record) {
    int row = -1;
    if (!record.ssh.empty() && !record.zwh.empty()) {
        record.ssh = CUtils::IntToStr(CUtils::ToInt(record.ssh));
        record.zwh = CUtils::IntToStr(CUtils::ToInt(record.zwh));
        for (int r = 0; r < m_examineeList.GetItemCount() && row < 0; ++r)
            if (m_examineeList.GetItemText(r, kColRoom) == record.ssh &&
                m_examineeList.GetItemText(r, kColSeat) == record.zwh)
                row = r;
        if (row >= 0) {
            const std::string listed = m_examineeList.GetItemText(row, kColExamineeNo);
            if (record.ksh.empty())
                record.ksh = listed;
            else if (record.ksh != listed)
                Refuse("考生号检验失败,请确认考生号是否正确!\n考生号应为:" + listed +
                       "\n识别出来的考生号为: " + record.ksh);
        }
    } else if (!record.ksh.empty()) {
        row = RowWithText(kColExamineeNo, record.ksh);
    } else {
        Refuse("识别结果非法，必须有考号或试室号+座位号");
    }
    if (row < 0) {
        std::string error;
        KS ks;
        if (WSClient::FindExaminee(error, m_user.km.testh, ScanSetupRules::SubjectCode(m_subjectText),
                                   record.ssh, record.ksh, record.zwh, ks, SelectedSite()) != 1)
            Refuse(error);
        const std::string storage = ks.ksh2.empty() ? ks.ksh : ks.ksh2;
        CheckNumber(storage);
        const bool scanned = ks.scanstatus != "0" && !ks.scanstatus.empty() && m_rescan == 0;
        row = AddExamineeRow(ks, scanned);
        if (row < 0)
            Refuse("考生不能加入考生列表");
        if (scanned) {
            SetRecognitionString(storage, ks.omrstr);
            m_examineeList.SetItemText(row, kColRecognition, ks.omrstr.empty() ? "" : "有");
        } else {
            SetRecognitionString(storage, "");
        }
        record.zwh = fmt::format("{}", ks.zwh);
        record.ksh = ks.ksh;
    }
    return TakeIdentifiedRow(record, row);
}

int CScanKcView::AcceptSheet(OMR& record, int quiet) {
    CheckSheetBasics(record);
    if (SelectedSite() == CReviewOwner::kNoSite)
        ChooseSiteOfSheet(record);
    const int row = IdentifySheet(record);
    if (PageToOverwrite(record, row))
        return AcceptOverwrite(record, row, quiet);
    const bool wasComplete = m_examineeList.GetItemText(row, kColState) == "已完成";
    const int result = RecordAcceptedPage(record, row);
    const std::string room = m_examineeList.GetItemText(row, kColRoom);
    if (const int batchRow = FindBatchRow(m_selectedBatch); batchRow >= 0)
        m_batchList.SetItemText(batchRow, 3,
                                SiteBatchRules::AddRelatedRoom(m_batchList.GetItemText(batchRow, 3), room));
    // A room's examinees completed since the list was emptied; a row complete before counts once.
    if (!wasComplete && m_examineeList.GetItemText(row, kColState) == "已完成" &&
        m_examineeList.GetItemText(row, kColRescan) == "0")
        for (int r = 0; r < m_statisticsList.GetItemCount(); ++r)
            if (CUtils::ToInt(m_statisticsList.GetItemText(r, 0)) == CUtils::ToInt(room)) {
                m_statisticsList.SetItemText(
                    r, 3, std::to_string(CUtils::ToInt(m_statisticsList.GetItemText(r, 3)) + 1));
                break;
            }
    return result;
}
