/*
 * Loads the subjects and scanners and turns them into combo box entries with a preselected item.
 * Failures travel as text: an empty string or an empty message list means success. The entry
 * functions go by the user's category: one category gets the whole lists, the others a single
 * entry of their own.
 */
#include "app/SubjectScannerLists.h"

#include "common/CParam.h"
#include "data/LCClient.h"
#include "data/WSClient.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

constexpr int kAllListsCategory = 10;

std::string CallFailure(int rc, const std::string& error) {
    return fmt::format("返回代码:{}\n错误信息:{}", rc, error);
}

} // namespace

std::string LoadUserSubjects(const CUser& user, std::vector<Km>& subjects) {
    std::string error;
    const int testh = user.km.testh;
    // Both clients report success as 1; any other code goes into the failure text.
    const int rc = CParam::usehttp == 1 ? WSClient::GetSubjects(error, testh, subjects)
                                        : LCClient::GetSubjects(error, testh, subjects);
    return rc == 1 ? std::string() : CallFailure(rc, error);
}

std::vector<std::string> LoadSubjectsAndScanners(const CUser& user, std::vector<Km>& subjects,
                                                 std::vector<CScaner>& scanners) {
    std::vector<std::string> messages;
    std::string failure = LoadUserSubjects(user, subjects);
    if (CParam::usehttp != 1) {
        // Direct mode returns a message even when the subjects were loaded, and leaves scanners
        // untouched. A subject failure takes the place of the general text.
        messages.push_back(failure.empty() ? "不支持本地连接" : std::move(failure));
        return messages;
    }
    // The scanners are wanted whether or not the subjects came: each failure is shown.
    if (!failure.empty())
        messages.push_back(std::move(failure));
    std::string error;
    const int rc = WSClient::GetScanners(error, scanners);
    if (rc != 1)
        messages.push_back(CallFailure(rc, error));
    return messages;
}

ComboEntries SubjectEntries(const CUser& user, const std::vector<Km>& subjects) {
    ComboEntries entries;
    auto text = [](const Km& km) { return km.kmh + "." + km.mc; };
    if (user.lb == kAllListsCategory) {
        for (const Km& km : subjects) {
            // The size before the push is the index this item is about to get: a match on the
            // third subject selects 2. Without a match, selected keeps its initial value.
            if (km.kmh == user.km.kmh)
                entries.selected = static_cast<int>(entries.items.size());
            entries.items.push_back(text(km));
        }
        return entries;
    }
    auto own =
        std::find_if(subjects.begin(), subjects.end(), [&](const Km& km) { return km.kmh == user.km.kmh; });
    // When the list lacks the user's subject, for example after a failed load, the one held in the
    // user is shown, so there is still one entry to select.
    entries.items.push_back(text(own != subjects.end() ? *own : user.km));
    entries.selected = 0;
    return entries;
}

ComboEntries ScannerEntries(const CUser& user, const std::vector<CScaner>& scanners) {
    ComboEntries entries;
    if (user.lb == kAllListsCategory) {
        for (const CScaner& s : scanners) {
            // Matched by scanerid while the item shows mc, so the selection does not depend on the
            // displayed names.
            if (s.scanerid == user.mbname)
                entries.selected = static_cast<int>(entries.items.size());
            entries.items.push_back(s.mc);
        }
        return entries;
    }
    auto own = std::find_if(scanners.begin(), scanners.end(),
                            [&](const CScaner& s) { return s.scanerid == user.mbname; });
    // Without a matching scanner the entry shows the user's mbname itself, the value that was
    // compared with scanerid.
    entries.items.push_back(own != scanners.end() ? own->mc : user.mbname);
    entries.selected = 0;
    return entries;
}
