/*
 * Turns the measured cell densities of one option group into marks and the marks into answer text.
 * A group takes its layout and thresholds from a template definition, the densities are measured
 * on the page image, and each line is then decided into a work string that is stored in the answer
 * table. The text and sum methods read that table and look up the marked cells in the definition's
 * omrmap, so they give useful results only after a decision run. Status, message, cardmode and the
 * answer table are shared by the line decisions, and the definition must outlive the group because
 * it is read at every stage.
 */
#include "recognition/TOmrGroup.h"

#include "recognition/TOmrGroupDef.h"
#include "recognition/TPaperPage.h"
#include "recognition/TextValue.h"

#include <fmt/format.h>

#include <strings.h>

TOmrGroup::TOmrGroup() {
    init();
}

TOmrGroup::TOmrGroup(int items, int options) : TOmrGrid(items, options) {
    init();
}

TOmrGroup::~TOmrGroup() {
    release();
}

// Runs after the base constructor, so the ink percentages set here replace the grid's starting
// value of 40. The grid's layout, image and matrices are left alone.
void TOmrGroup::init() {
    page = nullptr;
    definition = nullptr;
    xSearchMargin = 30;
    ySearchMargin = 30;
    answerTable.clear();
    answerText.clear();
    status = 0;
    message.clear();
    lineTexts.clear();
    markIndex = -1;
    checkIndex = -1;
    checkRate = -1;
    lineInkPercent = 30;
    columnInkPercent = 30;
}

// Hides the base method of the same name, which is not virtual: a call through a TOmrGrid pointer
// would leave the answer table and texts in place. Page, definition and image are not owned and
// stay untouched.
void TOmrGroup::release() {
    freeAnswerTable();
    lineTexts.clear();
    message.clear();
    TOmrGrid::release();
}

// A null definition only clears the pointer; the other fields keep their values. The density
// matrices are neither copied nor resized here, so the group must already be sized for the
// definition's items and options, as readGroupAt does through the constructor.
void TOmrGroup::initFromDefinition(TOmrGroupDef* def) {
    definition = def;
    if (!def)
        return;
    ogname = def->ogname;
    x = def->x;
    y = def->y;
    width = def->width;
    height = def->height;
    omrGroupDirection = def->omrGroupDirection;
    optionNum = def->optionNum;
    itemNum = def->itemNum;
    omrType = def->omrType;
    fillType = def->fillType;
    multOption = def->multOption;
    minoxlen = def->minoxlen;
    maxoxlen = def->maxoxlen;
    minoylen = def->minoylen;
    maxoylen = def->maxoylen;
    mingxlen = def->mingxlen;
    mingylen = def->mingylen;
    ax = def->ax;
    ay = def->ay;
    exlen = def->exlen;
    eylen = def->eylen;
    dxotherd = def->dxotherd;
    maxd = def->maxd;
    dxmbd = def->dxmbd;
    // The multiplication comes first because 2 / 3 alone is 0 in integer arithmetic. The result is
    // rounded down: 40 becomes 80 / 3 = 26.
    lineInkPercent = def->lineInkPercent * 2 / 3;
    columnInkPercent = def->columnInkPercent * 2 / 3;
    markChoice = def->markChoice;
    checkChoice = def->checkChoice;
    cardmode = def->cardmode;
    sec = def->sec;
    margins = def->margins;
    image = nullptr;
}

int TOmrGroup::lineCount() const {
    // A negative count becomes 0, since allocAnswerTable passes it on as a container size, where a
    // negative value would turn into a huge one.
    return std::max(0, omrGroupDirection == 1 ? itemNum : optionNum);
}

int TOmrGroup::cellsPerLine() const {
    return std::max(0, omrGroupDirection == 1 ? optionNum : itemNum);
}

// ---------------------------------------------------------------------------
// Cells, references and the line operations shared by the decisions.

double TOmrGroup::cellDensity(int row, int column) const {
    // The sign tests come before the casts to an unsigned type, and the row test before
    // density[row] is touched. A cell outside the matrix therefore reads as blank paper.
    if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= density.size() ||
        static_cast<std::size_t>(column) >= density[row].size())
        return 0.0;
    return density[row][column];
}

// The same references serve every line: the position is the column when lines are rows and the row
// when they are columns. Without references the result is 0, and comparisons fall back to the
// plain density.
double TOmrGroup::referenceDensity(int position) const {
    if (!definition || position < 0 || static_cast<std::size_t>(position) >= definition->avgDensity.size())
        return 0.0;
    return definition->avgDensity[position];
}

double TOmrGroup::lineCell(int line, int i, bool byRow) const {
    return byRow ? cellDensity(line, i) : cellDensity(i, line);
}

int TOmrGroup::strongest(int line, bool byRow, const std::string& work, char ch) const {
    int best = -1;
    double bestD = 0.0;
    for (std::size_t i = 0; i < work.size(); ++i) {
        if (work[i] != ch)
            continue;
        double d = lineCell(line, static_cast<int>(i), byRow);
        if (d > bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int TOmrGroup::weakest(int line, bool byRow, const std::string& work, char ch) const {
    int best = -1;
    double bestD = 100.0;
    for (std::size_t i = 0; i < work.size(); ++i) {
        if (work[i] != ch)
            continue;
        double d = lineCell(line, static_cast<int>(i), byRow);
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int TOmrGroup::strongestInRow(int row, const std::string& work, char ch) const {
    return strongest(row, true, work, ch);
}

int TOmrGroup::strongestInColumn(int column, const std::string& work, char ch) const {
    return strongest(column, false, work, ch);
}

int TOmrGroup::weakestInRow(int row, const std::string& work, char ch) const {
    return weakest(row, true, work, ch);
}

int TOmrGroup::weakestInColumn(int column, const std::string& work, char ch) const {
    return weakest(column, false, work, ch);
}

// The caller must preset row and column, because they also name the cell whose density is returned
// when nothing lies below 100.
double TOmrGroup::lightestCell(int& row, int& column) const {
    double best = 100.0;
    for (std::size_t r = 0; r < density.size(); ++r)
        for (std::size_t c = 0; c < density[r].size(); ++c)
            if (density[r][c] < best) {
                best = density[r][c];
                row = static_cast<int>(r);
                column = static_cast<int>(c);
            }
    return cellDensity(row, column);
}

// Estimates how much darker this scan is than the template, so that the decisions can subtract it.
// With dxotherd 20 the limit is 24: a lightest cell of 30 against a reference of 8 gives 22, while
// 33 against 8 gives 25 and is dropped to 0. Only the upper side is limited, so the result can be
// negative.
double TOmrGroup::baseExcess(int& row, int& column) {
    if (cardmode != 0)
        return 0.0;
    // Fills in the averages on the shared definition, so this method can change an object that
    // other groups also use.
    if (definition && definition->avgDensity.empty())
        definition->recalcAverages();
    row = 0;
    column = 0;
    double d = lightestCell(row, column);
    double b = d - referenceDensity(omrGroupDirection == 1 ? column : row);
    return b > 1.2 * dxotherd ? 0.0 : b;
}

void TOmrGroup::allocAnswerTable() {
    answerTable.assign(lineCount(), std::string(cellsPerLine(), '0'));
}

void TOmrGroup::freeAnswerTable() {
    answerTable.clear();
}

// Copies only as far as both strings reach and never resizes the table. Cells beyond the work
// string keep their earlier character.
void TOmrGroup::storeLine(int line, const std::string& work) {
    if (line < 0 || static_cast<std::size_t>(line) >= answerTable.size())
        return;
    std::string& row = answerTable[line];
    for (std::size_t i = 0; i < work.size() && i < row.size(); ++i)
        row[i] = work[i];
}

bool TOmrGroup::isPageNumberName() const {
    return strcasecmp(ogname.c_str(), "page") == 0 || strcasecmp(ogname.c_str(), "PNO") == 0;
}

// The page's option wins unless it is -1; a group without a page uses sec. Policy 1 keeps the
// strongest mark, 2 blanks the line, 3 keeps all marks, and any other value makes a single-choice
// line fail.
int TOmrGroup::overMarkPolicy() const {
    if (page && page->options[0] != -1)
        return page->options[0];
    return sec;
}

// ---------------------------------------------------------------------------
// Single-choice lines. Rows and columns follow the same rules; a column keeps its
// over-marked cells when no strongest one exists, does not record code 10 as the
// status and sets no message for an over-marked line.

int TOmrGroup::decideSingleInLine(int line, bool byRow) {
    // Must come before baseExcess and the copy into C, since a nonzero cardmode switches off the
    // comparisons with the template. The change stays on the group for later lines.
    if (isPageNumberName())
        cardmode = 1;
    int pr = 0, pc = 0;
    const double B = baseExcess(pr, pc);
    // A maxd of 0 means no threshold is set, and each kind of decision has its own fallback: 65
    // here, 60 for multiple choice and 70 for seven segments.
    const double T = maxd == 0.0 ? 65.0 : maxd;
    const double T1 = dxotherd, T3 = dxmbd;
    const int C = cardmode;
    if (answerTable.empty())
        allocAnswerTable();

    const int n = byRow ? std::max(0, optionNum) : std::max(0, itemNum);
    auto D = [&](int i) { return lineCell(line, i, byRow); };
    auto R = [&](int i) { return referenceDensity(i); };
    // A space stands for a cell not yet decided; the strongest and weakest searches below pick
    // their candidates by this character.
    std::string W(n, ' ');
    int m = 0;
    for (int i = 0; i < n; ++i)
        if (D(i) >= T) {
            W[i] = '1';
            ++m;
        }

    auto finish = [&](int code) {
        status = code;
        return code;
    };

    if (m == 1) {
        storeLine(line, W);
        return finish(98);
    }
    if (m > 1) {
        const int P = overMarkPolicy();
        if (P == 1) {
            // With densities 70, 65 and 10 and a threshold of 60, two cells are marked and the
            // first is the strongest, so the line becomes "100".
            int s = strongest(line, byRow, W, '1');
            if (s >= 0) {
                for (int i = 0; i < n; ++i)
                    if (i != s)
                        W[i] = '0';
            }
            if (!byRow) {
                storeLine(line, W);
                return 10;
            }
            if (s >= 0) {
                storeLine(line, W);
                return finish(10);
            }
            // Nothing strongest (a threshold at or below 0): the blank-line rules decide.
        } else if (P == 2) {
            W.assign(n, ' ');
            storeLine(line, W);
            return finish(9);
        } else if (P == 3) {
            // All marks stay, so lineText joins the texts of several cells for this line. Code 9
            // is not negative and the group still succeeds.
            storeLine(line, W);
            return finish(9);
        } else {
            // The marks are stored although the line fails, so the table still shows what was
            // found. The negative code is what makes decideLines return -1.
            storeLine(line, W);
            if (byRow)
                message = fmt::format("单选题{}选多了({})", line, m);
            return finish(kOverMarked);
        }
    }

    // A lone cell has no neighbours, so it is compared with its reference and the base excess. If
    // it is also the only cell of the group, the base excess is its own excess until the cut-off
    // in baseExcess: with dxotherd 20, an excess of 22 gives 22 - 22 = 0 and no mark, while 25
    // gives 25 - 0 and a mark.
    if (n == 1) {
        // Only the one character is written.
        const bool mark = C == 0 && D(0) - R(0) - B >= T1;
        if (line >= 0 && static_cast<std::size_t>(line) < answerTable.size() && !answerTable[line].empty())
            answerTable[line][0] = mark ? '1' : W[0];
        return finish(mark ? 75 : 70);
    }

    double sum = 0.0;
    int blanks = 0;
    for (int i = 0; i < n; ++i)
        if (W[i] != '1' && W[i] != '0') {
            sum += D(i);
            ++blanks;
        }
    // The mean includes the strongest cell itself. For 30, 10, 10 and 10 it is 15, so with dxmbd
    // 15 the first cell just passes the test below.
    const double M = blanks ? sum / blanks : 0.0;
    const int s = strongest(line, byRow, W, ' ');
    const int w = weakest(line, byRow, W, ' ');
    // No undecided cell has a density above 0, or the line has no cells at all. Leaving here also
    // keeps s from being used as an index of -1.
    if (s < 0) {
        storeLine(line, W);
        return finish(80);
    }
    if (D(s) - M >= T3) {
        W[s] = '1';
        storeLine(line, W);
        return finish(80);
    }
    if (C == 0) {
        // Compares excesses over the reference, which evens out options whose printed labels
        // differ in darkness. A strongest cell of 32 with reference 8 has 24, a weakest of 12 with
        // reference 10 has 2; the difference of 22 reaches a dxotherd of 20 and marks the cell.
        const double E = w >= 0 ? D(w) - R(w) : B;
        if ((D(s) - R(s)) - E >= T1) {
            W[s] = '1';
            storeLine(line, W);
            return finish(75);
        }
    } else if (C == 2) {
        // In card mode 2 the strongest cell needs only an absolute density of dxmbd. The code is
        // 75 whether or not it is marked.
        if (D(s) >= T3)
            W[s] = '1';
        storeLine(line, W);
        return finish(75);
    }
    // No rule found a mark. The code is the same 80 as for a mark found against the mean, so only
    // the answer table tells the two apart.
    storeLine(line, W);
    return finish(80);
}

int TOmrGroup::decideRow(int row) {
    return decideSingleInLine(row, true);
}

int TOmrGroup::decideColumn(int column) {
    return decideSingleInLine(column, false);
}

// ---------------------------------------------------------------------------
// Multiple-choice lines.

int TOmrGroup::decideMultiInLine(int line, bool byRow) {
    if (answerTable.empty())
        allocAnswerTable();
    if (isPageNumberName())
        cardmode = 1;
    int pr = 0, pc = 0;
    const double B = baseExcess(pr, pc);
    const double T = maxd == 0.0 ? 60.0 : maxd;
    const double T1 = dxotherd, T3 = dxmbd;
    const int C = cardmode;

    const int n = byRow ? std::max(0, optionNum) : std::max(0, itemNum);
    auto D = [&](int i) { return lineCell(line, i, byRow); };
    auto R = [&](int i) { return referenceDensity(i); };
    std::string W(n, ' ');
    // Becomes the lowest density among the marked cells, and never exceeds T. With T 60 and marks
    // of 70 and 45, the latter found through its excess, it ends at 45.
    double d = T;
    int m = 0;
    for (int i = 0; i < n; ++i)
        if (D(i) >= T || (C == 0 && D(i) - R(i) - B >= T1)) {
            W[i] = '1';
            ++m;
            d = std::min(d, D(i));
        }
    if (m == n) {
        storeLine(line, W);
        status = 98;
        return 98;
    }
    // Without a first mark the densest cell becomes the yardstick for the second pass.
    if (m == 0) {
        d = 0.0;
        for (int i = 0; i < n; ++i)
            d = i == 0 ? D(i) : std::max(d, D(i));
    }
    // The second pass adds cells that are close to the marks and clearly above the weakest cell.
    // With d 45, B 5 and dxmbd 15, G is 50: a cell of 38 is 12 below it and, against a weakest of
    // 10, 28 above, so it is marked.
    const double G = B + d;
    // Taken before the loop, which overwrites the spaces this search depends on.
    const int w = weakest(line, byRow, W, ' ');
    for (int i = 0; i < n; ++i) {
        if (W[i] != ' ')
            continue;
        const bool mark =
            w >= 0 && G - D(i) < T3 && (D(i) - D(w) >= T3 || (C == 0 && (D(i) - R(i)) - (D(w) - R(w)) >= T3));
        W[i] = mark ? '1' : '0';
    }
    storeLine(line, W);
    status = 75;
    return 75;
}

// Only the row path has the seven-segment rule; decideMultiColumn applies the general rules
// whatever the fillType.
int TOmrGroup::decideMultiRow(int row) {
    if (fillType == 3)
        return decideSevenSegmentRow(row);
    return decideMultiInLine(row, true);
}

int TOmrGroup::decideMultiColumn(int column) {
    return decideMultiInLine(column, false);
}

// Each segment is judged alone against the threshold, without references or neighbours, and no
// cell is left as a space.
int TOmrGroup::decideSevenSegmentRow(int row) {
    if (answerTable.empty())
        allocAnswerTable();
    const double T = maxd == 0.0 ? 70.0 : maxd;
    std::string W(std::max(0, optionNum), '0');
    for (std::size_t i = 0; i < W.size(); ++i)
        if (cellDensity(row, static_cast<int>(i)) >= T)
            W[i] = '1';
    storeLine(row, W);
    status = 98;
    return 98;
}

// ---------------------------------------------------------------------------
// Whole groups.

int TOmrGroup::decideSingleLine(int line) {
    return omrGroupDirection == 1 ? decideRow(line) : decideColumn(line);
}

int TOmrGroup::decideMultiLine(int line) {
    return omrGroupDirection == 1 ? decideMultiRow(line) : decideMultiColumn(line);
}

int TOmrGroup::decideLines(bool single) {
    // Any matrix that has rows counts as measured, even one that is still zeroed. A group sized in
    // advance therefore needs its own calcDensities call first.
    if (density.empty())
        calcDensities();
    status = 0;
    message.clear();
    int result = 0;
    const int lines = lineCount();
    for (int i = 0; i < lines; ++i) {
        const int code = single ? decideSingleLine(i) : decideMultiLine(i);
        // The message of an earlier line goes with the later lines' texts too.
        lineTexts.push_back(formatLineText(code, message));
        // The multiple-choice rules return only 75 and 98, so in practice only an over-marked
        // single-choice line makes a group fail.
        if (code < 0)
            result = single ? -1 : code;
    }
    status = result;
    // The message is set on success too, then holding just the heading. Callers must judge by the
    // result, not by an empty message.
    message = errorText();
    return result;
}

int TOmrGroup::decideSingleChoice() {
    return decideLines(true);
}

int TOmrGroup::decideMultiChoice() {
    return decideLines(false);
}

int TOmrGroup::decide(int mode) {
    return mode == 1 ? decideSingleChoice() : decideMultiChoice();
}

int TOmrGroup::decide() {
    return decide(multOption);
}

std::string TOmrGroup::errorText() const {
    std::string out = fmt::format("组{}错误:", ogname);
    // A failed line is recognised by the minus sign of its code, which formatLineText puts first.
    // The number printed here starts at 1, while the line number inside the message starts at 0.
    for (std::size_t i = 0; i < lineTexts.size(); ++i)
        if (!lineTexts[i].empty() && lineTexts[i][0] == '-')
            out += fmt::format("{}:{}\n", i + 1, lineTexts[i]);
    return out;
}

std::string formatLineText(int code, const std::string& message) {
    return fmt::format("{}:{}", code, message);
}

// ---------------------------------------------------------------------------
// Answer texts.

namespace {

// The digit whose segments (named "1" to "7") a seven-segment line lit.
std::string sevenSegmentDigit(const std::string& segments) {
    // The match is exact: segment names must arrive in ascending order with nothing between them,
    // so a non-empty cell separator always ends in " ". For example, "57" is found at index 1 and
    // gives "1".
    static const char* const kDigits[] = {"134567", "57",     "12356", "12357",   "2457",
                                          "12347",  "123467", "157",   "1234567", "123457"};
    for (int d = 0; d < 10; ++d)
        if (segments == kDigits[d])
            return std::string(1, static_cast<char>('0' + d));
    return " ";
}

} // namespace

std::string TOmrGroup::lineText(int line, const char* cellSep) const {
    const int k = cellsPerLine();
    std::string out;
    bool any = false;
    const bool rows = omrGroupDirection == 1;
    const std::string* answers =
        line >= 0 && static_cast<std::size_t>(line) < answerTable.size() ? &answerTable[line] : nullptr;
    for (int i = 0; answers && i < k && static_cast<std::size_t>(i) < answers->size(); ++i) {
        if ((*answers)[i] != '1')
            continue;
        // Turns line and cell back into storage row and column, the order in which omrmap is
        // indexed.
        const int r = rows ? line : i, c = rows ? i : line;
        if (definition && static_cast<std::size_t>(r) < definition->omrmap.size() &&
            static_cast<std::size_t>(c) < definition->omrmap[r].size())
            out += definition->omrmap[r][c];
        if (cellSep)
            out += cellSep;
        any = true;
    }
    // Must precede the trimming below, which would otherwise subtract the separator's length from
    // an empty string. A marked cell without a text in omrmap still counts as a mark and does not
    // give the spacechar.
    if (!any)
        return definition ? definition->spacechar : std::string(" ");
    // The separator after the last cell goes again.
    if (cellSep)
        out.resize(out.size() - std::string(cellSep).size());
    if (fillType == 3)
        out = sevenSegmentDigit(out);
    return out;
}

std::string TOmrGroup::groupText(const std::string& lineSep, const char* cellSep) const {
    if (fillType == 4 || fillType == 8)
        return {};
    const std::string space = definition ? definition->spacechar : std::string(" ");
    const int lines = lineCount();
    std::string out;
    for (int l = 0; l < lines; ++l) {
        std::string t = lineText(l, cellSep);
        // The marked lines are joined without lineSep. Lines A, blank and C give "AC" here, but
        // "A, ,C" for other fill types with "," as separator and " " as spacechar, so there each
        // line keeps its place.
        if (fillType == 2) {
            if (t != space)
                out += t;
            continue;
        }
        out += t;
        if (l + 1 < lines)
            out += lineSep;
    }
    if (fillType == 2 && out.empty())
        out = space;
    return out;
}

// With cell texts 8, 4, 2 and 1 and the first and last marked, the sum is 9. Cells without a text
// add nothing.
int TOmrGroup::sumMarkedValues() const {
    if (answerTable.empty())
        return 0;
    const bool rows = omrGroupDirection == 1;
    const std::string& line0 = answerTable[0];
    int sum = 0;
    for (int i = 0; i < cellsPerLine() && static_cast<std::size_t>(i) < line0.size(); ++i) {
        if (line0[i] != '1')
            continue;
        const int r = rows ? 0 : i, c = rows ? i : 0;
        if (definition && static_cast<std::size_t>(r) < definition->omrmap.size() &&
            static_cast<std::size_t>(c) < definition->omrmap[r].size())
            sum += textToInt(definition->omrmap[r][c]);
    }
    return sum;
}

// ---------------------------------------------------------------------------
// Centre and reading on its own.

int TOmrGroup::centreX() const {
    const TOmrGrid& g = definition ? static_cast<const TOmrGrid&>(*definition) : *this;
    // The borders come in pairs, so this indexes the right edge of the last column. With x 100,
    // two options and ax 0, 10, 20, 30 it is 3, and the centre is 100 + 30 / 2 = 115. For no
    // options the subtraction wraps to a huge value, which the check below rejects.
    const std::size_t last = g.fillType == 3 ? 3 : 2 * static_cast<std::size_t>(std::max(0, g.optionNum)) - 1;
    if (g.ax.empty() || g.optionNum <= 0 || last >= g.ax.size())
        return g.x;
    return g.x + (g.ax[0] + g.ax[last]) / 2;
}

int TOmrGroup::centreY() const {
    const TOmrGrid& g = definition ? static_cast<const TOmrGrid&>(*definition) : *this;
    // Works as in centreX, on the bottom edge of the last item; fillType 3 has its last vertical
    // border at index 5.
    const std::size_t last = g.fillType == 3 ? 5 : 2 * static_cast<std::size_t>(std::max(0, g.itemNum)) - 1;
    if (g.ay.empty() || g.itemNum <= 0 || last >= g.ay.size())
        return g.y;
    return g.y + (g.ay[0] + g.ay[last]) / 2;
}

std::unique_ptr<TOmrGroup> readGroupAt(TImageArea* image, int dx, int dy, TOmrGroupDef* def) {
    if (!def)
        throw std::string("组定义为空");
    auto group = std::make_unique<TOmrGroup>(def->itemNum, def->optionNum);
    // Has to come before the image is set, because it clears that pointer, and before
    // calcDensities, which needs the layout. The page stays null, so over-marked lines follow the
    // definition's sec.
    group->initFromDefinition(def);
    group->image = image;
    group->dx = dx;
    group->dy = dy;
    group->calcDensities();
    if (group->decide() >= 0)
        return group;
    // The thrown value is a plain std::string, which a handler for std::exception does not catch.
    // The group itself is freed by its unique_ptr.
    throw cutToBytes(group->message, 511);
}
