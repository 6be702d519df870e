// How a template mark (a location mark or check point) is found on a scanned
// page. A rate is the percentage of the mark's pixels that agree with the page; a
// mark counts as found once its rate reaches its minRate.
#pragma once

#include "platform/win32/WinTypes.h"

#include <opencv2/core.hpp>

class PatchKeypoints;
class TImageArea;
class TMbLocateImg;
class TMbTemplate;

// The mark's rate with its top-left corner at (x, y). 0 without an image or mark,
// -1 for a negative position, -2 when the mark would reach past the image. cutoff
// is the share of disagreeing pixels (percent) after which the comparison stops:
// the mark's mismatchCutoff for a quick test, 100 to compare every pixel.
int rateAt(TMbLocateImg* mark, TImageArea* image, int x, int y, int cutoff);

// The best rate of the mark within reachX, reachY of (x, y); point receives the
// top-left corner where it was found. A box mark is looked for first as its solid
// black box around the box's template place.
int locate(TMbLocateImg* mark, TImageArea* image, int x, int y, int reachX, int reachY, tagPOINT* point);

// locate around the mark's own place less the shift (dx, dy), the reach growing by
// 200 pixels a try until the mark is found or the tries are used up. rate receives
// the rate of the last try; the mark's reach is as before afterwards.
bool findMark(TMbLocateImg* mark, TImageArea* image, int dx, int dy, int tries, tagPOINT* point, int* rate);

// The mark's pixels as a matrix, built once and kept in the mark; the result
// shares its data with the kept matrix.
cv::Mat toMat(TMbLocateImg* mark);

// The mark's keypoints and descriptors as a feature area, found once and kept
// in the mark.
const PatchKeypoints& keypointsOf(TMbLocateImg* mark);
// Finds the keypoints of every feature area of the template's pages, so that
// its first page searches only its own side.
void prepareFeatureAreas(TMbTemplate* tpl);
