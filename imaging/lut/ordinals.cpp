// The conversions and processor tests by ordinal, for callers that import them by number.
#include "win32/base.h"

namespace {

struct OrdinalExport {
  WORD ordinal;
  const char* name;
};

constexpr OrdinalExport kOrdinals[] = {
    {1, "DLUTFunc"},
    {2, "DLUTFuncMMX"},
    {3, "IsSupportCPUID"},
    {4, "IsSupportMMX"},
};

}  // namespace

LUMO_API const char* lumo_ordinal_name(WORD ordinal);
LUMO_API const char* lumo_ordinal_name(WORD ordinal) {
  for (const OrdinalExport& entry : kOrdinals) {
    if (entry.ordinal == ordinal) return entry.name;
  }
  return nullptr;
}
