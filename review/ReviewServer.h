// What the overwrite confirmation and the failed-page completion ask of the server: the name search
// that helps the operator find an examinee, and the stored pictures of an examinee whose page image
// is missing on this workstation.
#pragma once

#include "common/KS.h"

#include <string>
#include <vector>

class CUser;

// One line per examinee found: "考号 ", number, "  姓名 ", name, "  座位 ", seat, "\n".
std::string ExamineeListText(const std::vector<KS>& examinees);
// The message the name search shows for name: the refusal of an empty name, the server's failure,
// "找不到考生数据", or the list of examinees whose names contain it.
std::string SearchExamineesByName(const CUser& user, const std::string& name);

// Fetches the examinee's stored pictures and writes them as pages 1, 2, ... of the examinee under the
// picture root. Each failure is shown to the operator; an examinee key that cannot be a file name is
// refused before anything is asked or written. Returns the number of pictures written.
int DownloadStoredPictures(const CUser& user, const std::string& examineeKey);

// The same download, told how a page that cannot be written is reported and whether it ends the
// download (the pages written before it stay).
struct PictureDownload {
    std::string writeFailed = "从服务器保存图片失败:";
    bool stopAtFailedWrite = false;
};
struct DownloadedPictures {
    int written = 0;
    bool complete = false; // every picture was fetched and written
};
DownloadedPictures DownloadStoredPictures(const CUser& user, const std::string& examineeKey,
                                          const PictureDownload& how);
