// Assembly of the main and linked model database files from encoded records.
#include "model_layout.h"

#include <cstring>

namespace lumo::mkmodel {
namespace {

constexpr std::size_t kHeaderSize = 228;
constexpr std::size_t kDirectorySize = 6 + 7 * std::size(kSectionOrder);

void PutText(Bytes& out, std::size_t offset, const std::string& text) {
  std::memcpy(out.data() + offset, text.data(), text.size());
}

void PutU32At(Bytes& out, std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

Bytes HeaderBytes(const FileHeader& header, bool withLinkedName) {
  Bytes out(kHeaderSize, 0);
  PutText(out, 0, header.title);
  PutText(out, 64, header.version);
  PutText(out, 96, header.modelName);
  if (withLinkedName) PutText(out, 160, header.linkedName);
  PutU32At(out, 224, static_cast<std::uint32_t>(header.infoBlock.size()));
  out.insert(out.end(), header.infoBlock.begin(), header.infoBlock.end());
  return out;
}

// Appends a record (u32 record length, u16 id, payload) and answers its offset.
std::uint32_t AppendRecord(Bytes& file, const Record& record) {
  std::uint32_t offset = static_cast<std::uint32_t>(file.size());
  ByteWriter w;
  w.U32(static_cast<std::uint32_t>(6 + record.payload.size()));
  w.U16(record.id);
  w.Raw(record.payload);
  file.insert(file.end(), w.bytes().begin(), w.bytes().end());
  return offset;
}

}  // namespace

void ByteWriter::CountedInverted(const std::string& ansi) {
  U16(static_cast<std::uint32_t>(ansi.size()));
  for (char c : ansi) U8(static_cast<std::uint8_t>(~static_cast<std::uint8_t>(c)));
}

ModelFiles LayOutModel(const FileHeader& header, const std::vector<Record>& records) {
  ModelFiles files;
  files.linkedName = header.linkedName;
  Bytes main = HeaderBytes(header, true);
  Bytes linked;
  if (!header.linkedName.empty()) {
    linked = HeaderBytes(header, false);
    // The linked file has the same layout; its directory lists one empty section.
    std::size_t directoryAt = linked.size();
    std::uint32_t emptySection = static_cast<std::uint32_t>(directoryAt + kDirectorySize);
    ByteWriter d;
    d.U32(static_cast<std::uint32_t>(kDirectorySize));
    d.U16(static_cast<std::uint32_t>(std::size(kSectionOrder)));
    for (std::uint16_t kind : kSectionOrder) {
      d.U16(kind);
      d.U8(0);
      d.U32(emptySection - 4);
    }
    d.U16(0);
    linked.insert(linked.end(), d.bytes().begin(), d.bytes().end());
  }

  // Sizes of the sections decide where the records of the main file start.
  std::size_t directoryAt = main.size();
  std::size_t sectionsAt = directoryAt + kDirectorySize;
  std::vector<std::size_t> sectionOffsets;
  std::size_t at = sectionsAt;
  for (std::uint16_t kind : kSectionOrder) {
    sectionOffsets.push_back(at);
    std::size_t count = 0;
    for (const Record& r : records) count += r.kind == kind ? 1 : 0;
    at += 2 + 7 * count;
  }
  main.resize(at, 0);

  ByteWriter d;
  d.U32(static_cast<std::uint32_t>(kDirectorySize));
  d.U16(static_cast<std::uint32_t>(std::size(kSectionOrder)));
  for (std::size_t i = 0; i < std::size(kSectionOrder); ++i) {
    d.U16(kSectionOrder[i]);
    d.U8(0);
    // The reader seeks to the stored value plus 4.
    d.U32(static_cast<std::uint32_t>(sectionOffsets[i] - 4));
  }
  std::memcpy(main.data() + directoryAt, d.bytes().data(), d.bytes().size());

  for (std::size_t i = 0; i < std::size(kSectionOrder); ++i) {
    ByteWriter section;
    std::uint16_t count = 0;
    for (const Record& r : records) count += r.kind == kSectionOrder[i] ? 1 : 0;
    section.U16(count);
    for (const Record& r : records) {
      if (r.kind != kSectionOrder[i]) continue;
      Bytes& file = r.linked ? linked : main;
      std::uint32_t offset = AppendRecord(file, r);
      section.U8(r.linked ? 1 : 2);
      section.U16(r.id);
      section.U32(offset);
    }
    std::memcpy(main.data() + sectionOffsets[i], section.bytes().data(), section.bytes().size());
  }
  files.main = std::move(main);
  files.linked = std::move(linked);
  return files;
}

}  // namespace lumo::mkmodel
