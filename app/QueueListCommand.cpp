/*
 * Runs an operator's command over the rows of a task list, and fills such lists. Fill stores the
 * index of each name as row data and NameOfRow goes back from a row to its name through that
 * index, so both must be given the same names in the same order. Run settles the rows before it
 * asks, then gathers the labels of the rows that act refused for the closing message.
 */
#include "app/QueueListCommand.h"

#include "app/CSortListCtrl.h"
#include "common/ImageFolderRules.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiIds.h"

#include <QTreeWidget>

#include <fmt/format.h>

#include <vector>

bool QueueListCommand::Run(const CSortListCtrl& list, QWidget* parent) const {
    std::vector<int> rows;
    if (selectedOnly) {
        rows = list.GetSelectedRows();
    } else {
        for (int r = 0; r < list.GetItemCount(); ++r)
            rows.push_back(r);
    }
    if (rows.empty()) {
        ui::UiCommonDialogs::MessageBox("没有数据,不需要操作", {}, ui::MB_OK, parent);
        return false;
    }
    if (ui::UiCommonDialogs::MessageBox(question, {}, ui::MB_YESNO, parent) != ui::IDYES)
        return false;
    std::vector<std::string> notHandled;
    // The row numbers were collected before the first act, so act must not remove or reorder rows
    // while this loop runs.
    for (int row : rows)
        if (!act(row))
            notHandled.push_back(label(row));
    ui::UiCommonDialogs::MessageBox(
        notHandled.empty() ? done : ImageFolderRules::FailedFilesText(failed, notHandled), {}, ui::MB_OK,
        parent);
    return true;
}

namespace QueueList {

void AddColumns(CSortListCtrl& list, const std::vector<std::pair<const char*, int>>& columns) {
    for (const auto& [title, width] : columns)
        list.SetHeadings(fmt::format("{},{}", title, width));
    list.SelectWholeRows();
}

int Fill(CSortListCtrl& list, const std::vector<std::string>& names,
         const std::function<std::optional<std::vector<std::string>>(const std::string& name)>& rowOf) {
    list.DeleteAllItems();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (auto row = rowOf(names[i])) {
            // The row data is the position in names, which can differ from the row number: when
            // the second of three names gives no row, the third still gets 2.
            const int at = list.InsertRow(-1, *row);
            if (at >= 0)
                list.SetItemData(at, static_cast<std::intptr_t>(i));
        }
    return static_cast<int>(names.size());
}

std::string NameOfRow(const CSortListCtrl& list, const std::vector<std::string>& names, int row) {
    const std::intptr_t index = list.GetItemData(row);
    // Covers a negative index as well as one past the end, as when names is shorter than the
    // vector the list was filled from.
    if (index < 0 || static_cast<std::size_t>(index) >= names.size())
        return {};
    return names[static_cast<std::size_t>(index)];
}

} // namespace QueueList
