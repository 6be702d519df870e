// What the exam-room screen's spreadsheet exports and log-folder extraction do without a widget:
// which examinee rows are exported and how many question columns they need, and the flat copy of
// kept page images back into a room's scan folder.
#pragma once

#include "common/KS.h"

#include <string>
#include <vector>

namespace RoomExportRules {

// The three texts of one examinee row that the exports read.
struct ListedAnswers {
    std::string shownNumber; // column "考生号"
    std::string answers;     // column "客观题答案串", page-tagged
    std::string codes;       // column "1248串", items separated by ","
};

struct ExportRows {
    std::vector<KS> examinees;
    // The longest answer-code text among them (the first of equally long ones): its "," count
    // plus one is the number of question columns.
    std::string longestCodes;
};

// The rows in list order with their answer-code text stripped of trailing white space; rows whose
// text is then empty (not scanned yet) are left out unless keepUnscanned.
ExportRows CollectExportRows(const std::vector<ListedAnswers>& rows, bool keepUnscanned);

// Copies every file whose extension is ext from folder source and its sub-folders into target,
// flat, under its own name, replacing a file of that name. Returns the number of files found,
// copied or not; failed lists the ones whose copy failed.
int CopyImagesFlat(const std::string& source, const std::string& target, const std::string& ext,
                   std::vector<std::string>* failed = nullptr);

} // namespace RoomExportRules
