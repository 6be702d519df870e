// The homework screen's save and upload: "保存" sends the scanned students of the class and queues
// their upload tasks, the upload thread runs while the screen is open and shows its counts on
// button 1121, which opens the upload statistics, and the exit question counts the queue.
#include "homework/CZyScanView.h"

#include "homework/CZyUploadThread.h"
#include "homework/CZykUploadTotalDlg.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiOwner.h"

#include <fmt/format.h>

namespace {

// How often a screen whose thread could not start yet tries again.
constexpr int kUploadStartRetryMs = 100;

} // namespace

void CZyScanView::OnSave() {
    std::vector<HomeworkSave::Row> rows;
    for (int r = 0; r < m_studentList.GetItemCount(); ++r) {
        HomeworkSave::Row row;
        row.seat = m_studentList.GetItemText(r, kColSeat);
        row.ksh = m_studentList.GetItemText(r, kColNumber);
        row.cards = m_studentList.GetItemText(r, kColPages);
        row.state = m_studentList.GetItemText(r, kColState);
        row.info = m_studentList.GetItemText(r, kColProblem);
        row.result = m_studentList.GetItemText(r, kColScores);
        rows.push_back(std::move(row));
    }
    const std::string message = m_save.Save(
        m_user.userid, m_tt, rows, [this](const std::string& question) { return Ask(question) != ui::IDNO; });
    // Empty: the operator said No and nothing was sent.
    if (!message.empty())
        Message(message);
}

void CZyScanView::OnUploadStatus() {
    CZykUploadTotalDlg dlg(nullptr);
    dlg.DoModal();
}

void CZyScanView::StartUploadThread() {
    GetDlgItem(1121).ShowWindow(true);
    if (TryStartUploadThread())
        return;
    // The thread of a screen closed before is still inside its request, on the one worker of the
    // homework queue: this screen's thread starts as soon as that request has ended, so that no
    // task is sent twice and none is left waiting.
    m_uploadStart.Start(kUploadStartRetryMs, [this] {
        if (TryStartUploadThread())
            m_uploadStart.Stop();
    });
}

bool CZyScanView::TryStartUploadThread() {
    // The thread reaches the screen through posts that run only while the screen lives.
    m_uploadThread = CZyUploadThread::Start(CZyUploadThread::PostedTo(
        ui::UiOwner(*this), [this](int waiting, int failed) { SetUploadStatus(waiting, failed); }));
    return m_uploadThread != nullptr;
}

void CZyScanView::StopUploadThread() {
    m_uploadStart.Stop();
    CZyUploadThread::Stop(m_uploadThread);
}

int CZyScanView::ConfirmExit() {
    std::string question = "确实要退出作业扫描吗";
    // A thread that waits for the worker to start counts as the screen's thread.
    const bool thread = m_uploadThread != nullptr || m_uploadStart.Active();
    if (thread && !CZyUploadThread::ListWaitingTasks().empty())
        question = "有未上传的作业卡,\n确实要退出作业扫描吗?";
    else if (const int failed = thread ? CZyUploadThread::CountFailedTasks() : 0; failed >= 1)
        question = fmt::format("有上传失败的作业卡:{},\n确实要退出作业扫描吗?", failed);
    return Ask(question) == ui::IDYES ? 1 : 0;
}
