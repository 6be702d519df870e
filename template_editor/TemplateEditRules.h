// The decisions of the template maker that need no widget: group names and their parts, what a
// kind proposes, the mapping list's first values, the density settings of a placed group, the
// slot a point dialog offers, the mark type a point dialog's shape stands for, the solid box of a
// box mark and the corners of a drawn rectangle.
#pragma once

class TImageArea;

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TemplateEditRules {

constexpr int kKindCount = 16;
constexpr int kFillTypeCount = 7;

// "S#21-25", "S#1-5:2", "X#3.1": first number, count, combine (1 after ".") and group sequence.
struct GroupName {
    int first = 0;
    int count = 0;
    int combine = 0;
    int groupSequence = 0;
};
GroupName ParseGroupName(std::string_view name);

// The name saving gives a group of kind (0 to 16), with ":" or "." and the group sequence when
// it is above 0.
std::string GroupNameOf(int kind, int sequence, int questions, int combine, int groupSequence);

// Rows of the kinds list and items of the reading-method combo.
const char* KindRowText(int kind);
const char* FillTypeText(int fillType);

// Kinds whose groups carry question numbers: single and multiple choice, optional questions,
// integer and decimal fields. Switching among them keeps the group.
bool IsNumberedKind(int kind);

// The fixed layout of the kinds that need no group to copy (1, 2, 3, 4, 7, 8, 9).
struct KindLayout {
    int questions = 0;
    int options = 0;
    bool vertical = false;
    int space = 0;
    const char* spaceChar = "";
};
std::optional<KindLayout> FixedKindLayout(int kind);

// The numbers a new group takes after the page's highest-numbered group named copied: the next
// part of a split range, or the question after the range.
struct Numbering {
    int sequence = 0;
    int combine = 0;
    int groupSequence = 0;
};
Numbering NumberingAfter(const GroupName& copied);

// The mapping list's text of option position index (0-based) of a group of kind.
std::string MappingText(int kind, int index);

struct Densities {
    double dxmbd = 0;
    double dxotherd = 0;
    double maxd = 0;
};
// By reading method, card mode, 多选, W (first reference density, integer part) and the first
// cell's area; none for reading methods that cannot be saved.
std::optional<Densities> DensitiesFor(int fillType, int cardmode, bool multi, int w, int cellArea);

// The row a point dialog selects: the preselected slot, else the slot after the last defined
// one; -1 when that lies past the last slot.
int RowToSelect(const std::vector<bool>& defined, int preselected);

// Length, width and match rate an empty positioning slot proposes from the values shown.
struct MarkSearch {
    int length = 0;
    int width = 0;
    int rate = 0;
};
MarkSearch EmptyPositioningSlot(int slot, MarkSearch shown);
// The match rate an empty check-point slot proposes from the one shown.
int EmptyCheckSlotRate(int slot, int shown);

// A rectangle with its corners ordered, whatever the direction of the drag.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
Rect OrderedCorners(int x1, int y1, int x2, int y2);

// The point dialogs' shapes ("1. 实心矩形" to "4. 其他", index 0 to 3) against the mark types the
// engine reads: a solid rectangle is a box mark (1), found by its black box; any other shape is a
// picture matched pixel by pixel (0). A stored mark shows as its shape: a box mark as the solid
// rectangle, a picture or a feature area (2) as "其他".
constexpr int kBoxMarkType = 1;
int ShapeIndexOfMark(int type);
// The type a saved point gets for the shape chosen: the stored point's own type when the shape is
// the one it shows (storedType, none for an empty slot), so that a point saved unchanged keeps it.
int MarkTypeOfShape(int shapeIndex, std::optional<int> storedType);

// The solid black box of a box mark inside the rectangle (x, y, w, h) of the image, in image
// coordinates, inclusive: the rows and columns at least half as dark as the darkest of them, pixels
// below the image's threshold counting as dark; none when the rectangle holds no dark pixel.
std::optional<Rect> FindSolidBox(TImageArea& image, int x, int y, int w, int h);

} // namespace TemplateEditRules
