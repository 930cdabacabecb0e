// File mappings and their views, over mmap. As on Windows, an empty file cannot be mapped,
// and a view keeps its mapping alive after the mapping's handle is closed.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "kernel/files.h"
#include "kernel/handles.h"
#include "kernel/os_calls.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

constexpr std::uint64_t kAllocationGranularity = 0x10000;  // view offsets are multiples of this

class MappingObject : public KernelObject {
 public:
  MappingObject(int fd, std::uint64_t size, bool writable) : fd_(fd), size_(size), writable_(writable) {}
  ~MappingObject() override {
    Os().close(fd_);
  }
  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }
  bool writable() const { return writable_; }

 private:
  int fd_;
  std::uint64_t size_;
  bool writable_;
};

struct View {
  std::size_t length;
  std::shared_ptr<MappingObject> mapping;
};

struct ViewTable {
  std::mutex mutex;
  std::map<std::uintptr_t, View> views;  // by base address
};

ViewTable& Views() {
  static ViewTable* views = new ViewTable;
  return *views;
}

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES /*lpAttributes*/, DWORD flProtect,
                                          DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName) {
  const DWORD protection = flProtect & 0xFFu;
  if (protection != PAGE_READONLY && protection != PAGE_READWRITE && protection != PAGE_WRITECOPY) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // Named mappings are shared between processes on Windows; nothing here needs that.
  if (lpName != nullptr) return Fail(ERROR_NOT_SUPPORTED);
  const bool writable = protection == PAGE_READWRITE;
  std::uint64_t size = (static_cast<std::uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;

  if (hFile == INVALID_HANDLE_VALUE) {
    // Memory backed by the paging file: the size must be given.
    // Every view of it shows the same memory, so it lives in one anonymous file.
    if (size == 0) return Fail(ERROR_INVALID_PARAMETER);
    int fd = ::memfd_create("lumo-section", MFD_CLOEXEC);
    if (fd < 0) return Fail(ErrorFromErrno(errno));
    if (Os().truncate(fd, static_cast<off_t>(size)) != 0) {
      DWORD error = ErrorFromErrno(errno);
      Os().close(fd);
      return Fail(error);
    }
    return InsertHandle(std::make_shared<MappingObject>(fd, size, true));
  }
  auto file = LookupHandleAs<FileObject>(hFile);
  if (!file) return nullptr;
  const DWORD needed = writable ? (kRightRead | kRightWrite) : kRightRead;
  if ((file->rights() & needed) != needed) return Fail(ERROR_ACCESS_DENIED);
  struct stat st {};
  if (::fstat(file->fd(), &st) != 0) return Fail(ErrorFromErrno(errno));
  const auto fileSize = static_cast<std::uint64_t>(st.st_size);
  if (size == 0) {
    if (fileSize == 0) return Fail(ERROR_FILE_INVALID);
    size = fileSize;
  } else if (size > fileSize) {
    // A writable mapping larger than its file grows the file; a read-only one cannot.
    if (!writable) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    if (Os().truncate(file->fd(), static_cast<off_t>(size)) != 0) return Fail(ErrorFromErrno(errno));
  }
  int fd = ::fcntl(file->fd(), F_DUPFD_CLOEXEC, 0);  // the mapping outlives the file handle
  if (fd < 0) return Fail(ErrorFromErrno(errno));
  return InsertHandle(std::make_shared<MappingObject>(fd, size, writable));
}

LUMO_API LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
  auto mapping = LookupHandleAs<MappingObject>(hFileMappingObject);
  if (!mapping) return nullptr;
  const bool copy = (dwDesiredAccess & FILE_MAP_COPY) != 0 && (dwDesiredAccess & FILE_MAP_WRITE) == 0;
  const bool write = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
  if (write && !mapping->writable()) return Fail(ERROR_ACCESS_DENIED);
  const std::uint64_t offset = (static_cast<std::uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
  if (offset % kAllocationGranularity != 0) return Fail(ERROR_MAPPED_ALIGNMENT);
  if (offset >= mapping->size()) return Fail(ERROR_ACCESS_DENIED);
  const std::uint64_t available = mapping->size() - offset;
  const std::uint64_t length = dwNumberOfBytesToMap == 0 ? available : dwNumberOfBytesToMap;
  if (length > available || length > SIZE_MAX) return Fail(ERROR_ACCESS_DENIED);
  const int protection = PROT_READ | (write || copy ? PROT_WRITE : 0);
  const int flags = copy ? MAP_PRIVATE : MAP_SHARED;
  void* base = Os().map(nullptr, static_cast<std::size_t>(length), protection, flags, mapping->fd(),
                        static_cast<off_t>(offset));
  if (base == MAP_FAILED) return Fail(errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ErrorFromErrno(errno));
  ViewTable& views = Views();
  std::lock_guard lock(views.mutex);
  views.views.emplace(reinterpret_cast<std::uintptr_t>(base), View{static_cast<std::size_t>(length), mapping});
  return base;
}

LUMO_API BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress) {
  View view;
  void* base = nullptr;
  {
    ViewTable& views = Views();
    std::lock_guard lock(views.mutex);
    // Any address inside a view names it, as on Windows.
    const auto address = reinterpret_cast<std::uintptr_t>(lpBaseAddress);
    auto it = views.views.upper_bound(address);
    if (lpBaseAddress == nullptr || it == views.views.begin() || address >= std::prev(it)->first + std::prev(it)->second.length) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    --it;
    base = reinterpret_cast<void*>(it->first);
    view = std::move(it->second);
    views.views.erase(it);
  }
  Os().unmap(base, view.length);
  return TRUE;
}
