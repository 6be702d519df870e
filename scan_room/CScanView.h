// Form 137, the exam-room screen: the operator scans the answer sheets of one exam room, sees each
// page recognised and matched to an examinee of the room, completes or re-processes failed pages,
// and saves, stashes or checks the room. Everything here runs on the UI thread; the batch
// recognition walk reaches the screen through UiApp::SendToUi.
//
// The page road, failed pages, the examinee rows and overwrites are those of ExamScreenBase; this
// class answers its hooks with the room. The class is large, so its definition is spread over
// several files by area:
//   CScanView.cpp            the form: controls, keys, menus, opening and closing
//   CScanViewTemplate.cpp    the subject's template and crop definitions
//   CScanViewRun.cpp         scan runs, scanner set-up and page intake
//   CScanViewErrors.cpp      the room's folders and names, and the checks of typed values
//   CScanViewAccept.cpp      sheet acceptance: the room and the examinee's row of a sheet
//   CScanViewImages.cpp      the room's folder set of the image lists
//   CScanViewListCmds.cpp    the examinee list's commands of the room alone
//   CScanViewSave.cpp        saving and stashing the room
//   CScanViewRoomChoice.cpp  roll-call cards and room choice
//   CScanViewBatch.cpp       batch recognition hooks and stashed rooms
//   CScanViewBigRoom.cpp     big-room lists and room checking
//   CScanViewUpload.cpp      re-cropping and image upload
#pragma once

#include "scan_room/ExamScreenBase.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class CScanView : public ExamScreenBase {
public:
    enum { IDD = 137 };

    // frame may be null (no scanner hand-over to the frame then).
    CScanView(const CUser& user, CMainFrame* frame);
    ~CScanView() override;

    // ---- The form ----
    void LoadTemplate();
    int ConfirmExit() override;
    void TemplateInstalled() override { LoadTemplate(); }
    void CutDefinitionInstalled() override { LoadCropDefinition(); }

    // ---- Scan run and page intake ----
    void OnScan();
    // 0 when the scanner ran, -1 when the acquisition did not start.
    int Acquire();
    int BeforeAcquire() override;
    void OnImageReceived(int tag, HGLOBAL bitmap, const TW_IMAGEINFO& info) override;
    void OnSelectScanner();

    // ---- Acceptance and the checks of typed values ----
    // A roll-call card in single-sheet mode, else a sheet. Throws the refusal text (std::string).
    int AcceptPage(OMR& record, int quiet) override;
    std::string ValidateExaminee(const std::string& examineeNo, const std::string& seat) const override;
    std::string ValidatePageNo(const std::string& pageText) const override;
    std::string ValidateRoomNo(const std::string& roomText) const override;

    // ---- Sheet acceptance ----
    // Throws the refusal text (std::string).
    int AcceptSheet(OMR& record, int quiet) override;
    std::string GetRoomNoText() const override;

    // ---- Examinee list commands ----
    void OnRecognizeAsSelected();
    void OnExamineeListClick(int row);

    // ---- Saving and stashing ----
    void OnSave();
    int CheckUnscannedRows();
    int SaveResults(std::string& errorText);
    void OnSaveScannedExaminees();
    int IsRoomComplete();
    void OnStash();
    int SaveAndContinue(std::string& errorText);

    // ---- Roll-call cards and room choice ----
    void OnRollCallOrChooseRoom();
    int ProcessRollCallCard(OMR& card, int quiet);

    // ---- Batch recognition hooks and stashed rooms ----
    void OnBatchRecognize();
    int LoadRoomForWalk(int room, std::string& errorText) override;
    int StashRoomForWalk(std::string& errorText) override;
    void ClearRoom() override;
    void ResetAfterSave();
    void OnImportStash();

    // ---- Big-room lists and room checking ----
    void OnBigRoomRemove();
    void OnBigRoomListAll();
    void OnBigRoomListUnscanned();
    void OnBigRoomListAbsent();
    void OnBigRoomListScanned();
    void ListBigRoom(const std::string& mode);
    void OnFetchNextUnchecked();
    void OnSaveAsChecked();

    // ---- Re-cropping and image upload ----
    void OnRecropSelected();
    void OnRecropAll();
    void OnMarkUploadSelected();
    void OnMarkUploadAll();

    // ---- What the batch walk uses (COmrWalkOwner) ----
    std::string GetRoomOrSiteText() override { return GetRoomNoText(); }
    int GetSelectedSiteNo() override { return CReviewOwner::kNoSite; }
    int PageFromFileName(const std::string&) override { return 0; }

    // ---- What the review dialogs use (CReviewOwner) ----
    bool IsRoomScreen() const override { return true; }
    int GetSelectedSiteNo() const override { return CReviewOwner::kNoSite; }

    // ---- For tests and the frame ----
    const std::map<std::string, KS>& Examinees() const { return m_examinees; }

protected:
    void OnInitialUpdate() override;
    void OnDestroyView() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;
    bool PreTranslateKey(int vk, bool down) override;
    bool CanCloseFrame() override { return ConfirmExit() != 0; }

    // ---- The room's answers to the hooks of the page road ----
    std::string FolderOfPage(PageFolder kind, const std::string& imageName) const override;
    std::string KeptCopyFolder(KeptCopy kind, const OMR& record, const std::string& storageNo) const override;
    std::string KeptCopyName(KeptCopy kind, bool old, const std::string& storageNo,
                             const std::string& page) const override;
    std::string CutKey(const std::string& roomText) const override;
    std::string RoomColumnOf(const KS& ks) const override;

    // ---- The room's one folder set of the image lists ----
    std::vector<int> ListedSets() const override { return {0}; }
    std::string SetFolder(PageFolder kind, int set) override;
    std::string SetRoot(int set) const override;
    bool PlaceChosenOrTell() override;
    const char* PlaceWord() const override { return "试室"; }
    // Pages filed before a room was loaded lie in room 0's error folder.
    std::string UnplacedErrorFolder() const override;
    bool ListsUnplacedPages() const override;
    bool PlaceUnplacedPage(const std::string& name, int& set, std::string& placedName) override;
    void RunRecognitionDialog(int allRows) override;
    bool ExtractionTarget(int& set, int& first, int& second) override;
    void RowsCleared() override;
    void ForgetRoomExaminees() override { m_examinees.clear(); }

private:
    void LayOut();
    void LoadSubjects();
    void SetUpLists();
    void OnMatchModeChanged();
    void OnFixedPageChecked();
    void OnExamineeNoChecked();
    void OnViewedPageChanged();

    // The room's own state.
    // The room whose save went in but whose "/sbatchfinish" was refused: that finish is owed.
    std::string m_savedUnfinishedRoom;
    std::map<std::string, KS> m_examinees;

    // Each work area keeps its own private helpers and state below its line.
    // -- scan run, page processing, failed pages, acceptance, rows --
    void LoadRoomFromSheet(OMR& record);
    void SetRoomText(const std::string& room);
    void AddDemoRow(OMR& record);
    void AddFetchedRow(OMR& record, bool rescan);
    int FindSheetRow(OMR& record);

    // -- overwrites, image lists, list commands --
    // FolderOfPage of a loaded room; empty without one (room number 0).
    std::string LoadedFolder(PageFolder kind);

    // -- saving, stashing, room choice, batch hooks --
    std::vector<KS> GatherStashRows(bool withStorage) const;
    // The room save by road, server or database.
    int SaveRoomRows(std::string& error, const std::vector<KS>& rows, int present, bool rescan);
    int StashRoomRows(std::string& error, const std::vector<KS>& rows);
    int FinishBatchRoom(std::string& error, int saved);
    // "/sbatchfinish" after a save (1) or stash (0) went in: clears the room on 1; otherwise the
    // room stays, a save's finish is owed to the next save-and-continue, and the text says so.
    int FinishAfterStore(std::string& errorText, int saved);
    // Fetches the room's examinees for the room number text into the list as unscanned rows.
    int LoadRoomExaminees(const std::string& subjectKey, std::string& error);
    void ResetRoomCounters();
    // Scan kind 5 and an empty list refuse a stash: -1 or -2 with the text, else 0.
    int StashRefused(std::string& errorText) const;
    // Reads the controls back; false after "数据非法" or "科目号不能为空!".
    bool ReadControlsWithSubject();

    // -- big rooms, upload --
    // Cuts the blocks of one examinee again from the stored page images; false with the text.
    bool RecropExaminee(const std::string& storageNo, std::string& error);
    void SendUploadMarks(const std::vector<std::string>& storageNos, const std::string& done);
};
