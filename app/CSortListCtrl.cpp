/*
 * Keeps a Row record for each row it creates; painting takes its colours from the record and
 * sorting takes its texts. Attach installs the delegate and the heading click. All headings must
 * be set before the first row, because a record is sized by the column count at its creation. The
 * text and colour setters reach the record through RowAt and turn down rows that have none.
 * SortColumn takes the rows out, orders them by their recorded texts and puts them back with the
 * selection and current row restored.
 */
#include "app/CSortListCtrl.h"

#include "platform/ui/UiApp.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

QColor ToQColor(ui::UiColor c) {
    return QColor(ui::UiRed(c), ui::UiGreen(c), ui::UiBlue(c));
}
ui::UiColor FromQColor(const QColor& c) {
    return ui::UiRgb(c.red(), c.green(), c.blue());
}

// Relative luminance of an sRGB colour.
double Luminance(ui::UiColor c) {
    // Turns a gamma-coded sRGB channel into linear light, with a straight line near black and a
    // power curve above it. The weights below add up to 1, so white gives 1 and black gives 0.
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(ui::UiRed(c)) + 0.7152 * channel(ui::UiGreen(c)) +
           0.0722 * channel(ui::UiBlue(c));
}

// The lighter colour goes on top, so the argument order does not matter. Black on white gives (1 +
// 0.05) / (0 + 0.05) = 21, and equal colours give 1.
double Contrast(ui::UiColor a, ui::UiColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// An empty text passes, so blank cells do not stop a column from being sorted as numbers.
bool AllDigits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks the shape only, not the calendar: "99/99/2024" passes, while an empty text or "1/2/2024"
// fails.
bool IsDate(const std::string& s) {
    if (s.size() != 10 || s[2] != '/' || s[5] != '/')
        return false;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
        if (s[i] < '0' || s[i] > '9')
            return false;
    }
    return true;
}

int Sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Digit texts compared as whole numbers of any length; the empty text is 0.
int CompareNumbers(const std::string& a, const std::string& b) {
    // Without leading zeros the longer text is the larger number, and texts of equal length
    // compare digit by digit. "10" beats "9" by length and "007" equals "7". Nothing is converted
    // to an integer, so long numbers cannot overflow.
    auto strip = [](const std::string& s) {
        auto p = s.find_first_not_of('0');
        return p == std::string::npos ? std::string() : s.substr(p);
    };
    const std::string x = strip(a), y = strip(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return Sign(x.compare(y));
}

int CompareDates(const std::string& a, const std::string& b) {
    // The fields are position and length, most significant first. "05/03/2024" against
    // "01/04/2024" ties on the year and is decided by 3 < 4, before the first field is looked at.
    for (auto [pos, len] : {std::pair{6, 4}, {3, 2}, {0, 2}}) {
        const int x = std::atoi(a.substr(pos, len).c_str()), y = std::atoi(b.substr(pos, len).c_str());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace

// The row record: text copies and colours of each column.
class CSortListCtrl::Row : public QTreeWidgetItem {
public:
    explicit Row(int columns)
        : texts(columns), textColors(columns, ui::kDefaultColor), backColors(columns, ui::kDefaultColor) {}
    std::vector<std::string> texts;
    std::vector<ui::UiColor> textColors;
    std::vector<ui::UiColor> backColors;
};

// Draws each cell in its own colours, a selected row entirely in the selection colours.
class CSortListCtrl::Delegate : public QStyledItemDelegate {
public:
    Delegate(CSortListCtrl& owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // A child item's index counts within its parent and would pick up the colours of an
        // unrelated top-level row. Row -1 makes the colour lookups answer with the list's
        // defaults.
        const int row = index.parent().isValid() ? -1 : index.row();
        const QRect r = option.rect;
        painter->save();
        painter->fillRect(r, ToQColor(owner_.CellBackColor(row, index.column())));
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            painter->setFont(option.font); // the list's own font, that of its form
            painter->setPen(ToQColor(ReadableTextColor(owner_.CellTextColor(row, index.column()),
                                                       owner_.CellBackColor(row, index.column()))));
            const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
            const Qt::Alignment h =
                align & Qt::AlignHorizontal_Mask ? align & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
            // A text wider than its cell ends in "..." inside the cell, as in a Windows list.
            const QRect inside = r.adjusted(kCellPadding, 0, -kCellPadding, 0);
            const QString shown = QFontMetrics(option.font).elidedText(text, Qt::ElideRight, inside.width());
            painter->setClipRect(r);
            painter->drawText(inside, int(h | Qt::AlignVCenter | Qt::TextSingleLine), shown);
            painter->setClipping(false);
        }
        // Each cell draws only its right and bottom edges, so neighbouring cells do not double a
        // line.
        if (owner_.HasGridLines()) {
            painter->setPen(option.palette.color(QPalette::Mid));
            painter->drawLine(r.topRight(), r.bottomRight());
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        }
        painter->restore();
    }

private:
    static constexpr int kCellPadding = 3;
    CSortListCtrl& owner_;
};

CSortListCtrl::CSortListCtrl()
    : m_textColor(ui::UiRgb(0, 0, 0)), m_backColor(ui::UiRgb(255, 255, 255)),
      m_selBackColor(ui::UiRgb(48, 140, 198)), m_selTextColor(ui::UiRgb(255, 255, 255)) {}

CSortListCtrl::~CSortListCtrl() {
    // The delegate belongs to the list but refers to this control. Left in place, it would make
    // the list's next paint reach a destroyed object.
    if (m_list)
        m_list->setItemDelegate(nullptr);
}

void CSortListCtrl::SelectWholeRows() {
    if (auto* list = Widget()) {
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setAllColumnsShowFocus(true);
    }
}

bool CSortListCtrl::Attach(QTreeWidget* list) {
    if (!UiListCtrl::Attach(list))
        return false;
    // The widget's palette replaces the constructor's colours. It is read once here, so a later
    // palette change does not reach these members.
    const QPalette pal = list->palette();
    m_textColor = FromQColor(pal.color(QPalette::Text));
    m_backColor = FromQColor(pal.color(QPalette::Base));
    m_selBackColor = FromQColor(pal.color(QPalette::Highlight));
    m_selTextColor = FromQColor(pal.color(QPalette::HighlightedText));
    list->setItemDelegate(new Delegate(*this, list));
    // Qt's own sorting would compete with SortColumn for the row order, so it stays off and
    // heading clicks go to OnColumnClick.
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(true);
    m_header.Attach(list->header());
    QObject::connect(list->header(), &QHeaderView::sectionClicked, list,
                     [this](int column) { OnColumnClick(column); });
    return true;
}

// Splits "title,width;title,width": "Name,80;Score,60" gives ("Name", 80) and ("Score", 60). A
// title cannot contain a comma, a last piece without a comma is dropped, and a width that is not a
// number becomes 0.
std::vector<std::pair<std::string, int>> CSortListCtrl::ParseHeadings(const std::string& headings) {
    std::vector<std::pair<std::string, int>> out;
    size_t pos = 0;
    while (pos < headings.size()) {
        const size_t comma = headings.find(',', pos);
        if (comma == std::string::npos)
            break;
        const size_t semi = headings.find(';', comma + 1);
        const std::string width =
            headings.substr(comma + 1, semi == std::string::npos ? std::string::npos : semi - comma - 1);
        out.emplace_back(headings.substr(pos, comma - pos), std::atoi(width.c_str()));
        if (semi == std::string::npos)
            break;
        pos = semi + 1;
    }
    return out;
}

int CSortListCtrl::SetHeadings(const std::string& headings) {
    if (!m_list || !ui::UiApp::CheckUiThread("CSortListCtrl::SetHeadings"))
        return 0;
    for (const auto& [title, width] : ParseHeadings(headings)) {
        ++m_columnCount;
        if (AddColumn(title, width) < 0)
            return 0;
    }
    return 1;
}

// Returns null for a row out of range and for an item that is not a Row, so callers must test the
// result before touching the record.
CSortListCtrl::Row* CSortListCtrl::RowAt(int row) const {
    if (!m_list || row < 0 || row >= m_list->topLevelItemCount())
        return nullptr;
    return dynamic_cast<Row*>(m_list->topLevelItem(row));
}

QTreeWidgetItem* CSortListCtrl::NewRow() const {
    // The record gets one slot for each column known now. The setters check against m_columnCount,
    // not against the size of the record, so the column count must not grow once rows exist.
    return new Row(m_columnCount);
}

int CSortListCtrl::InsertRow(int row, const std::vector<std::string>& texts) {
    if (static_cast<int>(texts.size()) != m_columnCount)
        return -1;
    const int at = InsertItem(row, texts.empty() ? std::string() : texts[0]);
    // Starts at 1 because InsertItem already took the first text. A negative index from InsertItem
    // skips the loop and is returned to the caller.
    for (int c = 1; at >= 0 && c < m_columnCount; ++c)
        SetItemText(at, c, texts[c]);
    return at;
}

int CSortListCtrl::SetItemText(int row, int column, const std::string& text) {
    Row* record = RowAt(row);
    // The copy below is changed only after the widget has accepted the text, so the record does
    // not get ahead of what is shown.
    if (record == nullptr || column < 0 || column >= m_columnCount ||
        !UiListCtrl::SetItemText(row, column, text))
        return 0;
    record->texts[column] = text;
    return 1;
}

void CSortListCtrl::SetItemColor(int row, int column, ui::UiColor text, ui::UiColor back) {
    Row* record = RowAt(row);
    if (record == nullptr || column < 0 || column >= m_columnCount)
        return;
    record->textColors[column] = text;
    record->backColors[column] = back;
    RedrawCell(row, column);
}

int CSortListCtrl::SetRowColor(int row, ui::UiColor text, ui::UiColor back) {
    Row* record = RowAt(row);
    if (record == nullptr)
        return 0;
    for (int c = 0; c < m_columnCount; ++c)
        SetItemColor(row, c, text, back);
    return 1;
}

// White on rgb(48, 140, 198) reaches only about 3.7, so it is replaced by black, which reaches
// about 5.7. The contrasts of black and white against the same back multiply to 21, so the better
// one is at least 4.58 and the fallback always meets the limit.
ui::UiColor CSortListCtrl::ReadableTextColor(ui::UiColor text, ui::UiColor back) {
    constexpr double kReadable = 4.5;
    if (Contrast(text, back) >= kReadable)
        return text;
    const ui::UiColor black = ui::UiRgb(0, 0, 0), white = ui::UiRgb(255, 255, 255);
    return Contrast(black, back) >= Contrast(white, back) ? black : white;
}

// Selection wins over the cell's own colour. The list's default serves a row without a record, a
// column out of range and a cell still holding kDefaultColor.
ui::UiColor CSortListCtrl::CellTextColor(int row, int column) const {
    if (m_list && row >= 0 && row < m_list->topLevelItemCount() && m_list->topLevelItem(row)->isSelected())
        return m_selTextColor;
    Row* record = RowAt(row);
    if (record == nullptr || column < 0 || column >= m_columnCount ||
        record->textColors[column] == ui::kDefaultColor)
        return m_textColor;
    return record->textColors[column];
}

ui::UiColor CSortListCtrl::CellBackColor(int row, int column) const {
    if (m_list && row >= 0 && row < m_list->topLevelItemCount() && m_list->topLevelItem(row)->isSelected())
        return m_selBackColor;
    Row* record = RowAt(row);
    if (record == nullptr || column < 0 || column >= m_columnCount ||
        record->backColors[column] == ui::kDefaultColor)
        return m_backColor;
    return record->backColors[column];
}

void CSortListCtrl::AddColumnFormat(int column, const std::string& separator, int number) {
    // Stored as "column;separator;number", for example "2;-;4". The separator must not contain a
    // semicolon, because SortColumn cuts it out between the first two.
    m_columnFormats.push_back(std::to_string(column) + ";" + separator + ";" + std::to_string(number));
}

CSortListCtrl::CompareKind CSortListCtrl::DecideKind(const std::vector<std::string>& texts,
                                                     bool hasSeparator) {
    // A single text that does not fit moves the whole column on to the next kind. A list without
    // rows counts as Number, and a blank cell among dates rules out Date.
    if (std::all_of(texts.begin(), texts.end(), AllDigits))
        return CompareKind::Number;
    if (std::all_of(texts.begin(), texts.end(), IsDate))
        return CompareKind::Date;
    return hasSeparator ? CompareKind::Separated : CompareKind::Text;
}

// Pads each part to four characters so that comparing text gives numeric order. With "-", "2-10"
// becomes "00020010" and "12-3" becomes "00120003", so 2 sorts before 12, although "12-3" comes
// first as plain text.
std::string CSortListCtrl::SeparatorKey(const std::string& text, const std::string& separator) {
    std::string key;
    size_t pos = 0;
    while (!separator.empty()) {
        const size_t at = text.find(separator, pos);
        if (at == std::string::npos || at == pos)
            break;
        std::string part = text.substr(pos, at - pos);
        if (part.size() < 4)
            part.insert(0, 4 - part.size(), '0');
        key += part;
        pos = at + separator.size();
    }
    // The part after the last separator counts too, padded the same way, so that texts that
    // differ only there do not compare equal.
    if (pos < text.size() && text.find(separator, pos) == std::string::npos) {
        std::string tail = text.substr(pos);
        if (tail.size() < 4)
            tail.insert(0, 4 - tail.size(), '0');
        key += tail;
    }
    return key;
}

int CSortListCtrl::CompareTexts(CompareKind kind, const std::string& t1, const std::string& t2,
                                const std::string& separator) {
    switch (kind) {
    case CompareKind::Number:
        return CompareNumbers(t1, t2);
    case CompareKind::Date:
        return CompareDates(t1, t2);
    case CompareKind::Separated:
        return Sign(SeparatorKey(t1, separator).compare(SeparatorKey(t2, separator)));
    case CompareKind::Text:
        break;
    }
    return Sign(t1.compare(t2));
}

bool CSortListCtrl::SortColumn(int column, bool ascending) {
    if (!m_list || !ui::UiApp::CheckUiThread("CSortListCtrl::SortColumn"))
        return false;
    m_sortColumn = column;
    m_ascending = ascending ? 1 : 0;
    m_header.SetSortArrow(column, ascending);
    if (column < 0 || column >= m_columnCount)
        return false;

    std::string separator;
    bool hasSeparator = false;
    for (const auto& format : m_columnFormats) {
        const size_t first = format.find(';');
        // Skips descriptors of other columns; the first one that matches decides the separator. In
        // "2;-;4" the semicolons at 1 and 3 enclose "-".
        if (std::atoi(format.substr(0, first).c_str()) != column || first == std::string::npos)
            continue;
        const size_t second = format.find(';', first + 1);
        separator =
            format.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        hasSeparator = true;
        break;
    }

    // Rows without a record (added behind the control's back) keep their order after the others.
    std::vector<Row*> rows;
    std::vector<QTreeWidgetItem*> others;
    // The current item and the selection are noted first, because taking an item out of the list
    // loses both.
    QTreeWidgetItem* current = m_list->currentItem();
    std::vector<QTreeWidgetItem*> selected;
    for (auto* item : m_list->selectedItems())
        selected.push_back(item);
    // Rows move, their selection does not change: the screen is told of no selection change.
    const QSignalBlocker quiet(m_list->selectionModel());
    // takeTopLevelItem hands over the item without deleting it, so each one has to be added back
    // below or it would leak. Taking index 0 every time collects the rows in their present order.
    while (m_list->topLevelItemCount() > 0) {
        QTreeWidgetItem* item = m_list->takeTopLevelItem(0);
        if (auto* row = dynamic_cast<Row*>(item))
            rows.push_back(row);
        else
            others.push_back(item);
    }
    std::vector<std::string> texts;
    for (Row* row : rows)
        texts.push_back(row->texts[column]);
    const CompareKind kind = DecideKind(texts, hasSeparator);
    // Descending turns the test round instead of reversing the result, so equal rows keep their
    // earlier order in both directions. Equal texts give false either way, as std::stable_sort
    // requires.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row* a, const Row* b) {
        const int c = CompareTexts(kind, a->texts[column], b->texts[column], separator);
        return ascending ? c < 0 : c > 0;
    });
    for (Row* row : rows)
        m_list->addTopLevelItem(row);
    for (auto* item : others)
        m_list->addTopLevelItem(item);
    for (auto* item : selected)
        item->setSelected(true);
    // NoUpdate makes the item current without disturbing the selection just restored.
    if (current)
        m_list->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    // With the selection model's signals blocked, the view does not hear of the restored selection
    // either, so the repaint is asked for here.
    m_list->viewport()->update();
    return true;
}

// A new column starts ascending and a repeated click turns the order round. This relies on
// SortColumn recording both values: after an ascending sort m_ascending is 1, so the next click
// passes false.
void CSortListCtrl::OnColumnClick(int column) {
    if (column != m_sortColumn)
        SortColumn(column, true);
    else
        SortColumn(column, m_ascending == 0);
}

bool CSortListCtrl::GetCellRect(int row, int column, RECT& rect) const {
    if (!m_list || row < 0 || row >= m_list->topLevelItemCount() || column < 0 ||
        column >= m_list->columnCount())
        return false;
    const QRect r = m_list->visualItemRect(m_list->topLevelItem(row));
    const int left = m_list->header()->sectionViewportPosition(column);
    // RECT excludes its right and bottom edges, while QRect::bottom() is the last line inside. A
    // row at top 20 with height 18 has bottom() 37 and is stored as 38. The left edge is relative
    // to the viewport and so follows horizontal scrolling.
    rect = RECT{left, r.top(), left + m_list->header()->sectionSize(column), r.bottom() + 1};
    return true;
}

void CSortListCtrl::RedrawCell(int row, int column) {
    RECT r;
    // GetCellRect fills r only when it succeeds, so its result must be tested before r is used.
    // The thread check comes first because GetCellRect already reads the widget.
    if (!ui::UiApp::CheckUiThread("CSortListCtrl::RedrawCell") || !GetCellRect(row, column, r))
        return;
    m_list->viewport()->update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}
