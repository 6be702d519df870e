/*
 * The dialog fills three lists from the task folders and runs delete and requeue commands on the
 * rows of two of them. OnRefresh reads the folders and keeps the file names behind the failed and
 * succeeded rows; a right click opens a menu whose choice is sent on as a command to the handlers
 * set up in the constructor. Delete and Requeue supply the texts and the action, and RunOnTasks
 * maps each row back to its file, reloads the task and refreshes the lists afterwards. The subject
 * members must be set before the dialog initialises, since the first refresh already uses them.
 */
#include "scan_site/CKcUploadTotalDlg.h"

#include "app/QueueListCommand.h"
#include "common/CUtils.h"
#include "common/UploadQueue.h"
#include "platform/ui/UiDataExchange.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiMenu.h"
#include "scan_site/CKcUpload.h"

#include <fmt/format.h>

#include <utility>
#include <vector>

using QueueList::AddColumns;

CKcUploadTotalDlg::CKcUploadTotalDlg(QWidget* parent) : ui::UiDialog(IDD, parent) {
    OnButton(1180, [this] { OnRefresh(); });
    OnButton(1033, [this] { EndDialog(ui::IDCANCEL); });
    OnNotify(1419, ui::UiNotify::RClick, [this](const ui::UiNotifyInfo& n) { OnRClickFailedList(n); });
    OnNotify(1414, ui::UiNotify::RClick, [this](const ui::UiNotifyInfo& n) { OnRClickSucceededList(n); });
    OnButton(32856, [this] { OnDeleteSelectedFailed(); });
    OnButton(32870, [this] { OnDeleteAllFailed(); });
    OnButton(32855, [this] { OnRequeueSelectedFailed(); });
    OnButton(32869, [this] { OnRequeueAllFailed(); });
    OnButton(32874, [this] { OnDeleteSelectedSucceeded(); });
    OnButton(32873, [this] { OnDeleteAllSucceeded(); });
    OnButton(32872, [this] { OnRequeueSelectedSucceeded(); });
    OnButton(32871, [this] { OnRequeueAllSucceeded(); });
}

void CKcUploadTotalDlg::OnRClickFailedList(const ui::UiNotifyInfo& n) {
    // A result of 0 sends no command.
    if (int cmd = ui::UiMenu::TrackPopup(205, 0, n.point, Widget()))
        SendCommand(cmd);
}

void CKcUploadTotalDlg::OnRClickSucceededList(const ui::UiNotifyInfo& n) {
    if (int cmd = ui::UiMenu::TrackPopup(211, 0, n.point, Widget()))
        SendCommand(cmd);
}

bool CKcUploadTotalDlg::OnInitDialog() {
    ui::UiDialog::OnInitDialog();
    // The lists must be bound to their controls and given columns before the first refresh fills
    // them.
    SetupColumns();
    OnRefresh();
    return true;
}

void CKcUploadTotalDlg::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Int(1415, m_waiting);
    dx.Int(1416, m_failed);
    dx.Int(1417, m_succeeded);
}

void CKcUploadTotalDlg::SetupColumns() {
    m_failedList.SubclassDlgItem(1419, *this);
    m_waitingList.SubclassDlgItem(1418, *this);
    m_succeededList.SubclassDlgItem(1414, *this);
    AddColumns(m_waitingList, {{"考生号", 90}, {"请求时间", 150}, {"批次", 70}, {"说明", 300}});
    // The column order is relied on elsewhere: FileOfRow reads the number from column 0 and the
    // batch from column 4 here, or column 3 in the succeeded list. Moving a column means changing
    // those indices and the row texts built in OnRefresh.
    AddColumns(m_failedList,
               {{"考生号", 90}, {"失败原因", 640}, {"上传时间", 135}, {"请求时间", 130}, {"批次", 70}});
    AddColumns(m_succeededList, {{"考生号", 90}, {"上传时间", 140}, {"请求时间", 140}, {"批次", 70}});
}

void CKcUploadTotalDlg::OnRefresh() {
    // Holds references, so one loop body fills the dialog's own lists and counters.
    struct Shown {
        int kind;
        CSortListCtrl& list;
        int& count;
    };
    // The waiting names can be local because no command maps a waiting row back to its file; the
    // other two name lists must outlive the refresh for FileOfRow.
    std::vector<std::string> waitingFiles;
    for (Shown shown : {Shown{CKcUpload::kWaiting, m_waitingList, m_waiting},
                        Shown{CKcUpload::kFailed, m_failedList, m_failed},
                        Shown{CKcUpload::kSucceeded, m_succeededList, m_succeeded}}) {
        std::string folder;
        std::vector<std::string>& names = shown.kind == CKcUpload::kWaiting  ? waitingFiles
                                          : shown.kind == CKcUpload::kFailed ? m_failedFiles
                                                                             : m_succeededFiles;
        // Cleared before the folder is read, so a folder that cannot be resolved or listed shows
        // as empty instead of keeping old names.
        names.clear();
        try {
            folder = CKcUpload::GetFolder(m_testh, m_kmh, shown.kind);
            names = CUtils::ListFiles(folder, ".ini");
        } catch (const std::exception&) {
        }
        shown.count = QueueList::Fill(
            shown.list, names, [&](const std::string& name) -> std::optional<std::vector<std::string>> {
                CKcUpload task;
                // A file may be moved or deleted by the upload thread between the listing and this
                // read; it then yields no row texts.
                if (task.Load(m_testh, m_kmh, name, shown.kind) != 1)
                    return std::nullopt;
                const std::string batch = std::to_string(task.pc);
                // A damaged task has no examinee: the operator knows it by its file.
                const std::string shownKsh =
                    task.ksh.empty() ? name.substr(0, name.size() - 4) : task.GetDisplayKsh();
                if (shown.kind == CKcUpload::kWaiting)
                    return std::vector<std::string>{shownKsh, task.savesj, batch,
                                                    UploadQueue::WaitingNote(folder + "/" + name)};
                if (shown.kind == CKcUpload::kFailed)
                    return std::vector<std::string>{shownKsh, task.errmsg, task.uploadsj, task.savesj, batch};
                return std::vector<std::string>{shownKsh, task.uploadsj, task.savesj, batch};
            });
    }
    // Passes the new counts through DoDataExchange to their controls, so it has to follow the loop
    // that sets them.
    UpdateData(false);
}

std::string CKcUploadTotalDlg::FileOfRow(int kind, int row) const {
    const bool failed = kind == CKcUpload::kFailed;
    const CSortListCtrl& list = failed ? m_failedList : m_succeededList;
    std::string name = QueueList::NameOfRow(list, failed ? m_failedFiles : m_succeededFiles, row);
    // Drops the four characters of ".ini": "512_1001.ini" becomes "512_1001".
    if (!name.empty())
        return name.substr(0, name.size() - 4);
    // By the naming rule the batch and the shown number name the file of both task kinds.
    CKcUpload task;
    // The temporary record keeps the examinee type, so GetFileName uses the shown number whole.
    // That also suits a centre task, whose shown number is already cut at its first ".": batch 512
    // and "p7" give "512_p7".
    task.pc = CUtils::ToInt(list.GetItemText(row, failed ? 4 : 3));
    task.ksh = list.GetItemText(row, 0);
    return task.GetFileName();
}

void CKcUploadTotalDlg::Delete(int kind, bool selectedOnly) {
    const char* list = kind == CKcUpload::kFailed ? "失败" : "成功";
    QueueListCommand command;
    command.question = fmt::format("确实要删除{}上传{}的学生吗?", selectedOnly ? "所选" : "全部", list);
    command.done = "删除成功";
    command.failed = "以下任务未能删除:";
    RunOnTasks(kind, selectedOnly, command, [&](const CKcUpload& task, bool found) {
        // A task whose file is already gone counts as not deleted, unlike in Requeue, where it
        // counts as done.
        return found && task.DeleteFile(m_testh, m_kmh, kind) == 1;
    });
}

void CKcUploadTotalDlg::Requeue(int kind, bool selectedOnly) {
    const char* list = kind == CKcUpload::kFailed ? "失败" : "成功";
    QueueListCommand command;
    command.question = selectedOnly ? fmt::format("确实要重新上传所选上传{}的学生吗?", list)
                                    : fmt::format("确实要重新上传全部{}的学生吗?", list);
    command.done = selectedOnly ? "重新上传所选学生成功" : "重新上传全部学生成功";
    command.failed = "以下任务未能重新上传:";
    // A task whose file is gone (sent or deleted meanwhile) has nothing to re-queue.
    RunOnTasks(kind, selectedOnly, command, [&](CKcUpload& task, bool found) {
        return !found || task.Requeue(m_testh, m_kmh, kind) == 1;
    });
}

// The command is taken by value because this method completes it with the selection flag, the
// action and the label before running it.
void CKcUploadTotalDlg::RunOnTasks(int kind, bool selectedOnly, QueueListCommand command,
                                   const std::function<bool(CKcUpload& task, bool found)>& act) {
    const CSortListCtrl& list = kind == CKcUpload::kFailed ? m_failedList : m_succeededList;
    command.selectedOnly = selectedOnly;
    // Both callbacks capture this call's parameters by reference, so they must not be kept after
    // it returns.
    command.act = [&](int row) {
        CKcUpload task;
        // The task is loaded when its row is processed, not when the list was filled, so a file
        // that has left the folder since then is reported through found.
        const bool found = task.Load(m_testh, m_kmh, FileOfRow(kind, row), kind) == 1;
        return act(task, found);
    };
    // Rows are labelled by file name, which also identifies a damaged task that has no examinee
    // number.
    command.label = [&](int row) { return FileOfRow(kind, row); };
    if (command.Run(list, Widget()))
        OnRefresh();
}
