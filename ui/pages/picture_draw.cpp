// Drawing pictures of pieces: the background, each piece with its magenta pixels left out, and
// the one copy to the control.
#include "picture_draw.h"

#include <memory>

#include "win32/gdi.h"
#include "win32/user.h"

namespace lumo::ui {
namespace {

struct DcOwner {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcOwner>;
struct ObjectOwner {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using Object = std::unique_ptr<std::remove_pointer_t<HGDIOBJ>, ObjectOwner>;

// Selects an object for as long as it lives.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~Selection() {
    if (old_ != nullptr) SelectObject(dc_, old_);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (GetObjectW(bitmap, sizeof info, &info) == 0) return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

HBRUSH BackgroundBrush(HMODULE module, COLORREF background) {
  if (background == GetSysColor(COLOR_BTNFACE)) return CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  if (background == kPatternBackground) {
    Object pattern(LoadBitmapW(module, MAKEINTRESOURCEW(kPatternBitmap)));
    if (pattern != nullptr) return CreatePatternBrush(static_cast<HBITMAP>(pattern.get()));
  }
  return CreateSolidBrush(background);
}

// The piece over the picture, with its magenta pixels showing what lies beneath.
bool CopyTransparent(HDC picture, HDC pieceDc, HBITMAP piece, const BitmapPiece& at, SIZE size) {
  Object mask(CreateBitmap(size.cx, size.cy, 1, 1, nullptr));
  MemoryDc maskDc(CreateCompatibleDC(picture));
  if (mask == nullptr || maskDc == nullptr) return false;
  Selection maskIn(maskDc.get(), mask.get());
  Selection pieceIn(pieceDc, piece);
  // The mask is 1 where the piece is magenta: the source's background colour says which pixels
  // become 1.
  const COLORREF oldBack = SetBkColor(pieceDc, kTransparentColor);
  const bool made = BitBlt(maskDc.get(), 0, 0, size.cx, size.cy, pieceDc, 0, 0, SRCCOPY);
  SetBkColor(pieceDc, oldBack);
  // White where the mask is 1, black where it is 0, whatever the picture's colours say.
  const COLORREF oldText = SetTextColor(picture, RGB(0, 0, 0));
  const COLORREF oldPictureBack = SetBkColor(picture, RGB(255, 255, 255));
  const bool copied = made && BitBlt(picture, at.x, at.y, size.cx, size.cy, pieceDc, 0, 0, SRCINVERT) &&
                      BitBlt(picture, at.x, at.y, size.cx, size.cy, maskDc.get(), 0, 0, SRCAND) &&
                      BitBlt(picture, at.x, at.y, size.cx, size.cy, pieceDc, 0, 0, SRCINVERT);
  SetTextColor(picture, oldText);
  SetBkColor(picture, oldPictureBack);
  return copied;
}

}  // namespace

PainterStatus DrawBitmapPieces(HMODULE module, HWND control, HDC dc, BitmapPiece* pieces, bool transparent,
                               COLORREF background) {
  if (control == nullptr || dc == nullptr || pieces == nullptr) return kPainterMissingArgument;
  RECT client{};
  GetClientRect(control, &client);
  MemoryDc pieceDc(CreateCompatibleDC(dc));
  if (pieceDc == nullptr) return kPainterGdiFailed;

  Object canvas;
  MemoryDc pictureDc;
  std::unique_ptr<Selection> canvasIn;
  if (transparent) {
    canvas.reset(CreateCompatibleBitmap(dc, client.right, client.bottom));
    pictureDc.reset(CreateCompatibleDC(dc));
    if (canvas == nullptr || pictureDc == nullptr) return kPainterGdiFailed;
    canvasIn = std::make_unique<Selection>(pictureDc.get(), canvas.get());
    // The background goes down first, so a picture without pieces shows it too rather than
    // whatever the fresh bitmap held.
    Object brush(BackgroundBrush(module, background));
    if (brush == nullptr || !FillRect(pictureDc.get(), &client, static_cast<HBRUSH>(brush.get()))) {
      return kPainterGdiFailed;
    }
  }
  for (BitmapPiece* piece = pieces; piece->bitmap != nullptr; ++piece) {
    const SIZE size = BitmapSize(piece->bitmap);
    if (piece->x == 0 && piece->y == 0) {
      piece->x = client.right / 2 - size.cx / 2;
      piece->y = client.bottom / 2 - size.cy / 2;
    }
    if (transparent) {
      if (!CopyTransparent(pictureDc.get(), pieceDc.get(), piece->bitmap, *piece, size)) return kPainterGdiFailed;
    } else {
      Selection pieceIn(pieceDc.get(), piece->bitmap);
      if (!BitBlt(dc, piece->x, piece->y, size.cx, size.cy, pieceDc.get(), 0, 0, SRCCOPY)) return kPainterGdiFailed;
    }
  }
  if (transparent && !BitBlt(dc, 0, 0, client.right, client.bottom, pictureDc.get(), 0, 0, SRCCOPY)) {
    return kPainterGdiFailed;
  }
  return kPainterDrawn;
}

}  // namespace lumo::ui
