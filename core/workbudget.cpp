#include "core/workbudget.h"

#include <algorithm>

#include "core/clock.h"

TWorkBudget::TWorkBudget(int64_t Steps, uint32_t BackstopMs)
    : FSteps(Steps), FLeft(Steps), FTimed(BackstopMs != NoBackstop), FMs(BackstopMs) {
  if (FTimed) {
    FStart = Clock::Tick();
    FNextLook = FLeft - WorkSteps::BetweenLooks;
  }
  if (FLeft < 0) EndIn(TEnd::Work);
}

uint32_t TWorkBudget::MsLeft() {
  if (!FTimed) return UINT32_MAX;
  // The tick wraps at 32 bits: the difference counts on across it.
  const uint32_t passed = Clock::Tick() - FStart;
  if (passed >= FMs) {
    EndIn(TEnd::Time);
    return 0;
  }
  return FMs - passed;
}

void TWorkBudget::EndIn(TEnd How) {
  if (FEnd != TEnd::Open) return;
  FEnd = How;
  FEndedIn = FKind;
}

void TWorkBudget::Look() {
  FNextLook = FLeft - WorkSteps::BetweenLooks;
  MsLeft();
}

TWorkBudget::TStage::TStage(TWorkBudget& Budget, TWorkKind Kind, int64_t Cap)
    : FBudget(Budget), FOuterKind(Budget.FKind), FOuterFloor(Budget.FFloor) {
  FBudget.FKind = Kind;
  if (Cap < FBudget.FLeft - FBudget.FFloor) FBudget.FFloor = FBudget.FLeft - Cap;
}

TWorkBudget::TStage::~TStage() {
  FBudget.FKind = FOuterKind;
  FBudget.FFloor = FOuterFloor;
}
