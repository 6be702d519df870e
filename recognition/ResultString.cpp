/*
 * Writes a recognised page as one text of key=value items and reads it back. Items of the page are
 * split by "~~", items inside a group by "~", and a whole group is the value of one page item.
 * Both directions depend on the same key order: ItemReader steps through the text, and the readers
 * stop with a negative code at the first unexpected key, so a change to a writer needs the same
 * change in its reader. Reading also builds a small template that holds the mark places, and the
 * page points into it.
 */
#include "recognition/ResultString.h"

#include "recognition/TMbLocateImg.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TOmrGroup.h"
#include "recognition/TPaperPage.h"
#include "recognition/TextValue.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace {

const std::string kPageSep = "~~";
const std::string kGroupSep = "~";

// Border rows and columns written for a group: a seven-segment digit always has
// three rows of two borders pairs.
int borderRows(const TOmrGrid& g) {
    return g.fillType == 3 ? 3 : std::max(0, g.itemNum);
}
int borderColumns(const TOmrGrid& g) {
    return g.fillType == 3 ? 2 : std::max(0, g.optionNum);
}
// The table's lines follow the direction: 20 items of 4 options give 20 lines of 4 with direction
// 1, otherwise 4 lines of 20. Writer and reader both size the table through these two helpers,
// which keeps their cell order equal.
int tableRows(const TOmrGrid& g) {
    return std::max(0, g.omrGroupDirection == 1 ? g.itemNum : g.optionNum);
}
int tableColumns(const TOmrGrid& g) {
    return std::max(0, g.omrGroupDirection == 1 ? g.optionNum : g.itemNum);
}

// A border of 0 and one past the end of the array are both written as "N", which groupFromText
// reads back as 0.
std::string borderValue(const std::vector<int>& v, int i) {
    const int value = i < static_cast<int>(v.size()) ? v[i] : 0;
    return value == 0 ? std::string("N") : std::to_string(value);
}

// The comma-separated numbers of a mark item; missing fields read as 0.
std::vector<int> commaNumbers(const std::string& value, std::size_t count) {
    // With a count of 4, "5,80,120" gives 5, 80, 120, 0; fields beyond count are ignored.
    std::vector<int> out(count, 0);
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count && pos <= value.size(); ++i) {
        const std::size_t comma = value.find(',', pos);
        out[i] = textToInt(std::string_view(value).substr(pos, comma == std::string::npos ? std::string::npos
                                                                                          : comma - pos));
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return out;
}

// Keeps empty fields and returns at least one: "a,,b" gives three fields, an empty text gives one
// empty field.
std::vector<std::string> commaFields(const std::string& value) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t comma = value.find(',', pos);
        out.push_back(value.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return out;
}

// Reads items in order and compares their keys with the expected ones.
class ItemReader {
public:
    // Starting one separator length before the text makes the first search and the first item
    // begin at 0. end_ has to stay declared before start_, which is initialised from it.
    ItemReader(const std::string& text, const std::string& sep)
        : text_(text), sep_(sep), end_(-static_cast<int>(sep.size())), start_(end_) {}

    // Moves on even when the key differs, so an item cannot be tried against a second key. Past
    // the end of the text the key is empty and matches none of the expected ones, which is how a
    // text that is too short gets noticed.
    bool next(const std::string& expectedKey) {
        nextResultItem(text_, sep_, end_, start_, key_, value_);
        return key_ == expectedKey;
    }
    const std::string& value() const { return value_; }
    int number() const { return textToInt(value_); }
    int end() const { return end_; }
    // Characters not read yet: no count can ask for more items than this.
    int left() const { return std::max(0, static_cast<int>(text_.size()) - end_); }

private:
    // Held by reference: the text and the separator must outlive the reader and stay unchanged
    // while it is in use.
    const std::string& text_;
    const std::string& sep_;
    int end_;
    int start_;
    std::string key_;
    std::string value_;
};

void appendItem(std::string& text, const std::string& sep, const std::string& item) {
    if (!text.empty())
        text += sep;
    text += item;
}

} // namespace

// end and start carry the position between calls. For "dx=3~~dy=5" with "~~" and both at -2, the
// first call sets them to 4 and yields dx and 3; the second searches from 6, finds no separator,
// sets both to 10 and yields dy and 5.
void nextResultItem(const std::string& text, const std::string& sep, int& end, int& start, std::string& key,
                    std::string& value) {
    const int length = static_cast<int>(text.size());
    const int step = static_cast<int>(sep.size());
    const int from = end + step;
    // After the last item from lies beyond the text, so the search is skipped and the end stays at
    // the text's length.
    const std::size_t found =
        from >= 0 && from <= length ? text.find(sep, static_cast<std::size_t>(from)) : std::string::npos;
    end = found != std::string::npos && found >= 1 ? static_cast<int>(found) : length;
    // A negative start marks the first item; later ones begin behind the separator. The limit to
    // length keeps substr in range once the text is used up.
    const int itemStart = std::min(start < 0 ? 0 : start + step, length);
    const std::string item = itemStart < end ? text.substr(itemStart, end - itemStart) : std::string();
    start = end;
    // Only the first '=' splits, so the value may hold more of them. A group relies on this:
    // "g0=itemNum=5~optionNum=4" gives key g0 and the rest as value.
    const std::size_t eq = item.find('=');
    if (eq == std::string::npos) {
        key.clear();
        value = item;
    } else {
        key = item.substr(0, eq);
        value = item.substr(eq + 1);
    }
}

std::string groupToText(const TOmrGroup& g) {
    std::string text;
    auto add = [&](const std::string& item) { appendItem(text, kGroupSep, item); };
    add(fmt::format("itemNum={}", g.itemNum));
    add(fmt::format("optionNum={}", g.optionNum));
    add(fmt::format("fillType={}", g.fillType));
    add("ogname=" + cutToBytes(g.ogname, TOmrGrid::kNameMax));
    add(fmt::format("omrGroupDirection={}", g.omrGroupDirection));
    add(fmt::format("multOption={}", g.multOption));
    add(fmt::format("omrType={}", g.omrType));
    add(fmt::format("width={}", g.width));
    add(fmt::format("height={}", g.height));
    add(fmt::format("x={}", g.x));
    add(fmt::format("y={}", g.y));
    add(fmt::format("dx={}", g.dx));
    add(fmt::format("dy={}", g.dy));
    // groupFromText reads as many ay and ax items as its own arrays hold, so those sizes and the
    // counts written here have to agree.
    for (int i = 0; i < 2 * borderRows(g); ++i)
        add(fmt::format("ay[{}]={}", i, borderValue(g.ay, i)));
    for (int i = 0; i < 2 * borderColumns(g); ++i)
        add(fmt::format("ax[{}]={}", i, borderValue(g.ax, i)));
    const int rows = tableRows(g);
    const int cols = tableColumns(g);
    // Writes the full table the counts call for, even if answerTable is shorter; cells it lacks
    // are written as "N", like empty ones.
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            char c = 0;
            if (i < static_cast<int>(g.answerTable.size()) && j < static_cast<int>(g.answerTable[i].size()))
                c = g.answerTable[i][j];
            add(fmt::format("R[{}][{}]=", i, j) + (c == 0 ? std::string("N") : std::string(1, c)));
        }
    }
    return text;
}

// Returns the position reached or a negative code for the item that failed. On failure the fields
// read so far stay in g, and fromResultString keeps such a group.
int groupFromText(TOmrGroup& g, const std::string& text) {
    g.freeAnswerTable();
    ItemReader r(text, kGroupSep);
    if (!r.next("itemNum"))
        return -1;
    const int items = r.number();
    // Every cell needs an item of its own, so a count beyond the text is refused
    // before anything is allocated for it.
    if (items < 0 || items > r.left())
        return -1;
    if (!r.next("optionNum"))
        return -2;
    const int options = r.number();
    // Dividing avoids overflow in items * options: with 1000 items and 3000 characters left, at
    // most 3 options are accepted.
    if (options < 0 || options > r.left() || (items > 0 && options > r.left() / std::max(1, items)))
        return -2;
    g.newGroupGrid(items, options);
    if (!r.next("fillType"))
        return -3;
    g.fillType = r.number();
    if (g.fillType == 3) {
        // Replaces the arrays set up from the counts, since groupToText writes 6 ay and 4 ax items
        // for this type.
        g.ax.assign(4, 0);
        g.ay.assign(6, 0);
    }
    if (!r.next("ogname"))
        return -4;
    g.ogname = cutToBytes(r.value(), TOmrGrid::kNameMax);
    // The entries stand in the order groupToText writes them; each pairs a key with the field it
    // fills and the code returned when that key is not next.
    const struct {
        const char* key;
        int* field;
        int code;
    } header[] = {{"omrGroupDirection", &g.omrGroupDirection, -4},
                  {"multOption", &g.multOption, -5},
                  {"omrType", &g.omrType, -6},
                  {"width", &g.width, -7},
                  {"height", &g.height, -8},
                  {"x", &g.x, -9},
                  {"y", &g.y, -10},
                  {"dx", &g.dx, -11},
                  {"dy", &g.dy, -12}};
    for (const auto& h : header) {
        if (!r.next(h.key))
            return h.code;
        *h.field = r.number();
    }
    auto border = [&](const std::string& value) { return value == "N" ? 0 : textToInt(value); };
    // The code tells which border failed: a missing ay[3] returns -103, a missing ax[3] returns
    // -203.
    for (int i = 0; i < static_cast<int>(g.ay.size()); ++i) {
        if (!r.next(fmt::format("ay[{}]", i)))
            return -100 - i;
        g.ay[i] = border(r.value());
    }
    for (int i = 0; i < static_cast<int>(g.ax.size()); ++i) {
        if (!r.next(fmt::format("ax[{}]", i)))
            return -200 - i;
        g.ax[i] = border(r.value());
    }
    // Can be worked out only now, because the shape depends on omrGroupDirection, read with the
    // header above.
    const int rows = tableRows(g);
    const int cols = tableColumns(g);
    // All cells start empty, so a text that breaks off leaves the cells not yet read as '\0'.
    g.answerTable.assign(rows, std::string(cols, '\0'));
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            if (!r.next(fmt::format("R[{}][{}]", i, j)))
                return -500 - i * j;
            const std::string& v = r.value();
            // One character is kept for each cell; "N" and an empty value both mean an empty cell.
            g.answerTable[i][j] = v == "N" || v.empty() ? '\0' : v[0];
        }
    }
    return r.end();
}

void toResultString(const TPaperPage* page, std::string& text) {
    text.clear();
    // Without a page the text stays empty, and fromResultString refuses that with -1 because the
    // first key is not dx.
    if (!page)
        return;
    auto add = [&](const std::string& item) { appendItem(text, kPageSep, item); };
    add(fmt::format("dx={}", page->dx));
    add(fmt::format("dy={}", page->dy));
    add(fmt::format("pageno={}", page->pageno));
    add("page=" + (page->pageNoGroup ? groupToText(*page->pageNoGroup) : std::string("N")));
    add(fmt::format("paperOmrGroupNum={}", page->groups.size()));
    // A null group is written as an item with an empty value, so the g numbers have no gaps; on
    // reading it becomes a group that was not filled.
    for (std::size_t i = 0; i < page->groups.size(); ++i)
        add(fmt::format("g{}=", i) + (page->groups[i] ? groupToText(*page->groups[i]) : std::string()));

    // Collected first because the count has to come before the items. Each item carries its slot
    // number, so finds in slots 0 and 7 are written as mn=2 and return to the same slots.
    std::vector<std::string> found;
    for (int i = 0; i < TPaperPage::kMarkSlots; ++i)
        if (page->foundRate[i] > 0)
            found.push_back(fmt::format("m={},{},{},{}", i, page->foundRate[i], page->foundPos[i].x,
                                        page->foundPos[i].y));
    add(fmt::format("mn={}", found.size()));
    for (const auto& f : found)
        add(f);

    const TMbPage* tpage = page->templatePage();
    // Without a template page the count is still written, as 0, because the reader expects both
    // count keys.
    auto slots = [&](const char* countKey, const char* key, const auto& marks) {
        std::vector<std::string> list;
        if (tpage)
            for (std::size_t i = 0; i < marks.size(); ++i)
                if (const TMbLocateImg* m = marks[i].get())
                    list.push_back(
                        fmt::format("{}={},{},{},{},{}", key, i, m->x, m->y, m->getWidth(), m->getHeight()));
        add(fmt::format("{}={}", countKey, list.size()));
        for (const auto& s : list)
            add(s);
    };
    // Named empty containers make both branches of the conditional refer to an existing object, so
    // nothing is copied.
    static const decltype(TMbPage::marks) noMarks{};
    static const decltype(TMbPage::checkPoints) noChecks{};
    slots("mlinum", "mli", tpage ? tpage->marks : noMarks);
    slots("chknum", "chk", tpage ? tpage->checkPoints : noChecks);

    add(fmt::format("vipsnum={}", page->items.size()));
    for (const auto& it : page->items)
        add(fmt::format("it={},{},{},{},{},{},{},{},{},{}", it.name, it.omrType, it.extra1, it.extraText,
                        it.extra2, it.multOption, it.left, it.right, it.top, it.bottom));
}

std::string toResultString(const TPaperPage* page) {
    std::string text;
    toResultString(page, text);
    return text;
}

// Returns the position reached, or a negative code for the step that failed, with the page filled
// up to there. page->templ is a plain pointer into builtTemplate, so the caller must let go of the
// page before that template.
int fromResultString(TPaperPage* page, const std::string& text, std::unique_ptr<TMbTemplate>& builtTemplate) {
    if (!page)
        return -1;
    ItemReader r(text, kPageSep);
    if (!r.next("dx"))
        return -1;
    page->dx = r.number();
    if (!r.next("dy"))
        return -1;
    page->dy = r.number();
    if (!r.next("pageno"))
        return -1;
    // Checked before it is stored, since it later sizes the template and selects its page.
    const int pageno = r.number();
    if (pageno < 0 || pageno >= TMbTemplate::kMaxPages)
        return -1;
    page->pageno = pageno;

    if (!r.next("page"))
        return -2;
    if (r.value() != "N") {
        auto g = std::make_unique<TOmrGroup>();
        groupFromText(*g, r.value());
        g->page = page;
        page->pageNoGroup = std::move(g);
    }

    if (!r.next("paperOmrGroupNum"))
        return -3;
    const int n = r.number();
    // Each group needs an item of its own, so a count above the characters left is refused before
    // memory is reserved for it.
    if (n < 0 || n > r.left())
        return -3;
    page->groups.clear();
    page->groups.reserve(n);
    page->paperOmrGroupNum = 0;
    for (int i = 0; i < n; ++i) {
        if (!r.next(fmt::format("g{}", i)))
            return -100 - i;
        auto g = std::make_unique<TOmrGroup>();
        groupFromText(*g, r.value()); // a broken group stays partly filled; the page goes on
        g->page = page;
        page->groups.push_back(std::move(g));
        // Updated with each group, so it matches groups.size() even when a later key fails and the
        // function returns early.
        page->paperOmrGroupNum = static_cast<int>(page->groups.size());
    }

    if (!r.next("mn"))
        return -201;
    const int k = r.number();
    if (k < 0)
        return -201;
    // A count larger than the items present ends at the first missing m, with a code that tells
    // which one: the third gives -303.
    for (int j = 0; j < k; ++j) {
        if (!r.next("m"))
            return -301 - j;
        const auto v = commaNumbers(r.value(), 4);
        // The slot number comes from the text and indexes two fixed arrays, so it is checked
        // before either is written.
        if (v[0] < 0 || v[0] >= TPaperPage::kMarkSlots)
            return -301 - j;
        page->foundRate[v[0]] = v[1];
        page->foundPos[v[0]] = {v[2], v[3]};
    }

    if (!r.next("mlinum"))
        return -401;
    const int marks = r.number();
    if (marks < 0)
        return -401;
    // The assignment below frees the old template; if the page still points to it, the pointer is
    // cleared first so that it cannot dangle.
    if (page->templ == builtTemplate.get())
        page->templ = nullptr;
    // One page more than the index, so that page(pageno) exists: index 2 needs three pages.
    builtTemplate = std::make_unique<TMbTemplate>(pageno + 1);
    page->templ = builtTemplate.get();
    TMbPage* tpage = builtTemplate->page(pageno);
    // Returns 0 when all slots were read, otherwise firstCode less the number of the failing item:
    // the third bad mli gives -403.
    auto readSlots = [&](const char* key, int count, int firstCode, auto& slots) {
        for (int j = 0; j < count; ++j) {
            if (!r.next(key))
                return firstCode - j;
            const auto v = commaNumbers(r.value(), 5);
            if (v[0] < 0 || v[0] >= static_cast<int>(slots.size()))
                return firstCode - j;
            // Only place and size are restored, which is what drawFoundMarks uses of a mark.
            auto m = std::make_unique<TMbLocateImg>();
            m->x = v[1];
            m->y = v[2];
            m->setWidth(v[3]);
            m->setHeight(v[4]);
            slots[v[0]] = std::move(m);
        }
        return 0;
    };
    if (int code = readSlots("mli", marks, -401, tpage->marks))
        return code;

    if (!r.next("chknum"))
        return -501;
    const int checks = r.number();
    if (checks < 0)
        return -501;
    if (int code = readSlots("chk", checks, -501, tpage->checkPoints))
        return code;

    if (!r.next("vipsnum"))
        return -601;
    const int records = r.number();
    if (records < 0)
        return -601;
    for (int j = 0; j < records; ++j) {
        if (!r.next("it"))
            return -601 - j;
        const auto f = commaFields(r.value());
        // Fields are taken by position in the order toResultString writes them; one missing at the
        // end reads as empty text instead of indexing past the list.
        auto field = [&](std::size_t i) { return i < f.size() ? f[i] : std::string(); };
        auto number = [&](std::size_t i) { return textToInt(field(i)); };
        TPaperItem item;
        item.name = field(0);
        item.omrType = number(1);
        item.extra1 = number(2);
        item.extraText = field(3);
        item.extra2 = number(4);
        item.multOption = number(5);
        item.left = number(6);
        item.right = number(7);
        item.top = number(8);
        item.bottom = number(9);
        page->items.push_back(std::move(item));
    }
    // Never negative after a complete read, which is what drawResultString tests for; text behind
    // the last counted item is left unread.
    return r.end();
}
