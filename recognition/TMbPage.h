// One page of an answer-sheet template: its settings, location marks, check
// points, positioning strips, page-number group and other option groups. The page
// owns all of them; the picture of the blank page (template maker only) is not owned.
#pragma once

#include "recognition/TMbDwt.h"
#include "recognition/TMbLocateImg.h"
#include "recognition/TOmrGroupDef.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TImageArea;

class TMbPage {
public:
    static constexpr int kMarkSlots = 35;
    static constexpr int kCheckSlots = 16;
    static constexpr int kStripSlots = 10;

    TMbPage() = default;
    TMbPage(const TMbPage&) = delete;
    TMbPage& operator=(const TMbPage&) = delete;
    ~TMbPage() { clear(); }

    // Deletes every group, the page-number group, marks, check points and strips.
    void clear();

    // "PNO" or "PAGE" (any case) give the page-number group; any other name the first
    // group of that name without regard to case; null when none matches.
    TOmrGroupDef* findGroup(const std::string& name) const;
    // The slot holding that group, for replacing it; null when nothing matches.
    std::unique_ptr<TOmrGroupDef>* findGroupSlot(const std::string& name);
    // Takes the group out of the page and hands it to the caller; null when the page
    // does not hold it.
    std::unique_ptr<TOmrGroupDef> removeGroup(TOmrGroupDef* group);

    // mode 1 sets, 0 clears, anything else toggles the flag on every group.
    void setGroupsShown(int mode);
    void setGroupsSelected(int mode);
    void setMarksShown(int mode);

    // Appends the distinct question keys (the group name before its first "." or ":")
    // of the single-choice, multiple-choice and composite groups, in page order;
    // returns how many there are.
    int listQuestionGroupNames(std::vector<std::string>& out) const;

    TImageArea* image = nullptr; // not owned
    int binaryThrould = 0;
    int dpi = 150;
    int dup = 1;
    int minZoom = 5;
    double minAngle = 0.3;
    int fillType = 1;
    std::array<std::unique_ptr<TMbLocateImg>, kMarkSlots> marks;        // slot n-1 = mli idx n
    std::array<std::unique_ptr<TMbLocateImg>, kCheckSlots> checkPoints; // slot n-1 = chk idx n
    std::array<std::unique_ptr<TMbDwt>, kStripSlots> strips;            // slot n-1 = dwt idx n
    std::unique_ptr<TOmrGroupDef> pageNoGroup;
    std::vector<std::unique_ptr<TOmrGroupDef>> groups;
};
