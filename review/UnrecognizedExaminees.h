// The examinees that still have unrecognised pages, as the failed-page completion lists them for
// the operator to pick from, and the page such a pick suggests.
#pragma once

#include "common/KS.h"

#include <string>
#include <vector>

class CReviewOwner;

struct ExamineeRow {
    std::string seat, examineeNo, name, progress;
    bool operator==(const ExamineeRow&) const = default;
};

// The rows of the owner's grid whose state is not complete.
std::vector<ExamineeRow> GridUnrecognizedRows(const CReviewOwner& owner);
// The examinees the server lists as not scanned, less those the grid shows as complete; the progress
// comes from the grid, "0" for an examinee the grid does not hold.
std::vector<ExamineeRow> ServerUnrecognizedRows(const CReviewOwner& owner, const std::vector<KS>& examinees);
// The position (from 1) of the first unrecognised page in a progress text; empty when there is none.
std::string FirstUnrecognizedPage(const std::string& progress);
