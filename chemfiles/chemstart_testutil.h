// Test and benchmark support: the chemistry begun as the add-on's start-up begins it, for
// programs that read, perceive and write molecules without the add-on, and stopped again in
// reverse. One sequence for every such program, so that a module the product adds is added
// once.
#pragma once
#include <cstddef>
#include <iterator>

#include "chemfiles/ctab3000.h"
#include "chemfiles/sdfmolwrite.h"
#include "chemfiles/sdfsgconvert.h"
#include "chemfiles/sgexport.h"
#include "containers/zyxlocks.h"
#include "molecule/atomparams.h"
#include "molecule/atomsubmol.h"
#include "molecule/bioseqgroups.h"
#include "molecule/bioseqmatch.h"
#include "molecule/bioseqtemplates.h"
#include "molecule/biosubmol.h"
#include "molecule/elements.h"
#include "molecule/molexpand.h"
#include "molecule/molhydro.h"
#include "molecule/molresearch.h"
#include "molecule/molstore.h"
#include "molecule/ringsdetector.h"
#include "molecule/userbioseq.h"
#include "molecule/valence.h"

// The modules of the MOL reader and writer (perception, expanded molecules, V3000, S-groups),
// or those with the residues (stored molecules, templates, groups, matching) and the S-group
// export as well.
enum class TChemModules { Files, WithResidues };

namespace chemstart {

struct TModule {
  void (*Init)();
  void (*Done)(); // nil: left for the program's other tests, which read it
  bool Residues;  // started only WithResidues
};

// In the add-on's load order, after the locks; they stop in reverse. The element table and
// the valence rules stay: they fill no slot.
inline constexpr TModule kModules[] = {
    {InitElements, nullptr, false},
    {InitValence, nullptr, false},
    {InitAtomParams, DoneAtomParams, false},
    {InitMolStore, DoneMolStore, true},
    {InitAtomSubMol, DoneAtomSubMol, false},
    {InitBioSubMol, DoneBioSubMol, true},
    {InitBioSeqTemplates, DoneBioSeqTemplates, true},
    {InitBioSeqGroups, DoneBioSeqGroups, true},
    {InitUserBioSeq, DoneUserBioSeq, true},
    {InitBioSeqMatch, DoneBioSeqMatch, true},
    {InitMolHydro, DoneMolHydro, false},
    {InitRingsDetector, DoneRingsDetector, false},
    {InitMolResearch, DoneMolResearch, false},
    {InitMolExpand, DoneMolExpand, false},
    {InitCTab3000, DoneCTab3000, false},
    {InitSDFMolWrite, DoneSDFMolWrite, false},
    {InitSDFSGConvert, DoneSDFSGConvert, false},
    {InitSGExport, DoneSGExport, true},
};

} // namespace chemstart

// Starts the locks (unless made before) and the modules of Which; whether it made the locks.
inline bool StartChemistryModules(TChemModules Which = TChemModules::Files) {
  const bool locks = !GlobalLock();
  if (locks) InitZyxLocks();
  for (const chemstart::TModule& m : chemstart::kModules)
    if (!m.Residues || Which == TChemModules::WithResidues) m.Init();
  return locks;
}

// The modules StartChemistryModules(Which) started, stopped in reverse, and the locks where
// the start made them.
inline void StopChemistryModules(bool Locks, TChemModules Which = TChemModules::Files) {
  for (size_t k = std::size(chemstart::kModules); k-- > 0;) {
    const chemstart::TModule& m = chemstart::kModules[k];
    if (m.Done && (!m.Residues || Which == TChemModules::WithResidues)) m.Done();
  }
  if (Locks) DoneZyxLocks();
}

// The modules started for a scope (a test, or a suite's life held by its fixture), stopped
// at its end, so that no slot stays filled for the tests after it.
class TChemistryModules {
public:
  explicit TChemistryModules(TChemModules Which = TChemModules::Files)
      : FWhich(Which), FLocks(StartChemistryModules(Which)) {}
  ~TChemistryModules() { StopChemistryModules(FLocks, FWhich); }
  TChemistryModules(const TChemistryModules&) = delete;
  TChemistryModules& operator=(const TChemistryModules&) = delete;

private:
  TChemModules FWhich;
  bool FLocks;
};
