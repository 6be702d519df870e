/*
 * Scans the answer sheets of one exam room into that room's folder, lists and shows the images,
 * and reports the finished room to the server. OnScan starts a run, OnImageReceived hands each
 * page to ProcessImage, and a room not yet chosen is worked out from the first page by
 * FindRoomFromPage. m_nChosenRoom decides where files go, with 0 meaning no room, while m_nRoom is
 * the copy exchanged with the edit field. Saving clears both, so a chosen room with images in the
 * list counts as unsaved. The image list is rebuilt from the folder after scans, deletions and
 * room changes.
 */
#include "scan_room/CScanSSView.h"

#include "app/CMainFrame.h"
#include "app/FormGrowLayout.h"
#include "app/HotKeyRoute.h"
#include "app/ImageViewPlacement.h"
#include "app/SubjectScannerLists.h"
#include "app/SubjectTemplate.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/DayClock.h"
#include "common/SS.h"
#include "common/ffsco.h"
#include "data/WSClient.h"
#include "image/CGxImage.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"
#include "platform/ui/UiIds.h"
#include "recognition/AnswerMap.h"
#include "recognition/PaperPageEntry.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TPaperPage.h"
#include "scan_room/CBatscanSsConfirmDlg.h"
#include "scan_room/CSelectSSDLG.h"
#include "scan_room/RoomBatchRules.h"
#include "scan_room/ScanSetupRules.h"

#include <fmt/format.h>

#include <QTreeWidget>

#include <algorithm>
#include <filesystem>

using namespace RoomBatchRules;

CScanSSView::CScanSSView(const CUser& user, CMainFrame* frame)
    : ui::UiDialog(IDD), user_(user), frame_(frame) {
    OnButton(1002, [this] { OnScan(); });
    OnButton(1039, [this] { OnSelectRoom(); });
    OnButton(1024, [this] { OnSaveRoom(); });
    OnButton(1163, [this] { OnSelectScanner(); });
    OnButton(1180, [this] { RefreshImageList(); });
    OnButton(1223, [this] { OnDeleteAll(); });
    OnButton(1227, [this] { OnDeleteSelected(); });
    OnNotify(1225, ui::UiNotify::Click, [this](const ui::UiNotifyInfo&) { ShowListImage(); });
    OnNotify(1225, ui::UiNotify::DblClk, [this](const ui::UiNotifyInfo&) { ShowListImage(); });
    OnNotify(1012, ui::UiNotify::SelChange, [this](const ui::UiNotifyInfo&) { OnSubjectChanged(); });
    // In these modes a room is preset, so pages are stored at once and FindRoomFromPage is not
    // needed for the first one.
    if (CParam::IsDemo.get() != 0 || CParam::IsDc.get() != 0)
        m_nRoom = m_nChosenRoom = 9999;
}

CScanSSView::~CScanSSView() {
    CloseSourceManager();
}

void CScanSSView::OnInitialUpdate() {
    OpenSourceManager(ui::UiWnd(Widget()));
    for (auto [view, id] : {std::pair{&m_front, 1320}, std::pair{&m_back, 1321}})
        ImageViewPlacement::SetUp(*view, *this, id, ImageViewPlacement::Placeholder::Hide);
    // The layout's callback moves the two image views, so they are set up first. Subjects are
    // loaded before the combo is filled, and the list is attached before anything is added to it.
    LayOut();
    if (m_layout)
        m_layout->Apply();
    LoadSubjects();
    FillSubjectCombo();
    m_list.SubclassDlgItem(1225, *this);
    m_list.SetHeadings(fmt::format("{},{}", "文件名", 154));
    m_list.AddColumnFormat(0, "_", 4);
    m_list.SelectWholeRows();
    if (m_nChosenRoom != 0)
        RefreshImageList();
    GetDlgItem(1049).SetFont("黑体", 20);
    GetDlgItem(1336).SetFont("黑体", 16, 200);
    for (int id : {1049, 1335, 1336})
        GetDlgItem(id).SetTextColor(ui::UiRgb(255, 0, 0));
}

// The entries give shares of the extra width and height, then shares by which a control moves
// right and down. With 400 extra pixels of width the list grows by 100 and each page by 150; the
// front moves right by 100 and the back by 250, which is 0.25 + 0.375 of the extra.
void CScanSSView::LayOut() {
    m_layout = FormGrowLayout::ForDialog(*this, 1344, 1345,
                                         [this] {
                                             ImageViewPlacement::FollowPlaceholder(m_front, *this, 1320);
                                             ImageViewPlacement::FollowPlaceholder(m_back, *this, 1321);
                                         },
                                         {{1344, 1, 0},
                                          {1335, 1, 0},
                                          {1345, 0.75, 1, 0.25},
                                          // The image list takes a quarter of the extra width,
                                          // the two pages share the rest.
                                          {1346, 0.25, 1},
                                          {1225, 0.25, 1},
                                          {1180, 0, 0, 0.25},
                                          {1320, 0.375, 1, 0.25},
                                          {1321, 0.375, 1, 0.625},
                                          {1227, 0, 0, 0, 1},
                                          {1223, 0, 0, 0, 1}});
}

void CScanSSView::OnDestroyView() {
    CloseSourceManager();
    m_front.ReleaseImage();
    m_back.ReleaseImage();
    // Dropping the template makes RecognizeRoomPage load it again if it is needed later.
    m_template.reset();
}

// UpdateData(true) overwrites m_nRoom, m_nPages and m_nExaminees with the fields' contents, so a
// value set in code needs UpdateData(false) before the next read. m_nChosenRoom is left out of the
// exchange, which keeps edits of field 1049 from changing the folder.
void CScanSSView::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Int(1014, m_nExaminees);
    dx.Int(1015, m_nPages);
    dx.Int(1049, m_nRoom);
    dx.ComboText(1012, m_subjectText);
    dx.Text(1229, m_countCaption);
    dx.Text(1335, m_school);
}

bool CScanSSView::PreTranslateKey(int vk, bool down) {
    const bool taken = HotKeyRoute::Route(m_swallowKey, vk, down, [this](int key) {
        switch (key) {
        case ui::VK_F2:
            OnScan();
            // Set only after OnScan returns, that is after the whole run and its dialogs.
            m_swallowKey = true;
            return true;
        case ui::VK_F3:
            OnSelectRoom();
            return true;
        case ui::VK_F4:
            OnSaveRoom();
            return true;
        default:
            return false;
        }
    });
    return taken || ui::UiDialog::PreTranslateKey(vk, down);
}

void CScanSSView::LoadSubjects() {
    if (const std::string failure = LoadUserSubjects(user_, m_subjects); !failure.empty())
        Message(failure);
}

void CScanSSView::FillSubjectCombo() {
    ui::UiWnd combo = GetDlgItem(1012);
    combo.ResetContent();
    // Combo index and vector index are taken to be the same, so entries must be added in vector
    // order. There is no break: if several entries match the user's subject, the last one decides
    // the selection and page count.
    for (std::size_t i = 0; i < m_subjects.size(); ++i) {
        const Km& km = m_subjects[i];
        combo.AddString(km.kmh + "." + km.mc);
        if (SameSubjectCode(km.kmh, user_.km.kmh)) {
            combo.SetCurSel(static_cast<int>(i));
            m_nPages = km.dtkface;
        }
    }
    UpdateData(false);
}

// Only the page count follows the selection; it feeds the expected image number in OnScan and
// OnSaveRoom. If no subject matches, the previous count stays.
void CScanSSView::OnSubjectChanged() {
    UpdateData(true);
    const std::string code = ScanSetupRules::SubjectCode(m_subjectText);
    for (const Km& km : m_subjects)
        if (SameSubjectCode(km.kmh, code)) {
            m_nPages = km.dtkface;
            break;
        }
    UpdateData(false);
}

void CScanSSView::OnSelectRoom() {
    UpdateData(true);
    if (m_nChosenRoom != 0 && m_list.GetItemCount() > 0 &&
        Ask(fmt::format("当前试室{}还没有保存,\n要不保存重新选择试室吗?", m_nRoom)) != ui::IDYES)
        return;
    // Cleared before the dialog opens, so cancelling it or meeting a locked room leaves no room
    // chosen and the list empty. Files already on disk are not touched.
    m_nRoom = m_nChosenRoom = m_nExaminees = 0;
    m_school.clear();
    CSelectSSDLG dlg(Widget());
    dlg.m_user = user_;
    dlg.DoModal();
    if (dlg.m_nResult == 1) {
        const bool go = dlg.m_nBatchScanned == 0 || Ask("该试室已扫过,\n确实要继续扫描吗?") == ui::IDYES;
        if (dlg.m_nLocked != 0) {
            Message("该试室正在识别,不允许继续扫描");
        } else if (go) {
            m_nRoom = m_nChosenRoom = dlg.m_nRoom;
            // Numbering restarts with a newly picked room, whose first page becomes 1001. Further
            // runs for the same room carry on counting.
            m_roomCounter = 1000;
            m_nExaminees = dlg.m_nExaminees;
            m_school = dlg.m_strSchool;
        }
    }
    UpdateData(false);
    RefreshImageList();
}

void CScanSSView::OnSelectScanner() {
    if (SelectSource() == 1 && frame_ != nullptr)
        frame_->SetScannerIdentity(SourceIdentity());
}

void CScanSSView::EnableCommands(bool enable) {
    for (int id : {1002, 1039, 1024, 1163, 1227, 1223})
        GetDlgItem(id).EnableWindow(enable);
}

// Each pass of the loop is one complete run followed by the confirmation dialog; the dialog's
// choice decides whether another pass follows. The permission is checked again on each pass.
void CScanSSView::OnScan() {
    for (;;) {
        if (!user_.CanBatchScanRooms()) {
            Message("你没有权限批量扫描试室");
            return;
        }
        UpdateData(true);
        EnableCommands(false);
        // Read once per run, so ProcessImage turns the pages of a run by one setting even if the
        // option changes meanwhile.
        m_twoSided = CParam::SCANTYPE.get();
        // Counts from 1000, so the first page is 1001 and odd, meaning a front. The number of
        // images is the counter minus 1000: 1060 stands for 60.
        m_runCounter = 1000;
        m_processed = 0;
        // The stamp goes into the file names of the run, while the steady clock below serves only
        // to measure the duration and is not moved by changes of the system time.
        m_runStamp = GetUniqueDayMillis();
        m_runStart = GetSteadyMillis();
        m_scanning = 1;
        m_stopRun = false;
        if (!CTwain::Acquire(m_roomCounter, -1)) {
            EndRun();
            return;
        }
        const std::int64_t elapsed = GetSteadyMillis() - m_runStart;
        RefreshImageList();
        CBatscanSsConfirmDlg dlg(Widget());
        dlg.m_nRoom = m_nRoom;
        dlg.m_nImages = m_runCounter - 1000;
        dlg.m_nSpeed = PagesPerMinute(m_runCounter - 1000, elapsed);
        // Images expected for the room: 2 pages for 30 examinees give 60.
        dlg.m_nRoomImages = m_nPages * m_nExaminees;
        dlg.m_nTotal = m_list.GetItemCount();
        dlg.DoModal();
        // The buttons stay disabled until the dialog has been answered; a following pass disables
        // them again.
        EndRun();
        switch (dlg.m_nChoice) {
        // Saves, then scans the next room. A successful save leaves no room chosen, so the first
        // page of the next run has to identify it; without success the loop ends and the room
        // stays open.
        case 1:
            if (OnSaveRoom() != 1)
                return;
            continue;
        case 2:
            OnSaveRoom();
            return;
        case 3:
            // Scans more sheets into the same room, which is still chosen.
            continue;
        default:
            return;
        }
    }
}

void CScanSSView::EndRun() {
    EnableCommands(true);
    m_scanning = 0;
}

int CScanSSView::BeforeAcquire() {
    ApplyScanSetup(ScanSetupFromSettings());
    m_scanning = 1;
    return 1;
}

int CScanSSView::ShouldTransfer(const TW_IMAGEINFO&) {
    return m_stopRun ? 2 : 0;
}

// Odd run counts go to the front view and even ones to the back, in one-sided runs too.
// m_processed rises only after ProcessImage returns, so ShowListImage can tell that a page is
// still in work: during the third page the counter is 1003 but m_processed + 1000 is 1002.
void CScanSSView::OnImageReceived(int, HGLOBAL bitmap, const TW_IMAGEINFO&) {
    ++m_roomCounter;
    ++m_runCounter;
    CMyImageViewCtrl& view = m_runCounter % 2 == 1 ? m_front : m_back;
    view.ReleaseImage();
    view.LoadDIBHandle(bitmap);
    ProcessImage(view, m_roomCounter, m_runCounter);
    ++m_processed;
}

void CScanSSView::ProcessImage(CMyImageViewCtrl& view, int roomCounter, int runCounter) {
    const TurnSettings turn{CParam::NEED_ROTATE.get() == 1, m_twoSided == 1, CParam::BMERROR.get() == 1,
                            CParam::ROTATE_VALUE.get()};
    // Turning comes before recognition and saving, so both work on the upright result.
    for (double angle : PageTurns(turn, runCounter))
        view.RotateView(angle, true);
    view.DisplayImage(1);
    // Runs only while no room is known, normally for the first page. On failure the page is not
    // saved, since there is no folder for it; the user has already been told why.
    if (m_nChosenRoom == 0 && !FindRoomFromPage(view)) {
        m_stopRun = true;
        return;
    }
    const std::string folder = RoomScanDir();
    std::string path;
    if (!folder.empty()) {
        // An exception while naming the file leaves path empty, so it ends in the same stop as a
        // missing folder.
        try {
            path = folder + "/" + CParam::MakeRoomImageName(m_runStamp, roomCounter, runCounter, 0);
        } catch (const std::exception& e) {
            Message(e.what());
        }
    }
    // No further sheet leaves the feeder without its image on disk.
    if (path.empty()) {
        m_stopRun = true;
        return;
    }
    if (view.SaveImageFile(path, 80) < 1) {
        m_stopRun = true;
        Message(fmt::format("保存图片失败,文件路径:\n{}", path));
    }
}

// Prefers a room number read from the page; failing that, it has the server look up the room by
// the examinee number. A subject read by barcode takes the second way, because its record carries
// no room number.
bool CScanSSView::FindRoomFromPage(CMyImageViewCtrl& view) {
    CGxImage* image = view.GetImage();
    OMR record;
    if (image == nullptr) {
        record.status = 5;
        record.msg = "没有图片";
    } else {
        // Recognition gets a copy, so the image that is shown and then saved stays as it was
        // turned.
        std::unique_ptr<CGxImage> copy(image->copy());
        record = RecognizeRoomPage(*copy);
    }
    bool found = false;
    std::string error;
    SS room;
    if (record.status != 0) {
        Message("识别图片错误，确定不了试室号\n" + record.msg);
    } else if (!record.ssh.empty()) {
        if (WSClient::GetRoom(error, user_.km.testh, user_.km.kmh, CUtils::ToInt(record.ssh), room) == 1)
            found = true;
        else
            Message("获取试室失败,试室号:" + record.ssh + "\n" + error);
    } else if (record.ksh.empty()) {
        Message("答题卡确定不了试室号");
    } else if (WSClient::GetRoomOfExaminee(error, user_.km.testh, user_.km.kmh, record.ksh, room) == 1) {
        found = true;
    } else {
        Message("获取试室失败，考生号:" + record.ksh + "\n" + error);
    }
    // On failure the caller ends the run before the next sheet is fed, which leaves the rest of
    // the sheets in the feeder.
    if (found) {
        m_nRoom = m_nChosenRoom = room.ssh;
        m_nExaminees = room.sjnum0;
    }
    // Brings the found room into the fields; otherwise the next UpdateData(true) would read the
    // old contents back over m_nRoom and m_nExaminees.
    UpdateData(false);
    return found;
}

OMR CScanSSView::RecognizeRoomPage(CGxImage& image) {
    OMR record;
    // A subject with barcodes is read by its barcode alone: a sheet without one has no number.
    if (user_.km.barcodeFlag == 1) {
        record.ksh = ReadBarcode(image);
        return record;
    }
    // Loaded on first use and kept for later pages. After a failed load the pointer is still
    // empty, so the next page tries again.
    if (!m_template)
        LoadTemplate();
    if (!m_template) {
        record.msg = "未载入模板";
        record.status = 5;
        return record;
    }
    const int options[5] = {CParam::singleErrorCope.get(), -1, CParam::OmrImage.get() == 0 ? 1 : 0,
                            CParam::OmrBinarize.get(), 0};
    try {
        // The page takes ownership of its own copy, leaving the caller's image alone. The third
        // option is the reverse of OmrImage: 0 gives 1, anything else gives 0.
        std::unique_ptr<TPaperPage> page =
            genPaperPage(m_template.get(), std::unique_ptr<TImageArea>(image.copy()), 1, 0, options, false);
        record.msg.clear();
        countMarkedGroups(page.get());
        evaluateAnswers(page.get());
        // The answers are read only after both evaluation steps; TakeAnswer moves what it needs
        // from each into the record.
        for (const auto& [key, a] : page->answers)
            TakeAnswer(record, OMRAnswerEntry{key, a.omrType, a.status, a.answer, a.message});
    } catch (const std::string& text) {
        record.msg = "生成页错误:" + text;
        record.status = 5;
    }
    return record;
}

std::string CScanSSView::ReadBarcode(CGxImage& image) {
    return m_bar.DecodeImageArea(&image);
}

void CScanSSView::LoadTemplate() {
    std::string failure;
    // Shows a box only when the call returns true and also gives a text. Whether a template is
    // there is judged by the caller from m_template.
    if (LoadSubjectTemplate(user_, m_template, failure) && !failure.empty())
        ui::UiCommonDialogs::MessageBox(failure, "错误", ui::MB_OK, Widget());
}

// Built from m_nChosenRoom, not from the editable m_nRoom. Empty means the reason has been shown,
// and callers then skip their file work.
std::string CScanSSView::RoomScanDir() {
    try {
        return CParam::GetRoomScanDir(user_.km.testh, user_.km.kmh, m_nChosenRoom);
    } catch (const std::exception& e) {
        Message(e.what());
        return {};
    }
}

// Makes the list mirror the folder; with no room chosen it just becomes empty. Sorting by name
// gives the order in which ShowListImage looks for a back page in the row after its front.
void CScanSSView::RefreshImageList() {
    m_list.DeleteAllItems();
    std::vector<std::string> files;
    const std::string folder = m_nChosenRoom != 0 ? RoomScanDir() : std::string();
    if (!folder.empty()) {
        helper_coffs::ffsco finder;
        finder.Find(folder, "*" + CParam::TYPE.get());
        files = finder.GetFiles();
        std::sort(files.begin(), files.end());
    }
    for (const std::string& path : files)
        m_list.AddItem(path.substr(path.find_last_of('/') + 1));
    SetDlgItemText(1336, std::to_string(m_list.GetItemCount()));
}

void CScanSSView::ShowListImage() {
    if (m_runCounter != m_processed + 1000) {
        Message("扫描还未结束,请稍候!");
        return;
    }
    const int row = m_list.GetFirstSelectedRow();
    if (row < 0)
        return;
    UpdateData(true);
    const std::string folder = RoomScanDir();
    if (folder.empty())
        return;
    auto show = [&](CMyImageViewCtrl& view, int r, const char* failure) {
        if (view.LoadImageFile(folder + "/" + m_list.GetItemText(r, 0)) < 1)
            Message(failure);
        else
            view.DisplayImage(1);
    };
    show(m_front, row, "显示图片失败");
    // An odd counter in the name marks a front, so with two-sided scanning the next row is shown
    // as its back. The selected row itself goes to the front view whichever side it is; for an
    // even one, or the last row, the back view is left unchanged.
    if (RoomCounterOf(m_list.GetItemText(row, 0)) % 2 == 1 && CParam::SCANTYPE.get() == 1 &&
        row + 1 < m_list.GetItemCount())
        show(m_back, row + 1, "显示背面图片失败");
}

void CScanSSView::OnDeleteAll() {
    UpdateData(true);
    // Deletion goes by the rows, so the list is first matched to the files now on disk.
    RefreshImageList();
    if (m_list.GetItemCount() == 0) {
        Message("没有图片要删除!");
        return;
    }
    if (Ask("确定要删除本试室所有图片吗?") != ui::IDYES)
        return;
    const std::string folder = RoomScanDir();
    // Rows are not removed inside the loop, so the index and count stay steady; the list is
    // rebuilt afterwards.
    for (int row = 0; row < m_list.GetItemCount() && !folder.empty(); ++row) {
        std::error_code ec;
        const std::string path = folder + "/" + m_list.GetItemText(row, 0);
        // remove() returns false without an error code when the file is already gone, so that
        // counts as done. A real error stops the loop, and files deleted before it stay deleted.
        if (!std::filesystem::remove(path, ec) && ec) {
            Message(fmt::format("删除文件失败:\n{}\n{}", path, ec.message()));
            break;
        }
    }
    RefreshImageList();
}

void CScanSSView::OnDeleteSelected() {
    const int row = m_list.GetFirstSelectedRow();
    if (row < 0) {
        Message("请选择要删除的图片!");
        return;
    }
    if (Ask("确定要删除该图片吗?") != ui::IDYES)
        return;
    const std::string folder = RoomScanDir();
    if (!folder.empty()) {
        std::error_code ec;
        const std::string path = folder + "/" + m_list.GetItemText(row, 0);
        if (!std::filesystem::remove(path, ec) && ec)
            Message(fmt::format("删除文件失败:\n{}\n{}", path, ec.message()));
    }
    // Runs after a failure too, so the list shows what is really in the folder.
    RefreshImageList();
}

// Returns 1 only when the server accepted the room, which OnScan relies on before it starts the
// next one. What is sent is the number of images and a note, not the images themselves.
int CScanSSView::OnSaveRoom() {
    if (!user_.CanBatchScanRooms()) {
        Message("你没有权限批量扫描试室");
        return 0;
    }
    UpdateData(true);
    if (m_nChosenRoom == 0) {
        Message("没有选择试室!");
        return 0;
    }
    const int rows = m_list.GetItemCount();
    if (rows == 0) {
        Message("没有数据需要保存!");
        return 0;
    }
    const int expected = m_nPages * m_nExaminees;
    // Asks only when images are missing: with 60 expected, 58 rows bring the question, while 60 or
    // more go straight on.
    if (rows < expected && Ask(fmt::format("本试室的图片数应为{},\n但您扫的图片数为{}.\n确实要保存吗?",
                                           expected, rows)) != ui::IDYES)
        return 0;
    std::string error;
    const int rc =
        WSClient::SaveBatchScanRoom(error, user_.km.testh, user_.km.kmh, m_nChosenRoom, user_.mbname, rows,
                                    WSClient::BatchScanNote(rows), user_.userid);
    if (rc == 1) {
        // Success gives up the room, and the refresh below then empties the list. After a failure
        // all of it stays, so the save can be repeated.
        m_nRoom = m_nChosenRoom = m_nExaminees = 0;
        m_school.clear();
    } else {
        Message(fmt::format("保存失败!\n返回值:{}\n返回信息:{}", rc, error));
    }
    UpdateData(false);
    RefreshImageList();
    return rc == 1 ? 1 : 0;
}

// Returns 1 when the user agrees to leave. The stronger question appears while a room with listed
// images is still chosen, since a saved one has been reset to 0.
int CScanSSView::ConfirmExit() {
    UpdateData(true);
    const std::string question = m_nChosenRoom != 0 && m_list.GetItemCount() > 0
                                     ? "试室数据还未保存,\n确实要退出吗?"
                                     : "确实要退出吗?";
    return Ask(question) == ui::IDYES ? 1 : 0;
}

int CScanSSView::Ask(const std::string& text) {
    return ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_YESNO | ui::MB_ICONQUESTION, Widget());
}

void CScanSSView::Message(const std::string& text) {
    ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_OK, Widget());
}
