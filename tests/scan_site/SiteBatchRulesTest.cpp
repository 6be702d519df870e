/*
 * Checks the numbering rules of site batches as plain functions, without a screen or files. An
 * image name has three parts joined by underscores, and the middle one is a counter made of
 * 100000, the batch times 1000 and the page. The tests read this counter from names, build it,
 * move it to another batch and decide from it when a batch is full. The rest covers the texts and
 * sums shown for a site.
 */
#include "scan_site/SiteBatchRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SiteBatchRules;

TEST(SiteBatchRules, BatchOfAnImageName) {
    // In "1_112999_5.tif", 112999 less 100000 is 12999, so batch 12, page 999. Batch 0 is a valid
    // result; -1 means the name gives no batch, as when a part is missing or empty or the counter
    // is malformed.
    const struct {
        std::string name;
        int batch;
    } cases[] = {
        {"1004_101002_36000000.jpg", 1},
        {"1004_103002_36000000.jpg", 3},
        {"1_112999_5.tif", 12},
        {"1004_100001_36000000.jpg", 0},
        {"1004_101002.jpg", -1},
        {"1004.jpg", -1},
        {"", -1},
        {"1004_ab1002_3.jpg", -1},
        {"1004_10_3.jpg", -1},
        {"_101_36000000.jpg", -1},
        {"__101_3.jpg", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BatchFromFileName(c.name), c.batch) << c.name;
}

TEST(SiteBatchRules, AnImageNameMovedIntoABatchCarriesItsNumber) {
    // Only the batch digits change: 100999 moved to batch 12 becomes 112999, still page 999. A
    // name without a counter gives an empty string, which callers must not use as a file name.
    const struct {
        std::string name;
        int batch;
        std::string moved;
    } cases[] = {
        {"1004_100001_36000000.jpg", 3, "1004_103001_36000000.jpg"},
        {"1_100999_5.tif", 12, "1_112999_5.tif"},
        {"7_101002_5", 1, "7_101002_5"},
        {"page.jpg", 1, ""},
        {"1_2.jpg", 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameInBatch(c.name, c.batch), c.moved) << c.name;
        if (!c.moved.empty())
            EXPECT_EQ(BatchFromFileName(c.moved), c.batch) << c.moved;
    }
}

TEST(SiteBatchRules, CountersCarryTheBatchAndThePagesOfTheRun) {
    EXPECT_EQ(FirstRunCounter(1), 101001);
    EXPECT_EQ(FirstRunCounter(0), 100001);
    const struct {
        int counter, batch, pages;
    } cases[] = {{101001, 1, 1}, {101005, 1, 5}, {103002, 3, 2}, {101999, 1, 999}, {112010, 12, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(BatchFromCounter(c.counter), c.batch) << c.counter;
        EXPECT_EQ(RunPagesScanned(c.counter), c.pages) << c.counter;
    }
}

TEST(SiteBatchRules, APagePastTheLastOfABatchOpensTheNextOne) {
    // The first page of a run opens a batch; so does the page after page 999, so that no page is
    // numbered into the next batch's range. Two-sided, a batch ends after page 998, a back, so the
    // next front opens the new batch as its page 1 and keeps an odd counter.
    const struct {
        // Past the first page the counter decides, not the length of the run: after 1000 pages the
        // counter 102001 is only at page 1 of batch 2, so no batch opens.
        int pagesOfRun, counter;
        bool twoSided, opens;
    } cases[] = {
        {0, 1000, false, true},     {1, 101001, false, false},    {998, 101998, false, false},
        {999, 101999, false, true}, {1000, 102001, false, false}, {0, 1000, true, true},
        {997, 101997, true, false}, {998, 101998, true, true},    {999, 102001, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextPageOpensBatch(c.pagesOfRun, c.counter, c.twoSided), c.opens)
            << c.counter << (c.twoSided ? " two-sided" : "");
    EXPECT_EQ(LastPageOfBatch(false) % 2, 1);
    EXPECT_EQ(LastPageOfBatch(true) % 2, 0);
    EXPECT_EQ(BatchFromCounter(RebasedCounter(2, 1)), 2);
}

TEST(SiteBatchRules, RebasingKeepsThePagesOfTheRun) {
    EXPECT_EQ(RebasedCounter(4, 2), 104002);
    EXPECT_EQ(RebasedCounter(4, 0), 104000);
    // The page part is capped at 999. Adding 5000 unchecked would give 109000, a number of batch
    // 9.
    EXPECT_EQ(RebasedCounter(4, 5000), 104999);
}

TEST(SiteBatchRules, RelatedRoomsCell) {
    // Rooms are compared as whole entries, so "10" is added beside "101" and "1" beside "10,12".
    // An empty room leaves the cell alone.
    const struct {
        std::string cell, room, result;
    } cases[] = {
        {"", "001", "001"},       {"10,12", "1", "10,12,1"}, {"10,12", "12", "10,12"},
        {"10,12", "10", "10,12"}, {"101", "10", "101,10"},   {"10", "", "10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddRelatedRoom(c.cell, c.room), c.result) << c.cell << " + " << c.room;
}

TEST(SiteBatchRules, TotalsLeaveOutTheTotalsRow) {
    // The totals row is known by its text, not its position, so it is skipped in the middle too: 5
    // + 7 = 12. Empty cells count as 0.
    const std::vector<std::vector<std::string>> rows = {
        {"1", "5", "1"}, {"2", "7", "0"}, {kTotalsRow, "99", "99"}, {"3", "", ""}};
    EXPECT_EQ(Totals(rows).images, 12);
    EXPECT_EQ(Totals(rows).errors, 1);
    EXPECT_EQ(Totals({{kTotalsRow, "3", "4"}}).images, 0);
}

TEST(SiteBatchRules, SummaryOfASite) {
    EXPECT_EQ(SiteSummary(1001, 60, 15), "考场号: 1001, 考生数: 60, 已扫描数: 15, 进度: 25%");
    // No examinees must give 0% rather than a division by zero. Percentages are cut, not rounded:
    // 2 of 3 is 66.
    EXPECT_EQ(SiteSummary(1001, 0, 0), "考场号: 1001, 考生数: 0, 已扫描数: 0, 进度: 0%");
    EXPECT_EQ(ProgressPercent(2, 3), 66);
}
