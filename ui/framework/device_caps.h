// Answers to the spooler's device capability queries, worked from the model database.
#pragma once

#include "lumo/core/model_db.h"
#include "win32/base.h"

namespace lumo::ui {

inline constexpr std::size_t kPaperNameChars = 64;
inline constexpr std::size_t kBinNameChars = 24;

struct PaperCapsEntry {
  WORD paperNumber;  // 1-based index of the spooler form of that name, 0 for none
  WCHAR name[kPaperNameChars];
  LONG width;   // 0.1 mm
  LONG length;  // 0.1 mm
};

struct BinCapsEntry {
  WORD bin;
  WCHAR name[kBinNameChars];
};

// Without entries: the number of entries the caller must provide. With them (capacity
// entries, zero-filled): 1 filled, 0 failed; never more than capacity entries are written.
int QueryPapers(HANDLE printer, core::ModelDatabase* database, PaperCapsEntry* entries, int capacity);
int QueryBins(core::ModelDatabase* database, BinCapsEntry* entries, int capacity);
// Pairs of x and y resolution.
int QueryResolutions(core::ModelDatabase* database, LONG* pairs, int capacity);

// The answer of DrvDeviceCapabilities.
DWORD DeviceCapabilities(HANDLE printer, WORD capability, void* output);

}  // namespace lumo::ui
