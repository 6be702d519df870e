// What the scanning screens that file sheets by examinee share: the examinee, error and
// unrecognised lists, the image control, the state of a scan run, the road of one shown page
// through recognition and acceptance, failed pages and their error images, the examinee rows,
// the images kept of an accepted page and of an overwrite. A screen derives from it and answers
// the hooks with its own folders and checks: the exam-room screen with its room.
//
// The definition is spread over several files by area, as the screens' own:
//   ExamScreenBase.cpp           the form pieces: lists, image control, layout, keys, messages
//   ExamScreenBasePages.cpp      page processing and recognition
//   ExamScreenBaseErrors.cpp     failed pages and error images
//   ExamScreenBaseRows.cpp       the examinee rows and the images kept of an accepted page
//   ExamScreenBaseOverwrite.cpp  a page that the examinee already has
//   ExamScreenBaseSave.cpp       the rows as a save sends them, the re-save of one examinee
//   ExamScreenBaseImages.cpp     the unrecognised and error lists, backup and extraction
//   ExamScreenBaseListCmds.cpp   the examinee list's commands, room checking, uploads and exports
//   ExamScreenBaseAnswerKey.cpp  the answer-key scan and the controls a scan switches off
#pragma once

#include "app/CExitQuestion.h"
#include "app/CInstalledFiles.h"
#include "app/CMyImageViewCtrl.h"
#include "app/CSortListCtrl.h"
#include "app/CTwain.h"
#include "app/FormGrowLayout.h"
#include "common/CClips.h"
#include "common/CScanLog.h"
#include "common/CUser.h"
#include "common/ImageFolderRules.h"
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

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CGxImage;
class CMainFrame;
class TImageArea;
class TMbTemplate;

class ExamScreenBase : public ui::UiDialog,
                       public CTwain,
                       public CExitQuestion,
                       public CInstalledFiles,
                       public COmrWalkOwner,
                       public CReviewOwner {
public:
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

    // The folders a page image lies in while it is worked on.
    enum class PageFolder { Scan, Error, Backup };
    // The copies kept of an accepted page: the two pages of a confirmed overwrite, and an abnormal
    // sheet.
    enum class KeptCopy { Over, Log };

    // frame may be null (no scanner hand-over to the frame then).
    ExamScreenBase(int idd, const CUser& user, CMainFrame* frame);
    ~ExamScreenBase() override;

    void SetStatusText(const std::string& text);
    void ReleaseKeptImage();
    static bool IsAbnormalNote(const std::string& note);
    // The page page processing expects next, from the front page result.
    int ExpectedNextPage() const;

    // ---- Page processing ----
    // A run stops before its next page once a page's images could not be written.
    int ShouldTransfer(const TW_IMAGEINFO& info) override;
    int ProcessPage(int preprocess, int roomPageNo, int runPageNo, int mode,
                    const std::string& fileName) override;
    OMR RecognizePage(const std::string& pageHint, bool recognitionFlag = false);
    OMR RecognizeShownPage();
    std::string ReadBarcode(TImageArea* image);
    void RemoveBorders();
    int PageHasFields(const std::string& pageText) const;
    // The screen's acceptance of a recognised page. Throws the refusal text (std::string).
    virtual int AcceptPage(OMR& record, int quiet) = 0;
    // Acceptance of a sheet page. Throws the refusal text (std::string).
    virtual int AcceptSheet(OMR& record, int quiet) = 0;

    // ---- The answer-key scan (button 1277) ----
    // One page in answer-key mode, the scan controls off meanwhile.
    void OnScanAnswerKey();
    // The key page: saved as "kgda" in the test folder, recognised and shown in dialog 172.
    void SaveAnswerKeyImage(HGLOBAL bitmap);
    // Enables or disables, together, the controls that must not be used while a scan runs (the
    // screen adds its own).
    virtual void EnableScanControls(bool on);

    // ---- Failed pages ----
    int SaveErrorImage(const std::string& message, int runStartTime, int ssxh, int scanxh);
    int HandleFailedPage(const std::string& message, const std::string& fileName);
    void OnProcessSelectedErrors();
    void OnProcessAllErrors();

    // ---- Image lists, backup and extraction (ExamScreenBaseImages.cpp) ----
    // Each row of the unrecognised and error lists keeps, as its item data, the folder set it was
    // listed from (the room's only one, or a site's scan batch); a command on a row uses that set.
    virtual void RefreshErrorList();
    void RefreshUnrecognisedList();
    void OnDeleteSelectedErrors();
    void OnDeleteAllErrors();
    void OnRecognizeSelected();
    void OnRecognizeAll();
    void OnBackupImages();
    void OnClearBackup();
    void OnRestoreFromBackup() { RestoreFromBackup(1); }
    void RestoreFromBackup(int ask) override;
    void OnExtractExamineeImages();
    void OnDeleteSelectedImages();
    void OnDeleteAllImages();
    bool MoveToBackup(const std::string& imagePath) override;
    void OnClearScanData();
    void OnErrorListDblClk();
    void OnUnrecognisedListDblClk();

    // ---- Examinee list commands (ExamScreenBaseListCmds.cpp) ----
    void OnSetAbsent();
    void OnSetNotAbsent();
    void OnInitSelected();
    void OnInitAll();
    void OnBlankPaper();
    void OnExamineeListKeyDown(int vk);
    void OnExamineeListDblClk(int row);
    // Room checking: the next room the server hands out, and the loaded one saved as checked.
    void FetchNextUncheckedRoom();
    void SaveAsChecked();
    void OnDirectUpload();
    void OnExportAll();
    void OnExportScanned();
    void OnExportStatistics();
    void OnExtractOverImages();
    void OnExtractLogImages();
    // F9: a stashed room the server hands out, loaded into the examinee list.
    void OnRandomStashedRoom();

    // ---- Examinee rows and the images of an accepted page ----
    std::string FindExamineeInList(const std::string& number, const std::string& seat) const;
    std::string GetRecognitionString(const std::string& storageNumber) const;
    void SetRecognitionString(const std::string& storageNumber, const std::string& text);
    int SaveCutRegions(const std::string& key, const std::string& storageNumber, const std::string& page,
                       int dx, int dy, std::string& message);
    int SaveSheetImages(const std::string& key, const std::string& storageNumber, const std::string& page,
                        int keepWholePage, int keepRollCallCard, int dx, int dy, std::string& message);
    void ShowExamineePage(int row);
    std::string BlankPageImagePath() const;
    void AdvanceModeValue();
    // Appends a row of the record: the scanned-examinee form (every page present, the stored
    // answers) or the unscanned form, in its colours; the new row's index.
    int AddExamineeRow(const KS& ks, bool scanned);
    // Gives a row the colours of its state and absent mark.
    void ColourRow(int row);
    // Writes an accepted page into row r (progress, answers, recognition string, state, abnormal
    // sheet log); the overwrite branch calls it once an overwrite is confirmed. Returns 1.
    int RecordAcceptedPage(OMR& record, int row);

    // ---- Saving: the rows as a save sends them ----
    // The texts of row r, columns 0 to 12.
    std::vector<std::string> RowTexts(int row) const;
    std::vector<std::vector<std::string>> AllRowTexts() const;
    // The rows a save sends; present counts the rows whose absent mark is "0".
    std::vector<KS> GatherSaveRows(bool absentRule, int& present) const;
    // F5: the objective answers of the first selected examinee sent again on their own, for the
    // rescan accounts; the screen keeps its rows, log entries and recognition strings either way.
    void OnSaveSelectedAnswers();

    // ---- Overwrites: row r already has the record's page (throws like AcceptSheet) ----
    int AcceptOverwrite(OMR& record, int row, int quiet);

    // The room (or site) as shown: for the walk and the review dialogs alike.
    std::string GetRoomNoText() const override = 0;
    std::string GetRoomNoText() override { return std::as_const(*this).GetRoomNoText(); }

    // ---- What the batch walk uses (COmrWalkOwner) ----
    CSortListCtrl& GetUnrecognisedList() override { return m_unrecognisedList; }
    int GetExamNo() override { return m_user.km.testh; }
    std::string GetSubject() override { return m_user.km.kmh; }
    CGxImageView& GetImageView() override { return m_image; }
    int IsTwoSided() override { return m_twoSided; }
    int GetPageCount() override { return m_nPages; }
    std::string GetFrontPageNo() override { return m_frontPage.page; }
    void SetRunStartTime(int dayMillis) override { m_runStart = dayMillis; }
    void SetPageLogCounter(int count) override { m_pageLogCounter = count; }

    // ---- What the review dialogs use (CReviewOwner) ----
    int GetGridRowCount() const override;
    std::string GetGridText(int row, int column) const override;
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
    bool HasTemplate() const { return m_template != nullptr; }
    const std::map<std::string, std::string>& RecognitionStrings() const { return m_recognition; }
    int SingleSheetMode() const { return m_singleSheet; }
    int RoomPageCounter() const { return m_roomCounter; }
    int RunPageCounter() const { return m_runCounter; }

protected:
    // ---- Hooks: where the screen files its pages ----
    // The folder of kind that holds the image or page named imageName (empty: the screen's own,
    // for a list or a page not yet named): the exam-room screen answers with its room's folder
    // whatever the name. Throws (std::exception) when the folder cannot be named.
    virtual std::string FolderOfPage(PageFolder kind, const std::string& imageName) const = 0;
    // The folder of kind's copies of record's page, for the examinee filed under storageNo, and the
    // name of a copy (old: the stored page that an overwrite replaced). Throw like FolderOfPage.
    virtual std::string KeptCopyFolder(KeptCopy kind, const OMR& record,
                                       const std::string& storageNo) const = 0;
    virtual std::string KeptCopyName(KeptCopy kind, bool old, const std::string& storageNo,
                                     const std::string& page) const = 0;
    // The key that the cut step files a roll-call card under, for the room text of the page.
    virtual std::string CutKey(const std::string& roomText) const = 0;
    // The room text column 10 of a new row shows.
    virtual std::string RoomColumnOf(const KS& ks) const = 0;
    // The run page number a live page's backup copy is named with, once it was accepted (the
    // number it was processed with on the room screen).
    virtual int FiledRunPageNo(int runPageNo) const { return runPageNo; }
    // The texts of the screen's columns after column 12 for a new row (none on the room screen).
    virtual std::vector<std::string> ExtraColumnsOf(const KS&, bool /*scanned*/) const { return {}; }

    // ---- Hooks: the folder sets of the image lists ----
    // The sets the lists show, in order: the room's one (0), or the scan batches of a site.
    virtual std::vector<int> ListedSets() const = 0;
    // The folder of kind of a set; empty after the reason was shown, or when the room's set has no
    // such folder while no room is loaded.
    virtual std::string SetFolder(PageFolder kind, int set) = 0;
    // The set an image of the lists lies in: the set of its row, else what its name tells.
    virtual int SetOfImage(const std::string& /*name*/) const { return 0; }

    // ---- Hooks: pages filed before the room (or site) of their run was known ----
    // The set of the error list's rows of those pages: the error folder of room 0, or of the
    // site-less batch 0. It has no other folder.
    static constexpr int kUnplacedSet = -9999;
    // Their error folder. Throws (std::exception) when it cannot be named.
    virtual std::string UnplacedErrorFolder() const = 0;
    // Whether the error list shows them besides the place's own: once a room (or site) is chosen
    // that they can be filed into, and the list shows the whole place.
    virtual bool ListsUnplacedPages() const = 0;
    // The set and name under which such a page is filed once it is accepted by hand: the loaded
    // room, or the site's current batch with the batch's numbers in the name. false after telling
    // the operator why there is none.
    virtual bool PlaceUnplacedPage(const std::string& name, int& set, std::string& placedName) = 0;
    // The folder that holds a set's "over" and "log" copies. Throws (std::exception).
    virtual std::string SetRoot(int set) const = 0;
    // Reads the controls; false after telling the operator that no room (or site) is chosen.
    virtual bool PlaceChosenOrTell() = 0;
    // "试室" or "考场", as the questions of the backup commands name the place.
    virtual const char* PlaceWord() const = 0;
    // The batch recognition dialog over the unrecognised list (all rows, or the selected ones).
    virtual void RunRecognitionDialog(int allRows) = 0;
    // After images of the lists were removed or recognised (chosenOnly: only the chosen set's).
    virtual void ListedImagesChanged(bool /*chosenOnly*/) {}
    // The set an examinee's pages are extracted into and the numbers of the names given to the
    // copies (first + page, second + page); false after telling the operator why there is none.
    virtual bool ExtractionTarget(int& set, int& first, int& second) = 0;
    // After pages were extracted into the set's "scan" folder.
    virtual void ImagesExtracted(int /*set*/) {}
    // After the examinee list was emptied by clearing the scan data.
    virtual void RowsCleared() {}
    // Room checking: the refusal without the check right (F11), and what the screen forgets of
    // the room it unloads.
    virtual const char* CheckRightRefusal() const { return "您好没有权限执行本功能"; }
    virtual void ForgetRoomExaminees() {}

    // Where the page road of a screen differs, the screen sets these.
    struct PageRoad {
        // The image control saves its alternate image instead of the shown one.
        bool (*saveAlternate)() = [] { return false; };
        // A back page after an AB card's B front is recognised as page "4".
        bool abBackHint = true;
        // A fix-up dialog left without a result forgets the front page's number and examinee.
        bool abandonedFixUpClearsFront = true;
    };
    PageRoad m_road;

    // FolderOfPage, or empty after the reason was shown.
    std::string PageFolderOrTell(PageFolder kind, const std::string& imageName);

    // Loads the subject's template (a failure is shown) and the names of its page groups.
    void LoadScreenTemplate();

public:
    // Reads the subject's crop definition file; a damaged file leaves no definitions.
    void LoadCropDefinition();

protected:
    // The crop definitions are about to be used: a screen that empties them reads them again.
    virtual void NeedCropDefinitions() {}

    // ---- What a scan run of the screens shares (ExamScreenBaseRun.cpp) ----
    // The entries of the match-mode combo 1355, before the first exchange.
    void FillMatchModes();
    // The page combo 1483: one entry per page of the paper, the first chosen.
    void FillPageCombo();
    // The acquisition of a run: 0 when the scanner ran, -1 when it did not start.
    int AcquirePages();
    // The scanner set-up from the settings, two-sided as the run is.
    int ApplyRunScanSetup();
    // The blank back of the last page of a paper with an odd number of pages, counted already.
    bool IsDroppedBlankBack() const;
    // The run's state reset before the acquisition (after reading the controls); the steady clock
    // at the start, for the speed.
    std::int64_t StartRunState();
    // Row r already has the record's page and the operator wants to be asked first; refuses a page
    // the paper does not have.
    bool PageToOverwrite(const OMR& record, int row) const;
    // Puts a delivered page into the image control and shows it.
    void ShowDeliveredPage(HGLOBAL bitmap);
    // In answer-key mode the delivered page is the key (SaveAnswerKeyImage) and the mode ends:
    // true then, and the page is no sheet of the run.
    bool TakeAnswerKeyPage(HGLOBAL bitmap);
    // The checks every sheet passes first: a seat or number, a page, a number that can name a
    // folder, the operator's subject. Throws the refusal text (std::string).
    void CheckSheetBasics(const OMR& record) const;

    // ---- Form pieces ----
    // The image control over placeholder 1320.
    void SetUpImageControl();
    // The layout of the form between controls top and bottom (FormGrowLayout::ForDialog), the
    // image control kept over its placeholder.
    void LayOutForm(int top, int bottom, std::initializer_list<FormGrowLayout::Share> shares);
    // The caption of the page combo 1483 (a static without an id) moves right with the combo.
    void MovePageComboCaption(double right);
    // The full-row selection of the three lists, once they are subclassed.
    void SelectWholeRowsOfLists();
    // The hot keys (HotKeyRoute): handle takes a key press; any other key goes to the form.
    bool RouteKey(int vk, bool down, const std::function<bool(int vk)>& handle);
    int Ask(const std::string& text);
    void Message(const std::string& text);
    // Puts a file into the image control and shows it; false when it could not be loaded.
    bool ShowImageFile(const std::string& path);
    // The first selected row of the examinee list; -1 after "请选择考生!" when there is none.
    int SelectedExamineeRow();
    // The sheet identified as row: takes the row's storage number (refused when it cannot name a
    // file) and makes the row the only one selected and visible. Returns row.
    int TakeIdentifiedRow(OMR& record, int row);
    int RowWithText(int column, const std::string& text) const;
    // A scan log entry of the operator's exam and subject.
    CScanLog NewScanLog(const std::string& room, const std::string& ksh, const std::string& kind,
                        const std::string& page) const;
    void LogAbnormalSheet(const OMR& record);
    // Writes the shown page at a path; a failure is shown.
    ImageFolderRules::SaveImage SaveShownImage();
    // A scanned page of TYPE ".tif" is recognised as a written and re-read TIFF gives it: the
    // page itself for a plain TIFF, else through a file of the run alone.
    void RoundTripTif(HGLOBAL bitmap);
    // The shown page kept for the examinee (m_keptImage).
    void KeepShownImage();

    // ---- Helpers of the lists and commands ----
    // The folder of kind that list row was listed from; empty after the reason was shown.
    std::string RowFolder(PageFolder kind, const CSortListCtrl& list, int row);
    // SetFolder, with the unplaced pages' error folder for kUnplacedSet.
    std::string FolderOfSet(PageFolder kind, int set);
    // The pages that wait in the unplaced error folder while the list shows them besides the
    // place's own (0 otherwise).
    int UnplacedPagesWaiting() const;
    // The pages of the run started at runStart that went to the unplaced error folder, and the
    // folder (empty when it cannot be named).
    int UnplacedPagesOfRun(int runStart, std::string& folder) const;
    // Removes the listed images of the selected (or all) rows, an error image with its side
    // file, each from the folder its row was listed from, after the question; false when nothing
    // was asked or a removal failed (shown; the rest is left).
    bool DeleteListedImages(CSortListCtrl& list, int nameColumn, PageFolder kind, bool all,
                            const std::string& question);
    // The two delete commands of the unrecognised list, after the room (or site) check.
    void DeleteUnrecognisedImages(bool all);
    // Removes a file of the lists' folders; false after showing why when it could not be removed.
    bool RemoveListedFile(const std::string& path);
    // Rights and modes of a recognition of listed images, the defer-errors check remembered;
    // false after telling the operator about the missing right.
    bool BeginListRecognition(int& deferErrors);
    // The colours of a row's state, white for a row put back to unscanned.
    void ColourResetRow(int row);
    // Back to unscanned: answers, messages and pages cleared; numbers, name, card and room kept.
    void InitialiseRow(int row);
    // Empties the examinee list (RowsCleared) and refreshes both image lists.
    void ClearExamineeRows();
    // The refresh of the image lists and counters after a room was loaded for listing or checking.
    void ResetLoadedRoom();
    // Rows of the fetched records, scanned or not; a listing also gives every examinee not scanned
    // yet an empty recognition string.
    void LoadListedRows(const std::vector<KS>& examinees, bool listing);
    enum class ExportKind { All, Scanned, Statistics };
    void ExportList(ExportKind kind);
    // Appends one row of a stashed record and gives it the colours of its state.
    void AddStashedRow(const KS& record, const std::string& roomColumn);
    // Fetches the stash of the room text into the list (column 10: each record's own room, or the
    // screen's room column); a failure is shown.
    void LoadStashedRoom(bool roomFromRecords);
    // Copies the images of each listed set's kept-copy sub-folder (with its own sub-folders) into
    // its "scan" folder, and tells the total.
    void ExtractKeptImages(const std::string& folder, const std::string& done);

    // Members in the order of the screen's state.
    std::string m_roomText; // edit 1049: the room loaded (hidden on the site screen)
    // Down on the last examinee row shows the first row's page instead of a message.
    bool m_downWrapsToFirst = false;
    CSortListCtrl m_unrecognisedList;
    CSortListCtrl m_errorList;
    CSortListCtrl m_examineeList;
    int m_nPages = 0;
    std::string m_subjectText;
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
    // The walk's per-page scan-log counter, apart from the page counters.
    int m_pageLogCounter = 0;
    int m_runStart = 0; // day clock, for the file names
    OMR m_frontPage;
    int m_singleSheet = 0;
    int m_runFinished = 0;
    int m_twoSided = 0;
    std::unique_ptr<TMbTemplate> m_template;
    CMyImageViewCtrl m_image;
    TBar m_bar;
    bool m_swallowKey = false;
    int m_turnedPage = 0;
    bool m_stopRun = false; // a page's images were not written: no further page is taken
    CMainFrame* m_frame;
    FormGrowLayout* m_layout = nullptr; // owned by the form

private:
    void ProcessErrorImages(bool all);
    // Loads one error image and processes it by hand under the name it is filed with once
    // accepted; the page's result, -1 when it does not load. The walk moves an accepted image on.
    int ProcessErrorImage(const std::string& folder, const std::string& name, const std::string& filedName,
                          int number);
    // Moves an image into the "backup" folder of set under name, its side file removed once it
    // is there; false when the image stays where it was.
    bool MoveIntoBackup(const std::string& imagePath, int set, const std::string& name);
    // The numbers, source and file of the page being processed.
    struct PageRef {
        int roomPageNo;
        int runPageNo;
        int mode;
        std::string fileName;
    };
    // The rows, recognition strings and log entries as they were before a page was accepted,
    // put back when the page's images cannot be written.
    struct AcceptedState {
        std::vector<std::vector<std::string>> rows;
        std::map<std::string, std::string> recognition;
        std::size_t logs = 0;
    };
    AcceptedState SaveAcceptedState() const;
    void RestoreAcceptedState(const AcceptedState& before, const OMR& record);
    // Writes the accepted page's images; a page whose images are not all written is not done.
    int FilePage(const OMR& record, const PageRef& ref, const AcceptedState& before);
    // The page as its file error: its row put back, the page filed as failed (or left where it
    // was), the run stopped, and one message naming the page and reason.
    int FailUnfiledPage(const OMR& record, const PageRef& ref, const AcceptedState& before,
                        const std::string& reason, const std::string& backupPath);
    int Fail(const PageRef& ref, const std::string& shown, const std::string& filed);
    void MarkFirstPageFailed(const OMR& record);
    // The fix-up dialog: true when the operator completed the record, else result is the page's.
    bool FixUpPage(OMR& record, const std::string& message, const PageRef& ref, int& result);
    // Writes the error image and its side file; false when either could not be written.
    bool WriteErrorPair(const std::string& folder, const std::string& base, int ssxh, int scanxh,
                        const std::string& message);
    // The "覆盖" log entry of a confirmed overwrite, with the new page shown and the stored page
    // (when it was shown in the confirmation) copied into the "over" folder.
    void LogOverwrite(const OMR& record, const std::string& examineeNo, const std::string& seat,
                      const std::string& storedPath);
};
