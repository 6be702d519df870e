// Pixel-by-pixel matching of a small template image (a mark image cut from the
// blank sheet) against a page near its expected place. Each image judges its
// own pixels black against its own threshold.
#pragma once

#include "platform/win32/WinTypes.h"

class TImageArea;

// Percentage of patch pixels that agree with the page when the patch's
// top-left lies at (x, y); page pixels off the image count as disagreeing.
// The comparison stops after the first row at which the disagreements pass
// maxMismatch percent of the patch, so a poor match scores low quickly.
int calcMatchRate(TImageArea* image, int x, int y, TImageArea* patch, int maxMismatch);
// The same, comparing bytes exactly when both images are black and white.
int calcMatchRateBinary(TImageArea* image, int x, int y, TImageArea* patch, int maxMismatch);

// Best agreement of the patch placed with its top-left within x - reachX + 1 ...
// x + reachX and y - reachY + 1 ... y + reachY, kept inside the page; a row of
// placements ends once a score reaches target, and the search after a row
// whose best did. pos receives the best top-left ((0, 0) when nothing scored).
int findBestMatch(TImageArea* image, int x, int y, int reachX, int reachY, TImageArea* patch, int maxMismatch,
                  int target, tagPOINT* pos);

// How findBestMatch goes through the placements, for comparing the ways: every
// placement in order (Plain), or skipping the comparisons that cannot change the
// result, with portable code (Pruned) or eight placements at a time with AVX2
// (Avx2) or AVX-512 (Avx512). All give the same score and place. The strongest
// the processor has is used unless another is set; a way the processor lacks
// falls back to the strongest below it. Returns the way now in force.
enum class PatchSearch { Plain, Pruned, Avx2, Avx512 };
PatchSearch setPatchSearch(PatchSearch wanted);
