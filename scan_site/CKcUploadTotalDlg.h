// Dialog 204 "考场图片上传统计": the exam-site upload queue in three lists (waiting, failed,
// succeeded) with their counts, and the commands that delete failed or succeeded tasks or put them
// back into the queue (menus 205 and 211). It works on the task files only; the upload thread picks
// a re-queued task up in its next pass. A waiting task that was sent but could not be moved to
// "success" says so, with the reason, in the waiting list's last column.
#pragma once

#include "app/CSortListCtrl.h"
#include "app/QueueListCommand.h"
#include "platform/ui/UiDialog.h"

#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

class CKcUpload;
class QWidget;

class CKcUploadTotalDlg : public ui::UiDialog {
public:
    enum { IDD = 204 };

    explicit CKcUploadTotalDlg(QWidget* parent);

    void OnRefresh();

    int m_testh = 0;
    std::string m_kmh;
    CSortListCtrl m_failedList;    // 1419
    CSortListCtrl m_waitingList;   // 1418
    CSortListCtrl m_succeededList; // 1414
    int m_waiting = 0;             // 1415
    int m_failed = 0;              // 1416
    int m_succeeded = 0;           // 1417

protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;

private:
    void SetupColumns();
    // Right clicks: menu 205 on the failed list, 211 on the succeeded list.
    void OnRClickFailedList(const ui::UiNotifyInfo& n);
    void OnRClickSucceededList(const ui::UiNotifyInfo& n);
    void OnDeleteSelectedFailed() { Delete(kFailedKind, true); }
    void OnDeleteAllFailed() { Delete(kFailedKind, false); }
    void OnRequeueSelectedFailed() { Requeue(kFailedKind, true); }
    void OnRequeueAllFailed() { Requeue(kFailedKind, false); }
    void OnDeleteSelectedSucceeded() { Delete(kSucceededKind, true); }
    void OnDeleteAllSucceeded() { Delete(kSucceededKind, false); }
    void OnRequeueSelectedSucceeded() { Requeue(kSucceededKind, true); }
    void OnRequeueAllSucceeded() { Requeue(kSucceededKind, false); }
    // A command on the failed (kind 2) or succeeded (kind 1) list.
    void Delete(int kind, bool selectedOnly);
    void Requeue(int kind, bool selectedOnly);
    // Runs the command's act on the task of each collected row of that list, then refreshes. The
    // task is read from the row's file; found is false when that file is gone.
    void RunOnTasks(int kind, bool selectedOnly, QueueListCommand command,
                    const std::function<bool(CKcUpload& task, bool found)>& act);
    // The task file a row of the failed or succeeded list was read from, without ".ini".
    std::string FileOfRow(int kind, int row) const;

    static constexpr int kFailedKind = 2;
    static constexpr int kSucceededKind = 1;
    // The listed files of the failed and succeeded lists; each row's data is its index here.
    std::vector<std::string> m_failedFiles;
    std::vector<std::string> m_succeededFiles;
};
