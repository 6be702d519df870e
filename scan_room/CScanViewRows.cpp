// The examinee rows: their two forms, their colours, an examinee's page shown with its marks, and
// the counting match modes.
#include "scan_room/CScanView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "recognition/ResultDraw.h"
#include "scan_room/RoomScanRules.h"

#include <fmt/format.h>

namespace {

constexpr ui::UiColor kRowText = ui::UiRgb(0x25, 0x28, 0x17);
constexpr ui::UiColor kAbsentBack = ui::UiRgb(0xEB, 0xE3, 0x83);
constexpr ui::UiColor kCompletedBack = ui::UiRgb(0xC5, 0xFE, 0xBA);
constexpr ui::UiColor kScanningBack = ui::UiRgb(0xCA, 0xEC, 0xEE);

} // namespace

std::string CScanView::GetRoomNoText() const {
    return m_roomText;
}

int CScanView::AddExamineeRow(const KS& ks, bool scanned) {
    // A negative page count would turn into a huge length when cast to size_t for the progress
    // string.
    const int pages = std::max(m_nPages, 0);
    // The direct-database lists carry the examinee number in ksh alone: it is then also the number
    // the examinee is filed under.
    const std::string storage = ks.ksh2.empty() ? ks.ksh : ks.ksh2;
    const int row = m_examineeList.AddItem(
        fmt::format("{}", ks.zwh), ks.ksh, ks.xm, scanned ? "已完成" : "未扫描",
        std::string(static_cast<std::size_t>(pages), scanned ? '1' : '0'), ks.ab, scanned ? ks.qkflag : "0",
        scanned ? CUtils::BuildPageResultText(ks.kgstr1248, m_pageGroups, m_nPages) : std::string(),
        scanned ? ks.kgstr1248 : std::string(), "", m_roomText, "", storage);
    if (row >= 0 && scanned)
        ColourRow(row);
    return row;
}

// The absent test comes last so that its colour wins over the state's: a completed absentee shows
// the absent colour. A row that is neither scanned, being scanned nor absent keeps the colour it
// has.
void CScanView::ColourRow(int row) {
    const std::string state = m_examineeList.GetItemText(row, kColState);
    if (state == "已完成")
        m_examineeList.SetRowColor(row, kRowText, kCompletedBack);
    else if (state == "正在扫描")
        m_examineeList.SetRowColor(row, kRowText, kScanningBack);
    if (m_examineeList.GetItemText(row, kColAbsent) == "1")
        m_examineeList.SetRowColor(row, kRowText, kAbsentBack);
}

void CScanView::ShowExamineePage(int row) {
    if (row < 0 || row >= m_examineeList.GetItemCount())
        return;
    // The selection counts from 0 and pages from 1, so selection 0 shows page "1".
    const int index = GetDlgItem(1483).GetCurSel();
    // No page chosen: there is no page to show.
    if (index < 0)
        return;
    const std::string page = fmt::format("{}", index + 1);
    const std::string storage = m_examineeList.GetItemText(row, kColStorageNo);
    std::string path;
    try {
        path = CUtils::MakeImagePath(CParam::PICDIR.get(), CParam::TYPE.get(), m_user.km.testh, m_user.km.kmh,
                                     storage, page);
    } catch (const PathError&) {
        return;
    }
    m_image.ReleaseImage();
    // When the page cannot be loaded the display is cleared, so the previous examinee's page is
    // not left standing beside the newly clicked row.
    if (m_image.LoadImageFile(path) < 1) {
        m_image.ClearDisplay();
        return;
    }
    m_image.DisplayImage(1);
    // Drawn after the image is displayed; only the section of the recognition string tagged with
    // this page is used.
    drawResultString(&m_image, CUtils::GetTaggedSection(GetRecognitionString(storage), page), false, false);
}

std::string CScanView::BlankPageImagePath() const {
    // A WIDTH of exactly 150 still takes the _150 image; 151 and above take _200.
    const char* suffix = CParam::WIDTH.get() > 150 ? "_200.jpg" : "_150.jpg";
    return CParam::GetAppDir() + "/" + m_paperSize + suffix;
}

void CScanView::AdvanceModeValue() {
    // Only the two counting modes move on; in the others the entered value stays for the next
    // page.
    if (m_matchMode != kNumberUp && m_matchMode != kSeatUp)
        return;
    m_modeValue = RoomScanRules::AdvanceNumberText(m_modeValue);
    SetDlgItemText(1317, m_modeValue);
}
