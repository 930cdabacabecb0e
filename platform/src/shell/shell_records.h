// Helpers of the shell's recorders: texts copied into the fixed rooms of the testing records.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "win32/base.h"

namespace lumo::platform::detail {

// Copies `text` into `room`, cut to leave space for the terminator.
template <std::size_t N>
void CopyCut(std::u16string_view text, WCHAR (&room)[N]) {
  static_assert(N > 0);
  const std::size_t n = std::min(text.size(), N - 1);
  std::copy_n(text.data(), n, room);
  room[n] = 0;
}

}  // namespace lumo::platform::detail
