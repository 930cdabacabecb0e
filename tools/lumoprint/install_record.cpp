// The installation record: "size hash path" lines, the path UTF-8; and the whole-file write.
#include "install_record.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <time.h>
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

namespace {

// A stamp is kept only once its change time is this far behind the clock: file times come from a
// coarse clock, and a write in the same tick as the reading would leave the stamp unchanged.
constexpr long long kSettledNanoseconds = 1000000000;

long long Nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000 + t.tv_nsec; }

std::optional<FileStamp> StampOf(const std::filesystem::path& host) {
  struct stat status {};
  if (::stat(host.c_str(), &status) != 0) return std::nullopt;
  return FileStamp{status.st_dev, status.st_ino, static_cast<std::uintmax_t>(status.st_size),
                   Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim)};
}

bool Settled(const FileStamp& stamp) {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return stamp.changed < Nanoseconds(now) - kSettledNanoseconds;
}

}  // namespace

DigestCache::DigestCache(std::filesystem::path stamps) : stampFile_(std::move(stamps)) {
  if (stampFile_.empty()) return;
  // "device inode size modified changed hash path" lines.
  std::ifstream in(stampFile_, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (in.eof()) break;  // a last line without its end was cut off
    std::istringstream fields(line);
    Stamped entry;
    std::string path;
    FileStamp& stamp = entry.stamp;
    if (!(fields >> stamp.device >> stamp.inode >> stamp.size >> stamp.modified >> stamp.changed >>
          entry.digest.hash) ||
        entry.digest.hash.size() != 2 * crypto_generichash_BYTES || fields.get() != ' ' ||
        !std::getline(fields, path) || path.empty()) {
      stamped_.clear();
      return;
    }
    entry.digest.size = stamp.size;
    stamped_[path] = entry;
  }
}

std::optional<FileDigest> DigestCache::Of(const std::filesystem::path& host) {
  const std::optional<FileStamp> before = StampOf(host);
  if (!before) return std::nullopt;
  const std::pair<std::uintmax_t, std::uintmax_t> identity{before->device, before->inode};
  const auto found = known_.find(identity);
  if (found != known_.end()) return found->second;
  const auto kept = stamped_.find(host.string());
  if (kept != stamped_.end() && kept->second.stamp == *before) return known_[identity] = kept->second.digest;
  const std::optional<FileDigest> digest = DigestOf(host);
  // Only a file that stood still while it was read, long enough ago, keeps its stamp.
  if (digest && !stampFile_.empty() && StampOf(host) == before && Settled(*before)) {
    stamped_[host.string()] = {*before, *digest};
    changed_ = true;
  }
  return known_[identity] = digest;
}

int DigestCache::Save() const {
  if (!changed_ || stampFile_.empty()) return 0;
  std::string text;
  for (const auto& [path, entry] : stamped_) {
    const FileStamp& stamp = entry.stamp;
    text += std::to_string(stamp.device) + " " + std::to_string(stamp.inode) + " " + std::to_string(stamp.size) + " " +
            std::to_string(stamp.modified) + " " + std::to_string(stamp.changed) + " " + entry.digest.hash + " " +
            path + "\n";
  }
  return WriteWholeFile(stampFile_, text, 0600);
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
