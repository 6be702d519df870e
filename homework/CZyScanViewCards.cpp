// Card recognition, the seat match, a student's card with its whole-card and question images, and
// the filing of failed and processed card images.
#include "homework/CZyScanView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "homework/HomeworkRules.h"
#include "image/CGxImage.h"
#include "recognition/AnswerMap.h"
#include "recognition/PageRecord.h"
#include "recognition/PaperPageEntry.h"
#include "recognition/ResultString.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TPaperPage.h"
#include "scan_room/RoomScanRules.h"
#include "scan_room/RowColours.h"

#include <fmt/format.h>

// Turns the image shown in m_imageView into an OMR_ZY page, files it in m_cards under the student
// whose seat it names, and writes the whole page and its question cuts to disk. RecognizePage
// comes first and may replace the shown image; MatchCardToStudent then fills in ksh and stores the
// page; SaveCardImages needs both, since it builds its paths from ksh and reads the stored card
// back. The remaining methods file page images in the "error" and "backup" folders and refresh the
// lists that show them.
int CZyScanView::GetExpectedPage() const {
    return HomeworkRules::ExpectedPage(m_lastPage);
}

// An empty hint makes the engine look for the page expected after m_lastPage; otherwise the hint
// is the page number to read, as for the back of a sheet. A missing template, a missing image or a
// std::string thrown by the engine comes back as a kFailed page with its reason in msg, so callers
// test the status instead of catching.
OMR_ZY CZyScanView::RecognizePage(const std::string& hint) {
    OMR_ZY failed;
    failed.qkflag = "0";
    failed.ab = "A";
    failed.status = HomeworkRules::kFailed;
    if (!m_template) {
        failed.msg = "未载入模板";
        return failed;
    }
    CGxImage* shown = m_imageView.GetImage();
    if (shown == nullptr) {
        failed.msg = "生成页错误:没有图片";
        return failed;
    }
    const auto options = RoomScanRules::RecognitionOptions(
        CParam::singleErrorCope.get(), CParam::OmrImage.get(), CParam::OmrBinarize.get(), false);
    std::unique_ptr<TPaperPage> page;
    try {
        // genPaperPage takes ownership of the image it is given, so it gets a copy and m_imageView
        // keeps the shown one.
        if (!hint.empty())
            page = genPaperPage(m_template.get(), std::unique_ptr<TImageArea>(shown->copy()),
                                CUtils::ToInt(hint), 1, options.data(), false);
        else
            page = genPaperPage(m_template.get(), std::unique_ptr<TImageArea>(shown->copy()),
                                GetExpectedPage(), 0, options.data(), false);
    } catch (const std::string& text) {
        failed.msg = "生成页错误:" + text;
        return failed;
    }
    countMarkedGroups(page.get());
    evaluateAnswers(page.get());
    OMR_ZY result = HomeworkRules::PageFromAnswers(page->pageno, AnswerEntriesOf(*page));
    // The shown image is replaced for a recognised page only; after any other result the view and
    // the page copies stay as they were.
    if (result.status == HomeworkRules::kRecognised && page->image) {
        // The page as the engine straightened it (upright when it was turned) is the one kept.
        std::unique_ptr<TImageArea> image = std::move(page->image);
        m_imageView.ReleaseImage();
        // release() follows the successful cast, so gx has one owner at a time. An image of
        // another type is converted into a new CGxImage, and the source is freed when image goes
        // out of scope.
        if (auto* gx = dynamic_cast<CGxImage*>(image.get())) {
            image.release();
            m_imageView.m_image.reset(gx);
        } else {
            m_imageView.m_image = std::make_unique<CGxImage>(image.get());
        }
        m_imageView.DisplayImage(1);
        // The image copy is renewed for each recognised page, the DIB copy only for a turned one.
        KeepPageCopies(page->turned, true);
        if (page->turned)
            result.status = HomeworkRules::kTurned;
    }
    result.omrstr = toResultString(page.get());
    destroyPaperPage(page.get());
    return result;
}

// Returns a copy, and an empty card for an unknown number. Changes to it reach m_cards only when
// it is stored again, as AddCardPage does.
XS_ZYK CZyScanView::GetCard(const std::string& ksh) const {
    auto it = m_cards.find(ksh);
    return it == m_cards.end() ? XS_ZYK() : it->second;
}

int CZyScanView::AddCardPage(const std::string& ksh, const OMR_ZY& page) {
    XS_ZYK card = GetCard(ksh);
    const int start = card.BuildPages(page);
    m_cards[ksh] = card;
    return start;
}

// Refuses by throwing a std::string, after putting the same text in page.msg. A nonzero rematch
// skips the check for a page already scanned, but an empty or unknown seat is still refused.
int CZyScanView::MatchCardToStudent(OMR_ZY& page, int rematch) {
    const auto refuse = [&page](const std::string& text) {
        page.msg = text;
        throw text;
    };
    if (page.zwh.empty())
        refuse("座位号为空,请检查作业卡!");
    int row = -1;
    for (int r = 0; r < m_studentList.GetItemCount() && row < 0; ++r)
        if (HomeworkRules::SeatMatches(m_studentList.GetItemText(r, kColSeat), page.zwh))
            row = r;
    if (row < 0)
        refuse("学生不存在当前班级，座位号是:" + page.zwh);
    for (int r : m_studentList.GetSelectedRows())
        m_studentList.SelectRow(r, false);
    m_studentList.SelectRow(row);
    m_studentList.EnsureVisible(row);
    page.ksh = m_studentList.GetItemText(row, kColNumber);
    // This check comes after the row was selected and ksh filled in, so a refused duplicate leaves
    // its student selected while the stored card and the shown scores are unchanged.
    if (rematch == 0) {
        auto it = m_cards.find(page.ksh);
        if (it != m_cards.end() && it->second.HasPage(page.zypno))
            refuse("该作业卡已扫描");
    }
    page.startNo = AddCardPage(page.ksh, page);
    // Read again after storing, so that the page count and the page index include the new page.
    const XS_ZYK card = GetCard(page.ksh);
    ShowCardState(row, card, true);
    // The page combo follows the page whose scores are shown.
    ShowPageChoice(card.GetPageCount(), card.FindPage(page.zypno));
    ShowPageScores(page);
    return 1;
}

// With pages false the page count cell is left alone, which suits a score correction, where no
// page is added.
void CZyScanView::ShowCardState(int row, const XS_ZYK& card, bool pages) {
    const int sts = m_tt.sts;
    const std::string problem = card.CheckScores(sts);
    const std::string state = card.HasQuestions(sts) ? "扫描完成" : "正在扫描";
    m_studentList.SetItemText(row, kColScores, card.BuildScoreText(sts));
    m_studentList.SetItemText(row, kColProblem, problem);
    m_studentList.SetItemText(row, kColState, state);
    if (pages)
        m_studentList.SetItemText(row, kColPages, std::to_string(card.GetPageCount()));
    // The colour comes from the same two texts as the cells, so the row cannot contradict them.
    m_studentList.SetRowColor(row, RowColours::kText, HomeworkRules::RowBack(state, problem));
}

// An empty result means the path could not be built and the operator has been told; callers must
// test for it before using the path.
std::string CZyScanView::CardImagePath(const std::string& ksh, const std::string& zypno) {
    const TT& t = m_tt;
    try {
        return CParam::MakeHomeworkCardPath(t.kmh, t.xdh, t.sxh, t.xxh, t.njh, t.bjh, t.tth, ksh, zypno);
    } catch (const std::exception& e) {
        Message(e.what());
        return {};
    }
}

std::string CZyScanView::CropImagePath(const std::string& ksh, const std::string& number) {
    const TT& t = m_tt;
    try {
        return CParam::MakeHomeworkCropPath(t.kmh, t.xdh, t.sxh, t.xxh, t.njh, t.bjh, t.tth, ksh, number, 1);
    } catch (const std::exception& e) {
        Message(e.what());
        return {};
    }
}

// Cuts from whatever m_imageView shows, so the caller must have this page's image loaded. A failed
// cut is reported and the loop goes on with the next question.
void CZyScanView::CutQuestions(const std::string& ksh, const OMR_ZY& page) {
    for (const ZY_ST& q : page.GetQuestions()) {
        const std::string path = CropImagePath(ksh, q.number);
        if (path.empty() || m_imageView.SaveImageRegion(q.cropLeft, q.cropTop, q.cropRight, q.cropBottom,
                                                        path, CUtils::GetFileNameOfPath(path), 80, 0) <= 0)
            Message("裁切试题图片: " + q.number + "失败");
    }
}

// The page must already be in the card. Failures are only reported, and the result is 1 in either
// case.
int CZyScanView::SaveCardImages(const OMR_ZY& page) {
    const std::string path = CardImagePath(page.ksh, page.zypno);
    if (path.empty() || m_imageView.SaveImageFile(path, CUtils::GetFileNameOfPath(path), 80) <= 0)
        Message("保存整张卡失败, \n" + path);
    CutQuestions(page.ksh, page);
    // A page placed before later pages of the card moves their question numbers: their cuts are
    // written again under the new numbers. Later means after it in the card's page order.
    bool later = false;
    for (const OMR_ZY& next : GetCard(page.ksh).pages) {
        // The page itself only sets the flag, as its cuts are already written. With stored pages
        // 1, 2, 3 and page 1 just added, pages 2 and 3 are cut again; after adding page 3 nothing
        // is.
        if (!later) {
            later = next.zypno == page.zypno;
            continue;
        }
        const std::string card = CardImagePath(page.ksh, next.zypno);
        // This drops the image of the page being saved, so its own file and cuts have to be
        // written before the loop. Afterwards the view may show a later page or nothing.
        m_imageView.ReleaseImage();
        if (card.empty() || m_imageView.LoadImageFile(card) < 1)
            continue;
        m_imageView.DisplayImage(1);
        CutQuestions(page.ksh, next);
    }
    return 1;
}

// The returned function saves the image shown when it is called, not when it is made, and it holds
// this, so it must not outlive the view.
ImageFolderRules::SaveImage CZyScanView::SaveShownImage() {
    return [this](const std::string& path) {
        if (m_imageView.SaveImageFile(path, 80) > 0)
            return true;
        Message("保存图片失败");
        return false;
    };
}

bool CZyScanView::SaveErrorImage(const std::string& message, int runStartTime, int a, int b) {
    // With a = 12, b = 1003 and a start time of 36000000 the base is "12_1003_36000000".
    const std::string base = fmt::format("{}_{}_{}", a, b, runStartTime);
    std::string folder;
    try {
        folder = HomeworkFolder("error");
    } catch (const std::exception& e) {
        // The folder stays empty here, which leads into the branch below that stops the run.
        Message(e.what());
    }
    if (folder.empty() || !ImageFolderRules::WriteWholeErrorPair(folder, base, CParam::TYPE.get(), a, b,
                                                                 message, SaveShownImage())) {
        // The page is nowhere on disk: no further page is taken.
        m_stopRun = true;
        Message(fmt::format("错误图片{}{}没有保存,已停止:\n{}", base, CParam::TYPE.get(), message));
        RefreshErrorList();
        return false;
    }
    RefreshErrorList();
    return true;
}

// Both folders are resolved before anything is filed, so a path error leaves the files and lists
// untouched. The result is true only for the outcome Done.
bool CZyScanView::MoveScanToError(const std::string& message, const std::string& fileName) {
    std::string scan, error;
    try {
        scan = HomeworkFolder("scan");
        error = HomeworkFolder("error");
    } catch (const std::exception& e) {
        Message(e.what());
        return false;
    }
    const ImageFolderRules::FiledPage filed = ImageFolderRules::FileFailedPage(
        scan, error, fileName, CParam::TYPE.get(), message, SaveShownImage());
    if (!filed.text.empty())
        Message(filed.text);
    RefreshErrorList();
    RefreshScanList();
    return filed.outcome == ImageFolderRules::Filed::Done;
}

namespace {

// An accepted image moved into "backup", with its side file removed after it when it comes from
// "error"; empty when done, else what the operator is told.
std::string MoveAccepted(const CZyScanView& view, const std::string& path, bool withSideFile) {
    std::string report;
    try {
        const std::string backup = view.HomeworkFolder("backup");
        const bool moved = withSideFile ? HomeworkFolders::MoveErrorToBackup(path, backup, report)
                                        : HomeworkFolders::MoveToBackup(path, backup, report);
        // The report is dropped on success, because both callers take any text as a failure.
        return moved ? std::string() : report;
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace

bool CZyScanView::MoveToBackup(const std::string& path) {
    const std::string report = MoveAccepted(*this, path, false);
    if (!report.empty())
        Message(report);
    return report.empty();
}

bool CZyScanView::MoveErrorToBackup(const std::string& path) {
    const std::string report = MoveAccepted(*this, path, true);
    if (!report.empty())
        Message(report);
    return report.empty();
}
