// Reader of the font list file that the user interface writes for the renderer.
#include <cstring>

#include "lumo/core/font_support.h"
#include "lumo/core/tracked_memory.h"
#include "win32/kernel.h"

namespace lumo::core {
namespace {

constexpr char16_t kFileName[] = u"\\Tkvrnfnt.tmp";
constexpr char16_t kLongPathPrefix[] = u"\\\\?\\";

}  // namespace

// Builds the prefixed path of the list file in the system directory; the caller frees it with
// TrackedFree. Null means the directory was not obtained, did not fit, or memory ran out.
WCHAR* FontListFilePath() {
  WCHAR system[MAX_PATH + 1] = {};
  UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  // The 4 is the length of the prefix, and sizeof(kFileName) already counts the terminator. A
  // 19-character directory gives 4 + 19 + 14 + 1 = 38 characters.
  SIZE_T total = 4 + length + (sizeof(kFileName) / sizeof(WCHAR)) + 1;
  auto* path = static_cast<WCHAR*>(TrackedAlloc(total * sizeof(WCHAR)));
  if (path == nullptr) return nullptr;
  lstrcpyW(path, kLongPathPrefix);
  lstrcatW(path, system);
  lstrcatW(path, kFileName);
  return path;
}

BYTE* ReadFontListFile(int enabled) {
  if (enabled == 0) return nullptr;
  WCHAR* path = FontListFilePath();
  if (path == nullptr) return nullptr;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  TrackedFree(path);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  BYTE* names = nullptr;
  DWORD sizeHigh = 0;
  DWORD size = GetFileSize(file, &sizeHigh);
  HANDLE mapping = nullptr;
  // The count alone takes four bytes, and an empty file cannot be mapped; sizes of 4 GB and up are
  // refused too.
  if (size != INVALID_FILE_SIZE && sizeHigh == 0 && size >= 4) {
    mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  }
  if (mapping != nullptr) {
    const auto* view = static_cast<const BYTE*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    if (view != nullptr) {
      DWORD count = 0;
      std::memcpy(&count, view, 4);
      // A size other than n + 4 means a torn or foreign file: treat it as missing.
      if (static_cast<ULONGLONG>(count) + 4 == size) {
        // The count leaves out its own four bytes: a 10-byte file holds count 6 and yields an
        // 8-byte block, with two bytes of room after the names.
        names = static_cast<BYTE*>(TrackedAlloc(static_cast<SIZE_T>(count) + 2));
        if (names != nullptr) std::memcpy(names, view + 4, count);
      }
      UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
  }
  CloseHandle(file);
  return names;
}

}  // namespace lumo::core
