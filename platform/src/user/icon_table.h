// The table of icon and cursor handles: each handle names an image kept as pixels.
#pragma once

#include <memory>
#include <vector>

#include "user/icon_images.h"
#include "win32/base.h"

namespace lumo::platform::detail {

struct IconObject {
  bool isIcon = true;
  bool shared = false;
  IconImage image;
};

// A new handle for the object.
HICON AddIcon(std::shared_ptr<IconObject> icon);
// The object behind a handle; null with ERROR_INVALID_CURSOR_HANDLE for a stale one.
std::shared_ptr<IconObject> FindIcon(HICON handle);
// Forgets a handle unless it is shared; FALSE for a stale one.
bool RemoveIcon(HICON handle);

// LoadImageW's halves: icons and cursors (icons.cpp), bitmaps (bitmap_resources.cpp).
HANDLE LoadIconOrCursor(HINSTANCE module, LPCWSTR name, bool icon, int cx, int cy, UINT flags);
HANDLE LoadBitmapImage(HINSTANCE module, LPCWSTR name, int cx, int cy, UINT flags);
// The whole of a machine-root file LR_LOADFROMFILE names; empty with the last error set when
// it cannot be read.
std::vector<BYTE> ReadRootFile(LPCWSTR name);

}  // namespace lumo::platform::detail
