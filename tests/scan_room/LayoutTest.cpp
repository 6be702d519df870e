/*
 * Opens six scan room dialogs one after another and measures the texts on them. Each is shown
 * modally under its own template id; the handler walks its child widgets, checks width and glyphs,
 * and ends the dialog so that the loop can go on to the next.
 */
#include "scan_room/CBatchscanKcConfirmDlg.h"
#include "scan_room/CBatscanComfirmDlg.h"
#include "scan_room/CBatscanSsConfirmDlg.h"
#include "scan_room/CQkDialog.h"
#include "scan_room/CSelectSSDLG.h"
#include "scan_room/CSelectTmpSSDLG.h"

#include "ScanRoomDialogFixture.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>

#include <memory>

namespace {

using Layouts = ScanRoomDialogTest;

// Every label and button of the dialogs shows its whole text, in a font that has its glyphs.
TEST_F(Layouts, TextsFitTheirControls) {
    std::vector<std::unique_ptr<ui::UiDialog>> dialogs;
    dialogs.push_back(std::make_unique<CBatscanComfirmDlg>());
    dialogs.push_back(std::make_unique<CBatscanSsConfirmDlg>());
    dialogs.push_back(std::make_unique<CBatchscanKcConfirmDlg>());
    dialogs.push_back(std::make_unique<CQkDialog>());
    dialogs.push_back(std::make_unique<CSelectSSDLG>());
    dialogs.push_back(std::make_unique<CSelectTmpSSDLG>());
    for (auto& dialog : dialogs) {
        SCOPED_TRACE(dialog->TemplateId());
        driver.ExpectDialog(dialog->TemplateId(), [](ui::UiDialog& d) {
            for (QWidget* w : d.Widget()->findChildren<QWidget*>()) {
                QString text;
                if (auto* label = qobject_cast<QLabel*>(w))
                    text = label->text();
                else if (auto* button = qobject_cast<QAbstractButton*>(w))
                    text = button->text();
                // Widgets that are neither label nor button leave text empty as well, so this
                // skips them together with blank captions.
                if (text.isEmpty())
                    continue;
                const QFontMetrics metrics(w->font());
                // The text is measured as one line; a text exactly as wide as the control still
                // passes.
                EXPECT_LE(metrics.horizontalAdvance(text), w->contentsRect().width()) << text.toStdString();
                for (QChar c : text)
                    EXPECT_TRUE(metrics.inFont(c)) << text.toStdString();
            }
            // Without this the modal loop would go on and DoModal below would not return.
            d.EndDialog(ui::IDCANCEL);
        });
        dialog->DoModal();
    }
}

} // namespace
