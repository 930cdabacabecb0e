// Enhanced metafiles: their records, reading, playing and enumeration.
#pragma once

#include "win32/base.h"
#include "win32/gdi/drawing.h"

// ---- Enhanced metafiles ----
DECLARE_LUMO_HANDLE(HENHMETAFILE);

// The first record of every enhanced metafile. rclBounds is in reference-device pixels,
// rclFrame in 0.01 mm; szlDevice and szlMillimeters give the reference device's size.
struct ENHMETAHEADER {
  DWORD iType;  // EMR_HEADER
  DWORD nSize;
  RECTL rclBounds;
  RECTL rclFrame;
  DWORD dSignature;  // ENHMETA_SIGNATURE
  DWORD nVersion;
  DWORD nBytes;
  DWORD nRecords;
  WORD nHandles;
  WORD sReserved;
  DWORD nDescription;
  DWORD offDescription;
  DWORD nPalEntries;
  SIZEL szlDevice;
  SIZEL szlMillimeters;
  DWORD cbPixelFormat;
  DWORD offPixelFormat;
  DWORD bOpenGL;
  SIZEL szlMicrometers;
};
static_assert(sizeof(ENHMETAHEADER) == 108);
static_assert(offsetof(ENHMETAHEADER, rclFrame) == 24);
static_assert(offsetof(ENHMETAHEADER, nHandles) == 56);
static_assert(offsetof(ENHMETAHEADER, szlDevice) == 72);
static_assert(offsetof(ENHMETAHEADER, szlMicrometers) == 100);

// " EMF" as a little-endian DWORD.
#define ENHMETA_SIGNATURE 0x464D4520

struct ENHMETARECORD {
  DWORD iType;
  DWORD nSize;  // bytes, this header included; a multiple of 4
  DWORD dParm[1];
};
using PENHMETARECORD = ENHMETARECORD*;
using LPENHMETARECORD = ENHMETARECORD*;

// The objects a metafile created, indexed by its object numbers; entry 0 is the metafile.
struct HANDLETABLE {
  HGDIOBJ objectHandle[1];
};
using LPHANDLETABLE = HANDLETABLE*;

// (device context, handle table, record, handle count, data). Zero stops the enumeration.
using ENHMFENUMPROC = int(WINAPI*)(HDC, HANDLETABLE*, const ENHMETARECORD*, int, LPARAM);

// Record types.
#define EMR_HEADER 1
#define EMR_POLYBEZIER 2
#define EMR_POLYGON 3
#define EMR_POLYLINE 4
#define EMR_POLYBEZIERTO 5
#define EMR_POLYLINETO 6
#define EMR_POLYPOLYLINE 7
#define EMR_POLYPOLYGON 8
#define EMR_SETWINDOWEXTEX 9
#define EMR_SETWINDOWORGEX 10
#define EMR_SETVIEWPORTEXTEX 11
#define EMR_SETVIEWPORTORGEX 12
#define EMR_SETBRUSHORGEX 13
#define EMR_EOF 14
#define EMR_SETPIXELV 15
#define EMR_SETMAPPERFLAGS 16
#define EMR_SETMAPMODE 17
#define EMR_SETBKMODE 18
#define EMR_SETPOLYFILLMODE 19
#define EMR_SETROP2 20
#define EMR_SETSTRETCHBLTMODE 21
#define EMR_SETTEXTALIGN 22
#define EMR_SETCOLORADJUSTMENT 23
#define EMR_SETTEXTCOLOR 24
#define EMR_SETBKCOLOR 25
#define EMR_OFFSETCLIPRGN 26
#define EMR_MOVETOEX 27
#define EMR_SETMETARGN 28
#define EMR_EXCLUDECLIPRECT 29
#define EMR_INTERSECTCLIPRECT 30
#define EMR_SCALEVIEWPORTEXTEX 31
#define EMR_SCALEWINDOWEXTEX 32
#define EMR_SAVEDC 33
#define EMR_RESTOREDC 34
#define EMR_SETWORLDTRANSFORM 35
#define EMR_MODIFYWORLDTRANSFORM 36
#define EMR_SELECTOBJECT 37
#define EMR_CREATEPEN 38
#define EMR_CREATEBRUSHINDIRECT 39
#define EMR_DELETEOBJECT 40
#define EMR_ANGLEARC 41
#define EMR_ELLIPSE 42
#define EMR_RECTANGLE 43
#define EMR_ROUNDRECT 44
#define EMR_ARC 45
#define EMR_CHORD 46
#define EMR_PIE 47
#define EMR_SELECTPALETTE 48
#define EMR_CREATEPALETTE 49
#define EMR_SETPALETTEENTRIES 50
#define EMR_RESIZEPALETTE 51
#define EMR_REALIZEPALETTE 52
#define EMR_EXTFLOODFILL 53
#define EMR_LINETO 54
#define EMR_ARCTO 55
#define EMR_POLYDRAW 56
#define EMR_SETARCDIRECTION 57
#define EMR_SETMITERLIMIT 58
#define EMR_BEGINPATH 59
#define EMR_ENDPATH 60
#define EMR_CLOSEFIGURE 61
#define EMR_FILLPATH 62
#define EMR_STROKEANDFILLPATH 63
#define EMR_STROKEPATH 64
#define EMR_FLATTENPATH 65
#define EMR_WIDENPATH 66
#define EMR_SELECTCLIPPATH 67
#define EMR_ABORTPATH 68
#define EMR_GDICOMMENT 70
#define EMR_FILLRGN 71
#define EMR_FRAMERGN 72
#define EMR_INVERTRGN 73
#define EMR_PAINTRGN 74
#define EMR_EXTSELECTCLIPRGN 75
#define EMR_BITBLT 76
#define EMR_STRETCHBLT 77
#define EMR_MASKBLT 78
#define EMR_PLGBLT 79
#define EMR_SETDIBITSTODEVICE 80
#define EMR_STRETCHDIBITS 81
#define EMR_EXTCREATEFONTINDIRECTW 82
#define EMR_EXTTEXTOUTA 83
#define EMR_EXTTEXTOUTW 84
#define EMR_POLYBEZIER16 85
#define EMR_POLYGON16 86
#define EMR_POLYLINE16 87
#define EMR_POLYBEZIERTO16 88
#define EMR_POLYLINETO16 89
#define EMR_POLYPOLYLINE16 90
#define EMR_POLYPOLYGON16 91
#define EMR_POLYDRAW16 92
#define EMR_CREATEMONOBRUSH 93
#define EMR_CREATEDIBPATTERNBRUSHPT 94
#define EMR_EXTCREATEPEN 95
#define EMR_POLYTEXTOUTA 96
#define EMR_POLYTEXTOUTW 97
#define EMR_SETICMMODE 98
#define EMR_CREATECOLORSPACE 99
#define EMR_SETCOLORSPACE 100
#define EMR_DELETECOLORSPACE 101
#define EMR_GLSRECORD 102
#define EMR_GLSBOUNDEDRECORD 103
#define EMR_PIXELFORMAT 104
#define EMR_DRAWESCAPE 105
#define EMR_EXTESCAPE 106
#define EMR_SMALLTEXTOUT 108
#define EMR_FORCEUFIMAPPING 109
#define EMR_NAMEDESCAPE 110
#define EMR_COLORCORRECTPALETTE 111
#define EMR_SETICMPROFILEA 112
#define EMR_SETICMPROFILEW 113
#define EMR_ALPHABLEND 114
#define EMR_SETLAYOUT 115
#define EMR_TRANSPARENTBLT 116
#define EMR_GRADIENTFILL 118
#define EMR_SETLINKEDUFIS 119
#define EMR_SETTEXTJUSTIFICATION 120
#define EMR_COLORMATCHTOTARGETW 121
#define EMR_CREATECOLORSPACEW 122

// MODIFYWORLDTRANSFORM modes.
#define MWT_IDENTITY 1
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3
#define MWT_SET 4

// POLYDRAW point types.
#define PT_CLOSEFIGURE 0x01
#define PT_LINETO 0x02
#define PT_BEZIERTO 0x04
#define PT_MOVETO 0x06

// An object number with this bit names a stock object (GetStockObject index).
#define ENHMETA_STOCK_OBJECT 0x80000000

// The file is read and checked whole: a record that does not fit the file, or whose counts,
// offsets, bitmaps or object numbers reach outside it, fails the call (null,
// ERROR_INVALID_DATA; LumoGetEnhMetaFileError tells which record and why).
LUMO_API HENHMETAFILE WINAPI GetEnhMetaFileW(LPCWSTR lpName);
LUMO_API HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT nSize, const BYTE* pb);
// With lpEMH null, the header's size; else copies at most nSize bytes of it.
LUMO_API UINT WINAPI GetEnhMetaFileHeader(HENHMETAFILE hemf, UINT nSize, ENHMETAHEADER* lpEMH);
// With lpData null, the file's size; else copies the whole file, or fails when it is larger.
LUMO_API UINT WINAPI GetEnhMetaFileBits(HENHMETAFILE hEMF, UINT nSize, LPBYTE lpData);
LUMO_API BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE hmf);
// Plays every record, the header's frame mapped onto lprect (logical coordinates of hdc).
// The device context's state is saved before and restored after.
LUMO_API BOOL WINAPI PlayEnhMetaFile(HDC hdc, HENHMETAFILE hmf, const RECT* lprect);
// As PlayEnhMetaFile, handing each record to proc, which plays it with PlayEnhMetaFileRecord
// (or not). With hdc null nothing is drawn and lpRect is not needed.
LUMO_API BOOL WINAPI EnumEnhMetaFile(HDC hdc, HENHMETAFILE hmf, ENHMFENUMPROC proc, LPVOID param, const RECT* lpRect);
// Only inside an EnumEnhMetaFile callback, with the table it was given.
LUMO_API BOOL WINAPI PlayEnhMetaFileRecord(HDC hdc, LPHANDLETABLE pht, const ENHMETARECORD* pmr, UINT cht);

// The platform's own: why the last metafile call of this thread refused its file ("record
// EMR_POLYLINE (4) at offset 0x2c: ..."), and which records the last play on this thread
// skipped because the platform cannot draw them ("EMR_PLGBLT x2, EMR_FRAMERGN x1"). Each
// copies a NUL-terminated text into buffer (cut to size) and answers its full length; "" when
// there is nothing to tell.
LUMO_API UINT WINAPI LumoGetEnhMetaFileError(LPSTR buffer, UINT size);
LUMO_API UINT WINAPI LumoGetEnhMetaFileSkipped(LPSTR buffer, UINT size);
