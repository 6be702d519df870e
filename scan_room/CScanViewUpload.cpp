// Re-cropping and image upload: the answer blocks cut again from the stored page images, examinees
// queued on the server for the image upload system, and one examinee's images sent directly.
#include "scan_room/CScanView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "data/WSClient.h"
#include "platform/ui/UiIds.h"
#include "scan_room/ScanSetupRules.h"

// Cuts pages 1 to m_nPages one after another. The first path or save error returns false with its
// text in error, and the pages cut before it stay cut.
bool CScanView::RecropExaminee(const std::string& storageNo, std::string& error) {
    const std::string kmh = ScanSetupRules::SubjectCode(m_subjectText);
    const int testh = m_user.km.testh;
    for (int n = 1; n <= m_nPages; ++n) {
        const std::string page = CUtils::IntToStr(n);
        std::string path;
        try {
            path = CUtils::MakeImageFolder(CParam::PICDIR.get(), testh, kmh, storageNo, 0, 1) + "/" +
                   CUtils::MakeImageFileNameNoPage(testh, kmh, CParam::TYPE.get(), storageNo, page);
        } catch (const PathError& e) {
            error = e.what();
            return false;
        }
        // The old image must be released first. The result of the load is not tested; an image
        // still missing afterwards is what marks a page as never scanned, and the previous page
        // left in place would be cut under this page's number.
        m_image.ReleaseImage();
        m_image.LoadImageFile(path);
        m_image.DisplayImage();
        // A page that was never scanned is skipped without a word.
        if (m_image.GetImage() == nullptr)
            continue;
        // A result of 0 counts as failure too, and the text shown to the operator is whatever the
        // save put into error.
        if (SaveSheetImages(GetRoomNoText(), storageNo, page, 0, 0, 0, 0, error) <= 0)
            return false;
    }
    return true;
}

void CScanView::OnRecropSelected() {
    UpdateData(true);
    // Only the first selected row is taken, even when several are selected.
    const int row = m_examineeList.GetFirstSelectedRow();
    if (row < 0) {
        Message("请要重新裁切的考生!");
        return;
    }
    if (Ask("确实要重新裁切所选考生吗?") != ui::IDYES)
        return;
    std::string error;
    if (!RecropExaminee(m_examineeList.GetItemText(row, kColStorageNo), error)) {
        Message(error);
        return;
    }
    Message("裁切所选考生完成");
}

void CScanView::OnRecropAll() {
    UpdateData(true);
    const int rows = m_examineeList.GetItemCount();
    if (rows == 0) {
        Message("没有考生需要重新裁切");
        return;
    }
    if (Ask("确实要重新裁切所有考生吗?") != ui::IDYES)
        return;
    std::string error;
    // Stops at the first examinee that fails; those before it have already been cut again, and the
    // closing message appears only when all went through.
    for (int row = 0; row < rows; ++row) {
        if (!RecropExaminee(m_examineeList.GetItemText(row, kColStorageNo), error)) {
            Message(error);
            return;
        }
    }
    Message("裁切所有考生完成");
}

// Both upload commands end here. The examinees are named by storage number, and the caller's
// success text is shown only for a result of 1; otherwise the returned error follows the failure
// text.
void CScanView::SendUploadMarks(const std::vector<std::string>& storageNos, const std::string& done) {
    std::string error;
    const int result =
        WSClient::UploadExamineePicture(error, m_user.userid, m_user.km.testh, m_user.km.kmh, storageNos);
    Message(result == 1 ? done : "操作失败!\n" + error);
}

void CScanView::OnMarkUploadSelected() {
    const int row = m_examineeList.GetFirstSelectedRow();
    if (row < 0) {
        Message("请选择要重新上传图片的考生!");
        return;
    }
    if (Ask("确实要重新上传考生:" + m_examineeList.GetItemText(row, kColExamineeNo) + " 的图片吗??") !=
        ui::IDYES)
        return;
    // The question above names the examinee number, but the request carries the storage number,
    // which can differ from it.
    SendUploadMarks({m_examineeList.GetItemText(row, kColStorageNo)},
                    "操作成功!\n已把该考生图片放入上传队列,\n稍后图片上传系统将上传该图片,\n"
                    "请确实图片上传系统正在运行");
}

void CScanView::OnMarkUploadAll() {
    const int rows = m_examineeList.GetItemCount();
    if (rows == 0) {
        Message("没有考生图片需要上传!");
        return;
    }
    if (Ask("确实要所有考生的图片吗?") != ui::IDYES)
        return;
    // Takes the storage number of every listed row, whatever its scan state, and sends them
    // together in one request.
    std::vector<std::string> storageNos;
    for (int row = 0; row < rows; ++row)
        storageNos.push_back(m_examineeList.GetItemText(row, kColStorageNo));
    SendUploadMarks(storageNos, "操作成功!\n已把所有考生图片放入上传队列,\n稍后图片上传系统将上传该图片,\n"
                                "请确实图片上传系统正在运行");
}
