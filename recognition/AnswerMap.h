// Reading the option groups of a located page and turning them into the page's
// map from question key to answer. A group named "T3.2" or "T3:2" is part 2 of
// question T3: parts joined by "." form the answer together, parts joined by ":"
// are the same answer printed in alternative places.
#pragma once

#include "recognition/TPaperAnswer.h"

#include <map>
#include <string>

class TOmrGroup;
class TPaperPage;

using TPaperAnswerMap = std::map<std::string, TPaperAnswer>;

// Reads every group of the page (not its page-number group); the number of
// readings above 0.
int countMarkedGroups(TPaperPage* page);
// Reads one group: 0 or a negative code. An earlier failure is returned again
// without reading; groups of fillType 4 and 8 are not read (-2222).
int recalcOmrGroup(TOmrGroup* group);
// Rebuilds the page's answers; always 0.
int evaluateAnswers(TPaperPage* page);
// One entry per group, the first group of a key winning; the number inserted.
int buildAnswerMap(TPaperPage* page, TPaperAnswerMap& out);
// Joins the parts of composite questions of in into out; 0.
int mergeAnswerParts(TPaperPage* page, const TPaperAnswerMap& in, TPaperAnswerMap& out);
// left and right of the first separator; returns the separator when found, else
// empty text with left and right untouched.
std::string splitAtText(const std::string& text, std::string& left, std::string& right,
                        const std::string& separator);
