// One page image recognised with a template into the record the screens keep (common/OMR.h): the
// page built from a copy of the image, its groups read, the answers taken into the record and the
// page's result string. Touches no window: a worker may call it with a template that nothing else
// uses meanwhile.
#pragma once

#include "common/OMR.h"

#include <array>
#include <vector>

class TImageArea;
class TMbTemplate;
class TPaperPage;

// The engine's options from the settings: multi-mark policy, option bits (the template's own), the
// image flag, the binarisation and a spare.
std::array<int, 5> RecognitionOptions();

// The answer map of a recognised page as the records take it, in key order.
std::vector<OMRAnswerEntry> AnswerEntriesOf(const TPaperPage& page);

// Recognises a copy of image as page pageHint (1 for the first) of tpl, trusting the hint. Without a template
// the record says "未载入模板"; when the page cannot be built, "生成页错误:" and the engine's reason;
// both with status 5.
OMR RecognizePageRecord(TMbTemplate* tpl, TImageArea& image, int pageHint, const std::array<int, 5>& options);
