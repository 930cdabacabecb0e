// The loader's records: the context of one engine and the image blocks of its store.
#pragma once

#include "global_block.h"
#include "lumocil.h"
#include "lumocolor.h"

namespace lumo::imaging::detail {

// Entry points of the engine, in the order of the context's cache.
enum QceEntry {
  kCreateHandle,
  kDeleteHandle,
  kYcParamInit,
  kCbParamInit,
  kYcParam,
  kCbParam,
  kYcParamFinish,
  kCbParamFinish,
  kYcCorrect,
  kCbCorrect,
  kSetMode,
  kQceEntryCount
};

}  // namespace lumo::imaging::detail

struct QceImageBlock {
  std::size_t item1Size;
  BYTE* item1;
  std::size_t item2Size;
  BYTE* item2;
  std::size_t imageSize;
  BYTE* image;
  BYTE* cursor;  // next byte a type-3 store writes
  QceImageBlock* next;
  HGLOBAL memory;
  HGLOBAL item1Memory;
  HGLOBAL item2Memory;
  HGLOBAL imageMemory;
};

struct QceContext {
  HMODULE module;
  CilParamBlock* block;
  BYTE mode;
  QceImageBlock* head;
  FARPROC entries[lumo::imaging::detail::kQceEntryCount];  // resolved on first use; null is looked up again
  HGLOBAL memory;
};

namespace lumo::imaging::detail {

// The engine's entry point, resolved once; null when the engine does not export it.
FARPROC QceEntryPoint(QceContext& context, QceEntry entry);

template <typename Fn>
Fn QceEntryAs(QceContext& context, QceEntry entry) {
  // Through the generic function pointer type, which any function pointer converts to and from.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(QceEntryPoint(context, entry)));
}

// Frees every image block with its items and buffer.
void QceFreeImageBlocks(QceContext& context);

}  // namespace lumo::imaging::detail
