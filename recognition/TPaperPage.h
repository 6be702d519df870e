// One scanned page in the course of its recognition against one page of a
// template: it owns the page image (replaced by its corrected copy), the marks and
// strips found on it, its option groups and the map from group name to answer.
//
// Positions are pixels of the page image. A shift (dx, dy) is a template position
// less the image position: a template point p lies at p - shift on the image.
#pragma once

#include "platform/win32/WinTypes.h"
#include "recognition/TMbDwt.h"
#include "recognition/TOmrGroup.h"
#include "recognition/TPaperAnswer.h"
#include "recognition/TPaperItem.h"
#include "recognition/TRefPoint.h"

#include <opencv2/core.hpp>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TImageArea;
class TMbLocateImg;
class TMbPage;
class TMbTemplate;

class TPaperPage {
public:
    static constexpr int kMarkSlots = 35;
    static constexpr int kCheckSlots = 16;
    static constexpr int kStripSlots = 10;
    static constexpr int kMaxPageIndex = 13; // pages 0..13 are recognised
    static constexpr std::size_t kMessageMax = 255;

    // Status codes of a page.
    static constexpr int kMissingInput = -1001; // no template, no image or a negative page
    static constexpr int kNoSuchPage = -1002;   // no template page at that index
    static constexpr int kFeatureCheck = -1004; // feature areas disagree with the marks
    static constexpr int kTooFewMarks = -1006;  // fewer than three correction points
    static constexpr int kInconsistentMarks = -1044;
    static constexpr int kCheckPointWeak = -1101;

    TPaperPage();
    // The page owns the image from here on.
    TPaperPage(std::unique_ptr<TImageArea> image, int pageno, TMbTemplate* templ);
    ~TPaperPage();
    TPaperPage(const TPaperPage&) = delete;
    TPaperPage& operator=(const TPaperPage&) = delete;

    void init();
    void clearFoundMarks();
    // The template page has a mark in slot i and it was found above its minRate.
    bool isMarkFound(int i) const;
    // The template page this page is matched to; null when there is none.
    TMbPage* templatePage() const;

    // One reading group per group definition of the template page, and the
    // page-number group, at the page's shift. 0, or kMissingInput / kNoSuchPage
    // without creating anything.
    int initOmrGroups(TMbTemplate* templ);
    // Frees the image, groups and strips, empties the reference points and answers;
    // the page can be released again.
    void release();

    // Finds the location marks (or feature areas) of the template page on the
    // image, replaces the image by its copy warped onto template coordinates and
    // tests check point 1; then finds the strips and the reference points. 0
    // success, 1 nothing done (no such template page), or a negative status code.
    int locateAndCorrect(TMbTemplate* templ);
    // Correction pairs (template point, image point) appended from the box marks
    // (type 1) and the plain image marks (type 0) of slots 0..5; their number.
    int findBoxMarks(TMbPage* tpage, std::vector<tagPOINT>& templatePoints,
                     std::vector<tagPOINT>& imagePoints);
    int findPlainMarks(TMbPage* tpage, std::vector<tagPOINT>& templatePoints,
                       std::vector<tagPOINT>& imagePoints);
    // Feature areas (type 2) located by image features; appends every matched pair,
    // returns the number of areas found.
    int findFeatureAreas(TMbPage* tpage, std::vector<cv::Point2f>& templatePoints,
                         std::vector<cv::Point2f>& imagePoints);
    // Every two pairs lie as far apart on the image as on the template, within 3 %.
    static bool checkMarkDistances(std::vector<tagPOINT> templatePoints, std::vector<tagPOINT> imagePoints);
    int findStrips(TMbPage* tpage);
    void buildReferencePoints();

    // Gives the group the page's shift, then places it from a reference point.
    bool placeGroup(TOmrGroup* group);
    bool anchorGroup(TOmrGroup* group);
    // Whether refPoints[index] was found on the image; a point that was not is
    // removed from the list.
    bool acceptReferencePoint(std::size_t index);
    // Index in refPoints of the first mark point of that slot, or of the point
    // nearest to (x, y); -1 when none.
    int findReferencePoint(int slot) const;
    int nearestReferencePoint(int x, int y) const;
    int referenceFoundX(const TRefPoint& p) const;
    int referenceFoundY(const TRefPoint& p) const;

    int pageno = 0;
    TMbTemplate* templ = nullptr; // not owned
    std::unique_ptr<TImageArea> image;
    int status = 0;
    std::string message;
    std::array<tagPOINT, kMarkSlots> foundPos{};
    std::array<int, kMarkSlots> foundRate{};
    std::array<int, kCheckSlots> checkRate{};
    int dx = 0;
    int dy = 0;
    std::array<std::unique_ptr<TMbDwt>, kStripSlots> strips;
    std::vector<TRefPoint> refPoints;
    std::unique_ptr<TOmrGroup> pageNoGroup;
    std::vector<std::unique_ptr<TOmrGroup>> groups; // one per group definition, in file order
    int paperOmrGroupNum = 0;
    std::map<std::string, TPaperAnswer> answers; // byte-wise order
    // [0] over-marking policy and [1] option bits for every group, -1 = the
    // template's; [2]..[4] carried for the caller.
    std::array<int, 5> options{-1, -1, 0, 0, 0};
    bool turned = false;
    std::vector<TPaperItem> items;

    // A check point searched for on the page image around (x, y). Groups near one
    // check point are placed at the same shift and share one search; the list is
    // emptied whenever the image changes and when the groups are read again.
    struct CheckPointSearch {
        const TImageArea* image;
        const TMbLocateImg* point;
        int x;
        int y;
        int rate;
    };
    std::vector<CheckPointSearch> checkPointSearches;

private:
    void fail(int code, const std::string& text);
    tagPOINT referenceFound(const TRefPoint& p) const;
    int findSlotMarks(TMbPage* tpage, int type, std::vector<tagPOINT>& templatePoints,
                      std::vector<tagPOINT>& imagePoints);
};

// The destructor's body: releases the page and frees its items, answers and
// reference points. The caller deletes the page afterwards; a caller that keeps
// the image takes it out first.
void destroyPaperPage(TPaperPage* page);
