// TKJPGC: one block of 24-bit RGB rows to a baseline JFIF stream in the caller's buffer.
#include <cstring>

#include "jump_error.h"
#include "lumojpeg.h"
#include "memory_destination.h"

namespace lumo::imaging::detail {
namespace {

struct CompressRequest {
  JOCTET* output;
  const BYTE* source;
  JDIMENSION rows;
  JDIMENSION width;
  int quality;
  std::size_t capacity;
};

// Quality selector 1, 2, 3 to libjpeg quality; 0 for a selector we do not know.
constexpr int LibjpegQuality(DWORD selector) {
  switch (selector) {
    case 1: return 95;
    case 2: return 80;
    case 3: return 60;
    default: return 0;
  }
}

// The libjpeg calls of one block. Any libjpeg error leaves this function by the long jump
// of the error manager, so it holds nothing that needs destroying: the row buffer lives in
// libjpeg's image pool and goes with the compressor.
std::size_t CompressRows(jpeg_compress_struct* cinfo, const CompressRequest* req) {
  jpeg_create_compress(cinfo);
  JpegSetMemoryDestination(cinfo, req->output, req->capacity);

  cinfo->image_width = req->width;
  cinfo->image_height = req->rows;
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, req->quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);

  const std::size_t stride = static_cast<std::size_t>(req->width) * 3;
  JSAMPROW row = static_cast<JSAMPROW>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, stride));
  std::memset(row, 0, stride);
  while (cinfo->next_scanline < cinfo->image_height) {
    std::memcpy(row, req->source + static_cast<std::size_t>(cinfo->next_scanline) * stride, stride);
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  const std::size_t written = JpegMemDestByteCount(cinfo);
  jpeg_destroy_compress(cinfo);
  return written;
}

// The jump point: kept apart with no locals, as longjmp skips destructors.
std::size_t Compress(jpeg_compress_struct* cinfo, JpegJumpErrorManager* err, const CompressRequest* req) {
  if (setjmp(err->jump) != 0) {
    jpeg_destroy_compress(cinfo);
    return 0;
  }
  return CompressRows(cinfo, req);
}

}  // namespace
}  // namespace lumo::imaging::detail

LUMO_API DWORD WINAPI TKJPGC(BYTE* output, const BYTE* source, DWORD rows, DWORD width, DWORD quality,
                             DWORD capacity) {
  using namespace lumo::imaging::detail;
  const int libjpegQuality = LibjpegQuality(quality & 0xFFFF);
  if (output == nullptr || source == nullptr || libjpegQuality == 0) return 0;
  const CompressRequest request{output, source, rows & 0xFFFF, width & 0xFFFF, libjpegQuality, capacity};
  jpeg_compress_struct cinfo{};
  JpegJumpErrorManager err{};
  cinfo.err = JpegSetJumpErrorManager(&err);
  return static_cast<DWORD>(Compress(&cinfo, &err, &request));
}
