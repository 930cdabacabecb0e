/*
 * Puts each library under its Windows name with Install, loads it with LoadLibraryW and looks up
 * exports with GetProcAddress. One suite checks a load and unload with a single known export, the
 * other compares lookup by number with lookup by name. Both take their libraries from parameter
 * tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "qce_engine_fixture.h"
#include "win32/kernel.h"

namespace {

// exportName must be one the library really has; it also serves as the test name.
struct Library {
  const char* hostFile;
  const char* dllName;
  const char* exportName;
};

class DllEntry : public lumo::imaging::testing::QceEngineTest, public ::testing::WithParamInterface<Library> {};

// The loader calls the entry point on load and unload; a FALSE would refuse the load.
TEST_P(DllEntry, LoadsAndUnloadsThroughTheLoader) {
  const Library& lib = GetParam();
  const std::u16string path = Install(lib.hostFile, lib.dllName);
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr) << "error " << GetLastError();
  // A successful load alone doesn't prove that the exports can be found, so one is looked up.
  EXPECT_NE(GetProcAddress(module, lib.exportName), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
}

INSTANTIATE_TEST_SUITE_P(Libraries, DllEntry,
                         ::testing::Values(Library{LUMO_JPEG_LIBRARY, "LUMOJPEG.DLL", "TKJPGC"},
                                           Library{LUMO_LUT_LIBRARY, "LUMOLUT.DLL", "DLUTFuncMMX"}),
                         [](const auto& info) { return std::string(info.param.exportName); });

// The expected numbering of one library. The unused list has the first number past the last export
// and, for LUMOCOLOR.DLL, some of the gaps as well.
struct OrdinalTable {
  const char* hostFile;
  const char* dllName;
  std::vector<std::pair<WORD, const char*>> exports;
  std::vector<WORD> unused;  // ordinals that name nothing
};

class Ordinals : public lumo::imaging::testing::QceEngineTest, public ::testing::WithParamInterface<OrdinalTable> {};

// Callers that import by number reach the same function as by name.
TEST_P(Ordinals, EachOrdinalReachesItsExport) {
  const OrdinalTable& table = GetParam();
  const std::u16string path = Install(table.hostFile, table.dllName);
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr) << "error " << GetLastError();
  for (const auto& [ordinal, name] : table.exports) {
    FARPROC byName = GetProcAddress(module, name);
    // Without this check two failed lookups would compare equal as null.
    ASSERT_NE(byName, nullptr) << name;
    // MAKEINTRESOURCEA carries the number in the low word of the name pointer, which is how
    // GetProcAddress tells an ordinal from a string.
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)), byName) << table.dllName << " ordinal " << ordinal;
  }
  for (WORD ordinal : table.unused) {
    // Clears the thread's error code so that the one read below comes from this lookup.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)), nullptr) << ordinal;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  }
  EXPECT_TRUE(FreeLibrary(module));
}

// An importer by number holds only the number, so moving an export to another ordinal would
// silently bind it to a different function.
INSTANTIATE_TEST_SUITE_P(
    Libraries, Ordinals,
    ::testing::Values(
        OrdinalTable{LUMO_JPEG_LIBRARY, "LUMOJPEG.DLL", {{1, "TKJPGC"}}, {2}},
        OrdinalTable{LUMO_CIL_ENGINE,
                     "LUMOCIL.DLL",
                     {{1, "cil_Create_Handle"},
                      {2, "cil_Delete_Handle"},
                      {3, "cil_Create_QCE_YC_Param_Init"},
                      {4, "cil_Create_QCE_YC_Param"},
                      {5, "cil_Create_QCE_YC_Param_Finish"},
                      {6, "cil_QCE_YC_Correct"},
                      {7, "cil_SetQCEMode"}},
                     {8}},
        OrdinalTable{LUMO_COLOR_LIBRARY,
                     "LUMOCOLOR.DLL",
                     {{1, "QCE_LoadQCE32"},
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
                      {25, "QCE_ClearStoredData32"}},
                     {8, 9, 11, 26}},
        OrdinalTable{LUMO_LUT_LIBRARY,
                     "LUMOLUT.DLL",
                     {{1, "DLUTFunc"}, {2, "DLUTFuncMMX"}, {3, "IsSupportCPUID"}, {4, "IsSupportMMX"}},
                     {5}}),
    [](const auto& info) {
      // A dot isn't allowed in a googletest parameter name, so LUMOJPEG.DLL becomes LUMOJPEG.
      std::string name = info.param.dllName;
      return name.substr(0, name.find('.'));
    });

}  // namespace
