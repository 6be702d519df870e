/*
 * Drives the CMNScanDLG dialog through the test driver and checks that its fields are taken over
 * with OK, while Cancel leaves m_ok at 0.
 */
#include "AppTestFixture.h"

#include "app/CMNScanDLG.h"
#include "platform/ui/UiScreenshot.h"

namespace {

using ui::UiDialog;
using ui::UiTestDriver;

UiTestDriver& Driver() {
    return UiTestDriver::Instance();
}

using SimulatedScan = AppTest;

TEST_F(SimulatedScan, ParametersAfterOkOnly) {
    CMNScanDLG dlg;
    // The handler must be registered before DoModal, which returns only once the handler has
    // pressed a button.
    Driver().ExpectDialog(CMNScanDLG::IDD, [](UiDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1105), "A");
        EXPECT_EQ(d.GetDlgItemText(1104), "50");
        d.SetDlgItemText(1105, "B");
        d.SetDlgItemText(1104, "36");
        ui::UiScreenshot::Save(CMNScanDLG::IDD, "simulated-scan-152");
        d.PressButton(ui::IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.m_ok, 1);
    EXPECT_EQ(dlg.m_ab, "B");
    EXPECT_EQ(dlg.m_count, 36);

    CMNScanDLG cancelled;
    Driver().ExpectDialog(CMNScanDLG::IDD, [](UiDialog& d) { d.PressButton(ui::IDCANCEL); });
    EXPECT_EQ(cancelled.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(cancelled.m_ok, 0);
}

} // namespace
