// Dialog 204 "考场图片上传统计": the exam-site upload queue in three lists (waiting, failed,
// succeeded) with their counts, and the commands that delete failed or succeeded tasks or put them
// back into the queue (menus 205 and 211). It works on the task files only; the upload thread picks
// a re-queued task up in its next pass.
#pragma once

#include "app/CSortListCtrl.h"
#include "app/QueueListCommand.h"
#include "platform/ui/UiDialog.h"

#include <QTreeWidget>

#include <functional>
#include <string>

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
    // A command on the failed (kind 2) or succeeded (kind 1) list.
    void Delete(int kind, bool selectedOnly);
    void Requeue(int kind, bool selectedOnly);
    // Runs the command's act on the task of each collected row of that list, then refreshes.
    void RunOnTasks(int kind, bool selectedOnly, QueueListCommand command,
                    const std::function<bool(CKcUpload)>& act);
};
