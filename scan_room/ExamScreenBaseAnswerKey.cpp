// The answer-key scan that the screens share: one page, taken in answer-key mode, saved as the
// key image, recognised and shown with its result.
#include "scan_room/ExamScreenBase.h"

#include "common/CParam.h"
#include "image/CGxImage.h"
#include "review/COmrDialog.h"

void ExamScreenBase::OnScanAnswerKey() {
    if (!m_user.CanScanAnswerKey()) {
        Message("你没有权限扫描正确答案");
        return;
    }
    // The mode flags are set after UpdateData(true), so that values read from the controls cannot
    // overwrite them.
    UpdateData(true);
    m_twoSided = 0;
    m_answerKeyMode = 1;
    m_singleSheet = 1;
    EnableScanControls(false);
    AcquirePages();
    EnableScanControls(true);
}

// Returns true when the page was used as the answer key. The mode is cleared with the first page,
// so a second page gets false and is left to the caller.
bool ExamScreenBase::TakeAnswerKeyPage(HGLOBAL bitmap) {
    if (m_answerKeyMode == 0)
        return false;
    SaveAnswerKeyImage(bitmap);
    m_answerKeyMode = 0;
    return true;
}

// The key file is written after rotation but before binarizing, border removal and erasing, so it
// keeps the page without those three steps. Recognition runs on the processed image.
void ExamScreenBase::SaveAnswerKeyImage(HGLOBAL bitmap) {
    if (bitmap == nullptr) {
        Message("图片不存在!");
        return;
    }
    m_image.ReleaseImage();
    m_image.LoadDIBHandle(bitmap);
    m_image.DisplayImage(1);
    if (CParam::NEED_ROTATE.get() != 0)
        m_image.RotateView(CParam::ROTATE_VALUE.get(), true);
    int saved = 0;
    try {
        saved = m_image.SaveImageFile(CParam::GetTestDir() + "/kgda" + CParam::TYPE.get(), 80);
    } catch (const std::exception&) {
    }
    // Both screens say so: the key image is the one file this scan leaves behind.
    if (saved <= 0)
        Message("保存图片失败");
    CGxImage* shown = m_image.GetImage();
    if (shown != nullptr && shown->bitCount != 1 && CParam::OmrImage.get() == 0)
        m_image.BinarizeView(CParam::OmrBinarize.get(), true);
    if (CParam::CHK_REMOVE_BORDER.get() != 0)
        RemoveBorders();
    if (CParam::ERASE.get() != 0) {
        const int x = CParam::ERASE_X.get();
        const int y = CParam::ERASE_Y.get();
        // The rectangle is passed as two corners: x 100 with a width of 50 clears up to 150.
        m_image.ClearImageRect(x, y, x + CParam::ERASE_WIDTH.get(), y + CParam::ERASE_HEIGHT.get(), 255);
    }
    KeepShownImage();
    OMR record = RecognizePage("", CParam::checktype.get() == 1);
    // The barcode is read only when recognition gave neither number and the subject's barcodeFlag
    // is 1. An empty code leaves the record as it was.
    if (record.ksh.empty() && record.zwh.empty() && m_user.km.barcodeFlag == 1) {
        const std::string code = ReadBarcode(m_keptImage.get());
        if (!code.empty()) {
            record.ksh = code;
            m_identifiedBy = 0;
        }
    }
    COmrDialog dlg(Widget());
    dlg.SetOmr(record);
    dlg.DoModal();
}

void ExamScreenBase::EnableScanControls(bool on) {
    for (int id : {1002, 1039, 1024, 1000, 1004, 1214, 1106, 1181, 1208, 1182, 1209, 1068, 1246, 1247, 1230,
                   1231, 1277, 1278}) {
        ui::UiWnd control = GetDlgItem(id);
        // A screen that lacks one of these ids yields a null widget, which is skipped.
        if (control.Widget() != nullptr)
            control.EnableWindow(on);
    }
}
