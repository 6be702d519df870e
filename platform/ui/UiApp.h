// The application object, the UI thread and the event loop of the window layer.
//
// The first call of Ensure() creates the process's Qt application; the thread that makes
// it is the UI thread. Widgets are touched only there: every operation of the layer that
// touches one checks the thread first and reports a violation through UiTestDriver, so a
// worker that touches a widget fails its test instead of corrupting the display.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace ui {

class UiOwner;

class UiApp {
public:
    static void Ensure();
    static bool IsUiThread();
    // False (after reporting) when called off the UI thread; callers then leave the widget alone.
    static bool CheckUiThread(const char* what);

    // Dispatches the pending events once; used by the waits that keep the windows alive.
    static void PumpMessages();
    // Dispatches events until done() is true or timeoutMs elapsed (negative: no limit).
    static bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
    static void PumpFor(int ms);

    // Runs the event loop; when it ends, the application's workers (UiAppWorkers) are stopped and
    // joined before Run returns.
    static int Run();
    static void Quit(int code = 0);

    // Runs fn on the UI thread after the current event; safe from any thread.
    static void PostToUi(std::function<void()> fn);
    // The same for a call that belongs to a window: when the owner's window has been destroyed by
    // the time the UI thread comes to the call, it is dropped, not run.
    static void PostToUi(const UiOwner& owner, std::function<void()> fn);
    // Runs fn on the UI thread and waits for it; runs it at once when already there.
    // UiWorker::Join on the UI thread keeps running these calls while it waits, so a worker that
    // is sending when it is asked to stop can finish.
    static void SendToUi(std::function<void()> fn);

    // Folders searched for dialog layouts, menus and string tables, in order: the folders of
    // TESSAL_RES (":"-separated), then <program folder>/res, then the source tree's res/.
    static std::vector<std::filesystem::path> ResourceDirs();
    // The first existing file of that relative name in those folders; empty when none has it.
    static std::filesystem::path FindResource(const std::filesystem::path& relative);
};

} // namespace ui
