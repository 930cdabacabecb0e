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

// Digests of files met several times under different names (a build's file, its staged copy
// and the driver's entry are often one file, hard-linked): each file is read once.
class DigestCache {
 public:
  std::optional<FileDigest> Of(const std::filesystem::path& host);

 private:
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
