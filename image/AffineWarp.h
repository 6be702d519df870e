// Straightens a page by pairs of points: where each correction mark or
// matched feature lies on the scanned page (sources) and where it must lie to
// match the template (targets). The pixel at a source point lands on its
// paired target point in the new page, which keeps the page's size; parts of
// the new page that the scan does not cover are white.
#pragma once

#include "image/CGxImage.h"
#include "platform/win32/WinTypes.h"

#include <opencv2/core.hpp>

#include <memory>
#include <vector>

// Three pairs are solved exactly; any other number is fitted by a robust
// (RANSAC) affine estimate over all pairs, outliers rejected. Throws
// cv::Exception when the transform cannot be found (fewer than three pairs,
// lists of different lengths, points in a line) or the library cannot warp;
// the caller decides how to report it. Null only without a page to warp.
// Only the matrix of the image is read. spent, when given, is an image that the
// caller deletes as soon as a new page comes back (usually the page itself):
// the new page's rows are then built in its row storage (CGxImage::reusingRows);
// without a new page it is left as it was.
std::unique_ptr<CGxImage> warpAffineByPoints(const std::vector<cv::Point2f>& targets, CGxImage* image,
                                             const std::vector<cv::Point2f>& sources,
                                             TImageArea* spent = nullptr);

// The same with integer points; the source list must be at least as long as
// the target list (throws otherwise) and its extra points are ignored.
std::unique_ptr<CGxImage> warpByPointList(const std::vector<tagPOINT>& targets, CGxImage* image,
                                          const std::vector<tagPOINT>& sources, TImageArea* spent = nullptr);

// Straightens a tiny page once per process, so that the library's first-use set-up
// (its dispatch tables, thread pool and the fits) is done before the first page of
// a run rather than during it, and keeps storage ready for a straightened A4 page
// at dpi and for the small blocks of a page's groups and texts. Called when a
// template is loaded.
void warmUpAffineWarp(int dpi);

// The warp itself. Each level gives the bytes of
// cv::warpAffine(src, dst, transform, size, INTER_LINEAR, BORDER_CONSTANT, 255)
// (the transform maps source to output). For a grey page the levels above
// Library compute them in integers of their own, Scalar pixel by pixel, the
// others with the processor's vector instructions; other pages go to the
// library. A level the processor lacks gives way to the best one below it.
enum class WarpLevel { Library, Scalar, Ssse3, Avx2, Avx512 };

// The levels this processor runs, lowest first.
std::vector<WarpLevel> machineWarpLevels();

// The level for pages: the processor's best, or the one TESSAL_WARP_LEVEL names
// ("library", "scalar", "ssse3", "avx2", "avx512") where the processor runs it.
// With TESSAL_WARP_CHECK=1 every warp above Library is compared with the
// library's, and the process stops, with the place of the first difference on
// stderr, if they differ.
WarpLevel pageWarpLevel();

// The level a setting names, or the best of the machine's levels below it (the
// best of them all for no, an empty or an unknown name).
WarpLevel warpLevelFor(const char* setting, const std::vector<WarpLevel>& machine);

void warpAffineWhite(const cv::Mat& src, cv::Mat& dst, const cv::Mat& transform, cv::Size size,
                     WarpLevel level = pageWarpLevel());
