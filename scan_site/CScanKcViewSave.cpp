// Saving the site: F4 with its pre-save check and the filing of partly scanned examinees, the save
// at the end of a run, the background upload of all scanned examinees (32886), and the queueing of
// upload tasks that each of them ends with: one task per sent examinee, and, with the service
// centre on, one per error image of a batch registered with the centre once.
#include "scan_site/CScanKcView.h"

#include "common/CParam.h"
#include "common/CPc.h"
#include "common/CUtils.h"
#include "common/DayClock.h"
#include "common/DtkMapRecord.h"
#include "common/ImageFolderRules.h"
#include "common/UploadQueue.h"
#include "data/WSClient.h"
#include "platform/files/MoveFile.h"
#include "platform/ui/UiIds.h"
#include "scan_room/RoomSaveRules.h"
#include "scan_room/SaveButtonOff.h"
#include "scan_site/CKcUpload.h"
#include "scan_site/SiteBatchRules.h"

#include <fmt/format.h>

#include <set>
#include <tuple>

using namespace RoomSaveRules;

namespace {

std::vector<std::string> NumbersOf(const std::vector<KS>& rows) {
    std::vector<std::string> numbers;
    for (const KS& k : rows)
        numbers.push_back(k.ksh);
    return numbers;
}

// A progress text holds one mark per page, '1' for scanned and '0' for missing. "101" therefore
// answers true for both marks, which is how the callers recognise a partly scanned examinee.
bool HasPage(const std::string& progress, char mark) {
    return progress.find(mark) != std::string::npos;
}

// The batches whose error images were registered with the centre in this run of the program (exam,
// subject, site, batch): the batch record's mark may not have been written.
std::set<std::tuple<int, std::string, int, int>>& RegisteredBatches() {
    // Built at the first call and kept until the program ends. The reference lets an insert in one
    // save be seen by the check in the next.
    static std::set<std::tuple<int, std::string, int, int>> registered;
    return registered;
}

} // namespace

// Returns 1 when the image was filed and 0 otherwise, without a message, so the caller collects
// and reports the failures. The batch is read from the name alone; a name that carries none cannot
// be filed here.
int CScanKcView::FileBackupImageAsError(const std::string& message, const std::string& fileName) {
    const int batch = SiteBatchRules::BatchFromFileName(fileName);
    const int site = SelectedSite();
    // The name comes from the stored page map and is joined to a folder path below, so it has to
    // be a single path component.
    if (batch < 0 || !CUtils::IsSafePathComponent(fileName))
        return 0;
    std::string backup, error;
    try {
        backup = CParam::GetBatchBackupDir(m_user.km.testh, m_user.km.kmh, site, batch);
        error = CParam::GetBatchErrorDir(m_user.km.testh, m_user.km.kmh, site, batch);
    } catch (const std::exception&) {
        return 0;
    }
    int ssxh = 0, scanxh = 0, stamp = 0;
    ImageFolderRules::ParseImageNumbers(fileName, ssxh, scanxh, stamp);
    const auto dot = fileName.find('.');
    // The cut is at the first dot: "a.b.tif" gives "a" and ".b.tif". Without a dot, substr takes
    // the whole name and the extension stays empty.
    const std::string base = fileName.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : fileName.substr(dot);
    // WriteErrorPair supplies the target path and the callback moves the image there. It is a
    // move, not a copy, so a filed image is no longer in the backup folder.
    const bool filed = ImageFolderRules::WriteErrorPair(
        error, base, ext, ssxh, scanxh, message,
        [&](const std::string& path) { return moveFile(backup + "/" + fileName, path); });
    return filed ? 1 : 0;
}

// Files the scanned pages of one row as error images and returns the names that could not be
// filed. Pages without a map entry are passed over, and a map that cannot be opened gives an empty
// list.
std::vector<std::string> CScanKcView::FilePartialExaminee(int row) {
    std::vector<std::string> notFiled;
    const std::string progress = m_examineeList.GetItemText(row, kColProgress);
    DtkMapRecord map;
    try {
        map.Open(m_user.km.testh, m_user.km.kmh, m_examineeList.GetItemText(row, kColStorageNo));
    } catch (const std::exception&) {
        return notFiled;
    }
    for (std::size_t p = 0; p < progress.size(); ++p) {
        if (progress[p] != '1')
            continue;
        std::string image;
        // The map is keyed by page number from 1, while p counts from 0: "101" looks up "1" and
        // "3".
        if (map.GetValue(std::to_string(p + 1), image) != 1 || image.empty())
            continue;
        if (FileBackupImageAsError("部分已扫描图片", image) != 1)
            notFiled.push_back(image);
    }
    return notFiled;
}

// Runs once the rows are final and never undoes a save: a failed task is only reported. The site
// must still be the one being saved, because the error folders are found through it.
void CScanKcView::QueueUploads(const std::vector<std::string>& examinees) {
    const int testh = m_user.km.testh;
    const std::string& kmh = m_user.km.kmh;
    // Pattern for the tasks below: each is a copy, so all tasks of one call share pc and savesj
    // and differ in ksh and, for the centre, fnty.
    CKcUpload task;
    task.pc = GetUniqueDayMillis();
    task.savesj = CParam::GetNowText();
    // Every task that could not be written, named once at the end: the save goes on without it.
    std::vector<std::string> notQueued;
    if (m_user.center.flag != 0) {
        const int site = SelectedSite();
        for (int r = 0; r < m_batchList.GetItemCount(); ++r) {
            const std::string text = m_batchList.GetItemText(r, 0);
            if (text == SiteBatchRules::kTotalsRow)
                continue;
            const int batchNo = CUtils::ToInt(text);
            std::vector<std::string> images;
            try {
                // A folder that cannot be named or listed leaves the list empty, and the batch is
                // then passed over like one without error images.
                images = CUtils::ListFiles(CParam::GetBatchErrorDir(testh, kmh, site, batchNo),
                                           CParam::TYPE.get());
            } catch (const std::exception&) {
            }
            if (images.empty())
                continue;
            CPc batch;
            batch.Init(testh, kmh, site, batchNo);
            batch.Load();
            // The mark in the record covers earlier runs of the program, the set covers this one,
            // even if writing the mark failed.
            if (batch.upload_error == 1 || RegisteredBatches().count({testh, kmh, site, batchNo}) != 0)
                continue;
            std::string error, token;
            if (WSClient::CentreSaveScanData(error, testh, kmh, site, text, images, token) != 1) {
                // Not registered: the next save tries these batches again.
                Message("设置上传错误图片出错:" + error);
                // Leaves only the batch loop: the remaining batches wait as well, but the examinee
                // tasks below are still queued.
                break;
            }
            // The centre knows the images now: they are never registered again, even when their
            // tasks or the batch's mark cannot be written.
            RegisteredBatches().insert({testh, kmh, site, batchNo});
            for (const std::string& image : images) {
                CKcUpload centre = task;
                // Image "a.tif" of site 3 with token "T" becomes "a.tif.3.T".
                centre.ksh = fmt::format("{}.{}.{}", image, site, token);
                centre.fnty = CKcUpload::kCentreTask;
                if (centre.Save(testh, kmh, CKcUpload::kWaiting) != 1)
                    notQueued.push_back(image);
            }
            batch.upload_error = 1;
            if (batch.Save(1) != 1)
                Message(fmt::format("保存批次{}失败", batchNo));
        }
    }
    // One waiting task per examinee: a new task replaces the one still waiting from a save before.
    UploadQueue::WaitingTasks earlier([&] { return CKcUpload::GetFolder(testh, kmh, CKcUpload::kWaiting); },
                                      [&](const std::string& name) {
                                          CKcUpload queued;
                                          // Centre tasks are saved as waiting too, so only a
                                          // readable examinee task reports its number and can be
                                          // replaced by a newer one.
                                          if (queued.Load(testh, kmh, name, CKcUpload::kWaiting) != 1 ||
                                              queued.fnty != CKcUpload::kExamineeTask)
                                              return std::string();
                                          return queued.ksh;
                                      });
    for (const std::string& ksh : examinees) {
        CKcUpload examinee = task;
        examinee.ksh = ksh;
        // The earlier task is replaced only after the new one is written; a failed write leaves
        // the old one waiting.
        if (examinee.Save(testh, kmh, CKcUpload::kWaiting) == 1)
            earlier.Replace(ksh, examinee.GetFileName() + ".ini");
        else
            notQueued.push_back(ksh);
    }
    // Their results are saved; their images go with a re-queue from the statistics or with F6.
    if (!notQueued.empty())
        Message(ImageFolderRules::FailedFilesText("保存上传任务失败,以下考生或错误图片未加入上传队列:",
                                                  notQueued));
}

// Returns 1 to go on and -1 at the first question the operator does not confirm.
int CScanKcView::CheckUnscannedRows() {
    if (m_user.lb == 9)
        return 1;
    const bool groups = PageHasFields("") != 0;
    for (int i = 0; i < m_examineeList.GetItemCount(); ++i) {
        const std::string state = m_examineeList.GetItemText(i, kColState);
        const std::string shown = m_examineeList.GetItemText(i, kColExamineeNo);
        if (state == "已完成") {
            // The question stands last in the condition, so it appears only for a finished,
            // present examinee without answer codes.
            if (groups && m_examineeList.GetItemText(i, kColAbsent) == "0" &&
                NoAnswerCodes(m_examineeList.GetItemText(i, kColAnswerCodes)) &&
                Ask(fmt::format("第{}行的考生{}不是缺考,但没有客观答案!\n该考生确实没有客观答案吗?", i + 1,
                                shown)) != ui::IDYES)
                return -1;
            continue;
        }
        if (m_examineeList.GetItemText(i, kColAbsent) == "1")
            continue;
        // The row is brought into view before the question, so the operator can see whom it is
        // about.
        m_examineeList.SelectRow(i);
        m_examineeList.EnsureVisible(i);
        if (state == "未扫描" &&
            Ask(fmt::format("第{}行的考生{}的试卷还没扫,要继续保存吗?", i + 1, shown)) != ui::IDYES)
            return -1;
        if (state == "正在扫描" &&
            Ask(fmt::format("第{}行的考生{}有未扫完的试卷,要继续保存吗?", i + 1, shown)) != ui::IDYES)
            return -1;
    }
    return 1;
}

// Shared start of OnSave and OnBackgroundUpload. False means the operator declined or has been
// told why.
bool CScanKcView::BeginSiteSave() {
    if (!m_user.CanRunRoomFunctions() && !m_user.CanBatchRecognize()) {
        Message("您没有权限执行本功能");
        return false;
    }
    if (Ask("确实要保存数据吗?") != ui::IDYES)
        return false;
    if (CheckUnscannedRows() < 1)
        return false;
    // The controls are read into the members before the site is checked.
    UpdateData(true);
    if (SelectedSite() == CReviewOwner::kNoSite) {
        Message("请选择考场");
        return false;
    }
    return true;
}

// Drops every row, so it must run only when the rows have been sent or queued.
void CScanKcView::ClearAfterSave() {
    SetStatusText("");
    m_scanLogs.clear();
    m_recognition.clear();
    m_examineeList.DeleteAllItems();
    // The room text is kept as soon as one of the three settings is on.
    if (CParam::IsDc.get() == 0 && CParam::IsDemo.get() == 0 && CParam::UseBigRoom.get() == 0)
        m_roomText.clear();
}

// The batches are saved first, because QueueUploads loads each batch record and writes its mark
// back. Clearing comes last.
void CScanKcView::QueueAndClear(const std::vector<KS>& rows) {
    SaveAllBatches();
    UpdateTotalsRow();
    QueueUploads(NumbersOf(rows));
    ClearAfterSave();
}

// Writes the members back to the controls, so that a room text emptied by ClearAfterSave also
// disappears from the screen.
void CScanKcView::ShowListsAfterSave() {
    UpdateData(false);
    RefreshErrorList();
    RefreshUnrecognisedList();
}

// The flag comes from SaveSiteScan. It is still 0 when OnSave had no complete row to send, and the
// first site is selected then too.
void CScanKcView::ShowSiteAfterSave(int siteFlag) {
    if (siteFlag == 0) {
        SelectFirstSite();
    } else {
        ReloadBatches();
        RefreshSiteStatistics();
    }
}

void CScanKcView::OnSave() {
    if (!BeginSiteSave())
        return;
    {
        // The braces limit this object's life to the save itself, early return included.
        SaveButtonOff off(GetDlgItem(1024));
        std::vector<KS> rows;
        std::vector<std::string> notFiled;
        for (int r = 0; r < m_examineeList.GetItemCount(); ++r) {
            const std::string progress = m_examineeList.GetItemText(r, kColProgress);
            // "111" is sent, "101" has pages 1 and 3 filed as error images, and "000" is neither
            // sent nor filed.
            if (!HasPage(progress, '0')) {
                rows.push_back(SaveRow(RowTexts(r), true));
            } else if (HasPage(progress, '1')) {
                const auto missed = FilePartialExaminee(r);
                notFiled.insert(notFiled.end(), missed.begin(), missed.end());
            }
        }
        if (!notFiled.empty())
            Message(ImageFolderRules::FailedFilesText("以下图片未能放入错误图片文件夹:", notFiled));
        int siteFlag = 0;
        if (!rows.empty()) {
            std::string error;
            const int result =
                WSClient::SaveSiteScan(error, siteFlag, m_user, rows, m_scanLogs, m_recognition);
            // On refusal nothing is queued or cleared, so the rows stay for another try.
            if (result != 1) {
                Message(RefusedText(result, error));
                return;
            }
            Message("保存扫描数据成功!");
        }
        QueueAndClear(rows);
        ShowSiteAfterSave(siteFlag);
    }
    ShowListsAfterSave();
}

// Save at the end of a run. Returns 1 when saved, -2 for an empty list, -1 without a complete row
// and -3 when refused. Unlike OnSave it removes only the rows it sent; OnScan passes the partly
// scanned ones to FileUnsentRows.
int CScanKcView::SaveScanResults(std::string& error, int& siteFlag) {
    siteFlag = 0;
    if (m_examineeList.GetItemCount() == 0) {
        error = "没有数据需要暂存";
        return -2;
    }
    std::vector<KS> rows;
    std::vector<int> sent;
    for (int r = 0; r < m_examineeList.GetItemCount(); ++r) {
        if (HasPage(m_examineeList.GetItemText(r, kColProgress), '0'))
            continue;
        rows.push_back(SaveRow(RowTexts(r), false));
        sent.push_back(r);
    }
    if (rows.empty()) {
        error = "没有考生数据需要保存";
        return -1;
    }
    std::string text;
    const int result = WSClient::SaveSiteScan(text, siteFlag, m_user, rows, m_scanLogs, m_recognition);
    if (result != 1) {
        error = RefusedText(result, text);
        return -3;
    }
    QueueUploads(NumbersOf(rows));
    SetStatusText("");
    // Deleted from the bottom up: with rows 0 and 2 sent, removing 0 first would shift row 2 to 1.
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
        m_examineeList.DeleteItem(*it);
    m_scanLogs.clear();
    m_recognition.clear();
    return 1;
}

// Queues upload tasks without calling SaveSiteScan here, so there is no site flag to follow.
void CScanKcView::OnBackgroundUpload() {
    if (!BeginSiteSave())
        return;
    {
        SaveButtonOff off(GetDlgItem(1024));
        int present = 0;
        const std::vector<KS> rows = GatherSaveRows(true, present);
        // Leaves before QueueAndClear, so the list keeps its rows.
        if (rows.empty()) {
            Message("没有已扫描的考生需要保存");
            return;
        }
        QueueAndClear(rows);
        // Only after queueing, which still needs the saved site's folders.
        SelectFirstSite();
    }
    ShowListsAfterSave();
}
