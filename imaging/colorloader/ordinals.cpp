// The loader's exports by ordinal; the renderer imports 1 and 3-7 by number.
#include "win32/base.h"

namespace {

// Translates an export ordinal into its name by scanning a fixed table, and returns null for a
// number not listed, such as 8.
struct OrdinalExport {
  WORD ordinal;
  const char* name;
};

// Keep ordinals unique, since the first match wins. Names are string literals, so callers must not
// free them.
constexpr OrdinalExport kOrdinals[] = {
    {1, "QCE_LoadQCE32"},
    {2, "QCE_FreeQCE32"},
    {3, "QCE_CreateParam_Begin32"},
    {4, "QCE_CreateParam32"},
    {5, "QCE_CreateParam_End32"},
    {6, "QCE_DeleteParam32"},
    {7, "QCE_ColorConvert32"},
    {10, "QCE_LoadQCE32A"},
    {20, "QCE_CreateImgBlock32"},
    {21, "QCE_GetHeadImgBlock32"},
    {22, "QCE_GetNextImgBlock32"},
    {23, "QCE_StoreData32"},
    {24, "QCE_GetStoredData32"},
    {25, "QCE_ClearStoredData32"},
};

}  // namespace

LUMO_API const char* lumo_ordinal_name(WORD ordinal);
LUMO_API const char* lumo_ordinal_name(WORD ordinal) {
  for (const OrdinalExport& entry : kOrdinals) {
    if (entry.ordinal == ordinal) return entry.name;
  }
  return nullptr;
}
