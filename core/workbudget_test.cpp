#include "core/workbudget.h"

#include <gtest/gtest.h>

#include "core/clock.h"

namespace {

// The steps decide: spent to the last one the budget stays open, one more ends it for good,
// and it says in which stage.
TEST(WorkBudget, TheStepsEndItInTheStageInHand) {
  TWorkBudget b(100);
  EXPECT_FALSE(b.Timed());
  EXPECT_EQ(b.MsLeft(), UINT32_MAX);
  {
    const TWorkBudget::TStage labels(b, TWorkKind::Labels);
    EXPECT_EQ(b.Stage(), TWorkKind::Labels);
    EXPECT_TRUE(b.Spend(60));
  }
  EXPECT_EQ(b.Stage(), TWorkKind::Reading) << "the stage ends with its scope";
  {
    const TWorkBudget::TStage rings(b, TWorkKind::Rings);
    EXPECT_TRUE(b.Spend(40));
    EXPECT_EQ(b.Left(), 0);
    EXPECT_FALSE(b.Spent());
    EXPECT_FALSE(b.Spend(1));
  }
  EXPECT_TRUE(b.Spent());
  EXPECT_EQ(b.End(), TWorkBudget::TEnd::Work);
  EXPECT_EQ(b.EndedIn(), TWorkKind::Rings);
  EXPECT_EQ(b.Used(), 101);
  // Ended, it stays so, and a later stage does not change what ran out.
  const TWorkBudget::TStage copies(b, TWorkKind::Copies);
  EXPECT_FALSE(b.Spend(0));
  EXPECT_EQ(b.EndedIn(), TWorkKind::Rings);
}

// A stage's cap holds within the budget: past it the budget ends in that stage, steps left or
// not; a cap above what is left changes nothing; caps nest, the inner one holding within the
// outer.
TEST(WorkBudget, AStagesCapEndsTheBudget) {
  TWorkBudget b(1000);
  {
    const TWorkBudget::TStage first(b, TWorkKind::Labels, 300);
    EXPECT_TRUE(b.Spend(300));
  }
  {
    const TWorkBudget::TStage second(b, TWorkKind::Labels, 300);
    EXPECT_TRUE(b.Spend(300)) << "each stage has a cap of its own";
  }
  {
    const TWorkBudget::TStage wide(b, TWorkKind::Copies, 5000);
    const TWorkBudget::TStage narrow(b, TWorkKind::Labels, 50);
    EXPECT_TRUE(b.Spend(50));
    EXPECT_FALSE(b.Spend(1));
  }
  EXPECT_EQ(b.End(), TWorkBudget::TEnd::Work);
  EXPECT_EQ(b.EndedIn(), TWorkKind::Labels);
  EXPECT_GT(b.Left(), 0) << "ended by the cap, with steps left";

  TWorkBudget outer(1000);
  const TWorkBudget::TStage copies(outer, TWorkKind::Copies, 100);
  {
    const TWorkBudget::TStage labels(outer, TWorkKind::Labels, 500);
    EXPECT_TRUE(outer.Spend(100));
    EXPECT_FALSE(outer.Spend(1)) << "the outer cap holds within the inner";
  }
  EXPECT_EQ(outer.EndedIn(), TWorkKind::Labels);

  TWorkBudget none(-1);
  EXPECT_TRUE(none.Spent()) << "a budget of less than nothing starts spent";
}

// The deadline is a backstop: the steps look at the clock once every BetweenLooks, and the
// first step past a look after the deadline ends the budget by time, in the stage in hand.
// Without one the clock is never its end. The test clock moves; nothing waits.
TEST(WorkBudget, TheBackstopEndsItByTime) {
  TClockOverride clock;
  clock.SetTick(5000);
  TWorkBudget untimed(10);
  clock.AdvanceTick(UINT32_MAX / 2);
  EXPECT_FALSE(untimed.SpentNow());
  EXPECT_EQ(untimed.MsLeft(), UINT32_MAX);

  TWorkBudget timed(10 * WorkSteps::BetweenLooks, 1000);
  EXPECT_TRUE(timed.Timed());
  EXPECT_EQ(timed.MsLeft(), 1000u);
  clock.AdvanceTick(400);
  EXPECT_EQ(timed.MsLeft(), 600u);
  EXPECT_TRUE(timed.Spend(1));
  clock.AdvanceTick(600);
  const TWorkBudget::TStage labels(timed, TWorkKind::Labels);
  // Between two looks the steps go on; the first step past a look ends the budget.
  EXPECT_TRUE(timed.Spend(WorkSteps::BetweenLooks / 2));
  EXPECT_FALSE(timed.Spend(WorkSteps::BetweenLooks));
  EXPECT_EQ(timed.End(), TWorkBudget::TEnd::Time);
  EXPECT_EQ(timed.EndedIn(), TWorkKind::Labels);
  EXPECT_GT(timed.Left(), 0) << "ended by time, with steps left";
  EXPECT_EQ(timed.MsLeft(), 0u);

  // Looked at between steps: ended there by time, in the stage in hand.
  TWorkBudget library(100, 300);
  {
    const TWorkBudget::TStage inside(library, TWorkKind::Library);
    clock.AdvanceTick(300);
    EXPECT_TRUE(library.SpentNow());
  }
  EXPECT_EQ(library.End(), TWorkBudget::TEnd::Time);
  EXPECT_EQ(library.EndedIn(), TWorkKind::Library);

  // The clock's tick wraps at 32 bits: a deadline set just before counts on across it.
  clock.SetTick(UINT32_MAX - 100);
  TWorkBudget wrapping(100, 300);
  clock.AdvanceTick(250);
  EXPECT_EQ(wrapping.MsLeft(), 50u);
  EXPECT_FALSE(wrapping.Spent());
  clock.AdvanceTick(50);
  EXPECT_TRUE(wrapping.SpentNow());
}

} // namespace
