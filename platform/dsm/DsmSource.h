// A source of the manager: what every kind of source shares (the transfer count,
// the pages of one acquisition, the last condition code) around the few steps a
// device does its own way (setting a capability, fetching a page, telling whether
// another page is there).
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/dsm/DsmEntry.h"
#include "platform/dsm/DsmPage.h"

class DsmSource {
public:
    explicit DsmSource(const TW_IDENTITY& identity) : identity_(identity) {}
    virtual ~DsmSource() = default;
    DsmSource(const DsmSource&) = delete;
    DsmSource& operator=(const DsmSource&) = delete;

    const TW_IDENTITY& identity() const { return identity_; }
    TW_IDENTITY& identity() { return identity_; }
    TW_UINT16 condition() const { return condition_; }
    // What the last failure was about, for the operator; empty when the source said nothing more.
    const std::string& failureText() const { return failureText_; }
    bool enabled() const { return enabled_; }
    // The acquisition has no page left (the last one ended, or it was reset).
    bool finished() const { return finished_; }

    // Capability calls; the return code, with the condition code kept on failure.
    TW_UINT16 setCapability(TW_UINT16 cap, int value);
    TW_UINT16 getCapability(TW_UINT16 cap, int& value);

    TW_UINT16 enable();
    void disable();
    TW_UINT16 imageInfo(TW_IMAGEINFO& info);
    // Hands the current page over as a packed DIB; TWRC_XFERDONE on success.
    TW_UINT16 transfer(const TW_WINDOW& app, HGLOBAL& dib);
    // Ends the current page (transferred or skipped); returns the pending count.
    TW_UINT16 endTransfer(TW_UINT16& pending);
    // Drops every pending page.
    void reset();

protected:
    // Device steps. Each returns false with the condition code set on failure.
    virtual bool setDeviceCapability(TW_UINT16 cap, int value) = 0;
    virtual bool getDeviceCapability(TW_UINT16 cap, int& value) = 0;
    // Fetches the next page of the acquisition.
    virtual bool readPage(DsmPage& page) = 0;
    // Whether the acquisition has another page (a scanner may start feeding it).
    virtual bool hasMorePages() = 0;
    // Stops the device after the last page or a reset.
    virtual void stop() {}
    // Called when an acquisition starts.
    virtual bool start() { return true; }

    int delivered() const { return delivered_; }
    void fail(TW_UINT16 condition, std::string text = {}) {
        condition_ = condition;
        failureText_ = std::move(text);
    }

private:
    TW_UINT16 failure(TW_UINT16 condition);
    // A call starts with no failure.
    void clearFailure() {
        condition_ = TWCC_SUCCESS;
        failureText_.clear();
    }
    bool countReached() const { return xferCount_ > 0 && delivered_ >= xferCount_; }

    TW_IDENTITY identity_;
    TW_UINT16 condition_ = TWCC_SUCCESS;
    std::string failureText_;
    int xferCount_ = -1;
    int delivered_ = 0;
    bool enabled_ = false;
    bool finished_ = false;
    std::optional<DsmPage> page_;
};
