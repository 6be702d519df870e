/*
 * Question numbers here are positions counted across the sorted pages, so all functions depend on
 * that order. BuildPages establishes it and renumbers the pages; the scoring functions then walk
 * the pages from the front with a running count.
 */
#include "common/XS_ZYK.h"

#include "common/CUtils.h"

#include <algorithm>

int XS_ZYK::BuildPages(OMR_ZY page) {
    // Copied first because the page is moved into the list below, while the key is still needed to
    // recognise it after sorting.
    const std::string key = page.zypno;
    auto same = std::find_if(pages.begin(), pages.end(), [&](const OMR_ZY& p) { return p.zypno == key; });
    if (same != pages.end())
        pages.erase(same);
    pages.push_back(std::move(page));
    std::stable_sort(pages.begin(), pages.end(),
                     [](const OMR_ZY& a, const OMR_ZY& b) { return a.zypno < b.zypno; });
    // Every start is recomputed, as a page sorted in front shifts those behind it. Pages "1" with
    // 3 questions, "10" with 2 and a new "2" get the starts 1, 4 and 6, and 6 is returned.
    int start = 1;
    int result = 0;
    for (OMR_ZY& p : pages) {
        p.startNo = start;
        if (p.zypno == key)
            result = start;
        start += static_cast<int>(p.GetQuestions().size());
    }
    return result;
}

int XS_ZYK::CountQuestions() const {
    int total = 0;
    for (const OMR_ZY& p : pages)
        total += static_cast<int>(p.GetQuestions().size());
    return total;
}

std::string XS_ZYK::BuildScoreText(int n) const {
    std::string text;
    int k = 0;
    for (const OMR_ZY& p : pages) {
        for (const ZY_ST& q : p.GetQuestions()) {
            // A card with fewer than n questions just ends the text earlier; nothing is filled in.
            if (++k > n)
                return text;
            if (k > 1)
                text += ";";
            text += CUtils::IntToStr(k) + q.FormatScore();
        }
    }
    return text;
}

std::string XS_ZYK::CheckScores(int n) const {
    std::string invalid;
    int total = 0;
    for (const OMR_ZY& p : pages) {
        for (const ZY_ST& q : p.GetQuestions()) {
            ++total;
            // Questions beyond n are counted, but their scores are not checked.
            if (total <= n && q.IsInvalidScore()) {
                if (!invalid.empty())
                    invalid += ";";
                invalid += CUtils::IntToStr(total) + ":" + q.GetLastValue();
            }
        }
    }
    std::string message;
    // One extra question gives no message: with n 5, a total of 6 passes and 7 gives "多了2道题".
    if (total > n + 1) {
        message = "多了" + CUtils::IntToStr(total - n) + "道题";
    } else if (total < n) {
        for (int k = total + 1; k <= n; ++k) {
            if (!message.empty())
                message += ",";
            message += CUtils::IntToStr(k);
        }
    }
    if (!invalid.empty())
        message += (message.empty() ? "" : ";") + std::string("分数非法:") + invalid;
    return message;
}

OMR_ZY XS_ZYK::GetPage(int index) const {
    if (index < 0 || index >= GetPageCount())
        return OMR_ZY();
    return pages[static_cast<std::size_t>(index)];
}

bool XS_ZYK::HasPage(const std::string& zypno) const {
    return FindPage(zypno) >= 0;
}

int XS_ZYK::FindPage(const std::string& zypno) const {
    auto it = std::find_if(pages.begin(), pages.end(), [&](const OMR_ZY& p) { return p.zypno == zypno; });
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}
