// What an installation put into the machine root, recorded so that the next run can tell an
// installation that is still right (and skip it) from one to repair: each file's size and
// content hash by its Windows path, and the whole-file writes the installation makes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace lumo::print {

struct FileDigest {
  std::uintmax_t size = 0;
  std::string hash;  // BLAKE2b-256, hex
  bool operator==(const FileDigest&) const = default;
};

// The digest of a host file; none when it cannot be read.
std::optional<FileDigest> DigestOf(const std::filesystem::path& host);

// What tells an unchanged file from a changed one without reading it: any write, truncation or
// replacement moves its change time, which no one can set back.
struct FileStamp {
  std::uintmax_t device = 0, inode = 0, size = 0;
  long long modified = 0, changed = 0;  // nanoseconds
  bool operator==(const FileStamp&) const = default;
};

// Digests of files met several times under different names (a build's file, its staged copy
// and the driver's entry are often one file, hard-linked): each file is read once. With a
// stamp file, the digest of a file whose stamp is as stored there is not read at all.
class DigestCache {
 public:
  // `stamps`: the file of stamps and digests kept between runs (empty: none); a missing or
  // damaged one costs reading the files again, nothing else.
  explicit DigestCache(std::filesystem::path stamps = {});
  std::optional<FileDigest> Of(const std::filesystem::path& host);
  // Keeps the stamps of the files read since, when they changed; 0 or the errno of the failure.
  int Save() const;

 private:
  struct Stamped {
    FileStamp stamp;
    FileDigest digest;
  };
  std::filesystem::path stampFile_;
  std::map<std::string, Stamped> stamped_;  // by host path
  bool changed_ = false;
  std::map<std::pair<std::uintmax_t, std::uintmax_t>, std::optional<FileDigest>> known_;  // device, inode
};

// Windows path (as installed) -> digest.
using InstallRecord = std::map<std::u16string, FileDigest>;

// A missing or damaged record reads as empty: everything is installed again.
InstallRecord ReadInstallRecord(const std::filesystem::path& host);
// 0, or the errno of the failure.
int WriteInstallRecord(const std::filesystem::path& host, const InstallRecord& record);

// Writes `bytes` as the whole of `host`: under a private name in the same folder first, synced
// and then renamed into place, so that a process starting at the same time finds either the
// old file or the new one. 0, or the errno of the failure (nothing is left behind).
int WriteWholeFile(const std::filesystem::path& host, const std::string& bytes, unsigned mode);

}  // namespace lumo::print
