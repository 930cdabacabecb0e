// Mapping modes, LPtoDP and DPtoLP, and the saved states of a device context.
#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/gdi.h"
#include "win32/kernel.h"

namespace {

class GdiMappingTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    dc_ = CreateCompatibleDC(nullptr);  // 96 dpi
    ASSERT_NE(dc_, nullptr);
  }
  void TearDown() override {
    DeleteDC(dc_);
    PlatformTest::TearDown();
  }
  HDC dc_ = nullptr;
};

struct MappingCase {
  const char* name;
  int mode;
  SIZE windowExt, viewportExt;  // set when the mode takes extents
  POINT windowOrg, viewportOrg;
  POINT logical, device;
};

// Device values worked by hand at 96 dpi: (logical - window origin) x viewport / window extent
// + viewport origin, rounded half away from zero.
const MappingCase kMappingCases[] = {
    {"text", MM_TEXT, {}, {}, {0, 0}, {0, 0}, {17, -3}, {17, -3}},
    {"text with origins", MM_TEXT, {}, {}, {10, 20}, {100, 200}, {15, 25}, {105, 205}},
    // 254 units per inch, y up: 1000 x 96 / 254 = 377.95
    {"lometric", MM_LOMETRIC, {}, {}, {0, 0}, {0, 0}, {1000, 1000}, {378, -378}},
    // 2540 per inch: 127 x 96 / 2540 = 4.8
    {"himetric", MM_HIMETRIC, {}, {}, {0, 0}, {0, 0}, {127, -127}, {5, 5}},
    {"loenglish", MM_LOENGLISH, {}, {}, {0, 0}, {0, 0}, {100, 50}, {96, -48}},
    // 1000 per inch: 5 x 96 / 1000 = 0.48
    {"hienglish", MM_HIENGLISH, {}, {}, {0, 0}, {0, 0}, {5, 6}, {0, -1}},
    // 1440 per inch: 15 x 96 / 1440 = 1, and the halfway case 7.5 x ... : 105 x 96 / 1440 = 7
    {"twips", MM_TWIPS, {}, {}, {0, 0}, {0, 0}, {15, 105}, {1, -7}},
    {"anisotropic", MM_ANISOTROPIC, {100, 200}, {300, -100}, {0, 0}, {0, 0}, {10, 10}, {30, -5}},
    // 1 x 3 / 2 = 1.5 rounds away from zero to 2; -1 x 3 / 2 = -1.5 to -2
    {"anisotropic halves", MM_ANISOTROPIC, {2, 2}, {3, 3}, {0, 0}, {0, 0}, {1, -1}, {2, -2}},
    {"anisotropic origins", MM_ANISOTROPIC, {10, 10}, {20, 20}, {5, 5}, {50, 60}, {15, 0}, {70, 50}},
    // Isotropic: the window 100 x 100 on a 400 x 200 viewport keeps the smaller scale, 2.
    {"isotropic", MM_ISOTROPIC, {100, 100}, {400, 200}, {0, 0}, {0, 0}, {10, 10}, {20, 20}},
};

class MappingTable : public GdiMappingTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(MappingTable, LogicalToDeviceAndBack) {
  const MappingCase& c = GetParam();
  ASSERT_NE(SetMapMode(dc_, c.mode), 0);
  if (c.windowExt.cx != 0) {
    ASSERT_TRUE(SetWindowExtEx(dc_, c.windowExt.cx, c.windowExt.cy, nullptr));
    ASSERT_TRUE(SetViewportExtEx(dc_, c.viewportExt.cx, c.viewportExt.cy, nullptr));
  }
  SetWindowOrgEx(dc_, c.windowOrg.x, c.windowOrg.y, nullptr);
  SetViewportOrgEx(dc_, c.viewportOrg.x, c.viewportOrg.y, nullptr);
  POINT point = c.logical;
  ASSERT_TRUE(LPtoDP(dc_, &point, 1));
  EXPECT_EQ(point.x, c.device.x);
  EXPECT_EQ(point.y, c.device.y);
  // Back again: exact wherever a device pixel is no larger than a logical unit.
  POINT back = c.device;
  ASSERT_TRUE(DPtoLP(dc_, &back, 1));
  POINT again = back;
  ASSERT_TRUE(LPtoDP(dc_, &again, 1));
  EXPECT_EQ(again.x, c.device.x);
  EXPECT_EQ(again.y, c.device.y);
}

INSTANTIATE_TEST_SUITE_P(Modes, MappingTable, ::testing::ValuesIn(kMappingCases),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (ch == ' ') ch = '_';
                           }
                           return name;
                         });

TEST_F(GdiMappingTest, ExtentsChangeOnlyInTheScalableModes) {
  SIZE before{};
  ASSERT_TRUE(SetWindowExtEx(dc_, 50, 50, &before));  // MM_TEXT: accepted, ignored
  EXPECT_EQ(before.cx, 1);
  SIZE now{};
  GetWindowExtEx(dc_, &now);
  EXPECT_EQ(now.cx, 1);
  SetMapMode(dc_, MM_ANISOTROPIC);
  EXPECT_FALSE(SetWindowExtEx(dc_, 0, 10, nullptr));  // a zero extent would divide by zero
  EXPECT_TRUE(SetWindowExtEx(dc_, 7, 9, nullptr));
  GetWindowExtEx(dc_, &now);
  EXPECT_EQ(now.cx, 7);
  EXPECT_EQ(now.cy, 9);
}

TEST_F(GdiMappingTest, IsotropicShrinksTheLargerScale) {
  SetMapMode(dc_, MM_ISOTROPIC);
  SetWindowExtEx(dc_, 1000, 1000, nullptr);
  SetViewportExtEx(dc_, 300, -600, nullptr);
  SIZE viewport{};
  GetViewportExtEx(dc_, &viewport);
  EXPECT_EQ(viewport.cx, 300);
  EXPECT_EQ(viewport.cy, -300);  // the sign stays: y still grows upwards
}

TEST_F(GdiMappingTest, HugeCoordinatesDoNotOverflow) {
  SetMapMode(dc_, MM_ANISOTROPIC);
  SetWindowExtEx(dc_, 1, 1, nullptr);
  SetViewportExtEx(dc_, 0x7FFFFFFF, 0x7FFFFFFF, nullptr);
  POINT point{0x7FFFFFFF, -0x7FFFFFFF};
  ASSERT_TRUE(LPtoDP(dc_, &point, 1));
  EXPECT_EQ(point.x, 0x7FFFFFFF);  // held at the largest coordinate
  EXPECT_EQ(point.y, -0x7FFFFFFF - 1);
}

TEST_F(GdiMappingTest, SaveAndRestoreBringBackEveryAttribute) {
  SetMapMode(dc_, MM_LOMETRIC);
  SetROP2(dc_, R2_XORPEN);
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, RGB(1, 2, 3));
  MoveToEx(dc_, 5, 6, nullptr);
  ASSERT_EQ(SaveDC(dc_), 1);
  SetMapMode(dc_, MM_TEXT);
  SetROP2(dc_, R2_NOT);
  SetBkMode(dc_, OPAQUE);
  SetTextColor(dc_, RGB(9, 9, 9));
  MoveToEx(dc_, 50, 60, nullptr);
  ASSERT_EQ(SaveDC(dc_), 2);
  SetROP2(dc_, R2_WHITE);

  ASSERT_TRUE(RestoreDC(dc_, 1));  // back past both saves
  EXPECT_EQ(GetMapMode(dc_), MM_LOMETRIC);
  EXPECT_EQ(GetROP2(dc_), R2_XORPEN);
  EXPECT_EQ(GetBkMode(dc_), TRANSPARENT);
  EXPECT_EQ(GetTextColor(dc_), RGB(1, 2, 3));
  POINT current{};
  MoveToEx(dc_, 0, 0, &current);
  EXPECT_EQ(current.x, 5);
  EXPECT_EQ(current.y, 6);
  // Both levels are gone.
  EXPECT_FALSE(RestoreDC(dc_, -1));
  EXPECT_FALSE(RestoreDC(dc_, 1));
}

TEST_F(GdiMappingTest, RestoreLevelsAreChecked) {
  EXPECT_FALSE(RestoreDC(dc_, 0));
  EXPECT_FALSE(RestoreDC(dc_, -1));
  ASSERT_EQ(SaveDC(dc_), 1);
  SetROP2(dc_, R2_NOT);
  ASSERT_EQ(SaveDC(dc_), 2);
  EXPECT_FALSE(RestoreDC(dc_, 3));
  EXPECT_FALSE(RestoreDC(dc_, -3));
  ASSERT_TRUE(RestoreDC(dc_, -1));
  EXPECT_EQ(GetROP2(dc_), R2_NOT);
  ASSERT_TRUE(RestoreDC(dc_, -1));
  EXPECT_EQ(GetROP2(dc_), R2_COPYPEN);
}

TEST_F(GdiMappingTest, ClipIsSavedWithTheState) {
  HBITMAP bitmap = CreateBitmap(100, 100, 1, 32, nullptr);
  SelectObject(dc_, bitmap);
  RECT box{};
  EXPECT_EQ(GetClipBox(dc_, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 100);
  SaveDC(dc_);
  EXPECT_EQ(IntersectClipRect(dc_, 10, 10, 30, 40), SIMPLEREGION);
  GetClipBox(dc_, &box);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.bottom, 40);
  RestoreDC(dc_, -1);
  GetClipBox(dc_, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.bottom, 100);
}

TEST_F(GdiMappingTest, MemoryDeviceContextAnswersForItsDevice) {
  EXPECT_EQ(GetDeviceCaps(dc_, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(GetDeviceCaps(dc_, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc_, BITSPIXEL), 32);
  HDC derived = CreateCompatibleDC(dc_);
  EXPECT_EQ(GetDeviceCaps(derived, HORZRES), GetDeviceCaps(dc_, HORZRES));
  EXPECT_EQ(GetObjectType(derived), static_cast<DWORD>(OBJ_MEMDC));
  // A fresh memory device context draws on a 1 x 1 monochrome bitmap.
  BITMAP bitmap{};
  ASSERT_TRUE(GetObjectW(GetCurrentObject(derived, OBJ_BITMAP), sizeof bitmap, &bitmap));
  EXPECT_EQ(bitmap.bmWidth, 1);
  EXPECT_EQ(bitmap.bmBitsPixel, 1);
  HBITMAP compatible = CreateCompatibleBitmap(derived, 4, 4);
  ASSERT_TRUE(GetObjectW(compatible, sizeof bitmap, &bitmap));
  EXPECT_EQ(bitmap.bmBitsPixel, 1);
  DeleteObject(compatible);
  DeleteDC(derived);
}

}  // namespace
