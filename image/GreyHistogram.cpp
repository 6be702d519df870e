#include "image/GreyHistogram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr int kPairLevels = 1 << 16;

// Pair tables kept for the next page: two of 2^16 counters each, all 0 while kept.
// The lock has static storage and the list is made under it and never destroyed, so that
// a histogram can give its tables back at any time, from any thread (the library's
// workers among them, whose start the thread checker cannot follow).
std::mutex keptTablesLock;
std::vector<std::uint32_t*>* keptTables = nullptr;

std::uint32_t* takePairTables() {
    {
        std::lock_guard lock(keptTablesLock);
        if (keptTables && !keptTables->empty()) {
            std::uint32_t* t = keptTables->back();
            keptTables->pop_back();
            return t;
        }
    }
    return new std::uint32_t[2 * kPairLevels]();
}

void givePairTables(std::uint32_t* t) {
    std::lock_guard lock(keptTablesLock);
    if (!keptTables)
        keptTables = new std::vector<std::uint32_t*>;
    keptTables->push_back(t);
}

} // namespace

void GreyHistogram::keepTablesReady(int sets) {
    int kept = 0;
    {
        std::lock_guard lock(keptTablesLock);
        kept = keptTables ? static_cast<int>(keptTables->size()) : 0;
    }
    for (; kept < sets; ++kept)
        givePairTables(new std::uint32_t[2 * kPairLevels]());
}

GreyHistogram::~GreyHistogram() {
    foldPairs();
}

void GreyHistogram::countPairs(const unsigned char* row, int n) {
    std::uint32_t* even = pairs;
    std::uint32_t* odd = pairs + kPairLevels;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, row + i, sizeof v);
        ++even[v & 0xffff];
        ++odd[(v >> 16) & 0xffff];
        ++even[(v >> 32) & 0xffff];
        ++odd[v >> 48];
    }
    for (; i < n; ++i)
        ++parts[i & (kParts - 1)][row[i]];
}

void GreyHistogram::foldPairs() const {
    if (!pairs)
        return;
    // A pair p counts its first pixel (the low byte) at p & 255 and its second at p >> 8.
    // Most pairs never occur: blocks of them that are all 0 are passed over whole.
    constexpr int kBlock = 16;
    for (int b = 0; b < 2 * kPairLevels; b += kBlock) {
        std::uint32_t any = 0;
        for (int k = b; k < b + kBlock; ++k)
            any |= pairs[k];
        if (!any)
            continue;
        for (int k = b; k < b + kBlock; ++k) {
            const std::uint32_t c = pairs[k];
            const int p = k & (kPairLevels - 1);
            parts[0][p & 0xff] += c;
            parts[1][p >> 8] += c;
            pairs[k] = 0;
        }
    }
    givePairTables(pairs);
    pairs = nullptr;
}

void GreyHistogram::addRow(const unsigned char* row, int n) {
    if (n <= 0)
        return;
    counted += static_cast<std::uint64_t>(n);
    if (!pairs && counted >= kPairsFrom)
        pairs = takePairTables();
    if (pairs)
        return countPairs(row, n);
    int i = 0;
    // Eight pixels per load, each into its own table.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, row + i, sizeof v);
        for (int k = 0; k < kParts; ++k)
            ++parts[k][(v >> (8 * k)) & 0xff];
    }
    for (; i < n; ++i)
        ++parts[i & (kParts - 1)][row[i]];
}

void GreyHistogram::addRow(const unsigned char* row, const unsigned char* mask, int n) {
    for (int i = 0; i < n; ++i)
        if (mask[i])
            ++parts[i & (kParts - 1)][row[i]];
}

void GreyHistogram::add(const GreyHistogram& other) {
    other.foldPairs();
    for (int k = 0; k < kParts; ++k)
        for (int level = 0; level < 256; ++level)
            parts[k][level] += other.parts[k][level];
    counted += other.counted;
}

std::uint64_t GreyHistogram::count(int level) const {
    foldPairs();
    std::uint64_t sum = 0;
    for (const auto& part : parts)
        sum += part[level];
    return sum;
}

int GreyHistogram::optimalThreshold(int method) const {
    // Counts as doubles: every sum below of counts, levels and their squares is
    // a whole number far below 2^53, so it is exact whatever the order of adding.
    double h[256];
    for (int k = 0; k < 256; ++k)
        h[k] = static_cast<double>(count(k));

    int lo = 0;
    while (lo < 255 && h[lo] == 0)
        ++lo;
    int hi = 255;
    while (hi > 0 && h[hi] == 0)
        --hi;
    if (hi < lo)
        return -1;
    if (lo == hi)
        return lo == 0 ? -5 : lo - 1;

    double n = 0, s1 = 0, s2 = 0;
    for (int k = lo; k <= hi; ++k) {
        n += h[k];
        s1 += k * h[k];
        s2 += static_cast<double>(k) * k * h[k];
    }
    // The occupied levels, for the entropy sums.
    int used[256];
    int usedCount = 0;
    for (int k = lo; k <= hi; ++k)
        if (h[k] > 0)
            used[usedCount++] = k;

    // Best t and its value per criterion; -1 while a criterion has not been evaluated.
    int best[4] = {-1, -1, -1, -1};
    double bestValue[4] = {};
    auto offer = [&](int c, int t, double value) {
        if (best[c] < 0 || value > bestValue[c]) {
            best[c] = t;
            bestValue[c] = value;
        }
    };

    // The entropy criterion summed level by level, as defined: -e0 - e1 at t.
    const auto entropyAt = [&](int t) {
        double w0 = 0;
        for (int k = lo; k <= t; ++k)
            w0 += h[k];
        const double w1 = n - w0;
        double e0 = 0, e1 = 0;
        for (int i = 0; i < usedCount; ++i) {
            const int k = used[i];
            if (k <= t)
                e0 += h[k] * std::log(h[k] / w0) / w0;
            else
                e1 += h[k] * std::log(h[k] / w1) / w1;
        }
        return -e0 - e1;
    };
    // The same from running sums: sum h·log(h/w) / w = (sum h·log h) / w - log w.
    // Its rounding differs by far less than kNear from the definition's, so only
    // the levels within 2·kNear of its best are summed level by level, and the
    // definition's best (the first of equals) is found among them.
    constexpr double kNear = 1e-7;
    // Sums of h·log h over the occupied levels up to t (below) and from used[i] on
    // (above[i], summed from the top so that a few high levels keep their precision).
    double above[257];
    above[usedCount] = 0;
    for (int i = usedCount - 1; i >= 0; --i)
        above[i] = above[i + 1] + h[used[i]] * std::log(h[used[i]]);
    double below = 0;
    double entropy[256];

    double w0 = 0, m0 = 0, q0 = 0;
    int split = 0; // used[0 .. split) are the occupied levels up to t
    for (int t = lo; t < hi; ++t) {
        w0 += h[t];
        m0 += t * h[t];
        q0 += static_cast<double>(t) * t * h[t];
        const double w1 = n - w0;
        const double var0 = q0 / w0 - (m0 / w0) * (m0 / w0);
        const double var1 = (s2 - q0) / w1 - ((s1 - m0) / w1) * ((s1 - m0) / w1);

        offer(0, t, -(var0 * w0 + var1 * w1));

        if (var0 > 0 && var1 > 0)
            offer(1, t, w0 * std::log(w0 / std::sqrt(var0)) + w1 * std::log(w1 / std::sqrt(var1)));

        while (split < usedCount && used[split] <= t) {
            below += h[used[split]] * std::log(h[used[split]]);
            ++split;
        }
        entropy[t] = -(below / w0 - std::log(w0)) - (above[split] / w1 - std::log(w1));

        // The second moments about t of the two classes, summed level by level
        // in whole numbers: L = t²·w0 − 2t·m0 + q0, R likewise above t.
        const double td = t;
        const double l = td * td * w0 - 2 * td * m0 + q0;
        const double r = (s2 - q0) - 2 * td * (s1 - m0) + td * td * (n - w0);
        offer(3, t, l + r > 0 ? -std::fabs((l - r) / (l + r)) : 0.0);
    }
    const double top = *std::max_element(entropy + lo, entropy + hi);
    for (int t = lo; t < hi; ++t)
        if (entropy[t] >= top - 2 * kNear)
            offer(2, t, entropyAt(t));

    int t;
    if (method >= 1 && method <= 4) {
        t = best[method - 1];
    } else {
        int sum = 0, found = 0;
        for (int b : best) {
            if (b >= 0) {
                sum += b;
                ++found;
            }
        }
        t = found ? sum / found : (lo + hi) / 2;
    }
    return lo < t && t < hi ? t : (lo + hi) / 2;
}
