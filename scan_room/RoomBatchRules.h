// Decisions of the batch room screen that need no widget: how a page is turned, the speed of a
// run, which listed image is a front page and what the fields read from a page say.
#pragma once

#include "common/OMR.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RoomBatchRules {

struct TurnSettings {
    bool needRotate = false;
    bool twoSided = false;
    bool backUpsideDown = false; // BMERROR
    double rotateValue = 0;
};
// The turns, in order, of the page delivered as runCounter (even: a back page).
std::vector<double> PageTurns(const TurnSettings& s, int runCounter);

// Pages per minute; 0 when no time passed.
int PagesPerMinute(int pages, std::int64_t elapsedMillis);

// The number before the first "_" of a listed image name; 0 when there is none.
int RoomCounterOf(const std::string& name);

// Subject codes are compared ignoring the case of ASCII letters.
bool SameSubjectCode(const std::string& a, const std::string& b);

// Fills the examinee, room and subject of record from one read answer, or appends the failure to
// its message and marks it failed.
void TakeAnswer(OMR& record, const OMRAnswerEntry& answer);

} // namespace RoomBatchRules
