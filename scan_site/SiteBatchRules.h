// Decisions of the exam-site screen that need no widget: the batch a page belongs to, read from its
// run page counter or its image name, when a run goes on in a new batch, the related-rooms cell of
// a batch row, the totals row and the site statistics texts.
//
// Page n of batch p carries the run page counter (100 + p) * 1000 + n, and its image names carry
// that counter as their second "_"-separated number; so a batch holds at most 999 pages of a run.
#pragma once

#include <string>
#include <vector>

namespace SiteBatchRules {

// Text of column 0 of the totals row of the batch list.
inline constexpr const char* kTotalsRow = "合计";
// The most pages one batch holds in one run.
inline constexpr int kPagesPerBatch = 999;

// The batch of an image name: the first three characters of its second "_"-separated part less
// 100; -1 when the name has no two "_", begins with "_", or those characters are no number.
int BatchFromFileName(const std::string& name);
// The image name "a_b_c.ext" as a page of batch: its second number rebased onto the batch with
// the same page of the run (RebasedCounter). Empty when the name does not carry three numbers.
std::string NameInBatch(const std::string& name, int batch);
// The batch numbers of the batch folders ("pc_" and a number) in a site folder, ascending.
std::vector<int> BatchFolders(const std::string& siteFolder);
// counter / 1000 - 100.
int BatchFromCounter(int runCounter);
// The pages of the run in the counter's batch: its last three digits.
int RunPagesScanned(int runCounter);
// The run page counter of the first page of batch: (100 + batch) * 1000 + 1.
int FirstRunCounter(int batch);
// The counter that makes the pages already counted in a run belong to batch: (100 + batch) * 1000
// + pages; pages beyond a batch's room are cut to it.
int RebasedCounter(int batch, int pages);
// The last page number a batch takes in a run: 999, or 998 when both sides are scanned, so that a
// sheet's two sides lie in one batch and a front keeps an odd counter (the road reads even
// counters as backs).
int LastPageOfBatch(bool twoSided);
// True when the page the run receives next opens a new batch: the run's first page, or a page that
// would be numbered past the last page of the counter's batch.
bool NextPageOpensBatch(int pagesOfRun, int runCounter, bool twoSided);

// The related-rooms cell with room added after a ","; unchanged when room is already an item, or
// empty.
std::string AddRelatedRoom(const std::string& cell, const std::string& room);

struct BatchTotals {
    int images = 0;
    int errors = 0;
};
// The sums of columns 1 and 2 over the rows (columns 0, 1, 2 each), the totals row left out.
BatchTotals Totals(const std::vector<std::vector<std::string>>& rows);

// scanned * 100 / examinees, 0 without examinees.
int ProgressPercent(int scanned, int examinees);
// Label 1372 for a chosen site.
std::string SiteSummary(int site, int examinees, int scanned);

} // namespace SiteBatchRules
