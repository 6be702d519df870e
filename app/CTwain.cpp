/*
 * Drives a scanner through a data source manager library loaded at run time. State climbs in
 * steps: library loaded, manager open, source open, source enabled; closing goes back down in
 * reverse, and the Is... queries of the header each include the step below. Acquire runs one whole
 * scan: it opens and sets up the source, enables it and loops until done_ is set. The manager's
 * messages enter a locked queue through PostFromManager, and the loop hands them back to the
 * source, whose answer starts the page transfers or ends the run. Pages reach the screen through
 * OnImageReceived, and every ending passes through done_.
 */
#include "app/CTwain.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "common/CParam.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/UiCommonDialogs.h"

namespace {

// Clears the whole field and copies at most its size less one, so a long text is cut and the field
// still ends in a zero.
void copyText(TW_STR32& field, const char* text) {
    std::memset(field, 0, sizeof(TW_STR32));
    std::strncpy(field, text, sizeof(TW_STR32) - 1);
}

// The length is bounded by the field, so a text that fills it without a closing zero is not read
// past its end.
std::string textOf(const TW_STR32& field) {
    return std::string(field, strnlen(field, sizeof(TW_STR32)));
}

} // namespace

// While this constructor runs, virtual calls resolve to this class. A screen that overrides
// InitIdentity must therefore call OpenSourceManager after construction for its override to take
// effect.
CTwain::CTwain(ui::UiWnd window) {
    if (window)
        OpenSourceManager(window);
}

CTwain::~CTwain() {
    CloseSourceManager();
}

std::filesystem::path CTwain::ManagerLibraryPath() {
    // A variable that is set but empty counts as not set.
    if (const char* own = std::getenv("TESSAL_DSM"); own && *own)
        return own;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link to the executable cannot be read, the library is looked for in the current
    // directory.
    return (ec ? std::filesystem::path(".") : exe.parent_path()) / DSM_LIBRARY_NAME;
}

void CTwain::InitIdentity() {
    std::memset(&app_, 0, sizeof app_);
    // The manager assigns the Id when it is opened, and later calls pass app_ with that Id, so the
    // identity must not be rebuilt while the manager is open.
    app_.Id = 0;
    app_.Version.MajorNum = 1;
    app_.Version.MinorNum = 0;
    app_.Version.Language = 39;
    app_.Version.Country = 86;
    copyText(app_.Version.Info, "1.0");
    app_.ProtocolMajor = 1;
    app_.ProtocolMinor = 8;
    app_.SupportedGroups = DG_CONTROL | DG_IMAGE;
    copyText(app_.Manufacturer, "Orlune");
    copyText(app_.ProductFamily, "Scan");
    copyText(app_.ProductName, "Brenvalisk");
}

// Returns 1 once the library is loaded, even if the manager itself refused to open; IsManagerOpen
// tells the two apart. With the library already loaded a call changes nothing, not even the
// window, so CloseSourceManager has to come first to bind another one.
int CTwain::OpenSourceManager(ui::UiWnd window) {
    if (IsDriverLoaded())
        return 1;
    std::memset(&app_, 0, sizeof app_);
    if (!window)
        return 0;
    window_ = window;
    // The manager keeps scanner backends loaded for the whole process, so the
    // library is never unmapped under them.
    const std::string path = ManagerLibraryPath().string();
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (module_) {
        entry_ = reinterpret_cast<DSMENTRYPROC>(dlsym(module_, DSM_ENTRY_NAME));
        if (!entry_) {
            // Library and entry point are kept together or not at all, so a library without the
            // entry counts as not loaded.
            dlclose(module_);
            module_ = nullptr;
        }
    }
    if (!IsDriverLoaded())
        return 0;
    // Identity and binding must be complete before MSG_OPENDSM, which passes both to the manager.
    InitIdentity();
    binding_.window = window_.Widget();
    binding_.context = this;
    binding_.post = &CTwain::PostFromManager;
    binding_.choose = &CTwain::ChooseForManager;
    // Both sides share these memory functions, so a block that the source allocates, such as a
    // page or a capability container, can be released here with GlobalFree.
    binding_.alloc = GlobalAlloc;
    binding_.lock = GlobalLock;
    binding_.unlock = GlobalUnlock;
    binding_.free = GlobalFree;
    managerOpen_ = CallDsm(&app_, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &binding_);
    return 1;
}

void CTwain::CloseSourceManager() {
    if (!IsDriverLoaded())
        return;
    // The manager is closed through entry_, so this must come before the library handle and the
    // entry are dropped.
    CloseManager();
    dlclose(module_);
    module_ = nullptr;
    entry_ = nullptr;
}

void CTwain::CloseManager() {
    if (!IsManagerOpen())
        return;
    // CloseSource does nothing once managerOpen_ is false, so the source is closed first and the
    // flag is cleared last.
    CloseSource();
    CallDsm(&app_, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &binding_);
    managerOpen_ = false;
}

TW_UINT16 CTwain::CallDsmRaw(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat,
                             TW_UINT16 msg, TW_MEMREF data) {
    if (!IsDriverLoaded())
        return TWRC_FAILURE;
    return entry_(origin, dest, group, dat, msg, data);
}

bool CTwain::CallDsm(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                     TW_MEMREF data) {
    if (!IsDriverLoaded()) {
        // Without the library the call reads as a failure, but status_ keeps what the last query
        // left there.
        returnCode_ = TWRC_FAILURE;
        return false;
    }
    returnCode_ = entry_(origin, dest, group, dat, msg, data);
    if (returnCode_ != TWRC_SUCCESS) {
        std::memset(&status_, 0, sizeof status_);
        // Calls the entry directly, so that the result of this query does not replace the return
        // code of the call that failed. The status was zeroed first, so a query that fills in
        // nothing leaves no older condition code behind.
        entry_(origin, dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status_);
    }
    return returnCode_ == TWRC_SUCCESS;
}

int CTwain::SelectDefaultSource() {
    sourceSelected_ = CallDsm(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &source_);
    return sourceSelected_ ? 1 : 0;
}

int CTwain::SelectSource() {
    // A chooser that is cancelled or fails leaves identity and selection as they were.
    const TW_IDENTITY before = source_;
    const bool selectedBefore = sourceSelected_;
    // The chooser starts from a blank identity, or from the manager's default when nothing has
    // been selected yet.
    std::memset(&source_, 0, sizeof source_);
    if (!sourceSelected_)
        SelectDefaultSource();
    if (CallDsm(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &source_)) {
        sourceSelected_ = true;
        return 1;
    }
    source_ = before;
    sourceSelected_ = selectedBefore;
    return 0;
}

namespace {

std::vector<std::string> SourceNames(const TW_IDENTITY* sources, TW_INT32 count) {
    std::vector<std::string> names;
    for (TW_INT32 i = 0; i < count; ++i) {
        std::string name = textOf(sources[i].ProductName);
        const std::string maker = textOf(sources[i].Manufacturer);
        const std::string family = textOf(sources[i].ProductFamily);
        // The bracket holds whichever of the two texts exist: S10 with maker M and family F gives
        // "S10  (M F)", with the maker alone "S10  (M)", and with neither just "S10".
        if (!maker.empty() || !family.empty())
            name += "  (" + maker + (maker.empty() || family.empty() ? "" : " ") + family + ")";
        names.push_back(std::move(name));
    }
    return names;
}

} // namespace

// The chooser shows at once; the scanners of a listing still under way come in as it ends.
TW_INT32 CTwain::ChooseForManager(void* context, const TW_IDENTITY* sources, TW_INT32 count, TW_INT32 current,
                                  TW_LISTPROC refresh, void* list) {
    ui::UiCommonDialogs::MoreItems more;
    if (refresh)
        more = [refresh, list](bool& complete) -> std::optional<std::vector<std::string>> {
            const TW_IDENTITY* latest = nullptr;
            TW_INT32 n = 0;
            // Starts as finished, so a refresh that leaves it untouched ends the listing.
            TW_BOOL done = 1;
            const bool changed = refresh(list, &latest, &n, &done) == 1;
            complete = done != 0;
            // No value means that the list shown still stands.
            if (!changed)
                return std::nullopt;
            return SourceNames(latest, n);
        };
    auto* self = static_cast<CTwain*>(context);
    const auto chosen = ui::UiCommonDialogs::ChooseFromList(
        "选择扫描仪", SourceNames(sources, count), current < 0 ? 0 : current,
        self ? self->window_.Widget() : nullptr, std::move(more));
    // -1 tells the manager that nothing was chosen.
    return chosen ? *chosen : -1;
}

int CTwain::OpenSource(const TW_IDENTITY* identity) {
    if (identity)
        source_ = *identity;
    if (IsManagerOpen()) {
        if (!sourceSelected_)
            SelectDefaultSource();
        sourceOpen_ = CallDsm(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_);
    }
    return IsSourceOpen() ? 1 : 0;
}

void CTwain::SetSourceIdentity(const TW_IDENTITY& identity) {
    source_ = identity;
}

int CTwain::CloseSource() {
    if (!IsSourceOpen())
        return 0;
    // An enabled source has to be disabled before it can be closed.
    DisableSource();
    const bool closed = CallDsm(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
    // Both flags are cleared even if the source refused, so the layer never goes on using it. The
    // selection and source_ stay, so the next OpenSource takes the same scanner again.
    sourceOpen_ = false;
    sourceEnabled_ = false;
    return closed ? 1 : 0;
}

// Needs a source that is open and not yet enabled; a second call without DisableSource between
// them returns 0.
int CTwain::EnableSource(bool showDialog) {
    if (!IsSourceOpen() || sourceEnabled_)
        return 0;
    TW_USERINTERFACE ui{};
    ui.ShowUI = showDialog ? 1 : 0;
    ui.ModalUI = modal_;
    ui.hParent = &binding_;
    if (!CallDsm(&app_, &source_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui)) {
        sourceEnabled_ = false;
        modal_ = 1;
        return 0;
    }
    sourceEnabled_ = true;
    // The source may change ModalUI while it is being enabled. Its answer is kept and sent again
    // on disabling; a refused enable puts the value back to 1.
    modal_ = ui.ModalUI;
    return 1;
}

int CTwain::DisableSource() {
    if (!sourceEnabled_)
        return 0;
    TW_USERINTERFACE ui{};
    ui.ShowUI = showUI_ ? 1 : 0;
    ui.ModalUI = modal_;
    ui.hParent = &binding_;
    // If the source refuses, it still counts as enabled, and its messages are still handled.
    if (!CallDsm(&app_, &source_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui))
        return 0;
    sourceEnabled_ = false;
    return 1;
}

int CTwain::ShouldTransfer(const TW_IMAGEINFO&) {
    return 0;
}
int CTwain::CanClose() {
    return 1;
}
int CTwain::BeforeAcquire() {
    return 1;
}

int CTwain::SetShowUI(bool show) {
    showUI_ = show;
    return 1;
}

bool CTwain::SetCapability(TW_CAPABILITY& cap) {
    if (!IsSourceOpen())
        return false;
    return CallDsm(&app_, &source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
}

bool CTwain::GetCapability(TW_CAPABILITY& cap) {
    if (!IsSourceOpen())
        return false;
    // Cleared so that no older handle can be taken for the source's answer; after success the
    // caller owns the container.
    cap.hContainer = nullptr;
    return CallDsm(&app_, &source_, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
}

// Reads single-value containers only. For any other container, or a block that is too small, it
// returns false and leaves value untouched; the container is freed either way.
bool CTwain::GetCapabilityValue(TW_UINT16 capability, TW_UINT32& value) {
    TW_CAPABILITY cap{capability, TWON_DONTCARE16, nullptr};
    if (!GetCapability(cap))
        return false;
    bool read = false;
    if (const auto* one = static_cast<const unsigned char*>(GlobalLock(cap.hContainer))) {
        TW_ONEVALUE item;
        if (cap.ConType == TWON_ONEVALUE && GlobalSize(cap.hContainer) >= sizeof item) {
            std::memcpy(&item, one, sizeof item);
            value = item.Item;
            read = true;
        }
        GlobalUnlock(cap.hContainer);
    }
    GlobalFree(cap.hContainer);
    return read;
}

bool CTwain::SetCapabilityValue(TW_UINT16 capability, int value, bool isSigned) {
    if (!IsSourceOpen())
        return false;
    TW_CAPABILITY cap{capability, TWON_ONEVALUE, GlobalAlloc(sizeof(TW_ONEVALUE))};
    auto* block = static_cast<unsigned char*>(GlobalLock(cap.hContainer));
    if (!block) {
        GlobalFree(cap.hContainer);
        return false;
    }
    TW_ONEVALUE item;
    item.ItemType = isSigned ? TWTY_INT16 : TWTY_UINT16;
    // Only the low 16 bits are sent: -1 becomes 65535, which a reader of TWTY_INT16 takes as -1
    // again.
    item.Item = static_cast<TW_UINT32>(value) & 0xFFFF;
    std::memcpy(block, &item, sizeof item);
    // Unlocked before the source gets the handle, and freed here whether or not the source took
    // the value.
    GlobalUnlock(cap.hContainer);
    const bool set = SetCapability(cap);
    GlobalFree(cap.hContainer);
    return set;
}

bool CTwain::SetResolution(int x, int y) {
    // The vertical resolution is not sent when the horizontal one is refused.
    return SetCapabilityValue(ICAP_XRESOLUTION, x, false) && SetCapabilityValue(ICAP_YRESOLUTION, y, false);
}

int CTwain::SetImageCount(int count) {
    if (SetCapabilityValue(CAP_XFERCOUNT, count, true)) {
        transferCount_ = count;
        return 1;
    }
    if (returnCode_ == TWRC_CHECKSTATUS) {
        // The source would not take the count as it stands: give it back its own.
        TW_UINT32 current = 0;
        if (GetCapabilityValue(CAP_XFERCOUNT, current) &&
            SetCapabilityValue(CAP_XFERCOUNT, static_cast<int>(current), false)) {
            transferCount_ = static_cast<int>(current);
            return 1;
        }
    }
    return 0;
}

void CTwain::ApplyScanSetup(const ScanSetup& setup) {
    auto report = [](bool ok, const char* text) {
        if (!ok)
            ui::UiCommonDialogs::MessageBox(text);
    };
    if (setup.setPixelType) {
        if (setup.pixelType == 0)
            report(SetPixelTypeBW(), "设置黑白扫描失败");
        else if (setup.pixelType == 1)
            report(SetPixelTypeGray(), "设置灰度扫描失败");
        else
            report(SetPixelTypeRGB(), "设置彩色扫描失败");
    }
    // The cast drops any fraction: 199.9 is sent as 199.
    if (setup.setResolution)
        report(SetResolution(static_cast<int>(setup.x), static_cast<int>(setup.y)), "设置分辨率失败");
    // Sent on every set-up, off as well as on, so an earlier run's choice does not linger. A
    // refusal shows no message.
    SetDuplex(setup.duplex);
    if (setup.setFilter) {
        switch (setup.filter) {
        case 3:
            report(SetFilterNone(), "设置不滤色失败");
            break;
        case 0:
            report(SetFilterRed(), "设置滤红失败");
            break;
        case 1:
            report(SetFilterGreen(), "设置滤绿失败");
            break;
        case 2:
            report(SetFilterBlue(), "设置滤蓝失败");
            break;
        default:
            break;
        }
    }
    SetShowUI(setup.showUI);
}

// Reads the settings at the moment of the call, so a later change needs a new call. Any non-zero
// switch counts as on.
CTwain::ScanSetup CTwain::ScanSetupFromSettings() {
    ScanSetup setup;
    setup.setPixelType = CParam::CHK_RGB != 0;
    setup.pixelType = CParam::scolortype;
    setup.setResolution = CParam::CHK_RESOLUTION != 0;
    setup.x = CParam::SIZEX;
    setup.y = CParam::SIZEY;
    setup.duplex = CParam::SCANTYPE != 0;
    setup.setFilter = CParam::CHK_FILTER != 0;
    setup.filter = CParam::sfiltercolor;
    setup.showUI = CParam::SHOWUI != 0;
    return setup;
}

int CTwain::Acquire(int tag, int count) {
    if (!IsSourceOpen() && !OpenSource())
        return 0;
    // Asked only once the source is open, because the capabilities set in it need an open source.
    if (!BeforeAcquire()) {
        CloseSource();
        return 0;
    }
    if (!SetImageCount(count))
        return 0;
    tag_ = tag;
    sourceFailure_.clear();
    {
        // Messages left from an earlier acquisition belong to no one now.
        std::lock_guard guard(queueLock_);
        // Must stay before EnableSource: from then on the source may post messages that belong to
        // this run.
        queue_.clear();
    }
    if (!EnableSource(showUI_)) {
        CloseSource();
        return 0;
    }
    // The run before left this true, and the loop would end at once without the reset.
    done_ = false;
    PumpMessages();
    // A source the screen kept open goes back to open but not enabled, so that the
    // next acquisition can enable it again.
    if (sourceEnabled_)
        DisableSource();
    // Shown after the loop and after disabling, so the message box does not hold up a source that
    // is still enabled. Acquire still returns 1; SourceFailureText tells a failed run from a good
    // one.
    if (!sourceFailure_.empty())
        ReportSourceFailure(sourceFailure_);
    return 1;
}

void CTwain::ReportSourceFailure(const std::string& text) {
    ui::UiCommonDialogs::MessageBox(text + "\n扫描已停止,这个文件仍在原处,处理后再继续扫描。");
}

void CTwain::KeepSourceFailure() {
    TW_STATUSUTF8 status{};
    // Uses the raw call so that the return code and condition code of the failure itself stay
    // readable afterwards.
    if (CallDsmRaw(&app_, &source_, DG_CONTROL, DAT_STATUSUTF8, MSG_GET, &status) != TWRC_SUCCESS ||
        status.UTF8string == nullptr)
        return;
    // Freed however the copy ends.
    std::unique_ptr<void, HGLOBAL (*)(HGLOBAL)> owned(status.UTF8string, GlobalFree);
    const auto* bytes = static_cast<const char*>(GlobalLock(status.UTF8string));
    if (bytes != nullptr && status.Size > 0) {
        // The stated size, the real size of the block and the first zero byte all limit the copy.
        // With a stated size of 40 in a block of 32, at most 32 bytes are read.
        const std::size_t size = std::min<std::size_t>(status.Size, GlobalSize(status.UTF8string));
        sourceFailure_.assign(bytes, strnlen(bytes, size));
    }
    GlobalUnlock(status.UTF8string);
}

void CTwain::PostFromManager(void* context, const TW_MSG* message) {
    auto* self = static_cast<CTwain*>(context);
    {
        // The message is copied under the lock, so the caller's pointer need only last for this
        // call, which may come from another thread. The lock is released before the UI thread is
        // woken.
        std::lock_guard guard(self->queueLock_);
        self->queue_.push_back(*message);
    }
    // Wakes the UI thread's loop; the message itself waits in the queue.
    ui::UiApp::PostToUi([] {});
}

bool CTwain::TakeMessage(TW_MSG& message) {
    std::lock_guard guard(queueLock_);
    if (queue_.empty())
        return false;
    message = queue_.front();
    queue_.pop_front();
    return true;
}

bool CTwain::HasMessage() {
    std::lock_guard guard(queueLock_);
    return !queue_.empty();
}

void CTwain::PumpMessages() {
    // The windows' own events are dispatched by the window layer as usual; the
    // source's messages come through our queue and go to the source first.
    while (!done_) {
        TW_MSG message;
        if (TakeMessage(message)) {
            ProcessSourceMessage(message);
            continue;
        }
        // Waits for either the end of the run or a new message. The empty task from
        // PostFromManager makes the loop look at this condition again.
        ui::UiApp::PumpUntil([this] { return done_ || HasMessage(); }, -1);
    }
}

int CTwain::ProcessSourceMessage(const TW_MSG& message) {
    // Messages still queued after the source was closed or disabled are taken out and dropped
    // here.
    if (!sourceEnabled_)
        return 0;
    TW_EVENT event{const_cast<TW_MSG*>(&message), MSG_NULL};
    // Raw, because the normal answers to an event are not TWRC_SUCCESS: CallDsm would ask for a
    // status each time and overwrite the last real result. If the source names no event, MSG_NULL
    // stays and HandleSourceEvent does nothing.
    if (CallDsmRaw(&app_, &source_, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_NOTDSEVENT)
        return 0;
    HandleSourceEvent(event.TWMessage);
    return 1;
}

void CTwain::HandleSourceEvent(TW_UINT16 event) {
    if (event == MSG_XFERREADY) {
        TransferImages();
    } else if (event == MSG_CLOSEDSREQ) {
        if (CanClose())
            CloseSource();
        // The loop ends even when CanClose keeps the source open; Acquire then disables it.
        done_ = true;
    }
}

bool CTwain::GetImageInfo(TW_IMAGEINFO& info) {
    if (!sourceEnabled_)
        return false;
    return CallDsm(&app_, &source_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
}

void CTwain::TransferImages() {
    bool goOn = true;
    while (goOn) {
        TW_IMAGEINFO info{};
        if (!GetImageInfo(info)) {
            // Never retried: the run ends the way a cancel does, and says why when the source can.
            KeepSourceFailure();
            CancelTransfer();
            return;
        }
        switch (ShouldTransfer(info)) {
        case 0:
            goOn = TransferNativeImage(info);
            break;
        case 1:
            goOn = EndTransfer();
            break;
        default:
            CancelTransfer();
            return;
        }
        // Also stops when the screen ended the run from within its page callback.
        goOn = goOn && !done_;
    }
}

bool CTwain::TransferNativeImage(const TW_IMAGEINFO& info) {
    HGLOBAL bitmap = nullptr;
    CallDsm(&app_, &source_, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap);
    // Tests the code and not the result of CallDsm, because a good transfer answers TWRC_XFERDONE,
    // for which CallDsm returns false.
    if (returnCode_ != TWRC_XFERDONE) {
        // A failed or cancelled transfer ends the run here and now: a source that
        // never asks to be closed must not leave the acquisition waiting.
        KeepSourceFailure();
        CancelTransfer();
        if (bitmap)
            GlobalFree(bitmap);
        return false;
    }
    const bool delivered = bitmap != nullptr;
    if (bitmap) {
        // Freed however the callback leaves.
        std::unique_ptr<void, HGLOBAL (*)(HGLOBAL)> owned(bitmap, GlobalFree);
        OnImageReceived(tag_, bitmap, info);
    }
    TW_PENDINGXFERS pending{};
    // Each transferred page must be acknowledged with MSG_ENDXFER before the next one; the answer
    // says whether more are pending.
    if (!CallDsm(&app_, &source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending)) {
        done_ = true;
        return false;
    }
    if (pending.Count != 0)
        return !done_;
    if (delivered) {
        // Some feeders report the next sheet late: give them a bounded while.
        for (int wait = 0; wait < 8; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!CallDsm(&app_, &source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending))
                break;
            if (pending.Count != 0)
                return !done_;
        }
        // At the normal end of a run the source is closed without asking CanClose.
        CloseSource();
    }
    done_ = true;
    return false;
}

// Passes over the current page without fetching it; false when none is left or the source refuses.
bool CTwain::EndTransfer() {
    TW_PENDINGXFERS pending{};
    return CallDsm(&app_, &source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) &&
           pending.Count != 0;
}

void CTwain::CancelTransfer() {
    TW_PENDINGXFERS pending{};
    // Drops all pending pages at once. The answer is not checked, because the run ends either way.
    CallDsm(&app_, &source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    if (CanClose())
        CloseSource();
    // Whether or not the source may be closed, the acquisition ends.
    done_ = true;
}
