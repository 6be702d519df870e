// The commands of the homework screen's two image lists and the score correction: stored card
// images run through page processing again (the unrecognised list's from "scan", the failed list's
// from "error" with manual entry), deleting listed images, the "scan" and "backup" folder commands
// of menu 209, and "修改" with the student's card built again and its question images cut again.
#include "homework/CZyScanView.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/ImageFolderRules.h"
#include "homework/HomeworkCorrection.h"
#include "homework/HomeworkReprocess.h"
#include "platform/ui/UiIds.h"
#include "review/StopCorrection.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The file names of a list's chosen rows (every row for all), in list order.
std::vector<std::string> ListedNames(CSortListCtrl& list, int column, bool all) {
    std::vector<int> rows;
    if (all)
        for (int r = 0; r < list.GetItemCount(); ++r)
            rows.push_back(r);
    else
        rows = list.GetSelectedRows();
    std::vector<std::string> names;
    for (int r : rows)
        names.push_back(list.GetItemText(r, column));
    return names;
}

} // namespace

void CZyScanView::WireListCommands() {
    OnButton(1230, [this] { OnRecognizeSelected(); });
    OnButton(1231, [this] { OnRecognizeAll(); });
    OnButton(1181, [this] { OnProcessSelectedErrors(); });
    OnButton(1208, [this] { OnProcessAllErrors(); });
    OnButton(1182, [this] { OnDeleteSelectedErrors(); });
    OnButton(1209, [this] { OnDeleteAllErrors(); });
    OnButton(1408, [this] { OnEditScores(); });
    // Menu 209 of the unrecognised list.
    OnButton(32859, [this] { OnMoveScansToBackup(); });
    OnButton(32860, [this] { OnClearBackup(); });
    OnButton(32861, [this] { OnRestoreFromBackup(); });
    OnButton(32862, [this] { OnDeleteSelectedScans(); });
    OnButton(32863, [this] { OnDeleteAllScans(); });
}

HomeworkFolders::Folder CZyScanView::FolderOf(const std::string& sub) const {
    return [this, sub] { return HomeworkFolder(sub); };
}

HomeworkFolders::Prompts CZyScanView::FolderPrompts() {
    return {[this](const std::string& question) { return Ask(question) == ui::IDYES; },
            [this](const std::string& text) { Message(text); }};
}

void CZyScanView::OnRecognizeSelected() {
    ReprocessImages(false, false);
}

void CZyScanView::OnRecognizeAll() {
    ReprocessImages(false, true);
}

void CZyScanView::OnProcessSelectedErrors() {
    ReprocessImages(true, false);
}

void CZyScanView::OnProcessAllErrors() {
    ReprocessImages(true, true);
}

void CZyScanView::ReprocessImages(bool fromErrors, bool all) {
    CSortListCtrl& list = fromErrors ? m_errorList : m_scanList;
    const int nameColumn = fromErrors ? 2 : 0;
    const std::vector<std::string> names = ListedNames(list, nameColumn, all);
    m_duplex = CParam::SCANTYPE.get() == 1 ? 1 : 0;

    HomeworkReprocess::Screen screen;
    screen.enableCommands = [this](bool on) { EnableCommands(on); };
    screen.refresh = [this] {
        RefreshErrorList();
        RefreshScanList();
    };
    screen.selectRow = [&list, nameColumn](const std::string& name) {
        for (int r : list.GetSelectedRows())
            list.SelectRow(r, false);
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (list.GetItemText(r, nameColumn) == name) {
                list.SelectRow(r);
                list.EnsureVisible(r);
                if (QTreeWidget* tree = list.Widget())
                    tree->setFocus();
                return;
            }
    };
    screen.showImage = [this](const std::string& path) {
        m_imageView.ReleaseImage();
        if (m_imageView.LoadImageFile(path) < 1)
            return false;
        m_imageView.DisplayImage(1);
        return true;
    };
    screen.processPage = [this](int side, int mode, const std::string& fileName) {
        return ProcessPage(0, nullptr, side, side, mode, fileName);
    };
    screen.lastPageText = [this] { return m_lastPage.page; };
    screen.tell = [this](const std::string& text) { Message(text); };
    HomeworkReprocess::Run(fromErrors, all, names, FolderOf(fromErrors ? "error" : "scan"),
                           FolderOf("backup"), m_duplex, CParam::TYPE.get(), g_stopCorrection, screen);
}

void CZyScanView::OnDeleteSelectedErrors() {
    if (HomeworkFolders::DeleteImages(HomeworkFolders::List::Failed, false,
                                      ListedNames(m_errorList, 2, false), FolderOf("error"), FolderPrompts()))
        RefreshErrorList();
}

void CZyScanView::OnDeleteAllErrors() {
    if (HomeworkFolders::DeleteImages(HomeworkFolders::List::Failed, true, ListedNames(m_errorList, 2, true),
                                      FolderOf("error"), FolderPrompts()))
        RefreshErrorList();
}

void CZyScanView::OnDeleteSelectedScans() {
    if (HomeworkFolders::DeleteImages(HomeworkFolders::List::Unrecognised, false,
                                      ListedNames(m_scanList, 0, false), FolderOf("scan"), FolderPrompts()))
        RefreshScanList();
}

void CZyScanView::OnDeleteAllScans() {
    if (HomeworkFolders::DeleteImages(HomeworkFolders::List::Unrecognised, true,
                                      ListedNames(m_scanList, 0, true), FolderOf("scan"), FolderPrompts()))
        RefreshScanList();
}

void CZyScanView::OnMoveScansToBackup() {
    if (HomeworkFolders::MoveScansToBackup(m_tt.tth, FolderOf("scan"), FolderOf("backup"), CParam::TYPE.get(),
                                           FolderPrompts()))
        RefreshScanList();
}

void CZyScanView::OnClearBackup() {
    HomeworkFolders::ClearBackup(m_tt.tth, FolderOf("backup"), CParam::TYPE.get(), FolderPrompts());
}

void CZyScanView::OnRestoreFromBackup() {
    if (HomeworkFolders::RestoreFromBackup(m_tt.tth, FolderOf("backup"), FolderOf("scan"), CParam::TYPE.get(),
                                           FolderPrompts()))
        RefreshScanList();
}

void CZyScanView::OnEditScores() {
    // A cell still open in its editor counts with what was typed.
    m_scoreList.CommitEdit();
    std::vector<std::string> cells;
    for (int r = 0; r < m_scoreList.GetItemCount(); ++r)
        cells.push_back(m_scoreList.GetItemText(r, 1));
    const int row = m_studentList.GetFirstSelectedRow();
    const std::string ksh = row >= 0 ? m_studentList.GetItemText(row, kColNumber) : std::string();
    const XS_ZYK before = GetCard(ksh);
    const int index = GetDlgItem(1483).GetCurSel();
    const HomeworkCorrection::Correction fix = HomeworkCorrection::Correct(cells, row >= 0, before, index);
    if (!fix.refusal.empty()) {
        Message(fix.refusal);
        return;
    }
    // The scores typed belong to the page the list shows: a student or page chosen since then (a
    // refused scan selects the student of its seat) must be shown before it is corrected.
    if (ksh != m_shownKsh || before.GetPage(index).zypno != m_shownZypno) {
        Message("请选择要修改的作业卡");
        return;
    }
    m_cards.erase(ksh);
    m_cards[ksh] = fix.card;
    ShowCardState(row, fix.card, false);

    // The question images of the edited page and of the later pages whose numbers moved are cut
    // again from their whole-card images.
    for (const HomeworkCorrection::PageCuts& cut : fix.cuts) {
        const std::string card = CardImagePath(ksh, cut.page.zypno);
        m_imageView.ReleaseImage();
        if (!card.empty() && m_imageView.LoadImageFile(card) > 0) {
            m_imageView.DisplayImage(1);
            CutQuestions(ksh, cut.page);
            continue;
        }
        for (const ZY_ST& q : cut.questions)
            Message("裁切试题图片: " + q.number + "失败");
    }
    // A question the card no longer has must not leave its old image behind.
    for (const std::string& number : fix.dropped) {
        const std::string path = CropImagePath(ksh, number);
        std::error_code ec;
        if (!path.empty() && fs::exists(path, ec) && !fs::remove(path, ec))
            Message("删除文件失败:\n" + path + "\n" + ec.message());
    }
    // The edited page is shown again, as the operator chose it.
    ShowStudent(row);
}
