// Seven-segment digits of the page number, drawn with filled rectangles in device pixels.
#include "page_number.h"

#include <string>

namespace lumo::print {
namespace {

// Segments a to g of each digit, bit 0 = a (top), then clockwise, g the middle.
constexpr unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

bool Fill(HDC dc, int left, int top, int right, int bottom) { return Rectangle(dc, left, top, right, bottom) != 0; }

// One digit in a box of w x h pixels at (x, y), strokes t pixels thick.
bool DrawDigit(HDC dc, int digit, int x, int y, int w, int h, int t) {
  const unsigned bits = kSegments[digit];
  const int mid = y + h / 2;
  bool ok = true;
  if (bits & 0x01) ok = ok && Fill(dc, x, y, x + w, y + t);
  if (bits & 0x02) ok = ok && Fill(dc, x + w - t, y, x + w, mid + t / 2);
  if (bits & 0x04) ok = ok && Fill(dc, x + w - t, mid - t / 2, x + w, y + h);
  if (bits & 0x08) ok = ok && Fill(dc, x, y + h - t, x + w, y + h);
  if (bits & 0x10) ok = ok && Fill(dc, x, mid - t / 2, x + t, y + h);
  if (bits & 0x20) ok = ok && Fill(dc, x, y, x + t, mid + t / 2);
  if (bits & 0x40) ok = ok && Fill(dc, x, mid - t / 2, x + w, mid + t / 2);
  return ok;
}

}  // namespace

bool DrawPageNumber(HDC dc, long page) {
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  const int width = GetDeviceCaps(dc, HORZRES);
  if (dpi <= 0 || width <= 0) return false;
  const std::string digits = std::to_string(page < 0 ? 0 : page);
  // Digits a third of an inch high, half as wide, a quarter-inch in from the corner.
  const int h = dpi / 3;
  const int w = h / 2;
  const int t = h / 8 > 0 ? h / 8 : 1;
  const int gap = w / 3;
  int x = width - dpi / 4 - static_cast<int>(digits.size()) * (w + gap);
  const int y = dpi / 4;
  const int saved = SaveDC(dc);
  if (saved == 0) return false;
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SelectObject(dc, GetStockObject(NULL_PEN));
  bool ok = true;
  for (const char c : digits) {
    ok = ok && DrawDigit(dc, c - '0', x, y, w, h, t);
    x += w + gap;
  }
  return RestoreDC(dc, saved) && ok;
}

}  // namespace lumo::print
