// Sending a local file to the server's "/supload" as the settings screens do: the file is read
// whole first, and the database connection takes no files.
#pragma once

#include "common/CUser.h"

#include <string>
#include <vector>

// The file's bytes; empty when they can be sent, else the message to show (the read failure,
// or "直连数据库不支持上传文件" in direct mode).
std::string ReadForUpload(const std::string& path, std::vector<unsigned char>& bytes);
// Sends bytes as fileName for the user's scanner and exam under subject kmh; 1, or the server's
// text in error.
int UploadFile(std::string& error, const CUser& user, const std::string& kmh, const std::string& fileName,
               const std::vector<unsigned char>& bytes);
