// Test and benchmark support: the chemistry begun as the add-on's start-up begins it, for
// programs that read, perceive and write molecules without the add-on, and ended again.
#pragma once
#include "chemfiles/ctab3000.h"
#include "chemfiles/sdfmolwrite.h"
#include "chemfiles/sdfsgconvert.h"
#include "containers/zyxlocks.h"
#include "molecule/atomparams.h"
#include "molecule/atomsubmol.h"
#include "molecule/elements.h"
#include "molecule/molexpand.h"
#include "molecule/molhydro.h"
#include "molecule/molresearch.h"
#include "molecule/ringsdetector.h"
#include "molecule/valence.h"

// The element table, hydrogens from the valence rules, the locks, and the modules of the MOL
// reader and writer (perception, expanded molecules, V3000, S-groups). Whether it made the
// locks (they may have been made before).
inline bool StartChemistryModules() {
  InitElements();
  InitValence();
  InitAtomParams();
  const bool locks = !GlobalLock();
  if (locks) InitZyxLocks();
  InitAtomSubMol();
  InitMolHydro();
  InitRingsDetector();
  InitMolResearch();
  InitMolExpand();
  InitCTab3000();
  InitSDFMolWrite();
  InitSDFSGConvert();
  return locks;
}
// Stops them in the reverse order, the locks where the start made them; the element table
// and the valence cache, which fill no slot, stay.
inline void StopChemistryModules(bool Locks) {
  DoneSDFSGConvert();
  DoneSDFMolWrite();
  DoneCTab3000();
  DoneMolExpand();
  DoneMolResearch();
  DoneRingsDetector();
  DoneMolHydro();
  DoneAtomSubMol();
  if (Locks) DoneZyxLocks();
  DoneAtomParams();
}

// The modules started for a scope (a test, or a suite's life held by its fixture), stopped
// at its end, so that no slot stays filled for the tests after it.
class TChemistryModules {
public:
  TChemistryModules() : FLocks(StartChemistryModules()) {}
  ~TChemistryModules() { StopChemistryModules(FLocks); }
  TChemistryModules(const TChemistryModules&) = delete;
  TChemistryModules& operator=(const TChemistryModules&) = delete;

private:
  bool FLocks;
};
