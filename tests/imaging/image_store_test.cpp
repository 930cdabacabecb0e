/*
 * Exercises the image store that hangs off an engine context: blocks are created in a list, filled
 * with image bytes or with two separate items, read back and cleared. Image bytes are appended by
 * successive stores and read in chunks, where each read returns the position to pass to the next
 * one. Items are stored once and read from their beginning. Failures are -1 or a null block, so 0
 * and positive positions both count as success.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "lumocolor.h"
#include "qce_engine_fixture.h"

namespace {

// Gives each test a fresh context with the engine loaded, and releases it before the base fixture
// is torn down.
class ImageStore : public lumo::imaging::testing::QceEngineTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because Install writes below the machine root.
    QceEngineTest::SetUp();
    context_ = QCE_LoadQCE32(Install(LUMO_CIL_ENGINE, "LUMOCIL.DLL").c_str());
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(QCE_FreeQCE32(context_), 0);
    QceEngineTest::TearDown();
  }
  // A 2 x 3 block (18 bytes) holding 0, 1, 2 ... 17.
  QceImageBlock* FilledBlock() {
    // Three bytes a pixel with no row padding: 2 x 3 x 3 = 18.
    QceImageBlock* block = QCE_CreateImgBlock32(context_, 2, 3);
    std::vector<BYTE> bytes(18);
    std::iota(bytes.begin(), bytes.end(), BYTE{0});
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(QCE_StoreData32(block, kQceImage, bytes.data(), 18), 0);
    return block;
  }
  QceContext* context_ = nullptr;
};

TEST_F(ImageStore, BlocksAreListedInCreationOrder) {
  EXPECT_EQ(QCE_GetHeadImgBlock32(context_), nullptr);
  QceImageBlock* a = QCE_CreateImgBlock32(context_, 4, 4);
  QceImageBlock* b = QCE_CreateImgBlock32(context_, 1, 1);
  QceImageBlock* c = QCE_CreateImgBlock32(context_, 0x10002, 2);  // low 16 bits: 2 x 2
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(QCE_GetHeadImgBlock32(context_), a);
  EXPECT_EQ(QCE_GetNextImgBlock32(a), b);
  EXPECT_EQ(QCE_GetNextImgBlock32(b), c);
  EXPECT_EQ(QCE_GetNextImgBlock32(c), nullptr);
  EXPECT_EQ(QCE_GetNextImgBlock32(nullptr), nullptr);
  EXPECT_EQ(QCE_GetHeadImgBlock32(nullptr), nullptr);
}

TEST_F(ImageStore, EmptyOrContextlessBlocksAreRefused) {
  EXPECT_EQ(QCE_CreateImgBlock32(nullptr, 2, 2), nullptr);
  EXPECT_EQ(QCE_CreateImgBlock32(context_, 0, 2), nullptr);
  // Only the low 16 bits count, so 0x10000 is a height of 0.
  EXPECT_EQ(QCE_CreateImgBlock32(context_, 2, 0x10000), nullptr);
  EXPECT_EQ(QCE_GetHeadImgBlock32(context_), nullptr);
}

TEST_F(ImageStore, ItemsAreStoredOnceAndReadBack) {
  QceImageBlock* block = QCE_CreateImgBlock32(context_, 1, 1);
  const BYTE one[] = {1, 2, 3, 4, 5};
  const BYTE two[] = {9, 8};
  // The 0xEE filler shows how far a read wrote: after the 5-byte item, the sixth byte must still
  // hold it.
  std::vector<BYTE> out(8, 0xEE);
  DWORD got = 0;
  EXPECT_EQ(QCE_GetStoredData32(block, kQceItem1, out.data(), 8, &got, 0), -1);  // nothing stored yet
  ASSERT_EQ(QCE_StoreData32(block, kQceItem1, one, 5), 0);
  ASSERT_EQ(QCE_StoreData32(block, kQceItem2, two, 2), 0);
  EXPECT_EQ(QCE_StoreData32(block, kQceItem1, two, 2), -1);  // already stored
  // Five bytes also prove that the refused second store did not replace the item.
  EXPECT_EQ(QCE_GetStoredData32(block, kQceItem1, out.data(), 8, &got, 0), 0);
  EXPECT_EQ(got, 5u);
  EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + 6), (std::vector<BYTE>{1, 2, 3, 4, 5, 0xEE}));
  // An item read returns 0 even when bytes are left over, here two of five; it gives no position
  // to continue from.
  EXPECT_EQ(QCE_GetStoredData32(block, kQceItem1, out.data(), 3, &got, 0), 0);  // up to the length
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(QCE_GetStoredData32(block, kQceItem2, out.data(), 8, &got, 0), 0);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(out[0], 9);
  EXPECT_EQ(out[1], 8);
}

// Each call has one bad argument, so each check is tested on its own: a null block, null data or
// output, a null count, or an unknown kind.
TEST_F(ImageStore, BadStoresAndReadsAreRefused) {
  QceImageBlock* block = QCE_CreateImgBlock32(context_, 1, 1);
  const BYTE data[] = {1, 2, 3};
  std::vector<BYTE> out(3);
  DWORD got = 0;
  EXPECT_EQ(QCE_StoreData32(nullptr, kQceItem1, data, 3), -1);
  EXPECT_EQ(QCE_StoreData32(block, kQceItem1, nullptr, 3), -1);
  EXPECT_EQ(QCE_StoreData32(block, 4, data, 3), -1);
  EXPECT_EQ(QCE_StoreData32(block, 0, data, 3), -1);
  EXPECT_EQ(QCE_GetStoredData32(nullptr, kQceImage, out.data(), 3, &got, 0), -1);
  EXPECT_EQ(QCE_GetStoredData32(block, kQceImage, nullptr, 3, &got, 0), -1);
  EXPECT_EQ(QCE_GetStoredData32(block, kQceImage, out.data(), 3, nullptr, 0), -1);
  EXPECT_EQ(QCE_GetStoredData32(block, 4, out.data(), 3, &got, 0), -1);
}

TEST_F(ImageStore, ImageStoreStopsAtTheBuffersEnd) {
  QceImageBlock* block = QCE_CreateImgBlock32(context_, 2, 2);  // 12 bytes
  const std::vector<BYTE> data(16, 7);
  EXPECT_EQ(QCE_StoreData32(block, kQceImage, data.data(), 8), 0);
  // 8 bytes are in, and 8 + 5 = 13 exceeds 12. The store is refused whole, with no partial copy,
  // which is why the later 4 bytes still fit.
  EXPECT_EQ(QCE_StoreData32(block, kQceImage, data.data(), 5), -1);  // would pass the end
  EXPECT_EQ(QCE_StoreData32(block, kQceImage, data.data(), 13), -1);
  EXPECT_EQ(QCE_StoreData32(block, kQceImage, data.data(), 4), 0);   // fills it exactly
  EXPECT_EQ(QCE_StoreData32(block, kQceImage, data.data(), 1), -1);
  EXPECT_EQ(QCE_StoreData32(block, kQceImage, data.data(), 0), 0);
  std::vector<BYTE> out(12);
  DWORD got = 0;
  // Compared with -1 and not 0, because a first read that takes the whole buffer returns its end
  // position.
  ASSERT_NE(QCE_GetStoredData32(block, kQceImage, out.data(), 12, &got, 0), -1);
  EXPECT_EQ(out, std::vector<BYTE>(12, 7));
}

TEST_F(ImageStore, WholeBufferInOneReadThenEnd) {
  QceImageBlock* block = FilledBlock();
  std::vector<BYTE> out(18);
  DWORD got = 0;
  const LONG_PTR end = QCE_GetStoredData32(block, kQceImage, out.data(), 18, &got, 0);
  // Rules out both 0, which would mean finished, and -1, which would mean refused.
  ASSERT_GT(end, 0);
  EXPECT_EQ(got, 18u);
  EXPECT_EQ(out[17], 17);
  // The position is the buffer's end address: the next read copies nothing and ends.
  std::vector<BYTE> more(4, 0xEE);
  EXPECT_EQ(QCE_GetStoredData32(block, kQceImage, more.data(), 4, &got, static_cast<ULONG_PTR>(end)), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(more, std::vector<BYTE>(4, 0xEE));
}

// Reads 18 bytes in chunks of 5. The positions are start + 5, + 10 and + 15; the fourth read
// copies the last 3 bytes and returns 0 at once, with no extra empty read.
TEST_F(ImageStore, ChunkedReadsReturnPointerSizedPositions) {
  QceImageBlock* block = FilledBlock();
  std::vector<BYTE> all;
  std::vector<BYTE> chunk(5);
  DWORD got = 0;
  LONG_PTR position = QCE_GetStoredData32(block, kQceImage, chunk.data(), 5, &got, 0);
  ASSERT_GT(position, 0);
  // The first position lies 5 bytes into the buffer, so stepping back gives the address that later
  // positions are measured from.
  const auto start = static_cast<std::uintptr_t>(position) - 5;
  all.insert(all.end(), chunk.begin(), chunk.begin() + got);
  int reads = 1;
  while (position != 0) {
    ASSERT_NE(position, -1);
    // Stops a store that never reports the end from looping for ever.
    ASSERT_LT(reads, 10);
    position = QCE_GetStoredData32(block, kQceImage, chunk.data(), 5, &got, static_cast<ULONG_PTR>(position));
    all.insert(all.end(), chunk.begin(), chunk.begin() + got);
    ++reads;
    // The closing 0 is a marker and not an address, so it is left out of the comparison.
    if (position != 0) {
      EXPECT_EQ(static_cast<std::uintptr_t>(position), start + 5u * reads);
    }
  }
  EXPECT_EQ(reads, 4);  // 5 + 5 + 5 + 3
  std::vector<BYTE> expected(18);
  std::iota(expected.begin(), expected.end(), BYTE{0});
  EXPECT_EQ(all, expected);
}

TEST_F(ImageStore, PositionsOutsideTheBufferAreRefused) {
  QceImageBlock* block = FilledBlock();
  std::vector<BYTE> out(18);
  DWORD got = 0;
  const auto end = static_cast<ULONG_PTR>(QCE_GetStoredData32(block, kQceImage, out.data(), 18, &got, 0));
  // The end position less the 18 bytes read is the buffer's first address.
  const ULONG_PTR start = end - 18;
  std::vector<BYTE> probe(4, 0xEE);
  // One byte before and one past the buffer, far beyond it, and values that are no address here.
  // All bits set is also what a caller would pass after taking a -1 result for a position.
  for (ULONG_PTR position : {start - 1, end + 1, end + 4096, ULONG_PTR{1}, ~ULONG_PTR{0},
                             start & 0xFFFFFFFFu /* a truncated address */}) {
    // If the buffer lies below 4 GB, truncation leaves the address unchanged and the position is
    // valid.
    if (position >= start && position <= end) continue;
    EXPECT_EQ(QCE_GetStoredData32(block, kQceImage, probe.data(), 4, &got, position), -1) << std::hex << position;
    EXPECT_EQ(probe, std::vector<BYTE>(4, 0xEE));
  }
  // Inside the buffer: from the middle to the end.
  EXPECT_EQ(QCE_GetStoredData32(block, kQceImage, probe.data(), 4, &got, start + 14), 0);
  // These 4 bytes fill the request and also reach the end. A continued read then returns 0, unlike
  // the 18-byte read from position 0 above, which returned the end position.
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(probe, (std::vector<BYTE>{14, 15, 16, 17}));
}

TEST_F(ImageStore, ClearFreesEveryBlock) {
  QceImageBlock* block = FilledBlock();
  const BYTE item[] = {1};
  ASSERT_EQ(QCE_StoreData32(block, kQceItem1, item, 1), 0);
  QCE_CreateImgBlock32(context_, 3, 3);
  EXPECT_EQ(QCE_ClearStoredData32(context_), 0);
  // The list must be empty whatever the blocks held: image bytes, an item or nothing. The old
  // block pointer is not used again.
  EXPECT_EQ(QCE_GetHeadImgBlock32(context_), nullptr);
  EXPECT_EQ(QCE_ClearStoredData32(nullptr), -1);
  // The store works again after a clear.
  EXPECT_NE(QCE_CreateImgBlock32(context_, 1, 1), nullptr);
}

}  // namespace
