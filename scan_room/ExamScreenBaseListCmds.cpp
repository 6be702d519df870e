// The examinee list's commands that the screens share: absent marks, initialising rows, blank pages
// for the missing pages, looking through the examinees' pages and the result viewer; room checking
// with the rooms the server hands out; the direct upload of an examinee's images, the spreadsheet
// exports and the page images kept in the overwrite and log folders copied back for recognition.
#include "scan_room/ExamScreenBase.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "data/LCClient.h"
#include "data/WSClient.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiIds.h"
#include "review/COmrDialog.h"
#include "review/CViewOMRDlg.h"
#include "scan_room/BigRoomRules.h"
#include "scan_room/DirectUploadFiles.h"
#include "scan_room/ListCommandRules.h"
#include "scan_room/RoomExportRules.h"
#include "scan_room/RoomSaveRules.h"
#include "scan_room/RowColours.h"
#include "scan_room/ScanSetupRules.h"

#include <fmt/format.h>

#include <QTreeWidget>

// Reads the state back from the list, so a caller must have written the new state first. Rows
// being scanned or finished take their usual colour from ColourRow; a row in any other state gets
// the plain reset background.
void ExamScreenBase::ColourResetRow(int row) {
    const std::string state = m_examineeList.GetItemText(row, kColState);
    if (state == "正在扫描" || state == "已完成")
        ColourRow(row);
    else
        m_examineeList.SetRowColor(row, RowColours::kText, RowColours::kResetBack);
}

void ExamScreenBase::OnSetAbsent() {
    const int row = SelectedExamineeRow();
    if (row < 0)
        return;
    if (Ask(fmt::format("考生:{} 确实为缺考吗?", m_examineeList.GetItemText(row, kColExamineeNo))) !=
        ui::IDYES)
        return;
    m_examineeList.SetItemText(row, kColAbsent, "1");
    ColourRow(row);
}

// Acts only on a row whose absent cell is exactly "1"; for any other row the command ends without
// a question or a message. State and progress are left alone, so ColourResetRow can choose the
// colour from what had been scanned.
void ExamScreenBase::OnSetNotAbsent() {
    const int row = SelectedExamineeRow();
    if (row < 0 || m_examineeList.GetItemText(row, kColAbsent) != "1")
        return;
    if (Ask(fmt::format("考生:{} 确实为不缺考吗?", m_examineeList.GetItemText(row, kColExamineeNo))) !=
        ui::IDYES)
        return;
    m_examineeList.SetItemText(row, kColAbsent, "0");
    ColourResetRow(row);
}

// Puts one row back to its unscanned look by writing cells only: number, name and storage number
// stay. The state is set before ColourResetRow, which reads it and, finding neither of its two
// scan states, clears the colour.
void ExamScreenBase::InitialiseRow(int row) {
    for (int column : {kColAnswers, kColAnswerCodes, kColRecognition, kColMessage})
        m_examineeList.SetItemText(row, column, "");
    m_examineeList.SetItemText(row, kColAbsent, "0");
    m_examineeList.SetItemText(row, kColState, "未扫描");
    // One digit per page, where position i stands for page i + 1: four pages give "0000". A
    // negative page count is taken as zero, since the cast would otherwise turn it into a huge
    // string length.
    m_examineeList.SetItemText(row, kColProgress,
                               std::string(static_cast<std::size_t>(std::max(m_nPages, 0)), '0'));
    ColourResetRow(row);
}

void ExamScreenBase::OnInitSelected() {
    const int row = SelectedExamineeRow();
    if (row < 0)
        return;
    if (Ask(fmt::format("确实要初始化考生:{} 的扫描数据吗?",
                        m_examineeList.GetItemText(row, kColExamineeNo))) != ui::IDYES)
        return;
    InitialiseRow(row);
}

void ExamScreenBase::OnInitAll() {
    const int rows = m_examineeList.GetItemCount();
    if (rows == 0) {
        Message("没有数据需要初始化!");
        return;
    }
    if (Ask("确实要初始化所有考生的扫描数据吗?") != ui::IDYES)
        return;
    for (int row = 0; row < rows; ++row)
        InitialiseRow(row);
}

// Stores the installed blank image for each page whose progress digit is '0' and then closes the
// row as finished. A finished row is refused. The blank page goes through the same SaveCutRegions
// step as a scanned page.
void ExamScreenBase::OnBlankPaper() {
    const int row = SelectedExamineeRow();
    if (row < 0)
        return;
    const std::string number = m_examineeList.GetItemText(row, kColExamineeNo);
    const std::string storage = m_examineeList.GetItemText(row, kColStorageNo);
    if (m_examineeList.GetItemText(row, kColState) == "已完成") {
        Message("该试卷已扫描完成,无需补空白卷");
        return;
    }
    // For a row marked absent, "yes" confirms the absence and ends the command. Any other answer
    // goes on, and the mark is cleared once the blank pages are stored.
    if (m_examineeList.GetItemText(row, kColAbsent) == "1" &&
        Ask("考生: " + number + "当前标志为缺考,确实为缺考吗?") == ui::IDYES)
        return;
    std::string progress = m_examineeList.GetItemText(row, kColProgress);
    // Built before the loop, while the zeros still show which pages were missing; the same text is
    // put in the message cell at the end.
    const std::string missing = ListCommandRules::MissingPagesText(progress);
    if (Ask("考生: " + number + " " + missing + "\n确实要补空白卷吗?") != ui::IDYES)
        return;
    // The blank pages are answer-sheet pages, not roll-call cards.
    m_singleSheet = 0;
    const std::string blank = BlankPageImagePath();
    // With progress "1010" the loop stores pages 2 and 4, and the cell goes through "1110" to
    // "1111".
    for (std::size_t i = 0; i < progress.size(); ++i) {
        if (progress[i] != '0')
            continue;
        // Without the installed blank page nothing would be stored behind the page's "1".
        if (!ShowImageFile(blank)) {
            Message("空白卷图片不存在:\n" + blank);
            return;
        }
        std::string error;
        // The cut step files the pages under the room (or the site) shown.
        if (SaveCutRegions(GetRoomNoText(), storage, fmt::format("{}", i + 1), 0, 0, error) < 1) {
            Message(error);
            return;
        }
        // Written to the list after each page. If a later page fails, the row keeps the pages
        // stored so far, and running the command again starts at the page that failed.
        progress[i] = '1';
        m_examineeList.SetItemText(row, kColProgress, progress);
    }
    // Reached only when no '0' is left in the progress, so the row can be called finished whatever
    // its earlier state or absent mark.
    m_examineeList.SetItemText(row, kColAbsent, "0");
    m_examineeList.SetItemText(row, kColMessage, missing);
    m_examineeList.SetItemText(row, kColState, "已完成");
    ColourRow(row);
}

// Down and Up work from the first selected row and Space shows that row again. Past the last row
// Down goes to the first one if m_downWrapsToFirst is set and otherwise tells the operator; Up
// stops at the first row in either case.
void ExamScreenBase::OnExamineeListKeyDown(int vk) {
    const int row = m_examineeList.GetFirstSelectedRow();
    if (row < 0)
        return;
    switch (vk) {
    case ui::VK_DOWN:
        if (row + 1 < m_examineeList.GetItemCount())
            ShowExamineePage(row + 1);
        else if (m_downWrapsToFirst)
            ShowExamineePage(0);
        else
            Message("已是最后一个考生");
        break;
    case ui::VK_UP:
        if (row - 1 < 0)
            Message("已是第一个学生");
        else
            ShowExamineePage(row - 1);
        break;
    case ui::VK_SPACE:
        ShowExamineePage(row);
        break;
    default:
        break;
    }
}

void ExamScreenBase::OnExamineeListDblClk(int) {
    const int row = m_examineeList.GetFirstSelectedRow();
    if (row < 0)
        return;
    const std::string storage = m_examineeList.GetItemText(row, kColStorageNo);
    // The viewer gets a converted form of the answers cell. This converted text is also what its
    // result is compared with below, so that the conversion alone does not count as an edit.
    const std::string answers =
        ListCommandRules::ViewerAnswerText(m_examineeList.GetItemText(row, kColAnswers));
    CViewOMRDlg dlg;
    dlg.m_user = m_user;
    dlg.SetExaminee(m_user.km.testh, m_user.km.kmh, m_examineeList.GetItemText(row, kColExamineeNo), storage,
                    m_examineeList.GetItemText(row, kColName), answers,
                    m_examineeList.GetItemText(row, kColAb), m_examineeList.GetItemText(row, kColAbsent),
                    GetRecognitionString(storage), m_nPages, m_clips, m_pageGroups,
                    GetDlgItem(1483).GetCurSel() + 1);
    if (dlg.DoModal() != ui::IDOK)
        return;
    // Taken over before the comparison, because it must also be set when the operator closed the
    // viewer without changing an answer.
    m_swallowKey = dlg.m_f5 != 0;
    if (dlg.m_answers == answers)
        return;
    m_examineeList.SetItemText(row, kColAnswers, dlg.m_answers);
    // The code column is derived from the answers, so both cells are written together and stay in
    // step.
    m_examineeList.SetItemText(row, kColAnswerCodes,
                               CUtils::JoinPageAnswers(dlg.m_answers, m_user.km.dtkface));
}

// ---- Room checking ----

void ExamScreenBase::ResetLoadedRoom() {
    RefreshErrorList();
    RefreshUnrecognisedList();
    // FetchNextUncheckedRoom comes here both after a room was loaded and when none was handed out,
    // so the counters and the status text start afresh in either case.
    m_roomCounter = 1000;
    m_runCounter = 1000;
    SetStatusText("");
}

// Adds the records to whatever the list holds; emptying it is the caller's task. With listing set,
// an unscanned examinee also gets an empty recognition string, kept under the row's storage
// number, or under the record's own ksh2 when no row was added.
void ExamScreenBase::LoadListedRows(const std::vector<KS>& examinees, bool listing) {
    for (const KS& ks : examinees) {
        const bool scanned = BigRoomRules::IsScannedRecord(ks);
        const int row = AddExamineeRow(ks, scanned);
        // An examinee not scanned yet has no stored string: the save sends an empty one.
        if (listing && !scanned)
            SetRecognitionString(row >= 0 ? m_examineeList.GetItemText(row, kColStorageNo) : ks.ksh2, "");
    }
}

// The server picks the room from the user, the exam and the subject. The old rows go first, then
// the room is asked for, the room's leftover data is cleared, and the scanned records are fetched
// and shown.
void ExamScreenBase::FetchNextUncheckedRoom() {
    if (!m_user.CanCheck()) {
        Message(CheckRightRefusal());
        return;
    }
    if (!UpdateData(true))
        return;
    if (QTreeWidget* list = m_examineeList.Widget())
        list->setFocus();
    if (m_examineeList.GetItemCount() > 0) {
        if (Ask("当前还有考生在检查，\n确实要再获取下一未检查试室吗？") != ui::IDYES)
            return;
        // The list is emptied before the server is asked, so it stays empty when no room comes
        // back.
        m_examineeList.DeleteAllItems();
    }

    const std::string kmh = ScanSetupRules::SubjectCode(m_subjectText);
    std::string error;
    int room = 0;
    const int result = WSClient::GetCheckRoom(error, m_user.userid, m_user.km.testh, kmh, room);
    // Result code and room number are judged together; each outcome other than Load clears the
    // room shown and ends here.
    const auto step = BigRoomRules::NextCheckRoomStep(result, room);
    if (step != BigRoomRules::CheckRoomStep::Load) {
        m_roomText.clear();
        // A server that did not answer is not a server without rooms: say what failed.
        Message(step == BigRoomRules::CheckRoomStep::Failed ? error : WSClient::kNoCheckRoom);
        UpdateData(false);
        ResetLoadedRoom();
        return;
    }

    m_twoSided = CParam::SCANTYPE.get();
    SetStatusText("");
    // Cleared before the fetch because FetchRoomList fills m_recognition for the new room;
    // clearing later would throw those strings away.
    m_scanLogs.clear();
    m_recognition.clear();
    ForgetRoomExaminees();
    // Set ahead of the fetch, which takes the room number from m_roomText.
    m_roomText = CUtils::IntToStr(room);
    UpdateData(false);

    std::vector<KS> examinees;
    if (BigRoomRules::FetchRoomList(error, BigRoomRules::kScanned, m_user.km.testh, kmh, m_roomText,
                                    examinees, m_recognition) != 1) {
        Message(error);
        return;
    }
    LoadListedRows(examinees, false);
    // A room without rows has nothing to select or show; otherwise the first examinee's page is
    // opened at once.
    if (m_examineeList.GetItemCount() > 0) {
        m_examineeList.SelectRow(0);
        m_examineeList.EnsureVisible(0);
        ShowExamineePage(0);
    }
    ResetLoadedRoom();
}

// Sends only exam, subject and room number, not the rows. On failure nothing on the screen is
// cleared, so the operator can try again.
void ExamScreenBase::SaveAsChecked() {
    if (!m_user.CanCheck()) {
        Message("您好没有权限执行本功能");
        return;
    }
    if (!UpdateData(true))
        return;
    if (m_examineeList.GetItemCount() == 0) {
        Message("当前没有数据需要保存为已检查");
        return;
    }
    std::string error;
    const int result = WSClient::SaveCheckRoom(
        error, m_user.km.testh, ScanSetupRules::SubjectCode(m_subjectText), CUtils::ToInt(m_roomText));
    if (result != 1) {
        Message("保存失败\n" + error);
        return;
    }
    m_roomText = "0";
    // With the list emptied here, FetchNextUncheckedRoom finds no rows and does not ask whether to
    // leave examinees still being checked.
    m_examineeList.DeleteAllItems();
    SetStatusText("");
    m_scanLogs.clear();
    m_recognition.clear();
    ForgetRoomExaminees();
    // The cleared values go to the controls before the next fetch, which begins by reading the
    // controls back into the members.
    UpdateData(false);
    if (Ask("保存成功\n要继续获取一下个未检查试室吗?") == ui::IDYES)
        FetchNextUncheckedRoom();
}

// ---- Upload and exports ----

void ExamScreenBase::OnDirectUpload() {
    const int row = SelectedExamineeRow();
    if (row < 0)
        return;
    if (Ask("确实要保存直接上传所选考生:" + m_examineeList.GetItemText(row, kColExamineeNo) +
            "的答题卡吗?") != ui::IDYES)
        return;
    const std::string storageNo = m_examineeList.GetItemText(row, kColStorageNo);
    // Called before Collect, which is handed m_clips.
    NeedCropDefinitions();
    std::string error;
    std::vector<Sosfile> files;
    if (!DirectUploadFiles::Collect(error, CParam::PICDIR.get(), CParam::TYPE.get(), m_user.km.testh,
                                    m_user.km.kmh, storageNo, m_nPages, m_clips, files)) {
        Message(error);
        return;
    }
    // Collect can succeed and still find no image; that is told apart from its failure, and
    // nothing is sent to the server.
    if (files.empty()) {
        Message("没有答题卡需要上传");
        return;
    }
    const int result =
        WSClient::UploadExamineeImages(error, m_user.km.testh, m_user.km.kmh, storageNo, files);
    Message(result == 1
                ? "直接上传考生图片成功,上传的考生图片数:" + CUtils::IntToStr(static_cast<int>(files.size()))
                : error);
}

// The three export commands share this road and differ only in kind. The data comes from the
// list's cells, so it is exported as the screen shows it.
void ExamScreenBase::ExportList(ExportKind kind) {
    if (m_examineeList.GetItemCount() == 0) {
        Message("没有数据需要导出");
        return;
    }
    const auto path =
        ui::UiCommonDialogs::ChooseSaveFile("导出", {{"Excel files", "*.xls"}}, "xls", {}, Widget());
    // No path means the file dialog was cancelled: the command ends without a message.
    if (!path)
        return;
    std::vector<RoomExportRules::ListedAnswers> listed;
    for (int row = 0, rows = m_examineeList.GetItemCount(); row < rows; ++row)
        listed.push_back({m_examineeList.GetItemText(row, kColExamineeNo),
                          m_examineeList.GetItemText(row, kColAnswers),
                          m_examineeList.GetItemText(row, kColAnswerCodes)});
    // Only the All export sets the flag; Scanned and Statistics collect their rows in the same way
    // and part only at the exporter call.
    const auto rows = RoomExportRules::CollectExportRows(listed, kind == ExportKind::All);
    COmrDialog exporter(Widget());
    exporter.m_user = m_user;
    // The export names its own failure (no sheet written), so its text is shown as it comes.
    Message(kind == ExportKind::Statistics
                ? exporter.ExportChoiceAnalysis(rows.longestCodes, rows.examinees, *path)
                : exporter.ExportScanResults(rows.longestCodes, rows.examinees, *path));
}

void ExamScreenBase::OnExportAll() {
    ExportList(ExportKind::All);
}

void ExamScreenBase::OnExportScanned() {
    ExportList(ExportKind::Scanned);
}

void ExamScreenBase::OnExportStatistics() {
    ExportList(ExportKind::Statistics);
}

// Copies the images from one subfolder of each listed set into that same set's scan folder. The
// text in done ends just before the number, so the count is added straight to it.
void ExamScreenBase::ExtractKeptImages(const std::string& folder, const std::string& done) {
    if (!PlaceChosenOrTell())
        return;
    std::string text;
    try {
        int count = 0;
        std::vector<std::string> failed;
        for (int set : ListedSets()) {
            const std::string scan = SetFolder(PageFolder::Scan, set);
            if (scan.empty())
                return;
            count += RoomExportRules::CopyImagesFlat(SetRoot(set) + "/" + folder, scan, CParam::TYPE.get(),
                                                     &failed);
        }
        text = done + CUtils::IntToStr(count);
        // The count is of the images found; one that could not be copied must not pass unnoticed.
        if (!failed.empty()) {
            text += "\n以下图片复制失败:";
            for (const auto& path : failed)
                text += "\n" + path;
        }
    } catch (const std::exception& e) {
        // An exception replaces the summary, so no count is shown for a run that broke off.
        text = e.what();
    }
    Message(text);
    // Runs after an exception too, since images may have reached the scan folder before it was
    // thrown.
    RefreshUnrecognisedList();
}

void ExamScreenBase::OnExtractOverImages() {
    ExtractKeptImages("over", "从覆盖日志提取图片成功!\n复制图片数:");
}

void ExamScreenBase::OnExtractLogImages() {
    ExtractKeptImages("log", "从错误日志提取图片成功!\n复制图片数:");
}

// ---- Stashed rooms ----

using RoomSaveRules::SubjectKeyOf;

void ExamScreenBase::AddStashedRow(const KS& record, const std::string& roomColumn) {
    // The cells are given by position, so their order must follow the kCol columns, with the
    // storage number last before the extra columns. For the recognition string the cell shows only
    // the mark "有", or nothing when the record has none.
    std::vector<std::string> texts = {
        std::to_string(record.zwh), record.ksh, record.xm, record.scanstatus, record.scanschedule, record.ab,
        record.qkflag, record.kgstr, record.kgstr1248, record.msg, roomColumn,
        record.omrstr.empty() ? "" : "有",
        // The database keeps a stash under the number as shown alone: it is then also the number
        // the examinee is saved and filed under, never an empty one.
        record.ksh2.empty() ? record.ksh : record.ksh2};
    for (std::string& extra : ExtraColumnsOf(record, false))
        texts.push_back(std::move(extra));
    const int row = m_examineeList.InsertRow(-1, texts);
    if (row < 0)
        return;
    // BackOf gives no colour for some combinations of state and absence; such a row gets the plain
    // reset background.
    m_examineeList.SetRowColor(
        row, RowColours::kText,
        RowColours::BackOf(record.scanstatus, record.qkflag == "1").value_or(RowColours::kResetBack));
}

// Reads m_roomText and adds to the list, so a caller sets the room and clears old data first. Only
// the HTTP call is also given m_scanLogs and m_recognition to fill. A failure or an empty answer
// is reported here and adds no rows.
void ExamScreenBase::LoadStashedRoom(bool roomFromRecords) {
    std::vector<KS> records;
    std::string error;
    const std::string kmh = SubjectKeyOf(m_subjectText);
    const int result = CParam::usehttp.get() != 0
                           ? WSClient::GetTempScanData(error, m_user.km.testh, kmh, m_roomText, records,
                                                       m_scanLogs, m_recognition)
                           : LCClient::GetTempScanData(error, m_user.km.testh, kmh, m_roomText, records);
    if (result != 1) {
        Message(error);
        return;
    }
    if (records.empty()) {
        Message("没有符合条件的记录");
        return;
    }
    for (const KS& record : records)
        AddStashedRow(record, roomFromRecords ? std::to_string(record.bh) : RoomColumnOf(record));
}

void ExamScreenBase::OnRandomStashedRoom() {
    if (m_user.lb == 5) {
        Message("登录用户为考生重扫,不能导入数据!");
        return;
    }
    // LoadStashedRoom appends its rows, so a list that is not empty is refused outright; otherwise
    // two rooms would be mixed.
    if (m_examineeList.GetItemCount() != 0) {
        Message("有未保存的数据,请先处理!");
        return;
    }
    std::string error;
    int room = 0;
    const int result =
        WSClient::GetTempScanRoom(error, m_user.userid, m_user.km.testh, SubjectKeyOf(m_subjectText), room);
    switch (WSClient::TempScanRoomAnswer(result, room)) {
    case WSClient::RoomHandOut::Empty:
        Message(WSClient::kNoTempScanRoom);
        return;
    case WSClient::RoomHandOut::Failed:
        Message(WSClient::kTempScanRoomFailed + error);
        return;
    case WSClient::RoomHandOut::Room:
        break;
    }
    // The old data must go before LoadStashedRoom, which can fill the logs and recognition strings
    // of the new room.
    m_scanLogs.clear();
    m_recognition.clear();
    ForgetRoomExaminees();
    m_roomText = CUtils::IntToStr(room);
    LoadStashedRoom(false);
    UpdateData(false);
    RefreshErrorList();
    RefreshUnrecognisedList();
}
