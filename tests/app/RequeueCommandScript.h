// The re-queue command of an upload statistics dialog as an operator meets it: asked with nothing
// chosen, then refused and accepted for the first two failed tasks.
#pragma once

#include "platform/ui/UiDialog.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiListCtrl.h"
#include "platform/ui/UiTestDriver.h"

#include <gtest/gtest.h>

// `failedCount` is the number of failed tasks listed before the command; after the call the first
// two of them have been re-queued.
inline void RequeueFirstTwoFailed(ui::UiTestDriver& driver, ui::UiDialog& d, ui::UiListCtrl& failed,
                                  int failedCount) {
    // Nothing chosen: nothing to do.
    driver.ExpectMessageBox(ui::IDOK, "没有数据,不需要操作");
    d.SendCommand(32856);
    // No leaves all as it was.
    failed.SelectRow(0);
    failed.SelectRow(1);
    driver.ExpectMessageBox(ui::IDNO, "确实要重新上传所选上传失败的学生吗?");
    d.SendCommand(32855);
    EXPECT_EQ(failed.GetItemCount(), failedCount);

    driver.ExpectMessageBox(ui::IDYES, "确实要重新上传所选上传失败的学生吗?");
    driver.ExpectMessageBox(ui::IDOK, "重新上传所选学生成功");
    d.SendCommand(32855);
}
