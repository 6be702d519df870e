// One mark of a template page: a small picture cut from the blank sheet (its pixels
// are the base image), where it lies on the page and how it is matched. Location
// marks sit in the page's 35 mark slots, check points in its 16 check-point slots.
#pragma once

#include "image/PatchKeypoints.h"
#include "image/TImageArea.h"
#include "image/TMarkMargins.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>

class TMbLocateImg : public TImageArea {
public:
    static constexpr std::size_t kNameMax = 31;
    static constexpr std::size_t kEmsgMax = 255;
    // The kind argument of markNameOf and describeMark that names a check point.
    static constexpr int kCheckPointKind = 10;

    TMbLocateImg();
    TMbLocateImg(int width, int height);
    ~TMbLocateImg() override;

    // A new mark holding the pixels of the rectangle of the image, with the image's
    // bit count and threshold; null without an image or when the rectangle starts
    // outside it. The size is cut down to what lies inside the image.
    static std::unique_ptr<TMbLocateImg> cutMarkImage(TImageArea* image, int x, int y, int w, int h,
                                                      int type);
    // The name under which the template maker shows mark slot index + 1, or
    // "检查点" for kind kCheckPointKind.
    static std::string markNameOf(int index, int kind);
    // One line of the template maker's lists: "1. name(x,y,right,bottom;type)" for a
    // mark, "1. kind(未定义)" for an empty slot.
    static std::string describeMark(const TMbLocateImg* mark, int index, int kind);
    // The label character of a slot index ("1".."9", then "A", "B", ...) and back.
    static char markLabelOf(int index);
    static int markLabelToIndex(char label);

    std::string name;
    int boxLeft = 0; // solid black box inside a box mark, page coordinates, inclusive;
    int boxTop = 0;  // boxLeft 0 means the mark has none
    int boxRight = 0;
    int boxBottom = 0;
    int type = 0; // 1 box mark, 2 feature area, 0 plain image patch
    int mismatchCutoff = 15;
    int targetRate = 100;
    int minRate = 85;
    int reachX = 50;
    int reachY = 50;
    int x = 0;
    int y = 0;
    TImageArea* source = nullptr; // the image the mark was cut from; not owned
    int ec = 0;                   // check point: 1 = a failed check stops the page
    std::string emsg;
    int shown = 0;
    cv::Mat matrix; // the pixels as a matrix, built on first use
    // A feature area's keypoints, found when the template is loaded or on first use.
    std::shared_ptr<const PatchKeypoints> keypoints;
    TMarkMargins margins;
};
