// What the batch recognition dialog (COmrProgressDlg) uses of the screen that opens it: the
// exam-room screen or the exam-site screen. Every call is made on the UI thread (the dialog's
// worker hands each step over with UiApp::SendToUi), one step at a time.
#pragma once

#include <string>

class CGxImageView;
class CSortListCtrl;

class COmrWalkOwner {
public:
    virtual ~COmrWalkOwner() = default;

    // ---- The walk over the unrecognised images ----
    // List 1233: one row per image of the "scan" folder, the file name in column 0.
    virtual CSortListCtrl& GetUnrecognisedList() = 0;
    // Edit 1049: the room or site being worked on, as shown.
    virtual std::string GetRoomOrSiteText() = 0;
    // Exam number and subject code of the screen's user.
    virtual int GetExamNo() = 0;
    virtual std::string GetSubject() = 0;
    // The screen's image control: the walk releases, loads and displays each image there.
    virtual CGxImageView& GetImageView() = 0;
    virtual int IsTwoSided() = 0;
    // "试卷面数" and the page number of the front page that page processing keeps for pairing.
    virtual int GetPageCount() = 0;
    virtual std::string GetFrontPageNo() = 0;
    virtual void SetRunStartTime(int dayMillis) = 0;
    virtual void SetPageLogCounter(int count) = 0;
    // Processes the image shown in the image control (mode -9004: the batch walk, which files a
    // failed page into "error" and removes it from "scan" itself). 0 when the page was handled.
    virtual int ProcessPage(int preprocess, int roomPageNo, int runPageNo, int mode,
                            const std::string& fileName) = 0;
    // The screen's own move of a handled "error" image into "backup", its side file removed:
    // true when the image now lies in "backup".
    virtual bool MoveToBackup(const std::string& imagePath) = 0;
    // Exam-room screen: the room number text; exam-site screen: the site and the batch that an
    // image name carries.
    virtual std::string GetRoomNoText() = 0;
    virtual int GetSelectedSiteNo() = 0;
    virtual int PageFromFileName(const std::string& fileName) = 0;

    // ---- The loop over rooms handed out by the server (exam-room screen) ----
    // Makes the room the screen's current room with its examinees: 1, or a failure code with its
    // text in errorText when the examinees cannot be had (the room is then not walked).
    virtual int LoadRoomForWalk(int room, std::string& errorText) = 0;
    // Saves or stashes the walked room: 1, or a failure code with its text in errorText.
    virtual int StashRoomForWalk(std::string& errorText) = 0;
    virtual void ClearRoom() = 0;
    // Puts the room's "backup" images back into "scan"; ask 0 asks and shows nothing.
    virtual void RestoreFromBackup(int ask) = 0;
};
