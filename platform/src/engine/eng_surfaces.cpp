// Device and bitmap surfaces of the engine, and the raster services on them.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/surfaces.h"
#include "internal/reset.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// Owns the engine's surfaces in a table keyed by handle and fills bitmap pixels for erasing. Both
// creation calls build a SURFOBJ and pass it to Insert, which assigns the handle; locking, hook
// lookup and association then go through Find. Device surfaces carry only a size and a format,
// while bitmaps also carry bits, a first-row pointer and a signed step between rows. The mutex
// covers the table and not the surfaces' contents, and a SURFOBJ pointer is good only until its
// surface is deleted or the table is cleared.
struct Surface {
  SURFOBJ object{};
  std::vector<BYTE> bits;  // bitmaps the engine allocated
  FLONG hooks = 0;
};

struct SurfaceTable {
  std::mutex mutex;
  std::map<ULONG_PTR, std::unique_ptr<Surface>> surfaces;
  ULONG_PTR next = 0x5000;
  ULONG uniq = 1;
};

SurfaceTable& Table() {
  static SurfaceTable table;
  return table;
}

// Takes ownership and stamps handle and iUniq under the same lock that reserves them. The map
// holds pointers, so a SURFOBJ keeps its address while other surfaces come and go.
HSURF Insert(std::unique_ptr<Surface> surface) {
  SurfaceTable& table = Table();
  std::lock_guard lock(table.mutex);
  const ULONG_PTR id = table.next;
  table.next += 4;
  auto handle = reinterpret_cast<HSURF>(id);
  surface->object.hsurf = handle;
  surface->object.iUniq = table.uniq++;
  table.surfaces.emplace(id, std::move(surface));
  return handle;
}

// The lock ends with the lookup, so callers must not delete the surface while they still use the
// result.
Surface* Find(HSURF hsurf) {
  SurfaceTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.surfaces.find(reinterpret_cast<ULONG_PTR>(hsurf));
  return it == table.surfaces.end() ? nullptr : it->second.get();
}

ULONG BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

void StorePixel(BYTE* row, LONG x, ULONG bpp, ULONG color) {
  switch (bpp) {
    case 1: {
      // The leftmost pixel is the high bit: x = 10 falls in byte 1 with mask 0x80 >> 2 = 0x20.
      const BYTE bit = static_cast<BYTE>(0x80u >> (x & 7));
      row[x / 8] = static_cast<BYTE>((color & 1) ? (row[x / 8] | bit) : (row[x / 8] & ~bit));
      break;
    }
    case 4: {
      BYTE& byte = row[x / 2];
      // Even pixels take the high nibble and odd ones the low, so x = 5 changes only the low half
      // of byte 2.
      byte = (x & 1) ? static_cast<BYTE>((byte & 0xF0) | (color & 0x0F))
                     : static_cast<BYTE>((byte & 0x0F) | ((color & 0x0F) << 4));
      break;
    }
    case 8: row[x] = static_cast<BYTE>(color); break;
    case 16: std::memcpy(row + x * 2, &color, 2); break;   // little-endian: the low bytes
    case 24: std::memcpy(row + x * 3, &color, 3); break;
    case 32: std::memcpy(row + x * 4, &color, 4); break;
    default: break;
  }
}

void ResetSurfaces() {
  SurfaceTable& table = Table();
  std::lock_guard lock(table.mutex);
  // Handles and iUniq values keep counting after this, so an old handle does not find a new
  // surface.
  table.surfaces.clear();
}
const ResetRegistrar kReset(ResetSurfaces);

}  // namespace

SURFOBJ* FindSurface(HSURF hsurf) {
  Surface* surface = Find(hsurf);
  return surface == nullptr ? nullptr : &surface->object;
}

// An unknown handle reads as 0, the same as a surface with no hooked calls.
FLONG SurfaceHooks(HSURF hsurf) {
  Surface* surface = Find(hsurf);
  return surface == nullptr ? 0 : surface->hooks;
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API HSURF WINAPI EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  // Zero width or height is accepted; formats without a fixed pixel size are refused because
  // BitsPerPixel gives 0 for them.
  if (sizl.cx < 0 || sizl.cy < 0 || BitsPerPixel(iFormatCompat) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = std::make_unique<Surface>();
  surface->object.dhsurf = dhsurf;
  surface->object.sizlBitmap = sizl;
  surface->object.iBitmapFormat = iFormatCompat;
  surface->object.iType = STYPE_DEVICE;
  return Insert(std::move(surface));
}

LUMO_API HBITMAP WINAPI EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  const ULONG bpp = BitsPerPixel(iFormat);
  if (sizl.cx < 0 || sizl.cy < 0 || bpp == 0 || lWidth < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Rows are padded to 32 bits: 10 pixels at 24 bpp are 240 bits, (240 + 31) / 32 = 8 words, so 32
  // bytes.
  const ULONGLONG minimum = ((static_cast<ULONGLONG>(sizl.cx) * bpp + 31) / 32) * 4;
  const ULONGLONG stride = lWidth == 0 ? minimum : static_cast<ULONGLONG>(lWidth);
  // The 64-bit product cannot wrap even for the largest LONG dimensions, so the limit below tests
  // the true size.
  const ULONGLONG size = stride * static_cast<ULONGLONG>(sizl.cy);
  if (stride < minimum || size > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = std::make_unique<Surface>();
  SURFOBJ& object = surface->object;
  if (pvBits == nullptr) {
    // The bits start at zero and belong to the surface, so they go away with it.
    surface->bits.assign(static_cast<std::size_t>(size), 0);
    object.pvBits = surface->bits.data();
  } else {
    // The caller keeps ownership: deleting the surface does not free this memory.
    object.pvBits = pvBits;
  }
  object.sizlBitmap = sizl;
  object.cjBits = static_cast<ULONG>(size);
  object.iBitmapFormat = iFormat;
  object.iType = STYPE_BITMAP;
  object.fjBitmap = static_cast<USHORT>(fl & (BMF_TOPDOWN | BMF_USERMEM));
  // Bottom-up bitmaps start at the last row and step backwards.
  BYTE* base = static_cast<BYTE*>(object.pvBits);
  if (fl & BMF_TOPDOWN) {
    object.pvScan0 = base;
    object.lDelta = static_cast<LONG>(stride);
  } else {
    // With 3 rows of 8 bytes, pvScan0 is base + 16 and lDelta is -8, so row 2 is at base. The
    // height test keeps an empty bitmap from stepping before its base.
    object.pvScan0 = sizl.cy > 0 ? base + stride * static_cast<ULONGLONG>(sizl.cy - 1) : base;
    object.lDelta = -static_cast<LONG>(stride);
  }
  // HBITMAP and HSURF share one id space, so the result can be cast back for the surface calls.
  return reinterpret_cast<HBITMAP>(Insert(std::move(surface)));
}

LUMO_API BOOL WINAPI EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  Surface* surface = Find(hsurf);
  // One bit outside HOOK_FLAGS refuses the whole call and leaves the earlier association as it
  // was.
  if (surface == nullptr || hdev == nullptr || (flHooks & ~static_cast<FLONG>(HOOK_FLAGS)) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  surface->object.hdev = hdev;
  surface->hooks = flHooks;
  return TRUE;
}

LUMO_API BOOL WINAPI EngDeleteSurface(HSURF hsurf) {
  SurfaceTable& table = Table();
  std::lock_guard lock(table.mutex);
  if (table.surfaces.erase(reinterpret_cast<ULONG_PTR>(hsurf)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

LUMO_API SURFOBJ* WINAPI EngLockSurface(HSURF hsurf) {
  SURFOBJ* object = FindSurface(hsurf);
  if (object == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// Surfaces live until EngDeleteSurface; a lock only hands out the object.
LUMO_API void WINAPI EngUnlockSurface(SURFOBJ*) {}

LUMO_API BOOL WINAPI EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  if (pso == nullptr || prcl == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A device surface has no bits of ours: its driver draws it.
  if (pso->iType != STYPE_BITMAP || pso->pvScan0 == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const ULONG bpp = BitsPerPixel(pso->iBitmapFormat);
  // Clipping to the bitmap keeps the writes inside its rows; a rectangle that ends up empty paints
  // nothing and still succeeds.
  const LONG left = std::max<LONG>(prcl->left, 0), top = std::max<LONG>(prcl->top, 0);
  const LONG right = std::min<LONG>(prcl->right, pso->sizlBitmap.cx);
  const LONG bottom = std::min<LONG>(prcl->bottom, pso->sizlBitmap.cy);
  for (LONG y = top; y < bottom; ++y) {
    // Row 0 is the top of the picture in both orientations, since lDelta carries the sign. The
    // offset is widened first so that large bitmaps do not overflow a LONG.
    BYTE* row = static_cast<BYTE*>(pso->pvScan0) + static_cast<std::ptrdiff_t>(y) * pso->lDelta;
    for (LONG x = left; x < right; ++x) StorePixel(row, x, bpp, iColor);
  }
  return TRUE;
}
