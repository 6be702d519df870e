#include "scan_site/CKcUploadTotalDlg.h"

#include "app/QueueListCommand.h"
#include "common/CUtils.h"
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
    OnNotify(1419, ui::UiNotify::RClick, [this](const ui::UiNotifyInfo& n) {
        if (int cmd = ui::UiMenu::TrackPopup(205, 0, n.point, Widget()))
            SendCommand(cmd);
    });
    OnNotify(1414, ui::UiNotify::RClick, [this](const ui::UiNotifyInfo& n) {
        if (int cmd = ui::UiMenu::TrackPopup(211, 0, n.point, Widget()))
            SendCommand(cmd);
    });
    OnButton(32856, [this] { Delete(CKcUpload::kFailed, true); });
    OnButton(32870, [this] { Delete(CKcUpload::kFailed, false); });
    OnButton(32855, [this] { Requeue(CKcUpload::kFailed, true); });
    OnButton(32869, [this] { Requeue(CKcUpload::kFailed, false); });
    OnButton(32874, [this] { Delete(CKcUpload::kSucceeded, true); });
    OnButton(32873, [this] { Delete(CKcUpload::kSucceeded, false); });
    OnButton(32872, [this] { Requeue(CKcUpload::kSucceeded, true); });
    OnButton(32871, [this] { Requeue(CKcUpload::kSucceeded, false); });
}

bool CKcUploadTotalDlg::OnInitDialog() {
    ui::UiDialog::OnInitDialog();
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
    AddColumns(m_waitingList, {{"考生号", 90}, {"请求时间", 150}, {"批次", 70}});
    AddColumns(m_failedList,
               {{"考生号", 90}, {"失败原因", 640}, {"上传时间", 135}, {"请求时间", 130}, {"批次", 70}});
    AddColumns(m_succeededList, {{"考生号", 90}, {"上传时间", 140}, {"请求时间", 140}, {"批次", 70}});
}

void CKcUploadTotalDlg::OnRefresh() {
    struct Shown {
        int kind;
        CSortListCtrl& list;
        int& count;
    };
    for (Shown shown : {Shown{CKcUpload::kWaiting, m_waitingList, m_waiting},
                        Shown{CKcUpload::kFailed, m_failedList, m_failed},
                        Shown{CKcUpload::kSucceeded, m_succeededList, m_succeeded}}) {
        std::vector<std::string> names;
        try {
            names = CUtils::ListFiles(CKcUpload::GetFolder(m_testh, m_kmh, shown.kind), ".ini");
        } catch (const std::exception&) {
        }
        shown.count = QueueList::Fill(
            shown.list, names, [&](const std::string& name) -> std::optional<std::vector<std::string>> {
                CKcUpload task;
                if (task.Load(m_testh, m_kmh, name, shown.kind) != 1)
                    return std::nullopt;
                const std::string batch = std::to_string(task.pc);
                if (shown.kind == CKcUpload::kWaiting)
                    return std::vector<std::string>{task.GetDisplayKsh(), task.savesj, batch};
                if (shown.kind == CKcUpload::kFailed)
                    return std::vector<std::string>{task.GetDisplayKsh(), task.errmsg, task.uploadsj,
                                                    task.savesj, batch};
                return std::vector<std::string>{task.GetDisplayKsh(), task.uploadsj, task.savesj, batch};
            });
    }
    UpdateData(false);
}

namespace {

// The record that names a row's task file: its batch and shown number (by the naming rule this
// names centre tasks too).
CKcUpload TaskOfRow(const CSortListCtrl& list, int row, int batchColumn) {
    CKcUpload task;
    task.pc = CUtils::ToInt(list.GetItemText(row, batchColumn));
    task.ksh = list.GetItemText(row, 0);
    return task;
}

} // namespace

void CKcUploadTotalDlg::Delete(int kind, bool selectedOnly) {
    const char* list = kind == CKcUpload::kFailed ? "失败" : "成功";
    QueueListCommand command;
    command.question = fmt::format("确实要删除{}上传{}的学生吗?", selectedOnly ? "所选" : "全部", list);
    command.done = "删除成功";
    command.failed = "以下任务未能删除:";
    RunOnTasks(kind, selectedOnly, command,
               [&](const CKcUpload& task) { return task.DeleteFile(m_testh, m_kmh, kind) == 1; });
}

void CKcUploadTotalDlg::Requeue(int kind, bool selectedOnly) {
    const char* list = kind == CKcUpload::kFailed ? "失败" : "成功";
    QueueListCommand command;
    command.question = selectedOnly ? fmt::format("确实要重新上传所选上传{}的学生吗?", list)
                                    : fmt::format("确实要重新上传全部{}的学生吗?", list);
    command.done = selectedOnly ? "重新上传所选学生成功" : "重新上传全部学生成功";
    command.failed = "以下任务未能重新上传:";
    RunOnTasks(kind, selectedOnly, command,
               [&](CKcUpload task) { return task.Requeue(m_testh, m_kmh, kind) == 1; });
}

void CKcUploadTotalDlg::RunOnTasks(int kind, bool selectedOnly, QueueListCommand command,
                                   const std::function<bool(CKcUpload)>& act) {
    const bool failed = kind == CKcUpload::kFailed;
    const CSortListCtrl& list = failed ? m_failedList : m_succeededList;
    const int batchColumn = failed ? 4 : 3;
    command.selectedOnly = selectedOnly;
    command.act = [&](int row) { return act(TaskOfRow(list, row, batchColumn)); };
    command.label = [&](int row) { return TaskOfRow(list, row, batchColumn).GetFileName(); };
    if (command.Run(list, Widget()))
        OnRefresh();
}
