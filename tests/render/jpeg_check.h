// JPEG blocks of a job decoded by libjpeg, and the peak signal-to-noise ratio against the source.
#pragma once

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace lumo::render::testing {

// libjpeg's decoder with an error exit that returns here instead of ending the process.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

inline void JumpOut(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Red-first rows of one JPEG block; empty when libjpeg rejects it.
inline bool DecodeJpegInto(const std::vector<std::uint8_t>& data, jpeg_decompress_struct* info, std::vector<std::uint8_t>* rows,
                    int* width, int* height) {
  JpegError error;
  info->err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JumpOut;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(info);
    return false;
  }
  jpeg_create_decompress(info);
  jpeg_mem_src(info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(info, TRUE);
  info->out_color_space = JCS_RGB;
  jpeg_start_decompress(info);
  *width = static_cast<int>(info->output_width);
  *height = static_cast<int>(info->output_height);
  rows->resize(static_cast<std::size_t>(*width) * *height * 3);
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = rows->data() + static_cast<std::size_t>(info->output_scanline) * *width * 3;
    jpeg_read_scanlines(info, &row, 1);
  }
  jpeg_finish_decompress(info);
  jpeg_destroy_decompress(info);
  return true;
}

inline std::vector<std::uint8_t> DecodeJpeg(const std::vector<std::uint8_t>& data, int* width, int* height) {
  jpeg_decompress_struct info{};
  std::vector<std::uint8_t> rows;
  if (!DecodeJpegInto(data, &info, &rows, width, height)) rows.clear();
  return rows;
}

inline double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * static_cast<double>(a[i] - b[i]);
  if (sum == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.size())));
}

}  // namespace lumo::render::testing
