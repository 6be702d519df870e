/*
 * Lists the examinees of the chosen site and lets their answers be recognised again, corrected and
 * saved. The list cells are the working data: OnRefresh fills them, WriteRow and OnModify change
 * them, and OnSave reads them back. Beside them m_storedResults keeps the full result strings,
 * keyed by the text of column COL_KSH, for drawing, for the editor and for saving. A walk over all
 * rows runs on m_worker and comes back through TakeWalkRow and EndWalk. While it runs, m_walking
 * and the disabled controls keep the user from changing rows under it.
 */
#include "review/CKsOmrPanel.h"

#include "app/FormGrowLayout.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/KS.h"
#include "common/Kc.h"
#include "common/PathError.h"
#include "data/WSClient.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"
#include "platform/ui/UiIds.h"
#include "recognition/PageRecord.h"
#include "recognition/ResultDraw.h"
#include "recognition/TMbTemplate.h"
#include "review/CKsOmrThread.h"
#include "review/CPageOmr.h"
#include "review/PageRows.h"
#include "review/ReviewPrompts.h"

#include <fmt/format.h>

#include <vector>

CKsOmrPanel::CKsOmrPanel(const CUser& user) : ui::UiDialog(IDD), m_user(user) {
    OnButton(IDC_REFRESH, [this] { OnRefresh(); });
    OnButton(IDC_RECOGNIZE_ALL, [this] { OnRecognizeAll(); });
    OnButton(IDC_RECOGNIZE_SELECTED, [this] { OnRecognizeSelected(); });
    OnButton(IDC_SAVE, [this] { OnSave(); });
    OnButton(IDC_MODIFY, [this] { OnModify(); });
    OnNotify(IDC_SITE, ui::UiNotify::SelChange, [this](const ui::UiNotifyInfo&) { OnRefresh(); });
    // Item -1 is no row. During a walk the view shows the walk's own rows, so clicks are ignored
    // too.
    OnNotify(IDC_LIST, ui::UiNotify::Click, [this](const ui::UiNotifyInfo& n) {
        if (n.item != -1 && !m_walking)
            ShowExaminee(n.item);
    });
    OnNotify(IDC_LIST, ui::UiNotify::DblClk, [this](const ui::UiNotifyInfo&) { OnModify(); });
    LoadTemplate();
}

// The walk holds a raw pointer to this panel, so its thread has to end before the members go, even
// if OnDestroyView has not run.
CKsOmrPanel::~CKsOmrPanel() {
    StopWalk();
}

void CKsOmrPanel::LoadTemplate() {
    LoadReviewTemplate(m_user, m_template, m_pageGroups);
}

void CKsOmrPanel::OnInitialUpdate() {
    LayoutControls();
    InitReviewView(m_imageView, *this, IDC_FRAME);
    if (m_layout)
        m_layout->Apply();
    // Set before UpdateData(false), which copies it into the subject control through
    // DoDataExchange.
    m_subjectText = m_user.km.kmh + "." + m_user.km.mc;
    InitList();
    LoadSites();
    UpdateData(false);
}

// Shares of the extra width and height: the list grows down, the picture both ways.
void CKsOmrPanel::LayoutControls() {
    m_layout = GrowReviewForm(
        *this, m_imageView, IDC_FRAME, 1344, 1473,
        {{1344, 1, 0, 0}, {1349, 0, 1, 0}, {IDC_LIST, 0, 1, 0}, {1473, 1, 1, 0}, {IDC_FRAME, 1, 1, 0}});
}

void CKsOmrPanel::InitList() {
    m_examineeList.SubclassDlgItem(IDC_LIST, *this);
    // The order must match the COL_ enum, since cells are read and written by those indexes. Each
    // heading is passed as "title,width", for example "姓名,88".
    static const std::pair<const char*, int> kColumns[] = {
        {"考生号", 100},   {"姓名", 88},          {"状态", 50},    {"缺考", 40}, {"AB卡", 40},
        {"错误信息", 160}, {"客观题答案串", 480}, {"1248串", 240}, {"ksh0", 100}};
    for (const auto& [title, width] : kColumns)
        m_examineeList.SetHeadings(fmt::format("{},{}", title, width));
    if (QTreeWidget* list = m_examineeList.Widget()) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setAllColumnsShowFocus(true);
    }
}

void CKsOmrPanel::LoadSites() {
    std::string error;
    std::vector<Kc> sites;
    const int rc =
        WSClient::GetSites(error, m_user.km.testh, m_user.km.kmh, m_user.param.sxh, m_user.param.kchs, sites);
    ui::UiWnd combo = GetDlgItem(IDC_SITE);
    // On failure the combo gets no entries, not even the prompt.
    if (rc != 1) {
        ShowMessage(fmt::format("初始化考场信息失败, 返回代码:{}\n错误信息:{}", rc, error));
        return;
    }
    // The prompt takes index 0 and holds no dot, which is how OnRefresh tells it from a site. The
    // number before the dot in the other entries is what OnRefresh parses back.
    combo.AddString("请选择考场");
    for (const Kc& site : sites)
        combo.AddString(fmt::format("{}.{}", site.xxh, site.mc));
    // With exactly one site, index 1 is that site; with none or several the prompt stays selected.
    combo.SetCurSel(sites.size() == 1 ? 1 : 0);
}

void CKsOmrPanel::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Text(IDC_SUBJECT, m_subjectText);
}

// Replaces the rows with the server's records for the selected site. The old rows and results are
// dropped only after the server has answered with 1, so a failed request leaves the list as it
// was.
void CKsOmrPanel::OnRefresh() {
    // With -1 the first press of Down goes to row 0, as -1 + 1 = 0.
    m_currentRow = -1;
    ui::UiWnd combo = GetDlgItem(IDC_SITE);
    const std::string text = combo.GetCurSel() < 0 ? std::string() : combo.GetLBText(combo.GetCurSel());
    // "12.Name" has its dot at 2, so the site number is 12. No dot means the prompt or no
    // selection, and a dot at 0 means there is no number to send.
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos || dot == 0) {
        ShowMessage("请选择考场");
        return;
    }
    std::string error;
    std::vector<KS> examinees;
    if (WSClient::GetSiteExamineeOmr(error, m_user.km.testh, m_user.km.kmh,
                                     CUtils::ToInt(text.substr(0, dot)), examinees) != 1) {
        ShowMessage(error);
        return;
    }
    m_examineeList.DeleteAllItems();
    m_storedResults.clear();
    for (const KS& k : examinees) {
        // The arguments follow the column order, so ksh lands in COL_NUMBER and ksh2 in COL_KSH.
        // Image paths and stored results go by ksh2.
        m_examineeList.AddItem(k.ksh, k.xm, k.scanstatus, k.qkflag, k.ab, k.msg, k.kgstr, k.kgstr1248,
                               k.ksh2);
        // An examinee without a result string gets no entry, so a later lookup fails and nothing
        // is drawn.
        if (!k.omrstr.empty())
            m_storedResults[k.ksh2] = k.omrstr;
    }
}

std::string CKsOmrPanel::ImagePath(int row) const {
    try {
        return CUtils::MakeImagePath(CParam::PICDIR, CParam::TYPE, m_user.km.testh, m_user.km.kmh,
                                     m_examineeList.GetItemText(row, COL_KSH), "1");
    } catch (const PathError&) {
        return {}; // a number that cannot name a file has no image
    }
}

// Shows the row's image with its stored result drawn over it, without recognising anything. The
// row becomes the current one even when its image cannot be loaded, so the arrow keys can step
// past it.
void CKsOmrPanel::ShowExaminee(int row) {
    m_currentRow = row;
    m_examineeList.SelectRow(row);
    m_examineeList.EnsureVisible(row);
    m_imageView.ReleaseImage();
    const std::string path = ImagePath(row);
    if (path.empty() || m_imageView.LoadImageFile(path) <= 0) {
        m_imageView.ClearDisplay();
        return;
    }
    m_imageView.DisplayImage();
    auto stored = m_storedResults.find(m_examineeList.GetItemText(row, COL_KSH));
    if (stored != m_storedResults.end())
        drawResultString(&m_imageView, stored->second, true, true);
}

std::string CKsOmrPanel::JoinedAnswers(const std::string& page, const std::string& answers) const {
    std::string joined;
    CUtils::CollectPageAnswers("", m_user.km.dtkface, page, answers, joined);
    return joined;
}

// Shared by RecognizeRow and the walk, so both leave a row in the same state. The status cell
// becomes "1" for a recognised page, "2" for an image whose record reports a failure and "3" for a
// missing image. In the last case the other cells keep their values apart from the error text.
void CKsOmrPanel::WriteRow(int row, bool found, const std::string& path, const OMR& record) {
    if (!found) {
        m_examineeList.SetItemText(row, COL_STATUS, "3");
        m_examineeList.SetItemText(row, COL_ERROR, "图片不存在:" + path);
        return;
    }
    const bool recognised = record.status == 0;
    if (recognised)
        m_storedResults[m_examineeList.GetItemText(row, COL_KSH)] = record.omrstr;
    m_examineeList.SetItemText(row, COL_STATUS, recognised ? "1" : "2");
    m_examineeList.SetItemText(row, COL_ABSENT, record.qkflag);
    m_examineeList.SetItemText(row, COL_AB, record.ab);
    // Success empties the cell, so the message of an earlier failure does not stay beside status
    // "1".
    m_examineeList.SetItemText(row, COL_ERROR, recognised ? std::string() : record.msg);
    m_examineeList.SetItemText(row, COL_ANSWERS, record.kgstr);
    m_examineeList.SetItemText(row, COL_CODES, recognised ? JoinedAnswers(record.page, record.kgstr) : "");
}

// Runs the same steps as one row of the walk, but loads through the view itself. Without an image
// the record stays at its defaults, and WriteRow does not read it.
int CKsOmrPanel::RecognizeRow(int row) {
    m_imageView.ReleaseImage();
    const std::string path = ImagePath(row);
    const bool found = !path.empty() && m_imageView.LoadImageFile(path) > 0;
    OMR record;
    if (found) {
        m_imageView.DisplayImage();
        record = RecognizePageRecord(m_template.get(), *m_imageView.GetImage(), 1, RecognitionOptions());
    } else {
        m_imageView.ClearDisplay();
    }
    WriteRow(row, found, path, record);
    return found ? 1 : 0;
}

void CKsOmrPanel::OnRecognizeSelected() {
    const int row = m_examineeList.GetFirstSelectedRow();
    if (row >= 0 && !m_walking)
        RecognizeRow(row);
}

// The worker gets the image names, the template and the settings now; the template stays as it is
// until the walk ends, since the panel loads it only when it is made.
void CKsOmrPanel::OnRecognizeAll() {
    if (m_walking)
        return;
    m_worker.Join(); // the thread of the last walk, which may still be returning
    // After the walk the map holds only the results of rows recognised in it.
    m_storedResults.clear();
    CKsOmrThread::Job job;
    // The names are collected here because the worker must not read the list control. Rows without
    // a path keep an empty entry, since the index in paths is the row number handed back to
    // TakeWalkRow.
    for (int row = 0; row < m_examineeList.GetItemCount(); ++row)
        job.paths.push_back(ImagePath(row));
    job.tpl = m_template.get();
    job.options = RecognitionOptions();
    // Copies of the view's reading settings let the worker open the files without touching the
    // view.
    job.scrambled = m_imageView.m_scrambled;
    job.nameKey = m_imageView.m_nameKey;
    job.imageKey = m_imageView.m_imageKey;
    // This destroys the previous walk object, which is why its thread is joined first.
    m_walk = std::make_unique<CKsOmrThread>(this, std::move(job));
    // Set before the start, because EndWalk does nothing while the flag is false.
    m_walking = true;
    EnableWalkControls(false);
    m_worker.Start([walk = m_walk.get()](ui::UiWorker& worker) { walk->Run(worker); });
}

// Takes over one finished row. The view receives the image the worker has already read, so the
// file is not opened twice; a null image clears the display. Once a stop is requested the row is
// dropped, as the panel is closing.
void CKsOmrPanel::TakeWalkRow(int row, const std::string& path, bool found, const OMR& record,
                              std::unique_ptr<CGxImage> image) {
    if (m_worker.StopRequested() || row >= m_examineeList.GetItemCount())
        return;
    m_examineeList.SelectRow(row);
    m_examineeList.EnsureVisible(row);
    m_imageView.ReleaseImage();
    if (image) {
        m_imageView.m_image = std::move(image);
        m_imageView.DisplayImage();
    } else {
        m_imageView.ClearDisplay();
    }
    WriteRow(row, found, path, record);
}

void CKsOmrPanel::EndWalk() {
    if (!m_walking)
        return;
    m_walking = false;
    // After a stop the controls stay disabled, because only closing the panel stops a walk.
    if (!m_worker.StopRequested())
        EnableWalkControls(true);
}

// OnRefresh and OnSave do not look at m_walking themselves, so disabling their controls is what
// holds them back. A refresh in the middle of a walk would put other examinees under the row
// numbers the worker is counting.
void CKsOmrPanel::EnableWalkControls(bool enable) {
    for (int id :
         {IDC_REFRESH, IDC_RECOGNIZE_ALL, IDC_RECOGNIZE_SELECTED, IDC_SAVE, IDC_LIST, IDC_SITE, IDC_MODIFY})
        GetDlgItem(id).EnableWindow(enable);
}

void CKsOmrPanel::StopWalk() {
    // The request goes first; Join alone would wait for all the remaining rows.
    m_worker.RequestStop();
    m_worker.Join();
}

void CKsOmrPanel::OnModify() {
    const int row = m_examineeList.GetFirstSelectedRow();
    if (row < 0 || m_walking)
        return;
    CPageOmr editor;
    editor.m_answers = m_examineeList.GetItemText(row, COL_ANSWERS);
    if (auto stored = m_storedResults.find(m_examineeList.GetItemText(row, COL_KSH));
        stored != m_storedResults.end())
        editor.m_resultString = stored->second;
    editor.m_groupNames = GroupsOfPage(m_pageGroups, "1");
    // The editor owns a copy, so the panel's view keeps its own image whatever the editor does
    // with it.
    if (m_imageView.GetImage() != nullptr)
        editor.m_image.reset(m_imageView.GetImage()->copy());
    editor.m_user = m_user;
    editor.DoModal();
    if (editor.m_result != 1)
        return;
    m_examineeList.SetItemText(row, COL_ANSWERS, editor.m_output);
    // The joined codes derive from the answers, so both cells are written together.
    m_examineeList.SetItemText(row, COL_CODES, JoinedAnswers("1", editor.m_output));
}

// Rebuilds the records from the cells and sends all rows, whether or not they were recognised
// again. The examinee's name is not filled in, and omrstr stays empty for a row without a stored
// result.
void CKsOmrPanel::OnSave() {
    std::vector<KS> rows;
    for (int row = 0; row < m_examineeList.GetItemCount(); ++row) {
        KS k;
        k.ksh = m_examineeList.GetItemText(row, COL_NUMBER);
        k.scanstatus = m_examineeList.GetItemText(row, COL_STATUS);
        k.qkflag = m_examineeList.GetItemText(row, COL_ABSENT);
        k.ab = m_examineeList.GetItemText(row, COL_AB);
        k.msg = m_examineeList.GetItemText(row, COL_ERROR);
        k.kgstr = m_examineeList.GetItemText(row, COL_ANSWERS);
        k.kgstr1248 = m_examineeList.GetItemText(row, COL_CODES);
        k.ksh2 = m_examineeList.GetItemText(row, COL_KSH);
        if (auto stored = m_storedResults.find(k.ksh2); stored != m_storedResults.end())
            k.omrstr = stored->second;
        rows.push_back(std::move(k));
    }
    std::string error;
    if (WSClient::SaveExamineeOmr(error, m_user.userid, m_user.km.testh, m_user.km.kmh, rows) == 1)
        ShowMessage("保存成功");
    else
        ShowMessage(error);
}

// Up and Down step through the examinees from m_currentRow and stop at both ends: Up on row 0
// gives -1, which is ignored. The keys are consumed even during a walk, so they cannot move the
// list's selection.
bool CKsOmrPanel::PreTranslateKey(int vk, bool down) {
    if (!down || (vk != ui::VK_UP && vk != ui::VK_DOWN))
        return ui::UiDialog::PreTranslateKey(vk, down);
    if (!m_walking) {
        const int next = m_currentRow + (vk == ui::VK_UP ? -1 : 1);
        if (next >= 0 && next < m_examineeList.GetItemCount())
            ShowExaminee(next);
    }
    return true;
}

// Closing during a walk stops it: the worker's last hand-over is dropped, and it is joined before
// the list and the view go.
void CKsOmrPanel::OnDestroyView() {
    // Comes before the template is reset, because the worker recognises with a raw pointer to it.
    StopWalk();
    m_imageView.ReleaseImage();
    m_template.reset();
}
