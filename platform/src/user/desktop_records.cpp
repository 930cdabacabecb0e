// Window records under ROOT/desktop/: their byte layout, the private folder and the files.
#include "user/desktop_records.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "user/desktop_bytes.h"

namespace lumo::platform::detail {
namespace {

// Record layout, little-endian:
//   0  "LUMOWND1"
//   8  u64 handle
//  16  u32 process id
//  20  u32 thread id
//  24  u32 flags (bit 0: visible; no other bit is defined)
//  28  u32 class name length, in UTF-16 code units
//  32  u32 title length, in UTF-16 code units
//  36  u64 creation stamp
//  44  class name, then title, UTF-16 without terminators
constexpr std::array<char, 8> kMagic = {'L', 'U', 'M', 'O', 'W', 'N', 'D', '1'};
constexpr std::size_t kHeaderSize = 44;
// DecodeRecord refuses a record with any other bit set, so a new flag makes records that existing
// readers reject.
constexpr std::uint32_t kVisibleFlag = 1;
// Comes to 44 + 2 * (256 + 4096) = 8748 bytes.
constexpr std::size_t kMaxRecordSize = kHeaderSize + 2 * (kMaxRecordClass + kMaxRecordTitle);

// The caller must have sized the buffer for the text. Empty text is skipped, as its data pointer
// may be null, which memcpy does not allow.
void PutText(std::vector<std::uint8_t>& out, std::size_t offset, std::u16string_view text) {
  if (!text.empty()) std::memcpy(out.data() + offset, text.data(), text.size() * 2);
}

// Checks no bounds: DecodeRecord calls it only after the lengths have been matched against the
// number of bytes. Copying also avoids reading 16-bit units through a pointer that may be
// misaligned.
std::u16string GetText(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count) {
  std::u16string text(count, u'\0');
  if (count != 0) std::memcpy(text.data(), bytes.data() + offset, count * 2);
  return text;
}

// Lower case only, matching what RecordName and SocketName print, so each handle or tag has
// exactly one accepted spelling.
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

// Both texts are cut to their limits first, so the result never exceeds kMaxRecordSize. A class
// name of 6 units and a title of 10 give 44 + 32 = 76 bytes, with the title starting at 56.
std::vector<std::uint8_t> EncodeRecord(const WindowRecord& record) {
  const std::u16string_view cls = std::u16string_view(record.className).substr(0, kMaxRecordClass);
  const std::u16string_view title = std::u16string_view(record.title).substr(0, kMaxRecordTitle);
  std::vector<std::uint8_t> out(kHeaderSize + 2 * (cls.size() + title.size()));
  std::memcpy(out.data(), kMagic.data(), kMagic.size());
  Put<std::uint64_t>(out, 8, record.handle);
  Put<std::uint32_t>(out, 16, record.pid);
  Put<std::uint32_t>(out, 20, record.thread);
  Put<std::uint32_t>(out, 24, record.visible ? kVisibleFlag : 0);
  Put<std::uint32_t>(out, 28, static_cast<std::uint32_t>(cls.size()));
  Put<std::uint32_t>(out, 32, static_cast<std::uint32_t>(title.size()));
  Put<std::uint64_t>(out, 36, record.stamp);
  PutText(out, kHeaderSize, cls);
  PutText(out, kHeaderSize + 2 * cls.size(), title);
  return out;
}

// Exactly one half of the result is filled: the record when every check passes, otherwise the
// error. The header's length is checked before any field is read, and the texts are copied last.
DecodedRecord DecodeRecord(std::span<const std::uint8_t> bytes) {
  DecodedRecord decoded;
  if (bytes.size() < kHeaderSize) {
    decoded.error = "record of " + std::to_string(bytes.size()) + " bytes is shorter than its 44-byte header";
    return decoded;
  }
  if (std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) {
    decoded.error = "record does not start with LUMOWND1";
    return decoded;
  }
  WindowRecord record;
  record.handle = Get<std::uint64_t>(bytes, 8);
  record.pid = Get<std::uint32_t>(bytes, 16);
  record.thread = Get<std::uint32_t>(bytes, 20);
  const auto flags = Get<std::uint32_t>(bytes, 24);
  const auto classLength = Get<std::uint32_t>(bytes, 28);
  const auto titleLength = Get<std::uint32_t>(bytes, 32);
  record.stamp = Get<std::uint64_t>(bytes, 36);
  if ((flags & ~kVisibleFlag) != 0) {
    decoded.error = "record flags " + std::to_string(flags) + " at offset 24 hold undefined bits";
    return decoded;
  }
  // A title may be empty, a class name may not.
  if (classLength == 0 || classLength > kMaxRecordClass || titleLength > kMaxRecordTitle) {
    decoded.error = "record text lengths " + std::to_string(classLength) + " and " + std::to_string(titleLength) +
                    " at offset 28 are out of range";
    return decoded;
  }
  // The size must match exactly, so both cut-off records and trailing bytes are refused. Lengths 4
  // and 3 call for 44 + 14 = 58 bytes.
  const std::size_t expected = kHeaderSize + 2 * (std::size_t{classLength} + titleLength);
  if (bytes.size() != expected) {
    decoded.error = "record of " + std::to_string(bytes.size()) + " bytes, its lengths say " + std::to_string(expected);
    return decoded;
  }
  // The process id is stored twice, in its own field and in the handle's upper half; a record
  // whose two copies disagree is refused, as is process id 0.
  if (record.pid == 0 || record.pid != PidOfTag(TagOfHandle(record.handle))) {
    decoded.error = "record's process id " + std::to_string(record.pid) + " is not the one its handle names";
    return decoded;
  }
  record.visible = (flags & kVisibleFlag) != 0;
  record.className = GetText(bytes, kHeaderSize, classLength);
  record.title = GetText(bytes, kHeaderSize + 2 * std::size_t{classLength}, titleLength);
  decoded.record = std::move(record);
  return decoded;
}

// Sixteen zero-padded digits give all names the same length: handle 0x014004D200010001 becomes
// w014004d200010001.rec.
std::string RecordName(std::uint64_t handle) {
  char name[32];
  std::snprintf(name, sizeof name, "w%016" PRIx64 ".rec", handle);
  return name;
}

// The strict inverse of RecordName: 1 + 16 + 4 = 21 characters. The dotted temporary names of
// WriteRecord do not pass, so unfinished records are not listed.
std::optional<std::uint64_t> HandleOfRecordName(std::string_view name) {
  if (name.size() != 21 || name[0] != 'w' || name.substr(17) != ".rec") return std::nullopt;
  std::uint64_t handle = 0;
  for (char c : name.substr(1, 16)) {
    if (!IsHex(c)) return std::nullopt;
    // Each digit shifts the earlier ones up by four bits: "1f" gives 1, then 16 + 15 = 31.
    handle = handle << 4 | static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  return handle;
}

std::string SocketName(std::uint32_t tag) {
  char name[32];
  std::snprintf(name, sizeof name, "p%08" PRIx32 ".sock", tag);
  return name;
}

// A folder that cannot be opened gives an empty list. No socket is connected to, so a listed tag
// does not prove that its process still answers.
std::vector<std::uint32_t> ListSockets(const std::filesystem::path& folder) {
  std::vector<std::uint32_t> tags;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return tags;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // The length of a SocketName: 1 + 8 + 5 characters.
    if (name.size() != 14 || name[0] != 'p' || name.substr(9) != ".sock") continue;
    std::uint32_t tag = 0;
    bool hex = true;
    for (char c : name.substr(1, 8)) {
      // After a character that is no digit the tag is meaningless, but the flag stays false and
      // the tag is dropped below.
      hex = hex && IsHex(c);
      tag = tag << 4 | static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    if (hex) tags.push_back(tag);
  }
  ::closedir(dir);
  return tags;
}

bool WriteRecord(const std::filesystem::path& folder, const WindowRecord& record) {
  const std::vector<std::uint8_t> bytes = EncodeRecord(record);
  const std::filesystem::path target = folder / RecordName(record.handle);
  // It lies in the same folder because rename replaces a file in one step only within a file
  // system.
  const std::filesystem::path temporary = folder / ("." + RecordName(record.handle) + ".new");
  // Our own leftover of an interrupted write is replaced; a link planted there is not followed.
  ::unlink(temporary.c_str());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t written = 0;
  // A write may take only part of the bytes, so the loop goes on from where it stopped. An error
  // other than an interruption ends it, and the count then falls short of the record's size.
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // The close comes first in the condition so that the descriptor is released even after a short
  // write; an error it reports counts as a failed write.
  const bool ok = ::close(fd) == 0 && written == bytes.size();
  // On failure only the temporary file is removed; an earlier record under the final name stays as
  // it was.
  if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// The result of the removal is not reported, so a record that is already gone is no error.
void RemoveRecord(const std::filesystem::path& folder, std::uint64_t handle) {
  ::unlink((folder / RecordName(handle)).c_str());
}

// Handles come in whatever order the folder yields them, not by age; the stamps are inside the
// records.
std::vector<std::uint64_t> ListRecords(const std::filesystem::path& folder) {
  std::vector<std::uint64_t> handles;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return handles;
  while (const dirent* entry = ::readdir(dir))
    if (auto handle = HandleOfRecordName(entry->d_name)) handles.push_back(*handle);
  ::closedir(dir);
  return handles;
}

DecodedRecord ReadRecord(const std::filesystem::path& folder, std::uint64_t handle) {
  DecodedRecord decoded;
  // O_NONBLOCK keeps the open from hanging if the name belongs to a pipe with no writer, and
  // O_NOFOLLOW makes it fail on a symbolic link.
  const int fd = ::open((folder / RecordName(handle)).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    decoded.error = "record cannot be opened";
    return decoded;
  }
  struct stat st {};
  // The check is made on the open descriptor, not the path, so it holds for the very file that is
  // read even if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
    ::close(fd);
    decoded.error = "record is no regular file of this user";
    return decoded;
  }
  // One byte more than the largest record shows a file that is too long without reading it all.
  std::vector<std::uint8_t> bytes(kMaxRecordSize + 1);
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (filled > kMaxRecordSize) {
    decoded.error = "record is longer than the largest record";
    return decoded;
  }
  decoded = DecodeRecord(std::span(bytes.data(), filled));
  // Catches a valid record stored under another handle's name. The record is dropped after the
  // message has used it, so the caller gets only the error.
  if (decoded.record && decoded.record->handle != handle) {
    decoded.error = "record names handle " + std::to_string(decoded.record->handle) + ", its file another";
    decoded.record.reset();
  }
  return decoded;
}

}  // namespace lumo::platform::detail
