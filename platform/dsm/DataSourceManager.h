// The manager behind the entry: the applications that opened it (each with its
// window binding and its open sources), the list of sources (every SANE device,
// then the folder source) and the default source the operator chose last.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dsm/DsmEntry.h"
#include "platform/dsm/DsmSource.h"
#include "platform/dsm/SaneSource.h"

class DataSourceManager {
public:
    static DataSourceManager& instance();

    TW_UINT16 call(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                   TW_MEMREF data);

    // Name of the folder source in the chooser.
    static constexpr const char* kFolderSourceName = "图片文件夹";

private:
    struct Application {
        TW_WINDOW window{};
        TW_UINT16 condition = TWCC_SUCCESS;
        std::map<TW_UINT32, std::unique_ptr<DsmSource>> sources;
    };
    struct Listed {
        TW_IDENTITY identity{};
        std::string device; // SANE device name; empty for the folder source
    };

    // A listing of the SANE devices on a thread of its own.
    struct Listing {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        std::vector<SaneSource::Device> devices;
    };

    DataSourceManager() = default;
    ~DataSourceManager();

    // Asking SANE for its devices can take seconds, so the list is kept and asked
    // again only when the operator opens the chooser or a wanted source is missing.
    // The folder source never waits for it: it is opened, and is the default, without
    // a listing; the chooser shows at once and takes the devices as the listing ends.
    std::vector<Listed> listSources(bool refresh);
    std::vector<Listed> knownSources() const;
    void startListing();
    // Takes the devices of a finished listing; with wait, waits for one under way first.
    // True when the known devices changed.
    bool adoptListing(bool wait);
    // SANE is asked from one thread at a time: a call that reaches a device first waits for a
    // listing under way to end (its devices are left for the chooser to take).
    void awaitListing();
    // True when a SANE device of any application is scanning; no listing starts then.
    bool saneScanning() const;
    static bool isSane(const DsmSource& source);
    static TW_INT32 refreshChooser(void* self, const TW_IDENTITY** sources, TW_INT32* count, TW_BOOL* done);
    TW_UINT16 managerCall(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    TW_UINT16 sourceCall(Application& app, DsmSource& source, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                         TW_MEMREF data);
    TW_UINT16 openDsm(TW_IDENTITY* origin, TW_WINDOW* window);
    TW_UINT16 closeDsm(TW_UINT32 app);
    TW_UINT16 getDefault(Application& app, TW_IDENTITY* out);
    TW_UINT16 userSelect(Application& app, TW_IDENTITY* inout);
    TW_UINT16 openSource(Application& app, TW_IDENTITY* identity);
    TW_UINT16 capability(Application& app, DsmSource& source, TW_UINT16 msg, TW_CAPABILITY* cap);
    TW_UINT16 fail(Application& app, TW_UINT16 condition);

    // Recursive: the chooser runs a modal loop inside a call, and what that loop
    // dispatches may call the manager again on the same thread.
    std::recursive_mutex lock_;
    std::map<TW_UINT32, Application> apps_;
    TW_UINT32 nextAppId_ = 1;
    TW_UINT32 nextSourceId_ = 1;
    bool saneTried_ = false;
    bool saneReady_ = false;
    bool listed_ = false;
    std::vector<SaneSource::Device> devices_;
    std::shared_ptr<Listing> listing_; // under way or not yet taken; null otherwise
    std::thread listingThread_;
    std::vector<TW_IDENTITY> offered_; // the list the open chooser shows
};
