#include "scan_site/CKcUploadThread.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "data/WSClient.h"
#include "scan_site/CKcUpload.h"
#include "scan_site/SiteBatchRules.h"

#include <fmt/format.h>

#include <exception>

namespace {

// A whole decimal number of at most 9 digits.
bool IsNumber(const std::string& text) {
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

CKcUploadThread::CKcUploadThread(Settings settings, Status status)
    : QueueUploadThread(std::move(status)), m_settings(std::move(settings)) {}

std::shared_ptr<CKcUploadThread> CKcUploadThread::Start(Settings settings, Status status) {
    return StartOn(kWorkerName, std::make_shared<CKcUploadThread>(std::move(settings), std::move(status)));
}

std::vector<std::string> CKcUploadThread::GetPendingUploads() const {
    try {
        return CUtils::ListFiles(CParam::GetUploadTaskDir(m_settings.testh, m_settings.kmh), ".ini");
    } catch (const std::exception&) {
        return {};
    }
}

int CKcUploadThread::CountFailedUploads() const {
    try {
        return static_cast<int>(
            CUtils::ListFiles(CParam::GetUploadFailedDir(m_settings.testh, m_settings.kmh), ".ini").size());
    } catch (const std::exception&) {
        return 0;
    }
}

int CKcUploadThread::UploadOne(const std::string& name) {
    return Send(name) == UploadQueue::Sent::Filed ? 1 : 0;
}

std::string CKcUploadThread::QueuedPath(const std::string& name) const {
    try {
        return CKcUpload::GetFolder(m_settings.testh, m_settings.kmh, CKcUpload::kWaiting) + "/" + name;
    } catch (const std::exception&) {
        return name;
    }
}

bool CKcUploadThread::FileSentQueued(const std::string& name) {
    CKcUpload task;
    if (task.Load(m_settings.testh, m_settings.kmh, name, CKcUpload::kWaiting) != 1) {
        UploadQueue::NoteMoveFailure("无法读取上传任务文件");
        return false;
    }
    return task.MarkSucceeded(m_settings.testh, m_settings.kmh) == 1;
}

UploadQueue::Sent CKcUploadThread::Send(const std::string& name) {
    const int testh = m_settings.testh;
    const std::string& kmh = m_settings.kmh;
    CKcUpload task;
    // Unreadable now (taken away meanwhile, no right to read it): it waits for the next pass.
    if (task.Load(testh, kmh, name, CKcUpload::kWaiting) != 1)
        return UploadQueue::Sent::No;
    // Task files are written whole under another name and renamed, so one without its batch or
    // examinee is damaged (empty, cut short, not a task): it would wait for ever.
    if (task.pc == 0 || task.ksh.empty()) {
        task.MarkFailed(testh, kmh,
                        task.pc == 0 ? "上传任务文件已损坏:没有批次" : "上传任务文件已损坏:没有考生号");
        return UploadQueue::Sent::No;
    }
    std::string error;
    bool sent = false;
    if (task.fnty == CKcUpload::kExamineeTask) {
        sent = UploadExamineeImages(error, task.ksh);
    } else {
        const std::string& ksh = task.ksh;
        const auto p1 = ksh.find('.');
        const auto p2 = p1 == std::string::npos ? p1 : ksh.find('.', p1 + 1);
        const auto p3 = p2 == std::string::npos ? p2 : ksh.find('.', p2 + 1);
        const std::string image = p2 == std::string::npos ? std::string() : ksh.substr(0, p2);
        const std::string site = p2 == std::string::npos
                                     ? std::string()
                                     : ksh.substr(p2 + 1, p3 == std::string::npos ? p3 : p3 - p2 - 1);
        const std::string token = p3 == std::string::npos ? std::string() : ksh.substr(p3 + 1);
        std::string reason;
        // The task names the file that is read and sent: it must be an image of a batch's error folder.
        if (!CUtils::IsSafePathComponent(image, &reason))
            error = fmt::format("任务的图片名不能用作文件名: {}", reason);
        else if (!IsNumber(site))
            error = fmt::format("任务的考场号不是数字: {}", site);
        else if (SiteBatchRules::BatchFromFileName(image) < 0)
            error = fmt::format("任务的图片名不带扫描批次: {}", image);
        else
            sent = UploadViaCentre(error, CUtils::ToInt(site),
                                   CUtils::IntToStr(SiteBatchRules::BatchFromFileName(image)), token, image);
    }
    if (sent)
        return task.MarkSucceeded(testh, kmh) == 1 ? UploadQueue::Sent::Filed : UploadQueue::Sent::NotFiled;
    // A failed task that cannot be moved stays waiting and is tried again in the next pass.
    task.MarkFailed(testh, kmh, error);
    return UploadQueue::Sent::No;
}

bool CKcUploadThread::UploadExamineeImages(std::string& error, const std::string& ksh) {
    bool found = false;
    std::vector<Sosfile> entries;
    try {
        for (int page = 1; page <= m_settings.pages; ++page) {
            const std::string path =
                CUtils::MakeImagePath(m_settings.picRoot, m_settings.imageType, m_settings.testh,
                                      m_settings.kmh, ksh, CUtils::IntToStr(page));
            std::vector<unsigned char> bytes;
            CUtils::ReadWholeFile(error, path, bytes);
            if (!bytes.empty())
                found = true;
            // A missing page among present ones goes as an entry without bytes.
            entries.emplace_back(std::string(), std::move(bytes));
        }
    } catch (const std::exception& e) {
        // An examinee number that cannot name a folder: nothing is read or sent.
        error = e.what();
        return false;
    }
    if (!found) {
        error = "图片不存在";
        return false;
    }
    error.clear();
    return WSClient::UploadExamineeImages(error, m_settings.testh, m_settings.kmh, ksh, entries) == 1;
}

bool CKcUploadThread::UploadViaCentre(std::string& error, int site, const std::string& batchText,
                                      const std::string& token, const std::string& imageName) {
    std::vector<unsigned char> bytes;
    try {
        const std::string folder =
            CParam::GetBatchErrorDir(m_settings.testh, m_settings.kmh, site, CUtils::ToInt(batchText));
        error.clear();
        CUtils::ReadWholeFile(error, folder + "/" + imageName, bytes);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty())
        return false;
    return WSClient::CentreUploadFile(error, m_settings.testh, m_settings.kmh, token,
                                      Sosfile(imageName, std::move(bytes))) == 1;
}
