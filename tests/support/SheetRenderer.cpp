/*
 * Draws answer sheets from a template and then wears them down the way a scanner would. drawPage
 * paints marks, boxes, barcode and pencil fills in template coordinates; render takes that page
 * through scaling, skew, blur, noise and JPEG loss. The two fillsFor methods translate answers
 * into the cells that RenderOptions carries as fills, and toImageArea hands a page over in the
 * form of the recognition code. The noise comes from a seed in the options, so a page can be drawn
 * again with the same noise.
 */
#include "tests/support/SheetRenderer.h"

#include "image/TImageArea.h"
#include "recognition/TMbTemplate.h"
#include "tests/support/Code128.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Both corners are inclusive, while cv::Rect leaves out its second point, hence the + 1: from 10
// to 12 covers three pixels. Parts outside the page are cut off.
void fillRect(cv::Mat& page, int x1, int y1, int x2, int y2, int grey) {
    cv::Rect r =
        cv::Rect(cv::Point(x1, y1), cv::Point(x2 + 1, y2 + 1)) & cv::Rect(0, 0, page.cols, page.rows);
    if (r.area() > 0)
        page(r).setTo(grey);
}

// The thickness grows inwards, so the outline never leaves the given rectangle.
void outlineRect(cv::Mat& page, int x1, int y1, int x2, int y2, int grey, int thickness) {
    fillRect(page, x1, y1, x2, y1 + thickness - 1, grey);
    fillRect(page, x1, y2 - thickness + 1, x2, y2, grey);
    fillRect(page, x1, y1, x1 + thickness - 1, y2, grey);
    fillRect(page, x2 - thickness + 1, y1, x2, y2, grey);
}

// A mark's picture printed where it lies on the page.
void drawMark(cv::Mat& page, const TMbLocateImg* mark) {
    if (!mark || mark->getWidth() <= 0 || mark->getHeight() <= 0)
        return;
    // getImgLine is not callable on a const mark; the pixels are only read here.
    auto* m = const_cast<TMbLocateImg*>(mark);
    for (int i = 0; i < m->getHeight(); ++i) {
        int py = mark->y + i;
        if (py < 0 || py >= page.rows)
            continue;
        const unsigned char* row = m->getImgLine(i);
        for (int j = 0; j < m->getWidth(); ++j) {
            int px = mark->x + j;
            // The darker pixel wins, so the white margin of a mark does not wipe out what is
            // already printed beneath it.
            if (px >= 0 && px < page.cols)
                page.at<unsigned char>(py, px) = std::min<int>(page.at<unsigned char>(py, px), row[j]);
        }
    }
}

// The cell rectangle (inclusive) of a group in template coordinates; false when the
// group's layout has no such cell.
bool cellRect(const TOmrGroupDef& g, int r, int c, cv::Rect& inner, cv::Rect& outer) {
    if (r < 0 || c < 0 || r >= g.itemNum || c >= g.optionNum)
        return false;
    switch (g.fillType) {
    case 4:
    case 5:
    case 6:
    case 8: {
        // These types store four numbers per cell in each of ax and ay: two for the inner
        // rectangle, then two for the outer. With 4 options, row 1, column 2 is cell 6 and uses
        // entries 24 to 27.
        std::size_t k = static_cast<std::size_t>(r) * g.optionNum + c;
        if (g.ax.size() < 4 * (k + 1) || g.ay.size() < 4 * (k + 1))
            return false;
        inner = cv::Rect(cv::Point(g.x + g.ax[4 * k], g.y + g.ay[4 * k]),
                         cv::Point(g.x + g.ax[4 * k + 1] + 1, g.y + g.ay[4 * k + 1] + 1));
        outer = cv::Rect(cv::Point(g.x + g.ax[4 * k + 2], g.y + g.ay[4 * k + 2]),
                         cv::Point(g.x + g.ax[4 * k + 3] + 1, g.y + g.ay[4 * k + 3] + 1));
        return true;
    }
    // Such a group gets neither boxes nor fills, as both callers skip a cell that is refused here.
    case 3:
        return false;
    default:
        // The other types share edges: ax holds a pair per column and ay a pair per row, so row 1,
        // column 2 uses ax[4], ax[5] and ay[2], ay[3].
        if (g.ax.size() < 2 * static_cast<std::size_t>(c + 1) ||
            g.ay.size() < 2 * static_cast<std::size_t>(r + 1))
            return false;
        inner = cv::Rect(cv::Point(g.x + g.ax[2 * c], g.y + g.ay[2 * r]),
                         cv::Point(g.x + g.ax[2 * c + 1] + 1, g.y + g.ay[2 * r + 1] + 1));
        outer = inner;
        return true;
    }
}

void drawGroupBoxes(cv::Mat& page, const TOmrGroupDef& g, const RenderOptions& opt) {
    for (int r = 0; r < g.itemNum; ++r)
        for (int c = 0; c < g.optionNum; ++c) {
            cv::Rect inner, outer;
            if (!cellRect(g, r, c, inner, outer))
                continue;
            bool boxed = g.fillType == 4 || g.fillType == 5 || g.fillType == 6 || g.fillType == 8;
            outlineRect(page, outer.x, outer.y, outer.x + outer.width - 1, outer.y + outer.height - 1,
                        boxed ? opt.inkGrey : opt.boxGrey, boxed ? 2 : 1);
        }
}

void drawFill(cv::Mat& page, const TOmrGroupDef& g, const CellFill& f, const RenderOptions& opt) {
    cv::Rect inner, outer;
    if (!cellRect(g, f.row, f.column, inner, outer))
        return;
    int grey = f.style == FillStyle::Light ? opt.lightPencilGrey : opt.pencilGrey;
    int w = inner.width;
    // A partial fill starts at the left edge and keeps the full height: coverage 0.5 of a 20 pixel
    // cell darkens 10 columns, and at least one is always drawn.
    if (f.style == FillStyle::Partial)
        w = std::max(1, static_cast<int>(std::lround(inner.width * opt.partialCoverage)));
    fillRect(page, inner.x, inner.y, inner.x + w - 1, inner.y + inner.height - 1, grey);
}

const TOmrGroupDef* groupOf(const TMbPage& page, const std::string& name) {
    return page.findGroup(name);
}

} // namespace

cv::Mat SheetRenderer::drawPage(const TMbTemplate& tpl, int pageIndex, const RenderOptions& opt) {
    const TMbPage* page = tpl.page(pageIndex);
    if (!page)
        return {};
    // Without a page size in the options the sheet is A4: 1240 x 1754 pixels at 150 dpi.
    const int dpi = tpl.dpi > 0 ? tpl.dpi : 150;
    const int w = opt.pageWidth > 0 ? opt.pageWidth : static_cast<int>(std::lround(210.0 / 25.4 * dpi));
    const int h = opt.pageHeight > 0 ? opt.pageHeight : static_cast<int>(std::lround(297.0 / 25.4 * dpi));
    cv::Mat sheet(h, w, CV_8UC1, cv::Scalar(opt.paperGrey));

    for (const auto& m : page->marks)
        drawMark(sheet, m.get());
    for (const auto& c : page->checkPoints)
        drawMark(sheet, c.get());
    for (const auto& s : page->strips)
        if (s)
            for (const tagRECT& b : s->blocks)
                fillRect(sheet, b.left, b.top, b.right, b.bottom, opt.inkGrey);
    if (page->pageNoGroup)
        drawGroupBoxes(sheet, *page->pageNoGroup, opt);
    for (const auto& g : page->groups)
        drawGroupBoxes(sheet, *g, opt);

    if (!opt.barcode.empty())
        Code128::drawLabel(sheet, opt.barcodeX, opt.barcodeY, opt.barcode, dpi);
    // Fills come after the boxes because fillRect overwrites instead of darkening; a box drawn
    // later would cover the pencil.
    if (opt.fillPageNumber && page->pageNoGroup) {
        const TOmrGroupDef& pno = *page->pageNoGroup;
        // pageIndex counts from 0 and the marked number from 1, so index 1 marks "2".
        for (const CellFill& f : fillsForText(pno, std::to_string(pageIndex + 1)))
            drawFill(sheet, pno, f, opt);
    }
    for (const CellFill& f : opt.fills)
        if (const TOmrGroupDef* g = groupOf(*page, f.group))
            drawFill(sheet, *g, f, opt);
    return sheet;
}

cv::Mat SheetRenderer::render(const TMbTemplate& tpl, int pageIndex, const RenderOptions& opt) {
    cv::Mat sheet = drawPage(tpl, pageIndex, opt);
    if (sheet.empty())
        return sheet;
    const int tplDpi = tpl.dpi > 0 ? tpl.dpi : 150;
    // The zoom is relative to the template: 300 dpi from a 150 dpi template doubles the size.
    const double zoom = (opt.dpi > 0 ? static_cast<double>(opt.dpi) / tplDpi : 1.0);
    const double sx = zoom * opt.scaleX, sy = zoom * opt.scaleY;
    const int outW = std::max(1, static_cast<int>(std::lround(sheet.cols * sx)));
    const int outH = std::max(1, static_cast<int>(std::lround(sheet.rows * sy)));

    // Shrinking through an area filter first keeps thin lines from dropping out.
    cv::Mat src = sheet;
    double ax = sx, ay = sy;
    if (sx < 1.0 || sy < 1.0) {
        cv::resize(sheet, src, cv::Size(outW, outH), 0, 0, cv::INTER_AREA);
        // The picture already has its output size, so the matrix below must not scale it again.
        ax = ay = 1.0;
    }
    // Scale, then turn about the centre of the output page, then shift.
    const double a = opt.skewDegrees * CV_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = outW / 2.0, cy = outH / 2.0;
    cv::Matx23d m(c * ax, -s * ay, 0, s * ax, c * ay, 0);
    // The last column keeps the centre of the output in place under the turn and then adds the
    // shift. With no skew, c is 1 and s is 0, and only the shift remains.
    m(0, 2) = cx - c * cx + s * cy + opt.shiftX;
    m(1, 2) = cy - s * cx - c * cy + opt.shiftY;
    cv::Mat out;
    cv::warpAffine(src, out, cv::Mat(m), cv::Size(outW, outH), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar(opt.paperGrey));

    if (opt.blurSigma > 0)
        cv::GaussianBlur(out, out, cv::Size(0, 0), opt.blurSigma);
    if (opt.noiseSigma > 0) {
        // Signed 16-bit values are needed because noise is also negative. The conversion back to 8
        // bits clamps, so 250 + 10 becomes 255 and does not wrap round to a dark pixel.
        cv::Mat noise(out.size(), CV_16SC1);
        cv::RNG rng(opt.noiseSeed);
        rng.fill(noise, cv::RNG::NORMAL, 0, opt.noiseSigma);
        cv::Mat wide;
        out.convertTo(wide, CV_16SC1);
        wide += noise;
        wide.convertTo(out, CV_8UC1);
    }
    if (opt.jpegQuality > 0) {
        std::vector<unsigned char> buf;
        cv::imencode(".jpg", out, buf, {cv::IMWRITE_JPEG_QUALITY, std::clamp(opt.jpegQuality, 1, 100)});
        out = cv::imdecode(buf, cv::IMREAD_GRAYSCALE);
    }
    // Turned last, so skew and shift are turned along with the sheet, as for a page fed in the
    // wrong way round.
    if (opt.upsideDown)
        cv::rotate(out, out, cv::ROTATE_180);
    return out;
}

std::vector<CellFill> SheetRenderer::fillsForAnswers(const TOmrGroupDef& g,
                                                     const std::vector<std::string>& answers,
                                                     FillStyle style) {
    std::vector<CellFill> out;
    // With direction 1 each row is an item and its columns are the options; otherwise the two
    // change places.
    const bool rowsAreItems = g.omrGroupDirection == 1;
    const int items = rowsAreItems ? g.itemNum : g.optionNum;
    const int options = rowsAreItems ? g.optionNum : g.itemNum;
    // Answers beyond the last item are dropped, and items without an answer stay blank. Each
    // character marks its own cell, so "AC" fills two cells of one item.
    for (int i = 0; i < items && i < static_cast<int>(answers.size()); ++i)
        for (char ch : answers[i]) {
            if (ch == ' ')
                continue;
            for (int o = 0; o < options; ++o) {
                int r = rowsAreItems ? i : o, c = rowsAreItems ? o : i;
                // The sizes are checked because omrmap may hold fewer cells than the group
                // declares. A cell whose name is longer than one character never matches.
                if (r < static_cast<int>(g.omrmap.size()) && c < static_cast<int>(g.omrmap[r].size()) &&
                    g.omrmap[r][c] == std::string(1, ch))
                    out.push_back({g.ogname, r, c, style});
            }
        }
    return out;
}

std::vector<CellFill> SheetRenderer::fillsForText(const TOmrGroupDef& g, const std::string& text,
                                                  FillStyle style) {
    const bool rowsAreItems = g.omrGroupDirection == 1;
    const int items = rowsAreItems ? g.itemNum : g.optionNum;
    std::vector<std::string> answers;
    // A field of one item takes the whole text as the names of its cells.
    if (items == 1)
        answers.push_back(text);
    else
        for (char ch : text)
            answers.emplace_back(1, ch);
    return fillsForAnswers(g, answers, style);
}

std::unique_ptr<TImageArea> SheetRenderer::toImageArea(const cv::Mat& page) {
    cv::Mat grey = page;
    // The conversion writes to a new buffer, so the caller's page keeps its colours.
    if (page.channels() != 1)
        cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
    auto img = std::make_unique<TImageArea>(grey.cols, grey.rows);
    img->bitCount = 8;
    // Copied by row, because the two pictures may pad their rows differently.
    for (int r = 0; r < grey.rows; ++r)
        std::memcpy(img->getImgLine(r), grey.ptr(r), grey.cols);
    return img;
}

bool SheetRenderer::savePng(const cv::Mat& page, const std::filesystem::path& path) {
    // OpenCV picks the format from the extension, so the path has to end in .png to get a PNG.
    return cv::imwrite(path.string(), page);
}

std::filesystem::path supportTemplatePath(const std::string& name) {
    return std::filesystem::path(TESSAL_SUPPORT_DIR) / "templates" / name;
}
