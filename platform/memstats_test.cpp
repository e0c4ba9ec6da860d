/*
 * Checks that a live heap block shows in the allocator's statistics.
 */
#include "platform/memstats.h"

#include <gtest/gtest.h>

#include <memory>

TEST(MemStats, AllocationShowsInTheAllocatorStatistics) {
  auto before = plat::AllocatorStats();
  auto block = std::make_unique<char[]>(8 << 20);
  block[0] = 1;
  auto during = plat::AllocatorStats();
  // At least 7 of the block's 8 MiB must show.
  EXPECT_GE(during.Allocated, before.Allocated + (8u << 20) - (1u << 20));
  EXPECT_GE(during.Reserved, during.Allocated);
}
