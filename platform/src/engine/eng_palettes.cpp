// Engine palettes: indexed tables of colours or the description of a direct-colour layout.
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "internal/reset.h"
#include "win32/ddi.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// Stores palettes in one table under a mutex and hands out numeric ids cast to HPALETTE, so a
// handle is looked up and not dereferenced. Creation validates and fills the palette before taking
// the lock, and deletion erases the entry, which frees it.
struct Palette {
  ULONG mode = 0;
  std::vector<ULONG> colors;
  FLONG masks[3] = {};
};

struct PaletteTable {
  std::mutex mutex;
  std::map<ULONG_PTR, std::unique_ptr<Palette>> palettes;
  ULONG_PTR next = 0x7000;
};

PaletteTable& Table() {
  static PaletteTable table;
  return table;
}

void ResetPalettes() {
  std::lock_guard lock(Table().mutex);
  // The id counter is left running, so a handle from before the clear does not match a palette
  // made after it.
  Table().palettes.clear();
}
const ResetRegistrar kReset(ResetPalettes);

}  // namespace
}  // namespace lumo::platform::detail

using lumo::platform::detail::Palette;

LUMO_API HPALETTE WINAPI EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed,
                                          FLONG flGreen, FLONG flBlue) {
  auto palette = std::make_unique<Palette>();
  palette->mode = iMode;
  switch (iMode) {
    case PAL_INDEXED:
      if (cColors > 0x10000 || (cColors > 0 && pulColors == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      // With cColors 0 a null pulColors is accepted and the table is empty.
      palette->colors.assign(pulColors, pulColors + cColors);
      break;
    case PAL_BITFIELDS:
      palette->masks[0] = flRed;
      palette->masks[1] = flGreen;
      palette->masks[2] = flBlue;
      break;
    case PAL_RGB:
    case PAL_BGR:
    case PAL_CMYK:
      // The mode alone describes these layouts; colours and masks passed with them are ignored.
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  auto& table = lumo::platform::detail::Table();
  std::lock_guard lock(table.mutex);
  const ULONG_PTR id = table.next;
  // Ids run 0x7000, 0x7004, 0x7008 and are not reused after a deletion.
  table.next += 4;
  table.palettes.emplace(id, std::move(palette));
  return reinterpret_cast<HPALETTE>(id);
}

LUMO_API BOOL WINAPI EngDeletePalette(HPALETTE hpal) {
  auto& table = lumo::platform::detail::Table();
  std::lock_guard lock(table.mutex);
  if (table.palettes.erase(reinterpret_cast<ULONG_PTR>(hpal)) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
