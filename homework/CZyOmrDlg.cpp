/*
 * Lets the operator enter a page's scores by hand on a private copy of the page. EnterByHand fills
 * the copy and the picture before DoModal, because OnInitDialog reads both to set up the view, the
 * grid and the fields. OnSave checks the grid and writes it into the copy, which reaches the
 * caller only when the dialog ends with IDOK.
 */
#include "homework/CZyOmrDlg.h"

#include "app/ImageViewPlacement.h"
#include "common/CUtils.h"
#include "homework/HomeworkCorrection.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"
#include "platform/ui/UiIds.h"
#include "recognition/ResultDraw.h"

#include <fmt/format.h>

CZyOmrDlg::CZyOmrDlg() : ui::UiDialog(IDD) {
    OnButton(IDC_SAVE, [this] { OnSave(); });
    OnButton(IDC_CANCEL, [this] { OnCancel(); });
}

CZyOmrDlg::~CZyOmrDlg() = default;

bool CZyOmrDlg::EnterByHand(OMR_ZY& page, const CGxImageView& view) {
    CZyOmrDlg dlg;
    dlg.m_page = page;
    dlg.m_dib = view.CopyImageToDIB();
    if (dlg.DoModal() != ui::IDOK)
        return false;
    page = dlg.m_page;
    return true;
}

bool CZyOmrDlg::OnInitDialog() {
    ui::UiDialog::OnInitDialog();
    m_scoreList.SubclassDlgItem(IDC_SCORES, *this);
    m_scoreList.AddColumn("序号", 50);
    m_scoreList.AddColumn("分数", 60);
    m_scoreList.SetGridLines(true);
    if (QTreeWidget* list = m_scoreList.Widget()) {
        list->setRootIsDecorated(false);
        list->setAllColumnsShowFocus(true); // full-row selection
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    // Only the score column can be edited; column 0 holds the row number, one higher than the item
    // index.
    m_scoreList.m_editableColumns = {1};
    for (int r = 0; r < kRows; ++r)
        m_scoreList.InsertItem(r, std::to_string(r + 1));

    ImageViewPlacement::SetUp(m_view, *this, IDC_FRAME, ImageViewPlacement::Placeholder::Keep);
    if (m_dib) {
        m_view.LoadDIB(m_dib.get());
        // The view holds its own copy now: the handed-over picture is freed here.
        m_dib.reset();
        m_view.DisplayImage();
        // The marks go over the picture at the zoom it is shown with.
        m_view.FitWidth();
        if (!m_page.omrstr.empty())
            drawResultString(&m_view, m_page.omrstr, false, true);
    } else {
        m_view.ClearDisplay();
        m_view.FitWidth();
    }

    // A page without a number starts as 1 and one without a seat as 0; OnSave writes these back as
    // text if they are left alone.
    m_pageNo = m_page.zypno.empty() ? 1 : CUtils::ToInt(m_page.zypno);
    m_seat = m_page.zwh.empty() ? 0 : CUtils::ToInt(m_page.zwh);
    const int count = m_page.GetItemCount();
    // Rows from count on keep the blank score they were inserted with.
    for (int r = 0; r < count; ++r)
        m_scoreList.SetItemText(r, 1, m_page.items[static_cast<std::size_t>(r)].value);
    m_message = m_page.msg;
    UpdateData(false);
    return true;
}

void CZyOmrDlg::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Int(IDC_SEAT, m_seat);
    dx.Int(IDC_PAGE, m_pageNo);
    dx.Text(IDC_MESSAGE, m_message);
}

void CZyOmrDlg::OnSave() {
    // Ends a cell edit still in progress, so the score being typed is in the grid before it is
    // read.
    m_scoreList.CommitEdit();
    if (!UpdateData(true))
        return;
    for (int r = 0; r < kRows; ++r) {
        std::string text = m_scoreList.GetItemText(r, 1);
        // Strips leading blanks only: "  1" becomes "1". For a cell of blanks the search finds
        // nothing and the erase empties the text, which then passes as no score.
        text.erase(0, text.find_first_not_of(' '));
        if (!text.empty() && !HomeworkCorrection::IsAllowedScore(text)) {
            ui::UiCommonDialogs::MessageBox(fmt::format("第{}成绩非法，\n合法成绩在0跟2之间", r + 1), {},
                                            ui::MB_OK);
            return;
        }
        // When a later row is refused, the rows before it are already stored in m_page. The caller
        // sees none of that without IDOK, and the next save writes them again.
        m_page.items[static_cast<std::size_t>(r)].value = text;
    }
    m_page.zwh = std::to_string(m_seat);
    m_page.zypno = std::to_string(m_pageNo);
    EndDialog(ui::IDOK);
}

// OnSave calls EndDialog itself and does not pass through here.
void CZyOmrDlg::OnOK() {}
