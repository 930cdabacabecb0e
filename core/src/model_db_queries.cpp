// Node-level queries by setting id: lists, choices and their values, the records they
// stand for, defaults, node accessors and model strings.
#include <cstring>

#include "lumo/core/model_db.h"
#include "lumo/core/tracked_memory.h"
#include "model_db_internal.h"
#include "win32/kernel.h"

namespace lumo::core {

using namespace detail;

namespace {

// Frees a node when the holder goes out of scope.
class NodeHolder {
 public:
  NodeHolder() = default;
  explicit NodeHolder(ModelDbNode* node) : node_(node) {}
  NodeHolder(const NodeHolder&) = delete;
  NodeHolder& operator=(const NodeHolder&) = delete;
  // This is what frees nodes on the early returns below; a node that is to outlive the holder must
  // leave through release().
  ~NodeHolder() { FreeModelDbNode(&node_, -1); }
  // Meant for an empty holder: a node already held would be overwritten without being freed.
  ModelDbNode** out() { return &node_; }
  ModelDbNode* get() const { return node_; }
  ModelDbNode* release() {
    ModelDbNode* node = node_;
    node_ = nullptr;
    return node;
  }

 private:
  ModelDbNode* node_ = nullptr;
};

// A null text becomes an empty string, so a null result can only mean that memory ran out. The
// terminator is not stored here; it has to come from TrackedAlloc returning zeroed memory.
WCHAR* CopyText(const WCHAR* text) {
  SIZE_T length = text == nullptr ? 0 : static_cast<SIZE_T>(lstrlenW(text));
  auto* copy = static_cast<WCHAR*>(TrackedAlloc((length + 1) * sizeof(WCHAR)));
  if (copy != nullptr && length > 0) std::memcpy(copy, text, length * sizeof(WCHAR));
  return copy;
}

BYTE* CopyBlock(const void* bytes, SIZE_T length) {
  // At least four bytes are allocated, so an empty value still gives a block and null keeps its
  // single meaning, out of memory.
  auto* copy = static_cast<BYTE*>(TrackedAlloc(length < 4 ? 4 : length));
  if (copy != nullptr && bytes != nullptr && length > 0) std::memcpy(copy, bytes, length);
  return copy;
}

WORD ChoiceKindOf(WORD listKind) { return listKind == kNodeOptionList ? kNodeOptionChoice : kNodeChoice; }

bool IsRecordList(WORD kind) { return kind == kNodePaper || kind == kNodeInputSource || kind == kNodeOutputBin; }

int CompareText(const WCHAR* a, const WCHAR* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<int>(*a) - static_cast<int>(*b);
}

// The caller's value carries no type, so it must have the form of the choice's own type: four
// bytes, two bytes, a terminated UTF-16 string or a float. Types not listed never match.
bool ChoiceHasValue(const ChoiceNode* choice, const void* value) {
  if (choice->value == nullptr) return false;
  switch (choice->valueType) {
    case kValueFlag:
    case kValueI32:
    case kValueU32:
      return std::memcmp(choice->value, value, 4) == 0;
    case kValueI16:
    case kValueU16:
      return std::memcmp(choice->value, value, 2) == 0;
    case kValueText:
      return CompareText(reinterpret_cast<const WCHAR*>(choice->value), static_cast<const WCHAR*>(value)) == 0;
    // Floats are compared as numbers, not as bytes: 0.0 matches -0.0, and a NaN matches nothing.
    case kValueFloat: {
      float a = 0, b = 0;
      std::memcpy(&a, choice->value, 4);
      std::memcpy(&b, value, 4);
      return a == b;
    }
    default:
      return false;
  }
}

// Skips an array at the position by its byte length.
ModelDbStatus SkipStoredArray(ModelDbReader* reader) {
  // The length counts the bytes after it: a stored length of 4 moves the position by 8 in total.
  DWORD byteLength = 0;
  if (ReadU32(reader, &byteLength) != kModelDbOk) return kModelDbFailure;
  return Skip(reader, byteLength);
}

// Any selector other than kSelectorMain picks the linked reader.
ModelDbReader* Holder(ModelDbReader* main, ModelDbReader* linked, WORD selector) {
  return selector == kSelectorMain ? main : linked;
}

}  // namespace

ModelDbStatus ReadModelDbNode(int full, ModelDbReader* main, ModelDbReader* linked, WORD kind, WORD id,
                              WORD choiceNumber, ModelDbNode** node) {
  return ReadModelDbNodeById(full, main, linked, kind, id, choiceNumber, node);
}

ModelDbStatus ReadModelDbNodeByIndex(int full, ModelDbReader* main, ModelDbReader* linked, WORD kind, WORD position,
                                     ModelDbNode** node) {
  if (node == nullptr) return kModelDbFailure;
  *node = nullptr;
  WORD selector = 0;
  // The first argument 1 looks the item up by position, where 0 means by id. The call leaves the
  // holding reader at the item, and ReadNodePayload reads on from there, so nothing may move that
  // reader in between.
  ModelDbStatus status = LocateModelDbItem(1, main, linked, kind, position, &selector);
  if (status != kModelDbOk) return status;
  status = ReadNodePayload(full, Holder(main, linked, selector), main, linked, kind, node);
  // The selector is recorded so that the node tells which of the two files it came from.
  if (status == kModelDbOk && *node != nullptr) (*node)->selector = selector;
  return status;
}

ModelDbStatus FindChoiceByValue(int full, ModelDbReader* main, ModelDbReader* linked, const ModelDbNode* list,
                                const void* value, ModelDbNode** node) {
  if (node == nullptr) return kModelDbFailure;
  *node = nullptr;
  // The kind test is what makes the cast to ChoiceListNode below valid, as only these two kinds
  // have that layout.
  if (list == nullptr || value == nullptr || (list->kind != kNodeOptionList && list->kind != kNodeChoiceList)) {
    return kModelDbFailure;
  }
  const auto* choices = reinterpret_cast<const ChoiceListNode*>(list);
  // Choice references are positions in the choice section: there an id equals its position.
  for (WORD i = 0; i < choices->choices.count; ++i) {
    // A fresh holder for each round frees every choice that does not match.
    NodeHolder choice;
    ModelDbStatus status =
        ReadModelDbNodeByIndex(full, main, linked, ChoiceKindOf(list->kind), choices->choices.items[i], choice.out());
    // A choice that cannot be read ends the search with its error, even if a later one would
    // match. Among equal values the first in list order wins.
    if (status != kModelDbOk) return status;
    if (choice.get() != nullptr && ChoiceHasValue(reinterpret_cast<const ChoiceNode*>(choice.get()), value)) {
      *node = choice.release();
      return kModelDbOk;
    }
  }
  return kModelDbNotFound;
}

// What comes back depends on the setting and the value: the model name for header settings, the
// record with that id for record lists, and for choice lists the matching choice, or the list
// itself when value is null.
ModelDbStatus ReadSettingItem(int full, ModelDbReader* main, ModelDbReader* linked, WORD settingId, const void* value,
                              WORD* kind, ModelDbNode** node) {
  if (node == nullptr) return kModelDbFailure;
  *node = nullptr;
  WORD itemId = 0;
  WORD itemKind = GetSettingItemKind(settingId, &itemId);
  if (kind != nullptr) *kind = itemKind;
  if (itemKind == 0) return kModelDbFailure;
  if (itemKind == kNodeHeader) {
    NodeHolder header;
    ModelDbStatus status = ReadModelHeaderNode(main, header.out());
    if (status != kModelDbOk) return status;
    // The answer is the model name as a plain text block (free it as kind 0).
    WCHAR* name = CopyText(reinterpret_cast<ModelHeaderNode*>(header.get())->modelName);
    if (name == nullptr) return kModelDbNoMemory;
    *node = reinterpret_cast<ModelDbNode*>(name);
    return kModelDbOk;
  }
  if (IsRecordList(itemKind)) {
    WORD recordId = 0;
    // For record lists the value is a two-byte record id. A null value leaves it at 0, which is
    // answered as not found.
    if (value != nullptr) std::memcpy(&recordId, value, 2);
    if (recordId == 0) return kModelDbNotFound;
    return ReadModelDbNodeById(full, main, linked, itemKind, recordId, 0, node);
  }
  if (value == nullptr) return ReadModelDbNodeById(full, main, linked, itemKind, itemId, 0, node);
  NodeHolder list;
  // The list is read with 1 whatever the caller asked for, since the search needs its choices; the
  // caller's full applies to the choice that is returned.
  ModelDbStatus status = ReadModelDbNodeById(1, main, linked, itemKind, itemId, 0, list.out());
  if (status != kModelDbOk) return status;
  status = FindChoiceByValue(full, main, linked, list.get(), value, node);
  // Until a choice is found, kind keeps the list kind set above, so after a failed search it still
  // names the list.
  if (status == kModelDbOk && kind != nullptr) *kind = ChoiceKindOf(itemKind);
  return status;
}

ModelDbStatus ReadSettingChoiceByIndex(int full, ModelDbReader* main, ModelDbReader* linked, WORD settingId, WORD n,
                                       WORD* kind, ModelDbNode** node) {
  if (node == nullptr) return kModelDbFailure;
  *node = nullptr;
  WORD itemId = 0;
  WORD itemKind = GetSettingItemKind(settingId, &itemId);
  if (itemKind == kNodeOptionList || itemKind == kNodeChoiceList) {
    if (kind != nullptr) *kind = ChoiceKindOf(itemKind);
    // Choice numbers start at 1. Zero has to be stopped here because ReadModelDbNodeById would
    // take it as a request for the list itself, while kind already says choice.
    if (n == 0) return kModelDbNotFound;
    return ReadModelDbNodeById(full, main, linked, itemKind, itemId, n, node);
  }
  if (IsRecordList(itemKind)) {
    if (kind != nullptr) *kind = itemKind;
    // For records n is passed on unchanged as a position in their section, not as a choice number
    // or record id.
    return ReadModelDbNodeByIndex(full, main, linked, itemKind, n, node);
  }
  return kModelDbNotFound;
}

ModelDbStatus ReadListChoice(int full, int useDefault, ModelDbReader* main, ModelDbReader* linked,
                             const ModelDbNode* list, WORD n, WORD* kind, ModelDbNode** node) {
  if (node == nullptr) return kModelDbFailure;
  *node = nullptr;
  if (list == nullptr || (list->kind != kNodeOptionList && list->kind != kNodeChoiceList)) return kModelDbFailure;
  const auto* choices = reinterpret_cast<const ChoiceListNode*>(list);
  // useDefault overrides n, and n = 0 means the first choice. With choices {40, 41, 45}, n = 3
  // reads id 45, n = 0 reads id 40 and n = 4 is not found. A default of 0 is not found either.
  WORD position = useDefault ? choices->defaultChoice : (n == 0 ? 1 : n);
  if (position == 0 || position > choices->choices.count) return kModelDbNotFound;
  WORD choiceKind = ChoiceKindOf(list->kind);
  if (kind != nullptr) *kind = choiceKind;
  return ReadModelDbNodeById(full, main, linked, choiceKind, choices->choices.items[position - 1], 0, node);
}

ModelDbStatus ReadChoiceTarget(int full, ModelDbReader* main, ModelDbReader* linked, const ModelDbNode* choice,
                               WORD* kind, ModelDbNode** node) {
  if (node == nullptr) return kModelDbFailure;
  *node = nullptr;
  if (choice == nullptr || (choice->kind != kNodeOptionChoice && choice->kind != kNodeChoice)) return kModelDbFailure;
  const auto* c = reinterpret_cast<const ChoiceNode*>(choice);
  // The target kind is reported before it is checked, so the caller sees it even when the answer
  // is not found.
  if (kind != nullptr) *kind = c->targetKind;
  // Kinds 3 to 19 are the ones the directory lists, and id 0 means that the choice has no target.
  if (c->targetKind < 3 || c->targetKind > 19 || c->targetId == 0) return kModelDbNotFound;
  return ReadModelDbNodeById(full, main, linked, c->targetKind, c->targetId, 0, node);
}

// Hands out copies of the name and value, which the caller frees with TrackedFree. Each output may
// be null if it is not wanted.
ModelDbStatus ReadSettingChoice(ModelDbReader* main, ModelDbReader* linked, WORD settingId, WORD n, WCHAR** name,
                                void** value, WORD* type) {
  if (name != nullptr) *name = nullptr;
  if (value != nullptr) *value = nullptr;
  WORD kind = 0;
  NodeHolder node;
  ModelDbStatus status = ReadSettingChoiceByIndex(0, main, linked, settingId, n, &kind, node.out());
  if (status != kModelDbOk) return status;
  if (node.get() == nullptr) return kModelDbFailure;
  WCHAR* nameCopy = CopyText(node.get()->name);
  BYTE* valueCopy = nullptr;
  // Records have no value of their own, so their id is given as a kValueU16; choices replace this
  // type with theirs.
  WORD valueType = kValueU16;
  if (kind == kNodeOptionChoice || kind == kNodeChoice) {
    const auto* choice = reinterpret_cast<const ChoiceNode*>(node.get());
    valueType = choice->valueType;
    valueCopy = CopyBlock(choice->value, choice->valueLength);
  } else {
    WORD id = node.get()->id;
    valueCopy = CopyBlock(&id, sizeof(id));
  }
  // Both copies must exist before any output is written, so a failure leaves name and value null
  // and leaks neither copy.
  if (nameCopy == nullptr || valueCopy == nullptr) {
    TrackedFree(nameCopy);
    TrackedFree(valueCopy);
    return kModelDbNoMemory;
  }
  if (type != nullptr) *type = valueType;
  if (name != nullptr) {
    *name = nameCopy;
  } else {
    TrackedFree(nameCopy);
  }
  if (value != nullptr) {
    *value = valueCopy;
  } else {
    TrackedFree(valueCopy);
  }
  return kModelDbOk;
}

ModelDbStatus GetSettingItemName(ModelDbReader* main, ModelDbReader* linked, WORD settingId, const void* value,
                                 WCHAR** name) {
  if (name == nullptr) return kModelDbFailure;
  *name = nullptr;
  WORD kind = 0;
  // A bare pointer is used instead of NodeHolder because for header settings the result is a text
  // block, which must not be freed as a node.
  ModelDbNode* node = nullptr;
  ModelDbStatus status = ReadSettingItem(0, main, linked, settingId, value, &kind, &node);
  if (status != kModelDbOk) return status;
  if (node == nullptr) return kModelDbNotFound;
  // The text block is already the name, so it goes to the caller without another copy.
  if (kind == kNodeHeader) {
    *name = reinterpret_cast<WCHAR*>(node);
    return kModelDbOk;
  }
  *name = CopyText(node->name);
  FreeModelDbNode(&node, -1);
  return *name != nullptr ? kModelDbOk : kModelDbNoMemory;
}

ModelDbStatus ReadSettingDefault(ModelDbReader* main, ModelDbReader* linked, WORD settingId, BYTE** value, WORD* type,
                                 WORD* length) {
  if (value == nullptr || type == nullptr) return kModelDbFailure;
  *value = nullptr;
  WORD itemId = 0;
  WORD listKind = GetSettingItemKind(settingId, &itemId);
  if (listKind != kNodeOptionList && listKind != kNodeChoiceList) return kModelDbFailure;
  WORD selector = 0;
  // Locating by id leaves the reader at the start of the entry; all the skips below count from
  // there.
  ModelDbStatus status = LocateModelDbItem(0, main, linked, listKind, itemId, &selector);
  if (status != kModelDbOk) return status;
  // Straight from the image: name, list kind, default position, NodeRef, then the choices.
  ModelDbReader* list = Holder(main, linked, selector);
  WORD nameLength = 0, defaultChoice = 0, count = 0, choiceId = 0;
  // With a 10-byte name the default position is at offset 6 + 2 + 10 + 1 = 19, the count at 19 + 2
  // + 6 = 27 and the choices start at 29.
  if (Skip(list, 6) != kModelDbOk || ReadU16(list, &nameLength) != kModelDbOk || Skip(list, nameLength + 1u) != kModelDbOk ||
      ReadU16(list, &defaultChoice) != kModelDbOk || Skip(list, 6) != kModelDbOk || ReadU16(list, &count) != kModelDbOk) {
    return kModelDbFailure;
  }
  if (defaultChoice == 0 || defaultChoice > count) return kModelDbFailure;
  // Positions start at 1: for default 3 in the example above, two entries are skipped and the id
  // is read at offset 33.
  if (Skip(list, 2u * (defaultChoice - 1u)) != kModelDbOk || ReadU16(list, &choiceId) != kModelDbOk) {
    return kModelDbFailure;
  }
  // The choice may lie in the other file, so selector is looked up anew. If it is in the same
  // file, this call moves the reader away from the list, so choiceId has to be read first.
  status = LocateModelDbItem(0, main, linked, ChoiceKindOf(listKind), choiceId, &selector);
  if (status != kModelDbOk) return status;
  ModelDbReader* choice = Holder(main, linked, selector);
  BYTE valueType = 0;
  WORD valueLength = 0;
  // With a 10-byte name the first array starts at offset 6 + 2 + 10 + 6 = 24. The two arrays vary
  // in length, so they must be walked over to reach the type and value.
  if (Skip(choice, 6) != kModelDbOk || ReadU16(choice, &nameLength) != kModelDbOk ||
      Skip(choice, nameLength + 6u) != kModelDbOk || SkipStoredArray(choice) != kModelDbOk ||
      SkipStoredArray(choice) != kModelDbOk || ReadU8(choice, &valueType) != kModelDbOk ||
      ReadU16(choice, &valueLength) != kModelDbOk) {
    return kModelDbFailure;
  }
  BYTE* block = nullptr;
  WORD blockLength = 0;
  status = ReadStoredValue(choice, valueType, valueLength, true, &block, &blockLength);
  if (status != kModelDbOk) return status;
  // The block is at least four bytes, so the paper rule never writes past it.
  if (settingId == 8) {
    // The stored default of setting 8 is replaced by the country's paper, 1 or 9. All four bytes
    // are written, so both a two-byte and a four-byte read give that number; type and length stay
    // as stored.
    DWORD paper = CountryDefaultPaper(GetModelDbCountryCode());
    std::memcpy(block, &paper, 4);
  }
  *value = block;
  *type = valueType;
  if (length != nullptr) *length = blockLength;
  return kModelDbOk;
}

// ---- Accessors ----

ModelDbStatus GetModelDbNodeName(const ModelDbNode* node, const WCHAR** name) {
  if (node == nullptr || name == nullptr) return kModelDbFailure;
  // The name is borrowed from the node and is valid only while the node lives. Kinds outside this
  // list, such as model strings, are refused.
  switch (node->kind) {
    case kNodeOptionList:
    case kNodeChoiceList:
    case kNodeInputSource:
    case kNodeOutputBin:
    case kNodePaper:
    case kNodeDeviceFont:
    case kNodeOptionChoice:
    case kNodeChoice:
      *name = node->name;
      return kModelDbOk;
    default:
      return kModelDbFailure;
  }
}

ModelDbStatus GetRecordDeviceCode(const ModelDbNode* node, WORD* code) {
  // Input sources and output bins share the SourceRecordNode layout, so one cast serves both.
  if (node == nullptr || code == nullptr || (node->kind != kNodeInputSource && node->kind != kNodeOutputBin)) {
    return kModelDbFailure;
  }
  *code = reinterpret_cast<const SourceRecordNode*>(node)->deviceCode;
  return kModelDbOk;
}

namespace {

// Returns null for a null node and for any other kind, so the paper getters check both with one
// test before they read paper fields.
const PaperNode* AsPaper(const ModelDbNode* node) {
  return node != nullptr && node->kind == kNodePaper ? reinterpret_cast<const PaperNode*>(node) : nullptr;
}

const DeviceFontNode* AsDeviceFont(const ModelDbNode* node) {
  return node != nullptr && node->kind == kNodeDeviceFont ? reinterpret_cast<const DeviceFontNode*>(node) : nullptr;
}

}  // namespace

ModelDbStatus GetPaperSizeMin(const ModelDbNode* node, WORD* width, WORD* length) {
  const PaperNode* paper = AsPaper(node);
  if (paper == nullptr || width == nullptr || length == nullptr) return kModelDbFailure;
  *width = paper->sizeMin.first;
  *length = paper->sizeMin.second;
  return kModelDbOk;
}

ModelDbStatus GetPaperSizeMax(const ModelDbNode* node, WORD* width, WORD* length) {
  const PaperNode* paper = AsPaper(node);
  if (paper == nullptr || width == nullptr || length == nullptr) return kModelDbFailure;
  *width = paper->sizeMax.first;
  *length = paper->sizeMax.second;
  return kModelDbOk;
}

ModelDbStatus GetPaperMargins(const ModelDbNode* node, WORD* left, WORD* bottom, WORD* right, WORD* top) {
  const PaperNode* paper = AsPaper(node);
  // All outputs are checked before the first is written, so a failed call changes none of them.
  if (paper == nullptr || left == nullptr || bottom == nullptr || right == nullptr || top == nullptr) {
    return kModelDbFailure;
  }
  *left = paper->marginLeftBottom.first;
  *bottom = paper->marginLeftBottom.second;
  *right = paper->marginRightTop.first;
  *top = paper->marginRightTop.second;
  return kModelDbOk;
}

ModelDbStatus GetPaperDeviceCode(const ModelDbNode* node, WORD* code) {
  const PaperNode* paper = AsPaper(node);
  if (paper == nullptr || code == nullptr) return kModelDbFailure;
  *code = paper->deviceCode;
  return kModelDbOk;
}

ModelDbStatus GetDeviceFontFamily(const ModelDbNode* node, WORD n, const WCHAR** family) {
  const DeviceFontNode* font = AsDeviceFont(node);
  // Families are numbered from 1. Zero is a failure, while a number past the count is not found,
  // so a caller can count up until the list ends.
  if (font == nullptr || family == nullptr || n == 0) return kModelDbFailure;
  if (n > font->families.count) return kModelDbNotFound;
  *family = font->families.items[n - 1];
  return kModelDbOk;
}

ModelDbStatus GetDeviceFontDataSize(const ModelDbNode* node, DWORD* size) {
  const DeviceFontNode* font = AsDeviceFont(node);
  if (font == nullptr || size == nullptr) return kModelDbFailure;
  *size = font->dataSize;
  return kModelDbOk;
}

ModelDbStatus GetDeviceFontData(const ModelDbNode* node, const BYTE** data) {
  const DeviceFontNode* font = AsDeviceFont(node);
  if (font == nullptr || data == nullptr) return kModelDbFailure;
  *data = font->data;
  // The pointer is stored even when it is null, and the status then says not found. The bytes
  // belong to the node, and GetDeviceFontDataSize gives their number.
  return font->data != nullptr ? kModelDbOk : kModelDbNotFound;
}

// ---- Model strings ----

ModelDbStatus GetModelString(ModelDbReader* main, ModelDbReader* linked, WORD id, WCHAR** text) {
  if (text == nullptr) return kModelDbFailure;
  *text = nullptr;
  NodeHolder node;
  ModelDbStatus status = ReadModelDbNodeById(1, main, linked, kNodeModelString, id, 0, node.out());
  if (status != kModelDbOk) return status;
  // An empty string counts as not found, so a successful call always gives at least one character.
  if (node.get() == nullptr || node.get()->name == nullptr || node.get()->name[0] == 0) return kModelDbNotFound;
  // Hand the node's own text block over instead of copying it.
  *text = node.get()->name;
  // Without this the holder would free the block that the caller now owns.
  node.get()->name = nullptr;
  return kModelDbOk;
}

ModelDbStatus GetModelNumber(ModelDbReader* main, ModelDbReader* linked, WORD id, WORD* number) {
  if (number == nullptr) return kModelDbFailure;
  WCHAR* text = nullptr;
  ModelDbStatus status = GetModelString(main, linked, id, &text);
  if (status != kModelDbOk) return status;
  DWORD value = 0;
  for (const WCHAR* p = text; *p != 0; ++p) {
    // Testing the value before each multiplication keeps it at or below 655359, so a long run of
    // digits cannot wrap into range.
    if (*p < u'0' || *p > u'9' || value > 0xFFFF) {
      status = kModelDbFailure;
      break;
    }
    value = value * 10 + static_cast<DWORD>(*p - u'0');
  }
  // Catches a last digit that goes over: "70000" ends the loop at 70000 and is refused, while
  // "65535" passes.
  if (value > 0xFFFF) status = kModelDbFailure;
  TrackedFree(text);
  // The output is written only on success, so a caller can preset a default.
  if (status == kModelDbOk) *number = static_cast<WORD>(value);
  return status;
}

void FreeGlobalIfSet(void* block) {
  if (block != nullptr) TrackedFree(block);
}

}  // namespace lumo::core
