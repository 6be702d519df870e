/*
 * Turns the XML tree of a template into a TMbTemplate. The loaders parse the document,
 * buildTemplate insists on an "mb" root, and parseTemplateXml walks the tree depth first, handing
 * known elements to the reader for their kind. The readers share state through the template: an
 * opened page becomes the current one and receives the marks, strips and groups that follow, so
 * document order matters. Pages, marks, strips and groups are built as separate objects and
 * attached once their checks pass. A -1 from a reader ends the walk and becomes a thrown string,
 * and the half-filled template is freed on the way out.
 */
#include "recognition/TemplateXml.h"

#include "common/CUtils.h"
#include "image/AffineWarp.h"
#include "platform/xml/XmlDocument.h"
#include "recognition/MarkMatch.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TextValue.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// Mark pictures are small patches of a page; anything larger is a broken file,
// and is refused before its pixel buffer is allocated.
constexpr int kMaxMarkSide = 20000;
// Both limits are needed: a mark of 20000 × 20000 passes the side check but has 400,000,000
// pixels, far above the 33,554,432 allowed here.
constexpr long long kMaxMarkPixels = 32LL * 1024 * 1024;
// Group rectangles become profile buffers one entry per pixel line.
constexpr int kMaxGroupSide = 100000;

// Element and attribute names match without regard to case, so "IDX" and "idx" are the same
// attribute.
bool is(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// A text attribute that must fit its field; false when it is longer.
bool fits(const std::string& value, std::size_t maxBytes) {
    return value.size() <= maxBytes;
}

// Writes straight into the template. An attribute that is absent leaves its field as it was, and
// an unknown one is ignored. On -1 the attributes read before the bad one have already been
// stored, so the caller must drop the template.
int readMb(TMbTemplate* tpl, const XmlNode& node) {
    for (const auto& a : node.attributes()) {
        if (is(a.name, "ver")) {
            // Versions are compared as text: "10.0" is below "2.0" and is accepted; the
            // field keeps its first three bytes.
            if (strcasecmp(a.value.c_str(), "2.0") > 0)
                return -1;
            tpl->version = cutToBytes(a.value, TMbTemplate::kVersionMax);
        } else if (is(a.name, "flag"))
            tpl->marker = cutToBytes(a.value, TMbTemplate::kMarkerMax);
        else if (is(a.name, "dup"))
            tpl->dup = textToInt(a.value);
        else if (is(a.name, "dpi"))
            tpl->dpi = textToInt(a.value);
        else if (is(a.name, "minangle"))
            tpl->minAngle = textToDouble(a.value);
        else if (is(a.name, "minzoom"))
            tpl->minZoom = textToInt(a.value);
        else if (is(a.name, "locm"))
            tpl->locm = textToInt(a.value);
        else if (is(a.name, "testh"))
            tpl->testh = textToInt(a.value);
        else if (is(a.name, "kmh")) {
            // A kmh that is too long fails the load, whereas ver and flag are cut to their size.
            if (!fits(a.value, TMbTemplate::kKmhMax))
                return -1;
            tpl->kmh = a.value;
        }
    }
    // Index 0 is set even while there is no page yet; currentPage() looks at pageCount first, so
    // the index is not used before a page exists.
    tpl->currentPage = 0;
    return 0;
}

// Appends a page and makes it the target of the elements that follow. The limit is tested before
// anything is built, because pageCount is also the index of the next free entry in pages.
int readPage(TMbTemplate* tpl, const XmlNode& node) {
    if (tpl->pageCount >= TMbTemplate::kMaxPages)
        return -1;
    auto page = std::make_unique<TMbPage>();
    for (const auto& a : node.attributes()) {
        if (is(a.name, "dup"))
            page->dup = textToInt(a.value);
        else if (is(a.name, "dpi"))
            page->dpi = textToInt(a.value);
        else if (is(a.name, "minzoom"))
            page->minZoom = textToInt(a.value);
        else if (is(a.name, "binaryThrould"))
            page->binaryThrould = textToInt(a.value);
        else if (is(a.name, "fillType"))
            page->fillType = textToInt(a.value);
        else if (is(a.name, "minangle"))
            page->minAngle = textToDouble(a.value);
    }
    // The old count is the index of the new page, so it has to be used twice before it goes up:
    // with two pages present, the third goes to pages[2], currentPage becomes 2 and pageCount 3.
    tpl->pages[tpl->pageCount] = std::move(page);
    tpl->currentPage = tpl->pageCount;
    ++tpl->pageCount;
    return 0;
}

// The result is borrowed: the template keeps ownership of the page.
TMbPage* currentPage(TMbTemplate* tpl) {
    // Marks, strips and groups belong to the page most recently opened; one that
    // comes before any page has nowhere to go.
    if (tpl->pageCount <= 0)
        return nullptr;
    return tpl->page(tpl->currentPage);
}

// Serves both "mli" and "chk" elements, which differ only in the slot array they fill and its
// size. Attributes may come in any order, so the size, the index and the picture text are held in
// locals and used after the loop.
int readMark(TMbTemplate* tpl, const XmlNode& node, bool checkPoint) {
    TMbPage* page = currentPage(tpl);
    if (!page)
        return -1;
    auto mark = std::make_unique<TMbLocateImg>();
    // Without an idx attribute the mark goes to the first slot. A missing width or height counts
    // as 0, which the size check accepts.
    int idx = 1, width = 0, height = 0;
    std::string img;
    for (const auto& a : node.attributes()) {
        const std::string& n = a.name;
        if (is(n, "idx"))
            idx = textToInt(a.value);
        else if (is(n, "name")) {
            if (!fits(a.value, TMbLocateImg::kNameMax))
                return -1;
            mark->name = a.value;
        } else if (is(n, "width"))
            width = textToInt(a.value);
        else if (is(n, "height"))
            height = textToInt(a.value);
        else if (is(n, "x"))
            mark->x = textToInt(a.value);
        else if (is(n, "y"))
            mark->y = textToInt(a.value);
        else if (is(n, "width0"))
            mark->reachX = textToInt(a.value);
        else if (is(n, "height0"))
            mark->reachY = textToInt(a.value);
        else if (is(n, "x1"))
            mark->boxLeft = textToInt(a.value);
        else if (is(n, "y1"))
            mark->boxTop = textToInt(a.value);
        else if (is(n, "x2"))
            mark->boxRight = textToInt(a.value);
        else if (is(n, "y2"))
            mark->boxBottom = textToInt(a.value);
        else if (is(n, "type"))
            mark->type = textToInt(a.value);
        else if (is(n, "colorbits"))
            mark->bitCount = textToInt(a.value);
        else if (is(n, "binaryThrould"))
            mark->threshold = textToInt(a.value);
        else if (is(n, "minrate"))
            mark->minRate = textToInt(a.value);
        else if (is(n, "ec"))
            mark->ec = textToInt(a.value);
        else if (is(n, "emsg")) {
            if (!fits(a.value, TMbLocateImg::kEmsgMax))
                return -1;
            mark->emsg = a.value;
        } else if (is(n, "img"))
            img = a.value;
    }
    // The file counts slots from 1 and the arrays from 0, so idx must lie in 1..slots before idx -
    // 1 is used as a subscript.
    const int slots = checkPoint ? TMbPage::kCheckSlots : TMbPage::kMarkSlots;
    if (idx < 1 || idx > slots)
        return -1;
    // The sides are checked before the product, and the product is taken in long long, so the
    // multiplication cannot overflow.
    if (width < 0 || height < 0 || width > kMaxMarkSide || height > kMaxMarkSide ||
        static_cast<long long>(width) * height > kMaxMarkPixels)
        return -1;
    // Must come before the picture is copied: the row length and the pixel buffer used below are
    // those of the mark set up here. Width and height are final only now that all attributes have
    // been read.
    TImageArea::init(width, height, mark.get());
    if (!img.empty()) {
        // The text carries the pixel buffer as stored: bottom row first, rows
        // padded.
        std::vector<unsigned char> bytes = CUtils::base64Decode(img);
        // Bounds the copy below. With 4 bytes per line and a height of 10, up to 40 bytes are
        // accepted and 41 are refused. A shorter picture fills only the start of the buffer, and
        // the rest stays as init left it.
        const std::size_t capacity = static_cast<std::size_t>(mark->getBytesPerLine()) * height;
        if (bytes.size() > capacity)
            return -1;
        if (!bytes.empty())
            std::memcpy(mark->getBits(), bytes.data(), bytes.size());
    }
    // A second mark with the same idx replaces the first.
    auto& slot = checkPoint ? page->checkPoints[idx - 1] : page->marks[idx - 1];
    slot = std::move(mark);
    return 0;
}

// Builds one positioning strip. The block list is kept as text until the loop ends, because
// parseBlocks works on the strip itself, whose num and geometry may come after dwb in the element.
int readStrip(TMbTemplate* tpl, const XmlNode& node) {
    TMbPage* page = currentPage(tpl);
    if (!page)
        return -1;
    auto strip = std::make_unique<TMbDwt>();
    int idx = 1;
    std::string dwb;
    for (const auto& a : node.attributes()) {
        const std::string& n = a.name;
        if (is(n, "idx"))
            idx = textToInt(a.value);
        else if (is(n, "x"))
            strip->x = textToInt(a.value);
        else if (is(n, "y"))
            strip->y = textToInt(a.value);
        else if (is(n, "width"))
            strip->width = textToInt(a.value);
        else if (is(n, "height"))
            strip->height = textToInt(a.value);
        else if (is(n, "direct"))
            strip->direct = textToInt(a.value);
        else if (is(n, "num"))
            strip->num = textToInt(a.value);
        else if (is(n, "dwb"))
            dwb = a.value;
    }
    // Tested before the index and the block list, so an empty strip is passed over even when its
    // idx is out of range or its dwb is unreadable.
    if (strip->num <= 0)
        return 0; // a strip without blocks is not kept
    if (idx < 1 || idx > TMbPage::kStripSlots)
        return -1;
    // Only 1 counts as success here; a strip that fails is freed and does not reach the page.
    if (strip->parseBlocks(dwb) != 1)
        return -1;
    page->strips[idx - 1] = std::move(strip);
    return 0;
}

// Reads one answer group into the current page. Most numbers go through textToInt, but sec is read
// as a double, so "1e3" gives 1000 and not 1; it is then clamped to the int range, because casting
// a larger double to int is undefined.
int readGroup(TMbTemplate* tpl, const XmlNode& node) {
    TMbPage* page = currentPage(tpl);
    if (!page)
        return -1;
    // The five lists are kept as text during the loop and parsed into the group afterwards.
    auto group = std::make_unique<TOmrGroupDef>();
    std::string omrmap, ax, ay, density, densityS;
    for (const auto& a : node.attributes()) {
        const std::string& n = a.name;
        const std::string& v = a.value;
        TOmrGroupDef& g = *group;
        if (is(n, "ogname"))
            g.ogname = cutToBytes(v, TOmrGrid::kNameMax);
        else if (is(n, "omrType"))
            g.omrType = textToInt(v);
        else if (is(n, "x"))
            g.x = textToInt(v);
        else if (is(n, "y"))
            g.y = textToInt(v);
        else if (is(n, "width"))
            g.width = textToInt(v);
        else if (is(n, "height"))
            g.height = textToInt(v);
        else if (is(n, "direct"))
            g.omrGroupDirection = textToInt(v);
        else if (is(n, "onum"))
            g.optionNum = textToInt(v);
        else if (is(n, "inum"))
            g.itemNum = textToInt(v);
        else if (is(n, "fillType"))
            g.fillType = textToInt(v);
        else if (is(n, "multi"))
            g.multOption = textToInt(v);
        else if (is(n, "minoxlen"))
            g.minoxlen = textToInt(v);
        else if (is(n, "maxoxlen"))
            g.maxoxlen = textToInt(v);
        else if (is(n, "minoylen"))
            g.minoylen = textToInt(v);
        else if (is(n, "maxoylen"))
            g.maxoylen = textToInt(v);
        else if (is(n, "mingxlen"))
            g.mingxlen = textToInt(v);
        else if (is(n, "mingylen"))
            g.mingylen = textToInt(v);
        else if (is(n, "exlen"))
            g.exlen = textToInt(v);
        else if (is(n, "eylen"))
            g.eylen = textToInt(v);
        else if (is(n, "dxotherd"))
            g.dxotherd = textToDouble(v);
        else if (is(n, "maxd"))
            g.maxd = textToDouble(v);
        else if (is(n, "dxmbd"))
            g.dxmbd = textToDouble(v);
        else if (is(n, "dxotherdS"))
            g.dxotherdS = textToDouble(v);
        else if (is(n, "maxdS"))
            g.maxdS = textToDouble(v);
        else if (is(n, "dxmbdS"))
            g.dxmbdS = textToDouble(v);
        else if (is(n, "sec"))
            g.sec = static_cast<int>(std::clamp(textToDouble(v), -2147483648.0, 2147483647.0));
        else if (is(n, "cardmode"))
            g.cardmode = textToInt(v);
        else if (is(n, "space"))
            g.space = textToInt(v);
        else if (is(n, "us"))
            g.us = textToInt(v);
        else if (is(n, "spacechar"))
            g.setSpaceChar(v);
        else if (is(n, "omrmap"))
            omrmap = v;
        else if (is(n, "ax"))
            ax = v;
        else if (is(n, "ay"))
            ay = v;
        else if (is(n, "density"))
            density = v;
        else if (is(n, "densityS"))
            densityS = v;
    }
    TOmrGroupDef& g = *group;
    // Zero is allowed for the counts and the sides here; a list parser that returns 0 or less
    // still refuses the group further down.
    if (g.itemNum < 0 || g.optionNum < 0 || g.width < 0 || g.height < 0 || g.width > kMaxGroupSide ||
        g.height > kMaxGroupSide)
        return -1;
    // The counts of the lists follow from the scalar attributes, so the lists
    // come last.
    if (g.parseCellTexts(omrmap) <= 0 || g.parseAx(ax) <= 0 || g.parseAy(ay) <= 0 ||
        g.parseDensities(density, false) <= 0 || g.parseDensities(densityS, true) <= 0)
        return -1;
    // Only ASCII letters are raised, so the bytes of other UTF-8 characters stay untouched. This
    // has to precede the comparison below, which would otherwise miss a group named "pno".
    for (char& c : g.ogname)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    // The group named PNO is kept apart from the others, and a later PNO replaces an earlier one.
    // All other groups are appended in document order, duplicates included.
    if (g.ogname == "PNO")
        page->pageNoGroup = std::move(group);
    else
        page->groups.push_back(std::move(group));
    return 0;
}

} // namespace

// An element is read before its children, which is what makes a page current by the time its
// marks, strips and groups arrive. The nesting itself is not checked: a group placed after a page
// instead of inside it still lands in that page. The template is not cleared first or after a
// failure.
int parseTemplateXml(TMbTemplate* tpl, const XmlNode& node) {
    if (!tpl || !node)
        return -1;
    // Only elements carry attributes: text, comments and the like break the file.
    if (!node.isElement())
        return -1;
    const std::string name = node.name();
    int r;
    if (is(name, "mb"))
        r = readMb(tpl, node);
    else if (is(name, "page"))
        r = readPage(tpl, node);
    else if (is(name, "mli"))
        r = readMark(tpl, node, false);
    else if (is(name, "chk"))
        r = readMark(tpl, node, true);
    else if (is(name, "dwt"))
        r = readStrip(tpl, node);
    else if (is(name, "omr"))
        r = readGroup(tpl, node);
    else
        return 1;
    // A reader's failure stops here, before the children are looked at.
    if (r < 0)
        return -1;
    // The test is for below 0, so a child that returns 1 as unknown is skipped and its siblings
    // are still read.
    for (const XmlNode& child : node.children())
        if (parseTemplateXml(tpl, child) < 0)
            return -1;
    return 0;
}

namespace {

// Shared end of both loaders. Either a complete template is returned or a string is thrown; in the
// second case the unique_ptr frees what was read so far.
std::unique_ptr<TMbTemplate> buildTemplate(const XmlDocument& doc) {
    // Asked before the root is fetched, so that a missing parser is reported with its own message
    // and not as a broken file.
    if (doc.noParser())
        throw std::string(kTemplateParserError);
    XmlNode root = doc.root();
    // A document whose root is not "mb" holds no template at all.
    if (!root || !is(root.name(), "mb"))
        throw std::string(kTemplateParseError);
    auto tpl = std::make_unique<TMbTemplate>();
    if (parseTemplateXml(tpl.get(), root) < 0)
        throw std::string(kTemplateParseError);
    // Reading leaves currentPage on the last page opened, for example 2 after three pages; users
    // of the template start from the first.
    tpl->currentPage = 0;
    return tpl;
}

} // namespace

std::unique_ptr<TMbTemplate> loadTemplateXml(const std::filesystem::path& path) {
    XmlDocument doc;
    doc.load(path);
    return buildTemplate(doc);
}

std::unique_ptr<TMbTemplate> loadTemplateXmlText(std::string_view xml) {
    XmlDocument doc;
    doc.loadMemory(xml);
    return buildTemplate(doc);
}

// Does more than loadTemplateXml: only templates loaded through here have the warm-up and the
// feature areas prepared. A load that fails throws before either step.
std::unique_ptr<TMbTemplate> loadTemplateFile(const std::filesystem::path& path) {
    auto tpl = loadTemplateXml(path);
    // A scanning run starts with the subject's template: its first page should
    // not pay for the image library's first use.
    warmUpAffineWarp(tpl->dpi);
    // Needs the finished template, so it runs after the whole tree has been read.
    prepareFeatureAreas(tpl.get());
    return tpl;
}
