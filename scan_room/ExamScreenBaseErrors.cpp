// Failed pages: error images with their side files, and the re-processing of error images.
#include "scan_room/ExamScreenBase.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/ImageFolderRules.h"
#include "common/StoredPageWalk.h"
#include "platform/ui/UiIds.h"
#include "review/StopCorrection.h"

#include <fmt/format.h>

#include <filesystem>

namespace fs = std::filesystem;

std::string ExamScreenBase::PageFolderOrTell(PageFolder kind, const std::string& imageName) {
    try {
        return FolderOfPage(kind, imageName);
    } catch (const std::exception& e) {
        Message(e.what());
        return {};
    }
}

bool ExamScreenBase::WriteErrorPair(const std::string& folder, const std::string& base, int ssxh, int scanxh,
                                    const std::string& message) {
    return ImageFolderRules::WriteWholeErrorPair(folder, base, CParam::TYPE.get(), ssxh, scanxh, message,
                                                 SaveShownImage());
}

ImageFolderRules::SaveImage ExamScreenBase::SaveShownImage() {
    return [this](const std::string& path) {
        if (m_image.SaveImageFile(path, 80) > 0)
            return true;
        Message("保存图片失败");
        return false;
    };
}

int ExamScreenBase::SaveErrorImage(const std::string& message, int runStartTime, int ssxh, int scanxh) {
    const std::string base = fmt::format("{}_{}_{}", ssxh, scanxh, runStartTime);
    if (!WriteErrorPair(PageFolderOrTell(PageFolder::Error, base + CParam::TYPE.get()), base, ssxh, scanxh,
                        message)) {
        // The page is nowhere on disk: no further page is taken.
        m_stopRun = true;
        Message(fmt::format("错误图片{}{}没有保存,已停止:\n{}", base, CParam::TYPE.get(), message));
    }
    RefreshErrorList();
    return 0;
}

int ExamScreenBase::HandleFailedPage(const std::string& message, const std::string& fileName) {
    const std::string scan = PageFolderOrTell(PageFolder::Scan, fileName);
    const std::string error = PageFolderOrTell(PageFolder::Error, fileName);
    if (scan.empty() || error.empty())
        return 0;
    // A page taken from "error" that fails again stays there as it was, image and side file.
    std::error_code ec;
    if (CUtils::IsSafePathComponent(fileName, nullptr) && !fs::exists(scan + "/" + fileName, ec) &&
        fs::is_regular_file(error + "/" + fileName, ec)) {
        RefreshErrorList();
        return 0;
    }
    const ImageFolderRules::FiledPage filed = ImageFolderRules::FileFailedPage(
        scan, error, fileName, CParam::TYPE.get(), message, SaveShownImage());
    if (!filed.text.empty())
        Message(filed.text);
    if (filed.outcome != ImageFolderRules::Filed::NameRefused)
        RefreshErrorList();
    return 0;
}

void ExamScreenBase::OnProcessSelectedErrors() {
    ProcessErrorImages(false);
}

void ExamScreenBase::OnProcessAllErrors() {
    ProcessErrorImages(true);
}

void ExamScreenBase::ProcessErrorImages(bool all) {
    if (!m_user.CanRunRoomFunctions() && !m_user.CanBatchRecognize()) {
        Message("您没有权限执行本功能");
        return;
    }
    m_singleSheet = 0;
    m_stopRun = false;
    UpdateData(true);
    m_twoSided = CParam::SCANTYPE.get();
    const int deferErrors = m_deferErrors;
    m_deferErrors = 0;
    if (all)
        g_stopCorrection = 0;
    std::vector<int> rows;
    if (all) {
        for (int r = 0; r < m_errorList.GetItemCount(); ++r)
            rows.push_back(r);
        if (rows.empty())
            Message("没有识别错误的试卷需要处理!");
        else if (Ask("确定要处理所有图片吗?") != ui::IDYES)
            rows.clear();
    } else {
        rows = m_errorList.GetSelectedRows();
        if (rows.empty())
            Message("请选择要处理的图片!");
    }
    // The names and their folders are taken first: processing a page refills the list, and the
    // first accepted page may load the room that the pages then go to.
    std::vector<StoredPageWalk::Page> pages;
    for (int r : rows) {
        const std::string name = m_errorList.GetItemText(r, 2);
        const std::string folder = PageFolderOrTell(PageFolder::Error, name);
        if (folder.empty())
            break;
        pages.push_back({folder, name});
    }
    StoredPageWalk::Steps steps;
    steps.end = [this, deferErrors] {
        RefreshErrorList();
        m_deferErrors = deferErrors;
        UpdateData(false);
    };
    steps.show = [this](const StoredPageWalk::Page& page) {
        for (int r = 0; r < m_errorList.GetItemCount(); ++r)
            if (m_errorList.GetItemText(r, 2) == page.name) {
                m_errorList.SelectRow(r);
                m_errorList.EnsureVisible(r);
            }
    };
    steps.process = [this](const StoredPageWalk::Page& page, int side) {
        return ProcessErrorImage(page.folder, page.name, side);
    };
    steps.accepted = [this](const StoredPageWalk::Page& page) {
        MoveToBackup(page.folder + "/" + page.name);
        return true;
    };
    steps.otherSideDue = [this] {
        const int page = CUtils::ToInt(m_frontPage.page);
        return m_twoSided != 0 && page % 2 == 1 && page != m_nPages;
    };
    steps.stopped = [this] { return m_stopRun; };
    StoredPageWalk::Run(pages, CParam::TYPE.get(), g_stopCorrection, steps);
}

int ExamScreenBase::ProcessErrorImage(const std::string& folder, const std::string& name, int number) {
    const std::string path = folder + "/" + name;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return -1;
    m_image.ReleaseImage();
    if (m_image.LoadImageFile(path) < 1)
        return -1;
    m_image.DisplayImage(1);
    return ProcessPage(0, number, number, kModeByHand, name);
}
