/*
 * Takes one examinee's data through SetExaminee and lets two lists, pages and cut blocks, drive a
 * shared picture view and result list. Choosing a page loads its picture, slices that page's
 * answers out of m_answers and draws the stored result string on top; choosing a block shows a
 * picture alone. A choice in one list clears the other, and OnModifyResult relies on this to tell
 * whether a page is shown. Corrections reach the opener through m_output. SetExaminee has to run
 * before the dialog opens, since OnInitDialog reads what it stores.
 */
#include "review/CKsImageDLG.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "recognition/ResultDraw.h"
#include "review/CKgdaDlg.h"
#include "review/CPageOmr.h"
#include "review/PageRows.h"
#include "review/ReviewPrompts.h"

#include <fmt/format.h>

CKsImageDLG::CKsImageDLG() : ui::UiDialog(IDD) {
    OnButton(IDC_MODIFY, [this] { OnModifyResult(); });
    OnButton(IDC_VIEW_ANSWERS, [this] { OnViewAnswers(); });
    OnButton(IDC_SAVE_EXIT, [this] { Leave(1); });
    OnButton(IDC_EXIT, [this] { Leave(2); });
    const auto page = [this](const ui::UiNotifyInfo&) { OnPageSelect(); };
    const auto clip = [this](const ui::UiNotifyInfo&) { OnClipSelect(); };
    // Both events run the same handler, so a double-click on the entry already selected loads it
    // again.
    for (ui::UiNotify::Code code : {ui::UiNotify::SelChange, ui::UiNotify::DblClk}) {
        OnNotify(IDC_PAGES, code, page);
        OnNotify(IDC_CLIPS, code, clip);
    }
    OnNotify(IDC_RESULTS, ui::UiNotify::DblClk, [this](const ui::UiNotifyInfo&) { OnModifyResult(); });
}

CKsImageDLG::~CKsImageDLG() = default;

void CKsImageDLG::SetExaminee(int testh, std::string kmh, std::string shownNo, std::string ksh,
                              std::string name, int pageCount, std::vector<CClips> clips,
                              PageGroupNames groups, std::string answers, std::string ab, std::string absent,
                              std::string resultStrings) {
    m_testh = testh;
    m_kmh = std::move(kmh);
    m_shownNo = std::move(shownNo);
    m_ksh = std::move(ksh);
    m_name = std::move(name);
    m_pageCount = pageCount;
    m_clips = std::move(clips);
    m_pageGroups = std::move(groups);
    m_answers = std::move(answers);
    // Starts as the incoming answers, so an opener that reads m_output after no correction gets
    // them unchanged. The copy has to follow the move into m_answers, because the parameter is
    // spent by then.
    m_output = m_answers;
    m_ab = std::move(ab);
    m_absent = std::move(absent);
    m_resultStrings = std::move(resultStrings);
}

std::vector<std::array<std::string, 5>> CKsImageDLG::PairedRows(const std::vector<std::string>& groups,
                                                                const std::string& pageAnswers) {
    std::vector<std::array<std::string, 5>> rows;
    // Steps two groups at a time: five groups give i = 0, 2, 4 and so three rows. At i = 4 the
    // test 5 < 5 fails, which leaves cells 3 and 4 of the last row empty.
    for (std::size_t i = 0; i < groups.size(); i += 2) {
        std::array<std::string, 5> row;
        row[0] = CUtils::TypeCodeToName(groups[i]);
        row[1] = CUtils::FindItemValue(pageAnswers, groups[i]);
        if (i + 1 < groups.size()) {
            row[3] = CUtils::TypeCodeToName(groups[i + 1]);
            row[4] = CUtils::FindItemValue(pageAnswers, groups[i + 1]);
        }
        rows.push_back(row);
    }
    return rows;
}

void CKsImageDLG::ShowPageResults(const std::string& page, const std::string& pageAnswers) {
    // Emptied before the lookup, so a page without an entry in m_pageGroups leaves a blank list
    // and not the previous page's rows.
    m_results.DeleteAllItems();
    auto it = m_pageGroups.find(page);
    if (it == m_pageGroups.end())
        return;
    for (const auto& cells : PairedRows(it->second, pageAnswers)) {
        int row = m_results.AddItem(cells[0], cells[1], cells[2], cells[3], cells[4]);
        // The right half is coloured only when a second group's name is there; an odd last row
        // keeps the default background.
        bool second = !cells[3].empty();
        m_results.SetItemColor(row, 0, kText, kGroupBack);
        m_results.SetItemColor(row, 1, kText, kResultBack);
        m_results.SetItemColor(row, 2, kText, kMiddleBack);
        if (second) {
            m_results.SetItemColor(row, 3, kText, kGroupBack);
            m_results.SetItemColor(row, 4, kText, kResultBack);
        }
    }
}

void CKsImageDLG::ShowPicture(const std::string& path) {
    m_view.ReleaseImage();
    m_view.LoadImageFile(path);
    m_view.FitWidth();
    // GetImage decides whether the load worked: without an image the view is cleared, so no
    // earlier picture stays on screen.
    if (m_view.GetImage() != nullptr)
        m_view.DisplayImage();
    else
        m_view.ClearDisplay();
}

// Draws onto the image now in the view, so it has to come after ShowPicture; with no image it does
// nothing.
void CKsImageDLG::DrawPageResult(const std::string& page) {
    if (m_view.GetImage() != nullptr)
        drawResultString(&m_view, CUtils::GetBracedSection(m_resultStrings, page), false, true);
}

bool CKsImageDLG::OnInitDialog() {
    ui::UiDialog::OnInitDialog();
    InitReviewView(m_view, *this, IDC_FRAME);
    SetDlgItemText(IDC_SHOWN_NO, m_shownNo);
    SetDlgItemText(IDC_NAME, m_name);
    ui::UiWnd pages = GetDlgItem(IDC_PAGES);
    for (int p = 1; p <= m_pageCount; ++p)
        pages.AddString(fmt::format("第{}页", p));
    pages.SetCurSel(0);
    ui::UiWnd clips = GetDlgItem(IDC_CLIPS);
    for (const CClips& c : m_clips)
        clips.AddString(fmt::format("{}大题第{}页第{}块", c.dth, c.pageno, c.kno));

    // The rest of the method shows page 1 itself, in step with the selection set at index 0 above.
    SetDlgItemText(IDC_PICTURE_BOX, "第1页");
    try {
        ShowPicture(CUtils::MakeImagePath(CParam::PICDIR, CParam::TYPE, m_testh, m_kmh, m_ksh, "1"));
    } catch (const PathError&) {
        m_view.ClearDisplay(); // an examinee number that cannot name a file shows no picture
    }
    std::string section = CUtils::GetTaggedSection(m_answers, "1");
    SetDlgItemText(IDC_DISPLAY, CUtils::FormatDefinition(section));
    // The list has to be attached before its headings are set and ShowPageResults adds rows.
    m_results.SubclassDlgItem(IDC_RESULTS, *this);
    // Five title and width pairs, in the order of the cells from PairedRows; the narrow third
    // column separates the two halves.
    m_results.SetHeadings("识别区域,81;识别结果,168;  ,20;识别区域,81;识别结果,168");
    m_results.Widget()->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_results.SetGridLines(true);
    ShowPageResults("1", section);
    DrawPageResult("1");
    GetDlgItem(IDC_MODIFY).EnableWindow(true);
    SetDlgItemText(IDC_AB, fmt::format("{}卡", m_ab));
    // Any value other than "1", an empty one included, reads as not absent.
    SetDlgItemText(IDC_ABSENT, m_absent == "1" ? "缺考" : "不缺考");
    return true;
}

void CKsImageDLG::OnPageSelect() {
    ui::UiWnd pages = GetDlgItem(IDC_PAGES);
    int index = pages.GetCurSel();
    if (index < 0)
        return;
    // List positions count from 0 and page keys from 1: index 2 is page "3".
    std::string page = std::to_string(index + 1);
    SetDlgItemText(IDC_PICTURE_BOX, pages.GetLBText(index));
    try {
        ShowPicture(CUtils::MakeImagePath(CParam::PICDIR, CParam::TYPE, m_testh, m_kmh, m_ksh, page));
    } catch (const PathError&) {
        m_view.ClearDisplay();
    }
    // Drops the block selection, so that the two lists do not both claim the picture.
    GetDlgItem(IDC_CLIPS).SetCurSel(-1);
    std::string section = CUtils::GetTaggedSection(m_answers, page);
    SetDlgItemText(IDC_DISPLAY, CUtils::FormatDefinition(section));
    ShowPageResults(page, section);
    DrawPageResult(page);
    GetDlgItem(IDC_MODIFY).EnableWindow(true);
}

void CKsImageDLG::OnClipSelect() {
    ui::UiWnd clips = GetDlgItem(IDC_CLIPS);
    int index = clips.GetCurSel();
    // The list was filled from m_clips in order, so its index also addresses the vector; the upper
    // bound guards that access.
    if (index < 0 || index >= static_cast<int>(m_clips.size()))
        return;
    SetDlgItemText(IDC_PICTURE_BOX, clips.GetLBText(index));
    const CClips& clip = m_clips[index];
    try {
        // A block without its own fntype falls back to the general CParam::TYPE.
        ShowPicture(CutBlockImagePath(m_testh, m_kmh, m_ksh, clip,
                                      clip.fntype.empty() ? CParam::TYPE.get() : clip.fntype));
    } catch (const PathError&) {
        m_view.ClearDisplay();
    }
    // With no page selected, OnModifyResult returns at once. That matters beyond the disabled
    // button, because a double-click on the result list calls it too.
    GetDlgItem(IDC_PAGES).SetCurSel(-1);
    SetDlgItemText(IDC_DISPLAY, "");
    // Looks up "999" with no answers, a key meant to match no page, so that the result list is
    // emptied.
    ShowPageResults("999", "");
    GetDlgItem(IDC_MODIFY).EnableWindow(false);
}

// Hands the page editor just the chosen page's part of the data, then puts the accepted text back
// into the whole. m_user must have been set by the opener, as SetExaminee does not fill it and
// ReplacePageSection is given its dtkface.
void CKsImageDLG::OnModifyResult() {
    int index = GetDlgItem(IDC_PAGES).GetCurSel();
    if (index < 0)
        return;
    std::string page = std::to_string(index + 1);
    CPageOmr editor;
    editor.m_answers = CUtils::GetTaggedSection(m_answers, page);
    editor.m_resultString = CUtils::GetBracedSection(m_resultStrings, page);
    editor.m_groupNames = GroupsOfPage(m_pageGroups, page);
    // The editor owns a copy, so the picture in this view stays valid whatever the editor does
    // with its own.
    if (m_view.GetImage() != nullptr)
        editor.m_image.reset(m_view.GetImage()->copy());
    editor.m_user = m_user;
    editor.DoModal();
    // A result other than 1 drops the edit before m_answers or m_output is touched.
    if (editor.m_result != 1)
        return;
    m_answers = ReplacePageSection(m_answers, m_user.km.dtkface, page, editor.m_output);
    m_output = m_answers;
    ShowPageResults(page, editor.m_output);
}

void CKsImageDLG::OnViewAnswers() {
    CKgdaDlg entry;
    entry.m_definitionIn = m_answers;
    entry.m_keys = GroupsOfPage(m_pageGroups, "1");
    entry.DoModal();
    // Accepted answers go to m_output alone; m_answers, which the page display reads, is not
    // changed here.
    if (entry.m_result == 1)
        m_output = entry.GetAnswers();
}

// Both exits end the dialog with IDOK, so the opener has to tell them apart by m_result and not by
// the dialog's return value.
void CKsImageDLG::Leave(int result) {
    m_result = result;
    EndDialog(ui::IDOK);
}

bool CKsImageDLG::PreTranslateKey(int vk, bool down) {
    // Acts on the press alone, so releasing F4 does not leave a second time.
    if (down && vk == ui::VK_F4) {
        Leave(1);
        return true;
    }
    return ui::UiDialog::PreTranslateKey(vk, down);
}
