// Colour profiles associated with the test printer and with the display, enumerated on their
// device contexts: none, one, two, the early stop, and associations refused.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_printer_fixture.h"
#include "win32/gdi.h"
#include "win32/icm.h"
#include "win32/kernel.h"
#include "win32/spooler.h"

namespace {

constexpr const char16_t* kPrinter = u"Test Printer";
// Ends in a backslash, so a test gets the expected full path by appending the file name.
constexpr const char16_t* kColor = u"C:\\WINDOWS\\system32\\spool\\drivers\\color\\";

// What the callback was handed, in order. Its address travels as the enumeration's LPARAM, so
// params can be compared with that same address. The default stopAfter is far above the number of
// profiles a test installs, so the walk runs to its end unless a test lowers it.
struct Seen {
  std::vector<std::u16string> paths;
  std::vector<LPARAM> params;
  int stopAfter = 1000;
};

int CALLBACK Collect(LPWSTR path, LPARAM lParam) {
  auto* seen = reinterpret_cast<Seen*>(lParam);
  seen->paths.emplace_back(path);
  seen->params.push_back(lParam);
  // Zero ends the walk and any other value continues it. EnumICMProfilesW passes on the last
  // answer, so a 7 in a test's result comes from here and cannot be confused with a plain TRUE.
  return static_cast<int>(seen->paths.size()) >= seen->stopAfter ? 0 : 7;
}

class IcmProfilesTest : public lumo::testing::TestPrinterTest {
 protected:
  // The content is just the word "profile", so these tests need the file to be present, not to
  // hold valid colour data. Creating a directory that already exists is no error, so a test may
  // install several profiles.
  void Install(const char* name) {
    const auto dir = Host(u"C:\\WINDOWS\\system32\\spool\\drivers\\color");
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name) << "profile";
  }
  HDC PrinterDc() {
    dc_ = CreateDCW(u"WINSPOOL", kPrinter, nullptr, nullptr);
    // EXPECT, not ASSERT: a fatal assertion returns without a value and would not compile in a
    // function that returns a handle.
    EXPECT_NE(dc_, nullptr);
    return dc_;
  }
};

// The answer -1 keeps "no profiles" apart from 0, which means that the callback stopped the walk.
TEST_F(IcmProfilesTest, NoProfileAnswersMinusOneWithoutACall) {
  Seen seen;
  EXPECT_EQ(EnumICMProfilesW(PrinterDc(), Collect, reinterpret_cast<LPARAM>(&seen)), -1);
  EXPECT_TRUE(seen.paths.empty());
}

TEST_F(IcmProfilesTest, ProfilesComeAsFullPathsInAssociationOrderWithTheParameter) {
  Install("laser.icm");
  Install("photo.icm");
  ASSERT_TRUE(AssociateColorProfileWithDeviceW(nullptr, u"photo.icm", kPrinter));
  // Only the file name of the given path counts, and it is matched without regard to case: the
  // installed laser.icm is found. The enumeration later shows the colour directory with the
  // spelling given here, LASER.ICM.
  ASSERT_TRUE(AssociateColorProfileWithDeviceW(nullptr, u"C:\\anywhere\\LASER.ICM", kPrinter));
  ASSERT_TRUE(AssociateColorProfileWithDeviceW(nullptr, u"photo.icm", kPrinter));  // kept once
  Seen seen;
  EXPECT_EQ(EnumICMProfilesW(PrinterDc(), Collect, reinterpret_cast<LPARAM>(&seen)), 7);
  EXPECT_EQ(seen.paths, (std::vector<std::u16string>{std::u16string(kColor) + u"photo.icm",
                                                     std::u16string(kColor) + u"LASER.ICM"}));
  EXPECT_EQ(seen.params, (std::vector<LPARAM>{reinterpret_cast<LPARAM>(&seen), reinterpret_cast<LPARAM>(&seen)}));
  // The association lives where the print system keeps a printer's profiles.
  HANDLE printer = nullptr;
  // OpenPrinterW takes a non-const name, hence the cast.
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, nullptr));
  DWORD type = 0, needed = 0;
  // The value must fit into these 256 bytes, because a short buffer would give an error code in
  // place of ERROR_SUCCESS.
  BYTE data[256] = {};
  EXPECT_EQ(GetPrinterDataExW(printer, u"CopyFiles\\ICM", u"Files", &type, data, sizeof data, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  ClosePrinter(printer);
}

TEST_F(IcmProfilesTest, ACallbackAnsweringZeroStopsTheWalk) {
  Install("a.icm");
  Install("b.icm");
  ASSERT_TRUE(AssociateColorProfileWithDeviceW(nullptr, u"a.icm", kPrinter));
  ASSERT_TRUE(AssociateColorProfileWithDeviceW(nullptr, u"b.icm", kPrinter));
  Seen seen;
  // The first path brings the size to 1, so Collect answers 0 at once; b.icm is not visited and 0
  // becomes the result.
  seen.stopAfter = 1;
  EXPECT_EQ(EnumICMProfilesW(PrinterDc(), Collect, reinterpret_cast<LPARAM>(&seen)), 0);
  EXPECT_EQ(seen.paths, (std::vector<std::u16string>{std::u16string(kColor) + u"a.icm"}));
}

TEST_F(IcmProfilesTest, DisassociatingRemovesOnlyThatProfile) {
  Install("a.icm");
  Install("b.icm");
  ASSERT_TRUE(AssociateColorProfileWithDeviceW(nullptr, u"a.icm", kPrinter));
  ASSERT_TRUE(AssociateColorProfileWithDeviceW(nullptr, u"b.icm", kPrinter));
  // The upper-case name must still match the a.icm that was associated.
  ASSERT_TRUE(DisassociateColorProfileFromDeviceW(nullptr, u"A.ICM", kPrinter));
  Seen seen;
  EnumICMProfilesW(PrinterDc(), Collect, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen.paths, (std::vector<std::u16string>{std::u16string(kColor) + u"b.icm"}));
}

TEST_F(IcmProfilesTest, DisplayProfilesServeMemoryDeviceContexts) {
  Install("screen.icm");
  Install("laser.icm");
  ASSERT_TRUE(AssociateColorProfileWithDeviceW(nullptr, u"screen.icm", u"DISPLAY"));
  // The printer's profile is there as a counter-check: it must not turn up when the display's list
  // is walked.
  ASSERT_TRUE(AssociateColorProfileWithDeviceW(nullptr, u"laser.icm", kPrinter));
  HDC memory = CreateCompatibleDC(nullptr);
  ASSERT_NE(memory, nullptr);
  Seen seen;
  EXPECT_EQ(EnumICMProfilesW(memory, Collect, reinterpret_cast<LPARAM>(&seen)), 7);
  EXPECT_EQ(seen.paths, (std::vector<std::u16string>{std::u16string(kColor) + u"screen.icm"}));
  DeleteDC(memory);
}

// Each refusal has its own error code, different from the one before it, so a code left over from
// the previous call cannot satisfy the next check.
TEST_F(IcmProfilesTest, RefusedAssociationsAndCalls) {
  Install("a.icm");
  SetLastError(0);
  EXPECT_FALSE(AssociateColorProfileWithDeviceW(nullptr, u"missing.icm", kPrinter));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(AssociateColorProfileWithDeviceW(nullptr, u"a.icm", u"No Such Printer"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_FALSE(AssociateColorProfileWithDeviceW(u"\\\\server", u"a.icm", kPrinter));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  Seen seen;
  EXPECT_EQ(EnumICMProfilesW(reinterpret_cast<HDC>(0x1234), Collect, reinterpret_cast<LPARAM>(&seen)), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(EnumICMProfilesW(PrinterDc(), nullptr, 0), -1);
  EXPECT_TRUE(seen.paths.empty());
}

TEST_F(IcmProfilesTest, ColorDirectoryReportsTheRoomNeeded) {
  // The size is in bytes: 4 bytes are the two WCHARs of the small buffer.
  DWORD size = 4;
  WCHAR small[2];
  EXPECT_FALSE(GetColorDirectoryW(nullptr, small, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  const std::u16string expected = u"C:\\WINDOWS\\system32\\spool\\drivers\\color";
  // The failed call writes back the bytes needed, terminator included: 39 characters and the null
  // make 40 WCHARs, or 80 bytes. Halving that gives the element count of the second buffer.
  EXPECT_EQ(size, (expected.size() + 1) * 2);
  std::vector<WCHAR> buffer(size / 2);
  EXPECT_TRUE(GetColorDirectoryW(nullptr, buffer.data(), &size));
  EXPECT_EQ(std::u16string(buffer.data()), expected);
}

}  // namespace
