// Reader of one model database file: the file image, a read position, and the lookups
// and record decoders that work on it. Every read is bounded by the image.
#pragma once

#include "lumo/core/model_db_nodes.h"

namespace lumo::core {

inline constexpr WORD kSelectorMain = 2;
inline constexpr WORD kSelectorLinked = 1;

// One open file: its read-only view, mapped once at open and kept until close, or for a
// reader opened from bytes, a private copy of them. Copies of the record share the image;
// only the original is closed.
struct ModelDbReader {
  const BYTE* image;  // the view or `copy`; null when closed
  DWORD size;         // bytes of the image
  DWORD position;     // read position
  WORD selector;      // 2 main file, 1 linked file
  DWORD version;      // packed version, set by CheckModelDbVersion
  BYTE* copy;         // TrackedAlloc block of a reader opened from bytes, else null
  HANDLE file;        // the file behind the view, held open until close; null for a copy
};

// Maps the file read-only and keeps the view and the file open; position 0.
ModelDbStatus OpenModelDbReader(ModelDbReader* reader, const WCHAR* path);
// Unmaps the view and closes the file, or frees the copy.
ModelDbStatus CloseModelDbReader(ModelDbReader* reader);
// Opens a reader over a copy of `bytes` (the same image an open of a file would give).
ModelDbStatus OpenModelDbReaderFromBytes(ModelDbReader* reader, const BYTE* bytes, DWORD size);

// mode 0: position = n; mode 1: position += n. Positions past the image end fail.
ModelDbStatus SeekModelDbReader(ModelDbReader* reader, int mode, LONG n);
ModelDbStatus StepBackModelDbReader(ModelDbReader* reader, DWORD n);
ModelDbStatus ReadModelDbBytes(ModelDbReader* reader, void* destination, DWORD n);

ModelDbStatus ReadModelHeaderNode(ModelDbReader* reader, ModelDbNode** node);
// 0 when `text` holds "...:major<sep>minor<sep>build" with major, minor < 256 and build <= 65535.
int ParseModelDbVersion(const char* text, DWORD* major, DWORD* minor, DWORD* build);
DWORD PackVersion(DWORD major, DWORD minor, DWORD build);
// Reads the header, stores the packed version and refuses versions outside 1.0.0-1.0.255.
ModelDbStatus CheckModelDbVersion(ModelDbReader* reader);

// Counted complemented data whose u16 length the caller has read. ReadInvertedText
// gives a new UTF-16 text (null for length 0) and replaces *length by its byte length
// with terminator.
ModelDbStatus ReadInvertedText(ModelDbReader* reader, WCHAR** text, WORD* length);
ModelDbStatus ReadInvertedBytes(ModelDbReader* reader, BYTE** bytes, WORD length);

ModelDbStatus ReadNodeRef(ModelDbReader* reader, WORD* id);
ModelDbStatus ReadValuePair(ModelDbReader* reader, ValuePair* pair);
ModelDbStatus ReadTypedCondition(ModelDbReader* reader, TypedCondition* condition);
ModelDbStatus ReadSizedRef(ModelDbReader* reader, SizedRef* ref);
// An array of NodeRef, TypedCondition, SizedRef or LinkedCondition elements into a new
// block (null with count 0 for an empty array).
ModelDbStatus ReadElementArray(WORD elementKind, ModelDbReader* reader, WORD* count, void** block);

ModelDbStatus SeekModelInfo(ModelDbReader* reader, DWORD n);
ModelDbStatus SkipModelInfo(ModelDbReader* reader);
ModelDbStatus SeekKindSection(ModelDbReader* reader, WORD kind);
ModelDbStatus FindItemEntry(ModelDbReader* reader, WORD kind, WORD id);
ModelDbStatus SeekItemEntryByIndex(ModelDbReader* reader, WORD kind, WORD n);
ModelDbStatus LocateModelDbItem(int byPosition, ModelDbReader* main, ModelDbReader* linked, WORD kind, WORD idOrPosition,
                                WORD* selector);
ModelDbStatus LocateItemOrChoice(ModelDbReader* main, ModelDbReader* linked, WORD kind, WORD id, WORD choiceNumber,
                                 WORD* selector);

// Decodes the record at the reader's position into a new node of `kind`.
ModelDbStatus ReadNodePayload(int full, ModelDbReader* reader, ModelDbReader* main, ModelDbReader* linked, WORD kind,
                              ModelDbNode** node);
ModelDbStatus ReadSizeRangePairs(ModelDbReader* main, ModelDbReader* linked, WORD rangeId, ValuePair* first,
                                 ValuePair* second);
ModelDbStatus ReadModelDbNodeById(int full, ModelDbReader* main, ModelDbReader* linked, WORD kind, WORD id,
                                  WORD choiceNumber, ModelDbNode** node);

}  // namespace lumo::core
