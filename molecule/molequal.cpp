// Exact equality, isomorphism (the atom map left in mark 6) and symmetry of atoms.
#include <algorithm>
#include <cmath>

#include "core/crc32.h"
#include "core/workbudget.h"
#include "molecule/atomparams.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molbrutto.h"
#include "molecule/moleculs.h"
#include "molecule/molsrch_opt.h"
#include "molecule/nomarkush.h"
#include "molecule/stereocmp.h"
#include "molecule/subsearch.h"

namespace {

// Runs Undo when the scope ends, also when an exception passes.
template <class F>
class TOnExit {
public:
  explicit TOnExit(F Undo) : FUndo(std::move(Undo)) {}
  // A destructor is noexcept by default, so an Undo that throws would end the program. Undo may
  // capture locals by reference; declare the object after them, so that it is destroyed while they
  // still exist.
  ~TOnExit() { FUndo(); }
  // A copy would run Undo a second time.
  TOnExit(const TOnExit&) = delete;
  TOnExit& operator=(const TOnExit&) = delete;

private:
  F FUndo;
};

bool CodesAgree(int32_t C1, int32_t C2) {
  if (C1 == C2) return true;
  // 9 and 99, like 8 and 98, count as the same bond because they are one special bond read from
  // its two ends. The pairs do not mix: 8 against 99 fails.
  auto special = [](int32_t A, int32_t B, int32_t X, int32_t Y) {
    return (A == X || A == Y) && (B == X || B == Y);
  };
  return special(C1, C2, 9, 99) || special(C1, C2, 8, 98);
}

bool RealCoordAgrees(float A2Value, float A1Value) {
  const double a = A2Value, b = A1Value;
  // The tolerance is relative to A2's value: 100 and 100.00005 differ by a ratio of 5e-7 and
  // agree. A zero in A2 can't be divided by, so there the plain difference is tested.
  return a != 0 ? std::fabs(1 - b / a) <= 1e-6 : std::fabs(b - a) <= 1e-6;
}

// What the comparison pays for a pair it tries: every atom of both molecules.
int64_t PairPrice(const TMolecule& A, const TMolecule& B) {
  // The count of A is widened before the sum, so both the sum and the product are worked out in 64
  // bits.
  return WorkSteps::PerMatchedPairAtom * (int64_t(A.AtomsCount()) + B.AtomsCount());
}

// Gives the list at the far end of the bond from Atom. Lists tells the two null results apart:
// false means the bond does not name Atom, true with null means the far end has no list. An atom
// named at both ends counts as being in Atoms1.
const TMolDataAtomsList* OtherEnd(const TMolDataSpecialBond* B, int32_t Atom, bool& Lists) {
  const TMolDataAtomsList* l1 = B->Atoms1();
  const TMolDataAtomsList* l2 = B->Atoms2();
  if (l1 && l1->HasAtom(Atom)) {
    Lists = true;
    return l2;
  }
  if (l2 && l2->HasAtom(Atom)) {
    Lists = true;
    return l1;
  }
  Lists = false;
  return nullptr;
}

} // namespace

// ---- Exact equality ----

bool TMolecule::ExactEqualMols(TMolecule* Mol1, TMolecule* Mol2, TMoleculeExactEqualFlags Flags) {
  if (!Mol1 || !Mol2) return !Mol1 && !Mol2;
  return Mol1->ExactEqual(Mol2, Flags);
}

bool TMolecule::ExactEqual(TMolecule* M, TMoleculeExactEqualFlags Flags) {
  // Atom i is compared with atom i, without searching for a mapping. The equal count is what keeps
  // the loop below within M.
  if (!M || AtomsCount() != M->AtomsCount()) return false;
  PrepareForCompare(false, false);
  M->PrepareForCompare(false, false);
  if ((Flags & mef_CheckStereo) && !StereoExactEqual(M)) return false;
  for (int32_t i = 0; i < AtomsCount(); ++i)
    if (!AtomsExactEqual(AtomPtr(i), M->AtomPtr(i), Flags)) return false;
  return true;
}

bool TMolecule::AtomsExactEqual(const TAtom* A1, const TAtom* A2, TMoleculeExactEqualFlags Flags) {
  if (!A1 || !A2) return A1 == A2;
  if (!(Flags & mef_DontCheckCharge) && A1->Charge != A2->Charge) return false;
  if (A1->Name != A2->Name) return false;
  // mef_DontCheckNeighs switches off the hydrogen count together with the bond table further down.
  if (!(Flags & mef_DontCheckNeighs) && A1->nH != A2->nH) return false;
  if (Flags & mef_CheckCoords) {
    // Drawing coordinates must be identical, while real ones are compared with a tolerance, and
    // only when both atoms have them.
    if (A1->X != A2->X || A1->Y != A2->Y || A1->HasRealCoord != A2->HasRealCoord) return false;
    if (A1->HasRealCoord &&
        !(RealCoordAgrees(A2->Xr, A1->Xr) && RealCoordAgrees(A2->Yr, A1->Yr) &&
          RealCoordAgrees(A2->Zr, A1->Zr)))
      return false;
  }
  if (A1->Valence != A2->Valence || A1->LongName != A2->LongName ||
      A1->RadicalType != A2->RadicalType || A1->Isotope != A2->Isotope ||
      A1->MonomerIndex != A2->MonomerIndex || A1->DelocIndex != A2->DelocIndex)
    return false;
  if ((Flags & mef_CheckLabels) && A1->AtomLabel != A2->AtomLabel) return false;
  if (Flags & mef_DontCheckNeighs) return true;
  const bool byNumber = !(Flags & mef_DontCheckNumsInConns);
  // Without mef_CheckStereo the codes are cut down to the bond order, so a wedge and a plain
  // single bond agree.
  auto code = [&](int32_t C) { return (Flags & mef_CheckStereo) ? C : BondOrderCode(C); };
  // A slot of A2 can be used once. If A1 lists the same bond twice and A2 once, the second entry
  // finds no partner and the atoms differ.
  std::array<bool, MaxNeighbours> paired{};
  for (const TNeighbour& e1 : A1->NB) {
    if (e1.N <= 0) continue;
    bool found = false;
    for (int32_t j = 0; j < MaxNeighbours && !found; ++j) {
      const TNeighbour& e2 = A2->NB[j];
      if (e2.N <= 0 || paired[j] || (byNumber && e2.N != e1.N)) continue;
      if (CodesAgree(code(e1.Conn), code(e2.Conn))) {
        paired[j] = true;
        found = true;
      } else if (byNumber) {
        return false;
      }
    }
    if (!found) return false;
  }
  // The loop above proves that A1's bonds are in A2; this one finds bonds that A2 has in addition.
  for (int32_t j = 0; j < MaxNeighbours; ++j)
    if (A2->NB[j].N > 0 && !paired[j]) return false;
  return true;
}

std::unique_ptr<TMolSearchOptions> TMolecule::CreateSearchOptionsForExactEquals() {
  std::unique_ptr<TMolSearchOptions> o = TMolSearchOptions::CreateDefault();
  o->SetUseEZStereo(true);
  o->SetUseRSStereo(true);
  o->SetDirectedStereoWedges(true);
  o->SetUseHinderedRotationStereo(true);
  return o;
}

bool TMolecule::StereoExactEqual(TMolecule* M) {
  if (!M || AtomsCount() != M->AtomsCount()) return false;
  const int32_t n = AtomsCount();
  TDynInt32Array saved1, saved2;
  // The stereo comparison reads the atom map from the marks, so they are overwritten with the
  // identity map below and must be saved first.
  StoreAtomMarkEx(AtomMapMark, saved1);
  M->StoreAtomMarkEx(AtomMapMark, saved2);
  std::unique_ptr<TMolSearchOptions> options = CreateSearchOptionsForExactEquals();
  PushSearchOptions(options.get());
  M->PushSearchOptions(options.get());
  // Declared after the options and the saved marks, so it runs before they are destroyed and the
  // options are popped while they still exist. It covers the early returns as well.
  TOnExit restore([&] {
    PopSearchOptions();
    M->PopSearchOptions();
    ReStoreAtomMarkEx(AtomMapMark, saved1);
    M->ReStoreAtomMarkEx(AtomMapMark, saved2);
  });
  FillAtomMarkByAtomNum(AtomMapMark);
  M->FillAtomMarkByAtomNum(AtomMapMark);
  // All atoms count as already matched, since the mapping is fixed as i to i. Index 0 is no atom.
  TDynBooleanArray use1(size_t(n) + 1, true), use2(size_t(n) + 1, true);
  use1[0] = use2[0] = false;
  TOffFileBudget budget;
  for (int32_t i = 1; i <= n; ++i)
    if (!CenterStereoMatches(this, M, use1, false, i, i, use2, budget) ||
        !BondStereoMatches(this, M, use1, i, i, use2, budget))
      return false;
  return true;
}

// ---- Isomorphism ----

bool TMolecule::AtomsMEqual(TAtom* At1, TAtom* At2, TMolecule* M) {
  // Stays false when the parameter is off, so the hydrogen comparison below is then not skipped
  // for aromatic atoms.
  bool aroma = false;
  if (GlobalMolParams().FixSearchBug30563) {
    aroma = IsAromaAtom(At1->Num);
    if (aroma != M->IsAromaAtom(At2->Num)) return false;
  }
  if (At1->Name != At2->Name || At1->Charge != At2->Charge) return false;
  // Hydrogens are compared only between uncharged, non-aromatic atoms; the neighbour counts below
  // are compared in any case.
  const bool compareH = At1->Charge == 0 && At2->Charge == 0 && !aroma;
  // This choice has to agree with CrunchNBForEqEx, which drops hydrogen neighbours under the same
  // option. Otherwise the counts here and the pairing there would describe different neighbours.
  if (SearchOptUseSepHWhenSearch(SearchOptions())) {
    if (compareH && At1->nH != At2->nH) return false;
    if (AtomNeighbourCount(At1) != AtomNeighbourCount(At2)) return false;
  } else {
    if (compareH && GetRealNh(At1->Num) != M->GetRealNh(At2->Num)) return false;
    if (GetRealNeighs(At1->Num) != M->GetRealNeighs(At2->Num)) return false;
  }
  int32_t v1 = 0, v2 = 0;
  // At1 and At2 may be copies, as in MEqualEx, so the calculation is given the molecule's own
  // atom, found through Num.
  const bool ok1 = CalcAtomParamsOnCopy(AtomPtr(At1->Num - 1), this, v1);
  const bool ok2 = CalcAtomParamsOnCopy(M->AtomPtr(At2->Num - 1), M, v2);
  if (ok1 != ok2 || v1 != v2) return false;
  // Different long names are still accepted when both atoms are R groups of the same kind.
  if (MolCompareFormulaTexts(At1->LongName, At2->LongName) != 0 && !SameRGroupAtoms(At1, At2))
    return false;
  return At1->RadicalType == At2->RadicalType && At1->Isotope == At2->Isotope &&
         At1->MonomerIndex == At2->MonomerIndex && At1->DelocIndex == At2->DelocIndex;
}

// Rewrites Atom.NB to the neighbours still to be matched, so callers must pass a copy and not the
// molecule's atom. Entries flagged in Use go, and so do hydrogens unless they are searched as
// separate atoms. The result is the number kept, in slots 0 to k - 1.
int32_t TMolecule::CrunchNBForEqEx(TAtom& Atom, const TDynBooleanArray& Use) const {
  const bool withH = SearchOptUseSepHWhenSearch(SearchOptions());
  TNeighbours kept{};
  int32_t k = 0;
  // The first pass keeps all but the double bonds and the second adds those. A table with double
  // to 2, single to 3 and double to 4 comes out as 3, 2, 4.
  for (int32_t pass = 0; pass < 2; ++pass)
    for (const TNeighbour& e : Atom.NB) {
      if (e.N <= 0 || e.N > AtomsCount()) continue;
      // An atom beyond the end of Use counts as not used, so a short array is allowed.
      if (size_t(e.N) < Use.size() && Use[e.N]) continue;
      if (!withH && AtomPtr(e.N - 1)->Name == HydrogenName) continue;
      const int32_t order = BondOrderCode(e.Conn);
      const bool doubleKind = order == bcRingDouble || order == bcDouble;
      if (doubleKind == (pass == 1)) kept[k++] = e;
    }
  Atom.NB = kept;
  return k;
}

int32_t TMolecule::CrunchNBForEq(TAtom& Atom, const BoolVector& Use) const {
  return CrunchNBForEqEx(Atom, BoolVectorToDyn(Use, int32_t(Use.size())));
}

bool TMolecule::MEqual(TMolecule* M, BoolVector& Use1, BoolVector& Use2, int32_t N1, int32_t N2,
                       bool MisQueryMol) {
  // The search works on growing arrays. The flags are copied back up to the fixed size, also after
  // a failure, so the caller sees changed arrays either way.
  TDynBooleanArray u1 = BoolVectorToDyn(Use1, int32_t(Use1.size()));
  TDynBooleanArray u2 = BoolVectorToDyn(Use2, int32_t(Use2.size()));
  TOffFileBudget budget;
  const bool r = MEqualEx(M, u1, u2, N1, N2, MisQueryMol, budget);
  for (size_t i = 0; i < Use1.size() && i < u1.size(); ++i) Use1[i] = u1[i];
  for (size_t i = 0; i < Use2.size() && i < u2.size(); ++i) Use2[i] = u2[i];
  return r;
}

// Pairs N1 with N2, then pairs their free neighbours by recursion with backtracking. The use
// arrays flag atoms already taken. After a false result they may be changed, so a caller that goes
// on must restore its own copy. Marks written in a failed try stay behind, so read them only
// together with the flags.
bool TMolecule::MEqualEx(TMolecule* M, TDynBooleanArray& Use1, TDynBooleanArray& Use2, int32_t N1,
                         int32_t N2, bool MisQueryMol, TWorkBudget& Budget) {
  if (!M || N1 < 1 || N1 > AtomsCount() || N2 < 1 || N2 > M->AtomsCount()) return false;
  // Each pair tried copies and scans maps of both molecules' atoms.
  if (!Budget.Spend(PairPrice(*this, *M))) return false;
  // The arrays are indexed by atom number and need one entry more than there are atoms. They are
  // only made longer, never cut.
  if (Use1.size() < size_t(AtomsCount()) + 1) Use1.resize(size_t(AtomsCount()) + 1, false);
  if (Use2.size() < size_t(M->AtomsCount()) + 1) Use2.resize(size_t(M->AtomsCount()) + 1, false);
  // Copies, because CrunchNBForEqEx rewrites the neighbour table.
  TAtom c1 = *AtomPtr(N1 - 1);
  TAtom c2 = *M->AtomPtr(N2 - 1);
  if (!AtomsMEqual(&c1, &c2, M)) return false;
  // Ring closures: if N2 touches an atom that is already matched, N1 must be bonded to that atom's
  // partner. With neighbour 4 of N2 mapped to 7, N1 needs a bond to 7.
  for (const TNeighbour& e : c2.NB)
    if (e.N > 0 && e.N <= M->AtomsCount() && Use2[e.N] &&
        !IsConnected(N1, M->GetAtomMark(e.N, AtomMapMark)))
      return false;
  SetAtomMark(N1, AtomMapMark, N2);
  M->SetAtomMark(N2, AtomMapMark, N1);
  const int32_t k1 = CrunchNBForEqEx(c1, Use1);
  const int32_t k2 = M->CrunchNBForEqEx(c2, Use2);
  // The free neighbours are paired one to one, so unequal numbers can't match.
  if (k1 != k2) return false;
  if (k1 > 0) {
    // Flagged before the walk starts, so that the recursion does not come back to this pair around
    // a ring.
    Use1[N1] = Use2[N2] = true;
    const bool withH = SearchOptUseSepHWhenSearch(SearchOptions());
    const bool useStereo = SearchOptUseStereo(SearchOptions());
    auto allUsed = [&] {
      for (int32_t i = 1; i <= AtomsCount(); ++i)
        if (!Use1[i] && (withH || AtomPtr(i - 1)->Name != HydrogenName)) return false;
      return true;
    };
    // One level p for each free neighbour of N1. snap1 and snap2 hold the flags from before level
    // p chose, choice[p] is the neighbour of N2 it chose, and taken keeps two levels from choosing
    // the same one. Levels and choices count from 1.
    std::vector<TDynBooleanArray> snap1(size_t(k1) + 2), snap2(size_t(k1) + 2);
    std::vector<int32_t> choice(size_t(k1) + 2, 0);
    std::vector<bool> taken(size_t(k2) + 1, false);
    int32_t p = 1;
    snap1[1] = Use1;
    snap2[1] = Use2;
    bool done = false;
    while (!done) {
      bool advanced = false;
      // Starting behind the last choice lets a level that is reached again by backtracking go on
      // with the next candidate instead of repeating the old one.
      for (int32_t q = choice[p] + 1; q <= k2 && !advanced; ++q) {
        if (taken[q] || !EqualBonds(M, &c1, &c2, p, q)) continue;
        choice[p] = q;
        // A failed candidate leaves flags from its branch behind, so each new one starts from the
        // snapshot.
        Use1 = snap1[p];
        Use2 = snap2[p];
        const int32_t a = c1.NB[p - 1].N, b = c2.NB[q - 1].N;
        Use1[a] = Use2[b] = true;
        if (!MEqualEx(M, Use1, Use2, a, b, MisQueryMol, Budget)) {
          // A spent budget means stop and not that the branch differs. Trying further candidates
          // would be useless, and the false result proves no difference.
          if (Budget.Spent()) return false;
          continue;
        }
        // Stereo is checked after the neighbour's branch has matched, since the comparison needs
        // the partners of the surrounding atoms.
        if (useStereo && (!CenterStereoMatches(this, M, Use1, MisQueryMol, N1, N2, Use2, Budget) ||
                          !BondStereoMatches(this, M, Use1, N1, N2, Use2, Budget))) {
          if (Budget.Spent()) return false;
          Use1 = snap1[p];
          Use2 = snap2[p];
          continue;
        }
        taken[q] = true;
        advanced = true;
      }
      if (advanced) {
        // A ring can use up all atoms before every level has had its turn, so the search also ends
        // when nothing is left.
        if (allUsed() || p == k1) {
          done = true;
          break;
        }
        ++p;
        snap1[p] = Use1;
        snap2[p] = Use2;
        choice[p] = 0;
        continue;
      }
      // Nothing fits at this level, so the previous one gives up its choice and looks further.
      // With two neighbours: level 1 took 1, level 2 can't use 2, so level 1 frees 1 and tries 2.
      // Falling below level 1 means N1 and N2 don't match.
      choice[p] = 0;
      if (--p < 1) {
        Use1[N1] = Use2[N2] = false;
        return false;
      }
      taken[choice[p]] = false;
      Use1 = snap1[p];
      Use2 = snap2[p];
    }
  }
  // Special bonds of M at N2 need a partner bond of this molecule at N1.
  TMolDataSpecialBonds* bonds2 = M->SpecialBondsOrNil();
  if (!bonds2) return true;
  for (const TMolDataSpecialBond* sb : *bonds2) {
    bool lists = false;
    const TMolDataAtomsList* other2 = sb ? OtherEnd(sb, N2, lists) : nullptr;
    if (!lists || !other2) continue;
    int32_t v = 0;
    // Takes the first atom at the far end that is not matched yet. If all are, the bond adds
    // nothing to follow and is skipped.
    for (int32_t k = 0; k < other2->Count() && !v; ++k) {
      const int32_t a = (*other2)[k];
      if (a >= 1 && a <= M->AtomsCount() && !Use2[a]) v = a;
    }
    if (!v) continue;
    const std::u16string label = MarkushQueryLabel(sb, -1);
    bool matched = false;
    if (TMolDataSpecialBonds* bonds1 = SpecialBondsOrNil())
      for (const TMolDataSpecialBond* s1 : *bonds1) {
        if (!s1 || s1->IsMarkush() != sb->IsMarkush() || s1->IsFerrocene() != sb->IsFerrocene())
          continue;
        // Bond codes may differ when both are of the special order, since such a bond has a
        // different code at each end.
        if (s1->BondConn != sb->BondConn &&
            !(BondOrderCode(s1->BondConn) == bcSpecial && BondOrderCode(sb->BondConn) == bcSpecial))
          continue;
        bool lists1 = false;
        const TMolDataAtomsList* other1 = OtherEnd(s1, N1, lists1);
        if (!lists1 || !other1) continue;
        if (!label.empty() && MarkushQueryLabel(s1, -1) != label) continue;
        for (int32_t k = 0; k < other1->Count() && !matched; ++k) {
          const int32_t w = (*other1)[k];
          if (w < 1 || w > AtomsCount() || Use1[w]) continue;
          // The recursion may alter the flags before it fails, so both arrays are saved for the
          // next candidate.
          const TDynBooleanArray save1 = Use1, save2 = Use2;
          Use1[w] = Use2[v] = true;
          if (MEqualEx(M, Use1, Use2, w, v, MisQueryMol, Budget)) {
            matched = true;
          } else {
            if (Budget.Spent()) return false;
            Use1 = save1;
            Use2 = save2;
          }
        }
        if (matched) break;
      }
    if (!matched) return false;
  }
  return true;
}

bool TMolecule::EqualPrim(TMolecule* M, bool MisQueryMol, TWorkBudget& Budget) {
  if (!M) return false;
  if (AtomsCount() == 0 && M->AtomsCount() == 0) return true;
  // The formulas, components and search preparations of both.
  if (!Budget.Spend(PairPrice(*this, *M))) return false;
  // The plain formulas computed for the check: Brutto may hold an advanced or stale text.
  if (GlobalMolParams().UseBruttoChecking && PlainBruttoForCompare() != M->PlainBruttoForCompare())
    return false;
  // Components are found on first need. Their numbers must agree, because each component here is
  // paired with one in M.
  if (Info.Cohs == 0) DetectCoherences(true);
  if (M->Info.Cohs == 0) M->DetectCoherences(true);
  if (Info.Cohs != M->Info.Cohs) return false;
  PrepareForCompare(false, false);
  M->PrepareForCompare(false, false);
  ClearAtomMarks(AtomMapMark);
  M->ClearAtomMarks(AtomMapMark);
  const int32_t n1 = AtomsCount(), n2 = M->AtomsCount();
  const bool withH = SearchOptUseSepHWhenSearch(SearchOptions());
  // acc flags the whole component once it is paired and keeps later components away from it.
  // mapped flags just the atoms that got a partner; the hydrogen pass at the end needs that
  // difference, since a skipped hydrogen is in acc but not in mapped.
  TDynBooleanArray acc1(size_t(n1) + 1, false), acc2(size_t(n2) + 1, false);
  TDynBooleanArray mapped1(size_t(n1) + 1, false), mapped2(size_t(n2) + 1, false);
  for (int32_t c = 1; c <= Info.Cohs; ++c) {
    int32_t start = 0;
    // Starts at an atom that takes part in the match. A component made of hydrogens alone has
    // none, so the next line falls back to any atom of it.
    for (int32_t i = 1; i <= n1 && !start; ++i)
      if (GetCoh(i) == c && (withH || GetName(i) != HydrogenName)) start = i;
    if (!start) start = AtomWithCoh(c);
    if (!start) return false;
    bool found = false;
    for (int32_t j = 1; j <= n2 && !found; ++j) {
      if (acc2[j]) continue;
      // Each try works on copies, so a failed start atom leaves no flags behind. The first
      // component that matches is kept and not reconsidered.
      TDynBooleanArray use1 = acc1, use2 = acc2;
      use1[start] = use2[j] = true;
      if (!MEqualEx(M, use1, use2, start, j, MisQueryMol, Budget)) {
        if (Budget.Spent()) return false;
        continue;
      }
      found = true;
      for (int32_t i = 1; i <= n1; ++i) {
        if (use1[i]) mapped1[i] = true;
        if (GetCoh(i) == c) acc1[i] = true;
      }
      const int32_t cj = M->GetCoh(j);
      for (int32_t i = 1; i <= n2; ++i) {
        if (use2[i]) mapped2[i] = true;
        if (M->GetCoh(i) == cj) acc2[i] = true;
      }
    }
    if (!found) return false;
  }
  if (withH) return true;
  // Explicit hydrogens left out of the match get partners; the answer stays True.
  std::unique_ptr<TMolSearchOptions> withHOptions = TMolSearchOptions::CreateCopy(SearchOptions());
  withHOptions->SetUseSepHWhenSearch(true);
  PushSearchOptions(withHOptions.get());
  M->PushSearchOptions(withHOptions.get());
  // Declared after withHOptions, so both molecules drop the pointer before the options are freed.
  TOnExit pop([&] {
    PopSearchOptions();
    M->PopSearchOptions();
  });
  const bool useStereo = SearchOptUseStereo(SearchOptions());
  for (int32_t h = 1; h <= n1; ++h) {
    if (mapped1[h] || GetName(h) != HydrogenName) continue;
    for (const TNeighbour& e : AtomPtr(h - 1)->NB) {
      if (e.N <= 0 || e.N > n1 || !mapped1[e.N] || mapped1[h]) continue;
      // The partner of the hydrogen must sit on the atom that its own neighbour was mapped to.
      const int32_t partner = GetAtomMark(e.N, AtomMapMark);
      if (partner < 1 || partner > n2) continue;
      for (const TNeighbour& f : M->AtomPtr(partner - 1)->NB) {
        if (f.N <= 0 || f.N > n2 || mapped2[f.N] || M->GetName(f.N) != HydrogenName) continue;
        SetAtomMark(h, AtomMapMark, f.N);
        M->SetAtomMark(f.N, AtomMapMark, h);
        mapped1[h] = mapped2[f.N] = true;
        // The new pair can settle a stereo centre that was open before. If it contradicts M, the
        // pair is undone and the next hydrogen is tried; when none fits, h simply stays without a
        // partner.
        if (useStereo &&
            (!CenterStereoMatches(this, M, mapped1, MisQueryMol, e.N, partner, mapped2, Budget) ||
             !BondStereoMatches(this, M, mapped1, e.N, partner, mapped2, Budget))) {
          if (Budget.Spent()) return false;
          SetAtomMark(h, AtomMapMark, 0);
          M->SetAtomMark(f.N, AtomMapMark, 0);
          mapped1[h] = mapped2[f.N] = false;
          continue;
        }
        break;
      }
    }
  }
  return true;
}

bool TMolecule::Equal(TMolecule* M, bool MisQueryMol) {
  TOffFileBudget budget;
  return Equal(M, MisQueryMol, budget);
}

bool TMolecule::Equal(TMolecule* M, bool MisQueryMol, TWorkBudget& Budget) {
  if (!M) return false;
  TMolecule* a = Expanded4EqualMol(Budget);
  TMolecule* b = M->Expanded4EqualMol(Budget);
  // No expanded form means the molecule is compared as it stands.
  if (!a) a = this;
  if (!b) b = M;
  PushCommonSearchOptions(a, b);
  bool r = false;
  {
    // The inner scope ends here so that the options are popped before the marks are rewritten
    // below.
    TOnExit pop([&] {
      a->PopSearchOptions();
      b->PopSearchOptions();
    });
    r = a->EqualPrim(b, MisQueryMol, Budget);
  }
  // Without an expansion the search has already left its marks in the right molecules.
  if (!r || (a == this && b == M)) return r;
  // The map found between the expanded molecules, in the numbering of the originals.
  auto toOrg = [](TMolecule* Exp, TMolecule* Org, int32_t N) {
    if (Exp == Org || N <= 0) return N;
    const TDynInt32Array& e2o = Exp->Exp2Org();
    return size_t(N) < e2o.size() ? e2o[N] : 0;
  };
  TDynInt32Array mapA(size_t(AtomsCount()) + 1, 0), mapB(size_t(M->AtomsCount()) + 1, 0);
  // Both sides are translated: if expanded atom 5 comes from 2, and its mark 8 comes from atom 3
  // of M, then mapA[2] = 3. When several expanded atoms come from one original, the
  // highest-numbered one decides.
  for (int32_t e = 1; e <= a->AtomsCount(); ++e) {
    const int32_t org = toOrg(a, this, e);
    if (org >= 1 && org <= AtomsCount())
      mapA[org] = toOrg(b, M, a->GetAtomMark(e, AtomMapMark));
  }
  for (int32_t f = 1; f <= b->AtomsCount(); ++f) {
    const int32_t org = toOrg(b, M, f);
    if (org >= 1 && org <= M->AtomsCount())
      mapB[org] = toOrg(a, this, b->GetAtomMark(f, AtomMapMark));
  }
  ReStoreAtomMarkEx(AtomMapMark, mapA);
  M->ReStoreAtomMarkEx(AtomMapMark, mapB);
  return r;
}

bool TMolecule::IsSymmetricalAtoms(int32_t N1, int32_t N2) {
  if (N1 < 1 || N1 > AtomsCount() || N2 < 1 || N2 > AtomsCount()) return false;
  if (Info.Cohs == 0) DetectCoherences(true);
  // The molecule is matched against a copy of itself with N1 sent to N2; the atoms are symmetrical
  // if that works. The copy gives the second side its own marks, but this molecule's map marks are
  // overwritten.
  std::unique_ptr<TMolecule> copy = MakeCopy(this);
  // Both sides must treat hydrogens and stereo by the same options.
  copy->SetSearchOptions(SearchOptions());
  TDynBooleanArray use1(size_t(AtomsCount()) + 1, false), use2(size_t(AtomsCount()) + 1, false);
  TOffFileBudget budget;
  return MEqualEx(copy.get(), use1, use2, N1, N2, false, budget);
}

TDynInt32Array TMolecule::GetAtomMaps(TMolecule* OldMol, TMolecule* NewMol) {
  if (!OldMol) return {};
  TDynInt32Array map(size_t(OldMol->AtomsCount()) + 1, 0);
  // Without a new molecule the limit is 0, so no mark passes the test and the map is all zeros.
  // Marks beyond NewMol's atoms become 0 as well.
  const int32_t limit = NewMol ? NewMol->AtomsCount() : 0;
  for (int32_t i = 1; i <= OldMol->AtomsCount(); ++i) {
    const int32_t m = OldMol->GetAtomMark(i, AtomMapMark);
    if (m >= 1 && m <= limit) map[i] = m;
  }
  return map;
}

int32_t TMolecule::SpecialMark(int32_t N) const {
  const TAtom* a = AtomOf(N);
  return a ? AtomSpecialMark(a) : 0;
}

bool TMolecule::CopyDataFrom(TMolecule* M) {
  if (!M) return false;
  if (ExactEqual(M, true)) CopyAtomLabelsFrom(M);
  return true;
}

uint32_t TMolecule::CalcExactSearchIndex(TMolSearchOptions* Options, int32_t IndexVersion) {
  TMolSearchOptions* saved = SearchOptions();
  std::unique_ptr<TMolSearchOptions> made;
  if (!Options) made = TMolSearchOptions::CreateForServerUse();
  SetSearchOptions(Options ? Options : made.get());
  // Runs before made is destroyed, so the molecule never keeps a pointer to freed options.
  TOnExit restore([&] { SetSearchOptions(saved); });
  switch (IndexVersion) {
  case mesiDefault:
    if (!Researched()) Research();
    return StringCRC32(CalcAdvanceBrutto());
  case mesiWithChargedO: {
    // The change is made on a copy to leave this molecule as it is. The inner call receives the
    // caller's Options, so a null there makes it create its own set.
    std::unique_ptr<TMolecule> copy = MakeSelfCopy();
    copy->AddChargedO();
    return copy->CalcExactSearchIndex(Options, mesiDefault);
  }
  default:
    return 0;
  }
}
