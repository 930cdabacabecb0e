// Packed copies of the bitmaps records carry.
#include "emf/emf_dib.h"

#include <algorithm>
#include <cstring>

namespace lumo::platform::emf {

void PackedBitmap::SetColour(std::size_t entry, COLORREF colour) {
  if (entry >= colours_) return;
  RGBQUAD& quad = Info()->bmiColors[0];
  RGBQUAD* table = &quad;
  table[entry] = {GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
}

bool PackDib(const Record& r, std::size_t at, UINT usage, PackedBitmap* out) {
  const std::size_t offBmi = r.U32(at), cbBmi = r.U32(at + 4), offBits = r.U32(at + 8), cbBits = r.U32(at + 12);
  if (cbBmi < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER header;
  std::memcpy(&header, r.bytes + offBmi, sizeof header);
  // Palette indexes hold no colours of their own: each becomes a grey ramp entry so the bitmap
  // still shows its shapes.
  std::size_t colours = 0;
  if (header.biBitCount <= 8) colours = header.biClrUsed != 0 ? header.biClrUsed : (std::size_t{1} << header.biBitCount);
  else colours = header.biClrUsed;
  std::size_t tableBytes = header.biCompression == BI_BITFIELDS ? 12 : colours * 4;
  const std::size_t headerBytes = header.biSize + tableBytes;
  out->words_.assign((headerBytes + cbBits + 3) / 4 + 1, 0);
  BYTE* base = reinterpret_cast<BYTE*>(out->words_.data());
  if (usage == DIB_PAL_COLORS && header.biCompression != BI_BITFIELDS) {
    std::memcpy(base, r.bytes + offBmi, header.biSize);
    auto* table = reinterpret_cast<RGBQUAD*>(base + header.biSize);
    for (std::size_t i = 0; i < colours; ++i) {
      const BYTE level = static_cast<BYTE>(colours > 1 ? (255 * i) / (colours - 1) : 0);
      table[i] = {level, level, level, 0};
    }
  } else {
    std::memcpy(base, r.bytes + offBmi, std::min(cbBmi, headerBytes));
  }
  // The header's own size is what the platform's DIB reader expects.
  reinterpret_cast<BITMAPINFOHEADER*>(base)->biSize = sizeof(BITMAPINFOHEADER);
  if (header.biSize != sizeof(BITMAPINFOHEADER)) {
    std::memmove(base + sizeof(BITMAPINFOHEADER), base + header.biSize, tableBytes);
    out->headerBytes_ = sizeof(BITMAPINFOHEADER) + tableBytes;
  } else {
    out->headerBytes_ = headerBytes;
  }
  std::memcpy(base + out->headerBytes_, r.bytes + offBits, cbBits);
  out->colours_ = header.biCompression == BI_BITFIELDS ? 0 : colours;
  return true;
}

}  // namespace lumo::platform::emf
