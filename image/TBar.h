// Barcode reader for examinee labels: one zbar image scanner with Code 128
// switched on explicitly (the other symbologies keep zbar's defaults).
#pragma once

#include <string>

class TImageArea;
namespace zbar {
struct zbar_image_scanner_s;
}

class TBar {
public:
    TBar();
    virtual ~TBar();
    TBar(const TBar&) = delete;
    TBar& operator=(const TBar&) = delete;

    // The data of the first symbol zbar finds on the page, or "" when it finds
    // none (also for a null or empty image).
    std::string DecodeImageArea(TImageArea* image);

private:
    zbar::zbar_image_scanner_s* scanner_;
};
