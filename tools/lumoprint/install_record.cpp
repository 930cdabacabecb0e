// The installation record: "size hash path" lines, the path UTF-8; and the whole-file write.
#include "install_record.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "print_text.h"

namespace lumo::print {

std::optional<FileDigest> DigestOf(const std::filesystem::path& host) {
  if (sodium_init() < 0) return std::nullopt;
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
  std::vector<unsigned char> piece(1 << 16);
  FileDigest result;
  for (;;) {
    const ssize_t n = ::read(fd, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    crypto_generichash_update(&state, piece.data(), static_cast<unsigned long long>(n));
    result.size += static_cast<std::uintmax_t>(n);
  }
  ::close(fd);
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash_final(&state, digest, sizeof digest);
  static const char kHex[] = "0123456789abcdef";
  for (unsigned char byte : digest) {
    result.hash += kHex[byte >> 4];
    result.hash += kHex[byte & 15];
  }
  return result;
}

std::optional<FileDigest> DigestCache::Of(const std::filesystem::path& host) {
  struct stat status {};
  if (::stat(host.c_str(), &status) != 0) return std::nullopt;
  const std::pair<std::uintmax_t, std::uintmax_t> identity{status.st_dev, status.st_ino};
  const auto found = known_.find(identity);
  if (found != known_.end()) return found->second;
  return known_[identity] = DigestOf(host);
}

InstallRecord ReadInstallRecord(const std::filesystem::path& host) {
  InstallRecord record;
  std::ifstream in(host, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // A last line without its end was cut off: the record is not whole.
    if (in.eof()) return {};
    std::istringstream fields(line);
    FileDigest digest;
    std::string path;
    if (!(fields >> digest.size >> digest.hash) || digest.hash.size() != 2 * crypto_generichash_BYTES ||
        fields.get() != ' ' || !std::getline(fields, path) || path.empty()) {
      return {};
    }
    record[FromUtf8(path)] = digest;
  }
  return record;
}

int WriteInstallRecord(const std::filesystem::path& host, const InstallRecord& record) {
  std::string text;
  for (const auto& [path, digest] : record) {
    text += std::to_string(digest.size) + " " + digest.hash + " " + ToUtf8(path) + "\n";
  }
  return WriteWholeFile(host, text, 0600);
}

int WriteWholeFile(const std::filesystem::path& host, const std::string& bytes, unsigned mode) {
  std::random_device random;
  const std::filesystem::path staged =
      host.parent_path() / ("." + host.filename().string() + "." + std::to_string(::getpid()) + "." +
                            std::to_string(random()) + ".staging");
  const int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return errno;
  std::size_t done = 0;
  int failure = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  ::close(fd);
  if (failure == 0 && ::rename(staged.c_str(), host.c_str()) != 0) failure = errno;
  if (failure != 0) ::unlink(staged.c_str());
  return failure;
}

}  // namespace lumo::print
