// Memory destination of TKJPGC: a 4,096-byte work buffer flushed into the caller's buffer.
#include "memory_destination.h"

#include <cstring>

#include <jerror.h>

namespace lumo::imaging::detail {
namespace {

JpegMemoryDestination* Dest(j_compress_ptr cinfo) { return reinterpret_cast<JpegMemoryDestination*>(cinfo->dest); }

// Accepts `n` more bytes of the work buffer. The capacity is checked before the copy,
// so a stream that does not fit ends in the error exit with nothing written past it.
void Flush(j_compress_ptr cinfo, std::size_t n) {
  JpegMemoryDestination* dest = Dest(cinfo);
  if (n > dest->capacity - dest->count) {
    cinfo->err->msg_code = JERR_FILE_WRITE;
    (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
  }
  std::memcpy(dest->write, dest->work, n);
  dest->write += n;
  dest->count += n;
}

void InitDestination(j_compress_ptr cinfo) {
  JpegMemoryDestination* dest = Dest(cinfo);
  dest->work = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kJpegWorkBufferSize));
  dest->pub.next_output_byte = dest->work;
  dest->pub.free_in_buffer = kJpegWorkBufferSize;
  dest->count = 0;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  JpegMemoryDestination* dest = Dest(cinfo);
  // libjpeg calls this only with the whole work buffer full.
  Flush(cinfo, kJpegWorkBufferSize);
  dest->pub.next_output_byte = dest->work;
  dest->pub.free_in_buffer = kJpegWorkBufferSize;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  JpegMemoryDestination* dest = Dest(cinfo);
  const std::size_t n = kJpegWorkBufferSize - dest->pub.free_in_buffer;
  if (n > 0) Flush(cinfo, n);
}

}  // namespace

void JpegSetMemoryDestination(j_compress_ptr cinfo, JOCTET* output, std::size_t capacity) {
  if (cinfo->dest == nullptr) {
    cinfo->dest = static_cast<jpeg_destination_mgr*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegMemoryDestination)));
  }
  JpegMemoryDestination* dest = Dest(cinfo);
  dest->pub.init_destination = InitDestination;
  dest->pub.empty_output_buffer = EmptyOutputBuffer;
  dest->pub.term_destination = TermDestination;
  dest->pub.next_output_byte = nullptr;
  dest->pub.free_in_buffer = 0;
  dest->write = output;
  dest->count = 0;
  dest->capacity = capacity;
  dest->work = nullptr;
}

std::size_t JpegMemDestByteCount(j_compress_ptr cinfo) { return Dest(cinfo)->count; }

}  // namespace lumo::imaging::detail
