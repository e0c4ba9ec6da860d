// Test and benchmark support: the chemistry begun as the add-on's start-up begins it, for
// programs that read, perceive and write molecules without the add-on.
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
// reader and writer (perception, expanded molecules, V3000, S-groups).
inline void StartChemistryModules() {
  InitElements();
  InitValence();
  InitAtomParams();
  if (!GlobalLock()) InitZyxLocks();
  InitAtomSubMol();
  InitMolHydro();
  InitRingsDetector();
  InitMolResearch();
  InitMolExpand();
  InitCTab3000();
  InitSDFMolWrite();
  InitSDFSGConvert();
}
