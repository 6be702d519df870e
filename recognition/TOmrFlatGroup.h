// A whole-grid group (fillType 2, such as a multi-row digit field read as one
// answer) decided as a single line: the flat group holds every cell of its source
// group in one line, item by item, is decided like any group, and hands the
// characters back to the source's answer table. It lives for one group reading.
#pragma once

#include "recognition/TOmrGroup.h"
#include "recognition/TOmrGroupDef.h"

#include <memory>
#include <vector>

class TOmrFlatGroup : public TOmrGroup {
public:
    explicit TOmrFlatGroup(TOmrGroup* source);
    ~TOmrFlatGroup();

    // Takes the source's settings, cells, shift, image and page, with a flattened
    // clone of its definition (owned) whose references are the template's own cell
    // densities.
    void copyFrom(TOmrGroup* source);
    // Gives the decided line back to the source: its answer table row by row, the
    // answer text and status, and the message when the status is negative.
    void copyAnswersTo(TOmrGroup* source);

    std::vector<TOmrGroup*> sources; // the one source group; not owned

private:
    std::unique_ptr<TOmrGroupDef> ownedDefinition;
};

// dst takes src's settings (not its size limits, borders, counts, shift, image,
// profiles or ink percentages) as fillType 1, and src's two matrices laid out as
// one line: cell (r, c) at r × optionNum + c when rows are items, else at
// c × itemNum + r.
void flattenGroup(TOmrGrid* dst, const TOmrGrid* src);
// flattenGroup, then the references of dst become src's own cell densities in the
// same layout.
void flattenDefinition(TOmrGroupDef* dst, const TOmrGroupDef* src);
