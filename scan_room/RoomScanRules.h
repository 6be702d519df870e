// Decisions of the exam-room screen that need no widget: the counting match modes, the lines of a crop
// definition file, the subject of the screen and the texts of a row's state.
#pragma once

#include "common/CClips.h"

#include <array>
#include <string>
#include <string_view>

namespace RoomScanRules {

// The next value of a counting match mode. Up to 10 characters the whole value counts up and keeps
// its width (a carry may add a digit); from 11 characters on only the last 9 count, so that long
// examinee numbers keep their prefix. A value that is no number counts from 0.
std::string AdvanceNumberText(const std::string& value);

// One line of a crop definition file: question, block, page, x1, y1, x2, y2, clip mode, file type
// and a tenth number, separated by blanks. false for a damaged line: fewer values, a number that is
// none, a line over 509 bytes, or a question or file type that is longer than 31 bytes or cannot
// name a file. The file type comes back as "." and the text in lower case.
bool ParseCropLine(std::string_view line, CClips& clip);

// The five option values recognition gets from the settings: the over-marking policy, -1 (the
// template's option bits), 1 when the page is binarised by recognition (OmrImage 0), the
// binarisation threshold, and the recognition flag.
std::array<int, 5> RecognitionOptions(int singleErrorCope, int omrImage, int omrBinarize,
                                      bool recognitionFlag);

// The state a row's page progress stands for: "已完成" without a missing page, else "正在扫描".
std::string StateOfProgress(const std::string& progress);

} // namespace RoomScanRules
