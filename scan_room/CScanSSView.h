// Form 154, the batch room screen: the sheets of one exam room are scanned in bulk, without
// recognition, into the room's scan folder, where batch recognition finds them later. The room is
// chosen beforehand or found from the first sheet's room or examinee number.
#pragma once

#include "app/CExitQuestion.h"
#include "app/CInstalledFiles.h"
#include "app/CMyImageViewCtrl.h"
#include "app/CSortListCtrl.h"
#include "app/CTwain.h"
#include "common/CUser.h"
#include "common/Km.h"
#include "common/OMR.h"
#include "image/TBar.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiSurfaceView.h"

#include <QTreeWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class FormGrowLayout;
class TMbTemplate;

class CScanSSView : public ui::UiDialog, public CTwain, public CExitQuestion, public CInstalledFiles {
public:
    enum { IDD = 154 };
    // frame may be null (no scanner hand-over to the frame then).
    CScanSSView(const CUser& user, CMainFrame* frame);
    ~CScanSSView() override;

    void OnScan();
    void OnSelectRoom();
    int OnSaveRoom();
    void OnSelectScanner();
    void RefreshImageList();
    void OnDeleteAll();
    void OnDeleteSelected();
    void ShowListImage();
    void OnSubjectChanged();
    void LoadTemplate();
    int ConfirmExit() override;
    void TemplateInstalled() override { LoadTemplate(); }

    int BeforeAcquire() override;
    int ShouldTransfer(const TW_IMAGEINFO& info) override;
    void OnImageReceived(int tag, HGLOBAL bitmap, const TW_IMAGEINFO& info) override;

    CSortListCtrl& ImageList() { return m_list; }
    CMyImageViewCtrl& FrontView() { return m_front; }
    CMyImageViewCtrl& BackView() { return m_back; }
    int ChosenRoom() const { return m_nChosenRoom; }

protected:
    void OnInitialUpdate() override;
    void OnDestroyView() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;
    bool PreTranslateKey(int vk, bool down) override;

private:
    // Grows the groups, the list and the two page areas into what the frame gives beyond the
    // design size, also when the frame is resized later.
    void LayOut();
    void LoadSubjects();
    void FillSubjectCombo();
    void ProcessImage(CMyImageViewCtrl& view, int roomCounter, int runCounter);
    // False after showing why (the run then ends).
    bool FindRoomFromPage(CMyImageViewCtrl& view);
    OMR RecognizeRoomPage(CGxImage& image);
    std::string ReadBarcode(CGxImage& image);
    // The room's scan folder, empty after showing why it cannot be made.
    std::string RoomScanDir();
    void EnableCommands(bool enable);
    void EndRun();
    int Ask(const std::string& text);
    void Message(const std::string& text);

    CSortListCtrl m_list;
    int m_nExaminees = 0;
    int m_nPages = 0;
    int m_nRoom = 0;
    std::string m_subjectText;
    std::string m_countCaption = "图片数";
    std::string m_school;
    int m_nChosenRoom = 0;
    bool m_swallowKey = false;
    std::vector<Km> m_subjects;
    CUser user_;
    CMainFrame* frame_;
    int m_roomCounter = 1000;
    int m_runCounter = 1000;
    int m_runStamp = 0;          // day clock, for file names
    std::int64_t m_runStart = 0; // steady clock, for the speed
    int m_processed = 0;
    int m_twoSided = 0;
    int m_scanning = 0;
    // Set when a page could not be stored or placed: no further sheet leaves the feeder.
    bool m_stopRun = false;
    TBar m_bar;
    CMyImageViewCtrl m_front;
    CMyImageViewCtrl m_back;
    std::unique_ptr<TMbTemplate> m_template;
    FormGrowLayout* m_layout = nullptr; // owned by the form
};
