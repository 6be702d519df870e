// A mark picture for tests and benchmarks: a solid black box inside a white
// margin, placed at (x, y) on its template page.
#pragma once

#include "recognition/TMbLocateImg.h"

#include <opencv2/core.hpp>

#include <memory>

std::unique_ptr<TMbLocateImg> boxMark(int x, int y, int w, int h, int margin);

// A feature area (type 2) holding the pixels of an 8-bit grey patch cut from the
// blank sheet at (x, y).
std::unique_ptr<TMbLocateImg> featureArea(const cv::Mat& patch, int x, int y);
