// The page image view of every screen that shows a page: it owns the current CGxImage and
// shows it zoomed, rotated or binarised; it loads and saves plain JPEG/PNG/TIFF files and
// the scrambled "[qv]" files; it cuts regions; it reports a rubber band drawn with the
// mouse through callbacks; and the right button offers zoom, rotation and binarisation.
//
// Scrambled file: "[qv]", one byte n, the name (n bytes) XOR the name key, then a complete
// JPEG file XOR a per-file key built from the plain name and the image key (BuildImageKey).
// Decoded copies stay in memory.
//
// The load operations do not delete the image they replace (callers ReleaseImage first) and
// do not show it (callers DisplayImage afterwards).
#pragma once

#include "app/CImageViewCtrl.h"
#include "common/SettingValue.h"
#include "image/CGxImage.h"
#include "recognition/TImageDrawTarget.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CGxImageView : public CImageViewCtrl, public TImageDrawTarget {
public:
    using SelectionCallback = void (*)(void* user, int left, int top, int right, int bottom);
    using ImageCallback = void (*)(void* user, CGxImage* image);
    using DragEndCallback = void (*)(void* user, int x1, int y1, int x2, int y2);

    // Popup menu and its commands.
    static constexpr int kPopupMenu = 143;
    enum Command {
        ID_RESTORE = 32784,
        ID_ZOOM25 = 32785,
        ID_ZOOM50,
        ID_ZOOM75,
        ID_ZOOM100,
        ID_ZOOM125,
        ID_ZOOM150,
        ID_ZOOM175,
        ID_ZOOM200,
        ID_ZOOMIN,
        ID_ZOOMOUT,
        ID_FITWINDOW,
        ID_FITWIDTH,
        ID_FITHEIGHT,
        ID_ROTATERIGHT,
        ID_ROTATELEFT,
        ID_ROTATE180,
        ID_BINARIZETEST,
        ID_REFRESH
    };

    // Keys of the scrambled files: deployment settings whose defaults are the built-in keys.
    static SettingValue<std::string> s_nameKey;
    static SettingValue<std::string> s_defaultImageKey;

    CGxImageView();
    ~CGxImageView() override;

    // Images.
    void ReleaseImage();
    int LoadDIBHandle(void* hDIB);
    int LoadDIB(const unsigned char* dib);
    int LoadImageFile(const std::string& path);
    int LoadScrambledImage(const std::string& path);
    // The file's image without a view, from any thread: what LoadImageFile reads (scrambled with the
    // two keys, or plain); 1 with image replaced, else LoadImageFile's failure code.
    static int ReadImageFile(const std::string& path, bool scrambled, const std::string& nameKey,
                             const std::string& imageKey, std::unique_ptr<CGxImage>& image);
    std::unique_ptr<unsigned char[]> CopyImageToDIB() const;
    CGxImage* GetImage() const { return m_image.get(); }

    // Display and zoom.
    bool DisplayImage(int redraw = 1);
    int SetZoom(double zoomX, double zoomY);
    bool FitWindow();
    bool FitWidth();
    bool FitHeight();
    void ComputeFitZoom(double& zoomX, double& zoomY) const;
    bool RotateView(double angle, bool replace);
    int BinarizeView(int threshold, bool replace);
    void ClearImageRect(int x1, int y1, int x2, int y2, int gray);
    void ClearImageBorders(int left, int top, int right, int bottom, int gray);

    // Saving.
    int SaveImageFile(const std::string& path, int quality);
    int SaveImageFile(const std::string& path, const std::string& name, int quality);
    int SaveImageRegion(int x1, int y1, int x2, int y2, const std::string& path, const std::string& name,
                        int quality, int mode);
    static std::unique_ptr<CGxImage> CropImage(CGxImage* image, int x1, int y1, int x2, int y2, int mode);
    int SaveScrambledImage(CGxImage* image, const std::string& path, int quality, const std::string& name);
    void SetImageKey(const std::string& key) { m_imageKey = key; }
    void SetNameKey(const std::string& key) { m_nameKey = key; }
    static std::string BuildImageKey(const std::string& name, const std::string& imageKey);
    static void XorBuffer(unsigned char* data, std::size_t length, const std::string& key);
    static std::optional<std::vector<unsigned char>> ReadWholeFile(const std::string& path);

    // Overlays in image coordinates, into the given surface.
    int DrawImageRect(ui::UiSurface& dc, int x1, int y1, int x2, int y2, int rop);
    int DrawImageLine(ui::UiSurface& dc, int x1, int y1, int x2, int y2, int rop);
    // The same into the view's own surface, for the result drawing of the recognition engine.
    int DrawImageRect(int x1, int y1, int x2, int y2, int rop2) override;
    int DrawImageLine(int x1, int y1, int x2, int y2, int rop2) override;
    void InvalidateView() override;

    // Hooks and handlers; derived views override them by slot.
    virtual void OnSelectionChanged() {}
    virtual bool OnImageChanged() { return true; }
    void OnLButtonDown(int flags, POINT point) override;
    void OnLButtonUp(int flags, POINT point) override;
    void OnMouseMove(int flags, POINT point) override;
    void OnRButtonUp(int flags, POINT point) override;
    // Runs a popup command; false for ids that are not the view's.
    virtual bool OnCommand(int id);
    virtual void OnRestoreImage();
    virtual void OnRefresh();

    std::unique_ptr<CGxImage> m_image;
    std::unique_ptr<CGxImage> m_alternateImage;
    bool m_saveAlternate = false;
    bool m_bandShown = false;
    bool m_dragging = false;
    POINT m_bandStart{}, m_bandEnd{};
    POINT m_buttonUp{};
    bool m_scrambled = false;
    std::string m_nameKey;
    std::string m_imageKey;
    void* m_user = nullptr;
    RECT m_selection{};
    SelectionCallback m_onSelection = nullptr;
    ImageCallback m_onImage = nullptr;
    DragEndCallback m_onDragEnd = nullptr;

private:
    static int SavePlain(CGxImage* image, const std::string& path, int quality);
    void ShowImageBitmap(CGxImage* image);
    void ReplaceOrShow(std::unique_ptr<CGxImage> image, bool replace);
    void ImageReplaced();
    void DrawBand();
    bool Fit(int mode);
    void ZoomTo(double zoomX, double zoomY);
};
