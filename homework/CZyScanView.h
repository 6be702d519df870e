// Form 207, the homework screen: a teacher chooses a class's question set, feeds the students'
// homework cards into the scanner, and every card page is recognised, matched to a student of the
// class by its seat, added to that student's card and kept on disk as a whole-card image and one
// image per question. Everything here runs on the UI thread; pages arrive from the scanner layer
// one at a time and are filed before the next one is transferred.
//
// The definition is spread over several files by area:
//   CZyScanView.cpp        the form: controls, lists, layout, keys, menus, opening and closing
//   CZyScanViewSet.cpp     the teacher data, the question set and the class roster
//   CZyScanViewRun.cpp     the scan run and page processing with front and back pairing
//   CZyScanViewCards.cpp   card recognition, the seat match, card images and filed cards
//   CZyScanViewLists.cpp   the failed and unrecognised lists' commands and the score correction
//   CZyScanViewSave.cpp    saving, the upload thread, its status button and the exit question
#pragma once

#include "app/CEditListCtrl.h"
#include "app/CExitQuestion.h"
#include "app/CMyImageViewCtrl.h"
#include "app/CSortListCtrl.h"
#include "app/CTwain.h"
#include "common/BJ.h"
#include "common/CUser.h"
#include "common/ImageFolderRules.h"
#include "common/Km.h"
#include "common/NJ.h"
#include "common/OMR_ZY.h"
#include "common/TT.h"
#include "common/XQ.h"
#include "common/XS_ZYK.h"
#include "homework/HomeworkFolders.h"
#include "homework/HomeworkSave.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiSurfaceView.h"
#include "platform/ui/UiTimer.h"

#include <QTreeWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class CZyUploadThread;
class FormGrowLayout;
class TImageArea;
class TMbTemplate;

class CZyScanView : public ui::UiDialog, public CTwain, public CExitQuestion {
public:
    enum { IDD = 207 };
    // Columns of the student list 1034.
    enum Column { kColSeat = 0, kColNumber, kColName, kColPages, kColState, kColProblem, kColScores };
    // Page processing modes, also returned as failure results.
    static constexpr int kModeByHand = -9001;
    static constexpr int kModeLive = -9002;
    static constexpr int kModeWalk = -9004;

    // frame may be null (no scanner hand-over to the frame then).
    CZyScanView(const CUser& user, CMainFrame* frame);
    ~CZyScanView() override;

    // ---- The form ----
    void EnableCommands(bool on);
    void ClearScores();
    void ResetPageView();
    // The student of row (outside the list: nothing shown) with the chosen page of the card.
    void ShowStudent(int row);
    // The scores of one page of a student's card; the page combo 1483 names the page shown, which
    // is the page "修改" edits.
    void ShowPageScores(const OMR_ZY& page);
    int ConfirmExit() override;
    void LoadTemplate();
    void SetUploadStatus(int waiting, int failed);

    // ---- Teacher data, question set and roster ----
    void LoadTeacherInfo();
    Km FindSubject(const std::string& kmh) const;
    void OnSwitchSet();
    // Makes set the current one and loads its roster; false (nothing changed) when its subject
    // or set number cannot name a folder (shown).
    bool SetQuestionSet(const TT& set);
    void LoadRoster();

    // ---- List commands ----
    void OnResetStudent();
    void OnResetAllStudents();
    void OnScanListClick();
    void OnErrorListClick();
    void OnSelectScanner();
    void RefreshErrorList();
    void RefreshScanList();

    // ---- Failed and unrecognised lists, score correction ----
    void OnRecognizeSelected();
    void OnRecognizeAll();
    void OnProcessSelectedErrors();
    void OnProcessAllErrors();
    void OnDeleteSelectedErrors();
    void OnDeleteAllErrors();
    void OnDeleteSelectedScans();
    void OnDeleteAllScans();
    void OnMoveScansToBackup();
    void OnClearBackup();
    void OnRestoreFromBackup();
    void OnEditScores();

    // ---- Scan run ----
    void OnScan();
    int StartAcquire();
    // The scanner set-up BeforeAcquire applies: the settings', two-sided as m_duplex says.
    ScanSetup BuildScanSetup() const;
    int BeforeAcquire() override;
    int ShouldTransfer(const TW_IMAGEINFO& info) override;
    void OnImageReceived(int tag, HGLOBAL bitmap, const TW_IMAGEINFO& info) override;
    int ProcessPage(int live, HGLOBAL bitmap, int a, int b, int mode, const std::string& fileName);
    int ProcessImageFile(int live, const std::string& path, int a, int b, int mode);

    // ---- Save and upload ----
    void OnSave();
    void OnUploadStatus();
    // Null until it runs (a thread of a screen closed before may still end its request), and once
    // the screen is closed.
    CZyUploadThread* UploadThread() const { return m_uploadThread.get(); }

    // ---- Cards ----
    OMR_ZY RecognizePage(const std::string& hint);
    int GetExpectedPage() const;
    // Throws the refusal text (std::string), which the page's message also holds.
    int MatchCardToStudent(OMR_ZY& page, int rematch);
    int AddCardPage(const std::string& ksh, const OMR_ZY& page);
    XS_ZYK GetCard(const std::string& ksh) const;
    int SaveCardImages(const OMR_ZY& page);
    // Files a failed live page; false when its image or side file could not be written (shown,
    // and the run stops before the next page).
    bool SaveErrorImage(const std::string& message, int runStartTime, int a, int b);
    // Files a failed page of the scan folder; it leaves the scan folder only once filed.
    bool MoveScanToError(const std::string& message, const std::string& fileName);
    bool MoveToBackup(const std::string& path);
    bool MoveErrorToBackup(const std::string& path);

    // ---- For tests ----
    CSortListCtrl& StudentList() { return m_studentList; }
    CSortListCtrl& ErrorList() { return m_errorList; }
    CSortListCtrl& ScanList() { return m_scanList; }
    CEditListCtrl& ScoreList() { return m_scoreList; }
    CMyImageViewCtrl& ImageView() { return m_imageView; }
    const TT& QuestionSet() const { return m_tt; }
    const std::map<std::string, XS_ZYK>& Cards() const { return m_cards; }
    const std::vector<Km>& Subjects() const { return m_subjects; }
    const std::vector<XQ>& Terms() const { return m_terms; }
    const std::vector<NJ>& Grades() const { return m_grades; }
    const std::vector<BJ>& Classes() const { return m_classes; }
    const CUser& User() const { return m_user; }
    const OMR_ZY& LastPage() const { return m_lastPage; }
    bool HasTemplate() const { return m_template != nullptr; }
    // The text of the last run's statistics box.
    const std::string& RunSummary() const { return m_runSummary; }
    // The homework folder of the current set: "" for the set's own, else a sub-folder. Throws
    // PathError when the set cannot name it.
    std::string HomeworkFolder(const std::string& sub) const;

protected:
    void OnInitialUpdate() override;
    void OnDestroyView() override;
    bool PreTranslateKey(int vk, bool down) override;
    bool CanCloseFrame() override { return ConfirmExit() != 0; }

private:
    void SetUpLists();
    void LayoutControls();
    void CreateImageView();
    void OnStudentKey(int vk);
    // Combo 1483 with the pages 1 to count of a card, index chosen.
    void ShowPageChoice(int count, int index);
    void StartUploadThread();
    // Starts the thread when the application's upload worker is free; false while it is not.
    bool TryStartUploadThread();
    void StopUploadThread();
    void ResetRow(int row);
    // The student row's state, problem and score texts (and card count when pages) for card.
    void ShowCardState(int row, const XS_ZYK& card, bool pages);
    // The list commands' buttons and menu entries.
    void WireListCommands();
    void ReprocessImages(bool fromErrors, bool all);
    // The manual entry of a page in the score dialog; false when the operator cancelled.
    bool EnterPageByHand(OMR_ZY& page);
    HomeworkFolders::Folder FolderOf(const std::string& sub) const;
    HomeworkFolders::Prompts FolderPrompts();
    void FreePageDib() { m_pageDib.reset(); }
    void DeletePageImage() { m_pageImage.reset(); }
    // Copies of the shown page as page processing and recognition keep them.
    void KeepPageCopies(bool dib, bool image);
    // The failure routing of page processing: the page filed by mode; the mode.
    int RoutFailure(int mode, const std::string& text, int a, int b, const std::string& fileName);
    // A student's whole-card image path and a question's cut path; empty after the reason was shown.
    std::string CardImagePath(const std::string& ksh, const std::string& zypno);
    std::string CropImagePath(const std::string& ksh, const std::string& number);
    void CutQuestions(const std::string& ksh, const OMR_ZY& page);
    ImageFolderRules::SaveImage SaveShownImage();
    int Ask(const std::string& text);
    void Message(const std::string& text);

    CEditListCtrl m_scoreList;
    CSortListCtrl m_errorList;
    CSortListCtrl m_scanList;
    CSortListCtrl m_studentList;
    CUser m_user;
    OMR_ZY m_lastPage;
    int m_duplex = 0;
    std::unique_ptr<unsigned char[]> m_pageDib;
    std::unique_ptr<TImageArea> m_pageImage;
    int m_pageCounter = 1000;
    int m_runPageCounter = 1000;
    int m_runStartTime = 0; // day clock, for the file names
    CMyImageViewCtrl m_imageView;
    std::map<std::string, XS_ZYK> m_cards;
    TT m_tt;
    // The student and page key whose scores the score list shows; empty when it shows none.
    std::string m_shownKsh, m_shownZypno;
    std::vector<Km> m_subjects;
    std::vector<XQ> m_terms;
    std::vector<NJ> m_grades;
    std::vector<BJ> m_classes;
    std::unique_ptr<TMbTemplate> m_template;
    std::shared_ptr<CZyUploadThread> m_uploadThread;
    ui::UiTimer m_uploadStart; // retries the start while the worker ends a closed screen's request
    HomeworkSave m_save;       // "保存", which remembers the students of a save left unqueued
    CMainFrame* m_frame;
    FormGrowLayout* m_layout = nullptr; // owned by the form
    bool m_stopRun = false;             // a failed page was not written: no further page is taken
    std::string m_runSummary;
};
