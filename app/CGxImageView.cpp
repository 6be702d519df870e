/*
 * Holds one image, shows it at a zoom on the control's surface, and loads and saves it either as a
 * plain picture file or in a scrambled container. A new or changed image is announced through
 * ImageReplaced; showing it is a separate step through DisplayImage or SetZoom, which draw a copy
 * and leave m_image as it is. m_fitMode, m_zoomX and m_zoomY carry the scale between those calls.
 * Mouse positions are kept as surface positions, with m_origin added, and turned into image pixels
 * for the selection. SaveScrambledImage and ReadImageFile must agree on file layout and keys.
 */
#include "app/CGxImageView.h"

#include "platform/files/ReadFile.h"
#include "platform/files/ReplaceFile.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/UiMenu.h"
#include "platform/ui/UiSurfaceView.h"
#include "platform/win32/GlobalMemory.h"

#include <QCursor>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>

SettingValue<std::string> CGxImageView::s_nameKey{std::string("Tessal#View")};
SettingValue<std::string> CGxImageView::s_defaultImageKey{std::string("qv7Kd2Lp9XzR4mTa8WcY3nHe5B")};

namespace {

constexpr char kMagic[4] = {'[', 'q', 'v', ']'};

// Fills the part of the inclusive rectangle that lies inside the image, in its rows and its matrix.
void FillInside(CGxImage& image, int x1, int y1, int x2, int y2, int gray) {
    // In an image 100 wide, columns 90 to 120 are cut to 90 to 99, ten columns. A rectangle wholly
    // outside ends up with its ends crossed and is skipped.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, image.getWidth() - 1);
    y2 = std::min(y2, image.getHeight() - 1);
    if (x1 > x2 || y1 > y2)
        return;
    image.clearRect(x1, y1, x2, y2, gray);
    cv::Mat mat = image.getMat();
    // The matrix may be empty or smaller than the image, and OpenCV throws on a region that
    // reaches outside it.
    if (!mat.empty() && x2 < mat.cols && y2 < mat.rows)
        mat(cv::Rect(x1, y1, x2 - x1 + 1, y2 - y1 + 1)).setTo(cv::Scalar::all(gray));
}

// The name field holds at most 255 bytes; a longer name is cut at a character boundary.
std::string StoredName(const std::string& name) {
    if (name.size() <= 255)
        return name;
    // name[255] is the first byte left out; while it is a UTF-8 continuation byte, the cut would
    // split a character. One ASCII byte followed by three-byte characters is cut at 253.
    size_t cut = 255;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

} // namespace

CGxImageView::CGxImageView() {
    m_keepZoom = true;
    SetNameKey(s_nameKey.get());
    SetImageKey(s_defaultImageKey.get());
}

CGxImageView::~CGxImageView() = default;

// Runs after m_image has changed. The callback gets a raw pointer, which is good only until the
// image is next replaced or released.
void CGxImageView::ImageReplaced() {
    if (m_onImage)
        m_onImage(m_user, m_image.get());
    OnImageChanged();
}

void CGxImageView::ReleaseImage() {
    if (!ui::UiApp::CheckUiThread("CGxImageView::ReleaseImage"))
        return;
    // The listener is not told, and the view is not cleared here; a later DisplayImage does that.
    m_image.reset();
}

int CGxImageView::LoadDIBHandle(void* hDIB) {
    auto* dib = static_cast<unsigned char*>(GlobalLock(hDIB));
    if (dib == nullptr)
        return -1;
    // A scanner block that does not hold a whole packed DIB is refused rather than read past its end.
    const bool whole = TImageArea::checkPackedDIB(dib, GlobalSize(hDIB));
    int result = whole ? LoadDIB(dib) : -1;
    GlobalUnlock(hDIB);
    return result;
}

int CGxImageView::LoadDIB(const unsigned char* dib) {
    if (dib == nullptr)
        return -1;
    std::unique_ptr<CGxImage> image;
    try {
        // Built in a local first, so a block that the constructor rejects leaves the current image
        // in place.
        image = std::make_unique<CGxImage>(const_cast<unsigned char*>(dib));
    } catch (...) {
        return -1;
    }
    // Grey rows built from the block were counted on the way: their threshold is the
    // whole picture's already.
    if (image->bitCount != 8)
        image->threshold = image->calcOptimalThreshold(0, nullptr, nullptr);
    m_image = std::move(image);
    ImageReplaced();
    return 1;
}

int CGxImageView::LoadImageFile(const std::string& path) {
    if (!ui::UiApp::CheckUiThread("CGxImageView::LoadImageFile"))
        return -1;
    if (m_scrambled)
        return LoadScrambledImage(path);
    const int rc = ReadImageFile(path, false, m_nameKey, m_imageKey, m_image);
    if (rc == 1)
        ImageReplaced();
    return rc;
}

// Returns 1 on success, -1 when the file cannot be read or opened as an image, -2 when it is too
// short, -3 when its first four bytes differ from kMagic, and -5 when decoding gives no pixels.
// image is set only on success, so a failed load keeps the old picture.
int CGxImageView::ReadImageFile(const std::string& path, bool scrambled, const std::string& nameKey,
                                const std::string& imageKey, std::unique_ptr<CGxImage>& image) {
    if (!scrambled) {
        auto plain = CGxImage::fromFile(path.c_str(), -1);
        if (!plain)
            return -1;
        if (plain->getMat().empty() || plain->getMat().total() == 0)
            return -5;
        image = std::move(plain);
        return 1;
    }
    auto data = ReadWholeFile(path);
    if (!data)
        return -1;
    if (data->size() <= 24)
        return -2;
    if (!std::equal(kMagic, kMagic + 4, data->begin()))
        return -3;
    const size_t n = (*data)[4];
    if (5 + n > data->size())
        return -2;
    // Byte 4 holds the name length n, the name starts at 5 and the picture data at 5 + n; with n =
    // 10 in a file of 1000 bytes, 985 bytes are payload. The name has to be unscrambled first,
    // because the payload's key is built from it.
    std::string name(reinterpret_cast<const char*>(data->data() + 5), n);
    XorBuffer(reinterpret_cast<unsigned char*>(name.data()), n, nameKey);
    const size_t payload = data->size() - n - 5;
    XorBuffer(data->data() + 5 + n, payload, BuildImageKey(name, imageKey));
    auto decoded = std::make_unique<CGxImage>(reinterpret_cast<const char*>(data->data() + 5 + n),
                                              static_cast<int>(payload), -1, true);
    if (decoded->getMat().empty())
        return -5;
    image = std::move(decoded);
    return 1;
}

std::optional<std::vector<unsigned char>> CGxImageView::ReadWholeFile(const std::string& path) {
    std::string bytes;
    if (!readRegularFile(path, bytes))
        return std::nullopt;
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// XOR with the same key restores the bytes, so loading and saving share this routine. An empty key
// leaves the data unchanged, and the early return keeps the modulo from dividing by zero.
void CGxImageView::XorBuffer(unsigned char* data, std::size_t length, const std::string& key) {
    if (key.empty())
        return;
    for (std::size_t i = 0; i < length; ++i)
        data[i] ^= static_cast<unsigned char>(key[i % key.size()]);
}

// Puts one key character before every second name character and appends what is left of the key:
// name "abcd" with key "XYZ" gives "aXbcYdZ". Files already written depend on this order, so a
// change here makes them unreadable.
std::string CGxImageView::BuildImageKey(const std::string& name, const std::string& imageKey) {
    std::string key;
    key.reserve(name.size() + imageKey.size());
    size_t next = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (i % 2 == 1 && next < imageKey.size())
            key += imageKey[next++];
        key += name[i];
    }
    key.append(imageKey, next, std::string::npos);
    return key;
}

int CGxImageView::LoadScrambledImage(const std::string& path) {
    const int rc = ReadImageFile(path, true, m_nameKey, m_imageKey, m_image);
    if (rc == 1)
        ImageReplaced();
    return rc;
}

std::unique_ptr<unsigned char[]> CGxImageView::CopyImageToDIB() const {
    if (!m_image)
        return nullptr;
    return std::unique_ptr<unsigned char[]>(m_image->copyToDIB());
}

void CGxImageView::ShowImageBitmap(CGxImage* image) {
    if (image == nullptr) {
        ClearDisplay();
        return;
    }
    std::unique_ptr<unsigned char[]> dib(image->copyToDIB());
    if (dib)
        SetBitmapFromDIB(dib.get());
}

bool CGxImageView::DisplayImage(int) {
    if (!ui::UiApp::CheckUiThread("CGxImageView::DisplayImage"))
        return false;
    if (!m_image) {
        ClearDisplay();
        return true;
    }
    // With fit mode 0 the zoom in use is kept; otherwise it is worked out again for the present
    // image and client area.
    double zx = m_zoomX, zy = m_zoomY;
    ComputeFitZoom(zx, zy);
    SetZoom(zx, zy);
    return true;
}

int CGxImageView::SetZoom(double zoomX, double zoomY) {
    if (!m_image)
        return 0;
    // A zero in either factor resets both to 1, and factors within 0.00001 of 1 skip the scaling
    // and show the image directly.
    if (zoomX == 0 || zoomY == 0 || (std::fabs(zoomX - 1) < 0.00001 && std::fabs(zoomY - 1) < 0.00001)) {
        ShowImageBitmap(m_image.get());
        m_zoomX = m_zoomY = 1;
        return 1;
    }
    std::unique_ptr<CGxImage> zoomed(m_image->genZoomImage(zoomX, zoomY));
    ShowImageBitmap(zoomed.get());
    m_zoomX = zoomX;
    m_zoomY = zoomY;
    return 1;
}

void CGxImageView::ComputeFitZoom(double& zoomX, double& zoomY) const {
    if (!m_image || m_fitMode == 0 || m_image->getWidth() <= 0 || m_image->getHeight() <= 0) {
        zoomX = m_zoomX;
        zoomY = m_zoomY;
        return;
    }
    const double iw = m_image->getWidth(), ih = m_image->getHeight();
    const double cw = m_clientRect.right - m_clientRect.left, ch = m_clientRect.bottom - m_clientRect.top;
    const int bar = m_scrollBarWidth;
    double z = 1;
    if (m_fitMode == 1) {
        // The bar is added back when BarMax(true) is above 100 and taken off only if the scaled
        // height passes the client height. For an image of 1600 x 1200 in a client area of 800 x
        // 500 with a bar of 16, zoom 0.5 would give a height of 600, so the result is 784 / 1600 =
        // 0.49. Starting from a client width of 784 with the bar added back gives the same value,
        // so repeated fits do not shrink the picture.
        double w = cw + (m_wnd && m_wnd->BarMax(true) > 100 ? bar : 0);
        z = w / iw;
        if (z * ih > ch)
            z = (w - bar) / iw;
    } else if (m_fitMode == 2) {
        double h = ch + (m_wnd && m_wnd->BarMax(false) > 100 ? bar : 0);
        z = h / ih;
        if (z * iw > cw)
            z = (h - bar) / ih;
    } else {
        z = std::min(cw / iw, ch / ih);
    }
    zoomX = zoomY = z;
}

bool CGxImageView::Fit(int mode) {
    // The mode is stored even without an image, so the next DisplayImage with one applies it.
    m_fitMode = mode;
    if (!m_image)
        return false;
    double zx = 1, zy = 1;
    ComputeFitZoom(zx, zy);
    SetZoom(zx, zy);
    return true;
}

bool CGxImageView::FitWindow() {
    return Fit(3);
}
bool CGxImageView::FitWidth() {
    return Fit(1);
}
bool CGxImageView::FitHeight() {
    return Fit(2);
}

bool CGxImageView::RotateView(double angle, bool replace) {
    if (angle == 0 || !m_image)
        return false;
    // Each turn starts from m_image, so two display-only turns by 90 show 90 degrees, not 180.
    std::unique_ptr<CGxImage> rotated(m_image->genRotateImage(angle));
    if (!rotated)
        return false;
    ReplaceOrShow(std::move(rotated), replace);
    return true;
}

void CGxImageView::ReplaceOrShow(std::unique_ptr<CGxImage> image, bool replace) {
    if (!replace) {
        ShowImageBitmap(image.get()); // display only: the current image and the zoom stay
        return;
    }
    m_image = std::move(image);
    ImageReplaced();
    double zx = m_zoomX, zy = m_zoomY;
    ComputeFitZoom(zx, zy);
    SetZoom(zx, zy);
}

int CGxImageView::BinarizeView(int threshold, bool replace) {
    if (!m_image)
        return -1;
    std::unique_ptr<CGxImage> binarised(m_image->genBinarizeImage(threshold));
    if (!binarised)
        return -1;
    const int result = binarised->threshold;
    ReplaceOrShow(std::move(binarised), replace);
    return result;
}

void CGxImageView::ClearImageRect(int x1, int y1, int x2, int y2, int gray) {
    if (!m_image)
        return;
    x2 = std::max(x2, x1);
    y2 = std::max(y2, y1);
    FillInside(*m_image, x1, y1, x2, y2, gray);
    ImageReplaced();
}

void CGxImageView::ClearImageBorders(int left, int top, int right, int bottom, int gray) {
    if (!m_image)
        return;
    const int w = m_image->getWidth(), h = m_image->getHeight();
    // Bounds are inclusive: in an image 1000 wide, a right border of 10 covers columns 990 to 999.
    // Where two borders meet, the corner is filled twice with the same grey.
    if (left > 0)
        FillInside(*m_image, 0, 0, left - 1, h - 1, gray);
    if (top > 0)
        FillInside(*m_image, 0, 0, w - 1, top - 1, gray);
    if (right > 0)
        FillInside(*m_image, w - right, 0, w - 1, h - 1, gray);
    if (bottom > 0)
        FillInside(*m_image, 0, h - bottom, w - 1, h - 1, gray);
    ImageReplaced();
}

int CGxImageView::SaveImageFile(const std::string& path, int quality) {
    // The path doubles as the name stored in a scrambled file and so takes part in its key.
    return SaveImageFile(path, path, quality);
}

int CGxImageView::SaveImageFile(const std::string& path, const std::string& name, int quality) {
    // Without an alternate image the flag falls back to the current one.
    CGxImage* image = m_saveAlternate && m_alternateImage ? m_alternateImage.get() : m_image.get();
    if (image == nullptr)
        return 0;
    if (m_scrambled)
        return SaveScrambledImage(image, path, quality, name);
    return SavePlain(image, path, quality);
}

int CGxImageView::SavePlain(CGxImage* image, const std::string& path, int quality) {
    // A name without an extension is written as JPEG, which the encoder cannot tell from the name.
    if (std::filesystem::path(path).extension().empty()) {
        auto jpeg = CGxImage::encodeJpeg(image->getMat(), "JPG", quality);
        if (jpeg.empty())
            return 0;
        return replaceFileBytes(path, jpeg.data(), jpeg.size()) ? 1 : 0;
    }
    return image->saveFile(path.c_str(), quality);
}

// Mode 2 hands back the clipped region as it is, mode 1 binarizes it first, and modes 0 and 1
// return a new image built from the region. The caller owns the result; null means that nothing
// could be cut.
std::unique_ptr<CGxImage> CGxImageView::CropImage(CGxImage* image, int x1, int y1, int x2, int y2, int mode) {
    if (image == nullptr || mode < 0 || mode > 2)
        return nullptr;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, image->getWidth() - 1);
    y2 = std::min(y2, image->getHeight() - 1);
    // A region beyond the right edge becomes one column outside the image: with 100 columns, 150
    // to 200 turns into 150 to 150. If clip throws an OpenCV exception on it, the result is null.
    x2 = std::max(x2, x1);
    y2 = std::max(y2, y1);
    std::unique_ptr<CGxImage> region;
    try {
        region.reset(image->clip(x1, y1, x2 - x1 + 1, y2 - y1 + 1));
    } catch (const cv::Exception&) {
        return nullptr;
    }
    if (!region)
        return nullptr;
    if (mode == 2)
        return region;
    if (mode == 1)
        region->binarize(0);
    return std::make_unique<CGxImage>(region.get());
}

int CGxImageView::SaveImageRegion(int x1, int y1, int x2, int y2, const std::string& path,
                                  const std::string& name, int quality, int mode) {
    auto region = CropImage(m_image.get(), x1, y1, x2, y2, mode);
    if (!region)
        return -1;
    if (m_scrambled)
        return SaveScrambledImage(region.get(), path, quality, name);
    return SavePlain(region.get(), path, quality);
}

int CGxImageView::SaveScrambledImage(CGxImage* image, const std::string& path, int quality,
                                     const std::string& name) {
    if (image == nullptr)
        return -2;
    // In states other than these two the matrix is refreshed from the rows, since the encoder is
    // given only the matrix.
    if (image->getState() != CGxImage::kSynced && image->getState() != CGxImage::kMatOnly)
        image->syncMatFromLines();
    std::vector<unsigned char> jpeg =
        CGxImage::encodeJpeg(image->getMat().clone(), CGxImage::upperFileExtension(path), quality);
    if (jpeg.empty())
        return -2;
    // The name is cut before the key is built from it, since ReadImageFile can build its key only
    // from the name in the file. The cut also makes the length fit the single byte written below.
    std::string plain = StoredName(name);
    std::string scrambledName = plain;
    XorBuffer(reinterpret_cast<unsigned char*>(scrambledName.data()), scrambledName.size(), m_nameKey);
    XorBuffer(jpeg.data(), jpeg.size(), BuildImageKey(plain, m_imageKey));

    // A failed write leaves the old file whole.
    const bool saved = replaceFile(path, [&](std::FILE* f) {
        const auto nameLength = static_cast<unsigned char>(plain.size());
        // fwrite returns 0 for an element size of 0, so an empty name has to be left out or it
        // would count as a failed write.
        return std::fwrite(kMagic, 4, 1, f) == 1 && std::fputc(nameLength, f) != EOF &&
               (scrambledName.empty() ||
                std::fwrite(scrambledName.data(), scrambledName.size(), 1, f) == 1) &&
               std::fwrite(jpeg.data(), jpeg.size(), 1, f) == 1;
    });
    return saved ? 1 : 0;
}

int CGxImageView::DrawImageRect(ui::UiSurface& dc, int x1, int y1, int x2, int y2, int rop) {
    DrawRect(dc, ImageToSurface(x1, m_zoomX), ImageToSurface(y1, m_zoomY), ImageToSurface(x2, m_zoomX),
             ImageToSurface(y2, m_zoomY), rop);
    return 1;
}

int CGxImageView::DrawImageLine(ui::UiSurface& dc, int x1, int y1, int x2, int y2, int rop) {
    DrawLine(dc, ImageToSurface(x1, m_zoomX), ImageToSurface(y1, m_zoomY), ImageToSurface(x2, m_zoomX),
             ImageToSurface(y2, m_zoomY), rop);
    return 1;
}

int CGxImageView::DrawImageRect(int x1, int y1, int x2, int y2, int rop2) {
    return DrawImageRect(m_surface, x1, y1, x2, y2, rop2);
}

int CGxImageView::DrawImageLine(int x1, int y1, int x2, int y2, int rop2) {
    return DrawImageLine(m_surface, x1, y1, x2, y2, rop2);
}

void CGxImageView::InvalidateView() {
    Invalidate(false);
}

void CGxImageView::DrawBand() {
    // R2_NOTXORPEN undoes itself when the same rectangle is drawn twice, so this one call both
    // shows and removes the band.
    DrawRect(m_surface, m_bandStart.x, m_bandStart.y, m_bandEnd.x, m_bandEnd.y, ui::R2_NOTXORPEN);
}

void CGxImageView::OnLButtonDown(int, POINT point) {
    if (m_bandShown && m_image) {
        // The old band must be removed while m_bandStart and m_bandEnd still hold its corners.
        DrawBand();
        m_bandShown = false;
        Invalidate(false);
    }
    m_dragging = true;
    m_bandStart = m_bandEnd = POINT{point.x + m_origin.x, point.y + m_origin.y};
}

void CGxImageView::OnMouseMove(int, POINT point) {
    if (!m_dragging || !m_image)
        return;
    // Drawing at the old end point takes the previous band away, so it has to come before
    // m_bandEnd changes.
    DrawBand();
    m_bandEnd = POINT{point.x + m_origin.x, point.y + m_origin.y};
    DrawBand();
    Invalidate(false);
    const int x1 = SurfaceToImage(m_bandStart.x, m_zoomX), x2 = SurfaceToImage(m_bandEnd.x, m_zoomX);
    const int y1 = SurfaceToImage(m_bandStart.y, m_zoomY), y2 = SurfaceToImage(m_bandEnd.y, m_zoomY);
    // Sorted so that a drag up or to the left still gives a proper rectangle: image points (300,
    // 200) to (100, 50) become 100, 50, 300, 200.
    m_selection = RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    OnSelectionChanged();
    if (m_onSelection)
        m_onSelection(m_user, m_selection.left, m_selection.top, m_selection.right, m_selection.bottom);
}

void CGxImageView::OnLButtonUp(int, POINT point) {
    if (m_dragging) {
        m_bandShown = true;
        m_dragging = false;
    }
    m_buttonUp = POINT{point.x + m_origin.x, point.y + m_origin.y};
    // Runs on each release, even without a drag, and passes the corners in the order of the drag,
    // not sorted like m_selection.
    if (m_onDragEnd)
        m_onDragEnd(m_user, SurfaceToImage(m_bandStart.x, m_zoomX), SurfaceToImage(m_bandStart.y, m_zoomY),
                    SurfaceToImage(m_buttonUp.x, m_zoomX), SurfaceToImage(m_buttonUp.y, m_zoomY));
}

void CGxImageView::OnRButtonUp(int, POINT) {
    if (!m_image)
        return;
    // The commands reach this control only, never the main frame.
    const int command = ui::UiMenu::TrackPopup(kPopupMenu, 0, QCursor::pos(), GetWindow());
    if (command != 0)
        OnCommand(command);
}

void CGxImageView::ZoomTo(double zoomX, double zoomY) {
    // Fit mode 0 makes ComputeFitZoom keep this zoom, so a later DisplayImage does not fit the
    // picture again.
    m_fitMode = 0;
    SetZoom(zoomX, zoomY);
}

void CGxImageView::OnRestoreImage() {
    DisplayImage(1);
}
void CGxImageView::OnRefresh() {
    RedrawSurface();
}

bool CGxImageView::OnCommand(int id) {
    static const std::pair<int, double> fixed[] = {{ID_ZOOM25, 0.25},  {ID_ZOOM50, 0.5},   {ID_ZOOM75, 0.75},
                                                   {ID_ZOOM100, 1.0},  {ID_ZOOM125, 1.25}, {ID_ZOOM150, 1.5},
                                                   {ID_ZOOM175, 1.75}, {ID_ZOOM200, 2.0}};
    for (auto [command, zoom] : fixed) {
        if (id == command) {
            ZoomTo(zoom, zoom);
            return true;
        }
    }
    switch (id) {
    case ID_RESTORE:
        OnRestoreImage();
        return true;
    case ID_REFRESH:
        OnRefresh();
        return true;
    case ID_ZOOMIN:
        ZoomTo(m_zoomX * 1.5, m_zoomY * 1.5);
        return true;
    case ID_ZOOMOUT:
        ZoomTo(m_zoomX * 0.5, m_zoomY * 0.5);
        return true;
    case ID_FITWINDOW:
        FitWindow();
        return true;
    case ID_FITWIDTH:
        FitWidth();
        return true;
    case ID_FITHEIGHT:
        FitHeight();
        return true;
    case ID_ROTATERIGHT:
        // The rotations and the binarize test started here change only the display, so ID_RESTORE
        // brings m_image back.
        RotateView(90, false);
        return true;
    case ID_ROTATELEFT:
        RotateView(270, false);
        return true;
    case ID_ROTATE180:
        RotateView(180, false);
        return true;
    case ID_BINARIZETEST:
        BinarizeView(-1, false);
        return true;
    default:
        return false;
    }
}
