// Small helpers over Markush special bonds shared by label expansion, the gross formula, the
// mass and the comparison code: the query label of a Markush end, the bond of a group's
// attachment atom, the replacement of a one-atom end and the counting of Markush ends inside
// a part of a molecule.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/zyxsys.h"
#include "core/dynarrays.h"

class TMolDataAtomsList;
class TMolDataSpecialBond;
class TMolDataSpecialBonds;
class TMolecule;

// The label of the Markush end that does not hold AtomNum (negative AtomNum: end 1 when it is
// a Markush end, else end 2), kept only when it holds "A", "Q" or "H0" or both "[" and "]";
// otherwise empty (also for nil).
std::u16string MarkushQueryLabel(const TMolDataSpecialBond* Bond, int32_t AtomNum);
// The first bond whose Markush group attachment atom is AtomNum (> 0); nil for a nil
// collection or none.
TMolDataSpecialBond* MarkushBondOfAttachAtom(int32_t AtomNum, const TMolDataSpecialBonds* Bonds);
// The end that is exactly AtomNum (first end tried first) becomes NewAtom; True when replaced.
bool ReplaceSingleBondEnd(int32_t AtomNum, int32_t NewAtom, TMolDataSpecialBond* Bond);
// 0, 1 or 2: the ends of more than one atom whose every atom a has V[a] = L (when V is given)
// and, unless WithMonomers, an empty MonomerIndex in Mol.
int32_t MarkushPartEnds(const TMolDataSpecialBond* Bond, const TDynInt32Array* V, int32_t L,
                        const TMolecule* Mol, bool WithMonomers);

class TColl;

// The most concrete molecules kept for a Markush molecule of AtomCount atoms: 2,000,000 atoms
// in all (rounded half to even), at most 10,000 molecules.
int32_t NoMarkushMolLimit(int32_t AtomCount);
// Inserts aMol into aMolList and answers True while the list is under Self's limit; False
// (nothing inserted) otherwise or when something is missing.
bool AcceptNoMarkushMol(const TMolecule* Self, TMolecule* aMol, TColl* aMolList);
// A Markush bond whose group is a hydrogen ("H" or "+H" on a one-atom end, or the bond's own
// test): never enumerated. False for nil or a bond that is not Markush.
bool IsHPlusMarkush(const TMolecule* Mol, const TMolDataSpecialBond* Bond);

// ---- Markush enumeration ----

// Keeps each distinct molecule once (the chemical calculations' unique-molecule lists).
class TNoMarkushUniqueFilter {
public:
  virtual ~TNoMarkushUniqueFilter() = default;
  // Takes M: a duplicate is freed at once and answers False.
  virtual bool InsertUniqueMol(TMolecule* M, int32_t Flags) = 0;
};

// What the enumeration needs of the chemical calculations and the query model; filled at
// their start-up.
struct TNoMarkushHooks {
  // A new filter with a time budget in seconds. Empty (or nil): every molecule is new.
  std::unique_ptr<TNoMarkushUniqueFilter> (*CreateUniqueFilter)(int32_t TimeOutSec) = nullptr;
  // Symmetry classes of the atoms (entry 0 unused). Empty: False, no position is dropped.
  bool (*AtomEquivalenceClasses)(TMolecule* M, TDynInt32Array& Classes) = nullptr;
  // A mass sub-name holding a formula ("[-CH3]"), not a number. Empty: False.
  bool (*IsFormulaSubName)(std::u16string_view Label) = nullptr;
  // Atom N of the query molecule M carries a query. Empty: False.
  bool (*IsQueryAtom)(const TMolecule* M, int32_t N) = nullptr;
};
inline TNoMarkushHooks NoMarkushHooks;

// Receives each new unique molecule (owned by the receiver when it answers True) and answers
// whether enumeration goes on.
using TNoMarkushMolsProgressInfo = std::function<bool(TMolecule* aMol, TColl* aMolList)>;

struct TMarkushGenSymmFrag {
  int32_t I = 0, J = 0; // enumerated bonds, I < J
};

// The concrete molecules of a Markush molecule, one at a time: every combination of one
// position per Markush bond that the hydrogens allow, positions of symmetric groups in
// ascending order only.
class TNoMarkushMolsGenerator : public TBaseObject {
  TBX_CLASS_NAME(TNoMarkushMolsGenerator)
public:
  // With aRecognizeMassMarkushs the generator works on a copy of aMarkushMol; otherwise it
  // packs neighbour tables and components of aMarkushMol itself. Check ErrorCode first.
  TNoMarkushMolsGenerator(TMolecule* aMarkushMol, bool aRecognizeMassMarkushs, bool aForQuery);
  ~TNoMarkushMolsGenerator() override;
  TNoMarkushMolsGenerator(const TNoMarkushMolsGenerator&) = delete;
  TNoMarkushMolsGenerator& operator=(const TNoMarkushMolsGenerator&) = delete;

  // A new molecule in M, or False with M nil when nothing is left.
  bool GenerateNextMolecule(std::unique_ptr<TMolecule>& M);
  // 0, or 1 when the mass sub-names cannot be handled.
  int32_t ErrorCode() const { return FErrorCode; }
  int32_t EnumeratedBonds() const { return int32_t(BIndex.size()); }

  // Both have position lists sharing an atom.
  static bool MarkushShadowsIntersects(const TMolDataSpecialBond* Markush1,
                                       const TMolDataSpecialBond* Markush2);
  // Atom AtomN has no neighbours and exactly one Markush bond of M has it as group atom.
  static bool IsTerminalAttachAtom(int32_t AtomN, TMolecule* M);
  // Index 0..AtomsCount: the position atoms of the bonds.
  static TDynBooleanArray GetMarkushAtomsMarks(const std::vector<TMolDataSpecialBond*>& Markushs,
                                               const TMolecule* M);

private:
  void Initialize();
  int32_t RecognizeMassMarkushs();
  std::unique_ptr<TMolDataSpecialBond> PreparedCopy(const TMolDataSpecialBond* Bond, bool Double,
                                                    const TDynInt32Array& Classes);
  void SelectUsableBonds();
  void FindSymmetricGroups();
  void FindDoubleBondPositions();
  bool IsQueryAtom(int32_t N) const;
  bool ValidCombination();
  bool NextCombination();
  // Builds the current combination; False (M freed) when it turns out impossible.
  bool BuildCombination(std::unique_ptr<TMolecule>& M);
  // Cuts the positions reachable from P through Positions out of M, with their group atom.
  void CutGroup(TMolecule* M, int32_t P, const TDynBooleanArray& Positions, int32_t GroupAtom);

  std::unique_ptr<TMolecule> FOwnMol; // the working copy with mass sub-names recognised
  TMolecule* FMol = nullptr;
  bool FForQuery = false;
  bool FRecognizeMassMarkushs = false;
  bool SubtractedMarkushWasDeletedInInitialization = false;
  bool TheOnlyStructureAlreadyReturned = false;
  int32_t FErrorCode = 0;
  bool IsQuery = false;
  bool DoneGeneration = false;
  std::vector<bool> UsingBonds;
  std::vector<int32_t> BIndex, MaxIndex;
  std::vector<std::vector<int32_t>> AtomsList;
  std::vector<TMolDataSpecialBond*> BondsList;
  std::vector<int32_t> BSList, BPosList;
  std::vector<std::u16string> QSList;
  std::vector<int32_t> NAtomList;
  TDynInt32Array AtomsNH;
  TDynInt32Array SelfNH;
  std::vector<std::unique_ptr<TMolDataSpecialBond>> MBonds;
  std::vector<TMarkushGenSymmFrag> SymmFrags;
  std::vector<TDynBooleanArray> HasAtoms;
  std::vector<TDynBooleanArray> CutPositions; // per enumerated bond: its drawn positions
  TDynBooleanArray IsSubtractedMarkushNeib;
  std::vector<TDynBooleanArray> MaySetMBondToDouble, ShouldSetMBondToDouble;
  TDynBooleanArray AtomHasSeveralValence;
  TDynBooleanArray MBondMaybeConvertedToDouble;
  std::vector<const TMolDataSpecialBond*> AddedMarkushBonds;
};
