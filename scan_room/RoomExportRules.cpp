/*
 * Turns listed rows into KS records for an export and copies images from a folder tree into one
 * folder. Both report extra results beside the main one: the longest code text, and the paths that
 * failed.
 */
#include "scan_room/RoomExportRules.h"

#include "common/CUtils.h"
#include "common/ffsco.h"
#include "platform/files/CopyFile.h"

#include <cctype>

namespace RoomExportRules {

ExportRows CollectExportRows(const std::vector<ListedAnswers>& rows, bool keepUnscanned) {
    ExportRows out;
    for (const auto& row : rows) {
        std::string codes = row.codes;
        // The cast matters: isspace is undefined for negative char values.
        while (!codes.empty() && std::isspace(static_cast<unsigned char>(codes.back())))
            codes.pop_back();
        if (codes.empty() && !keepUnscanned)
            continue;
        KS ks;
        ks.ksh = row.shownNumber;
        ks.kgstr = row.answers;
        ks.kgstr1248 = codes;
        // Strictly longer, so the first of equal length stays.
        if (codes.size() > out.longestCodes.size())
            out.longestCodes = codes;
        out.examinees.push_back(std::move(ks));
    }
    return out;
}

int CopyImagesFlat(const std::string& source, const std::string& target, const std::string& ext,
                   std::vector<std::string>* failed) {
    helper_coffs::ffsco finder;
    finder.recursive = 1;
    finder.Find(source, "*" + ext);
    int count = 0;
    for (const std::string& path : finder.GetFiles()) {
        ++count;
        // The copy is tried before failed is tested, so a null list loses only the report.
        if (!copyFile(path, target + "/" + CUtils::GetFileNameOfPath(path)) && failed)
            failed->push_back(path);
    }
    return count;
}

} // namespace RoomExportRules
