#include "template_editor/CSetupMbView.h"

#include "app/FileUpload.h"
#include "common/CParam.h"
#include "data/WSClient.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// The category of users who are offered every subject and scanner.
constexpr int kAllListsCategory = 10;

} // namespace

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

// The subjects first: without them nothing more is loaded. Direct mode has no scanner list.
void CSetupMbView::LoadLists() {
    if (const std::string failure = LoadUserSubjects(user_, m_subjects); !failure.empty()) {
        Message(failure);
        return;
    }
    if (CParam::usehttp != 1) {
        Message("不支持本地连接");
        return;
    }
    std::string error;
    if (const int rc = WSClient::GetScanners(error, m_scanners); rc != 1)
        Message(fmt::format("返回代码:{}\n错误信息:{}", rc, error));
}

// A user outside category 10 is offered his own subject and scanner only as the server lists them.
void CSetupMbView::FillSubjects() {
    const bool listed = std::any_of(m_subjects.begin(), m_subjects.end(),
                                    [this](const Km& km) { return km.kmh == user_.km.kmh; });
    FillCombo(1012,
              listed || user_.lb == kAllListsCategory ? SubjectEntries(user_, m_subjects) : ComboEntries{});
}

void CSetupMbView::FillScanners() {
    const bool listed = std::any_of(m_scanners.begin(), m_scanners.end(),
                                    [this](const CScaner& s) { return s.scanerid == user_.mbname; });
    FillCombo(1222,
              listed || user_.lb == kAllListsCategory ? ScannerEntries(user_, m_scanners) : ComboEntries{});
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
