/*
 * Turns the dark runs of a grid's line and column profiles into start and end borders, stored as
 * pairs in ay for rows and ax for options. Profiles are calculated when empty and otherwise
 * reused, so a caller with a new image has to clear them first. profileEdges reduces a profile to
 * alternating start and end edges, and the searches then compare the number of edges with what
 * itemNum or optionNum demands. Where printed rows or options break into several runs, joinBySize
 * puts them together by their expected size.
 */
#include "recognition/GridSearch.h"

#include <algorithm>

namespace {

void ensureLineProfile(TOmrGrid& g) {
    if (g.lineProfile.empty())
        g.calcLineProfile();
}

void ensureColumnProfile(TOmrGrid& g) {
    if (g.columnProfile.empty())
        g.calcColumnProfile();
}

// Joins dark bands into rows (or options) of about size lines: bands and the gaps
// inside one row add up until the row reaches size. Stores the borders after
// borders[0]; 1 when exactly 2n - 1 were stored, else -1.
int joinBySize(const std::vector<TOmrEdge>& edges, int n, int size, std::vector<int>& borders) {
    const std::size_t capacity = 2 * static_cast<std::size_t>(n);
    if (borders.size() < capacity)
        borders.resize(capacity, 0);
    std::size_t stored = 0;
    auto store = [&](int pos) {
        // Borders past the capacity are counted but not written, so a surplus shows in the final
        // comparison instead of overrunning the vector.
        if (1 + stored < capacity)
            borders[1 + stored] = pos;
        ++stored;
    };
    int sum = 0;
    bool complete = false;
    for (std::size_t i = 1; i < edges.size(); ++i) {
        const TOmrEdge& e = edges[i];
        if (e.kind == 2) {
            sum += e.count + 1;
            // With size 20 a row may add up to 18 to 22: a band of 8, a gap of 4 and a band of 8
            // reach 20, and the end of the second band is stored.
            if (sum > size - 3 && sum < size + 3) {
                store(e.pos);
                sum = 0;
                complete = true;
            }
        } else if (complete) {
            // The gap after a complete row separates it from the next one, so its width stays out
            // of sum.
            store(e.pos);
            complete = false;
        } else {
            sum += e.count + 1;
            if (sum > size + 3)
                return -1;
        }
    }
    return stored == capacity - 1 ? 1 : -1;
}

// One gap pass of the one-run column search: every gap of at least g between two
// bands closes one option and opens the next.
int gapPass(TOmrGrid& g, const std::vector<TOmrEdge>& edges, int gap) {
    const int n = g.optionNum;
    int qualifying = 0;
    std::size_t next = 1;
    for (std::size_t i = 1; i < edges.size(); ++i) {
        const TOmrEdge& e = edges[i];
        if (e.kind != 1 || e.count + 1 < gap)
            continue;
        // Stopping here keeps next inside the 2n entries of ax. The result steers the caller: 1
        // means too many gaps, -1 too few, 0 exactly n - 1.
        if (++qualifying > n - 1)
            return 1;
        g.ax[next++] = edges[i - 1].pos;
        g.ax[next++] = e.pos;
    }
    return qualifying == n - 1 ? 0 : -1;
}

} // namespace

std::vector<TOmrEdge> profileEdges(const std::vector<int>& profile, const std::function<bool(int)>& dark) {
    std::vector<TOmrEdge> edges;
    bool inDark = false;
    int count = 0;
    // Values 0 0 5 5 5 0, with 5 dark, give a start at 2 and an end at 4. The end has count 2 for
    // a run of three, which is why callers add 1 to get a width.
    for (std::size_t i = 0; i < profile.size(); ++i) {
        const bool d = dark(profile[i]);
        if (d != inDark) {
            edges.push_back({d ? static_cast<int>(i) : static_cast<int>(i) - 1, d ? 1 : 2, count});
            count = 0;
            inDark = d;
        } else {
            ++count;
        }
    }
    return edges;
}

int findRowBorders(TOmrGrid& g) {
    ensureLineProfile(g);
    const int n = std::max(0, g.itemNum);
    const int t = g.lineThreshold();
    g.rowRuns = profileEdges(g.lineProfile, [t](int v) { return v >= t; });
    const auto& edges = g.rowRuns;
    if (n == 0 || static_cast<int>(edges.size()) < 2 * n)
        return -1;
    if (g.ay.size() < 2 * static_cast<std::size_t>(n))
        g.ay.resize(2 * n, 0);
    g.ay[0] = edges[0].pos;
    if (static_cast<int>(edges.size()) == 2 * n) {
        int lo = 99, hi = 0;
        for (const auto& e : edges) {
            if (e.kind != 2)
                continue;
            const int len = e.count + 1;
            if (len - 1 < lo)
                lo = len;
            if (len - 1 > hi)
                hi = len;
        }
        // Bands of 10, 12 and 11 lines differ by 2 and are taken as the rows. Bands of 10 and 20
        // differ by 10, so the edge count alone is not trusted and they go on to joinBySize.
        if (hi - lo < 8) {
            std::size_t next = 1;
            for (std::size_t i = 1; i < edges.size(); ++i)
                if (edges[i].kind == 1) {
                    g.ay[next++] = edges[i - 1].pos;
                    g.ay[next++] = edges[i].pos;
                }
            g.ay[2 * n - 1] = edges.back().pos;
            return 0;
        }
    }
    if (n == 1) {
        g.ay[1] = edges[1].pos;
        return 1;
    }
    return joinBySize(edges, n, (g.minoylen + g.maxoylen) / 2, g.ay);
}

int findColumnBorders(TOmrGrid& g, int space) {
    return space != 0 ? findColumnsTwoRuns(g) : findColumnsOneRun(g);
}

int findColumnsOneRun(TOmrGrid& g) {
    ensureColumnProfile(g);
    const int n = std::max(0, g.optionNum);
    const int t = g.columnThreshold();
    g.columnRuns = profileEdges(g.columnProfile, [t](int v) { return v > t; });
    const auto& edges = g.columnRuns;
    if (n == 0 || static_cast<int>(edges.size()) < 2 * n)
        return -1;
    if (g.ax.size() < 2 * static_cast<std::size_t>(n))
        g.ax.resize(2 * n, 0);
    g.ax[0] = edges[0].pos;

    const int g0 = g.mingxlen;
    // The factor is applied to mingxlen and truncated: 7 at 0.8 asks for gaps of at least 5. A
    // pass writes ax from index 1 again, so it starts over from the one before.
    auto pass = [&](double factor) { return gapPass(g, edges, static_cast<int>(g0 * factor)); };
    bool accepted = false;
    // Too few wide gaps lower the factor and too many raise it. When a step overshoots, the value
    // in between is tried, such as 0.9 after 1.0 gave too few and 0.8 too many.
    const int first = pass(1.0);
    if (first == 0) {
        accepted = true;
    } else if (first < 0) {
        const int r8 = pass(0.8);
        if (r8 == 0)
            accepted = true;
        else if (r8 > 0)
            accepted = pass(0.9) == 0;
        else {
            const int r6 = pass(0.6);
            accepted = r6 == 0 || (r6 > 0 && pass(0.7) == 0);
        }
    } else {
        const int r12 = pass(1.2);
        if (r12 == 0)
            accepted = true;
        else if (r12 < 0)
            accepted = pass(1.1) == 0;
        else {
            const int r14 = pass(1.4);
            accepted = r14 == 0 || (r14 < 0 ? pass(1.3) == 0 : pass(1.8) == 0);
        }
    }
    if (accepted) {
        g.ax[2 * n - 1] = edges.back().pos;
        for (int k = 0; k < n; ++k) {
            // Both borders belong to the option, hence the + 1: columns 10 to 29 are 20 wide. ax
            // already holds the rejected borders when -2 is returned.
            const int width = g.ax[2 * k + 1] - g.ax[2 * k] + 1;
            if (width < g.minoxlen || width > g.maxoxlen)
                return -2;
        }
        return 1;
    }
    g.ax[0] = edges[0].pos;
    if (n == 1) {
        g.ax[1] = edges.back().pos;
        return 1;
    }
    return joinBySize(edges, n, (g.minoxlen + g.maxoxlen) / 2, g.ax);
}

int findColumnsTwoRuns(TOmrGrid& g) {
    ensureColumnProfile(g);
    const int n = std::max(0, g.optionNum);
    if (n == 0)
        return -1;
    const std::size_t wanted = 4 * static_cast<std::size_t>(n);
    auto edgesAt = [&](double t) { return profileEdges(g.columnProfile, [t](int v) { return v > t; }); };
    std::vector<TOmrEdge> edges = edgesAt(g.minoylen * g.itemNum * 60 / 100);
    if (edges.size() != wanted) {
        const double c = g.columnThreshold();
        // Two runs per option mean four edges, so three options need exactly 12. A higher
        // threshold is tried while there are too many edges and a lower one when there are too
        // few; no other count is accepted.
        edges = edgesAt(1.4 * c);
        if (edges.size() > wanted) {
            edges = edgesAt(1.8 * c);
            if (edges.size() < wanted)
                edges = edgesAt(1.6 * c);
            else if (edges.size() > wanted)
                edges = edgesAt(2 * c);
        } else if (edges.size() < wanted) {
            edges = edgesAt(1.2 * c);
        }
        if (edges.size() != wanted)
            return -1;
    }
    g.columnRuns = edges;
    if (g.ax.size() < 2 * static_cast<std::size_t>(n))
        g.ax.resize(2 * n, 0);
    for (int k = 0; k < n; ++k) {
        // Option 1 reaches from edge 4, the start of its first run, to edge 7, the end of its
        // second; the gap between the two runs lies inside the option.
        g.ax[2 * k] = edges[4 * k].pos;
        g.ax[2 * k + 1] = edges[4 * k + 3].pos;
    }
    return 1;
}

int locateSevenSegmentBars(TOmrGrid& g) {
    ensureLineProfile(g);
    ensureColumnProfile(g);
    // The rows are settled and written before the columns are looked at.
    const auto rows = profileEdges(g.lineProfile, [](int v) { return v >= 3; });
    // Three bars have six edges. Exactly seven edges fall through to -3 like a count that is too
    // small, and -1 starts at eight.
    if (rows.size() > 7)
        return -1;
    if (rows.size() != 6)
        return -3;
    g.rowRuns = rows;
    g.ay.resize(std::max<std::size_t>(g.ay.size(), 6));
    for (int i = 0; i < 6; ++i)
        g.ay[i] = rows[i].pos;
    const auto columns = profileEdges(g.columnProfile, [](int v) { return v >= 4; });
    if (columns.size() > 5)
        return -2;
    if (columns.size() != 4)
        return -3;
    g.columnRuns = columns;
    g.ax.resize(std::max<std::size_t>(g.ax.size(), 4));
    for (int i = 0; i < 4; ++i)
        g.ax[i] = columns[i].pos;
    return 1;
}
