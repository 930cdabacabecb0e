// The store of image blocks: an image buffer written in order and read back in chunks,
// and two attached data items per block.
#include <algorithm>
#include <cstring>

#include "qce_context.h"

namespace lumo::imaging::detail {
namespace {

// Keeps a linked list of image blocks on the context, each with a fixed-size image buffer and up
// to two attached items. Creation allocates the buffer zero-filled and appends the block; type-3
// stores then fill it from front to back through the cursor. Reads leave the cursor alone and
// cover the whole buffer, so bytes not yet stored read as zero. Blocks are freed together, by the
// clear call or when the context is released, after which block pointers held by callers are
// invalid.
constexpr SHORT kFailure = -1;

// Copies `length` bytes into a new locked block; false when it cannot be allocated.
bool StoreItem(const BYTE* source, DWORD length, std::size_t* size, BYTE** item, HGLOBAL* memory) {
  // An item can be stored once per block: a second store fails and keeps the first copy. Empty
  // items are refused.
  if (*item != nullptr || length == 0) return false;
  auto* copy = static_cast<BYTE*>(AllocLockedBlock(length, memory));
  if (copy == nullptr) return false;
  std::memcpy(copy, source, length);
  *item = copy;
  *size = length;
  return true;
}

void FreeBlock(QceImageBlock* block) {
  FreeLockedBlock(block->item1Memory);
  FreeLockedBlock(block->item2Memory);
  FreeLockedBlock(block->imageMemory);
  // The record goes last because it holds the other three handles. Items never stored have null
  // handles, which are ignored.
  FreeLockedBlock(block->memory);
}

// Type-3 read. Positions are addresses inside the image buffer, compared as addresses of
// the buffer, never trusted to lie in it.
LONG_PTR ReadImageChunk(const QceImageBlock& block, BYTE* destination, DWORD length, DWORD* outLength,
                        ULONG_PTR position) {
  const auto start = reinterpret_cast<ULONG_PTR>(block.image);
  const ULONG_PTR end = start + block.imageSize;
  if (position == 0) {
    const std::size_t n = std::min<std::size_t>(length, block.imageSize);
    std::memcpy(destination, block.image, n);
    *outLength = static_cast<DWORD>(n);
    // The first chunk returns a position even when it took the whole image. For a 300-byte image
    // and length 300, the next call copies 0 bytes and returns 0; with length 200, the second call
    // copies the last 100 and returns 0.
    return static_cast<LONG_PTR>(start + n);
  }
  // The end itself is accepted, since a read that stopped exactly there passes it back.
  if (position < start || position > end) return kFailure;
  const std::size_t remaining = end - position;
  const std::size_t n = std::min<std::size_t>(length, remaining);
  std::memcpy(destination, block.image + (position - start), n);
  *outLength = static_cast<DWORD>(n);
  return length >= remaining ? 0 : static_cast<LONG_PTR>(position + length);
}

}  // namespace

void QceFreeImageBlocks(QceContext& context) {
  QceImageBlock* block = context.head;
  while (block != nullptr) {
    // Read before the block is freed, since the link lives inside it.
    QceImageBlock* next = block->next;
    FreeBlock(block);
    block = next;
  }
  context.head = nullptr;
}

}  // namespace lumo::imaging::detail

using namespace lumo::imaging::detail;

LUMO_API QceImageBlock* WINAPI QCE_CreateImgBlock32(QceContext* context, DWORD width, DWORD height) {
  if (context == nullptr) return nullptr;
  // Each dimension is cut to 16 bits first, so a width of 65536 becomes 0 and the call returns
  // null.
  const std::size_t size = static_cast<std::size_t>(width & 0xFFFF) * (height & 0xFFFF) * 3;
  if (size == 0) return nullptr;
  HGLOBAL memory = nullptr;
  auto* block = static_cast<QceImageBlock*>(AllocLockedBlock(sizeof(QceImageBlock), &memory));
  if (block == nullptr) return nullptr;
  block->memory = memory;
  block->image = static_cast<BYTE*>(AllocLockedBlock(size, &block->imageMemory));
  if (block->image == nullptr) {
    FreeLockedBlock(memory);
    return nullptr;
  }
  block->imageSize = size;
  block->cursor = block->image;
  // Walks the links rather than the blocks, so an empty list needs no special case. Appending at
  // the tail makes the head and next calls return blocks in creation order.
  QceImageBlock** link = &context->head;
  while (*link != nullptr) link = &(*link)->next;
  *link = block;
  return block;
}

LUMO_API QceImageBlock* WINAPI QCE_GetHeadImgBlock32(QceContext* context) {
  return context != nullptr ? context->head : nullptr;
}

LUMO_API QceImageBlock* WINAPI QCE_GetNextImgBlock32(QceImageBlock* block) {
  return block != nullptr ? block->next : nullptr;
}

LUMO_API SHORT WINAPI QCE_StoreData32(QceImageBlock* block, DWORD type, const BYTE* source, DWORD length) {
  if (block == nullptr || source == nullptr) return kFailure;
  switch (type) {
    case kQceItem1:
      return StoreItem(source, length, &block->item1Size, &block->item1, &block->item1Memory) ? 0 : kFailure;
    case kQceItem2:
      return StoreItem(source, length, &block->item2Size, &block->item2, &block->item2Memory) ? 0 : kFailure;
    case kQceImage: {
      if (block->image == nullptr) return kFailure;
      // A store past the buffer's end would overwrite the heap.
      const std::size_t room = block->imageSize - static_cast<std::size_t>(block->cursor - block->image);
      if (length > room) return kFailure;
      std::memcpy(block->cursor, source, length);
      block->cursor += length;
      return 0;
    }
    default:
      return kFailure;
  }
}

LUMO_API LONG_PTR WINAPI QCE_GetStoredData32(QceImageBlock* block, DWORD type, BYTE* destination, DWORD length,
                                             DWORD* outLength, ULONG_PTR position) {
  if (block == nullptr || destination == nullptr || outLength == nullptr) return kFailure;
  switch (type) {
    case kQceItem1:
    case kQceItem2: {
      const BYTE* item = type == kQceItem1 ? block->item1 : block->item2;
      const std::size_t size = type == kQceItem1 ? block->item1Size : block->item2Size;
      if (item == nullptr) return kFailure;
      // Items are read from their start and `position` is ignored. A short destination gets a
      // truncated copy, still with result 0.
      const std::size_t n = std::min<std::size_t>(size, length);
      std::memcpy(destination, item, n);
      *outLength = static_cast<DWORD>(n);
      return 0;
    }
    case kQceImage:
      if (block->image == nullptr) return kFailure;
      return ReadImageChunk(*block, destination, length, outLength, position);
    default:
      return kFailure;
  }
}

LUMO_API SHORT WINAPI QCE_ClearStoredData32(QceContext* context) {
  if (context == nullptr) return kFailure;
  QceFreeImageBlocks(*context);
  return 0;
}
