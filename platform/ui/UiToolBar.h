// The toolbar of a main frame from res/toolbars/<id>.json: one button per command id, which
// the frame routes like a menu command. A toolbar may start hidden; the frame's commands
// "工具栏" (59392) and "状态栏" (59393) show and hide the bars.
#pragma once

#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QMainWindow;
class QToolBar;

namespace ui {

class UiToolBar {
public:
    // Makes the bar at the top of frame; a button's click runs command(id). False (reported)
    // when the file is missing.
    bool Create(QMainWindow* frame, int id, std::function<void(int)> command);

    void ShowWindow(bool show);
    bool IsWindowVisible() const;
    bool HasButton(int command) const;
    // The buttons' actions, separators left out.
    std::vector<QAction*> Buttons() const;

    QToolBar* Widget() const;

private:
    QPointer<QToolBar> bar_;
    bool shown_ = false;
};

} // namespace ui
