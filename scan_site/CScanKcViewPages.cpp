// The site's folders and names of the pages and their copies: every page is filed in the folders
// of its own batch, read from its run page number, the batch its list row was listed from or its
// image name. Also the re-processing of error images with the batch list brought up to date.
#include "scan_site/CScanKcView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/ImageFolderRules.h"
#include "platform/files/MoveFile.h"
#include "scan_site/SiteBatchRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

int CScanKcView::ProcessPage(int preprocess, int roomPageNo, int runPageNo, int mode,
                             const std::string& fileName) {
    // A live page's batch is in its run page number; a listed image's in its name. The page keeps
    // it for the copies acceptance files.
    m_pageBatch = fileName.empty() ? SiteBatchRules::BatchFromCounter(runPageNo) : ListedBatchOf(fileName);
    const int result = ExamScreenBase::ProcessPage(preprocess, roomPageNo, runPageNo, mode, fileName);
    m_pageBatch = -1;
    return result;
}

int CScanKcView::BatchOfPage(const std::string& imageName) const {
    if (!imageName.empty()) {
        const int batch = ListedBatchOf(imageName);
        if (batch >= 0)
            return batch;
    }
    if (m_pageBatch >= 0)
        return m_pageBatch;
    return m_selectedBatch;
}

std::string CScanKcView::BatchFolder(PageFolder kind, int batch) const {
    const int site = SelectedSite();
    const int testh = m_user.km.testh;
    const std::string& kmh = m_user.km.kmh;
    switch (kind) {
    case PageFolder::Scan:
        return CParam::GetBatchScanDir(testh, kmh, site, batch);
    case PageFolder::Error:
        return CParam::GetBatchErrorDir(testh, kmh, site, batch);
    case PageFolder::Backup:
        break;
    }
    return CParam::GetBatchBackupDir(testh, kmh, site, batch);
}

std::string CScanKcView::FolderOfPage(PageFolder kind, const std::string& imageName) const {
    const int batch = BatchOfPage(imageName);
    // A page whose batch cannot be named (a walk page of the first-page rule, no batch selected)
    // is never filed under a made-up batch.
    if (batch < 0)
        throw std::runtime_error("不能确定图片的扫描批次: " + imageName);
    return BatchFolder(kind, batch);
}

std::string CScanKcView::KeptCopyFolder(KeptCopy kind, const OMR&, const std::string& storageNo) const {
    const int batch = BatchOfPage({});
    if (batch < 0)
        throw std::runtime_error("不能确定图片的扫描批次");
    const int site = SelectedSite();
    return kind == KeptCopy::Over
               ? CParam::GetBatchOverDir(m_user.km.testh, m_user.km.kmh, site, batch, storageNo)
               : CParam::GetBatchLogDir(m_user.km.testh, m_user.km.kmh, site, batch, storageNo);
}

std::string CScanKcView::KeptCopyName(KeptCopy kind, bool old, const std::string& storageNo,
                                      const std::string& page) const {
    const int testh = m_user.km.testh;
    const std::string& kmh = m_user.km.kmh;
    if (kind == KeptCopy::Log)
        return CParam::MakeSiteLogName(testh, kmh, storageNo, page);
    return old ? CParam::MakeSiteOverOldName(testh, kmh, storageNo, page)
               : CParam::MakeSiteOverNewName(testh, kmh, storageNo, page);
}

std::string CScanKcView::CutKey(const std::string&) const {
    return std::to_string(SelectedSite());
}

std::string CScanKcView::RoomColumnOf(const KS& ks) const {
    return std::to_string(ks.bh);
}

std::string CScanKcView::ValidateExaminee(const std::string&, const std::string&) const {
    return {};
}

std::string CScanKcView::ValidatePageNo(const std::string& pageText) const {
    const int page = CUtils::ToInt(pageText);
    if (page < 1 || page > m_nPages)
        return fmt::format("页码非法,必须在0到{}间", m_nPages);
    return {};
}

void CScanKcView::OnProcessErrors(bool all) {
    if (all)
        OnProcessAllErrors();
    else
        OnProcessSelectedErrors();
    const int row = FindBatchRow(m_selectedBatch);
    if (m_selectedBatch > 0 && row >= 0) {
        if (!all)
            m_batchList.SetItemText(row, 2, std::to_string(m_errorList.GetItemCount()));
        SaveBatchRow(row);
    } else if (m_selectedBatch == 0 || all) {
        SaveAllBatches();
    }
    UpdateTotalsRow();
}
