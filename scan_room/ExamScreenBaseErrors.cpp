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
#include <map>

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
    std::map<std::string, int> setOfFolder;
    for (int r : rows) {
        const std::string folder = RowFolder(PageFolder::Error, m_errorList, r);
        if (folder.empty())
            break;
        setOfFolder[folder] = static_cast<int>(m_errorList.GetItemData(r));
        pages.push_back({folder, m_errorList.GetItemText(r, 2)});
    }
    // Where a page goes once accepted: its own set under its own name, or, for a page filed
    // before its room (or site) was known, the place's set under a name that is free there. Taken
    // when the page comes up, after the pages before it may have loaded the room.
    struct FiledAs {
        int set = 0;
        std::string name; // empty: the page cannot be filed, and is left as it is
    };
    std::map<std::string, FiledAs> filedAs;
    auto placeOf = [&](const StoredPageWalk::Page& page) -> const FiledAs& {
        const std::string path = page.folder + "/" + page.name;
        if (auto it = filedAs.find(path); it != filedAs.end())
            return it->second;
        FiledAs to{setOfFolder[page.folder], page.name};
        if (to.set == kUnplacedSet) {
            std::string name;
            const std::string backup =
                PlaceUnplacedPage(page.name, to.set, name) ? FolderOfSet(PageFolder::Backup, to.set) : "";
            to.name = backup.empty() ? std::string() : ImageFolderRules::FreeImageName(backup, name);
            if (!backup.empty() && to.name.empty())
                Message(fmt::format("图片{}在{}中没有可用的文件名", page.name, backup));
        }
        return filedAs.emplace(path, to).first->second;
    };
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
    steps.process = [this, &placeOf](const StoredPageWalk::Page& page, int side) {
        const FiledAs& to = placeOf(page);
        return to.name.empty() ? -1 : ProcessErrorImage(page.folder, page.name, to.name, side);
    };
    steps.accepted = [this, &placeOf](const StoredPageWalk::Page& page) {
        const FiledAs& to = placeOf(page);
        MoveIntoBackup(page.folder + "/" + page.name, to.set, to.name);
        return true;
    };
    steps.otherSideDue = [this] {
        const int page = CUtils::ToInt(m_frontPage.page);
        return m_twoSided != 0 && page % 2 == 1 && page != m_nPages;
    };
    steps.stopped = [this] { return m_stopRun; };
    StoredPageWalk::Run(pages, CParam::TYPE.get(), g_stopCorrection, steps);
}

int ExamScreenBase::ProcessErrorImage(const std::string& folder, const std::string& name,
                                      const std::string& filedName, int number) {
    const std::string path = folder + "/" + name;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return -1;
    m_image.ReleaseImage();
    if (m_image.LoadImageFile(path) < 1)
        return -1;
    m_image.DisplayImage(1);
    return ProcessPage(0, number, number, kModeByHand, filedName);
}
