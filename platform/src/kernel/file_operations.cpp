// Operations on files by name: delete, move, copy, attributes and directories.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "internal/text.h"
#include "kernel/files.h"
#include "kernel/orphan_files.h"
#include "kernel/paths.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

namespace fs = std::filesystem;

// A mapped path and what is there now.
struct Target {
  // `host` is used only when `error` is ERROR_SUCCESS; Resolve hands out no other Target.
  PathResult path;
  bool exists = false;
  // Filled only when `exists` is true, so its device, inode and mode are read after that test.
  struct stat st {};
};

// Fails for a null name or one that cannot be mapped, with the last error set, so callers just
// return. A missing file is still a result, because the calls that create something need its host
// path.
std::optional<Target> Resolve(LPCWSTR name) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  Target target;
  target.path = MapWindowsPathEx(std::u16string_view(name, Length16(name)));
  if (target.path.error != ERROR_SUCCESS) {
    SetLastError(target.path.error);
    return std::nullopt;
  }
  // Follows symbolic links, and any failure of stat counts as not there.
  target.exists = ::stat(target.path.host.c_str(), &target.st) == 0;
  return target;
}

// ERROR_FILE_NOT_FOUND when only the last component is missing, else ERROR_PATH_NOT_FOUND.
DWORD MissingError(const fs::path& host) {
  // The overload with an error code does not throw; a parent that cannot be examined counts as
  // missing.
  std::error_code ec;
  return fs::is_directory(host.parent_path(), ec) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// Also false when the parent is something other than a directory.
bool ParentExists(const fs::path& host) {
  std::error_code ec;
  return fs::is_directory(host.parent_path(), ec);
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The owner's write bit stands for the Windows read-only attribute: mode 0444 is read-only, 0644
// is not.
bool ReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// The last component of a Windows path as the caller spelled it, for a rename that changes only case.
std::string LastComponent(LPCWSTR name) {
  std::u16string text(name, Length16(name));
  // Drops what does not belong to the name at its end: "C:\temp\Notes. " becomes "C:\temp\Notes",
  // and the result is "Notes".
  while (!text.empty() && (text.back() == u'\\' || text.back() == u'/' || text.back() == u'.' || text.back() == u' ')) {
    text.pop_back();
  }
  // The colon counts as a separator too, so "C:Notes" also gives "Notes".
  const std::size_t cut = text.find_last_of(u"\\/:");
  return ToUtf8(cut == std::u16string::npos ? text : text.substr(cut + 1));
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

// Deletes files only; RemoveDirectoryW is there for directories.
LUMO_API BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
  auto target = Resolve(lpFileName);
  if (!target) return FALSE;
  if (!target->exists) return Fail(MissingError(target->path.host));
  // Tested here because unlink goes by the permissions of the directory and would remove a
  // read-only file.
  if (S_ISDIR(target->st.st_mode) || ReadOnly(target->st)) return Fail(ERROR_ACCESS_DENIED);
  // Held until the function returns, so the sharing check and the unlink happen under one lock.
  auto lock = FilesLock();
  // The file is identified by device and inode, not by name, so another spelling or a hard link
  // leads to the same entry.
  DWORD error = CheckSharing(target->st.st_dev, target->st.st_ino, kRightDelete,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (error != ERROR_SUCCESS) return Fail(error);
  if (::unlink(target->path.host.c_str()) != 0) return Fail(ErrorFromErrno(errno));
  // Uses the numbers from Resolve, since the name can no longer be looked up after the unlink.
  ReleaseTempFile(target->st.st_dev, target->st.st_ino);
  return TRUE;
}

// A name that gives no wide path is passed as null and ends as ERROR_INVALID_PARAMETER in Resolve.
LUMO_API BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
  auto name = WidePath(lpFileName);
  return DeleteFileW(name ? name->c_str() : nullptr);
}

// Settles first whether an existing name may be replaced, then renames, and falls back to copy and
// delete across file systems. The destination's folder must already exist.
LUMO_API BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  auto from = Resolve(lpExistingFileName);
  if (!from) return FALSE;
  auto to = Resolve(lpNewFileName);
  if (!to) return FALSE;
  if (!from->exists) return Fail(MissingError(from->path.host));
  if (!ParentExists(to->path.host)) return Fail(ERROR_PATH_NOT_FOUND);
  auto lock = FilesLock();
  const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // The move takes the old name away, so it needs the same right as a deletion.
  DWORD error = CheckSharing(from->st.st_dev, from->st.st_ino, kRightDelete, shareAll);
  if (error != ERROR_SUCCESS) return Fail(error);
  fs::path destination = to->path.host;
  bool replace = false;
  if (to->exists) {
    // Names match without regard to case, so moving report.txt to Report.TXT finds the source
    // itself as the destination. This needs no MOVEFILE_REPLACE_EXISTING.
    if (to->st.st_dev == from->st.st_dev && to->st.st_ino == from->st.st_ino) {
      // The same file under another case: the new name keeps the caller's spelling.
      destination = to->path.host.parent_path() / LastComponent(lpNewFileName);
      // The spelling is the same as well, so there is nothing to rename.
      if (destination == from->path.host) return TRUE;
      replace = true;
    } else {
      if ((dwFlags & MOVEFILE_REPLACE_EXISTING) == 0) return Fail(ERROR_ALREADY_EXISTS);
      // A directory neither replaces anything nor is replaced, and a read-only file is kept even
      // with the flag.
      if (S_ISDIR(to->st.st_mode) || S_ISDIR(from->st.st_mode) || ReadOnly(to->st)) return Fail(ERROR_ACCESS_DENIED);
      // The replaced file loses its name too, so its open handles are checked like those of the
      // source.
      error = CheckSharing(to->st.st_dev, to->st.st_ino, kRightDelete, shareAll);
      if (error != ERROR_SUCCESS) return Fail(error);
      replace = true;
    }
  }
  // Without replacement the kernel refuses an existing name, so a racing creator is not overwritten.
  const int rc = replace ? std::rename(from->path.host.c_str(), destination.c_str())
                         : ::renameat2(AT_FDCWD, from->path.host.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE);
  if (rc != 0) {
    // A rename cannot cross file systems. A file is copied instead; a directory falls through to
    // the error below.
    if (errno == EXDEV && !S_ISDIR(from->st.st_mode)) {
      std::error_code ec;
      fs::copy_file(from->path.host, destination,
                    replace ? fs::copy_options::overwrite_existing : fs::copy_options::none, ec);
      // Returns before the unlink, so a failed copy leaves the source in place.
      if (ec) return Fail(ErrorFromErrno(ec.value()));
      ::unlink(from->path.host.c_str());
      return TRUE;
    }
    return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno));
  }
  return TRUE;
}

// Passes no replace flag, so a different file under the new name gives ERROR_ALREADY_EXISTS, while
// a change of case still works.
LUMO_API BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

LUMO_API BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  auto from = WidePath(lpExistingFileName);
  auto to = WidePath(lpNewFileName);
  return MoveFileW(from ? from->c_str() : nullptr, to ? to->c_str() : nullptr);
}

// The source is checked for reading and an existing destination for writing, both under the lock
// that is held through the copy.
LUMO_API BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  auto from = Resolve(lpExistingFileName);
  if (!from) return FALSE;
  auto to = Resolve(lpNewFileName);
  if (!to) return FALSE;
  if (!from->exists) return Fail(MissingError(from->path.host));
  if (S_ISDIR(from->st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (!ParentExists(to->path.host)) return Fail(ERROR_PATH_NOT_FOUND);
  auto lock = FilesLock();
  const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  DWORD error = CheckSharing(from->st.st_dev, from->st.st_ino, kRightRead, shareAll);
  if (error != ERROR_SUCCESS) return Fail(error);
  if (to->exists) {
    // Caught before bFailIfExists is looked at, since overwriting a file with itself would destroy
    // its contents.
    if (to->st.st_dev == from->st.st_dev && to->st.st_ino == from->st.st_ino) return Fail(ERROR_SHARING_VIOLATION);
    if (bFailIfExists) return Fail(ERROR_FILE_EXISTS);
    if (S_ISDIR(to->st.st_mode) || ReadOnly(to->st)) return Fail(ERROR_ACCESS_DENIED);
    error = CheckSharing(to->st.st_dev, to->st.st_ino, kRightWrite, shareAll);
    if (error != ERROR_SUCCESS) return Fail(error);
  }
  std::error_code ec;
  // The options repeat the bFailIfExists test for a file that appeared after Resolve; copy_file
  // then reports EEXIST, which becomes ERROR_FILE_EXISTS.
  fs::copy_file(from->path.host, to->path.host,
                bFailIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing, ec);
  if (ec) return Fail(ec.value() == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(ec.value()));
  return TRUE;
}

LUMO_API DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
  auto target = Resolve(lpFileName);
  if (!target) return INVALID_FILE_ATTRIBUTES;
  if (!target->exists) {
    SetLastError(MissingError(target->path.host));
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISDIR(target->st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  // The archive bit is set for any file, so the value is never 0: 0x20 for a plain file, 0x21 for
  // a read-only one.
  return FILE_ATTRIBUTE_ARCHIVE | (ReadOnly(target->st) ? FILE_ATTRIBUTE_READONLY : 0u);
}

LUMO_API DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
  auto name = WidePath(lpFileName);
  return GetFileAttributesW(name ? name->c_str() : nullptr);
}

// Makes a single level; a missing parent is an error and is not created.
LUMO_API BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
  auto target = Resolve(lpPathName);
  if (!target) return FALSE;
  if (target->exists) return Fail(ERROR_ALREADY_EXISTS);
  if (!ParentExists(target->path.host)) return Fail(ERROR_PATH_NOT_FOUND);
  // The process umask narrows these permissions.
  if (::mkdir(target->path.host.c_str(), 0777) != 0) {
    // The name may have been taken since Resolve looked, which gives the same error as the test
    // above.
    return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno));
  }
  return TRUE;
}

LUMO_API BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
  auto target = Resolve(lpPathName);
  if (!target) return FALSE;
  if (!target->exists) return Fail(MissingError(target->path.host));
  if (!S_ISDIR(target->st.st_mode)) return Fail(ERROR_DIRECTORY);
  // rmdir removes an empty directory only, so one with contents fails here and its errno is
  // translated.
  if (::rmdir(target->path.host.c_str()) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}
