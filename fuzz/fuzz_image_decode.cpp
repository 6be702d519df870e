// Feeds arbitrary bytes to the in-memory image decoder (pages downloaded from the server, images
// held in memory). Run it with a memory limit (fuzz/run.sh does): a small file that declares a huge
// picture and is decoded all the same is a finding, not just a slow input.
#include "image/CGxImage.h"

#include <opencv2/core/utility.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cv::setNumThreads(0); // one core per fuzzing job
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* bytes = reinterpret_cast<const char*>(data);
    const int length = static_cast<int>(size);
    // As stored, rows built as the recognition reads them.
    CGxImage image(bytes, length, -1, true);
    if (image.getState() == CGxImage::kEmpty)
        return 0;
    // Grey, as the screens load pages, and out again as a DIB for the image view; not for pictures of
    // page size, which would only repeat the slow part of the first decode.
    if (static_cast<long long>(image.getWidth()) * image.getHeight() > 4'000'000)
        return 0;
    CGxImage grey(bytes, length, 0, false);
    // Grey with rows: a JPEG goes straight into the rows (the row decoder, which falls back to the
    // usual decoding on anything unusual).
    CGxImage greyRows(bytes, length, 0, true);
    delete[] image.copyToDIB();
    return 0;
}
