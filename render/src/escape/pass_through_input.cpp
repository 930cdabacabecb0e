// The JPEG pass-through input read with every offset and length checked against the input, and
// the JPEG marker walk that finds the frame header's component count.
#include "escape/pass_through_input.h"

#include <cstring>

namespace lumo::render {
namespace {

DWORD Dword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}
WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// Whether [offset, offset + length) lies inside `limit` bytes, without overflow.
bool Inside(DWORD offset, DWORD length, DWORD limit) { return offset <= limit && length <= limit - offset; }

// Whether the item at `offset` is given at all.
bool Present(DWORD offset, DWORD total) { return offset != 0 && (total == 0 || offset < total); }

bool IsFrameMarker(BYTE m) {
  return (m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB) || (m >= 0xCD && m <= 0xCF);
}

// A frame header: marker, length, precision, height, width, then the component count.
constexpr std::size_t kFrameHeaderBytes = 10;

}  // namespace

PassThroughRead ReadPassThroughChunk(const BYTE* input, DWORD size, PassThroughChunk* chunk) {
  *chunk = PassThroughChunk{};
  if (input == nullptr || size < kPassThroughHeaderSize) return PassThroughRead::kTooShort;
  const DWORD total = Dword(input);
  // A total larger than what was given cannot widen what may be read.
  const DWORD limit = total != 0 && total < size ? total : size;
  chunk->imageBytes = Dword(input + 12);
  chunk->chunkOffset = Dword(input + 16);
  chunk->chunkBytes = Dword(input + 20);
  chunk->transferId = Word(input + 24);
  chunk->rotation = Word(input + 26);

  const DWORD descriptor = Dword(input + 8);
  if (Present(descriptor, total)) {
    if (!Inside(descriptor, kImageDescriptorSize, limit)) return PassThroughRead::kOutOfRange;
    const BYTE* d = input + descriptor;
    chunk->hasDescriptor = true;
    chunk->x = static_cast<SHORT>(Word(d + 4));
    chunk->y = static_cast<SHORT>(Word(d + 6));
    chunk->destinationWidth = Word(d + 8);
    chunk->destinationHeight = Word(d + 10);
    chunk->reserved[0] = Word(d + 12);
    chunk->reserved[1] = Word(d + 14);
    chunk->sourceWidth = Word(d + 16);
    chunk->sourceHeight = Word(d + 18);
    chunk->rop3 = static_cast<BYTE>(Dword(d + 28) >> 16);
    const DWORD jpeg = Dword(d + 20);
    if (!Inside(jpeg, chunk->chunkBytes, limit)) return PassThroughRead::kOutOfRange;
    chunk->jpeg = input + jpeg;
    const DWORD info = Dword(d + 24);
    if (Present(info, total)) {
      if (!Inside(info, kBitmapInfoHeaderSize, limit)) return PassThroughRead::kOutOfRange;
      const BYTE* b = input + info;
      chunk->hasBitmapInfo = true;
      chunk->biWidth = static_cast<LONG>(Dword(b + 4));
      chunk->biHeight = static_cast<LONG>(Dword(b + 8));
      chunk->biCompression = Dword(b + 16);
    }
  }
  const DWORD clip = Dword(input + 36);
  if (Present(clip, total)) {
    if (!Inside(clip, kClipRectSize, limit)) return PassThroughRead::kOutOfRange;
    chunk->hasClip = true;
    for (int i = 0; i < 4; ++i) chunk->clip[i] = static_cast<SHORT>(Word(input + clip + 2 * i));
  }
  return PassThroughRead::kOk;
}

bool JpegScan(const BYTE* data, std::size_t length, int* components) {
  if (data == nullptr) return false;
  std::size_t i = 0;
  if (length >= 2 && data[0] == 0xFF && data[1] == 0xD8) i = 2;
  for (;;) {
    // To the next marker: a 0xFF not followed by a stuffed 0x00.
    while (i + 1 < length && !(data[i] == 0xFF && data[i + 1] != 0x00)) ++i;
    if (i + 1 >= length) return false;
    const BYTE marker = data[i + 1];
    if (marker == 0xFF) {  // fill byte before a marker
      ++i;
      continue;
    }
    if (marker == 0xD8 || marker == 0xD9) return false;
    if (marker >= 0xD0 && marker <= 0xD7) {
      i += 2;
      continue;
    }
    if (IsFrameMarker(marker)) {
      if (length - i < kFrameHeaderBytes) return false;
      *components = data[i + 9];
      return true;
    }
    if (length - i < 4) return false;
    const std::size_t segment = static_cast<std::size_t>(data[i + 2]) << 8 | data[i + 3];
    // A length shorter than its own two bytes would point back into the marker.
    if (segment < 2) return false;
    i += 2 + segment;
  }
}

}  // namespace lumo::render
