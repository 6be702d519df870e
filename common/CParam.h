// Every setting of the program as process-wide values, loaded from and saved to scan.ini in the
// program folder, plus the values that arrive at run time (single sign-on, session, server parameters).
//
// The UI thread changes the values while worker threads (batch recognition, uploads) read them, so
// each one is a SettingValue with its own lock; read it by conversion or get(), write it by
// assignment or set(). Each setting is named after its scan.ini key.
//
// Other parts of the program add their own static functions to this class (working folders, file
// names); they live in their own source files.
#pragma once

#include "common/OMR.h"
#include "common/SettingValue.h"

#include <map>
#include <string>

class TT;

class CParam {
public:
    CParam() = default;
    virtual ~CParam() = default;

    // ---- scan.ini [CONTROL] -----------------------------------------------------------------------
    static SettingValue<std::string> PICDIR; // root of the working folder tree, no trailing separator
    static SettingValue<int> usehttp;        // 1: all data through the servlet server, 0: the database
    static SettingValue<int> usefdlfile;     // 1: a subject without template files is an error
    static SettingValue<int> security;       // with usehttp: certificate login
    static SettingValue<int> debugtype;
    static SettingValue<int> checktype;
    static SettingValue<int> UseDmk; // roll-call cards are scanned
    static SettingValue<int> UseThread;
    static SettingValue<int> OpBorder;
    static SettingValue<int> OpDeskew;
    static SettingValue<int> OpDespeckle;
    static SettingValue<std::string> ctrlstr; // control text sent with every save of results

    // ---- scan.ini [SCAN] --------------------------------------------------------------------------
    static SettingValue<float> TOP; // scan area
    static SettingValue<float> LEFT;
    static SettingValue<float> WIDTH;
    static SettingValue<float> HEIGHT;
    static SettingValue<float> SIZEX; // resolution in dots per inch
    static SettingValue<float> SIZEY;
    static SettingValue<int> scolortype;   // 0 black and white, 1 grey, 2 colour
    static SettingValue<int> sfiltercolor; // 0 red, 1 green, 2 blue, 3 none
    static SettingValue<int> scontrast;
    static SettingValue<int> sbrighten;
    static SettingValue<int> LowThreshold;
    static SettingValue<int> HighThreshold;
    static SettingValue<int> BContrast;
    static SettingValue<int> BLowThreshold;
    static SettingValue<int> BHighThreshold;
    static SettingValue<int> BBContrast;
    static SettingValue<std::string> TYPE; // extension of every page image file, with its "."
    static SettingValue<int> SCANTYPE;     // 1 two-sided scanning
    static SettingValue<int> SHOWUI;
    static SettingValue<int> CLIP;
    static SettingValue<int> SAVEDMK;
    static SettingValue<int> SAVEDTK;
    static SettingValue<int> JPEGChromFactor;
    static SettingValue<int> JPEGLumFactor;
    static SettingValue<int> ERASE; // erase the rectangle below before recognition
    static SettingValue<int> ERASE_X;
    static SettingValue<int> ERASE_Y;
    static SettingValue<int> ERASE_WIDTH;
    static SettingValue<int> ERASE_HEIGHT;
    static SettingValue<int> NEED_ROTATE;
    static SettingValue<int> BMERROR;
    static SettingValue<float> ROTATE_VALUE;
    static SettingValue<int> UseDtkOrder;
    static SettingValue<int> UseBigRoom;
    static SettingValue<int> IsDemo;
    static SettingValue<int> IsDc;

    // ---- scan.ini [DB] ----------------------------------------------------------------------------
    static SettingValue<std::string> dbsrc;
    static SettingValue<std::string> dbuser;
    // Empty until configured. Never log or show it; scan.ini is written readable by its owner only.
    static SettingValue<std::string> dbpwd;

    // ---- scan.ini [SERVER] ------------------------------------------------------------------------
    static SettingValue<std::string> servername;
    static SettingValue<int> port;
    static SettingValue<std::string> appname; // without a leading "/"
    static SettingValue<std::string> scheme;  // "http" or "https"
    // Seconds a server call may wait for the next byte of a reply before it gives up; 0 waits forever.
    static SettingValue<int> readtimeout;
    // PEM file of the authorities trusted for https; empty: the system's store.
    static SettingValue<std::string> cafile;
    // Largest server reply, in MiB, that a call takes in; a larger one fails the call.
    static SettingValue<int> maxreplymb;
    // Once a reply has begun, fewer bytes than this per second, over readtimeout seconds, fail the
    // call: a server that trickles out a byte now and then cannot hold it forever. 0: no such check.
    static SettingValue<int> minspeed;

    // ---- scan.ini [SCANPARAMCTRL] -----------------------------------------------------------------
    static SettingValue<int> CHK_WIDTH;
    static SettingValue<int> CHK_RESOLUTION;
    static SettingValue<int> CHK_CONSTRAST;
    static SettingValue<int> CHK_BRIGHT;
    static SettingValue<int> CHK_RGB;
    static SettingValue<int> CHK_REMOVE_BORDER;
    static SettingValue<int> CHK_FILTER;
    static SettingValue<int> CROP_BORDER_L;
    static SettingValue<int> CROP_BORDER_R;
    static SettingValue<int> CROP_BORDER_T;
    static SettingValue<int> CROP_BORDER_B;
    static SettingValue<int> JpegParam;
    static SettingValue<int> OmrImage; // 0 black and white, 1 grey
    static SettingValue<int> OmrBinarize;
    static SettingValue<int> BarcodeBinarize;
    static SettingValue<int> CqImageSource; // cut regions from 0 the unprocessed, 1 the processed image
    static SettingValue<int> singleErrorCope;
    static SettingValue<int> IMAGE_SHARE;
    static SettingValue<int> BATCH_OMR_HF;
    static SettingValue<int> OMR_AB;
    static SettingValue<int> ZBAR;
    static SettingValue<std::string> PAGEMAP; // "code:page[,ab];..."

    // ---- Run-time values (not in scan.ini) --------------------------------------------------------
    static SettingValue<std::string> startMode; // "scan", "scankc", "dtk", "mb", "zy"
    static SettingValue<std::string> ssoId;     // single sign-on ticket; non-empty means log in with it
    static SettingValue<std::string> ssoUrl;
    static SettingValue<int> ssoUpload;         // the exam-site background upload runs only when on
    static SettingValue<std::string> sessionId; // the server's login session id
    static SettingValue<int> useBmDb;           // confidential mode
    static SettingValue<std::string> bmHost;
    static SettingValue<std::string> bmPath;
    static SettingValue<int> bmPort;
    static SettingValue<std::string> bmUser;
    // The service password the server parameters carry is deliberately not kept: nothing uses it.
    static SettingValue<int> securityImage; // encrypted images
    static SettingValue<std::string> securityKey;
    static SettingValue<std::string> dbType;  // always "oracle"
    static SettingValue<std::string> appDir;  // cached program folder
    static SettingValue<std::string> testDir; // cached test folder
    // Recognised page code to the page and AB card under which the sheet is filed.
    static SettingValue<std::map<std::string, OMR>> PageOmrMap;
    // The two fixed pieces of the key of scrambled image files (scan.ini [SCANPARAMCTRL]); every writer
    // and reader of such files uses the same pair.
    static SettingValue<std::string> ImageKeyHead;
    static SettingValue<std::string> ImageKeyTail;
    static constexpr const char* base64Alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    // ---- Settings and scan.ini --------------------------------------------------------------------
    // The program folder: TESSAL_HOME when set, else the folder of the executable; fixed at first use.
    static std::string GetAppDir();
    // Where default picture roots live: $XDG_DATA_HOME/tessal, or ~/.local/share/tessal.
    static std::string GetDataDir();
    static void LoadAppConfig();
    static void LoadConfigFrom(const std::string& folder);
    // Reads scan.ini of folder; without withServer the sections DB and SERVER are left alone.
    static void LoadConfig(const std::string& folder, bool withServer);
    // Writes all settings to scan.ini in the program folder. 1 on success; on failure shows
    // "无法保存 Ini 文件！", returns 0 and leaves the old file as it was.
    static int SaveConfig();
    // The fallback when scan.ini cannot be opened.
    static void ResetScanDefaults();
    // Every value of this class back to its built-in default, as at program start.
    static void RestoreDefaults();
    static int IsCqImageFromScan();
    static void ParsePageMap();
    // A copy of the record mapped to code; for an unmapped code a record whose page is the code.
    static OMR LookupPageMap(const std::string& code);

    // ---- Single sign-on and the server address ----------------------------------------------------
    // Reads and deletes sso.ini in the program folder. The file grants a login, so it is honoured only
    // when it is a regular file owned by this user and writable by nobody else; otherwise it is deleted
    // and ignored with a message. A folder or pipe of that name counts as no file. 1 read, 0 no file,
    // -1 ignored, -12 read but it could not be deleted.
    static int LoadSso();
    // "scheme://servername:port/appname"; the port is always written.
    static std::string GetServerUrl();
    // 0 when url (scheme http or https, or any other four-letter scheme) was split into the server
    // values; -1 when it was rejected and nothing changed.
    static int ParseServerUrl(const std::string& url);
    // Splits a hand-over URL the tolerant way sso.ini needs (a missing scheme is accepted).
    static void SplitSsoUrl(const std::string& url);

    // ---- Working folder tree (CParamPaths.cpp) ----------------------------------------------------
    // R is the picture root PICDIR, A the program folder; levels are joined with "/". Every folder
    // builder creates each missing level below R (R itself is created at start-up) and returns the path.
    // Texts that become a level (subject codes, names, keys) pass CUtils::CheckPathComponent. A text
    // that fails, or a level that cannot be created, throws PathError; nothing is created for it.
    static std::string GetBlankDir(const std::string& name, int testh, const std::string& kmh);
    static std::string GetFormDir(const std::string& name, int testh, const std::string& kmh);
    static std::string GetRoomDir(int testh, const std::string& kmh, int room);
    static std::string GetRoomScanDir(int testh, const std::string& kmh, int room);
    static std::string GetRoomErrorDir(int testh, const std::string& kmh, int room);
    static std::string GetRoomBackupDir(int testh, const std::string& kmh, int room);
    static std::string GetRoomOverDir(int testh, const std::string& kmh, int room, const std::string& sub);
    static std::string GetRoomLogDir(int testh, const std::string& kmh, int room, const std::string& sub);
    static std::string GetUploadDir(int testh, const std::string& kmh);
    static std::string GetUploadTaskDir(int testh, const std::string& kmh);
    static std::string GetUploadSuccessDir(int testh, const std::string& kmh);
    static std::string GetUploadFailedDir(int testh, const std::string& kmh);
    static std::string GetSiteDir(int testh, const std::string& kmh, int site);
    static std::string GetSiteDbDir(int testh, const std::string& kmh, int site);
    static std::string GetBatchDir(int testh, const std::string& kmh, int site, int batch);
    static std::string GetBatchScanDir(int testh, const std::string& kmh, int site, int batch);
    static std::string GetBatchErrorDir(int testh, const std::string& kmh, int site, int batch);
    static std::string GetBatchBackupDir(int testh, const std::string& kmh, int site, int batch);
    static std::string GetBatchOverDir(int testh, const std::string& kmh, int site, int batch,
                                       const std::string& sub);
    static std::string GetBatchLogDir(int testh, const std::string& kmh, int site, int batch,
                                      const std::string& sub);
    static std::string GetMapDir(int testh, const std::string& kmh);
    // R/testh/kmh/map/P1/P2: the examinee number padded with "0" to 12 characters gives P1 (all but its
    // last 8 characters) and P2 (the 4 before the last 4).
    static std::string GetMapSubDir(int testh, const std::string& kmh, const std::string& ksh);
    // R/test, fixed by the first call for the rest of the run.
    static std::string GetTestDir();
    // Homework folders: R/term/school/grade/kmh/cls/set; unused takes no part.
    static std::string GetHomeworkDir(const std::string& kmh, int term, int unused, int school, int grade,
                                      int cls, const std::string& set);
    static std::string GetHomeworkScanDir(const std::string& kmh, int term, int unused, int school, int grade,
                                          int cls, const std::string& set);
    static std::string GetHomeworkBackupDir(const std::string& kmh, int term, int unused, int school,
                                            int grade, int cls, const std::string& set);
    static std::string GetHomeworkErrorDir(const std::string& kmh, int term, int unused, int school,
                                           int grade, int cls, const std::string& set);
    static std::string GetHomeworkCardRoot(const std::string& kmh, int term, int unused, int school,
                                           int grade, int cls, const std::string& set);
    static std::string GetHomeworkCropRoot(const std::string& kmh, int term, int unused, int school,
                                           int grade, int cls, const std::string& set);
    static std::string GetHomeworkCardDir(const std::string& kmh, int term, int unused, int school, int grade,
                                          int cls, const std::string& set, const std::string& key);
    static std::string GetHomeworkCropDir(const std::string& kmh, int term, int unused, int school, int grade,
                                          int cls, const std::string& set, const std::string& key);
    static std::string BuildHomeworkPath(const std::string& root, const std::string& kmh, int term,
                                         int unused, int school, int grade, int cls, const std::string& set);
    static std::string GetHomeworkUploadTaskDir();
    static std::string GetHomeworkUploadFailedDir();
    // R/upload/success/xdh/xxh/njh/kmh/bjh/tth of the question set.
    static std::string GetHomeworkUploadSuccessDir(const TT& set);
    // Files under the program folder; only the homework template creates its folders.
    static std::string MakeTemplatePath(int testh, const std::string& kmh, const std::string& name);
    static std::string MakePageImagePath(int testh, const std::string& kmh, const std::string& name,
                                         int page);
    static std::string MakeClipPath(int testh, const std::string& kmh, const std::string& name);
    static std::string MakeHomeworkTemplatePath(const std::string& name);

    // ---- Working file names (CParamNames.cpp) -----------------------------------------------------
    // Names end in the image type TYPE, read at every call. A name that cannot be a file name throws
    // PathError.
    static std::string GetNowText();
    // "%d_%d_%d%s" of first, second, stamp and TYPE (nothing when noExt is set).
    static std::string MakeRoomImageName(int stamp, int first, int second, int noExt);
    // "over-%d-%s-%s-%s-new-%d%s", "over-...-old-%d%s" and "log-%d-%s-%s-%s-%d%s" with a day-clock stamp
    // that no other name of this run has used.
    static std::string MakeOverNewName(int number, const std::string& a, const std::string& b,
                                       const std::string& c);
    static std::string MakeOverOldName(int number, const std::string& a, const std::string& b,
                                       const std::string& c);
    static std::string MakeLogName(int number, const std::string& a, const std::string& b,
                                   const std::string& c);
    static std::string MakeSiteOverNewName(int number, const std::string& a, const std::string& b,
                                           const std::string& c);
    static std::string MakeSiteOverOldName(int number, const std::string& a, const std::string& b,
                                           const std::string& c);
    static std::string MakeSiteLogName(int number, const std::string& a, const std::string& b,
                                       const std::string& c);
    static std::string MakeCardFileName(const std::string& key, const std::string& text);
    static std::string MakeCropFileName(const std::string& key, const std::string& text, int number);
    static std::string MakeHomeworkCardPath(const std::string& kmh, int term, int unused, int school,
                                            int grade, int cls, const std::string& set,
                                            const std::string& key, const std::string& text);
    static std::string MakeHomeworkCropPath(const std::string& kmh, int term, int unused, int school,
                                            int grade, int cls, const std::string& set,
                                            const std::string& key, const std::string& text, int number);
    static std::string MakeMapFileName(const std::string& ksh);
    static std::string AddTemplateExt(const std::string& name);
    static std::string AddClipExt(const std::string& name);
};
