/*
 * Turns a molecule with Markush bonds, where one end is a list of candidate positions, into
 * concrete molecules with each group bonded to one position. The generator's constructor prepares
 * everything: it optionally rewrites groups given by formula, copies and thins the position lists,
 * drops bonds that cannot be placed and notes symmetric groups. GenerateNextMolecule then steps
 * through the index vector BIndex, filters with ValidCombination and builds with BuildCombination.
 * BIndex, MaxIndex, AtomsList, BondsList, NAtomList and their companions are parallel, one entry
 * per enumerated bond. The TMolecule methods at the end run the generator and cache the resulting
 * lists.
 */
#include "molecule/nomarkush.h"

#include <algorithm>
#include <cmath>

#include "core/coll.h"
#include "molecule/elements.h"
#include "molecule/explabels.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molbrutto.h"
#include "molecule/moleculs.h"
#include "molecule/molhooks.h"
#include "molecule/molsrch_opt.h"
#include "molecule/newcoords.h"
#include "molecule/oligomers.h"
#include "molecule/valencemodel.h"

namespace {

// An end counts here only when it lists more than one atom, so an end reduced to a single position
// is no longer seen as a Markush end.
bool MarkushEnd1(const TMolDataSpecialBond& B) { return B.Markush1() && B.Atoms1()->Count() > 1; }
bool MarkushEnd2(const TMolDataSpecialBond& B) { return B.Markush2() && B.Atoms2()->Count() > 1; }

bool IsQueryLabel(const std::u16string& L) {
  const bool brackets = L.find(u'[') != L.npos && L.find(u']') != L.npos;
  return L.find(u'A') != L.npos || L.find(u'Q') != L.npos || L.find(u"H0") != L.npos || brackets;
}

} // namespace

// A negative AtomNum asks for the label of the list end: Label1 if end 1 is one, otherwise Label2.
// With an atom number, the label comes from the list end that does not contain that atom, so the
// caller passes the group atom on the other side. Text that does not look like a query label comes
// back as an empty string.
std::u16string MarkushQueryLabel(const TMolDataSpecialBond* Bond, int32_t AtomNum) {
  if (!Bond) return {};
  const std::u16string* label = nullptr;
  if (AtomNum < 0)
    label = MarkushEnd1(*Bond) ? &Bond->Label1 : &Bond->Label2;
  else if (MarkushEnd1(*Bond) && !Bond->Atoms1()->HasAtom(AtomNum))
    label = &Bond->Label1;
  else if (MarkushEnd2(*Bond) && !Bond->Atoms2()->HasAtom(AtomNum))
    label = &Bond->Label2;
  return label && IsQueryLabel(*label) ? *label : std::u16string();
}

TMolDataSpecialBond* MarkushBondOfAttachAtom(int32_t AtomNum, const TMolDataSpecialBonds* Bonds) {
  if (!Bonds || AtomNum <= 0) return nullptr;
  for (TMolDataSpecialBond* b : *Bonds)
    if (b && b->MarkushGroupAttachAtom() == AtomNum) return b;
  return nullptr;
}

// Only an end holding exactly one atom is changed, end 1 being tried first; position lists are
// left alone even if they contain AtomNum. NewAtom is stored in 16 bits, so it must fit them.
bool ReplaceSingleBondEnd(int32_t AtomNum, int32_t NewAtom, TMolDataSpecialBond* Bond) {
  if (!Bond) return false;
  for (TMolDataAtomsList* l : {Bond->Atoms1(), Bond->Atoms2()})
    if (l && l->Count() == 1 && l->GetAt(0) == AtomNum) {
      l->PutAt(0, uint16_t(NewAtom));
      return true;
    }
  return false;
}

// Counts the ends (0 to 2) that list several atoms, all of them lying in part L of the map V. A
// null V drops the part test, and a null Mol or WithMonomers drops the monomer test. With V[3] =
// V[4] = 1 and V[5] = 2, the end {3,4} counts for L = 1, while {3,5} does not.
int32_t MarkushPartEnds(const TMolDataSpecialBond* Bond, const TDynInt32Array* V, int32_t L,
                        const TMolecule* Mol, bool WithMonomers) {
  if (!Bond) return 0;
  int32_t ends = 0;
  for (const TMolDataAtomsList* l : {Bond->Atoms1(), Bond->Atoms2()}) {
    if (!l || l->Count() <= 1) continue;
    bool all = true;
    for (int32_t i = 0; i < l->Count() && all; ++i) {
      const int32_t a = l->GetAt(i);
      if (V && (a < 0 || size_t(a) >= V->size() || (*V)[size_t(a)] != L)) all = false;
      const TAtom* atom = Mol ? Mol->AtomPtr(a - 1) : nullptr;
      if (!WithMonomers && atom && !atom->MonomerIndex.empty()) all = false;
    }
    if (all) ++ends;
  }
  return ends;
}

// The cap shrinks as molecules grow, which bounds the total number of atoms in a list to about two
// million. Up to 200 atoms the result is 10000; 300 atoms give 6667; 256 atoms give 7812.5,
// rounded to the even 7812.
int32_t NoMarkushMolLimit(int32_t AtomCount) {
  if (AtomCount <= 0) return 0;
  const double l = std::nearbyint(2000000.0 / AtomCount); // the default rounding: half to even
  return static_cast<int32_t>(std::min(l, 10000.0));
}

// True means that the list has taken aMol; on False it still belongs to the caller, which must
// free it. The limit is derived from the atom count of Self, not of aMol, so it stays the same
// during one enumeration.
bool AcceptNoMarkushMol(const TMolecule* Self, TMolecule* aMol, TColl* aMolList) {
  if (!Self || !aMol || !aMolList || Self->AtomsCount() == 0) return false;
  if (aMolList->Count() >= NoMarkushMolLimit(Self->AtomsCount())) return false;
  aMolList->Insert(static_cast<TObject*>(aMol));
  return true;
}

// Such bonds are left out of the enumeration by IsEnumerable. Besides the bond's own flag, a
// one-atom end whose cleaned label is H or +H is enough; without a molecule only the flag can
// decide.
bool IsHPlusMarkush(const TMolecule* Mol, const TMolDataSpecialBond* Bond) {
  if (!Bond || !Bond->IsMarkush()) return false;
  if (Bond->HPlusMarkush()) return true;
  if (!Mol) return false;
  for (const TMolDataAtomsList* end : {Bond->Atoms1(), Bond->Atoms2()}) {
    if (!end || end->Count() != 1) continue;
    const int32_t a = (*end)[0];
    if (a < 1 || a > Mol->AtomsCount()) continue;
    const std::u16string l = TMolDataSpecialBond::CleanMarkushLabel(Mol->GetLongName(a));
    if (l == u"H" || l == u"+H") return true;
  }
  return false;
}

// ---- Markush enumeration ----

namespace {

bool ValidAtomNum(const TMolecule* M, int32_t N) { return M && N >= 1 && N <= M->AtomsCount(); }

// The group atom and the position list of a Markush bond; False when neither end resolves.
bool MarkushBondEnds(const TMolDataSpecialBond* B, int32_t& Attach, TMolDataAtomsList*& Positions,
                     bool& Swapped) {
  Attach = 0;
  Positions = nullptr;
  Swapped = false;
  if (!B) return false;
  // Only the shape "one atom against a list" resolves. Positions points into the bond itself, so
  // it lives no longer than the bond and changes made through it change the bond. Swapped reports
  // that the group atom sits at end 2.
  if (B->Markush2() && B->Atoms1()->Count() == 1) {
    Attach = B->Atoms1()->GetAt(0);
    Positions = B->Atoms2();
  } else if (B->Markush1() && B->Atoms2()->Count() == 1) {
    Attach = B->Atoms2()->GetAt(0);
    Positions = B->Atoms1();
    Swapped = true;
  } else {
    return false;
  }
  return true;
}

int32_t AttachAtomOf(const TMolDataSpecialBond* B, const TMolecule* M) {
  int32_t attach = 0;
  TMolDataAtomsList* positions = nullptr;
  bool swapped = false;
  return MarkushBondEnds(B, attach, positions, swapped) && ValidAtomNum(M, attach) ? attach : 0;
}

// A negative code counts as one bond.
int32_t BondDemand(int32_t Conn) { return Conn < 0 ? 1 : BondMultiplicity(Conn); }

// Initialize numbers the bonds with this test and BuildCombination finds them again by counting
// with it. Both must use the same rule, or the wrong bond would be removed from the built
// molecule.
bool IsEnumerable(const TMolecule* M, const TMolDataSpecialBond* B) {
  return B && B->IsMarkush() && !IsHPlusMarkush(M, B);
}

bool IsMassSubName(std::u16string_view Label) {
  return MarkushMassSubNameHook && MarkushMassSubNameHook(Label);
}

// The elements whose atoms may show their valence plus 2 (H, B-F, Si-Cl, As-Br, Te, I).
bool MayRaiseValence(const TAtom* A, int32_t Valence) {
  // The raised valence must be listed for the element, because BuildCombination sets exactly
  // Valence + 2 when it turns the group bond into a double one. Without an element table or a
  // matching row no atom qualifies.
  if (!A || !ElementTable) return false;
  const TValenceRow* row = ValenceRowOf(ElementTable->SearchName(A->Name, false));
  if (!row) return false;
  const int32_t z = row->Numb;
  const bool family = z == 1 || (z >= 5 && z <= 9) || (z >= 14 && z <= 17) ||
                      (z >= 33 && z <= 35) || z == 52 || z == 53;
  if (!family) return false;
  return ValenceListed(*row, Valence + 2);
}

// The atoms reachable from Start through atoms of Inside (Start included).
TDynInt32Array ReachableThrough(TMolecule* M, int32_t Start, const TDynBooleanArray& Inside) {
  TDynInt32Array part;
  if (!ValidAtomNum(M, Start)) return part;
  TDynBooleanArray seen(size_t(M->AtomsCount()) + 1, false);
  part.push_back(Start);
  seen[Start] = true;
  // The result doubles as the work queue: atoms appended here are visited later by the same loop.
  // Start is taken even when Inside does not contain it; only the atoms reached from it must be
  // inside.
  for (size_t k = 0; k < part.size(); ++k)
    for (const TNeighbour& e : M->AtomPtr(part[k] - 1)->NB)
      if (e.N >= 1 && e.N <= M->AtomsCount() && !seen[e.N] && size_t(e.N) < Inside.size() &&
          Inside[e.N]) {
        seen[e.N] = true;
        part.push_back(e.N);
      }
  return part;
}

// Indexed by atom number from 1, with entry 0 unused. Numbers outside the molecule are skipped and
// a null list gives an empty set.
TDynBooleanArray PositionSet(const TMolDataAtomsList* L, int32_t AtomsCount) {
  TDynBooleanArray s(size_t(AtomsCount) + 1, false);
  for (int32_t i = 0; L && i < L->Count(); ++i)
    if (L->GetAt(i) >= 1 && L->GetAt(i) <= AtomsCount) s[L->GetAt(i)] = true;
  return s;
}

// The gross formula of the part with "H" and the bonds leaving it, against X.
bool PartMatchesFormula(TMolecule* M, const TDynInt32Array& Part, std::u16string_view X) {
  TDynBooleanArray in(size_t(M->AtomsCount()) + 1, false);
  for (int32_t a : Part) in[a] = true;
  TNotOwnerColl atoms(10, 10);
  int32_t leaving = 0;
  // Each bond that leaves the part counts as the hydrogens that would replace it, as if the part
  // were a free molecule. If the leaving bonds add up to 3, "H3" is appended to the text, even
  // when the formula already has an H; the comparison has to cope with the repeated element.
  for (int32_t a : Part) {
    atoms.Insert(M->AtomPtr(a - 1));
    for (const TNeighbour& e : M->AtomPtr(a - 1)->NB)
      if (e.N >= 1 && e.N <= M->AtomsCount() && !in[e.N]) leaving += BondOrderValence(e.Conn);
  }
  std::u16string f = M->CalcBruttoPrimForFragment(true, &atoms);
  if (leaving > 0) {
    f += u'H';
    for (char c : std::to_string(leaving)) f += char16_t(c);
  }
  return MolCompareFormulaTexts(f, X) == 0;
}

// The nH of the atom under the valence rules, on a copy.
int32_t ComputedNh(TMolecule* M, int32_t N) {
  // The copy keeps the real atom untouched, so CutGroup can compare the stored hydrogen count with
  // the one the rules would give.
  TAtom copy(*M->AtomPtr(N - 1));
  int32_t v = 0;
  CalcAtomParamsFixedCharge(&copy, M, v);
  return copy.nH;
}

void RecalcAtom(TMolecule* M, int32_t N, int32_t& Valence) {
  Valence = 0;
  CalcAtomParamsFixedCharge(M->AtomPtr(N - 1), M, Valence);
}

} // namespace

TNoMarkushMolsGenerator::TNoMarkushMolsGenerator(TMolecule* aMarkushMol,
                                                 bool aRecognizeMassMarkushs, bool aForQuery)
    : FMol(aMarkushMol), FForQuery(aForQuery), FRecognizeMassMarkushs(aRecognizeMassMarkushs) {
  // A null molecule leaves an exhausted generator, whose GenerateNextMolecule simply returns
  // False. Failures during the preparation are reported through the error code. Without mass
  // recognition FMol is the caller's own molecule, so it must outlive the generator.
  if (!FMol) {
    DoneGeneration = true;
    return;
  }
  // Cutting groups out must not touch the caller's molecule.
  if (FRecognizeMassMarkushs) {
    FOwnMol = FMol->MakeSelfCopy();
    FMol = FOwnMol.get();
  }
  Initialize();
}

TNoMarkushMolsGenerator::~TNoMarkushMolsGenerator() = default;

bool TNoMarkushMolsGenerator::IsQueryAtom(int32_t N) const {
  return IsQuery && NoMarkushHooks.IsQueryAtom && NoMarkushHooks.IsQueryAtom(FMol, N);
}

void TNoMarkushMolsGenerator::Initialize() {
  const int32_t n = FMol->AtomsCount();
  // Filled before the recognition because that step may return early without touching it, when
  // there are no groups by formula; otherwise it is rebuilt there for the new atom numbers.
  IsSubtractedMarkushNeib.assign(size_t(n) + 1, false);
  FErrorCode = FRecognizeMassMarkushs ? RecognizeMassMarkushs() : 0;
  if (FErrorCode != 0) {
    DoneGeneration = true;
    AddedMarkushBonds.clear();
    return;
  }
  const int32_t count = FMol->AtomsCount(); // groups may have been added or cut
  IsSubtractedMarkushNeib.resize(size_t(count) + 1, false);
  SelfNH.assign(size_t(count) + 1, 0);
  AtomHasSeveralValence.assign(size_t(count) + 1, false);
  // Read after the recognition step, since cutting a group gives hydrogens back to its neighbours
  // and adding one brings new atoms. All later tests of free hydrogens start from these counts.
  for (int32_t i = 1; i <= count; ++i) {
    SelfNH[i] = FMol->GetNH(i);
    AtomHasSeveralValence[i] = MayRaiseValence(FMol->AtomPtr(i - 1), FMol->GetValence(i));
  }
  IsQuery = FMol->IsQueryMolecule();
  MBonds.clear();
  std::vector<const TMolDataSpecialBond*> sources; // the drawn bond of each prepared one
  // The component numbers must be current from here on: PreparedCopy and FindSymmetricGroups
  // compare them through GetCoh. The second call, with the other argument, comes only after their
  // last use.
  FMol->DetectCoherences(false);
  TDynInt32Array classes;
  // Classes are used only if they cover every atom number, entry 0 included. An empty array
  // switches the symmetry reduction in PreparedCopy off.
  if (!NoMarkushHooks.AtomEquivalenceClasses ||
      !NoMarkushHooks.AtomEquivalenceClasses(FMol, classes) || classes.size() < size_t(count) + 1)
    classes.clear();

  if (TMolDataSpecialBonds* bonds = FMol->SpecialBondsOrNil())
    for (const TMolDataSpecialBond* b : *bonds) {
      if (!IsEnumerable(FMol, b)) continue;
      // Only a bond of a group inserted by RecognizeMassMarkushs can become double, and only if at
      // least one of its positions can take the higher valence.
      bool dbl = false;
      if (std::find(AddedMarkushBonds.begin(), AddedMarkushBonds.end(), b) !=
          AddedMarkushBonds.end()) {
        int32_t attach = 0;
        TMolDataAtomsList* positions = nullptr;
        bool swapped = false;
        MarkushBondEnds(b, attach, positions, swapped);
        for (int32_t i = 0; positions && i < positions->Count() && !dbl; ++i) {
          const int32_t a = positions->GetAt(i);
          dbl = a >= 1 && a <= count && AtomHasSeveralValence[a];
        }
      }
      // MBondMaybeConvertedToDouble, MBonds and sources grow together, also for a bond whose copy
      // has no position left, so that the index i stays the ordinal among the enumerable bonds.
      MBondMaybeConvertedToDouble.push_back(dbl);
      MBonds.push_back(PreparedCopy(b, dbl, classes));
      sources.push_back(b);
    }
  AddedMarkushBonds.clear();

  SelectUsableBonds();
  FMol->FreeConnMatrix();

  // Up to here the flags are indexed like MBonds. Unusable bonds are dropped in the loop below, so
  // the flags are refilled there to match BIndex instead.
  const TDynBooleanArray doubles = std::move(MBondMaybeConvertedToDouble);
  MBondMaybeConvertedToDouble.clear();
  const TMolSearchOptions* options = FMol->SearchOptions();
  for (size_t i = 0; i < MBonds.size(); ++i) {
    TMolDataSpecialBond* b = MBonds[i].get();
    // A bond without positions is skipped and does not stop the others from being enumerated.
    if (!UsingBonds[i] || b->Atoms2()->Count() == 0) continue;
    const int32_t attach = b->Atoms1()->Count() == 1 ? b->Atoms1()->GetAt(0) : 0;
    std::u16string label;
    if (FForQuery) {
      // The drawn bond: a reduced position list may no longer look like a Markush end.
      label = MarkushQueryLabel(sources[i], attach);
      if (label.empty() && SearchOptSSSearchOnlyMarkush(options)) continue;
    }
    std::vector<int32_t> positions;
    for (int32_t k = 0; k < b->Atoms2()->Count(); ++k) positions.push_back(b->Atoms2()->GetAt(k));
    MaxIndex.push_back(int32_t(positions.size()) - 1);
    AtomsList.push_back(std::move(positions));
    BondsList.push_back(b);
    BIndex.push_back(0);
    BSList.push_back(BondDemand(b->BondConn));
    QSList.push_back(std::move(label));
    // The ordinal among the enumerable bonds, not the index in the shortened lists;
    // BuildCombination needs it to find the same bond in a copy of the molecule.
    BPosList.push_back(int32_t(i));
    NAtomList.push_back(attach);
    MBondMaybeConvertedToDouble.push_back(doubles[i]);
    // A cut group is the drawn list, whatever symmetry left of it.
    CutPositions.push_back(PositionSet(sources[i]->MarkushShadowAtoms(), count));
  }
  FindSymmetricGroups();
  FindDoubleBondPositions();
  FMol->DetectCoherences(true);
  // With nothing to enumerate the generator is finished at once, though GenerateNextMolecule may
  // still hand out the molecule left after cutting.
  DoneGeneration = BIndex.empty();
}

std::unique_ptr<TMolDataSpecialBond> TNoMarkushMolsGenerator::PreparedCopy(
    const TMolDataSpecialBond* Bond, bool Double, const TDynInt32Array& Classes) {
  std::unique_ptr<TMolDataSpecialBond> c = TMolDataSpecialBond::Copy(*Bond);
  int32_t attach = 0;
  TMolDataAtomsList* positions = nullptr;
  bool swapped = false;
  const int32_t count = FMol->AtomsCount();
  // An emptied position list is the signal for Initialize to pass over this bond.
  if (!MarkushBondEnds(c.get(), attach, positions, swapped) || !ValidAtomNum(FMol, attach)) {
    // No group atom: nothing to enumerate.
    c->Atoms2()->DeleteAll();
    return c;
  }
  // After this the group atom is at end 1 and the positions at end 2, which the rest of the
  // generator takes for granted.
  if (swapped) c->SwapAtoms();
  TMolDataAtomsList* list = c->Atoms2();
  const int32_t demand = BondDemand(c->BondConn);
  std::vector<int32_t> kept;
  for (int32_t i = 0; i < list->Count(); ++i) {
    const int32_t a = list->GetAt(i);
    if (a < 1 || a > count) continue;
    // A position stays if it has enough hydrogens to give up: for a demand of 2, an atom with one
    // hydrogen is dropped. Query atoms, atoms that can raise their valence and neighbours of a
    // group to be cut are kept regardless, because their final hydrogen count is not known from
    // SelfNH.
    if (IsQueryAtom(a) || SelfNH[a] >= demand || (Double && AtomHasSeveralValence[a]) ||
        IsSubtractedMarkushNeib[a])
      kept.push_back(a);
  }
  // Equivalent positions of a group alone on its component give the same molecules.
  if (!kept.empty() && !Classes.empty()) {
    const int32_t coh = FMol->GetCoh(kept.front());
    bool alone = std::all_of(kept.begin(), kept.end(),
                             [&](int32_t a) { return FMol->GetCoh(a) == coh; });
    if (alone)
      for (const TMolDataSpecialBond* o : *FMol->SpecialBondsOrNil()) {
        if (!o || o == Bond || !o->IsMarkush()) continue;
        int32_t oa = 0;
        TMolDataAtomsList* op = nullptr;
        bool os = false;
        if (!MarkushBondEnds(o, oa, op, os)) continue;
        if (ValidAtomNum(FMol, oa) && FMol->GetCoh(oa) == coh) alone = false;
        for (int32_t i = 0; op && i < op->Count() && alone; ++i)
          if (ValidAtomNum(FMol, op->GetAt(i)) && FMol->GetCoh(op->GetAt(i)) == coh) alone = false;
        if (!alone) break;
      }
    if (alone) {
      // The first position of each class is kept: for {2,3,4} with classes 7, 7 and 9 the list
      // becomes {2,4}.
      std::vector<int32_t> reduced;
      for (int32_t a : kept)
        if (std::none_of(reduced.begin(), reduced.end(),
                         [&](int32_t r) { return Classes[r] == Classes[a]; }))
          reduced.push_back(a);
      kept = std::move(reduced);
    }
  }
  list->DeleteAll();
  for (int32_t a : kept) list->AddAtomNum(a);
  return c;
}

// Drops sets of bonds that can never all be placed. Bonds with the same position list compete for
// the same hydrogens: three single bonds on {3,4}, with one hydrogen on each atom, demand 3 from a
// supply of 2, so all three are dropped. The lists are sorted first, so that equal sets compare
// equal and positions are tried in ascending order.
void TNoMarkushMolsGenerator::SelectUsableBonds() {
  UsingBonds.assign(MBonds.size(), true);
  std::vector<std::vector<int32_t>> lists(MBonds.size());
  for (size_t i = 0; i < MBonds.size(); ++i) {
    TMolDataAtomsList* l = MBonds[i]->Atoms2();
    for (int32_t k = 0; k < l->Count(); ++k) lists[i].push_back(l->GetAt(k));
    std::sort(lists[i].begin(), lists[i].end());
    l->DeleteAll();
    for (int32_t a : lists[i]) l->AddAtomNum(a);
  }
  for (size_t i = 0; i < MBonds.size(); ++i) {
    // Raised valences and query atoms are not limited by SelfNH, so the sum below would say
    // nothing about such a list.
    if (!UsingBonds[i] || MBondMaybeConvertedToDouble[i] || lists[i].empty()) continue;
    if (std::any_of(lists[i].begin(), lists[i].end(), [&](int32_t a) { return IsQueryAtom(a); }))
      continue;
    std::vector<size_t> group{i};
    for (size_t j = i + 1; j < MBonds.size(); ++j)
      if (UsingBonds[j] && lists[j] == lists[i]) group.push_back(j);
    int32_t demand = 0, supply = 0;
    for (size_t g : group) demand += BondDemand(MBonds[g]->BondConn);
    for (int32_t a : lists[i]) supply += SelfNH[a];
    if (supply < demand)
      for (size_t g : group) UsingBonds[g] = false;
  }
}

// Finds pairs of identical groups with identical position lists. Swapping the two gives the same
// molecule, and ValidCombination uses the pairs to skip one of the two arrangements.
void TNoMarkushMolsGenerator::FindSymmetricGroups() {
  const int32_t count = FMol->AtomsCount();
  const size_t n = BIndex.size();
  HasAtoms.assign(n, TDynBooleanArray(size_t(count) + 1, false));
  for (size_t k = 0; k < n; ++k)
    for (int32_t a : AtomsList[k]) HasAtoms[k][a] = true;
  SymmFrags.clear();
  // The generator is made off any file: the comparisons of its groups are paid off one.
  TOffFileBudget budget;
  std::vector<bool> terminal(n, false);
  for (size_t k = 0; k < n; ++k) {
    const int32_t attach = NAtomList[k];
    if (!ValidAtomNum(FMol, attach)) continue;
    const int32_t coh = FMol->GetCoh(attach);
    // A group qualifies only if it is a fragment apart from all its positions and its group atom
    // is not a position of another bond; otherwise exchanging two groups could change more than
    // their places.
    bool t = std::none_of(AtomsList[k].begin(), AtomsList[k].end(),
                          [&](int32_t a) { return FMol->GetCoh(a) == coh; });
    for (size_t o = 0; o < n && t; ++o)
      if (o != k && HasAtoms[o][attach]) t = false;
    terminal[k] = t;
  }
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      if (!terminal[i] || !terminal[j]) continue;
      const int32_t ai = NAtomList[i], aj = NAtomList[j];
      if (AtomsList[i].size() != AtomsList[j].size() ||
          !std::all_of(AtomsList[i].begin(), AtomsList[i].end(),
                       [&](int32_t a) { return HasAtoms[j][a]; }))
        continue;
      const int32_t ci = FMol->GetCoh(ai), cj = FMol->GetCoh(aj);
      if (ci == cj) continue;
      // Each side sees only its own group.
      TMolecule a, b;
      a.CopyM(FMol, false);
      b.CopyM(FMol, false);
      TDynBooleanArray use1(size_t(count) + 1, false), use2(size_t(count) + 1, false);
      int32_t size1 = 0, size2 = 0;
      for (int32_t x = 1; x <= count; ++x) {
        // True marks an atom outside the group's component, so the sizes count the False entries.
        // Comparing them first avoids the structure comparison for groups of different size.
        use1[x] = FMol->GetCoh(x) != ci;
        use2[x] = FMol->GetCoh(x) != cj;
        size1 += !use1[x];
        size2 += !use2[x];
      }
      if (size1 == size2 && a.MEqualEx(&b, use1, use2, ai, aj, false, budget))
        SymmFrags.push_back({int32_t(i), int32_t(j)});
    }
}

// A nitrogen position may take a double bond only from an oxygen group, the case that
// BuildCombination turns into a charged oxide. MaySetMBondToDouble stays fixed as the template,
// while ShouldSetMBondToDouble is the running state that NextCombination clears and restores.
void TNoMarkushMolsGenerator::FindDoubleBondPositions() {
  const int32_t count = FMol->AtomsCount();
  MaySetMBondToDouble.assign(BIndex.size(), TDynBooleanArray(size_t(count) + 1, false));
  for (size_t k = 0; k < BIndex.size(); ++k) {
    if (!MBondMaybeConvertedToDouble[k]) continue;
    const bool oxygen = FMol->GetName(NAtomList[k]) == u"O ";
    for (int32_t b = 1; b <= count; ++b)
      MaySetMBondToDouble[k][b] = HasAtoms[k][b] && AtomHasSeveralValence[b] &&
                                  (oxygen || FMol->GetName(b) != u"N ");
  }
  ShouldSetMBondToDouble = MaySetMBondToDouble;
}

bool TNoMarkushMolsGenerator::ValidCombination() {
  if (DoneGeneration) return false;
  const int32_t count = FMol->AtomsCount();
  AtomsNH.assign(size_t(count) + 1, 0);
  for (size_t k = 0; k < BIndex.size(); ++k) {
    const int32_t p = AtomsList[k][size_t(BIndex[k])];
    if (p < 1 || p > count) return false;
    if (IsQueryAtom(p)) continue;
    const bool dbl = ShouldSetMBondToDouble[k][p];
    // AtomsNH sums the hydrogens consumed at an atom by the bonds seen so far. Two single bonds on
    // an atom with one hydrogen pass at the first (1) and fail at the second (2). A double bond
    // uses 2 but also raises the allowance by 2. Neighbours of a cut group are let through, as
    // their hydrogens appear only in BuildCombination.
    AtomsNH[p] += dbl ? 2 : BSList[k];
    if (SelfNH[p] + (dbl ? 2 : 0) < AtomsNH[p] && !IsSubtractedMarkushNeib[p]) return false;
  }
  // Of two mirrored arrangements only the one with pi <= pj survives: for positions {3,5} the pair
  // (3,5) is kept and (5,3) is rejected, while (3,3) is left to the hydrogen test above.
  for (const TMarkushGenSymmFrag& s : SymmFrags) {
    const int32_t pi = AtomsList[s.I][size_t(BIndex[s.I])];
    const int32_t pj = AtomsList[s.J][size_t(BIndex[s.J])];
    if (HasAtoms[s.J][pi] && HasAtoms[s.I][pj] && pj < pi) return false;
  }
  return true;
}

// Counts like an odometer with the last bond turning fastest: with MaxIndex {1,2} the order is
// (0,0), (0,1), (0,2), (1,0) and so on. A position that allows a double bond is visited twice,
// first double and then as drawn, before the index moves on.
bool TNoMarkushMolsGenerator::NextCombination() {
  if (BIndex.size() != MaxIndex.size() || DoneGeneration) return false;
  int32_t k = int32_t(BIndex.size()) - 1;
  for (; k >= 0; --k) {
    const int32_t p = AtomsList[k][size_t(BIndex[k])];
    if (BIndex[k] < MaxIndex[k] || ShouldSetMBondToDouble[k][p]) break;
  }
  if (k < 0) {
    DoneGeneration = true;
    return false;
  }
  const int32_t p = AtomsList[k][size_t(BIndex[k])];
  if (ShouldSetMBondToDouble[k][p])
    ShouldSetMBondToDouble[k][p] = false; // the same position again, as drawn
  else
    ++BIndex[k];
  // The bonds after the one that moved start again from their first position, and their double
  // bond flags must come back too, or those variants would be lost for the new setting.
  for (size_t j = size_t(k) + 1; j < BIndex.size(); ++j) {
    BIndex[j] = 0;
    if (MBondMaybeConvertedToDouble[j]) ShouldSetMBondToDouble[j] = MaySetMBondToDouble[j];
  }
  return true;
}

// Removes the connected run of positions around P together with the group atom. The atoms are only
// marked with Num = 0, so atom numbers stay valid until the caller runs DeleteZeroAtoms.
void TNoMarkushMolsGenerator::CutGroup(TMolecule* M, int32_t P, const TDynBooleanArray& Positions,
                                       int32_t GroupAtom) {
  const TDynInt32Array part = ReachableThrough(M, P, Positions);
  TDynBooleanArray in(size_t(M->AtomsCount()) + 1, false);
  for (int32_t a : part) in[a] = true;
  for (int32_t a : part) {
    // A copy of the neighbour list, since DeleteBond changes the original during the walk.
    TNeighbours nb = M->AtomPtr(a - 1)->NB;
    for (const TNeighbour& e : nb) {
      if (e.N < 1 || e.N > M->AtomsCount() || in[e.N]) continue;
      const int32_t o = e.N;
      const int32_t mult = BondOrderValence(e.Conn);
      M->DeleteBond(a, o);
      // The neighbour gets one hydrogen for each unit of bond order lost. If the valence rules
      // would compute another count, its present valence is pinned, so a later recalculation keeps
      // the hydrogens.
      M->IncNH(o, mult);
      if (M->GetNH(o) != ComputedNh(M, o)) M->SetAtomUserValence(o, M->GetValence(o));
    }
  }
  for (int32_t a : part) M->AtomPtr(a - 1)->Num = 0;
  if (ValidAtomNum(M, GroupAtom)) M->AtomPtr(GroupAtom - 1)->Num = 0;
}

// Works in FMol's atom numbers throughout, which is why the cut atoms are deleted last. On success
// it advances to the next combination itself; on False it leaves that to GenerateNextMolecule.
bool TNoMarkushMolsGenerator::BuildCombination(std::unique_ptr<TMolecule>& M) {
  M = FMol->MakeSelfCopy();
  M->SetSearchOptions(FMol->SearchOptions());
  bool cut = false, nOxide = false;
  std::vector<bool> madeDouble(BIndex.size(), false);
  TMolDataSpecialBonds* bonds = M->SpecialBondsOrNil();
  auto gone = [&](int32_t a) { return !ValidAtomNum(M.get(), a) || M->AtomPtr(a - 1)->Num == 0; };
  for (size_t k = 0; k < BIndex.size(); ++k) {
    const int32_t p = AtomsList[k][size_t(BIndex[k])];
    const int32_t n = NAtomList[k];
    const int32_t conn = BondsList[k]->BondConn;
    // Bonds with a group to cut come first, as RecognizeMassMarkushs sorted them, so the hydrogens
    // they free are already there when a later group needs them. The branch below rejects a
    // position that was cut away or that still has too few hydrogens.
    if (FRecognizeMassMarkushs && IsMassSubName(FMol->GetLongName(n))) {
      CutGroup(M.get(), p, CutPositions[k], n);
      cut = true;
    } else if (gone(p) || (IsSubtractedMarkushNeib[p] && !ShouldSetMBondToDouble[k][p] &&
                           M->GetNH(p) < BSList[k])) {
      M.reset();
      return false;
    } else if (ShouldSetMBondToDouble[k][p]) {
      // An N-O pair keeps the nitrogen's valence and is finished by AddChargedO after the loop.
      // Other atoms get a valence higher by 2, which pays for the double bond without using up
      // hydrogens.
      if (M->GetName(p) == u"N " && M->GetName(n) == u"O ")
        nOxide = true;
      else
        M->SetAtomUserValence(p, M->GetValence(p) + 2);
      AttachFragmentByBond(M.get(), p, n, bcDouble);
      madeDouble[k] = true;
    } else {
      AttachFragmentByBond(M.get(), p, n, conn);
    }
    if (IsQuery && !QSList[k].empty()) M->SetQueryStr(p, QSList[k]);
    // The bond's slot: emptied slots still count among the enumerable bonds.
    if (bonds) {
      // Walks to the slot with the ordinal saved in Initialize. The slot is set to null before the
      // bond is deleted and is not removed, since closing the gap now would shift the ordinals of
      // the bonds still to come; Pack does that after the loop.
      int32_t seen = -1;
      for (int32_t i = 0; i < bonds->Count(); ++i) {
        auto* b = static_cast<TMolDataSpecialBond*>(static_cast<TObject*>(bonds->At(i)));
        if (b && !IsEnumerable(M.get(), b)) continue;
        if (++seen != BPosList[k]) continue;
        if (b) {
          bonds->AtPut(i, nullptr);
          delete b;
        }
        break;
      }
    }
  }
  if (bonds) bonds->Pack();
  M->Brutto.clear();
  if (nOxide) M->AddChargedO();
  // Done in a second pass because one atom may receive several groups, and its hydrogens are right
  // only when all bonds are in place.
  for (size_t k = 0; k < BIndex.size(); ++k) {
    const int32_t p = AtomsList[k][size_t(BIndex[k])];
    const int32_t n = NAtomList[k];
    int32_t v = 0;
    if (!gone(p) && !IsQueryAtom(p)) {
      RecalcAtom(M.get(), p, v);
      if (!madeDouble[k]) {
        // A position that got no double bond must keep the valence it had before, the user's value
        // if there is one. If the recalculation arrives at another, the old one is set explicitly
        // and the atom is computed again.
        const int32_t before =
            FMol->AtomUserValence(p) > 0 ? FMol->AtomUserValence(p) : FMol->GetValence(p);
        if (before != v) {
          M->SetAtomUserValence(p, before);
          RecalcAtom(M.get(), p, v);
        }
      }
    }
    if (!gone(n) && !IsQueryAtom(n)) RecalcAtom(M.get(), n, v);
  }
  // Only now, because the loops above still read the chosen positions through BIndex.
  NextCombination();
  if (cut) M->DeleteZeroAtoms(0);
  return true;
}

bool TNoMarkushMolsGenerator::GenerateNextMolecule(std::unique_ptr<TMolecule>& M) {
  M.reset();
  if (FErrorCode != 0) return false;
  // A loop, not a call per skipped combination: long runs of skips must not grow the stack.
  for (;;) {
    if (ValidCombination()) {
      if (BuildCombination(M)) return true;
    }
    if (!NextCombination()) break;
  }
  // All groups were cut out during the preparation and no bond is left to enumerate: the remaining
  // molecule is the single answer and is handed out once.
  if (BIndex.empty() && SubtractedMarkushWasDeletedInInitialization &&
      !TheOnlyStructureAlreadyReturned) {
    TheOnlyStructureAlreadyReturned = true;
    M = FMol->MakeSelfCopy();
    return true;
  }
  return false;
}

// Rewrites groups given by formula on the generator's own copy: negative ones are cut out,
// positive ones replaced by real fragments. It returns 0 on success and 1 as soon as one group
// does not fit; the copy may then be half changed, but the error code keeps it from being used.
int32_t TNoMarkushMolsGenerator::RecognizeMassMarkushs() {
  TMolDataSpecialBonds* bonds = FMol->SpecialBondsOrNil();
  if (!bonds) return 0;
  struct TMass {
    TMolDataSpecialBond* Bond;
    int32_t Attach;
    std::u16string X;
    bool Positive;
  };
  std::vector<TMass> found;
  // 1. Every mass group must be a formula on a lone atom whose positions no other bond shares.
  for (TMolDataSpecialBond* b : *bonds) {
    if (!b || !b->IsMarkush()) continue;
    const int32_t attach = AttachAtomOf(b, FMol);
    if (!attach || !IsMassSubName(FMol->GetLongName(attach))) continue;
    const std::u16string label = FMol->GetLongName(attach);
    if (!NoMarkushHooks.IsFormulaSubName || !NoMarkushHooks.IsFormulaSubName(label) ||
        !IsTerminalAttachAtom(attach, FMol))
      return 1;
    for (const TMolDataSpecialBond* o : *bonds) {
      if (!o || o == b || !o->IsMarkush()) continue;
      if (MarkushShadowsIntersects(b, o)) return 1;
      const TMolDataAtomsList* op = o->MarkushShadowAtoms();
      if (op && op->HasAtom(attach)) return 1;
    }
    // The character at index 1 is the sign, and the formula runs from index 2 to the last
    // character but one: a label of six characters with + at index 1 and SO3 at 2 to 4 gives
    // "SO3", positive. This relies on the hook accepting only labels of that shape.
    found.push_back({b, attach, label.substr(2, label.size() - 3), label[1] == u'+'});
  }
  if (found.empty()) return 0;

  auto positionsOf = [&](const TMolDataSpecialBond* b) {
    return PositionSet(b->MarkushShadowAtoms(), FMol->AtomsCount());
  };
  auto heavyAtoms = [](std::u16string_view X) {
    // Two elements, or one counted more than once, make more than one non-hydrogen atom.
    int32_t elements = 0, total = 0;
    // "SO3" has two elements and "C2H4" has two carbons, so both give True; "CH2" and "O" have a
    // single non-hydrogen atom and give False.
    for (size_t i = 0; i < X.size();) {
      if (X[i] < u'A' || X[i] > u'Z') {
        ++i;
        continue;
      }
      std::u16string sym(1, X[i++]);
      while (i < X.size() && X[i] >= u'a' && X[i] <= u'z') sym += X[i++];
      int32_t n = 0;
      bool digits = false;
      while (i < X.size() && X[i] >= u'0' && X[i] <= u'9') {
        n = n * 10 + (X[i++] - u'0');
        digits = true;
      }
      if (sym == u"H" || sym == u"D" || sym == u"T") continue;
      ++elements;
      total += digits ? n : 1;
    }
    return elements > 1 || total > 1;
  };

  // 2. Larger negative groups drawn as a whole are cut out once for all molecules.
  for (size_t f = 0; f < found.size();) {
    if (found[f].Positive || !heavyAtoms(found[f].X)) {
      ++f;
      continue;
    }
    const TMolDataAtomsList* pl = found[f].Bond->MarkushShadowAtoms();
    TDynInt32Array part;
    for (int32_t i = 0; pl && i < pl->Count(); ++i)
      if (ValidAtomNum(FMol, pl->GetAt(i))) part.push_back(pl->GetAt(i));
    if (part.empty() || !PartMatchesFormula(FMol, part, found[f].X)) return 1;
    // One call removes one connected run, so a list drawn in several pieces needs several. Atoms
    // already marked with Num = 0 were taken by an earlier call.
    for (int32_t a : part)
      if (FMol->AtomPtr(a - 1)->Num != 0)
        CutGroup(FMol, a, PositionSet(pl, FMol->AtomsCount()), found[f].Attach);
    FMol->DeleteZeroAtoms(0);
    if (FMol->AtomsCount() == 0) return 1;
    SubtractedMarkushWasDeletedInInitialization = true;
    found.erase(found.begin() + ptrdiff_t(f));
    // Renumbering moved the attach atoms of the others.
    for (TMass& m : found) m.Attach = AttachAtomOf(m.Bond, FMol);
  }

  // 3. The other negative groups must match in every connected run of positions.
  for (const TMass& m : found) {
    if (m.Positive) continue;
    const TDynBooleanArray inside = positionsOf(m.Bond);
    TDynBooleanArray done(inside.size(), false);
    for (int32_t a = 1; a <= FMol->AtomsCount(); ++a) {
      if (!inside[a] || done[a]) continue;
      const TDynInt32Array part = ReachableThrough(FMol, a, inside);
      for (int32_t x : part) done[x] = true;
      if (!PartMatchesFormula(FMol, part, m.X)) return 1;
    }
  }

  // 4. Positive groups become the real groups of the table.
  struct TRow {
    const char16_t* X;
    const char16_t* Label;
  };
  // The label is the formula plus one hydrogen. The group replaces a hydrogen of the molecule, so
  // adding CH3 changes the whole by CH2, which is what the label asked for.
  static constexpr TRow Rows[] = {{u"O", u"OH"},
                                  {u"CH2", u"CH3"},
                                  {u"C2H4", u"C2H5"},
                                  {u"C2H2O", u"C(O)CH3"},
                                  {u"SO3", u"SO3H"}};
  bool labelsGone = false;
  for (const TMass& m : found) {
    if (!m.Positive) continue;
    const TRow* row = nullptr;
    for (const TRow& r : Rows)
      if (MolCompareFormulaTexts(m.X, r.X) == 0) row = &r;
    if (!row) return 1;
    TOffFileBudget labels;
    std::unique_ptr<TMolecule> g = TExpandedLabelItem::CreateMoleculeFromLabel(row->Label, labels);
    if (!g) return 1;
    int32_t r = 0;
    for (int32_t a = 1; a <= g->AtomsCount() && !r; ++a)
      if (IsRGroupAtom(g->AtomPtr(a - 1))) r = a;
    // The fragment is joined where its R atom was; without one, its first atom is used. Deleting
    // the R atom moves higher numbers down by one: with R as atom 1 and its neighbour as atom 2,
    // the attachment becomes atom 1.
    int32_t newAttach = r ? g->GetFirstNeigh(r) : 1;
    if (r) {
      g->AtomPtr(r - 1)->Num = 0;
      g->DeleteZeroAtoms(0);
      if (newAttach > r) --newAttach;
    }
    if (!ValidAtomNum(g.get(), newAttach)) return 1;
    if (g->AtomsCount() > 1) FMol->CleanAndScaleExpandedMol(g.get());
    TDynInt32Array old2new;
    if (!FMol->AddFragment(g.get(), &old2new)) return 1;
    const int32_t attach = old2new[size_t(newAttach)];
    // Must be found before the replacement, after which the end no longer holds the old group
    // atom.
    const bool groupEnd1 = m.Bond->Atoms1()->Count() == 1 && m.Bond->Atoms1()->GetAt(0) == m.Attach;
    ReplaceSingleBondEnd(m.Attach, attach, m.Bond);
    m.Bond->BondConn = bcSingle;
    (groupEnd1 ? m.Bond->Label1 : m.Bond->Label2).clear();
    // The label atom is only marked, so the numbers stored for the remaining groups hold until all
    // of them are handled.
    FMol->AtomPtr(m.Attach - 1)->Num = 0;
    labelsGone = true;
    // A double bond needs two hydrogens to spare on the group's own atom; such a bond is noted so
    // that Initialize can offer the double variant.
    if (ComputedNh(FMol, attach) >= 2) AddedMarkushBonds.push_back(m.Bond);
  }
  if (labelsGone) FMol->DeleteZeroAtoms(0);

  // The atoms next to groups that each molecule cuts out (numbers as they are now).
  IsSubtractedMarkushNeib.assign(size_t(FMol->AtomsCount()) + 1, false);
  for (const TMass& m : found) {
    if (m.Positive) continue;
    const TDynBooleanArray inside = positionsOf(m.Bond);
    for (int32_t a = 1; a <= FMol->AtomsCount(); ++a)
      if (inside[a])
        for (const TNeighbour& e : FMol->AtomPtr(a - 1)->NB)
          if (e.N >= 1 && e.N <= FMol->AtomsCount() && !inside[e.N])
            IsSubtractedMarkushNeib[e.N] = true;
  }

  // 5. Bonds with a negative mass group first.
  auto negative = [&](const TMolDataSpecialBond* b) {
    const int32_t a = AttachAtomOf(b, FMol);
    const std::u16string l = a ? FMol->GetLongName(a) : std::u16string();
    return a && IsMassSubName(l) && l[1] == u'-';
  };
  // Puts the bonds to be cut in front, as BuildCombination requires, and keeps the order within
  // both halves. The same pointers are written back, so ownership does not change.
  std::vector<TMolDataSpecialBond*> order;
  for (TMolDataSpecialBond* b : *bonds) order.push_back(b);
  std::stable_partition(order.begin(), order.end(), negative);
  for (int32_t i = 0; i < int32_t(order.size()); ++i) bonds->AtPut(i, static_cast<TObject*>(order[size_t(i)]));
  return 0;
}

bool TNoMarkushMolsGenerator::MarkushShadowsIntersects(const TMolDataSpecialBond* Markush1,
                                                      const TMolDataSpecialBond* Markush2) {
  if (!Markush1 || !Markush2) return false;
  const TMolDataAtomsList* a = Markush1->MarkushShadowAtoms();
  const TMolDataAtomsList* b = Markush2->MarkushShadowAtoms();
  return a && b && a->Intersects(b);
}

// The group atom must have no ordinary neighbours and belong to exactly one Markush bond, so that
// removing or replacing it affects nothing else.
bool TNoMarkushMolsGenerator::IsTerminalAttachAtom(int32_t AtomN, TMolecule* M) {
  if (!ValidAtomNum(M, AtomN) || AtomNeighbourCount(M->AtomPtr(AtomN - 1)) != 0) return false;
  int32_t n = 0;
  if (const TMolDataSpecialBonds* bonds = M->SpecialBondsOrNil())
    for (const TMolDataSpecialBond* b : *bonds)
      if (b && b->IsMarkush() && AttachAtomOf(b, M) == AtomN) ++n;
  return n == 1;
}

TDynBooleanArray TNoMarkushMolsGenerator::GetMarkushAtomsMarks(
    const std::vector<TMolDataSpecialBond*>& Markushs, const TMolecule* M) {
  TDynBooleanArray marks(size_t(M ? M->AtomsCount() : 0) + 1, false);
  for (const TMolDataSpecialBond* b : Markushs)
    if (const TMolDataAtomsList* l = b ? b->MarkushShadowAtoms() : nullptr)
      for (int32_t i = 0; i < l->Count(); ++i)
        if (l->GetAt(i) >= 1 && size_t(l->GetAt(i)) < marks.size()) marks[l->GetAt(i)] = true;
  return marks;
}

// ---- The molecule's concrete-molecule lists ----

TColl* TMolecule::NoMarkushMols() {
  // Built on first use and kept; the returned list stays owned by this molecule. If the expansion
  // yields nothing, the molecule itself is enumerated.
  if (!FNoMarkushMols) {
    TMolecule* source = this;
    TOffFileBudget labels;
    if (FExpandedMol || !HasBioSequences() || HasMarkushBonds() || HasExpandableLabels())
      if (TMolecule* e = ExpandedMol(labels)) source = e;
    std::unique_ptr<TColl> list = source->CreateNoMarkushMols(false);
    TOligomersExpander::AddNonOligomerMols(this, list);
    // An empty list is kept too: it says that there is nothing to expand.
    FNoMarkushMols = list ? std::move(list) : std::make_unique<TCollOf<TMolecule>>(10, 10);
  }
  return FNoMarkushMols.get();
}

TColl* TMolecule::NoMarkushForQuery() {
  // A separate cache, because query enumeration carries labels over to the positions and may leave
  // out bonds without one.
  if (!FNoMarkushMolsForQuery) {
    TOffFileBudget labels;
    TMolecule* e = ExpandedMol(labels);
    FNoMarkushMolsForQuery = (e ? e : this)->CreateNoMarkushMols(true);
  }
  return FNoMarkushMolsForQuery.get();
}

std::unique_ptr<TColl> TMolecule::CreateNoMarkushMols(bool ForQuery) {
  auto list = std::make_unique<TCollOf<TMolecule>>(10, 10);
  // The acceptor measures its limit against this molecule. A molecule without atoms or Markush
  // bonds gives an empty list, not null.
  if (AtomsCount() > 0)
    CreateNoMarkushMolsExt(ForQuery, 60, false, 0, list.get(),
                           [this](TMolecule* M, TColl* L) { return AcceptNoMarkushMol(this, M, L); });
  return list;
}

// Returns 0 or the generator's error code; stopping early because the acceptor refused also counts
// as 0. Without a filter hook, repeated molecules are passed on as they come.
int32_t TMolecule::CreateNoMarkushMolsExt(bool ForQuery, int32_t UniqueCheckTimeOut,
                                          bool RecognizeMassMarkushs, int32_t Flags,
                                          TColl* MolList,
                                          const TNoMarkushMolsProgressInfo& Acceptor) {
  if (!Acceptor || !HasSpecialBonds()) return 0;
  // Without a Markush bond the generator finds nothing: spare the symmetry classes.
  if (!RecognizeMassMarkushs && !HasMarkushBonds()) return 0;
  TNoMarkushMolsGenerator gen(this, RecognizeMassMarkushs, ForQuery);
  if (gen.ErrorCode() != 0) return gen.ErrorCode();
  std::unique_ptr<TNoMarkushUniqueFilter> unique =
      NoMarkushHooks.CreateUniqueFilter ? NoMarkushHooks.CreateUniqueFilter(UniqueCheckTimeOut)
                                        : nullptr;
  std::unique_ptr<TMolecule> m;
  while (gen.GenerateNextMolecule(m)) {
    // A concrete molecule answers searches in this molecule's numbers (and through them in
    // those of the molecule this one was expanded from), unless groups were cut out of it.
    if (m->AtomsCount() != AtomsCount()) {
      m->FExp2Org.clear();
    } else if (FExp2Org.empty()) {
      // An identity map with an unused entry 0: for three atoms it is {0,1,2,3}. It is needed when
      // this molecule was not itself expanded from another one.
      m->FExp2Org.resize(size_t(AtomsCount()) + 1);
      for (size_t a = 0; a < m->FExp2Org.size(); ++a) m->FExp2Org[a] = int32_t(a);
    }
    // From here ownership depends on the outcome: a duplicate is freed by the filter, an accepted
    // molecule belongs to the acceptor's side, and a refused one is deleted below and ends the
    // run.
    TMolecule* raw = m.release();
    // The list keeps only keys: the molecules go to the acceptor alone.
    if (unique && !unique->InsertUniqueMol(raw, Flags & ~1)) continue; // freed there
    if (!Acceptor(raw, MolList)) {
      delete raw;
      break;
    }
  }
  return 0;
}

// Frees the list with its molecules, so pointers obtained from NoMarkushMols become invalid; the
// next call builds it anew.
void TMolecule::ClearNoMarkushMols() { FNoMarkushMols.reset(); }
