// Test support of the calculations: the modules that reading, writing, perceiving,
// kekulizing and storing molecules need, started once per suite.
#pragma once
#include <gtest/gtest.h>

#include "chemcalc/kekulize.h"
#include "chemfiles/sdfmolwrite.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/molresearch.h"
#include "molecule/molstore.h"
#include "molecule/ringsdetector.h"

class TChemModulesTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InitElements();
    InitAtomParams();
    InitRingsDetector();
    InitMolResearch();
    InitSDFMolWrite();
    InitKekulize();
    InitMolStore();
  }
  static void TearDownTestSuite() {
    DoneMolStore();
    DoneKekulize();
    DoneSDFMolWrite();
    DoneMolResearch();
    DoneRingsDetector();
    DoneAtomParams();
  }
};
