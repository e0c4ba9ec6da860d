// Test support of the writers: the modules they need started, and a fixed local time, so that
// header line 2 of a written molfile is always "  Zyxtrone12132601302D".
#pragma once
#include <gtest/gtest.h>

#include "chemfiles/ctab3000.h"
#include "chemfiles/sdfmolwrite.h"
#include "core/clock.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"

class TMolWriteTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InitElements();
    InitAtomParams();
    InitCTab3000();
    InitSDFMolWrite();
  }
  static void TearDownTestSuite() {
    DoneSDFMolWrite();
    DoneCTab3000();
    DoneAtomParams();
  }
  void SetUp() override {
    plat::TSystemTime t;
    t.Year = 2026;
    t.Month = 12;
    t.Day = 13;
    t.Hour = 1;
    t.Minute = 30;
    Clock.SetLocalTime(t);
  }
  TClockOverride Clock;
};
