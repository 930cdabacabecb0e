// DEVMODE conversion between public-part versions and driver-part sizes.
#include "devmode_convert.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "lumo/core/devmode.h"
#include "platform_fixture.h"
#include "win32/kernel.h"

namespace lumo::ui {
namespace {

constexpr DriverVersionRecord kDriver{0x1102, 1820};

// A DEVMODE of the given sizes whose every byte after the header fields is a pattern, so that a
// copy can be told from untouched bytes.
std::vector<BYTE> MakeDevmode(WORD publicSize, WORD extra, WORD specVersion, BYTE fill) {
  std::vector<BYTE> bytes(static_cast<std::size_t>(publicSize) + extra, fill);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmSize = publicSize;
  dm->dmDriverExtra = extra;
  dm->dmSpecVersion = specVersion;
  dm->dmDriverVersion = static_cast<WORD>(0x1000 + fill);
  return bytes;
}

class DevmodeConvert : public lumo::testing::PlatformTest {};

struct ConvertCase {
  WORD sourcePublic, sourceExtra, targetPublic, targetExtra;
  WORD expectedVersion;
  LONG expectedCopied;
};

class DevmodeConvertSizes : public DevmodeConvert, public ::testing::WithParamInterface<ConvertCase> {};

TEST_P(DevmodeConvertSizes, CopiesUpToTheSmallerPartsAndKeepsTheTargetsSizes) {
  const ConvertCase& c = GetParam();
  std::vector<BYTE> source = MakeDevmode(c.sourcePublic, c.sourceExtra, 0x320, 0x5A);
  std::vector<BYTE> target = MakeDevmode(c.targetPublic, c.targetExtra, 0, 0x00);
  auto* dmTarget = reinterpret_cast<DEVMODEW*>(target.data());
  dmTarget->dmSpecVersion = 0x401;
  LONG size = static_cast<LONG>(target.size());
  ASSERT_EQ(ConvertDevmodeVersion(u"P", reinterpret_cast<DEVMODEW*>(source.data()), dmTarget, &size,
                                  kConvertDevmode, kDriver),
            1);
  EXPECT_EQ(size, static_cast<LONG>(target.size()));
  EXPECT_EQ(dmTarget->dmSize, c.targetPublic);
  EXPECT_EQ(dmTarget->dmDriverExtra, c.targetExtra);
  EXPECT_EQ(dmTarget->dmDriverVersion, 0x1000);  // the target's own
  EXPECT_EQ(dmTarget->dmSpecVersion, c.expectedVersion);
  const std::size_t publicCopied = std::min(c.sourcePublic, c.targetPublic);
  const std::size_t privateCopied = std::min(c.sourceExtra, c.targetExtra);
  // The public part past the header fields, the private part from its start.
  for (std::size_t i = offsetof(DEVMODEW, dmFields); i < c.targetPublic; ++i) {
    ASSERT_EQ(target[i], i < publicCopied ? 0x5A : 0x00) << "public byte " << i;
  }
  for (std::size_t i = 0; i < c.targetExtra; ++i) {
    ASSERT_EQ(target[c.targetPublic + i], i < privateCopied ? 0x5A : 0x00) << "private byte " << i;
  }
  std::vector<BYTE> again = MakeDevmode(c.targetPublic, c.targetExtra, 0x401, 0);
  EXPECT_EQ(CopyDevmodeParts(reinterpret_cast<DEVMODEW*>(source.data()), reinterpret_cast<DEVMODEW*>(again.data())),
            c.expectedCopied);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DevmodeConvertSizes,
    ::testing::Values(ConvertCase{188, 0, 220, 1820, 0x401, 188}, ConvertCase{220, 1820, 188, 0, 0x320, 188},
                      ConvertCase{212, 100, 220, 1820, 0x401, 312}, ConvertCase{220, 1820, 220, 1820, 0x401, 2040},
                      ConvertCase{220, 2000, 220, 1820, 0x401, 2040}, ConvertCase{220, 16, 212, 1820, 0x400, 228}));

TEST_F(DevmodeConvert, SpecVersionFollowsTheKnownSizesOnly) {
  DEVMODEW dm{};
  dm.dmSpecVersion = 0x123;
  for (auto [size, version] : {std::pair<WORD, WORD>{188, 0x320}, {212, 0x400}, {220, 0x401}, {200, 0x123}}) {
    dm.dmSize = size;
    EXPECT_EQ(SpecVersionFromSize(&dm), version) << size;
  }
}

TEST_F(DevmodeConvert, ATargetLargerThanTheGivenSizeIsRefused) {
  std::vector<BYTE> source = MakeDevmode(220, 1820, 0x401, 1);
  std::vector<BYTE> target = MakeDevmode(220, 1820, 0x401, 0);
  const std::vector<BYTE> before = target;
  LONG size = 2039;
  SetLastError(0);
  EXPECT_EQ(ConvertDevmodeVersion(u"P", reinterpret_cast<DEVMODEW*>(source.data()),
                                  reinterpret_cast<DEVMODEW*>(target.data()), &size, kConvertDevmode, kDriver),
            0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(target, before);
}

TEST_F(DevmodeConvert, DriverDefaultAsksForTheWholeSize) {
  std::vector<BYTE> target(2040);
  LONG size = 2039;
  SetLastError(0);
  EXPECT_EQ(ConvertDevmodeVersion(u"P", nullptr, reinterpret_cast<DEVMODEW*>(target.data()), &size,
                                  kConvertDriverDefault, kDriver),
            0);
  EXPECT_EQ(size, 2040);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  size = 2040;
  EXPECT_EQ(ConvertDevmodeVersion(u"P", nullptr, reinterpret_cast<DEVMODEW*>(target.data()), &size,
                                  kConvertDriverDefault, kDriver),
            2);
  EXPECT_EQ(size, 2040);
  size = 5000;
  EXPECT_EQ(ConvertDevmodeVersion(u"P", nullptr, nullptr, &size, kConvertDriverDefault, kDriver), 0);
  EXPECT_EQ(size, 2040);
  EXPECT_EQ(ConvertDevmodeVersion(u"P", nullptr, nullptr, &size, 7, kDriver), 2);
}

}  // namespace
}  // namespace lumo::ui
