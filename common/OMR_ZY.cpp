/*
 * Turns the score boxes of a homework page into questions with crop rectangles, and refills the
 * boxes from a score text. A box counts as a question only while its value is non-empty, so
 * filling or clearing a box also renumbers the questions after it. Both directions work on the
 * shared items array, within the box count of the face.
 */
#include "common/OMR_ZY.h"

#include "common/CUtils.h"

#include <map>

int OMR_ZY::GetItemCount() const {
    return face == "1" ? 10 : 11;
}

void OMR_ZY::GetDefaultItemRect(int i, int& left, int& top, int& right, int& bottom) const {
    left = face == "1" ? 724 : 726;
    top = (face == "1" ? 192 : 108) + 98 * i;
    right = left + 58;
    bottom = top + 98;
}

bool OMR_ZY::SetItem(int n, const ZY_ScoreItem& item) {
    if (n < 0 || n >= kItemCount)
        return false;
    ZY_ScoreItem& box = items[static_cast<std::size_t>(n)];
    box.index = n;
    box.value = item.value;
    // For a value of blanks only, the search gives npos, and npos + 1 wraps to 0, so the whole
    // text goes and the box counts as unfilled.
    box.value.erase(box.value.find_last_not_of(' ') + 1);
    box.left = item.left;
    box.top = item.top;
    box.right = item.right;
    box.bottom = item.bottom;
    return true;
}

std::vector<ZY_ST> OMR_ZY::GetQuestions() const {
    std::vector<ZY_ST> questions;
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        const ZY_ScoreItem& box = items[static_cast<std::size_t>(i)];
        if (box.value.empty())
            continue;
        int left = box.left, top = box.top, right = box.right, bottom = box.bottom;
        // A left edge of 0 means no stored rectangle. For face "1", box 2 then gets top 192 + 98 *
        // 2 = 388 and bottom 486.
        if (box.left == 0)
            GetDefaultItemRect(i, left, top, right, bottom);
        ZY_ST q;
        q.index = i;
        q.number = CUtils::IntToStr(startNo + static_cast<int>(questions.size()));
        q.cropLeft = 15;
        q.cropTop = top - 30;
        // A question's lower edge is known only once the next filled box is found. With a default
        // box, bottom - 80 lies 18 pixels below that box's top, so neighbouring crops overlap.
        if (!questions.empty()) {
            questions.back().cropRight = right + 10;
            questions.back().cropBottom = bottom - 80;
        }
        q.values.push_back(box.value);
        questions.push_back(std::move(q));
    }
    if (!questions.empty()) {
        int left, top, right, bottom;
        GetDefaultItemRect(count - 1, left, top, right, bottom);
        questions.back().cropRight = right + 10;
        questions.back().cropBottom = bottom + 10;
    }
    return questions;
}

void OMR_ZY::ApplyScoreText(const std::string& text, int& changed, int& countChanged) {
    const int count = GetItemCount();
    // Must be counted before the boxes are overwritten below.
    const std::size_t questionsBefore = GetQuestions().size();
    if (text.empty()) {
        for (ZY_ScoreItem& box : items)
            box.value.clear();
        changed = 0;
        countChanged = questionsBefore > 0 ? 1 : 0;
        return;
    }
    std::map<int, std::string> scores;
    std::vector<std::string> pieces = CUtils::SplitToList(text, ",");
    for (const std::string& piece : pieces) {
        std::size_t eq = piece.find('=');
        if (eq == std::string::npos)
            continue;
        // emplace keeps the first entry when a box number occurs twice.
        scores.emplace(CUtils::ToInt(piece.substr(0, eq)), piece.substr(eq + 1));
    }
    for (int k = 0; k < count; ++k) {
        ZY_ScoreItem& box = items[static_cast<std::size_t>(k)];
        auto it = scores.find(k);
        if (it != scores.end() && !box.value.empty())
            changed = 1;
        box.value = it != scores.end() ? it->second : std::string();
    }
    if (pieces.size() != questionsBefore) {
        changed = 1;
        countChanged = 1;
    } else {
        countChanged = 0;
    }
}
