// A libjpeg error manager whose error exit jumps back to the caller instead of exiting.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace lumo::imaging::detail {

struct JpegJumpErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;  // where the error exit lands, with the value 1
};

// Fills `err` (libjpeg's standard message methods, our exit and reset) and returns its libjpeg part.
jpeg_error_mgr* JpegSetJumpErrorManager(JpegJumpErrorManager* err);

}  // namespace lumo::imaging::detail
