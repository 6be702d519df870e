/*
 * Splits an upload into loading the file into memory, with a check of whether it can be sent, and
 * handing the loaded bytes to the web service.
 */
#include "app/FileUpload.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "data/WSClient.h"

#include <span>

std::string ReadForUpload(const std::string& path, std::vector<unsigned char>& bytes) {
    std::string error;
    CUtils::ReadWholeFile(error, path, bytes);
    if (!error.empty())
        return error;
    // Tested after the read, so an unreadable file reports its read error even in direct mode.
    if (CParam::usehttp != 1)
        return "直连数据库不支持上传文件";
    return {};
}

int UploadFile(std::string& error, const CUser& user, const std::string& kmh, const std::string& fileName,
               const std::vector<unsigned char>& bytes) {
    return WSClient::UploadImage(error, user.mbname, user.km.testh, kmh, fileName,
                                 std::span<const unsigned char>(bytes));
}
