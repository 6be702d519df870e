/*
 * Turns a packed DIB into a QImage, copies it into an off-screen surface and lets a UiSurfaceView
 * window show the part that begins at m_origin. SetBitmap is the centre: it sizes the surface,
 * decides which scroll bars are needed and leaves the usable area in m_clientRect, which Scroll
 * later takes its limits from. Mouse and scroll events come back through the lambdas set in Create
 * and end in the virtual handlers or in Scroll. Create has to come before the first bitmap,
 * because without a window the client area measures as zero. Showing, clearing and repainting are
 * refused off the UI thread.
 */
#include "app/CImageViewCtrl.h"

#include "platform/ui/UiApp.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiSurfaceView.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {
constexpr ui::UiColor kGray = ui::UiRgb(128, 128, 128);
}

CImageViewCtrl::CImageViewCtrl() = default;

CImageViewCtrl::~CImageViewCtrl() {
    // The window belongs to its parent; it must not call back into a control that is gone.
    if (m_wnd) {
        m_wnd->onMouseDown = nullptr;
        m_wnd->onMouseUp = nullptr;
        m_wnd->onMouseMove = nullptr;
        m_wnd->onScroll = nullptr;
        // The window holds a pointer to m_surface, a member that is destroyed together with this
        // object.
        m_wnd->SetSurface(nullptr);
    }
}

int CImageViewCtrl::CreateAtControl(ui::UiDialog& parent, int placeholderId) {
    return CreateAtControl(parent.Widget(), parent.GetDlgItem(placeholderId).Widget());
}

int CImageViewCtrl::CreateAtControl(QWidget* parent, QWidget* placeholder) {
    if (parent == nullptr || placeholder == nullptr)
        return 0;
    QRect r = placeholder->geometry();
    // geometry() is relative to the placeholder's own parent, so a placeholder nested deeper, in a
    // group box for instance, must be mapped to the parent that will hold the window.
    if (placeholder->parentWidget() != parent)
        r.moveTopLeft(placeholder->parentWidget()->mapTo(parent, r.topLeft()));
    // RECT excludes its right and bottom edges while QRect::right() is left + width - 1, so the
    // edges are computed from the size: left 10 and width 100 give 110, not 109.
    RECT rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return Create(0, rect, parent);
}

int CImageViewCtrl::Create(int, const RECT& rect, QWidget* parent) {
    if (!ui::UiApp::CheckUiThread("CImageViewCtrl::Create"))
        return 0;
    m_scrollBarWidth = ui::UiSurfaceView::BarWidth();
    auto* wnd = new ui::UiSurfaceView(parent);
    wnd->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    wnd->SetSurface(&m_surface);
    // Presses of buttons other than the left are dropped, whereas a release of any other button
    // counts as a right-button release.
    wnd->onMouseDown = [this](int button, int flags, int x, int y) {
        if (button == 1)
            OnLButtonDown(flags, POINT{x, y});
    };
    wnd->onMouseUp = [this](int button, int flags, int x, int y) {
        if (button == 1)
            OnLButtonUp(flags, POINT{x, y});
        else
            OnRButtonUp(flags, POINT{x, y});
    };
    wnd->onMouseMove = [this](int flags, int x, int y) { OnMouseMove(flags, POINT{x, y}); };
    wnd->onScroll = [this](bool vertical, int code, int pos) {
        if (vertical)
            OnVScroll(code, pos);
        else
            OnHScroll(code, pos);
    };
    wnd->show();
    m_wnd = wnd;
    m_origin = {0, 0};
    // Measured once here too, so that a fit before the first bitmap has a window to fit to.
    MeasureClient();
    return 1;
}

// No length is passed, so the caller must supply the complete header, colour table and pixel rows.
// The header is copied out first, which makes no demand on the alignment of the buffer.
std::unique_ptr<QImage> CImageViewCtrl::CreateBitmapFromDIB(const void* dib) {
    if (dib == nullptr)
        return nullptr;
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib, sizeof h);
    const int bits = h.biBitCount;
    // A negative height marks a top-down bitmap, so both signs are limited here. This comes before
    // std::abs, which has no valid result for the smallest int.
    if (h.biSize < sizeof h || h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 65535 || h.biHeight > 65535 ||
        h.biHeight < -65535 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return nullptr;
    const int width = h.biWidth, height = std::abs(h.biHeight);
    const bool bottomUp = h.biHeight > 0;
    // A zero biClrUsed means the full palette: 256 colours at 8 bits, 2 at 1 bit, none above 8
    // bits.
    const uint32_t colours = h.biClrUsed != 0 ? h.biClrUsed : (bits <= 8 ? 1u << bits : 0u);
    // With more than 8 bits the table is not used for colours but must still be stepped over, as
    // must the three 4-byte masks that follow when biCompression is 3.
    uint32_t tableEntries = bits <= 8 ? colours : h.biClrUsed + (h.biCompression == 3 ? 3 : 0);
    if (bits <= 8 && colours > 256)
        return nullptr;
    const auto* base = static_cast<const uint8_t*>(dib);
    const auto* table = reinterpret_cast<const RGBQUAD*>(base + h.biSize);
    const uint8_t* pixels = base + h.biSize + tableEntries * 4;
    // DIB rows are padded to whole 32-bit units: 10 pixels of 24 bits are 240 bits, (240 + 31) /
    // 32 = 8 units, hence 32 bytes instead of 30.
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;

    auto image = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y);
        auto* out = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (bits <= 8) {
                const int perByte = 8 / bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 gives shift 4 and
                // x = 1 gives shift 0.
                const int shift = 8 - bits * (x % perByte + 1);
                const uint32_t index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
                // A pixel value beyond a shortened colour table becomes black instead of reading
                // past the table.
                const RGBQUAD c = index < colours ? table[index] : RGBQUAD{};
                out[x] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
            } else {
                const uint8_t* p = row + x * (bits / 8);
                // DIB pixels are stored as blue, green, red; a fourth byte at 32 bits is ignored.
                out[x] = qRgb(p[2], p[1], p[0]);
            }
        }
    }
    return image;
}

void CImageViewCtrl::MeasureClient() {
    m_clientRect = RECT{0, 0, m_wnd ? m_wnd->ClientWidth() : 0, m_wnd ? m_wnd->ClientHeight() : 0};
}

// On success the old bitmap and all overlays are gone and the window is repainted before the
// return.
int CImageViewCtrl::SetBitmap(std::unique_ptr<QImage> bitmap) {
    if (!bitmap || bitmap->isNull() || !ui::UiApp::CheckUiThread("CImageViewCtrl::SetBitmap"))
        return 0;
    m_bitmap = std::move(bitmap);
    m_bitmapSize = SIZE{m_bitmap->width(), m_bitmap->height()};
    m_surface.Resize(m_bitmapSize.cx, m_bitmapSize.cy, kGray);
    // The bars are taken down before measuring because the code below subtracts their width from
    // the full client area itself.
    if (m_wnd) {
        for (bool vertical : {false, true}) {
            m_wnd->ShowBar(vertical, false);
            m_wnd->SetBarRange(vertical, 0, 0);
            m_wnd->SetBarPos(vertical, 0);
        }
    }
    MeasureClient();
    const int clientW = m_clientRect.right - m_clientRect.left;
    bool needH = m_bitmapSize.cx > clientW;
    if (needH)
        m_clientRect.bottom -= m_scrollBarWidth;
    // One bar can make the other necessary. With an 800 x 600 client and a 16-pixel bar, a 795 x
    // 900 bitmap fits in width at first; the vertical bar then leaves 784 pixels, so the
    // horizontal bar is needed too.
    const bool needV = m_bitmapSize.cy > m_clientRect.bottom - m_clientRect.top;
    if (needV) {
        m_clientRect.right -= m_scrollBarWidth;
        // The horizontal bar may be needed now; the bottom is not reduced for it a second time.
        needH = needH || m_bitmapSize.cx > m_clientRect.right - m_clientRect.left;
    }
    if (!m_keepZoom)
        m_origin = {0, 0};
    if (m_wnd) {
        if (needH) {
            m_wnd->ShowBar(false, true);
            m_wnd->SetBarRange(false, m_bitmapSize.cx - 1, m_clientRect.right - m_clientRect.left);
        }
        if (needV) {
            m_wnd->ShowBar(true, true);
            m_wnd->SetBarRange(true, m_bitmapSize.cy - 1, m_clientRect.bottom - m_clientRect.top);
        }
        if (m_origin.x > 0)
            m_wnd->SetBarPos(false, m_origin.x);
        if (m_origin.y > 0)
            m_wnd->SetBarPos(true, m_origin.y);
        m_wnd->SetOrigin(m_origin.x, m_origin.y);
    }
    RedrawSurface();
    return 1;
}

// A malformed DIB yields a null bitmap, which SetBitmap rejects, so the previous picture stays on
// show.
void CImageViewCtrl::SetBitmapFromDIB(const void* dib) {
    SetBitmap(CreateBitmapFromDIB(dib));
}

void CImageViewCtrl::ClearDisplay() {
    if (!ui::UiApp::CheckUiThread("CImageViewCtrl::ClearDisplay"))
        return;
    m_bitmap.reset();
    if (!m_keepZoom)
        m_origin = {0, 0};
    // A surface is created only if none exists yet, and with at least 1 x 1 pixels even when there
    // is no window.
    if (m_surface.IsNull())
        m_surface.Resize(std::max(1, m_wnd ? m_wnd->ClientWidth() : 1),
                         std::max(1, m_wnd ? m_wnd->ClientHeight() : 1), kGray);
    MeasureClient();
    // The visible part starts at m_origin, so the fill reaches that much further: origin 200 and
    // client width 800 fill up to 1000.
    m_surface.FillRect(0, 0, m_clientRect.right + m_origin.x, m_clientRect.bottom + m_origin.y, kGray);
    if (m_wnd)
        m_wnd->SetOrigin(m_origin.x, m_origin.y);
    Invalidate(true);
}

// The bitmap is copied over the whole surface, which is what wipes the overlays. Without a bitmap
// the surface is left as it is and only repainted.
void CImageViewCtrl::RedrawSurface() {
    if (!ui::UiApp::CheckUiThread("CImageViewCtrl::RedrawSurface"))
        return;
    if (m_bitmap)
        m_surface.Blit(*m_bitmap, 0, 0);
    UpdateWindow();
}

// Only the given surface is changed; no repaint is requested here, so the caller follows with
// Invalidate or UpdateWindow.
void CImageViewCtrl::DrawLine(ui::UiSurface& dc, int x1, int y1, int x2, int y2, int rop) {
    dc.SetPenColor(ui::UiRgb(255, 0, 0));
    dc.DrawLine(x1, y1, x2, y2, rop);
}

void CImageViewCtrl::DrawRect(ui::UiSurface& dc, int x1, int y1, int x2, int y2, int rop) {
    dc.SetPenColor(ui::UiRgb(255, 0, 0));
    dc.DrawRect(x1, y1, x2, y2, rop);
}

void CImageViewCtrl::Scroll(bool vertical, int code, int pos) {
    int value = vertical ? m_origin.y : m_origin.x;
    switch (code) {
    case ui::SB_LINEUP:
    case ui::SB_TOP:
        value -= 1;
        break;
    case ui::SB_LINEDOWN:
    case ui::SB_BOTTOM:
        value += 1;
        break;
    case ui::SB_PAGEUP:
        value -= 20;
        break;
    case ui::SB_PAGEDOWN:
        value += 20;
        break;
    case ui::SB_THUMBPOSITION:
    case ui::SB_THUMBTRACK:
        value = pos;
        break;
    default:
        break;
    }
    // The largest origin that still fills the client area: a bitmap 1000 wide in an 800-pixel
    // client can scroll to 200. It is negative when the bitmap is the smaller one.
    const int extent = vertical ? m_bitmapSize.cy - (m_clientRect.bottom - m_clientRect.top)
                                : m_bitmapSize.cx - (m_clientRect.right - m_clientRect.left);
    value = std::max(value, 0);
    value = std::min(value, extent);
    // A bitmap smaller than the client area has nothing to scroll: stay at the left or top edge.
    value = std::max(value, 0);
    (vertical ? m_origin.y : m_origin.x) = value;
    if (m_wnd) {
        // The bar is set from the limited value, since the requested position may have been out of
        // range.
        m_wnd->SetBarPos(vertical, value);
        m_wnd->SetOrigin(m_origin.x, m_origin.y);
    }
    Invalidate(true);
}

void CImageViewCtrl::OnHScroll(int code, int pos) {
    Scroll(false, code, pos);
}
void CImageViewCtrl::OnVScroll(int code, int pos) {
    Scroll(true, code, pos);
}

void CImageViewCtrl::OnLButtonDown(int, POINT) {}
void CImageViewCtrl::OnLButtonUp(int, POINT) {}
void CImageViewCtrl::OnMouseMove(int, POINT) {}
void CImageViewCtrl::OnRButtonUp(int, POINT) {}

// update() queues the paint and merges repeated requests, so this suits frequent calls;
// UpdateWindow paints before it returns.
void CImageViewCtrl::Invalidate(bool) {
    if (m_wnd && ui::UiApp::CheckUiThread("CImageViewCtrl::Invalidate"))
        m_wnd->update();
}

void CImageViewCtrl::UpdateWindow() {
    if (m_wnd && ui::UiApp::CheckUiThread("CImageViewCtrl::UpdateWindow"))
        m_wnd->repaint();
}

bool CImageViewCtrl::SaveWindowPng(const std::string& path) const {
    return m_wnd && ui::UiApp::CheckUiThread("CImageViewCtrl::SaveWindowPng") &&
           m_wnd->grab().save(QString::fromStdString(path), "PNG");
}

// The cast cuts towards zero, so adding 0.5 rounds to the nearest pixel for non-negative values: 7
// at zoom 0.25 is 1.75 + 0.5, giving 2.
int CImageViewCtrl::ImageToSurface(int c, double zoom) {
    return static_cast<int>(c * zoom + 0.5);
}
// The zoom must not be zero. Going back is not exact below zoom 1: the 2 from above returns as 8,
// not 7.
int CImageViewCtrl::SurfaceToImage(int c, double zoom) {
    return static_cast<int>(c / zoom + 0.5);
}
