// Readers of the JPEG pass-through escape's input: the chunk header with its image descriptor,
// bitmap header and clip rectangle, and the scan of JPEG bytes for the frame header. Every offset
// and length comes from the application and is checked against the bytes it gave.
#pragma once

#include <cstddef>

#include "win32/base.h"

namespace lumo::render {

// The header up to and including the clip rectangle's offset.
inline constexpr DWORD kPassThroughHeaderSize = 40;
inline constexpr DWORD kImageDescriptorSize = 32;
inline constexpr DWORD kBitmapInfoHeaderSize = 40;
inline constexpr DWORD kClipRectSize = 8;
// The largest chunk of JPEG bytes one call writes.
inline constexpr DWORD kMaxJpegChunk = 0xFF00;
inline constexpr DWORD kBiJpeg = 4;

struct PassThroughChunk {
  DWORD imageBytes;   // the whole JPEG image
  DWORD chunkOffset;  // of this chunk within the image
  DWORD chunkBytes;
  WORD transferId;
  WORD rotation;
  bool hasDescriptor;
  SHORT x;
  SHORT y;
  WORD destinationWidth;
  WORD destinationHeight;
  WORD reserved[2];  // must be 0
  WORD sourceWidth;
  WORD sourceHeight;
  BYTE rop3;
  bool hasBitmapInfo;
  LONG biWidth;
  LONG biHeight;
  DWORD biCompression;
  bool hasClip;
  SHORT clip[4];      // left, top, right, bottom
  const BYTE* jpeg;   // chunkBytes bytes inside the input, or null without a descriptor
};

enum class PassThroughRead {
  kOk,
  kTooShort,    // the input ends before its header
  kOutOfRange,  // an item or the chunk's bytes lie outside the input
};

// Reads one call's input of `size` bytes. Items whose offset is 0, or at or beyond a non-zero
// total size, are absent; present ones must lie wholly inside the input.
PassThroughRead ReadPassThroughChunk(const BYTE* input, DWORD size, PassThroughChunk* chunk);

// Walks JPEG markers to the frame header; true with its component count. Running out of data,
// or an image end or second image start before a frame, finds none.
bool JpegScan(const BYTE* data, std::size_t length, int* components);

}  // namespace lumo::render
