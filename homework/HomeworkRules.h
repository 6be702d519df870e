// Decisions of the homework screen that need no widget: the user's question-set preset, the texts
// of a student who has no card yet, a recognised card page as a homework page, the second side of
// a two-sided sheet, the seat match, the row colours and the choices of the question-set dialog.
#pragma once

#include "common/OMR.h"
#include "common/OMR_ZY.h"
#include "common/TT.h"
#include "platform/ui/UiIds.h"

#include <string>
#include <vector>

namespace HomeworkRules {

// Page status values of a homework page.
constexpr int kRecognised = 0;
constexpr int kTurned = 3; // recognised after the engine turned the page by 180 degrees
constexpr int kFailed = 5;

inline bool IsRead(const OMR_ZY& page) {
    return page.status == kRecognised || page.status == kTurned;
}

// The preset "kmh_tth_xxh_xdh_njh_bjh_sts" read into set; false (set unchanged) for a text without
// "_" or one that begins with it. Fields that are missing stay empty (0), and sts is the number
// read from what remains.
bool ApplyPreset(const std::string& preset, TT& set);

// The most questions a student's card can hold: 99 card pages (a card's page field has two digits
// at most) of eleven score boxes each.
constexpr int kMaxQuestions = 99 * OMR_ZY::kItemCount;
// Empty when the set's question count can be judged against a card (0 to kMaxQuestions); else
// why not, for the operator. Checked before anything is sized by the count.
std::string QuestionCountRefusal(const TT& set);

// A student without a card: the question numbers 1 to sts joined by "," (all missing), and the
// blank score of each question joined by ";". Both empty for sts 0 or less.
std::string UnscannedNumbers(int sts);
std::string BlankScores(int sts);

// The header of a set: "%d年%d班" of grade and class.
std::string ClassHeader(const TT& set);

// A recognised page's answer map as a homework page. pageIndex is the engine's 0-based page index.
// The seat is the answer of the group of kind 4, whatever it reads; "zypno" gives the card's page
// number ("1" when it reads empty or "0"); "F#k" (k 1 to 11, "F#01" too) gives score box k-1, blanks trimmed;
// answers "000" and empty are left out, and so is a score group whose number is outside 1..11.
// A group that failed adds "识别<name>失败:<message>" and fails the page, as does a page text other
// than "1" or "2" ("页码识别错误:<text>", first in the message).
OMR_ZY PageFromAnswers(int pageIndex, const std::vector<OMRAnswerEntry>& answers);

// The page hint of a first side with no hint: 2 when the last page read as page 1, else 1.
int ExpectedPage(const OMR_ZY& lastPage);

// The second side of the sheet whose first side is first: its page number (first's plus one).
int SecondSidePage(const OMR_ZY& first);
// Gives a recognised second side the first side's seat, its page number, type "0" (eleven boxes)
// and the first side's card page number plus one.
void MakeSecondSide(OMR_ZY& second, const OMR_ZY& first);
// Why a second side cannot be used, for filing (byHand false) or for the operator's manual mode;
// empty when both sides were read and the page number of the second is even.
std::string SecondSideFailure(const OMR_ZY& first, const OMR_ZY& second, bool byHand);

// The seat of a list row matches the seat read from a card when both read as the same decimal
// number ("07" matches "7"; a text without digits counts as 0).
bool SeatMatches(const std::string& rowSeat, const std::string& readSeat);

// Row colours of a student: the background of "扫描完成", of any other state, and red whenever the
// card has a problem text.
ui::UiColor RowBack(const std::string& state, const std::string& problem);

// ---- The question-set dialog's combo texts ----
// The number before the first "." of a grade item ("7.初一" gives 7); 0 without ".".
int GradeNoOf(const std::string& item);
// The class item without its trailing "班" (the character, not two bytes) as a number.
int ClassNoOf(const std::string& item);
// The text before the first "." of a subject item; empty without ".".
std::string SubjectCodeOf(const std::string& item);

} // namespace HomeworkRules
