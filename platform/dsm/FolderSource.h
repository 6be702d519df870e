// A source that feeds the image files of a folder as pages, in name order, at
// their own size: for demonstrations, for tests, and for sheets scanned elsewhere.
// A page keeps the resolution its file records (PNG, JPEG and BMP headers), else
// the resolution the source was set to. The pixel type, when set, converts the
// pages; duplex is taken as it comes (the files are in sheet order already); it
// has no colour drop-out and refuses that capability.
//
// A file that cannot be read as an image ends the acquisition with a failure text naming it (the
// file stays in the folder). A file whose header declares more pixels than the image decoder takes
// is not decoded: it is delivered as a page that names it, and the acquisition goes on.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/dsm/DsmSource.h"

class FolderSource : public DsmSource {
public:
    // Null with the condition code in `condition` when the folder is not there.
    static std::unique_ptr<FolderSource> open(const TW_IDENTITY& identity,
                                              const std::filesystem::path& folder, TW_UINT16& condition);

    // Whether a file name is one the source delivers (by its extension).
    static bool isImageFile(const std::filesystem::path& file);
    // The dots per inch a PNG, JPEG or BMP file records; false when it records none.
    static bool recordedResolution(const std::filesystem::path& file, double& xdpi, double& ydpi);

protected:
    bool setDeviceCapability(TW_UINT16 cap, int value) override;
    bool getDeviceCapability(TW_UINT16 cap, int& value) override;
    bool readPage(DsmPage& page) override;
    bool hasMorePages() override;
    bool start() override;

private:
    FolderSource(const TW_IDENTITY& identity, std::filesystem::path folder)
        : DsmSource(identity), folder_(std::move(folder)) {}

    std::filesystem::path folder_;
    std::vector<std::filesystem::path> files_;
    std::size_t next_ = 0;
    int pixelType_ = -1; // -1: as the file has it
    int xdpi_ = 0;
    int ydpi_ = 0;
    int duplex_ = 0;
};
