// GetTempFileNameW: <path>\<first three characters of the prefix><hex number>.TMP
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <system_error>

#include "internal/reset.h"
#include "internal/text.h"
#include "kernel/files.h"
#include "kernel/orphan_files.h"
#include "kernel/os_calls.h"
#include "kernel/paths.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace lumo::platform::detail {
namespace {

constexpr std::size_t kPrefixChars = 3;
constexpr std::size_t kMaxNameChars = MAX_PATH - 1;  // the caller's buffer is MAX_PATH characters

std::mutex g_tempMutex;
UINT g_nextUnique = 0;  // 0: start from the clock, as Windows does

std::u16string NameFor(std::u16string_view dir, std::u16string_view prefix, UINT unique) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string name(dir);
  if (!name.empty() && name.back() != u'\\' && name.back() != u'/') name += u'\\';
  name += prefix;
  char16_t digits[4];
  int n = 0;
  do {
    digits[n++] = kHex[unique & 0xF];
    unique >>= 4;
  } while (unique != 0 && n < 4);
  while (n > 0) name += digits[--n];
  name += u".TMP";
  return name;
}

UINT FirstCandidate() {
  std::lock_guard lock(g_tempMutex);
  UINT first = g_nextUnique;
  if (first == 0) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    first = static_cast<UINT>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() & 0xFFFF);
  }
  return first == 0 ? 1 : first;
}

void RememberNext(UINT used) {
  std::lock_guard lock(g_tempMutex);
  if (g_nextUnique != 0) g_nextUnique = used == 0xFFFF ? 1 : used + 1;
}

void ResetTempFiles() {
  std::lock_guard lock(g_tempMutex);
  g_nextUnique = 0;
}

const ResetRegistrar g_resetTempFiles(ResetTempFiles);

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique,
                                      LPWSTR lpTempFileName) {
  if (lpPathName == nullptr || lpTempFileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string_view dir(lpPathName, Length16(lpPathName));
  std::u16string_view prefix;
  if (lpPrefixString != nullptr) prefix = std::u16string_view(lpPrefixString, Length16(lpPrefixString));
  prefix = prefix.substr(0, kPrefixChars);
  uUnique &= 0xFFFF;  // only the low 16 bits count

  // The longest name this call can make must fit the caller's MAX_PATH buffer.
  if (NameFor(dir, prefix, 0xFFFF).size() > kMaxNameChars) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  PathResult folder = MapWindowsPathEx(dir);
  std::error_code ec;
  if (folder.error != ERROR_SUCCESS || !std::filesystem::is_directory(folder.host, ec)) {
    SetLastError(folder.error == ERROR_ACCESS_DENIED ? ERROR_ACCESS_DENIED : ERROR_DIRECTORY);
    return 0;
  }

  if (uUnique != 0) {
    // A given number only forms the name: nothing is created or checked.
    std::u16string name = NameFor(dir, prefix, uUnique);
    name.copy(lpTempFileName, name.size());
    lpTempFileName[name.size()] = 0;
    return uUnique;
  }

  const UINT first = FirstCandidate();
  UINT candidate = first;
  do {
    std::u16string name = NameFor(dir, prefix, candidate);
    PathResult path = MapWindowsPathEx(name);
    if (path.error != ERROR_SUCCESS) {
      SetLastError(path.error);
      return 0;
    }
    // O_EXCL claims the name even against another process choosing the same number. The file
    // may come to hold job data: only its owner reads it, and it stays locked while this process
    // lives so that the next job can remove it should the process die before deleting it.
    int fd = Os().open(path.host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    struct stat st {};
    if (fd >= 0 && (!LockNewFile(fd) || ::fstat(fd, &st) != 0)) {
      Os().close(fd);  // removed as an orphan before it could be locked: take the next number
      candidate = candidate == 0xFFFF ? 1 : candidate + 1;
      continue;
    }
    if (fd >= 0) {
      HoldTempFile(fd, st.st_dev, st.st_ino);
      name.copy(lpTempFileName, name.size());
      lpTempFileName[name.size()] = 0;
      RememberNext(candidate);
      SetLastError(ERROR_SUCCESS);
      return candidate;
    }
    if (errno != EEXIST) {
      SetLastError(ErrorFromErrno(errno));
      return 0;
    }
    candidate = candidate == 0xFFFF ? 1 : candidate + 1;
  } while (candidate != first);
  SetLastError(ERROR_FILE_EXISTS);  // every one of the 65,535 names is taken
  return 0;
}

LUMO_API void LumoSetTempFileStart(UINT first) {
  std::lock_guard lock(g_tempMutex);
  g_nextUnique = first & 0xFFFF;
}
