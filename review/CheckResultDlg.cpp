/*
 * Fills two lists with the same labelled lines and copies the operator's pick into m_chosen.
 * SetResults has to come before DoModal, because the lists are filled once, at opening. OnConfirm
 * is what fills m_chosen; until it runs, GetResult returns a record that carries no decision.
 */
#include "review/CheckResultDlg.h"

#include "common/CUtils.h"
#include "platform/ui/UiDataExchange.h"
#include "platform/ui/UiIds.h"

#include <QListWidget>

#include <algorithm>

CheckResultDlg::CheckResultDlg(QWidget* parent) : ui::UiDialog(IDD, parent) {
    OnButton(IDC_CONFIRM, [this] { OnConfirm(); });
}

void CheckResultDlg::SetResults(OMR before, OMR after) {
    m_resultBefore = std::move(before);
    m_resultAfter = std::move(after);
}

std::vector<std::string> CheckResultDlg::ResultLines(const OMR& r) {
    return {"错误信息:  " + r.msg,   "        AB卡:  " + r.ab,   "客观答案:  " + r.kgstr,
            "    考生号:  " + r.ksh, "        页码:  " + r.page, "    试室号:  " + r.ssh,
            "    座位号:  " + r.zwh};
}

// With a message of 10 code-page bytes and answers of 30, the extent is 8 * 30 = 240 pixels.
int CheckResultDlg::HorizontalExtent(const OMR& r) {
    return 8 * static_cast<int>(std::max(CUtils::Gb18030Length(r.msg), CUtils::Gb18030Length(r.kgstr)));
}

bool CheckResultDlg::OnInitDialog() {
    ui::UiDialog::OnInitDialog();
    for (auto [id, record] : {std::pair{IDC_BEFORE, &m_resultBefore}, std::pair{IDC_AFTER, &m_resultAfter}}) {
        ui::UiWnd list = GetDlgItem(id);
        for (const std::string& line : ResultLines(*record))
            list.AddString(line);
        // The list scrolls across as far as the extent: every line is made that wide at least.
        if (auto* box = qobject_cast<QListWidget*>(list.Widget())) {
            const int extent = HorizontalExtent(*record);
            box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            for (int i = 0; i < box->count(); ++i) {
                QListWidgetItem* item = box->item(i);
                const QSize hint = box->sizeHintForIndex(box->model()->index(i, 0));
                // The hint may only grow: a line wider than the extent keeps its own width, and
                // the height is unchanged.
                item->setSizeHint({std::max(hint.width(), extent), hint.height()});
            }
        }
    }
    return true;
}

void CheckResultDlg::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Radio(IDC_CHOICE, m_choice);
}

void CheckResultDlg::OnConfirm() {
    // Brings the radio choice into m_choice; without it the initial 0 would decide.
    UpdateData(true);
    if (m_choice == 0)
        m_chosen = m_resultBefore;
    else if (m_choice == 1)
        m_chosen = m_resultAfter;
    else
        m_chosen.msg = "结果都错误!";
    EndDialog(ui::IDOK);
}
