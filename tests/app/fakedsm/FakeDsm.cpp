/*
 * Plays the TWAIN source manager for tests: DSM_Entry answers each request from a script that the
 * test fills in, and counts calls in the same script. Opening the manager stores the caller's
 * window record, whose callbacks then serve for posting messages and for memory. Enabling the
 * source posts the first message, and the caller goes on to fetch image information, transfer a
 * page and end the transfer, which reports how many pages are left. All state is at file level, so
 * there is one session at a time.
 */
#include "tests/app/fakedsm/FakeDsm.h"

#include <chrono>
#include <cstring>

#include "platform/dsm/DsmEntry.h"
#include "platform/win32/WinTypes.h"

namespace {

FakeDsmScript script;
// Filled by MSG_OPENDSM. Until then its callbacks are null, so the manager must be opened before
// the source is enabled or a count or image is requested.
TW_WINDOW window{};
bool enabled = false;
std::chrono::steady_clock::time_point firstPageEnded;
constexpr TW_UINT32 kSourceId = 9;

// The message is a local variable, so its address is good only until the callback returns.
void post(TW_UINT16 message) {
    const TW_MSG m{TW_MSG_MAGIC, kSourceId, message};
    window.post(window.context, &m);
}

// With pages = 3 and lateMs = 200, the answer after page one is 0 for 200 ms and then 2. After
// page two it is 1 without a wait.
TW_UINT16 pendingNow() {
    if (script.delivered >= script.pages)
        return 0;
    if (script.lateMs >= 0 && script.delivered == 1 &&
        std::chrono::steady_clock::now() - firstPageEnded < std::chrono::milliseconds(script.lateMs))
        return 0;
    return static_cast<TW_UINT16>(script.pages - script.delivered);
}

} // namespace

// Hands out the live script, not a copy. Enabling the source resets only delivered; the other
// counters run on until the caller clears them.
extern "C" __attribute__((visibility("default"))) FakeDsmScript* FakeDsm_Script() {
    return &script;
}

extern "C" __attribute__((visibility("default"))) TW_UINT16
DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY*, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    if (group == DG_CONTROL && dat == DAT_PARENT) {
        if (msg == MSG_OPENDSM) {
            window = *static_cast<TW_WINDOW*>(data);
            origin->Id = 1;
        }
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && dat == DAT_STATUS) {
        // An all-zero status carries the condition code for success.
        std::memset(data, 0, sizeof(TW_STATUS));
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && dat == DAT_IDENTITY) {
        auto* id = static_cast<TW_IDENTITY*>(data);
        if (msg == MSG_GETDEFAULT || msg == MSG_OPENDS) {
            std::memset(id, 0, sizeof *id);
            id->Id = kSourceId;
            std::strcpy(id->ProductName, "fake");
        }
        if (msg == MSG_CLOSEDS)
            ++script.closes;
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && dat == DAT_CAPABILITY) {
        auto* cap = static_cast<TW_CAPABILITY*>(data);
        // Other capabilities are accepted without looking at their container.
        if (cap->Cap != CAP_XFERCOUNT)
            return TWRC_SUCCESS;
        if (msg == MSG_GET) {
            cap->ConType = TWON_ONEVALUE;
            cap->hContainer = window.alloc(sizeof(TW_ONEVALUE));
            const TW_ONEVALUE one{TWTY_INT16, static_cast<TW_UINT32>(script.ownCount)};
            std::memcpy(window.lock(cap->hContainer), &one, sizeof one);
            window.unlock(cap->hContainer);
            return TWRC_SUCCESS;
        }
        // Each message other than MSG_GET is treated as setting the count.
        TW_ONEVALUE one;
        std::memcpy(&one, window.lock(cap->hContainer), sizeof one);
        window.unlock(cap->hContainer);
        // With ownCount 5, a sent count of 1 gets "check status" and countSet stays as it was; a
        // sent 5 is accepted.
        if (script.countCheckStatus && static_cast<int>(one.Item) != script.ownCount)
            return TWRC_CHECKSTATUS;
        script.countSet = static_cast<int16_t>(one.Item);
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && dat == DAT_USERINTERFACE) {
        // Each message other than MSG_ENABLEDS switches the source off, after which DAT_EVENT
        // claims no more events.
        enabled = msg == MSG_ENABLEDS;
        if (enabled) {
            script.delivered = 0;
            post(script.closeRequestAtEnable ? MSG_CLOSEDSREQ : MSG_XFERREADY);
        }
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && dat == DAT_EVENT) {
        auto* event = static_cast<TW_EVENT*>(data);
        const auto* m = static_cast<const TW_MSG*>(event->pEvent);
        if (!enabled || !m || m->Magic != TW_MSG_MAGIC)
            return TWRC_NOTDSEVENT;
        event->TWMessage = m->Message;
        return TWRC_DSEVENT;
    }
    if (group == DG_CONTROL && dat == DAT_PENDINGXFERS) {
        auto* pending = static_cast<TW_PENDINGXFERS*>(data);
        if (msg == MSG_RESET) {
            ++script.resets;
            pending->Count = 0;
            return TWRC_SUCCESS;
        }
        ++script.endTransferCalls;
        // Later calls do not restart the wait, so a caller can keep asking until the late pages
        // turn up.
        if (script.delivered == 1 && script.endTransferCalls == 1)
            firstPageEnded = std::chrono::steady_clock::now();
        pending->Count = pendingNow();
        return TWRC_SUCCESS;
    }
    if (group == DG_IMAGE && dat == DAT_IMAGEINFO) {
        ++script.imageInfoCalls;
        if (script.failImageInfo)
            return TWRC_FAILURE;
        auto* info = static_cast<TW_IMAGEINFO*>(data);
        std::memset(info, 0, sizeof *info);
        info->ImageWidth = 4;
        info->ImageLength = 1;
        info->BitsPerPixel = 8;
        return TWRC_SUCCESS;
    }
    if (group == DG_IMAGE && dat == DAT_IMAGENATIVEXFER) {
        // A 4 x 1 grey DIB.
        HGLOBAL block = window.alloc(sizeof(BITMAPINFOHEADER) + 1024 + 4);
        // The block has room for this header, 256 palette entries of 4 bytes and one row of 4
        // pixels.
        BITMAPINFOHEADER h;
        h.biSize = sizeof h;
        h.biWidth = 4;
        h.biHeight = 1;
        h.biPlanes = 1;
        h.biBitCount = 8;
        std::memcpy(window.lock(block), &h, sizeof h);
        window.unlock(block);
        *static_cast<HGLOBAL*>(data) = block;
        // Counted at the transfer itself, so the end-of-transfer call that follows already leaves
        // this page out of the pending number.
        ++script.delivered;
        return TWRC_XFERDONE;
    }
    return TWRC_FAILURE;
}
