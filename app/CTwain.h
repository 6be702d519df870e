// The scanner layer: the part of the main frame and of every scanning screen that
// drives the data source manager. A screen opens the manager with its window,
// sets the source up in BeforeAcquire before each acquisition and receives each
// page in OnImageReceived as a packed DIB in a memory block, one page at a time,
// on the UI thread, inside the acquisition's own message loop.
//
// The manager is a shared library loaded at run time (see ManagerLibraryPath), so
// a workstation without it opens normally and only its scanning fails.
#pragma once

#include <deque>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/dsm/DsmEntry.h"
#include "platform/ui/UiWnd.h"

class CTwain {
public:
    // With a window the manager is opened at once.
    explicit CTwain(ui::UiWnd window = {});
    virtual ~CTwain();
    CTwain(const CTwain&) = delete;
    CTwain& operator=(const CTwain&) = delete;

    // Overridable steps, in the order of the layer's slots.
    virtual void InitIdentity();
    // The manager's source chooser; 1 when a source was chosen, 0 when the chooser
    // was cancelled or failed (the source identity is then left as it was).
    virtual int SelectSource();
    virtual int OpenSource(const TW_IDENTITY* identity = nullptr);
    // Per page: 0 transfer it, 1 skip it, 2 cancel all pending pages.
    virtual int ShouldTransfer(const TW_IMAGEINFO& info);
    virtual int DisableSource();
    // Asked before the layer closes the source after a cancel or a close request.
    virtual int CanClose();
    virtual void PumpMessages();
    // Scanner set-up before each acquisition: non-zero to go on, 0 to abandon it.
    virtual int BeforeAcquire();
    // At the end of an acquisition that the source ended with a failure it could name: tells the
    // operator (a message box), before the screen's own end of the run.
    virtual void ReportSourceFailure(const std::string& text);
    // One page. The handle belongs to the layer and is freed as soon as this
    // returns: copy or convert the image before returning, never keep the handle.
    virtual void OnImageReceived(int tag, HGLOBAL bitmap, const TW_IMAGEINFO& info) = 0;

    // Manager and source.
    int OpenSourceManager(ui::UiWnd window);
    void CloseSourceManager();
    void CloseManager();
    int SelectDefaultSource();
    int CloseSource();
    void SetSourceIdentity(const TW_IDENTITY& identity);
    int EnableSource(bool showDialog);
    bool IsDriverLoaded() const { return module_ != nullptr && entry_ != nullptr; }
    bool IsManagerOpen() const { return IsDriverLoaded() && managerOpen_; }
    bool IsSourceOpen() const { return IsManagerOpen() && sourceOpen_; }
    bool IsSourceSelected() const { return sourceSelected_; }
    const TW_IDENTITY& SourceIdentity() const { return source_; }
    const TW_IDENTITY& AppIdentity() const { return app_; }
    TW_UINT16 ReturnCode() const { return returnCode_; }
    TW_UINT16 ConditionCode() const { return status_.ConditionCode; }
    // What the source said about the failure that ended the last acquisition (the file it could
    // not read); empty when it said nothing or nothing failed.
    const std::string& SourceFailureText() const { return sourceFailure_; }

    // Calls into the manager. CallDsm records the return code and, after anything
    // but success, the status; CallDsmRaw records nothing.
    bool CallDsm(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                 TW_MEMREF data);
    TW_UINT16 CallDsmRaw(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat,
                         TW_UINT16 msg, TW_MEMREF data);

    // Acquisition: 1 after the message loop ended, 0 when it did not start.
    int SetShowUI(bool show);
    int Acquire(int tag, int count);
    int SetImageCount(int count);
    bool GetImageInfo(TW_IMAGEINFO& info);
    void TransferImages();
    bool TransferNativeImage(const TW_IMAGEINFO& info);
    bool EndTransfer();
    void CancelTransfer();
    // 1 when the message belonged to the source and was handled.
    int ProcessSourceMessage(const TW_MSG& message);
    void HandleSourceEvent(TW_UINT16 event);

    // Capabilities (all need an open source).
    bool SetPixelTypeBW() { return SetCapabilityValue(ICAP_PIXELTYPE, TWPT_BW, false); }
    bool SetPixelTypeGray() { return SetCapabilityValue(ICAP_PIXELTYPE, TWPT_GRAY, false); }
    bool SetPixelTypeRGB() { return SetCapabilityValue(ICAP_PIXELTYPE, TWPT_RGB, false); }
    bool SetResolution(int x, int y);
    bool SetDuplex(bool on) { return SetCapabilityValue(CAP_DUPLEXENABLED, on ? 1 : 0, false); }
    bool SetFilterNone() { return SetCapabilityValue(ICAP_FILTER, TWFT_NONE, false); }
    bool SetFilterRed() { return SetCapabilityValue(ICAP_FILTER, TWFT_RED, false); }
    bool SetFilterGreen() { return SetCapabilityValue(ICAP_FILTER, TWFT_GREEN, false); }
    bool SetFilterBlue() { return SetCapabilityValue(ICAP_FILTER, TWFT_BLUE, false); }
    // MSG_GET into `cap`; the source fills in its container, which the caller frees.
    bool GetCapability(TW_CAPABILITY& cap);
    bool GetCapabilityValue(TW_UINT16 cap, TW_UINT32& value);
    bool SetCapability(TW_CAPABILITY& cap);
    bool SetCapabilityValue(TW_UINT16 cap, int value, bool isSigned);

    // The set-up every scanning screen makes from its settings: each capability
    // that is asked for and fails is reported in a message box, and the set-up goes
    // on. Pixel type 0 black and white, 1 grey, other colour; filter 3 none, 0 red,
    // 1 green, 2 blue, other values nothing.
    struct ScanSetup {
        bool setPixelType = false;
        int pixelType = 1;
        bool setResolution = false;
        double x = 200;
        double y = 200;
        bool duplex = false;
        bool setFilter = false;
        int filter = 3;
        bool showUI = false;
    };
    void ApplyScanSetup(const ScanSetup& setup);
    // The set-up as the settings ask for it ([SCAN] and [SCANPARAMCTRL] of scan.ini);
    // duplex from SCANTYPE, which a screen may replace with its run's own choice.
    static ScanSetup ScanSetupFromSettings();

    // Where the manager library is loaded from: $TESSAL_DSM when set, otherwise
    // the folder of the executable.
    static std::filesystem::path ManagerLibraryPath();

private:
    static void PostFromManager(void* context, const TW_MSG* message);
    static TW_INT32 ChooseForManager(void* context, const TW_IDENTITY* sources, TW_INT32 count,
                                     TW_INT32 current, TW_LISTPROC refresh, void* list);
    bool TakeMessage(TW_MSG& message);
    // Keeps the source's text of the failure that ends the acquisition.
    void KeepSourceFailure();
    bool HasMessage();

    void* module_ = nullptr;
    DSMENTRYPROC entry_ = nullptr;
    TW_IDENTITY app_{};
    TW_IDENTITY source_{};
    TW_STATUS status_{};
    TW_UINT16 returnCode_ = TWRC_SUCCESS;
    ui::UiWnd window_;
    bool sourceSelected_ = false;
    bool managerOpen_ = false;
    bool sourceOpen_ = false;
    bool sourceEnabled_ = false;
    bool showUI_ = false;
    TW_UINT16 modal_ = 1;
    bool done_ = false;
    int transferCount_ = -1;
    int tag_ = 0;
    std::string sourceFailure_;

    // What the manager gets in place of a window handle, and the source messages it
    // posted that the acquisition's loop has not handled yet.
    TW_WINDOW binding_{};
    std::mutex queueLock_;
    std::deque<TW_MSG> queue_;
};
