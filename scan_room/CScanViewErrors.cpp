// Failed pages: error images with their side files, the checks of typed values for the review
// dialogs, and the re-processing of error images.
#include "scan_room/CScanView.h"

#include "common/CIniFile.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "platform/ui/UiIds.h"
#include "review/StopCorrection.h"
#include "scan_room/RoomScanRules.h"

#include <fmt/format.h>

#include <filesystem>

namespace fs = std::filesystem;

std::string CScanView::RoomFolder(std::string (*builder)(int, const std::string&, int)) {
    try {
        return builder(m_user.km.testh, m_user.km.kmh, CUtils::ToInt(GetRoomNoText()));
    } catch (const std::exception& e) {
        Message(e.what());
        return {};
    }
}

bool CScanView::WriteErrorPair(const std::string& folder, const std::string& base, int ssxh, int scanxh,
                               const std::string& message) {
    if (folder.empty())
        return false;
    const bool image = m_image.SaveImageFile(folder + "/" + base + CParam::TYPE.get(), 80) > 0;
    if (!image)
        Message("保存图片失败");
    CIniFile ini;
    ini.SetFolder(folder);
    ini.SetFileName(base + ".ini");
    if (ini.OpenWrite() == 0)
        return false;
    ini.WriteSection("MSG");
    ini.WriteInt("ssxh", ssxh);
    ini.WriteInt("scanxh", scanxh);
    ini.WriteString("msg", RoomScanRules::OneLine(message));
    return ini.Close() != 0 && image;
}

int CScanView::SaveErrorImage(const std::string& message, int runStartTime, int ssxh, int scanxh) {
    WriteErrorPair(RoomFolder(&CParam::GetRoomErrorDir), fmt::format("{}_{}_{}", ssxh, scanxh, runStartTime),
                   ssxh, scanxh, message);
    RefreshErrorList();
    return 0;
}

int CScanView::HandleFailedPage(const std::string& message, const std::string& fileName) {
    const std::string scan = RoomFolder(&CParam::GetRoomScanDir);
    const std::string error = RoomFolder(&CParam::GetRoomErrorDir);
    if (scan.empty() || error.empty())
        return 0;
    std::string reason;
    if (!CUtils::IsSafePathComponent(fileName, &reason)) {
        Message(fmt::format("文件名不合法:{}\n{}", fileName, reason));
        return 0;
    }
    // The page keeps the name it had in "scan": one carrying no numbers keeps its own, so that two
    // such pages never share an error image.
    int ssxh = 0, scanxh = 0, start = 0;
    std::string base;
    if (RoomScanRules::ParseImageNumbers(fileName, ssxh, scanxh, start))
        base = fmt::format("{}_{}_{}", ssxh, scanxh, start);
    else
        base = fs::path(fileName).stem().string();
    const std::string scanPath = scan + "/" + fileName;
    // The page leaves "scan" only once its error copy is on disk.
    if (!WriteErrorPair(error, base, ssxh, scanxh, message)) {
        std::error_code ec;
        fs::remove(error + "/" + base + CParam::TYPE.get(), ec);
        fs::remove(error + "/" + base + ".ini", ec);
        Message(fmt::format("错误图片保存失败,图片仍在扫描文件夹中:\n{}\n{}", scanPath,
                            RoomScanRules::OneLine(message)));
        RefreshErrorList();
        return 0;
    }
    std::error_code ec;
    if (!fs::remove(scanPath, ec) && ec)
        Message(fmt::format("删除文件失败:\n{}\n{}", scanPath, ec.message()));
    RefreshErrorList();
    return 0;
}

std::string CScanView::ValidateExaminee(const std::string& examineeNo, const std::string& seat) const {
    if (examineeNo.empty() && seat.empty())
        return "考生号跟座位号必须有一个不为空!";
    std::string wanted = seat;
    if (!wanted.empty() && wanted[0] == '0')
        wanted = wanted.substr(wanted.size() - 1);
    if (CParam::UseBigRoom.get() != 0 || CParam::IsDemo.get() != 0)
        return {};
    if (!examineeNo.empty()) {
        const int row = RowWithText(kColExamineeNo, examineeNo);
        if (row < 0)
            return "考生号不存在!";
        const std::string listed = m_examineeList.GetItemText(row, kColSeat);
        if (!wanted.empty() && wanted != listed)
            return "座位号输入错误,该考生的座位号应该是" + listed;
        return {};
    }
    return RowWithText(kColSeat, wanted) >= 0 ? std::string() : std::string("座位号不存在!");
}

std::string CScanView::ValidatePageNo(const std::string& pageText) const {
    const int page = CUtils::ToInt(pageText);
    if (page < 1 || page > m_nPages)
        return fmt::format("页码非法,必须在0到{}间", m_nPages);
    return {};
}

std::string CScanView::ValidateRoomNo(const std::string& roomText) const {
    if (roomText.empty() || roomText == m_roomText)
        return {};
    return "试室号必须为" + m_roomText;
}

void CScanView::OnProcessSelectedErrors() {
    ProcessErrorImages(false);
}

void CScanView::OnProcessAllErrors() {
    ProcessErrorImages(true);
}

void CScanView::ProcessErrorImages(bool all) {
    if (!m_user.CanRunRoomFunctions() && !m_user.CanBatchRecognize()) {
        Message("您没有权限执行本功能");
        return;
    }
    m_singleSheet = 0;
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
    const std::string folder = rows.empty() ? std::string() : RoomFolder(&CParam::GetRoomErrorDir);
    // The names are taken first: processing a page refills the list.
    std::vector<std::string> names;
    for (int r : rows)
        names.push_back(m_errorList.GetItemText(r, 2));
    for (std::size_t i = 0; i < names.size() && !folder.empty(); ++i) {
        const std::string& name = names[i];
        for (int r = 0; r < m_errorList.GetItemCount(); ++r)
            if (m_errorList.GetItemText(r, 2) == name) {
                m_errorList.SelectRow(r);
                m_errorList.EnsureVisible(r);
            }
        if (ProcessErrorImage(folder, name, 1) == 0 && m_twoSided != 0) {
            const int page = CUtils::ToInt(m_frontPage.page);
            int x = 0, y = 0, z = 0;
            if (page % 2 == 1 && page != m_nPages && RoomScanRules::ParseImageNumbers(name, x, y, z)) {
                const int step = y % 2 == 1 ? 1 : -1;
                ProcessErrorImage(folder,
                                  fmt::format("{}_{}_{}{}", x + step, y + step, z, CParam::TYPE.get()), 2);
            }
        }
        if (g_stopCorrection != 0) {
            g_stopCorrection = 0;
            break;
        }
    }
    RefreshErrorList();
    m_deferErrors = deferErrors;
    UpdateData(false);
}

int CScanView::ProcessErrorImage(const std::string& folder, const std::string& name, int number) {
    const std::string path = folder + "/" + name;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return -1;
    m_image.ReleaseImage();
    if (m_image.LoadImageFile(path) < 1)
        return -1;
    m_image.DisplayImage(1);
    const int result = ProcessPage(0, number, number, kModeByHand, name);
    if (result == 0)
        MoveToBackup(path);
    return result;
}
