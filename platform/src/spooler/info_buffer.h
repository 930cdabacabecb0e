// Packs spooler information structures and the strings and blocks they point at into one
// caller buffer, as the spooler's Get/Enum functions return them: the structures first, in an
// array, then each structure's variable data.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/base.h"

namespace lumo::platform::detail {

class InfoBuffer {
 public:
  explicit InfoBuffer(std::size_t structSize) : structSize_(structSize) {}

  // Starts the next structure from a copy of `fixed` (structSize bytes).
  void BeginRecord(const void* fixed);
  // The pointer field at `fieldOffset` of the current structure points at a copy of `text`
  // with its terminator; without text it stays null.
  void AddString(std::size_t fieldOffset, const std::optional<std::u16string>& text);
  // Points the field at `bytes` bytes copied from `data`, aligned to `align`.
  void AddBlock(std::size_t fieldOffset, const void* data, std::size_t bytes, std::size_t align);

  std::size_t RecordCount() const { return records_.size(); }
  // Bytes the whole answer needs.
  std::size_t Needed() const;
  // Writes everything into `buffer` when it holds Needed() bytes; false (nothing written) when not.
  bool WriteTo(BYTE* buffer, std::size_t size) const;

 private:
  struct Item {
    std::size_t fieldOffset;
    std::vector<BYTE> bytes;
    std::size_t align;
  };
  struct Record {
    std::vector<BYTE> fixed;
    std::vector<Item> items;
  };
  std::size_t structSize_;
  std::vector<Record> records_;
};

// Answers a Get/Enum call from `info`: sets *pcbNeeded, and either fills the buffer (TRUE) or
// fails with ERROR_INSUFFICIENT_BUFFER (FALSE) when it is missing or too small.
BOOL AnswerWithInfo(const InfoBuffer& info, LPBYTE buffer, DWORD size, LPDWORD pcbNeeded);

}  // namespace lumo::platform::detail
