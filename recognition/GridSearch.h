// Finding the cell borders of an option group on an image from its line and column
// profiles, as the template maker does when a group rectangle is drawn: dark bands
// of the profiles are the printed rows and options.
#pragma once

#include "recognition/TOmrGrid.h"

#include <functional>
#include <vector>

// Edges of a profile: a start edge at the first dark index of a run, an end edge at
// its last one. Each index that is not an edge adds 1 to the count of the next edge.
// A run reaching the end of the profile has no end edge.
std::vector<TOmrEdge> profileEdges(const std::vector<int>& profile, const std::function<bool(int)>& dark);

// Row borders into ay; 0 or 1 success, -1 failure.
int findRowBorders(TOmrGrid& grid);
// Column borders into ax: two dark runs per option when space is not 0, else one.
int findColumnBorders(TOmrGrid& grid, int space);
// 1 success, -1 too few edges or runs, -2 an option width outside minoxlen..maxoxlen.
int findColumnsOneRun(TOmrGrid& grid);
// 1 success, -1 failure (ax unchanged).
int findColumnsTwoRuns(TOmrGrid& grid);
// ay[0..5] and ax[0..3] of a seven-segment digit; 1 success, -1 more than seven row
// edges, -2 more than five column edges, -3 not six row and four column edges.
int locateSevenSegmentBars(TOmrGrid& grid);
