#include "core/workcount.h"

#include <gtest/gtest.h>

#include <thread>

// Work is counted by kind only while a count lives, by the innermost of nested counts.
TEST(WorkCount, CountsByKindWhileItLives) {
  TWorkCount::Add(TCountedWork::AtomRules); // nobody counts
  TWorkCount outer;
  TWorkCount::Add(TCountedWork::LineRead);
  {
    TWorkCount inner;
    TWorkCount::Add(TCountedWork::LineRead);
    TWorkCount::Add(TCountedWork::RingSearch);
    TWorkCount::Add(TCountedWork::RingSearch);
    EXPECT_EQ(inner[TCountedWork::LineRead], 1u);
    EXPECT_EQ(inner[TCountedWork::RingSearch], 2u);
    EXPECT_EQ(inner[TCountedWork::AtomRules], 0u);
  }
  TWorkCount::Add(TCountedWork::BondSet);
  EXPECT_EQ(outer[TCountedWork::LineRead], 1u);
  EXPECT_EQ(outer[TCountedWork::RingSearch], 0u);
  EXPECT_EQ(outer[TCountedWork::BondSet], 1u);
  EXPECT_EQ(outer[TCountedWork::AtomRules], 0u);
}

// Another thread's work goes to no count of this one's, nor this one's to a count it made.
TEST(WorkCount, CountsItsOwnThreadOnly) {
  TWorkCount mine;
  uint64_t theirs = 0;
  std::thread other([&] {
    TWorkCount::Add(TCountedWork::BondSet); // nobody counts on that thread
    TWorkCount own;
    TWorkCount::Add(TCountedWork::LineRead);
    theirs = own[TCountedWork::LineRead];
  });
  other.join();
  TWorkCount::Add(TCountedWork::RingSearch);
  EXPECT_EQ(theirs, 1u);
  EXPECT_EQ(mine[TCountedWork::BondSet], 0u);
  EXPECT_EQ(mine[TCountedWork::LineRead], 0u);
  EXPECT_EQ(mine[TCountedWork::RingSearch], 1u);
}
