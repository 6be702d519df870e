// Dialog 213 "作业卡上传情况": the homework upload queue in two lists (waiting and failed) with
// their counts, and the commands of the failed list's menu 205 that delete failed tasks or put them
// back into the queue. It works on the task files only; the upload thread picks a re-queued task
// up in its next pass.
#pragma once

#include "app/CSortListCtrl.h"
#include "app/QueueListCommand.h"
#include "platform/ui/UiDialog.h"

#include <QTreeWidget>

#include <functional>
#include <string>

class CZyUpload;
class QWidget;

class CZykUploadTotalDlg : public ui::UiDialog {
public:
    enum { IDD = 213 };
    // The file name is the last column of both lists. A waiting task that was sent but could not be
    // moved says so, with the reason, in the column before it.
    static constexpr int kWaitingNoteColumn = 5;
    static constexpr int kWaitingFileColumn = 6;
    static constexpr int kFailedFileColumn = 7;

    explicit CZykUploadTotalDlg(QWidget* parent);

    void Refresh();

    CSortListCtrl m_waitingList; // 1438
    CSortListCtrl m_failedList;  // 1439
    int m_failed = 0;            // 1441
    int m_waiting = 0;           // 1440

protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;

private:
    void InitWaitingList();
    void InitFailedList();
    // Right click on the failed list: menu 205.
    void OnFailedListRClick(const ui::UiNotifyInfo& n);
    void OnDeleteSelected() { Delete(true); }
    void OnDeleteAll() { Delete(false); }
    void OnRequeueSelected() { Requeue(true); }
    void OnRequeueAll() { Requeue(false); }
    void Delete(bool selectedOnly);
    void Requeue(bool selectedOnly);
    // Runs the command's act on the failed task of each collected row, then refreshes. The task is
    // read from the row's file; found is false when that file is gone.
    void RunOnTasks(bool selectedOnly, QueueListCommand command,
                    const std::function<bool(CZyUpload& task, bool found)>& act);
};
