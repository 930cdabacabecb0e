// PCL XL data types in the binary little-endian binding: each tag, value and data piece goes to
// the output sink as a call of its own.
#include <bit>
#include <cstring>

#include "sink/output_sink.h"
#include "writer/xl_writer.h"

namespace lumo::render {
namespace {

// The arrays below are handed to the sink straight from the caller's memory.
static_assert(std::endian::native == std::endian::little, "the job stream is little-endian");

// The tags follow a pattern: single values start at C0, arrays at C8, pairs at D0 and boxes at E0.
// Within each group ubyte is +0, uint16 +1, sint16 +3 and real32 +5, so a uint16 array is C8 + 1 =
// C9.
constexpr BYTE kTagUByte = 0xC0;
constexpr BYTE kTagUInt16 = 0xC1;
constexpr BYTE kTagUInt32 = 0xC2;
constexpr BYTE kTagSInt16 = 0xC3;
constexpr BYTE kTagReal32 = 0xC5;
constexpr BYTE kTagUByteArray = 0xC8;
constexpr BYTE kTagUInt16Array = 0xC9;
constexpr BYTE kTagSInt16Array = 0xCB;
constexpr BYTE kTagUByteXY = 0xD0;
constexpr BYTE kTagUInt16XY = 0xD1;
constexpr BYTE kTagSInt16XY = 0xD3;
constexpr BYTE kTagReal32XY = 0xD5;
constexpr BYTE kTagUByteBox = 0xE0;
constexpr BYTE kTagSInt16Box = 0xE3;
constexpr BYTE kTagAttrUByte = 0xF8;
constexpr BYTE kTagAttrUInt16 = 0xF9;
// The first of these is followed by a four-byte length, the second by a one-byte length.
constexpr BYTE kTagDataLength = 0xFA;
constexpr BYTE kTagDataLengthByte = 0xFB;

// One piece to the sink. An empty piece writes nothing but still reports an earlier failure.
int Put(RenderPdev* pdev, const void* data, DWORD length) {
  if (length == 0) return PdevWriteFailed(pdev) ? -1 : 0;
  // A short write counts as a failure too, as the rest is not sent again.
  return SpoolWrite(pdev, data, length) == static_cast<LONG>(length) ? 0 : -1;
}

// Sends the value's bytes in memory order, which the assertion above makes the stream's order: the
// WORD 0x1234 goes out as 34 12. Copying through a byte array lets floats take the same path as
// integers.
template <typename T>
int PutValue(RenderPdev* pdev, T value) {
  BYTE bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  return Put(pdev, bytes, sizeof(T));
}

// The type of value alone decides how many bytes follow the tag. Nothing checks the two against
// each other, so each caller must pair a tag with the type it stands for.
template <typename T>
int PutTagged(RenderPdev* pdev, BYTE tag, T value) {
  if (XlPutTag(pdev, tag) != 0) return -1;
  return PutValue(pdev, value);
}

template <typename T>
int PutTaggedPair(RenderPdev* pdev, BYTE tag, T x, T y) {
  if (XlPutTag(pdev, tag) != 0 || PutValue(pdev, x) != 0) return -1;
  return PutValue(pdev, y);
}

// The order on the wire is x1, y1, x2, y2, all of one type.
template <typename T>
int PutTaggedBox(RenderPdev* pdev, BYTE tag, T x1, T y1, T x2, T y2) {
  if (XlPutTag(pdev, tag) != 0 || PutValue(pdev, x1) != 0 || PutValue(pdev, y1) != 0 || PutValue(pdev, x2) != 0)
    return -1;
  return PutValue(pdev, y2);
}

// Array tag, the element count as a ubyte or uint16 value, then the elements.
int PutArray(RenderPdev* pdev, BYTE tag, WORD count, const void* elements, DWORD elementSize) {
  if (XlPutTag(pdev, tag) != 0) return -1;
  // The count is itself a tagged value: 3 elements give C0 03, 300 give C1 2C 01.
  const int counted = count < 256 ? XlPutUByte(pdev, static_cast<BYTE>(count)) : XlPutUInt16(pdev, count);
  if (counted != 0) return -1;
  // The count is widened before multiplying; 65535 two-byte elements make 131070 bytes, more than
  // a WORD holds.
  return Put(pdev, elements, static_cast<DWORD>(count) * elementSize);
}

bool FitsUByte(LONG value) {
  // Tests the low 16 bits, because that is all the sint16 form would send. Both forms therefore
  // give the same coordinate: 65541 narrows to 5 and goes out as the byte 5, while -1 and 256 need
  // the wider form.
  const SHORT narrowed = static_cast<SHORT>(value);
  return narrowed >= 0 && narrowed <= 255;
}

}  // namespace

int XlPutTag(RenderPdev* pdev, BYTE tag) { return Put(pdev, &tag, 1); }

int XlPutAttr(RenderPdev* pdev, WORD id) {
  // Ids up to 255 take the one-byte form, which covers all of XlAttr since its underlying type is
  // BYTE.
  if (id < 256) return PutTagged(pdev, kTagAttrUByte, static_cast<BYTE>(id));
  return PutTagged(pdev, kTagAttrUInt16, id);
}

int XlPutUByte(RenderPdev* pdev, BYTE value) { return PutTagged(pdev, kTagUByte, value); }
int XlPutUInt16(RenderPdev* pdev, WORD value) { return PutTagged(pdev, kTagUInt16, value); }
int XlPutUInt32(RenderPdev* pdev, DWORD value) { return PutTagged(pdev, kTagUInt32, value); }
int XlPutSInt16(RenderPdev* pdev, SHORT value) { return PutTagged(pdev, kTagSInt16, value); }
int XlPutReal32(RenderPdev* pdev, float value) { return PutTagged(pdev, kTagReal32, value); }

int XlPutUByteXY(RenderPdev* pdev, BYTE x, BYTE y) { return PutTaggedPair(pdev, kTagUByteXY, x, y); }
int XlPutUInt16XY(RenderPdev* pdev, WORD x, WORD y) { return PutTaggedPair(pdev, kTagUInt16XY, x, y); }
int XlPutSInt16XY(RenderPdev* pdev, SHORT x, SHORT y) { return PutTaggedPair(pdev, kTagSInt16XY, x, y); }
int XlPutReal32XY(RenderPdev* pdev, float x, float y) { return PutTaggedPair(pdev, kTagReal32XY, x, y); }

int XlPutUByteBox(RenderPdev* pdev, BYTE x1, BYTE y1, BYTE x2, BYTE y2) {
  return PutTaggedBox(pdev, kTagUByteBox, x1, y1, x2, y2);
}

int XlPutSInt16Box(RenderPdev* pdev, SHORT x1, SHORT y1, SHORT x2, SHORT y2) {
  return PutTaggedBox(pdev, kTagSInt16Box, x1, y1, x2, y2);
}

int XlPutUByteArray(RenderPdev* pdev, WORD count, const BYTE* bytes) {
  return PutArray(pdev, kTagUByteArray, count, bytes, 1);
}

// The count is in elements, not bytes: 3 elements send 6 bytes after the count.
int XlPutUInt16Array(RenderPdev* pdev, WORD count, const WORD* elements) {
  return PutArray(pdev, kTagUInt16Array, count, elements, 2);
}

int XlPutSInt16Array(RenderPdev* pdev, WORD count, const SHORT* elements) {
  return PutArray(pdev, kTagSInt16Array, count, elements, 2);
}

int XlPutXY(RenderPdev* pdev, LONG x, LONG y) {
  // One tag describes both coordinates, so both must fit: (255, 0) takes 3 bytes in all, (256, 0)
  // takes 5.
  if (FitsUByte(x) && FitsUByte(y)) return XlPutUByteXY(pdev, static_cast<BYTE>(x), static_cast<BYTE>(y));
  return XlPutSInt16XY(pdev, static_cast<SHORT>(x), static_cast<SHORT>(y));
}

int XlPutBox(RenderPdev* pdev, LONG x1, LONG y1, LONG x2, LONG y2) {
  if (FitsUByte(x1) && FitsUByte(y1) && FitsUByte(x2) && FitsUByte(y2))
    return XlPutUByteBox(pdev, static_cast<BYTE>(x1), static_cast<BYTE>(y1), static_cast<BYTE>(x2),
                         static_cast<BYTE>(y2));
  return XlPutSInt16Box(pdev, static_cast<SHORT>(x1), static_cast<SHORT>(y1), static_cast<SHORT>(x2),
                        static_cast<SHORT>(y2));
}

int XlPutDataLength(RenderPdev* pdev, DWORD length) {
  // 200 goes out as FB C8, 1000 as FA E8 03 00 00.
  if (length < 256) return PutTagged(pdev, kTagDataLengthByte, static_cast<BYTE>(length));
  return PutTagged(pdev, kTagDataLength, length);
}

// Length first, then the bytes. An empty block still sends FB 00, so the reader finds the length
// it expects.
int XlPutData(RenderPdev* pdev, const void* data, DWORD length) {
  if (XlPutDataLength(pdev, length) != 0) return -1;
  return XlPutRaw(pdev, data, length);
}

// Adds neither tag nor length, so a caller that sends block data this way must have announced its
// size with XlPutDataLength.
int XlPutRaw(RenderPdev* pdev, const void* data, DWORD length) { return Put(pdev, data, length); }

}  // namespace lumo::render
