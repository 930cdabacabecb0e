// The reader of enhanced metafiles: the header and every record bounded by the file and
// checked before anything is drawn, so the player can trust every count and offset.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emf/emf_records.h"

namespace lumo::platform::emf {

// A checked metafile: its bytes, the header as read, and its records in file order, the
// end-of-file record last.
struct Metafile {
  std::vector<BYTE> bytes;
  ENHMETAHEADER header{};
  std::vector<Record> records;
};

// The file's bytes checked whole; null with the reason in *error ("record EMR_POLYLINE (4) at
// offset 0x2c: ...").
std::unique_ptr<Metafile> ReadMetafile(std::vector<BYTE> bytes, std::string* error);

// Why a record's own counts, offsets, bitmaps or object numbers do not fit it, or nothing.
// handles: the header's handle count (object numbers run below it).
std::optional<std::string> CheckRecord(const Record& record, DWORD handles);

// "record EMR_POLYLINE (4) at offset 0x2c: <reason>"
std::string RecordError(const Record& record, const std::string& reason);

}  // namespace lumo::platform::emf
