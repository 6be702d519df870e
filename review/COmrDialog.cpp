/*
 * Presents one recognition result as a list and passes its answers on for scoring, storing as the
 * standard answer or export. SetOmr must come before the dialog opens, because the list is filled
 * once, in OnInitDialog. Scoring and storing work from m_omr, while the export copies the list
 * rows as shown.
 */
#include "review/COmrDialog.h"

#include "common/CUtils.h"
#include "data/WSClient.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiIds.h"
#include "review/CSheetFile.h"

#include <QAbstractItemView>
#include <QTreeWidget>

#include <utility>

COmrDialog::COmrDialog(QWidget* parent) : ui::UiDialog(IDD, parent) {
    OnButton(1283, [this] { OnExportExcel(); });
    OnButton(1293, [this] { OnScore(); });
}

COmrDialog::~COmrDialog() = default;

void COmrDialog::SetOmr(OMR omr) {
    m_omr = std::move(omr);
}

bool COmrDialog::OnInitDialog() {
    ui::UiDialog::OnInitDialog();
    // The list control has to be attached before InitList and FillResultList can add to it.
    m_list.SubclassDlgItem(1284, *this);
    InitList();
    FillResultList();
    return true;
}

void COmrDialog::InitList() {
    for (const auto& [title, width] : {std::pair<const char*, int>{"识别域", 120}, {"识别结果", 480}})
        m_list.SetHeadings(std::string(title) + "," + std::to_string(width));
    m_list.SetGridLines(true);
    if (auto* list = m_list.Widget()) {
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setAllColumnsShowFocus(true);
    }
}

// Adds the single fields that are not empty, then the joined answers, then one row per answer
// group.
void COmrDialog::FillResultList() {
    const std::pair<const char*, const std::string*> fields[] = {
        {"错误", &m_omr.msg},   {"页码", &m_omr.page},  {"科目号", &m_omr.kmh},  {"考生号", &m_omr.ksh},
        {"试室号", &m_omr.ssh}, {"座位号", &m_omr.zwh}, {"缺考", &m_omr.qkflag}, {"AB卡", &m_omr.ab},
    };
    for (const auto& [name, value] : fields)
        if (!value->empty())
            m_list.AddItem(name, *value);
    if (m_omr.kgstr.empty())
        return;
    const std::string joined = CUtils::JoinGroupAnswers(m_omr.kgstr);
    if (!joined.empty())
        m_list.AddItem("1248串", joined);
    const std::pair<const char*, const char*> types[] = {
        {"S#", "单选"}, {"M#", "多选"}, {"F#", "分数"}, {"X#", "选做"}};
    // Groups are separated by "|", and each is a name and a value split at its first colon.
    // Without a colon the whole group becomes the name and the value stays empty.
    for (const auto& group : CUtils::SplitToList(m_omr.kgstr, "|")) {
        if (group.empty())
            continue;
        const auto colon = group.find(':');
        std::string name = group.substr(0, colon);
        const std::string value = colon == std::string::npos ? std::string() : group.substr(colon + 1);
        for (const auto& [code, title] : types)
            if (name.find(code) != std::string::npos) {
                // The two-character code gives way to its title, so "S#12" is listed as "单选12".
                name = title + name.substr(std::min<std::size_t>(2, name.size()));
                break;
            }
        m_list.AddItem(name, value);
    }
}

// The server gets the answers in the joined form, together with the AB value of the sheet. A
// negative result means failure and shows the error in place of the score.
void COmrDialog::OnScore() {
    std::string error, score;
    const int result = WSClient::CalcObjectiveScores(error, score, m_user.km.testh, m_user.km.kmh, m_omr.ab,
                                                     CUtils::JoinGroupAnswers(m_omr.kgstr));
    ui::UiCommonDialogs::MessageBox(result < 0 ? error : "得分:" + score, {}, ui::MB_OK, Widget());
}

void COmrDialog::OnSaveStandardAnswer() {
    std::string error;
    const int result = WSClient::SaveObjectiveAnswers(error, m_user.km.testh, m_user.km.kmh, m_omr.ab,
                                                      CUtils::JoinGroupAnswers(m_omr.kgstr));
    ui::UiCommonDialogs::MessageBox(result < 0 ? error : "答案保存成功", {}, ui::MB_OK, Widget());
}

// The default button stores the answers too; the dialog stays open until "退出".
void COmrDialog::OnOK() {
    OnSaveStandardAnswer();
}

void COmrDialog::OnExportExcel() {
    const auto path = ui::UiCommonDialogs::ChooseSaveFile("请输入要导出的文件名", {{"Excel files", "*.xls"}},
                                                          "xls", {}, Widget());
    // No path means the user cancelled, so no sheet is made.
    if (!path)
        return;
    CSheetFile sheet(*path, "识别结果", true);
    sheet.BeginTransaction();
    sheet.AddHeaders({"识别域", "识别结果"}, true);
    // Sheet rows count from 1 and the headers take the first, so list row 0 goes to sheet row 2.
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        sheet.AddRow({m_list.GetItemText(row, 0), m_list.GetItemText(row, 1)}, row + 2, false);
    // A failed export shows why instead of the success text.
    const std::string text = sheet.Commit() ? "导出成功,文件路径:\n" + *path : sheet.GetLastError();
    ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_OK, Widget());
}
