// Dialog 160 "识别进度": batch recognition under a modal progress dialog, in one of three modes
// chosen by the owner screen before DoModal: the selected or all rows of its unrecognised list
// (worker COmrProgressThread), or room after room handed out by the server (CBatchOmrThread).
//
// Threads: the walks run on the dialog's worker. Each step that touches the owner screen or its
// files (showing an image, page processing, the moves, the room hooks) is handed to the UI
// thread with UiApp::SendToUi, one at a time, so the stop button is answered between steps;
// texts and the progress bar are posted with the dialog as owner. The stop flag is atomic. The
// dialog owns its worker: it closes only after the worker has ended its walk, and joins it
// before it is destroyed. The owner copies the logged-in user into m_user before DoModal.
#pragma once

#include "common/CUser.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiOwner.h"
#include "platform/ui/UiWorker.h"

#include <atomic>
#include <string>
#include <vector>

class COmrWalkOwner;

class COmrProgressDlg : public ui::UiDialog {
public:
    enum { IDD = 160 };
    enum { IDC_ROOM = 1275, IDC_STATUS = 1092, IDC_PROGRESS = 1234 };
    static constexpr int kWalkMode = -9004;

    explicit COmrProgressDlg(QWidget* parent = nullptr);
    ~COmrProgressDlg() override;

    // Setters, called by the owner screen before DoModal.
    void SetRoomViewOwner(COmrWalkOwner* view, int allRows);
    void SetOwner(COmrWalkOwner* siteView, int allRows);
    void SetRoomViewBatchOwner(COmrWalkOwner* view);

    // UI thread: moves one handled image into the backup folder of its room or batch, replacing a
    // file of that name: 1 moved, 0 the image was gone already (page processing filed it as
    // failed), -1 it could not be moved and still lies where it was.
    int MoveToBackup(const std::string& path);

    // ---- Called on the worker thread ----
    void RecognizeSelected();
    void RecognizeAll();
    void SetRoomText(const std::string& text);
    void SetStatusText(const std::string& text);
    // The room loop's steps (CBatchOmrThread). GetNextRoom gives 0 when no room is waiting or
    // the request failed; then callError holds the failure's text (empty when none was waiting).
    int GetNextRoom(std::string* callError = nullptr);
    int LoadRoom(int room, std::string& errorText);
    void RecognizeBatchRoom();
    int StoreRoom(std::string& errorText);
    void ClearRoom();
    // Unlocks rooms handed out to this run but left unwalked ("/sbatchunlockss", when the user
    // holds the unlock right) and says so in the status line.
    void ReleaseRooms(const std::vector<int>& rooms);
    void ShowStopped();
    // The walk ends: the stop flag is set and the button becomes "退出".
    void ShowEnded();

    bool StopRequested() const { return m_bStop.load() != 0; }
    void RequestStop() { m_bStop = 1; }

    int m_bSiteOwner = 0;
    COmrWalkOwner* m_pOwner = nullptr;
    int m_bAllRows = 0;
    int m_bBatchRooms = 0;
    CUser m_user;
    std::atomic<int> m_bStop{0};
    std::string m_strStatus;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    // Escape and the close box never close the dialog: only its button does, after the walk.
    void OnCancel() override {}
    bool PreTranslateKey(int vk, bool down) override;
    // Runs on the UI thread whenever the room line or the status line takes a text.
    virtual void OnTextShown(int id, const std::string& text);

private:
    struct Folders {
        std::string scan, error;
    };
    void SetMode(COmrWalkOwner* owner, int allRows, int batchRooms, int siteOwner);
    void StartWorker();
    void ShowText(int id, const std::string& text);
    void Walk(std::vector<int> rows);
    void WalkRows(const std::vector<int>& rows);
    void PostText(int id, const std::string& text);
    void PostProgress(int low, int high, int pos);
    // UI thread: the room's folders (site screen: those of the batch of name); false with the
    // status text set when they cannot be made.
    bool RoomFolders(const std::string& name, Folders& folders);
    // UI thread: shows path in the owner's image control; true when it holds an image.
    bool ShowImage(const std::string& path);
    // UI thread: one page of a row through page processing and into the backup folder.
    void ProcessAndMove(const std::string& name, const std::string& path, int side, bool ownMove);
    void NoteMove(int moved, const std::string& name);

    ui::UiOwner m_uiOwner;
    std::atomic<bool> m_walkEnded{false};
    int m_failedMoves = 0;
    std::string m_firstFailedMove;
    // Last member: destroyed (stopped and joined) before everything the worker uses.
    ui::UiWorker m_worker;
};
