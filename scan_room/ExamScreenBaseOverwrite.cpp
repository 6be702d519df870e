// A page that the examinee already has: filed for later while pages are scanned, otherwise shown
// beside the stored page in the overwrite confirmation. A corrected sheet is accepted again under
// its new identity; a confirmed overwrite keeps both pages in the screen's "over" folder and is
// logged as "覆盖".
#include "scan_room/ExamScreenBase.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "image/CGxImage.h"
#include "review/COverConfirmDLG.h"
#include "scan_room/OverwriteRules.h"
#include "scan_room/ScanSetupRules.h"

#include <memory>

namespace {

using namespace OverwriteRules;

std::unique_ptr<CGxImage> CopyOf(CGxImage* image) {
    return std::unique_ptr<CGxImage>(image != nullptr ? image->copy() : nullptr);
}

// The sheet takes the identity and the values the operator typed for it.
void TakeEdits(OMR& sheet, const SideEdit& edit, const SheetTexts& texts) {
    if (edit.kind == EditKind::Identity) {
        sheet.ksh = edit.ksh;
        sheet.zwh = edit.zwh;
        sheet.page = texts.page;
    }
    sheet.ssh = texts.room;
    sheet.kgstr = texts.answers;
    sheet.ab = texts.ab;
    sheet.note = texts.kind;
}

} // namespace

int ExamScreenBase::AcceptOverwrite(OMR& record, int row, int quiet) {
    const std::string already = AlreadyScannedText(record, m_examineeList.GetItemText(row, kColName));
    if (quiet != 0 || m_deferErrors != 0)
        throw already;

    OMR stored;
    stored.ksh = record.ksh;
    stored.ksh2 = record.ksh2;
    stored.ssh = record.ssh;
    stored.page = record.page;
    stored.zwh = record.zwh;
    stored.kgstr = CUtils::GetTaggedSection(m_examineeList.GetItemText(row, kColAnswers), record.page);
    std::string storedPath;
    try {
        storedPath =
            CUtils::MakeImagePath(CParam::PICDIR.get(), CParam::TYPE.get(), m_user.km.testh,
                                  ScanSetupRules::SubjectCode(m_subjectText), record.ksh2, record.page);
    } catch (const PathError& e) {
        throw std::string(e.what());
    }
    // The new page, put back in the image control whenever the stored one was shown there.
    const std::unique_ptr<CGxImage> newPage = CopyOf(m_image.GetImage());
    auto newPageCopy = [&] { return CopyOf(m_keptImage ? m_keptImage.get() : newPage.get()); };

    COverConfirmDLG dlg;
    dlg.m_owner = this;
    dlg.SetCurrentOmr(record);
    dlg.SetStoredOmr(stored);
    dlg.m_pageGroups = m_pageGroups;
    dlg.m_message = already;
    dlg.SetImageHandle(CopyOf(m_image.GetImage()));
    dlg.m_kindNames = m_abnormalTypes;
    dlg.m_storedImagePath = storedPath;
    dlg.m_bySeat = m_identifiedBy;
    dlg.DoModal();
    if (dlg.m_result != 1)
        return -3002;

    if (dlg.m_storedImageShown == 1) {
        const SideEdit edit = ClassifyEdit(stored, dlg.m_storedTexts);
        if (edit.kind == EditKind::Identity) {
            TakeEdits(stored, edit, dlg.m_storedTexts);
            ShowImageFile(storedPath);
            // The stored sheet is the one accepted now: an overwrite it meets in turn keeps this
            // image, not the new sheet's.
            std::unique_ptr<CGxImage> newSheet = std::move(m_keptImage);
            KeepShownImage();
            try {
                if (AcceptSheet(stored, 0) > 0) {
                    std::string message;
                    if (SaveCutRegions(CutKey(GetRoomNoText()), FindExamineeInList(stored.ksh, stored.zwh),
                                       stored.page, 0, 0, message) < 1)
                        Message(message);
                }
            } catch (const std::string& refusal) {
                Message("处理旧试卷出现错误!\n考生号:" + stored.ksh + ",试室号:" + stored.ssh +
                        ",页码:" + stored.page + "\n" + refusal);
            }
            m_keptImage = std::move(newSheet);
            m_image.m_image = newPageCopy();
            m_image.DisplayImage(1);
        } else if (edit.kind == EditKind::Answers && dlg.m_storedTexts.answers != stored.kgstr) {
            stored.kgstr = dlg.m_storedTexts.answers;
            std::string codes;
            m_examineeList.SetItemText(
                row, kColAnswers,
                CUtils::CollectPageAnswers(m_examineeList.GetItemText(row, kColAnswers), m_user.km.dtkface,
                                           stored.page, stored.kgstr, codes));
            m_examineeList.SetItemText(row, kColAnswerCodes, codes);
        }
    }

    const SideEdit edit = ClassifyEdit(record, dlg.m_currentTexts);
    if (edit.kind == EditKind::Identity) {
        TakeEdits(record, edit, dlg.m_currentTexts);
        return AcceptSheet(record, 0);
    }
    if (edit.kind == EditKind::Answers)
        TakeEdits(record, edit, dlg.m_currentTexts);

    const bool storedShown = dlg.m_storedImageShown == 1;
    LogOverwrite(record, dlg.m_currentTexts.examineeNo, dlg.m_currentTexts.seat,
                 storedShown ? storedPath : std::string());
    // The old page was loaded for its copy: the new page goes back, to be kept for the examinee.
    if (storedShown)
        m_image.m_image = newPageCopy();
    m_examineeList.SetItemText(row, kColMessage,
                               m_examineeList.GetItemText(row, kColMessage) + "|页" + record.page +
                                   "已存在,被覆盖!");
    return RecordAcceptedPage(record, row);
}

void ExamScreenBase::LogOverwrite(const OMR& record, const std::string& examineeNo, const std::string& seat,
                                  const std::string& storedPath) {
    CScanLog entry = NewScanLog(GetRoomNoText(), FindExamineeInList(examineeNo, seat), "覆盖", record.page);
    std::string folder;
    try {
        folder = KeptCopyFolder(KeptCopy::Over, record, entry.ksh) + "/";
        entry.fn = KeptCopyName(KeptCopy::Over, false, entry.ksh, record.page);
        if (!storedPath.empty())
            entry.overfn = KeptCopyName(KeptCopy::Over, true, entry.ksh, record.page);
    } catch (const PathError& e) {
        Message(e.what());
    }
    if (folder.empty() || entry.fn.empty() || m_image.SaveImageFile(folder + entry.fn, 80) <= 0)
        Message("保存新图片失败");
    if (!storedPath.empty()) {
        m_image.ReleaseImage();
        m_image.LoadImageFile(storedPath);
        if (folder.empty() || entry.overfn.empty() || m_image.SaveImageFile(folder + entry.overfn, 80) <= 0)
            Message("保存旧图片失败");
    }
    m_scanLogs.push_back(entry);
}
