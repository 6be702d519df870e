// The entry of recognition: decides which template page an image is (trusting the
// caller's hint, or by the page-number mark and page-number group, on the image as
// scanned and then turned by 180 degrees), then locates, corrects and sets up the
// groups of the page. Failures are thrown as texts of at most 199 bytes, and when
// one is thrown the image handed in is gone and no page is left behind.
#pragma once

#include <memory>

class TImageArea;
class TMbTemplate;
class TPaperPage;

// The image is consumed; turned says the caller has already turned it. options,
// when given, are five ints copied into the page.
std::unique_ptr<TPaperPage> genPaperPage(TMbTemplate* templ, std::unique_ptr<TImageArea> image, int pageHint,
                                         int mode, const int* options, bool turned);

// The 0-based index of the template page the image is, the hint tried first;
// turnedImage receives the image turned by 180 degrees when only that one matched.
// -1 when nothing matches, -1001 without an image.
int findPageNo(TMbTemplate* templ, TImageArea* image, int hint, std::unique_ptr<TImageArea>& turnedImage);
bool checkPageNo(TMbTemplate* templ, TImageArea* image, int index);
bool checkPageNoMark(TMbTemplate* templ, TImageArea* image, int index);
// May throw the page-number group's message.
bool checkPageNoGroup(TMbTemplate* templ, TImageArea* image, int index);
// Finds the page-number leader of page index and records the template's shift.
bool findPageLeader(TMbTemplate* templ, TImageArea* image, int index);
