// Placing one option group of a recognised page again before its cells are
// measured: the page's shift, then a nearby location mark, then the group's check
// point, and, when that does not vouch for the place, the group's first row and
// first column border searched in the image. A shift is kept only when the
// group's printed borders lie where the template puts them.
#pragma once

class TOmrGroup;
class TPaperPage;

// Results of the start searches that are not a profile position.
constexpr int kStartNoSearch = 2000;
constexpr int kStartNotFound = 2001;
constexpr int kStartInkedBothEnds = 2002;

// Whether the border searches are on for the group: bit 0x80 of the page's option
// bits when they are given, else of the definition's us.
bool positionSearchOn(const TOmrGroup& group);

// The profile line where the group's first row begins, or one of the codes above.
int findRowStart(TOmrGroup& group);
// The profile column where the group's first option begins, or one of the codes.
int findColumnStart(TOmrGroup& group);
int rowCheckThreshold(const TOmrGroup& group);
int columnCheckThreshold(const TOmrGroup& group);
// 0 when the borders lie on the printed layout of the image, -1 too few inked
// borders, -2 too few clean gaps between them.
int checkColumnBorders(TOmrGroup& group);
int checkRowBorders(TOmrGroup& group);
// Re-finds the printed box of every cell of a box group; the number found.
int relocateBoxes(TOmrGroup& group);

// The check-point slot of the template's current page nearest to (x, y); -1 none.
int nearestCheckPoint(const TPaperPage& page, int x, int y);
// Rates the group's check point; true when it has none or it reached its minRate.
bool testGroupCheckPoint(TPaperPage& page, TOmrGroup& group);

// Sets the group's shift (dx, dy); true when the place was accepted or needed no
// search, false when the search was off or found nothing.
bool fixPosition(TOmrGroup& group);
