/*
 * Shows one examinee's pages and cut blocks, with list selection driving everything else.
 * SetExaminee must run before the dialog opens, because OnInitDialog builds the file list and
 * picks the first page from its values. Each selection change folds the rows on screen into
 * m_answers before other rows replace them. m_currentPage names the section those rows belong to,
 * so it may move only after StorePageEdits has succeeded.
 */
#include "review/CViewOMRDlg.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "recognition/ResultDraw.h"
#include "review/PageRows.h"
#include "review/ResultList.h"
#include "review/ReviewPrompts.h"

#include <fmt/format.h>

#include <algorithm>

CViewOMRDlg::CViewOMRDlg() : ui::UiDialog(IDD) {
    OnButton(IDC_SAVE_EXIT, [this] { OnSaveExit(); });
    OnButton(IDC_NO_SAVE_EXIT, [this] { OnNoSaveExit(); });
    // A click on another entry moves the list box's selection; so do the arrow keys.
    OnNotify(IDC_FILES, ui::UiNotify::SelChange, [this](const ui::UiNotifyInfo&) { ShowPageImage(); });
}

CViewOMRDlg::~CViewOMRDlg() = default;

void CViewOMRDlg::SetExaminee(int testh, std::string kmh, std::string shownNo, std::string key,
                              std::string name, std::string answers, std::string ab, std::string absent,
                              std::string resultStrings, int pagesPerPaper, std::vector<CClips> clips,
                              PageGroupNames groups, int firstPage) {
    m_testh = testh;
    m_kmh = std::move(kmh);
    m_shownNo = std::move(shownNo);
    m_key = std::move(key);
    m_name = std::move(name);
    m_answers = std::move(answers);
    m_ab = std::move(ab);
    m_absent = std::move(absent);
    m_resultStrings = std::move(resultStrings);
    m_pagesPerPaper = pagesPerPaper;
    m_clips = std::move(clips);
    m_pageGroups = std::move(groups);
    m_firstPage = firstPage;
}

bool CViewOMRDlg::OnInitDialog() {
    ui::UiDialog::OnInitDialog();
    SetDlgItemText(IDC_EXAMINEE_NO, m_shownNo);
    SetDlgItemText(IDC_NAME, m_name);
    ui::UiWnd ab = GetDlgItem(IDC_AB);
    ab.AddString("A卡");
    ab.AddString("B卡");
    ab.SelectString(m_ab + "卡");
    ui::UiWnd absent = GetDlgItem(IDC_ABSENT);
    absent.AddString("缺考");
    absent.AddString("不缺考");
    // Only the exact text "1" counts as absent; anything else, an empty text included, selects the
    // second entry.
    absent.SetCurSel(m_absent == "1" ? 0 : 1);

    ui::UiWnd files = GetDlgItem(IDC_FILES);
    // Every AddString below is paired with one push_back, so a list index is also an index into
    // m_items. With two pages and one cut block, the block is entry 2 and holds clip 0. Sorting
    // the list box or adding an entry on one side only would show the wrong image.
    m_items.clear();
    m_shownItem = -1;
    for (int n = 1; n <= m_pagesPerPaper; ++n) {
        files.AddString(fmt::format("第{}页", n));
        m_items.push_back({n, -1});
    }
    for (std::size_t i = 0; i < m_clips.size(); ++i) {
        const CClips& c = m_clips[i];
        files.AddString(fmt::format("{}大题第{}页第{}块", c.dth, c.pageno, c.kno));
        m_items.push_back({c.pageno, static_cast<int>(i)});
    }

    m_list.SubclassDlgItem(IDC_RESULTS, *this);
    InitResultList(m_list);
    // Scrambled files are read into memory here, so the view itself reads plain files only.
    InitReviewView(m_view, *this, IDC_FRAME);
    m_view.m_scrambled = false;
    GetDlgItem(IDC_HINT).SetTextColor(ui::UiRgb(255, 0, 0));

    // A first page outside 1 to m_pagesPerPaper finds no entry, and the dialog then opens without
    // a page image.
    int first = files.FindStringExact(fmt::format("第{}页", m_firstPage));
    if (first >= 0) {
        files.SetCurSel(first);
        files.SetFocus();
        ShowPageImage();
    }
    return true;
}

// The type comes from the first block in m_clips with the same dth and kno and a non-empty fntype,
// so a block without a type borrows that of a matching one. The page number is not compared. "JPG"
// becomes "jpg"; with no match, CParam::TYPE is used unchanged.
std::string CViewOMRDlg::ClipImagePath(const CClips& clip) const {
    std::string type = CParam::TYPE;
    for (const CClips& c : m_clips) {
        if (c.dth == clip.dth && c.kno == clip.kno && !c.fntype.empty()) {
            type = c.fntype;
            std::transform(type.begin(), type.end(), type.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            break;
        }
    }
    return CutBlockImagePath(m_testh, m_kmh, m_key, clip, type);
}

void CViewOMRDlg::LoadImage(const std::string& path) {
    // Released first, so that a failed load ends in a cleared display and not in the previous
    // page's picture.
    m_view.ReleaseImage();
    if (CParam::securityImage != 0) {
        // The clear image stays in memory: nothing decoded is written to disk.
        std::string error;
        std::vector<unsigned char> plain;
        if (CUtils::ReadScrambledBytes(error, path, m_key, plain) == 1 && !plain.empty()) {
            auto image = std::make_unique<CGxImage>(reinterpret_cast<const char*>(plain.data()),
                                                    static_cast<int>(plain.size()), -1, true);
            // Bytes that do not decode give an empty matrix; such an image is dropped here and the
            // display is cleared below.
            if (!image->getMat().empty())
                m_view.m_image = std::move(image);
        }
    } else {
        m_view.LoadImageFile(path);
    }
    if (m_view.GetImage() != nullptr)
        m_view.DisplayImage();
    else
        m_view.ClearDisplay();
}

// The order matters: StorePageEdits runs while m_currentPage still names the old page, and only
// then do m_shownItem and m_currentPage move on. Storing later would write the old rows into the
// new page's section.
void CViewOMRDlg::ShowPageImage() {
    ui::UiWnd files = GetDlgItem(IDC_FILES);
    if (!StorePageEdits()) {
        // The list box notifies changes of its selection only: pointing it back at the entry still
        // shown lets the operator choose the new entry again once the cell is mended.
        files.SetCurSel(m_shownItem);
        return;
    }
    int selected = files.GetCurSel();
    if (selected < 0 || selected >= static_cast<int>(m_items.size()))
        return;
    m_shownItem = selected;
    const FileItem& item = m_items[selected];
    m_currentPage = std::to_string(item.page);
    std::string path;
    try {
        path = item.clip < 0
                   ? CUtils::MakeImagePath(CParam::PICDIR, CParam::TYPE, m_testh, m_kmh, m_key, m_currentPage)
                   : ClipImagePath(m_clips[item.clip]);
    } catch (const PathError&) {
        path.clear(); // a key that cannot name a file shows no image
    }
    LoadImage(path);
    if (item.clip < 0) {
        // The rows come from m_answers, which already holds earlier corrections, so returning to a
        // page shows it as last edited.
        SetResultRows(m_list, FillPageRows(GroupsOfPage(m_pageGroups, m_currentPage),
                                           CUtils::GetTaggedSection(m_answers, m_currentPage)));
        if (m_view.GetImage() != nullptr)
            drawResultString(&m_view, CUtils::GetBracedSection(m_resultStrings, m_currentPage), false, true);
    } else {
        // A block has no rows of its own. The emptied list also makes StorePageEdits skip the next
        // store; leftover rows would otherwise be written into the section of the block's page.
        SetResultRows(m_list, {});
    }
    std::string text = files.GetLBText(selected);
    SetDlgItemText(IDC_IMAGE_BOX, "图像[" + text + "]");
    SetDlgItemText(IDC_RESULT_BOX, "识别结果[" + text + "]");
}

// An empty list counts as success and leaves m_answers alone. When JoinResultRows refuses the
// rows, the result is false, m_answers keeps its old text, and callers must stay on the page.
bool CViewOMRDlg::StorePageEdits() {
    if (m_list.Widget() == nullptr || m_list.Widget()->topLevelItemCount() == 0)
        return true;
    std::string joined;
    if (!JoinResultRows(m_list, joined))
        return false;
    m_answers = ReplacePageSection(m_answers, m_pagesPerPaper, m_currentPage, joined);
    return true;
}

// The edits are stored before the right is checked. A user without it stays in the dialog, with
// the edits in m_answers but m_result not set to 1.
void CViewOMRDlg::OnSaveExit() {
    if (!StorePageEdits())
        return;
    if (!m_user.CanModifyResults()) {
        ShowMessage("您没有权限手工修改答案");
        return;
    }
    m_result = 1;
    EndDialog(ui::IDOK);
}

// Earlier page changes may already have put edits into m_answers, so the caller has to go by
// m_result or IDCANCEL and not by a comparison of the text.
void CViewOMRDlg::OnNoSaveExit() {
    m_result = 2;
    EndDialog(ui::IDCANCEL);
}

// Enter elsewhere than in the result list closes nothing.
void CViewOMRDlg::OnOK() {}

bool CViewOMRDlg::PreTranslateKey(int vk, bool down) {
    if (down && vk == ui::VK_F5) {
        // Set before the save is tried: it records that the key was pressed, and stays 1 even when
        // OnSaveExit refuses.
        m_f5 = 1;
        OnSaveExit();
        return true;
    }
    return ui::UiDialog::PreTranslateKey(vk, down);
}
