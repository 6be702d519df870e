/*
 * Takes one image through recognition in a fixed order: genPaperPage builds the page,
 * countMarkedGroups and evaluateAnswers work on it, and the record is filled from the page before
 * the page is destroyed. Failures come back inside the record as a message with status 5.
 */
#include "recognition/PageRecord.h"

#include "common/CParam.h"
#include "image/TImageArea.h"
#include "recognition/AnswerMap.h"
#include "recognition/PaperPageEntry.h"
#include "recognition/ResultString.h"
#include "recognition/TPaperPage.h"

#include <memory>
#include <vector>

std::array<int, 5> RecognitionOptions() {
    // The third entry is inverted: an OmrImage of 0 gives 1, any other value gives 0.
    return {CParam::singleErrorCope.get(), -1, CParam::OmrImage.get() == 0 ? 1 : 0, CParam::OmrBinarize.get(),
            0};
}

std::vector<OMRAnswerEntry> AnswerEntriesOf(const TPaperPage& page) {
    std::vector<OMRAnswerEntry> entries;
    for (const auto& [key, a] : page.answers)
        entries.push_back({key, a.omrType, a.status, a.answer, a.message});
    return entries;
}

OMR RecognizePageRecord(TMbTemplate* tpl, TImageArea& image, int pageHint,
                        const std::array<int, 5>& options) {
    OMR record;
    if (tpl == nullptr) {
        record.msg = "未载入模板";
        record.status = 5;
        return record;
    }
    std::unique_ptr<TPaperPage> page;
    try {
        // genPaperPage consumes its image, so it gets a copy and the caller keeps the original.
        // Mode 1 makes it take pageHint without searching.
        page =
            genPaperPage(tpl, std::unique_ptr<TImageArea>(image.copy()), pageHint, 1, options.data(), false);
    } catch (const std::string& text) {
        record.msg = "生成页错误:" + text;
        record.status = 5;
        return record;
    }
    countMarkedGroups(page.get());
    evaluateAnswers(page.get());
    record = OMR::FromPageAnswers(page->pageno, page->dx, page->dy, AnswerEntriesOf(*page),
                                  toResultString(page.get()));
    destroyPaperPage(page.get());
    return record;
}
