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

// In the add-on's load order; they stop in reverse. The locks, the element table and the
// valence rules stay: a program's tests read them whichever suite started them.
inline constexpr TModule kModules[] = {
    {[] { if (!GlobalLock()) InitZyxLocks(); }, nullptr, false},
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

inline void StartChemistryModules(TChemModules Which = TChemModules::Files) {
  for (const chemstart::TModule& m : chemstart::kModules)
    if (!m.Residues || Which == TChemModules::WithResidues) m.Init();
}

// The modules StartChemistryModules(Which) started, stopped in reverse.
inline void StopChemistryModules(TChemModules Which = TChemModules::Files) {
  for (size_t k = std::size(chemstart::kModules); k-- > 0;) {
    const chemstart::TModule& m = chemstart::kModules[k];
    if (m.Done && (!m.Residues || Which == TChemModules::WithResidues)) m.Done();
  }
}
