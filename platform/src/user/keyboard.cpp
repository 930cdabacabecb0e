// Key state: which keys the operator holds down or has toggled (Caps Lock, Num Lock).
#include <array>
#include <mutex>

#include "internal/reset.h"
#include "win32/testing/user.h"
#include "win32/user.h"

namespace lumo::platform::detail {
namespace {

constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;

struct KeyState {
  std::mutex mutex;
  std::array<BYTE, 256> keys{};
};

KeyState& Keys() {
  static KeyState state;
  return state;
}

void ResetKeys() {
  KeyState& state = Keys();
  std::lock_guard lock(state.mutex);
  state.keys.fill(0);
}
const ResetRegistrar kReset(ResetKeys);

BYTE KeyOf(int key) {
  if (key < 0 || key > 255) return 0;
  KeyState& state = Keys();
  std::lock_guard lock(state.mutex);
  return state.keys[static_cast<std::size_t>(key)];
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API SHORT WINAPI GetKeyState(int nVirtKey) {
  const BYTE key = KeyOf(nVirtKey);
  return static_cast<SHORT>(((key & kDown) != 0 ? 0x8000 : 0) | ((key & kToggled) != 0 ? 1 : 0));
}

LUMO_API SHORT WINAPI GetAsyncKeyState(int vKey) {
  return static_cast<SHORT>((KeyOf(vKey) & kDown) != 0 ? 0x8000 : 0);
}

LUMO_API void LumoSetKeyState(int virtualKey, BOOL down, BOOL toggled) {
  if (virtualKey < 0 || virtualKey > 255) return;
  KeyState& state = Keys();
  std::lock_guard lock(state.mutex);
  state.keys[static_cast<std::size_t>(virtualKey)] =
      static_cast<BYTE>((down ? kDown : 0) | (toggled ? kToggled : 0));
}
