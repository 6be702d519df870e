// The exam-room screen's page road, headless: the screen opened from the main frame as the operator
// opens it, the room's look-ups answered by the marking-server double, and sheets of the committed
// two-page test sheet rendered for a room of examinees (filled in, skewed a little, with the
// scanner's noise) and fed by the image-folder source. Every page is recognised, accepted and filed:
// backup copy, whole page and cut block in the room's and examinees' folders.
//
// A first run of two examinees warms the screen up (template, room look-up, first pages); the second
// run of the screen's end-of-run dialog ("继续扫描-F2") scans the measured pages. Per page it prints
// the processor time of the whole process (user + system), that of the thread the page road runs on,
// the wall time, the minor page faults, and the pages a minute while pages flow. Run on one core:
//   taskset -c 3 bench_room_screen [--pages 60] [--dpi 200|300] [--type .tif|.jpg] [--dir <folder>] [--keep
//   1]
// Without --type both types run, one after the other. The pages and the program folder live in a
// fresh folder under --dir (default: the current folder), removed afterwards unless --keep is 1 (to
// compare the filed pages of two builds).
#include "app/CMainFrame.h"
#include "app/ScreenTable.h"
#include "common/CMessage.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "data/WSClient.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/UiChildFrame.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiTestDriver.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TemplateXml.h"
#include "scan_room/CScanView.h"
#include "tests/peers/server/KnownStatements.h"
#include "tests/peers/server/MarkingServer.h"
#include "tests/support/SheetRenderer.h"

#include <QCoreApplication>
#include <QMdiSubWindow>

#include <fmt/format.h>
#include <opencv2/imgcodecs.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWarmExaminees = 2;

struct Usage {
    double processMs = 0; // user + system of every thread
    double threadMs = 0;  // user + system of the calling thread
    long faults = 0;
    double wallMs = 0;
};

double millis(const timeval& t) {
    return t.tv_sec * 1e3 + t.tv_usec / 1e3;
}

Usage usageNow() {
    rusage self{}, thread{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_THREAD, &thread);
    Usage u;
    u.processMs = millis(self.ru_utime) + millis(self.ru_stime);
    u.threadMs = millis(thread.ru_utime) + millis(thread.ru_stime);
    u.faults = self.ru_minflt;
    u.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
                   .count();
    return u;
}

void runPosted() {
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

std::string examineeNumber(int i) {
    return fmt::format("2026{:04}", i + 1);
}

std::string storageNumber(int i) {
    return fmt::format("9{:05}", i + 1);
}

// Both pages of an examinee's paper as a scanner delivers them.
void renderPaper(const TMbTemplate& tpl, int examinee, const fs::path& folder, int& fed) {
    for (int index = 0; index < 2; ++index) {
        const TMbPage& page = *tpl.page(index);
        RenderOptions o;
        o.fills = SheetRenderer::fillsForText(*page.findGroup("KSH"), examineeNumber(examinee));
        const char* group = index == 0 ? "S#1-5" : "S#9-13";
        for (auto& f : SheetRenderer::fillsForAnswers(*page.findGroup(group), {"A", "B", "C", "D", "A"}))
            o.fills.push_back(f);
        o.skewDegrees = (examinee % 5 - 2) * 0.3;
        o.shiftX = examinee % 7 - 3;
        o.shiftY = examinee % 3 * 4 - 4;
        o.noiseSigma = 4;
        o.noiseSeed = static_cast<unsigned>(2 * examinee + index + 1);
        // Uncompressed, so that the source's decoding costs next to nothing.
        const fs::path file = folder / fmt::format("sheet-{:04}.bmp", ++fed);
        if (!cv::imwrite(file.string(), SheetRenderer::render(tpl, index, o)))
            throw std::runtime_error("cannot write " + file.string());
    }
}

class ScratchFolder {
public:
    ScratchFolder(const fs::path& parent, bool keep) : keep_(keep) {
        std::random_device rd;
        path_ = fs::absolute(parent) / fmt::format("room-screen-bench-{}", rd());
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        if (keep_) {
            std::fprintf(stderr, "kept %s\n", path_.c_str());
            return;
        }
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    bool keep_;
};

struct Result {
    Usage used;
    int pages = 0;
};

Result runRoom(const std::string& type, int pages, int dpi, const fs::path& parent, bool keep) {
    const ScratchFolder scratch(parent, keep);
    const fs::path home = scratch.path() / "home";
    const fs::path feeder = scratch.path() / "sheets";
    const fs::path waiting = scratch.path() / "waiting";
    for (const fs::path& p : {home, feeder, waiting, home / "pic", home / "sane"})
        fs::create_directories(p);

    peers::MarkingServer server;
    CParam::RestoreDefaults();
    CParam::servername = "127.0.0.1";
    CParam::port = server.port();
    CParam::scheme = "http";
    CParam::readtimeout = 30;
    CParam::cafile = "";
    WSClient::SetSessionId("");
    CParam::appDir = home.string();
    CParam::PICDIR = (home / "pic").string();
    CParam::usehttp = 1;
    CParam::appname = server.appname();
    CParam::IsDemo = 0;
    CParam::IsDc = 0;
    CParam::SCANTYPE = 0;
    CParam::TYPE = type;
    CParam::SHOWUI = 0;
    CParam::SAVEDTK = 1;
    CParam::CLIP = 1;
    CParam::JpegParam = 80;

    CUser user;
    user.userid = "scan01";
    user.lb = 1;
    user.km.testh = 2026;
    user.km.kmh = "01";
    user.km.mc = "语文";
    user.km.dtkface = 2;
    user.kmh = "01";
    user.mbname = "SC01";
    user.rights = "1111111111";

    // The subject's template and a cut block of page 1, as the demo subject has them.
    const std::string tplPath = CParam::MakeTemplatePath(2026, "01", "SC01");
    fs::create_directories(fs::path(tplPath).parent_path());
    fs::copy_file(supportTemplatePath(fmt::format("sheet3_{}.mb", dpi)), tplPath,
                  fs::copy_options::overwrite_existing);
    const int s = dpi / 200;
    std::ofstream(CParam::MakeClipPath(2026, "01", "SC01"), std::ios::binary)
        << fmt::format("1 1 1 {} {} {} {} 1 jpg 0\n", 60 * s, 140 * s, 740 * s, 560 * s);
    const auto tpl = loadTemplateFile(tplPath);
    if (!tpl)
        throw std::runtime_error("the template did not load");

    // The room: every examinee the two runs scan.
    const int measured = (pages + 1) / 2;
    const int examinees = kWarmExaminees + measured;
    server.AnswerQuery("select kmh, mc, dtkface from tkm where testh=? order by kmh", {{"01", "语文", "2"}});
    server.AnswerQuery("select tyname from tsmsbcwty", {{"不是异常卷"}, {"污损"}});
    for (const std::string& sql : peers::FixedStatements())
        if (sql.find("from tsssm m, tkssj k") != sql.npos || sql.find("from tsssm m, txx x") != sql.npos)
            server.AnswerQuery(sql, {{"12", "0", std::to_string(examinees), "第一中学"}});
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < examinees; ++i)
        rows.push_back({std::to_string(i + 1), storageNumber(i), "考生" + std::to_string(i + 1), "A",
                        examineeNumber(i), "0", "0", "", "12"});
    server.AnswerQuery(peers::known::ExamineeList(false, true, peers::known::ExamineeFilter::None), rows);

    int fed = 0;
    for (int i = 0; i < kWarmExaminees; ++i)
        renderPaper(*tpl, i, feeder, fed);
    for (int i = kWarmExaminees; i < examinees; ++i)
        renderPaper(*tpl, i, waiting, fed);
    // An odd count leaves the last paper's back out.
    if (pages % 2 == 1)
        fs::remove(waiting / fmt::format("sheet-{:04}.bmp", fed));

    // The scanner manager without SANE devices: the folder source is the chosen one.
    std::ofstream(home / "sane" / "dll.conf") << "\n";
    setenv("SANE_CONFIG_DIR", (home / "sane").c_str(), 1);
    setenv("TESSAL_DSM", TESSAL_DSM_PATH, 1);
    setenv("TESSAL_DSM_CONFIG", (home / "dsm.ini").c_str(), 1);
    std::ofstream(home / "dsm.ini") << "folder=" << feeder.string() << "\ndefault=图片文件夹\n";

    std::vector<std::string> messages;
    const CMessage::Handler previous =
        CMessage::SetHandler([&](const std::string& t) { messages.push_back(t); });
    ui::UiTestDriver& driver = ui::UiTestDriver::Instance();
    std::vector<std::string> failures;
    driver.SetFailureHandler([&](const std::string& t) { failures.push_back(t); });

    Usage start, end;
    auto frame = std::make_unique<CMainFrame>(user);
    if (!frame->OnCreate())
        throw std::runtime_error("the main frame did not open");
    frame->ShowWindow(true);
    CMainFrame::SetViewFactory(Screen::RoomScan,
                               [&] { return std::make_unique<CScanView>(user, frame.get()); });
    frame->ChooseMenuCommand(kCmdRoomScan);
    CMainFrame::SetViewFactory(Screen::RoomScan, nullptr);
    ui::UiChildFrame* child = frame->ScreenFrame(Screen::RoomScan);
    auto* view = child ? dynamic_cast<CScanView*>(child->GetActiveView()) : nullptr;
    if (view == nullptr)
        throw std::runtime_error("the exam-room screen did not open");

    // The warm-up run ends: the measured pages go into the feeder and "继续扫描-F2" scans them.
    driver.ExpectDialog(186, [&](ui::UiDialog& d) {
        for (const auto& e : fs::directory_iterator(waiting))
            fs::rename(e.path(), feeder / e.path().filename());
        start = usageNow();
        d.PressButton(1002);
        runPosted();
    });
    // The measured run ends: "返回扫描-F8".
    driver.ExpectDialog(186, [&](ui::UiDialog& d) {
        end = usageNow();
        d.PressButton(1033);
        runPosted();
    });
    view->PressButton(1002);

    // Every measured page was filed as its examinee's.
    CSortListCtrl& list = view->ExamineeList();
    int complete = 0;
    for (int r = 0; r < list.GetItemCount(); ++r)
        complete += list.GetItemText(r, CScanView::kColState) == "已完成" ? 1 : 0;
    const int expectComplete = kWarmExaminees + pages / 2;
    int wholePages = 0;
    for (int i = 0; i < examinees; ++i)
        for (const char* page : {"1", "2"})
            wholePages += fs::exists(CUtils::MakeImagePath(CParam::PICDIR.get(), type, 2026, "01",
                                                           storageNumber(i), page))
                              ? 1
                              : 0;
    if (complete != expectComplete || wholePages != 2 * kWarmExaminees + pages || !failures.empty() ||
        !messages.empty()) {
        for (const auto& t : failures)
            std::fprintf(stderr, "driver: %s\n", t.c_str());
        for (const auto& t : messages)
            std::fprintf(stderr, "message: %s\n", t.c_str());
        throw std::runtime_error(fmt::format("{} of {} examinees complete, {} of {} whole pages filed",
                                             complete, expectComplete, wholePages,
                                             2 * kWarmExaminees + pages));
    }

    driver.ExpectMessageBox(ui::IDYES, "确实要退出试室扫描");
    child->SendClose();
    frame->DestroyWindow();
    frame.reset();
    driver.VerifyAndReset();
    driver.SetFailureHandler({});
    CMessage::SetHandler(previous);
    CParam::RestoreDefaults();

    Result r;
    r.pages = pages;
    r.used.processMs = end.processMs - start.processMs;
    r.used.threadMs = end.threadMs - start.threadMs;
    r.used.faults = end.faults - start.faults;
    r.used.wallMs = end.wallMs - start.wallMs;
    return r;
}

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: bench_room_screen [--pages N] [--dpi 200|300] [--type .tif|.jpg] [--dir "
                         "folder] [--keep 1]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    int pages = 60;
    int dpi = 200;
    std::vector<std::string> types = {".tif", ".jpg"};
    fs::path dir = fs::current_path();
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            usage();
        const std::string value = argv[++i];
        if (arg == "--pages")
            pages = std::max(1, std::atoi(value.c_str()));
        else if (arg == "--dpi" && (value == "200" || value == "300"))
            dpi = std::atoi(value.c_str());
        else if (arg == "--type" && (value == ".tif" || value == ".jpg"))
            types = {value};
        else if (arg == "--dir")
            dir = value;
        else if (arg == "--keep")
            keep = value == "1";
        else
            usage();
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TESSAL_RES", TESSAL_RES_DIR, 1);
    ui::UiApp::Ensure();
    try {
        for (const std::string& type : types) {
            const Result r = runRoom(type, pages, dpi, dir, keep);
            const double n = r.pages;
            std::printf("TYPE=%s %d pages at %d dpi: CPU %.1f ms/page (page thread %.1f), wall %.1f ms/page, "
                        "%.0f minor faults/page, %.0f pages/min\n",
                        type.c_str(), r.pages, dpi, r.used.processMs / n, r.used.threadMs / n,
                        r.used.wallMs / n, r.used.faults / n, n * 60000.0 / r.used.wallMs);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_room_screen: %s\n", e.what());
        return 1;
    }
    return 0;
}
