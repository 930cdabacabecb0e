// Bitmaps carried inside records, copied out as one aligned packed DIB (header, colour table,
// bits) that the bitmap and brush calls take.
#pragma once

#include <vector>

#include "emf/emf_records.h"

namespace lumo::platform::emf {

class PackedBitmap {
 public:
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(words_.data()); }
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(words_.data()); }
  const void* Bits() const { return reinterpret_cast<const BYTE*>(words_.data()) + headerBytes_; }
  // Sets a colour-table entry (a COLORREF) where the table has it.
  void SetColour(std::size_t entry, COLORREF colour);

 private:
  friend bool PackDib(const Record&, std::size_t, UINT, PackedBitmap*);
  std::vector<DWORD> words_;
  std::size_t headerBytes_ = 0;
  std::size_t colours_ = 0;
};

// The bitmap whose offBmi, cbBmi, offBits and cbBits fields start at `at` (checked by the
// reader); a table of palette indexes (DIB_PAL_COLORS) becomes RGB entries of the default
// palette's first colours. False when the record carries no bitmap.
bool PackDib(const Record& record, std::size_t at, UINT usage, PackedBitmap* out);

}  // namespace lumo::platform::emf
