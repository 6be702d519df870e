// Draws a page of a loaded template the way a scanner would deliver the printed and
// filled-in sheet: marks, check points, strips and option boxes from the template,
// chosen cells filled with pencil, then the scanner's distortions (resolution,
// scale, skew, shift, blur, noise, JPEG compression, a sheet fed upside down).
#pragma once

#include <opencv2/core.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class TImageArea;
class TMbTemplate;
class TOmrGroupDef;

enum class FillStyle {
    Full,    // a firm pencil mark over the whole cell
    Light,   // the whole cell, pressed lightly
    Partial, // a firm mark over only part of the cell (RenderOptions::partialCoverage)
};

// One filled cell: storage row and column of the named group.
struct CellFill {
    std::string group;
    int row = 0;
    int column = 0;
    FillStyle style = FillStyle::Full;
};

struct RenderOptions {
    int dpi = 0;       // output resolution; 0 = the template's
    int pageWidth = 0; // page size in template pixels; 0 = A4 at the template's dpi
    int pageHeight = 0;
    double scaleX = 1.0; // scanner scale error on top of the resolution
    double scaleY = 1.0;
    double skewDegrees = 0.0; // clockwise turn of the sheet on the glass, about its centre
    double shiftX = 0.0;      // output pixels, after skew and scale
    double shiftY = 0.0;
    double blurSigma = 0.0;  // Gaussian blur, output pixels
    double noiseSigma = 0.0; // Gaussian grey noise
    unsigned noiseSeed = 1;
    int jpegQuality = 0; // 1..100 passes the page through JPEG; 0 leaves it
    bool upsideDown = false;

    int paperGrey = 250;       // blank paper
    int inkGrey = 10;          // printed marks and strips
    int boxGrey = 200;         // printed option-box outlines (a light drop-out colour)
    int pencilGrey = 40;       // a firm pencil mark
    int lightPencilGrey = 115; // a light one
    double partialCoverage = 0.45;

    bool fillPageNumber = true; // fill the page-number group's cell of this page
    // A Code 128 label with this text (an examinee number), its top-left corner at
    // (barcodeX, barcodeY) in template pixels; none when the text is empty.
    std::string barcode;
    int barcodeX = 700;
    int barcodeY = 160;
    std::vector<CellFill> fills;
};

class SheetRenderer {
public:
    // The page as printed and filled in, in template coordinates, without distortions.
    static cv::Mat drawPage(const TMbTemplate& tpl, int pageIndex, const RenderOptions& opt);
    // drawPage followed by the scanner's distortions.
    static cv::Mat render(const TMbTemplate& tpl, int pageIndex, const RenderOptions& opt = {});

    // The cells to fill for one answer per item: each character of itemAnswers[i] names
    // the cell text to fill in item i (blank: none).
    static std::vector<CellFill> fillsForAnswers(const TOmrGroupDef& group,
                                                 const std::vector<std::string>& itemAnswers,
                                                 FillStyle style = FillStyle::Full);
    // The same for a digit field read as one text ("20260123": one digit per item).
    static std::vector<CellFill> fillsForText(const TOmrGroupDef& group, const std::string& text,
                                              FillStyle style = FillStyle::Full);

    // An 8-bit grey TImageArea holding the page's pixels (threshold left unset).
    static std::unique_ptr<TImageArea> toImageArea(const cv::Mat& page);
    static bool savePng(const cv::Mat& page, const std::filesystem::path& path);
};

// The committed test templates ("sheet1.mb", "sheet2.mb", the roll-call card "rollcall.mb", ...).
std::filesystem::path supportTemplatePath(const std::string& name);
