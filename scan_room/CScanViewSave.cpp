// Saving and stashing the room: F4 with its check of unscanned rows, the save without dialogs that
// save-and-continue and the batch walk use, the big-room save of the scanned examinees, and the
// stash. The re-save of one examinee is the screens' shared one (ExamScreenBaseSave.cpp).
#include "scan_room/CScanView.h"

#include "common/CParam.h"
#include "data/LCClient.h"
#include "data/WSClient.h"
#include "platform/ui/UiIds.h"
#include "scan_room/RoomSaveRules.h"
#include "scan_room/RowColours.h"
#include "scan_room/SaveButtonOff.h"

#include <fmt/format.h>

#include <filesystem>

using namespace RoomSaveRules;
namespace fs = std::filesystem;

namespace {

bool ServerMode() {
    return CParam::usehttp.get() != 0;
}

bool BigRoomOrDemo() {
    return CParam::UseBigRoom.get() != 0 || CParam::IsDemo.get() != 0;
}

// Whether the pre-save check may store a blank page: a row being scanned with a page missing.
bool NeedsBlankPages(const CSortListCtrl& list) {
    // The conditions match the branch of CheckUnscannedRows that stores blank pages; a row marked
    // absent is left out because that check passes over it. Change the two together.
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (list.GetItemText(i, CScanView::kColState) == "正在扫描" &&
            list.GetItemText(i, CScanView::kColAbsent) != "1" &&
            list.GetItemText(i, CScanView::kColProgress).find('0') != std::string::npos)
            return true;
    return false;
}

} // namespace

// Takes every row in list order, whatever its state. The recognition string is looked up, by the
// storage number, only when withStorage is set.
std::vector<KS> CScanView::GatherStashRows(bool withStorage) const {
    std::vector<KS> rows;
    for (int r = 0; r < m_examineeList.GetItemCount(); ++r) {
        const auto texts = RowTexts(r);
        rows.push_back(
            StashRow(texts, withStorage, withStorage ? GetRecognitionString(texts[kColStorageNo]) : ""));
    }
    return rows;
}

// The scan logs and recognition strings go along in server mode only; the database calls receive
// just the rows. A re-save ignores present, so a caller with rescan set may pass 0.
int CScanView::SaveRoomRows(std::string& error, const std::vector<KS>& rows, int present, bool rescan) {
    const std::string room = GetRoomNoText();
    if (ServerMode())
        return rescan
                   ? WSClient::SaveRescan(error, m_user, room, rows, m_scanLogs, m_recognition)
                   : WSClient::SaveScanBatch(error, m_user, present, room, rows, m_scanLogs, m_recognition);
    return rescan ? LCClient::SaveRescan(error, m_user, room, rows)
                  : LCClient::SaveScanBatch(error, m_user, present, room, rows);
}

// The subject key comes from the subject text on the screen, not from m_user, so the controls
// should have been read with UpdateData(true) before.
int CScanView::StashRoomRows(std::string& error, const std::vector<KS>& rows) {
    const std::string kmh = SubjectKeyOf(m_subjectText);
    const std::string room = GetRoomNoText();
    if (ServerMode())
        return WSClient::SaveTempScanData(error, m_user.userid, m_user.km.testh, kmh, room, rows, m_scanLogs,
                                          m_recognition);
    return LCClient::SaveTempScanData(error, m_user.km.testh, kmh, room, rows);
}

int CScanView::FinishBatchRoom(std::string& error, int saved) {
    // The batch state lives on the server only: also sent in database mode.
    return WSClient::BatchFinishRoom(error, m_user.km.testh, SubjectKeyOf(m_subjectText), GetRoomNoText(),
                                     saved);
}

void CScanView::OnSave() {
    // Outside big-room mode, an operator who may only batch-scan is sent through SaveAndContinue,
    // without the questions and the row check of the ordinary save.
    if (CParam::UseBigRoom.get() == 0 && m_user.CanBatchScanRooms() && !m_user.CanRunRoomFunctions()) {
        std::string error;
        if (SaveAndContinue(error) != 1)
            Message(error);
        return;
    }
    if (!m_user.CanRunRoomFunctions() && !m_user.CanBatchRecognize()) {
        Message("您没有权限执行本功能");
        return;
    }
    if (m_examineeList.GetItemCount() == 0) {
        Message("没有数据需要保存!");
        return;
    }
    if (Ask("确实要保存数据吗?") != ui::IDYES)
        return;
    // Must run before the rows are gathered: it marks absentees, fills in missing pages and
    // completes rows, and the save has to carry those changes.
    if (CheckUnscannedRows() < 1)
        return;

    int result = 0;
    std::string error;
    {
        // Lives only in this block, so it is destroyed before the result is shown, and on the
        // early return as well.
        SaveButtonOff off(GetDlgItem(1024));
        int present = 0;
        const std::vector<KS> rows = GatherSaveRows(true, present);
        if (rows.empty()) {
            Message("没有数据需要保存");
            return;
        }
        result = SaveRoomRows(error, rows, present, F4SavesAsRescan(m_user.lb, BigRoomOrDemo()));
    }
    // On a refusal the rows stay on the screen for another attempt; ResetAfterSave is reached only
    // with a result of 1.
    if (result != 1) {
        Message(RefusedText(result, error));
        return;
    }
    Message("保存扫描数据成功!");
    ResetAfterSave();
}

// Returns 1 when the save may go on and -1 when the operator declines or a blank page cannot be
// stored. Unscanned examinees become absentees and missing pages become blank ones, each only
// after a yes. For lb 9 the whole check is passed over.
int CScanView::CheckUnscannedRows() {
    m_singleSheet = 0;
    if (m_user.lb == 9)
        return 1;
    // Pages that failed before the room was loaded may be this room's examinees': the operator
    // hears of them before any examinee is taken as absent.
    if (const int waiting = UnplacedPagesWaiting();
        waiting > 0 &&
        Ask(fmt::format("试室0还有{}张识别错误的试卷没有处理,其中可能有本试室考生的试卷!\n要继续保存吗?",
                        waiting)) != ui::IDYES)
        return -1;
    const bool groups = PageHasFields("") != 0;
    // Entries of this check join the screen's only when the whole check went through.
    std::vector<CScanLog> made;
    auto entry = [&](int row, const std::string& kind, const std::string& page, const std::string& note) {
        CScanLog log = NewScanLog(m_examineeList.GetItemText(row, kColRoom),
                                  m_examineeList.GetItemText(row, kColStorageNo), kind, page);
        log.note = note;
        made.push_back(log);
    };

    // A missing page is stored as the installed blank page: without it nothing could stand behind
    // the page's "1", so the check stops before any row changes.
    const std::string blank = BlankPageImagePath();
    std::error_code ec;
    // For lb 5 no blank pages are stored, so the file is not needed there. The error_code overload
    // keeps a file system error from throwing; it then counts as a missing file.
    if (m_user.lb != 5 && NeedsBlankPages(m_examineeList) && !fs::is_regular_file(blank, ec)) {
        Message("空白卷图片不存在:\n" + blank);
        return -1;
    }

    for (int i = 0; i < m_examineeList.GetItemCount(); ++i) {
        const std::string state = m_examineeList.GetItemText(i, kColState);
        const std::string shown = m_examineeList.GetItemText(i, kColExamineeNo);
        if (state != "已完成" && m_examineeList.GetItemText(i, kColAbsent) != "1") {
            // Brings the row into view first, so the operator sees the examinee that the question
            // is about.
            m_examineeList.SelectRow(i);
            m_examineeList.EnsureVisible(i);
            if (state == "未扫描") {
                if (Ask(fmt::format("第{}行的考生{}的试卷还没扫!\n要把该考生当成缺考吗?", i + 1, shown)) !=
                    ui::IDYES)
                    return -1;
                // With the absent column at "1", the question about missing answers further down
                // no longer applies to this row.
                m_examineeList.SetItemText(i, kColAbsent, "1");
                const std::string note = "考生" + m_examineeList.GetItemText(i, kColStorageNo) +
                                         "没有试卷,作缺考处理,扫描员: " + m_user.userid;
                m_examineeList.SetItemText(i, kColMessage, note);
                entry(i, "缺考", "0", note);
            } else if (state == "正在扫描" && m_user.lb == 5) {
                // For lb 5 the missing pages are accepted as they are: the row is completed below,
                // but its progress text keeps its '0' characters and no log entry is made.
                if (Ask(fmt::format("第{}行的考生{}有未扫的试卷,要继续保存吗?", i + 1, shown)) != ui::IDYES)
                    return -1;
            } else if (state == "正在扫描") {
                std::string progress = m_examineeList.GetItemText(i, kColProgress);
                // Each '0' is one question. With "101" only page 2 is asked about; once its blank
                // image is stored the text becomes "111".
                for (std::size_t p = 0; p < progress.size(); ++p) {
                    if (progress[p] != '0')
                        continue;
                    const int page = static_cast<int>(p) + 1;
                    if (Ask(fmt::format("第{}行的考生{}第{}页的试卷还没扫完!\n该考生确实没有该页试卷吗?",
                                        i + 1, shown, page)) != ui::IDYES) {
                        m_examineeList.SetItemText(i, kColMessage, "");
                        return -1;
                    }
                    // The note is added to the text already in the message column, so a second
                    // missing page leaves both notes in the row, and its log entry carries both
                    // too.
                    const std::string note =
                        fmt::format("{}第{}页没有试卷!", m_examineeList.GetItemText(i, kColMessage), page);
                    m_examineeList.SetItemText(i, kColMessage, note);
                    m_singleSheet = 0;
                    // SaveCutRegions is given no image, only the room, the examinee and the page,
                    // so the blank page has to be on show before it is called.
                    if (!ShowImageFile(blank)) {
                        Message("空白卷图片不存在:\n" + blank);
                        return -1;
                    }
                    std::string message;
                    if (SaveCutRegions(GetRoomNoText(), m_examineeList.GetItemText(i, kColStorageNo),
                                       std::to_string(page), 0, 0, message) < 1) {
                        Message(message);
                        return -1;
                    }
                    // Set only after the cut regions were saved, so that a "1" stands for a page
                    // that has something stored behind it.
                    progress[p] = '1';
                    m_examineeList.SetItemText(i, kColProgress, progress);
                    m_examineeList.SetItemText(i, kColState, "正在扫描");
                    entry(i, "缺页", std::to_string(page), note);
                }
            }
            // Reached by all three branches above: the new absentee, the accepted gap and the
            // filled-in pages all end as completed.
            m_examineeList.SetItemText(i, kColState, "已完成");
            m_examineeList.SetRowColor(i, RowColours::kText, RowColours::kCompletedBack);
        }
        // Outside the state test, so rows that were completed before this check are asked about
        // too, provided that the page has fields and the row is not absent.
        if (groups && m_examineeList.GetItemText(i, kColAbsent) == "0" &&
            NoAnswerCodes(m_examineeList.GetItemText(i, kColAnswerCodes)) &&
            Ask(fmt::format("第{}行的考生{}不是缺考,但没有客观答案!\n该考生确实没有客观答案吗?", i + 1,
                            shown)) != ui::IDYES)
            return -1;
    }
    m_scanLogs.insert(m_scanLogs.end(), made.begin(), made.end());
    return 1;
}

// Returns 0 when stashing may go ahead. A negative result comes with its text: -1 for lb 5, -2 for
// an empty list.
int CScanView::StashRefused(std::string& errorText) const {
    if (m_user.lb == 5) {
        errorText = "登录用户为考生重扫,不能暂存数据!";
        return -1;
    }
    if (m_examineeList.GetItemCount() == 0) {
        errorText = "没有数据需要暂存";
        return -2;
    }
    return 0;
}

// The save without questions. It returns 1 on success, a StashRefused code, -1 when no rows were
// gathered, or -3 when the store refuses, whatever code the store itself gave.
int CScanView::SaveResults(std::string& errorText) {
    if (const int refused = StashRefused(errorText); refused != 0)
        return refused;
    int present = 0;
    const std::vector<KS> rows = GatherSaveRows(false, present);
    if (rows.empty()) {
        errorText = "没有考生数据需要保存";
        return -1;
    }
    std::string error;
    const int result = SaveRoomRows(error, rows, present, SaveResultsAsRescan(m_user.lb));
    if (result != 1) {
        errorText = RefusedText(result, error);
        return -3;
    }
    SetStatusText("");
    // The rows stay, but the logs and strings must go: SaveAndContinue takes both being empty as
    // the sign that nothing new was accepted since this save.
    m_scanLogs.clear();
    m_recognition.clear();
    return 1;
}

void CScanView::OnSaveScannedExaminees() {
    if (!UpdateData(true))
        return;
    if (CParam::UseBigRoom.get() == 0) {
        Message("只有大试室扫描才允许执行本操作");
        return;
    }
    std::vector<KS> rows;
    std::vector<int> sent;
    for (int r = 0; r < m_examineeList.GetItemCount(); ++r) {
        const auto texts = RowTexts(r);
        // An examinee with a page still missing is left for a later save: "110" is skipped, "111"
        // is sent.
        if (texts[kColProgress].find('0') != std::string::npos)
            continue;
        // One no ends the whole save, not just this row; nothing has been sent at this point.
        if (texts[kColAnswerCodes].empty() &&
            Ask(fmt::format("考生{}没有客观答案，确实是没有吗？", texts[kColExamineeNo])) != ui::IDYES)
            return;
        rows.push_back(SaveRow(texts, true, true));
        sent.push_back(r);
    }
    if (rows.empty()) {
        Message("没有数据需要保存");
        return;
    }
    if (Ask("确实要保存已扫描的学生数据吗？") != ui::IDYES)
        return;
    // This save always goes through the server, whatever the data-access mode.
    std::string error;
    const int result = WSClient::SaveRescan(error, m_user, GetRoomNoText(), rows, m_scanLogs, m_recognition);
    if (result != 1) {
        Message(RefusedText(result, error));
        return;
    }
    // After a no, the saved rows stay together with their logs and strings, and the next save
    // sends them again.
    if (Ask("保存已扫描考生成功!\n要清除已扫描的考生吗?") != ui::IDYES)
        return;
    // Only the sent examinees' entries and strings go: those still listed are saved later with theirs.
    for (int r : sent) {
        const std::string storage = m_examineeList.GetItemText(r, kColStorageNo);
        m_recognition.erase(storage);
        std::erase_if(m_scanLogs, [&](const CScanLog& log) { return log.ksh == storage; });
    }
    // Deleted from the highest row down because each deletion moves the later rows up: with rows 1
    // and 3 sent, deleting 1 first would turn 3 into 2.
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
        m_examineeList.DeleteItem(*it);
}

int CScanView::IsRoomComplete() {
    return RoomSaveRules::IsRoomComplete(AllRowTexts(), PageHasFields("") != 0) ? 1 : 0;
}

void CScanView::OnStash() {
    std::string error;
    if (StashRefused(error) != 0) {
        Message(error);
        return;
    }
    if (Ask("确实要暂存扫描结果吗?") != ui::IDYES)
        return;
    // Reads the controls again, since StashRoomRows builds its subject key from m_subjectText.
    UpdateData(true);
    const int result = StashRoomRows(error, GatherStashRows(false));
    // The answer is shown whatever it was; the screen keeps the room either way.
    Message(result == 1 ? error : "暂存失败," + RefusedText(result, error));
}

// Stores the room and reports it finished. A complete room without error pages is saved for good;
// otherwise it is stashed, and a big room is always sent as a re-save. Returns 1 on success; -1,
// -2 and -3 can be refusals made here, before anything is stored, and other values come from the
// calls.
int CScanView::SaveAndContinue(std::string& errorText) {
    if (m_examineeList.GetItemCount() == 0) {
        errorText = "没有数据需要暂存";
        return -2;
    }
    const bool bigRoom = CParam::UseBigRoom.get() != 0;
    if (!bigRoom && !m_savedUnfinishedRoom.empty() && m_savedUnfinishedRoom == GetRoomNoText() &&
        m_scanLogs.empty() && m_recognition.empty()) {
        // The results went in with the last save and nothing was accepted since: only the room's
        // finish is still owed.
        return FinishAfterStore(errorText, 1);
    }
    if (!bigRoom) {
        // Sent through the server in both data-access modes and before any results: if it is
        // refused, nothing is saved or stashed.
        int result = WSClient::SaveBatchScanRoom(errorText, m_user.km.testh, SubjectKeyOf(m_subjectText),
                                                 std::atoi(GetRoomNoText().c_str()), m_user.mbname, 0,
                                                 WSClient::kBatchScanAndRecognise, m_user.userid);
        if (result != 1)
            return result;
        // The error list counts as well as the rows, so one page left in it sends even a complete
        // room to the stash. SaveResults must succeed before the finish is reported with 1.
        if (m_errorList.GetItemCount() == 0 && IsRoomComplete() == 1) {
            result = SaveResults(errorText);
            if (result != 1)
                return result;
            return FinishAfterStore(errorText, 1);
        }
        // Placed after the complete case: for lb 5 a finished room can still be saved, but an
        // unfinished one cannot be stashed.
        if (m_user.lb == 5) {
            errorText = "登录用户为考生重扫,不能暂存数据!";
            return -1;
        }
    }
    // Only users with room functions are asked; a batch-only operator goes on without a question.
    if (m_user.CanRunRoomFunctions() &&
        Ask(bigRoom ? "有未处理的考生，要保存后继续扫描吗？" : "有未识别学生，要先暂存继续扫描下一试室吗") !=
            ui::IDYES) {
        errorText = "有未识别学生，返回处理";
        return -3;
    }
    const std::vector<KS> rows = GatherStashRows(false);
    if (bigRoom) {
        // Sent as a re-save, for which the present count of 0 plays no part. The list, logs and
        // strings are emptied only on success, so a refused save can be repeated.
        const int result = SaveRoomRows(errorText, rows, 0, true);
        if (result == 1) {
            SetStatusText("");
            m_scanLogs.clear();
            m_recognition.clear();
            m_examineeList.DeleteAllItems();
        }
        return result;
    }
    const int result = StashRoomRows(errorText, rows);
    if (result != 1) {
        errorText = "暂存失败," + RefusedText(result, errorText);
        return result;
    }
    // The 0 reports the room as stashed rather than saved.
    return FinishAfterStore(errorText, 0);
}

// Called only once the data is stored. The room leaves the screen through ResetAfterSave only when
// the finish is accepted; until then the operator can save again. After a failed finish of a stash
// no room is remembered, so the next attempt goes the whole way and stashes again.
int CScanView::FinishAfterStore(std::string& errorText, int saved) {
    std::string error;
    const int result = FinishBatchRoom(error, saved);
    if (result != 1) {
        // The room stays on the screen so that its finish can be sent again; saved results are
        // not sent a second time for it.
        m_savedUnfinishedRoom = saved == 1 ? GetRoomNoText() : std::string();
        errorText = std::string(saved == 1 ? "扫描结果已保存" : "暂存数据已保存") +
                    ",但试室的完成状态未能上报,请再次保存以重新上报\n" + RefusedText(result, error);
        return result;
    }
    m_savedUnfinishedRoom.clear();
    // On success errorText carries the finish call's text, so callers must go by the result, not
    // by whether the text is empty.
    errorText = error;
    ResetAfterSave();
    return result;
}
