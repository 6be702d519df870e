// The manager behind the entry: the applications that opened it (each with its
// window binding and its open sources), the list of sources (every SANE device,
// then the folder source) and the default source the operator chose last.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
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

    DataSourceManager() = default;

    // Asking SANE for its devices can take seconds, so the list is kept and asked
    // again only when the operator opens the chooser or a wanted source is missing.
    std::vector<Listed> listSources(bool refresh);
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
};
