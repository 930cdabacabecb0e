// Files that can hold job data carry an advisory lock for as long as the process that made them
// needs them, so that a later job can tell the files of a process that died (killed, crashed)
// from files still in use, and remove them.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace lumo::platform::detail {

// <at most three prefix characters><one to four hex digits>.TMP: a name GetTempFileNameW makes.
bool IsTempFileName(std::string_view name);

// Locks a file this process has just created (O_EXCL). false when another process removed it
// as an orphan between its creation and the lock: the caller closes it and makes another.
bool LockNewFile(int fd);

// Keeps `fd` (a file just made by GetTempFileNameW and locked) open until the file is deleted
// through DeleteFileW or the process ends. Takes ownership of `fd`.
void HoldTempFile(int fd, dev_t device, ino_t inode);
// Ends the hold of a file that DeleteFileW removed; nothing for a file that is not held.
void ReleaseTempFile(dev_t device, ino_t inode);
// The file is one this process holds.
bool IsHeldTempFile(dev_t device, ino_t inode);
// Drops every hold (platform reset).
void ReleaseAllTempFiles();

// Removes the regular files of `folder` whose names `matches` accepts, that belong to this
// user and that no process has locked or open through CreateFileW. Symbolic links are left alone.
void RemoveOrphanedFiles(const std::filesystem::path& folder, bool (*matches)(std::string_view name));

// The same for the names GetTempFileNameW makes, in the machine root's temporary folder.
void RemoveOrphanedTempFiles();

}  // namespace lumo::platform::detail
