#include "app/QueueListCommand.h"

#include "app/CSortListCtrl.h"
#include "common/ImageFolderRules.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiIds.h"

#include <QTreeWidget>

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
    for (int row : rows)
        if (!act(row))
            notHandled.push_back(label(row));
    ui::UiCommonDialogs::MessageBox(
        notHandled.empty() ? done : ImageFolderRules::FailedFilesText(failed, notHandled), {}, ui::MB_OK,
        parent);
    return true;
}
