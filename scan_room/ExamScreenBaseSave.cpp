// The examinee rows as the saves of the scanning screens send them.
#include "scan_room/ExamScreenBase.h"

#include "scan_room/RoomSaveRules.h"

using namespace RoomSaveRules;

std::vector<std::string> ExamScreenBase::RowTexts(int row) const {
    std::vector<std::string> texts;
    texts.reserve(kColStorageNo + 1);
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
