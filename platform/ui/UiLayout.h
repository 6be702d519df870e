// Dialog and form layouts, menus, accelerators and string tables kept as data in res/.
//
//   res/dialogs/<id>.json      {"id":160, "caption":"...", "size":[213,87], "font":["System",10],
//                               "controls":[{"id":1001, "kind":"static", "text":"...",
//                                            "rect":[x,y,w,h], "style":["center"]}, ...]}
//   res/menus/<id>.json        {"id":143, "items":[{"text":"...", "items":[{"id":32784,"text":"..."},
//                                                                      {"separator":true}]}]}
//   res/accelerators/<id>.json {"id":128, "keys":[{"key":"F2", "command":1002, "ctrl":false}]}
//   res/toolbars/<id>.json     {"id":128, "hidden":true, "buttons":[{"command":32778, "text":"..."},
//                                                                  {"separator":true}]}
//   res/statusbars/<id>.json   {"id":128, "panes":[0, 153, 152]}  (0: the message pane; any other
//                               pane's id is a string id whose text is its first text and width)
//   res/strings.json           {"153":"...", ...}
//
// Positions and sizes are dialog units; one unit is 1/4 of the average character width
// across and 1/8 of the character height down, taken as 6 x 13 pixels for the dialog font.
// Control kinds: static, frame, group, edit, password, upper-edit, button, check, radio,
// combo, listbox, progress, spin, tree, report. Styles: readonly, multiline, number, center,
// right, default, disabled, hidden, sunken, editable (combo), single (report), group (radio:
// starts a new group), border, columns (listbox: each entry's runs of two or more blanks part it
// into cells drawn in aligned columns; an entry of dashes alone is a rule across).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace ui {

struct UiControlSpec {
    int id = 0;
    std::string kind;
    std::string text;
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<std::string> style;
    bool Has(const std::string& s) const;
};

struct UiDialogSpec {
    int id = 0;
    std::string caption;
    int w = 0, h = 0;
    std::string font;
    int fontSize = 0;
    std::vector<UiControlSpec> controls;
};

struct UiMenuSpec {
    int id = 0;
    std::string text;
    bool separator = false;
    std::vector<UiMenuSpec> items;
};

struct UiToolBarSpec {
    int id = 0;
    bool hidden = false;
    struct Button {
        int command = 0; // 0: a separator
        std::string text;
    };
    std::vector<Button> buttons;
};

struct UiAccelSpec {
    int vk = 0;
    bool ctrl = false, shift = false, alt = false;
    int command = 0;
};

class UiLayout {
public:
    static std::optional<UiDialogSpec> LoadDialog(int id, std::string* error = nullptr);
    static std::optional<UiDialogSpec> ParseDialog(const std::string& json, std::string* error = nullptr);
    static std::optional<UiMenuSpec> LoadMenu(int id, std::string* error = nullptr);
    static std::vector<UiAccelSpec> LoadAccelerators(int id);
    static std::optional<UiToolBarSpec> LoadToolBar(int id, std::string* error = nullptr);
    // Pane ids of a status bar, left to right.
    static std::optional<std::vector<int>> LoadStatusBar(int id, std::string* error = nullptr);
    // Empty when the table has no such entry.
    static std::string LoadString(int id);
    // A key name ("F2", "A", "Return", "Escape", "Insert", ...) as a virtual key code; 0 when unknown.
    static int KeyNameToVk(const std::string& name);

    // The cells of a "columns" list entry.
    static std::vector<std::string> SplitColumns(const std::string& entry);

    static int UnitsToPixelsX(int units);
    static int UnitsToPixelsY(int units);

    // Makes the widgets of a layout inside parent, keyed by control id (id -1 and 0 are not kept);
    // the layout's font becomes parent's font.
    static void BuildControls(const UiDialogSpec& spec, QWidget* parent, std::map<int, QWidget*>& byId);
    static QWidget* BuildControl(const UiControlSpec& spec, QWidget* parent);
};

} // namespace ui
