// Glyph sets of a double-byte code page: codes above 255 are lead and trail bytes, lone lead
// bytes stand for nothing, and the handles are 16-bit.
#include <map>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/ddi.h"
#include "win32/kernel.h"

namespace {

using GlyphSetTest = lumo::testing::PlatformTest;

std::map<WCHAR, HGLYPH> Handles(const FD_GLYPHSET* set) {
  std::map<WCHAR, HGLYPH> handles;
  for (ULONG r = 0; r < set->cRuns; ++r) {
    const WCRUN& run = set->awcrun[r];
    for (USHORT g = 0; g < run.cGlyphs; ++g) handles[static_cast<WCHAR>(run.wcLow + g)] = run.phg[g];
  }
  return handles;
}

TEST_F(GlyphSetTest, ShiftJisCodesAreLeadAndTrailBytes) {
  FD_GLYPHSET* set = EngComputeGlyphSet(932, 0, 0x10000);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->flAccel, static_cast<FLONG>(GS_16BIT_HANDLES));
  const std::map<WCHAR, HGLYPH> handles = Handles(set);
  EXPECT_EQ(handles.size(), set->cGlyphsSupported);
  EXPECT_EQ(handles.at(u'A'), 0x41u);
  EXPECT_EQ(handles.at(u'\uFF71'), 0xB1u);    // half-width katakana a: one byte
  EXPECT_EQ(handles.at(u'\u3042'), 0x82A0u);  // hiragana a
  EXPECT_EQ(handles.at(u'\u65E5'), 0x93FAu);  // the kanji for sun
  EXPECT_EQ(handles.at(u'\u3000'), 0x8140u);  // the ideographic space
  // JIS X 0208 has about 7,000 characters; the single bytes add 190 more.
  EXPECT_GT(set->cGlyphsSupported, 7000u);
  for (const auto& [unicode, handle] : handles) {
    ASSERT_FALSE(handle >= 0x81 && handle <= 0x9F) << "lead byte 0x" << std::hex << handle << " alone";
  }
  EngFreeMem(set);
}

TEST_F(GlyphSetTest, RangesBeyondTheCodePageFail) {
  EXPECT_EQ(EngComputeGlyphSet(1252, 0, 257), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(EngComputeGlyphSet(932, 0xFFFF, 2), nullptr);
  EXPECT_EQ(EngComputeGlyphSet(932, -1, 10), nullptr);
  FD_GLYPHSET* set = EngComputeGlyphSet(932, 0x82A0, 1);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->cGlyphsSupported, 1u);
  EXPECT_EQ(set->awcrun[0].wcLow, u'\u3042');
  EngFreeMem(set);
}

}  // namespace
