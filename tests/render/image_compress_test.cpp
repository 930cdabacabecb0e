// Image output on an enabled device: the compress mode of every block by its rules, blocks
// decoded by the job-stream reader and compared exactly, JPEG blocks decoded by libjpeg against
// the source, gray and palette images, and the resolution reduction.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>
#include <span>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "blit_fixture.h"
#include "jpeg_check.h"

namespace lumo::render::testing {
namespace {

using xl::Op;

class ImageCompressTest : public BlitTest {
 protected:
  // One image of `width` x `height` from `color` copied 1:1 onto the page with the settings.
  std::vector<xl::Operation> Print(LONG width, LONG height, const std::function<DWORD(LONG, LONG)>& color,
                                   std::vector<std::pair<WORD, DWORD>> settings) {
    OpenPage(Plain(std::move(settings)));
    source_ = std::make_unique<SourceBitmap>(width, height, BMF_24BPP);
    source_->Fill24(color);
    EXPECT_TRUE(Copy(source_->get(), nullptr, RECTL{0, 0, width, height}));
    return PageOps();
  }

  std::unique_ptr<SourceBitmap> source_;
};


struct JpegRuleCase {
  const char* name;
  LONG width;
  LONG height;
  DWORD quality;
  bool jpeg;
};

TEST_F(ImageCompressTest, JpegOnlyForLargeEnoughWideEnoughImages) {
  const std::vector<JpegRuleCase> cases = {
      {"100 x 10 is 3,000 bytes: not above the floor", 100, 10, 3, false},
      {"101 x 10", 101, 10, 3, true},
      {"7 pixels wide", 7, 600, 3, false},
      {"8 pixels wide", 8, 600, 3, true},
      {"JPEG off", 101, 10, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ops = Print(c.width, c.height, Photo, {{544, c.quality}});
    const auto images = ImagesOf(ops);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].Modes().front() == xl::kCompressJpeg, c.jpeg) << Dump(ops);
  }
}

// Rows of eight bytes: four pairs pack into exactly eight bytes, a tie that goes raw.
TEST_F(ImageCompressTest, PackBitsOnlyWhenSmallerThanRaw) {
  struct TieCase {
    const char* name;
    std::vector<std::uint8_t> row;
    int mode;
  };
  for (const TieCase& c : {TieCase{"tie", {0xAA, 0xAA, 0x55, 0x55, 0xF0, 0xF0, 0x0F, 0x0F}, xl::kCompressNone},
                           TieCase{"smaller", {0xAA, 0xAA, 0xAA, 0xAA, 0xF0, 0xF0, 0x0F, 0x0F}, xl::kCompressRle},
                           TieCase{"no runs", {1, 2, 3, 4, 5, 6, 7, 8}, xl::kCompressNone}}) {
    SCOPED_TRACE(c.name);
    OpenPage(Plain());
    SourceBitmap source(64, 3, BMF_1BPP);
    for (LONG y = 0; y < 3; ++y) std::memcpy(source.Row(y), c.row.data(), 8);
    auto table = Table({0x000000, 0xFFFFFF});
    ASSERT_TRUE(Copy(source.get(), table.get(), RECTL{0, 0, 64, 3}));
    const auto ops = PageOps();
    const auto images = ImagesOf(ops);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].Modes(), std::vector<int>{c.mode});
    std::vector<std::uint8_t> expected;
    for (int y = 0; y < 3; ++y) expected.insert(expected.end(), c.row.begin(), c.row.end());
    EXPECT_EQ(DecodedRows(images[0]), expected);
  }
}

TEST_F(ImageCompressTest, PackBitsBlocksDecodeToTheSourceExactly) {
  // 333 pixels: rows of 999 bytes padded to 1,000; 400 rows make blocks of 350 and 50 rows.
  const auto ops = Print(333, 400, [](LONG x, LONG y) { return (x / 16 + y / 8) % 3 == 0 ? 0xFFFFFFu : Photo(x, y); },
                         {{460, 1}});
  const auto images = ImagesOf(ops);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].blocks.size(), 2u);
  for (int mode : images[0].Modes()) EXPECT_EQ(mode, xl::kCompressRle);
  EXPECT_EQ(DecodedRows(images[0]), RedFirst(*source_, 0, 0, 333, 400));
}

// A row of 90,000 bytes that does not pack: its PackBits length passes 65,535, and the block
// must go raw rather than as a PackBits block of a wrapped length.
TEST_F(ImageCompressTest, AWideRowThatDoesNotPackGoesRaw) {
  const auto noise = [](LONG x, LONG y) { return static_cast<DWORD>((x * 2654435761u + y * 40503u) >> 7) & 0xFFFFFF; };
  const auto ops = Print(30000, 2, noise, {{460, 1}});
  const auto images = ImagesOf(ops);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].Modes(), std::vector<int>{xl::kCompressNone});
  EXPECT_EQ(DecodedRows(images[0]), RedFirst(*source_, 0, 0, 30000, 2));
}

TEST_F(ImageCompressTest, PlanarYccOnlyWhenItsSettingSelectsIt) {
  const auto blocks = [](LONG x, LONG y) { return ((x / 8 + y / 8) % 2) != 0 ? 0xFF0000u : 0xFFFFFFu; };
  {
    const auto ops = Print(40, 16, blocks, {{460, 1}, {461, 0}});
    EXPECT_EQ(ImagesOf(ops)[0].Modes(), std::vector<int>{xl::kCompressRle}) << "the default job is plain PCL XL";
  }
  const auto ops = Print(40, 16, blocks, {{460, 1}, {461, 1}});
  const auto images = ImagesOf(ops);
  ASSERT_EQ(images.size(), 1u);
  ASSERT_EQ(images[0].Modes(), std::vector<int>{xl::kCompressPlanarYcc});
  const std::vector<std::uint8_t> planes = DecodedRows(images[0]);
  ASSERT_EQ(planes.size(), 40u * 16u * 3u);
  // White is Y 255, Cb 128, Cr 128; red is Y 76, Cb 88, Cr 252 (by hand, see the codec test).
  for (LONG y = 0; y < 16; ++y) {
    const std::uint8_t* row = planes.data() + static_cast<std::size_t>(y) * 120;
    for (LONG x = 0; x < 40; ++x) {
      const bool red = ((x / 8 + y / 8) % 2) != 0;
      EXPECT_EQ(row[x], red ? 76 : 255) << x << "," << y;
      EXPECT_EQ(row[40 + x], red ? 88 : 128) << x << "," << y;
      EXPECT_EQ(row[80 + x], red ? 252 : 128) << x << "," << y;
    }
  }
  // And the reader turns the planes back into nearly the source's colours.
  std::uint8_t rgb[3 * 40];
  xl::PlanarYccToRgb(std::span(planes).subspan(0, 120), 40, rgb);
  EXPECT_NEAR(rgb[3 * 8], 255, 8);
  EXPECT_NEAR(rgb[3 * 8 + 1], 0, 8);
  EXPECT_NEAR(rgb[3 * 8 + 2], 0, 8);
}

// xldump reads the printer's planar blocks, and says where one does not decode.
TEST_F(ImageCompressTest, XldumpDecodesPlanarBlocks) {
  const auto blocks = [](LONG x, LONG y) { return ((x / 8 + y / 8) % 2) != 0 ? 0x00FF00u : 0xFFFFFFu; };
  const auto ops = Print(40, 16, blocks, {{460, 1}, {461, 1}});
  std::vector<std::uint8_t> job = lumo::testing::ReadRootFile(kRenderTestPort);
  const auto images = ImagesOf(ops);
  ASSERT_EQ(images.size(), 1u);
  const xl::Operation& read = *images[0].blocks.front();
  const auto dump = [&](const std::vector<std::uint8_t>& bytes, std::string* output) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("lumo-planar-" + std::to_string(::getpid()) + ".pxl");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const std::string command = std::string("'") + LUMO_XLDUMP + "' '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) *output += buffer;
    const int status = pipe != nullptr ? ::pclose(pipe) : -1;
    std::filesystem::remove(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string text;
  EXPECT_EQ(dump(job, &text), 0) << text;
  EXPECT_NE(text.find("CompressMode=99"), std::string::npos) << text;
  // The block's first PackBits code made a no-op: its rows come up short.
  const std::size_t data = read.offset + 1 + (job[read.offset + 1] == 0xFA ? 5 : 2);
  job[data] = 0x80;
  text.clear();
  EXPECT_EQ(dump(job, &text), 1) << text;
  EXPECT_NE(text.find("planar YCbCr data"), std::string::npos) << text;
}

TEST_F(ImageCompressTest, JpegBlocksDecodeCloseToTheSource) {
  const auto ops = Print(600, 400, Photo, {{544, 1}, {460, 1}});
  const auto images = ImagesOf(ops);
  ASSERT_EQ(images.size(), 1u);
  std::vector<std::uint8_t> decoded;
  for (const auto* block : images[0].blocks) {
    EXPECT_EQ(block->find(xl::CompressMode)->value.at(0), xl::kCompressJpeg);
    EXPECT_EQ(block->find(xl::PadBytesMultiple)->value.at(0), 3) << "JPEG rows are unpadded";
    int width = 0, height = 0;
    const auto rows = DecodeJpeg(block->data, &width, &height);
    ASSERT_FALSE(rows.empty()) << "libjpeg rejected a block";
    EXPECT_EQ(width, 600);
    EXPECT_EQ(height, block->find(xl::BlockHeight)->value.at(0));
    decoded.insert(decoded.end(), rows.begin(), rows.end());
  }
  EXPECT_GT(Psnr(decoded, RedFirst(*source_, 0, 0, 600, 400)), 35.0);
}

// Once the first block went as JPEG, later blocks of horizontal stripes, which PackBits packs
// far smaller than JPEG, stay JPEG; a first block that PackBits wins keeps the image run-length.
TEST_F(ImageCompressTest, TheFirstBlockDecidesForTheImage) {
  const auto stripes = [](LONG y) { return (y % 2) != 0 ? 0x000000u : 0xFFFFFFu; };
  const auto photoThenStripes = [&](LONG x, LONG y) { return y < 120 ? Photo(x, y) : stripes(y); };
  auto ops = Print(1000, 300, photoThenStripes, {{544, 3}, {460, 1}});
  auto images = ImagesOf(ops);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].Modes(), (std::vector<int>{2, 2, 2}));
  const auto stripesThenPhoto = [&](LONG x, LONG y) { return y >= 120 ? Photo(x, y) : stripes(y); };
  ops = Print(1000, 300, stripesThenPhoto, {{544, 3}, {460, 1}});
  images = ImagesOf(ops);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].Modes(), (std::vector<int>{1, 1, 1}));
}

TEST_F(ImageCompressTest, AJpegImageOfAnExactMultipleOfTheBlockGetsSmallerBlocks) {
  // 3,500 x 100 pixels of 3 bytes: 1,050,000 bytes, three blocks of 350,000 would leave nothing.
  const auto ops = Print(3500, 100, Photo, {{544, 3}, {460, 1}});
  const auto images = ImagesOf(ops);
  ASSERT_EQ(images.size(), 1u);
  ASSERT_FALSE(images[0].blocks.empty());
  EXPECT_EQ(images[0].blocks[0]->find(xl::BlockHeight)->value.at(0), 31);  // 332,500 / 10,500
}

TEST_F(ImageCompressTest, NeutralImagesGoGrayAndColouredOnesRgb) {
  auto ops = Print(20, 4, [](LONG x, LONG) { return static_cast<DWORD>(x * 10) * 0x010101u; }, {});
  auto images = ImagesOf(ops);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].components, 1);
  std::vector<std::uint8_t> gray;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 20; ++x) gray.push_back(static_cast<std::uint8_t>(x * 10));
  }
  EXPECT_EQ(DecodedRows(images[0]), gray);
  ops = Print(20, 4, Photo, {});
  images = ImagesOf(ops);
  EXPECT_EQ(images[0].components, 3);
}

TEST_F(ImageCompressTest, PaletteImagesCarryAGrayOrRgbPalette) {
  struct PaletteCase {
    const char* name;
    ULONG format;
    DWORD bits;
    std::vector<ULONG> entries;
    std::vector<double> palette;  // as sent, padded to the depth's size
  };
  std::vector<double> grays(16, 0);
  grays[0] = 0, grays[1] = 0x40, grays[2] = 0xC0;
  std::vector<double> colours(48, 0);
  colours[0] = 0xFF, colours[4] = 0xFF, colours[8] = 0xFF;  // red, green, blue, red first
  std::vector<double> eight(256, 0);
  eight[1] = 0x80;
  for (const PaletteCase& c : {PaletteCase{"4-bit grays", BMF_4BPP, 4, {0x000000, 0x404040, 0xC0C0C0}, grays},
                               PaletteCase{"4-bit colours", BMF_4BPP, 4, {0xFF0000, 0x00FF00, 0x0000FF}, colours},
                               PaletteCase{"8-bit grays", BMF_8BPP, 8, {0x000000, 0x808080}, eight}}) {
    SCOPED_TRACE(c.name);
    OpenPage(Plain());
    SourceBitmap source(9, 3, c.format);
    source.FillIndexed(c.bits, [&](LONG x, LONG y) { return static_cast<DWORD>((x + y) % c.entries.size()); });
    auto table = Table(c.entries);
    ASSERT_TRUE(Copy(source.get(), table.get(), RECTL{10, 10, 19, 13}));
    const auto ops = PageOps();
    const auto images = ImagesOf(ops);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].Attr(xl::ColorMapping), 1);
    EXPECT_EQ(images[0].palette, c.palette);
    const std::vector<std::uint8_t> rows = DecodedRows(images[0]);
    const std::size_t rowBytes = (9 * c.bits + 7) / 8;
    ASSERT_EQ(rows.size(), rowBytes * 3);
    for (LONG y = 0; y < 3; ++y) EXPECT_EQ(std::memcmp(rows.data() + y * rowBytes, source.Row(y), rowBytes), 0) << y;
  }
}

struct ReductionCase {
  const char* name;
  LONG sourceWidth;
  LONG targetWidth;
  DWORD fractional;
  double sentWidth;
};

TEST_F(ImageCompressTest, HighResolutionPhotographsAreReduced) {
  const std::vector<ReductionCase> cases = {
      {"1,200 dpi, integer: factor 6", 1200, 600, 0, 200},
      {"150 dpi: none", 150, 600, 0, 150},
      {"at the limit: none", 200, 600, 0, 200},
      {"1,200 dpi, fractional: a whole 6", 1200, 600, 1, 200},
      {"300 dpi, fractional: 1.5", 600, 1200, 1, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenPage(Plain({{437, 1}, {464, 1}, {276, 0}, {477, c.fractional}}));
    SourceBitmap source(c.sourceWidth, 12, BMF_24BPP);
    source.Fill24(Photo);
    // The same resolution across and down.
    const LONG targetHeight = 12 * c.targetWidth / c.sourceWidth;
    ASSERT_TRUE(Stretch(source.get(), nullptr, RECTL{0, 0, c.targetWidth, targetHeight}, RECTL{0, 0, c.sourceWidth, 12}));
    const auto ops = PageOps();
    const auto images = ImagesOf(ops);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].Attr(xl::SourceWidth), c.sentWidth);
  }
}

// Integer reduction averages each block of factor x factor pixels.
TEST_F(ImageCompressTest, IntegerReductionAveragesBlocks) {
  OpenPage(Plain({{437, 1}, {464, 1}, {276, 0}, {477, 0}}));
  SourceBitmap source(12, 12, BMF_24BPP);
  // Each 6 x 6 block: two colours in a checkerboard, whose mean is exact.
  source.Fill24([](LONG x, LONG y) { return ((x + y) % 2) != 0 ? 0x204060u : 0x6080A0u; });
  ASSERT_TRUE(Stretch(source.get(), nullptr, RECTL{0, 0, 6, 6}, RECTL{0, 0, 12, 12}));  // 1,200 dpi: factor 6
  const auto ops = PageOps();
  const auto images = ImagesOf(ops);
  ASSERT_EQ(images.size(), 1u);
  ASSERT_EQ(images[0].Attr(xl::SourceWidth), 2);
  const std::vector<std::uint8_t> rgb = {0x40, 0x60, 0x80};
  std::vector<std::uint8_t> expected;
  for (int i = 0; i < 4; ++i) expected.insert(expected.end(), rgb.begin(), rgb.end());
  EXPECT_EQ(DecodedRows(images[0]), expected);
}

}  // namespace
}  // namespace lumo::render::testing
