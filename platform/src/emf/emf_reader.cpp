// The metafile reader: the header, then each record bounded by the file and by its own
// type's rules, up to the end-of-file record.
#include "emf/emf_reader.h"

#include <algorithm>
#include <cstdio>

namespace lumo::platform::emf {
namespace {

constexpr DWORD kRecordHeaderSize = 8;
constexpr DWORD kShortestHeader = 88;  // the header without its pixel format and micrometres

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

std::string HeaderError(const std::string& reason) { return "the header: " + reason; }

// The header's own fields: the signature, a size inside the file, a reference device with a
// size (the player divides by it) and a description inside the header.
bool CheckHeader(const std::vector<BYTE>& bytes, ENHMETAHEADER* header, DWORD* end, std::string* error) {
  if (bytes.size() < kShortestHeader) {
    *error = HeaderError("the file holds " + std::to_string(bytes.size()) + " bytes, fewer than a header's " +
                         std::to_string(kShortestHeader));
    return false;
  }
  const DWORD type = Read32(bytes.data(), 0), size = Read32(bytes.data(), 4);
  if (type != EMR_HEADER || Read32(bytes.data(), 40) != ENHMETA_SIGNATURE) {
    *error = HeaderError("this is not an enhanced metafile (type " + std::to_string(type) + ", signature " +
                         Hex(Read32(bytes.data(), 40)) + ")");
    return false;
  }
  if (size < kShortestHeader || size % 4 != 0 || size > bytes.size()) {
    *error = HeaderError("its size of " + std::to_string(size) + " bytes does not fit the file's " +
                         std::to_string(bytes.size()));
    return false;
  }
  *header = ENHMETAHEADER{};
  std::memcpy(header, bytes.data(), std::min<std::size_t>(size, sizeof *header));
  if (size < sizeof *header) header->szlMicrometers = {0, 0};
  if (header->nBytes > bytes.size()) {
    *error = HeaderError("it gives the file " + std::to_string(header->nBytes) + " bytes, the file holds " +
                         std::to_string(bytes.size()) + ": it is cut short");
    return false;
  }
  if (header->nBytes < size) {
    *error = HeaderError("it gives the file " + std::to_string(header->nBytes) + " bytes, fewer than itself");
    return false;
  }
  if (header->szlDevice.cx <= 0 || header->szlDevice.cy <= 0 || header->szlMillimeters.cx <= 0 ||
      header->szlMillimeters.cy <= 0) {
    *error = HeaderError("its reference device has no size");
    return false;
  }
  if (header->nHandles == 0) {
    *error = HeaderError("its handle table has no entries (the metafile itself takes one)");
    return false;
  }
  if (header->nDescription != 0 &&
      static_cast<std::uint64_t>(header->offDescription) + std::uint64_t{header->nDescription} * 2 > size) {
    *error = HeaderError("its description reaches past the header");
    return false;
  }
  *end = header->nBytes;
  return true;
}

}  // namespace

std::string RecordError(const Record& record, const std::string& reason) {
  return std::string("record ") + RecordName(record.type) + " (" + std::to_string(record.type) + ") at offset " +
         Hex(record.offset) + ": " + reason;
}

std::unique_ptr<Metafile> ReadMetafile(std::vector<BYTE> bytes, std::string* error) {
  auto file = std::make_unique<Metafile>();
  file->bytes = std::move(bytes);
  DWORD end = 0;
  if (!CheckHeader(file->bytes, &file->header, &end, error)) return nullptr;
  const BYTE* data = file->bytes.data();
  DWORD offset = 0;
  bool ended = false;
  while (!ended) {
    Record record;
    record.offset = offset;
    if (end - offset < kRecordHeaderSize) {
      *error = "the file ends at offset " + Hex(offset) + " without an end-of-file record";
      return nullptr;
    }
    record.type = Read32(data, offset);
    record.size = Read32(data, offset + 4);
    record.bytes = data + offset;
    if (record.size < kRecordHeaderSize || record.size % 4 != 0) {
      *error = RecordError(record, "a record size of " + std::to_string(record.size) + " bytes is impossible");
      return nullptr;
    }
    if (record.size > end - offset) {
      *error = RecordError(record, "its " + std::to_string(record.size) + " bytes reach past the end of the file at " +
                                       Hex(end));
      return nullptr;
    }
    if (offset != 0 && record.type == EMR_HEADER) {
      *error = RecordError(record, "a second header");
      return nullptr;
    }
    if (offset != 0) {
      if (auto reason = CheckRecord(record, file->header.nHandles)) {
        *error = RecordError(record, *reason);
        return nullptr;
      }
    }
    ended = record.type == EMR_EOF;
    file->records.push_back(record);
    offset += record.size;
  }
  return file;
}

}  // namespace lumo::platform::emf
