// The site's scan batches as the folder sets of the image lists: the lists show the batch chosen in
// the batch list, or every batch of it, and each row keeps the batch it was listed from, so that an
// image whose name carries no batch (an "over" or "log" copy extracted into a batch) is deleted,
// shown, recognised and moved in the folders it was found in. The commands themselves are the
// screen base's; after them the batch rows are counted again.
#include "scan_site/CScanKcView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "scan_room/COmrProgressDlg.h"
#include "scan_site/SiteBatchRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

std::vector<int> CScanKcView::GetBatchesToShow() const {
    if (m_selectedBatch > 0)
        return {m_selectedBatch};
    std::vector<int> all;
    for (int r = 0; r < m_batchList.GetItemCount(); ++r)
        if (m_batchList.GetItemText(r, 0) != SiteBatchRules::kTotalsRow)
            all.push_back(CUtils::ToInt(m_batchList.GetItemText(r, 0)));
    return all;
}

std::vector<int> CScanKcView::ListedSets() const {
    if (SelectedSite() == CReviewOwner::kNoSite)
        return {};
    std::vector<int> sets = GetBatchesToShow();
    if (m_selectedBatch > 0)
        return sets;
    // A deleted batch leaves its folders and images behind: they come after the listed batches,
    // so that they can still be processed or deleted.
    std::string site;
    try {
        site = CParam::GetSiteDir(m_user.km.testh, m_user.km.kmh, SelectedSite());
    } catch (const std::exception&) {
        return sets;
    }
    for (int batch : SiteBatchRules::BatchFolders(site))
        if (std::find(sets.begin(), sets.end(), batch) == sets.end())
            sets.push_back(batch);
    return sets;
}

std::string CScanKcView::UnplacedErrorFolder() const {
    return CParam::GetBatchErrorDir(m_user.km.testh, m_user.km.kmh, CReviewOwner::kNoSite, 0);
}

bool CScanKcView::ListsUnplacedPages() const {
    return SelectedSite() != CReviewOwner::kNoSite && m_selectedBatch <= 0;
}

bool CScanKcView::PlaceUnplacedPage(const std::string& name, int& set, std::string& placedName) {
    int batch = CurrentBatch();
    if (batch <= 0) {
        // A site without a batch yet gets one; the batch list keeps its choice.
        const int row = AddNewBatch();
        if (row < 0)
            return false;
        batch = CUtils::ToInt(m_batchList.GetItemText(row, 0));
        UpdateTotalsRow();
    }
    // The name carries the batch, as every page of the batch's does.
    placedName = SiteBatchRules::NameInBatch(name, batch);
    if (placedName.empty()) {
        Message("不能确定图片的扫描批次: " + name);
        return false;
    }
    set = batch;
    return true;
}

std::string CScanKcView::SetFolder(PageFolder kind, int set) {
    try {
        if (SelectedSite() == CReviewOwner::kNoSite)
            throw std::runtime_error("考场不存在,请先选择考场");
        if (set < 0)
            throw std::runtime_error("不能确定图片的扫描批次");
        return BatchFolder(kind, set);
    } catch (const std::exception& e) {
        Message(e.what());
        return {};
    }
}

std::string CScanKcView::SetRoot(int set) const {
    return CParam::GetBatchDir(m_user.km.testh, m_user.km.kmh, SelectedSite(), set);
}

int CScanKcView::ListedBatchOf(const std::string& name) const {
    // A name may be listed once per batch: the selected row of that name wins.
    const auto find = [&](const CSortListCtrl& list, int column) -> std::optional<int> {
        for (int r : list.GetSelectedRows())
            if (list.GetItemText(r, column) == name)
                return static_cast<int>(list.GetItemData(r));
        for (int r = 0, n = list.GetItemCount(); r < n; ++r)
            if (list.GetItemText(r, column) == name)
                return static_cast<int>(list.GetItemData(r));
        return std::nullopt;
    };
    if (const auto batch = find(m_unrecognisedList, 0))
        return *batch;
    if (const auto batch = find(m_errorList, 2))
        return *batch;
    return SiteBatchRules::BatchFromFileName(name);
}

bool CScanKcView::PlaceChosenOrTell() {
    UpdateData(true);
    if (SelectedSite() != CReviewOwner::kNoSite)
        return true;
    Message("考场不存在,请先选择考场");
    return false;
}

void CScanKcView::RunRecognitionDialog(int allRows) {
    COmrProgressDlg dlg;
    dlg.m_user = m_user;
    dlg.SetOwner(this, allRows);
    dlg.DoModal();
}

void CScanKcView::ListedImagesChanged(bool chosenOnly) {
    const int row = FindBatchRow(m_selectedBatch);
    if (chosenOnly && m_selectedBatch > 0) {
        if (row >= 0)
            SaveBatchRow(row);
    } else {
        SaveAllBatches();
    }
    UpdateTotalsRow();
}

bool CScanKcView::ExtractionTarget(int& set, int& first, int& second) {
    int batch = m_selectedBatch;
    int row = FindBatchRow(batch);
    if (batch <= 0)
        for (int r = m_batchList.GetItemCount() - 1; r >= 0; --r)
            if (m_batchList.GetItemText(r, 0) != SiteBatchRules::kTotalsRow) {
                row = r;
                batch = CUtils::ToInt(m_batchList.GetItemText(r, 0));
                break;
            }
    if (batch <= 0 || row < 0) {
        Message("没办法确定批次号");
        return false;
    }
    // The copies are numbered after the images the batch holds now.
    const CPc counted = RecountBatchRow(SelectedSite(), row);
    set = batch;
    first = 9000 + counted.tps;
    second = SiteBatchRules::FirstRunCounter(batch) - 1;
    return true;
}

void CScanKcView::ImagesExtracted(int set) {
    if (const int row = FindBatchRow(set); row >= 0)
        SaveBatchRow(row);
    UpdateTotalsRow();
}
