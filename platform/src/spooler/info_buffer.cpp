// Packing of spooler information structures with their strings into one caller buffer.
#include "spooler/info_buffer.h"

#include <limits>

#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

std::size_t AlignUp(std::size_t value, std::size_t align) { return (value + align - 1) / align * align; }

}  // namespace

void InfoBuffer::BeginRecord(const void* fixed) {
  Record record;
  record.fixed.resize(structSize_);
  std::memcpy(record.fixed.data(), fixed, structSize_);
  records_.push_back(std::move(record));
}

void InfoBuffer::AddString(std::size_t fieldOffset, const std::optional<std::u16string>& text) {
  if (!text) return;
  const std::size_t bytes = (text->size() + 1) * sizeof(char16_t);
  AddBlock(fieldOffset, text->c_str(), bytes, alignof(char16_t));
}

void InfoBuffer::AddBlock(std::size_t fieldOffset, const void* data, std::size_t bytes, std::size_t align) {
  Item item{fieldOffset, std::vector<BYTE>(bytes), align};
  if (bytes != 0) std::memcpy(item.bytes.data(), data, bytes);
  records_.back().items.push_back(std::move(item));
}

std::size_t InfoBuffer::Needed() const {
  std::size_t offset = structSize_ * records_.size();
  for (const Record& record : records_) {
    for (const Item& item : record.items) offset = AlignUp(offset, item.align) + item.bytes.size();
  }
  return offset;
}

bool InfoBuffer::WriteTo(BYTE* buffer, std::size_t size) const {
  if (buffer == nullptr || size < Needed()) return false;
  std::size_t offset = structSize_ * records_.size();
  for (std::size_t r = 0; r < records_.size(); ++r) {
    BYTE* fixed = buffer + r * structSize_;
    std::memcpy(fixed, records_[r].fixed.data(), structSize_);
    for (const Item& item : records_[r].items) {
      offset = AlignUp(offset, item.align);
      BYTE* target = buffer + offset;
      if (!item.bytes.empty()) std::memcpy(target, item.bytes.data(), item.bytes.size());
      std::memcpy(fixed + item.fieldOffset, &target, sizeof(target));
      offset += item.bytes.size();
    }
  }
  return true;
}

BOOL AnswerWithInfo(const InfoBuffer& info, LPBYTE buffer, DWORD size, LPDWORD pcbNeeded) {
  const std::size_t needed = info.Needed();
  if (needed > std::numeric_limits<DWORD>::max()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  *pcbNeeded = static_cast<DWORD>(needed);
  if (buffer == nullptr || size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info.WriteTo(buffer, size);
  return TRUE;
}

}  // namespace lumo::platform::detail
