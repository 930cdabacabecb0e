// File objects behind file handles, and the table of files this process has open.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kernel/handles.h"
#include "win32/base.h"

namespace lumo::platform::detail {

// Access rights reduced to what the file stand-ins check.
enum FileRight : DWORD {
  kRightRead = 1,
  kRightWrite = 2,
  kRightDelete = 4,
};

class FileObject : public KernelObject {
 public:
  FileObject(int fd, DWORD rights, DWORD share, dev_t device, ino_t inode, std::filesystem::path host,
             bool deleteOnClose);
  ~FileObject() override;
  DWORD Wait(DWORD milliseconds) override;
  void OnClose() override;

  int fd() const { return fd_; }
  DWORD rights() const { return rights_; }
  DWORD share() const { return share_; }
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }
  const std::filesystem::path& host() const { return host_; }
  bool deleteOnClose() const { return deleteOnClose_; }

 private:
  int fd_;
  DWORD rights_;
  DWORD share_;
  dev_t device_;
  ino_t inode_;
  std::filesystem::path host_;
  bool deleteOnClose_;
  bool closed_ = false;
};

// ERROR_SHARING_VIOLATION when an open handle of this process to the file (device, inode)
// does not allow `rights`, or holds rights that `share` does not allow; else ERROR_SUCCESS.
// Callers hold FilesLock().
DWORD CheckSharing(dev_t device, ino_t inode, DWORD rights, DWORD share);

// Serialises opening, deleting and renaming files against the sharing table.
std::unique_lock<std::mutex> FilesLock();

// The Win32 error for a host errno value.
DWORD ErrorFromErrno(int error);

// The wide form of an ANSI path in the current code page; nullopt for a null pointer.
std::optional<std::u16string> WidePath(LPCSTR path);

}  // namespace lumo::platform::detail
