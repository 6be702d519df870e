/*
 * Shows the wait cursor while a nesting count is above zero; scoped guards and Hook share that
 * count.
 */
#include "platform/ui/UiWaitCursor.h"

#include "platform/ui/UiApp.h"

#include <QCursor>
#include <QGuiApplication>

#include <atomic>

namespace ui {

namespace {

// Guards alive on the UI thread; only the UI thread changes it.
std::atomic<int> depth{0};

void Begin() {
    // Only the step from 0 to 1 sets the cursor and only the step back restores it, because Qt
    // stacks override cursors and needs matching calls.
    if (depth.fetch_add(1) == 0)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void End() {
    if (depth.fetch_sub(1) == 1)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

// The thread test is stored so that the destructor undoes exactly what was begun.
UiWaitCursor::UiWaitCursor() : active_(UiApp::IsUiThread()) {
    if (active_)
        Begin();
}

UiWaitCursor::~UiWaitCursor() {
    if (active_)
        End();
}

void UiWaitCursor::Hook(bool begin) {
    if (!UiApp::IsUiThread())
        return;
    // An end without a begin is ignored, which keeps the count from going negative.
    if (begin)
        Begin();
    else if (depth.load() > 0)
        End();
}

bool UiWaitCursor::Showing() {
    return depth.load() > 0;
}

} // namespace ui
