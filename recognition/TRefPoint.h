// A point from which the groups of a recognised page are placed: a location mark
// or a block of a positioning strip, at its template position.
#pragma once

struct TRefPoint {
    static constexpr int kBoxMark = 0;    // a location mark of type 1
    static constexpr int kStripBlock = 1; // a block of a positioning strip
    static constexpr int kOtherMark = 10; // any other location mark

    int x = 0; // template position
    int y = 0;
    int kind = 0;
    int id = 0; // a mark: its 0-based slot; a block: strip slot × 1000 + block index
};
