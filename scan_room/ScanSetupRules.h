// How the scan settings form shows a setting and stores it back, and the copy of scan.ini that
// may leave the workstation. Plain rules, no widgets: the form and its tests share them.
#pragma once

#include <string>
#include <string_view>

namespace ScanSetupRules {

// Yes/no combos ("是", "否"): index 0 for a non-zero setting; only index 0 stores 1.
int YesNoIndex(int value);
int YesNoValue(int index);
// "单面"/"双面".
std::string SidesText(int value);
int SidesValue(const std::string& text);
// "黑白" 0, "彩色" 2, anything else "灰度" (1).
std::string ColourText(int value);
int ColourValue(const std::string& text);
// "红" 0, "绿" 1, "蓝" 2, anything else "无" (3).
std::string FilterText(int value);
int FilterValue(const std::string& text);
// The single-choice handling combo lists -1 to 3 from index 0.
int SingleErrorCopeIndex(int value);
int SingleErrorCopeValue(int index);

// The subject code of a subject combo entry "kmh.mc": the text before the first ".".
std::string SubjectCode(const std::string& comboText);

// scan.ini as it may be uploaded: the [DB] password line is left out, every other byte stays.
std::string WithoutDbPassword(std::string_view ini);

} // namespace ScanSetupRules
