/*
 * Fills a subject's blank folder with scanned answer sheets, shows the stored pages, makes the
 * deskew reference image and uploads both. OnInitialUpdate opens the scanner source, loads
 * subjects and scanners and fills the combos. A scan runs from OnScan through Acquire into the
 * CTwain callbacks, and OnImageReceived corrects each page and saves it before the next one is
 * wanted. File paths come from the subject and page combos, so handlers call UpdateData(true)
 * before they rely on m_subjectText or m_paperType. The page counter and m_stopRun carry state
 * between pages and are reset at the start of each run.
 */
#include "scan_room/CScanModelView.h"

#include "app/CMainFrame.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "data/WSClient.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"
#include "scan_room/BlankSheetRules.h"
#include "scan_room/ScanSetupRules.h"
#include "app/SubjectScannerLists.h"

#include <fmt/format.h>

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>

#include <span>

using namespace BlankSheetRules;

namespace {

// Grows the top group across and the page group with its placeholder across and down by what the
// form has beyond its design size (never shrinks them below it).
class PageAreaLayout : public QObject {
public:
    // resized runs after the page view has taken its new size.
    PageAreaLayout(QWidget* form, QWidget* top, QWidget* group, QWidget* place, QWidget* view,
                   std::function<void()> resized)
        : QObject(form), form_(form), top_(top), group_(group), place_(place), view_(view),
          resized_(std::move(resized)) {
        // With one of these widgets absent the sizes stay unset, and Apply leaves early on the
        // same test, so the filter does nothing.
        if (!top || !group || !place)
            return;
        topSize_ = top->size();
        groupSize_ = group->size();
        placeSize_ = place->size();
        // The design keeps the same margin right of the groups as left of them, and below.
        designWidth_ = group->x() * 2 + group->width();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. A group at y 60
        // with height 500 has bottom 559, so its edge is 560; with top at y 8 the design height
        // becomes 568.
        designHeight_ = group->geometry().bottom() + 1 + top->y();
        Apply();
    }
    // Returning false lets the form go on to handle its own resize; returning true would swallow
    // the event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == form_ && event->type() == QEvent::Resize)
            Apply();
        return false;
    }

private:
    // Sizes are computed from the stored design sizes, not from the current ones, so repeated
    // resizes do not add up. With a design width of 820 and a form 1000 wide, dx is 180; at 700
    // wide, max() keeps it at 0.
    void Apply() {
        if (!top_ || !group_ || !place_)
            return;
        const int dx = std::max(0, form_->width() - designWidth_);
        const int dy = std::max(0, form_->height() - designHeight_);
        top_->resize(topSize_.width() + dx, topSize_.height());
        group_->resize(groupSize_.width() + dx, groupSize_.height() + dy);
        place_->resize(placeSize_.width() + dx, placeSize_.height() + dy);
        if (view_) {
            // The view is laid over the placeholder, so the placeholder has to be resized first.
            // resized_ comes last because it measures the view in its new size.
            view_->setGeometry(place_->geometry());
            resized_();
        }
    }

    QWidget* form_;
    // QPointer turns null when its widget is destroyed, which is why Apply tests these again on
    // each call.
    QPointer<QWidget> top_, group_, place_, view_;
    std::function<void()> resized_;
    QSize topSize_, groupSize_, placeSize_;
    int designWidth_ = 0, designHeight_ = 0;
};

} // namespace

CScanModelView::CScanModelView(const CUser& user, CMainFrame* frame)
    : ui::UiDialog(IDD), user_(user), frame_(frame) {
    OnButton(1002, [this] { OnScan(); });
    OnButton(1120, [this] { OnSelectScanner(); });
    OnButton(1125, [this] { OnBarcodeBinarize(); });
    OnButton(1329, [this] { OnOmrBinarize(); });
    OnButton(1219, [this] { UploadAllCards(); });
    OnButton(1131, [this] { MakeDeskewImage(); });
    OnButton(1121, [this] { UploadDeskewImage(); });
    OnButton(1122, [this] { ShowBlankImage(); });
    OnNotify(1012, ui::UiNotify::SelChange, [this](const ui::UiNotifyInfo&) { OnSubjectChanged(); });
    OnNotify(1036, ui::UiNotify::SelChange, [this](const ui::UiNotifyInfo&) { ShowBlankImage(); });
}

// OnDestroyView closes the source manager too; this call covers an object that goes away without
// it.
CScanModelView::~CScanModelView() {
    CloseSourceManager();
}

void CScanModelView::OnInitialUpdate() {
    // The source manager is tied to this dialog's window, so it can be opened only once the widget
    // exists, not in the constructor.
    OpenSourceManager(ui::UiWnd(Widget()));
    QWidget* view = nullptr;
    if (m_view.CreateAtControl(*this, 1320) == 1) {
        GetDlgItem(1320).ShowWindow(false);
        m_view.m_keepZoom = true;
        m_view.m_fitMode = 1;
        m_view.ClearDisplay();
        view = m_view.GetWindow();
    }
    // The page area takes what the frame gives beyond the design size, also when the frame is
    // resized later.
    if (QWidget* form = Widget())
        form->installEventFilter(new PageAreaLayout(form, GetDlgItem(1344).Widget(),
                                                    GetDlgItem(1350).Widget(), GetDlgItem(1320).Widget(),
                                                    view, [this] {
                                                        // The view measures its client area when it is
                                                        // cleared: an empty view is cleared again so that the
                                                        // first page fits the new width.
                                                        if (m_view.GetImage() == nullptr)
                                                            m_view.ClearDisplay();
                                                    }));
    // Load failures are told one by one and do not stop the setup: the combos are filled with
    // whatever was loaded.
    for (const std::string& message : LoadSubjectsAndScanners(user_, m_subjects, m_scanners))
        Message(message);
    auto fill = [this](int id, const ComboEntries& entries) {
        ui::UiWnd combo = GetDlgItem(id);
        combo.ResetContent();
        for (const std::string& item : entries.items)
            combo.AddString(item);
        combo.SetCurSel(entries.selected);
    };
    fill(1012, SubjectEntries(user_, m_subjects));
    fill(1222, ScannerEntries(user_, m_scanners));
    // Fills the page combo 1036 for the subject just preselected and brings m_subjectText and
    // m_paperType up to date.
    OnSubjectChanged();
}

void CScanModelView::OnDestroyView() {
    CloseSourceManager();
    m_view.ReleaseImage();
    m_keptFront.reset();
}

void CScanModelView::DoDataExchange(ui::UiDataExchange& dx) {
    dx.ComboText(1012, m_subjectText);
    dx.ComboText(1036, m_paperType);
}

// Matches the combo text against "kmh.mc", the two fields joined by a dot, so the format must stay
// the same as that of the combo entries. The pointer leads into m_subjects and is valid only while
// that vector is unchanged; null means no entry matches.
const Km* CScanModelView::ChosenSubject() const {
    for (const Km& km : m_subjects)
        if (km.kmh + "." + km.mc == m_subjectText)
            return &km;
    return nullptr;
}

// The first UpdateData reads the new subject, the second reads the page type selected below, so
// m_paperType never keeps an entry of the previous subject. Without a matching subject the list is
// built for 0 pages.
void CScanModelView::OnSubjectChanged() {
    UpdateData(true);
    const Km* subject = ChosenSubject();
    const std::vector<std::string> types = PaperTypes(subject ? subject->dtkface : 0);
    ui::UiWnd combo = GetDlgItem(1036);
    combo.ResetContent();
    for (const std::string& type : types)
        combo.AddString(type);
    // The second entry is preselected when there is one; with a single entry index 1 would not
    // exist.
    combo.SetCurSel(types.size() > 1 ? 1 : 0);
    UpdateData(true);
}

void CScanModelView::OnScan() {
    UpdateData(true);
    // Starting at 0 makes the first page number 1, an odd one, which OnImageReceived treats as a
    // front. A failed earlier run leaves m_stopRun set, and ShouldTransfer would end the new run
    // at once if it were not cleared.
    m_pageCounter = 0;
    m_stopRun = false;
    Acquire();
}

void CScanModelView::Acquire() {
    const int count = TransferCount(CParam::SCANTYPE == 1, m_paperType, user_.km.dtkface);
    // The qualified name is needed: this class's own Acquire() hides the base class function of
    // that name.
    if (!CTwain::Acquire(1, count))
        Message("打开扫描仪失败");
}

void CScanModelView::OnSelectScanner() {
    if (SelectSource() == 1 && frame_ != nullptr)
        frame_->SetScannerIdentity(SourceIdentity());
}

int CScanModelView::BeforeAcquire() {
    ApplyScanSetup(ScanSetupFromSettings());
    return 1;
}

// Asked before a page is transferred; 2 ends the run once OnImageReceived has failed to store a
// page.
int CScanModelView::ShouldTransfer(const TW_IMAGEINFO&) {
    return m_stopRun ? 2 : 0;
}

// Takes one page through display, rotation, border clearing, erasing and saving, in that order.
// The counter goes up before the rotation and the file name are worked out, since both depend on
// the page's number within the sheet.
void CScanModelView::OnImageReceived(int, HGLOBAL bitmap, const TW_IMAGEINFO&) {
    m_view.ReleaseImage();
    m_view.LoadDIBHandle(bitmap);
    m_view.DisplayImage(1);
    ++m_pageCounter;
    if (CParam::NEED_ROTATE == 1) {
        const double angle = CParam::ROTATE_VALUE;
        // Fronts and backs are turned in opposite directions: with a value of 90, page 1 turns by
        // 90 and page 2 by -90.
        m_view.RotateView(m_pageCounter % 2 == 1 ? angle : -angle, true);
    }
    if (CParam::CHK_REMOVE_BORDER == 1)
        ClearCropBorders();
    // The rectangle is given in coordinates of the already turned page, so this has to stay after
    // the rotation. x 100 with width 50 clears up to 150, and 255 is the fill value.
    if (CParam::ERASE == 1) {
        const int x = CParam::ERASE_X, y = CParam::ERASE_Y;
        m_view.ClearImageRect(x, y, x + CParam::ERASE_WIDTH, y + CParam::ERASE_HEIGHT, 255);
    }
    // An empty path has already been explained by MakeBlankImagePath, so only a failed save gets a
    // message here.
    const std::string path = MakeBlankImagePath();
    if (path.empty() || m_view.SaveImageFile(path, 80) < 1) {
        // No further sheet leaves the feeder without its image on disk.
        m_stopRun = true;
        if (!path.empty())
            Message(fmt::format("保存图片失败,文件路径:\n{}", path));
        return;
    }
    // After the second page the view goes back to the front and the count restarts, so the next
    // sheet begins again at 1. The view gets its own copy because it releases its image on the
    // next page, while m_keptFront keeps the other.
    if (m_pageCounter % 2 == 0) {
        m_pageCounter = 0;
        if (m_keptFront) {
            m_view.m_image.reset(m_keptFront->copy());
            m_view.DisplayImage(1);
        }
    } else if (CGxImage* image = m_view.GetImage()) {
        // Copied after all corrections, so the front shown again later looks as it was saved.
        m_keptFront.reset(image->copy());
    }
}

void CScanModelView::ClearCropBorders() {
    m_view.ClearImageBorders(CParam::CROP_BORDER_L, CParam::CROP_BORDER_T, CParam::CROP_BORDER_R,
                             CParam::CROP_BORDER_B, 255);
}

// Reads the combos afresh, so the selection at the moment a page arrives decides its file. The
// subject code is taken before the folder is chosen, so an exception from it yields an empty path
// for a test page as well.
std::string CScanModelView::MakeBlankImagePath() {
    UpdateData(true);
    const PageFile file = FileOf(m_paperType, CParam::SCANTYPE == 1, m_pageCounter, CParam::TYPE);
    try {
        const std::string kmh = ScanSetupRules::SubjectCode(m_subjectText);
        const std::string folder =
            file.test ? CParam::GetTestDir() : CParam::GetBlankDir(user_.mbname, user_.km.testh, kmh);
        return folder + "/" + file.name;
    } catch (const std::exception& e) {
        Message(e.what());
        return {};
    }
}

// MakeDeskewImage writes this file and UploadDeskewImage reads it, so the two must share the path.
// It does not call UpdateData; its callers do so first.
std::string CScanModelView::FormImagePath() {
    try {
        const std::string kmh = ScanSetupRules::SubjectCode(m_subjectText);
        return CParam::GetFormDir(user_.mbname, user_.km.testh, kmh) + "/form.tif";
    } catch (const std::exception& e) {
        Message(e.what());
        return {};
    }
}

void CScanModelView::ShowBlankImage() {
    // The old page is released before the load, so a missing file does not leave it behind as the
    // current image.
    m_view.ReleaseImage();
    const std::string path = MakeBlankImagePath();
    if (!path.empty() && m_view.LoadImageFile(path) != 0)
        m_view.DisplayImage(1);
}

void CScanModelView::OnBarcodeBinarize() {
    m_view.BinarizeView(CParam::BarcodeBinarize, true);
}

void CScanModelView::OnOmrBinarize() {
    m_view.BinarizeView(CParam::OmrBinarize, true);
}

void CScanModelView::MakeDeskewImage() {
    if (ui::UiCommonDialogs::MessageBox("确实要生成纠偏图片吗?", {}, ui::MB_YESNO | ui::MB_ICONQUESTION,
                                        Widget()) != ui::IDYES)
        return;
    UpdateData(true);
    if (m_paperType != "第1页") {
        Message("请选择第1页生成纠偏图片");
        return;
    }
    CGxImage* image = m_view.GetImage();
    if (image == nullptr) {
        Message("当前没有图片");
        return;
    }
    // A page that is already at one bit per pixel, for instance after a binarise button, is kept
    // as it is and not thresholded a second time.
    if (image->bitCount != 1)
        m_view.BinarizeView(CParam::OmrBinarize, true);
    if (CParam::ERASE == 1) {
        const int x = CParam::ERASE_X, y = CParam::ERASE_Y;
        m_view.ClearImageRect(x, y, x + CParam::ERASE_WIDTH, y + CParam::ERASE_HEIGHT, 255);
    }
    m_view.DisplayImage(1);
    const std::string path = FormImagePath();
    if (path.empty())
        return;
    if (m_view.SaveImageFile(path, 80) < 1) {
        Message(fmt::format("保存图片失败,文件路径:\n{}", path));
        return;
    }
    Message("生成纠偏图片成功!");
}

void CScanModelView::UploadDeskewImage() {
    if (!user_.CanUploadDeskewImage()) {
        Message("你没有权限上传纠偏图片");
        return;
    }
    if (ui::UiCommonDialogs::MessageBox("确实要上传纠偏图片吗?", {}, ui::MB_YESNO | ui::MB_ICONQUESTION,
                                        Widget()) != ui::IDYES)
        return;
    UpdateData(true);
    const std::string path = FormImagePath();
    if (path.empty())
        return;
    std::string error;
    std::vector<unsigned char> bytes;
    // The file is read before the transport is checked, so a form image that was never made is
    // reported first.
    CUtils::ReadWholeFile(error, path, bytes);
    if (!error.empty()) {
        Message(error);
        return;
    }
    if (CParam::usehttp != 1) {
        Message("直连数据库不支持上传文件");
        return;
    }
    const int rc =
        WSClient::UploadImage(error, user_.mbname, user_.km.testh, ScanSetupRules::SubjectCode(m_subjectText),
                              "form.tif", std::span<const unsigned char>(bytes));
    Message(rc == 1 ? std::string("上传成功!") : error);
}

void CScanModelView::UploadAllCards() {
    if (!user_.CanUploadCardImage()) {
        Message("你没有权限上传答题卡图片");
        return;
    }
    if (ui::UiCommonDialogs::MessageBox("确实要上传答题卡图片吗?", {}, ui::MB_YESNO | ui::MB_ICONQUESTION,
                                        Widget()) != ui::IDYES)
        return;
    UpdateData(true);
    const Km* chosen = ChosenSubject();
    // Taken by value, so the upload loop does not depend on a pointer into m_subjects.
    const Km subject = chosen ? *chosen : Km{};
    std::string folder;
    try {
        folder =
            CParam::GetBlankDir(user_.mbname, user_.km.testh, ScanSetupRules::SubjectCode(m_subjectText));
    } catch (const std::exception& e) {
        Message(e.what());
        return;
    }
    // Files are numbered from 1: with dtkface 2 and TYPE ".jpg" these are p1.jpg and p2.jpg. The
    // first missing file or refused upload ends the loop; pages sent before it are not taken back,
    // and a new attempt starts again at p1.
    for (int i = 1; i <= subject.dtkface; ++i) {
        const std::string name = "p" + std::to_string(i) + CParam::TYPE.get();
        std::string error;
        std::vector<unsigned char> bytes;
        CUtils::ReadWholeFile(error, folder + "/" + name, bytes);
        if (!error.empty()) {
            Message(fmt::format("第{}张答题卡不存在:\n{}", i, error));
            return;
        }
        if (WSClient::UploadAnswerCardImage(error, user_.mbname, subject.testh, subject.kmh, name,
                                            std::span<const unsigned char>(bytes)) != 1) {
            Message(fmt::format("上传第{}张答题卡失败:\n{}", i, error));
            return;
        }
    }
    // Reached only after each page was accepted, so the centre is not told to begin with an
    // incomplete set.
    if (user_.center.flag != 0) {
        std::string error;
        const int rc = WSClient::CentreBeginUpload(error, subject.testh, subject.kmh);
        if (rc != 1) {
            Message("上传到远程服务中心失败，\n返回值:" + std::to_string(rc) + "\n" + error);
            return;
        }
    }
    Message("答题卡上传成功");
}

void CScanModelView::Message(const std::string& text) {
    ui::UiCommonDialogs::MessageBox(text, {}, ui::MB_OK, Widget());
}
