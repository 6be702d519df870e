// Page processing of the scanning screens: the road of one shown page through recognition, the pairing of
// front and back pages, failure routing by source, acceptance and the files of an accepted page.
#include "scan_room/ExamScreenBase.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/DayClock.h"
#include "common/DtkMapRecord.h"
#include "image/CGxImage.h"
#include "platform/ui/UiIds.h"
#include "recognition/AnswerMap.h"
#include "recognition/PaperPageEntry.h"
#include "recognition/ResultString.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TPaperPage.h"
#include "review/Pack.h"
#include "scan_room/RoomScanRules.h"
#include "scan_room/RowColours.h"

#include <fmt/format.h>

#include <filesystem>

#include <stdlib.h>
#include <unistd.h>

namespace {

// Status 3 counts as success as well: RecognizePage sets it for a page that was read after being
// turned.
bool Recognised(const OMR& record) {
    return record.status == 0 || record.status == 3;
}

// Positions of a number field left unmarked read as blanks: they are no part of the number.
void DropBlankNumber(std::string& number) {
    number = CUtils::TrimBlanks(number);
}

// Case and surrounding blanks do not count, so "ab1" and "AB1 " match. Two empty numbers are equal
// too.
bool SameNumber(const std::string& a, const std::string& b) {
    const std::string x = CUtils::ToUpperAscii(CUtils::TrimBlanks(a));
    const std::string y = CUtils::ToUpperAscii(CUtils::TrimBlanks(b));
    return x == y;
}

} // namespace

// Takes the shown image through preparation, recognition, acceptance and filing. It returns 0 when
// the page is filed or there is nothing to file. A failure in the live and walk modes is filed by
// Fail, SaveErrorImage or HandleFailedPage and the mode is returned; by hand, -1 means the page
// was given up. preprocess is 1 for a page not yet straightened; FixUpPage passes 0 when it sends
// a page round again.
int ExamScreenBase::ProcessPage(int preprocess, int roomPageNo, int runPageNo, int mode,
                                const std::string& fileName) {
    m_image.m_saveAlternate = m_road.saveAlternate();
    if (m_user.lb == 9) {
        CParam::SAVEDMK = 0;
        CParam::SAVEDTK = 0;
        CParam::CLIP = 1;
    }
    if (m_image.GetImage() == nullptr)
        return 0;
    // In two-sided scanning the run page number gives the side: page 5 is a front and page 6 its
    // back.
    const bool even = runPageNo % 2 == 0;
    if (preprocess == 1) {
        if (CParam::NEED_ROTATE.get() != 0) {
            const double angle = CParam::ROTATE_VALUE.get();
            // Backs are turned the opposite way in two-sided scanning: with a setting of 90, page
            // 5 turns by 90 and page 6 by -90. One-sided pages all turn by the same angle.
            m_image.RotateView(m_twoSided != 0 && even ? -angle : angle, true);
        }
        if (CParam::CHK_REMOVE_BORDER.get() != 0)
            RemoveBorders();
        if (CParam::BMERROR.get() != 0 && even)
            m_image.RotateView(180, true);
    }
    // Kept after the preparation, so the barcode reader below works on the straightened page.
    KeepShownImage();
    if (CParam::debugtype.get() >= 1) {
        std::string path;
        try {
            path = fmt::format("{}/image{}.jpg", CParam::GetTestDir(), runPageNo);
        } catch (const std::exception& e) {
            // The error text stands in for the path, so the message below shows it when the save
            // fails.
            path = e.what();
        }
        if (m_image.SaveImageFile(path, 80) <= 0)
            Message(path);
    }
    // In this debug mode the run ends with the test image: nothing is recognised or filed.
    if (CParam::debugtype.get() == 2)
        return 0;

    const PageRef ref{roomPageNo, runPageNo, mode, fileName};
    OMR record;
    if (m_twoSided != 0 && even) {
        const OMR front = m_frontPage;
        // A front that had to be turned means the whole sheet lay upside down, so its back is
        // turned as well, before it is recognised.
        if (front.status == 3) {
            m_image.RotateView(180, true);
            KeepShownImage();
        }
        // The back's number comes from the front, not from its own marks: front "3" makes this
        // page 4.
        const int n = CUtils::ToInt(front.page) + 1;
        if (Recognised(front)) {
            std::string hint = CUtils::IntToStr(n);
            // RecognizePage renames template page 3 to page "1" of paper B, so the back of that
            // sheet is template page 4. Only the hint becomes "4"; the record is still numbered 2,
            // from front "1" plus one.
            if (m_road.abBackHint && front.status == 0 && CParam::OMR_AB.get() != 0 && front.ab == "B")
                hint = "4";
            if (PageHasFields(hint) == 0) {
                // A back without fields to read takes the front's record with the answers emptied.
                // A back that is recognised borrows the front's number only if it has none of its
                // own.
                record = front;
                record.kgstr.clear();
                record.omrstr.clear();
            } else {
                record = RecognizePage(hint);
                if (record.ksh.empty())
                    record.ksh = front.ksh;
            }
            record.page = CUtils::IntToStr(n);
        } else {
            // The copy keeps the front's failed status, so the test below rejects the back too and
            // reports the front's message.
            record = front;
            record.kgstr.clear();
            record.omrstr.clear();
        }
        if (!Recognised(record)) {
            if (Recognised(front))
                return Fail(ref, "背面OMR识别错误\n" + record.msg, "背面识别出错!" + record.msg);
            return Fail(ref, "正面OMR识别错误\n" + front.msg, "双面扫前一页识别出错!" + front.msg);
        }
        // With three pages, front "3" gives 4, which is dropped quietly as a blank back. An odd
        // number above the count means the front's number was misread. An odd number within it,
        // such as 3 after front "2", means the sheet was put in the wrong way round.
        const int page = CUtils::ToInt(record.page);
        if (page > m_nPages && page % 2 == 0)
            return 0; // the blank back of the paper's last sheet
        if (page > m_nPages) {
            const std::string text = "页码识别错误!正面页码是:" + front.page;
            return Fail(ref, text, text);
        }
        if (page % 2 == 1) {
            const std::string text = fmt::format("双面扫描试卷放反了!\n页码是:{},必须为单数!", page);
            return Fail(ref, text, text);
        }
    } else {
        const std::int64_t start = GetSteadyMillis();
        record = RecognizeShownPage();
        const std::int64_t spent = GetSteadyMillis() - start;
        if (m_showTiming != 0)
            Message(fmt::format("OMR分析花费时间: {} 毫秒", spent));
        else if (CParam::debugtype.get() >= 1)
            Message(fmt::format("识别时间：{}", spent));
        // Stored even when recognition failed, because the back that follows must see that status
        // and fail with its front.
        m_frontPage = record;
        // The barcode is only a fallback, for a subject that uses it and a page that gave neither
        // number nor seat. The code is used as the number, so m_identifiedBy goes to 0, as for a
        // number read from marks.
        if (record.ksh.empty() && record.zwh.empty() && m_user.km.barcodeFlag == 1) {
            const std::string code = ReadBarcode(m_keptImage.get());
            if (!code.empty()) {
                record.ksh = code;
                m_identifiedBy = 0;
            }
        }
    }

    if (!Recognised(record)) {
        if (mode != kModeByHand)
            return Fail(ref, record.msg, record.msg);
        int result = 0;
        // When FixUpPage returns false the page has already been dealt with, and result is what
        // this call must return.
        if (!FixUpPage(record, "", ref, result))
            return result;
    }
    // A record with a good status can still carry a message, and it is refused as well. Pages
    // repaired by hand pass, since FixUpPage clears the message.
    if (!record.msg.empty())
        return Fail(ref, "识别失败!\n" + record.msg, record.msg);

    // With ordered papers the later pages belong to the number on page 1: after first page "1001",
    // a page 2 read as "1007" is filed under "1001".
    if (CParam::UseDtkOrder.get() != 0 && record.page != "1" && !SameNumber(record.ksh, m_firstPage.ksh)) {
        if (m_firstPage.status == 5) {
            // The first page of this paper failed: the page cannot be placed.
            if (mode == kModeWalk) {
                HandleFailedPage("第一页识别错误", fileName);
                return kModeWalk;
            }
            SaveErrorImage("第一页识别错误", m_runStart, roomPageNo, runPageNo);
            return kModeLive;
        }
        record.ksh = m_firstPage.ksh;
    }

    // Taken before AcceptPage changes the list, the recognition strings and the logs, so that
    // FilePage can have it all undone if the page's images cannot be stored.
    const AcceptedState before = SaveAcceptedState();
    {
        try {
            // The second argument is 0 only by hand. A refusal arrives either as a negative result
            // or as a thrown string, and the string is the text that gets filed or shown.
            if (AcceptPage(record, mode == kModeByHand ? 0 : 1) < 0) {
                MarkFirstPageFailed(record);
                if (m_frontPage.status == 3)
                    m_frontPage.status = 1;
                return mode;
            }
            // Acceptance can change the record, so the accepted identity replaces the recognised
            // one for the back that follows.
            m_frontPage = record;
        } catch (const std::string& refusal) {
            switch (mode) {
            case kModeLive:
                SaveErrorImage(refusal, m_runStart, roomPageNo, runPageNo);
                MarkFirstPageFailed(record);
                if (m_singleSheet != 0)
                    Message(refusal); // a roll-call card is scanned alone: the operator learns why
                return kModeLive;
            case kModeWalk:
                HandleFailedPage(refusal, fileName);
                MarkFirstPageFailed(record);
                return kModeWalk;
            case kModeByHand: {
                if (Ask(refusal + "\n要手动输入识别结果吗?") != ui::IDYES)
                    return -1;
                int result = 0;
                // The operator sees the refusal inside the dialog and gets one more acceptance; a
                // second refusal ends the page with -1. A page accepted this time leaves the
                // switch and is filed like the others.
                if (!FixUpPage(record, refusal, ref, result))
                    return result;
                try {
                    AcceptPage(record, 0);
                } catch (const std::string& again) {
                    Message(again);
                    MarkFirstPageFailed(record);
                    return -1;
                }
                m_frontPage = record;
                break;
            }
            default:
                break;
            }
        }
    }
    return FilePage(record, ref, before);
}

// Returns 0 to go on and 2 to end the run. m_stopRun is set by FailUnfiledPage, among others, and
// is used up here; left set, it would stop the next run at its first page.
int ExamScreenBase::ShouldTransfer(const TW_IMAGEINFO&) {
    if (!m_stopRun)
        return 0;
    // The run ends here; the next one starts afresh.
    m_stopRun = false;
    return 2;
}

// Copies the cells of each row up to the storage number; the extra columns behind it are not part
// of the state. For the logs the count is enough, since entries are added at the end and can be
// cut off again.
ExamScreenBase::AcceptedState ExamScreenBase::SaveAcceptedState() const {
    AcceptedState state;
    const int columns = kColStorageNo + 1;
    for (int r = 0; r < m_examineeList.GetItemCount(); ++r) {
        std::vector<std::string>& row = state.rows.emplace_back();
        for (int c = 0; c < columns; ++c)
            row.push_back(m_examineeList.GetItemText(r, c));
    }
    state.recognition = m_recognition;
    state.logs = m_scanLogs.size();
    return state;
}

// Rows are matched by index, so the undo relies on no row being removed or moved since the
// snapshot. Only cells that differ are written, and only changed rows are coloured again.
void ExamScreenBase::RestoreAcceptedState(const AcceptedState& before, const OMR& record) {
    for (int r = 0; r < m_examineeList.GetItemCount(); ++r) {
        bool changed = false;
        if (static_cast<std::size_t>(r) < before.rows.size()) {
            for (int c = 0; c < static_cast<int>(before.rows[r].size()); ++c)
                if (m_examineeList.GetItemText(r, c) != before.rows[r][c]) {
                    m_examineeList.SetItemText(r, c, before.rows[r][c]);
                    changed = true;
                }
        } else if (m_examineeList.GetItemText(r, kColStorageNo) == record.ksh2) {
            changed = true;
            // A row this page brought: its page is not there.
            std::string progress = m_examineeList.GetItemText(r, kColProgress);
            const int page = CUtils::ToInt(record.page);
            // A row added by this page stays in the list, but loses the page: progress "0100" with
            // page "2" goes back to "0000", and the state is worked out again from that. A page
            // number outside the text changes nothing.
            if (page >= 1 && static_cast<std::size_t>(page) <= progress.size())
                progress[page - 1] = '0';
            m_examineeList.SetItemText(r, kColProgress, progress);
            m_examineeList.SetItemText(r, kColState, RoomScanRules::StateOfProgress(progress));
        }
        if (!changed)
            continue;
        if (RowColours::BackOf(m_examineeList.GetItemText(r, kColState),
                               m_examineeList.GetItemText(r, kColAbsent) == "1"))
            ColourRow(r);
        else
            m_examineeList.SetRowColor(r, RowColours::kText, RowColours::kResetBack);
    }
    m_recognition = before.recognition;
    // The check lets resize only shorten the list; it must never add empty entries.
    if (m_scanLogs.size() > before.logs)
        m_scanLogs.resize(before.logs);
}

// Used when a page was accepted but its images could not be written. The acceptance is undone, the
// page is filed as failed where the mode allows it, and m_stopRun ends the run, since the next
// page could meet the same trouble.
int ExamScreenBase::FailUnfiledPage(const OMR& record, const PageRef& ref, const AcceptedState& before,
                                    const std::string& reason, const std::string& backupPath) {
    RestoreAcceptedState(before, record);
    MarkFirstPageFailed(record);
    m_stopRun = true;
    std::string page = ref.fileName;
    switch (ref.mode) {
    case kModeLive: {
        // For room page 12 and run page 3 the name begins "12_3_" and ends with the run's start,
        // so runs do not overwrite each other's failed pages.
        const std::string base = fmt::format("{}_{}_{}", ref.roomPageNo, ref.runPageNo, m_runStart);
        page = base + CParam::TYPE.get();
        const std::string folder = PageFolderOrTell(PageFolder::Error, page);
        // Filed as failed: the copy in "backup" is then no longer the page's only image.
        if (!folder.empty() && WriteErrorPair(folder, base, ref.roomPageNo, ref.runPageNo, reason) &&
            !backupPath.empty()) {
            std::error_code ec;
            std::filesystem::remove(backupPath, ec);
        }
        RefreshErrorList();
        break;
    }
    case kModeWalk:
        HandleFailedPage(reason, ref.fileName);
        break;
    default:
        break;
    }
    Message(fmt::format("图片{}没有保存,已停止:\n{}", page, reason));
    return ref.mode == kModeByHand ? -1 : ref.mode;
}

// In live mode the backup copy is written first, then the cut regions; only after both succeed is
// the page remembered and entered in the map. A failure in either step goes to FailUnfiledPage,
// and the caller gets its result.
int ExamScreenBase::FilePage(const OMR& record, const PageRef& ref, const AcceptedState& before) {
    std::string backupName;
    try {
        backupName = CParam::MakeRoomImageName(m_runStart, ref.roomPageNo, FiledRunPageNo(ref.runPageNo), 0);
    } catch (const std::exception&) {
    }
    std::string backupPath;
    if (ref.mode == kModeLive) {
        // Stays 0 if finding the folder throws, so an exception and a failed save take the same
        // way out. No backup path is passed on then, as there is no copy to remove.
        int rc = 0;
        try {
            backupPath = FolderOfPage(PageFolder::Backup, backupName) + "/" + backupName;
            rc = m_image.SaveImageFile(backupPath, 80);
        } catch (const std::exception& e) {
            backupPath = e.what();
        }
        if (rc <= 0)
            return FailUnfiledPage(record, ref, before, "保存图片失败,\n路径:" + backupPath, {});
    }
    std::string message;
    if (m_showTiming == 0 && CParam::debugtype.get() <= 0) {
        if (SaveCutRegions(CutKey(record.ssh), record.ksh2, record.page, record.dx, record.dy, message) <= 0)
            return FailUnfiledPage(record, ref, before, message, backupPath);
        // Remembered only once the regions are stored, so later pages take their number from a
        // first page that was really filed.
        if (CParam::UseDtkOrder.get() != 0 && record.page == "1")
            m_firstPage = record;
        if (!record.ksh2.empty()) {
            try {
                DtkMapRecord map;
                map.Open(m_user.km.testh, m_user.km.kmh, record.ksh2);
                // Loaded before the change, so that the entries of the examinee's other pages
                // survive the save. An error here is only reported: the images are already stored
                // and the page still counts as filed.
                map.Load();
                map.SetValue(record.page, ref.fileName.empty() ? backupName : ref.fileName);
                map.Save();
            } catch (const std::exception& e) {
                Message(e.what());
            }
        }
    } else {
        const std::int64_t start = GetSteadyMillis();
        if (SaveCutRegions(CutKey(record.ssh), record.ksh2, record.page, record.dx, record.dy, message) <= 0)
            return FailUnfiledPage(record, ref, before, message, backupPath);
        if (CParam::UseDtkOrder.get() != 0 && record.page == "1")
            m_firstPage = record;
        Message(fmt::format("裁切图片花费时间: {} 毫秒", GetSteadyMillis() - start));
    }
    return 0;
}

// Takes two texts: filed is kept with the failed page, shown is for the operator. A live run goes
// on without a message unless a single sheet is being scanned; by hand nothing is filed and the
// message is all.
int ExamScreenBase::Fail(const PageRef& ref, const std::string& shown, const std::string& filed) {
    switch (ref.mode) {
    case kModeLive:
        SaveErrorImage(filed, m_runStart, ref.roomPageNo, ref.runPageNo);
        if (m_singleSheet != 0)
            Message(shown);
        return kModeLive;
    case kModeWalk:
        HandleFailedPage(filed, ref.fileName);
        return kModeWalk;
    default:
        Message(shown);
        return ref.mode;
    }
}

void ExamScreenBase::MarkFirstPageFailed(const OMR& record) {
    if (CParam::UseDtkOrder.get() != 0 && record.page == "1") {
        // Status 5 is what ProcessPage looks for before it lends the first page's number to later
        // pages. It lasts until another page "1" is filed or fails.
        m_firstPage = record;
        m_firstPage.status = 5;
    }
}

// Returns true only when the operator's values are in the record and the caller should carry on
// with it. On false, result holds the final answer for the page.
bool ExamScreenBase::FixUpPage(OMR& record, const std::string& message, const PageRef& ref, int& result) {
    Pack dlg;
    dlg.m_owner = this;
    dlg.SetOmr(record);
    dlg.m_pageGroups = m_pageGroups;
    if (CGxImage* shown = m_image.GetImage())
        dlg.SetImageHandle(std::unique_ptr<CGxImage>(shown->copy()));
    dlg.m_kindNames = m_abnormalTypes;
    dlg.m_message = message;
    dlg.DoModal();
    if (dlg.m_result == 1) {
        const SheetTexts& t = dlg.m_texts;
        record.ssh = t.room;
        record.ksh = t.examineeNo;
        record.zwh = t.seat;
        record.page = t.page;
        record.kgstr = t.answers;
        record.ab = t.ab;
        record.note = t.kind;
        // With the message cleared and status 0 the record passes the checks in ProcessPage that
        // had stopped it. The front page is updated too, so the back pairs with the typed
        // identity.
        record.msg.clear();
        record.status = 0;
        m_frontPage = record;
        return true;
    }
    if (dlg.m_result == 2 && dlg.m_rerecognizeImage) {
        m_image.ReleaseImage();
        m_image.m_image = std::move(dlg.m_rerecognizeImage);
        m_image.DisplayImage(1);
        // The dialog's image replaces the shown one and goes through the whole road again, without
        // rotation or border removal. If it fails by hand once more, this dialog opens again.
        result = ProcessPage(0, ref.roomPageNo, ref.runPageNo, ref.mode, "");
        return false;
    }
    if (m_road.abandonedFixUpClearsFront) {
        // On roads that ask for it, an abandoned page leaves no page number or examinee number for
        // the next back to inherit.
        m_frontPage.page.clear();
        m_frontPage.ksh.clear();
    }
    result = -1;
    return false;
}

// Keeps a copy of its own, so later changes to the view do not reach it. It must be called again
// after each step that changes the page; with no image shown the kept one is dropped.
void ExamScreenBase::KeepShownImage() {
    CGxImage* shown = m_image.GetImage();
    m_keptImage.reset(shown ? shown->copy() : nullptr);
}

// Failures here do not throw: a missing template, a missing image or an error while building the
// page come back as status 5 with a message. On success the corrected image replaces the one on
// screen.
OMR ExamScreenBase::RecognizePage(const std::string& pageHint, bool recognitionFlag) {
    OMR record;
    if (!m_template) {
        record.msg = "未载入模板";
        record.status = 5;
        return record;
    }
    CGxImage* shown = m_image.GetImage();
    if (shown == nullptr) {
        record.msg = "生成页错误:没有图片";
        record.status = 5;
        return record;
    }
    const auto options = RoomScanRules::RecognitionOptions(
        CParam::singleErrorCope.get(), CParam::OmrImage.get(), CParam::OmrBinarize.get(), recognitionFlag);
    // genPaperPage takes over the image it is given, so it gets a copy and the shown page stays in
    // place if it throws. With a hint that page number is used; without one, the expected next
    // page.
    std::unique_ptr<TPaperPage> page;
    try {
        if (!pageHint.empty())
            page = genPaperPage(m_template.get(), std::unique_ptr<TImageArea>(shown->copy()),
                                CUtils::ToInt(pageHint), 1, options.data(), false);
        else
            page = genPaperPage(m_template.get(), std::unique_ptr<TImageArea>(shown->copy()),
                                ExpectedNextPage(), 0, options.data(), false);
    } catch (const std::string& text) {
        record.msg = "生成页错误:" + text;
        record.status = 5;
        return record;
    }
    countMarkedGroups(page.get());
    evaluateAnswers(page.get());
    std::vector<OMRAnswerEntry> entries;
    for (const auto& [key, a] : page->answers) {
        entries.push_back({key, a.omrType, a.status, a.answer, a.message});
        // Type 2 marks identification by examinee number and type 4 by seat. If a page has both,
        // the later one in the map's order decides.
        if (a.status >= 0 || a.status == -2222) {
            if (a.omrType == 2)
                m_identifiedBy = 0;
            else if (a.omrType == 4)
                m_identifiedBy = 1;
        }
    }
    record = OMR::FromPageAnswers(page->pageno, page->dx, page->dy, entries, toResultString(page.get()));
    DropBlankNumber(record.ksh);
    DropBlankNumber(record.zwh);
    DropBlankNumber(record.ssh);
    // The image is moved out before destroyPaperPage gets the page. If it is already a CGxImage
    // the view takes it over directly; otherwise a new one is made from it. The kept copy is
    // renewed so that it matches the page on screen.
    if (record.status == 0 && page->image) {
        std::unique_ptr<TImageArea> image = std::move(page->image);
        auto* gx = dynamic_cast<CGxImage*>(image.get());
        m_image.ReleaseImage();
        if (gx != nullptr) {
            image.release();
            m_image.m_image.reset(gx);
        } else {
            m_image.m_image = std::make_unique<CGxImage>(image.get());
        }
        KeepShownImage();
        if (page->turned)
            record.status = 3;
    }
    destroyPaperPage(page.get());
    // Template page 3 is page 1 of paper B here. This comes before the page map, which therefore
    // looks up "1" and not "3"; the map's own paper letter wins if it has one.
    if (CParam::OMR_AB.get() != 0 && record.page == "3") {
        record.page = "1";
        record.ab = "B";
    }
    const OMR mapped = CParam::LookupPageMap(record.page);
    record.page = mapped.page;
    if (!mapped.ab.empty())
        record.ab = mapped.ab;
    return record;
}

OMR ExamScreenBase::RecognizeShownPage() {
    OMR record = RecognizePage(m_fixedPageCheck != 0 ? m_fixedPage : std::string());
    // Each page "1" starts a new paper, so the value moves on before it is assigned: with pages 1,
    // 2, 1 the first two share a value and the third gets the next. In these modes it replaces
    // whatever was read from the sheet.
    if ((m_matchMode == kNumberUp || m_matchMode == kSeatUp) && record.page == "1")
        AdvanceModeValue();
    if (m_matchMode == kGivenNumber || m_matchMode == kNumberUp)
        record.ksh = m_modeValue;
    else if (m_matchMode == kGivenSeat || m_matchMode == kSeatUp)
        record.zwh = m_modeValue;
    return record;
}

std::string ExamScreenBase::ReadBarcode(TImageArea* image) {
    return image != nullptr ? m_bar.DecodeImageArea(image) : std::string();
}

void ExamScreenBase::RemoveBorders() {
    m_image.ClearImageBorders(CParam::CROP_BORDER_L.get(), CParam::CROP_BORDER_T.get(),
                              CParam::CROP_BORDER_R.get(), CParam::CROP_BORDER_B.get(), 255);
}

// An empty text asks about all pages of the subject. A number beyond dtkface gives 0, as does a
// page whose group list is missing or empty; ProcessPage then fills the back from its front.
int ExamScreenBase::PageHasFields(const std::string& pageText) const {
    for (int i = 1; i <= m_user.km.dtkface; ++i) {
        const std::string key = CUtils::IntToStr(i);
        if (!pageText.empty() && pageText != key)
            continue;
        auto it = m_pageGroups.find(key);
        if (it != m_pageGroups.end() && !it->second.empty())
            return 1;
    }
    return 0;
}

void ExamScreenBase::RoundTripTif(HGLOBAL bitmap) {
    // The page is recognised as it will be kept. A plain TIFF holds our 8-bit grey and colour
    // pages exactly, and the page read back from one is the page as shown (the same matrix, rows
    // and threshold): that needs no file. Only a page the view would not write as a plain TIFF of
    // itself goes through a file of this run alone.
    const bool plainTiff = m_image.GetImage() != nullptr && !m_image.m_scrambled &&
                           !(m_image.m_saveAlternate && m_image.m_alternateImage);
    if (plainTiff)
        return;
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "tessal-page-XXXXXX.tif").string();
    // mkstemps replaces the six X's in place and creates the file, so each run has its own; 4 is
    // the length of ".tif", which must stay at the end.
    const int fd = ec ? -1 : mkstemps(pattern.data(), 4);
    if (fd >= 0)
        close(fd);
    if (fd < 0 || m_image.SaveImageFile(pattern, 80) <= 0) {
        // The scanned page itself is processed: never a page read before.
        Message("保存图片失败");
    } else {
        // The view is emptied before the file is read back; if that fails, the scanned bitmap is
        // loaded again so that the page is not lost.
        m_image.ReleaseImage();
        if (m_image.LoadImageFile(pattern) < 1) {
            m_image.ReleaseImage();
            m_image.LoadDIBHandle(bitmap);
        }
    }
    if (fd >= 0)
        std::filesystem::remove(pattern, ec);
}
