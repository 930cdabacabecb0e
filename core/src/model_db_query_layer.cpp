// Query layer over an open ModelDatabase: answers 1 or 0 with a ModelDbQueryError,
// and frees every node and block it reads for its own use on every path.
#include <cstring>

#include "lumo/core/model_db.h"
#include "lumo/core/tracked_memory.h"
#include "win32/kernel.h"

namespace lumo::core {
namespace {

// The error pointer is optional for callers, so codes are stored through here instead of directly.
void SetError(int* error, int value) {
  if (error != nullptr) *error = value;
}

// The FALSE result lets a BOOL query map the status, store the error and leave in one statement.
// Queries that return a pointer call it for the mapping alone and return null themselves.
BOOL Fail(int* error, ModelDbStatus status) {
  SetError(error, MapModelDbStatus(status));
  return FALSE;
}

// A null text is copied as an empty one, so a null result can only mean that the allocation
// failed. Callers depend on this when they turn null into a no-memory error. The copy belongs to
// the caller.
WCHAR* CopyText(const WCHAR* text) {
  SIZE_T length = text == nullptr ? 0 : static_cast<SIZE_T>(lstrlenW(text));
  auto* copy = static_cast<WCHAR*>(TrackedAlloc((length + 1) * sizeof(WCHAR)));
  if (copy != nullptr && length > 0) std::memcpy(copy, text, length * sizeof(WCHAR));
  return copy;
}

// The value of a default or choice block as the query layer hands it out.
ModelDbStatus BlockToValue(BYTE* block, WORD type, WORD length, ULONG_PTR* value) {
  // A text stays in its block: the value handed out is the block's address, and the caller now
  // owns it. Numbers are copied out of the block, which is then freed here.
  if (type == kValueText) {
    *value = reinterpret_cast<ULONG_PTR>(block);
    return kModelDbOk;
  }
  DWORD number = 0;
  if (length == 4) {
    std::memcpy(&number, block, 4);
  } else if (length == 2) {
    WORD half = 0;
    std::memcpy(&half, block, 2);
    number = half;
  } else {
    // A stored value of another width is damaged data, not a default.
    TrackedFree(block);
    return kModelDbFailure;
  }
  TrackedFree(block);
  *value = number;
  return kModelDbOk;
}

// The paper record behind the default of `settingId`: the target of the choice holding
// the default, or the paper of that id when no choice holds it (the country rule may
// pick a paper the list does not offer).
ModelDbStatus DefaultPaper(ModelDatabase* database, WORD settingId, ModelDbNode** paper) {
  *paper = nullptr;
  ULONG_PTR value = 0;
  WORD type = 0;
  int error = 0;
  if (!QuerySettingDefault(database, settingId, &value, &type, &error)) {
    // QuerySettingDefault has already turned the status into a query error, so it is turned back
    // here for callers that pass it through Fail again. Codes other than not-found and no-memory
    // collapse into a plain failure.
    return error == kQueryNotFound ? kModelDbNotFound : (error == kQueryNoMemory ? kModelDbNoMemory : kModelDbFailure);
  }
  // A text cannot serve as a paper id, and its block belongs to this function by now, so it is
  // released before failing.
  if (type == kValueText) {
    FreeSettingValue(value, type);
    return kModelDbFailure;
  }
  DWORD paperId = static_cast<DWORD>(value);
  WORD kind = 0;
  ModelDbNode* node = QueryChoiceTarget(database, settingId, &paperId, &kind, &error);
  // Only not-found leads on to the paper list. With a default of 9 and no choice holding 9, record
  // 9 of kListPapers is read instead. Other errors stop here, so a damaged choice is not hidden by
  // a paper that happens to have the same id.
  if (node == nullptr && error == kQueryNotFound) {
    WORD id = static_cast<WORD>(paperId);
    return ReadSettingItem(1, &database->main, &database->linked, kListPapers, &id, &kind, paper);
  }
  if (node == nullptr) return error == kQueryNoMemory ? kModelDbNoMemory : kModelDbFailure;
  if (node->kind != kNodePaper) {
    FreeModelDbNode(&node, -1);
    return kModelDbFailure;
  }
  *paper = node;
  return kModelDbOk;
}

}  // namespace

// The value and type are written only on success. The caller must keep the two together, because
// FreeSettingValue needs the type to tell a block address from a plain number.
BOOL QuerySettingDefault(ModelDatabase* database, WORD settingId, ULONG_PTR* value, WORD* type, int* error) {
  SetError(error, kQueryNoError);
  if (database == nullptr || value == nullptr || type == nullptr) return Fail(error, kModelDbFailure);
  BYTE* block = nullptr;
  WORD valueType = 0;
  WORD length = 0;
  ModelDbStatus status = ReadSettingDefault(&database->main, &database->linked, settingId, &block, &valueType, &length);
  if (status != kModelDbOk) return Fail(error, status);
  status = BlockToValue(block, valueType, length, value);
  if (status != kModelDbOk) return Fail(error, status);
  *type = valueType;
  return TRUE;
}

BOOL FreeSettingValue(ULONG_PTR value, WORD type) {
  return type == kValueText ? TrackedFreeChecked(reinterpret_cast<void*>(value)) : TRUE;
}

// The name, list, kind and count outputs are each optional. After a failure the name and list are
// null, while the kind and count keep what the caller had in them. A returned list is released
// with CloseChoiceList.
BOOL OpenChoiceList(ModelDatabase* database, WORD settingId, BYTE* listKind, WORD* count, WCHAR** name,
                    ModelDbNode** list, int* error) {
  SetError(error, kQueryNoError);
  if (name != nullptr) *name = nullptr;
  if (list != nullptr) *list = nullptr;
  if (database == nullptr) return Fail(error, kModelDbFailure);
  WORD kind = 0;
  ModelDbNode* node = nullptr;
  ModelDbStatus status = ReadSettingItem(1, &database->main, &database->linked, settingId, nullptr, &kind, &node);
  if (status != kModelDbOk) return Fail(error, status);
  // This check must come before the cast to ChoiceListNode below. The kind also decides the
  // release: a kNodeHeader result is freed as one block, the others through FreeModelDbNode.
  if (kind != kNodeOptionList && kind != kNodeChoiceList) {
    if (kind == kNodeHeader) {
      TrackedFree(node);
    } else {
      FreeModelDbNode(&node, -1);
    }
    return Fail(error, kModelDbFailure);
  }
  auto* choices = reinterpret_cast<ChoiceListNode*>(node);
  // The name is copied before the other outputs are written, so running out of memory leaves those
  // untouched. It has to be a copy, since the node that holds the original may be freed before
  // returning.
  if (name != nullptr) {
    *name = CopyText(node->name);
    if (*name == nullptr) {
      FreeModelDbNode(&node, -1);
      return Fail(error, kModelDbNoMemory);
    }
  }
  if (listKind != nullptr) *listKind = choices->listKind;
  if (count != nullptr) *count = choices->choices.count;
  if (list != nullptr) {
    *list = node;
  } else {
    // The caller did not ask to keep the list, so it goes once its kind and count have been read.
    FreeModelDbNode(&node, -1);
  }
  return TRUE;
}

void CloseChoiceList(ModelDbNode* list) { FreeModelDbNode(&list, -1); }

BOOL QuerySettingChoice(ModelDatabase* database, WORD settingId, WORD n, WORD* type, void** value, WCHAR** name,
                        int* error) {
  SetError(error, kQueryNoError);
  if (database == nullptr) return Fail(error, kModelDbFailure);
  ModelDbStatus status = ReadSettingChoice(&database->main, &database->linked, settingId, n, name, value, type);
  return status == kModelDbOk ? TRUE : Fail(error, status);
}

void FreeSettingChoice(WCHAR* name, void* value) {
  TrackedFree(name);
  TrackedFree(value);
}

// There is no error output: a null argument, an unsuitable setting id, a failed read and an absent
// value all answer FALSE. The node is read for its status alone and freed at once.
BOOL IsSettingValueListed(ModelDatabase* database, WORD settingId, const void* value) {
  if (database == nullptr || value == nullptr) return FALSE;
  WORD kind = GetSettingItemKind(settingId, nullptr);
  if (kind == 0 || kind == kNodeHeader) return FALSE;
  ModelDbNode* node = nullptr;
  ModelDbStatus status = ReadSettingItem(0, &database->main, &database->linked, settingId, value, &kind, &node);
  FreeModelDbNode(&node, -1);
  return status == kModelDbOk ? TRUE : FALSE;
}

// The item matching the value is read first and, if it is a choice, replaced by what it points to.
// The kind reported is that of the returned node, not of the choice. The caller owns the node and
// releases it with FreeQueriedNode.
ModelDbNode* QueryChoiceTarget(ModelDatabase* database, WORD settingId, const void* value, WORD* kind, int* error) {
  SetError(error, kQueryNoError);
  if (database == nullptr || value == nullptr || GetSettingItemKind(settingId, nullptr) == kNodeHeader) {
    Fail(error, kModelDbFailure);
    return nullptr;
  }
  WORD itemKind = 0;
  ModelDbNode* item = nullptr;
  ModelDbStatus status = ReadSettingItem(1, &database->main, &database->linked, settingId, value, &itemKind, &item);
  // A successful read without an item is reported as not found, the very code DefaultPaper waits
  // for before it tries the paper list.
  if (status != kModelDbOk || item == nullptr) {
    Fail(error, status == kModelDbOk ? kModelDbNotFound : status);
    return nullptr;
  }
  if (item->kind != kNodeOptionChoice && item->kind != kNodeChoice) {
    // The lists 0x8001-0x8003 answer with the record itself.
    if (kind != nullptr) *kind = item->kind;
    return item;
  }
  ModelDbNode* target = nullptr;
  WORD targetKind = 0;
  status = ReadChoiceTarget(1, &database->main, &database->linked, item, &targetKind, &target);
  // The choice must live until its target has been read through it. Freeing it before the status
  // check covers both outcomes.
  FreeModelDbNode(&item, -1);
  if (status != kModelDbOk) {
    Fail(error, status);
    return nullptr;
  }
  if (kind != nullptr) *kind = targetKind;
  return target;
}

void FreeQueriedNode(ModelDbNode* node) { FreeModelDbNode(&node, -1); }

BOOL QueryPaperSize(ModelDatabase* database, WORD settingId, const void* value, WORD* minWidth, WORD* minLength,
                    WORD* maxWidth, WORD* maxLength, int* error) {
  WORD kind = 0;
  // QueryChoiceTarget clears the error and reports its own failures, so only the kind check below
  // sets one here.
  ModelDbNode* node = QueryChoiceTarget(database, settingId, value, &kind, error);
  if (node == nullptr) return FALSE;
  // The sizes are read through a cast to PaperNode, so a target of another kind has to be refused
  // first.
  if (node->kind != kNodePaper) {
    FreeModelDbNode(&node, -1);
    return Fail(error, kModelDbFailure);
  }
  const auto* paper = reinterpret_cast<const PaperNode*>(node);
  if (minWidth != nullptr) *minWidth = paper->sizeMin.first;
  if (minLength != nullptr) *minLength = paper->sizeMin.second;
  if (maxWidth != nullptr) *maxWidth = paper->sizeMax.first;
  if (maxLength != nullptr) *maxLength = paper->sizeMax.second;
  FreeModelDbNode(&node, -1);
  return TRUE;
}

// Unlike QuerySettingDefault, this hands out the block itself for numbers as well as texts, and
// reports neither its type nor its length, so the caller must already know the layout. The block
// goes back through FreeQueriedBlock.
BOOL QuerySettingDefaultBlock(ModelDatabase* database, WORD settingId, void** block, int* error) {
  SetError(error, kQueryNoError);
  if (database == nullptr || block == nullptr) return Fail(error, kModelDbFailure);
  *block = nullptr;
  BYTE* value = nullptr;
  WORD type = 0;
  ModelDbStatus status = ReadSettingDefault(&database->main, &database->linked, settingId, &value, &type, nullptr);
  if (status != kModelDbOk) return Fail(error, status);
  *block = value;
  return TRUE;
}

void FreeQueriedBlock(void* block) { TrackedFree(block); }

BOOL QueryDefaultPaperSize(ModelDatabase* database, WORD settingId, WORD* width, WORD* length, int* error) {
  SetError(error, kQueryNoError);
  if (database == nullptr) return Fail(error, kModelDbFailure);
  ModelDbNode* paper = nullptr;
  ModelDbStatus status = DefaultPaper(database, settingId, &paper);
  if (status != kModelDbOk) return Fail(error, status);
  if (paper == nullptr) return Fail(error, kModelDbNotFound);
  status = GetPaperSizeMin(paper, width, length);
  // The paper is freed before the status is examined, so a failed size lookup does not leak it.
  FreeModelDbNode(&paper, -1);
  return status == kModelDbOk ? TRUE : Fail(error, status);
}

WCHAR* QueryDefaultPaperName(ModelDatabase* database, WORD settingId, int* error) {
  SetError(error, kQueryNoError);
  if (database == nullptr) {
    Fail(error, kModelDbFailure);
    return nullptr;
  }
  ModelDbNode* paper = nullptr;
  ModelDbStatus status = DefaultPaper(database, settingId, &paper);
  if (status != kModelDbOk || paper == nullptr) {
    Fail(error, status == kModelDbOk ? kModelDbNotFound : status);
    return nullptr;
  }
  // The name belongs to the paper node, which is freed next, so the caller gets a copy. A paper
  // without a name yields an empty text, which leaves null to mean no memory.
  WCHAR* name = CopyText(paper->name);
  FreeModelDbNode(&paper, -1);
  if (name == nullptr) SetError(error, kQueryNoMemory);
  return name;
}

// Walks the choices in list order and stops at the first whose paper passes the test of the mode:
// its id, its exact minimum size or its name. The name in the result belongs to the caller and is
// released with FreePaperChoice.
BOOL FindPaperChoice(ModelDatabase* database, WORD settingId, int mode, const PaperChoice* match, PaperChoice* found,
                     int* error) {
  SetError(error, kQueryNoError);
  if (database == nullptr || match == nullptr || found == nullptr || mode < kPaperById || mode > kPaperByName ||
      (mode == kPaperByName && match->name == nullptr)) {
    return Fail(error, kModelDbFailure);
  }
  *found = PaperChoice{};
  ModelDbReader* main = &database->main;
  ModelDbReader* linked = &database->linked;
  WORD kind = 0;
  ModelDbNode* list = nullptr;
  ModelDbStatus status = ReadSettingItem(1, main, linked, settingId, nullptr, &kind, &list);
  if (status != kModelDbOk) return Fail(error, status);
  if (kind != kNodeOptionList && kind != kNodeChoiceList) {
    if (kind == kNodeHeader) {
      TrackedFree(list);
    } else {
      FreeModelDbNode(&list, -1);
    }
    return Fail(error, kModelDbFailure);
  }
  WORD count = reinterpret_cast<ChoiceListNode*>(list)->choices.count;
  BOOL matched = FALSE;
  // A walk that reaches the end without a match reports this plain failure, not kModelDbNotFound.
  ModelDbStatus failure = kModelDbFailure;
  for (WORD i = 1; i <= count && !matched; ++i) {
    ModelDbNode* choice = nullptr;
    ModelDbNode* paper = nullptr;
    WORD choiceKind = 0, targetKind = 0;
    status = ReadListChoice(0, 0, main, linked, list, i, &choiceKind, &choice);
    if (status == kModelDbOk) status = ReadChoiceTarget(1, main, linked, choice, &targetKind, &paper);
    // A choice without a paper behind it ends the walk.
    if (status != kModelDbOk || paper == nullptr || paper->kind != kNodePaper) {
      FreeModelDbNode(&choice, -1);
      FreeModelDbNode(&paper, -1);
      failure = status == kModelDbNoMemory ? kModelDbNoMemory : kModelDbFailure;
      break;
    }
    const auto* c = reinterpret_cast<const ChoiceNode*>(choice);
    const auto* p = reinterpret_cast<const PaperNode*>(paper);
    WORD paperId = 0;
    // The paper id is the first two bytes of the choice's value. A choice without a value counts
    // as id 0.
    if (c->value != nullptr) std::memcpy(&paperId, c->value, 2);
    switch (mode) {
      case kPaperById:
        matched = paperId == match->paperId;
        break;
      case kPaperBySize:
        // Only the minimum size is compared, and it must be equal. A paper ranging from 100 by 150
        // to 200 by 300 matches 100 by 150 but not 120 by 200.
        matched = p->sizeMin.first == match->width && p->sizeMin.second == match->length;
        break;
      default:
        matched = p->head.name != nullptr && lstrcmpW(p->head.name, match->name) == 0;
        break;
    }
    if (matched) {
      found->paperId = paperId;
      found->width = p->sizeMin.first;
      found->length = p->sizeMin.second;
      found->name = CopyText(p->head.name);
      // A match whose name cannot be copied is taken back and reported as no memory. There is no
      // break here because the choice and paper still have to be freed below.
      if (found->name == nullptr) {
        matched = FALSE;
        failure = kModelDbNoMemory;
        i = count;
      }
    }
    FreeModelDbNode(&choice, -1);
    FreeModelDbNode(&paper, -1);
  }
  FreeModelDbNode(&list, -1);
  return matched ? TRUE : Fail(error, failure);
}

void FreePaperChoice(PaperChoice* choice) {
  if (choice == nullptr) return;
  TrackedFree(choice->name);
  // Clearing the pointer keeps a second call on the same structure from freeing the name twice.
  choice->name = nullptr;
}

WORD QueryModelMaxCopies(ModelDatabase* database) {
  return database == nullptr ? 0 : GetModelMaxCopies(&database->main);
}

WCHAR* QueryModelName(ModelDatabase* database, int* error) {
  SetError(error, kQueryNoError);
  if (database == nullptr) {
    Fail(error, kModelDbFailure);
    return nullptr;
  }
  ModelDbNode* header = nullptr;
  ModelDbStatus status = ReadModelHeaderNode(&database->main, &header);
  if (status != kModelDbOk) {
    Fail(error, status);
    return nullptr;
  }
  const WCHAR* modelName = reinterpret_cast<ModelHeaderNode*>(header)->modelName;
  WCHAR* name = nullptr;
  // An empty name is reported as not found instead of being returned as an empty text. Neither
  // branch returns, so the header is freed in one place, after the copy has been taken from it.
  if (modelName == nullptr || modelName[0] == 0) {
    Fail(error, kModelDbNotFound);
  } else {
    name = CopyText(modelName);
    if (name == nullptr) SetError(error, kQueryNoMemory);
  }
  FreeModelDbNode(&header, kNodeHeader);
  return name;
}

int QueryModelColorClass(ModelDatabase* database) {
  if (database == nullptr) return -1;
  BYTE value = GetModelColorClass(&database->main);
  // Zero shares the answer -1 with a null database. The value 2 is kept, and other nonzero values
  // become 1, so a stored 3 answers 1.
  if (value == 0) return -1;
  return value == 2 ? 2 : 1;
}

int QueryModelExtendedFieldsFlag(ModelDatabase* database) {
  BYTE flag = 0;
  // The flag is a byte, so a stored value lies between 0 and 255 and cannot be confused with the
  // -1 for a failure.
  if (database == nullptr || GetModelExtendedFieldsFlag(&database->main, &flag) != kModelDbOk) return -1;
  return flag;
}

}  // namespace lumo::core
