// The blank-sheet screen's rules without widgets: the paper types of a subject, the page number
// of a paper type, how many pages one scan takes and which file a delivered page goes to.
#pragma once

#include <string>
#include <vector>

namespace BlankSheetRules {

// "测试", then "第1页" … "第N页".
std::vector<std::string> PaperTypes(int pages);
// N of "第N页", read between the texts "第" and "页"; 0 when the text is no page entry.
int PageNumber(const std::string& paperType);
// Pages one scan transfers: two for an odd page of a two-sided scan unless it is the last page.
int TransferCount(bool twoSided, const std::string& paperType, int lastPage);

struct PageFile {
    bool test = false; // the test folder's "test", else the blank folder's "p<N>"
    std::string name;  // with the image type
};
// The file of the current page; counter is the scan's page counter (0 before the first page,
// back to 0 after each back page).
PageFile FileOf(const std::string& paperType, bool twoSided, int counter, const std::string& type);

} // namespace BlankSheetRules
