// The print spooler: printers, drivers, printer data, forms and jobs, and the public DEVMODEW.
#pragma once

#include "win32/base.h"
#include "win32/registry.h"  // access masks and the REG_* types of printer data

using PSECURITY_DESCRIPTOR = void*;


// Spooler errors that base.h does not carry.
#ifndef ERROR_PRINT_CANCELLED
#define ERROR_PRINT_CANCELLED 63L
#endif
#ifndef ERROR_INVALID_PRINTER_STATE
// The guard around each code lets an earlier definition win, so this header can follow another
// that already declares the same error without a redefinition warning.
#define ERROR_INVALID_PRINTER_STATE 1906L
#endif
#ifndef ERROR_PRINTER_DELETED
#define ERROR_PRINTER_DELETED 1905L
#endif
#ifndef ERROR_UNKNOWN_PRINTER_DRIVER
#define ERROR_UNKNOWN_PRINTER_DRIVER 1797L
#endif
#ifndef ERROR_SPL_NO_STARTDOC
// Tied to the call order of a print job: it reports that a call which needs an open document came
// before StartDocPrinterW on that handle.
#define ERROR_SPL_NO_STARTDOC 3003L
#endif
#ifndef ERROR_SPL_NO_ADDJOB
#define ERROR_SPL_NO_ADDJOB 3004L
#endif
#ifndef ERROR_INVALID_FORM_NAME
#define ERROR_INVALID_FORM_NAME 1902L
#endif
#ifndef ERROR_INVALID_FORM_SIZE
#define ERROR_INVALID_FORM_SIZE 1903L
#endif
#ifndef ERROR_INVALID_USER_BUFFER
#define ERROR_INVALID_USER_BUFFER 1784L
#endif
#ifndef ERROR_PRINTER_NOT_FOUND
#define ERROR_PRINTER_NOT_FOUND 3012L
#endif

// ---------------------------------------------------------------------------------------------
// DEVMODEW: the public part of a device mode, 220 bytes; dmDriverExtra private bytes follow it.

#define CCHDEVICENAME 32
// A count of WCHARs with the closing NUL included, so a form name has at most 31 characters.
// Multiply by sizeof(WCHAR) for bytes: 32 * 2 = 64.
#define CCHFORMNAME 32
#define DM_SPECVERSION 0x0401

// The structure holds no pointers, so its layout is the same in 32-bit and 64-bit builds and it
// can be copied or stored as one block. A full copy takes dmSize + dmDriverExtra bytes; assigning
// one DEVMODEW to another drops the private bytes that follow it.
struct DEVMODEW {
  WCHAR dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  // Bytes of the public part as its writer knew it, without the private bytes. The private part
  // starts at dmSize from the beginning, so find it through this value rather than through
  // sizeof(DEVMODEW), which is wrong for a block written with a different public size.
  WORD dmSize;
  // Bytes of private driver data after the public part, 0 if there are none. With dmSize 220 and
  // dmDriverExtra 100 the whole block is 320 bytes, and a buffer for it must be at least that
  // large.
  WORD dmDriverExtra;
  // Says which of the members below carry a value, one DM_* bit for each. A member whose bit is
  // clear is to be ignored, even if it is not zero, so set the bit whenever you set the member.
  DWORD dmFields;
  // Printer branch of the union whose display branch is dmPosition (POINTL),
  // dmDisplayOrientation and dmDisplayFixedOutput over the same 16 bytes.
  SHORT dmOrientation;
  SHORT dmPaperSize;
  // Length and width are in tenths of a millimetre: A4 is 2970 by 2100. A SHORT ends at 32767,
  // which limits either side to 3276.7 mm.
  SHORT dmPaperLength;
  SHORT dmPaperWidth;
  SHORT dmScale;
  SHORT dmCopies;
  SHORT dmDefaultSource;
  // Signed on purpose: a negative value is one of the DMRES_* grades, a positive one is a
  // resolution in dots per inch. If dmYResolution is also set, this member gives the horizontal
  // resolution.
  SHORT dmPrintQuality;
  SHORT dmColor;
  SHORT dmDuplex;
  SHORT dmYResolution;
  SHORT dmTTOption;
  SHORT dmCollate;
  WCHAR dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  // Both names cover the same four bytes, so dmFields has to tell them apart: DM_DISPLAYFLAGS for
  // a display, DM_NUP for a printer. Writing one overwrites the other.
  union {
    DWORD dmDisplayFlags;
    DWORD dmNup;
  };
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};
using PDEVMODEW = DEVMODEW*;
using LPDEVMODEW = DEVMODEW*;
using NPDEVMODEW = DEVMODEW*;
using DEVMODE = DEVMODEW;
using PDEVMODE = DEVMODEW*;
using LPDEVMODE = DEVMODEW*;

// These checks fix the binary layout that programs and printer drivers share. A reordered member,
// a changed type width or different packing stops the build here instead of shifting values at run
// time. The last member starts at 216 and has 4 bytes, which gives 220 with no padding at the end.
static_assert(sizeof(DEVMODEW) == 220);
static_assert(offsetof(DEVMODEW, dmDeviceName) == 0);
static_assert(offsetof(DEVMODEW, dmSpecVersion) == 64);
static_assert(offsetof(DEVMODEW, dmDriverVersion) == 66);
static_assert(offsetof(DEVMODEW, dmSize) == 68);
static_assert(offsetof(DEVMODEW, dmDriverExtra) == 70);
static_assert(offsetof(DEVMODEW, dmFields) == 72);
// Thirteen SHORTs run from here to the form name: 76 + 13 * 2 = 102. The 16 bytes shared with the
// display branch are 76 to 91, dmOrientation to dmPrintQuality; dmColor at 92 is already outside
// them.
static_assert(offsetof(DEVMODEW, dmOrientation) == 76);
static_assert(offsetof(DEVMODEW, dmPaperSize) == 78);
static_assert(offsetof(DEVMODEW, dmPaperLength) == 80);
static_assert(offsetof(DEVMODEW, dmPaperWidth) == 82);
static_assert(offsetof(DEVMODEW, dmScale) == 84);
static_assert(offsetof(DEVMODEW, dmCopies) == 86);
static_assert(offsetof(DEVMODEW, dmDefaultSource) == 88);
static_assert(offsetof(DEVMODEW, dmPrintQuality) == 90);
static_assert(offsetof(DEVMODEW, dmColor) == 92);
static_assert(offsetof(DEVMODEW, dmDuplex) == 94);
static_assert(offsetof(DEVMODEW, dmYResolution) == 96);
static_assert(offsetof(DEVMODEW, dmTTOption) == 98);
static_assert(offsetof(DEVMODEW, dmCollate) == 100);
static_assert(offsetof(DEVMODEW, dmFormName) == 102);
// The form name ends at 102 + 64 = 166, and this WORD brings the offset to 168, a multiple of 4.
// The DWORDs that follow are therefore aligned without hidden padding.
static_assert(offsetof(DEVMODEW, dmLogPixels) == 166);
static_assert(offsetof(DEVMODEW, dmBitsPerPel) == 168);
static_assert(offsetof(DEVMODEW, dmPelsWidth) == 172);
static_assert(offsetof(DEVMODEW, dmPelsHeight) == 176);
static_assert(offsetof(DEVMODEW, dmDisplayFlags) == 180);
static_assert(offsetof(DEVMODEW, dmNup) == 180);
static_assert(offsetof(DEVMODEW, dmDisplayFrequency) == 184);
static_assert(offsetof(DEVMODEW, dmICMMethod) == 188);
static_assert(offsetof(DEVMODEW, dmICMIntent) == 192);
static_assert(offsetof(DEVMODEW, dmMediaType) == 196);
static_assert(offsetof(DEVMODEW, dmDitherType) == 200);
static_assert(offsetof(DEVMODEW, dmReserved1) == 204);
static_assert(offsetof(DEVMODEW, dmReserved2) == 208);
static_assert(offsetof(DEVMODEW, dmPanningWidth) == 212);
static_assert(offsetof(DEVMODEW, dmPanningHeight) == 216);

// dmFields bits.
#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_PAPERLENGTH 0x00000004L
#define DM_PAPERWIDTH 0x00000008L
#define DM_SCALE 0x00000010L
// Belongs to the display branch. A POINTL takes 8 bytes, so dmPosition lies over dmOrientation,
// dmPaperSize, dmPaperLength and dmPaperWidth; this bit and the bits of those four members
// contradict each other in one device mode.
#define DM_POSITION 0x00000020L
#define DM_NUP 0x00000040L
// Also a display bit: its DWORD follows dmPosition and lies over dmScale and dmCopies.
#define DM_DISPLAYORIENTATION 0x00000080L
#define DM_COPIES 0x00000100L
#define DM_DEFAULTSOURCE 0x00000200L
#define DM_PRINTQUALITY 0x00000400L
#define DM_COLOR 0x00000800L
#define DM_DUPLEX 0x00001000L
#define DM_YRESOLUTION 0x00002000L
#define DM_TTOPTION 0x00004000L
#define DM_COLLATE 0x00008000L
#define DM_FORMNAME 0x00010000L
#define DM_LOGPIXELS 0x00020000L
#define DM_BITSPERPEL 0x00040000L
#define DM_PELSWIDTH 0x00080000L
#define DM_PELSHEIGHT 0x00100000L
#define DM_DISPLAYFLAGS 0x00200000L
#define DM_DISPLAYFREQUENCY 0x00400000L
#define DM_ICMMETHOD 0x00800000L
#define DM_ICMINTENT 0x01000000L
#define DM_MEDIATYPE 0x02000000L
#define DM_DITHERTYPE 0x04000000L
#define DM_PANNINGWIDTH 0x08000000L
#define DM_PANNINGHEIGHT 0x10000000L
// The last display bit: its DWORD lies over dmDefaultSource and dmPrintQuality.
#define DM_DISPLAYFIXEDOUTPUT 0x20000000L

// Modes of DocumentProperties-style calls.
#define DM_UPDATE 1
// The mode bits share the DM_ prefix and even the numbers of the dmFields bits: DM_COPY and
// DM_PAPERSIZE are both 2. The compiler cannot catch a mix-up, so keep these for fMode arguments
// and the others for dmFields.
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
// The DM_IN_ and DM_OUT_ names are aliases that say which way the data goes. Reading one device
// mode and writing the merged result is DM_IN_BUFFER | DM_OUT_BUFFER, 8 | 2 = 10.
#define DM_IN_BUFFER DM_MODIFY
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_BUFFER DM_COPY
#define DM_OUT_DEFAULT DM_UPDATE
// Further mode bits a printer interface library is called with.
#ifndef DM_ADVANCED
#define DM_ADVANCED 0x10
#endif
#ifndef DM_NOPERMISSION
#define DM_NOPERMISSION 0x20
#endif
#ifndef DM_USER_DEFAULT
#define DM_USER_DEFAULT 0x40
#endif

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

// Paper codes (dmPaperSize); the built-in forms are listed in this order.
#define DMPAPER_FIRST DMPAPER_LETTER
// The codes are stored in dmPaperSize and so end up in saved device modes; a changed number would
// turn an old setting into another paper. DMPAPER_FIRST may stand above this line because a macro
// is expanded where it is used, not where it is defined.
#define DMPAPER_LETTER 1
#define DMPAPER_LETTERSMALL 2
#define DMPAPER_TABLOID 3
#define DMPAPER_LEDGER 4
#define DMPAPER_LEGAL 5
#define DMPAPER_STATEMENT 6
#define DMPAPER_EXECUTIVE 7
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A4SMALL 10
#define DMPAPER_A5 11
#define DMPAPER_B4 12
#define DMPAPER_B5 13
#define DMPAPER_FOLIO 14
#define DMPAPER_QUARTO 15
#define DMPAPER_10X14 16
#define DMPAPER_11X17 17
#define DMPAPER_NOTE 18
#define DMPAPER_ENV_9 19
#define DMPAPER_ENV_10 20
#define DMPAPER_ENV_11 21
#define DMPAPER_ENV_12 22
#define DMPAPER_ENV_14 23
#define DMPAPER_CSHEET 24
#define DMPAPER_DSHEET 25
#define DMPAPER_ESHEET 26
#define DMPAPER_ENV_DL 27
#define DMPAPER_ENV_C5 28
#define DMPAPER_ENV_C3 29
#define DMPAPER_ENV_C4 30
#define DMPAPER_ENV_C6 31
#define DMPAPER_ENV_C65 32
#define DMPAPER_ENV_B4 33
#define DMPAPER_ENV_B5 34
#define DMPAPER_ENV_B6 35
#define DMPAPER_ENV_ITALY 36
#define DMPAPER_ENV_MONARCH 37
#define DMPAPER_ENV_PERSONAL 38
#define DMPAPER_FANFOLD_US 39
#define DMPAPER_FANFOLD_STD_GERMAN 40
#define DMPAPER_FANFOLD_LGL_GERMAN 41
#define DMPAPER_ISO_B4 42
#define DMPAPER_JAPANESE_POSTCARD 43
#define DMPAPER_9X11 44
#define DMPAPER_10X11 45
#define DMPAPER_15X11 46
#define DMPAPER_ENV_INVITE 47
// The two reserved codes keep the numbering without a gap between 47 and 50, so a table indexed by
// paper code needs entries for them as well.
#define DMPAPER_RESERVED_48 48
#define DMPAPER_RESERVED_49 49
#define DMPAPER_LETTER_EXTRA 50
#define DMPAPER_LEGAL_EXTRA 51
#define DMPAPER_TABLOID_EXTRA 52
#define DMPAPER_A4_EXTRA 53
#define DMPAPER_LETTER_TRANSVERSE 54
#define DMPAPER_A4_TRANSVERSE 55
#define DMPAPER_LETTER_EXTRA_TRANSVERSE 56
#define DMPAPER_A_PLUS 57
#define DMPAPER_B_PLUS 58
#define DMPAPER_LETTER_PLUS 59
#define DMPAPER_A4_PLUS 60
#define DMPAPER_A5_TRANSVERSE 61
#define DMPAPER_B5_TRANSVERSE 62
#define DMPAPER_A3_EXTRA 63
#define DMPAPER_A5_EXTRA 64
#define DMPAPER_B5_EXTRA 65
#define DMPAPER_A2 66
#define DMPAPER_A3_TRANSVERSE 67
#define DMPAPER_A3_EXTRA_TRANSVERSE 68
#define DMPAPER_DBL_JAPANESE_POSTCARD 69
#define DMPAPER_A6 70
#define DMPAPER_JENV_KAKU2 71
#define DMPAPER_JENV_KAKU3 72
#define DMPAPER_JENV_CHOU3 73
#define DMPAPER_JENV_CHOU4 74
// A rotated paper is a code of its own, not the plain code with a flag: DMPAPER_A4 is 9 and
// DMPAPER_A4_ROTATED is 77. Code that compares paper codes has to treat the two as different.
#define DMPAPER_LETTER_ROTATED 75
#define DMPAPER_A3_ROTATED 76
#define DMPAPER_A4_ROTATED 77
#define DMPAPER_A5_ROTATED 78
#define DMPAPER_B4_JIS_ROTATED 79
#define DMPAPER_B5_JIS_ROTATED 80
#define DMPAPER_JAPANESE_POSTCARD_ROTATED 81
#define DMPAPER_DBL_JAPANESE_POSTCARD_ROTATED 82
#define DMPAPER_A6_ROTATED 83
#define DMPAPER_JENV_KAKU2_ROTATED 84
#define DMPAPER_JENV_KAKU3_ROTATED 85
#define DMPAPER_JENV_CHOU3_ROTATED 86
#define DMPAPER_JENV_CHOU4_ROTATED 87
#define DMPAPER_B6_JIS 88
#define DMPAPER_B6_JIS_ROTATED 89
#define DMPAPER_12X11 90
#define DMPAPER_JENV_YOU4 91
#define DMPAPER_JENV_YOU4_ROTATED 92
#define DMPAPER_P16K 93
#define DMPAPER_P32K 94
#define DMPAPER_P32KBIG 95
#define DMPAPER_PENV_1 96
#define DMPAPER_PENV_2 97
#define DMPAPER_PENV_3 98
#define DMPAPER_PENV_4 99
#define DMPAPER_PENV_5 100
#define DMPAPER_PENV_6 101
#define DMPAPER_PENV_7 102
#define DMPAPER_PENV_8 103
#define DMPAPER_PENV_9 104
#define DMPAPER_PENV_10 105
#define DMPAPER_P16K_ROTATED 106
#define DMPAPER_P32K_ROTATED 107
#define DMPAPER_P32KBIG_ROTATED 108
#define DMPAPER_PENV_1_ROTATED 109
#define DMPAPER_PENV_2_ROTATED 110
#define DMPAPER_PENV_3_ROTATED 111
#define DMPAPER_PENV_4_ROTATED 112
#define DMPAPER_PENV_5_ROTATED 113
#define DMPAPER_PENV_6_ROTATED 114
#define DMPAPER_PENV_7_ROTATED 115
#define DMPAPER_PENV_8_ROTATED 116
#define DMPAPER_PENV_9_ROTATED 117
#define DMPAPER_PENV_10_ROTATED 118
// The predefined codes thus run from 1 to 118. This has to move along if a code is appended.
#define DMPAPER_LAST DMPAPER_PENV_10_ROTATED
// Sizes a driver defines itself start here, well above DMPAPER_LAST, so a code from 256 up has a
// meaning only together with its driver.
#define DMPAPER_USER 256

#define DMBIN_FIRST DMBIN_UPPER
#define DMBIN_UPPER 1
// Same value as DMBIN_UPPER, so a switch cannot have a case for both.
#define DMBIN_ONLYONE 1
#define DMBIN_LOWER 2
#define DMBIN_MIDDLE 3
#define DMBIN_MANUAL 4
#define DMBIN_ENVELOPE 5
#define DMBIN_ENVMANUAL 6
#define DMBIN_AUTO 7
#define DMBIN_TRACTOR 8
#define DMBIN_SMALLFMT 9
#define DMBIN_LARGEFMT 10
#define DMBIN_LARGECAPACITY 11
// The numbers jump from 11 to 14. A loop from DMBIN_FIRST to DMBIN_LAST therefore also passes 12
// and 13, which have no name here.
#define DMBIN_CASSETTE 14
#define DMBIN_FORMSOURCE 15
#define DMBIN_LAST DMBIN_FORMSOURCE
#define DMBIN_USER 256

// The grades are negative to stay apart from real resolutions in dmPrintQuality. Read that member
// as signed: as a WORD, -1 would look like 65535 dots per inch.
#define DMRES_DRAFT (-1)
#define DMRES_LOW (-2)
#define DMRES_MEDIUM (-3)
#define DMRES_HIGH (-4)

// Monochrome is 1, not 0, so compare dmColor with these names; a plain truth test would take
// monochrome for colour. The same holds for DMDUP_SIMPLEX in dmDuplex.
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2

#define DMDUP_SIMPLEX 1
#define DMDUP_VERTICAL 2
#define DMDUP_HORIZONTAL 3

#define DMTT_BITMAP 1
#define DMTT_DOWNLOAD 2
#define DMTT_SUBDEV 3
#define DMTT_DOWNLOAD_OUTLINE 4

// Here the off value is 0, the same as a member nobody has set. DM_COLLATE in dmFields is what
// separates "do not collate" from "not specified".
#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1

#define DMNUP_SYSTEM 1
#define DMNUP_ONEUP 2

#define DMICMMETHOD_NONE 1
#define DMICMMETHOD_SYSTEM 2
#define DMICMMETHOD_DRIVER 3
#define DMICMMETHOD_DEVICE 4
#define DMICMMETHOD_USER 256

#define DMICM_SATURATE 1
#define DMICM_CONTRAST 2
#define DMICM_COLORIMETRIC 3
#define DMICM_ABS_COLORIMETRIC 4
#define DMICM_USER 256

#define DMMEDIA_STANDARD 1
#define DMMEDIA_TRANSPARENCY 2
#define DMMEDIA_GLOSSY 3
#define DMMEDIA_USER 256

#define DMDITHER_NONE 1
#define DMDITHER_COARSE 2
#define DMDITHER_FINE 3
#define DMDITHER_LINEART 4
#define DMDITHER_ERRORDIFFUSION 5
// The numbers jump from 5 to 10, so the dither types cannot be used as a dense table index.
#define DMDITHER_GRAYSCALE 10
#define DMDITHER_USER 256

// ---------------------------------------------------------------------------------------------
// Access rights.

#define SERVER_ACCESS_ADMINISTER 0x00000001
// Server, printer and job rights use different bits, 0x01 to 0x20, so a right meant for one kind
// of object cannot be mistaken for a right of another kind.
#define SERVER_ACCESS_ENUMERATE 0x00000002
#define PRINTER_ACCESS_ADMINISTER 0x00000004
#define PRINTER_ACCESS_USE 0x00000008
#define JOB_ACCESS_ADMINISTER 0x00000010
#define JOB_ACCESS_READ 0x00000020
#define SERVER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE)
#define SERVER_READ (STANDARD_RIGHTS_READ | SERVER_ACCESS_ENUMERATE)
#define SERVER_WRITE (STANDARD_RIGHTS_WRITE | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE)
#define SERVER_EXECUTE (STANDARD_RIGHTS_EXECUTE | SERVER_ACCESS_ENUMERATE)
#define PRINTER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE)
#define PRINTER_READ (STANDARD_RIGHTS_READ | PRINTER_ACCESS_USE)
// Unlike SERVER_WRITE, this does not include the administer right. A caller that wants to change
// the printer's settings has to ask for PRINTER_ACCESS_ADMINISTER or PRINTER_ALL_ACCESS.
#define PRINTER_WRITE (STANDARD_RIGHTS_WRITE | PRINTER_ACCESS_USE)
#define PRINTER_EXECUTE (STANDARD_RIGHTS_EXECUTE | PRINTER_ACCESS_USE)

// Optional wishes for OpenPrinterW. The access asked for here is settled when the printer is
// opened, so a handle opened for use alone does not gain administer rights later; open another one
// for that.
struct PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  LPDEVMODEW pDevMode;
  ACCESS_MASK DesiredAccess;
};
using PPRINTER_DEFAULTSW = PRINTER_DEFAULTSW*;
using LPPRINTER_DEFAULTSW = PRINTER_DEFAULTSW*;
using PRINTER_DEFAULTS = PRINTER_DEFAULTSW;
using PPRINTER_DEFAULTS = PRINTER_DEFAULTSW*;
using LPPRINTER_DEFAULTS = PRINTER_DEFAULTSW*;

// ---------------------------------------------------------------------------------------------
// Printers.

#define PRINTER_ATTRIBUTE_QUEUED 0x00000001
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_SHARED 0x00000008
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010
#define PRINTER_ATTRIBUTE_HIDDEN 0x00000020
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040
#define PRINTER_ATTRIBUTE_ENABLE_DEVQ 0x00000080
#define PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS 0x00000100
#define PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST 0x00000200
#define PRINTER_ATTRIBUTE_WORK_OFFLINE 0x00000400
#define PRINTER_ATTRIBUTE_ENABLE_BIDI 0x00000800
#define PRINTER_ATTRIBUTE_RAW_ONLY 0x00001000
#define PRINTER_ATTRIBUTE_PUBLISHED 0x00002000

// A mask, so several states can hold at once and 0 means none of them. The bits are not the
// JOB_STATUS_* bits: 0x10 is paper out for a printer but printing for a job, and 0x80 is offline
// here but printed there.
#define PRINTER_STATUS_PAUSED 0x00000001
#define PRINTER_STATUS_ERROR 0x00000002
#define PRINTER_STATUS_PENDING_DELETION 0x00000004
#define PRINTER_STATUS_PAPER_JAM 0x00000008
#define PRINTER_STATUS_PAPER_OUT 0x00000010
#define PRINTER_STATUS_OFFLINE 0x00000080
#define PRINTER_STATUS_BUSY 0x00000200
#define PRINTER_STATUS_PRINTING 0x00000400

#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
// Same value as PRINTER_ENUM_CONNECTIONS, so the two cannot be told apart in a Flags argument.
#define PRINTER_ENUM_FAVORITE 0x00000004
#define PRINTER_ENUM_NAME 0x00000008
#define PRINTER_ENUM_REMOTE 0x00000010
#define PRINTER_ENUM_SHARED 0x00000020
#define PRINTER_ENUM_NETWORK 0x00000040

// Flags of PRINTER_INFO_1W.
#define PRINTER_ENUM_EXPAND 0x00004000
#define PRINTER_ENUM_CONTAINER 0x00008000
#define PRINTER_ENUM_ICON8 0x00800000

struct PRINTER_INFO_1W {
  DWORD Flags;
  LPWSTR pDescription;
  LPWSTR pName;
  LPWSTR pComment;
};
using PPRINTER_INFO_1W = PRINTER_INFO_1W*;
using LPPRINTER_INFO_1W = PRINTER_INFO_1W*;

// The strings, the device mode and the security descriptor are reached through pointers, so
// copying the structure copies addresses and not contents. When a query has filled it, they point
// into the caller's buffer and become invalid with it.
struct PRINTER_INFO_2W {
  LPWSTR pServerName;
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  // May be followed by dmDriverExtra private bytes; copy by dmSize + dmDriverExtra, not by sizeof.
  LPDEVMODEW pDevMode;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  // StartTime and UntilTime are minutes after midnight UTC, not clock values: 08:30 is 8 * 60 + 30
  // = 510.
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};
using PPRINTER_INFO_2W = PRINTER_INFO_2W*;
using LPPRINTER_INFO_2W = PRINTER_INFO_2W*;
using PRINTER_INFO_2 = PRINTER_INFO_2W;
using PPRINTER_INFO_2 = PRINTER_INFO_2W*;

// ---------------------------------------------------------------------------------------------
// Drivers.

struct DRIVER_INFO_2W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
};
using PDRIVER_INFO_2W = DRIVER_INFO_2W*;
using LPDRIVER_INFO_2W = DRIVER_INFO_2W*;

// Starts with the six members of DRIVER_INFO_2W in the same order, so code that needs just those
// can treat both levels alike. The sizes differ, though: step through an array with the structure
// of the level that was asked for.
struct DRIVER_INFO_3W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;
  LPWSTR pDependentFiles;  // multi-sz: names separated by NULs, ended by an empty name
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
};
using PDRIVER_INFO_3W = DRIVER_INFO_3W*;
using LPDRIVER_INFO_3W = DRIVER_INFO_3W*;

// ---------------------------------------------------------------------------------------------
// Forms: sizes and imageable areas in thousandths of a millimetre.

#define FORM_USER 0x00000000
// FORM_USER is 0 and has no bit to test. Compare Flags with it for equality; Flags & FORM_USER is
// 0 for every form.
#define FORM_BUILTIN 0x00000001
#define FORM_PRINTER 0x00000002

struct FORM_INFO_1W {
  DWORD Flags;
  LPWSTR pName;
  // A4 is 210000 by 297000 here, while dmPaperWidth and dmPaperLength hold 2100 and 2970. Divide
  // by 100 to go from a form to a device mode.
  SIZEL Size;
  // The edges are positions measured from the top left corner of the sheet, not margin widths. A4
  // printable to the edge is 0, 0, 210000, 297000; margins of 5 mm make it 5000, 5000, 205000,
  // 292000.
  RECTL ImageableArea;
};
using PFORM_INFO_1W = FORM_INFO_1W*;
using LPFORM_INFO_1W = FORM_INFO_1W*;
using FORM_INFO_1 = FORM_INFO_1W;
using PFORM_INFO_1 = FORM_INFO_1W*;

// ---------------------------------------------------------------------------------------------
// Jobs.

#define JOB_STATUS_PAUSED 0x00000001
#define JOB_STATUS_ERROR 0x00000002
#define JOB_STATUS_DELETING 0x00000004
#define JOB_STATUS_SPOOLING 0x00000008
#define JOB_STATUS_PRINTING 0x00000010
#define JOB_STATUS_OFFLINE 0x00000020
#define JOB_STATUS_PAPEROUT 0x00000040
#define JOB_STATUS_PRINTED 0x00000080
#define JOB_STATUS_DELETED 0x00000100
#define JOB_STATUS_BLOCKED_DEVQ 0x00000200
#define JOB_STATUS_USER_INTERVENTION 0x00000400
#define JOB_STATUS_RESTART 0x00000800
#define JOB_STATUS_COMPLETE 0x00001000

struct JOB_INFO_1W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pDatatype;
  // Status as text. If it is set it takes the place of the Status bits for display, so check it
  // for null before falling back to them.
  LPWSTR pStatus;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
};
using PJOB_INFO_1W = JOB_INFO_1W*;
using LPJOB_INFO_1W = JOB_INFO_1W*;

// Not an extension of JOB_INFO_1W: the two agree up to pDocument, then this one has pNotifyName
// where the other has pDatatype. Never read one through a pointer to the other.
struct JOB_INFO_2W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pNotifyName;
  LPWSTR pDatatype;
  LPWSTR pPrintProcessor;
  LPWSTR pParameters;
  LPWSTR pDriverName;
  LPDEVMODEW pDevMode;
  LPWSTR pStatus;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD TotalPages;
  DWORD Size;  // bytes of the job
  SYSTEMTIME Submitted;
  DWORD Time;
  DWORD PagesPrinted;
};
using PJOB_INFO_2W = JOB_INFO_2W*;
using LPJOB_INFO_2W = JOB_INFO_2W*;

struct DOC_INFO_1W {
  LPWSTR pDocName;
  LPWSTR pOutputFile;
  LPWSTR pDatatype;
};
using PDOC_INFO_1W = DOC_INFO_1W*;
using LPDOC_INFO_1W = DOC_INFO_1W*;

// ---------------------------------------------------------------------------------------------
// Functions. Every failure sets the last error, except GetPrinterData(Ex)W and
// SetPrinterData(Ex)W, which return the Win32 error code.

LUMO_API BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault);
LUMO_API BOOL WINAPI ClosePrinter(HANDLE hPrinter);
// Level chooses the structure behind the byte pointer, and the compiler cannot check that they
// match. The usual use is two calls: one with an empty buffer to learn the size from pcbNeeded,
// one with a buffer of that size. The size covers the strings too, so it is larger than sizeof the
// structure, and it can grow between the calls.
LUMO_API BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
LUMO_API BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
// pcbNeeded counts bytes, while pcReturned counts structures. Walk the result by pcReturned, since
// the bytes behind the array hold the strings.
LUMO_API BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                                   LPDWORD pcbNeeded, LPDWORD pcReturned);
// Returns an open printer handle that the caller must release with ClosePrinter; failure is a null
// handle, not INVALID_HANDLE_VALUE.
LUMO_API HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter);
LUMO_API BOOL WINAPI DeletePrinter(HANDLE hPrinter);

LUMO_API BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo);
LUMO_API BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                       DWORD cbBuf, LPDWORD pcbNeeded);
LUMO_API BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                                LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded);

// Success is ERROR_SUCCESS, which is 0, so the test is the reverse of that for the BOOL functions:
// if (GetPrinterDataW(...)) is true on failure.
LUMO_API DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                      LPDWORD pcbNeeded);
LUMO_API DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData);
LUMO_API DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                                        LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded);
LUMO_API DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                                        LPBYTE pData, DWORD cbData);
LUMO_API DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName);

LUMO_API BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                                LPDWORD pcReturned);
LUMO_API BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                              LPDWORD pcbNeeded);
LUMO_API BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm);
LUMO_API BOOL WINAPI SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm);
LUMO_API BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName);

// Returns the job's id, which GetJobW accepts, or 0 on failure. The order on one handle is
// StartDocPrinterW, then StartPagePrinter, WritePrinter and EndPagePrinter for each page, then
// EndDocPrinter; AbortPrinter drops the document instead.
LUMO_API DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
LUMO_API BOOL WINAPI StartPagePrinter(HANDLE hPrinter);
LUMO_API BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
LUMO_API BOOL WINAPI EndPagePrinter(HANDLE hPrinter);
LUMO_API BOOL WINAPI EndDocPrinter(HANDLE hPrinter);
LUMO_API BOOL WINAPI AbortPrinter(HANDLE hPrinter);
LUMO_API BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded);

// ---- The printer interface library, reached as the spooler reaches it ----
// The spooler loads the printer driver's configuration file (DRIVER_INFO_2W.pConfigFile) and
// passes these calls to its exports (DrvDeviceCapabilities, DrvDocumentProperties,
// DrvAdvancedDocumentProperties, PrinterProperties); a driver without one answers -1 / FALSE
// with ERROR_UNKNOWN_PRINTER_DRIVER.

#define DC_FIELDS 1
// These are consecutive query numbers, not bits, so one call asks one question. What pvOutput
// points to depends on the number: WORD codes here, POINTs for DC_PAPERSIZE, fixed 64-character
// names for DC_PAPERNAMES. Entry i of these three answers describes the same paper.
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
// Each name has a fixed field of 24 characters, so name i starts at character i * 24. A name that
// fills its field has no closing NUL.
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18
#define DC_BINADJUST 19
#define DC_EMF_COMPLIANT 20
#define DC_DATATYPE_PRODUCED 21
#define DC_COLLATE 22
#define DC_MANUFACTURER 23
#define DC_MODEL 24
#define DC_PERSONALITY 25
#define DC_PRINTRATE 26
#define DC_PRINTRATEUNIT 27
#define DC_PRINTERMEM 28
#define DC_MEDIAREADY 29
#define DC_STAPLE 30
#define DC_PRINTRATEPPM 31
#define DC_COLORDEVICE 32
#define DC_NUP 33

// Modes of DrvConvertDevMode.
#define CDM_CONVERT 0x01
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04

// Flags of DEVICEPROPERTYHEADER.
#define DPS_NOPERMISSION 0x0001

#define PRINTER_EVENT_INITIALIZE 3

// cbSize is sizeof of the structure as declared here.
struct DOCUMENTPROPERTYHEADER {
  // Set it from sizeof, never from a constant, because pointer size and padding change it. With
  // 8-byte pointers the two WORDs are padded to 8, four pointers follow and two DWORDs end it: 8 +
  // 32 + 8 = 48. With 4-byte pointers it is 4 + 16 + 8 = 28.
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  PDEVMODEW pdmIn;
  PDEVMODEW pdmOut;
  DWORD cbOut;
  // Takes the mode bits such as DM_IN_BUFFER, not dmFields bits.
  DWORD fMode;
};
using PDOCUMENTPROPERTYHEADER = DOCUMENTPROPERTYHEADER*;

struct DEVICEPROPERTYHEADER {
  WORD cbSize;
  WORD Flags;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
};
using PDEVICEPROPERTYHEADER = DEVICEPROPERTYHEADER*;

struct DRIVER_UPGRADE_INFO_1W {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
};
using PDRIVER_UPGRADE_INFO_1W = DRIVER_UPGRADE_INFO_1W*;

struct DEVQUERYPRINT_INFO {
  WORD cbSize;
  WORD Level;
  HANDLE hPrinter;
  DEVMODEW* pDevMode;
  LPWSTR pszErrorStr;
  // Room in pszErrorStr, counted in characters and not in bytes.
  DWORD cchErrorStr;
  DWORD cchNeeded;
};
using PDEVQUERYPRINT_INFO = DEVQUERYPRINT_INFO*;

// The exports of a printer interface library, as the spooler calls them.
using LUMO_DRVDEVICECAPABILITIES_FN = DWORD (*)(HANDLE hPrinter, PWSTR pDeviceName, WORD iDevCap, PVOID pvOutput,
                                                PDEVMODEW pDevMode);
using LUMO_DRVDOCUMENTPROPERTIES_FN = LONG (*)(HWND hwnd, HANDLE hPrinter, PWSTR pDeviceName, PDEVMODEW pdmOut,
                                               PDEVMODEW pdmIn, DWORD fMode);
using LUMO_DRVADVANCEDDOCUMENTPROPERTIES_FN = LONG (*)(HWND hwnd, HANDLE hPrinter, PWSTR pDeviceName,
                                                       PDEVMODEW pdmOut, PDEVMODEW pdmIn);
using LUMO_PRINTERPROPERTIES_FN = BOOL (*)(HWND hwnd, HANDLE hPrinter);

// pDevice names the printer; pPort is not used. The answer is the interface library's, -1 when
// the printer or its interface library cannot be had.
LUMO_API int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput,
                                        const DEVMODEW* pDevMode);
// The output device mode comes before the input, the reverse of pdmIn and pdmOut in
// DOCUMENTPROPERTYHEADER; both have the same type, so swapped arguments still compile. By Windows
// convention fMode 0 returns the bytes needed for a full device mode with its private part, and a
// negative result is a failure.
LUMO_API LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                         PDEVMODEW pDevModeInput, DWORD fMode);
LUMO_API LONG WINAPI AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                 PDEVMODEW pDevModeOutput, PDEVMODEW pDevModeInput);
LUMO_API BOOL WINAPI PrinterPropertiesW(HWND hWnd, HANDLE hPrinter);
