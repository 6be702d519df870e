// The site screen's side of the upload queue: starting and stopping its upload thread, the status
// button 1121 that the thread's counts are posted to, and the exit question with the queue's counts.
#include "scan_site/CScanKcView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiOwner.h"
#include "scan_site/CKcUpload.h"
#include "scan_site/CKcUploadThread.h"
#include "scan_site/CKcUploadTotalDlg.h"

#include <fmt/format.h>

std::vector<std::string> CScanKcView::GetPendingUploads() const {
    try {
        return CUtils::ListFiles(CParam::GetUploadTaskDir(m_user.km.testh, m_user.km.kmh), ".ini");
    } catch (const std::exception&) {
        return {};
    }
}

int CScanKcView::CountFailedUploads() const {
    try {
        return static_cast<int>(
            CUtils::ListFiles(CParam::GetUploadFailedDir(m_user.km.testh, m_user.km.kmh), ".ini").size());
    } catch (const std::exception&) {
        return 0;
    }
}

void CScanKcView::SetUploadStatus(int waiting, int failed) {
    GetDlgItem(1121).SetWindowText(fmt::format("上传情况 [{}, {}]", waiting, failed));
}

void CScanKcView::OnUploadStatus() {
    CKcUploadTotalDlg dlg(nullptr);
    dlg.m_testh = m_user.km.testh;
    dlg.m_kmh = m_user.km.kmh;
    dlg.DoModal();
}

void CScanKcView::StartUploadThread() {
    CKcUploadThread::Settings settings;
    settings.testh = m_user.km.testh;
    settings.kmh = m_user.km.kmh;
    settings.pages = m_user.km.dtkface;
    settings.picRoot = CParam::PICDIR.get();
    settings.imageType = CParam::TYPE.get();
    // The thread reaches the screen through posts that run only while the screen lives.
    m_uploadThread = CKcUploadThread::Start(
        settings, CKcUploadThread::PostedTo(ui::UiOwner(*this), [this](int waiting, int failed) {
            SetUploadStatus(waiting, failed);
        }));
}

void CScanKcView::StopUploadThread() {
    CKcUploadThread::Stop(m_uploadThread);
}

int CScanKcView::ConfirmExit() {
    std::string question = "确实要退出考场扫描吗";
    if (!GetPendingUploads().empty())
        question = "有未上传的答题卡,\n确实要退出考场扫描吗?";
    else if (const int failed = CountFailedUploads(); failed > 0)
        question = fmt::format("有上传失败的答题卡:{},\n确实要退出考场扫描吗?", failed);
    return Ask(question) == ui::IDYES ? 1 : 0;
}
