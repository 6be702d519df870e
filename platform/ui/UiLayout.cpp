/*
 * Turns JSON resources into plain spec structs and builds Qt widgets from the dialog ones. Loading
 * runs through ReadJson, which finds and parses a resource, and then through code that copies its
 * fields; ParseDialog joins the same path with text already in memory. BuildControls walks a
 * dialog's controls in stored order, and that order matters, because a radio button joins the
 * group that an earlier radio opened on the same parent. The list delegate uses SplitColumns both
 * to measure and to draw, so the two agree on where cells begin.
 */
#include "platform/ui/UiLayout.h"

#include "platform/ui/UiApp.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiUpperEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>

namespace ui {

namespace {

// Draws the entries of a "columns" list in aligned cells, each column as wide as its widest cell.
class ColumnsDelegate : public QStyledItemDelegate {
public:
    // The list is also the Qt parent, so the delegate goes with it; setItemDelegate does not take
    // ownership.
    explicit ColumnsDelegate(QListWidget* list) : QStyledItemDelegate(list), list_(list) {}
    // Lets the style draw the row without its text, which keeps the usual background, selection
    // and focus, and then draws the text itself in cells.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        const QString entry = plain.text;
        plain.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);
        const QColor pen = plain.palette.color(
            option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
        painter->save();
        painter->setPen(pen);
        const QRect r = option.rect.adjusted(3, 0, -3, 0);
        const std::string text = entry.toStdString();
        // The test for an empty text comes first because find_first_not_of gives npos for it too,
        // and an empty entry would become a rule.
        if (!text.empty() && text.find_first_not_of('-') == std::string::npos) {
            painter->drawLine(r.left(), r.center().y(), r.right(), r.center().y());
        } else {
            // Measured anew for each text row painted, so the delegate needs no word of added or
            // changed entries; the cost grows with the length of the list.
            const std::vector<int> widths = Widths(option.fontMetrics);
            int x = r.left();
            const auto cells = UiLayout::SplitColumns(text);
            for (size_t c = 0; c < cells.size(); ++c) {
                // Only the left edge of a cell is fixed by the columns; its text may run as far as
                // the right edge of the row.
                painter->drawText(QRect(x, r.top(), r.right() - x, r.height()),
                                  Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(cells[c]));
                x += c < widths.size() ? widths[c] : 0;
            }
        }
        painter->restore();
    }

private:
    // A column is its widest cell plus two average characters as a gap: cells of 40 and 55 pixels
    // with an average character of 6 give 55 + 12 = 67.
    std::vector<int> Widths(const QFontMetrics& metrics) const {
        std::vector<int> widths;
        for (int row = 0; row < list_->count(); ++row) {
            const auto cells = UiLayout::SplitColumns(list_->item(row)->text().toStdString());
            // Rows may differ in their number of cells; the vector grows to the longest row, and
            // new columns start at 0.
            if (cells.size() > widths.size())
                widths.resize(cells.size(), 0);
            for (size_t c = 0; c < cells.size(); ++c)
                widths[c] = std::max(widths[c], metrics.horizontalAdvance(QString::fromStdString(cells[c])) +
                                                    2 * metrics.averageCharWidth());
        }
        return widths;
    }
    QListWidget* list_;
};

// On failure the result is empty and error, which may be null, receives the reason; on success
// error is left untouched.
std::optional<QJsonObject> ReadJson(const std::filesystem::path& relative, std::string* error) {
    const auto path = UiApp::FindResource(relative);
    if (path.empty()) {
        if (error)
            *error = "no resource " + relative.string();
        return std::nullopt;
    }
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = "cannot open " + path.string();
        return std::nullopt;
    }
    QJsonParseError parseError{};
    auto doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        if (error)
            *error = path.string() + ": " + parseError.errorString().toStdString();
        return std::nullopt;
    }
    return doc.object();
}

// A missing value or one that is not a string gives an empty text, so the callers need no test of
// their own.
std::string Str(const QJsonValue& v) {
    return v.toString().toStdString();
}

// Calls itself for nested items. A missing "items" reads as an empty array, which ends the
// recursion at commands and separators.
UiMenuSpec ParseMenu(const QJsonObject& o) {
    UiMenuSpec m;
    m.id = o.value("id").toInt();
    m.text = Str(o.value("text"));
    m.separator = o.value("separator").toBool();
    for (const auto& item : o.value("items").toArray())
        m.items.push_back(ParseMenu(item.toObject()));
    return m;
}

// One control without a kind or a four-element rect rejects the whole dialog; other missing fields
// fall back to 0, an empty text or, for a control's id, -1.
std::optional<UiDialogSpec> DialogFromJson(const QJsonObject& o, std::string* error) {
    UiDialogSpec d;
    d.id = o.value("id").toInt();
    d.caption = Str(o.value("caption"));
    auto size = o.value("size").toArray();
    // QJsonArray::at gives an undefined value past the end, so a missing "size" or "font" reads as
    // 0 or an empty text.
    d.w = size.at(0).toInt();
    d.h = size.at(1).toInt();
    auto font = o.value("font").toArray();
    d.font = Str(font.at(0));
    d.fontSize = font.at(1).toInt();
    for (const auto& c : o.value("controls").toArray()) {
        auto co = c.toObject();
        UiControlSpec s;
        s.id = co.value("id").toInt(-1);
        s.kind = Str(co.value("kind"));
        s.text = Str(co.value("text"));
        auto rect = co.value("rect").toArray();
        if (rect.size() != 4 || s.kind.empty()) {
            if (error)
                *error = "dialog " + std::to_string(d.id) + ": control " + std::to_string(s.id) +
                         " needs a kind and a rect of four numbers";
            return std::nullopt;
        }
        s.x = rect.at(0).toInt();
        s.y = rect.at(1).toInt();
        s.w = rect.at(2).toInt();
        s.h = rect.at(3).toInt();
        for (const auto& st : co.value("style").toArray())
            s.style.push_back(Str(st));
        d.controls.push_back(std::move(s));
    }
    return d;
}

// "center" wins when "right" is given as well; without either the text stands at the left.
Qt::Alignment TextAlignment(const UiControlSpec& s) {
    Qt::Alignment a = Qt::AlignVCenter;
    if (s.Has("center"))
        a |= Qt::AlignHCenter;
    else if (s.Has("right"))
        a |= Qt::AlignRight;
    else
        a |= Qt::AlignLeft;
    return a;
}

} // namespace

bool UiControlSpec::Has(const std::string& s) const {
    return std::find(style.begin(), style.end(), s) != style.end();
}

std::optional<UiDialogSpec> UiLayout::LoadDialog(int id, std::string* error) {
    auto o = ReadJson(std::filesystem::path("dialogs") / (std::to_string(id) + ".json"), error);
    if (!o)
        return std::nullopt;
    return DialogFromJson(*o, error);
}

std::optional<UiDialogSpec> UiLayout::ParseDialog(const std::string& json, std::string* error) {
    QJsonParseError parseError{};
    auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &parseError);
    if (!doc.isObject()) {
        if (error)
            *error = parseError.errorString().toStdString();
        return std::nullopt;
    }
    return DialogFromJson(doc.object(), error);
}

std::optional<UiMenuSpec> UiLayout::LoadMenu(int id, std::string* error) {
    auto o = ReadJson(std::filesystem::path("menus") / (std::to_string(id) + ".json"), error);
    if (!o)
        return std::nullopt;
    return ParseMenu(*o);
}

// There is no error to hand back: a missing or unreadable file gives the same empty list as one
// without keys.
std::vector<UiAccelSpec> UiLayout::LoadAccelerators(int id) {
    std::vector<UiAccelSpec> out;
    auto o = ReadJson(std::filesystem::path("accelerators") / (std::to_string(id) + ".json"), nullptr);
    if (!o)
        return out;
    for (const auto& k : o->value("keys").toArray()) {
        auto ko = k.toObject();
        UiAccelSpec a;
        a.vk = KeyNameToVk(Str(ko.value("key")));
        a.command = ko.value("command").toInt();
        a.ctrl = ko.value("ctrl").toBool();
        a.shift = ko.value("shift").toBool();
        a.alt = ko.value("alt").toBool();
        // KeyNameToVk gives 0 for a name it does not know; such an entry is dropped, as no key
        // could be matched to it.
        if (a.vk != 0)
            out.push_back(a);
    }
    return out;
}

std::optional<UiToolBarSpec> UiLayout::LoadToolBar(int id, std::string* error) {
    auto o = ReadJson(std::filesystem::path("toolbars") / (std::to_string(id) + ".json"), error);
    if (!o)
        return std::nullopt;
    UiToolBarSpec t;
    t.id = o->value("id").toInt();
    t.hidden = o->value("hidden").toBool();
    for (const auto& b : o->value("buttons").toArray()) {
        auto bo = b.toObject();
        // The separator flag outranks a command in the same entry, since command 0 is the only
        // mark of a separator in the spec.
        t.buttons.push_back(
            {bo.value("separator").toBool() ? 0 : bo.value("command").toInt(), Str(bo.value("text"))});
    }
    return t;
}

std::optional<std::vector<int>> UiLayout::LoadStatusBar(int id, std::string* error) {
    auto o = ReadJson(std::filesystem::path("statusbars") / (std::to_string(id) + ".json"), error);
    if (!o)
        return std::nullopt;
    std::vector<int> panes;
    for (const auto& p : o->value("panes").toArray())
        panes.push_back(p.toInt());
    return panes;
}

std::string UiLayout::LoadString(int id) {
    // Read at the first call and kept until the program ends. A failed read is kept too, so later
    // calls return an empty text without trying again.
    static const auto table = ReadJson(std::filesystem::path("strings.json"), nullptr);
    if (!table)
        return {};
    return Str(table->value(QString::number(id)));
}

int UiLayout::KeyNameToVk(const std::string& name) {
    if (name.size() == 1) {
        char c = name[0];
        // Digits and capital letters have their character code as key code; small letters are
        // brought to capitals below, 'a' (97) to 65.
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
            return c;
        if (c >= 'a' && c <= 'z')
            return c - 32;
    }
    // The length test leaves a lone "F" to the letter branch above. "F2" gives n = 2 and 0x70 + 2
    // - 1 = 0x71; a number outside 1 to 12 falls through to the table and ends as 0.
    if (name.size() >= 2 && name[0] == 'F') {
        int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 12)
            return VK_F1 + n - 1;
    }
    static const std::map<std::string, int> named = {
        {"Return", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Space", VK_SPACE}, {"Insert", VK_INSERT},
        {"Delete", VK_DELETE}, {"Tab", VK_TAB},       {"Back", VK_BACK},   {"Left", VK_LEFT},
        {"Right", VK_RIGHT},   {"Up", VK_UP},         {"Down", VK_DOWN},   {"Home", VK_HOME},
        {"End", VK_END},       {"Prior", VK_PRIOR},   {"Next", VK_NEXT}};
    auto it = named.find(name);
    return it == named.end() ? 0 : it->second;
}

// "Unit price  12   kg" gives "Unit price", "12" and "kg". Blanks at the end add no cell, but an
// entry that starts with two or more blanks gets an empty first cell, which leaves its first
// column blank.
std::vector<std::string> UiLayout::SplitColumns(const std::string& entry) {
    std::vector<std::string> cells;
    size_t at = 0;
    while (at < entry.size()) {
        size_t gap = entry.find("  ", at);
        if (gap == std::string::npos)
            gap = entry.size();
        cells.push_back(entry.substr(at, gap - at));
        // Skips the whole run of blanks, however long, so three or more blanks part two cells just
        // as two do.
        at = entry.find_first_not_of(' ', gap);
        if (at == std::string::npos)
            break;
    }
    return cells;
}

// Multiplies by 6/4 and rounds to the nearest pixel for values from 0 up, halves upwards: 213
// units give (1278 + 2) / 4 = 320.
int UiLayout::UnitsToPixelsX(int units) {
    return (units * 6 + 2) / 4;
}
// The same with 13/8: 87 units give (1131 + 4) / 8 = 141.
int UiLayout::UnitsToPixelsY(int units) {
    return (units * 13 + 4) / 8;
}

// Makes one widget owned by parent, which must not be null, as the radio branch searches it for
// its group. The branches do what is special to a kind; geometry, id, name and state are set for
// all kinds at the end. An unknown kind gives nullptr, which BuildControls passes over.
QWidget* UiLayout::BuildControl(const UiControlSpec& s, QWidget* parent) {
    QWidget* w = nullptr;
    const QString text = QString::fromStdString(s.text);
    if (s.kind == "static") {
        auto* label = new QLabel(text, parent);
        label->setAlignment(TextAlignment(s) | (s.Has("multiline") ? Qt::AlignTop : Qt::Alignment()));
        label->setWordWrap(s.Has("multiline"));
        if (s.Has("sunken") || s.Has("border"))
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        w = label;
    } else if (s.kind == "frame") {
        auto* frame = new QFrame(parent);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        w = frame;
    } else if (s.kind == "group") {
        w = new QGroupBox(text, parent);
    } else if (s.kind == "edit" || s.kind == "password" || s.kind == "upper-edit") {
        if (s.Has("multiline")) {
            auto* edit = new QPlainTextEdit(text, parent);
            edit->setReadOnly(s.Has("readonly"));
            w = edit;
        } else {
            auto* edit = s.kind == "upper-edit" ? new UiUpperEdit(parent) : new QLineEdit(parent);
            edit->setText(text);
            edit->setReadOnly(s.Has("readonly"));
            edit->setAlignment(TextAlignment(s));
            if (s.kind == "password")
                edit->setEchoMode(QLineEdit::Password);
            // The pattern also matches an empty text, so the field can be cleared; signs and
            // decimal points are refused.
            if (s.Has("number"))
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
            w = edit;
        }
    } else if (s.kind == "button") {
        auto* button = new QPushButton(text, parent);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press whichever has the focus; both settings therefore follow the style.
        button->setDefault(s.Has("default"));
        button->setAutoDefault(s.Has("default"));
        w = button;
    } else if (s.kind == "check") {
        w = new QCheckBox(text, parent);
    } else if (s.kind == "radio") {
        auto* radio = new QRadioButton(text, parent);
        // Radios group from one with the "group" style up to the next; Qt groups by parent otherwise.
        auto* group = parent->findChild<QButtonGroup*>("ui_radio_group_current", Qt::FindDirectChildrenOnly);
        // The open group is known by its object name, and renaming it hides it from the next
        // search. Radios A (group), B, C (group), D thus end as A with B and C with D. A first
        // radio without the style opens a group as well.
        if (group == nullptr || s.Has("group")) {
            if (group)
                group->setObjectName("ui_radio_group");
            group = new QButtonGroup(parent);
            group->setObjectName("ui_radio_group_current");
        }
        group->addButton(radio);
        w = radio;
    } else if (s.kind == "combo") {
        auto* combo = new QComboBox(parent);
        combo->setEditable(s.Has("editable"));
        // A drop-down list's text shows while none of its entries is chosen.
        if (!s.Has("editable") && !text.isEmpty())
            combo->setPlaceholderText(text);
        w = combo;
    } else if (s.kind == "listbox") {
        auto* list = new QListWidget(parent);
        if (s.Has("columns"))
            list->setItemDelegate(new ColumnsDelegate(list));
        w = list;
    } else if (s.kind == "progress") {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        w = bar;
    } else if (s.kind == "spin") {
        w = new QSpinBox(parent);
    } else if (s.kind == "tree") {
        auto* tree = new QTreeWidget(parent);
        tree->setHeaderHidden(true);
        w = tree;
    } else if (s.kind == "report") {
        auto* list = new QTreeWidget(parent);
        // Starts without columns, so that the first UiListCtrl::AddColumn gets index 0.
        list->setColumnCount(0);
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setAllColumnsShowFocus(true);
        list->setSelectionMode(s.Has("single") ? QAbstractItemView::SingleSelection
                                               : QAbstractItemView::ExtendedSelection);
        // Otherwise the last column would stretch to fill the list and lose the width it was
        // given.
        list->header()->setStretchLastSection(false);
        list->header()->setSectionsMovable(false);
        list->header()->setSectionsClickable(true); // headings are buttons: a click notifies
        w = list;
    } else {
        return nullptr;
    }
    w->setGeometry(UnitsToPixelsX(s.x), UnitsToPixelsY(s.y), UnitsToPixelsX(s.w), UnitsToPixelsY(s.h));
    // A combo's rectangle includes its drop-down list; the closed box keeps its own height.
    if (s.kind == "combo")
        w->resize(w->width(), std::min(w->height(), w->sizeHint().height()));
    // Code that holds just the widget can read the control's id and kind back from these
    // properties.
    w->setProperty("ui_id", s.id);
    w->setProperty("ui_kind", QString::fromStdString(s.kind));
    w->setObjectName(QString("ctl_%1").arg(s.id));
    w->setEnabled(!s.Has("disabled"));
    // Visibility is set only to hide: other children appear together with their parent.
    if (s.Has("hidden"))
        w->setVisible(false);
    return w;
}

// Adds to byId without clearing it; when an id occurs twice, the later widget takes the entry and
// the earlier one stays on parent.
void UiLayout::BuildControls(const UiDialogSpec& spec, QWidget* parent, std::map<int, QWidget*>& byId) {
    // The stored layouts name Windows fonts ("宋体", "System", ...); res/fonts/fonts.conf maps them.
    if (!spec.font.empty())
        parent->setFont(QFont(QString::fromStdString(spec.font), spec.fontSize > 0 ? spec.fontSize : 9));
    // The font has to be set before this loop, because the children inherit it and a combo's
    // height is taken from its size hint.
    for (const auto& c : spec.controls) {
        QWidget* w = BuildControl(c, parent);
        if (w && c.id > 0)
            byId[c.id] = w;
    }
}

} // namespace ui
