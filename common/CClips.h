// One cut block of a subject: a region cut out of a page image for subjective marking.
#pragma once

#include <string>

class CClips {
public:
    CClips() = default;
    virtual ~CClips() = default;
    CClips(const CClips&) = default;
    CClips& operator=(const CClips&) = default;

    int pageno = 0;  // page number
    int testh = 0;   // exam number
    std::string kmh; // subject code
    std::string dth; // question number
    int kno = 0;     // block number within the question
    int x1 = 0;      // the block's rectangle on the page image
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    int xlen = 0;
    std::string fntype; // image file extension of the block, with its leading "."
    int spareInt = 0;   // not filled by the data layer
    std::string spare;  // not filled by the data layer

    // The extension a block image is saved under: its own type, else the image type of the
    // settings. The server gives a block without a type as "." alone, which names no format.
    std::string FileType(const std::string& imageType) const {
        return fntype.empty() || fntype == "." ? imageType : fntype;
    }
};
