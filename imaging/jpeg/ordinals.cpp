// The export behind ordinal 1, for callers that import it by number.
#include "win32/base.h"

namespace {

struct OrdinalExport {
  WORD ordinal;
  const char* name;
};

constexpr OrdinalExport kOrdinals[] = {
    {1, "TKJPGC"},
};

}  // namespace

LUMO_API const char* lumo_ordinal_name(WORD ordinal);
LUMO_API const char* lumo_ordinal_name(WORD ordinal) {
  for (const OrdinalExport& entry : kOrdinals) {
    if (entry.ordinal == ordinal) return entry.name;
  }
  return nullptr;
}
