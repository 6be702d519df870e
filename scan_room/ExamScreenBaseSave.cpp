// The examinee rows as the saves of the scanning screens send them, and the re-save of one
// examinee's answers that both screens offer.
#include "scan_room/ExamScreenBase.h"

#include "common/CParam.h"
#include "data/LCClient.h"
#include "data/WSClient.h"
#include "platform/ui/UiIds.h"
#include "scan_room/RoomSaveRules.h"

using namespace RoomSaveRules;

std::vector<std::string> ExamScreenBase::RowTexts(int row) const {
    std::vector<std::string> texts;
    texts.reserve(kColStorageNo + 1);
    // The bound is inclusive because kColStorageNo is an index, hence the + 1 in the reserve.
    // Extra columns behind it are not sent.
    for (int c = 0; c <= kColStorageNo; ++c)
        texts.push_back(m_examineeList.GetItemText(row, c));
    return texts;
}

std::vector<std::vector<std::string>> ExamScreenBase::AllRowTexts() const {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < m_examineeList.GetItemCount(); ++r)
        rows.push_back(RowTexts(r));
    return rows;
}

// Keeps the list's order. The present count is taken from the rows that remain, so rows dropped
// for kind 9 do not count.
std::vector<KS> ExamScreenBase::GatherSaveRows(bool absentRule, int& present) const {
    std::vector<KS> rows;
    for (const auto& texts : AllRowTexts()) {
        if (m_user.lb == 9 && !SentUnderKind9(texts))
            continue;
        rows.push_back(SaveRow(texts, absentRule));
    }
    present = PresentCount(rows);
    return rows;
}

// The account kind, the selection, the answer codes and the operator's consent are checked in
// turn, and nothing is sent until all four pass.
void ExamScreenBase::OnSaveSelectedAnswers() {
    if (m_user.lb != 5 && m_user.lb != 2 && m_user.lb != 4) {
        Message("只有重扫帐号才允许保存一个学生的客观答案");
        return;
    }
    const int row = SelectedExamineeRow();
    if (row < 0)
        return;
    const auto texts = RowTexts(row);
    if (NoAnswerCodes(texts[kColAnswerCodes])) {
        Message("客观答案为空,不能保存!");
        return;
    }
    if (Ask("确实要保存所选考生:" + texts[kColExamineeNo] + "的客观答案吗?") != ui::IDYES)
        return;
    // The save calls take a list, so the single examinee travels as a list of one.
    const std::vector<KS> rows{SaveRow(texts, true)};
    std::string error;
    // Only the HTTP route is also given the recognition texts. Result 1 alone counts as success;
    // any other value is turned into a refusal text.
    const int result = CParam::usehttp.get() != 0
                           ? WSClient::SaveRescan(error, m_user, GetRoomNoText(), rows, {}, m_recognition)
                           : LCClient::SaveRescan(error, m_user, GetRoomNoText(), rows);
    Message(result == 1 ? "保存考生" + texts[kColStorageNo] + "客观答案成功!" : RefusedText(result, error));
}
