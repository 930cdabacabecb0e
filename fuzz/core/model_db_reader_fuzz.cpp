// Fuzz target: a model database pair from arbitrary bytes, every item decoded and
// every setting queried. Input: u32 length of the main file, the main file, then the
// linked file.
#include <cstdint>
#include <cstring>

#include "lumo/core/model_db.h"
#include "lumo/core/tracked_memory.h"

using namespace lumo::core;

namespace {

// Splits the input into a main and a linked database image, then drives the reader over both. Each
// kind listed here has its section counted and its items decoded, and list items are followed on
// to a choice and its target. After that a fixed set of settings and model properties is queried.
// Nodes and values obtained on the way are freed within the run, and the database is closed at the
// end.
constexpr WORD kKinds[] = {3, 4, 5, 6, 17, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19};

WORD SectionCount(ModelDbReader* main, WORD kind) {
  WORD count = 0;
  // A section that cannot be found or read counts as empty.
  if (SeekKindSection(main, kind) != kModelDbOk || ReadModelDbBytes(main, &count, 2) != kModelDbOk) return 0;
  // The count comes from the input, so the cap of 64 bounds the time a single run can take.
  return count < 64 ? count : 64;
}

void DecodeEveryItem(ModelDatabase* db) {
  for (WORD kind : kKinds) {
    WORD count = SectionCount(&db->main, kind);
    for (WORD n = 1; n <= count; ++n) {
      // Items are decoded with the flag both off and on, but choices are followed only when it is
      // on.
      for (int full = 0; full <= 1; ++full) {
        ModelDbNode* node = nullptr;
        ReadModelDbNodeByIndex(full, &db->main, &db->linked, kind, n, &node);
        if (node != nullptr && (kind == 3 || kind == 4) && full) {
          ModelDbNode* choice = nullptr;
          WORD choiceKind = 0;
          ReadListChoice(1, 1, &db->main, &db->linked, node, 0, &choiceKind, &choice);
          ModelDbNode* target = nullptr;
          if (choice != nullptr) ReadChoiceTarget(1, &db->main, &db->linked, choice, &choiceKind, &target);
          FreeModelDbNode(&target, -1);
          FreeModelDbNode(&choice, -1);
        }
        FreeModelDbNode(&node, -1);
      }
    }
  }
}

void QueryEverySetting(ModelDatabase* db) {
  static const WORD ids[] = {7, 8, 13, 14, 16, 264, 265, 281, 284, 360, 775, 1070, 0x8001, 0x8002, 0x8003, 0x8004};
  for (WORD id : ids) {
    ULONG_PTR value = 0;
    WORD type = 0;
    int error = 0;
    if (QuerySettingDefault(db, id, &value, &type, &error)) {
      DWORD number = static_cast<DWORD>(value);
      // A text value is itself the pointer to pass, while any other type is passed as the address
      // of a 32-bit copy. The check must come before FreeSettingValue.
      IsSettingValueListed(db, id, type == kValueText ? reinterpret_cast<const void*>(value) : &number);
      FreeSettingValue(value, type);
    }
    WCHAR* name = nullptr;
    void* choice = nullptr;
    if (QuerySettingChoice(db, id, 1, &type, &choice, &name, &error)) FreeSettingChoice(name, choice);
  }
  WORD width = 0, length = 0;
  QueryDefaultPaperSize(db, 8, &width, &length, nullptr);
  TrackedFree(QueryDefaultPaperName(db, 8, nullptr));
  TrackedFree(QueryModelName(db, nullptr));
  QueryModelMaxCopies(db);
  QueryModelColorClass(db);
  QueryModelExtendedFieldsFlag(db);
  char prefix[10], banner[17];
  ReadModelFormPrefix(&db->main, prefix);
  GetModelBannerFontName(&db->main, banner);
  WORD number = 0;
  GetModelNumber(&db->main, &db->linked, 4501, &number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  DWORD mainSize = 0;
  // Copied bytewise because the input has no guaranteed alignment.
  std::memcpy(&mainSize, data, 4);
  data += 4;
  size -= 4;
  // A stated length beyond the input is cut to what is there: 100 bytes stating 200 give a main
  // file of 96 and no linked file.
  if (mainSize > size) mainSize = static_cast<DWORD>(size);
  ModelDatabase db{};
  if (OpenModelDbReaderFromBytes(&db.main, data, mainSize) != kModelDbOk) return 0;
  db.main.selector = kSelectorMain;
  db.linked.selector = kSelectorLinked;
  if (size > mainSize) {
    OpenModelDbReaderFromBytes(&db.linked, data + mainSize, static_cast<DWORD>(size - mainSize));
    // Set again after the open, whatever that call did to the field; the earlier assignment covers
    // input without a linked part.
    db.linked.selector = kSelectorLinked;
  }
  CheckModelDbVersion(&db.main);
  ModelDbNode* header = nullptr;
  ReadModelHeaderNode(&db.main, &header);
  FreeModelDbNode(&header, -1);
  DecodeEveryItem(&db);
  QueryEverySetting(&db);
  CloseModelDatabase(&db);
  return 0;
}
