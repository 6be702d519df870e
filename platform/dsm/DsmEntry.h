// The interface of our data source manager: the structures, codes and the single
// entry function through which the scanner layer talks to it. The manager is a
// shared library that the application loads at run time; both sides include this
// header and nothing else of each other.
//
// Every call names its origin (the application's identity, numbered by the
// manager when it opens), a destination (null for the manager itself, otherwise
// an open source's identity), a group, a data type, a message and a pointer to
// the data of that operation.
//
// Where the manager needs something of the application (posting a source message
// to the UI thread, showing the source chooser, memory blocks for pages and
// capability containers) it gets it through the TW_WINDOW the application hands
// over when it opens the manager.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/GlobalMemory.h"

using TW_UINT16 = uint16_t;
using TW_UINT32 = uint32_t;
using TW_INT16 = int16_t;
using TW_INT32 = int32_t;
using TW_BOOL = uint16_t;
using TW_HANDLE = HGLOBAL;
using TW_MEMREF = void*;
using TW_STR32 = char[34]; // up to 33 bytes of UTF-8 and a terminating zero

#pragma pack(push, 2)

struct TW_VERSION {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    TW_STR32 Info;
};

// Identity of the application or of a source. Sources are told apart by their
// ProductName; the manager numbers them (Id) when they are opened.
struct TW_IDENTITY {
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    TW_STR32 ProductName;
};

struct TW_FIX32 {
    TW_INT16 Whole;
    TW_UINT16 Frac;
};

struct TW_STATUS {
    TW_UINT16 ConditionCode;
    TW_UINT16 Reserved;
};

// The text of a source's last failure, for the operator (DAT_STATUSUTF8, MSG_GET on a source): the
// condition, and when the source has a text a block of the application's memory holding it in
// UTF-8 with a closing zero (Size counts the zero), which the application frees; Size 0 and no
// block when it has none.
struct TW_STATUSUTF8 {
    TW_STATUS Status;
    TW_UINT32 Size;
    TW_HANDLE UTF8string;
};

struct TW_CAPABILITY {
    TW_UINT16 Cap;
    TW_UINT16 ConType;
    TW_HANDLE hContainer;
};

struct TW_ONEVALUE {
    TW_UINT16 ItemType;
    TW_UINT32 Item;
};

struct TW_USERINTERFACE {
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_MEMREF hParent;
};

// Count 0xFFFF: more pages may follow, the source does not know how many.
struct TW_PENDINGXFERS {
    TW_UINT16 Count;
    TW_UINT32 Reserved;
};

struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_INT32 ImageWidth;
    TW_INT32 ImageLength;
    TW_INT16 SamplesPerPixel;
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};

// A message that a source posts to the application. The application hands it
// back through DAT_EVENT / MSG_PROCESSEVENT, which claims it for the source.
struct TW_MSG {
    TW_UINT32 Magic; // TW_MSG_MAGIC
    TW_UINT32 SourceId;
    TW_UINT16 Message;
};

struct TW_EVENT {
    TW_MEMREF pEvent; // a TW_MSG, or anything else the application's loop saw
    TW_UINT16 TWMessage;
};

#pragma pack(pop)

// What the application gives the manager in place of a window handle. The
// callbacks are plain functions with the application's context as first
// argument; the memory functions are the application's own, so that the blocks
// the manager hands over can be locked and freed there.
// The chooser's way to a source list that is still growing: the latest list (valid until the
// next call or the chooser's return) and 1 when it changed since the last call, else 0; done is
// set once no further change will come.
using TW_LISTPROC = TW_INT32 (*)(void* list, const TW_IDENTITY** sources, TW_INT32* count, TW_BOOL* done);

struct TW_WINDOW {
    void* window;  // the application's window, opaque to the manager
    void* context; // handed back with every callback
    // Queues a message for the UI thread; callable from any thread.
    void (*post)(void* context, const TW_MSG* message);
    // Shows the source chooser at once on the sources given; while it is up it asks refresh
    // (with list) for the rest of the list. Returns the chosen index in the latest list handed
    // over, or -1 when cancelled. Called and calling back on the UI thread.
    TW_INT32 (*choose)
    (void* context, const TW_IDENTITY* sources, TW_INT32 count, TW_INT32 current, TW_LISTPROC refresh,
     void* list);
    HGLOBAL (*alloc)(std::size_t bytes);
    void* (*lock)(HGLOBAL handle);
    bool (*unlock)(HGLOBAL handle);
    HGLOBAL (*free)(HGLOBAL handle);
};

static_assert(sizeof(TW_IDENTITY) == 156);
static_assert(sizeof(TW_ONEVALUE) == 6);
static_assert(sizeof(TW_PENDINGXFERS) == 6);
static_assert(sizeof(TW_IMAGEINFO) == 42);

constexpr TW_UINT32 TW_MSG_MAGIC = 0x4D534454; // "TDSM"

// Groups.
constexpr TW_UINT32 DG_CONTROL = 0x0001;
constexpr TW_UINT32 DG_IMAGE = 0x0002;

// Data types.
constexpr TW_UINT16 DAT_NULL = 0x0000;
constexpr TW_UINT16 DAT_CAPABILITY = 0x0001;
constexpr TW_UINT16 DAT_EVENT = 0x0002;
constexpr TW_UINT16 DAT_IDENTITY = 0x0003;
constexpr TW_UINT16 DAT_PARENT = 0x0004;
constexpr TW_UINT16 DAT_PENDINGXFERS = 0x0005;
constexpr TW_UINT16 DAT_STATUS = 0x0008;
constexpr TW_UINT16 DAT_USERINTERFACE = 0x0009;
constexpr TW_UINT16 DAT_STATUSUTF8 = 0x0029;
constexpr TW_UINT16 DAT_IMAGEINFO = 0x0101;
constexpr TW_UINT16 DAT_IMAGENATIVEXFER = 0x0104;

// Messages.
constexpr TW_UINT16 MSG_NULL = 0x0000;
constexpr TW_UINT16 MSG_GET = 0x0001;
constexpr TW_UINT16 MSG_SET = 0x0006;
constexpr TW_UINT16 MSG_RESET = 0x0007;
constexpr TW_UINT16 MSG_XFERREADY = 0x0101;
constexpr TW_UINT16 MSG_CLOSEDSREQ = 0x0102;
constexpr TW_UINT16 MSG_OPENDSM = 0x0301;
constexpr TW_UINT16 MSG_CLOSEDSM = 0x0302;
constexpr TW_UINT16 MSG_OPENDS = 0x0401;
constexpr TW_UINT16 MSG_CLOSEDS = 0x0402;
constexpr TW_UINT16 MSG_USERSELECT = 0x0403;
constexpr TW_UINT16 MSG_GETDEFAULT = 0x0404;
constexpr TW_UINT16 MSG_DISABLEDS = 0x0501;
constexpr TW_UINT16 MSG_ENABLEDS = 0x0502;
constexpr TW_UINT16 MSG_PROCESSEVENT = 0x0601;
constexpr TW_UINT16 MSG_ENDXFER = 0x0701;

// Return codes.
constexpr TW_UINT16 TWRC_SUCCESS = 0;
constexpr TW_UINT16 TWRC_FAILURE = 1;
constexpr TW_UINT16 TWRC_CHECKSTATUS = 2;
constexpr TW_UINT16 TWRC_CANCEL = 3;
constexpr TW_UINT16 TWRC_DSEVENT = 4;
constexpr TW_UINT16 TWRC_NOTDSEVENT = 5;
constexpr TW_UINT16 TWRC_XFERDONE = 6;

// Condition codes, read with DAT_STATUS after a failed call.
constexpr TW_UINT16 TWCC_SUCCESS = 0;
constexpr TW_UINT16 TWCC_BUMMER = 1;    // a failure the source cannot say more about
constexpr TW_UINT16 TWCC_LOWMEMORY = 2; // no memory for the page or the container
constexpr TW_UINT16 TWCC_NODS = 3;      // no such source, or none at all
constexpr TW_UINT16 TWCC_OPERATIONERROR = 5;
constexpr TW_UINT16 TWCC_BADCAP = 6;      // the source has no such capability
constexpr TW_UINT16 TWCC_BADPROTOCOL = 9; // not allowed in this state
constexpr TW_UINT16 TWCC_BADVALUE = 10;   // the source does not take this value
constexpr TW_UINT16 TWCC_SEQERROR = 11;
constexpr TW_UINT16 TWCC_BADDEST = 12;
constexpr TW_UINT16 TWCC_PAPERJAM = 20;
constexpr TW_UINT16 TWCC_NOMEDIA = 30; // the feeder is empty

// Container types and item types.
constexpr TW_UINT16 TWON_ONEVALUE = 5;
constexpr TW_UINT16 TWON_DONTCARE16 = 0xFFFF;
constexpr TW_UINT16 TWTY_INT16 = 1;
constexpr TW_UINT16 TWTY_INT32 = 2;
constexpr TW_UINT16 TWTY_UINT16 = 4;

// Capabilities.
constexpr TW_UINT16 CAP_XFERCOUNT = 0x0001;
constexpr TW_UINT16 ICAP_PIXELTYPE = 0x0101;
constexpr TW_UINT16 CAP_DUPLEXENABLED = 0x1013;
constexpr TW_UINT16 ICAP_FILTER = 0x1106;
constexpr TW_UINT16 ICAP_XRESOLUTION = 0x1118;
constexpr TW_UINT16 ICAP_YRESOLUTION = 0x1119;

// Pixel types and drop-out filters.
constexpr TW_UINT16 TWPT_BW = 0;
constexpr TW_UINT16 TWPT_GRAY = 1;
constexpr TW_UINT16 TWPT_RGB = 2;
constexpr TW_UINT16 TWFT_RED = 0;
constexpr TW_UINT16 TWFT_GREEN = 1;
constexpr TW_UINT16 TWFT_BLUE = 2;
constexpr TW_UINT16 TWFT_NONE = 3;

constexpr TW_UINT16 TWCP_NONE = 0;

// The manager's one entry, exported by name from the shared library.
using DSMENTRYPROC = TW_UINT16 (*)(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat,
                                   TW_UINT16 msg, TW_MEMREF data);
constexpr const char* DSM_ENTRY_NAME = "DSM_Entry";
// File name of the manager library, looked for next to the executable.
constexpr const char* DSM_LIBRARY_NAME = "libtessal_dsm.so";
