// Bitmap characters and the bold simulation of bitmap glyphs.
#include "fonts/bitmap_glyph.h"

#include <cstring>

#include "win32/kernel.h"

namespace lumo::render::fonts {
namespace {

constexpr std::size_t kCharHeader = 10;
constexpr LONG kMaxSide = 0x7FFF;

void Put16(BYTE* at, WORD value) {
  at[0] = static_cast<BYTE>(value >> 8);
  at[1] = static_cast<BYTE>(value);
}

bool Ink(const BYTE* rows, std::size_t stride, LONG x, LONG y) {
  return (rows[std::size_t(y) * stride + std::size_t(x) / 8] & (0x80 >> (x % 8))) != 0;
}

void SetInk(BYTE* rows, std::size_t stride, LONG x, LONG y) {
  rows[std::size_t(y) * stride + std::size_t(x) / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
}

// ORs the glyph into the new bitmap with its top-left corner at (left + dx, up + dy).
void Stamp(const GLYPHBITS& bits, std::size_t sourceStride, BYTE* target, std::size_t targetStride,
           BoldGrowth growth, int dx, int dy) {
  for (LONG y = 0; y < bits.sizlBitmap.cy; ++y)
    for (LONG x = 0; x < bits.sizlBitmap.cx; ++x)
      if (Ink(bits.aj, sourceStride, x, y)) SetInk(target, targetStride, growth.left + dx + x, growth.up + dy + y);
}

}  // namespace

bool SystemBefore51() {
  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof version;
  version.dwMajorVersion = 5;
  version.dwMinorVersion = 1;
  ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&version, VER_MAJORVERSION | VER_MINORVERSION, mask) == FALSE;
}

BoldGrowth ComputeBoldGrowth(float charSize, DWORD xResolution, bool systemBefore51) {
  if (!systemBefore51 || !(charSize >= 0.0f) || charSize > 1.0e6f) return {};
  const long long em = static_cast<long long>(charSize) * 7200 / (xResolution != 0 ? xResolution : 72);
  if (em < 650) return {};
  if (em < 1500) return {0, 1, 1, 0};
  if (em < 2100) return {1, 1, 1, 1};
  if (em < 2500) return {1, 2, 2, 1};
  if (em < 2900) return {2, 2, 2, 2};
  const int n = static_cast<int>((em - 2900) / 600 + 5);
  const int a = n / 2;
  return {a, n - a, n - a, a};
}

bool BuildBitmapChar(const GLYPHBITS& bits, BoldGrowth growth, std::vector<BYTE>* character) {
  const LONG width = bits.sizlBitmap.cx;
  const LONG height = bits.sizlBitmap.cy;
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide) return false;
  const LONG newWidth = width + growth.left + growth.right;
  const LONG newHeight = height + growth.up + growth.down;
  if (newWidth > kMaxSide || newHeight > kMaxSide) return false;
  const std::size_t sourceStride = (std::size_t(width) + 7) / 8;
  const std::size_t stride = (std::size_t(newWidth) + 7) / 8;
  character->assign(kCharHeader + stride * std::size_t(newHeight), 0);
  BYTE* out = character->data();
  Put16(out + 2, static_cast<WORD>(static_cast<SHORT>(bits.ptlOrigin.x - growth.left)));
  Put16(out + 4, static_cast<WORD>(static_cast<SHORT>(growth.up - bits.ptlOrigin.y)));
  Put16(out + 6, static_cast<WORD>(newWidth));
  Put16(out + 8, static_cast<WORD>(newHeight));
  BYTE* rows = out + kCharHeader;
  if (!growth.Any()) {
    if (stride * std::size_t(height) != 0) std::memcpy(rows, bits.aj, stride * std::size_t(height));
    return true;
  }
  for (int x = -growth.left; x <= growth.right - 1; ++x) Stamp(bits, sourceStride, rows, stride, growth, x, -growth.up);
  for (int y = -growth.up; y <= growth.down - 1; ++y) Stamp(bits, sourceStride, rows, stride, growth, -growth.left, y);
  for (int x = growth.right; x >= -growth.left + 1; --x) Stamp(bits, sourceStride, rows, stride, growth, x, growth.down);
  for (int y = growth.down; y >= -growth.up + 1; --y) Stamp(bits, sourceStride, rows, stride, growth, growth.right, y);
  Stamp(bits, sourceStride, rows, stride, growth, 0, 0);
  return true;
}

}  // namespace lumo::render::fonts
