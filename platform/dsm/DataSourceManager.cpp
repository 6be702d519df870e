/*
 * Routes TWAIN-style requests from applications to the manager or to one of their open sources,
 * offering SANE scanners together with a folder source. A request enters through call, which holds
 * lock_ and finds the application and source by the ids handed out when they were opened: the
 * manager must be opened first, then a source, before a source can be used. Failures leave a
 * condition on the application, which a later status request reads. Devices can also be listed on
 * a background thread while the chooser is open; its result sits in a shared Listing until
 * adoptListing moves it into devices_, and calls to SANE sources wait for that thread first.
 */
#include "platform/dsm/DataSourceManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include <sane/sane.h>

#include "platform/dsm/DsmSettings.h"
#include "platform/dsm/FolderSource.h"
#include "platform/dsm/SaneSource.h"

namespace {

// Copies UTF-8 text into a fixed field, cut at a character boundary.
void copyText(TW_STR32& field, const std::string& text) {
    // One byte is held back for the terminating zero.
    std::size_t n = std::min(text.size(), sizeof(TW_STR32) - 1);
    // text[n] is the first byte left out. If it is a continuation byte (10xxxxxx), the cut falls
    // inside a character, so n moves back to that character's lead byte and the whole character is
    // dropped. For a 34-byte field and a three-byte character at offsets 32 to 34, n goes from 33
    // to 32.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    // Clearing the whole field supplies the terminator and leaves no old bytes behind a shorter
    // text.
    std::memset(field, 0, sizeof(TW_STR32));
    std::memcpy(field, text.data(), n);
}

std::string textOf(const TW_STR32& field) {
    // The length is bounded by the field, so a name filling it without a terminating zero is not
    // read past its end.
    return std::string(field, strnlen(field, sizeof(TW_STR32)));
}

// A source is known by its product name, which must stay the same from run to
// run; a device name too long for the field keeps its head and a hash of the rest.
std::string productName(const std::string& device) {
    // Strictly less, because the terminating zero needs a place too; names that fit are kept as
    // they are.
    if (device.size() < sizeof(TW_STR32))
        return device;
    char hash[16];
    // The hash is taken over the whole device name, so two long names with the same head can still
    // differ. The mask keeps it to eight hex digits, which makes the suffix nine characters with
    // the tilde.
    std::snprintf(hash, sizeof hash, "~%08zx", std::hash<std::string>{}(device)&0xFFFFFFFFu);
    // Head and suffix together fill the field exactly: with 34 bytes, 24 characters of the name
    // and 9 of the suffix, plus the terminator. copyText therefore has nothing to cut from the
    // hash.
    return device.substr(0, sizeof(TW_STR32) - 1 - std::strlen(hash)) + hash;
}

// The Id stays 0 here; openSource assigns one to the copy it hands out.
TW_IDENTITY makeIdentity(const std::string& manufacturer, const std::string& family,
                         const std::string& name) {
    TW_IDENTITY id;
    std::memset(&id, 0, sizeof id);
    id.Version.MajorNum = 1;
    id.Version.MinorNum = 0;
    copyText(id.Version.Info, "1.0");
    id.ProtocolMajor = 1;
    id.ProtocolMinor = 8;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE;
    copyText(id.Manufacturer, manufacturer);
    copyText(id.ProductFamily, family);
    copyText(id.ProductName, name);
    return id;
}

} // namespace

DataSourceManager& DataSourceManager::instance() {
    static DataSourceManager manager;
    return manager;
}

// Records the reason and gives the return code in one step, so callers can write "return
// fail(...)". The condition stays with the application until a later failure replaces it or a
// status request clears it.
TW_UINT16 DataSourceManager::fail(Application& app, TW_UINT16 condition) {
    app.condition = condition;
    return TWRC_FAILURE;
}

// Destroying a std::thread that is still joinable ends the process, so a listing under way is
// waited for here.
DataSourceManager::~DataSourceManager() {
    if (listingThread_.joinable())
        listingThread_.join();
}

// Starts a background listing unless one is still held in listing_. The result is not used until
// adoptListing takes it.
void DataSourceManager::startListing() {
    // A scan under way on another screen keeps SANE busy: the chooser then offers the devices
    // known already, rather than list beside the scan or hold its pages up.
    if (!saneReady_ || listing_ || saneScanning())
        return;
    // A finished thread stays joinable, and assigning a new thread over a joinable one would end
    // the process.
    if (listingThread_.joinable())
        listingThread_.join(); // finished: its listing was taken
    auto listing = std::make_shared<Listing>();
    // From here until adoptListing resets it, a non-null listing_ means that a listing is running
    // or waiting to be taken.
    listing_ = listing;
    // The thread shares ownership of the Listing and does not touch the manager, so it needs no
    // lock_ and its record stays alive even after listing_ is reset.
    listingThread_ = std::thread([listing] {
        // The query runs before the mutex is taken, so a refresh that merely checks done is not
        // held up by it.
        std::vector<SaneSource::Device> devices = SaneSource::devices();
        std::lock_guard guard(listing->mutex);
        listing->devices = std::move(devices);
        // Set under the mutex after the devices are in place: whoever sees done under the same
        // mutex also sees the full list.
        listing->done = true;
        listing->finished.notify_all();
    });
}

// Waits for the listing to end but leaves its result in listing_ for adoptListing. Returns at once
// when there is none.
void DataSourceManager::awaitListing() {
    if (!listing_)
        return;
    std::unique_lock guard(listing_->mutex);
    // The predicate also covers a listing that finished before the wait began, whose notification
    // is already past.
    listing_->finished.wait(guard, [this] { return listing_->done; });
}

bool DataSourceManager::isSane(const DsmSource& source) {
    return dynamic_cast<const SaneSource*>(&source) != nullptr;
}

// Looks through the sources of every application, not just the caller's, since they share one
// SANE.
bool DataSourceManager::saneScanning() const {
    for (const auto& [id, app] : apps_)
        for (const auto& [sourceId, source] : app.sources)
            if (source->enabled() && isSane(*source))
                return true;
    return false;
}

// Moves a finished listing into devices_. True means that the devices differ from those known
// before; false can mean no listing, one still running, or one taken with the same devices.
bool DataSourceManager::adoptListing(bool wait) {
    if (!listing_)
        return false;
    std::unique_lock guard(listing_->mutex);
    if (wait)
        listing_->finished.wait(guard, [this] { return listing_->done; });
    if (!listing_->done)
        return false;
    const auto same = [](const SaneSource::Device& a, const SaneSource::Device& b) {
        return a.name == b.name && a.vendor == b.vendor && a.model == b.model;
    };
    // The first listing counts as a change even when it is empty. Otherwise length, order, name,
    // vendor and model must all match for the list to be the same.
    const bool changed = !listed_ || !std::equal(devices_.begin(), devices_.end(), listing_->devices.begin(),
                                                 listing_->devices.end(), same);
    devices_ = std::move(listing_->devices);
    listed_ = true;
    // The mutex lives inside the Listing, and the reset below may destroy it, so it has to be
    // released first.
    guard.unlock();
    listing_.reset();
    return changed;
}

// Blocks until the devices are known. With refresh false, SANE is asked here just once, if no
// listing has been taken yet; with refresh true it is asked again even after a background listing
// was adopted.
std::vector<DataSourceManager::Listed> DataSourceManager::listSources(bool refresh) {
    // A listing under way is waited for rather than run twice: SANE is asked from one thread
    // at a time.
    adoptListing(true);
    if (saneReady_ && (refresh || !listed_)) {
        devices_ = SaneSource::devices();
        listed_ = true;
    }
    return knownSources();
}

// Builds the list from devices_ without asking SANE.
std::vector<DataSourceManager::Listed> DataSourceManager::knownSources() const {
    std::vector<Listed> list;
    if (saneReady_)
        for (const SaneSource::Device& device : devices_)
            list.push_back(
                {makeIdentity(device.vendor, device.model, productName(device.name)), device.name});
    // The folder source comes last and is always present, so the list is not empty even without
    // SANE. Its empty device name is what openSource tells it apart by.
    list.push_back({makeIdentity("本机", "Folder", kFolderSourceName), {}});
    return list;
}

TW_UINT16 DataSourceManager::call(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat,
                                  TW_UINT16 msg, TW_MEMREF data) {
    // Held until the request is answered, so the private methods below rely on it rather than lock
    // for themselves.
    std::lock_guard guard(lock_);
    if (!origin)
        return TWRC_FAILURE;
    if (!dest)
        return managerCall(origin, group, dat, msg, data);
    // An unknown application has no record to keep a condition in, so it gets the bare failure
    // code.
    auto app = apps_.find(origin->Id);
    if (app == apps_.end())
        return TWRC_FAILURE;
    auto source = app->second.sources.find(dest->Id);
    if (source == app->second.sources.end()) {
        // The status of a source that is not open is the application's last condition.
        if (group == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET && data) {
            // The condition is read but not cleared here, unlike in the status requests of
            // managerCall and sourceCall.
            static_cast<TW_STATUS*>(data)->ConditionCode = app->second.condition;
            static_cast<TW_STATUS*>(data)->Reserved = 0;
            return TWRC_SUCCESS;
        }
        return fail(app->second, TWCC_BADDEST);
    }
    // Keeps SANE to one thread at a time: a listing begun by the chooser must end before this
    // source is used. The folder source goes ahead without waiting.
    if (isSane(*source->second))
        awaitListing();
    return sourceCall(app->second, *source->second, group, dat, msg, data);
}

TW_UINT16 DataSourceManager::managerCall(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                                         TW_MEMREF data) {
    // Handled before the lookup, because the application gets its id from this very call.
    if (group == DG_CONTROL && dat == DAT_PARENT && msg == MSG_OPENDSM)
        return openDsm(origin, static_cast<TW_WINDOW*>(data));
    auto found = apps_.find(origin->Id);
    if (found == apps_.end())
        return TWRC_FAILURE;
    Application& app = found->second;
    if (group != DG_CONTROL)
        return fail(app, TWCC_BADPROTOCOL);
    if (dat == DAT_PARENT && msg == MSG_CLOSEDSM)
        return closeDsm(origin->Id);
    if (dat == DAT_STATUS && msg == MSG_GET) {
        if (!data)
            return fail(app, TWCC_BADVALUE);
        auto* status = static_cast<TW_STATUS*>(data);
        status->ConditionCode = app.condition;
        status->Reserved = 0;
        // Reading the condition clears it, so a second status request reports success.
        app.condition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    if (dat == DAT_IDENTITY && data) {
        auto* identity = static_cast<TW_IDENTITY*>(data);
        switch (msg) {
        case MSG_GETDEFAULT:
            return getDefault(app, identity);
        case MSG_USERSELECT:
            return userSelect(app, identity);
        case MSG_OPENDS:
            return openSource(app, identity);
        case MSG_CLOSEDS: {
            const auto source = app.sources.find(identity->Id);
            if (source == app.sources.end())
                return fail(app, TWCC_NODS);
            if (isSane(*source->second))
                awaitListing(); // closing releases the device
            // The map owns the source, so erasing the entry destroys it.
            app.sources.erase(source);
            return TWRC_SUCCESS;
        }
        default:
            break;
        }
    }
    return fail(app, TWCC_BADPROTOCOL);
}

TW_UINT16 DataSourceManager::openDsm(TW_IDENTITY* origin, TW_WINDOW* window) {
    // The chooser callback is not required here; userSelect checks for it when it is needed.
    if (!window || !window->post || !window->alloc || !window->lock || !window->unlock || !window->free)
        return TWRC_FAILURE;
    if (!saneTried_) {
        // SANE stays up from the first opening to the end of the process: taking it
        // down unloads the backends, and some of them do not clean up after
        // themselves. Devices are released when their sources close. Without SANE
        // the folder source still works.
        SANE_Int version = 0;
        saneReady_ = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
        // Set whatever the outcome, so a failed start is not tried again in this process.
        saneTried_ = true;
    }
    Application app;
    app.window = *window;
    // Written into the caller's identity, by which later calls find the application.
    origin->Id = nextAppId_++;
    apps_.emplace(origin->Id, std::move(app));
    return TWRC_SUCCESS;
}

// Closing an id that is not open changes nothing and still succeeds.
TW_UINT16 DataSourceManager::closeDsm(TW_UINT32 id) {
    const auto app = apps_.find(id);
    if (app != apps_.end() && std::any_of(app->second.sources.begin(), app->second.sources.end(),
                                          [](const auto& entry) { return isSane(*entry.second); }))
        awaitListing();
    apps_.erase(id); // closes the application's sources
    return TWRC_SUCCESS;
}

TW_UINT16 DataSourceManager::getDefault(Application& app, TW_IDENTITY* out) {
    const std::string remembered = DsmSettings::load().defaultSource;
    // When the folder source is remembered there is no need to wait for a device listing.
    const std::vector<Listed> list = remembered == kFolderSourceName ? knownSources() : listSources(false);
    const Listed* chosen = nullptr;
    for (const Listed& entry : list)
        if (textOf(entry.identity.ProductName) == remembered)
            chosen = &entry;
    // Without a match the first entry is taken: a device if there is one, else the folder source.
    if (!chosen && !list.empty())
        chosen = &list.front();
    if (!chosen)
        return fail(app, TWCC_NODS);
    *out = chosen->identity;
    return TWRC_SUCCESS;
}

// Lets the user pick a source and remembers the pick. While the chooser is open, refreshChooser
// may replace offered_, so the picked index counts in the list as it stands when the chooser
// returns.
TW_UINT16 DataSourceManager::userSelect(Application& app, TW_IDENTITY* inout) {
    if (!app.window.choose)
        return fail(app, TWCC_OPERATIONERROR);
    // The chooser shows what is known now and takes the devices of a fresh listing as it ends.
    adoptListing(false);
    // Must follow the adoption above: a finished listing left in listing_ would keep a new one
    // from starting.
    startListing();
    offered_.clear();
    // Stays -1 when neither the name passed in nor the remembered default is in the list.
    TW_INT32 current = -1;
    std::string marked = textOf(inout->ProductName);
    if (marked.empty())
        marked = DsmSettings::load().defaultSource;
    for (const Listed& entry : knownSources()) {
        if (textOf(entry.identity.ProductName) == marked)
            current = static_cast<TW_INT32>(offered_.size());
        offered_.push_back(entry.identity);
    }
    // The chooser gets a copy, because a refresh rewrites offered_ and would leave a pointer into
    // it dangling.
    const std::vector<TW_IDENTITY> first = offered_;
    const TW_INT32 picked =
        app.window.choose(app.window.context, first.data(), static_cast<TW_INT32>(first.size()), current,
                          &DataSourceManager::refreshChooser, this);
    const std::vector<TW_IDENTITY> shown = std::move(offered_);
    offered_.clear();
    // Any index outside the shown list, such as a negative one, counts as cancelled and leaves
    // inout and the settings as they were.
    if (picked < 0 || picked >= static_cast<TW_INT32>(shown.size()))
        return TWRC_CANCEL;
    *inout = shown[static_cast<std::size_t>(picked)];
    // The choice becomes the default for every later opening, in this run and the next.
    DsmSettings settings = DsmSettings::load();
    settings.defaultSource = textOf(inout->ProductName);
    settings.save();
    return TWRC_SUCCESS;
}

// Called back by the chooser with the manager as self. Returns 1 when the list changed, in which
// case an index into the earlier list no longer applies.
TW_INT32 DataSourceManager::refreshChooser(void* self, const TW_IDENTITY** sources, TW_INT32* count,
                                           TW_BOOL* done) {
    auto& manager = *static_cast<DataSourceManager*>(self);
    std::lock_guard guard(manager.lock_);
    const bool changed = manager.adoptListing(false);
    if (changed) {
        manager.offered_.clear();
        for (const Listed& entry : manager.knownSources())
            manager.offered_.push_back(entry.identity);
    }
    // Points into offered_, so it holds until a refresh rebuilds the list or userSelect takes it
    // away.
    if (sources)
        *sources = manager.offered_.data();
    if (count)
        *count = static_cast<TW_INT32>(manager.offered_.size());
    // Also reports done when no listing was started, for example without SANE or during a scan, so
    // the chooser does not wait for one.
    if (done)
        *done = manager.listing_ ? 0 : 1;
    return changed ? 1 : 0;
}

// Opens a source by its product name alone; the Id passed in is ignored, and identity is
// overwritten only on success.
TW_UINT16 DataSourceManager::openSource(Application& app, TW_IDENTITY* identity) {
    const std::string wanted = textOf(identity->ProductName);
    // The folder source is there without asking SANE.
    std::vector<Listed> list = wanted == kFolderSourceName ? knownSources() : listSources(false);
    const auto named = [&](const Listed& entry) { return textOf(entry.identity.ProductName) == wanted; };
    if (std::none_of(list.begin(), list.end(), named))
        list = listSources(true); // plugged in since the list was made
    for (const Listed& entry : list) {
        if (textOf(entry.identity.ProductName) != wanted)
            continue;
        TW_IDENTITY opened = entry.identity;
        // A new Id for each opening keeps two openings of the same device apart in the map.
        opened.Id = nextSourceId_++;
        TW_UINT16 condition = TWCC_SUCCESS;
        std::unique_ptr<DsmSource> source;
        // A folder source reads its folder from the settings at this moment; a later change of the
        // setting is not passed on from here.
        if (entry.device.empty())
            source = FolderSource::open(opened, DsmSettings::load().folder, condition);
        else
            source = SaneSource::open(opened, entry.device, condition);
        if (!source)
            return fail(app, condition);
        *identity = opened;
        app.sources.emplace(opened.Id, std::move(source));
        return TWRC_SUCCESS;
    }
    return fail(app, TWCC_NODS);
}

TW_UINT16 DataSourceManager::capability(Application& app, DsmSource& source, TW_UINT16 msg,
                                        TW_CAPABILITY* cap) {
    const TW_WINDOW& w = app.window;
    if (msg == MSG_SET) {
        if (cap->ConType != TWON_ONEVALUE || !cap->hContainer)
            return fail(app, TWCC_BADVALUE);
        auto* one = static_cast<const TW_ONEVALUE*>(w.lock(cap->hContainer));
        if (!one)
            return fail(app, TWCC_BADVALUE);
        // The value is copied out and the block unlocked before decoding, so the returns below
        // leave nothing locked.
        TW_ONEVALUE value;
        std::memcpy(&value, one, sizeof value);
        w.unlock(cap->hContainer);
        int number = 0;
        // A 16-bit value sits in the low half of Item, and its type decides the sign: 0xFFFF is -1
        // as TWTY_INT16 but 65535 as TWTY_UINT16.
        if (value.ItemType == TWTY_INT16)
            number = static_cast<int16_t>(value.Item & 0xFFFF);
        else if (value.ItemType == TWTY_UINT16)
            number = static_cast<int>(value.Item & 0xFFFF);
        else if (value.ItemType == TWTY_INT32)
            number = static_cast<int32_t>(value.Item);
        else
            return fail(app, TWCC_BADVALUE);
        const TW_UINT16 rc = source.setCapability(cap->Cap, number);
        // Any code but success takes over the source's condition, and the code itself is passed on
        // unchanged.
        if (rc != TWRC_SUCCESS)
            app.condition = source.condition();
        return rc;
    }
    if (msg == MSG_GET) {
        int number = 0;
        if (source.getCapability(cap->Cap, number) != TWRC_SUCCESS)
            return fail(app, source.condition());
        // The block comes from the application's own allocator and is handed over in hContainer;
        // it is freed here only if it cannot be locked.
        HGLOBAL block = w.alloc(sizeof(TW_ONEVALUE));
        auto* one = block ? static_cast<TW_ONEVALUE*>(w.lock(block)) : nullptr;
        if (!one) {
            if (block)
                w.free(block);
            return fail(app, TWCC_LOWMEMORY);
        }
        TW_ONEVALUE value;
        value.ItemType = TWTY_INT16;
        // A negative number fills the upper half too: -1 is stored as 0xFFFFFFFF, whose low 16
        // bits still read as -1.
        value.Item = static_cast<TW_UINT32>(number);
        std::memcpy(one, &value, sizeof value);
        w.unlock(block);
        cap->ConType = TWON_ONEVALUE;
        cap->hContainer = block;
        return TWRC_SUCCESS;
    }
    return fail(app, TWCC_BADPROTOCOL);
}

// Answers a request to an open source. Conditions are copied from the source to the application,
// since the plain status request reads them there.
TW_UINT16 DataSourceManager::sourceCall(Application& app, DsmSource& source, TW_UINT32 group, TW_UINT16 dat,
                                        TW_UINT16 msg, TW_MEMREF data) {
    if (group == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET) {
        if (!data)
            return fail(app, TWCC_BADVALUE);
        static_cast<TW_STATUS*>(data)->ConditionCode = app.condition;
        static_cast<TW_STATUS*>(data)->Reserved = 0;
        app.condition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    if (!data)
        return fail(app, TWCC_BADVALUE);
    if (group == DG_CONTROL && dat == DAT_STATUSUTF8 && msg == MSG_GET) {
        auto* status = static_cast<TW_STATUSUTF8*>(data);
        // This status comes straight from the source, and reading it does not clear the
        // application's condition.
        status->Status = TW_STATUS{source.condition(), 0};
        status->Size = 0;
        status->UTF8string = nullptr;
        const std::string& text = source.failureText();
        if (text.empty())
            return TWRC_SUCCESS;
        const TW_WINDOW& w = app.window;
        HGLOBAL block = w.alloc(text.size() + 1);
        void* bytes = block ? w.lock(block) : nullptr;
        if (!bytes) {
            if (block)
                w.free(block);
            return fail(app, TWCC_LOWMEMORY);
        }
        std::memcpy(bytes, text.c_str(), text.size() + 1);
        w.unlock(block);
        // Size counts the terminating zero: a text of three bytes gives 4. An empty text was
        // answered above with size 0 and no block.
        status->Size = static_cast<TW_UINT32>(text.size() + 1);
        status->UTF8string = block;
        return TWRC_SUCCESS;
    }
    // Copies the condition for TWRC_FAILURE alone; other codes pass through and leave the
    // application's condition as it was.
    auto result = [&](TW_UINT16 rc) {
        if (rc == TWRC_FAILURE)
            app.condition = source.condition();
        return rc;
    };
    if (group == DG_CONTROL && dat == DAT_CAPABILITY)
        return capability(app, source, msg, static_cast<TW_CAPABILITY*>(data));
    if (group == DG_CONTROL && dat == DAT_USERINTERFACE && msg == MSG_ENABLEDS) {
        // Our sources have no dialog of their own: ShowUI is taken as off, and the
        // first page is announced at once.
        const TW_UINT16 rc = result(source.enable());
        if (rc == TWRC_SUCCESS) {
            // The source's Id travels in the message, so that MSG_PROCESSEVENT can tell whose it
            // is when the application hands it back.
            const TW_MSG ready{TW_MSG_MAGIC, source.identity().Id, MSG_XFERREADY};
            app.window.post(app.window.context, &ready);
        }
        return rc;
    }
    if (group == DG_CONTROL && dat == DAT_USERINTERFACE && msg == MSG_DISABLEDS) {
        if (!source.enabled())
            return fail(app, TWCC_SEQERROR);
        source.disable();
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT) {
        auto* event = static_cast<TW_EVENT*>(data);
        const auto* message = static_cast<const TW_MSG*>(event->pEvent);
        event->TWMessage = MSG_NULL;
        // Messages of other windows or sources are declined, and so is one that arrives after this
        // source was disabled. TWMessage has been set to MSG_NULL by then.
        if (!message || message->Magic != TW_MSG_MAGIC || message->SourceId != source.identity().Id ||
            !source.enabled())
            return TWRC_NOTDSEVENT;
        event->TWMessage = message->Message;
        return TWRC_DSEVENT;
    }
    if (group == DG_CONTROL && dat == DAT_PENDINGXFERS) {
        auto* pending = static_cast<TW_PENDINGXFERS*>(data);
        pending->Reserved = 0;
        // When the last page is done the source asks to be closed, as a source
        // whose own dialog is closed would, so an application never waits for it.
        const bool running = source.enabled() && !source.finished();
        TW_UINT16 rc = TWRC_FAILURE;
        if (msg == MSG_ENDXFER) {
            rc = result(source.endTransfer(pending->Count));
        } else if (msg == MSG_RESET) {
            source.reset();
            pending->Count = 0;
            rc = TWRC_SUCCESS;
        } else {
            return fail(app, TWCC_BADPROTOCOL);
        }
        // Compared with the state before the call, so the close request goes out once, on the call
        // that finishes the source, and not again on later ones.
        if (running && source.finished()) {
            const TW_MSG close{TW_MSG_MAGIC, source.identity().Id, MSG_CLOSEDSREQ};
            app.window.post(app.window.context, &close);
        }
        return rc;
    }
    if (group == DG_IMAGE && dat == DAT_IMAGEINFO && msg == MSG_GET)
        return result(source.imageInfo(*static_cast<TW_IMAGEINFO*>(data)));
    if (group == DG_IMAGE && dat == DAT_IMAGENATIVEXFER && msg == MSG_GET)
        return result(source.transfer(app.window, *static_cast<HGLOBAL*>(data)));
    return fail(app, TWCC_BADPROTOCOL);
}
