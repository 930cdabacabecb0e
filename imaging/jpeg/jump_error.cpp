// Jump error manager: every libjpeg error returns to the entry's jump point.
#include "jump_error.h"

namespace lumo::imaging::detail {
namespace {

// Turns a fatal libjpeg error into a jump back to the caller, which must have called setjmp on
// `jump` first. The cast works because `pub` is the first member.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegJumpErrorManager*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

void ResetErrorManager(j_common_ptr cinfo) {
  cinfo->err->num_warnings = 0;
  cinfo->err->msg_code = 0;
}

}  // namespace

jpeg_error_mgr* JpegSetJumpErrorManager(JpegJumpErrorManager* err) {
  // Must come first, since it fills the whole method table and would undo the replacements below.
  jpeg_std_error(&err->pub);
  err->pub.error_exit = ErrorExit;
  err->pub.reset_error_mgr = ResetErrorManager;
  err->pub.trace_level = 0;
  err->pub.num_warnings = 0;
  err->pub.msg_code = 0;
  err->pub.addon_message_table = nullptr;
  err->pub.first_addon_message = 0;
  err->pub.last_addon_message = 0;
  return &err->pub;
}

}  // namespace lumo::imaging::detail
