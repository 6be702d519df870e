// A scanner reached through SANE. The capabilities map onto the device's options:
// pixel type onto the scan mode, resolution onto the resolution, duplex onto a
// duplex value of the scan source, the colour drop-out onto the device's drop-out
// option; a device without the option refuses the capability. With a document
// feeder the acquisition runs until the feeder is empty or the transfer count is
// reached; a flatbed gives one page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include "platform/dsm/DsmSource.h"

class SaneSource : public DsmSource {
public:
    struct Device {
        std::string name;
        std::string vendor;
        std::string model;
    };
    // The devices SANE finds (sane_init must have been called).
    static std::vector<Device> devices();

    // Opens the device; null with the condition code in `condition` when it fails.
    static std::unique_ptr<SaneSource> open(const TW_IDENTITY& identity, const std::string& device,
                                            TW_UINT16& condition);
    ~SaneSource() override;

protected:
    bool setDeviceCapability(TW_UINT16 cap, int value) override;
    bool getDeviceCapability(TW_UINT16 cap, int& value) override;
    bool readPage(DsmPage& page) override;
    bool hasMorePages() override;
    void stop() override;

private:
    SaneSource(const TW_IDENTITY& identity, SANE_Handle handle);

    int findOption(const char* name) const;
    std::vector<std::string> choices(int option) const;
    std::string stringValue(int option) const;
    bool setString(int option, const std::string& value);
    bool numberValue(int option, double& value) const;
    bool setNumber(int option, double value);
    bool choose(const char* option, bool (*fits)(const std::string&));

    bool setPixelType(int value);
    bool setResolution(TW_UINT16 cap, int value);
    bool setDuplex(bool on);
    bool setFilter(int value);
    bool feeding() const;
    bool readFrames(DsmPage& page);

    SANE_Handle handle_;
    bool started_ = false;
    SANE_Status pendingStatus_ = SANE_STATUS_GOOD;
};
