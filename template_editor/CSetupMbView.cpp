#include "template_editor/CSetupMbView.h"

#include "app/FileUpload.h"
#include "common/CParam.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"

CSetupMbView::CSetupMbView(const CUser& user, CMainFrame* frame)
    : ui::UiDialog(IDD), user_(user), frame_(frame) {
    OnButton(1121, [this] { OnUpload(); });
    // "保存模板到本地文件" (1294) is offered without a behaviour: the maker stores no template.
    OnButton(1294, [] {});
}

void CSetupMbView::OnInitialUpdate() {
    ui::UiDialog::OnInitialUpdate();
    LoadLists();
    FillSubjects();
    FillScanners();
}

void CSetupMbView::DoDataExchange(ui::UiDataExchange& dx) {
    dx.ComboText(1012, m_subject);
}

void CSetupMbView::LoadLists() {
    for (const std::string& message : LoadSubjectsAndScanners(user_, m_subjects, m_scanners))
        Message(message);
}

void CSetupMbView::FillSubjects() {
    FillCombo(1012, SubjectEntries(user_, m_subjects));
}

void CSetupMbView::FillScanners() {
    FillCombo(1222, ScannerEntries(user_, m_scanners));
}

void CSetupMbView::FillCombo(int id, const ComboEntries& entries) {
    ui::UiWnd combo = GetDlgItem(id);
    combo.ResetContent();
    for (const std::string& item : entries.items)
        combo.AddString(item);
    combo.SetCurSel(entries.selected);
}

void CSetupMbView::OnUpload() {
    if (!UpdateData(true))
        return;
    auto path = ui::UiCommonDialogs::ChooseOpenFile({}, {{"模板文件(*.mb)", "*.mb"}}, "jpg", {}, Widget());
    if (!path)
        return;
    // The subject code is the entry's text before its first ".", empty without one.
    const std::size_t dot = m_subject.find('.');
    const std::string kmh = dot == std::string::npos ? std::string() : m_subject.substr(0, dot);
    std::vector<unsigned char> bytes;
    if (const std::string message = ReadForUpload(*path, bytes); !message.empty()) {
        Message(message);
        return;
    }
    std::string error;
    if (UploadFile(error, user_, kmh, CParam::AddTemplateExt(user_.mbname), bytes) == 1)
        Message("上传模板成功!");
    else
        Message(error);
}

void CSetupMbView::Message(const std::string& text) {
    ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_OK, Widget());
}
