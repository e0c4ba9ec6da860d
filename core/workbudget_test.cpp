#include "core/workbudget.h"

#include <gtest/gtest.h>

#include <vector>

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

// The deadline is a backstop on the library's own time: the clock runs only while a Library
// stage lives, all of them together, and a Library stage that ends past the deadline ends the
// budget by time. Time passed anywhere else is never counted, so counted work is never refused
// by it. The test clock moves; nothing waits.
TEST(WorkBudget, TheBackstopCountsOnlyTheLibrarysTime) {
  TClockOverride clock;
  clock.SetTick(5000);
  TWorkBudget untimed(10);
  {
    const TWorkBudget::TStage library(untimed, TWorkKind::Library);
    clock.AdvanceTick(UINT32_MAX / 2);
  }
  EXPECT_FALSE(untimed.Spent());
  EXPECT_EQ(untimed.MsLeft(), UINT32_MAX);

  TWorkBudget timed(1000, 1000);
  EXPECT_TRUE(timed.Timed());
  EXPECT_EQ(timed.MsLeft(), 1000u);
  {
    const TWorkBudget::TStage labels(timed, TWorkKind::Labels);
    clock.AdvanceTick(5000);
    EXPECT_TRUE(timed.Spend(10));
  }
  EXPECT_EQ(timed.MsLeft(), 1000u) << "time outside the library is not counted";
  EXPECT_FALSE(timed.Spent());
  {
    const TWorkBudget::TStage naming(timed, TWorkKind::Naming);
    const TWorkBudget::TStage library(timed, TWorkKind::Library);
    clock.AdvanceTick(400);
    EXPECT_EQ(timed.MsLeft(), 600u) << "read while the library runs";
    {
      const TWorkBudget::TStage nested(timed, TWorkKind::Library);
      clock.AdvanceTick(100);
    }
    EXPECT_EQ(timed.LibraryMs(), 500u) << "a nested library stage counts once";
  }
  EXPECT_FALSE(timed.Spent());
  EXPECT_EQ(timed.MsLeft(), 500u);
  {
    const TWorkBudget::TStage library(timed, TWorkKind::Library);
    clock.AdvanceTick(499);
  }
  EXPECT_FALSE(timed.Spent()) << "a millisecond left";
  {
    const TWorkBudget::TStage library(timed, TWorkKind::Library);
    clock.AdvanceTick(1);
    EXPECT_FALSE(timed.Spent()) << "ended when the library's stage ends";
  }
  EXPECT_TRUE(timed.Spent());
  EXPECT_EQ(timed.End(), TWorkBudget::TEnd::Time);
  EXPECT_EQ(timed.EndedIn(), TWorkKind::Library);
  EXPECT_GT(timed.Left(), 0) << "ended by time, with steps left";
  EXPECT_EQ(timed.MsLeft(), 0u);

  // The clock's tick wraps at 32 bits: time in the library counts on across it.
  clock.SetTick(UINT32_MAX - 100);
  TWorkBudget wrapping(100, 300);
  {
    const TWorkBudget::TStage library(wrapping, TWorkKind::Library);
    clock.AdvanceTick(250);
    EXPECT_EQ(wrapping.MsLeft(), 50u);
  }
  EXPECT_FALSE(wrapping.Spent());
  {
    const TWorkBudget::TStage library(wrapping, TWorkKind::Library);
    clock.AdvanceTick(50);
  }
  EXPECT_TRUE(wrapping.Spent());
}

// The ledger: each kind's steps as they were spent, stages nested or not, the steps past the
// end included; EndNow ends the budget in the stage in hand without spending.
TEST(WorkBudget, EachKindKeepsItsOwnLedger) {
  TWorkBudget b(1000);
  b.Spend(7);
  {
    const TWorkBudget::TStage labels(b, TWorkKind::Labels);
    b.Spend(30);
    {
      const TWorkBudget::TStage rings(b, TWorkKind::Rings);
      b.Spend(200);
    }
    b.Spend(3);
  }
  EXPECT_EQ(b.SpentOn(TWorkKind::Reading), 7);
  EXPECT_EQ(b.SpentOn(TWorkKind::Labels), 33);
  EXPECT_EQ(b.SpentOn(TWorkKind::Rings), 200);
  EXPECT_EQ(b.SpentOn(TWorkKind::Naming), 0);
  EXPECT_EQ(b.Used(), 240);
  {
    const TWorkBudget::TStage naming(b, TWorkKind::Naming);
    b.EndNow();
  }
  EXPECT_TRUE(b.Spent());
  EXPECT_EQ(b.End(), TWorkBudget::TEnd::Work);
  EXPECT_EQ(b.EndedIn(), TWorkKind::Naming);
  EXPECT_EQ(b.Used(), 240) << "ended, not spent";
  EXPECT_FALSE(b.Spend(5));
  EXPECT_EQ(b.SpentOn(TWorkKind::Reading), 12) << "steps past the end are still written down";
}

// The watch hears every change of kind, once, the budget's first kind when it is made.
TEST(WorkBudget, TheWatchHearsEachChangeOfKind) {
  struct TLog : TWorkWatch {
    std::vector<TWorkKind> Kinds;
    void Entered(TWorkKind Kind) override { Kinds.push_back(Kind); }
  } log;
  TWorkBudget b(100, TWorkBudget::NoBackstop, &log);
  {
    const TWorkBudget::TStage labels(b, TWorkKind::Labels);
    const TWorkBudget::TStage again(b, TWorkKind::Labels);
    const TWorkBudget::TStage library(b, TWorkKind::Library);
  }
  const std::vector<TWorkKind> heard = {TWorkKind::Reading, TWorkKind::Labels, TWorkKind::Library,
                                        TWorkKind::Labels, TWorkKind::Reading};
  EXPECT_EQ(log.Kinds, heard);
}

// A ledger hears each budget it watches close once, with what it spent on each kind and how it
// ended: the last one's figures, whoever held it.
TEST(WorkBudget, TheLedgerKeepsWhatTheLastBudgetSpent) {
  TWorkLedger ledger;
  {
    TWorkBudget first(100, TWorkBudget::NoBackstop, &ledger);
    first.Spend(7);
    EXPECT_EQ(ledger.Budgets(), 0) << "told only as it ends";
  }
  EXPECT_EQ(ledger.Budgets(), 1);
  EXPECT_EQ(ledger.Used(), 7);
  {
    TWorkBudget second(50, TWorkBudget::NoBackstop, &ledger);
    second.Spend(20);
    const TWorkBudget::TStage labels(second, TWorkKind::Labels);
    second.Spend(40);
  }
  EXPECT_EQ(ledger.Budgets(), 2);
  EXPECT_EQ(ledger.Used(), 60);
  EXPECT_EQ(ledger.SpentOn(TWorkKind::Reading), 20);
  EXPECT_EQ(ledger.SpentOn(TWorkKind::Labels), 40);
  EXPECT_EQ(ledger.End(), TWorkBudget::TEnd::Work);
}

// One name's price, for the namer and for a stage that counts on it.
TEST(WorkBudget, ANamesPriceGrowsWithItsAtoms) {
  EXPECT_EQ(WorkSteps::NamingPrice(0), WorkSteps::PerNamedAtom);
  EXPECT_EQ(WorkSteps::NamingPrice(1), WorkSteps::PerNamedAtom);
  EXPECT_EQ(WorkSteps::NamingPrice(37), 37 * WorkSteps::PerNamedAtom);
}

} // namespace
