// The scrollable bitmap window on which every page image is shown. A packed DIB becomes
// a screen bitmap, is rendered once into an off-screen surface of the shown size, and
// painting copies the visible part of that surface. Overlays go into the surface with a
// raster operation, so drawing a figure twice with R2_NOTXORPEN removes it again.
// Scroll bars appear when the bitmap is larger than the client area; the control does not
// react to being resized (ranges are measured when a bitmap is shown).
#pragma once

#include "platform/ui/UiSurface.h"
#include "platform/win32/WinTypes.h"

#include <QImage>
#include <QPointer>

#include <memory>

class QWidget;

namespace ui {
class UiDialog;
class UiSurfaceView;
} // namespace ui

class CImageViewCtrl {
public:
    CImageViewCtrl();
    virtual ~CImageViewCtrl();
    CImageViewCtrl(const CImageViewCtrl&) = delete;
    CImageViewCtrl& operator=(const CImageViewCtrl&) = delete;

    // Creates the control over the placeholder item of a dialog or form; the placeholder stays.
    int CreateAtControl(ui::UiDialog& parent, int placeholderId);
    int CreateAtControl(QWidget* parent, QWidget* placeholder);
    virtual int Create(int style, const RECT& rect, QWidget* parent);

    // A screen bitmap from a packed DIB (1, 4, 8, 24 or 32 bits); null for a malformed header.
    static std::unique_ptr<QImage> CreateBitmapFromDIB(const void* dib);
    // Takes the bitmap and shows it; 0 and no change for a null bitmap.
    int SetBitmap(std::unique_ptr<QImage> bitmap);
    void SetBitmapFromDIB(const void* dib);
    void ClearDisplay();
    // Draws the shown bitmap into the surface again, which removes every overlay.
    void RedrawSurface();

    // Overlay drawing in the coordinates of the given surface.
    void DrawLine(ui::UiSurface& dc, int x1, int y1, int x2, int y2, int rop);
    void DrawRect(ui::UiSurface& dc, int x1, int y1, int x2, int y2, int rop);

    void OnHScroll(int code, int pos);
    void OnVScroll(int code, int pos);
    virtual void OnLButtonDown(int flags, POINT point);
    virtual void OnLButtonUp(int flags, POINT point);
    virtual void OnMouseMove(int flags, POINT point);
    virtual void OnRButtonUp(int flags, POINT point);

    // Repaints from the surface; erase also clears the area outside it first.
    void Invalidate(bool erase = true);
    void UpdateWindow();
    ui::UiSurfaceView* GetWindow() const { return m_wnd.data(); }
    bool SaveWindowPng(const std::string& path) const;

    // Image <-> surface coordinates: integer part of (c * zoom + 0.5) and of (c / zoom + 0.5).
    static int ImageToSurface(int c, double zoom);
    static int SurfaceToImage(int c, double zoom);

    // What the screens and the page image view read directly.
    RECT m_clientRect{};      // client area as last measured, less the needed bars
    int m_scrollBarWidth = 0; // read when the window is created
    POINT m_origin{};         // surface point shown at the client's top-left corner
    SIZE m_bitmapSize{};      // size of the shown bitmap
    std::unique_ptr<QImage> m_bitmap;
    bool m_keepZoom = false; // the scroll origin survives a new bitmap and ClearDisplay
    int m_fitMode = 0;       // 0 none, 1 fit width, 2 fit height, 3 fit window
    double m_zoomX = 1.0, m_zoomY = 1.0;
    ui::UiSurface m_surface; // the off-screen surface

protected:
    QPointer<ui::UiSurfaceView> m_wnd;

private:
    void Scroll(bool vertical, int code, int pos);
    void MeasureClient();
};
