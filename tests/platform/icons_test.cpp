// Icons, cursors and bitmaps from the test resource module, from files and from the system,
// drawn with DrawIconEx into a memory device context and checked pixel by pixel; damaged
// icon files refused.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/testing.h"
#include "win32/user.h"

namespace {

namespace fs = std::filesystem;

// The canvas fill. Where a test finds it after drawing, the icon left that pixel alone.
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Reads the raw bytes of a test image. A file that cannot be opened gives an empty vector, not an
// error.
std::vector<BYTE> ReadImage(const char* name) {
  std::ifstream in(fs::path(LUMO_TEST_IMAGES_DIR) / name, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class IconsTest : public lumo::testing::PlatformTest {
 protected:
  // Builds on the base fixture's root, so the base SetUp has to run first. The resource library is
  // copied into the machine's C: drive under a DLL name so that LoadLibraryW can find it by a
  // Windows path.
  void SetUp() override {
    PlatformTest::SetUp();
    const fs::path dir = root() / "drive_c" / "drivers";
    fs::create_directories(dir);
    fs::copy_file(fs::path(LUMO_MODTEST_DIR) / "libmodtest_res.so", dir / "modres.dll");
    module_ = LoadLibraryW(u"C:\\drivers\\modres.dll");
    ASSERT_NE(module_, nullptr);
    // A 64 x 64 canvas of grey.
    BITMAPINFO bmi{};
    // The negative height makes the bitmap top-down, with row 0 first in memory; each pixel takes
    // 32 bits.
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 64, -64, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    canvas_ = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    // The bitmap that was selected before is kept, because the DC must get it back before the
    // canvas can be deleted.
    old_ = SelectObject(dc_, canvas_);
    HBRUSH grey = CreateSolidBrush(kGrey);
    // FillRect leaves out the right and bottom edges, so 64 covers pixels 0 to 63.
    const RECT all{0, 0, 64, 64};
    FillRect(dc_, &all, grey);
    DeleteObject(grey);
  }
  // Undoes SetUp in reverse: the canvas leaves the DC before either is deleted, and the base
  // fixture is torn down last.
  void TearDown() override {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(canvas_);
    FreeLibrary(module_);
    PlatformTest::TearDown();
  }
  // Writes bytes as a file in the machine root; answers its Windows path.
  std::u16string File(const std::string& name, const std::vector<BYTE>& bytes) {
    const fs::path dir = root() / "drive_c" / "img";
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. Opening it also truncates, so a test can reuse one name for
    // many contents.
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
    // Widens the name char by char, which is right for ASCII names only.
    return u"C:\\img\\" + std::u16string(name.begin(), name.end());
  }

  HMODULE module_ = nullptr;
  HBITMAP canvas_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

TEST_F(IconsTest, LoadIconPicksTheSystemSizeAndDrawsMaskThenImage) {
  // The 32 x 32 image of icon 1 is red for x below 16 and blue from 16 on, with a transparent 8 x
  // 8 corner at the top left. The pixels checked sit on both sides of these edges.
  HICON icon = LoadIconW(module_, MAKEINTRESOURCEW(1));
  ASSERT_NE(icon, nullptr);
  // Zero width and height without DI_DEFAULTSIZE mean the icon's own size, here 32 x 32.
  ASSERT_TRUE(DrawIconEx(dc_, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(dc_, 3, 3), kGrey);     // transparent corner
  EXPECT_EQ(GetPixel(dc_, 8, 3), kRed);
  EXPECT_EQ(GetPixel(dc_, 3, 8), kRed);
  EXPECT_EQ(GetPixel(dc_, 15, 31), kRed);
  EXPECT_EQ(GetPixel(dc_, 16, 0), kBlue);
  EXPECT_EQ(GetPixel(dc_, 31, 31), kBlue);
  EXPECT_EQ(GetPixel(dc_, 32, 32), kGrey);   // nothing beyond 32 x 32
  // Shared: the same handle again, and destroying it leaves it usable.
  EXPECT_EQ(LoadIconW(module_, MAKEINTRESOURCEW(1)), icon);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_TRUE(DrawIconEx(dc_, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
}

// One set of drawing flags and the colours expected in the transparent corner, the red half and
// the blue half.
struct FlagCase {
  UINT flags;
  COLORREF corner, left, right;
};

class IconFlagsTest : public IconsTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(IconFlagsTest, MaskAndImageAlone) {
  // Loaded without LR_SHARED, so this handle belongs to the test, which has to destroy it.
  HICON icon = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(DrawIconEx(dc_, 0, 0, icon, 0, 0, 0, nullptr, GetParam().flags));
  EXPECT_EQ(GetPixel(dc_, 2, 2), GetParam().corner);
  EXPECT_EQ(GetPixel(dc_, 10, 20), GetParam().left);
  EXPECT_EQ(GetPixel(dc_, 20, 20), GetParam().right);
  DestroyIcon(icon);
}

// The mask is ANDed with the canvas: its ones keep the corner grey and its zeros turn the rest
// black. The image alone replaces the canvas, so the corner shows the image's own black. Together,
// the mask first clears the opaque part to black and the image then fills it, while the corner
// stays grey.
INSTANTIATE_TEST_SUITE_P(Flags, IconFlagsTest,
                         ::testing::Values(FlagCase{DI_MASK, kGrey, kBlack, kBlack},
                                           FlagCase{DI_IMAGE, kBlack, kRed, kBlue},
                                           FlagCase{DI_NORMAL, kGrey, kRed, kBlue}));

TEST_F(IconsTest, AskedSizesChooseTheClosestImageAndStretch) {
  // The 16 x 16 image is plain green, unlike the red and blue 32 x 32 one, so the colour drawn
  // tells which image was chosen.
  HICON small = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, 0));
  ASSERT_NE(small, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(small, &info));
  BITMAP bm{};
  GetObjectW(info.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 16);
  EXPECT_TRUE(info.fIcon);
  // GetIconInfo hands out new bitmaps that the caller must delete; the icon does not depend on
  // them and is still drawn below.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  ASSERT_TRUE(DrawIconEx(dc_, 0, 0, small, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(dc_, 0, 0), kGreen);
  EXPECT_EQ(GetPixel(dc_, 15, 15), kGreen);
  EXPECT_EQ(GetPixel(dc_, 16, 16), kGrey);
  DestroyIcon(small);

  HBRUSH grey = CreateSolidBrush(kGrey);
  const RECT all{0, 0, 64, 64};
  // Paints over the green square. Otherwise the transparent corner of the next icon would show
  // green where the test expects grey.
  FillRect(dc_, &all, grey);
  DeleteObject(grey);
  HICON big = LoadIconW(module_, MAKEINTRESOURCEW(1));
  // The explicit 64 x 64 doubles the 32 x 32 image: the corner's edge moves from 8 to 16 and the
  // border between red and blue from 16 to 32.
  ASSERT_TRUE(DrawIconEx(dc_, 0, 0, big, 64, 64, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(dc_, 15, 15), kGrey);  // the 8 x 8 corner doubled
  EXPECT_EQ(GetPixel(dc_, 16, 15), kRed);
  EXPECT_EQ(GetPixel(dc_, 31, 40), kRed);
  EXPECT_EQ(GetPixel(dc_, 32, 40), kBlue);
  EXPECT_EQ(GetPixel(dc_, 63, 63), kBlue);
}

TEST_F(IconsTest, AlphaImagesBlendAndMonochromeImagesUseTheirTwoColours) {
  HICON alpha = LoadIconW(module_, MAKEINTRESOURCEW(2));
  ASSERT_NE(alpha, nullptr);
  ASSERT_TRUE(DrawIconEx(dc_, 0, 0, alpha, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(dc_, 5, 4), kGrey);                  // alpha 0
  // Green 255 at alpha 128 gives 128, and the grey adds 128 * 127 / 255 = 63.75. That makes 191.75
  // for green and 63.75 for red and blue, rounded to 192 and 64; cutting off the fraction would
  // give 191 and 63.
  EXPECT_EQ(GetPixel(dc_, 5, 12), RGB(64, 192, 64));      // alpha 128 over grey, rounded
  EXPECT_EQ(GetPixel(dc_, 5, 20), kGreen);                // alpha 255

  HICON mono = LoadIconW(module_, MAKEINTRESOURCEW(3));
  ASSERT_NE(mono, nullptr);
  // Drawn at 32, 32, clear of the first icon, so the canvas below is still grey for the masked
  // part.
  ASSERT_TRUE(DrawIconEx(dc_, 32, 32, mono, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(dc_, 32 + 5, 40), kBlack);
  EXPECT_EQ(GetPixel(dc_, 32 + 20, 40), kWhite);
  EXPECT_EQ(GetPixel(dc_, 32 + 28, 40), kGrey);
}

TEST_F(IconsTest, CursorsKeepTheirHotspot) {
  HCURSOR cursor = LoadCursorW(module_, MAKEINTRESOURCEW(1));
  ASSERT_NE(cursor, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  // False marks a cursor; only then do the hotspot fields carry the cursor's own point.
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 5u);
  EXPECT_EQ(info.yHotspot, 7u);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
}

TEST_F(IconsTest, SystemIconsAndCursorsAreSharedAndOthersAreMissing) {
  HICON app = LoadIconW(nullptr, IDI_APPLICATION);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(LoadIconW(nullptr, IDI_APPLICATION), app);
  EXPECT_NE(LoadIconW(nullptr, IDI_WARNING), nullptr);
  EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), nullptr);
  EXPECT_NE(LoadCursorW(nullptr, IDC_IBEAM), nullptr);
  // System icons are shared: destroying one reports success but leaves the handle fit for drawing,
  // as the next call shows.
  EXPECT_TRUE(DestroyIcon(app));
  EXPECT_TRUE(DrawIcon(dc_, 0, 0, app));
  SetLastError(0);
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(5)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(LoadIconW(module_, MAKEINTRESOURCEW(99)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(IconsTest, ADestroyedHandleIsStaleEverywhere) {
  // Size 0 without LR_DEFAULTSIZE takes the size stored in the resource. The handle is not shared,
  // so here DestroyIcon really ends it, unlike a handle from LoadIconW.
  HICON icon = static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  ASSERT_NE(icon, nullptr);
  // The copy is an icon of its own, with its own handle and lifetime, and has to be destroyed
  // separately.
  HICON copy = CopyIcon(icon);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, icon);
  EXPECT_TRUE(DestroyIcon(icon));
  // Cleared so that the code checked next can only come from the second DestroyIcon.
  SetLastError(0);
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
  EXPECT_FALSE(DrawIconEx(dc_, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  ICONINFO info{};
  EXPECT_FALSE(GetIconInfo(icon, &info));
  EXPECT_FALSE(DestroyCursor(reinterpret_cast<HCURSOR>(0x1234)));
  // The copy lives on.
  EXPECT_TRUE(DrawIconEx(dc_, 0, 0, copy, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(dc_, 20, 20), kBlue);
  EXPECT_TRUE(DestroyIcon(copy));
}

TEST_F(IconsTest, CreateIconIndirectRebuildsWhatGetIconInfoGives) {
  HICON icon = LoadIconW(module_, MAKEINTRESOURCEW(1));
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  HICON rebuilt = CreateIconIndirect(&info);
  // CreateIconIndirect copies the bitmaps, so they can go before the new icon is first drawn.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  ASSERT_NE(rebuilt, nullptr);
  ASSERT_TRUE(DrawIconEx(dc_, 0, 0, rebuilt, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(dc_, 3, 3), kGrey);
  EXPECT_EQ(GetPixel(dc_, 10, 10), kRed);
  EXPECT_EQ(GetPixel(dc_, 20, 10), kBlue);
  EXPECT_TRUE(DestroyIcon(rebuilt));
  ICONINFO empty{};
  // An icon needs at least a mask bitmap, and this structure has none.
  EXPECT_EQ(CreateIconIndirect(&empty), nullptr);
}

TEST_F(IconsTest, FlickerFreeBrushComposesOverTheBrush) {
  HICON icon = LoadIconW(module_, MAKEINTRESOURCEW(1));
  HBRUSH white = CreateSolidBrush(kWhite);
  // With a brush, the icon is composed over the brush's colour and the result is copied to the
  // canvas. The transparent corner therefore turns white and no longer shows the grey beneath.
  ASSERT_TRUE(DrawIconEx(dc_, 0, 0, icon, 0, 0, 0, white, DI_NORMAL));
  DeleteObject(white);
  EXPECT_EQ(GetPixel(dc_, 3, 3), kWhite);
  EXPECT_EQ(GetPixel(dc_, 10, 10), kRed);
}

TEST_F(IconsTest, BitmapsFromResourceAndFile) {
  // Indexed by row and then column, top row first: expected[2][0], magenta, is the pixel at x 0, y
  // 2.
  const COLORREF expected[3][4] = {{kBlack, kRed, kGreen, kBlue},
                                   {kWhite, kGrey, RGB(255, 255, 0), RGB(0, 255, 255)},
                                   {RGB(255, 0, 255), RGB(128, 0, 0), RGB(0, 128, 0), RGB(0, 0, 128)}};
  // A failed ASSERT leaves only this lambda, and the test goes on with the next bitmap; the text
  // names the way of loading that failed.
  const auto check = [&](HBITMAP bitmap, const char* what) {
    ASSERT_NE(bitmap, nullptr) << what;
    BITMAP bm{};
    ASSERT_TRUE(GetObjectW(bitmap, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 4) << what;
    EXPECT_EQ(bm.bmHeight, 3) << what;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dc, x, y), expected[y][x]) << what << " at " << x << "," << y;
    }
    // The bitmap is taken out of the DC again because the caller deletes it afterwards, which
    // fails while it is selected.
    SelectObject(dc, old);
    DeleteDC(dc);
  };
  HBITMAP ddb = LoadBitmapW(module_, MAKEINTRESOURCEW(1));
  check(ddb, "LoadBitmapW");
  BITMAP bm{};
  GetObjectW(ddb, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);  // the display's format
  DeleteObject(ddb);

  // Unlike LoadBitmapW, this flag keeps the resource's own 8 bits per pixel and gives direct
  // access to the bits.
  HBITMAP dib = static_cast<HBITMAP>(LoadImageW(module_, MAKEINTRESOURCEW(1), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  check(dib, "LR_CREATEDIBSECTION");
  GetObjectW(dib, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 8);
  EXPECT_NE(bm.bmBits, nullptr);
  DeleteObject(dib);

  // LR_LOADFROMFILE needs a path inside the machine, so the image is first copied there.
  const std::u16string path = File("test_bitmap.bmp", ReadImage("test_bitmap.bmp"));
  HBITMAP fromFile = static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  check(fromFile, "LR_LOADFROMFILE");
  DeleteObject(fromFile);

  EXPECT_EQ(LoadBitmapW(module_, MAKEINTRESOURCEW(2)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(IconsTest, IconAndCursorFilesLoad) {
  const std::u16string ico = File("test_icon.ico", ReadImage("test_icon.ico"));
  // With LR_DEFAULTSIZE the zero sizes stand for the system icon size, so the same 32 x 32 image
  // is expected as from the resource.
  HICON icon = static_cast<HICON>(LoadImageW(nullptr, ico.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(DrawIconEx(dc_, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(dc_, 3, 3), kGrey);
  EXPECT_EQ(GetPixel(dc_, 10, 10), kRed);
  DestroyIcon(icon);
  const std::u16string cur = File("test_cursor.cur", ReadImage("test_cursor.cur"));
  HCURSOR cursor = static_cast<HCURSOR>(LoadImageW(nullptr, cur.c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(cursor, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_EQ(info.xHotspot, 5u);
  EXPECT_EQ(info.yHotspot, 7u);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyCursor(cursor);
  // The File calls above have already created the img directory, so only the file itself is
  // missing.
  EXPECT_EQ(LoadImageW(nullptr, u"C:\\img\\absent.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Damaged files: each refused with ERROR_INVALID_DATA, never read past (the sanitizer watches).
struct Damage {
  const char* what;
  const char* file;
  std::size_t offset;  // where to write `bytes`; SIZE_MAX: cut the file to `cut` bytes
  std::vector<BYTE> bytes;
  // Used only when offset is SIZE_MAX. It comes last with a default so that the overwriting cases
  // can leave it out.
  std::size_t cut = 0;
};

class DamagedIconTest : public IconsTest, public ::testing::WithParamInterface<Damage> {};

// Loads one damaged copy of a good file. Writing 63 at 38 + 8, for example, makes the height odd,
// but an icon's header counts image and mask rows together, so it must be even: 64 for 32 rows. A
// cut at 38 + 40 + 100 keeps the 40-byte header and only 100 bytes of what follows. In
// mono_icon.ico a single entry follows the directory, so its image starts at 6 + 16 = 22.
TEST_P(DamagedIconTest, IsRefusedCleanly) {
  const Damage& d = GetParam();
  std::vector<BYTE> bytes = ReadImage(d.file);
  // A test image that cannot be read stops the case here, before bytes are written into an empty
  // vector.
  ASSERT_FALSE(bytes.empty());
  if (d.offset == SIZE_MAX) {
    bytes.resize(d.cut);
  } else {
    // Overwrites in place without changing the length, so offset plus the number of bytes has to
    // stay within the file.
    std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(d.offset));
  }
  const std::u16string path = File("damaged.ico", bytes);
  SetLastError(0);
  EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr) << d.what;
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << d.what;
}

// test_icon.ico: directory at 0 (6 bytes), entries at 6 and 22 (16 bytes each: size at +8,
// offset at +12), the 32 x 32 image at 38 (header: size 0, width 4, height 8, planes 12,
// bits 14, compression 16, colours used 32).
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedIconTest,
    ::testing::Values(Damage{"short directory", "test_icon.ico", SIZE_MAX, {}, 5},
                      Damage{"entries cut off", "test_icon.ico", SIZE_MAX, {}, 30},
                      Damage{"image cut off", "test_icon.ico", SIZE_MAX, {}, 38 + 40 + 100},
                      Damage{"no entries", "test_icon.ico", 4, {0, 0}},
                      Damage{"a cursor directory", "test_icon.ico", 2, {2, 0}},
                      Damage{"image size beyond the file", "test_icon.ico", 6 + 8, {0xFF, 0xFF, 0, 0}},
                      Damage{"image offset beyond the file", "test_icon.ico", 6 + 12, {0xFF, 0xFF, 0xFF, 0x7F}},
                      Damage{"PNG image", "test_icon.ico", 38, {0x89, 'P', 'N', 'G'}},
                      Damage{"header size beyond the image", "test_icon.ico", 38, {0xFF, 0xFF, 0, 0}},
                      Damage{"zero width", "test_icon.ico", 38 + 4, {0, 0, 0, 0}},
                      Damage{"huge width", "test_icon.ico", 38 + 4, {0, 0x10, 0, 0}},
                      Damage{"odd height", "test_icon.ico", 38 + 8, {63, 0, 0, 0}},
                      Damage{"negative height", "test_icon.ico", 38 + 8, {0xC0, 0xFF, 0xFF, 0xFF}},
                      Damage{"two planes", "test_icon.ico", 38 + 12, {2, 0}},
                      Damage{"16 bits", "test_icon.ico", 38 + 14, {16, 0}},
                      Damage{"compressed", "test_icon.ico", 38 + 16, {1, 0, 0, 0}},
                      Damage{"colour table too long", "mono_icon.ico", 22 + 32, {3, 0, 0, 0}},
                      Damage{"mask cut off", "mono_icon.ico", SIZE_MAX, {}, 300}));

TEST_F(IconsTest, IconGroupsWithDamagedOrMissingImagesAreRefused) {
  const fs::path dir = root() / "drive_c" / "drivers";
  fs::copy_file(fs::path(LUMO_MODTEST_DIR) / "libmodtest_badres.so", dir / "badres.dll");
  HMODULE bad = LoadLibraryW(u"C:\\drivers\\badres.dll");
  ASSERT_NE(bad, nullptr);
  // The group to load and the last error LoadIconW must leave.
  const struct {
    int group;
    DWORD error;
  } cases[] = {{3, ERROR_INVALID_DATA},  // PNG image
               {4, ERROR_INVALID_DATA},  // image sizes beyond its data
               {5, ERROR_RESOURCE_NAME_NOT_FOUND}};
  for (const auto& c : cases) {
    // Groups 3 and 4 expect the same code, so without this reset the second could pass on what the
    // first left behind.
    SetLastError(0);
    EXPECT_EQ(LoadIconW(bad, MAKEINTRESOURCEW(c.group)), nullptr) << c.group;
    EXPECT_EQ(GetLastError(), c.error) << c.group;
    // Asking for 16 x 16 must fail as well, so a different wanted size does not get round the
    // refusal.
    EXPECT_EQ(LoadImageW(bad, MAKEINTRESOURCEW(c.group), IMAGE_ICON, 16, 16, 0), nullptr) << c.group;
  }
  FreeLibrary(bad);
}

TEST_F(IconsTest, EveryCutOfAnIconFileIsRefused) {
  const std::vector<BYTE> whole = ReadImage("mono_icon.ico");
  // Runs from the empty file to one that lacks just its last byte. Only the null result is
  // checked, not the error code, and a failure prints the length of the cut.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    const std::u16string path = File("cut.ico", std::vector<BYTE>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr) << cut;
  }
}

TEST_F(IconsTest, DamagedBitmapFilesAreRefused) {
  const std::vector<BYTE> whole = ReadImage("test_bitmap.bmp");
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    const std::u16string path = File("cut.bmp", std::vector<BYTE>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr) << cut;
  }
  std::vector<BYTE> wide = whole;
  // The 14-byte file header comes first and the width is at offset 4 of the info header, so this
  // is its low byte: 4 becomes 255. At 8 bits a pixel a row is padded to 256 bytes, and three rows
  // would need 768 where the file holds 12.
  wide[14 + 4] = 0xFF;  // width 255 over 3 rows of 4
  const std::u16string path = File("wide.bmp", wide);
  SetLastError(0);
  EXPECT_EQ(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST_F(IconsTest, AStaticKeepsTheIconItIsGiven) {
  HWND dialog = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND picture = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | SS_ICON, 0, 0, 32, 32, dialog, nullptr, nullptr, nullptr);
  ASSERT_NE(picture, nullptr);
  // LoadIconW returns shared icons, so the test does not destroy them.
  HICON first = LoadIconW(module_, MAKEINTRESOURCEW(1));
  HICON second = LoadIconW(module_, MAKEINTRESOURCEW(2));
  // STM_SETICON answers the icon it replaces: none the first time, then the first icon.
  EXPECT_EQ(SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(first), 0), 0);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(second), 0)), first);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(picture, STM_GETICON, 0, 0)), second);
  DestroyWindow(dialog);
}

// A static's icon is drawn on its face: the masked corner shows the face, the rest the image.
TEST_F(IconsTest, AStaticShowsItsIconOnItsFace) {
  HWND picture = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE | SS_ICON, 0, 0, 40, 40, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(picture, nullptr);
  SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(module_, MAKEINTRESOURCEW(1))), 0);
  int width = 0;
  int height = 0;
  // Room for the 40 x 40 window, one DWORD per pixel; the call is given the count of pixels, not
  // of bytes.
  std::vector<DWORD> pixels(40 * 40);
  ASSERT_TRUE(LumoWindowPicture(picture, &width, &height, pixels.data(), static_cast<int>(pixels.size())));
  ASSERT_EQ(width, 40);
  // Rows follow each other from the top: with a width of 40, the pixel at 8, 3 is element 3 * 40 +
  // 8 = 128.
  const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; };
  const DWORD face = GetSysColor(COLOR_BTNFACE);
  // A COLORREF keeps red in its low byte, while the picture's pixels have blue there, so the outer
  // two bytes change places: 0x0000FF becomes 0xFF0000. Green stays in the middle.
  const DWORD face0RGB = (face & 0xFF) << 16 | (face & 0xFF00) | (face >> 16 & 0xFF);
  EXPECT_EQ(at(3, 3), face0RGB);  // transparent corner
  EXPECT_EQ(at(8, 3), 0xFF0000u);
  EXPECT_EQ(at(31, 31), 0x0000FFu);
  EXPECT_EQ(at(35, 35), face0RGB);  // beyond the icon
  DestroyWindow(picture);
}

}  // namespace
