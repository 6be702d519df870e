// Form 188, the exam-site screen: the operator picks an exam site, scans the sheets of any of its
// rooms, and every scan run becomes a numbered scan batch of the site with its own scan, error and
// backup folders. Pages are recognised and accepted into the site's examinee list as on the
// exam-room screen, whose page road (ExamScreenBase) this class answers with the site and the
// batch of each page. Everything here runs on the UI thread.
//
// The definition is spread over several files by area:
//   CScanKcView.cpp           the form: controls, keys, menus, opening and closing
//   CScanKcViewBatches.cpp    the site choice, the site statistics and the batch list
//   CScanKcViewRun.cpp        scan runs and page intake, one batch per run
//   CScanKcViewPages.cpp      the site's folders and names, failed pages and the error list
//   CScanKcViewAccept.cpp     sheet acceptance across the site
//   CScanKcViewSave.cpp       saving the site and queueing its upload tasks
//   CScanKcViewUpload.cpp     the upload thread's start and stop, its status and the exit question
//   CScanKcViewImages.cpp     the image lists over the batch set, each row with its own batch
//   CScanKcViewLists.cpp      the examinee list's own commands, site listings and downloads
#pragma once

#include "common/CPc.h"
#include "common/Kc.h"
#include "platform/ui/UiOwner.h"
#include "scan_room/ExamScreenBase.h"

#include <memory>
#include <string>
#include <vector>

class CKcUploadThread;

class CScanKcView : public ExamScreenBase {
public:
    enum { IDD = 188 };
    // Column 13 of the examinee list: "1" for an examinee the server reported as scanned.
    static constexpr int kColRescan = 13;

    // frame may be null (no scanner hand-over to the frame then).
    CScanKcView(const CUser& user, CMainFrame* frame);
    ~CScanKcView() override;

    // ---- The form ----
    void LoadTemplate();
    // Empties the crop definitions (they are read again when needed).
    void ResetClipDefinitions() { m_clips.clear(); }
    // The controls of the room screen and the site's 1375, 1355 and 1370.
    void EnableScanControls(bool on) override;
    int ConfirmExit() override;
    void TemplateInstalled() override { LoadTemplate(); }
    void CutDefinitionInstalled() override { ResetClipDefinitions(); }

    // ---- Sites, statistics and batches ----
    void LoadSiteData();
    // The site of the combo, CReviewOwner::kNoSite when none is chosen.
    int SelectedSite() const;
    void OnSiteChanged();
    void SelectFirstSite();
    void RefreshSiteStatistics();
    void ReloadBatches();
    // Appends a batch row below the others; its index.
    int AddBatchRow(const CPc& batch);
    // The row of a batch, the selected row first; a row found by search is selected and shown.
    // -1 when there is none.
    int FindBatchRow(int batch);
    // The totals row "合计", at the top of the list, with the sums of the other rows; made there
    // when it is missing and a site is chosen.
    void UpdateTotalsRow();
    // The batch of row r with its images and error images counted again into columns 1 and 2 (the
    // other texts from the row); batch number -1 for the totals row.
    CPc RecountBatchRow(int site, int row);
    // Recounts row r and saves its batch, keeping the stored upload mark; false when it could not
    // be written (shown). The totals row stores nothing.
    bool SaveBatchRow(int row);
    void SaveAllBatches();
    int GetSelectedBatchNo() const { return m_selectedBatch; }
    // The batches the image lists and their commands work on: the chosen one, else every batch of
    // the list in list order.
    std::vector<int> GetBatchesToShow() const;
    // The batch the site's pages go to when no run names one: the chosen batch, else the last one
    // of the list; -1 when the list has none.
    int CurrentBatch() const;
    void OnBatchListClick(int row);
    void OnDeleteSelectedBatch();
    void OnDeleteAllBatches();

    // ---- Scan run and page intake ----
    void OnScan();
    int Acquire();
    int BeforeAcquire() override;
    void OnImageReceived(int tag, HGLOBAL bitmap, const TW_IMAGEINFO& info) override;
    void OnSelectScanner();
    // Sets the batch of the page before the shared road runs.
    int ProcessPage(int preprocess, int roomPageNo, int runPageNo, int mode,
                    const std::string& fileName) override;

    // ---- Acceptance ----
    int AcceptPage(OMR& record, int quiet) override;
    int AcceptSheet(OMR& record, int quiet) override;
    std::string ValidateExaminee(const std::string& examineeNo, const std::string& seat) const override;
    std::string ValidatePageNo(const std::string& pageText) const override;
    std::string ValidateRoomNo(const std::string&) const override { return {}; }
    std::string GetRoomNoText() const override;

    // ---- Lists of the batches ----
    void OnProcessErrors(bool all);
    // The batch an image of the lists lies in: the batch its row was listed from, else the one
    // its name carries (-1 for none).
    int ListedBatchOf(const std::string& name) const;

    // ---- The examinee list's own commands ----
    void OnDeleteAllExaminees();
    void OnDeleteUnscannedExaminees();
    void OnDeleteSelectedExaminee();
    // mode: "qk", "notscaned" or "scaned"; every room of the site.
    void ListSiteExaminees(const std::string& mode);
    void OnDownloadExamineeImages();

    // ---- Saving and upload tasks ----
    // F5 (command 32819) and the recognition strings are the room screen's: OnSaveSelectedAnswers
    // and GetRecognitionString of the base, which queue no upload task.
    void OnSave();
    // The save at the end of a run: 1 saved and queued (tasks that could not be written are named
    // to the operator), -2 empty list, -1 no row to send, -3 the server refused.
    int SaveScanResults(std::string& error, int& siteFlag);
    void OnBackgroundUpload();
    // Asks about unscanned rows only: 1 go on, -1 abandon.
    int CheckUnscannedRows();
    // Moves an image of its batch's backup folder into the batch's error folder with its side
    // file: 1 filed, 0 not (the image stays).
    int FileBackupImageAsError(const std::string& message, const std::string& fileName);
    // The upload tasks of one save: the batches' error images with the centre on (each batch
    // registered once), then one per examinee, replacing a task of the examinee still waiting. A
    // task that cannot be written does not stop the others; one message names them all.
    void QueueUploads(const std::vector<std::string>& examinees);

    // ---- The upload queue ----
    std::vector<std::string> GetPendingUploads() const;
    int CountFailedUploads() const;
    void SetUploadStatus(int waiting, int failed);
    void OnUploadStatus();
    // The running upload thread, null when there is none.
    CKcUploadThread* UploadThread() const { return m_uploadThread.get(); }

    // ---- What the batch walk uses (COmrWalkOwner) ----
    std::string GetRoomOrSiteText() override { return GetRoomNoText(); }
    int GetSelectedSiteNo() override { return SelectedSite(); }
    // The batch of the listed image (the walk looks for its folders with it).
    int PageFromFileName(const std::string& fileName) override { return ListedBatchOf(fileName); }
    int LoadRoomForWalk(int, std::string&) override { return 1; }
    int StashRoomForWalk(std::string&) override { return 1; }
    void ClearRoom() override {}

    // ---- What the review dialogs use (CReviewOwner) ----
    bool IsRoomScreen() const override { return false; }
    int GetSelectedSiteNo() const override { return SelectedSite(); }

    // ---- For tests ----
    CSortListCtrl& BatchList() { return m_batchList; }
    CSortListCtrl& StatisticsList() { return m_statisticsList; }
    const std::vector<Kc>& Sites() const { return m_sites; }

protected:
    void OnInitialUpdate() override;
    void OnDestroyView() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;
    bool PreTranslateKey(int vk, bool down) override;
    bool CanCloseFrame() override { return ConfirmExit() != 0; }

    // ---- The site's answers to the hooks of the page road ----
    std::string FolderOfPage(PageFolder kind, const std::string& imageName) const override;
    std::string KeptCopyFolder(KeptCopy kind, const OMR& record, const std::string& storageNo) const override;
    std::string KeptCopyName(KeptCopy kind, bool old, const std::string& storageNo,
                             const std::string& page) const override;
    std::string CutKey(const std::string& roomText) const override;
    std::string RoomColumnOf(const KS& ks) const override;
    // Column 13 "重扫": "1" for an examinee the server reported as scanned.
    std::vector<std::string> ExtraColumnsOf(const KS& ks, bool scanned) const override;
    // A page processed before its run's site was known is named with the rebased counter.
    int FiledRunPageNo(int runPageNo) const override;

    // ---- The batches as the folder sets of the image lists ----
    std::vector<int> ListedSets() const override;
    std::string SetFolder(PageFolder kind, int set) override;
    std::string SetRoot(int set) const override;
    int SetOfImage(const std::string& name) const override { return ListedBatchOf(name); }
    // Pages filed before the site of their run was known lie in the site-less batch 0; they are
    // listed with every batch of a chosen site and filed into its current batch.
    std::string UnplacedErrorFolder() const override;
    bool ListsUnplacedPages() const override;
    bool PlaceUnplacedPage(const std::string& name, int& set, std::string& placedName) override;
    bool PlaceChosenOrTell() override;
    const char* PlaceWord() const override { return "考场"; }
    void RunRecognitionDialog(int allRows) override;
    void ListedImagesChanged(bool chosenOnly) override;
    bool ExtractionTarget(int& set, int& first, int& second) override;
    void ImagesExtracted(int set) override;
    const char* CheckRightRefusal() const override { return "您没有权限执行本功能"; }
    // The definitions emptied at opening and after an installation are read when next needed.
    void NeedCropDefinitions() override {
        if (m_clips.empty())
            LoadCropDefinition();
    }

private:
    void SetUpLists();
    // The checks before a save (rights, question, pre-save check, site); false to stop.
    bool BeginSiteSave();
    void ClearAfterSave();
    // Saves the batch records, queues the rows' tasks and empties the screen.
    void QueueAndClear(const std::vector<KS>& rows);
    // The controls, error and unrecognised lists after a save.
    void ShowListsAfterSave();
    // The site after a save: the first one for site flag 0, else the same one reloaded.
    void ShowSiteAfterSave(int siteFlag);
    // Files the pages a partly scanned examinee of row has; the images that could not be filed.
    std::vector<std::string> FilePartialExaminee(int row);
    void StartUploadThread();
    void StopUploadThread();
    void LoadSubjects();
    // Starts the next batch of the chosen site and selects its row; false after showing why.
    bool OpenNewBatch();
    // Makes row the only selected row of the batch list, and shows it.
    void ShowBatchRow(int row);
    // Starts the next batch of the chosen site with its row at the bottom; the row, -1 after
    // showing why there is none.
    int AddNewBatch();
    // The end-of-run save left the site: the pages of the rows it did not send are filed as error
    // images first, as F4 files them. false when a page could not be filed (told).
    bool FileUnsentRows();
    // The folder of kind of a batch of the chosen site. Throws (std::exception).
    std::string BatchFolder(PageFolder kind, int batch) const;
    // The batch a page of the road is filed in: the page's own, else the selected one.
    int BatchOfPage(const std::string& imageName) const;
    // Finds and chooses the site of the record when none is chosen (throws the refusal).
    void ChooseSiteOfSheet(const OMR& record);
    int IdentifySheet(OMR& record);

    CSortListCtrl m_batchList;
    CSortListCtrl m_statisticsList;
    std::vector<Kc> m_sites;
    int m_rescan = 0;
    int m_siteIndex = 0; // combo 1370, 0 "请选择考场"
    int m_selectedBatch = -1;
    int m_pagesOfRun = 0; // pages received in the run, dropped blank backs included
    int m_pageBatch = -1; // the batch of the page on the road, -1 when it has none
    std::shared_ptr<CKcUploadThread> m_uploadThread;
};
