/*
 * Works out the values the template editor proposes or stores for groups and marks, from its
 * arguments alone and without state of its own. Group names travel as text: ParseGroupName takes
 * one apart, NumberingAfter derives the next group's numbers from the parts, and GroupNameOf
 * writes numbers back as a name. The kind number picks the name's letters, the fixed layout and
 * the mapping text, so the switches over it have to agree. FindSolidBox alone reads pixels, and it
 * changes none.
 */
#include "template_editor/TemplateEditRules.h"

#include "image/TImageArea.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>

namespace TemplateEditRules {

namespace {

// A decimal integer at the start of text: blanks and a sign first, then digits up to the first
// other character; 0 without digits.
int LeadingInt(std::string_view text) {
    std::size_t i = 0;
    // The cast matters: isspace and isdigit are undefined for negative values, which the bytes of
    // non-ASCII text can be where char is signed.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    // The value is cut to INT_MAX after each digit, so a long run of digits cannot overflow:
    // "99999999999" gives 2147483647, and with a minus sign -2147483647.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);
    return static_cast<int>(negative ? -value : value);
}

// Gives the text behind position pos, empty when pos is the last character. The position must be a
// found one: npos + 1 wraps to 0 and would return the whole text, so ParseGroupName tests for npos
// before each call.
std::string_view After(std::string_view text, std::size_t pos) {
    return pos + 1 < text.size() ? text.substr(pos + 1) : std::string_view();
}

// Kind 1 sits at index 0, so a row inserted in the middle shifts the text of the kinds after it. A
// row left out would leave a null pointer at the end of the array.
constexpr std::array<const char*, kKindCount> kKindRows = {
    "1.页码", "2.考号",   "3.试室号",    "4.座位号",    "5.单选题",    "6.多选题", "7.缺考", "8.AB卡",
    "9.科目", "A.选作题", "B.整数(OMR)", "C.小数(OMR)", "D.分数(ICR)", "E.班级",   "F.试题", "G.其它"};

constexpr std::array<const char*, kFillTypeCount> kFillTypes = {
    "1. OMR", "2. 多行OMR", "3. 7段码", "4. ICR", "5. 方框内OMR", "6. 方框内勾叉", "7. 双色卡勾叉"};

} // namespace

// A ":" anywhere takes precedence over a ".", and only the "." sets combine. "X#3.1" gives first
// 3, count 1, combine 1 and group sequence 1; a name without a number, such as "KSH", gives first
// 0 and count 1.
GroupName ParseGroupName(std::string_view name) {
    GroupName result;
    std::size_t separator = name.find(':');
    if (separator == std::string_view::npos) {
        separator = name.find('.');
        // A dot at the very front separates nothing, so the name is read as having no group
        // sequence.
        if (separator == 0)
            separator = std::string_view::npos;
        else if (separator != std::string_view::npos)
            result.combine = 1;
    }
    const std::size_t hash = name.find('#');
    const std::size_t dash = name.find('-');
    if (hash == std::string_view::npos || hash == 0) {
        result.first = 0;
        result.count = 1;
    } else if (dash != std::string_view::npos && dash > 0) {
        result.first = LeadingInt(After(name, hash));
        const std::string_view lastText = After(name, dash);
        // The text of the last number ends at the separator. In "S#1-5:2" the dash is at 3 and the
        // colon at 5, so one character, "5", is kept and the count becomes 5 - 1 + 1 = 5.
        const int last = LeadingInt(separator != std::string_view::npos && separator > dash
                                        ? lastText.substr(0, separator - dash - 1)
                                        : lastText);
        result.count = last - result.first + 1;
    } else {
        result.first = LeadingInt(After(name, hash));
        result.count = 1;
    }
    if (separator != std::string_view::npos)
        result.groupSequence = LeadingInt(After(name, separator));
    return result;
}

// Kinds 5 and 6 write a range even for one question ("S#21-21"), while 10, 11 and 12 then write
// the bare number ("X#3"); ParseGroupName reads both as count 1. Kinds 11 and 12 share the letter
// F, so the name does not tell them apart.
std::string GroupNameOf(int kind, int sequence, int questions, int combine, int groupSequence) {
    const int last = sequence + questions - 1;
    std::string name;
    switch (kind) {
    case 1:
        name = "PNO";
        break;
    case 2:
        name = "KSH";
        break;
    case 3:
        name = "SSH";
        break;
    case 4:
        name = "ZWH";
        break;
    case 5:
        name = fmt::format("S#{}-{}", sequence, last);
        break;
    case 6:
        name = fmt::format("M#{}-{}", sequence, last);
        break;
    case 7:
        name = "QK";
        break;
    case 8:
        name = "ABCARD";
        break;
    case 9:
        name = "KMH";
        break;
    case 10:
        name = questions == 1 ? fmt::format("X#{}", sequence) : fmt::format("X#{}-{}", sequence, last);
        break;
    case 11:
    case 12:
        name = questions == 1 ? fmt::format("F#{}", sequence) : fmt::format("F#{}-{}", sequence, last);
        break;
    default:
        name = "O";
        break;
    }
    if (groupSequence > 0)
        name += fmt::format("{}{}", combine == 1 ? "." : ":", groupSequence);
    return name;
}

const char* KindRowText(int kind) {
    return kind >= 1 && kind <= kKindCount ? kKindRows[kind - 1] : "";
}

const char* FillTypeText(int fillType) {
    return fillType >= 1 && fillType <= kFillTypeCount ? kFillTypes[fillType - 1] : "";
}

// These are the kinds for which GroupNameOf writes a "#" and a number; a change to one list needs
// the same change to the other.
bool IsNumberedKind(int kind) {
    return kind == 5 || kind == 6 || kind == 10 || kind == 11 || kind == 12;
}

std::optional<KindLayout> FixedKindLayout(int kind) {
    switch (kind) {
    case 1:
        return KindLayout{1, 4, false, 1, "0"};
    case 2:
        return KindLayout{10, 10, true, 0, "0"};
    case 3:
        return KindLayout{4, 10, true, 0, "0"};
    case 4:
        return KindLayout{2, 10, true, 0, "0"};
    case 7:
        return KindLayout{1, 1, false, 1, "0"};
    case 8:
        return KindLayout{1, 2, false, 1, "A"};
    case 9:
        return KindLayout{2, 10, true, 0, "0"};
    default:
        return std::nullopt;
    }
}

// "S#21-25" leads to sequence 26 with no group sequence, while "S#1-5:2" keeps sequence 1 and
// moves on to group sequence 3. A name without a positive number leaves all fields 0.
Numbering NumberingAfter(const GroupName& copied) {
    Numbering n;
    if (copied.first <= 0)
        return n;
    if (copied.groupSequence > 0) {
        n.combine = copied.combine;
        n.groupSequence = copied.groupSequence + 1;
        n.sequence = copied.first;
    } else {
        n.sequence = copied.first + copied.count;
    }
    return n;
}

// Kind 1 counts in odd digits, so its four options read 1, 3, 5, 7; the kinds starting at "0" give
// 0 to 9 for ten options, and the rest start at "A".
std::string MappingText(int kind, int index) {
    char start = 'A';
    int step = 1;
    if (kind == 1) {
        start = '1';
        step = 2;
    } else if (kind == 7) {
        start = '1';
    } else if (kind == 2 || kind == 3 || kind == 4 || kind == 9 || kind == 10 || kind == 11 || kind == 12) {
        start = '0';
    }
    const int code = start + index * step;
    // Past the printable characters a cell starts empty, for the operator to fill.
    return code > ' ' && code < 127 ? std::string(1, static_cast<char>(code)) : std::string();
}

// Card mode 0 goes by w alone and card mode 1 by cellArea alone. The limits are strict: w = 15
// already falls in the second band, and an area of 200 still in the smaller one.
std::optional<Densities> DensitiesFor(int fillType, int cardmode, bool multi, int w, int cellArea) {
    if (fillType == 1 || fillType == 2) {
        if (cardmode == 0) {
            if (multi) {
                if (w < 15)
                    return Densities{15, 20, 50};
                if (w < 30)
                    return Densities{22, 20, 50};
                if (w < 40)
                    return Densities{20, 25, 55};
                return Densities{15, 25, 60};
            }
            if (w < 15)
                return Densities{15, 15, 50};
            if (w < 30)
                return Densities{15, 18, 50};
            if (w < 40)
                return Densities{18, 20, 55};
            return Densities{15, 20, 60};
        }
        if (cardmode == 1) {
            if (multi)
                return cellArea > 200 ? Densities{20, 25, 55} : Densities{20, 20, 50};
            return cellArea > 200 ? Densities{15, 15, 55} : Densities{15, 15, 50};
        }
        return Densities{10, 5, 20};
    }
    if (fillType == 7)
        return Densities{10, 5, 20};
    if (fillType == 3)
        return cardmode == 2 ? Densities{10, 10, 40} : Densities{5, 1, 70};
    return std::nullopt;
}

// Gaps are not filled: with slots 0 and 2 defined out of four the answer is 3, not 1. With none
// defined it is 0, and a preselected slot out of range gives -1 without trying another.
int RowToSelect(const std::vector<bool>& defined, int preselected) {
    const int rows = static_cast<int>(defined.size());
    if (preselected >= 0)
        return preselected < rows ? preselected : -1;
    int last = -1;
    for (int i = 0; i < rows; ++i)
        if (defined[i])
            last = i;
    return last + 1 < rows ? last + 1 : -1;
}

MarkSearch EmptyPositioningSlot(int slot, MarkSearch shown) {
    if (slot >= 8)
        return MarkSearch{20, 20, 85};
    // A 20 here is taken as the value proposed for slots from 8 on and is replaced; other values
    // stay. Coming from such a slot with 20, 20, 85 gives 50, 80, 85.
    if (shown.length == 20)
        shown.length = 50;
    if (shown.width == 20)
        shown.width = 80;
    return shown;
}

int EmptyCheckSlotRate(int slot, int shown) {
    if (slot == 0)
        return 45;
    // 45 belongs to slot 0, so it turns into 60 on other slots, and a different rate is kept.
    return shown == 45 ? 60 : shown;
}

Rect OrderedCorners(int x1, int y1, int x2, int y2) {
    return Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

int ShapeIndexOfMark(int type) {
    return type == kBoxMarkType ? 0 : 3;
}

int MarkTypeOfShape(int shapeIndex, std::optional<int> storedType) {
    // A stored type 2 shows as index 3; saved with index 3 it stays 2, whereas index 1 or 2 makes
    // it 0 and index 0 makes it a box mark.
    if (storedType && shapeIndex == ShapeIndexOfMark(*storedType))
        return *storedType;
    return shapeIndex == 0 ? kBoxMarkType : 0;
}

std::optional<Rect> FindSolidBox(TImageArea& image, int x, int y, int w, int h) {
    x = std::max(x, 0);
    y = std::max(y, 0);
    // The origin is limited before the size, which depends on it. An origin beyond the image makes
    // w or h zero or negative, and the test below must catch that before the counters are sized.
    w = std::min(w, image.getWidth() - x);
    h = std::min(h, image.getHeight() - y);
    if (w <= 0 || h <= 0 || image.getBits() == nullptr)
        return std::nullopt;
    std::vector<int> rows(static_cast<std::size_t>(h)), columns(static_cast<std::size_t>(w));
    for (int r = 0; r < h; ++r) {
        const unsigned char* line = image.getImgLine(y + r);
        for (int c = 0; c < w; ++c)
            if (line[x + c] < image.threshold) {
                ++rows[static_cast<std::size_t>(r)];
                ++columns[static_cast<std::size_t>(c)];
            }
    }
    // Specks and the ragged edge of a scanned box fall below half the darkest row or column.
    const auto span = [](const std::vector<int>& counts) -> std::optional<std::pair<int, int>> {
        const int most = *std::max_element(counts.begin(), counts.end());
        if (most == 0)
            return std::nullopt;
        int first = -1, last = -1;
        // Doubling the count avoids the rounding of most / 2. Only the first and last positions
        // that pass matter, so gaps between them are bridged: counts 1, 0, 8, 9, 8, 1 give the
        // span 2 to 4.
        for (int i = 0; i < static_cast<int>(counts.size()); ++i)
            if (2 * counts[static_cast<std::size_t>(i)] >= most) {
                if (first < 0)
                    first = i;
                last = i;
            }
        return std::pair{first, last};
    };
    const auto across = span(columns), down = span(rows);
    if (!across || !down)
        return std::nullopt;
    return Rect{x + across->first, y + down->first, x + across->second, y + down->second};
}

} // namespace TemplateEditRules
