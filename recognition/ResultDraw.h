// Drawing of recognition results and template marks over a page shown in the image
// view. Every figure is drawn exclusive-or (R2_NOTXORPEN), so drawing it again
// removes it; the screens redraw the page image before drawing a result again.
// A group's left edge on the image is its x - dx and its top edge its y - dy.
#pragma once

#include <string>

class TImageDrawTarget;
class TMbLocateImg;
class TOmrGrid;
class TOmrGroup;
class TPaperPage;

// The cell border lines of a group definition or a read group.
void drawGroupGrid(TImageDrawTarget* view, const TOmrGrid* group);
void drawGroupFrame(TImageDrawTarget* view, const TOmrGrid* group);
// One cell, 2 pixels larger on every side.
void drawCellRect(TImageDrawTarget* view, const TOmrGrid* group, int row, int column, bool invalidate);
// The cells the group read as marked ('1' in its answer table).
void drawGroupMarks(TImageDrawTarget* view, const TOmrGroup* group);
// mode 1 shows, 0 hides, anything else toggles the mark's rectangle; draws only
// when that changes the mark's shown flag.
void drawMarkRect(TImageDrawTarget* view, TMbLocateImg* mark, int mode);
// The location marks found on the page where they were found, and the check
// points of its template page at their template place moved by the page's shift.
int drawFoundMarks(TImageDrawTarget* view, const TPaperPage* page);
// A stored sheet from its result string; a text that does not read draws nothing.
void drawResultString(TImageDrawTarget* view, const std::string& resultString, bool grid, bool marks);
