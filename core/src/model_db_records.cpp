// Decoding of model database records into nodes, one reader per kind, and the
// allocation and release of nodes with everything they own.
#include <cstring>

#include "lumo/core/model_db_reader.h"
#include "lumo/core/tracked_memory.h"
#include "model_db_internal.h"

namespace lumo::core {

using namespace detail;

namespace {

// Decodes one model database record into a node and releases nodes with what they own.
// ReadNodePayload allocates a node for the kind, reads the shared front fields, lets
// ReadKindPayload pick the kind's reader, then hands the node over or frees it. Readers write
// straight into the node through Steps chains, so a failed read leaves a half-filled node that
// FreeModelDbNode must be able to release. Each kind therefore has to agree between NodeSize,
// FreeOwned and ReadKindPayload. Range ids lead back into record loading through
// ReadSizeRangePairs, which moves the main reader.
SIZE_T NodeSize(WORD kind) {
  switch (kind) {
    case kNodeHeader:
      return sizeof(ModelHeaderNode);
    case kNodeOptionList:
    case kNodeChoiceList:
      return sizeof(ChoiceListNode);
    case kNodeInputSource:
    case kNodeOutputBin:
      return sizeof(SourceRecordNode);
    case kNodeConstraint7:
    case kNodeConstraint8:
      return sizeof(ConstraintNode);
    case kNodeIllustration:
      return sizeof(IllustrationNode);
    case kNodePaper:
      return sizeof(PaperNode);
    case kNodeDeviceFont:
      return sizeof(DeviceFontNode);
    case kNodeBitmap:
      return sizeof(BitmapNode);
    case kNodeOptionChoice:
    case kNodeChoice:
      return sizeof(ChoiceNode);
    case kNodeConditionTexts:
      return sizeof(ConditionTextsNode);
    case kNodeConditionBytes:
      return sizeof(ConditionBytesNode);
    case kNodeSizeRange:
      return sizeof(SizeRangeNode);
    case kNodeDataBlob:
      return sizeof(DataBlobNode);
    case kNodeModelString:
      return sizeof(ModelStringNode);
    // Kind 2 is the bare common node. It can be allocated, but ReadNodePayload refuses it because
    // it takes kinds 3 to 19.
    case 2:
      return sizeof(ModelDbNode);
    default:
      return 0;
  }
}

// Strings are separate blocks, so they go first, while the array that holds their pointers still
// exists. After a failed ReadNameList the entries it did not reach are passed to TrackedFree too,
// so they must be null from the start.
void FreeTextList(NodeArray<WCHAR*>& list) {
  if (list.items == nullptr) return;
  for (WORD i = 0; i < list.count; ++i) TrackedFree(list.items[i]);
  TrackedFree(list.items);
}

// Frees the blocks a node of `kind` owns (not the node itself).
void FreeOwned(ModelDbNode* node, WORD kind) {
  // The name sits in the common part and is released for every kind. The casts below work only
  // while each node type begins with its ModelDbNode part.
  TrackedFree(node->name);
  switch (kind) {
    case kNodeHeader: {
      auto* n = reinterpret_cast<ModelHeaderNode*>(node);
      TrackedFree(n->title);
      TrackedFree(n->modelName);
      TrackedFree(n->linkedName);
      break;
    }
    case kNodeOptionList:
    case kNodeChoiceList: {
      auto* n = reinterpret_cast<ChoiceListNode*>(node);
      TrackedFree(n->choices.items);
      TrackedFree(n->refs2.items);
      TrackedFree(n->refs3.items);
      break;
    }
    case kNodeInputSource:
    case kNodeOutputBin:
      TrackedFree(reinterpret_cast<SourceRecordNode*>(node)->refs.items);
      break;
    case kNodeConstraint7:
    case kNodeConstraint8: {
      auto* n = reinterpret_cast<ConstraintNode*>(node);
      // The rule is embedded in the node, so just its value block is freed here. The two arrays go
      // to helpers that need the element counts.
      TrackedFree(n->rule.value);
      FreeLinkedConditions(n->linked.items, n->linked.count);
      FreeTypedConditions(n->conditions.items, n->conditions.count);
      break;
    }
    case kNodeIllustration: {
      auto* n = reinterpret_cast<IllustrationNode*>(node);
      FreeLinkedConditions(n->conditions.items, n->conditions.count);
      break;
    }
    case kNodeDeviceFont: {
      auto* n = reinterpret_cast<DeviceFontNode*>(node);
      TrackedFree(n->secondName);
      FreeTextList(n->families);
      FreeTextList(n->secondList);
      TrackedFree(n->raw);
      TrackedFree(n->data);
      break;
    }
    case kNodeBitmap:
      TrackedFree(reinterpret_cast<BitmapNode*>(node)->dib);
      break;
    case kNodeOptionChoice:
    case kNodeChoice: {
      auto* n = reinterpret_cast<ChoiceNode*>(node);
      TrackedFree(n->refs1.items);
      TrackedFree(n->refs2.items);
      TrackedFree(n->value);
      break;
    }
    case kNodeConditionTexts: {
      auto* n = reinterpret_cast<ConditionTextsNode*>(node);
      FreeLinkedConditions(n->conditions.items, n->conditions.count);
      TrackedFree(n->secondName);
      break;
    }
    case kNodeConditionBytes: {
      auto* n = reinterpret_cast<ConditionBytesNode*>(node);
      FreeLinkedConditions(n->conditions.items, n->conditions.count);
      TrackedFree(n->bytes);
      break;
    }
    case kNodeDataBlob:
      TrackedFree(reinterpret_cast<DataBlobNode*>(node)->data);
      break;
    // Paper, size range and model string nodes end here: they own no block besides the name. A new
    // pointer field in one of them needs its own case.
    default:
      break;
  }
}

// A chain of reads with a sticky status: after the first failure the later steps do
// nothing, and the record reader returns that first status.
class Steps {
 public:
  // Runs the step at once and returns the chain, so calls run left to right. A later step can
  // therefore use a field that an earlier one filled, as ReadDeviceFont does with rawLength.
  template <typename F>
  Steps& operator()(F step) {
    if (status_ == kModelDbOk) status_ = step();
    return *this;
  }
  ModelDbStatus status() const { return status_; }

 private:
  ModelDbStatus status_ = kModelDbOk;
};

// T must be the element type that belongs to elementKind: the cast from the untyped block hides a
// mismatch from the compiler. The block is stored before the caller sees the status, so whatever
// came back with a failure is still released with the node.
template <typename T>
ModelDbStatus ReadArray(ModelDbReader* reader, WORD elementKind, NodeArray<T>* array) {
  void* block = nullptr;
  ModelDbStatus status = ReadElementArray(elementKind, reader, &array->count, &block);
  array->items = static_cast<T*>(block);
  return status;
}

// Skips an array by its byte length without decoding it.
ModelDbStatus SkipArray(ModelDbReader* reader) {
  // The u32 in front of an array is its length in bytes, not its element count. Skipping by it
  // leaves the reader on the next field, and the node's array is not touched.
  DWORD byteLength = 0;
  if (ReadU32(reader, &byteLength) != kModelDbOk) return kModelDbFailure;
  return Skip(reader, byteLength);
}

// Fills the common part of a node. The name is not the first field in all kinds, so each reader
// calls this at the place its payload has it.
ModelDbStatus ReadName(ModelDbReader* reader, ModelDbNode* node) {
  return ReadCountedName(reader, &node->name, &node->nameBytes);
}

// u16 s and s bytes that are not used.
ModelDbStatus SkipCounted16(ModelDbReader* reader) {
  WORD s = 0;
  if (ReadU16(reader, &s) != kModelDbOk) return kModelDbFailure;
  return Skip(reader, s);
}

// u32 d and d bytes, copied (after `skipHeader` bytes) only when `full`.
ModelDbStatus ReadData32(ModelDbReader* reader, bool full, DWORD skipHeader, DWORD* size, BYTE** data) {
  DWORD d = 0;
  if (ReadU32(reader, &d) != kModelDbOk) return kModelDbFailure;
  // The bytes are taken in both modes, so the reader ends up behind the block even when nothing is
  // copied. Testing d against skipHeader keeps the subtraction below from wrapping: 10 - 14 would
  // become 4294967292.
  const BYTE* at = Take(reader, d);
  if (at == nullptr || d < skipHeader) return kModelDbFailure;
  *size = d - skipHeader;
  // The size is already set at this point, so a read without `full` still reports how large the
  // data is while the pointer stays as it was. An empty block allocates nothing and succeeds.
  if (full && *size > 0) {
    *data = static_cast<BYTE*>(TrackedAlloc(*size));
    if (*data == nullptr) return kModelDbNoMemory;
    std::memcpy(*data, at + skipHeader, *size);
  }
  return kModelDbOk;
}

ModelDbStatus ReadChoiceList(bool full, ModelDbReader* reader, ChoiceListNode* node) {
  Steps steps;
  steps([&] { return ReadName(reader, &node->head); })([&] { return ReadU8(reader, &node->listKind); })(
      [&] { return ReadU16(reader, &node->defaultChoice); })([&] { return ReadNodeRef(reader, &node->ref); });
  // Both branches step over the same three arrays in the same order; without `full` the node keeps
  // just the fixed fields.
  if (full) {
    steps([&] { return ReadArray(reader, kElementNodeRef, &node->choices); })(
        [&] { return ReadArray(reader, kElementNodeRef, &node->refs2); })(
        [&] { return ReadArray(reader, kElementNodeRef, &node->refs3); });
  } else {
    steps([&] { return SkipArray(reader); })([&] { return SkipArray(reader); })([&] { return SkipArray(reader); });
  }
  return steps.status();
}

ModelDbStatus ResolveRange(ModelDbReader* main, ModelDbReader* linked, WORD rangeId, ValuePair* first,
                           ValuePair* second) {
  // Range id 0 stands for no range: the pairs stay zero.
  if (rangeId == 0) return kModelDbOk;
  // Loads the range record, copies its pairs and frees it again, so each nonzero id costs one
  // complete record lookup.
  return ReadSizeRangePairs(main, linked, rangeId, first, second);
}

ModelDbStatus ReadSourceRecord(bool full, ModelDbReader* reader, ModelDbReader* main, ModelDbReader* linked,
                               SourceRecordNode* node) {
  Steps steps;
  steps([&] { return ReadName(reader, &node->head); })([&] { return ReadU16(reader, &node->rangeId); })(
      [&] { return ReadU16(reader, &node->deviceCode); })([&] {
    // Just the references depend on `full`; the range below is resolved in both modes.
    return full ? ReadArray(reader, kElementNodeRef, &node->refs) : SkipArray(reader);
  });
  // The range is read last: it moves the main reader, which may hold this record.
  steps([&] { return ResolveRange(main, linked, node->rangeId, &node->first, &node->second); });
  return steps.status();
}

// There is no light mode for constraints: rule, value, name and both condition arrays are decoded
// each time. The steps follow the payload layout, so they cannot be reordered.
ModelDbStatus ReadConstraint(ModelDbReader* reader, ConstraintNode* node) {
  Steps steps;
  steps([&] { return ReadTypedCondition(reader, &node->rule); })([&] { return ReadU16(reader, &node->value); })(
      [&] { return ReadName(reader, &node->head); })(
      [&] { return ReadArray(reader, kElementLinkedCondition, &node->linked); })(
      [&] { return ReadArray(reader, kElementTypedCondition, &node->conditions); });
  return steps.status();
}

// The picture is kept as a reference, not as loaded image data, which is why FreeOwned releases
// nothing but the conditions for this kind.
ModelDbStatus ReadIllustration(ModelDbReader* reader, IllustrationNode* node) {
  Steps steps;
  steps([&] { return ReadArray(reader, kElementLinkedCondition, &node->conditions); })(
      [&] { return ReadSizedRef(reader, &node->picture); });
  return steps.status();
}

ModelDbStatus ReadPaper(ModelDbReader* reader, ModelDbReader* main, ModelDbReader* linked, PaperNode* node) {
  // The ids live in locals because the node keeps just the resolved pairs. With ids 12, 0 and 14,
  // two records are looked up and the printable pairs are left alone.
  WORD sizeRange = 0, printableRange = 0, marginRange = 0;
  Steps steps;
  steps([&] { return ReadName(reader, &node->head); })([&] { return ReadU8(reader, &node->unused1); })(
      [&] { return ReadU16(reader, &sizeRange); })([&] { return ReadU16(reader, &printableRange); })(
      [&] { return ReadU16(reader, &marginRange); })([&] { return ReadU16(reader, &node->deviceCode); })(
      [&] { return ReadU16(reader, &node->unused2); });
  // Ranges last, in payload order: they move the main reader.
  steps([&] { return ResolveRange(main, linked, sizeRange, &node->sizeMin, &node->sizeMax); })(
      [&] { return ResolveRange(main, linked, printableRange, &node->printableMin, &node->printableMax); })(
      [&] { return ResolveRange(main, linked, marginRange, &node->marginLeftBottom, &node->marginRightTop); });
  return steps.status();
}

// c u16 lengths, then the c names' complemented bytes in the same order.
ModelDbStatus ReadNameList(ModelDbReader* reader, NodeArray<WCHAR*>* list) {
  WORD count = 0;
  if (ReadU16(reader, &count) != kModelDbOk) return kModelDbFailure;
  // An empty list is valid: it has no length table, allocates nothing and leaves items unset.
  if (count == 0) return kModelDbOk;
  // The table takes two bytes per name, so 3 names use 6 bytes and the texts start right after it.
  // The pointer is used throughout the loop below, so it has to stay valid while the reader
  // advances.
  const BYTE* lengths = Take(reader, 2u * count);
  if (lengths == nullptr) return kModelDbFailure;
  list->items = static_cast<WCHAR**>(TrackedAlloc(sizeof(WCHAR*) * count));
  if (list->items == nullptr) return kModelDbNoMemory;
  // Set only once the array exists, so that FreeTextList never walks a count without items.
  list->count = count;
  for (WORD i = 0; i < count; ++i) {
    // Low byte first: the bytes 34 01 (hex) give 0x0134, a length of 308. Building the value from
    // single bytes avoids any need for alignment.
    WORD length = static_cast<WORD>(lengths[2 * i] | (lengths[2 * i + 1] << 8));
    ModelDbStatus status = ReadInvertedText(reader, &list->items[i], &length);
    // Names read so far stay in the list; ReadNodePayload frees them together with the node.
    if (status != kModelDbOk) return status;
  }
  return kModelDbOk;
}

ModelDbStatus ReadDeviceFont(bool full, ModelDbReader* reader, DeviceFontNode* node) {
  // Receives the second name's byte length, which ReadCountedName reports but the node does not
  // keep.
  WORD secondBytes = 0;
  Steps steps;
  // rawLength has to be read before the raw bytes, whose step uses it. Names and raw bytes are
  // decoded in both modes; only the final data block depends on `full`.
  steps([&] { return ReadName(reader, &node->head); })(
      [&] { return ReadCountedName(reader, &node->secondName, &secondBytes); })(
      [&] { return ReadNameList(reader, &node->families); })([&] { return ReadNameList(reader, &node->secondList); })(
      [&] { return ReadU16(reader, &node->rawLength); })(
      [&] { return ReadInvertedBytes(reader, &node->raw, node->rawLength); })(
      [&] { return ReadU16(reader, &node->word1); })([&] { return ReadU16(reader, &node->word2); })(
      [&] { return SkipCounted16(reader); })([&] { return ReadData32(reader, full, 0, &node->dataSize, &node->data); });
  return steps.status();
}

ModelDbStatus ReadBitmap(bool full, ModelDbReader* reader, BitmapNode* node) {
  Steps steps;
  steps([&] { return ReadU8(reader, &node->format); })([&] { return ReadU16(reader, &node->width); })(
      [&] { return ReadU16(reader, &node->height); })([&] { return SkipCounted16(reader); })([&] {
    // A full read accepts formats 1 and 2 only. A light read, which copies no pixels, lets any
    // format through.
    return full && node->format != 1 && node->format != 2 ? kModelDbFailure : kModelDbOk;
  });
  // The node keeps the device-independent bitmap: the 14-byte file header is dropped.
  steps([&] { return ReadData32(reader, full, 14, &node->dibSize, &node->dib); });
  return steps.status();
}

ModelDbStatus ReadChoice(bool full, ModelDbReader* reader, ChoiceNode* node) {
  WORD length = 0;
  Steps steps;
  steps([&] { return ReadName(reader, &node->head); })([&] { return ReadU16(reader, &node->targetKind); })(
      [&] { return ReadNodeRef(reader, &node->targetId); })([&] { return ReadNodeRef(reader, &node->ref); });
  // Both branches must consume exactly the two arrays, because the value type, length and value
  // follow them and are decoded in either mode.
  if (full) {
    steps([&] { return ReadArray(reader, kElementNodeRef, &node->refs1); })(
        [&] { return ReadArray(reader, kElementNodeRef, &node->refs2); });
  } else {
    steps([&] { return SkipArray(reader); })([&] { return SkipArray(reader); });
  }
  // A choice flag is on exactly when its byte is 1.
  steps([&] { return ReadU8(reader, &node->valueType); })([&] { return ReadU16(reader, &length); })([&] {
    return ReadStoredValue(reader, node->valueType, length, true, &node->value, &node->valueLength);
  });
  return steps.status();
}

// The name comes after the conditions here, and the second name's byte length is dropped.
ModelDbStatus ReadConditionTexts(ModelDbReader* reader, ConditionTextsNode* node) {
  WORD secondBytes = 0;
  Steps steps;
  steps([&] { return ReadU16(reader, &node->value); })(
      [&] { return ReadArray(reader, kElementLinkedCondition, &node->conditions); })(
      [&] { return ReadName(reader, &node->head); })(
      [&] { return ReadCountedName(reader, &node->secondName, &secondBytes); });
  return steps.status();
}

// Copies the bytes as they are stored, unlike the raw bytes of a device font, which go through
// ReadInvertedBytes. The copy belongs to the node and is freed by FreeOwned.
ModelDbStatus CopyPlainBytes(ModelDbReader* reader, WORD length, BYTE** bytes) {
  const BYTE* at = Take(reader, length);
  if (at == nullptr) return kModelDbFailure;
  // Zero length is a success that leaves the pointer untouched, so users must go by the length.
  if (length == 0) return kModelDbOk;
  *bytes = static_cast<BYTE*>(TrackedAlloc(length));
  if (*bytes == nullptr) return kModelDbNoMemory;
  std::memcpy(*bytes, at, length);
  return kModelDbOk;
}

ModelDbStatus ReadConditionBytes(ModelDbReader* reader, ConditionBytesNode* node) {
  Steps steps;
  steps([&] { return ReadArray(reader, kElementLinkedCondition, &node->conditions); })(
      [&] { return ReadU8(reader, &node->byte1); })([&] { return ReadU8(reader, &node->byte2); })(
      [&] { return ReadU16(reader, &node->length); })(
      [&] { return CopyPlainBytes(reader, node->length, &node->bytes); });
  return steps.status();
}

// Uses neither the main nor the linked reader, so decoding a range record starts no further range
// lookup.
ModelDbStatus ReadSizeRange(ModelDbReader* reader, SizeRangeNode* node) {
  Steps steps;
  steps([&] { return ReadValuePair(reader, &node->first); })([&] { return ReadValuePair(reader, &node->second); });
  return steps.status();
}

ModelDbStatus ReadDataBlob(bool full, ModelDbReader* reader, DataBlobNode* node) {
  Steps steps;
  steps([&] { return SkipCounted16(reader); })([&] { return ReadData32(reader, full, 0, &node->size, &node->data); });
  return steps.status();
}

// Dispatches on the kind that AllocModelDbNode stored when it sized the block, so each cast
// matches the memory behind it. Only source records and papers need the main and linked readers.
ModelDbStatus ReadKindPayload(bool full, ModelDbReader* reader, ModelDbReader* main, ModelDbReader* linked,
                              ModelDbNode* node) {
  switch (node->kind) {
    case kNodeOptionList:
    case kNodeChoiceList:
      return ReadChoiceList(full, reader, reinterpret_cast<ChoiceListNode*>(node));
    case kNodeInputSource:
    case kNodeOutputBin:
      return ReadSourceRecord(full, reader, main, linked, reinterpret_cast<SourceRecordNode*>(node));
    case kNodeConstraint7:
    case kNodeConstraint8:
      return ReadConstraint(reader, reinterpret_cast<ConstraintNode*>(node));
    case kNodeIllustration:
      return ReadIllustration(reader, reinterpret_cast<IllustrationNode*>(node));
    case kNodePaper:
      return ReadPaper(reader, main, linked, reinterpret_cast<PaperNode*>(node));
    case kNodeDeviceFont:
      return ReadDeviceFont(full, reader, reinterpret_cast<DeviceFontNode*>(node));
    case kNodeBitmap:
      return ReadBitmap(full, reader, reinterpret_cast<BitmapNode*>(node));
    case kNodeOptionChoice:
    case kNodeChoice:
      return ReadChoice(full, reader, reinterpret_cast<ChoiceNode*>(node));
    case kNodeConditionTexts:
      return ReadConditionTexts(reader, reinterpret_cast<ConditionTextsNode*>(node));
    case kNodeConditionBytes:
      return ReadConditionBytes(reader, reinterpret_cast<ConditionBytesNode*>(node));
    case kNodeSizeRange:
      return ReadSizeRange(reader, reinterpret_cast<SizeRangeNode*>(node));
    case kNodeDataBlob:
      return ReadDataBlob(full, reader, reinterpret_cast<DataBlobNode*>(node));
    case kNodeModelString:
      // A model string has no fields of its own; its text is the common name.
      return ReadName(reader, node);
    default:
      // kNodeHeader ends here as well: it can be allocated and freed in this code but has no
      // payload reader.
      return kModelDbFailure;
  }
}

}  // namespace

// Null means either an unknown kind or a failed allocation. Only the kind is set here, and the
// release of a half-read node relies on the other pointers starting out null.
ModelDbNode* AllocModelDbNode(WORD kind) {
  SIZE_T size = NodeSize(kind);
  if (size == 0) return nullptr;
  auto* node = static_cast<ModelDbNode*>(TrackedAlloc(size));
  if (node != nullptr) node->kind = kind;
  return node;
}

// Returns 0 when the node was freed and its pointer cleared, and 1 when nothing was done. A kind
// of -1 means the one stored in the node.
int FreeModelDbNode(ModelDbNode** node, int kind) {
  if (node == nullptr || *node == nullptr) return 1;
  ModelDbNode* target = *node;
  if (kind == -1) kind = target->kind;
  if (kind >= 1 && kind <= 19) {
    // A wrong kind would make FreeOwned cast to the wrong type and free unrelated fields, so the
    // call is refused: passing 5 for a node of kind 6 returns 1 and leaves the node alive.
    if (target->kind != kind) return 1;
    FreeOwned(target, static_cast<WORD>(kind));
  }
  TrackedFree(target);
  *node = nullptr;
  return 0;
}

ModelDbStatus ReadNodePayload(int full, ModelDbReader* reader, ModelDbReader* main, ModelDbReader* linked, WORD kind,
                              ModelDbNode** node) {
  if (node == nullptr) return kModelDbFailure;
  *node = nullptr;
  if (kind < 3 || kind > 19 || reader == nullptr) return kModelDbFailure;
  ModelDbNode* decoded = AllocModelDbNode(kind);
  if (decoded == nullptr) return kModelDbNoMemory;
  // Copied before the payload is read, since a range lookup can move the main reader, which may be
  // this same reader.
  decoded->selector = reader->selector;
  // The record starts with 4 bytes that are not used here, followed by the u16 id shared by all
  // kinds.
  ModelDbStatus status = Skip(reader, 4);
  if (status == kModelDbOk) status = ReadU16(reader, &decoded->id);
  if (status == kModelDbOk) status = ReadKindPayload(full != 0, reader, main, linked, decoded);
  // A model string without text gives no node (and no failure).
  if (status == kModelDbOk && kind == kNodeModelString && decoded->name == nullptr) {
    FreeModelDbNode(&decoded, kind);
    return kModelDbOk;
  }
  // Releases whatever the reader had filled before it failed; the caller's pointer is still null
  // from the start of the call.
  if (status != kModelDbOk) {
    FreeModelDbNode(&decoded, kind);
    return status;
  }
  *node = decoded;
  return kModelDbOk;
}

ModelDbStatus ReadSizeRangePairs(ModelDbReader* main, ModelDbReader* linked, WORD rangeId, ValuePair* first,
                                 ValuePair* second) {
  if (first == nullptr || second == nullptr) return kModelDbFailure;
  ModelDbNode* node = nullptr;
  ModelDbStatus status = ReadModelDbNodeById(1, main, linked, kNodeSizeRange, rangeId, 0, &node);
  if (status != kModelDbOk) return status;
  // Success does not promise a node, so a missing range is turned into a failure here. On failure
  // the caller's pairs are left unchanged.
  if (node == nullptr) return kModelDbFailure;
  auto* range = reinterpret_cast<SizeRangeNode*>(node);
  *first = range->first;
  *second = range->second;
  // The pairs were copied out above, so the temporary node can go before returning.
  FreeModelDbNode(&node, kNodeSizeRange);
  return kModelDbOk;
}

}  // namespace lumo::core
