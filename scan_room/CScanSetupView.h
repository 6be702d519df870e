// Form 104, the scan settings screen: a buffer over the scan and recognition settings of scan.ini.
// Opening and "重置" copy the settings into the form, "保存" copies the form back into the
// settings and writes scan.ini; closing without saving drops the form's changes. It also picks
// the picture root and uploads the configuration, a template or a cut-definition file.
#pragma once

#include "common/CScaner.h"
#include "common/CUser.h"
#include "common/Km.h"
#include "platform/ui/UiDialog.h"
#include "app/SubjectScannerLists.h"

#include <string>
#include <vector>

class CMainFrame;

class CScanSetupView : public ui::UiDialog {
public:
    enum { IDD = 104 };
    // frame may be null (tests without a main frame): the status pane and the installs are skipped.
    CScanSetupView(const CUser& user, CMainFrame* frame);

    void LoadSettings();
    void OnSave();
    void OnReset();
    void OnBrowseRoot();
    void OnUploadConfig();
    void OnUploadTemplate();
    void OnUploadCutDefinition();

protected:
    void OnInitialUpdate() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;

private:
    void StoreSettings();
    void LoadSubjectsAndScanners();
    void FillSubjectCombo();
    void FillScannerCombo();
    void FillCombo(int id, const ComboEntries& entries);
    void UploadChosenFile(bool cutDefinition);
    // The file's bytes when they can be read and sent; false after showing why not.
    bool ReadForUpload(const std::string& path, std::vector<unsigned char>& bytes);
    // Sends bytes as fileName through "/supload"; the server's text on a refusal.
    int Upload(std::string& error, const std::string& fileName, const std::vector<unsigned char>& bytes);
    void Message(const std::string& text);

    CUser user_;
    CMainFrame* frame_;
    std::vector<Km> m_subjects;
    std::vector<CScaner> m_scanners;

    // Visible controls.
    std::string m_picDir;
    int m_imageShare = -1;
    std::string m_scanType = "单面";
    int m_showUi = 0;
    std::string m_type = ".tif";
    int m_needRotate = 0;
    double m_rotateValue = 0;
    int m_useDtkOrder = 0;
    int m_jpegParam = 80;
    int m_batchOmrHf = 0;
    int m_cqImageSource = -1;
    int m_omrAb = 0;
    int m_useBigRoom = 0;
    int m_barcodeBinarize = -1;
    int m_bmError = 0;
    std::string m_pageMap;

    // Hidden controls.
    double m_top = 0, m_left = 0, m_width = 0, m_height = 0;
    int m_chkWidth = 0;
    double m_sizeX = 0, m_sizeY = 0;
    int m_chkResolution = 0;
    double m_resolution = 150;
    int m_chkRgb = 0;
    std::string m_colour = "灰度";
    int m_chkFilter = 0;
    std::string m_filter = "无";
    int m_chkContrast = 0, m_contrast = 0;
    int m_chkBright = 0, m_bright = 0;
    int m_lowThreshold = 0, m_highThreshold = 0, m_bContrast = 0;
    int m_bLowThreshold = 0, m_bHighThreshold = 0, m_bbContrast = 0;
    int m_jpegChromFactor = 0, m_jpegLumFactor = 0;
    // Yes/no combos, as indexes.
    int m_useThread = -1, m_debugType = -1, m_useDmk = -1, m_clip = -1, m_saveDmk = -1, m_saveDtk = -1;
    int m_checkType = -1, m_opBorder = -1, m_opDeskew = -1, m_opDespeckle = -1;
    int m_erase = 0, m_eraseX = 0, m_eraseY = 0, m_eraseWidth = 0, m_eraseHeight = 0;
    int m_chkRemoveBorder = 0, m_cropL = 0, m_cropR = 0, m_cropT = 0, m_cropB = 0;
    int m_isDemo = 0, m_isDc = 0;
    int m_omrImage = -1;
    int m_omrBinarize = -1;
    int m_singleErrorCope = -1;
    int m_zbar = 0;
    // Form-only check boxes: stored into nothing that is written or read.
    int m_feederEnabled = 0, m_feederLoaded = 0, m_autoFeed = 0, m_feedPage = 0, m_encryptImage = 0;
};
