// The record types of enhanced metafiles: one list gives each type its name and the size of
// its fixed part, from which the reader and the player take what they need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "win32/gdi.h"

namespace lumo::platform::emf {

// X(name, fixed bytes): the record's fixed part, its 8-byte type and size included.
#define LUMO_EMF_RECORD_TYPES(X)                                                                      \
  X(HEADER, 88) X(POLYBEZIER, 28) X(POLYGON, 28) X(POLYLINE, 28) X(POLYBEZIERTO, 28) X(POLYLINETO, 28) \
  X(POLYPOLYLINE, 32) X(POLYPOLYGON, 32) X(SETWINDOWEXTEX, 16) X(SETWINDOWORGEX, 16)                  \
  X(SETVIEWPORTEXTEX, 16) X(SETVIEWPORTORGEX, 16) X(SETBRUSHORGEX, 16) X(EOF, 20) X(SETPIXELV, 20)    \
  X(SETMAPPERFLAGS, 12) X(SETMAPMODE, 12) X(SETBKMODE, 12) X(SETPOLYFILLMODE, 12) X(SETROP2, 12)       \
  X(SETSTRETCHBLTMODE, 12) X(SETTEXTALIGN, 12) X(SETCOLORADJUSTMENT, 32) X(SETTEXTCOLOR, 12)           \
  X(SETBKCOLOR, 12) X(OFFSETCLIPRGN, 16) X(MOVETOEX, 16) X(SETMETARGN, 8) X(EXCLUDECLIPRECT, 24)      \
  X(INTERSECTCLIPRECT, 24) X(SCALEVIEWPORTEXTEX, 24) X(SCALEWINDOWEXTEX, 24) X(SAVEDC, 8)              \
  X(RESTOREDC, 12) X(SETWORLDTRANSFORM, 32) X(MODIFYWORLDTRANSFORM, 36) X(SELECTOBJECT, 12)            \
  X(CREATEPEN, 28) X(CREATEBRUSHINDIRECT, 24) X(DELETEOBJECT, 12) X(ANGLEARC, 28) X(ELLIPSE, 24)      \
  X(RECTANGLE, 24) X(ROUNDRECT, 32) X(ARC, 40) X(CHORD, 40) X(PIE, 40) X(SELECTPALETTE, 12)           \
  X(CREATEPALETTE, 16) X(SETPALETTEENTRIES, 20) X(RESIZEPALETTE, 16) X(REALIZEPALETTE, 8)             \
  X(EXTFLOODFILL, 24) X(LINETO, 16) X(ARCTO, 40) X(POLYDRAW, 28) X(SETARCDIRECTION, 12)               \
  X(SETMITERLIMIT, 12) X(BEGINPATH, 8) X(ENDPATH, 8) X(CLOSEFIGURE, 8) X(FILLPATH, 24)                \
  X(STROKEANDFILLPATH, 24) X(STROKEPATH, 24) X(FLATTENPATH, 8) X(WIDENPATH, 8) X(SELECTCLIPPATH, 12)  \
  X(ABORTPATH, 8) X(GDICOMMENT, 12) X(FILLRGN, 32) X(FRAMERGN, 40) X(INVERTRGN, 28) X(PAINTRGN, 28)   \
  X(EXTSELECTCLIPRGN, 16) X(BITBLT, 100) X(STRETCHBLT, 108) X(MASKBLT, 128) X(PLGBLT, 140)            \
  X(SETDIBITSTODEVICE, 76) X(STRETCHDIBITS, 80) X(EXTCREATEFONTINDIRECTW, 104) X(EXTTEXTOUTA, 76)     \
  X(EXTTEXTOUTW, 76) X(POLYBEZIER16, 28) X(POLYGON16, 28) X(POLYLINE16, 28) X(POLYBEZIERTO16, 28)     \
  X(POLYLINETO16, 28) X(POLYPOLYLINE16, 32) X(POLYPOLYGON16, 32) X(POLYDRAW16, 28)                    \
  X(CREATEMONOBRUSH, 32) X(CREATEDIBPATTERNBRUSHPT, 32) X(EXTCREATEPEN, 52) X(POLYTEXTOUTA, 40)       \
  X(POLYTEXTOUTW, 40) X(SETICMMODE, 12) X(CREATECOLORSPACE, 8) X(SETCOLORSPACE, 12)                   \
  X(DELETECOLORSPACE, 12) X(GLSRECORD, 12) X(GLSBOUNDEDRECORD, 28) X(PIXELFORMAT, 48)                 \
  X(DRAWESCAPE, 16) X(EXTESCAPE, 16) X(SMALLTEXTOUT, 36) X(FORCEUFIMAPPING, 8) X(NAMEDESCAPE, 20)     \
  X(COLORCORRECTPALETTE, 24) X(SETICMPROFILEA, 20) X(SETICMPROFILEW, 20) X(ALPHABLEND, 108)           \
  X(SETLAYOUT, 12) X(TRANSPARENTBLT, 108) X(GRADIENTFILL, 36) X(SETLINKEDUFIS, 12)                    \
  X(SETTEXTJUSTIFICATION, 16) X(COLORMATCHTOTARGETW, 24) X(CREATECOLORSPACEW, 8)

// "EMR_POLYLINE", or "an unknown record" for a type the list does not hold.
const char* RecordName(DWORD type);
// The fixed part of a known type, 8 for an unknown one (only its header is read).
DWORD FixedSize(DWORD type);

// Little-endian reads at an offset the caller has checked to lie inside the bytes.
inline std::uint32_t Read32(const BYTE* bytes, std::size_t offset) {
  std::uint32_t value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}
inline std::int32_t ReadSigned32(const BYTE* bytes, std::size_t offset) {
  return static_cast<std::int32_t>(Read32(bytes, offset));
}
inline std::int16_t ReadSigned16(const BYTE* bytes, std::size_t offset) {
  std::int16_t value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}
inline std::uint16_t Read16(const BYTE* bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(ReadSigned16(bytes, offset));
}
inline float ReadFloat(const BYTE* bytes, std::size_t offset) {
  float value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// One record as the player sees it: its bytes (size of them) and where it lay in the file.
struct Record {
  const BYTE* bytes = nullptr;
  DWORD type = 0;
  DWORD size = 0;
  DWORD offset = 0;

  std::uint32_t U32(std::size_t at) const { return Read32(bytes, at); }
  std::int32_t I32(std::size_t at) const { return ReadSigned32(bytes, at); }
  float F32(std::size_t at) const { return ReadFloat(bytes, at); }
};

}  // namespace lumo::platform::emf
