// Drives the manager library the way the scanner layer does: loads it, opens it
// with a window binding whose callbacks the test controls, and runs the calls.
#pragma once

#include <dlfcn.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dsm/DsmEntry.h"
#include "platform/win32/WinTypes.h"

namespace dsmtest {

namespace fs = std::filesystem;

// A private folder for one test: manager settings, SANE configuration, images.
class Scratch {
public:
    Scratch() {
        root_ = fs::temp_directory_path() /
                ("dsmtest-" + std::to_string(::getpid()) + "-" + std::to_string(count()++));
        fs::remove_all(root_);
        fs::create_directories(root_);
        setenv("TESSAL_DSM_CONFIG", (root_ / "dsm.ini").c_str(), 1);
        saneConfiguration();
    }
    // Only SANE's test device, so that no real backend is probed. SANE reads its
    // configuration folder once a process, so there is one for all tests.
    static void saneConfiguration() {
        static const fs::path folder = [] {
            const fs::path dir = fs::temp_directory_path() / ("dsmtest-sane-" + std::to_string(::getpid()));
            fs::create_directories(dir);
            std::ofstream(dir / "dll.conf") << "test\n";
            std::ofstream(dir / "test.conf") << "number_of_devices 1\n";
            setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
            std::atexit([] {
                fs::remove_all(fs::temp_directory_path() / ("dsmtest-sane-" + std::to_string(::getpid())));
            });
            return dir;
        }();
        (void)folder;
    }
    ~Scratch() { fs::remove_all(root_); }
    const fs::path& root() const { return root_; }
    void writeSettings(const std::string& text) const { std::ofstream(root_ / "dsm.ini") << text; }
    std::string readSettings() const {
        std::ifstream in(root_ / "dsm.ini");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    static int& count() {
        static int n = 0;
        return n;
    }
    fs::path root_;
};

class Manager {
public:
    std::vector<TW_MSG> posted;
    int chooseAnswer = -1;
    std::vector<std::string> offered;      // the chooser's list once complete
    std::vector<std::string> firstOffered; // the list it showed at once

    Manager() {
        library_ = dlopen(TESSAL_DSM_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        EXPECT_NE(library_, nullptr) << dlerror();
        if (library_)
            entry_ = reinterpret_cast<DSMENTRYPROC>(dlsym(library_, DSM_ENTRY_NAME));
        std::memset(&app, 0, sizeof app);
        std::memset(&source, 0, sizeof source);
        window_.window = this;
        window_.context = this;
        window_.post = [](void* self, const TW_MSG* m) { static_cast<Manager*>(self)->posted.push_back(*m); };
        // As a person would, the chooser waits for the listing before picking; the list it
        // opened with is kept apart.
        window_.choose = [](void* self, const TW_IDENTITY* list, TW_INT32 n, TW_INT32, TW_LISTPROC refresh,
                            void* listing) {
            auto* me = static_cast<Manager*>(self);
            me->firstOffered.clear();
            for (TW_INT32 i = 0; i < n; ++i)
                me->firstOffered.emplace_back(list[i].ProductName);
            if (me->duringChoice)
                me->duringChoice();
            TW_BOOL done = 0;
            for (bool first = true; refresh; first = false) {
                refresh(listing, &list, &n, &done);
                if (first)
                    me->firstDone = done;
                if (done)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            me->offered.clear();
            for (TW_INT32 i = 0; i < n; ++i)
                me->offered.emplace_back(list[i].ProductName);
            return me->chooseAnswer;
        };
        window_.alloc = GlobalAlloc;
        window_.lock = GlobalLock;
        window_.unlock = GlobalUnlock;
        window_.free = GlobalFree;
    }
    ~Manager() {
        if (open_)
            call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window_);
        if (library_)
            dlclose(library_);
    }

    TW_UINT16 call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
        return entry_ ? entry_(&app, dest, dg, dat, msg, data) : TWRC_FAILURE;
    }
    TW_UINT16 condition(TW_IDENTITY* dest = nullptr) {
        TW_STATUS status{};
        call(dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }

    void open() {
        ASSERT_NE(entry_, nullptr);
        ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window_), TWRC_SUCCESS);
        open_ = true;
    }
    // Opens the source of the given product name.
    TW_UINT16 openSource(const std::string& name) {
        std::memset(&source, 0, sizeof source);
        std::strncpy(source.ProductName, name.c_str(), sizeof source.ProductName - 1);
        return call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source);
    }
    TW_UINT16 setCap(TW_UINT16 cap, int value, TW_UINT16 type = TWTY_UINT16) {
        TW_CAPABILITY c{cap, TWON_ONEVALUE, GlobalAlloc(sizeof(TW_ONEVALUE))};
        TW_ONEVALUE one{type, static_cast<TW_UINT32>(value) & 0xFFFF};
        std::memcpy(GlobalLock(c.hContainer), &one, sizeof one);
        GlobalUnlock(c.hContainer);
        const TW_UINT16 rc = call(&source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
        GlobalFree(c.hContainer);
        return rc;
    }
    TW_UINT16 enable() {
        TW_USERINTERFACE ui{0, 1, &window_};
        return call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    }

    struct Page {
        TW_IMAGEINFO info{};
        std::vector<unsigned char> dib; // the whole packed DIB
        BITMAPINFOHEADER header() const {
            BITMAPINFOHEADER h;
            std::memcpy(&h, dib.data(), sizeof h);
            return h;
        }
    };
    // Transfers pages the way the scanner layer does, until none is pending or a
    // call fails; returns the last return code of the loop.
    TW_UINT16 transferAll(std::vector<Page>& pages) {
        for (;;) {
            Page page;
            TW_UINT16 rc = call(&source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &page.info);
            if (rc != TWRC_SUCCESS)
                return rc;
            HGLOBAL dib = nullptr;
            rc = call(&source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
            if (rc != TWRC_XFERDONE)
                return rc;
            const auto* bytes = static_cast<unsigned char*>(GlobalLock(dib));
            page.dib.assign(bytes, bytes + GlobalSize(dib));
            GlobalUnlock(dib);
            EXPECT_EQ(GlobalFree(dib), nullptr);
            pages.push_back(std::move(page));
            TW_PENDINGXFERS pending{};
            rc = call(&source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
            if (rc != TWRC_SUCCESS || pending.Count == 0)
                return rc;
        }
    }

    TW_IDENTITY app;
    TW_IDENTITY source;
    // (After the identities, which keep the alignment the manager's calls expect of them.)
    // Runs inside the chooser before it refreshes, as the chooser's modal loop dispatches other work.
    std::function<void()> duringChoice;
    TW_BOOL firstDone = 0; // the chooser's first refresh found the listing ended

private:
    void* library_ = nullptr;
    DSMENTRYPROC entry_ = nullptr;
    TW_WINDOW window_{};
    bool open_ = false;
};

// Bytes per DIB line: rows padded to 4 bytes.
inline std::size_t dibStride(int width, int bits) {
    return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
}

} // namespace dsmtest
