// Bounds of each record's own contents: counts of points, strings, vertices and rectangles,
// the offsets of bitmaps and strings, and object numbers, each checked against the record's
// size (in 64 bits, so a huge count cannot wrap) before the player reads them.
#include <cstdint>
#include <cstdio>
#include <string>

#include "emf/emf_reader.h"

namespace lumo::platform::emf {
namespace {

using Reason = std::optional<std::string>;
using U64 = std::uint64_t;

// Stock objects run from WHITE_BRUSH to DC_PEN.
constexpr DWORD kLastStockObject = DC_PEN;
constexpr DWORD kRgnDataHeaderSize = 32;
// Text options: SMALLTEXTOUT without a clip rectangle, with byte characters; advances in pairs.
constexpr DWORD kNoRectOption = 0x100;
constexpr DWORD kSmallCharsOption = 0x200;
constexpr DWORD kPairedAdvancesOption = 0x2000;

std::string Hex(U64 value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// `count` items of `each` bytes from `at` lie inside the record.
Reason Items(const Record& r, U64 at, U64 count, U64 each, const char* what) {
  if (at + count * each > r.size) {
    return std::to_string(count) + " " + what + " from offset " + std::to_string(at) + " reach past the record's end (" +
           std::to_string(r.size) + " bytes)";
  }
  return std::nullopt;
}

// An object the record creates or deletes: a number of the metafile's own handle table.
Reason OwnObject(const Record& r, std::size_t at, DWORD handles) {
  const DWORD index = r.U32(at);
  if (index == 0 || index >= handles) {
    return "object number " + std::to_string(index) + " is outside the handle table (1 to " +
           std::to_string(handles == 0 ? 0 : handles - 1) + ")";
  }
  return std::nullopt;
}

// An object the record selects: its own or a stock one.
Reason AnyObject(const Record& r, std::size_t at, DWORD handles) {
  const DWORD index = r.U32(at);
  if ((index & ENHMETA_STOCK_OBJECT) != 0) {
    if ((index & ~ENHMETA_STOCK_OBJECT) > kLastStockObject) return "stock object " + Hex(index) + " does not exist";
    return std::nullopt;
  }
  return OwnObject(r, at, handles);
}

// Colour-table bytes after a BITMAPINFOHEADER.
U64 ColourTableBytes(const BITMAPINFOHEADER& h, UINT usage) {
  const U64 entry = usage == DIB_PAL_COLORS ? 2 : 4;
  if (h.biCompression == BI_BITFIELDS) return 12;
  if (h.biBitCount <= 8) {
    const U64 colours = h.biClrUsed != 0 ? h.biClrUsed : (U64{1} << h.biBitCount);
    return colours * entry;
  }
  return U64{h.biClrUsed} * entry;
}

// A bitmap carried by the record: its header and colour table at offBmi (cbBmi bytes), its bits
// at offBits (cbBits bytes), `rows` rows of them (0: the header's height). A record without a
// bitmap has cbBmi 0.
Reason Bitmap(const Record& r, DWORD fixed, std::size_t at, UINT usage, U64 rows = 0) {
  const U64 offBmi = r.U32(at), cbBmi = r.U32(at + 4), offBits = r.U32(at + 8), cbBits = r.U32(at + 12);
  if (cbBmi == 0 && cbBits == 0) return std::nullopt;
  if (offBmi < fixed || offBmi + cbBmi > r.size) {
    return "the bitmap header (" + std::to_string(cbBmi) + " bytes at offset " + std::to_string(offBmi) +
           ") lies outside the record (" + std::to_string(r.size) + " bytes)";
  }
  if (offBits < fixed || offBits + cbBits > r.size) {
    return "the bitmap's bits (" + std::to_string(cbBits) + " bytes at offset " + std::to_string(offBits) +
           ") lie outside the record (" + std::to_string(r.size) + " bytes)";
  }
  if (cbBmi < sizeof(BITMAPINFOHEADER)) {
    return "a bitmap header of " + std::to_string(cbBmi) + " bytes is too short";
  }
  BITMAPINFOHEADER h;
  std::memcpy(&h, r.bytes + offBmi, sizeof h);
  if (h.biSize < sizeof h || h.biSize > cbBmi) return "the bitmap header gives its size as " + std::to_string(h.biSize);
  const bool depthKnown = h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 16 ||
                          h.biBitCount == 24 || h.biBitCount == 32;
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN || h.biPlanes != 1 || !depthKnown) {
    return "the bitmap is " + std::to_string(h.biWidth) + " x " + std::to_string(h.biHeight) + " at " +
           std::to_string(h.biBitCount) + " bits, which no bitmap can be";
  }
  if (h.biBitCount <= 8 && h.biClrUsed > (U64{1} << h.biBitCount)) {
    return "the bitmap's colour table has " + std::to_string(h.biClrUsed) + " entries for " +
           std::to_string(h.biBitCount) + "-bit pixels";
  }
  if (h.biSize + ColourTableBytes(h, usage) > cbBmi) {
    return "the bitmap's colour table reaches past its header's " + std::to_string(cbBmi) + " bytes";
  }
  const U64 height = rows != 0 ? rows : static_cast<U64>(h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight);
  if (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS) {
    const U64 stride = (static_cast<U64>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    if (stride * height > cbBits) {
      return "the bitmap's " + std::to_string(height) + " rows of " + std::to_string(stride) + " bytes need more than its " +
             std::to_string(cbBits) + " bytes of bits";
    }
  } else if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
    if (h.biSizeImage > cbBits) return "the bitmap's compressed bits reach past its " + std::to_string(cbBits) + " bytes";
  } else {
    return "the bitmap's compression " + std::to_string(h.biCompression) + " is not one a metafile holds";
  }
  return std::nullopt;
}

// RGNDATA of cbRgnData bytes at `at`.
Reason Region(const Record& r, std::size_t at, U64 cbRgnData) {
  if (cbRgnData == 0) return std::nullopt;
  if (at + cbRgnData > r.size) {
    return "the region's " + std::to_string(cbRgnData) + " bytes reach past the record's end (" + std::to_string(r.size) + " bytes)";
  }
  if (cbRgnData < kRgnDataHeaderSize) return "a region of " + std::to_string(cbRgnData) + " bytes is too short";
  const U64 count = r.U32(at + 8);
  if (kRgnDataHeaderSize + count * 16 > cbRgnData) {
    return "the region's " + std::to_string(count) + " rectangles reach past its " + std::to_string(cbRgnData) + " bytes";
  }
  return std::nullopt;
}

// One EMRTEXT at `at`: its string and spacing array inside the record.
Reason Text(const Record& r, std::size_t at, U64 charBytes) {
  if (at + 40 > r.size) return "a text item at offset " + std::to_string(at) + " reaches past the record's end";
  const U64 count = r.U32(at + 8), offString = r.U32(at + 12), options = r.U32(at + 16), offDx = r.U32(at + 36);
  if (count == 0) return std::nullopt;
  if (Reason why = Items(r, offString, count, charBytes, "characters")) return why;
  if (offDx != 0) return Items(r, offDx, count, (options & kPairedAdvancesOption) != 0 ? 8 : 4, "character advances");
  return std::nullopt;
}

Reason PolyPoly(const Record& r, U64 pointBytes) {
  const U64 polys = r.U32(24), points = r.U32(28);
  if (Reason why = Items(r, 32, polys, 4, "figure counts")) return why;
  if (Reason why = Items(r, 32 + polys * 4, points, pointBytes, "points")) return why;
  U64 total = 0;
  for (U64 i = 0; i < polys; ++i) total += r.U32(32 + i * 4);
  if (total != points) {
    return "its figures count " + std::to_string(total) + " points, the record holds " + std::to_string(points);
  }
  return std::nullopt;
}

Reason Gradient(const Record& r) {
  const U64 vertices = r.U32(24), shapes = r.U32(28), mode = r.U32(32);
  if (mode > 2) return "gradient mode " + std::to_string(mode) + " does not exist";
  const U64 each = mode == 2 ? 12 : 8;
  if (Reason why = Items(r, 36, vertices, 16, "vertices")) return why;
  if (Reason why = Items(r, 36 + vertices * 16, shapes, each, "gradient shapes")) return why;
  for (U64 i = 0; i < shapes * (each / 4); ++i) {
    if (r.U32(36 + vertices * 16 + i * 4) >= vertices) return "a gradient shape names a vertex outside its " + std::to_string(vertices);
  }
  return std::nullopt;
}

Reason SmallText(const Record& r) {
  const U64 count = r.U32(16), options = r.U32(20);
  const U64 at = (options & kNoRectOption) != 0 ? 36 : 52;
  if (at > r.size) return "its clip rectangle reaches past the record's end";
  return Items(r, at, count, (options & kSmallCharsOption) != 0 ? 1 : 2, "characters");
}

}  // namespace

std::optional<std::string> CheckRecord(const Record& r, DWORD handles) {
  const DWORD fixed = FixedSize(r.type);
  if (r.size < fixed) {
    return "its size of " + std::to_string(r.size) + " bytes is below the " + std::to_string(fixed) + " bytes of its fixed part";
  }
  switch (r.type) {
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
      return Items(r, 28, r.U32(24), 8, "points");
    case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16: case EMR_POLYLINETO16:
      return Items(r, 28, r.U32(24), 4, "points");
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: return PolyPoly(r, 8);
    case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: return PolyPoly(r, 4);
    case EMR_POLYDRAW: return Items(r, 28, r.U32(24), 9, "points and their kinds");
    case EMR_POLYDRAW16: return Items(r, 28, r.U32(24), 5, "points and their kinds");
    case EMR_SELECTOBJECT: return AnyObject(r, 8, handles);
    case EMR_SELECTPALETTE: return AnyObject(r, 8, handles);
    case EMR_DELETEOBJECT: case EMR_CREATEPEN: case EMR_CREATEBRUSHINDIRECT: case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_RESIZEPALETTE:
      return OwnObject(r, 8, handles);
    case EMR_CREATEPALETTE:
      if (Reason why = OwnObject(r, 8, handles)) return why;
      return Items(r, 16, r.bytes[14] | (r.bytes[15] << 8), 4, "palette entries");
    case EMR_SETPALETTEENTRIES:
      if (Reason why = OwnObject(r, 8, handles)) return why;
      return Items(r, 20, r.U32(16), 4, "palette entries");
    case EMR_CREATEMONOBRUSH: case EMR_CREATEDIBPATTERNBRUSHPT:
      if (Reason why = OwnObject(r, 8, handles)) return why;
      return Bitmap(r, fixed, 16, r.U32(12));
    case EMR_EXTCREATEPEN:
      if (Reason why = OwnObject(r, 8, handles)) return why;
      if (Reason why = Items(r, 52, r.U32(48), 4, "dash lengths")) return why;
      return Bitmap(r, fixed, 12, DIB_RGB_COLORS);
    case EMR_FILLRGN:
      if (Reason why = AnyObject(r, 28, handles)) return why;
      return Region(r, 32, r.U32(24));
    case EMR_FRAMERGN:
      if (Reason why = AnyObject(r, 28, handles)) return why;
      return Region(r, 40, r.U32(24));
    case EMR_INVERTRGN: case EMR_PAINTRGN: return Region(r, 28, r.U32(24));
    case EMR_EXTSELECTCLIPRGN: return Region(r, 16, r.U32(8));
    case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_ALPHABLEND: case EMR_TRANSPARENTBLT:
      return Bitmap(r, fixed, 84, r.U32(80));
    case EMR_MASKBLT:
      if (Reason why = Bitmap(r, fixed, 84, r.U32(80))) return why;
      return Bitmap(r, fixed, 112, r.U32(108));
    case EMR_PLGBLT:
      if (Reason why = Bitmap(r, fixed, 100, r.U32(96))) return why;
      return Bitmap(r, fixed, 124, r.U32(120));
    case EMR_STRETCHDIBITS: return Bitmap(r, fixed, 48, r.U32(64));
    case EMR_SETDIBITSTODEVICE: return Bitmap(r, fixed, 48, r.U32(64), r.U32(72));
    case EMR_EXTTEXTOUTW: return Text(r, 36, 2);
    case EMR_EXTTEXTOUTA: return Text(r, 36, 1);
    case EMR_POLYTEXTOUTW: case EMR_POLYTEXTOUTA: {
      const U64 strings = r.U32(36);
      if (Reason why = Items(r, 40, strings, 40, "text items")) return why;
      for (U64 i = 0; i < strings; ++i) {
        if (Reason why = Text(r, 40 + i * 40, r.type == EMR_POLYTEXTOUTW ? 2 : 1)) return why;
      }
      return std::nullopt;
    }
    case EMR_SMALLTEXTOUT: return SmallText(r);
    case EMR_GDICOMMENT: return Items(r, 12, r.U32(8), 1, "comment bytes");
    case EMR_GRADIENTFILL: return Gradient(r);
    case EMR_EOF: return Items(r, r.U32(12), r.U32(8), 4, "palette entries");
    default: return std::nullopt;
  }
}

}  // namespace lumo::platform::emf
