// A libjpeg destination that writes into a caller's buffer and never past its capacity.
#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace lumo::imaging::detail {

// Work buffer between libjpeg and the caller's buffer.
inline constexpr std::size_t kJpegWorkBufferSize = 4096;

struct JpegMemoryDestination {
  jpeg_destination_mgr pub;  // libjpeg's view: next byte, free bytes, the three methods
  JOCTET* write;             // next byte of the caller's buffer
  std::size_t count;         // bytes accepted so far
  std::size_t capacity;      // bytes the caller's buffer holds
  JOCTET* work;              // kJpegWorkBufferSize bytes from the image pool
};

// Binds the memory destination to `cinfo`; the record lives in the permanent pool.
void JpegSetMemoryDestination(j_compress_ptr cinfo, JOCTET* output, std::size_t capacity);
// Bytes written so far.
std::size_t JpegMemDestByteCount(j_compress_ptr cinfo);

}  // namespace lumo::imaging::detail
