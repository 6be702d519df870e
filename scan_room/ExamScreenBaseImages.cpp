// The unrecognised and error lists, backup and extraction. Images move between the "scan", "error"
// and "backup" folders of a folder set (the room's, or a scan batch of a site); every move goes
// through moveFile, so a file of the same name is replaced and nothing is removed before its copy
// exists, and the images that could not be moved or copied are named to the operator.
#include "scan_room/ExamScreenBase.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/DayClock.h"
#include "common/ImageFolderRules.h"
#include "platform/files/CopyFile.h"
#include "platform/files/MoveFile.h"
#include "platform/ui/UiIds.h"
#include "review/StopCorrection.h"
#include "scan_room/RowColours.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

using namespace ImageFolderRules;

// The set number was stored as the row's item data when the list was filled, so a row finds its
// own folder even when the list covers several sets.
std::string ExamScreenBase::RowFolder(PageFolder kind, const CSortListCtrl& list, int row) {
    return FolderOfSet(kind, static_cast<int>(list.GetItemData(row)));
}

// An empty result means that there is no folder to use, and callers must test it before they
// append a file name. Only the error kind has a folder for kUnplacedSet, so asking for its scan or
// backup folder gives an empty string.
std::string ExamScreenBase::FolderOfSet(PageFolder kind, int set) {
    if (set != kUnplacedSet)
        return SetFolder(kind, set);
    if (kind != PageFolder::Error)
        return {};
    try {
        return UnplacedErrorFolder();
    } catch (const std::exception& e) {
        Message(e.what());
        return {};
    }
}

// Gives 0 both when the screen does not list unplaced pages and when their folder cannot be
// determined. The second case is silent here, while FolderOfSet reports it to the operator.
int ExamScreenBase::UnplacedPagesWaiting() const {
    if (!ListsUnplacedPages())
        return 0;
    try {
        return static_cast<int>(CUtils::ListFiles(UnplacedErrorFolder(), CParam::TYPE.get()).size());
    } catch (const std::exception&) {
        return 0;
    }
}

// Fills folder as a second result and empties it on failure, so a count of 0 with a folder set
// means that no page of this run was found there.
int ExamScreenBase::UnplacedPagesOfRun(int runStart, std::string& folder) const {
    try {
        folder = UnplacedErrorFolder();
    } catch (const std::exception&) {
        folder.clear();
        return 0;
    }
    int count = 0;
    for (const std::string& name : CUtils::ListFiles(folder, CParam::TYPE.get())) {
        int first = 0, second = 0, start = 0;
        // The third number in the name is matched with the run. SaveErrorImage builds names as
        // ssxh_scanxh_runStartTime, so 3_7_36000000 counts for runStart 36000000 and for no other
        // run.
        if (ParseImageNumbers(name, first, second, start) && start == runStart)
            ++count;
    }
    return count;
}

bool ExamScreenBase::RemoveListedFile(const std::string& path) {
    // A file that is not there cannot be removed either: the command stops at it all the same.
    std::string report;
    if (RemoveFile(path, report))
        return true;
    Message(report);
    return false;
}

// Returns true only when every chosen file was removed. An empty choice, a refused question or a
// failed removal gives false. The list's rows are not deleted inside the loop, so the collected
// row numbers stay valid until the caller refreshes.
bool ExamScreenBase::DeleteListedImages(CSortListCtrl& list, int nameColumn, PageFolder kind, bool all,
                                        const std::string& question) {
    std::vector<int> rows;
    if (all)
        for (int row = 0, count = list.GetItemCount(); row < count; ++row)
            rows.push_back(row);
    else
        rows = list.GetSelectedRows();
    if (rows.empty()) {
        Message(all ? "没有图片需要删除!" : "请选择要删除的图片!");
        return false;
    }
    if (Ask(question) != ui::IDYES)
        return false;
    bool done = true;
    for (int row : rows) {
        if (all) {
            list.SelectRow(row);
            list.EnsureVisible(row);
        }
        const std::string folder = RowFolder(kind, list, row);
        if (folder.empty()) {
            done = false;
            break;
        }
        // Images waiting in "scan" have no side file.
        const std::string path = folder + "/" + list.GetItemText(row, nameColumn);
        // The image goes first. If its removal fails, the side file is not touched, and the pair
        // stays together.
        if (!RemoveListedFile(path) || (kind == PageFolder::Error && !RemoveListedFile(SideFileOf(path)))) {
            done = false;
            break;
        }
    }
    // Called after a partial run too, because some files may already be gone when the loop stops
    // early.
    ListedImagesChanged(false);
    return done;
}

void ExamScreenBase::RefreshErrorList() {
    m_errorList.DeleteAllItems();
    // Pages filed before their room (or site) was known come after the place's own, each row
    // with its folder, so that they can be processed into the place.
    std::vector<int> sets = ListedSets();
    if (ListsUnplacedPages())
        sets.push_back(kUnplacedSet);
    for (int set : sets) {
        const std::string folder = FolderOfSet(PageFolder::Error, set);
        if (folder.empty())
            continue;
        std::vector<std::string> names = CUtils::ListFiles(folder, CParam::TYPE.get());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const ErrorRow row = ReadErrorRow(folder, name);
            const int r = m_errorList.AddItem(row.number, row.message, row.name);
            // RowFolder reads this set back. The row also carries the file name in column 2, where
            // deletion, double click and error processing look for it.
            m_errorList.SetItemData(r, set);
            if (row.alarm)
                m_errorList.SetRowColor(r, RowColours::kText, RowColours::kAlarmBack);
        }
    }
    // Sorting waits until all rows are in, because the index r from AddItem is still needed above
    // for the item data and the colour.
    if (CParam::IMAGE_SHARE.get() == 1)
        m_errorList.SortColumn(0, true);
}

// The name is in column 0 here, not in column 2 as in the error list. Callers that share code
// between the two lists pass the column along.
void ExamScreenBase::RefreshUnrecognisedList() {
    m_unrecognisedList.DeleteAllItems();
    for (int set : ListedSets()) {
        const std::string folder = SetFolder(PageFolder::Scan, set);
        if (folder.empty())
            continue;
        for (const std::string& name : CUtils::ListFiles(folder, CParam::TYPE.get()))
            m_unrecognisedList.SetItemData(m_unrecognisedList.AddItem(name), set);
    }
    if (CParam::IMAGE_SHARE.get() == 1)
        m_unrecognisedList.SortColumn(0, true);
}

void ExamScreenBase::OnDeleteSelectedErrors() {
    if (DeleteListedImages(m_errorList, 2, PageFolder::Error, false, "确定要删除该图片吗?"))
        RefreshErrorList();
}

void ExamScreenBase::OnDeleteAllErrors() {
    if (DeleteListedImages(m_errorList, 2, PageFolder::Error, true, "确定要删除所有图片吗?"))
        RefreshErrorList();
}

void ExamScreenBase::OnDeleteSelectedImages() {
    DeleteUnrecognisedImages(false);
}

void ExamScreenBase::OnDeleteAllImages() {
    DeleteUnrecognisedImages(true);
}

void ExamScreenBase::DeleteUnrecognisedImages(bool all) {
    if (!PlaceChosenOrTell())
        return;
    if (!DeleteListedImages(m_unrecognisedList, 0, PageFolder::Scan, all,
                            all ? "确实要删除所有图片吗?" : "确实要删除所选图片吗?"))
        return;
    Message("删除成功");
    RefreshUnrecognisedList();
}

// Hands the previous m_deferErrors to the caller through deferErrors and switches the member to 1
// for the run. When permission is missing it returns false before changing anything, so there is
// nothing to restore.
bool ExamScreenBase::BeginListRecognition(int& deferErrors) {
    if (!m_user.CanRunRoomFunctions() && !m_user.CanBatchRecognize()) {
        Message("您没有权限执行本功能");
        return false;
    }
    UpdateData(true);
    m_rollCallCheck = 0;
    m_singleSheet = 0;
    deferErrors = m_deferErrors;
    m_deferErrors = 1;
    m_twoSided = CParam::SCANTYPE.get();
    return true;
}

void ExamScreenBase::OnRecognizeSelected() {
    int deferErrors = 0;
    if (!BeginListRecognition(deferErrors))
        return;
    // Puts the saved setting back and then writes the members to the controls. Every exit below
    // this point has to call it, or the setting for this run would stay on.
    auto restore = [&] {
        m_deferErrors = deferErrors;
        UpdateData(false);
    };
    const int row = m_unrecognisedList.GetFirstSelectedRow();
    if (row < 0) {
        Message("请选择要处理的图片!");
        restore();
        return;
    }
    m_runStart = GetDayMillis();
    const std::string folder = RowFolder(PageFolder::Scan, m_unrecognisedList, row);
    // The folder is tested first, so that an empty one never turns into a path starting at the
    // root.
    if (folder.empty() || !ShowImageFile(folder + "/" + m_unrecognisedList.GetItemText(row, 0))) {
        Message("图片不存在!");
        restore();
        return;
    }
    RunRecognitionDialog(0);
    // Both lists are rebuilt from the folders, since recognition can take the image out of one and
    // add it to the other.
    RefreshUnrecognisedList();
    RefreshErrorList();
    ListedImagesChanged(true);
    restore();
}

void ExamScreenBase::OnRecognizeAll() {
    int deferErrors = 0;
    if (!BeginListRecognition(deferErrors))
        return;
    // Clears a stop request left by an earlier run, which could otherwise end this one at once.
    g_stopCorrection = 0;
    if (m_unrecognisedList.GetItemCount() == 0) {
        Message("没有未识别试卷需要识别!");
        return;
    }
    if (Ask("确定要处理所有图片吗?") != ui::IDYES)
        return;
    RunRecognitionDialog(1);
    // The walk's failures have refreshed the error list as they were filed.
    RefreshUnrecognisedList();
    ListedImagesChanged(true);
    m_deferErrors = deferErrors;
    UpdateData(false);
}

void ExamScreenBase::OnBackupImages() {
    if (!PlaceChosenOrTell())
        return;
    if (Ask(fmt::format("确实要将备份当前{}图片吗?", PlaceWord())) != ui::IDYES)
        return;
    std::vector<std::string> failed;
    for (int set : ListedSets()) {
        const std::string scan = SetFolder(PageFolder::Scan, set);
        const std::string backup = SetFolder(PageFolder::Backup, set);
        if (scan.empty() || backup.empty())
            return;
        // MoveImages returns the names it could not move. They are gathered over all sets, so the
        // operator gets one message at the end.
        for (std::string& name : MoveImages(scan, backup, CParam::TYPE.get()))
            failed.push_back(std::move(name));
    }
    Message(failed.empty() ? "备份图片成功" : FailedFilesText("以下图片未能移到备份:", failed));
    RefreshUnrecognisedList();
}

void ExamScreenBase::OnClearBackup() {
    if (!PlaceChosenOrTell())
        return;
    if (Ask(fmt::format("确实要清除{}备份图片吗?", PlaceWord())) != ui::IDYES)
        return;
    for (int set : ListedSets()) {
        const std::string backup = SetFolder(PageFolder::Backup, set);
        if (backup.empty())
            return;
        // The first file that cannot be removed ends the command, so the success message appears
        // only after all sets were gone through.
        for (const std::string& name : CUtils::ListFiles(backup, CParam::TYPE.get()))
            if (!RemoveListedFile(backup + "/" + name))
                return;
    }
    Message("清除备份图片成功!");
}

// With ask 0 there is no place check, no question and no success message. Any other value brings
// all three.
void ExamScreenBase::RestoreFromBackup(int ask) {
    UpdateData(true);
    if (ask != 0) {
        if (!PlaceChosenOrTell())
            return;
        if (Ask(fmt::format("确实要从{}备份恢复图片吗?", PlaceWord())) != ui::IDYES)
            return;
    }
    std::vector<std::string> failed;
    bool moved = false;
    for (int set : ListedSets()) {
        const std::string backup = SetFolder(PageFolder::Backup, set);
        const std::string scan = SetFolder(PageFolder::Scan, set);
        if (backup.empty() || scan.empty())
            continue;
        // Records that at least one set had both folders. If none had, no success is reported.
        moved = true;
        for (std::string& name : MoveImages(backup, scan, CParam::TYPE.get()))
            failed.push_back(std::move(name));
    }
    // The batch walk restores without a word, unless an image stays behind in "backup".
    if (!failed.empty())
        Message(FailedFilesText("以下图片未能从备份恢复:", failed));
    else if (moved && ask != 0)
        Message("恢复成功!");
    RefreshUnrecognisedList();
}

// Copies the examinee's stored pages into the scan folder for another recognition. The stored
// images stay where they are, as this uses copyFile and not moveFile.
void ExamScreenBase::OnExtractExamineeImages() {
    const int row = SelectedExamineeRow();
    if (row < 0)
        return;
    if (Ask("确实要提取考生:" + m_examineeList.GetItemText(row, kColExamineeNo) + "的图片重新识别吗?") !=
        ui::IDYES)
        return;
    int set = 0, first = 0, second = 0;
    if (!ExtractionTarget(set, first, second))
        return;
    const std::string ksh = m_examineeList.GetItemText(row, kColStorageNo);
    // One time is taken for all pages, so the images of one extraction share it in their names.
    const int t = GetDayMillis();
    const std::string scan = SetFolder(PageFolder::Scan, set);
    if (scan.empty())
        return;
    std::string names;
    std::vector<std::string> failed;
    for (int page = 1; page <= m_nPages; ++page) {
        std::string source, name;
        try {
            source = CUtils::MakeImagePath(CParam::PICDIR.get(), CParam::TYPE.get(), m_user.km.testh,
                                           m_user.km.kmh, ksh, std::to_string(page));
            // The page number is added to both base numbers to keep the names apart: with first 10
            // and second 20, page 2 gets 12 and 22.
            name = CParam::MakeRoomImageName(t, first + page, second + page, 0);
        } catch (const std::exception& e) {
            Message(e.what());
            return;
        }
        std::error_code ec;
        // A page without a stored image is passed over and not counted as a failure.
        if (!std::filesystem::is_regular_file(source, ec))
            continue;
        if (copyFile(source, scan + "/" + name))
            names += name + "\n";
        else
            failed.push_back(source);
    }
    std::string text = names.empty()
                           ? std::string("没有图片被提取!")
                           : "提取成功,图片文件名为:\n" + names + "请在未识别试卷选择这些文件重新识别!";
    if (!failed.empty())
        text += "\n" + FailedFilesText("以下图片未能复制到未识别试卷:", failed);
    Message(text);
    if (names.empty())
        return;
    RefreshUnrecognisedList();
    ImagesExtracted(set);
    // An empty list gives -1 here, hence the test before selecting.
    const int last = m_unrecognisedList.GetItemCount() - 1;
    if (last >= 0) {
        m_unrecognisedList.SelectRow(last);
        m_unrecognisedList.EnsureVisible(last);
    }
}

// Finds the set from the file name and keeps that name. MoveIntoBackup takes both from the caller,
// which lets ProcessErrorImages file an unplaced page under a new name.
bool ExamScreenBase::MoveToBackup(const std::string& imagePath) {
    const std::string name = CUtils::GetFileNameOfPath(imagePath);
    return MoveIntoBackup(imagePath, SetOfImage(name), name);
}

bool ExamScreenBase::MoveIntoBackup(const std::string& imagePath, int set, const std::string& name) {
    const std::string backup = FolderOfSet(PageFolder::Backup, set);
    if (backup.empty() || !moveFile(imagePath, backup + "/" + name))
        return false;
    // The side file goes only with its image: an image that stays keeps its row and message.
    std::error_code ec;
    // The error code overload does not throw, and a missing side file is no error for it. That is
    // the normal case for images coming from "scan".
    std::filesystem::remove(SideFileOf(imagePath), ec);
    return true;
}

void ExamScreenBase::ClearExamineeRows() {
    m_examineeList.DeleteAllItems();
    // Runs before UpdateData(false), so that members it changes still reach the controls.
    RowsCleared();
    UpdateData(false);
    RefreshErrorList();
    RefreshUnrecognisedList();
}

void ExamScreenBase::OnClearScanData() {
    if (m_examineeList.GetItemCount() > 0 && Ask("确实要清空扫描数据吗?") == ui::IDYES)
        ClearExamineeRows();
    // The status text is cleared even when the list was empty or the operator declined.
    SetStatusText("");
}

void ExamScreenBase::OnErrorListDblClk() {
    const int row = m_errorList.GetFirstSelectedRow();
    // No selection and no folder both end as an empty string, so one test below covers the two
    // cases.
    const std::string folder = row < 0 ? std::string() : RowFolder(PageFolder::Error, m_errorList, row);
    if (!folder.empty())
        ShowImageFile(folder + "/" + m_errorList.GetItemText(row, 2));
}

void ExamScreenBase::OnUnrecognisedListDblClk() {
    const int row = m_unrecognisedList.GetFirstSelectedRow();
    const std::string folder = row < 0 ? std::string() : RowFolder(PageFolder::Scan, m_unrecognisedList, row);
    if (!folder.empty())
        ShowImageFile(folder + "/" + m_unrecognisedList.GetItemText(row, 0));
}
