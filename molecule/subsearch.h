// The meeting points of the molecule's comparisons with the substructure matcher (the
// common search options of two compared molecules, the matcher's entry point and the
// R-group test the atom comparisons share), and the matcher itself: a query prepared once
// into a TSubMolecule (cached in the query) and searched by backtracking over the target.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/dynarrays.h"
#include "core/workbudget.h"
#include "core/zyxsys.h"

class TMolecule;
class TMolDataSpecialBond;
struct TAtom;

// Pushes M1's search options (M2's when M1 has none) onto both molecules' option stacks;
// nothing when either is nil. The caller pops both (PopSearchOptions).
void PushCommonSearchOptions(TMolecule* M1, TMolecule* M2);

// Finds Query inside Target: TargetToQuery and QueryToTarget (sized by the caller to at
// least each molecule's AtomsCount + 1; shorter ones are lengthened) receive the 1-based
// map, 0 for unmapped atoms. Components are searched separately when the query's options
// let them intersect or ask for at least one; otherwise they map onto distinct atoms. The
// stereo centres the search tells apart are paid from Budget; past it, nothing is found.
bool FindSubstructureMatch(TMolecule* Target, TMolecule* Query, TDynInt32Array& TargetToQuery,
                           TDynInt32Array& QueryToTarget, TWorkBudget& Budget);

// Both atoms are R-group atoms with the same trimmed label (LongName, else the name).
bool SameRGroupAtoms(const TAtom* A1, const TAtom* A2);

// A cell of a connection table for the atom pair (row A, column B).
struct TMOlConnectItem {
  bool Connected = false;
  int32_t BondNum1 = 0; // slot (1..12) of B in A's neighbours, ordinary bonds
  int32_t BondNum2 = 0; // slot of A in B's neighbours
  TMolDataSpecialBond* MBond = nullptr; // the joining special bond, not owned
  std::u16string MBondLabel;
  bool MIsFerr = false; // the special bond is a Markush bond
  bool MIsMark = false; // it is a multi-centre bond
};
using TMolConnection = std::vector<std::vector<TMOlConnectItem>>;

// Query search positions onto 0-based target atoms; SSUnmapped for none.
using TSSNumArray = std::vector<uint16_t>;
using TSSNumArrayList = std::vector<TSSNumArray>;
inline constexpr uint16_t SSUnmapped = 65535;

// A table of Count x Count cells, 0-based atom indices.
void BuildConnection(TMolecule* Mol, TMolConnection& Connect);

class TSubMolecule : public TBaseObject {
  TBX_CLASS_NAME(TSubMolecule)
public:
  // DoCopy: a private copy prepared as a query; DoSort: atoms renumbered into search
  // order; DoCohs: component numbers per position.
  TSubMolecule(TMolecule* aMol, bool DoCopy, bool DoSort, bool DoCohs);
  ~TSubMolecule() override;
  void FillSMOlSorted();
  // The potential stereo centres of Mol, when its options compare R/S, told apart within
  // Budget (the constructor's: one off any file, as the preparation is kept for later
  // searches).
  void FillChiralAtoms(TWorkBudget& Budget);

  bool FDoDestroyMol = false;
  TMolecule* Mol = nullptr;
  TMolConnection Connect;
  TSSNumArray S2Mol, Mol2S;
  TDynInt32Array NBonds, SBonds, Cohs;
};

// The mappings of one component (0: all atoms) of Sub onto Target: every one with FindAll
// (level by level), else the first (depth first). Paid as FindSubstructureMatch.
bool SubstructureMatches(TMolecule* Target, TSubMolecule* Sub, TSSNumArrayList& Maps,
                         int32_t Component, bool FindAll, TWorkBudget& Budget);
// Depth-first enumeration in the same order as the FindAll list; OnMapping answers True to
// stop. True when some call answered True.
bool EnumerateSubstructureMatches(TMolecule* Target, TSubMolecule* Sub, int32_t Component,
                                  const std::function<bool(const TSSNumArray&)>& OnMapping,
                                  TWorkBudget& Budget);
