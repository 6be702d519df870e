/*
 * Gathers one examinee's upload in memory: first the numbered pages, then one block image per crop
 * definition. Collect works out where each file lies and the name it is sent under, and Add reads
 * the bytes and pairs them with that name. The first failure ends the gathering, so a partial set
 * is not handed over.
 */
#include "scan_room/DirectUploadFiles.h"

#include "common/CUtils.h"
#include "common/PathError.h"

namespace DirectUploadFiles {

namespace {

// Success means that the reader left readError empty; the number of bytes is not checked.
bool Add(std::string& error, const std::string& path, std::string name, std::vector<Sosfile>& files) {
    std::vector<unsigned char> bytes;
    std::string readError;
    CUtils::ReadWholeFile(readError, path, bytes);
    if (!readError.empty()) {
        error = readError;
        return false;
    }
    files.emplace_back(std::move(name), std::move(bytes));
    return true;
}

} // namespace

bool Collect(std::string& error, const std::string& root, const std::string& ext, int testh,
             const std::string& kmh, const std::string& storageNo, int pages,
             const std::vector<CClips>& clips, std::vector<Sosfile>& files) {
    std::vector<Sosfile> collected;
    try {
        // Reading creates no folder: the paths are built without the creating builders.
        for (int n = 1; n <= pages; ++n) {
            const std::string page = CUtils::IntToStr(n);
            const std::string path = CUtils::MakeImageFolder(root, testh, kmh, storageNo, 0, 1) + "/" +
                                     CUtils::MakeImageFileNameNoPage(testh, kmh, ext, storageNo, page);
            if (!Add(error, path, CUtils::MakeCardImagePathNoPage(ext, testh, kmh, storageNo, page),
                     collected))
                return false;
        }
        for (const CClips& clip : clips) {
            // The block's own type finds the stored file, while the upload name below is built
            // with ext. Exam and subject come from the clip, not from the parameters.
            const std::string own = clip.FileType(ext);
            const std::string path =
                CUtils::MakeImageFolder(root, clip.testh, clip.kmh, storageNo, 0, 0) + "/" +
                CUtils::MakeImageFileName(clip.testh, clip.kmh, own, storageNo, clip.dth, clip.kno);
            if (!Add(error, path,
                     CUtils::MakeCardImagePath(ext, clip.testh, clip.kmh, storageNo, clip.dth, clip.kno),
                     collected))
                return false;
        }
    } catch (const PathError& e) {
        error = e.what();
        return false;
    }
    // Reached only when every read succeeded. The caller's earlier entries are replaced, not added
    // to: 2 pages and 3 clips give exactly 5.
    files = std::move(collected);
    return true;
}

} // namespace DirectUploadFiles
