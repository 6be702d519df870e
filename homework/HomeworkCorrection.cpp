/*
 * Checks hand-typed scores and applies them to one page of a student's card, working on copies so
 * that the caller's card stays as it was. The cells become one edit text, that text is applied to
 * a copy of the chosen page, and a new card is built from the pages in their old order. Old and
 * new pages are then compared to find the question images to cut again and the numbers that went
 * away. A refusal at any check returns before a page is read.
 */
#include "homework/HomeworkCorrection.h"

#include <fmt/format.h>

#include <set>

namespace HomeworkCorrection {

long ReadScoreNumber(const std::string& cell) {
    std::size_t i = cell.find_first_not_of(" \t");
    if (i == std::string::npos)
        return 0;
    bool negative = false;
    if (cell[i] == '+' || cell[i] == '-') {
        negative = cell[i] == '-';
        ++i;
    }
    long value = 0;
    // The whole digit run is walked, but value stops growing once it reaches 1000: "12345" gives
    // 1234. Text after the digits is ignored.
    for (; i < cell.size() && cell[i] >= '0' && cell[i] <= '9'; ++i)
        if (value < 1000) // far enough past 2 to refuse, short of any overflow
            value = value * 10 + (cell[i] - '0');
    return negative ? -value : value;
}

bool IsAllowedScore(const std::string& cell) {
    // Separators are tested first because ReadScoreNumber stops at them: "1,2" would otherwise
    // pass as 1 and split into two items of the edit text.
    if (cell.find_first_of(",;=") != std::string::npos)
        return false;
    const long n = ReadScoreNumber(cell);
    return n >= 0 && n <= 2;
}

EditText BuildEditText(const std::vector<std::string>& cells) {
    EditText edit;
    for (std::size_t r = 0; r < cells.size(); ++r) {
        const std::string& cell = cells[r];
        if (cell.empty() || cell == " ")
            continue;
        if (!IsAllowedScore(cell))
            return {{}, fmt::format("第{}题分数必须在0到2之间", r + 1)};
        if (!edit.text.empty())
            edit.text += ",";
        // Keys are 0-based rows while the refusal counts from 1: cells "2", "", "1" give
        // "0=2,2=1", and a bad third cell is reported as question 3.
        edit.text += fmt::format("{}={}", r, cell);
    }
    return edit;
}

namespace {

// The question numbers of a page, in box order.
std::vector<std::string> NumbersOf(const OMR_ZY& page) {
    std::vector<std::string> numbers;
    for (const ZY_ST& q : page.GetQuestions())
        numbers.push_back(q.number);
    return numbers;
}

PageCuts CutsOf(const OMR_ZY& before, const OMR_ZY& after) {
    PageCuts cuts{after, after.GetQuestions(), {}};
    const std::vector<ZY_ST> old = before.GetQuestions();
    // Questions are paired by index, which identifies them within the page, because the number is
    // what may have changed. A question whose index the old page lacks adds no renumbered entry.
    for (const ZY_ST& q : cuts.questions)
        for (const ZY_ST& o : old)
            if (o.index == q.index && o.number != q.number)
                cuts.renumbered.emplace_back(o.number, q.number);
    return cuts;
}

} // namespace

Correction Correct(const std::vector<std::string>& cells, bool studentChosen, const XS_ZYK& card,
                   int pageIndex) {
    Correction out;
    const EditText edit = BuildEditText(cells);
    if (!edit.refusal.empty())
        out.refusal = edit.refusal;
    else if (edit.text.empty())
        out.refusal = "请输入成绩串";
    else if (!studentChosen)
        out.refusal = "请选择要修改的学生";
    else if (pageIndex < 0)
        out.refusal = "请选择要修改的作业卡";
    else if (card.GetPageCount() == 0)
        out.refusal = "该学生没有识别成功的作业卡";
    else if (pageIndex >= card.GetPageCount())
        out.refusal = "非法作业卡";
    if (!out.refusal.empty())
        return out;

    // The checks above leave pageIndex within 0 to GetPageCount() - 1, so the page reads from here
    // on are in range.
    const OMR_ZY original = card.GetPage(pageIndex);
    OMR_ZY edited = original;
    edited.ApplyScoreText(edit.text, out.changed, out.countChanged);
    for (int i = 0; i < card.GetPageCount(); ++i)
        out.card.BuildPages(i == pageIndex ? edited : card.GetPage(i));

    // The rebuilt card keeps the order of its page keys; pages are found again by key.
    const auto pageNow = [&](const std::string& zypno) {
        for (const OMR_ZY& p : out.card.pages)
            if (p.zypno == zypno)
                return p;
        return OMR_ZY();
    };
    if (out.changed != 0)
        out.cuts.push_back(CutsOf(original, pageNow(original.zypno)));
    // The pages after the edited one in the card's order are those whose numbers move.
    if (out.countChanged != 0)
        for (int i = pageIndex + 1; i < card.GetPageCount(); ++i)
            out.cuts.push_back(CutsOf(card.GetPage(i), pageNow(card.GetPage(i).zypno)));

    // Numbers are collected over the whole new card, so one that merely moved to another page is
    // not reported as dropped.
    std::set<std::string> now;
    for (const OMR_ZY& p : out.card.pages)
        for (const std::string& n : NumbersOf(p))
            now.insert(n);
    for (const OMR_ZY& p : card.pages)
        for (const std::string& n : NumbersOf(p))
            if (now.count(n) == 0)
                out.dropped.push_back(n);
    return out;
}

} // namespace HomeworkCorrection
