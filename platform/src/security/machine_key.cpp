// The machine key: made once per machine root, atomically, so that processes starting
// together agree on one key.
#include "security/machine_key.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <string>

#include "internal/root.h"
#include "internal/text.h"
#include "registry/registry_handles.h"

namespace lumo::platform::detail::security {
namespace {

constexpr char kKeyFile[] = "machine.key";
constexpr char kContext[] = "lumo data protection";

struct Cache {
  std::mutex mutex;
  std::filesystem::path path;  // key file the cached key came from
  Key key{};
};

Cache& KeyCache() {
  static Cache c;
  return c;
}

LONG ErrnoStatus(int err) { return (err == EACCES || err == EPERM) ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE; }

// Reads an existing key file; ERROR_FILE_NOT_FOUND when there is none.
LONG ReadKeyFile(const std::filesystem::path& path, Key* key) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrnoStatus(errno);
  struct stat st {};
  LONG status = ERROR_SUCCESS;
  if (fstat(fd, &st) != 0) {
    status = ErrnoStatus(errno);
  } else if (!S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(key->size())) {
    // A damaged key is not replaced: that would make every value protected under it unreadable.
    status = ERROR_FILE_INVALID;
  } else {
    if ((st.st_mode & 077) != 0) fchmod(fd, 0600);  // nobody else may read it
    std::size_t got = 0;
    while (got < key->size()) {
      ssize_t n = read(fd, key->data() + got, key->size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        status = ERROR_FILE_INVALID;
        break;
      }
      got += static_cast<std::size_t>(n);
    }
  }
  close(fd);
  return status;
}

// Writes a new key to a private temporary file and links it into place; link refuses to
// replace, so when two processes race the first key wins and both read it.
LONG CreateKeyFile(const std::filesystem::path& path) {
  std::string temp = path.string() + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return ErrnoStatus(errno);
  Key fresh;
  randombytes_buf(fresh.data(), fresh.size());
  bool ok = fchmod(fd, 0600) == 0;
  std::size_t done = 0;
  while (ok && done < fresh.size()) {
    ssize_t n = write(fd, fresh.data() + done, fresh.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<std::size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  int err = errno;
  close(fd);
  sodium_memzero(fresh.data(), fresh.size());
  if (ok && link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    ok = false;
    err = errno;
  }
  unlink(temp.c_str());
  return ok ? ERROR_SUCCESS : ErrnoStatus(err);
}

}  // namespace

LONG LoadMachineKey(Key* key) {
  if (sodium_init() < 0) return ERROR_CANTWRITE;
  std::filesystem::path path = RootDir() / kKeyFile;
  auto& c = KeyCache();
  std::lock_guard lock(c.mutex);
  if (c.path == path) {
    *key = c.key;
    return ERROR_SUCCESS;
  }
  LONG status = ReadKeyFile(path, key);
  if (status == ERROR_FILE_NOT_FOUND) {
    status = CreateKeyFile(path);
    if (status == ERROR_SUCCESS) status = ReadKeyFile(path, key);
  }
  if (status != ERROR_SUCCESS) return status;
  c.path = path;
  c.key = *key;
  return ERROR_SUCCESS;
}

void ForgetMachineKey() {
  auto& c = KeyCache();
  std::lock_guard lock(c.mutex);
  c.path.clear();
  sodium_memzero(c.key.data(), c.key.size());
}

LONG DeriveKey(unsigned char scope, Key* key) {
  Key machine;
  LONG status = LoadMachineKey(&machine);
  if (status != ERROR_SUCCESS) return status;
  std::string message(kContext, sizeof kContext);  // with its NUL, to separate the parts
  message += static_cast<char>(scope);
  if (scope == kScopeUser) message += ToUtf8(FoldCase(registry::CurrentRegistryUser()));
  crypto_generichash(key->data(), key->size(), reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                     machine.data(), machine.size());
  sodium_memzero(machine.data(), machine.size());
  return ERROR_SUCCESS;
}

}  // namespace lumo::platform::detail::security
