// Settable system values shared by the clock, locale, version and name services.
#include "system_state.h"

#include "internal/reset.h"

namespace lumo::platform::detail {

SystemState& System() {
  static SystemState state;
  return state;
}

int CopyOut16(const std::u16string& text, WCHAR* out, std::size_t cch) {
  if (out == nullptr || cch < text.size() + 1) return -1;
  text.copy(out, text.size());
  out[text.size()] = 0;
  return static_cast<int>(text.size());
}

namespace {

void ResetSystemValues() {
  auto& s = System();
  std::lock_guard lock(s.mutex);
  s.country = 1;
  s.ansiCodePage = 1252;
  s.os = LUMO_OS_WINXP;
  s.computerName = "LUMOHOST";
  s.userName = "User";
}

const ResetRegistrar g_reset(ResetSystemValues);

}  // namespace
}  // namespace lumo::platform::detail
