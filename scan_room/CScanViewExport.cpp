// Spreadsheet exports of the examinee list, and the page images kept in a room's overwrite and log
// folders copied back into its scan folder for another recognition.
#include "scan_room/CScanView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "platform/ui/UiCommonDialogs.h"
#include "review/COmrDialog.h"
#include "scan_room/RoomExportRules.h"

void CScanView::ExportList(ExportKind kind) {
    if (m_examineeList.GetItemCount() == 0) {
        Message("没有数据需要导出");
        return;
    }
    const auto path =
        ui::UiCommonDialogs::ChooseSaveFile("导出", {{"Excel files", "*.xls"}}, "xls", {}, Widget());
    if (!path)
        return;
    std::vector<RoomExportRules::ListedAnswers> listed;
    for (int row = 0, rows = m_examineeList.GetItemCount(); row < rows; ++row)
        listed.push_back({m_examineeList.GetItemText(row, kColExamineeNo),
                          m_examineeList.GetItemText(row, kColAnswers),
                          m_examineeList.GetItemText(row, kColAnswerCodes)});
    const auto rows = RoomExportRules::CollectExportRows(listed, kind == ExportKind::All);
    COmrDialog exporter(Widget());
    exporter.m_user = m_user;
    // The export names its own failure (no sheet written), so its text is shown as it comes.
    Message(kind == ExportKind::Statistics
                ? exporter.ExportChoiceAnalysis(rows.longestCodes, rows.examinees, *path)
                : exporter.ExportScanResults(rows.longestCodes, rows.examinees, *path));
}

void CScanView::OnExportAll() {
    ExportList(ExportKind::All);
}

void CScanView::OnExportScanned() {
    ExportList(ExportKind::Scanned);
}

void CScanView::OnExportStatistics() {
    ExportList(ExportKind::Statistics);
}

void CScanView::ExtractKeptImages(const std::string& folder, const std::string& done) {
    UpdateData(true);
    const int room = CUtils::ToInt(GetRoomNoText());
    if (room == 0) {
        Message("试室不存在,请先选择试室");
        return;
    }
    const int testh = m_user.km.testh;
    const std::string& kmh = m_user.km.kmh;
    std::string text;
    try {
        std::vector<std::string> failed;
        const int count = RoomExportRules::CopyImagesFlat(CParam::GetRoomDir(testh, kmh, room) + "/" + folder,
                                                          CParam::GetRoomScanDir(testh, kmh, room),
                                                          CParam::TYPE.get(), &failed);
        text = done + CUtils::IntToStr(count);
        // The count is of the images found; one that could not be copied must not pass unnoticed.
        if (!failed.empty()) {
            text += "\n以下图片复制失败:";
            for (const auto& path : failed)
                text += "\n" + path;
        }
    } catch (const PathError& e) {
        text = e.what();
    }
    Message(text);
    RefreshUnrecognisedList();
}

void CScanView::OnExtractOverImages() {
    ExtractKeptImages("over", "从覆盖日志提取图片成功!\n复制图片数:");
}

void CScanView::OnExtractLogImages() {
    ExtractKeptImages("log", "从错误日志提取图片成功!\n复制图片数:");
}
