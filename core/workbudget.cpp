/*
 * Bounds work by steps and library time through nested stages. A stage saves the outer kind and
 * floor, sets its own and puts the old ones back as it ends, so stages must end in reverse order.
 * Spend checks the steps left against that floor, the outermost Library stage adds up the time,
 * and EndIn keeps whichever end comes first.
 */
#include "core/workbudget.h"

#include <algorithm>
#include <atomic>

#include "core/clock.h"

namespace {

// Serials start at 1, since TKeptWork takes 0 for no payer.
std::atomic<uint64_t> LastSerial{0};

} // namespace

TWorkBudget::TWorkBudget(int64_t Steps, uint32_t BackstopMs, TWorkWatch* Watch)
    : FSteps(Steps), FLeft(Steps), FTimed(BackstopMs != NoBackstop), FMs(BackstopMs), FWatch(Watch),
      FSerial(++LastSerial) {
  if (FWatch) FWatch->Entered(FKind);
  if (FLeft < 0) EndIn(TEnd::Work);
}

TWorkBudget::~TWorkBudget() {
  if (FWatch) FWatch->Closed(*this);
}

void TWorkLedger::Closed(const TWorkBudget& Budget) {
  ++FClosed;
  FUsed = Budget.Used();
  for (size_t k = 0; k < WorkKindCount; ++k) FLedger[k] = Budget.SpentOn(TWorkKind(k));
  FEnd = Budget.End();
}

uint32_t TWorkBudget::LibraryMs() const {
  // The tick wraps at 32 bits: the difference counts on across it.
  const uint64_t used =
      uint64_t(FLibraryMs) + (FInLibrary ? uint32_t(Clock::Tick() - FLibraryFrom) : 0);
  return uint32_t(std::min<uint64_t>(used, UINT32_MAX));
}

uint32_t TWorkBudget::MsLeft() const {
  if (!FTimed) return UINT32_MAX;
  const uint32_t used = LibraryMs();
  return used >= FMs ? 0 : FMs - used;
}

void TWorkBudget::EndIn(TEnd How) {
  if (FEnd != TEnd::Open) return;
  FEnd = How;
  FEndedIn = FKind;
}

void TWorkBudget::Enter(TWorkKind Kind) {
  if (Kind == FKind) return;
  FKind = Kind;
  if (FWatch) FWatch->Entered(Kind);
}

TWorkBudget::TStage::TStage(TWorkBudget& Budget, TWorkKind Kind, int64_t Cap)
    : FBudget(Budget), FOuterKind(Budget.FKind), FOuterFloor(Budget.FFloor) {
  // With 1000 steps left, a cap of 300 raises the floor to 700; a cap of 5000 leaves the outer
  // floor standing.
  if (Cap < FBudget.FLeft - FBudget.FFloor) FBudget.FFloor = FBudget.FLeft - Cap;
  // The clock starts before the watch hears of the library: what passes there is its time.
  if (Kind == TWorkKind::Library && FBudget.FTimed && !FBudget.FInLibrary) {
    FBudget.FInLibrary = FClocked = true;
    FBudget.FLibraryFrom = Clock::Tick();
  }
  FBudget.Enter(Kind);
}

TWorkBudget::TStage::~TStage() {
  if (FClocked) {
    // Read while FInLibrary is still true, or the stretch just run would be lost.
    FBudget.FLibraryMs = FBudget.LibraryMs();
    FBudget.FInLibrary = false;
    // Comes before the outer kind returns, so that EndedIn says Library.
    if (FBudget.FLibraryMs >= FBudget.FMs) FBudget.EndIn(TEnd::Time);
  }
  FBudget.Enter(FOuterKind);
  FBudget.FFloor = FOuterFloor;
}
