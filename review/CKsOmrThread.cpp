/*
 * Runs the panel's batch recognition off the UI thread, one row at a time. A row whose image
 * cannot be read is still handed over, with found false.
 */
#include "review/CKsOmrThread.h"

#include "app/CGxImageView.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/UiWorker.h"
#include "recognition/PageRecord.h"
#include "review/CKsOmrPanel.h"

void CKsOmrThread::Run(ui::UiWorker& worker) {
    for (int row = 0; row < static_cast<int>(m_job.paths.size()) && !worker.StopRequested(); ++row) {
        const std::string& path = m_job.paths[row];
        std::unique_ptr<CGxImage> image;
        const bool found = !path.empty() && CGxImageView::ReadImageFile(path, m_job.scrambled, m_job.nameKey,
                                                                        m_job.imageKey, image) == 1;
        OMR record;
        if (found)
            record = RecognizePageRecord(m_job.tpl, *image, 1, m_job.options);
        // The lambda borrows this iteration's locals, so it has to finish before SendToUi returns.
        ui::UiApp::SendToUi([&] { m_owner->TakeWalkRow(row, path, found, record, std::move(image)); });
    }
    ui::UiApp::SendToUi([this] { m_owner->EndWalk(); });
}
