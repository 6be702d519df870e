#include "platform/dsm/DsmEntry.h"

#include <exception>

#include "platform/dsm/DataSourceManager.h"

// The one symbol the library exports.
extern "C" __attribute__((visibility("default"))) TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest,
                                                                      TW_UINT32 group, TW_UINT16 dat,
                                                                      TW_UINT16 msg, TW_MEMREF data) {
    // Nothing may unwind into the application through a C entry.
    try {
        return DataSourceManager::instance().call(origin, dest, group, dat, msg, data);
    } catch (const std::exception&) {
        return TWRC_FAILURE;
    }
}
