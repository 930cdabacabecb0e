// The metafile reader: every damaged file is refused whole with an error that names the
// record's type and offset, and a sound file comes back byte for byte.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "emf_builder.h"
#include "platform_fixture.h"
#include "win32/gdi.h"
#include "win32/kernel.h"

namespace {

using lumo::testing::EmfBuilder;
using Bytes = std::vector<std::uint8_t>;

// The first record after the header lies here.
constexpr std::uint32_t kFirst = sizeof(ENHMETAHEADER);

// The buffer starts zeroed, so when the call writes nothing the result is an empty string, not
// stray stack bytes.
std::string LastMetafileError() {
  char text[512] = {};
  LumoGetEnhMetaFileError(text, sizeof text);
  return text;
}

class EmfReaderTest : public lumo::testing::PlatformTest {};

// One row of the damage table. The file is held as a function, not as bytes, so the builder runs
// inside the test that asks for it and not while the table is being initialised.
struct DamagedFile {
  const char* name;
  std::function<Bytes()> make;
  const char* error;  // the reader's words, whole
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing case would be listed as a dump of the struct's bytes.
void PrintTo(const DamagedFile& file, std::ostream* os) { *os << file.name; }

// A 24-bit 2 x 2 DIB inside a STRETCHDIBITS record, its offsets and sizes given.
std::vector<std::uint32_t> StretchDib(std::uint32_t offBmi, std::uint32_t cbBmi, std::uint32_t offBits,
                                      std::uint32_t cbBits, std::int32_t width = 2) {
  // These 18 words take 72 bytes. With the 8 bytes of type and size that open the record, what
  // follows starts at offset 80, which is why a sound call passes 80 for offBmi.
  std::vector<std::uint32_t> w = {0, 0, 1, 1,  // bounds
                                  0, 0, 0, 0, 2, 2, offBmi, cbBmi, offBits, cbBits, DIB_RGB_COLORS, SRCCOPY, 2, 2};
  // BITMAPINFOHEADER at offset 80, then two rows of 8 bytes.
  const std::vector<std::uint32_t> header = {40, static_cast<std::uint32_t>(width), 2, 1 | (24u << 16), BI_RGB, 0, 0, 0, 0, 0};
  // The header's 40 bytes take the record from offset 80 to 120, so the bits of a sound record
  // start at 120.
  w.insert(w.end(), header.begin(), header.end());
  // Four zero words are the 16 bytes of bits: a row of 2 pixels takes 6 bytes and is padded to 8,
  // and there are two rows. The record ends at 136. A larger width changes the header alone, so
  // the bits no longer suffice.
  w.insert(w.end(), {0, 0, 0, 0});
  return w;
}

// The offsets in the messages follow from the layout: the header takes 108 bytes (0x6c), an empty
// record 8 and the closing record 20, so a file with one EMR_SAVEDC has 136. Two counts are chosen
// to wrap in 32 bits. 0x20000001 points of 8 bytes come to 8, which from offset 28 would end
// exactly at 36, the record's size. 0xFFFFFFFF counts of 4 bytes come to -4, which from offset 32
// would end at 28. A check that multiplies in 32 bits would accept both.
const DamagedFile kDamaged[] = {
    {"HeaderCutShort", [] { Bytes b = EmfBuilder().Bytes(); b.resize(60); return b; },
     "the header: the file holds 60 bytes, fewer than a header's 88"},
    {"NotAMetafile", [] { Bytes b = EmfBuilder().Bytes(); b[40] = 'X'; return b; },
     "the header: this is not an enhanced metafile (type 1, signature 0x464d4558)"},
    {"FileCutShort", [] { Bytes b = EmfBuilder().Add(EMR_SAVEDC, {}).Bytes(); b.resize(b.size() - 8); return b; },
     "the header: it gives the file 136 bytes, the file holds 128: it is cut short"},
    {"RecordSizeZero", [] { return EmfBuilder().AddSized(EMR_SAVEDC, 0, {}).Bytes(); },
     "record EMR_SAVEDC (33) at offset 0x6c: a record size of 0 bytes is impossible"},
    {"RecordSizeNotWords", [] { return EmfBuilder().AddSized(EMR_SAVEDC, 10, {0}).Bytes(); },
     "record EMR_SAVEDC (33) at offset 0x6c: a record size of 10 bytes is impossible"},
    {"RecordPastTheEnd", [] { return EmfBuilder().AddSized(EMR_SAVEDC, 4096, {}).Bytes(); },
     "record EMR_SAVEDC (33) at offset 0x6c: its 4096 bytes reach past the end of the file at 0x88"},
    {"RecordBelowItsFixedPart", [] { return EmfBuilder().Add(EMR_RECTANGLE, {0, 0}).Bytes(); },
     "record EMR_RECTANGLE (43) at offset 0x6c: its size of 16 bytes is below the 24 bytes of its fixed part"},
    {"PointCountOverflows",
     [] { return EmfBuilder().Add(EMR_POLYLINE, {0, 0, 0, 0, 0x20000001u, 1, 1}).Bytes(); },
     "record EMR_POLYLINE (4) at offset 0x6c: 536870913 points from offset 28 reach past the record's end (36 bytes)"},
    {"FiguresCountMorePointsThanHeld",
     [] { return EmfBuilder().Add(EMR_POLYPOLYGON16, {0, 0, 0, 0, 1, 3, 5, 0, 0, 0}).Bytes(); },
     "record EMR_POLYPOLYGON16 (91) at offset 0x6c: its figures count 5 points, the record holds 3"},
    {"HugeFigureCount",
     [] { return EmfBuilder().Add(EMR_POLYPOLYLINE, {0, 0, 0, 0, 0xFFFFFFFFu, 0}).Bytes(); },
     "record EMR_POLYPOLYLINE (7) at offset 0x6c: 4294967295 figure counts from offset 32 reach past the record's end "
     "(32 bytes)"},
    {"BitmapBitsPastTheRecord", [] { return EmfBuilder().Add(EMR_STRETCHDIBITS, StretchDib(80, 40, 5000, 16)).Bytes(); },
     "record EMR_STRETCHDIBITS (81) at offset 0x6c: the bitmap's bits (16 bytes at offset 5000) lie outside the record "
     "(136 bytes)"},
    {"BitmapHeaderPastTheRecord", [] { return EmfBuilder().Add(EMR_STRETCHDIBITS, StretchDib(120, 40, 120, 16)).Bytes(); },
     "record EMR_STRETCHDIBITS (81) at offset 0x6c: the bitmap header (40 bytes at offset 120) lies outside the record "
     "(136 bytes)"},
    {"BitmapRowsNeedMoreThanItsBits",
     [] { return EmfBuilder().Add(EMR_STRETCHDIBITS, StretchDib(80, 40, 120, 16, 1000)).Bytes(); },
     "record EMR_STRETCHDIBITS (81) at offset 0x6c: the bitmap's 2 rows of 3000 bytes need more than its 16 bytes of "
     "bits"},
    {"ObjectNumberPastTheTable", [] { return EmfBuilder().Add(EMR_SELECTOBJECT, {9}).Bytes(); },
     "record EMR_SELECTOBJECT (37) at offset 0x6c: object number 9 is outside the handle table (1 to 7)"},
    {"ObjectNumberZeroIsTheMetafile", [] { return EmfBuilder().Add(EMR_CREATEPEN, {0, PS_SOLID, 1, 0, 0}).Bytes(); },
     "record EMR_CREATEPEN (38) at offset 0x6c: object number 0 is outside the handle table (1 to 7)"},
    {"StockObjectThatDoesNotExist", [] { return EmfBuilder().Add(EMR_SELECTOBJECT, {0x80000063u}).Bytes(); },
     "record EMR_SELECTOBJECT (37) at offset 0x6c: stock object 0x80000063 does not exist"},
    {"RegionRectanglesPastItsData",
     [] { return EmfBuilder().Add(EMR_EXTSELECTCLIPRGN, {48, RGN_COPY, 32, 1, 5, 80, 0, 0, 1, 1, 0, 0, 1, 1}).Bytes(); },
     "record EMR_EXTSELECTCLIPRGN (75) at offset 0x6c: the region's 5 rectangles reach past its 48 bytes"},
    {"TextPastTheRecord",
     [] {
       // The 17 words and the 8 bytes before them make 76 bytes, so the text offset of 76 is the
       // record's very end and not one of the 100 characters is present.
       return EmfBuilder().Add(EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 0, 0, 100, 76, 0, 0, 0, 0, 0, 0}).Bytes();
     },
     "record EMR_EXTTEXTOUTW (84) at offset 0x6c: 100 characters from offset 76 reach past the record's end (76 "
     "bytes)"},
    {"GradientVertexOutsideItsVertices",
     [] {
       // Two vertices of four words each follow the counts and the mode. The last two words are
       // the shape's vertex numbers, 0 and 5, and with two vertices only 0 and 1 exist.
       return EmfBuilder()
           .Add(EMR_GRADIENTFILL, {0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 10, 10, 0, 0, 0, 5})
           .Bytes();
     },
     "record EMR_GRADIENTFILL (118) at offset 0x6c: a gradient shape names a vertex outside its 2"},
    {"NoEndOfFile", [] { return EmfBuilder().Add(EMR_SAVEDC, {}).Bytes(false); },
     "the file ends at offset 0x74 without an end-of-file record"},
    {"SecondHeader", [] { return EmfBuilder().AddSized(EMR_HEADER, 8, {}).Bytes(); },
     "record EMR_HEADER (1) at offset 0x6c: a second header"},
};

// Joins the platform fixture to the table, so the fixture's set-up and tear-down run around each
// damaged file separately.
class EmfDamagedFileTest : public EmfReaderTest, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(EmfDamagedFileTest, IsRefusedWithTheRecordAndWhy) {
  const Bytes bytes = GetParam().make();
  // Clears the error first, so that a code left by an earlier call cannot pass for the reader's
  // own.
  SetLastError(0);
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  EXPECT_EQ(metafile, nullptr);
  // The code is read before the message is fetched, so the second call has no chance to change it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_EQ(LastMetafileError(), GetParam().error);
  // Reached with a handle only when the reader wrongly accepts the file. The checks above do not
  // stop the test, so the metafile is still released.
  if (metafile != nullptr) DeleteEnhMetaFile(metafile);
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, EmfDamagedFileTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

// The two records bring variable data of both kinds, a point array and a bitmap reached by
// offsets, so that cuts fall inside each as well as in the header and the closing record.
TEST_F(EmfReaderTest, EveryCutOfASoundFileIsRefused) {
  const Bytes whole = EmfBuilder()
                          .Add(EMR_POLYLINE16, {0, 0, 0, 0, 2, EmfBuilder::Pair16(1, 1), EmfBuilder::Pair16(5, 5)})
                          .Add(EMR_STRETCHDIBITS, StretchDib(80, 40, 120, 16))
                          .Bytes();
  // The lengths run from 0 to one byte short of the whole, which is 300 bytes: 108 + 36 + 136 +
  // 20. The pointer stays on the complete data, so the reader has to go by the length it is given.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(size), whole.data());
    EXPECT_EQ(metafile, nullptr) << size;
    if (metafile != nullptr) DeleteEnhMetaFile(metafile);
  }
}

// The builder gets a frame and a handle count that differ from its defaults, so the values read
// back can only come from this file.
TEST_F(EmfReaderTest, SoundFileGivesBackItsHeaderAndBytes) {
  const Bytes bytes = EmfBuilder({100, 200, 300, 600}, 3).Add(EMR_SAVEDC, {}).Bytes();
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
  ASSERT_NE(metafile, nullptr) << LastMetafileError();
  EXPECT_EQ(GetObjectType(metafile), static_cast<DWORD>(OBJ_ENHMETAFILE));
  // A null buffer asks for the size needed, which callers use to allocate before the real call.
  EXPECT_EQ(GetEnhMetaFileHeader(metafile, 0, nullptr), sizeof(ENHMETAHEADER));
  ENHMETAHEADER header{};
  ASSERT_EQ(GetEnhMetaFileHeader(metafile, sizeof header, &header), sizeof header);
  EXPECT_EQ(header.rclFrame.left, 100);
  EXPECT_EQ(header.rclFrame.bottom, 600);
  EXPECT_EQ(header.nHandles, 3);
  EXPECT_EQ(header.nBytes, bytes.size());

  ASSERT_EQ(GetEnhMetaFileBits(metafile, 0, nullptr), bytes.size());
  Bytes copy(bytes.size());
  // A buffer one byte too small yields 0 and an error, not a partial copy. The full-sized call
  // after it shows that the failure leaves the metafile usable.
  EXPECT_EQ(GetEnhMetaFileBits(metafile, static_cast<UINT>(copy.size() - 1), copy.data()), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_EQ(GetEnhMetaFileBits(metafile, static_cast<UINT>(copy.size()), copy.data()), bytes.size());
  EXPECT_EQ(copy, bytes);

  EXPECT_TRUE(DeleteEnhMetaFile(metafile));
  // A deleted handle must be recognised as dead. Both a second delete and a header query report
  // failure through their results.
  EXPECT_FALSE(DeleteEnhMetaFile(metafile));
  EXPECT_EQ(GetEnhMetaFileHeader(metafile, sizeof header, &header), 0u);
}

// The file is written through the platform's own file calls and opened with different letter case,
// so the test covers both the mapping of C: to the machine root and the lookup that ignores case.
TEST_F(EmfReaderTest, FileInTheMachineRootIsReadByItsWindowsPath) {
  const Bytes bytes = EmfBuilder().Add(EMR_SAVEDC, {}).Bytes();
  HANDLE file = CreateFileW(u"C:\\page.emf", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  // The handle was opened with share mode 0, which denies other opens, so it has to be closed
  // before the metafile reader opens the same file.
  CloseHandle(file);
  HENHMETAFILE metafile = GetEnhMetaFileW(u"c:\\PAGE.EMF");
  ASSERT_NE(metafile, nullptr) << LastMetafileError();
  EXPECT_EQ(GetEnhMetaFileBits(metafile, 0, nullptr), bytes.size());
  DeleteEnhMetaFile(metafile);
  // A file that is absent keeps its own error code and is not reported as damaged data.
  EXPECT_EQ(GetEnhMetaFileW(u"C:\\missing.emf"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
