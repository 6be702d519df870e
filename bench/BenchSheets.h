// The sheets the recognition benchmark and the result dump recognise: a one-page
// template of 100 single-choice questions (one option group each, four options)
// with four corner box marks, and the same questions on a sheet as it is printed
// for an exam: corner marks, a page-number leader and mark, a check point, a
// page-number field and a timing strip (page 1 of the committed two-page sheet).
#pragma once

#include <opencv2/core.hpp>

#include <filesystem>
#include <memory>
#include <string>

class CGxImage;
class TMbTemplate;
class TImageArea;

inline constexpr int kBenchGroups = 100;

struct BenchSheet {
    std::unique_ptr<TMbTemplate> tpl;
    cv::Mat page; // rendered, filled in, with the scanner's noise
    std::filesystem::path jpeg;
};

// A new template of either sheet, loaded as a screen loads one.
std::unique_ptr<TMbTemplate> loadBenchTemplate(int dpi, bool printed);

// The hundred questions at 200 dpi on a sheet located by three feature areas (a
// title block, a crest and a subject line cut from the blank sheet) and no marks.
std::unique_ptr<TMbTemplate> loadFeatureAreaTemplate();

// Made once per (dpi, skew in tenths of a degree, printed) and kept.
BenchSheet& benchSheet(int dpi, int skewTenths, bool printed);
// The feature-area sheet, likewise (its JPEG file is not written).
BenchSheet& featureAreaSheet(int skewTenths);

// The page in kept page storage, with its rows built, as a decoded page arrives.
std::unique_ptr<CGxImage> decodedPage(const cv::Mat& page);

// Recognises the image from the entry to the result string, as the scanning
// screens do; throws when not every question was read.
std::string recogniseBenchPage(TMbTemplate* tpl, std::unique_ptr<TImageArea> image);
