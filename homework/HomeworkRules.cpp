/*
 * Holds the homework screen's decisions as functions without shared state: the results depend on
 * the arguments alone. PageFromAnswers turns the engine's answer groups into a page and gathers
 * group failures in its status and message. For a two-sided sheet, MakeSecondSide derives the
 * back's identity from the front, and SecondSideFailure judges the pair. The remaining functions
 * parse preset and combo texts or build the texts and colours of student rows.
 */
#include "homework/HomeworkRules.h"

#include "common/CUtils.h"
#include "common/ZY_ST.h"
#include "scan_room/RowColours.h"

#include <fmt/format.h>

namespace HomeworkRules {

namespace {

// The text up to the next "_" of rest, rest continuing after it; empty (rest unchanged) when
// there is no "_" left.
std::string NextField(std::string& rest) {
    // Consumes the field and its "_": "12_3_4" returns "12" and leaves "3_4". Without a "_" the
    // rest is left for the caller, which is how ApplyPreset still finds the last field.
    const auto cut = rest.find('_');
    if (cut == std::string::npos)
        return {};
    std::string field = rest.substr(0, cut);
    rest = rest.substr(cut + 1);
    return field;
}

bool IsBlankAnswer(const std::string& answer) {
    return answer.empty() || answer == "000";
}

} // namespace

bool ApplyPreset(const std::string& preset, TT& set) {
    // "01_12_3_4_7_2_30" gives kmh "01", tth "12", xxh 3, xdh 4, njh 7, bjh 2 and sts 30. In a
    // short text the last piece goes to sts: "01_5" leaves tth empty and sets sts to 5. Both
    // refusals come before the first assignment, so set is never half written by them.
    const auto first = preset.find('_');
    if (first == std::string::npos || first == 0)
        return false;
    set.kmh = preset.substr(0, first);
    std::string rest = preset.substr(first + 1);
    set.tth = NextField(rest);
    set.xxh = CUtils::ToInt(NextField(rest));
    set.xdh = CUtils::ToInt(NextField(rest));
    set.njh = CUtils::ToInt(NextField(rest));
    set.bjh = CUtils::ToInt(NextField(rest));
    set.sts = CUtils::ToInt(rest);
    return true;
}

std::string QuestionCountRefusal(const TT& set) {
    // Both ends are allowed: with eleven boxes a page, 1089 passes and 1090 is refused.
    if (set.sts >= 0 && set.sts <= kMaxQuestions)
        return {};
    return fmt::format("题数{}超出了作业卡能容纳的范围(0到{}道题)", set.sts, kMaxQuestions);
}

std::string UnscannedNumbers(int sts) {
    std::string text;
    for (int n = 1; n <= sts; ++n)
        text += (n > 1 ? "," : "") + CUtils::IntToStr(n);
    return text;
}

std::string BlankScores(int sts) {
    std::string text;
    for (int n = 1; n <= sts; ++n)
        text += (n > 1 ? ";" : "") + CUtils::IntToStr(n) + ZY_ST::BlankScore();
    return text;
}

std::string ClassHeader(const TT& set) {
    return fmt::format("{}年{}班", set.njh, set.bjh);
}

OMR_ZY PageFromAnswers(int pageIndex, const std::vector<OMRAnswerEntry>& answers) {
    OMR_ZY page;
    page.qkflag = "0";
    page.ab = "A";
    // Index 0 gives "1" and index 1 gives "2". A negative index also counts as page 1, while 2 or
    // more gives a page text that fails the check below.
    page.page = pageIndex > 0 ? CUtils::IntToStr(pageIndex + 1) : "1";
    if (page.page != "1" && page.page != "2") {
        page.status = kFailed;
        page.msg = "页码识别错误:" + page.page;
    }
    for (const OMRAnswerEntry& e : answers) {
        // A failed group does not end the loop: its text is appended, so msg can name several
        // groups, and the good groups are still stored. Status -2222 is the one negative value
        // that is handled like a read group.
        if (e.status < 0 && e.status != -2222) {
            page.msg += "识别" + e.key + "失败:" + e.message;
            page.status = kFailed;
            continue;
        }
        // Taken before the blank test, so a seat that reads "000" or empty is stored as it is
        // instead of being skipped.
        if (e.omrType == 4) {
            page.zwh = e.answer;
            continue;
        }
        if (IsBlankAnswer(e.answer))
            continue;
        // The template reader keeps group names in capitals.
        if (e.key == "zypno" || e.key == "ZYPNO") {
            page.zypno = e.answer;
        } else if (e.key.rfind("F#", 0) == 0) {
            // "F#01" names box 1 as "F#1" does; a group numbered outside the eleven boxes of a card
            // page has no box to go to.
            const int k = CUtils::ToInt(e.key.substr(2));
            // Groups count from 1 and items from 0, so "F#11" fills item 10. The range test must
            // come before SetItem, since the number is taken from the group's name.
            if (k < 1 || k > OMR_ZY::kItemCount)
                continue;
            ZY_ScoreItem item;
            item.value = CUtils::TrimBlanks(e.answer);
            page.SetItem(k - 1, item);
        }
    }
    if (page.zypno.empty() || page.zypno == "0")
        page.zypno = "1";
    return page;
}

int ExpectedPage(const OMR_ZY& lastPage) {
    return !lastPage.page.empty() && CUtils::ToInt(lastPage.page) == 1 ? 2 : 1;
}

int SecondSidePage(const OMR_ZY& first) {
    return CUtils::ToInt(first.page) + 1;
}

void MakeSecondSide(OMR_ZY& second, const OMR_ZY& first) {
    second.zwh = first.zwh;
    second.page = CUtils::IntToStr(SecondSidePage(first));
    second.face = "0";
    // The two sides take neighbouring card pages: a front with zypno "3" gives its back "4".
    second.zypno = CUtils::IntToStr(CUtils::ToInt(first.zypno) + 1);
}

std::string SecondSideFailure(const OMR_ZY& first, const OMR_ZY& second, bool byHand) {
    // When neither side was read, the first side's message is the one reported; the second's is
    // used only if the first was read.
    if (!IsRead(second)) {
        if (IsRead(first))
            return byHand ? "背面OMR识别错误\n" + second.msg : "背面识别出错!" + second.msg;
        return byHand ? "正面OMR识别错误\n" + first.msg : "双面扫前一页识别出错!" + first.msg;
    }
    const int page = CUtils::ToInt(second.page);
    if (page % 2 != 0)
        return fmt::format("双面扫描试卷放反了!\n页码是:{},必须为单数!", page);
    return {};
}

bool SeatMatches(const std::string& rowSeat, const std::string& readSeat) {
    return CUtils::ToInt(rowSeat) == CUtils::ToInt(readSeat);
}

ui::UiColor RowBack(const std::string& state, const std::string& problem) {
    if (!problem.empty())
        return ui::UiRgb(255, 0, 0);
    return state == "扫描完成" ? RowColours::kCompletedBack : RowColours::kScanningBack;
}

int GradeNoOf(const std::string& item) {
    const auto dot = item.find('.');
    return dot == std::string::npos ? 0 : CUtils::ToInt(item.substr(0, dot));
}

int ClassNoOf(const std::string& item) {
    static const std::string suffix = "班";
    std::string number = item;
    // The size test keeps the subtraction from wrapping around on a text shorter than the suffix,
    // which would make compare throw. The suffix is measured in bytes, so the multi-byte character
    // goes as a whole: "3班" gives 3, and a plain "3" is read as it stands.
    if (number.size() >= suffix.size() &&
        number.compare(number.size() - suffix.size(), suffix.size(), suffix) == 0)
        number.erase(number.size() - suffix.size());
    return CUtils::ToInt(number);
}

std::string SubjectCodeOf(const std::string& item) {
    const auto dot = item.find('.');
    // The code stays text, so a leading zero survives: "01.x" gives "01".
    return dot == std::string::npos ? std::string() : item.substr(0, dot);
}

} // namespace HomeworkRules
