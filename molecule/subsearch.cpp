// Substructure search over a prepared query.
#include "molecule/subsearch.h"

#include <algorithm>
#include <array>
#include <map>

#include "molecule/mol_data.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/moleculs.h"
#include "molecule/molsrch_opt.h"
#include "molecule/nomarkush.h"
#include "molecule/stereocmp.h"

namespace {

// Finds a query molecule inside a target by giving query positions target atoms one after another
// and backing out of dead ends. The query is first turned into a TSubMolecule, a private copy
// renumbered into search order, which stays cached in the query for later searches. A TMatcher
// then holds the state of one search and judges pairs by neighbour count, bond score, atom, bonds
// and stereo. Positions are 0-based in the renumbered copy; the maps handed back are 1-based in
// the query's own numbers, with S2Mol translating.
bool IsHName(const TAtom* A) { return A && A->Name == u"H "; }

// The order of the tests matters: the aromatic flag wins over the order code. PairFits wants the
// target's sum to reach the query's, unless an option turns that off: two aromatic neighbours and
// one of code 1 give 90 + 90 + 50 = 230, too much for a target atom scoring 180.
int32_t BondWeight(const TNeighbour& NB) {
  if (BondStereoKind(NB.Conn) == bsQuadruple) return 100;
  if (NB.Conn < 0) return 10;
  if (NB.Aroma) return 90;
  switch (BondOrderCode(NB.Conn)) {
  case 1: return 50;
  case 2: return 60;
  case 3: return 70;
  case 5: return 10;
  case 6: return 20;
  case 7: return 30;
  case 8: return 80;
  case 9: return 40;
  default: return 10;
  }
}

// Non-hydrogen neighbour counts and bond scores, 0-based.
void NeighbourScores(const TMolecule* M, TDynInt32Array& Counts, TDynInt32Array& Scores) {
  const int32_t n = M->AtomsCount();
  Counts.assign(size_t(n), 0);
  Scores.assign(size_t(n), 0);
  for (int32_t i = 0; i < n; ++i)
    for (const TNeighbour& nb : M->AtomPtr(i)->NB) {
      // N is 1-based, 0 an empty slot. Drawn hydrogens count on neither side, so drawing them in
      // the query does not demand more neighbours of the target.
      if (nb.N <= 0 || nb.N > n || IsHName(M->AtomPtr(nb.N - 1))) continue;
      ++Counts[size_t(i)];
      Scores[size_t(i)] += BondWeight(nb);
    }
}

std::u16string SortLabel(TMolecule* M, int32_t I) {
  const TAtom* a = M->AtomPtr(I);
  std::u16string s = a->Name;
  if (a->Charge < 0) s += u'-';
  else if (a->Charge > 0) s += u'+';
  if (M->IsAromaAtom(I + 1)) s += u'*';
  return s;
}

// The search state of one SubstructureMatches call.
class TMatcher {
public:
  TMatcher(TMolecule* aTarget, TSubMolecule* aSub, int32_t aComponent, TWorkBudget& aBudget)
      : Target(aTarget), Sub(aSub), Q(aSub->Mol), Component(aComponent), Budget(aBudget) {
    NQ = Q->AtomsCount();
    NT = Target->AtomsCount();
    BuildConnection(Target, TConnect);
    NeighbourScores(Target, TNBonds, TSBonds);
    Memo.assign(size_t(NQ) * size_t(std::max(NT, 1)), 0);
    const bool withH = SearchOptUseSepHWhenSSSearch(Q->SearchOptions());
    NoBondOpt = SearchOptSSNoBondTypeOptimization(Q->SearchOptions());
    // Other components and, unless the option asks for them, drawn hydrogens take no part. They
    // stay SSUnmapped and end as 0 in the caller's maps.
    Skipped.assign(size_t(NQ), false);
    for (int32_t p = 0; p < NQ; ++p)
      Skipped[size_t(p)] = (Component >= 1 && Coh(p) != Component) ||
                           (!withH && IsHName(Q->AtomPtr(p)));
    QtoT.assign(size_t(NQ) + 1, 0);
  }

  int32_t Coh(int32_t P) const {
    return size_t(P) < Sub->Cohs.size() ? Sub->Cohs[size_t(P)] : Q->AtomPtr(P)->Coh;
  }

  // The first position that takes part; -1 when none does.
  int32_t StartPosition() const {
    for (int32_t p = 0; p < NQ; ++p)
      if (!Skipped[size_t(p)]) return p;
    return -1;
  }

  // Neighbour counts, bond scores and the atom test, remembered per pair; then stereo,
  // which depends on the placed neighbours and so is asked each time.
  bool PairFits(int32_t P, int32_t T, const TSSNumArray& Map) {
    // 0 is not asked yet, 1 fits, -1 does not. The integer tests run before the costlier
    // AtomsGreater. The verdict can be kept because it does not depend on the mapping so far.
    int8_t& m = Memo[size_t(P) * size_t(NT) + size_t(T)];
    if (m == 0) {
      bool ok = TNBonds[size_t(T)] >= Sub->NBonds[size_t(P)] &&
                (NoBondOpt || TSBonds[size_t(T)] >= Sub->SBonds[size_t(P)]) &&
                Target->AtomsGreater(Q, Target->AtomPtr(T), Q->AtomPtr(P));
      m = ok ? 1 : -1;
    }
    if (m < 0) return false;
    for (int32_t i = 0; i < P; ++i)
      QtoT[size_t(i) + 1] = Map[size_t(i)] == SSUnmapped ? 0 : int32_t(Map[size_t(i)]) + 1;
    return StereoFitsAtPair(Q, Target, P + 1, T + 1, QtoT, Budget);
  }

  bool BondFits(int32_t I, int32_t P, int32_t TI, int32_t T) const {
    const TMOlConnectItem& qc = Sub->Connect[size_t(I)][size_t(P)];
    const TMOlConnectItem& tc = TConnect[size_t(TI)][size_t(T)];
    if (!tc.Connected) return false;
    if (qc.MBond)
      return tc.MBond && tc.MBond->BondConn == qc.MBond->BondConn && tc.MBondLabel == qc.MBondLabel &&
             tc.MIsFerr == qc.MIsFerr && tc.MIsMark == qc.MIsMark;
    if (tc.MBond) return false;
    return Target->EqualBonds(Q, Target->AtomPtr(TI), Q->AtomPtr(I), tc.BondNum1, qc.BondNum1);
  }

  // Pair test plus: t is not the target of an earlier position, bonds to earlier
  // positions agree.
  bool ExtensionFits(int32_t P, int32_t T, const TSSNumArray& Map, const std::vector<bool>* Used) {
    if (Used && (*Used)[size_t(T)]) return false;
    for (int32_t i = 0; i < P; ++i) {
      const uint16_t ti = Map[size_t(i)];
      if (ti == SSUnmapped || Skipped[size_t(i)]) continue;
      if (!Used && ti == T) return false;
      // Bonds are tested from the query's side: two target atoms may be bonded where the query's
      // are not. PairFits comes last because its stereo part may spend budget.
      if (Sub->Connect[size_t(i)][size_t(P)].Connected && !BondFits(i, P, ti, T)) return false;
    }
    return PairFits(P, T, Map);
  }

  // Keeps the whole list of partial maps and extends each by the target atoms that fit the next
  // position. Maps and targets are walked in ascending order, so the result has the order in which
  // DepthFirst visits. Memory grows with the number of partial maps.
  bool LevelByLevel(TSSNumArrayList& Maps) {
    Maps.clear();
    const int32_t start = StartPosition();
    if (start < 0) {
      Maps.emplace_back(size_t(NQ), SSUnmapped);
      return true;
    }
    TSSNumArray base(size_t(NQ), SSUnmapped);
    for (int32_t t = 0; t < NT; ++t)
      if (PairFits(start, t, base)) {
        base[size_t(start)] = uint16_t(t);
        Maps.push_back(base);
        base[size_t(start)] = SSUnmapped;
      }
    for (int32_t p = start + 1; p < NQ && !Maps.empty(); ++p) {
      if (Skipped[size_t(p)]) continue;
      TSSNumArrayList next;
      for (TSSNumArray& m : Maps)
        for (int32_t t = 0; t < NT; ++t)
          if (ExtensionFits(p, t, m, nullptr)) {
            m[size_t(p)] = uint16_t(t);
            next.push_back(m);
            m[size_t(p)] = SSUnmapped;
          }
      if (next.empty()) {
        Maps.clear();
        return false;
      }
      if (next.capacity() > next.size() * 2) next.shrink_to_fit();
      Maps.swap(next);
    }
    return !Maps.empty();
  }

  // Walks the same tree with a single map and no recursion; next[p] remembers where position p
  // resumes. For two positions and three targets that fit everywhere, the visits are 0-1, 0-2,
  // 1-0, 1-2, 2-0, 2-1.
  bool DepthFirst(const std::function<bool(const TSSNumArray&)>& OnMapping) {
    TSSNumArray map(size_t(NQ), SSUnmapped);
    const int32_t start = StartPosition();
    if (start < 0) return OnMapping(map);
    std::vector<bool> used(size_t(NT), false);
    std::vector<int32_t> next(size_t(NQ), 0); // the next target to try per position
    int32_t p = start;
    next[size_t(p)] = 0;
    while (p >= start) {
      if (p >= NQ) {
        // A refused mapping is treated like a dead end: the last position frees its target and
        // goes on with the following one.
        if (OnMapping(map)) return true;
        p = Previous(NQ);
        if (p < start) return false;
        Release(p, map, used);
        continue;
      }
      bool placed = false;
      for (int32_t t = next[size_t(p)]; t < NT && !placed; ++t) {
        const bool ok = p == start ? !used[size_t(t)] && PairFits(p, t, map)
                                   : ExtensionFits(p, t, map, &used);
        if (!ok) continue;
        map[size_t(p)] = uint16_t(t);
        used[size_t(t)] = true;
        next[size_t(p)] = t + 1;
        placed = true;
      }
      if (placed) {
        p = Following(p);
        if (p < NQ) next[size_t(p)] = 0;
        continue;
      }
      map[size_t(p)] = SSUnmapped;
      next[size_t(p)] = 0;
      // From the start position this gives -1, since the positions before it are skipped, and the
      // search ends.
      p = Previous(p);
      if (p < start) return false;
      Release(p, map, used);
    }
    return false;
  }

private:
  int32_t Following(int32_t P) const {
    do ++P;
    while (P < NQ && Skipped[size_t(P)]);
    return P;
  }
  int32_t Previous(int32_t P) const {
    do --P;
    while (P >= 0 && Skipped[size_t(P)]);
    return P;
  }
  // Frees the target a position really held; its next try starts after it.
  static void Release(int32_t P, TSSNumArray& Map, std::vector<bool>& Used) {
    if (Map[size_t(P)] != SSUnmapped) Used[Map[size_t(P)]] = false;
    Map[size_t(P)] = SSUnmapped;
  }

  TMolecule* Target;
  TSubMolecule* Sub;
  TMolecule* Q;
  int32_t Component;
  TWorkBudget& Budget;
  int32_t NQ = 0, NT = 0;
  bool NoBondOpt = false;
  TMolConnection TConnect;
  TDynInt32Array TNBonds, TSBonds;
  std::vector<int8_t> Memo;
  std::vector<bool> Skipped;
  TDynInt32Array QtoT;
};

// Writes one mapping into the maps (in the query's own atom numbers).
void FillMaps(const TSubMolecule* Sub, const TSSNumArray& Map, TDynInt32Array& TargetToQuery,
              TDynInt32Array& QueryToTarget) {
  for (size_t i = 0; i < Map.size(); ++i) {
    if (Map[i] == SSUnmapped) continue;
    // Map runs by search position and S2Mol leads back to the query's atom. With S2Mol[0] = 4 and
    // Map[0] = 2, TargetToQuery[3] becomes 5 and QueryToTarget[5] becomes 3. Other entries keep
    // their values, so components can accumulate.
    const size_t t = size_t(Map[i]) + 1, q = size_t(Sub->S2Mol[i]) + 1;
    if (t < TargetToQuery.size()) TargetToQuery[t] = int32_t(q);
    if (q < QueryToTarget.size()) QueryToTarget[q] = int32_t(t);
  }
}

TSubMolecule* PreparedQuery(TMolecule* Query, bool PerComponent) {
  if (auto* s = dynamic_cast<TSubMolecule*>(Query->CashForSSSearch())) return s;
  auto s = std::make_unique<TSubMolecule>(Query, true, true, PerComponent);
  // Released only after the query has taken the pointer, so an exception before that still frees
  // the object. Callers do not delete the result.
  Query->SetCashForSSSearch(s.get());
  return s.release();
}

} // namespace

void BuildConnection(TMolecule* Mol, TMolConnection& Connect) {
  const int32_t n = Mol ? Mol->AtomsCount() : 0;
  Connect.assign(size_t(n), std::vector<TMOlConnectItem>(size_t(n)));
  for (int32_t a = 0; a < n; ++a) {
    const TAtom* atom = Mol->AtomPtr(a);
    for (int32_t s = 0; s < MaxNeighbours; ++s) {
      const int32_t b = atom->NB[size_t(s)].N - 1;
      if (b < 0 || b >= n) continue;
      // If slot 0 of atom 0 names atom 1, cell (0, 1) gets BondNum1 = 1 and cell (1, 0) gets
      // BondNum2 = 1. The remaining two numbers are set when the loop reaches atom 1.
      Connect[size_t(a)][size_t(b)].Connected = true;
      Connect[size_t(a)][size_t(b)].BondNum1 = s + 1;
      Connect[size_t(b)][size_t(a)].Connected = true;
      Connect[size_t(b)][size_t(a)].BondNum2 = s + 1;
    }
  }
  TMolDataSpecialBonds* bonds = Mol ? Mol->SpecialBondsOrNil() : nullptr;
  if (!bonds) return;
  for (TMolDataSpecialBond* sb : *bonds) {
    if (!sb || !sb->Atoms1() || !sb->Atoms2()) continue;
    const TDynInt32Array ends1 = sb->Atoms1()->AsDynArray(), ends2 = sb->Atoms2()->AsDynArray();
    for (int32_t a1 : ends1)
      for (int32_t b1 : ends2) {
        const int32_t a = a1 - 1, b = b1 - 1;
        // A bond already entered for the pair takes precedence. Ends {3} and {5, 6} join the
        // 0-based pairs (2, 4) and (2, 5), stored in both directions.
        if (a < 0 || b < 0 || a >= n || b >= n || Connect[size_t(a)][size_t(b)].Connected) continue;
        TMOlConnectItem& c = Connect[size_t(a)][size_t(b)];
        c.Connected = true;
        c.MBond = sb;
        c.MBondLabel = MarkushQueryLabel(sb, -1);
        c.MIsFerr = sb->IsMarkush();
        c.MIsMark = sb->IsFerrocene();
        Connect[size_t(b)][size_t(a)] = c;
      }
  }
}

// Sorting needs the neighbour scores of the old numbering and then renumbers the atoms, so the
// scores are computed again and components, connections and stereo centres are taken afterwards.
// Sorting without a copy would renumber the caller's own molecule.
TSubMolecule::TSubMolecule(TMolecule* aMol, bool DoCopy, bool DoSort, bool DoCohs) {
  if (DoCopy && aMol) {
    Mol = aMol->MakeSelfCopy().release();
    FDoDestroyMol = true;
    Mol->SetSearchOptions(aMol->SearchOptions());
    Mol->PrepareForCompare(true, true);
  } else {
    Mol = aMol;
  }
  const int32_t n = Mol ? Mol->AtomsCount() : 0;
  S2Mol.assign(size_t(n), 0);
  Mol2S.assign(size_t(n), 0);
  NBonds.assign(size_t(n), 0);
  SBonds.assign(size_t(n), 0);
  if (!Mol) return;
  if (DoSort) {
    NeighbourScores(Mol, NBonds, SBonds);
    FillSMOlSorted();
  } else {
    for (int32_t i = 0; i < n; ++i) S2Mol[size_t(i)] = Mol2S[size_t(i)] = uint16_t(i);
  }
  if (DoCohs) {
    if (Mol->Info.Cohs == 0) Mol->DetectCoherences(true);
    Cohs.assign(size_t(n), 0);
    for (int32_t i = 0; i < n; ++i) Cohs[size_t(i)] = Mol->AtomPtr(i)->Coh;
  }
  NeighbourScores(Mol, NBonds, SBonds);
  BuildConnection(Mol, Connect);
  TOffFileBudget budget;
  FillChiralAtoms(budget);
}

TSubMolecule::~TSubMolecule() {
  if (FDoDestroyMol) delete Mol;
}

// Greedy ordering: after the first atom, the unplaced neighbours of placed atoms follow, round by
// round, so that a position tends to have a bond to an earlier one and BondFits can reject targets
// early. S2Mol and Mol2S keep the link to the former numbers.
void TSubMolecule::FillSMOlSorted() {
  const int32_t n = Mol->AtomsCount();
  std::vector<std::u16string> labels(static_cast<size_t>(n));
  std::map<std::u16string, int32_t> labelCount;
  for (int32_t i = 0; i < n; ++i) ++labelCount[labels[size_t(i)] = SortLabel(Mol, i)];
  std::vector<bool> placed(size_t(n), false);
  auto weight = [&](int32_t A) {
    int32_t w = 0;
    for (const TNeighbour& nb : Mol->AtomPtr(A)->NB)
      if (nb.N > 0 && nb.N <= n && placed[size_t(nb.N - 1)])
        w += nb.Aroma ? 25 : 10 * BondMultiplicity(nb.Conn) + 10;
    return w;
  };
  // The candidate every criterion prefers in turn; the lowest index breaks ties.
  auto select = [&](const std::vector<int32_t>& C) {
    int32_t best = -1;
    std::array<int32_t, 4> bestKey{};
    for (int32_t a : C) {
      if (placed[size_t(a)]) continue;
      // Compared left to right; the negated count lets the rarer label win. At first the weights
      // are 0, so the neighbour count decides: in an aromatic ring with a methyl group the ring
      // atom carrying it leads with 3. Its ring neighbours (25) then come before the methyl (20).
      const std::array<int32_t, 4> key = {weight(a), NBonds[size_t(a)], SBonds[size_t(a)],
                                          -labelCount[labels[size_t(a)]]};
      if (best < 0 || key > bestKey || (key == bestKey && a < best)) {
        best = a;
        bestKey = key;
      }
    }
    return best;
  };
  int32_t count = 0;
  auto place = [&](int32_t A) {
    placed[size_t(A)] = true;
    S2Mol[size_t(count++)] = uint16_t(A);
  };
  std::vector<int32_t> all(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) all[size_t(i)] = i;
  if (n > 0) place(select(all));
  while (count < n) {
    std::vector<int32_t> cand;
    for (int32_t i = 0; i < n; ++i)
      if (placed[size_t(i)])
        for (const TNeighbour& nb : Mol->AtomPtr(i)->NB)
          if (nb.N > 0 && nb.N <= n && !placed[size_t(nb.N - 1)] &&
              std::find(cand.begin(), cand.end(), nb.N - 1) == cand.end())
            cand.push_back(nb.N - 1);
    // Nothing unplaced is bonded to a placed atom, so a new fragment begins with its
    // lowest-numbered atom.
    if (cand.empty())
      for (int32_t i = 0; i < n && cand.empty(); ++i)
        if (!placed[size_t(i)]) cand.push_back(i);
    for (int32_t a; (a = select(cand)) >= 0;) place(a);
  }
  for (int32_t i = 0; i < n; ++i) Mol2S[S2Mol[size_t(i)]] = uint16_t(i);
  // 1-based, with entry 0 unused: S2Mol = {2, 0, 1} gives old2New = {0, 2, 3, 1}.
  TDynInt32Array old2New(size_t(n) + 1, 0);
  for (int32_t i = 0; i < n; ++i) old2New[size_t(S2Mol[size_t(i)]) + 1] = i + 1;
  Mol->RenumAtomsEx(old2New);
}

void TSubMolecule::FillChiralAtoms(TWorkBudget& Budget) {
  if (!Mol) return;
  const TMolSearchOptions* o = Mol->SearchOptions();
  if (SearchOptUseStereo(o) && SearchOptUseRSStereo(o)) ::FillChiralAtoms(Mol, Budget);
}

bool SubstructureMatches(TMolecule* Target, TSubMolecule* Sub, TSSNumArrayList& Maps,
                         int32_t Component, bool FindAll, TWorkBudget& Budget) {
  Maps.clear();
  if (!Target || !Sub || !Sub->Mol) return false;
  // Without this test an unknown component would leave every position skipped, and a search with
  // nothing to place counts as a match.
  if (Component >= 1 &&
      std::find(Sub->Cohs.begin(), Sub->Cohs.end(), Component) == Sub->Cohs.end())
    return false;
  TMatcher m(Target, Sub, Component, Budget);
  if (FindAll) return m.LevelByLevel(Maps);
  return m.DepthFirst([&](const TSSNumArray& Map) {
    Maps.push_back(Map);
    return true;
  });
}

bool EnumerateSubstructureMatches(TMolecule* Target, TSubMolecule* Sub, int32_t Component,
                                  const std::function<bool(const TSSNumArray&)>& OnMapping,
                                  TWorkBudget& Budget) {
  if (!Target || !Sub || !Sub->Mol) return false;
  if (Component >= 1 &&
      std::find(Sub->Cohs.begin(), Sub->Cohs.end(), Component) == Sub->Cohs.end())
    return false;
  TMatcher m(Target, Sub, Component, Budget);
  return m.DepthFirst(OnMapping);
}

bool FindSubstructureMatch(TMolecule* Target, TMolecule* Query, TDynInt32Array& TargetToQuery,
                           TDynInt32Array& QueryToTarget, TWorkBudget& Budget) {
  if (!Target || !Query) return false;
  if (Query->Brutto.empty()) Query->CalcAdvanceBrutto();
  const TMolSearchOptions* o = Query->SearchOptions();
  const bool atLeastOne = SearchOptSSSFindAtLeastOne(o);
  // Asking for at least one implies separate searches, so target atoms are not kept distinct
  // between components even then.
  const bool perComponent = SearchOptSSSCompsCanIntersect(o) || atLeastOne;
  TSubMolecule* sub = PreparedQuery(Query, perComponent);
  if (perComponent && Query->Info.Cohs == 0) Query->DetectCoherences(true);
  // A preparation made without components cannot serve a per-component search.
  if (perComponent && sub->Cohs.empty()) {
    Query->SetCashForSSSearch(nullptr);
    sub = PreparedQuery(Query, true);
  }
  // The copy reads the query's options as they are now: they may have been replaced (and
  // the old ones freed) since the preparation.
  sub->Mol->SetSearchOptions(Query->SearchOptions());
  const size_t tSize = size_t(Target->AtomsCount()) + 1, qSize = size_t(Query->AtomsCount()) + 1;
  if (TargetToQuery.size() < tSize) TargetToQuery.resize(tSize, 0);
  if (QueryToTarget.size() < qSize) QueryToTarget.resize(qSize, 0);
  const bool mustCheck = Query->CheckCurrentUseWhenSSSearch();

  // One component's answer into the maps: the first mapping, or the first one the query
  // accepts. A refused candidate leaves nothing behind.
  auto matchComponent = [&](int32_t C) {
    if (!mustCheck) {
      TSSNumArrayList maps;
      if (!SubstructureMatches(Target, sub, maps, C, false, Budget)) return false;
      FillMaps(sub, maps.front(), TargetToQuery, QueryToTarget);
      return true;
    }
    // Candidates are written onto copies of what earlier components left, so CheckCurrentUse sees
    // those entries too; the caller's maps change by the swap on success.
    const TDynInt32Array before1 = TargetToQuery, before2 = QueryToTarget;
    TDynInt32Array work1, work2;
    const bool found = EnumerateSubstructureMatches(Target, sub, C, [&](const TSSNumArray& Map) {
      work1 = before1;
      work2 = before2;
      FillMaps(sub, Map, work1, work2);
      return Query->CheckCurrentUse(Target, work1, work2, 0, 0);
    }, Budget);
    if (found) {
      TargetToQuery.swap(work1);
      QueryToTarget.swap(work2);
    }
    return found;
  };

  // Cleared once, as the components add to each other. When two share a target atom, QueryToTarget
  // keeps both entries while TargetToQuery shows the later one.
  std::fill(TargetToQuery.begin(), TargetToQuery.end(), 0);
  std::fill(QueryToTarget.begin(), QueryToTarget.end(), 0);
  const int32_t comps = sub->Mol->Info.Cohs;
  if (!perComponent || comps <= 1) return matchComponent(0);
  bool any = false;
  for (int32_t c = 1; c <= comps; ++c) {
    const bool found = matchComponent(c);
    // Entries of earlier components remain in the maps here, so the result has to be read first.
    if (!found && !atLeastOne) return false;
    any = any || found;
  }
  return atLeastOne ? any : true;
}
