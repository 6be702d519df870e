// The scan run of the homework screen and the processing of one page: turning, pairing the two
// sides of a sheet, recognition, the seat match, and the failure routing by processing mode.
#include "homework/CZyScanView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/DayClock.h"
#include "homework/CZyOmrDlg.h"
#include "homework/HomeworkRules.h"
#include "image/CGxImage.h"
#include "platform/ui/UiIds.h"
#include "review/StopCorrection.h"
#include "scan_room/RoomBatchRules.h"

#include <fmt/format.h>

using HomeworkRules::IsRead;

// Runs a scan and takes each page from the scanner's bitmap to a stored card. OnScan resets the
// run's state and starts the acquisition; OnImageReceived shows each image and hands it to
// ProcessPage, which recognises it, matches the seat and saves the images. Failures go through
// RoutFailure, which files or reports them by mode. m_lastPage links the two sides of a sheet and
// gives the next expected page, while m_stopRun carries a failed save to ShouldTransfer.
void CZyScanView::OnScan() {
    UpdateData(true);
    if (m_studentList.GetItemCount() == 0) {
        Message("没有学生需要扫描");
        return;
    }
    if (m_tt.tth.empty()) {
        Message("请选择套题");
        return;
    }
    m_runStartTime = GetUniqueDayMillis();
    // The speed is measured on a steady clock: a run over midnight or of no measurable time still
    // gives a sensible figure.
    const std::int64_t started = GetSteadyMillis();
    EnableCommands(false);
    // The first page of a run gets 1001, so in duplex odd numbers are first sides and even ones
    // second sides. A final value of 1030 means 30 pages.
    m_runPageCounter = 1000;
    g_stopCorrection = 0;
    m_stopRun = false;
    m_lastPage.msg.clear();
    m_lastPage.status = HomeworkRules::kRecognised;
    if (StartAcquire() >= 0) {
        const std::int64_t elapsed = GetSteadyMillis() - started;
        const int pages = m_runPageCounter - 1000;
        // The seconds are cut to whole ones, 95500 ms showing as 95, while the speed is worked out
        // from the milliseconds.
        m_runSummary = fmt::format("当次扫描页数:{}\n花费时间:{}秒\n速度:{}页/分", pages, elapsed / 1000,
                                   RoomBatchRules::PagesPerMinute(pages, elapsed));
        Message(m_runSummary);
    }
    RefreshErrorList();
    EnableCommands(true);
}

int CZyScanView::StartAcquire() {
    if (CTwain::Acquire(m_pageCounter, -1) != 0)
        return 0;
    Message("打开扫描仪失败");
    return -1;
}

CTwain::ScanSetup CZyScanView::BuildScanSetup() const {
    ScanSetup setup = ScanSetupFromSettings();
    setup.duplex = m_duplex != 0;
    return setup;
}

int CZyScanView::BeforeAcquire() {
    ApplyScanSetup(BuildScanSetup());
    return 1;
}

// SaveErrorImage sets the flag while the previous page is processed. It is cleared once used, and
// 2 ends the run where 0 lets it go on.
int CZyScanView::ShouldTransfer(const TW_IMAGEINFO&) {
    if (!m_stopRun)
        return 0;
    // A failed page is not on disk: the run ends before the scanner moves on.
    m_stopRun = false;
    return 2;
}

void CZyScanView::OnImageReceived(int, HGLOBAL bitmap, const TW_IMAGEINFO&) {
    // Both counters go up before processing, because they become a and b, which name this page's
    // files. Only the run counter restarts with each run.
    ++m_pageCounter;
    ++m_runPageCounter;
    m_imageView.ReleaseImage();
    m_imageView.LoadDIBHandle(bitmap);
    m_imageView.DisplayImage(1);
    ProcessPage(1, nullptr, m_pageCounter, m_runPageCounter, kModeLive, "");
}

int CZyScanView::ProcessImageFile(int live, const std::string& path, int a, int b, int mode) {
    m_imageView.ReleaseImage();
    if (m_imageView.LoadImageFile(path) < 1)
        return -1;
    m_imageView.DisplayImage(1);
    return ProcessPage(live, nullptr, a, b, mode, CUtils::GetFileNameOfPath(path));
}

void CZyScanView::KeepPageCopies(bool dib, bool image) {
    if (dib) {
        FreePageDib();
        m_pageDib = m_imageView.CopyImageToDIB();
    }
    if (image) {
        DeletePageImage();
        if (CGxImage* shown = m_imageView.GetImage())
            m_pageImage.reset(shown->copy());
    }
}

// Returns the mode, not whether the filing worked; a live page that could not be saved is
// signalled through m_stopRun instead.
int CZyScanView::RoutFailure(int mode, const std::string& text, int a, int b, const std::string& fileName) {
    switch (mode) {
    case kModeLive:
        SaveErrorImage(text, m_runStartTime, a, b);
        break;
    case kModeWalk:
        MoveScanToError(text, fileName);
        break;
    default:
        Message(text);
        break;
    }
    return mode;
}

// Storing the typed page in m_lastPage makes the next expected page, and the back of the sheet,
// follow what the operator entered. A cancelled entry leaves m_lastPage alone.
bool CZyScanView::EnterPageByHand(OMR_ZY& page) {
    if (!CZyOmrDlg::EnterByHand(page, m_imageView))
        return false;
    page.msg.clear();
    page.status = HomeworkRules::kRecognised;
    m_lastPage = page;
    return true;
}

// Returns 0 once the page is in its card, -1 when manual entry is declined or its page refused,
// and otherwise the mode.
int CZyScanView::ProcessPage(int live, HGLOBAL bitmap, int a, int b, int mode, const std::string& fileName) {
    m_imageView.m_saveAlternate = CParam::IsCqImageFromScan() != 0;
    if (bitmap != nullptr) {
        m_imageView.ReleaseImage();
        m_imageView.LoadDIBHandle(bitmap);
        m_imageView.DisplayImage(1);
    }
    if (m_imageView.GetImage() == nullptr)
        return mode;
    // Live pages are saved after this turn, so stored images, run again with live 0, must not be
    // turned a second time.
    if (live == 1) {
        RoomBatchRules::TurnSettings turn;
        turn.needRotate = CParam::NEED_ROTATE.get() != 0;
        turn.twoSided = m_duplex != 0;
        turn.rotateValue = CParam::ROTATE_VALUE.get();
        for (double angle : RoomBatchRules::PageTurns(turn, b))
            m_imageView.RotateView(angle, true);
    }
    KeepPageCopies(true, true);

    OMR_ZY page;
    const bool firstSide = m_duplex == 0 || b % 2 == 1;
    if (firstSide) {
        page = RecognizePage("");
        // Kept even when recognition failed, so that the second side can see that its first side
        // was not read.
        m_lastPage = page;
    } else {
        const OMR_ZY& first = m_lastPage;
        if (IsRead(first)) {
            if (first.status == HomeworkRules::kTurned) {
                // The back of a sheet fed upside down is upside down too.
                m_imageView.RotateView(180, true);
                // The copies made above show the page before this turn, so they are taken again.
                KeepPageCopies(true, true);
            }
            page = RecognizePage(CUtils::IntToStr(HomeworkRules::SecondSidePage(first)));
            HomeworkRules::MakeSecondSide(page, first);
        } else {
            // The back of an unread front is not recognised at all; it takes over the front's
            // status and message.
            page.status = first.status;
            page.msg = first.msg;
        }
        const std::string failure = HomeworkRules::SecondSideFailure(first, page, mode == kModeByHand);
        if (!failure.empty()) {
            page.msg = failure;
            if (IsRead(page))
                page.status = HomeworkRules::kFailed;
            return RoutFailure(mode, failure, a, b, fileName);
        }
    }

    if (!IsRead(page)) {
        if (mode != kModeByHand)
            return RoutFailure(mode, page.msg, a, b, fileName);
        if (!EnterPageByHand(page))
            return -1;
    }
    // A page can count as read and still carry a message, which is handled as a failure. Manual
    // entry clears the message, so a typed page passes.
    if (!page.msg.empty())
        return RoutFailure(mode, mode == kModeByHand ? "识别失败!\n" + page.msg : page.msg, a, b, fileName);

    try {
        MatchCardToStudent(page, 0);
    } catch (const std::string& refusal) {
        if (mode != kModeByHand)
            return RoutFailure(mode, refusal, a, b, fileName);
        if (Ask(refusal + "\n要手动输入识别结果吗?") != ui::IDYES || !EnterPageByHand(page))
            return -1;
        // The operator's page replaces a stored copy of the same page.
        try {
            MatchCardToStudent(page, 1);
        } catch (const std::string& again) {
            Message(again);
            return -1;
        }
    }
    // Set only after the match, so it carries the student number. A second side that fails earlier
    // leaves the first side in place.
    m_lastPage = page;
    if (mode == kModeLive) {
        try {
            const std::string path =
                HomeworkFolder("backup") + "/" + CParam::MakeRoomImageName(m_runStartTime, a, b, 0);
            // The backup is written before SaveCardImages, which may load other pages of the card
            // into the view. A failed backup is reported and the card images are still saved.
            if (m_imageView.SaveImageFile(path, 80) <= 0)
                Message("保存备份图片失败:\n" + path);
        } catch (const std::exception& e) {
            Message(e.what());
        }
    }
    SaveCardImages(page);
    return 0;
}
