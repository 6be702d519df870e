// A command of an upload statistics dialog on the rows of one of its task lists: collect the rows
// (the selected ones or all), ask, act on each, then tell the operator what was done and which
// tasks could not be handled. The dialogs of the upload queues differ only in their columns, texts
// and actions.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CSortListCtrl;
class QWidget;

struct QueueListCommand {
    bool selectedOnly = false;
    std::string question; // asked Yes/No before anything is done
    std::string done;     // shown when every row was handled
    std::string failed;   // the head of the names of the rows that could not be handled
    // Handles one row; false when its task could not be handled.
    std::function<bool(int row)> act;
    // The row as the operator knows it, for the failure text.
    std::function<std::string(int row)> label;

    // True when the rows were acted on (the lists are then refreshed); false after "没有数据,不需要
    // 操作" or a No.
    bool Run(const CSortListCtrl& list, QWidget* parent) const;
};

namespace QueueList {

// Appends the columns (title, width) to a task list, whose clicks select whole rows.
void AddColumns(CSortListCtrl& list, const std::vector<std::pair<const char*, int>>& columns);
// Shows the task files names in list, one row each as rowOf gives it: none for a file that
// rowOf cannot read (it is still counted). Each row's data is the index of its name. The number of
// names.
int Fill(CSortListCtrl& list, const std::vector<std::string>& names,
         const std::function<std::optional<std::vector<std::string>>(const std::string& name)>& rowOf);

// The name a row of list was filled from, empty when there is none.
std::string NameOfRow(const CSortListCtrl& list, const std::vector<std::string>& names, int row);

} // namespace QueueList
