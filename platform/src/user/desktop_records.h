// The records of top-level windows that each process keeps under ROOT/desktop/, the folder
// that holds them and the names of its files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumo::platform::detail {

// Handles carry the owning process's tag in their upper half: its process id in the low 22
// bits (the largest Linux allows) and 9 random bits, so that a handle of a process that died
// is not taken for one of a later process that got the same id.
inline constexpr std::uint32_t kTagPidMask = 0x3FFFFF;
inline std::uint32_t PidOfTag(std::uint32_t tag) { return tag & kTagPidMask; }
inline std::uint32_t TagOfHandle(std::uint64_t handle) { return static_cast<std::uint32_t>(handle >> 32); }

// A window title longer than this is published cut; a class name longer than this cannot
// be registered in practice.
inline constexpr std::size_t kMaxRecordTitle = 4096;
inline constexpr std::size_t kMaxRecordClass = 256;

struct WindowRecord {
  std::uint64_t handle = 0;
  std::uint32_t pid = 0;
  std::uint32_t thread = 0;
  bool visible = false;
  // Creation time in nanoseconds: newer windows come first, as they open on top.
  std::uint64_t stamp = 0;
  std::u16string className;
  std::u16string title;

  bool operator==(const WindowRecord&) const = default;
};

std::vector<std::uint8_t> EncodeRecord(const WindowRecord& record);

// The record, or why the bytes are none.
struct DecodedRecord {
  std::optional<WindowRecord> record;
  std::string error;
};
DecodedRecord DecodeRecord(std::span<const std::uint8_t> bytes);

// ROOT/desktop/, made (mode 0700) when `create` and missing. Null when it is missing, or is
// not a folder of this user that only this user can reach (said once on standard error):
// nothing of another user's is read or served.
std::optional<std::filesystem::path> DesktopFolder(bool create);

std::string RecordName(std::uint64_t handle);
// The handle a record file's name stands for; null for a name that is no record's.
std::optional<std::uint64_t> HandleOfRecordName(std::string_view name);
std::string SocketName(std::uint32_t tag);
// The process tags of the sockets in the folder, by their file names.
std::vector<std::uint32_t> ListSockets(const std::filesystem::path& folder);

// Writes the record under its name (0600, through a private temporary file renamed into
// place, so that a reader never sees half a record); false when the folder refuses.
bool WriteRecord(const std::filesystem::path& folder, const WindowRecord& record);
void RemoveRecord(const std::filesystem::path& folder, std::uint64_t handle);
// The handles of the records in the folder, by their file names.
std::vector<std::uint64_t> ListRecords(const std::filesystem::path& folder);
// Reads a record file; a file that is missing, no regular file, too large, damaged or that
// does not say what its name says is refused with the reason.
DecodedRecord ReadRecord(const std::filesystem::path& folder, std::uint64_t handle);

}  // namespace lumo::platform::detail
