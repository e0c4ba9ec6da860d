// Substructure search: the entry operations over expanded and concrete molecules, the
// recursive matcher, the atom and bond tests and the comparison keys.
#include "molecule/molsubstr.h"

#include <algorithm>

#include "core/zyxstr.h"
#include "molecule/molbrutto.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molsrch_opt.h"
#include "molecule/nomarkush.h"
#include "molecule/oligomers.h"
#include "molecule/ringsdetector.h"
#include "molecule/stereocmp.h"
#include "molecule/subsearch.h"

namespace {

// Atoms are numbered from 1 while AtomPtr counts from 0. N is not checked, so a neighbour number
// must be tested for range before it is passed here.
bool IsH(const TMolecule* M, int32_t N) { return M->AtomPtr(N - 1)->Name == HydrogenName; }

// A missing list counts as empty, which lets callers pass the result of the OrNil methods
// directly.
int32_t ItemCount(const TColl* C) { return C ? C->Count() : 0; }

TMolecule* MolAt(TColl* C, int32_t I) { return static_cast<TMolecule*>(C->At(I)); }

// Flags the target atoms of a match, leaving out those whose query atom has special-mark
// bit 0.
void FillFactFromMap(TMolecule* Target, TMolecule* Query, const TDynInt32Array& Use1,
                     TDynBooleanArray& Fact) {
  // Use1 is indexed by target atom and holds the query atom, 0 meaning free. Atoms outside the
  // match keep their flag, so successive components add up in one array. Fact must already have an
  // entry for each target atom.
  for (int32_t b = 1; b <= Target->AtomsCount() && size_t(b) < Use1.size(); ++b)
    if (Use1[b] > 0) Fact[b] = (Query->SpecialMark(Use1[b]) & 1) == 0;
}

void FillUsedFromMap(TMolecule* Target, TMolecule* Query, const TDynInt32Array& Use1,
                     TDynInt32Array& Used) {
  // The map is enlarged when too short but not cut down. Unlike the flag version, a marked query
  // atom leaves the entry as it was.
  if (Used.size() < size_t(Target->AtomsCount()) + 1)
    Used.resize(size_t(Target->AtomsCount()) + 1, 0);
  for (int32_t b = 1; b <= Target->AtomsCount() && size_t(b) < Use1.size(); ++b)
    if (Use1[b] > 0 && (Query->SpecialMark(Use1[b]) & 1) == 0) Used[b] = Use1[b];
}

// The start atom of query component C: its first atom not named "H ", else its first atom;
// 0 when the component has no atom.
int32_t ComponentStart(TMolecule* Q, int32_t C) {
  int32_t first = 0;
  for (int32_t i = 1; i <= Q->AtomsCount(); ++i) {
    if (Q->GetCoh(i) != C) continue;
    if (!IsH(Q, i)) return i;
    // A hydrogen is only remembered here, because the matcher passes over hydrogens unless the
    // option for separate hydrogens is set. A component made of hydrogens alone starts at the
    // first of them.
    if (!first) first = i;
  }
  return first;
}

// The per-component search of the legacy matcher: OnMatch receives each component's maps.
// Without AtLeastOne every component must be found; with it one is enough.
template <class F>
bool SearchComponents(TMolecule* T, TMolecule* Q, bool AtLeastOne, TWorkBudget& Budget,
                      F&& OnMatch) {
  const size_t size = size_t(std::max(T->AtomsCount(), Q->AtomsCount())) + 1;
  TDynInt32Array use1(size, 0), use2(size, 0);
  bool any = false;
  for (int32_t c = 1; c <= Q->Info.Cohs; ++c) {
    const int32_t start = ComponentStart(Q, c);
    // A component without atoms ends the search even when one found component would be enough.
    if (!start) return false;
    bool found = false;
    for (int32_t j = 1; j <= T->AtomsCount() && !found; ++j) {
      // The maps are emptied for each start atom, which clears what a failed attempt left behind.
      // It also means that components are matched independently and do not see which target atoms
      // another one took.
      std::fill(use1.begin(), use1.end(), 0);
      std::fill(use2.begin(), use2.end(), 0);
      if (!T->MContainIntEx(Q, use1, use2, j, start, Budget)) {
        // With the budget spent, a failure no longer says that the component is absent, so the
        // whole search stops, even if an earlier component was found.
        if (Budget.Spent()) return false;
        continue;
      }
      OnMatch(use1, use2);
      found = true;
    }
    if (!found && !AtLeastOne) return false;
    any = any || found;
  }
  return AtLeastOne ? any : true;
}

bool IntegerLabel(std::u16string_view S, int32_t& V) {
  const std::u16string t = TrimStr(S);
  if (t.empty()) return false;
  // Only digits pass, so "-3" and "n" are refused while " 12 " gives 12. Whether a long run of
  // digits fits is left to TryParseInt.
  for (char16_t c : t)
    if (c < u'0' || c > u'9') return false;
  return TryParseInt(t, V);
}

// A set valence is stored one higher, because 0 means that none was set: a field of 5 stands for
// valence 4, and 1 for valence 0.
int32_t UserOrBondValence(const TAtom* A) { return A->Valence ? A->Valence - 1 : AtomValence(*A); }

const TMolDataAtomsList* OtherList(const TMolDataSpecialBond* B, int32_t Atom) {
  // Atoms1 is asked first, so an atom listed on both sides gets Atoms2 as its opposite. The result
  // is null when the atom is on neither side or the opposite list is missing.
  if (B->Atoms1() && B->Atoms1()->HasAtom(Atom)) return B->Atoms2();
  if (B->Atoms2() && B->Atoms2()->HasAtom(Atom)) return B->Atoms1();
  return nullptr;
}

bool Lists(const TMolDataSpecialBond* B, int32_t Atom) {
  return (B->Atoms1() && B->Atoms1()->HasAtom(Atom)) || (B->Atoms2() && B->Atoms2()->HasAtom(Atom));
}

bool ListsBoth(const TMolDataSpecialBond* B, int32_t Atom) {
  return B->Atoms1() && B->Atoms1()->HasAtom(Atom) && B->Atoms2() && B->Atoms2()->HasAtom(Atom);
}

} // namespace

// ---- Shared pieces ----

bool PlainBondsMatch(const TNeighbour& T, const TNeighbour& Q, bool FixedBondsInAromatic) {
  if (IsQuadroBond(T.Conn) != IsQuadroBond(Q.Conn)) return false;
  // Kekule forms of one aromatic ring agree whatever their order digits.
  if (Q.Aroma) return T.Aroma;
  // An ordinary query bond accepts an aromatic target bond only with the fixed-bonds option, and
  // then the order codes below decide.
  if (T.Aroma && !FixedBondsInAromatic) return false;
  const int32_t q = BondOrderCode(Q.Conn), t = BondOrderCode(T.Conn);
  // The ring condition works one way. A query code without it compares chain orders and also
  // accepts a ring bond of that order, while a query ring code needs exactly the same ring code in
  // the target.
  if (!IsRingBondOrder(q)) return ChainBondOrder(q) == ChainBondOrder(t);
  return IsRingBondOrder(t) && t == q;
}

void PushCommonSearchOptions(TMolecule* M1, TMolecule* M2) {
  if (!M1 || !M2) return;
  // The options of M1 win, and those of M2 count only when M1 has none. Both molecules get a push
  // even when neither has options, so their stacks grow together.
  TMolSearchOptions* o = M1->SearchOptions() ? M1->SearchOptions() : M2->SearchOptions();
  M1->PushSearchOptions(o);
  M2->PushSearchOptions(o);
}

bool SameRGroupAtoms(const TAtom* A1, const TAtom* A2) {
  if (!IsRGroupAtom(A1) || !IsRGroupAtom(A2)) return false;
  // The long name is used when there is one, otherwise the short name. Trimming makes the padded
  // "R " equal to "R".
  auto label = [](const TAtom* A) { return TrimStr(A->LongName.empty() ? A->Name : A->LongName); };
  return label(A1) == label(A2);
}

// ---- TMolQueryMonoPairs ----

TMolQueryMonoPairs::TMolQueryMonoPairs() : TCollOf(100, 100) { SetDuplicates(true); }

// Only the query atom orders the pairs, so all pairs of one query atom compare as equal. That is
// why the constructor allows duplicates, and why SearchPair has to scan a run of entries.
int32_t TMolQueryMonoPairs::Compare(void* Key1, void* Key2) const {
  return FromItem(Key1)->QAtom - FromItem(Key2)->QAtom;
}

bool TMolQueryMonoPairs::SearchPair(int32_t QAtom, int32_t MAtom, int32_t& Index) const {
  TMolQueryMonoPair probe(QAtom, 0, false);
  int32_t i = 0;
  // Finds the start of the run for this query atom. The 0 given to the probe as target atom plays
  // no part in the ordering. Index is left alone when no pair is found.
  if (!SearchFirst(ToItem(&probe), i)) return false;
  for (; i < Count() && FromItem(ItemList()[i])->QAtom == QAtom; ++i)
    if (FromItem(ItemList()[i])->MAtom == MAtom) {
      Index = i;
      return true;
    }
  return false;
}

bool TMolQueryMonoPairs::IsGood(TMolecule* Mol, TMolecule* Query, int32_t MAtom, int32_t QAtom) {
  if (!Query->HasMonomers()) return true;
  int32_t index = 0;
  // The verdict for a pair is worked out once and remembered, refusals included. The key is just
  // the two atom numbers, so the collection is valid for a single pair of molecules.
  if (SearchPair(QAtom, MAtom, index)) return FromItem(ItemList()[index])->IsGood;
  bool good = true;
  const TAtom* target = Mol->AtomPtr(MAtom - 1);
  for (TMolDataMonomer* qm : *Query->Monomers()) {
    if (!qm || !qm->HasAtom(QAtom)) continue;
    // For bracket type 3 the target atom must itself belong to a monomer with an index, whatever
    // the target's monomer lists say.
    if (qm->BracketType == 3 && (!target || TrimStr(target->MonomerIndex).empty())) {
      good = false;
      break;
    }
    bool some = false;
    if (Mol->HasMonomers())
      for (TMolDataMonomer* mm : *Mol->Monomers()) {
        if (!mm || !mm->HasAtom(MAtom)) continue;
        // The atom counts must be equal, except that bracket type 3 also accepts a larger target
        // monomer: 2 atoms in the query against 3 in the target pass only for that type.
        if (qm->Count() != mm->Count() && !(qm->BracketType == 3 && mm->Count() >= qm->Count()))
          continue;
        const std::u16string ql = TrimStr(qm->BottomLabel), ml = TrimStr(mm->BottomLabel);
        if (!ql.empty() && ql != ml) {
          int32_t qv = 0, mv = 0;
          // Different labels can still agree when the query counts as a monomer and both labels
          // are integers, with the target's at least as large. A query "2" then accepts "5", "5"
          // does not accept "2", and "n" accepts only "n".
          if (!Query->FIsMonomer || !IntegerLabel(ql, qv) || !IntegerLabel(ml, mv) || mv < qv)
            continue;
        }
        some = true;
        break;
      }
    if (!some) {
      // Every query monomer that holds the atom needs a partner in the target, so the first one
      // without a partner settles the answer.
      good = false;
      break;
    }
  }
  Insert(new TMolQueryMonoPair(QAtom, MAtom, good));
  return good;
}

// ---- Preparation ----

void TMolecule::PrepareForCompare(bool Force, bool AsQuery) {
  if (Force || !FPreparedForCompare) {
    if (AsQuery) {
      if (!Researched()) Research();
      // These molecules can be matched in place of the query later, so they need the same
      // analysis.
      for (TColl* list : {FTautomers.get(), FNoMarkushMolsForQuery.get()})
        for (int32_t i = 0; i < ItemCount(list); ++i)
          if (TMolecule* m = MolAt(list, i); m && !m->Researched()) m->Research();
    }
    FIsMonomer = false;
    if (HasMonomers()) {
      for (int32_t n = 1; n <= AtomsCount(); ++n)
        AtomPtr(n - 1)->MonomerIndex = FMonomers->GetAtomStrForCompare(n);
      if (AsQuery) {
        int32_t outside = 0;
        // Counts atoms outside the monomers that are bonded to an atom inside. A unit attached at
        // one end gives 1 and sets the flag, and one attached at both ends gives 2 and does not.
        // Two are enough to decide, so the loop stops there.
        for (int32_t n = 1; n <= AtomsCount() && outside < 2; ++n) {
          const TAtom* a = AtomPtr(n - 1);
          if (!a->MonomerIndex.empty()) continue;
          for (const TNeighbour& e : a->NB)
            if (e.N >= 1 && e.N <= AtomsCount() && !AtomPtr(e.N - 1)->MonomerIndex.empty()) {
              ++outside;
              break;
            }
        }
        FIsMonomer = outside < 2;
      }
    }
    if (!GlobalMolParams().NEW_MOL_SS_SEARCH) {
      if (Info.Cohs == 0) DetectCoherences(true);
      // Only the older matcher needs these sizes. They leave out hydrogens, and component c is
      // kept at index c - 1. They are counted again only when their number differs from the number
      // of components.
      if (FQCohsAtomsCOunt.size() != size_t(Info.Cohs)) {
        FQCohsAtomsCOunt.assign(size_t(Info.Cohs), 0);
        for (int32_t c = 1; c <= Info.Cohs; ++c) FQCohsAtomsCOunt[c - 1] = GetCohAtomsCount(c, false);
      }
    }
    if (HasDistribCharge())
      for (int32_t n = 1; n <= AtomsCount(); ++n)
        AtomPtr(n - 1)->DelocIndex = FDistrCharges->GetAtomStrForCompare(n);
    FPreparedForCompare = true;
  }
  // Runs on every call, even when the rest is skipped, because the remembered monomer verdicts
  // belong to the previous query and would be wrong for another one.
  FQAtomMonoPairs.reset();
}

int32_t TMolecule::GetCohAtomsCount(int32_t Coh, bool UseH) const {
  int32_t c = 0;
  for (const TAtom* a : *this)
    if (a->Coh == Coh && (UseH || a->Name != HydrogenName)) ++c;
  return c;
}

bool TMolecule::CheckCohsAtomsCount(TMolecule* M) {
  // This is a quick filter, so True only means that a match is not ruled out. Missing counts on
  // either side give True as well.
  if (!M || FQCohsAtomsCOunt.size() < size_t(Info.Cohs)) return true;
  if (M->Info.Cohs == 0) M->DetectCoherences(true);
  if (M->FQCohsAtomsCOunt.size() < size_t(M->Info.Cohs)) return true;
  for (int32_t c = 0; c < Info.Cohs; ++c) {
    const int32_t need = FQCohsAtomsCOunt[c];
    // Each query component needs some target component of at least its size, and several may rely
    // on the same one. Query sizes 3 and 5 pass against a single component of 6, but against one
    // of 4 the size 5 fails.
    if (std::none_of(M->FQCohsAtomsCOunt.begin(), M->FQCohsAtomsCOunt.begin() + M->Info.Cohs,
                     [need](int32_t have) { return have >= need; }))
      return false;
  }
  return true;
}

// ---- Atom and bond tests ----

bool TMolecule::AtomsGreater(TMolecule* SubM, TAtom* A1, TAtom* A2) {
  // A query molecule judges its own atoms, so the call goes to SubM with the target as argument.
  // Otherwise an atom with mark bit 0 accepts any target atom before its name or charge is looked
  // at.
  if (SubM->IsQueryMolecule()) return SubM->ValidAtomsCompare(this, A1, A2);
  if (SubM->AtomSpecialMark(A2) & 1) return true;
  return AtomsGreaterInt(SubM, A1, A2, false);
}

bool TMolecule::AtomsGreaterInt(TMolecule* SubM, TAtom* A1, TAtom* A2, bool ForQueryAtom) {
  // With ForQueryAtom set the names are not compared, and only the properties below are tested.
  if (!ForQueryAtom) {
    // A long name in the query takes precedence over the short one. If the texts differ, two
    // R-group atoms with the same trimmed label still agree.
    if (!A2->LongName.empty()) {
      if (MolCompareFormulaTexts(A1->LongName, A2->LongName) != 0 && !SameRGroupAtoms(A1, A2))
        return false;
    } else if (A1->Name != A2->Name) {
      return false;
    }
  }
  TMolSearchOptions* qo = SubM->SearchOptions();
  if (!GlobalMolParams().NEW_MOL_SS_SEARCH) {
    const bool h = SearchOptUseSepHWhenSSSearch(qo);
    auto neighbours = [h](TMolecule* M, const TAtom* A) {
      int32_t c = 0;
      for (const TNeighbour& e : A->NB)
        if (e.N >= 1 && e.N <= M->AtomsCount() && (h || !IsH(M, e.N))) ++c;
      return c;
    };
    // Drops a target atom with too few neighbours before any recursion: a query atom with three
    // heavy neighbours cannot lie on an atom with two. Hydrogens count only when the option for
    // separate hydrogens is set.
    if (neighbours(this, A1) < neighbours(SubM, A2)) return false;
  }
  // A charge in the query must be met exactly. An uncharged query atom accepts a charged target
  // atom only when the option allows it.
  if ((A2->Charge != 0 || !SearchOptSSSearchNotChargedOnCharged(qo)) && A1->Charge != A2->Charge)
    return false;
  if (!A2->MonomerIndex.empty() && !GoodQueryMonomerIndex(SubM, A1, A2)) return false;
  // From here on a zero or empty value in the query means that nothing is required. A property set
  // only in the target does not prevent a match.
  if (A2->Isotope != 0 && A1->Isotope != A2->Isotope) return false;
  if (A2->RadicalType != 0 && A1->RadicalType != A2->RadicalType) return false;
  if (A2->Valence != 0 && UserOrBondValence(A1) != UserOrBondValence(A2)) return false;
  if (!A2->DelocIndex.empty() && A1->DelocIndex != A2->DelocIndex) return false;
  return true;
}

bool TMolecule::EqualBonds(TMolecule* SubM, TAtom* At1, TAtom* At2, int32_t N1, int32_t N2) {
  // N1 and N2 are slots counted from 1, not atom numbers. This object is the target here, whereas
  // in ValidBondsCompare it is the query, hence the exchanged receiver and argument.
  if (SubM->IsQueryMolecule()) return SubM->ValidBondsCompare(this, At1, At2, N1, N2);
  if (N1 < 1 || N1 > MaxNeighbours || N2 < 1 || N2 > MaxNeighbours) return false;
  return PlainBondsMatch(At1->NB[N1 - 1], At2->NB[N2 - 1],
                         SearchOptSSSearchFixedBondsInAromatic(SubM->SearchOptions()));
}

bool TMolecule::ValidBondsCompare(TMolecule* Mol, TAtom* A1, TAtom* A2, int32_t N1, int32_t N2) {
  if (N1 < 1 || N1 > MaxNeighbours || N2 < 1 || N2 > MaxNeighbours) return false;
  return PlainBondsMatch(A1->NB[N1 - 1], A2->NB[N2 - 1],
                         SearchOptSSSearchFixedBondsInAromatic(SearchOptions()));
}

bool TMolecule::GoodQueryMonomerIndex(TMolecule* Query, TAtom* MolAtom, TAtom* QueryAtom) {
  if (QueryAtom->MonomerIndex.empty()) return true;
  // The collection is created at the first need and kept on the target until the next
  // PrepareForCompare. Atoms are identified by Num and not by address, because the matcher passes
  // copies of them.
  if (!FQAtomMonoPairs) FQAtomMonoPairs = std::make_unique<TMolQueryMonoPairs>();
  return static_cast<TMolQueryMonoPairs*>(FQAtomMonoPairs.get())
      ->IsGood(this, Query, MolAtom->Num, QueryAtom->Num);
}

// ---- The recursive matcher ----

bool TMolecule::MContainIntEx(TMolecule* SubM, TDynInt32Array& Use1, TDynInt32Array& Use2,
                              int32_t N1, int32_t N2, TWorkBudget& Budget) {
  // Use1 maps target atoms to query atoms, Use2 the reverse, and 0 means free. A false result can
  // leave partial entries in both, so each caller has to restore saved maps or clear them before
  // the next attempt.
  if (N2 == 0) return true;
  if (!SubM || N1 < 1 || N1 > AtomsCount() || N2 < 1 || N2 > SubM->AtomsCount()) return false;
  if (Use1.size() < size_t(AtomsCount()) + 1) Use1.resize(size_t(AtomsCount()) + 1, 0);
  if (Use2.size() < size_t(SubM->AtomsCount()) + 1) Use2.resize(size_t(SubM->AtomsCount()) + 1, 0);
  const bool shortcut = GlobalMolParams().SearchOption_25_11_97;
  bool matched = false;
  // With this option a pair already mapped to each other counts as matched and goes straight on to
  // the special bonds. An atom mapped to any other partner is a contradiction.
  if (shortcut && (Use1[N1] != 0 || Use2[N2] != 0)) {
    if (Use1[N1] != N2 || Use2[N2] != N1) return false;
    matched = true;
  }
  if (!matched) {
    TAtom t = *AtomPtr(N1 - 1);
    TAtom q = *SubM->AtomPtr(N2 - 1);
    if (!AtomsGreater(SubM, &t, &q)) return false;
    // Each query neighbour already placed must have its image bonded to this target atom by a
    // fitting bond, which is what closes rings. In a three-membered ring 1-2-3 reached through 2,
    // atom 3 is accepted only if its image is also bonded to the image of 1.
    for (int32_t p = 1; p <= MaxNeighbours; ++p) {
      const int32_t qn = q.NB[p - 1].N;
      if (qn < 1 || qn > SubM->AtomsCount() || Use2[qn] == 0) continue;
      const int32_t s = GetNeighNum(&t, Use2[qn]);
      if (s == 0 || !EqualBonds(SubM, &t, &q, s, p)) return false;
    }
    // The query can still object here, before the pair is entered in the maps.
    if (!SubM->CheckCurrentUse(this, Use1, Use2, N1, N2)) return false;
    Use1[N1] = N2;
    Use2[N2] = N1;
    const bool h = SearchOptUseSepHWhenSSSearch(SubM->SearchOptions());
    // D counts the neighbours that matter and F the heavy ones still to be placed. Without
    // separate hydrogens F ignores the map and equals D, so the comparison of D - F below has an
    // effect only when hydrogens are used.
    auto census = [h](TMolecule* M, const TAtom& A, const TDynInt32Array& Map, int32_t& D,
                      int32_t& F) {
      D = F = 0;
      for (const TNeighbour& e : A.NB) {
        if (e.N < 1 || e.N > M->AtomsCount()) continue;
        const bool hyd = IsH(M, e.N);
        if (h || !hyd) ++D;
        if (!hyd && (!h || Map[e.N] == 0)) ++F;
      }
    };
    int32_t dq = 0, fq = 0, dt = 0, ft = 0;
    census(SubM, q, Use2, dq, fq);
    census(this, t, Use1, dt, ft);
    if (dq - fq >= 2 && dt - ft < dq - fq) return false;
    if (fq > 0) {
      // Neighbours that are already placed are listed too. With the shortcut option the recursive
      // call settles them at once, accepting only the target slot that leads to the mapped atom.
      std::vector<int32_t> slots; // query slots to place
      for (int32_t p = 1; p <= MaxNeighbours; ++p) {
        const int32_t qn = q.NB[p - 1].N;
        if (qn >= 1 && qn <= SubM->AtomsCount() && (h || !IsH(SubM, qn))) slots.push_back(p);
      }
      const bool useStereo = SearchOptUseStereo(SearchOptions());
      // Once all query atoms that matter are placed, the remaining slots need no visit. Atoms of
      // other components count here too, so with several components the search usually ends by
      // running out of slots.
      auto allMapped = [&] {
        for (int32_t i = 1; i <= SubM->AtomsCount(); ++i)
          if (Use2[i] == 0 && (h || !IsH(SubM, i))) return false;
        return true;
      };
      const size_t k = slots.size();
      // Entry i of the snapshots holds the maps as they were before slot i was placed, lastTried
      // the target slot where its search resumes, and chosen the slot it occupies. Together with
      // taken they allow a return to an earlier choice without recursion over the slots.
      std::vector<TDynInt32Array> snap1(k + 1), snap2(k + 1);
      std::vector<int32_t> lastTried(k + 1, 0), chosen(k + 1, 0);
      std::array<bool, MaxNeighbours + 1> taken{};
      size_t idx = 0;
      snap1[0] = Use1;
      snap2[0] = Use2;
      bool success = false;
      while (!success) {
        if (idx == k) {
          success = true;
          break;
        }
        const int32_t p = slots[idx];
        bool advanced = false;
        for (int32_t s = lastTried[idx] + 1; s <= MaxNeighbours && !advanced; ++s) {
          const int32_t tn = t.NB[s - 1].N;
          if (taken[s] || tn < 1 || tn > AtomsCount() || (!h && IsH(this, tn))) continue;
          if (!EqualBonds(SubM, &t, &q, s, p)) continue;
          lastTried[idx] = s;
          // Restored before each attempt, because the previous one may have failed halfway and
          // left entries behind.
          Use1 = snap1[idx];
          Use2 = snap2[idx];
          if (!MContainIntEx(SubM, Use1, Use2, tn, q.NB[p - 1].N, Budget)) {
            // Running out of budget abandons the search without restoring the maps, so they hold
            // no usable result then.
            if (Budget.Spent()) return false;
            continue;
          }
          // Stereo is tested after each placed neighbour, so a wrong arrangement is dropped before
          // the remaining slots are tried. The maps already contain the new branch and must be put
          // back on refusal.
          if (useStereo && (!CompareCenterStereo(this, SubM, Use1, false, N1, N2, Use2, Budget) ||
                            !CompareBondStereo(this, SubM, Use1, N1, N2, Use2))) {
            if (Budget.Spent()) return false;
            Use1 = snap1[idx];
            Use2 = snap2[idx];
            continue;
          }
          taken[s] = true;
          chosen[idx] = s;
          advanced = true;
        }
        if (advanced) {
          ++idx;
          snap1[idx] = Use1;
          snap2[idx] = Use2;
          lastTried[idx] = 0;
          if (allMapped()) success = true;
          continue;
        }
        // No target slot is left for this query slot. Its search must start afresh when an earlier
        // choice changes, so the resume point is cleared. At the first slot there is nothing to go
        // back to, and the pair itself is removed from the maps.
        lastTried[idx] = 0;
        if (idx == 0) {
          Use1 = snap1[0];
          Use2 = snap2[0];
          Use1[N1] = 0;
          Use2[N2] = 0;
          return false;
        }
        --idx;
        // Frees the slot held by the previous choice and resumes behind it. If the first neighbour
        // took slot 1 and the second fits only there, the first now moves to slot 2 and the second
        // can take slot 1.
        taken[chosen[idx]] = false;
        Use1 = snap1[idx];
        Use2 = snap2[idx];
      }
    }
  }
  // Special bonds of the query at N2 need a partner bond of the target at N1.
  TMolDataSpecialBonds* qBonds = SubM->SpecialBondsOrNil();
  if (!qBonds) return true;
  for (const TMolDataSpecialBond* sq : *qBonds) {
    if (!sq || !Lists(sq, N2)) continue;
    const TMolDataAtomsList* qOther = OtherList(sq, N2);
    int32_t qa = 0;
    for (int32_t i = 0; qOther && i < qOther->Count() && !qa; ++i) {
      const int32_t a = (*qOther)[i];
      // Takes the first atom on the far side that is not yet placed. If all of them are placed,
      // the bond leads nowhere new and is passed over.
      if (a >= 1 && a <= SubM->AtomsCount() && Use2[a] == 0) qa = a;
    }
    if (!qa) continue;
    const std::u16string label = MarkushQueryLabel(sq, -1);
    bool found = false;
    if (TMolDataSpecialBonds* tBonds = SpecialBondsOrNil())
      for (const TMolDataSpecialBond* st : *tBonds) {
        if (!st || st->IsMarkush() != sq->IsMarkush() || st->IsFerrocene() != sq->IsFerrocene() ||
            st->BondConn != sq->BondConn || !Lists(st, N1))
          continue;
        // An empty query label accepts any label.
        if (!label.empty() && MarkushQueryLabel(st, -1) != label) continue;
        bool crossing = false;
        for (const TMolDataAtomsList* l : {sq->Atoms1(), sq->Atoms2()})
          for (int32_t i = 0; l && i < l->Count() && !crossing; ++i) {
            const int32_t a = (*l)[i];
            // A target bond is left out when the image of a placed query atom appears on both of
            // its sides, since it would then have no definite far side for this match.
            if (a >= 1 && a <= SubM->AtomsCount() && Use2[a] > 0 && ListsBoth(st, Use2[a]))
              crossing = true;
          }
        if (crossing) continue;
        const TMolDataAtomsList* tOther = OtherList(st, N1);
        for (int32_t i = 0; tOther && i < tOther->Count() && !found; ++i) {
          const int32_t ta = (*tOther)[i];
          if (ta < 1 || ta > AtomsCount() || Use1[ta] != 0) continue;
          // The attempt changes the maps by reference, so they are saved for each candidate atom
          // on the far side and put back when it fails.
          const TDynInt32Array save1 = Use1, save2 = Use2;
          if (MContainIntEx(SubM, Use1, Use2, ta, qa, Budget)) {
            found = true;
          } else {
            if (Budget.Spent()) return false;
            Use1 = save1;
            Use2 = save2;
          }
        }
        if (found) break;
      }
    if (!found) return false;
  }
  return true;
}

namespace {

// Runs a matcher of dynamic maps on the old fixed maps.
template <class F>
bool OnFixedMaps(IntVector& Use1, IntVector& Use2, F&& Match) {
  TDynInt32Array u1 = IntVectorToDyn(Use1, int32_t(Use1.size()));
  TDynInt32Array u2 = IntVectorToDyn(Use2, int32_t(Use2.size()));
  const bool r = Match(u1, u2);
  // The maps are copied back after a failure too, so callers see whatever the matcher left in
  // them.
  DynToIntVector(u1, Use1);
  DynToIntVector(u2, Use2);
  return r;
}

} // namespace

bool TMolecule::MContainInt(TMolecule* SubM, IntVector& Use1, IntVector& Use2, int32_t N1,
                            int32_t N2) {
  TOffFileBudget budget;
  return OnFixedMaps(Use1, Use2, [&](TDynInt32Array& U1, TDynInt32Array& U2) {
    return MContainIntEx(SubM, U1, U2, N1, N2, budget);
  });
}

bool TMolecule::MContainIntCorrectedEx(TMolecule* SubM, TDynInt32Array& Use1, TDynInt32Array& Use2,
                                       int32_t N1, int32_t N2) {
  TOffFileBudget budget;
  if (!MContainIntEx(SubM, Use1, Use2, N1, N2, budget)) return false;
  auto clear = [](TDynInt32Array& U, int32_t Count) {
    // The maps may be longer than the molecules, so entry 0 and those past the last atom are set
    // to 0. This happens only after a success. With query atom 0 a null query also succeeds, and
    // then the whole second map is cleared.
    if (!U.empty()) U[0] = 0;
    for (size_t i = size_t(Count) + 1; i < U.size(); ++i) U[i] = 0;
  };
  clear(Use1, AtomsCount());
  clear(Use2, SubM ? SubM->AtomsCount() : 0);
  return true;
}

bool TMolecule::MContainIntCorrected(TMolecule* SubM, IntVector& Use1, IntVector& Use2,
                                     int32_t N1, int32_t N2) {
  return OnFixedMaps(Use1, Use2, [&](TDynInt32Array& U1, TDynInt32Array& U2) {
    return MContainIntCorrectedEx(SubM, U1, U2, N1, N2);
  });
}

// ---- One target against one query ----

namespace {

// The pre-checks both entry matchers share; False when the query cannot be inside.
bool QueryMayFit(TMolecule* T, TMolecule* Q) {
  // Without the option for several fragments the query must be a single component with no more
  // heavy atoms than the target. The component count must therefore be known before this call.
  if (!SearchOptSSSearchSeveralFragments(Q->SearchOptions()) &&
      (T->NoHCount() < Q->NoHCount() || Q->Info.Cohs > 1))
    return false;
  if (Q->AtomsCount() > 0 && T->AtomsCount() == 0) return false;
  // Both molecules are prepared first, because the component check reads the sizes counted there.
  T->PrepareForCompare(false, false);
  Q->PrepareForCompare(false, true);
  return GlobalMolParams().NEW_MOL_SS_SEARCH || Q->CheckCohsAtomsCount(T);
}

} // namespace

bool TMolecule::ContainPrimEx(TMolecule* SubM, TDynBooleanArray& Fact) {
  TOffFileBudget budget;
  return ContainPrimEx(SubM, Fact, budget);
}

bool TMolecule::ContainPrimEx(TMolecule* SubM, TDynBooleanArray& Fact, TWorkBudget& Budget) {
  if (!SubM) return true;
  if (SubM->Info.Cohs == 0) SubM->DetectCoherences(true);
  if (!QueryMayFit(this, SubM)) return false;
  const size_t size = size_t(std::max(AtomsCount(), SubM->AtomsCount())) + 1;
  // A failed pre-check returns before this point and leaves the caller's flags as they were. From
  // here on they are cleared, and the older matcher may set some before a later component fails,
  // so they mean something only on success.
  if (Fact.size() < size) Fact.resize(size);
  std::fill(Fact.begin(), Fact.end(), false);
  if (GlobalMolParams().NEW_MOL_SS_SEARCH) {
    TDynInt32Array use1(size, 0), use2(size, 0);
    if (!FindSubstructureMatch(this, SubM, use1, use2, Budget)) return false;
    FillFactFromMap(this, SubM, use1, Fact);
    return true;
  }
  return SearchComponents(this, SubM, SearchOptSSSFindAtLeastOne(SubM->SearchOptions()), Budget,
                          [&](const TDynInt32Array& U1, const TDynInt32Array&) {
                            FillFactFromMap(this, SubM, U1, Fact);
                          });
}

bool TMolecule::MContainPrimEx(TMolecule* SubM, TDynInt32Array& Used) {
  TOffFileBudget budget;
  return MContainPrimEx(SubM, Used, budget);
}

bool TMolecule::MContainPrimEx(TMolecule* SubM, TDynInt32Array& Used, TWorkBudget& Budget) {
  if (!SubM) return true;
  if (!SubM->Researched()) SubM->DetectCoherences(true);
  // The query's options decide, as in ContainPrimEx, so that both answer alike.
  if (!QueryMayFit(this, SubM)) return false;
  // The map is cleared at its present length and enlarged only when a match is entered.
  std::fill(Used.begin(), Used.end(), 0);
  if (GlobalMolParams().NEW_MOL_SS_SEARCH) {
    const size_t size = size_t(std::max(AtomsCount(), SubM->AtomsCount())) + 1;
    TDynInt32Array use1(size, 0), use2(size, 0);
    if (!FindSubstructureMatch(this, SubM, use1, use2, Budget)) return false;
    FillUsedFromMap(this, SubM, use1, Used);
    return true;
  }
  return SearchComponents(this, SubM, false, Budget, [&](const TDynInt32Array& U1, const TDynInt32Array&) {
    FillUsedFromMap(this, SubM, U1, Used);
  });
}

// ---- Entry operations over expanded and concrete molecules ----

namespace {

// The concrete molecules the entry operations try after a failed direct attempt: the
// target's (A), the query's for search (B) and the query's tautomers (C); the matcher runs
// every pairing until one succeeds, Found taking the molecules of the success.
template <class F>
bool TryConcreteMolecules(TMolecule* T, TMolecule* Q, TColl* A, TColl* B, TColl* C, F&& Match) {
  // Without any list the only pairing would be T with Q, which is the direct attempt itself.
  if (ItemCount(A) == 0 && ItemCount(B) == 0 && ItemCount(C) == 0) return false;
  const int32_t na = std::max(1, ItemCount(A));
  for (int32_t i = 0; i < na; ++i) {
    TMolecule* a = ItemCount(A) ? MolAt(A, i) : T;
    // T with Q itself is also left out when only tautomers exist. With two target molecules, three
    // query molecules and one tautomer, up to 2 * (3 + 1) = 8 pairings are tried.
    if (ItemCount(A) || ItemCount(B)) {
      const int32_t nb = std::max(1, ItemCount(B));
      for (int32_t j = 0; j < nb; ++j)
        if (Match(a, ItemCount(B) ? MolAt(B, j) : Q)) return true;
    }
    for (int32_t j = 0; j < ItemCount(C); ++j)
      if (Match(a, MolAt(C, j))) return true;
  }
  return false;
}

// The direct attempt on the expanded target T and query Q (when allowed), then the concrete
// molecules; Run matches one pair into an array, CarryBack turns a success into the
// caller's numbering. The direct attempt writes into Result itself when nothing was expanded.
template <class TArr, class FRun, class FBack>
bool SearchExpanded(TMolecule* Target, TMolecule* SubM, TMolecule* T, TMolecule* Q,
                    bool TryDirect, TArr& Result, FRun&& Run, FBack&& CarryBack) {
  bool r = false;
  if (TryDirect) {
    // When neither molecule was expanded, the numbering is already the caller's and Result is used
    // directly. Otherwise a separate array large enough for all four molecules is filled and
    // carried back only after a success.
    const bool direct = T == Target && Q == SubM;
    TArr work;
    TArr& w = direct ? Result : work;
    if (!direct)
      work.assign(size_t(std::max({T->AtomsCount(), Q->AtomsCount(), Target->AtomsCount(),
                                   SubM->AtomsCount()})) + 2,
                  {});
    r = Run(T, Q, w);
    if (r && !direct) CarryBack(T, Q, w);
  }
  const bool hasTautomers = ItemCount(SubM->TautomersOrNil()) > 0;
  // The concrete molecules are built only when the direct attempt failed.
  if (!r && (T->HasSpecialBonds() || HasOligomers(T, false) || SubM->HasSpecialBonds() ||
             hasTautomers || HasOligomers(SubM, false)))
    r = TryConcreteMolecules(T, Q, T->NoMarkushMols(), SubM->NoMarkushForQuery(),
                             SubM->TautomersOrNil(),
                             [&](TMolecule* MolA, TMolecule* MolB) {
                               // A new array for each pair keeps the traces of a failed pairing
                               // out of the result.
                               TArr w(size_t(MolA->AtomsCount()) + 1, {});
                               if (!Run(MolA, MolB, w)) return false;
                               CarryBack(MolA, MolB, w);
                               return true;
                             });
  return r;
}

} // namespace

bool TMolecule::ContainEx(TMolecule* SubM, TDynBooleanArray& Fact, bool FillFact) {
  if (!SubM) {
    if (FillFact) Fact.assign(size_t(AtomsCount()) + 1, false);
    return true;
  }
  TOffFileBudget budget;
  TMolecule* t = ExpandedMol(budget);
  TMolecule* q = SubM->ExpandedMol(budget);
  // No expanded molecule means that the molecule serves as it is. Both expansions and all matching
  // draw on the one budget above.
  if (!t) t = this;
  if (!q) q = SubM;
  auto carryBack = [&](TMolecule* Searched, TMolecule*, const TDynBooleanArray& Flags) {
    if (!FillFact) return;
    if (Searched == this) {
      // On the direct path the flags are the caller's own array, so there is nothing to copy.
      if (&Flags != &Fact) Fact = Flags;
      return;
    }
    Fact.assign(std::max(Fact.size(), size_t(AtomsCount()) + 1), false);
    // Goes back from expanded to original numbers. Several expanded atoms can stem from one
    // original atom, which is flagged as soon as one of them matched. Atoms without a valid origin
    // are left out.
    const TDynInt32Array& e2o = Searched->Exp2Org();
    for (int32_t b = 1; b <= Searched->AtomsCount() && size_t(b) < Flags.size(); ++b)
      if (Flags[b] && size_t(b) < e2o.size() && e2o[b] >= 1 && e2o[b] <= AtomsCount())
        Fact[e2o[b]] = true;
  };
  // The direct attempt is skipped when a query that requires hydrogens meets a target with special
  // bonds, or when the query has tautomers. Only the concrete molecules are searched then.
  const bool tryDirect = !((SubM->IsQueryMolecule() && SubM->HasReqNh() && t->HasSpecialBonds()) ||
                           ItemCount(SubM->TautomersOrNil()) > 0);
  return SearchExpanded(
      this, SubM, t, q, tryDirect,
      Fact,
      [&budget](TMolecule* A, TMolecule* B, TDynBooleanArray& W) {
        return A->ContainPrimEx(B, W, budget);
      },
      carryBack);
}

bool TMolecule::Contain(TMolecule* SubM, BoolVector& Fact, bool FillFact) {
  TDynBooleanArray f = BoolVectorToDyn(Fact, int32_t(Fact.size()));
  const bool r = ContainEx(SubM, f, FillFact);
  if (FillFact)
    for (size_t i = 0; i < Fact.size(); ++i) Fact[i] = i < f.size() && f[i];
  return r;
}

bool TMolecule::MContainEx(TMolecule* SubM, TDynInt32Array& Used) {
  if (!SubM) return true;
  TOffFileBudget budget;
  TMolecule* t = ExpandedMol(budget);
  TMolecule* q = SubM->ExpandedMol(budget);
  if (!t) t = this;
  if (!q) q = SubM;
  auto carryBack = [&](TMolecule* Searched, TMolecule* Query, const TDynInt32Array& Map) {
    if (Searched == this) {
      if (&Map != &Used) Used = Map;
    } else {
      // Positions are turned back into original target numbers first. If several expanded atoms
      // share one origin, the last of them determines the entry.
      Used.assign(std::max(Used.size(), size_t(AtomsCount()) + 1), 0);
      const TDynInt32Array& e2o = Searched->Exp2Org();
      for (int32_t b = 1; b <= Searched->AtomsCount() && size_t(b) < Map.size(); ++b)
        if (Map[b] && size_t(b) < e2o.size() && e2o[b] >= 1 && e2o[b] <= AtomsCount())
          Used[e2o[b]] = Map[b];
    }
    // The values are query atom numbers and need their own translation, but only when the match
    // used the expanded query. Matches on concrete molecules or tautomers keep the numbering of
    // the molecule that matched. A value beyond the table becomes 0.
    if (Query != SubM && Query == q) {
      const TDynInt32Array& q2o = Query->Exp2Org();
      for (int32_t& x : Used)
        if (x >= 1) x = size_t(x) < q2o.size() ? q2o[x] : 0;
    }
  };
  // Unlike ContainEx, tautomers do not prevent the direct attempt here.
  const bool tryDirect = !(SubM->IsQueryMolecule() && SubM->HasReqNh() && t->HasSpecialBonds());
  return SearchExpanded(
      this, SubM, t, q, tryDirect,
      Used,
      [&budget](TMolecule* A, TMolecule* B, TDynInt32Array& W) {
        return A->MContainPrimEx(B, W, budget);
      },
      carryBack);
}

bool TMolecule::MContain(TMolecule* SubM, IntVector& Used) {
  TDynInt32Array u = IntVectorToDyn(Used, int32_t(Used.size()));
  const bool r = MContainEx(SubM, u);
  // Copied back whatever the outcome, so the caller's map can change on a failure too.
  DynToIntVector(u, Used);
  return r;
}
