// libjpeg behind the pass-through tests: encoding into memory and decoding the job's image data.
#include "jpeg_test_image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace lumo::render::testing {
namespace {

struct ErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void JumpOnError(j_common_ptr info) {
  auto* error = reinterpret_cast<ErrorJump*>(info->err);
  std::longjmp(error->jump, 1);
}

void Silent(j_common_ptr, int) {}

// Only trivial locals live across the jump.
bool DecodeHeaderAndLines(jpeg_decompress_struct* info, ErrorJump* error, DecodedJpeg* out, unsigned char* row,
                          const unsigned char* data, unsigned long size) {
  if (setjmp(error->jump) != 0) return false;
  jpeg_mem_src(info, data, size);
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
  jpeg_start_decompress(info);
  out->width = static_cast<int>(info->output_width);
  out->height = static_cast<int>(info->output_height);
  out->components = info->output_components;
  if (info->output_width * static_cast<unsigned>(info->output_components) > 4096) return false;
  while (info->output_scanline < info->output_height) {
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(info, rows, 1);
  }
  jpeg_finish_decompress(info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> MakeJpeg(int width, int height, int components) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width * components));
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < width * components; ++x) {
      row[static_cast<std::size_t>(x)] = static_cast<unsigned char>((x * 7 + static_cast<int>(info.next_scanline) * 13) & 0xFF);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

DecodedJpeg DecodeJpeg(const std::vector<std::uint8_t>& bytes) {
  DecodedJpeg out;
  jpeg_decompress_struct info{};
  ErrorJump error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JumpOnError;
  error.manager.emit_message = Silent;
  jpeg_create_decompress(&info);
  std::vector<unsigned char> row(4096);
  out.ok = !bytes.empty() &&
           DecodeHeaderAndLines(&info, &error, &out, row.data(), bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_destroy_decompress(&info);
  return out;
}

}  // namespace lumo::render::testing
