// Scores typed in by hand on a homework card, without widgets: the 0 to 2 check of a score cell
// (the score dialog and the "修改" button share it), and the correction of one page of a
// student's card with the card built again, the pages whose question images must be cut again
// and the question numbers that changed or went away.
#pragma once

#include "common/XS_ZYK.h"

#include <string>
#include <utility>
#include <vector>

namespace HomeworkCorrection {

// The number a score cell starts with, after its leading blanks: an optional sign and the digits
// that follow; 0 when the text does not start with a number.
long ReadScoreNumber(const std::string& cell);

// A score typed in by hand is 0, 1 or 2 by the number it starts with. A text holding "," ";" or
// "=" is refused as well: those characters separate the items of the score texts it goes into.
bool IsAllowedScore(const std::string& cell);

// The score list as the edit text of ApplyScoreText: "r=cell" for every row r whose cell is
// neither empty nor a single blank, joined by ",". refusal is "第N题分数必须在0到2之间" for the
// first cell that is not allowed (text then empty).
struct EditText {
    std::string text;
    std::string refusal;
};
EditText BuildEditText(const std::vector<std::string>& cells);

// The question images of one page of the corrected card that are written again: the page as the
// rebuilt card holds it, its questions under their numbers now (each with its cut rectangle), and
// the numbers that changed (old, new) for the screen to rename or replace.
struct PageCuts {
    OMR_ZY page;
    std::vector<ZY_ST> questions;
    std::vector<std::pair<std::string, std::string>> renumbered;
};

// The outcome of a correction. With a refusal nothing changed and the rest is empty.
struct Correction {
    std::string refusal;
    XS_ZYK card; // the card built again, page by page, with the edited page in its place
    int changed = 0;
    int countChanged = 0;
    // The edited page first (when changed), then every later page (when the number of questions
    // changed), in card order.
    std::vector<PageCuts> cuts;
    // Question numbers the card had before and has no longer: their cut images are out of date.
    std::vector<std::string> dropped;
};

// The "修改" command on the cells of the score list, for the student's card and the chosen page
// index (-1 when no page is chosen); studentChosen is whether a student row is selected. The
// checks in the order the operator meets them: the cells, an empty edit text ("请输入成绩串"),
// no student ("请选择要修改的学生"), no page ("请选择要修改的作业卡"), a card without pages
// ("该学生没有识别成功的作业卡"), a page index past the card's pages ("非法作业卡").
Correction Correct(const std::vector<std::string>& cells, bool studentChosen, const XS_ZYK& card,
                   int pageIndex);

} // namespace HomeworkCorrection
