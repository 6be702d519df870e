/*
 * Walks image rows on a worker thread while a modal dialog shows the progress. A setter picks the
 * mode and clears the stop flag, OnInitDialog starts the worker, and the worker's thread object
 * calls back into the Recognize methods, which end in WalkRows. There each row's work on the owner
 * screen is sent to the UI thread and waited for, while texts and progress are only posted. The
 * worker and the button share two atomics: m_bStop asks for an end, and m_walkEnded says that the
 * dialog may close.
 */
#include "scan_room/COmrProgressDlg.h"

#include "app/CGxImageView.h"
#include "app/CSortListCtrl.h"
#include "common/CParam.h"
#include "common/DayClock.h"
#include "common/ImageFolderRules.h"
#include "data/WSClient.h"
#include "platform/files/MoveFile.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/UiSurfaceView.h"
#include "scan_room/CBatchOmrThread.h"
#include "scan_room/COmrProgressThread.h"
#include "scan_room/COmrWalkOwner.h"
#include "scan_room/OmrWalkRules.h"

#include <QTreeWidget>

#include <fmt/format.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <numeric>

namespace fs = std::filesystem;

COmrProgressDlg::COmrProgressDlg(QWidget* parent) : ui::UiDialog(IDD, parent) {}

COmrProgressDlg::~COmrProgressDlg() {
    // The worker uses this dialog and the owner screen: it ends before either goes.
    m_bStop = 1;
    m_worker.Join();
}

void COmrProgressDlg::SetRoomViewOwner(COmrWalkOwner* view, int allRows) {
    SetMode(view, allRows, 0, 0);
}

void COmrProgressDlg::SetOwner(COmrWalkOwner* siteView, int allRows) {
    SetMode(siteView, allRows, 0, 1);
}

void COmrProgressDlg::SetRoomViewBatchOwner(COmrWalkOwner* view) {
    SetMode(view, 1, 1, 0);
}

// Must be called before DoModal, since the worker reads these fields without a lock. The all-rows
// flag counts only in the list modes; the room loop takes every row of each room anyway.
void COmrProgressDlg::SetMode(COmrWalkOwner* owner, int allRows, int batchRooms, int siteOwner) {
    m_pOwner = owner;
    m_bAllRows = allRows;
    m_bBatchRooms = batchRooms;
    m_bSiteOwner = siteOwner;
    // Cleared here rather than when the walk begins, so that a stop pressed before the worker
    // has started still counts.
    m_bStop = 0;
}

bool COmrProgressDlg::OnInitDialog() {
    ui::UiDialog::OnInitDialog();
    // Set before the worker starts, because each text and progress step the worker posts names
    // this owner.
    m_uiOwner = ui::UiOwner(*this);
    StartWorker();
    return true;
}

void COmrProgressDlg::StartWorker() {
    // Reset before the start, so that a press of the button during the new walk asks for a stop
    // and does not close the dialog.
    m_walkEnded = false;
    m_worker.Start([this](ui::UiWorker&) {
        // With no owner there is nothing to walk. ShowEnded still has to run, as the button closes
        // the dialog only after m_walkEnded is set.
        if (m_pOwner == nullptr) {
            ShowEnded();
            return;
        }
        if (m_bBatchRooms) {
            CBatchOmrThread thread;
            thread.m_pDlg = this;
            thread.Run();
        } else {
            COmrProgressThread thread;
            thread.m_pDlg = this;
            thread.Run();
        }
    });
}

void COmrProgressDlg::OnOK() {
    if (!m_walkEnded) {
        // The first press asks the worker to stop at the next row; until its walk has ended
        // the dialog stays open, so nothing the worker uses goes away under it.
        if (m_bStop.exchange(1) == 0) {
            GetDlgItem(ui::IDOK).SetWindowText("正在中止处理");
            GetDlgItem(ui::IDOK).EnableWindow(false);
        }
        return;
    }
    // m_walkEnded is set shortly before the worker's function returns, and the join waits out that
    // rest. The worker must therefore not use SendToUi after ShowEnded: the UI thread may already
    // be waiting here and could not serve it.
    m_worker.Join();
    EndDialog(ui::IDOK);
}

bool COmrProgressDlg::PreTranslateKey(int vk, bool down) {
    // 27 is the Escape key; it is reported as handled and goes no further.
    if (vk == 27)
        return true;
    return ui::UiDialog::PreTranslateKey(vk, down);
}

void COmrProgressDlg::OnTextShown(int, const std::string&) {}

// UI thread only. The status text is also kept in m_strStatus, which therefore changes on that
// thread alone.
void COmrProgressDlg::ShowText(int id, const std::string& text) {
    if (id == IDC_STATUS)
        m_strStatus = text;
    SetDlgItemText(id, text);
    OnTextShown(id, text);
}

// The text is captured by value because the posted call may run after the caller's string is gone.
void COmrProgressDlg::PostText(int id, const std::string& text) {
    ui::UiApp::PostToUi(m_uiOwner, [this, id, text] { ShowText(id, text); });
}

// A high below low keeps the range and moves only the position. For five rows WalkRows first posts
// 0, 5, 0 and then 0, -1, 1 up to 0, -1, 5.
void COmrProgressDlg::PostProgress(int low, int high, int pos) {
    ui::UiApp::PostToUi(m_uiOwner, [this, low, high, pos] {
        if (high >= low)
            GetDlgItem(IDC_PROGRESS).SetRange(low, high);
        GetDlgItem(IDC_PROGRESS).SetPos(pos);
    });
}

void COmrProgressDlg::SetRoomText(const std::string& text) {
    PostText(IDC_ROOM, text);
}

void COmrProgressDlg::SetStatusText(const std::string& text) {
    PostText(IDC_STATUS, text);
}

// The list belongs to the UI thread, so the selection is copied there. SendToUi returns after the
// step has run, which is why local variables can be captured by reference here and in the other
// steps.
void COmrProgressDlg::RecognizeSelected() {
    std::vector<int> rows;
    ui::UiApp::SendToUi([&] { rows = m_pOwner->GetUnrecognisedList().GetSelectedRows(); });
    Walk(std::move(rows));
}

// Builds the row numbers from the count: three items give 0, 1, 2. A negative count is taken as an
// empty list.
void COmrProgressDlg::RecognizeAll() {
    std::vector<int> rows;
    ui::UiApp::SendToUi([&] { rows.resize(std::max(0, m_pOwner->GetUnrecognisedList().GetItemCount())); });
    std::iota(rows.begin(), rows.end(), 0);
    Walk(std::move(rows));
}

// The frame of a single-list walk. The room loop calls WalkRows without it, because ShowEnded
// would end the loop after the first room.
void COmrProgressDlg::Walk(std::vector<int> rows) {
    std::string shown;
    ui::UiApp::SendToUi([&] {
        shown = m_pOwner->GetRoomOrSiteText();
        m_pOwner->SetRunStartTime(GetDayMillis());
    });
    SetRoomText("正在识别试室:" + shown);
    WalkRows(rows);
    ShowEnded();
}

// The row numbers were fixed before the walk, so the list must keep its rows and their order until
// the end; otherwise r would name another image. An empty list goes straight to the closing text.
void COmrProgressDlg::WalkRows(const std::vector<int>& rows) {
    // The tally is reset on the UI thread because NoteMove changes it there.
    ui::UiApp::SendToUi([this] {
        m_failedMoves = 0;
        m_firstFailedMove.clear();
    });
    PostProgress(0, static_cast<int>(rows.size()), 0);
    Folders folders;
    bool haveFolders = false;
    int i = 0;
    for (const int r : rows) {
        ++i;
        // Checked once per row, so a row already begun is finished, its back page included. The
        // text counts from one: a stop before row 4 is reported as 第5行.
        if (StopRequested()) {
            SetStatusText(fmt::format("处理在第{}行被终止!", r + 1));
            return;
        }
        std::string name, path;
        bool shown = false, folderFailed = false;
        ui::UiApp::SendToUi([&] {
            m_pOwner->SetPageLogCounter(0);
            CSortListCtrl& list = m_pOwner->GetUnrecognisedList();
            list.SelectRow(r);
            list.EnsureVisible(r);
            name = list.GetItemText(r, 0);
            // The room's folders are the same for every row; a site's depend on the image's batch.
            if (m_bSiteOwner || !haveFolders) {
                haveFolders = RoomFolders(name, folders);
                folderFailed = !haveFolders;
            }
            // An empty name leaves shown false; the row is then passed over but still counted in
            // the progress.
            if (folderFailed || name.empty())
                return;
            path = folders.scan + "/" + name;
            shown = ShowImage(path);
        });
        if (folderFailed) {
            // Nowhere to look for or put images: the walk (and a room loop) ends here.
            RequestStop();
            return;
        }
        if (shown) {
            ui::UiApp::SendToUi([&] {
                ShowText(IDC_STATUS, fmt::format("正在处理第{}行的图片{}", r + 1, name));
                ProcessAndMove(name, path, 1, false);
            });
            // A separate step from the front page, so the UI thread can answer the button in
            // between. It has to come second, as WantsBackPage uses the front page number that
            // processing the front page leaves in the owner.
            ui::UiApp::SendToUi([&] {
                if (!OmrWalkRules::WantsBackPage(m_pOwner->IsTwoSided(), m_pOwner->GetFrontPageNo(),
                                                 m_pOwner->GetPageCount()))
                    return;
                const auto back = ImageFolderRules::PartnerImageName(name, CParam::TYPE);
                if (!back)
                    return;
                // The back page is looked for in the scan folder first, and in the error folder
                // only when no image could be shown from there.
                if (const std::string scanPath = folders.scan + "/" + *back; ShowImage(scanPath)) {
                    ShowText(IDC_STATUS, fmt::format("正在处理第{}行的背面图片{}", r + 1, *back));
                    ProcessAndMove(*back, scanPath, 2, false);
                } else if (const std::string errorPath = folders.error + "/" + *back; ShowImage(errorPath)) {
                    ShowText(IDC_STATUS, fmt::format("正在处理第{}行的背面(error)图片{}", r + 1, *back));
                    // The screen's own move also removes the image's side file.
                    ProcessAndMove(*back, errorPath, 2, true);
                }
            });
        }
        // Also reached when the image could not be shown, so the bar gets to its end even if some
        // files are gone.
        PostProgress(0, -1, i);
    }
    // After a stop during the last row the closing text is left out, and the last status line
    // stays.
    ui::UiApp::SendToUi([this] {
        if (!StopRequested())
            ShowText(IDC_STATUS, OmrWalkRules::WalkDoneText(m_failedMoves, m_firstFailedMove));
    });
}

// The folder calls may throw, and the catch turns that into a status text and false, which makes
// WalkRows end the walk. A room text that does not start with a number counts as room 0, as atoi
// returns 0 for it.
bool COmrProgressDlg::RoomFolders(const std::string& name, Folders& folders) {
    try {
        const int testh = m_pOwner->GetExamNo();
        const std::string kmh = m_pOwner->GetSubject();
        if (m_bSiteOwner) {
            const int site = m_pOwner->GetSelectedSiteNo();
            const int batch = m_pOwner->PageFromFileName(name);
            folders.scan = CParam::GetBatchScanDir(testh, kmh, site, batch);
            folders.error = CParam::GetBatchErrorDir(testh, kmh, site, batch);
        } else {
            const int room = std::atoi(m_pOwner->GetRoomNoText().c_str());
            folders.scan = CParam::GetRoomScanDir(testh, kmh, room);
            folders.error = CParam::GetRoomErrorDir(testh, kmh, room);
        }
        return true;
    } catch (const std::exception& e) {
        ShowText(IDC_STATUS, fmt::format("图片文件夹不可用:{}", e.what()));
        return false;
    }
}

// The old image is released first; otherwise a failed load could leave it in place and the final
// test would take it for the new one.
bool COmrProgressDlg::ShowImage(const std::string& path) {
    CGxImageView& view = m_pOwner->GetImageView();
    view.ReleaseImage();
    view.LoadImageFile(path);
    view.DisplayImage(1);
    return view.GetImage() != nullptr;
}

// Any result but 0 from ProcessPage leaves the file where it is. The owner's own move gives only
// true or false, so a false is split by looking at the file: still there is -1, gone is 0.
void COmrProgressDlg::ProcessAndMove(const std::string& name, const std::string& path, int side,
                                     bool ownMove) {
    if (m_pOwner->ProcessPage(0, side, side, kWalkMode, name) != 0)
        return;
    int moved = 0;
    if (ownMove) {
        // The overload with an error code does not throw; if the check itself fails, the file
        // counts as gone.
        std::error_code ec;
        moved = m_pOwner->MoveToBackup(path) ? 1 : (fs::exists(path, ec) ? -1 : 0);
    } else {
        moved = MoveToBackup(path);
    }
    NoteMove(moved, name);
}

// Only the first name is kept for the closing text: if a.jpg and then b.jpg fail, the count is 2
// and the name a.jpg.
void COmrProgressDlg::NoteMove(int moved, const std::string& name) {
    if (moved >= 0)
        return;
    // The image stays where it was: nothing is lost, but the operator must know it is there.
    if (m_failedMoves++ == 0)
        m_firstFailedMove = name;
    ShowText(IDC_STATUS, fmt::format("移到备份失败:{}", name));
}

int COmrProgressDlg::MoveToBackup(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec))
        return 0;
    const std::string name = fs::path(path).filename().string();
    std::string dir;
    try {
        const int testh = m_pOwner->GetExamNo();
        const std::string kmh = m_pOwner->GetSubject();
        if (m_bSiteOwner)
            dir = CParam::GetBatchBackupDir(testh, kmh, m_pOwner->GetSelectedSiteNo(),
                                            m_pOwner->PageFromFileName(name));
        else
            dir = CParam::GetRoomBackupDir(testh, kmh, std::atoi(m_pOwner->GetRoomNoText().c_str()));
    } catch (const std::exception&) {
        // Without a backup folder the image has not moved, which is the same result for the caller
        // as a failed move.
        return -1;
    }
    return moveFile(path, dir + "/" + name) ? 1 : -1;
}

// Runs the server call on the worker, so the dialog stays responsive. Only result 1 counts as an
// answer, and then room 0 with an empty error means that none is waiting. Any other result gives
// room 0 and always a text: -3 without a message becomes "返回值:-3".
int COmrProgressDlg::GetNextRoom(std::string* callError) {
    int room = 0;
    std::string error;
    const int rc = WSClient::BatchGetRoom(error, m_user.userid, m_user.km.testh, m_user.km.kmh, room);
    if (rc != 1) {
        room = 0;
        if (error.empty())
            error = fmt::format("返回值:{}", rc);
    } else {
        error.clear();
    }
    if (callError != nullptr)
        *callError = error;
    return room;
}

int COmrProgressDlg::LoadRoom(int room, std::string& errorText) {
    int result = 0;
    ui::UiApp::SendToUi([&] { result = m_pOwner->LoadRoomForWalk(room, errorText); });
    return result;
}

// One room of the loop; it does not call ShowEnded, as more rooms may follow. The count is taken
// after the optional restore, so rows which that adds to the list are walked too.
void COmrProgressDlg::RecognizeBatchRoom() {
    std::vector<int> rows;
    ui::UiApp::SendToUi([&] {
        m_pOwner->SetRunStartTime(GetDayMillis());
        if (CParam::BATCH_OMR_HF == 1)
            m_pOwner->RestoreFromBackup(0);
        rows.resize(std::max(0, m_pOwner->GetUnrecognisedList().GetItemCount()));
    });
    std::iota(rows.begin(), rows.end(), 0);
    WalkRows(rows);
}

int COmrProgressDlg::StoreRoom(std::string& errorText) {
    int result = 0;
    ui::UiApp::SendToUi([&] { result = m_pOwner->StashRoomForWalk(errorText); });
    return result;
}

void COmrProgressDlg::ClearRoom() {
    ui::UiApp::SendToUi([&] { m_pOwner->ClearRoom(); });
}

// One refused unlock does not stop the others: with rooms 3, 5 and 7 and a refusal for 5,
// stillLocked holds only 5. The first error text is kept for the status line. Without the unlock
// right no request is sent.
void COmrProgressDlg::ReleaseRooms(const std::vector<int>& rooms) {
    const bool mayUnlock = m_user.CanUnlockRoom();
    std::vector<int> stillLocked;
    std::string firstError;
    for (const int room : rooms) {
        if (!mayUnlock)
            break;
        std::string error;
        if (WSClient::BatchUnlockRoom(error, m_user.km.testh, m_user.km.kmh, room) != 1) {
            stillLocked.push_back(room);
            if (firstError.empty())
                firstError = error;
        }
    }
    SetStatusText(OmrWalkRules::UnloadedRoomsText(rooms, mayUnlock, stillLocked, firstError));
}

void COmrProgressDlg::ShowStopped() {
    SetRoomText("批量识别停止!");
    ShowEnded();
}

// m_walkEnded is set before the button is enabled. The other way round, a quick press could still
// find the walk running; with m_bStop already 1, OnOK would ignore it.
void COmrProgressDlg::ShowEnded() {
    m_bStop = 1;
    m_walkEnded = true;
    ui::UiApp::PostToUi(m_uiOwner, [this] {
        GetDlgItem(ui::IDOK).SetWindowText("退出");
        GetDlgItem(ui::IDOK).EnableWindow(true);
    });
}
