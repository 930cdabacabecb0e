// The engine's exports by ordinal, for callers that import them by number.
#include "win32/base.h"

namespace {

struct OrdinalExport {
  WORD ordinal;
  const char* name;
};

constexpr OrdinalExport kOrdinals[] = {
    {1, "cil_Create_Handle"},
    {2, "cil_Delete_Handle"},
    {3, "cil_Create_QCE_YC_Param_Init"},
    {4, "cil_Create_QCE_YC_Param"},
    {5, "cil_Create_QCE_YC_Param_Finish"},
    {6, "cil_QCE_YC_Correct"},
    {7, "cil_SetQCEMode"},
};

}  // namespace

LUMO_API const char* lumo_ordinal_name(WORD ordinal);
LUMO_API const char* lumo_ordinal_name(WORD ordinal) {
  for (const OrdinalExport& entry : kOrdinals) {
    if (entry.ordinal == ordinal) return entry.name;
  }
  return nullptr;
}
