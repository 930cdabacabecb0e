#include <gtest/gtest.h>

#include <string>

#include "qce_engine_fixture.h"
#include "win32/kernel.h"

namespace {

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
  EXPECT_NE(GetProcAddress(module, lib.exportName), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
}

INSTANTIATE_TEST_SUITE_P(Libraries, DllEntry,
                         ::testing::Values(Library{LUMO_JPEG_LIBRARY, "LUMOJPEG.DLL", "TKJPGC"},
                                           Library{LUMO_LUT_LIBRARY, "LUMOLUT.DLL", "DLUTFuncMMX"}),
                         [](const auto& info) { return std::string(info.param.exportName); });

}  // namespace
