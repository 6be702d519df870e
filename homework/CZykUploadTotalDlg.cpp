/*
 * Shows the waiting and failed homework uploads in two lists and lets the user delete failed tasks
 * or queue them again. Refresh reads the task files and fills both lists and their counts. The
 * popup menu sends its command to the handlers registered in the constructor, which lead through
 * Delete or Requeue to RunOnTasks. That method reads each chosen task again from the file named in
 * its row and refills the lists afterwards.
 */
#include "homework/CZykUploadTotalDlg.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/UploadQueue.h"
#include "homework/CZyUpload.h"
#include "homework/CZyUploadThread.h"
#include "platform/ui/UiDataExchange.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiMenu.h"

#include <fmt/format.h>

#include <optional>
#include <vector>

// The four handlers with 328xx numbers serve menu commands: OnFailedListRClick passes the chosen
// one to SendCommand.
CZykUploadTotalDlg::CZykUploadTotalDlg(QWidget* parent) : ui::UiDialog(IDD, parent) {
    OnButton(1180, [this] { Refresh(); });
    OnNotify(1439, ui::UiNotify::RClick, [this](const ui::UiNotifyInfo& n) { OnFailedListRClick(n); });
    OnButton(32856, [this] { OnDeleteSelected(); });
    OnButton(32870, [this] { OnDeleteAll(); });
    OnButton(32855, [this] { OnRequeueSelected(); });
    OnButton(32869, [this] { OnRequeueAll(); });
}

void CZykUploadTotalDlg::OnFailedListRClick(const ui::UiNotifyInfo& n) {
    // A result of 0 means that the menu was closed without a choice, and nothing is sent.
    if (int cmd = ui::UiMenu::TrackPopup(205, 0, n.point, Widget()))
        SendCommand(cmd);
}

bool CZykUploadTotalDlg::OnInitDialog() {
    ui::UiDialog::OnInitDialog();
    // The columns must exist before Refresh puts rows into the lists.
    InitWaitingList();
    InitFailedList();
    Refresh();
    return true;
}

void CZykUploadTotalDlg::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Int(1440, m_waiting);
    dx.Int(1441, m_failed);
}

void CZykUploadTotalDlg::InitWaitingList() {
    m_waitingList.SubclassDlgItem(1438, *this);
    // The order must match the cells built in Refresh: the note is column 5 and the file name
    // column 6, as the constants in the class say.
    QueueList::AddColumns(m_waitingList, {{"科目", 60},
                                          {"年级", 68},
                                          {"班级", 60},
                                          {"套题号", 80},
                                          {"请求时间", 140},
                                          {"说明", 300},
                                          {"文件名", 200}});
}

void CZykUploadTotalDlg::InitFailedList() {
    m_failedList.SubclassDlgItem(1439, *this);
    // Two columns more than the waiting list has before the request time, and no note, so the file
    // name is column 7. RunOnTasks reads it there to find the task.
    QueueList::AddColumns(m_failedList, {{"科目", 60},
                                         {"年级", 68},
                                         {"班级", 60},
                                         {"套题号", 80},
                                         {"失败原因", 480},
                                         {"上传时间", 140},
                                         {"请求时间", 140},
                                         {"文件名", 200}});
}

void CZykUploadTotalDlg::Refresh() {
    std::string waitingFolder;
    // On failure the folder stays empty. ListWaitingTasks asks for the same folder and answers an
    // error with no names, so the lists can still be filled.
    try {
        waitingFolder = CParam::GetHomeworkUploadTaskDir();
    } catch (const std::exception&) {
    }
    const auto rowsOf = [&](int state) {
        // The state is captured by value because this inner function outlives the call of rowsOf.
        // The folder can be held by reference, as it lives until Refresh ends.
        return [state, &waitingFolder](const std::string& name) -> std::optional<std::vector<std::string>> {
            CZyUpload task;
            // A file can vanish between the listing and this read, since the upload thread moves
            // tasks meanwhile; it then yields no cells.
            if (task.Load(state, name) != 1)
                return std::nullopt;
            const TT& tt = task.tt;
            // A waiting row becomes subject, grade, class, set, request time, note, file name (0
            // to 6). A failed row becomes subject, grade, class, set, reason, upload time, request
            // time, file name (0 to 7).
            std::vector<std::string> row{tt.kmh, std::to_string(tt.njh), std::to_string(tt.bjh), tt.tth};
            if (state == CZyUpload::kFailed) {
                row.push_back(task.errmsg);
                row.push_back(task.uploadsj);
            }
            row.push_back(task.savesj);
            if (state == CZyUpload::kWaiting)
                row.push_back(UploadQueue::WaitingNote(waitingFolder + "/" + name));
            row.push_back(name);
            return row;
        };
    };
    m_waiting =
        QueueList::Fill(m_waitingList, CZyUploadThread::ListWaitingTasks(), rowsOf(CZyUpload::kWaiting));
    m_failed = QueueList::Fill(m_failedList, CZyUploadThread::ListFailedTasks(), rowsOf(CZyUpload::kFailed));
    // Shows the two new counts through DoDataExchange, so it has to follow both fills.
    UpdateData(false);
}

void CZykUploadTotalDlg::Delete(bool selectedOnly) {
    QueueListCommand command;
    command.question = fmt::format("确实要删除{}上传失败的学生吗?", selectedOnly ? "所选" : "全部");
    command.done = "删除成功";
    command.failed = "以下任务未能删除:";
    RunOnTasks(selectedOnly, command,
               [](CZyUpload& task, bool found) { return found && task.DeleteFile(CZyUpload::kFailed) == 1; });
}

void CZykUploadTotalDlg::Requeue(bool selectedOnly) {
    QueueListCommand command;
    command.question = fmt::format("确实要重新上传{}上传失败的学生吗?", selectedOnly ? "所选" : "全部");
    command.done = selectedOnly ? "重新上传所选学生成功" : "重新上传全部学生成功";
    command.failed = "以下任务未能重新上传:";
    // A task whose file is gone (deleted meanwhile) has nothing to put back.
    RunOnTasks(selectedOnly, command,
               [](CZyUpload& task, bool found) { return !found || task.Requeue(CZyUpload::kFailed) == 1; });
}

// The command is taken by value and completed here. Its functions refer to local variables and to
// act, so it must be run before this method returns.
void CZykUploadTotalDlg::RunOnTasks(bool selectedOnly, QueueListCommand command,
                                    const std::function<bool(CZyUpload& task, bool found)>& act) {
    command.selectedOnly = selectedOnly;
    command.act = [&](int row) {
        CZyUpload task;
        // The task is read from disk and not rebuilt from the row, so act sees the file as it is
        // now and not as it was at the last refresh.
        const bool found =
            task.Load(CZyUpload::kFailed, m_failedList.GetItemText(row, kFailedFileColumn)) == 1;
        return act(task, found);
    };
    // The file name stands for the task, because several failed tasks can share subject, grade,
    // class and set.
    command.label = [&](int row) { return m_failedList.GetItemText(row, kFailedFileColumn); };
    // The lists are refilled only when Run returns true; otherwise they stay as they are.
    if (command.Run(m_failedList, Widget()))
        Refresh();
}
