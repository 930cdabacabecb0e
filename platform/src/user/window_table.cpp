// The window table: one slot per handle with a generation count, so that a handle of a
// destroyed window never reaches the window that reuses its slot.
#include "user/window_table.h"

#include <mutex>

#include "internal/reset.h"
#include "internal/text.h"
#include "user/desktop.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// Handles are slot | generation << 16 | process tag << 32: slot 0 and generation 0 never
// occur, so no handle is null or one of the small special values (HWND_BOTTOM, HWND_MESSAGE
// ...), and the tag keeps the handles of two processes apart.
constexpr std::size_t kMaxSlots = 0xFFFF;
constexpr unsigned kMaxGeneration = 0x7FFF;

struct Slot {
  unsigned generation = 0;
  std::shared_ptr<Window> window;
};

struct WindowTable {
  std::mutex mutex;
  std::vector<Slot> slots{1};  // slot 0 unused
  std::vector<std::size_t> freeSlots;
  std::vector<std::shared_ptr<WindowClass>> classes;
  // Registered class atoms start past the block the common control classes take (0xC000 ...),
  // so that no atom names two classes.
  ATOM nextAtom = 0xC010;
  InputState input;
};

WindowTable& Table() {
  static WindowTable table;
  return table;
}

HWND MakeHandle(std::size_t slot, unsigned generation) {
  return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(slot | (static_cast<ULONG_PTR>(generation) << 16) |
                                                       (static_cast<ULONG_PTR>(ProcessTag()) << 32)));
}

// The slot of a handle that names a live window, or 0.
std::size_t SlotOf(WindowTable& table, HWND hwnd) {
  const auto value = reinterpret_cast<ULONG_PTR>(hwnd);
  const std::size_t slot = value & 0xFFFF;
  const unsigned generation = static_cast<unsigned>((value >> 16) & 0xFFFF);
  if ((value >> 32) != ProcessTag()) return 0;
  if (slot == 0 || slot >= table.slots.size() || generation == 0 || generation > kMaxGeneration) return 0;
  const Slot& entry = table.slots[slot];
  if (entry.generation != generation || !entry.window) return 0;
  return slot;
}

void ResetWindows() {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  // Generations survive, so handles from before the reset stay stale.
  for (std::size_t slot = 1; slot < table.slots.size(); ++slot) {
    if (table.slots[slot].window) {
      table.slots[slot].window.reset();
      table.freeSlots.push_back(slot);
    }
  }
  std::erase_if(table.classes, [](const auto& cls) { return !cls->system; });
  for (auto& cls : table.classes) cls->windows = 0;
  table.input = InputState{};
}
const ResetRegistrar kReset(ResetWindows);

}  // namespace

HWND InsertWindow(std::shared_ptr<Window> window) {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  std::size_t slot = 0;
  if (!table.freeSlots.empty()) {
    slot = table.freeSlots.back();
    table.freeSlots.pop_back();
  } else if (table.slots.size() <= kMaxSlots) {
    slot = table.slots.size();
    table.slots.emplace_back();
  } else {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Slot& entry = table.slots[slot];
  entry.generation = entry.generation % kMaxGeneration + 1;
  window->handle = MakeHandle(slot, entry.generation);
  entry.window = std::move(window);
  return entry.window->handle;
}

std::shared_ptr<Window> PeekWindow(HWND hwnd) {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  const std::size_t slot = SlotOf(table, hwnd);
  return slot != 0 ? table.slots[slot].window : nullptr;
}

std::shared_ptr<Window> FindWindowByHandle(HWND hwnd) {
  auto window = PeekWindow(hwnd);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

void RemoveWindow(HWND hwnd) {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  const std::size_t slot = SlotOf(table, hwnd);
  if (slot == 0) return;
  table.slots[slot].window.reset();
  table.freeSlots.push_back(slot);
}

std::vector<HWND> AllWindows() {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  std::vector<HWND> handles;
  for (const Slot& entry : table.slots)
    if (entry.window) handles.push_back(entry.window->handle);
  return handles;
}

std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance) {
  if (name == nullptr) return nullptr;
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto matches = [&](const WindowClass& cls) {
    if (IS_INTRESOURCE(name)) return cls.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    return FoldCase(cls.name) == FoldCase(std::u16string_view(name, Length16(name)));
  };
  for (auto& cls : table.classes)
    if (!cls->system && (cls->style & CS_GLOBALCLASS) == 0 && cls->instance == instance && matches(*cls)) return cls;
  for (auto& cls : table.classes)
    if ((cls->system || (cls->style & CS_GLOBALCLASS) != 0) && matches(*cls)) return cls;
  return nullptr;
}

// Class registration shares the table's lock; see window_classes.cpp.
std::mutex& ClassMutex() { return Table().mutex; }
std::vector<std::shared_ptr<WindowClass>>& Classes() { return Table().classes; }
ATOM NextClassAtom() { return Table().nextAtom++; }

HWND RootOf(HWND hwnd) {
  auto window = PeekWindow(hwnd);
  while (window && window->parent != nullptr) {
    auto parent = PeekWindow(window->parent);
    if (!parent) break;
    window = parent;
  }
  return window ? window->handle : nullptr;
}

POINT ScreenOrigin(HWND hwnd) {
  POINT origin{0, 0};
  for (auto window = PeekWindow(hwnd); window; window = PeekWindow(window->parent)) {
    origin.x += window->rect.left;
    origin.y += window->rect.top;
  }
  return origin;
}

InputState& Input() { return Table().input; }

}  // namespace lumo::platform::detail
