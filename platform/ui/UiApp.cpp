#include "platform/ui/UiApp.h"

#include "platform/ui/UiAccelerators.h"
#include "platform/ui/UiAppWorkers.h"
#include "platform/ui/UiFonts.h"
#include "platform/ui/UiKeyDelivery.h"
#include "platform/ui/UiOwner.h"
#include "platform/ui/UiPostQueue.h"
#include "platform/ui/UiStyle.h"
#include "platform/ui/UiTestDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <cstdlib>

namespace ui {

namespace {

// Qt's own dialogs (the file chooser, the standard buttons) in Chinese. Without Debian's
// translation file they stay in English; the message boxes and the scanner chooser name their
// buttons themselves (UiCommonDialogs).
void InstallQtTranslation() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

// Marks every delivery of a key event (UiKeyDelivery).
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return QApplication::notify(receiver, event);
        UiKeyDelivery::Scope delivery;
        return QApplication::notify(receiver, event);
    }
};

} // namespace

void UiApp::Ensure() {
    if (QCoreApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "tessal";
    static char* argv[] = {name, nullptr};
    // Lives for the whole process, like the program's own application object.
    // Fonts and accelerators (UiFonts, UiAccelerators): fontconfig reads its file when the
    // application is made, and the accelerators' key filter must come before any dialog's.
    UiFonts::PrepareFontConfig();
    new Application(argc, argv);
    QApplication::setStyle(new UiStyle);
    InstallQtTranslation();
    UiFonts::SetApplicationFont();
    UiAccelerators::Install();
}

bool UiApp::IsUiThread() {
    auto* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

bool UiApp::CheckUiThread(const char* what) {
    if (IsUiThread())
        return true;
    UiTestDriver::ReportFailure(std::string("window touched off the UI thread: ") + what);
    return false;
}

void UiApp::PumpMessages() {
    if (!CheckUiThread("PumpMessages"))
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool UiApp::PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    if (!CheckUiThread("PumpUntil"))
        return done();
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (timeoutMs >= 0 && clock.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

void UiApp::PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

int UiApp::Run() {
    Ensure();
    const int code = QApplication::exec();
    // Workers of the application end with it, before anything they use goes away.
    UiAppWorkers::JoinAll();
    return code;
}

void UiApp::Quit(int code) {
    QCoreApplication::exit(code);
}

void UiApp::PostToUi(std::function<void()> fn) {
    UiPostQueue::Post(std::move(fn));
}

void UiApp::PostToUi(const UiOwner& owner, std::function<void()> fn) {
    UiPostQueue::Post([owner, fn = std::move(fn)] {
        if (owner.Alive())
            fn();
    });
}

void UiApp::SendToUi(std::function<void()> fn) {
    if (IsUiThread()) {
        fn();
        return;
    }
    UiPostQueue::Send(std::move(fn));
}

std::vector<std::filesystem::path> UiApp::ResourceDirs() {
    namespace fs = std::filesystem;
    std::vector<fs::path> dirs;
    if (const char* env = std::getenv("TESSAL_RES"); env != nullptr) {
        std::string list = env;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            if (end > start)
                dirs.emplace_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    std::error_code ec;
    fs::path home;
    if (const char* env = std::getenv("TESSAL_HOME"); env != nullptr && *env != '\0')
        home = env;
    else
        home = fs::read_symlink("/proc/self/exe", ec).parent_path();
    if (!home.empty())
        dirs.push_back(home / "res");
    dirs.emplace_back(TESSAL_SOURCE_RES);
    return dirs;
}

std::filesystem::path UiApp::FindResource(const std::filesystem::path& relative) {
    std::error_code ec;
    for (const auto& dir : ResourceDirs()) {
        if (std::filesystem::is_regular_file(dir / relative, ec))
            return dir / relative;
    }
    return {};
}

} // namespace ui
