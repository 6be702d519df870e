// The unrecognised and error lists, backup and extraction. Images of a room move between its
// "scan", "error" and "backup" folders; every move goes through moveFile, so a file of the same
// name is replaced and nothing is removed before its copy exists, and the images that could not
// be moved or copied are named to the operator.
#include "scan_room/CScanView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/DayClock.h"
#include "common/ImageFolderRules.h"
#include "platform/files/CopyFile.h"
#include "platform/files/MoveFile.h"
#include "review/StopCorrection.h"
#include "scan_room/COmrProgressDlg.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

using namespace ImageFolderRules;

// Error-list rows that need a look: no readable side file, or an odd room page number.
constexpr ui::UiColor kAlarmText = ui::UiRgb(37, 40, 23);
constexpr ui::UiColor kAlarmBack = ui::UiRgb(255, 0, 0);

} // namespace

bool CScanView::RemoveRoomFile(const std::string& path) {
    std::string report;
    if (RemoveFile(path, report))
        return true;
    Message(report);
    return false;
}

bool CScanView::RemoveErrorImage(const std::string& folder, int row) {
    const std::string path = folder + "/" + m_errorList.GetItemText(row, 2);
    return RemoveRoomFile(path) && RemoveRoomFile(SideFileOf(path));
}

bool CScanView::RoomChosenOrTell() {
    UpdateData(true);
    if (std::atoi(m_roomText.c_str()) != 0)
        return true;
    Message("试室不存在,请先选择试室");
    return false;
}

void CScanView::RefreshErrorList() {
    m_errorList.DeleteAllItems();
    const std::string folder = LoadedFolder(PageFolder::Error);
    if (folder.empty())
        return;
    std::vector<std::string> names = CUtils::ListFiles(folder, CParam::TYPE.get());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const ErrorRow row = ReadErrorRow(folder, name);
        const int r = m_errorList.AddItem(row.number, row.message, row.name);
        if (row.alarm)
            m_errorList.SetRowColor(r, kAlarmText, kAlarmBack);
    }
    if (CParam::IMAGE_SHARE.get() == 1)
        m_errorList.SortColumn(0, true);
}

void CScanView::RefreshUnrecognisedList() {
    m_unrecognisedList.DeleteAllItems();
    const std::string folder = LoadedFolder(PageFolder::Scan);
    if (folder.empty())
        return;
    for (const std::string& name : CUtils::ListFiles(folder, CParam::TYPE.get()))
        m_unrecognisedList.AddItem(name);
    if (CParam::IMAGE_SHARE.get() == 1)
        m_unrecognisedList.SortColumn(0, true);
}

void CScanView::OnDeleteSelectedErrors() {
    const std::vector<int> rows = m_errorList.GetSelectedRows();
    if (rows.empty()) {
        Message("请选择要删除的图片!");
        return;
    }
    if (Ask("确定要删除该图片吗?") != ui::IDYES)
        return;
    const std::string folder = LoadedFolder(PageFolder::Error);
    if (folder.empty())
        return;
    for (int row : rows)
        if (!RemoveErrorImage(folder, row))
            return;
    RefreshErrorList();
}

void CScanView::OnDeleteAllErrors() {
    const int count = m_errorList.GetItemCount();
    if (count == 0) {
        Message("没有图片需要删除!");
        return;
    }
    if (Ask("确定要删除所有图片吗?") != ui::IDYES)
        return;
    const std::string folder = LoadedFolder(PageFolder::Error);
    if (folder.empty())
        return;
    for (int row = 0; row < count; ++row) {
        m_errorList.SelectRow(row);
        m_errorList.EnsureVisible(row);
        if (!RemoveErrorImage(folder, row))
            return;
    }
    RefreshErrorList();
}

bool CScanView::BeginListRecognition(int& deferErrors) {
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

void CScanView::RunRecognitionDialog(int allRows) {
    COmrProgressDlg dlg;
    dlg.m_user = m_user;
    dlg.SetRoomViewOwner(this, allRows);
    dlg.DoModal();
}

void CScanView::OnRecognizeSelected() {
    int deferErrors = 0;
    if (!BeginListRecognition(deferErrors))
        return;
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
    const std::string folder = LoadedFolder(PageFolder::Scan);
    if (folder.empty() || !ShowImageFile(folder + "/" + m_unrecognisedList.GetItemText(row, 0))) {
        Message("图片不存在!");
        restore();
        return;
    }
    RunRecognitionDialog(0);
    RefreshUnrecognisedList();
    RefreshErrorList();
    restore();
}

void CScanView::OnRecognizeAll() {
    int deferErrors = 0;
    if (!BeginListRecognition(deferErrors))
        return;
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
    m_deferErrors = deferErrors;
    UpdateData(false);
}

void CScanView::OnBackupImages() {
    if (!RoomChosenOrTell())
        return;
    if (Ask("确实要将备份当前试室图片吗?") != ui::IDYES)
        return;
    const std::string scan = LoadedFolder(PageFolder::Scan);
    const std::string backup = LoadedFolder(PageFolder::Backup);
    if (scan.empty() || backup.empty())
        return;
    const std::vector<std::string> failed = MoveImages(scan, backup, CParam::TYPE.get());
    Message(failed.empty() ? "备份图片成功" : FailedFilesText("以下图片未能移到备份:", failed));
    RefreshUnrecognisedList();
}

void CScanView::OnClearBackup() {
    if (!RoomChosenOrTell())
        return;
    if (Ask("确实要清除试室备份图片吗?") != ui::IDYES)
        return;
    const std::string backup = LoadedFolder(PageFolder::Backup);
    if (backup.empty())
        return;
    for (const std::string& name : CUtils::ListFiles(backup, CParam::TYPE.get()))
        if (!RemoveRoomFile(backup + "/" + name))
            return;
    Message("清除备份图片成功!");
}

void CScanView::OnRestoreFromBackup() {
    RestoreFromBackup(1);
}

void CScanView::RestoreFromBackup(int ask) {
    UpdateData(true);
    if (ask != 0) {
        if (!RoomChosenOrTell())
            return;
        if (Ask("确实要从试室备份恢复图片吗?") != ui::IDYES)
            return;
    }
    const std::string backup = LoadedFolder(PageFolder::Backup);
    const std::string scan = LoadedFolder(PageFolder::Scan);
    if (!backup.empty() && !scan.empty()) {
        const std::vector<std::string> failed = MoveImages(backup, scan, CParam::TYPE.get());
        // The batch walk restores without a word, unless an image stays behind in "backup".
        if (!failed.empty())
            Message(FailedFilesText("以下图片未能从备份恢复:", failed));
        else if (ask != 0)
            Message("恢复成功!");
    }
    RefreshUnrecognisedList();
}

void CScanView::OnExtractExamineeImages() {
    const int row = SelectedExamineeRow();
    if (row < 0)
        return;
    if (Ask("确实要提取考生:" + m_examineeList.GetItemText(row, kColExamineeNo) + "的图片重新识别吗?") !=
        ui::IDYES)
        return;
    const std::string ksh = m_examineeList.GetItemText(row, kColStorageNo);
    const int t = GetDayMillis();
    const std::string scan = LoadedFolder(PageFolder::Scan);
    if (scan.empty())
        return;
    std::string names;
    std::vector<std::string> failed;
    for (int page = 1; page <= m_nPages; ++page) {
        std::string source, name;
        try {
            source = CUtils::MakeImagePath(CParam::PICDIR.get(), CParam::TYPE.get(), m_user.km.testh,
                                           m_user.km.kmh, ksh, std::to_string(page));
            name = CParam::MakeRoomImageName(t, 9000 + page, page, 0);
        } catch (const std::exception& e) {
            Message(e.what());
            return;
        }
        std::error_code ec;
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
    const int last = m_unrecognisedList.GetItemCount() - 1;
    if (last >= 0) {
        m_unrecognisedList.SelectRow(last);
        m_unrecognisedList.EnsureVisible(last);
    }
}

void CScanView::OnDeleteSelectedImages() {
    if (!RoomChosenOrTell())
        return;
    const std::vector<int> rows = m_unrecognisedList.GetSelectedRows();
    if (rows.empty()) {
        Message("请选择要删除的图片!");
        return;
    }
    if (Ask("确实要删除所选图片吗?") != ui::IDYES)
        return;
    const std::string scan = LoadedFolder(PageFolder::Scan);
    if (scan.empty())
        return;
    // Images waiting in "scan" have no side file.
    for (int row : rows)
        if (!RemoveRoomFile(scan + "/" + m_unrecognisedList.GetItemText(row, 0)))
            return;
    Message("删除成功");
    RefreshUnrecognisedList();
}

void CScanView::OnDeleteAllImages() {
    if (!RoomChosenOrTell())
        return;
    const int count = m_unrecognisedList.GetItemCount();
    if (count == 0) {
        Message("没有图片需要删除!");
        return;
    }
    if (Ask("确实要删除所有图片吗?") != ui::IDYES)
        return;
    const std::string scan = LoadedFolder(PageFolder::Scan);
    if (scan.empty())
        return;
    for (int row = 0; row < count; ++row)
        if (!RemoveRoomFile(scan + "/" + m_unrecognisedList.GetItemText(row, 0)))
            return;
    Message("删除成功");
    RefreshUnrecognisedList();
}

bool CScanView::MoveToBackup(const std::string& imagePath) {
    const std::string backup = LoadedFolder(PageFolder::Backup);
    if (backup.empty() || !moveFile(imagePath, backup + "/" + CUtils::GetFileNameOfPath(imagePath)))
        return false;
    // The side file goes only with its image: an image that stays keeps its row and message.
    std::error_code ec;
    std::filesystem::remove(SideFileOf(imagePath), ec);
    return true;
}

void CScanView::ClearExamineeRows() {
    m_examineeList.DeleteAllItems();
    if (CParam::UseBigRoom.get() == 0 && CParam::IsDc.get() == 0 && CParam::IsDemo.get() == 0)
        m_roomText.clear();
    UpdateData(false);
    RefreshErrorList();
    RefreshUnrecognisedList();
}

void CScanView::OnClearScanData() {
    if (m_examineeList.GetItemCount() > 0 && Ask("确实要清空扫描数据吗?") == ui::IDYES)
        ClearExamineeRows();
    SetStatusText("");
}
