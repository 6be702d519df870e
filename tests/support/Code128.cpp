/*
 * Turns a text into Code 128 symbol values, those into a row of bar and space modules, and the
 * modules into black rectangles on a page. Each stage calls the one before it, from drawLabel
 * through draw and modules down to encode, and nothing is kept between calls. A text that cannot
 * be encoded therefore throws before the page is touched.
 */
#include "tests/support/Code128.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Bar, space, bar, space, bar, space widths of values 0..105; 106 is the stop
// pattern with its final bar.
const char* const kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// The meaning of a value depends on the set in force: in set C, 99 is the digit pair 99, and only
// in set B does it switch to set C.
constexpr int kCodeC = 99;
constexpr int kCodeB = 100;
constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kStop = 106;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

size_t digitRun(const std::string& text, size_t from) {
    size_t n = 0;
    while (from + n < text.size() && isDigit(text[from + n]))
        ++n;
    return n;
}

} // namespace

const char* Code128::pattern(int value) {
    if (value < 0 || value > kStop)
        throw std::out_of_range("Code 128 value out of range");
    return kPatterns[value];
}

std::vector<int> Code128::encode(const std::string& text) {
    if (text.empty())
        throw std::invalid_argument("Code 128 needs at least one character");
    for (char c : text) {
        // Bytes above 126 are caught whether char is signed or not, as they are then either
        // negative or too large.
        if (c < 32 || c > 126)
            throw std::invalid_argument("Code 128 label text must be printable ASCII");
    }

    const size_t n = text.size();
    std::vector<int> values;
    const size_t lead = digitRun(text, 0);
    // Starting in set C pays off from four digits, or when the whole text is an even run: "12"
    // starts in set C, "123" in set B.
    bool setC = lead >= 4 || (lead == n && lead % 2 == 0);
    values.push_back(setC ? kStartC : kStartB);

    size_t i = 0;
    while (i < n) {
        if (setC) {
            if (i + 1 < n && isDigit(text[i]) && isDigit(text[i + 1])) {
                values.push_back((text[i] - '0') * 10 + (text[i + 1] - '0'));
                i += 2;
            } else {
                // No character is consumed here; the next round writes it in set B. "12345" gives
                // 105, 12, 34, 100, 21. The run left at this point is at most one digit, so the
                // loop cannot switch straight back.
                values.push_back(kCodeB);
                setC = false;
            }
            continue;
        }
        // Code set C only pays for itself on runs of six digits, or four at the end.
        const size_t run = digitRun(text, i);
        if (run >= 6 || (run >= 4 && i + run == n)) {
            // The first digit of an odd run goes out in set B so that the rest forms pairs:
            // 1234567 becomes "1", then 23, 45, 67.
            if (run % 2 == 1)
                values.push_back(text[i++] - 32);
            values.push_back(kCodeC);
            setC = true;
            continue;
        }
        values.push_back(text[i++] - 32);
    }

    // The start code counts once and each later value is multiplied by its position: "12" gives
    // 105 + 1 x 12 = 117, and 117 % 103 = 14.
    int check = values[0];
    for (size_t k = 1; k < values.size(); ++k)
        check += static_cast<int>(k) * values[k];
    values.push_back(check % 103);
    return values;
}

std::vector<bool> Code128::modules(const std::string& text, int quietModules) {
    std::vector<int> values = encode(text);
    // Added after encode, because the stop pattern takes no part in the check sum.
    values.push_back(kStop);
    std::vector<bool> out(static_cast<size_t>(quietModules), false);
    for (int v : values) {
        // A value has six widths and so ends on a space, which lets the next symbol begin with a
        // bar. The stop pattern has a seventh width and ends on a bar.
        bool bar = true;
        for (const char* w = kPatterns[v]; *w; ++w) {
            out.insert(out.end(), static_cast<size_t>(*w - '0'), bar);
            bar = !bar;
        }
    }
    out.insert(out.end(), static_cast<size_t>(quietModules), false);
    return out;
}

cv::Rect Code128::draw(cv::Mat& page, int x, int y, const std::string& text, int moduleWidth, int barHeight) {
    if (moduleWidth < 1 || barHeight < 1)
        throw std::invalid_argument("Code 128 module width and bar height must be positive");
    const std::vector<bool> mods = modules(text);
    const cv::Rect whole(x, y, static_cast<int>(mods.size()) * moduleWidth, barHeight);
    const cv::Rect pageRect(0, 0, page.cols, page.rows);
    const cv::Rect visible = whole & pageRect;
    if (visible.empty())
        return whole;
    // The whole area is whitened first, quiet zones included, since only bars are painted
    // afterwards.
    page(visible).setTo(cv::Scalar::all(255));
    for (size_t m = 0; m < mods.size(); ++m) {
        if (!mods[m])
            continue;
        // Clipped one by one, because OpenCV throws on a region that reaches outside the matrix.
        const cv::Rect bar =
            cv::Rect(x + static_cast<int>(m) * moduleWidth, y, moduleWidth, barHeight) & pageRect;
        if (!bar.empty())
            page(bar).setTo(cv::Scalar::all(0));
    }
    return whole;
}

cv::Rect Code128::drawLabel(cv::Mat& page, int x, int y, const std::string& text, int dpi) {
    // At 150 dpi a module is 1.95, rounded to 2 pixels, and the bars are 70.9, rounded to 71
    // pixels high.
    const int moduleWidth = std::max(1, static_cast<int>(std::lround(dpi * 0.33 / 25.4)));
    const int barHeight = std::max(1, static_cast<int>(std::lround(dpi * 12.0 / 25.4)));
    return draw(page, x, y, text, moduleWidth, barHeight);
}
