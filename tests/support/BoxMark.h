// A mark picture for tests and benchmarks: a solid black box inside a white
// margin, placed at (x, y) on its template page.
#pragma once

#include "recognition/TMbLocateImg.h"

#include <memory>

std::unique_ptr<TMbLocateImg> boxMark(int x, int y, int w, int h, int margin);
