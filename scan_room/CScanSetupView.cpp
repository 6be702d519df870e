/*
 * Edits the scan and recognition settings through a form that holds its own copy of them. Values
 * pass through two steps in each direction: LoadSettings and StoreSettings copy between CParam and
 * the members, and UpdateData, through DoDataExchange, copies between the members and the
 * controls. Nothing typed reaches CParam until OnSave has run both steps. The uploads stand beside
 * this path: they check the user's rights, read a file from disk and send it under the subject
 * chosen in the combo. A template or cut definition that was accepted is then handed to the main
 * frame.
 */
#include "scan_room/CScanSetupView.h"

#include "app/CMainFrame.h"
#include "app/FileUpload.h"
#include "app/SubjectScannerLists.h"
#include "common/CParam.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"
#include "scan_room/ScanSetupRules.h"

#include <initializer_list>

using namespace ScanSetupRules;

namespace {

// The ten yes/no combos, in the order of their members.
constexpr int kYesNoCombos[] = {1109, 1107, 1110, 1111, 1112, 1113, 1108, 1114, 1115, 1116};

} // namespace

// The user is copied, so the uploads work with the rights and template name held when the form was
// built. The frame is a borrowed pointer that must outlive the form, and each use tests it for
// null.
CScanSetupView::CScanSetupView(const CUser& user, CMainFrame* frame)
    : ui::UiDialog(IDD), user_(user), frame_(frame) {
    OnButton(1024, [this] { OnSave(); });
    OnButton(1025, [this] { OnReset(); });
    OnButton(1016, [this] { OnBrowseRoot(); });
    OnButton(1330, [this] { OnUploadTemplate(); });
    OnButton(1331, [this] { OnUploadCutDefinition(); });
    OnButton(1121, [this] { OnUploadConfig(); });
}

// The settings go into the members first, the combos get their entries next, and UpdateData(false)
// follows both, because a combo can select an entry only once it is there. The subject and scanner
// combos are not part of the exchange, so they can be filled last and set their own selection.
void CScanSetupView::OnInitialUpdate() {
    LoadSettings();
    auto fill = [this](int id, std::initializer_list<const char*> items) {
        ui::UiWnd combo = GetDlgItem(id);
        combo.ResetContent();
        for (const char* item : items)
            combo.AddString(item);
    };
    // Combos 1354, 1332 and 1325 are exchanged by index and stored unchanged, so the order of
    // their entries is the value of the setting: Samba is 1 because it stands second. Reordering
    // them would change the meaning of saved settings.
    fill(1354, {"Windows", "Samba"});
    fill(1008, {"单面", "双面"});
    // Exchanged by text, and the text itself becomes CParam::TYPE without conversion, so the dot
    // and the spelling of these entries are part of the setting.
    fill(1036, {".gif", ".jpg", ".tif"});
    fill(1332, {"原始图", "处理图"});
    fill(1291, {"100", "133", "150", "200", "250", "300"});
    // The texts of this combo, of 1094 and of 1008 are converted by ColourValue, FilterValue and
    // SidesValue, so a caption changed here must be changed there too.
    fill(1093, {"黑白", "灰度", "彩色"});
    fill(1094, {"无", "红", "绿", "蓝"});
    for (int id : kYesNoCombos)
        fill(id, {"是", "否"});
    fill(1325, {"黑白", "灰度"});
    // The index passes through SingleErrorCopeIndex and SingleErrorCopeValue, so the order of
    // these entries has to agree with both functions.
    fill(1333, {"模板设置", "立即报错", "取最大值", "所有答案", "答案置空"});
    UpdateData(false);
    LoadSubjectsAndScanners();
    FillSubjectCombo();
    FillScannerCombo();
}

// Runs in both directions: UpdateData(true) fills the members from the controls, UpdateData(false)
// the controls from the members. Callers that get false from UpdateData(true) stop before they use
// the members.
void CScanSetupView::DoDataExchange(ui::UiDataExchange& dx) {
    dx.Text(1015, m_picDir);
    dx.ComboIndex(1354, m_imageShare);
    dx.ComboText(1008, m_scanType);
    dx.Check(1009, m_showUi);
    dx.ComboText(1036, m_type);
    dx.Check(1215, m_needRotate);
    dx.Real(1216, m_rotateValue, -360, 360);
    dx.Check(1303, m_useDtkOrder);
    dx.Int(1328, m_jpegParam);
    dx.Check(1367, m_batchOmrHf);
    dx.ComboIndex(1332, m_cqImageSource);
    dx.Check(1368, m_omrAb);
    dx.Check(1310, m_useBigRoom);
    dx.Int(1327, m_barcodeBinarize);
    dx.Check(1469, m_bmError);
    dx.Text(1484, m_pageMap);

    dx.Real(1017, m_top);
    dx.Real(1019, m_left);
    dx.Real(1020, m_width);
    dx.Real(1021, m_height);
    dx.Check(1285, m_chkWidth);
    dx.Real(1022, m_sizeX);
    dx.Real(1023, m_sizeY);
    dx.Check(1290, m_chkResolution);
    // Control 1291 is a combo but is exchanged as a number, so its entries must be plain numbers:
    // "200" arrives as 200.0.
    dx.Real(1291, m_resolution);
    dx.Check(1288, m_chkRgb);
    dx.ComboText(1093, m_colour);
    dx.Check(1319, m_chkFilter);
    dx.ComboText(1094, m_filter);
    dx.Check(1286, m_chkContrast);
    dx.Int(1060, m_contrast);
    dx.Check(1287, m_chkBright);
    dx.Int(1061, m_bright);
    dx.Int(1065, m_lowThreshold, 0, 255);
    dx.Int(1066, m_highThreshold, 0, 255);
    dx.Int(1067, m_bContrast, 0, 255);
    dx.Int(1068, m_bLowThreshold);
    dx.Int(1069, m_bHighThreshold);
    dx.Int(1070, m_bbContrast);
    dx.Int(1083, m_jpegChromFactor);
    dx.Int(1084, m_jpegLumFactor);
    // Paired with kYesNoCombos by position: index 1 joins combo 1107 to m_debugType. Both arrays
    // need the same order and length, since the loop runs to the length of kYesNoCombos and would
    // read past a shorter array here.
    int* yesNo[] = {&m_useThread, &m_debugType, &m_useDmk,   &m_clip,     &m_saveDmk,
                    &m_saveDtk,   &m_checkType, &m_opBorder, &m_opDeskew, &m_opDespeckle};
    for (size_t i = 0; i < std::size(kYesNoCombos); ++i)
        dx.ComboIndex(kYesNoCombos[i], *yesNo[i]);
    dx.Check(1130, m_erase);
    dx.Int(1126, m_eraseX);
    dx.Int(1127, m_eraseY);
    dx.Int(1128, m_eraseWidth);
    dx.Int(1129, m_eraseHeight);
    dx.Check(1289, m_chkRemoveBorder);
    dx.Int(1292, m_cropL);
    dx.Int(1162, m_cropR);
    dx.Int(1163, m_cropT);
    dx.Int(1164, m_cropB);
    dx.Check(1311, m_isDemo);
    dx.Check(1318, m_isDc);
    dx.ComboIndex(1325, m_omrImage);
    dx.Int(1326, m_omrBinarize);
    dx.ComboIndex(1333, m_singleErrorCope);
    dx.Check(1480, m_zbar);
    dx.Check(1133, m_feederEnabled);
    dx.Check(1134, m_feederLoaded);
    dx.Check(1135, m_autoFeed);
    dx.Check(1136, m_feedPage);
    dx.Check(1366, m_encryptImage);
}

// Changes the members and not the controls, so OnInitialUpdate and OnReset call UpdateData(false)
// afterwards. The source is CParam, so after a save that could not write its file, a reset still
// shows the values just saved.
void CScanSetupView::LoadSettings() {
    m_picDir = CParam::PICDIR;
    m_imageShare = CParam::IMAGE_SHARE;
    m_scanType = SidesText(CParam::SCANTYPE);
    m_showUi = CParam::SHOWUI;
    m_type = CParam::TYPE;
    m_needRotate = CParam::NEED_ROTATE;
    m_rotateValue = CParam::ROTATE_VALUE;
    m_useDtkOrder = CParam::UseDtkOrder;
    m_jpegParam = CParam::JpegParam;
    m_batchOmrHf = CParam::BATCH_OMR_HF;
    m_cqImageSource = CParam::CqImageSource;
    m_omrAb = CParam::OMR_AB;
    m_useBigRoom = CParam::UseBigRoom;
    m_barcodeBinarize = CParam::BarcodeBinarize;
    m_bmError = CParam::BMERROR;
    m_pageMap = CParam::PAGEMAP;

    m_top = CParam::TOP;
    m_left = CParam::LEFT;
    m_width = CParam::WIDTH;
    m_height = CParam::HEIGHT;
    m_chkWidth = CParam::CHK_WIDTH;
    m_sizeX = CParam::SIZEX;
    m_sizeY = CParam::SIZEY;
    m_chkResolution = CParam::CHK_RESOLUTION;
    // The single resolution combo starts from the horizontal value, and StoreSettings writes it to
    // both directions. With SIZEX 200 and SIZEY 300 the combo shows 200, and saving makes both
    // 200.
    m_resolution = CParam::SIZEX;
    m_chkRgb = CParam::CHK_RGB;
    m_colour = ColourText(CParam::scolortype);
    m_chkFilter = CParam::CHK_FILTER;
    m_filter = FilterText(CParam::sfiltercolor);
    m_chkContrast = CParam::CHK_CONSTRAST;
    m_contrast = CParam::scontrast;
    m_chkBright = CParam::CHK_BRIGHT;
    m_bright = CParam::sbrighten;
    m_lowThreshold = CParam::LowThreshold;
    m_highThreshold = CParam::HighThreshold;
    m_bContrast = CParam::BContrast;
    m_bLowThreshold = CParam::BLowThreshold;
    m_bHighThreshold = CParam::BHighThreshold;
    m_bbContrast = CParam::BBContrast;
    m_jpegChromFactor = CParam::JPEGChromFactor;
    m_jpegLumFactor = CParam::JPEGLumFactor;
    // These members hold the place in the 是/否 list, so 0 is yes and 1 is no, the reverse of a
    // usual flag. They must go through YesNoIndex and YesNoValue and not be copied directly.
    m_useThread = YesNoIndex(CParam::UseThread);
    m_debugType = YesNoIndex(CParam::debugtype);
    m_useDmk = YesNoIndex(CParam::UseDmk);
    m_clip = YesNoIndex(CParam::CLIP);
    m_saveDmk = YesNoIndex(CParam::SAVEDMK);
    m_saveDtk = YesNoIndex(CParam::SAVEDTK);
    m_checkType = YesNoIndex(CParam::checktype);
    m_opBorder = YesNoIndex(CParam::OpBorder);
    m_opDeskew = YesNoIndex(CParam::OpDeskew);
    m_opDespeckle = YesNoIndex(CParam::OpDespeckle);
    m_erase = CParam::ERASE;
    m_eraseX = CParam::ERASE_X;
    m_eraseY = CParam::ERASE_Y;
    m_eraseWidth = CParam::ERASE_WIDTH;
    m_eraseHeight = CParam::ERASE_HEIGHT;
    m_chkRemoveBorder = CParam::CHK_REMOVE_BORDER;
    m_cropL = CParam::CROP_BORDER_L;
    m_cropR = CParam::CROP_BORDER_R;
    m_cropT = CParam::CROP_BORDER_T;
    m_cropB = CParam::CROP_BORDER_B;
    m_isDemo = CParam::IsDemo;
    m_isDc = CParam::IsDc;
    m_omrImage = CParam::OmrImage;
    m_omrBinarize = CParam::OmrBinarize;
    m_singleErrorCope = SingleErrorCopeIndex(CParam::singleErrorCope);
    m_zbar = CParam::ZBAR;
}

// Takes whatever the members hold, so UpdateData(true) must have succeeded first, as OnSave makes
// sure. This changes the settings of the running program; SaveConfig is the step that writes them
// to disk.
void CScanSetupView::StoreSettings() {
    CParam::PICDIR = m_picDir;
    CParam::IMAGE_SHARE = m_imageShare;
    CParam::SCANTYPE = SidesValue(m_scanType);
    CParam::SHOWUI = m_showUi;
    CParam::TYPE = m_type;
    CParam::NEED_ROTATE = m_needRotate;
    CParam::ROTATE_VALUE = static_cast<float>(m_rotateValue);
    CParam::UseDtkOrder = m_useDtkOrder;
    CParam::JpegParam = m_jpegParam;
    CParam::BATCH_OMR_HF = m_batchOmrHf;
    CParam::CqImageSource = m_cqImageSource;
    CParam::OMR_AB = m_omrAb;
    CParam::UseBigRoom = m_useBigRoom;
    CParam::BarcodeBinarize = m_barcodeBinarize;
    CParam::BMERROR = m_bmError;
    CParam::PAGEMAP = m_pageMap;

    CParam::TOP = static_cast<float>(m_top);
    CParam::LEFT = static_cast<float>(m_left);
    CParam::WIDTH = static_cast<float>(m_width);
    CParam::HEIGHT = static_cast<float>(m_height);
    CParam::CHK_WIDTH = m_chkWidth;
    // 1022 and 1023 only show the resolution; the editable resolution combo sets both.
    CParam::SIZEX = static_cast<float>(m_resolution);
    CParam::SIZEY = static_cast<float>(m_resolution);
    CParam::CHK_RESOLUTION = m_chkResolution;
    CParam::CHK_RGB = m_chkRgb;
    CParam::scolortype = ColourValue(m_colour);
    CParam::CHK_FILTER = m_chkFilter;
    CParam::sfiltercolor = FilterValue(m_filter);
    CParam::CHK_CONSTRAST = m_chkContrast;
    CParam::scontrast = m_contrast;
    CParam::CHK_BRIGHT = m_chkBright;
    CParam::sbrighten = m_bright;
    CParam::LowThreshold = m_lowThreshold;
    CParam::HighThreshold = m_highThreshold;
    CParam::BContrast = m_bContrast;
    CParam::BLowThreshold = m_bLowThreshold;
    CParam::BHighThreshold = m_bHighThreshold;
    CParam::BBContrast = m_bbContrast;
    CParam::JPEGChromFactor = m_jpegChromFactor;
    CParam::JPEGLumFactor = m_jpegLumFactor;
    CParam::UseThread = YesNoValue(m_useThread);
    CParam::debugtype = YesNoValue(m_debugType);
    CParam::UseDmk = YesNoValue(m_useDmk);
    CParam::CLIP = YesNoValue(m_clip);
    CParam::SAVEDMK = YesNoValue(m_saveDmk);
    CParam::SAVEDTK = YesNoValue(m_saveDtk);
    CParam::checktype = YesNoValue(m_checkType);
    CParam::OpBorder = YesNoValue(m_opBorder);
    CParam::OpDeskew = YesNoValue(m_opDeskew);
    CParam::OpDespeckle = YesNoValue(m_opDespeckle);
    CParam::ERASE = m_erase;
    CParam::ERASE_X = m_eraseX;
    CParam::ERASE_Y = m_eraseY;
    CParam::ERASE_WIDTH = m_eraseWidth;
    CParam::ERASE_HEIGHT = m_eraseHeight;
    CParam::CHK_REMOVE_BORDER = m_chkRemoveBorder;
    CParam::CROP_BORDER_L = m_cropL;
    CParam::CROP_BORDER_R = m_cropR;
    CParam::CROP_BORDER_T = m_cropT;
    CParam::CROP_BORDER_B = m_cropB;
    CParam::IsDemo = m_isDemo;
    CParam::IsDc = m_isDc;
    CParam::OmrImage = m_omrImage;
    CParam::OmrBinarize = m_omrBinarize;
    CParam::singleErrorCope = SingleErrorCopeValue(m_singleErrorCope);
    CParam::ZBAR = m_zbar;
}

// When the exchange fails, the method returns before StoreSettings, so the settings stay as they
// were.
void CScanSetupView::OnSave() {
    if (!UpdateData(true))
        return;
    StoreSettings();
    // SaveConfig shows its own message when scan.ini cannot be written; the settings still hold
    // for this run, so the status pane follows them either way.
    const int saved = CParam::SaveConfig();
    if (frame_ != nullptr)
        frame_->UpdateModeText();
    if (saved == 1)
        Message("保存成功");
}

void CScanSetupView::OnReset() {
    LoadSettings();
    UpdateData(false);
}

// The controls are read first because the closing UpdateData(false) rewrites the whole form from
// the members, and edits not yet saved would otherwise be lost. The chosen folder stays in the
// form until OnSave; a cancelled dialog or an empty path changes nothing.
void CScanSetupView::OnBrowseRoot() {
    if (!UpdateData(true))
        return;
    auto chosen = ui::UiCommonDialogs::ChooseFolder("选择图片存储根目录", m_picDir, Widget());
    if (!chosen || chosen->empty())
        return;
    m_picDir = *chosen;
    UpdateData(false);
}

void CScanSetupView::LoadSubjectsAndScanners() {
    // The leading :: selects the free function; without it the name would find this method, which
    // hides it. Messages are shown one by one and do not stop the form from opening with what was
    // loaded.
    for (const std::string& message : ::LoadSubjectsAndScanners(user_, m_subjects, m_scanners))
        Message(message);
}

void CScanSetupView::FillSubjectCombo() {
    FillCombo(1012, SubjectEntries(user_, m_subjects));
}

void CScanSetupView::FillScannerCombo() {
    FillCombo(1222, ScannerEntries(user_, m_scanners));
}

void CScanSetupView::FillCombo(int id, const ComboEntries& entries) {
    ui::UiWnd combo = GetDlgItem(id);
    combo.ResetContent();
    for (const std::string& item : entries.items)
        combo.AddString(item);
    // The selection is an index into the items, so it is set after they have been added.
    combo.SetCurSel(entries.selected);
}

// Reads the subject combo at the moment of sending, so a changed selection takes effect on the
// next upload. Callers treat 1 as success and show error for any other result.
int CScanSetupView::Upload(std::string& error, const std::string& fileName,
                           const std::vector<unsigned char>& bytes) {
    return UploadFile(error, user_, SubjectCode(GetDlgItem(1012).GetWindowText()), fileName, bytes);
}

// Sends scan.ini as it stands on disk, so edits in the form that have not been saved are not part
// of the upload.
void CScanSetupView::OnUploadConfig() {
    if (ui::UiCommonDialogs::MessageBox("确实要上传配置文件吗?", {}, ui::MB_YESNO | ui::MB_ICONQUESTION,
                                        Widget()) != ui::IDYES)
        return;
    if (!UpdateData(true))
        return;
    if (!user_.CanUploadConfig()) {
        Message("你没有权限上传配置文件");
        return;
    }
    const std::string name = std::string("scan") + ".ini";
    std::vector<unsigned char> bytes;
    if (!ReadForUpload(CParam::GetAppDir() + "/" + name, bytes))
        return;
    // The database password stays on this workstation.
    const std::string sent =
        WithoutDbPassword(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The view passed to WithoutDbPassword points into bytes, but sent owns its text, so bytes can
    // be overwritten here.
    bytes.assign(sent.begin(), sent.end());
    std::string error;
    if (Upload(error, name, bytes) == 1)
        Message("上传成功!");
    else
        Message(error);
}

// The free function reports success as an empty message, which becomes true here; otherwise the
// message is shown and the caller just returns.
bool CScanSetupView::ReadForUpload(const std::string& path, std::vector<unsigned char>& bytes) {
    const std::string message = ::ReadForUpload(path, bytes);
    if (!message.empty())
        Message(message);
    return message.empty();
}

void CScanSetupView::OnUploadTemplate() {
    UploadChosenFile(false);
}

void CScanSetupView::OnUploadCutDefinition() {
    UploadChosenFile(true);
}

// Shared path of both uploads; the flag selects the right, the file filter, the name and the
// install step. The right is checked first, so a user without it never gets the file dialog.
void CScanSetupView::UploadChosenFile(bool cutDefinition) {
    const bool allowed = cutDefinition ? user_.CanUploadCutFile() : user_.CanUploadTemplate();
    if (!allowed) {
        Message(cutDefinition ? "你没有权限上传裁切文件" : "你没有权限上传模板文件");
        return;
    }
    if (!UpdateData(true))
        return;
    const ui::UiCommonDialogs::Filter filter =
        cutDefinition ? ui::UiCommonDialogs::Filter{{"裁切定义文件(*.cq)", "*.cq"}}
                      : ui::UiCommonDialogs::Filter{{"模板文件(*.mb)", "*.mb"}};
    auto path = ui::UiCommonDialogs::ChooseOpenFile({}, filter, cutDefinition ? "cq" : "mb", {}, Widget());
    if (!path)
        return;
    std::vector<unsigned char> bytes;
    if (!ReadForUpload(*path, bytes))
        return;
    std::string error;
    // The name sent is built from the user's mbname and not from the chosen file, so the local
    // file may have any name.
    const std::string name =
        cutDefinition ? CParam::AddClipExt(user_.mbname) : CParam::AddTemplateExt(user_.mbname);
    if (Upload(error, name, bytes) != 1) {
        Message(error);
        return;
    }
    // Installed from the local path after the upload has succeeded, so a refused file does not
    // replace the one this workstation uses.
    if (frame_ != nullptr) {
        if (cutDefinition)
            frame_->InstallCutDefinitionFile(*path);
        else
            frame_->InstallTemplateFile(*path);
    }
    Message(cutDefinition ? "上传裁切定义文件成功!" : "上传模板成功!");
}

void CScanSetupView::Message(const std::string& text) {
    ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_OK, Widget());
}
