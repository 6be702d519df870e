// The site choice, the site statistics and the batch list with its totals row.
#include "scan_site/CScanKcView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "data/WSClient.h"
#include "platform/ui/UiIds.h"
#include "scan_site/SiteBatchRules.h"

#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <system_error>

// Turns the chosen combo entry into a site number and keeps the batch list, its totals row and the
// statistics in step with that site. A site change runs through OnSiteChanged, which reloads
// everything that depends on it. The rows of the batch list are the working copy of the batch
// records: counts and rooms change there, and SaveBatchRow writes them to disk. m_selectedBatch is
// kept apart from the highlighted row, with a positive number for one batch, 0 for the totals row
// and -1 when nothing is chosen.
int CScanKcView::SelectedSite() const {
    if (m_siteIndex <= 0 || m_siteIndex > static_cast<int>(m_sites.size()))
        return CReviewOwner::kNoSite;
    return m_sites[m_siteIndex - 1].xxh;
}

// On this screen the site number takes the place of the room number; with no site chosen the text
// is that of kNoSite.
std::string CScanKcView::GetRoomNoText() const {
    return std::to_string(SelectedSite());
}

// The combo must be read before anything else, since SelectedSite works from m_siteIndex. The
// examinee rows belong to the previous site and are dropped.
void CScanKcView::OnSiteChanged() {
    UpdateData(true);
    m_examineeList.DeleteAllItems();
    m_nPages = m_user.km.dtkface;
    ReloadBatches();
    RefreshSiteStatistics();
}

// Setting the combo is enough, because OnSiteChanged reads the position back into m_siteIndex. An
// empty site list selects the prompt at 0.
void CScanKcView::SelectFirstSite() {
    GetDlgItem(1370).SetCurSel(m_sites.empty() ? 0 : 1);
    OnSiteChanged();
}

void CScanKcView::RefreshSiteStatistics() {
    m_statisticsList.DeleteAllItems();
    const int site = SelectedSite();
    if (site == CReviewOwner::kNoSite) {
        GetDlgItem(1372).SetWindowText("没选择考场");
        return;
    }
    std::string error;
    int examinees = 0;
    int scanned = 0;
    std::vector<WSClient::RoomCount> rooms;
    if (WSClient::GetScanCounts(error, m_user.km.testh, m_user.km.kmh, site, examinees, scanned, rooms) !=
        1) {
        Message(error);
        return;
    }
    GetDlgItem(1372).SetWindowText(SiteBatchRules::SiteSummary(site, examinees, scanned));
    for (const WSClient::RoomCount& room : rooms) {
        const int count = CUtils::ToInt(room[1]);
        const int done = CUtils::ToInt(room[2]);
        // Column 3 starts at "0" and is counted up by AcceptSheet as examinees are completed, so
        // reloading the statistics starts that count again.
        m_statisticsList.AddItem(room[0], room[1], room[2], "0", room[3],
                                 fmt::format("{}%", SiteBatchRules::ProgressPercent(done, count)));
    }
}

// The choice is cleared before the image lists are refreshed, so they cover all batches of the new
// site instead of a number from the old one. The totals row comes after the batch rows because it
// is summed from them.
void CScanKcView::ReloadBatches() {
    m_batchList.DeleteAllItems();
    m_selectedBatch = -1;
    const int site = SelectedSite();
    if (site != CReviewOwner::kNoSite) {
        for (const CPc& batch : CPc::LoadAll(m_user.km.testh, m_user.km.kmh, site))
            AddBatchRow(batch);
        UpdateTotalsRow();
    }
    RefreshUnrecognisedList();
    RefreshErrorList();
}

int CScanKcView::AddBatchRow(const CPc& batch) {
    return m_batchList.AddItem(std::to_string(batch.pch), std::to_string(batch.tps),
                               std::to_string(batch.cws), batch.sss, batch.kssj, batch.jssj);
}

// Numbers up to 0 stand for no batch or the totals row and are never searched. Looking at the
// selected rows first avoids moving the selection needlessly; m_selectedBatch is left alone either
// way.
int CScanKcView::FindBatchRow(int batch) {
    if (batch <= 0)
        return -1;
    const std::string text = std::to_string(batch);
    for (int selected : m_batchList.GetSelectedRows())
        if (m_batchList.GetItemText(selected, 0) == text)
            return selected;
    for (int r = 0; r < m_batchList.GetItemCount(); ++r)
        if (m_batchList.GetItemText(r, 0) == text) {
            ShowBatchRow(r);
            return r;
        }
    return -1;
}

void CScanKcView::ShowBatchRow(int row) {
    // One batch at a time: the row a click would choose.
    for (int r : m_batchList.GetSelectedRows())
        if (r != row)
            m_batchList.SelectRow(r, false);
    m_batchList.SelectRow(row);
    m_batchList.EnsureVisible(row);
}

// A choice of 0, the totals row, falls through to the search like -1. With the rows 合计, 1, 2, 3
// and no batch chosen, the loop starts at the bottom and returns 3.
int CScanKcView::CurrentBatch() const {
    if (m_selectedBatch > 0)
        return m_selectedBatch;
    for (int r = m_batchList.GetItemCount() - 1; r >= 0; --r)
        if (m_batchList.GetItemText(r, 0) != SiteBatchRules::kTotalsRow)
            return CUtils::ToInt(m_batchList.GetItemText(r, 0));
    return -1;
}

// The sums come from the texts in the list, not from the folders, so rows must be recounted first
// if their images changed. Batches with 40 and 35 images and 2 and 1 errors give totals of 75 and
// 3.
void CScanKcView::UpdateTotalsRow() {
    std::vector<std::vector<std::string>> rows;
    int totalsRow = -1;
    for (int r = 0; r < m_batchList.GetItemCount(); ++r) {
        rows.push_back(
            {m_batchList.GetItemText(r, 0), m_batchList.GetItemText(r, 1), m_batchList.GetItemText(r, 2)});
        if (rows.back()[0] == SiteBatchRules::kTotalsRow)
            totalsRow = r;
    }
    const SiteBatchRules::BatchTotals totals = SiteBatchRules::Totals(rows);
    if (totalsRow < 0) {
        // No site, no batch list.
        if (SelectedSite() != CReviewOwner::kNoSite)
            m_batchList.InsertItemAt(0, SiteBatchRules::kTotalsRow, std::to_string(totals.images),
                                     std::to_string(totals.errors), "", "", "");
        return;
    }
    m_batchList.SetItemText(totalsRow, 1, std::to_string(totals.images));
    m_batchList.SetItemText(totalsRow, 2, std::to_string(totals.errors));
}

CPc CScanKcView::RecountBatchRow(int site, int row) {
    CPc batch;
    if (row < 0 || row >= m_batchList.GetItemCount() ||
        m_batchList.GetItemText(row, 0) == SiteBatchRules::kTotalsRow) {
        // Batch number -1 tells the caller that this row has no record to save; SaveBatchRow tests
        // for it.
        batch.pch = -1;
        return batch;
    }
    batch.Init(m_user.km.testh, m_user.km.kmh, site, CUtils::ToInt(m_batchList.GetItemText(row, 0)));
    batch.tps = batch.CountImages();
    batch.cws = batch.CountErrorImages();
    m_batchList.SetItemText(row, 1, std::to_string(batch.tps));
    m_batchList.SetItemText(row, 2, std::to_string(batch.cws));
    // Rooms and times are taken from the row because the record built here starts from the batch's
    // key alone, and AcceptSheet notes new rooms just in the list.
    batch.sss = m_batchList.GetItemText(row, 3);
    batch.kssj = m_batchList.GetItemText(row, 4);
    batch.jssj = m_batchList.GetItemText(row, 5);
    return batch;
}

// The totals row or an invalid index gives false without a message; a failed write gives false
// after one.
bool CScanKcView::SaveBatchRow(int row) {
    CPc batch = RecountBatchRow(SelectedSite(), row);
    if (batch.pch <= 0)
        return false;
    if (batch.SaveKeepUploadError() == 1)
        return true;
    Message(fmt::format("保存批次{}失败", batch.pch));
    return false;
}

// A batch that cannot be saved is reported by SaveBatchRow, and the loop goes on with the next.
void CScanKcView::SaveAllBatches() {
    for (int r = 0; r < m_batchList.GetItemCount(); ++r)
        if (m_batchList.GetItemText(r, 0) != SiteBatchRules::kTotalsRow)
            SaveBatchRow(r);
}

void CScanKcView::OnBatchListClick(int row) {
    if (row < 0 || row >= m_batchList.GetItemCount())
        return;
    const std::string text = m_batchList.GetItemText(row, 0);
    // Choosing the totals row stores 0, which is no batch number, so the image lists fall back to
    // all batches.
    const int batch = text == SiteBatchRules::kTotalsRow ? 0 : CUtils::ToInt(text);
    // A repeated click on the same batch would only list the same folders again.
    if (batch == m_selectedBatch)
        return;
    m_selectedBatch = batch;
    RefreshUnrecognisedList();
    RefreshErrorList();
}

namespace {

// Removes the batch file; the reason when it could not be removed (it is gone, or held).
std::string RemoveBatchFile(int testh, const std::string& kmh, int site, int batch) {
    std::string path;
    try {
        // The directory lookup may throw, and its text then becomes the failure reason. Batch 3 is
        // stored as pc_3.ini; just this file is removed, not the images of the batch.
        path = CParam::GetSiteDbDir(testh, kmh, site) + "/pc_" + std::to_string(batch) + ".ini";
    } catch (const std::exception& e) {
        return e.what();
    }
    std::error_code ec;
    // remove also returns false for a file that does not exist, but leaves ec clear then, which is
    // how the message tells a missing file from a failed removal.
    if (std::filesystem::remove(path, ec))
        return {};
    return fmt::format("删除批次文件失败,\n路径:{}\n{}", path, ec ? ec.message() : "文件不存在");
}

} // namespace

// The batch is taken from the highlighted row, not from m_selectedBatch. Its file goes first, so a
// failed removal leaves the row in place.
void CScanKcView::OnDeleteSelectedBatch() {
    const int row = m_batchList.GetFirstSelectedRow();
    if (row < 0) {
        Message("请选择要删除的批次");
        return;
    }
    const std::string text = m_batchList.GetItemText(row, 0);
    if (text == SiteBatchRules::kTotalsRow) {
        Message("合计不能删除");
        return;
    }
    const int batch = CUtils::ToInt(text);
    if (Ask(fmt::format("确实要删除选择的批次：{} 吗？", batch)) != ui::IDYES)
        return;
    if (const std::string failure = RemoveBatchFile(m_user.km.testh, m_user.km.kmh, SelectedSite(), batch);
        !failure.empty()) {
        Message(failure);
        return;
    }
    m_batchList.DeleteItem(row);
    m_selectedBatch = -1;
    m_unrecognisedList.DeleteAllItems();
    m_errorList.DeleteAllItems();
    UpdateTotalsRow();
}

void CScanKcView::OnDeleteAllBatches() {
    // The totals row alone accounts for one row, so a count of 1 still means there is no batch.
    if (m_batchList.GetItemCount() <= 1) {
        Message("没有数据需要删除");
        return;
    }
    if (Ask("确实要删除所有批次吗?") != ui::IDYES)
        return;
    // Running from the bottom up keeps the remaining indexes valid, since deleting a row moves the
    // rows below it up by one.
    for (int r = m_batchList.GetItemCount() - 1; r >= 0; --r) {
        const std::string text = m_batchList.GetItemText(r, 0);
        if (text == SiteBatchRules::kTotalsRow)
            continue;
        if (const std::string failure =
                RemoveBatchFile(m_user.km.testh, m_user.km.kmh, SelectedSite(), CUtils::ToInt(text));
            !failure.empty()) {
            Message(failure);
            return;
        }
        m_batchList.DeleteItem(r);
    }
    m_selectedBatch = -1;
    m_unrecognisedList.DeleteAllItems();
    m_errorList.DeleteAllItems();
    UpdateTotalsRow();
}

// The record is created before the row, so a refused batch never appears in the list.
int CScanKcView::AddNewBatch() {
    std::string error;
    std::optional<CPc> batch = CPc::NewBatch(m_user.km.testh, m_user.km.kmh, SelectedSite(), error);
    if (!batch) {
        Message(error.empty() ? std::string("新建扫描批次失败") : error);
        return -1;
    }
    return AddBatchRow(*batch);
}

bool CScanKcView::OpenNewBatch() {
    const int row = AddNewBatch();
    if (row < 0)
        return false;
    // ShowBatchRow changes just the highlighting, so the choice is stored here. ChooseSiteOfSheet
    // reads it straight afterwards to move the run's counter and the current page to the new
    // batch.
    m_selectedBatch = CUtils::ToInt(m_batchList.GetItemText(row, 0));
    ShowBatchRow(row);
    return true;
}
