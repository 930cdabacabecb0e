// Painting: each window's picture, its update region, WM_PAINT through BeginPaint and EndPaint,
// window device contexts, owner-drawn items, and the window system's rectangle fills.
#include "user/painting.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "gdi/window_dc.h"
#include "internal/reset.h"
#include "user/control_paint.h"
#include "user/window_table.h"
#include "win32/gdi.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// A plain handle with no destructor: copies share one bitmap, and `bits` points into its memory,
// so it is valid only until the bitmap is deleted. The record in Painting owns it.
struct Surface {
  HBITMAP bitmap = nullptr;
  void* bits = nullptr;
  int width = 0;
  int height = 0;
};

// What is kept for one window. The update region is a single rectangle in client coordinates, and
// `erase` says whether the background must be erased before that rectangle is painted.
struct PaintState {
  RECT update{};  // empty: nothing to paint
  bool erase = false;
  Surface surface;
};

// The mutex guards the map and the records in it. It cannot be locked twice by one thread, so
// every function here lets go of it before sending a message whose handler may come back into
// painting.
struct Painting {
  std::mutex mutex;
  std::map<HWND, PaintState> windows;
};

Painting& AllPainting() {
  static Painting painting;
  return painting;
}

void ResetPainting() {
  Painting& all = AllPainting();
  std::lock_guard lock(all.mutex);
  // The records hold bare handles, so the bitmaps must be deleted before the map is cleared.
  for (auto& [hwnd, state] : all.windows)
    if (state.surface.bitmap != nullptr) DeleteObject(state.surface.bitmap);
  all.windows.clear();
}
const ResetRegistrar kReset(ResetPainting);

RECT ClientOf(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return client;
}

// The window's picture at its current size; a resized window starts a new, white one.
Surface SurfaceOf(HWND hwnd) {
  const RECT client = ClientOf(hwnd);
  // An empty client area still gets a picture of one pixel each way, as a bitmap cannot be made
  // with a size of 0.
  const int width = std::max<int>(client.right, 1);
  const int height = std::max<int>(client.bottom, 1);
  Painting& all = AllPainting();
  {
    // The lock covers only the look-up and is released while the new bitmap is made. The look-up
    // also creates the window's record if it has none.
    std::lock_guard lock(all.mutex);
    const Surface& surface = all.windows[hwnd].surface;
    if (surface.bitmap != nullptr && surface.width == width && surface.height == height) return surface;
  }
  Surface fresh;
  fresh.bitmap = CreateWhitePicture(width, height, &fresh.bits);
  // If no bitmap can be made, the record keeps its former picture and the caller gets an empty
  // Surface.
  if (fresh.bitmap == nullptr) return Surface{};
  fresh.width = width;
  fresh.height = height;
  std::lock_guard lock(all.mutex);
  Surface& surface = all.windows[hwnd].surface;
  // The record is looked up again under the second lock, and whatever bitmap it holds by then is
  // deleted before the new one takes its place.
  if (surface.bitmap != nullptr) DeleteObject(surface.bitmap);
  surface = fresh;
  return surface;
}

HDC DcOnSurface(HWND hwnd) {
  const Surface surface = SurfaceOf(hwnd);
  if (surface.bitmap == nullptr) return nullptr;
  return CreateWindowDc(surface.bitmap);
}

// A rectangle with its sides reversed counts as empty too.
bool Empty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// Adds to the window's update region; a null rectangle means the whole client area. The part
// outside the client area is cut off, and if nothing is left, neither the region nor the erase
// flag changes.
void AddUpdate(HWND hwnd, const RECT* rect, bool erase) {
  const RECT client = ClientOf(hwnd);
  RECT area = client;
  if (rect != nullptr && !IntersectRect(&area, rect, &client)) return;
  if (Empty(area)) return;
  Painting& all = AllPainting();
  std::lock_guard lock(all.mutex);
  PaintState& state = all.windows[hwnd];
  // The region is kept as bounds: adding (50, 50, 60, 60) to (0, 0, 10, 10) gives (0, 0, 60, 60),
  // including the space between them.
  if (Empty(state.update))
    state.update = area;
  else
    UnionRect(&state.update, &state.update, &area);
  // Once erasing has been asked for, a later call without it does not take the request back.
  state.erase = state.erase || erase;
}

}  // namespace

HWND NextWindowToPaint(DWORD thread, const std::function<bool(HWND)>& accept) {
  // The windows are collected under the lock and tested after it is released, so `accept` may call
  // back into painting. They are tried in the order of their handles, not of their place on the
  // screen.
  std::vector<HWND> candidates;
  {
    Painting& all = AllPainting();
    std::lock_guard lock(all.mutex);
    for (const auto& [hwnd, state] : all.windows)
      if (!Empty(state.update)) candidates.push_back(hwnd);
  }
  for (HWND hwnd : candidates) {
    auto window = PeekWindow(hwnd);
    // A window may have gone since it was collected, so it is looked up again before its thread is
    // compared.
    if (window && window->thread == thread && accept(hwnd)) return hwnd;
  }
  return nullptr;
}

HBITMAP CreateWhitePicture(int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as the picture reads
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
  // At 32 bits a pixel the rows need no padding, so a 10 by 5 picture is exactly 200 bytes. The
  // sizes are widened before they are multiplied, which keeps the product from overflowing an int.
  if (bitmap != nullptr)
    std::memset(*bits, 0xFF, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  return bitmap;
}

// The font is dropped even for a window that has no painting record. For one that has, the bitmap
// goes before the record that holds its handle.
void ForgetPainting(HWND hwnd) {
  ForgetFont(hwnd);
  Painting& all = AllPainting();
  std::lock_guard lock(all.mutex);
  const auto it = all.windows.find(hwnd);
  if (it == all.windows.end()) return;
  if (it->second.surface.bitmap != nullptr) DeleteObject(it->second.surface.bitmap);
  all.windows.erase(it);
}

// Copies the picture out, so the caller's pixels do not change with later painting; the pixel at
// (x, y) is at y * width + x. A window that was never painted gives a white picture. On failure
// the arguments are left as they were.
bool ReadPicture(HWND hwnd, int& width, int& height, std::vector<std::uint32_t>& pixels) {
  const Surface surface = SurfaceOf(hwnd);
  if (surface.bits == nullptr) return false;
  width = surface.width;
  height = surface.height;
  const auto* bits = static_cast<const std::uint32_t*>(surface.bits);
  pixels.assign(bits, bits + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  return true;
}

void PaintOwnerDrawn(HWND hwnd, UINT type, UINT itemId, UINT state, ULONG_PTR data, const RECT* item) {
  PAINTSTRUCT paint;
  // BeginPaint also empties the update region, so a control without a parent is not asked to paint
  // the same area again and again.
  const HDC hdc = BeginPaint(hwnd, &paint);
  const HWND parent = GetParent(hwnd);
  if (hdc != nullptr && parent != nullptr) {
    if (!IsWindowEnabled(hwnd)) state |= ODS_DISABLED;
    if (GetFocus() == hwnd) state |= ODS_FOCUS;
    // The parent draws with the control's font.
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    const HGDIOBJ former = font != nullptr ? SelectObject(hdc, font) : nullptr;
    // The control's id goes both into the structure and with the message as its wParam, where the
    // parent looks to tell its controls apart.
    DRAWITEMSTRUCT draw{type,  static_cast<UINT>(GetDlgCtrlID(hwnd)), itemId, ODA_DRAWENTIRE, state, hwnd, hdc,
                        item != nullptr ? *item : ClientOf(hwnd), data};
    SendMessageW(parent, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    // The former font is put back while the device context still exists, since EndPaint deletes
    // it.
    if (former != nullptr) SelectObject(hdc, former);
  }
  EndPaint(hwnd, &paint);
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  if (!FindWindowByHandle(hWnd)) return nullptr;
  if (lpPaint == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  *lpPaint = PAINTSTRUCT{};
  RECT update{};
  bool erase = false;
  {
    Painting& all = AllPainting();
    std::lock_guard lock(all.mutex);
    // Region and flag are taken and cleared in one step, before any drawing. An InvalidateRect
    // made while the window paints therefore starts a new region and is not lost when painting
    // ends.
    PaintState& state = all.windows[hWnd];
    update = state.update;
    erase = state.erase;
    state.update = RECT{};
    state.erase = false;
  }
  const HDC hdc = DcOnSurface(hWnd);
  if (hdc == nullptr) return nullptr;
  // Drawing is limited to the update region. If the region was empty, nothing drawn through this
  // device context shows.
  IntersectClipRect(hdc, update.left, update.top, update.right, update.bottom);
  lpPaint->hdc = hdc;
  lpPaint->rcPaint = update;
  // The background is erased here, after the clip is set, so it stays within the region. fErase is
  // TRUE only if erasing was due and the window answered 0, which leaves the erasing to the
  // caller.
  lpPaint->fErase = erase && SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0 ? TRUE : FALSE;
  return hdc;
}

// Only the device context is left to give back: the update region was emptied in BeginPaint, and
// the drawing went straight into the window's picture.
LUMO_API BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
  if (lpPaint == nullptr || lpPaint->hdc == nullptr) return FALSE;
  DeleteDC(lpPaint->hdc);
  return TRUE;
}

// Unlike BeginPaint, this neither looks at the update region nor clears it, so a WM_PAINT that is
// due stays due.
LUMO_API HDC WINAPI GetDC(HWND hWnd) {
  if (hWnd == nullptr) return CreateWindowDc(nullptr);  // the screen has no picture of its own
  if (!FindWindowByHandle(hWnd)) return nullptr;
  return DcOnSurface(hWnd);
}

// Every call to GetDC makes a device context of its own, so releasing one means deleting it.
LUMO_API int WINAPI ReleaseDC(HWND, HDC hDC) { return hDC != nullptr && DeleteDC(hDC) ? 1 : 0; }

LUMO_API BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  if (hWnd == nullptr) {
    // Without a window, every window in the table is marked over its whole client area, and the
    // given rectangle is not used.
    for (HWND hwnd : AllWindows()) AddUpdate(hwnd, nullptr, bErase != FALSE);
    return TRUE;
  }
  if (!FindWindowByHandle(hWnd)) return FALSE;
  AddUpdate(hWnd, lpRect, bErase != FALSE);
  return TRUE;
}

// A null window stands for all windows that have a painting record; a null rectangle empties their
// regions whatever they hold.
LUMO_API BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect) {
  if (hWnd != nullptr && !FindWindowByHandle(hWnd)) return FALSE;
  Painting& all = AllPainting();
  std::lock_guard lock(all.mutex);
  for (auto& [hwnd, state] : all.windows) {
    if (hWnd != nullptr && hwnd != hWnd) continue;
    // The update region is kept as its bounds: only a rectangle covering them empties it.
    RECT left{};
    // The rectangle covers the region exactly when their union is the rectangle itself. For a
    // region of (0, 0, 60, 60), validating (0, 0, 50, 60) changes nothing, though most of it was
    // named.
    if (lpRect == nullptr || (UnionRect(&left, lpRect, &state.update) && EqualRect(&left, lpRect))) {
      state.update = RECT{};
      state.erase = false;
    }
  }
  return TRUE;
}

LUMO_API BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
  if (!FindWindowByHandle(hWnd)) return FALSE;
  RECT update{};
  {
    Painting& all = AllPainting();
    std::lock_guard lock(all.mutex);
    // Looked up without creating a record: a window that was never marked has an empty region, and
    // the answer is FALSE.
    const auto it = all.windows.find(hWnd);
    if (it != all.windows.end()) update = it->second.update;
  }
  if (lpRect != nullptr) *lpRect = update;
  if (Empty(update)) return FALSE;
  if (bErase) {
    // The background is erased now, so BeginPaint will not do it again.
    bool erase = false;
    {
      Painting& all = AllPainting();
      std::lock_guard lock(all.mutex);
      // The flag is taken under the lock and the message sent after it. The region itself stays,
      // so WM_PAINT is still due.
      erase = std::exchange(all.windows[hWnd].erase, false);
    }
    if (erase) {
      const HDC hdc = DcOnSurface(hWnd);
      SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
      DeleteDC(hdc);
    }
  }
  return TRUE;
}

// WM_PAINT is sent directly and has been handled when this returns. With nothing to paint no
// message is sent, and the answer is TRUE all the same.
LUMO_API BOOL WINAPI UpdateWindow(HWND hWnd) {
  if (!FindWindowByHandle(hWnd)) return FALSE;
  RECT update{};
  GetUpdateRect(hWnd, &update, FALSE);
  if (!Empty(update)) SendMessageW(hWnd, WM_PAINT, 0, 0);
  return TRUE;
}

LUMO_API int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  if (lprc == nullptr || hbr == nullptr) return 0;
  // Class backgrounds name a system colour by its index plus one.
  const auto value = reinterpret_cast<ULONG_PTR>(hbr);
  // COLOR_WINDOW is 5, so a class background of 6 becomes the brush of system colour 5. The value
  // 0 was refused above as a null brush.
  if (value <= COLOR_GRADIENTINACTIVECAPTION + 1) hbr = GetSysColorBrush(static_cast<int>(value) - 1);
  if (hbr == nullptr) return 0;
  const HGDIOBJ previous = SelectObject(hDC, hbr);
  if (previous == nullptr) return 0;
  // The right and bottom edges are left out: (10, 10, 30, 20) fills 20 by 10 pixels.
  const BOOL done = PatBlt(hDC, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, PATCOPY);
  // The caller's brush goes back into the device context whether or not the fill worked.
  SelectObject(hDC, previous);
  return done ? 1 : 0;
}

LUMO_API int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  if (lprc == nullptr || Empty(*lprc)) return 0;
  // Four strips one pixel thick, all inside the rectangle. For (0, 0, 10, 5) the bottom strip is
  // (0, 4, 10, 5) and the right one (9, 0, 10, 5).
  const RECT sides[] = {{lprc->left, lprc->top, lprc->right, lprc->top + 1},
                        {lprc->left, lprc->bottom - 1, lprc->right, lprc->bottom},
                        {lprc->left, lprc->top, lprc->left + 1, lprc->bottom},
                        {lprc->right - 1, lprc->top, lprc->right, lprc->bottom}};
  for (const RECT& side : sides)
    if (!FillRect(hDC, &side, hbr)) return 0;
  return 1;
}
