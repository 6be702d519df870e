/*
 * Runs one acquisition at a time around the device steps of a derived class: enable starts it,
 * imageInfo fetches a page, transfer hands it over and endTransfer tells whether to go on. A
 * fetched page waits in page_ until it is transferred, skipped or dropped. Once finished_ is set,
 * no page can be read until disable and a new enable.
 */
#include "platform/dsm/DsmSource.h"

TW_UINT16 DsmSource::failure(TW_UINT16 condition) {
    condition_ = condition;
    failureText_.clear();
    return TWRC_FAILURE;
}

TW_UINT16 DsmSource::setCapability(TW_UINT16 cap, int value) {
    clearFailure();
    if (enabled_)
        return failure(TWCC_SEQERROR);
    if (cap == CAP_XFERCOUNT) {
        if (value == 0 || value < -1)
            return failure(TWCC_BADVALUE);
        xferCount_ = value;
        return TWRC_SUCCESS;
    }
    // The device step sets the condition and perhaps a text itself; failure() here would erase
    // that text.
    if (!setDeviceCapability(cap, value))
        return TWRC_FAILURE;
    return TWRC_SUCCESS;
}

TW_UINT16 DsmSource::getCapability(TW_UINT16 cap, int& value) {
    clearFailure();
    if (cap == CAP_XFERCOUNT) {
        value = xferCount_;
        return TWRC_SUCCESS;
    }
    return getDeviceCapability(cap, value) ? TWRC_SUCCESS : TWRC_FAILURE;
}

TW_UINT16 DsmSource::enable() {
    clearFailure();
    if (enabled_)
        return failure(TWCC_SEQERROR);
    delivered_ = 0;
    finished_ = false;
    page_.reset();
    if (!start())
        return TWRC_FAILURE;
    enabled_ = true;
    return TWRC_SUCCESS;
}

void DsmSource::disable() {
    if (!enabled_)
        return;
    // Must come before enabled_ is cleared, since reset stops the device only while it is enabled.
    reset();
    enabled_ = false;
}

TW_UINT16 DsmSource::imageInfo(TW_IMAGEINFO& info) {
    clearFailure();
    if (!enabled_ || finished_)
        return failure(TWCC_SEQERROR);
    if (!page_) {
        if (countReached())
            return failure(TWCC_SEQERROR);
        DsmPage page;
        if (!readPage(page))
            return TWRC_FAILURE;
        page_ = std::move(page);
    }
    page_->describe(info);
    return TWRC_SUCCESS;
}

TW_UINT16 DsmSource::transfer(const TW_WINDOW& app, HGLOBAL& dib) {
    dib = nullptr;
    TW_IMAGEINFO info;
    TW_UINT16 rc = imageInfo(info);
    if (rc != TWRC_SUCCESS)
        return rc;
    dib = page_->toPackedDib(app);
    // page_ is kept here, so transfer can be tried again without fetching the page anew.
    if (!dib)
        return failure(TWCC_LOWMEMORY);
    page_.reset();
    ++delivered_;
    return TWRC_XFERDONE;
}

TW_UINT16 DsmSource::endTransfer(TW_UINT16& pending) {
    clearFailure();
    pending = 0;
    if (!enabled_)
        return failure(TWCC_SEQERROR);
    if (page_) {
        // A page the application skipped still leaves the feeder.
        page_.reset();
        ++delivered_;
    }
    // The count is checked before hasMorePages, which may already feed a sheet that is not wanted.
    if (finished_ || countReached() || !hasMorePages()) {
        if (!finished_)
            stop();
        finished_ = true;
        return TWRC_SUCCESS;
    }
    // With a count of 3 and 1 delivered, 2 are pending; with -1 the number is unknown.
    pending = xferCount_ > 0 ? static_cast<TW_UINT16>(xferCount_ - delivered_) : 0xFFFF;
    return TWRC_SUCCESS;
}

void DsmSource::reset() {
    clearFailure();
    page_.reset();
    if (enabled_ && !finished_)
        stop();
    finished_ = true;
}
