/*
 * Asks the server for examinees by name and for an examinee's stored pictures, which it writes
 * under the picture root. The search returns one text whether it succeeds or fails, so a caller
 * can simply show it. The download shows its own failures as they happen and returns a count plus
 * a flag telling whether it went through.
 */
#include "review/ReviewServer.h"

#include "common/CParam.h"
#include "common/CUser.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "common/Sosfile.h"
#include "data/WSClient.h"
#include "review/ReviewPrompts.h"

std::string ExamineeListText(const std::vector<KS>& examinees) {
    std::string text;
    for (const KS& ks : examinees)
        text += "考号 " + ks.ksh + "  姓名 " + ks.xm + "  座位 " + std::to_string(ks.zwh) + "\n";
    return text;
}

std::string SearchExamineesByName(const CUser& user, const std::string& name) {
    if (name.empty())
        return "请输入要查找的姓名";
    std::string error;
    std::vector<KS> examinees;
    // The name travels as a bound value of the statement, never inside its text.
    if (WSClient::GetRoomExamineesBy(error, user.km.testh, user.km.kmh, name, examinees) != 1)
        return error;
    // The call succeeded here, so an empty list means no match and gets its own text.
    if (examinees.empty())
        return "找不到考生数据";
    return ExamineeListText(examinees);
}

int DownloadStoredPictures(const CUser& user, const std::string& examineeKey) {
    return DownloadStoredPictures(user, examineeKey, PictureDownload{}).written;
}

DownloadedPictures DownloadStoredPictures(const CUser& user, const std::string& examineeKey,
                                          const PictureDownload& how) {
    DownloadedPictures result;
    std::string reason;
    // The key becomes part of a file path, so it is checked before the server is asked.
    if (!CUtils::IsSafePathComponent(examineeKey, &reason)) {
        ShowMessage("考生号不能用作文件名:" + examineeKey + " " + reason);
        return result;
    }
    std::string error;
    std::vector<Sosfile> files;
    if (WSClient::CentreDownloadPictures(error, user.km.testh, user.km.kmh, examineeKey, files) != 1) {
        ShowMessage("下载失败，信息:" + error);
        return result;
    }
    // Set only once the fetch has succeeded; the early returns leave it false, and a failed write
    // below clears it again.
    result.complete = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        Sosfile file = std::move(files[i]); // released at the end of each turn
        // An empty picture is skipped but keeps its number: if the second of three is empty, pages
        // 1 and 3 are written.
        if (file.content.empty())
            continue;
        std::string message;
        // A PathError takes the same route as a failed save, so one bad page is reported and does
        // not abandon the loop by itself.
        try {
            std::string path = CUtils::MakeImagePath(CParam::PICDIR, CParam::TYPE, user.km.testh, user.km.kmh,
                                                     examineeKey, std::to_string(i + 1));
            if (CUtils::SaveBufferToFile(message, path, file.content.data(), file.content.size()) == 1) {
                ++result.written;
                continue;
            }
        } catch (const PathError& e) {
            message = e.what();
        }
        result.complete = false;
        ShowMessage(how.writeFailed + message);
        // Without this option the remaining pages are still tried, each failure giving its own
        // message.
        if (how.stopAtFailedWrite)
            break;
    }
    return result;
}
