// Model database readers of the interface library, on the core's bounded reader.
#include "model_readers.h"

#include <cstring>

#include "win32/kernel.h"

namespace lumo::ui {
namespace {

constexpr DWORD kBitmapRefOffset = 4;

// The DIB of a bitmap node in a block of the caller's.
void* BitmapDib(core::ModelDbReader* main, core::ModelDbReader* linked, WORD id, WORD* width, WORD* height) {
  core::ModelDbNode* node = nullptr;
  if (core::ReadModelDbNode(1, main, linked, core::kNodeBitmap, id, 0, &node) != core::kModelDbOk) return nullptr;
  void* dib = nullptr;
  if (const auto* bitmap = core::NodeAs<core::BitmapNode>(node, core::kNodeBitmap);
      bitmap != nullptr && bitmap->dib != nullptr && bitmap->dibSize > 0) {
    dib = GlobalAlloc(GPTR, bitmap->dibSize);
    if (dib != nullptr) {
      std::memcpy(dib, bitmap->dib, bitmap->dibSize);
      if (width != nullptr) *width = bitmap->width;
      if (height != nullptr) *height = bitmap->height;
    }
  }
  core::FreeModelDbNode(&node, -1);
  return dib;
}

}  // namespace

void* ReadModelDbBitmap(core::ModelDbReader* main, core::ModelDbReader* linked, WORD* width, WORD* height) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  if (main == nullptr || linked == nullptr) return nullptr;
  WORD id = 0;
  if (core::SeekModelInfo(main, kBitmapRefOffset) != core::kModelDbOk || core::ReadNodeRef(main, &id) != core::kModelDbOk ||
      id == 0) {
    return nullptr;
  }
  return BitmapDib(main, linked, id, width, height);
}

core::ModelDbStatus ReadModelDbIllustration(core::ModelDbReader* main, core::ModelDbReader* linked,
                                            const core::ModelDbNode* illustration, WORD* width, WORD* height,
                                            void** dib) {
  if (width == nullptr || height == nullptr || dib == nullptr) return core::kModelDbFailure;
  *width = 0;
  *height = 0;
  *dib = nullptr;
  if (illustration == nullptr || illustration->kind != core::kNodeIllustration) return core::kModelDbFailure;
  const auto* node = reinterpret_cast<const core::IllustrationNode*>(illustration);
  *dib = BitmapDib(main, linked, node->picture.bitmapId, nullptr, nullptr);
  if (*dib == nullptr) return core::kModelDbNotFound;
  *width = node->picture.width;
  *height = node->picture.height;
  return core::kModelDbOk;
}

core::ModelDbStatus ReadModelPrintRates(core::ModelDbReader* main, WORD* first, WORD* second) {
  return core::GetModelPrintRates(main, first, second);
}

WORD CountModelDbNodes(core::ModelDbReader* main, WORD kind) {
  WORD count = 0;
  if (main == nullptr || core::SeekKindSection(main, kind) != core::kModelDbOk ||
      core::ReadModelDbBytes(main, &count, sizeof count) != core::kModelDbOk) {
    return 0;
  }
  return count;
}

core::ModelDbStatus ReadNodeNameAt(core::ModelDbReader* reader, WORD kind, WCHAR** name) {
  if (reader == nullptr || name == nullptr) return core::kModelDbFailure;
  *name = nullptr;
  const bool named = (kind >= core::kNodeOptionList && kind <= core::kNodeOutputBin) || kind == core::kNodePaper ||
                     kind == core::kNodeDeviceFont || kind == core::kNodeOptionChoice || kind == core::kNodeChoice;
  if (!named) return core::kModelDbFailure;
  WORD length = 0;
  if (core::SeekModelDbReader(reader, 1, 6) != core::kModelDbOk ||
      core::ReadModelDbBytes(reader, &length, sizeof length) != core::kModelDbOk) {
    return core::kModelDbFailure;
  }
  if (length == 0) return core::kModelDbNotFound;
  return core::ReadInvertedText(reader, name, &length);
}

core::ModelDbStatus ReadSettingChoiceName(core::ModelDbReader* main, core::ModelDbReader* linked, WORD listKind,
                                          core::SettingId setting, WORD index, WCHAR** name) {
  if (name == nullptr) return core::kModelDbFailure;
  *name = nullptr;
  if (listKind != core::kNodeOptionList && listKind != core::kNodeChoiceList) return core::kModelDbFailure;
  WORD itemId = 0;
  if (core::GetSettingItemKind(setting, &itemId) != listKind) return core::kModelDbNotFound;
  WORD selector = 0;
  const core::ModelDbStatus located = core::LocateItemOrChoice(main, linked, listKind, itemId, index, &selector);
  if (located != core::kModelDbOk) return located;
  core::ModelDbReader* holder = selector == core::kSelectorLinked ? linked : main;
  WORD kind = listKind;
  if (index != 0) kind = listKind == core::kNodeOptionList ? core::kNodeOptionChoice : core::kNodeChoice;
  return ReadNodeNameAt(holder, kind, name);
}

const core::ValuePair* SourceMinSize(const core::ModelDbNode* node) {
  if (node == nullptr || (node->kind != core::kNodeInputSource && node->kind != core::kNodeOutputBin)) return nullptr;
  return &reinterpret_cast<const core::SourceRecordNode*>(node)->first;
}

const core::ValuePair* SourceMaxSize(const core::ModelDbNode* node) {
  if (node == nullptr || (node->kind != core::kNodeInputSource && node->kind != core::kNodeOutputBin)) return nullptr;
  return &reinterpret_cast<const core::SourceRecordNode*>(node)->second;
}

const core::ValuePair* PaperMinSize(const core::ModelDbNode* node) {
  if (node == nullptr || node->kind != core::kNodePaper) return nullptr;
  return &reinterpret_cast<const core::PaperNode*>(node)->sizeMin;
}

const core::ValuePair* PaperMaxSize(const core::ModelDbNode* node) {
  if (node == nullptr || node->kind != core::kNodePaper) return nullptr;
  return &reinterpret_cast<const core::PaperNode*>(node)->sizeMax;
}

}  // namespace lumo::ui
