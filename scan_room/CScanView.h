// Form 137, the exam-room screen: the operator scans the answer sheets of one exam room, sees each
// page recognised and matched to an examinee of the room, completes or re-processes failed pages,
// and saves, stashes or checks the room. Everything here runs on the UI thread; the batch
// recognition walk reaches the screen through UiApp::SendToUi.
//
// The class is large, so its definition is spread over several files by area:
//   CScanView.cpp            the form: controls, keys, menus, opening and closing
//   CScanViewTemplate.cpp    the subject's template and crop definitions
//   CScanViewRun.cpp         scan runs, scanner set-up and page intake
//   CScanViewPages.cpp       page processing and recognition
//   CScanViewErrors.cpp      failed pages, error images and the checks of typed values
//   CScanViewAccept.cpp      sheet acceptance and the images kept of a sheet
//   CScanViewRows.cpp        the examinee rows
//   CScanViewOverwrite.cpp   a page that the examinee already has
//   CScanViewImages.cpp      the unrecognised and error lists, backup and extraction
//   CScanViewListCmds.cpp    the examinee list's commands
//   CScanViewSave.cpp        saving and stashing the room
//   CScanViewRoomChoice.cpp  roll-call cards and room choice
//   CScanViewBatch.cpp       batch recognition hooks and stashed rooms
//   CScanViewBigRoom.cpp     big-room lists and room checking
//   CScanViewUpload.cpp      re-cropping and image upload
//   CScanViewExport.cpp      spreadsheet exports and log-folder extraction
#pragma once

#include "app/CExitQuestion.h"
#include "app/CInstalledFiles.h"
#include "app/CMyImageViewCtrl.h"
#include "app/CSortListCtrl.h"
#include "app/CTwain.h"
#include "common/CClips.h"
#include "common/CScanLog.h"
#include "common/CUser.h"
#include "common/KS.h"
#include "common/Km.h"
#include "common/OMR.h"
#include "common/PageGroupNames.h"
#include "image/TBar.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiSurfaceView.h"
#include "review/CReviewOwner.h"
#include "scan_room/COmrWalkOwner.h"

#include <QTreeWidget>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CGxImage;
class CMainFrame;
class FormGrowLayout;
class TImageArea;
class TMbTemplate;

class CScanView : public ui::UiDialog,
                  public CTwain,
                  public CExitQuestion,
                  public CInstalledFiles,
                  public COmrWalkOwner,
                  public CReviewOwner {
public:
    enum { IDD = 137 };

    // Columns of the examinee list 1034.
    enum Column {
        kColSeat = 0,
        kColExamineeNo = 1,
        kColName = 2,
        kColState = 3,    // "未扫描", "正在扫描" or "已完成"
        kColProgress = 4, // one character per page, "0" for a page not yet scanned
        kColAb = 5,
        kColAbsent = 6,
        kColAnswers = 7, // page-tagged objective answers
        kColAnswerCodes = 8,
        kColMessage = 9,
        kColRoom = 10,
        kColRecognition = 11,
        kColStorageNo = 12, // the number the examinee's images and results are filed under
    };
    // Match modes of combo 1355.
    enum MatchMode { kRecognise = 0, kGivenNumber = 1, kNumberUp = 2, kGivenSeat = 3, kSeatUp = 4 };
    // Page processing modes, also returned as failure results.
    static constexpr int kModeByHand = -9001;
    static constexpr int kModeLive = -9002;
    static constexpr int kModeWalk = -9004;

    // frame may be null (no scanner hand-over to the frame then).
    CScanView(const CUser& user, CMainFrame* frame);
    ~CScanView() override;

    // ---- The form ----
    void LoadTemplate();
    // Reads the subject's crop definition file; a damaged file leaves no definitions.
    void LoadCropDefinition();
    void EnableScanControls(bool on);
    void SetStatusText(const std::string& text);
    void ReleaseKeptImage();
    static bool IsAbnormalNote(const std::string& note);
    int ConfirmExit() override;
    void TemplateInstalled() override { LoadTemplate(); }
    void CutDefinitionInstalled() override { LoadCropDefinition(); }
    // The page page processing expects next, from the front page result.
    int ExpectedNextPage() const;

    // ---- Scan run and page intake ----
    void OnScan();
    // 0 when the scanner ran, -1 when the acquisition did not start.
    int Acquire();
    int BeforeAcquire() override;
    void OnImageReceived(int tag, HGLOBAL bitmap, const TW_IMAGEINFO& info) override;
    void OnScanAnswerKey();
    void SaveAnswerKeyImage(HGLOBAL bitmap);
    void OnSelectScanner();

    // ---- Page processing ----
    int ProcessPage(int preprocess, int roomPageNo, int runPageNo, int mode,
                    const std::string& fileName) override;
    OMR RecognizePage(const std::string& pageHint, bool recognitionFlag = false);
    OMR RecognizeShownPage();
    std::string ReadBarcode(TImageArea* image);
    void RemoveBorders();
    int PageHasFields(const std::string& pageText) const;
    // Throws the refusal text (std::string).
    int AcceptPage(OMR& record, int quiet);

    // ---- Failed pages ----
    int SaveErrorImage(const std::string& message, int runStartTime, int ssxh, int scanxh);
    int HandleFailedPage(const std::string& message, const std::string& fileName);
    std::string ValidateExaminee(const std::string& examineeNo, const std::string& seat) const override;
    std::string ValidatePageNo(const std::string& pageText) const override;
    std::string ValidateRoomNo(const std::string& roomText) const override;
    void OnProcessSelectedErrors();
    void OnProcessAllErrors();

    // ---- Sheet acceptance ----
    // Throws the refusal text (std::string).
    int AcceptSheet(OMR& record, int quiet);
    std::string FindExamineeInList(const std::string& number, const std::string& seat) const;
    void SetRecognitionString(const std::string& storageNumber, const std::string& text);
    int SaveCutRegions(const std::string& room, const std::string& storageNumber, const std::string& page,
                       int dx, int dy, std::string& message);
    int SaveSheetImages(const std::string& room, const std::string& storageNumber, const std::string& page,
                        int keepWholePage, int keepRollCallCard, int dx, int dy, std::string& message);

    // ---- Examinee rows ----
    std::string GetRoomNoText() const override;
    void ShowExamineePage(int row);
    std::string BlankPageImagePath() const;
    void AdvanceModeValue();
    // Appends a row of the record: the scanned-examinee form (every page present, the stored
    // answers) or the unscanned form, in its colours; the new row's index.
    int AddExamineeRow(const KS& ks, bool scanned);
    // Gives a row the colours of its state and absent mark.
    void ColourRow(int row);

    // ---- Overwrites: row r already has the record's page (throws like AcceptSheet) ----
    int AcceptOverwrite(OMR& record, int row, int quiet);

    // ---- Image lists, backup and extraction ----
    void RefreshErrorList();
    void RefreshUnrecognisedList();
    void OnDeleteSelectedErrors();
    void OnDeleteAllErrors();
    void OnRecognizeSelected();
    void OnRecognizeAll();
    void OnBackupImages();
    void OnClearBackup();
    void OnRestoreFromBackup();
    void RestoreFromBackup(int ask) override;
    void OnExtractExamineeImages();
    void OnDeleteSelectedImages();
    void OnDeleteAllImages();
    bool MoveToBackup(const std::string& imagePath) override;
    void OnClearScanData();

    // ---- Examinee list commands ----
    void OnSetAbsent();
    void OnSetNotAbsent();
    void OnInitSelected();
    void OnInitAll();
    void OnBlankPaper();
    void OnRecognizeAsSelected();
    void OnExamineeListClick(int row);
    void OnExamineeListKeyDown(int vk);
    void OnExamineeListDblClk(int row);
    void OnErrorListDblClk();
    void OnUnrecognisedListDblClk();

    // ---- Saving and stashing ----
    void OnSave();
    int CheckUnscannedRows();
    int SaveResults(std::string& errorText);
    void OnSaveSelectedAnswers();
    void OnSaveScannedExaminees();
    int IsRoomComplete();
    std::string GetRecognitionString(const std::string& examineeNo) const;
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
    void OnRandomStashedRoom();

    // ---- Big-room lists and room checking ----
    void OnBigRoomRemove();
    void OnBigRoomListAll();
    void OnBigRoomListUnscanned();
    void OnBigRoomListAbsent();
    void OnBigRoomListScanned();
    void ListBigRoom(const std::string& mode);
    void OnFetchNextUnchecked();
    void OnSaveAsChecked();
    void FetchNextUncheckedRoom();
    void SaveAsChecked();

    // ---- Re-cropping and image upload ----
    void OnRecropSelected();
    void OnRecropAll();
    void OnMarkUploadSelected();
    void OnMarkUploadAll();
    void OnDirectUpload();

    // ---- Exports and log-folder extraction ----
    void OnExportAll();
    void OnExportScanned();
    void OnExportStatistics();
    void OnExtractOverImages();
    void OnExtractLogImages();

    // ---- What the batch walk uses (COmrWalkOwner) ----
    CSortListCtrl& GetUnrecognisedList() override { return m_unrecognisedList; }
    std::string GetRoomOrSiteText() override { return GetRoomNoText(); }
    int GetExamNo() override { return m_user.km.testh; }
    std::string GetSubject() override { return m_user.km.kmh; }
    CGxImageView& GetImageView() override { return m_image; }
    int IsTwoSided() override { return m_twoSided; }
    int GetPageCount() override { return m_nPages; }
    std::string GetFrontPageNo() override { return m_frontPage.page; }
    void SetRunStartTime(int dayMillis) override { m_runStart = dayMillis; }
    void SetPageLogCounter(int count) override { m_pageLogCounter = count; }
    std::string GetRoomNoText() override { return std::as_const(*this).GetRoomNoText(); }
    int GetSelectedSiteNo() override { return CReviewOwner::kNoSite; }
    int PageFromFileName(const std::string&) override { return 0; }

    // ---- What the review dialogs use (CReviewOwner) ----
    bool IsRoomScreen() const override { return true; }
    int GetGridRowCount() const override;
    std::string GetGridText(int row, int column) const override;
    int GetSelectedSiteNo() const override { return CReviewOwner::kNoSite; }
    int GetTurnedPage() const override { return m_turnedPage; }
    void SetTurnedPage(int turned) override { m_turnedPage = turned; }
    const CUser& GetUser() const override { return m_user; }

    // ---- For tests and the frame ----
    CSortListCtrl& ExamineeList() { return m_examineeList; }
    CSortListCtrl& ErrorList() { return m_errorList; }
    CMyImageViewCtrl& ImageView() { return m_image; }
    const std::vector<CClips>& CropDefinitions() const { return m_clips; }
    const PageGroupNames& PageGroups() const { return m_pageGroups; }
    const std::vector<CScanLog>& ScanLogs() const { return m_scanLogs; }
    const std::map<std::string, KS>& Examinees() const { return m_examinees; }
    bool HasTemplate() const { return m_template != nullptr; }

    // Each work area adds what its tests need to reach below its line.
    // -- scan run, page processing, failed pages, acceptance, rows --
    // Writes an accepted page into row r (progress, answers, recognition string, state, abnormal
    // sheet log); the overwrite branch calls it once an overwrite is confirmed. Returns 1.
    int RecordAcceptedPage(OMR& record, int row);

    // -- overwrites, image lists, list commands --

    // -- saving, stashing, room choice, batch hooks --
    const std::map<std::string, std::string>& RecognitionStrings() const { return m_recognition; }
    int SingleSheetMode() const { return m_singleSheet; }
    int RoomPageCounter() const { return m_roomCounter; }
    int RunPageCounter() const { return m_runCounter; }

    // -- big rooms, checking, upload, exports --

protected:
    void OnInitialUpdate() override;
    void OnDestroyView() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;
    bool PreTranslateKey(int vk, bool down) override;
    bool CanCloseFrame() override { return ConfirmExit() != 0; }

private:
    void LayOut();
    void LoadSubjects();
    void SetUpLists();
    void OnMatchModeChanged();
    void OnFixedPageChecked();
    void OnExamineeNoChecked();
    void OnViewedPageChanged();
    int Ask(const std::string& text);
    void Message(const std::string& text);
    // The first selected row of the examinee list; -1 after "请选择考生!" when there is none.
    int SelectedExamineeRow();

    // Members in the order of the screen's state.
    CSortListCtrl m_unrecognisedList;
    CSortListCtrl m_errorList;
    CSortListCtrl m_examineeList;
    int m_nPages = 0;
    std::string m_subjectText;
    std::string m_roomText;
    int m_rollCallCheck = 0;
    int m_simulatedCheck = 0;
    int m_showTiming = 0;
    int m_overwritePrompt = 1;
    int m_deferErrors = 1;
    std::string m_status;
    int m_fixedPageCheck = 0;
    std::string m_fixedPage;
    int m_examineeNoCheck = 0;
    std::string m_modeValue;
    int m_viewedPage = 0;
    int m_matchMode = kRecognise;
    OMR m_firstPage;
    int m_identifiedBy = 0; // 0 by examinee number, 1 by seat
    std::string m_paperSize = "A4";
    CUser m_user;
    std::unique_ptr<CGxImage> m_keptImage;
    int m_answerKeyMode = 0;
    std::vector<Km> m_subjects;
    std::vector<std::string> m_abnormalTypes;
    std::vector<CClips> m_clips;
    std::vector<CScanLog> m_scanLogs;
    PageGroupNames m_pageGroups;
    std::map<std::string, std::string> m_recognition;
    int m_roomCounter = 1000;
    int m_runCounter = 1000;
    int m_runStart = 0; // day clock, for the file names
    // The walk's per-page scan-log counter, apart from the page counters.
    int m_pageLogCounter = 0;
    // The room whose save went in but whose "/sbatchfinish" was refused: that finish is owed.
    std::string m_savedUnfinishedRoom;
    OMR m_frontPage;
    int m_singleSheet = 0;
    int m_runFinished = 0;
    int m_twoSided = 0;
    std::unique_ptr<TMbTemplate> m_template;
    CMyImageViewCtrl m_image;
    std::map<std::string, KS> m_examinees;
    TBar m_bar;
    bool m_swallowKey = false;

    int m_turnedPage = 0;
    CMainFrame* m_frame;

    // Each work area keeps its own private helpers and state below its line.
    // -- scan run, page processing, failed pages, acceptance, rows --
    void ProcessErrorImages(bool all);
    // Loads one error image and processes it by hand; the page's result, -1 when it does not load.
    int ProcessErrorImage(const std::string& folder, const std::string& name, int number);
    // The numbers, source and file of the page being processed.
    struct PageRef {
        int roomPageNo;
        int runPageNo;
        int mode;
        std::string fileName;
    };
    int FilePage(const OMR& record, const PageRef& ref);
    int Fail(const PageRef& ref, const std::string& shown, const std::string& filed);
    void MarkFirstPageFailed(const OMR& record);
    // The fix-up dialog: true when the operator completed the record, else result is the page's.
    bool FixUpPage(OMR& record, const std::string& message, const PageRef& ref, int& result);
    void KeepShownImage();
    void RoundTripTif(HGLOBAL bitmap);
    // Writes the error image and its side file; false when either could not be written.
    bool WriteErrorPair(const std::string& folder, const std::string& base, int ssxh, int scanxh,
                        const std::string& message);
    std::string RoomFolder(std::string (*builder)(int, const std::string&, int));
    void LoadRoomFromSheet(OMR& record);
    void SetRoomText(const std::string& room);
    int RowWithText(int column, const std::string& text) const;
    void AddDemoRow(OMR& record);
    void AddFetchedRow(OMR& record, bool rescan);
    int FindSheetRow(OMR& record);
    // A scan log entry of the operator's exam and subject.
    CScanLog NewScanLog(const std::string& room, const std::string& ksh, const std::string& kind,
                        const std::string& page) const;
    void LogAbnormalSheet(const OMR& record);

    // -- overwrites, image lists, list commands --
    // Empties the examinee list and unloads the room (a big room, the demonstration and the data
    // centre keep their room number), then refreshes both image lists.
    void ClearExamineeRows();
    // RoomFolder of a loaded room; empty without one (room number 0).
    std::string LoadedRoomFolder(std::string (*builder)(int, const std::string&, int));
    // Removes a file of the room's folders; false after showing why when it could not be removed.
    bool RemoveRoomFile(const std::string& path);
    // The image of error-list row and then its side file; false when a removal failed (shown).
    bool RemoveErrorImage(const std::string& folder, int row);
    // Rights and modes of a recognition of listed images, the defer-errors check remembered;
    // false after telling the operator about the missing right.
    bool BeginListRecognition(int& deferErrors);
    void RunRecognitionDialog(int allRows);
    // Puts a file into the image control and shows it; false when it could not be loaded.
    bool ShowImageFile(const std::string& path);
    // Reads the controls; false after "试室不存在,请先选择试室" when no room is loaded.
    bool RoomChosenOrTell();
    // The colours of a row's state, white for a row put back to unscanned.
    void ColourResetRow(int row);
    // Back to unscanned: answers, messages and pages cleared; numbers, name, card and room kept.
    void InitialiseRow(int row);
    // The "覆盖" log entry of a confirmed overwrite, with the new page shown and the stored page
    // (when it was shown in the confirmation) copied into the room's "over" folder.
    void LogOverwrite(const OMR& record, const std::string& examineeNo, const std::string& seat,
                      const std::string& storedPath);

    // -- saving, stashing, room choice, batch hooks --
    // The texts of row r, columns 0 to 12.
    std::vector<std::string> RowTexts(int row) const;
    std::vector<std::vector<std::string>> AllRowTexts() const;
    // The rows a room save sends; present counts the rows whose absent mark is "0".
    std::vector<KS> GatherSaveRows(bool absentRule, int& present) const;
    std::vector<KS> GatherStashRows(bool withStorage) const;
    // The room save by road, server or database.
    int SaveRoomRows(std::string& error, const std::vector<KS>& rows, int present, bool rescan);
    int StashRoomRows(std::string& error, const std::vector<KS>& rows);
    int FinishBatchRoom(std::string& error, int saved);
    // "/sbatchfinish" after a save (1) or stash (0) went in: clears the room on 1; otherwise the
    // room stays, a save's finish is owed to the next save-and-continue, and the text says so.
    int FinishAfterStore(std::string& errorText, int saved);
    // Appends one row of a stashed record and gives it the colours of its state.
    void AddStashedRow(const KS& record, const std::string& roomColumn);
    // Fetches the room's stash into the list; false when the fetch failed (message shown).
    void LoadStashedRoom(bool roomFromRecords);
    // Fetches the room's examinees for the room number text into the list as unscanned rows.
    int LoadRoomExaminees(const std::string& subjectKey, std::string& error);
    void ResetRoomCounters();
    // Scan kind 5 and an empty list refuse a stash: -1 or -2 with the text, else 0.
    int StashRefused(std::string& errorText) const;
    // Reads the controls back; false after "数据非法" or "科目号不能为空!".
    bool ReadControlsWithSubject();

    // -- big rooms, checking, upload, exports --
    // The refresh of the image lists and counters after a room was loaded for listing or checking.
    void ResetLoadedRoom();
    // Rows of the fetched records, scanned or not; a big-room list also gives every examinee not
    // scanned yet an empty recognition string.
    void LoadListedRows(const std::vector<KS>& examinees, bool bigRoom);
    // Cuts the blocks of one examinee again from the stored page images; false with the text.
    bool RecropExaminee(const std::string& storageNo, std::string& error);
    void SendUploadMarks(const std::vector<std::string>& storageNos, const std::string& done);
    enum class ExportKind { All, Scanned, Statistics };
    void ExportList(ExportKind kind);
    // Copies the images of the room folder's sub-folder (with its own sub-folders) into "scan".
    void ExtractKeptImages(const std::string& folder, const std::string& done);

    FormGrowLayout* m_layout = nullptr; // owned by the form
};
