// Grey-level histogram of 8-bit rows, and the black threshold chosen from it
// (the criteria behind TImageArea::calcOptimalThreshold). A page is counted
// once, row by row, by whoever walks its pixels anyway: building the rows of a
// new page image counts them on the way.
#pragma once

#include <array>
#include <cstdint>

class GreyHistogram {
public:
    GreyHistogram() = default;
    ~GreyHistogram();
    GreyHistogram(const GreyHistogram&) = delete;
    GreyHistogram& operator=(const GreyHistogram&) = delete;

    // Counts every byte of row[0 .. n).
    void addRow(const unsigned char* row, int n);
    // Counts the bytes of row[0 .. n) whose mask byte is not zero.
    void addRow(const unsigned char* row, const unsigned char* mask, int n);
    // Adds the counts of another histogram (folding its pair tables in).
    void add(const GreyHistogram& other);
    // Pixels counted at one level. Reading folds the page counts in: one thread at a time.
    std::uint64_t count(int level) const;

    // Makes pair tables ready (allocated, zero and touched) until `sets` are kept:
    // called when a template is loaded, so that the first page does not fault in
    // the tables of its counts (the page's own while it waits for its threshold,
    // and one per thread that warps it).
    static void keepTablesReady(int sets);

    // The threshold of the counted pixels: -1 when none were counted, -5 when
    // all are 0, one below the level when all share it; otherwise method 1 to 4
    // picks one criterion (within-class variance, minimum error, entropy,
    // balanced second moments) and any other method averages them.
    int optimalThreshold(int method) const;

private:
    // Neighbouring pixels mostly share a level (paper): eight tables let
    // consecutive increments go to different counters instead of waiting on
    // each other. A table holds at most half the pixels of an image (below
    // 2^31 bytes), so 32 bits do.
    static constexpr int kParts = 8;
    mutable std::array<std::array<std::uint32_t, 256>, kParts> parts{};

    // Past 2^18 pixels a whole page is being counted: then two neighbouring
    // pixels make one count in a table of byte pairs (two tables taking turns), half
    // the counting of single bytes. The pair tables are kept from page to page and
    // folded into the level counts when those are read.
    static constexpr std::uint64_t kPairsFrom = std::uint64_t{1} << 18;
    std::uint64_t counted = 0;
    mutable std::uint32_t* pairs = nullptr;
    void countPairs(const unsigned char* row, int n);
    void foldPairs() const;
};
