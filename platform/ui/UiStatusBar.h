// The status bar of a main frame: panes addressed by id, left to right. Pane 0 is the message
// pane and takes the room the others leave; every other pane's id is a string id whose text
// (res/strings.json) is the pane's first text and, blanks included, its width.
#pragma once

#include <QPointer>

#include <string>
#include <vector>

class QLabel;
class QStatusBar;
class QWidget;

namespace ui {

class UiStatusBar {
public:
    // Makes the bar inside parent with the panes of res/statusbars/<id>.json; false (reported)
    // when that file is missing.
    bool Create(QWidget* parent, int id);
    // Replaces the panes by these ids.
    void SetIndicators(const std::vector<int>& ids);

    // False when the bar has no pane of that id.
    bool SetPaneText(int id, const std::string& text);
    std::string GetPaneText(int id) const;
    int PaneCount() const { return static_cast<int>(panes_.size()); }
    // Position of the pane from the left; -1 when there is none.
    int CommandToIndex(int id) const;

    QStatusBar* Widget() const;

private:
    struct Pane {
        int id;
        QPointer<QLabel> label;
    };
    QLabel* Find(int id) const;

    QPointer<QStatusBar> bar_;
    std::vector<Pane> panes_;
};

} // namespace ui
