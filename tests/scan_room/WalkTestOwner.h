// A stand-in for the exam-room screen under the progress dialog: a real unrecognised list and
// image control, room folders under a private picture root, and a record of every call. Page
// processing answers 0; a page named in failNames is filed as failed the way the screen does
// (into "error" with its side file, out of "scan").
#pragma once

#include "app/CMyImageViewCtrl.h"
#include "app/CSortListCtrl.h"
#include "common/CParam.h"
#include "platform/files/MoveFile.h"
#include "platform/ui/UiApp.h"
#include "scan_room/COmrProgressDlg.h"
#include "scan_room/COmrWalkOwner.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Tests set the public fields first and then let the walker call the overrides. Those read the
// fields as scripted answers, move real files between the room's folders, and leave their trace in
// calls and processed. The folders are worked out from roomNo, so loading or clearing a room also
// redirects later file work.
class WalkTestOwner : public COmrWalkOwner {
public:
    WalkTestOwner() {
        host.resize(300, 300);
        auto* tree = new QTreeWidget(&host);
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list.Attach(tree);
        list.SetHeadings("文件名,164");
        EXPECT_EQ(view.Create(0, RECT{0, 0, 200, 200}, &host), 1);
    }

    // ---- Folders of the current room ----
    int Room() const { return std::atoi(roomNo.c_str()); }
    // Worked out afresh from roomNo at each call. After ClearRoom the text is empty, atoi gives 0,
    // and all three folders are asked for room 0, so take a path beforehand if it is needed later.
    fs::path Scan() const { return CParam::GetRoomScanDir(testh, kmh, Room()); }
    fs::path Error() const { return CParam::GetRoomErrorDir(testh, kmh, Room()); }
    fs::path Backup() const { return CParam::GetRoomBackupDir(testh, kmh, Room()); }
    static void WriteImage(const fs::path& path) {
        ASSERT_TRUE(cv::imwrite(path.string(), cv::Mat(8, 8, CV_8UC1, cv::Scalar(200))));
    }
    // Cuts at the first dot, not the last: "a.b.jpg" gives "a.ini". A name with no dot is kept
    // whole, because substr accepts npos as its length.
    static fs::path SideFile(const fs::path& image) {
        const std::string name = image.filename().string();
        return image.parent_path() / (name.substr(0, name.find('.')) + ".ini");
    }
    // The images of "scan" as rows, in name order.
    void FillList() {
        // Emptied first, so a second fill does not double the rows.
        list.DeleteAllItems();
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Scan()))
            if (e.path().extension() == CParam::TYPE.get())
                names.push_back(e.path().filename().string());
        // A directory is iterated in no fixed order. The sort compares text, so "10.jpg" comes
        // before "2.jpg".
        std::sort(names.begin(), names.end());
        for (const auto& n : names)
            list.AddItem(n);
    }

    // ---- COmrWalkOwner ----
    CSortListCtrl& GetUnrecognisedList() override { return Note("list"), list; }
    std::string GetRoomOrSiteText() override { return roomNo; }
    int GetExamNo() override { return testh; }
    std::string GetSubject() override { return kmh; }
    CGxImageView& GetImageView() override { return view; }
    int IsTwoSided() override { return twoSided; }
    int GetPageCount() override { return pageCount; }
    std::string GetFrontPageNo() override { return frontPageNo; }
    void SetRunStartTime(int) override { Note("SetRunStartTime"); }
    void SetPageLogCounter(int) override { Note("list"); }
    int ProcessPage(int preprocess, int roomPageNo, int runPageNo, int mode,
                    const std::string& fileName) override {
        Note("ProcessPage");
        // The dialog's status text is copied at the moment of the call, before any file moves, so
        // a test can check what was displayed for this very page. Without a dialog it is recorded
        // as empty.
        processed.push_back({fmt::format("{},{},{},{},{}", preprocess, roomPageNo, runPageNo, mode, fileName),
                             dialog != nullptr ? dialog->m_strStatus : ""});
        calls.push_back("ProcessPage " + fileName);
        if (runPageNo % 2 == 1)
            frontPageNo = frontPages.count(fileName) ? frontPages[fileName] : "1";
        // The return value stays 0 for these pages too, so the failure shows in the folders and
        // not in the answer. The list row is left alone.
        if (failNames.count(fileName)) {
            const fs::path from = Scan() / fileName;
            moveFile(from.string(), (Error() / fileName).string());
            std::ofstream(SideFile(Error() / fileName)) << "[MSG]\nmsg=定位点识别失败\n";
        }
        // Runs last, so the hook finds a failed page already in "error".
        if (onProcess)
            onProcess(fileName);
        return 0;
    }
    bool MoveToBackup(const std::string& imagePath) override {
        Note("MoveToBackup");
        calls.push_back("MoveToBackup " + fs::path(imagePath).filename().string());
        const fs::path image = imagePath;
        // When the move fails, the side file stays beside its image. It is removed after a
        // successful move, and a missing side file is no error for fs::remove.
        if (!moveFile(image.string(), (Backup() / image.filename()).string()))
            return false;
        fs::remove(SideFile(image));
        return true;
    }
    std::string GetRoomNoText() override { return roomNo; }
    int GetSelectedSiteNo() override { return siteNo; }
    // As the site screen's run counters carry it: (100 + batch) * 1000 + n.
    int PageFromFileName(const std::string& fileName) override {
        Note("PageFromFileName");
        const auto u = fileName.find('_');
        // For "1003_101003_5.jpg", atoi starts after the first underscore and stops at the next:
        // 101003 / 1000 = 101, less 100 gives batch 1. A name without an underscore is read from
        // its start.
        return std::atoi(fileName.c_str() + (u == std::string::npos ? 0 : u + 1)) / 1000 - 100;
    }
    int LoadRoomForWalk(int room, std::string& errorText) override {
        Note("LoadRoomForWalk");
        calls.push_back("LoadRoomForWalk " + std::to_string(room));
        // Set before the failure check, so a room that fails to load is still the current one.
        // FillList below also needs it to find the folder.
        roomNo = std::to_string(room);
        // With loadResult 0 and failingRoom 3, room 3 fails and room 4 loads. With loadResult 1 no
        // room fails, whatever failingRoom says. A failed load leaves the old rows in the list.
        if (loadResult != 1 && (failingRoom == 0 || failingRoom == room)) {
            errorText = loadError;
            return loadResult;
        }
        FillList();
        return 1;
    }
    int StashRoomForWalk(std::string& errorText) override {
        Note("StashRoomForWalk");
        calls.push_back("StashRoomForWalk");
        // Handed over even when the result is 1. The list and the room number are not touched
        // here.
        errorText = stashError;
        return stashResult;
    }
    void ClearRoom() override {
        Note("ClearRoom");
        calls.push_back("ClearRoom");
        list.DeleteAllItems();
        roomNo.clear();
        // Called once the list and roomNo are already empty.
        if (onClear)
            onClear();
    }
    void RestoreFromBackup(int ask) override {
        Note("RestoreFromBackup");
        // The argument is recorded but changes nothing in what is moved.
        calls.push_back("RestoreFromBackup " + std::to_string(ask));
        for (const auto& e : fs::directory_iterator(Backup()))
            moveFile(e.path().string(), (Scan() / e.path().filename()).string());
        FillList();
    }

    struct Processed {
        std::string args, status;
        // Lets a test compare the whole processed vector with an expected one.
        bool operator==(const Processed&) const = default;
    };

    // Owns the tree as its Qt parent. Declared before list and view, so it is destroyed after
    // them.
    QWidget host;
    CSortListCtrl list;
    CMyImageViewCtrl view;
    // Not owned. If set, it must point to a living dialog whenever ProcessPage runs.
    const COmrProgressDlg* dialog = nullptr;
    std::string roomNo;
    int siteNo = 0;
    int testh = 2026;
    std::string kmh = "03";
    int twoSided = 0, pageCount = 1;
    std::string frontPageNo;
    std::map<std::string, std::string> frontPages; // front image -> its page number
    std::set<std::string> failNames;
    int loadResult = 1;
    std::string loadError;
    int failingRoom = 0; // with loadResult: the one room that fails to load, 0 every room
    int stashResult = 1;
    std::string stashError;
    std::function<void(const std::string&)> onProcess;
    std::function<void()> onClear;
    std::vector<Processed> processed;
    // Holds, in order, the calls that act on pages or rooms, such as "ProcessPage a.jpg". Plain
    // getters and PageFromFileName add no entry.
    std::vector<std::string> calls;

private:
    // Every call must come on the UI thread.
    static void Note(const char* what) { EXPECT_TRUE(ui::UiApp::IsUiThread()) << what; }
};
