// Feeds arbitrary bytes to the scrambled image reader as a file on the disk, then decodes what it
// restores the way the viewer does. Run it with a memory limit (fuzz/run.sh does), as the in-memory
// decoder. The first byte chooses the examinee number the file is checked against: the one the file
// itself names (so that the fuzzer reaches the image) or a fixed one.
#include "common/CParam.h"
#include "common/CUtils.h"
#include "fuzz/FuzzScratch.h"
#include "image/CGxImage.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cv::setNumThreads(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    ++data;
    --size;

    std::string name = "20123456789";
    if ((mode & 1) && size >= 5)
        name.assign(reinterpret_cast<const char*>(data) + 5, std::min<std::size_t>(data[4], size - 5));

    const std::string path = FuzzScratch::Write("page.jpg", data, size);
    std::string error;
    if (mode & 2) {
        // Through the plain copy in the private folder, as the viewer opens it.
        std::string plainPath;
        if (CUtils::ReadScrambledFile(error, path, name, plainPath) == 1)
            CGxImage::fromFile(plainPath.c_str(), 0);
        CUtils::RemoveScrambledCopy();
        return 0;
    }
    std::vector<unsigned char> plain;
    if (CUtils::ReadScrambledBytes(error, path, name, plain) == 1 && !plain.empty())
        CGxImage image(reinterpret_cast<const char*>(plain.data()), static_cast<int>(plain.size()), -1, true);
    return 0;
}
