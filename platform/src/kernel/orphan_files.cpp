// Locks that mark the files of a live process, and the removal of files whose process is gone.
#include "kernel/orphan_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "internal/reset.h"
#include "internal/root.h"
#include "kernel/os_calls.h"

namespace lumo::platform::detail {
namespace {

namespace fs = std::filesystem;

constexpr std::u16string_view kTempFolder = u"C:\\WINDOWS\\Temp";

struct Holds {
  std::mutex mutex;
  std::map<std::pair<dev_t, ino_t>, int> fds;
};

Holds& TheHolds() {
  static Holds* holds = new Holds;  // files may be deleted during exit
  return *holds;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

void ReleaseAll() { ReleaseAllTempFiles(); }

const ResetRegistrar g_resetHolds(ReleaseAll);

}  // namespace

bool IsTempFileName(std::string_view name) {
  constexpr std::string_view kSuffix = ".TMP";
  if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
  const std::string_view stem = name.substr(0, name.size() - kSuffix.size());
  if (stem.size() > 7) return false;
  std::size_t digits = 0;
  while (digits < stem.size() && digits < 4 && IsHexDigit(stem[stem.size() - 1 - digits])) ++digits;
  return digits > 0 && stem.size() - digits <= 3;
}

bool LockNewFile(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  // A sweeper that locked the file first has unlinked it by the time it lets go.
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

void HoldTempFile(int fd, dev_t device, ino_t inode) {
  Holds& holds = TheHolds();
  std::lock_guard lock(holds.mutex);
  auto [it, inserted] = holds.fds.emplace(std::pair{device, inode}, fd);
  if (!inserted) Os().close(fd);
}

void ReleaseTempFile(dev_t device, ino_t inode) {
  Holds& holds = TheHolds();
  std::lock_guard lock(holds.mutex);
  auto it = holds.fds.find({device, inode});
  if (it == holds.fds.end()) return;
  Os().close(it->second);
  holds.fds.erase(it);
}

bool IsHeldTempFile(dev_t device, ino_t inode) {
  Holds& holds = TheHolds();
  std::lock_guard lock(holds.mutex);
  return holds.fds.count({device, inode}) != 0;
}

void ReleaseAllTempFiles() {
  Holds& holds = TheHolds();
  std::lock_guard lock(holds.mutex);
  for (auto& [id, fd] : holds.fds) Os().close(fd);
  holds.fds.clear();
}

void RemoveOrphanedFiles(const fs::path& folder, bool (*matches)(std::string_view name)) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!matches(name)) continue;
    const fs::path path = it->path();
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != ::geteuid()) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    // Locked (or open through CreateFileW, which takes a shared lock): its process still runs.
    if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

void RemoveOrphanedTempFiles() {
  if (auto folder = MapWindowsPath(kTempFolder)) RemoveOrphanedFiles(*folder, IsTempFileName);
}

}  // namespace lumo::platform::detail
