/*
 * Loads an engine library from the test's own machine root, by wide or ANSI path, and checks what
 * each step of the parameter cycle returns. One context passes through load, Begin, Create, End,
 * convert, delete and free, in that order. A load that cannot work must give a null context. The
 * last test also runs its image through the engine's own cil_ functions and compares the bytes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "cil_images.h"
#include "lumocil.h"
#include "lumocolor.h"
#include "qce_engine_fixture.h"

namespace {

using lumo::imaging::testing::BgrImage;
using lumo::imaging::testing::FullRangePhoto;

using EngineLoader = lumo::imaging::testing::QceEngineTest;

TEST_F(EngineLoader, MissingEngineGivesNoContext) {
  EXPECT_EQ(QCE_LoadQCE32(u"C:\\WINDOWS\\system32\\NOSUCH.DLL"), nullptr);
  EXPECT_EQ(QCE_LoadQCE32A("C:\\WINDOWS\\system32\\NOSUCH.DLL"), nullptr);
  EXPECT_EQ(QCE_LoadQCE32(nullptr), nullptr);
}

TEST_F(EngineLoader, FileThatIsNoLibraryGivesNoContext) {
  const auto dir = root() / "drive_c" / "WINDOWS" / "system32";
  std::filesystem::create_directories(dir);
  // The stream is a temporary, so the file is written and closed before the loader looks at it.
  std::ofstream(dir / "BROKEN.DLL") << "MZ not a library";
  EXPECT_EQ(QCE_LoadQCE32(u"C:\\WINDOWS\\system32\\BROKEN.DLL"), nullptr);
}

TEST_F(EngineLoader, AnsiPathLoadsToo) {
  Install(LUMO_CIL_ENGINE, "LUMOCIL.DLL");
  // The path is in lower case but the installed file is LUMOCIL.DLL, so the lookup has to ignore
  // case.
  QceContext* context = QCE_LoadQCE32A("C:\\WINDOWS\\system32\\lumocil.dll");
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(QCE_CreateParam_Begin32(context, 1), 0);
  EXPECT_EQ(QCE_FreeQCE32(context), 0);
}

TEST_F(EngineLoader, Mode2FailsWithThisSystemsEngine) {
  const std::u16string path = Install(LUMO_CIL_ENGINE, "LUMOCIL.DLL");
  QceContext* context = QCE_LoadQCE32(path.c_str());
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(QCE_CreateParam_Begin32(context, 2), -1);
  // Delete and free must still return 0 after the failed Begin.
  EXPECT_EQ(QCE_DeleteParam32(context), 0);
  EXPECT_EQ(QCE_FreeQCE32(context), 0);
}

TEST_F(EngineLoader, CycleThroughTheEngineMatchesDirectCalls) {
  const std::u16string path = Install(LUMO_CIL_ENGINE, "LUMOCIL.DLL");
  QceContext* context = QCE_LoadQCE32(path.c_str());
  ASSERT_NE(context, nullptr);
  BgrImage img = FullRangePhoto(160, 120, 12);
  const DWORD w = static_cast<DWORD>(img.width), h = static_cast<DWORD>(img.height);

  std::vector<BYTE> viaLoader(img.pixels.size());
  ASSERT_EQ(QCE_CreateParam_Begin32(context, 4), 0);  // engine mode 1
  ASSERT_EQ(QCE_CreateParam32(context, img.pixels.data(), w, h), 0);
  ASSERT_EQ(QCE_CreateParam_End32(context), 0);
  ASSERT_EQ(QCE_ColorConvert32(context, img.pixels.data(), viaLoader.data(), w, h), 0);
  ASSERT_EQ(QCE_DeleteParam32(context), 0);
  EXPECT_EQ(QCE_ColorConvert32(context, img.pixels.data(), viaLoader.data(), w, h), -1);  // no block any more
  EXPECT_EQ(QCE_FreeQCE32(context), 0);

  std::vector<BYTE> direct(img.pixels.size());
  CilParamBlock* block = cil_Create_Handle();
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(cil_Create_QCE_YC_Param_Init(block), 0);
  ASSERT_EQ(cil_Create_QCE_YC_Param(block, img.pixels.data(), w, h), 0);
  ASSERT_EQ(cil_SetQCEMode(block, 1), 0);
  ASSERT_EQ(cil_Create_QCE_YC_Param_Finish(block), 0);
  ASSERT_EQ(cil_QCE_YC_Correct(block, img.pixels.data(), direct.data(), w, h), 0);
  ASSERT_EQ(cil_Delete_Handle(block), 0);

  // The refused conversion above was given the same output buffer, so equality also shows that it
  // left the result alone.
  EXPECT_EQ(viaLoader, direct);
  // Without this, two runs that merely copied the input would pass.
  EXPECT_NE(direct, img.pixels);
}

}  // namespace
