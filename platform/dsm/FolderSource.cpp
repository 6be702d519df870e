#include "platform/dsm/FolderSource.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <system_error>

#include "image/ImageHeader.h"
#include "platform/files/ReadFile.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace fs = std::filesystem;

namespace {

constexpr double kDefaultDpi = 200;
// The page that stands for a file too large to decode: A4 at this resolution.
constexpr double kNoticeDpi = 100;

// A white A4 page that names the file and the size it declares, so that the page the file held is
// filed and seen with the others. The drawing font has ASCII only: other characters show as "?".
cv::Mat notDecodedPage(const fs::path& file, std::int64_t width, std::int64_t height) {
    cv::Mat page(1169, 827, CV_8UC1, cv::Scalar(255));
    auto ascii = [](std::string text) {
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                c = '?';
        return text;
    };
    // Long texts are cut into lines that fit the page.
    std::vector<std::string> lines = {"IMAGE NOT DECODED:", "TOO LARGE",
                                      std::to_string(width) + " x " + std::to_string(height) + " pixels,",
                                      "limit " + std::to_string(ImageHeader::kMaxPixels), "file:"};
    const std::string path = ascii(file.string());
    constexpr std::size_t kLine = 26;
    for (std::size_t at = 0; at < path.size(); at += kLine)
        lines.push_back(path.substr(at, kLine));
    int y = 110;
    for (const std::string& line : lines) {
        cv::putText(page, line, cv::Point(40, y), cv::FONT_HERSHEY_SIMPLEX, 1.5, cv::Scalar(0), 3,
                    cv::LINE_AA);
        y += 70;
    }
    return page;
}

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t littleEndian32(const unsigned char* p) {
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
}

} // namespace

std::unique_ptr<FolderSource> FolderSource::open(const TW_IDENTITY& identity, const fs::path& folder,
                                                 TW_UINT16& condition) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        condition = TWCC_NODS;
        return nullptr;
    }
    condition = TWCC_SUCCESS;
    return std::unique_ptr<FolderSource>(new FolderSource(identity, folder));
}

bool FolderSource::isImageFile(const fs::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const known[] = {".bmp",  ".dib", ".png", ".jpg", ".jpeg", ".tif",
                                        ".tiff", ".pbm", ".pgm", ".ppm", ".pnm"};
    return std::find(std::begin(known), std::end(known), ext) != std::end(known);
}

bool FolderSource::recordedResolution(const fs::path& file, double& xdpi, double& ydpi) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> head(64 * 1024);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t n = head.size();
    const unsigned char* p = head.data();
    // Pixels per metre do not give whole dots per inch: keep two decimals.
    auto set = [&](double x, double y) {
        if (x <= 0 || y <= 0)
            return false;
        xdpi = std::round(x * 100) / 100;
        ydpi = std::round(y * 100) / 100;
        return true;
    };
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n >= 8 && std::equal(png, png + 8, p)) {
        // Chunks up to the first image data; pHYs in pixels per metre when its unit is 1.
        for (std::size_t at = 8; at + 8 <= n;) {
            const uint32_t length = bigEndian32(p + at);
            const std::string type(reinterpret_cast<const char*>(p + at + 4), 4);
            if (type == "IDAT" || length > n)
                break;
            if (type == "pHYs" && length == 9 && at + 17 <= n && p[at + 16] == 1)
                return set(bigEndian32(p + at + 8) * 0.0254, bigEndian32(p + at + 12) * 0.0254);
            at += 12 + static_cast<std::size_t>(length);
        }
        return false;
    }
    if (n >= 18 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF && p[3] == 0xE0 &&
        std::equal(p + 6, p + 11, reinterpret_cast<const unsigned char*>("JFIF\0"))) {
        // JFIF density: unit 1 dots per inch, 2 dots per centimetre.
        const int unit = p[13];
        const double x = (p[14] << 8) | p[15];
        const double y = (p[16] << 8) | p[17];
        if (unit == 1)
            return set(x, y);
        if (unit == 2)
            return set(x * 2.54, y * 2.54);
        return false;
    }
    if (n >= 46 && p[0] == 'B' && p[1] == 'M')
        return set(static_cast<int32_t>(littleEndian32(p + 38)) * 0.0254,
                   static_cast<int32_t>(littleEndian32(p + 42)) * 0.0254);
    return false;
}

bool FolderSource::start() {
    files_.clear();
    next_ = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && isImageFile(it->path()))
            files_.push_back(it->path());
    if (ec) {
        fail(TWCC_OPERATIONERROR);
        return false;
    }
    std::sort(files_.begin(), files_.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return true;
}

bool FolderSource::setDeviceCapability(TW_UINT16 cap, int value) {
    switch (cap) {
    case ICAP_PIXELTYPE:
        if (value != TWPT_BW && value != TWPT_GRAY && value != TWPT_RGB)
            break;
        pixelType_ = value;
        return true;
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION:
        if (value <= 0)
            break;
        (cap == ICAP_XRESOLUTION ? xdpi_ : ydpi_) = value;
        return true;
    case CAP_DUPLEXENABLED:
        duplex_ = value != 0;
        return true;
    default:
        fail(TWCC_BADCAP);
        return false;
    }
    fail(TWCC_BADVALUE);
    return false;
}

bool FolderSource::getDeviceCapability(TW_UINT16 cap, int& value) {
    switch (cap) {
    case ICAP_PIXELTYPE:
        if (pixelType_ < 0)
            break;
        value = pixelType_;
        return true;
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION:
        value = cap == ICAP_XRESOLUTION ? xdpi_ : ydpi_;
        if (value <= 0)
            value = static_cast<int>(kDefaultDpi);
        return true;
    case CAP_DUPLEXENABLED:
        value = duplex_;
        return true;
    default:
        break;
    }
    fail(TWCC_BADCAP);
    return false;
}

bool FolderSource::hasMorePages() {
    return next_ < files_.size();
}

bool FolderSource::readPage(DsmPage& page) {
    if (next_ >= files_.size()) {
        fail(TWCC_NOMEDIA);
        return false;
    }
    const fs::path file = files_[next_++];
    // A file that is not a readable image stops the run rather than lose a sheet silently; the
    // failure names it, and the file stays where it is.
    auto unreadable = [&](const char* why) {
        fail(TWCC_OPERATIONERROR, "无法读取扫描的图片文件:" + file.string() + "(" + why + ")");
        return false;
    };
    std::string bytes;
    if (!readRegularFile(file.string(), bytes))
        return unreadable("打不开");
    if (bytes.empty())
        return unreadable("文件是空的");
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // What the header declares is checked before anything is decoded: a few hundred bytes can
    // declare more pixels than the memory holds. Such a file becomes a page of its own that says
    // so, and the run goes on.
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (!ImageHeader::checkPixels(data, bytes.size()).empty() &&
        ImageHeader::readSize(data, bytes.size(), width, height)) {
        page = DsmPage{};
        page.pixels = notDecodedPage(file, width, height);
        page.convertTo(pixelType_);
        page.xdpi = page.ydpi = kNoticeDpi;
        return true;
    }
    cv::Mat pixels;
    try {
        pixels = cv::imdecode(cv::Mat(1, static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX)),
                                      CV_8UC1, const_cast<unsigned char*>(data)),
                              cv::IMREAD_ANYCOLOR);
    } catch (const cv::Exception&) {
        pixels.release();
    }
    bytes = std::string();
    if (pixels.empty() || pixels.depth() != CV_8U)
        return unreadable("不是可读的图片");
    if (pixels.channels() == 4)
        cv::cvtColor(pixels, pixels, cv::COLOR_BGRA2BGR);
    else if (pixels.channels() == 2)
        cv::extractChannel(pixels, pixels, 0);
    page = DsmPage{};
    page.pixels = pixels;
    page.convertTo(pixelType_);
    double x = 0, y = 0;
    if (!recordedResolution(file, x, y)) {
        x = xdpi_ > 0 ? xdpi_ : kDefaultDpi;
        y = ydpi_ > 0 ? ydpi_ : x;
    }
    page.xdpi = x;
    page.ydpi = y;
    return true;
}
