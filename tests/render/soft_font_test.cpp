// The soft-font registry and downloads written through the writer and read back by the job-stream
// reader: headers and characters, the glyph table of a font that fills up, the removal order,
// and a header that never reached the printer.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "font_file_fixture.h"
#include "fonts/soft_font_download.h"
#include "fonts/soft_font_registry.h"
#include "fonts/truetype_glyphs.h"
#include "sink/output_sink.h"
#include "xl_writer_fixture.h"

namespace lumo::render::testing {
namespace {

using text::FontMode;
using text::RunCharState;

constexpr std::uint8_t kOpBeginFontHeader = 0x4F;
constexpr std::uint8_t kOpReadFontHeader = 0x50;
constexpr std::uint8_t kOpEndFontHeader = 0x51;
constexpr std::uint8_t kOpBeginChar = 0x52;
constexpr std::uint8_t kOpReadChar = 0x53;
constexpr std::uint8_t kOpEndChar = 0x54;
constexpr std::uint8_t kOpRemoveFont = 0x55;
constexpr std::uint16_t kAttrFontName = 0xA8;
constexpr std::uint16_t kAttrCharCode = 0xA2;

// A one-pixel glyph per handle, as GDI's bits would come.
class GlyphBitsPool {
 public:
  GLYPHPOS Glyph(HGLYPH handle, LONG x) {
    // The pool owns the bits and definitions because a GLYPHPOS only points at them. When the
    // outer vectors grow, the inner buffers and the definitions stay where they are, so glyphs
    // handed out earlier remain valid as long as the pool lives.
    auto& block = blocks_.emplace_back(sizeof(GLYPHBITS) + 8, 0);
    auto* bits = reinterpret_cast<GLYPHBITS*>(block.data());
    bits->ptlOrigin = {0, -1};
    bits->sizlBitmap = {1, 1};
    // The highest bit is the leftmost pixel of the row, so this sets the only one.
    bits->aj[0] = 0x80;
    defs_.push_back(std::make_unique<GLYPHDEF>());
    defs_.back()->pgb = bits;
    return GLYPHPOS{handle, defs_.back().get(), {x, 100}};
  }

 private:
  std::vector<std::vector<BYTE>> blocks_;
  std::vector<std::unique_ptr<GLYPHDEF>> defs_;
};

class SoftFontTest : public XlWriterTest {
 protected:
  void TearDown() override {
    // The registry belongs to the device, so it is emptied before the base fixture takes the
    // device down.
    if (pdev != nullptr) SoftFontReset(pdev);
    XlWriterTest::TearDown();
  }

  RunCharState Bitmap(const char* name) {
    RunCharState state{};
    std::snprintf(state.fontName, sizeof state.fontName, "%s", name);
    state.symbolSet = 309;
    state.charSize = 12.0f;
    return state;
  }

  // A bitmap run of the given handles; the codes it leaves.
  std::vector<WORD> BitmapRun(const RunCharState& state, const std::vector<HGLYPH>& handles, int* status) {
    std::vector<GLYPHPOS> glyphs;
    for (std::size_t i = 0; i < handles.size(); ++i) glyphs.push_back(pool.Glyph(handles[i], LONG(i) * 10));
    std::vector<WORD> codes(handles.size(), 0);
    *status = fonts::DownloadFontHeader(pdev, state, text::kBitmapFontMode, ULONG(handles.size()), nullptr);
    // Glyphs follow only when the header call succeeded; after a failure the codes stay 0 and
    // status holds the error.
    if (*status == 0)
      *status = fonts::DownloadGlyphs(pdev, state, text::kBitmapFontMode, ULONG(handles.size()), glyphs.data(),
                                      codes.data(), nullptr, nullptr, 0);
    return codes;
  }

  static std::string NameOf(const xl::Operation& op) {
    const xl::Attribute* name = op.find(kAttrFontName);
    return name != nullptr ? name->value.text() : std::string();
  }

  static std::vector<std::string> Names(const std::vector<xl::Operation>& ops, std::uint8_t tag) {
    std::vector<std::string> names;
    for (const auto& op : ops)
      if (op.tag == tag) names.push_back(NameOf(op));
    return names;
  }

  GlyphBitsPool pool;
};

// The handles are consecutive, so first 5000 and count 30 give 5000 to 5029. Tests pick ranges
// that do not overlap when they need glyphs the font has not seen.
std::vector<HGLYPH> Handles(HGLYPH first, std::size_t count) {
  std::vector<HGLYPH> handles(count);
  for (std::size_t i = 0; i < count; ++i) handles[i] = first + HGLYPH(i);
  return handles;
}

TEST_F(SoftFontTest, SecondRunSendsOnlyItsNewGlyphs) {
  OpenFrame();
  const RunCharState state = Bitmap("Face:BM");
  int status = -1;
  EXPECT_EQ(BitmapRun(state, {10, 11, 12}, &status), (std::vector<WORD>{0, 1, 2}));
  ASSERT_EQ(status, 0);
  // Handles 12 and 10 keep the codes 2 and 0 from the first run, and 13 takes the next free one,
  // 3.
  EXPECT_EQ(BitmapRun(state, {12, 13, 10}, &status), (std::vector<WORD>{2, 3, 0}));
  ASSERT_EQ(status, 0);
  // Both handles are known by now, so this run should add no characters to the job.
  EXPECT_EQ(BitmapRun(state, {11, 13}, &status), (std::vector<WORD>{1, 3}));
  ASSERT_EQ(status, 0);
  const auto ops = CloseFrameAndRead();
  EXPECT_EQ(CountOps(ops, kOpBeginFontHeader), 1) << Dump(ops);
  // One block for each of the two runs that brought new glyphs; together they hold 3 + 1 = 4
  // characters.
  EXPECT_EQ(CountOps(ops, kOpBeginChar), 2) << Dump(ops);
  EXPECT_EQ(CountOps(ops, kOpReadChar), 4) << Dump(ops);
}

TEST_F(SoftFontTest, InlineFontNearlyFullIsRemovedAndCreatedAgain) {
  OpenFrame();
  const RunCharState state = Bitmap("Face:BM");
  int status = -1;
  BitmapRun(state, Handles(1, 1000), &status);
  ASSERT_EQ(status, 0);
  const std::vector<WORD> codes = BitmapRun(state, Handles(5000, 30), &status);
  ASSERT_EQ(status, 0);
  // Numbering from 0 again shows that the font was made anew; in the old one these glyphs would
  // have continued at 1000.
  EXPECT_EQ(codes.front(), 0);
  EXPECT_EQ(codes.back(), 29);
  const auto ops = CloseFrameAndRead();
  EXPECT_EQ(CountOps(ops, kOpRemoveFont), 1);
  EXPECT_EQ(CountOps(ops, kOpBeginFontHeader), 2);
}

// An allocated table is sized for the run that made it; a later run with more new glyphs than
// it has slots left makes a new font instead of writing past the table.
TEST_F(SoftFontTest, AllocatedTableThatWouldOverflowIsRemovedAndCreatedAgain) {
  OpenFrame();
  const RunCharState state = Bitmap("Big:BM");
  int status = -1;
  BitmapRun(state, Handles(1, 1100), &status);
  ASSERT_EQ(status, 0);
  // The entry is inspected before the next run, which removes this font and with it what the
  // pointer refers to.
  const SoftFontEntry* entry = SoftFontLookup(pdev, state.fontName);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->allocated, 1u);
  // The first run used every slot, so even five new glyphs cannot fit.
  EXPECT_EQ(entry->capacity, 1100);
  const std::vector<WORD> codes = BitmapRun(state, Handles(9000, 5), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(codes, (std::vector<WORD>{0, 1, 2, 3, 4}));
  const auto ops = CloseFrameAndRead();
  EXPECT_EQ(CountOps(ops, kOpRemoveFont), 1) << Dump(ops);
  EXPECT_EQ(CountOps(ops, kOpBeginFontHeader), 2);
}

TEST_F(SoftFontTest, GlyphCodeNeverGoesPastTheTable) {
  bool existed = true;
  // This test drives the registry directly, with a table of two slots and no frame. The flag
  // starts as true so that the false expected below must come from the call.
  ASSERT_EQ(SoftFontFind(pdev, text::kBitmapFontMode, true, 2, "Two", &existed), 0);
  EXPECT_FALSE(existed);
  WORD code = 0;
  bool present = true;
  EXPECT_EQ(SoftFontCharCode(pdev, 7, &code, "Two", &present), 0);
  EXPECT_EQ(SoftFontCharCode(pdev, 8, &code, "Two", &present), 0);
  EXPECT_EQ(code, 1);
  // Handles 7 and 8 took codes 0 and 1, so a third handle is refused.
  EXPECT_EQ(SoftFontCharCode(pdev, 9, &code, "Two", &present), -1);
  // A full table still answers for a glyph it already holds.
  EXPECT_EQ(SoftFontCharCode(pdev, 7, &code, "Two", &present), 0);
  EXPECT_TRUE(present);
  // Asks whether one more glyph would be too many, which is the case with both slots taken.
  EXPECT_TRUE(SoftFontTableFull(pdev, "Two", 1));
  SoftFontReset(pdev);
}

// A header that did not reach the printer leaves no font behind: the next run sends it again.
TEST_F(SoftFontTest, FailedHeaderLeavesTheFontUnregistered) {
  OpenFrame();
  const RunCharState state = Bitmap("Lost:BM");
  MarkPdevWriteFailed(pdev);
  // With the write failure marked, the header call has to report the error and also take back its
  // registration, which the next two checks look at from both sides: by name and by count.
  EXPECT_EQ(fonts::DownloadFontHeader(pdev, state, text::kBitmapFontMode, 3, nullptr), -1);
  EXPECT_EQ(SoftFontLookup(pdev, state.fontName), nullptr);
  EXPECT_EQ(pdev->softFonts.count, 0u);
  pdev->flags &= ~kWriteFailed;  // the output recovers, as on a new job of the same device
  int status = -1;
  BitmapRun(state, {1, 2, 3}, &status);
  ASSERT_EQ(status, 0);
  const auto ops = CloseFrameAndRead();
  // A single name in the list means that the failed attempt left no header operator in the job.
  EXPECT_EQ(Names(ops, kOpBeginFontHeader), (std::vector<std::string>{"Lost:BM"})) << Dump(ops);
}

TEST_F(SoftFontTest, RemoveAllRemovesTheLeastRecentlyUsedFirst) {
  OpenFrame();
  int status = -1;
  BitmapRun(Bitmap("One"), {1}, &status);
  BitmapRun(Bitmap("Two"), {1}, &status);
  BitmapRun(Bitmap("Three"), {1}, &status);
  // Using "One" again makes it the most recent, so the removal order becomes Two, Three, One
  // instead of the order of creation.
  BitmapRun(Bitmap("One"), {2}, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(SoftFontRemoveAll(pdev), 0);
  EXPECT_EQ(pdev->softFonts.count, 0u);
  const auto ops = CloseFrameAndRead();
  EXPECT_EQ(Names(ops, kOpRemoveFont), (std::vector<std::string>{"Two", "Three", "One"}));
}

TEST_F(SoftFontTest, OutlineCompositeSendsItsComponentsWithCodeFFFF) {
  const FontFile sans = ReadFontFile(kLiberationSans);
  const ReadDirectory read = ReadFontDirectory(sans, u"Liberation Sans");
  ASSERT_EQ(read.status, 0);
  const std::uint16_t composite = FirstCompositeGlyph(sans);
  fonts::FontBytes outline;
  ASSERT_TRUE(fonts::FindGlyphOutline(read.directory, composite, &outline));
  std::vector<WORD> components;
  // The expected number of components comes from the source outline itself, so the test does not
  // depend on which composite glyph the font offers first.
  ASSERT_TRUE(fonts::ListGlyphComponents(outline, &components));

  OpenFrame();
  RunCharState state{};
  std::snprintf(state.fontName, sizeof state.fontName, "Liberation Sans:OL");
  state.symbolSet = 590;
  // The array goes in holding glyph ids and comes back holding character codes, which is why its
  // only entry is 0 after the download.
  std::vector<WORD> codes = {composite};
  GLYPHPOS glyph{composite, nullptr, {0, 0}};
  ASSERT_EQ(fonts::DownloadFontHeader(pdev, state, text::kOutlineFontMode, 1, &read.directory), 0);
  ASSERT_EQ(fonts::DownloadGlyphs(pdev, state, text::kOutlineFontMode, 1, &glyph, codes.data(), &read.directory,
                                  nullptr, 0),
            0);
  EXPECT_EQ(codes[0], 0);
  const auto ops = CloseFrameAndRead();
  std::vector<double> charCodes;
  for (const auto& op : ops)
    if (op.tag == kOpReadChar) charCodes.push_back(AttrValue(op, kAttrCharCode).at(0));
  // The composite itself comes first and its components after it, so a glyph of two parts gives
  // three characters.
  ASSERT_EQ(charCodes.size(), 1 + components.size()) << Dump(ops);
  EXPECT_EQ(charCodes[0], 0);
  // Only the composite gets a code of its own from the table; the components share this one value.
  for (std::size_t i = 1; i < charCodes.size(); ++i) EXPECT_EQ(charCodes[i], 0xFFFF);
  EXPECT_EQ(CountOps(ops, kOpReadFontHeader), 1);
  EXPECT_EQ(CountOps(ops, kOpEndFontHeader), 1);
  // The composite and its components travel in one character block, so it is closed only once.
  EXPECT_EQ(CountOps(ops, kOpEndChar), 1);
}

}  // namespace
}  // namespace lumo::render::testing
