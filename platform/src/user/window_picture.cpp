// The picture of a window as a person would see it: the frame, the client area, and every
// visible child composed at its place; written as a PNG for people to look at.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "raster/raster.h"
#include "user/control_paint.h"
#include "user/controls.h"
#include "user/painting.h"
#include "user/window_frame.h"
#include "user/window_table.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/testing/pictures.h"

namespace lumo::platform::detail {
namespace {

// A 32-bit picture with a device context for the frame and borders drawn on it.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    bitmap_ = CreateWhitePicture(width, height, &bits_);
    if (bitmap_ == nullptr) return;
    hdc_ = CreateCompatibleDC(nullptr);
    if (hdc_ != nullptr) previous_ = SelectObject(hdc_, bitmap_);
  }
  ~Canvas() {
    if (hdc_ != nullptr) {
      SelectObject(hdc_, previous_);
      DeleteDC(hdc_);
    }
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool ok() const { return hdc_ != nullptr && bits_ != nullptr; }
  HDC dc() const { return hdc_; }
  int width() const { return width_; }
  int height() const { return height_; }
  std::uint32_t* pixels() const { return static_cast<std::uint32_t*>(bits_); }

  // Copies a window's picture with its top-left at (x, y), only inside `clip`; pixels of the
  // colour `clear` (when given) leave what lies beneath.
  void Place(const std::vector<std::uint32_t>& picture, int pictureWidth, int pictureHeight, int x, int y, const RECT& clip,
             std::optional<std::uint32_t> clear = std::nullopt) {
    const int left = std::max<int>({x, static_cast<int>(clip.left), 0});
    const int top = std::max<int>({y, static_cast<int>(clip.top), 0});
    const int right = std::min<int>({x + pictureWidth, static_cast<int>(clip.right), width_});
    const int bottom = std::min<int>({y + pictureHeight, static_cast<int>(clip.bottom), height_});
    for (int row = top; row < bottom; ++row) {
      const std::uint32_t* from = picture.data() + static_cast<std::size_t>(row - y) * pictureWidth + (left - x);
      std::uint32_t* to = pixels() + static_cast<std::size_t>(row) * width_ + left;
      for (int column = 0; column < right - left; ++column)
        if (!clear || ((from[column] ^ *clear) & 0x00FFFFFF) != 0) to[column] = from[column];
    }
  }

 private:
  int width_;
  int height_;
  void* bits_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HDC hdc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

bool Shown(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0; }

std::vector<HWND> ChildrenOf(HWND hwnd) {
  auto window = PeekWindow(hwnd);
  return window ? window->children : std::vector<HWND>{};
}

// Every window of the tree paints afresh, parents before children, so the picture shows the
// state the controls are in now rather than when they last happened to paint.
void PaintTree(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
  for (HWND child : ChildrenOf(hwnd))
    if (IsWindow(child) && Shown(child)) PaintTree(child);
}

// Places a window's children inside its client area, which lies at `origin` on the canvas and
// shows only within `clip`. Siblings overlap in the order they were made, as dialogs rely on
// for the controls inside a group box.
// A group box frames controls without covering them: it goes over its siblings with its inside
// left clear, as a person sees the controls inside it and its frame whole.
bool FramesOthers(HWND hwnd) {
  auto window = PeekWindow(hwnd);
  return window && window->cls && window->cls->proc == ButtonProc && (window->style & BS_TYPEMASK) == BS_GROUPBOX;
}

void PlaceChildren(Canvas& canvas, HWND parent, POINT origin, const RECT& clip, std::vector<std::pair<HWND, RECT>>& placed) {
  std::vector<HWND> order = ChildrenOf(parent);
  std::stable_partition(order.begin(), order.end(), [](HWND child) { return !FramesOthers(child); });
  for (HWND child : order) {
    auto window = PeekWindow(child);
    if (!window || !Shown(child)) continue;
    RECT at = window->rect;
    OffsetRect(&at, origin.x, origin.y);
    RECT visible{};
    if (!IntersectRect(&visible, &at, &clip)) continue;
    int width = 0, height = 0;
    std::vector<std::uint32_t> picture;
    if (ReadPicture(child, width, height, picture)) {
      std::optional<std::uint32_t> clear;
      if (FramesOthers(child) && width > 0 && height > 0) clear = picture[static_cast<std::size_t>(height / 2) * width + width / 2];
      canvas.Place(picture, width, height, at.left, at.top, visible, clear);
    }
    if (ChildBorder(child) > 0) {
      const HRGN region = CreateRectRgnIndirect(&visible);
      SelectClipRgn(canvas.dc(), region);
      DeleteObject(region);
      DrawChildBorder(child, canvas.dc(), at);
      SelectClipRgn(canvas.dc(), nullptr);
    }
    placed.emplace_back(child, at);
    PlaceChildren(canvas, child, POINT{at.left, at.top}, visible, placed);
  }
}

bool Compose(HWND hwnd, int& width, int& height, std::vector<std::uint32_t>& out) {
  auto window = FindWindowByHandle(hwnd);
  if (!window) return false;
  PaintTree(hwnd);
  RECT client{};
  GetClientRect(hwnd, &client);
  const FrameInsets frame = FrameOf(hwnd);
  width = client.right + frame.left + frame.right;
  height = client.bottom + frame.top + frame.bottom;
  if (width <= 0 || height <= 0) {
    out.clear();
    return true;
  }
  Canvas canvas(width, height);
  if (!canvas.ok()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  DrawFrame(hwnd, canvas.dc(), width, height);
  const RECT area{frame.left, frame.top, frame.left + client.right, frame.top + client.bottom};
  int pictureWidth = 0, pictureHeight = 0;
  std::vector<std::uint32_t> picture;
  if (ReadPicture(hwnd, pictureWidth, pictureHeight, picture))
    canvas.Place(picture, pictureWidth, pictureHeight, area.left, area.top, area);
  DrawChildBorder(hwnd, canvas.dc(), area);  // a control taken alone shows its own border
  std::vector<std::pair<HWND, RECT>> placed;
  PlaceChildren(canvas, hwnd, POINT{area.left, area.top}, area, placed);
  // A dropped combo box list is a popup: over everything, below its box, clipped by nothing.
  for (const auto& [child, at] : placed) {
    const SIZE list = DroppedListSize(child);
    if (list.cx > 0 && list.cy > 0) PaintDroppedList(child, canvas.dc(), RECT{at.left, at.bottom, at.left + list.cx, at.bottom + list.cy});
  }
  out.assign(canvas.pixels(), canvas.pixels() + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // The fourth byte of 32-bit pixels is unused, but drawing may leave marks in it.
  for (std::uint32_t& pixel : out) pixel &= 0x00FFFFFF;
  return true;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API BOOL WINAPI LumoWindowPicture(HWND hWnd, int* width, int* height, DWORD* pixels, int capacity) {
  int w = 0, h = 0;
  std::vector<std::uint32_t> picture;
  if (!Compose(hWnd, w, h, picture)) return FALSE;
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  if (pixels == nullptr && capacity == 0) return TRUE;
  if (pixels == nullptr || capacity < 0 || static_cast<std::size_t>(capacity) < picture.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::copy(picture.begin(), picture.end(), pixels);
  return TRUE;
}

LUMO_API BOOL WINAPI LumoSaveWindowPicture(HWND hWnd, const char* pngPath) {
  if (pngPath == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int width = 0, height = 0;
  std::vector<std::uint32_t> picture;
  if (!Compose(hWnd, width, height, picture)) return FALSE;
  if (picture.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);  // a window of no size has no picture to write
    return FALSE;
  }
  // 32-bit pixels 0x00RRGGBB lie in memory as blue, green, red, unused: the raster's 32-bit format.
  const auto bitmap = lumo::platform::raster::Bitmap::View(width, height, 32, reinterpret_cast<std::uint8_t*>(picture.data()),
                                                           static_cast<std::ptrdiff_t>(width) * 4);
  std::string error;
  if (!lumo::platform::raster::WritePng(bitmap, pngPath, &error)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}
