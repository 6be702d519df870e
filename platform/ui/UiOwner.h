// The window that a call posted from a worker belongs to. Take it on the UI thread while the
// window exists and copy it into the worker; UiApp::PostToUi then runs the worker's calls only
// while that window still lives, so a worker that outlives its screen never touches the screen.
// Copies may be made and dropped on any thread; Alive() is asked on the UI thread only.
#pragma once

#include <QObject>
#include <QPointer>

namespace ui {

class UiDialog;
class UiWnd;

class UiOwner {
public:
    // Owns nothing: calls posted for it never run.
    UiOwner() = default;
    explicit UiOwner(QObject* window) : window_(window) {}
    explicit UiOwner(const UiWnd& window);
    // The dialog's or form's window; nothing before it was created.
    explicit UiOwner(const UiDialog& dialog);

    bool Alive() const;

private:
    QPointer<QObject> window_;
};

} // namespace ui
