/*
 * Checks that both CPU feature queries answer 1 when run.
 */
#include <gtest/gtest.h>

#include "lumolut.h"

namespace {

TEST(CpuSupport, CpuidIsAvailable) { EXPECT_EQ(IsSupportCPUID(), 1); }

TEST(CpuSupport, MmxIsAvailable) { EXPECT_EQ(IsSupportMMX(), 1); }

}  // namespace
