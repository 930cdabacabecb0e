// The host calls of the kernel stand-ins that tests make fail (allocation, opening, reading,
// writing, sizing, mapping) go through this one table, so fault injection lives in one place.
// Name-level calls (stat, rename, unlink, mkdir) go straight to the host.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace lumo::platform::detail {

struct OsCalls {
  void* (*allocate)(std::size_t bytes);  // zero-filled, as every block we hand out starts
  void* (*reallocate)(void* block, std::size_t bytes);
  void (*release)(void* block);
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* buffer, std::size_t bytes);
  ssize_t (*write)(int fd, const void* buffer, std::size_t bytes);
  off_t (*seek)(int fd, off_t offset, int whence);
  int (*truncate)(int fd, off_t length);
  int (*sync)(int fd);
  void* (*map)(void* address, std::size_t length, int protection, int flags, int fd, off_t offset);
  int (*unmap)(void* address, std::size_t length);
};

// The table in use. Fault injection wraps these entries.
const OsCalls& Os();

// Allocation through the table, honouring the allocation countdown. Null when it fails.
void* OsAllocate(std::size_t bytes);
void* OsReallocate(void* block, std::size_t bytes);

// A file write through the table, honouring the write countdown and the short-write limit.
// Returns the bytes written, or -1 with errno set.
ssize_t OsWriteFile(int fd, const void* buffer, std::size_t bytes);

}  // namespace lumo::platform::detail
