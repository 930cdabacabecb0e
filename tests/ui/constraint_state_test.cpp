// Constraint states, conflict lists and typed comparisons of the constraint engine.
#include "constraint_state.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "lumo/core/settings.h"
#include "platform_fixture.h"
#include "win32/kernel.h"

namespace lumo::ui {
namespace {

class ConstraintStates : public lumo::testing::PlatformTest {};

TEST_F(ConstraintStates, MergeKeepsTheStrongestType) {
  // 1 > 2 > 5 > 3 > 4 > 0, applied in sequence.
  struct Case {
    std::vector<WORD> merged;
    WORD expected;
  };
  for (const Case& c : {Case{{4, 1, 5}, 1}, Case{{4, 3}, 3}, Case{{3, 5}, 5}, Case{{5, 2}, 2}, Case{{2, 1}, 1},
                        Case{{1, 2, 3, 4, 5}, 1}, Case{{0, 4}, 4}, Case{{4, 0}, 4}, Case{{3, 4}, 3},
                        Case{{5, 3}, 5}, Case{{0, 9}, 0}}) {
    WORD state = 0;
    for (WORD type : c.merged) state = MergeResolutionType(state, type);
    EXPECT_EQ(state, c.expected);
  }
}

TEST_F(ConstraintStates, IdArraysMoveToTheHeapAndCopiesOwnTheirs) {
  ConstraintState* state = CreateConstraintState();
  ASSERT_NE(state, nullptr);
  for (WORD i = 1; i <= 30; ++i) ASSERT_TRUE(AddDependency(state, i));
  for (WORD i = 1; i <= 8; ++i) ASSERT_TRUE(AddRuleRef7(state, i));
  EXPECT_NE(state->dependencies.heap, nullptr);
  EXPECT_EQ(state->dependencies.capacity, 30);
  EXPECT_EQ(state->rules7.heap, nullptr);  // exactly its inline room
  state->resolution = kResolveAsk;

  ConstraintState copy;
  ASSERT_TRUE(CopyConstraintState(&copy, *state));
  EXPECT_NE(copy.dependencies.heap, state->dependencies.heap);
  EXPECT_EQ(copy.rules7.heap, nullptr);
  EXPECT_EQ(copy.resolution, kResolveAsk);
  FreeConstraintState(state);  // the copy's arrays live on
  for (WORD i = 0; i < 30; ++i) EXPECT_EQ(copy.dependencies.data()[i], i + 1);
  ResetConstraintState(&copy);
  EXPECT_EQ(copy.dependencies.count, 0);
  EXPECT_EQ(copy.dependencies.heap, nullptr);
}

TEST_F(ConstraintStates, ConflictListsKeepEachIdOnceAndEndWithTheCheckedSetting) {
  ConflictList list;
  EXPECT_EQ(HandOutConflictList(list, 8), nullptr);
  for (WORD id : {264, 265, 264, 8, 14, 16, 18, 265}) ASSERT_TRUE(AddToConflictList(&list, id));
  WORD* handed = HandOutConflictList(list, 263);
  ASSERT_NE(handed, nullptr);
  EXPECT_EQ(std::vector<WORD>(handed, handed + 8), (std::vector<WORD>{264, 265, 8, 14, 16, 18, 263, 0}));
  EXPECT_EQ(GlobalSize(handed), 8 * sizeof(WORD));
  GlobalFree(handed);
  ClearConflictList(&list);
}

TEST_F(ConstraintStates, TypedComparisons) {
  struct Case {
    BYTE op;
    WORD type;
    DWORD condition;
    DWORD current;
    int expected;
  };
  const SHORT minusOne = -1;
  DWORD signedWord = 0;
  std::memcpy(&signedWord, &minusOne, 2);
  for (const Case& c : {
           Case{1, core::kSettingUInt16, 5, 5, kCompareTrue},
           Case{2, core::kSettingUInt16, 5, 5, kCompareFalse},
           Case{3, core::kSettingInt16, 0, signedWord, kCompareTrue},     // -1 < 0 signed
           Case{3, core::kSettingUInt16, 0, 0xFFFF, kCompareFalse},       // 65535 < 0 unsigned
           Case{4, core::kSettingInt32, 7, 7, kCompareTrue},
           Case{5, core::kSettingUInt32, 7, 0xFFFFFFFF, kCompareTrue},
           Case{6, core::kSettingInt32, 7, 0xFFFFFFFF, kCompareFalse},    // -1 >= 7 signed
           Case{1, core::kSettingFlag32, 1, 0x100, kCompareTrue},
           Case{3, core::kSettingFlag32, 1, 0, kCompareUnsupported},
           Case{7, core::kSettingUInt16, 9, 9, kCompareTrue},
           Case{9, core::kSettingUInt16, 9, 9, kCompareUnsupported},
           Case{12, core::kSettingUInt16, 9, 9, kCompareUnsupported},
       }) {
    EXPECT_EQ(CompareTypedValues(c.op, c.type, &c.condition, c.type, &c.current), c.expected)
        << "op " << int(c.op) << " type " << c.type;
  }
  const DWORD v = 1;
  EXPECT_EQ(CompareTypedValues(1, core::kSettingUInt16, &v, core::kSettingInt16, &v), kCompareTypesDiffer);
  EXPECT_EQ(CompareTypedValues(1, core::kSettingFloat, &v, core::kSettingFloat, &v), kCompareNotComparable);
  EXPECT_EQ(CompareTypedValues(1, core::kSettingUInt16, nullptr, core::kSettingUInt16, &v), kCompareMissing);
  EXPECT_EQ(CompareTypedValues(1, core::kSettingText, u"A4", core::kSettingText, u"A4"), kCompareTrue);
  EXPECT_EQ(CompareTypedValues(2, core::kSettingText, u"A4", core::kSettingText, u"A5"), kCompareTrue);
  EXPECT_EQ(CompareTypedValues(3, core::kSettingText, u"A4", core::kSettingText, u"A3"), kCompareUnsupported);
}

}  // namespace
}  // namespace lumo::ui
