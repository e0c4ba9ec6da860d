#include "chemcalc/kekulize.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "chemfiles/molfiletext.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/molhydro.h"
#include "molecule/moleculeproxy.h"
#include "molecule/valence.h"
#include "molecule/valencemodel.h"

namespace {

constexpr int32_t kMarkHardValence = 4;
constexpr int32_t kMarkHCounted = 5;

// The order digit of a bond; 0 for a query code, which is none of the orders below.
int32_t OrderDigit(int32_t Code) { return Code > 0 ? BondOrderCode(Code) : 0; }
bool IsDoubleCode(int32_t Code) {
  int32_t o = OrderDigit(Code);
  return o == bcRingDouble || o == bcDouble;
}
bool IsSingleCode(int32_t Code) {
  int32_t o = OrderDigit(Code);
  return o == bcRingSingle || o == bcSingle;
}
bool IsCoordCode(int32_t Code) {
  int32_t o = OrderDigit(Code);
  return o == bcRingSpecial || o == bcSpecial;
}

int32_t DefaultElementValence(std::u16string_view Name) {
  const TValenceRow* row = ValenceRowOfSymbol(Name);
  return row ? row->Default : 0;
}

// One kekulization attempt's working sets over the copy.
class TKekuleRun {
public:
  explicit TKekuleRun(TAromaConvMolecule& M) : Mol(M) {}

  bool TryKekulize(int32_t Count, const std::vector<int32_t>* Candidates,
                   const std::vector<bool>& AromaAtoms);

private:
  // Takes A's pending bonds into Result (single) and L; their number.
  int32_t TakePending(const TAtom& A, TBondsSet& L);
  // Every bond of L goes back to Pending; L is emptied.
  void Undo(TBondsSet& L);
  bool HasDoubleInResult(const TAtom& A) const;
  std::unique_ptr<TBondsSet> CompleteAromatizing(int32_t ThisAtom, bool StartDouble);
  // Completes every neighbour of A whose bond is in L (with code Code when non-zero) with
  // StartDouble True; the slot of the first failure, 0 when all succeeded.
  int32_t CompleteNeighbours(const TAtom& A, TBondsSet& L, int32_t Code);
  bool RunCombination(const std::vector<int32_t>& Combination);

  TAromaConvMolecule& Mol;
  TBondsSet Pending, Result;
  // Every aromatic bond of the flagged atoms, before a combination takes its share.
  TBondsSet AllPending;
};

int32_t TKekuleRun::TakePending(const TAtom& A, TBondsSet& L) {
  int32_t n = 0;
  for (const TNeighbour& e : A.NB) {
    if (e.N <= 0 || Pending.Contains(A.Num, e.N) == 0) continue;
    Pending.SetBond(A.Num, e.N, 0);
    Result.AddBond(A.Num, e.N, kbSingle);
    L.AddBond(A.Num, e.N, kbSingle);
    ++n;
  }
  return n;
}

void TKekuleRun::Undo(TBondsSet& L) {
  for (const auto& [key, code] : L.Items()) {
    Result.SetBond(key.first, key.second, 0);
    Pending.AddBond(key.first, key.second, kbPending);
  }
  L.Clear();
}

bool TKekuleRun::HasDoubleInResult(const TAtom& A) const {
  for (const TNeighbour& e : A.NB)
    if (e.N > 0 && Result.Contains(A.Num, e.N) == kbDouble) return true;
  return false;
}

int32_t TKekuleRun::CompleteNeighbours(const TAtom& A, TBondsSet& L, int32_t Code) {
  for (int32_t j = 0; j < MaxNeighbours; ++j) {
    const TNeighbour& e = A.NB[j];
    if (e.N <= 0) continue;
    int32_t c = L.Contains(A.Num, e.N);
    if (c == 0 || (Code != 0 && c != Code)) continue;
    std::unique_ptr<TBondsSet> r = CompleteAromatizing(e.N, true);
    if (!r) return j + 1;
    L.Unite(*r);
  }
  return 0;
}

std::unique_ptr<TBondsSet> TKekuleRun::CompleteAromatizing(int32_t ThisAtom, bool StartDouble) {
  const TAtom* a = Mol.AtomPtr(ThisAtom - 1);
  if (!a) return nullptr;
  auto L = std::make_unique<TBondsSet>();
  if (TakePending(*a, *L) == 0) {
    if (HasDoubleInResult(*a)) return L;
    return nullptr;
  }
  if (!StartDouble) {
    if (CompleteNeighbours(*a, *L, 0) != 0) {
      Undo(*L);
      return nullptr;
    }
    return L;
  }
  // The taken bonds are tried in slot order as the atom's double bond; a failure further on
  // names one more candidate, and that is the last.
  std::vector<int32_t> taken;
  for (int32_t k = 0; k < MaxNeighbours; ++k)
    if (a->NB[k].N > 0 && L->Contains(ThisAtom, a->NB[k].N) != 0) taken.push_back(k);
  size_t next = 0;
  int32_t slot = -1;
  bool last = false;
  while (true) {
    if (slot < 0) {
      if (next >= taken.size()) break;
      slot = taken[next++];
    }
    const int32_t nb = a->NB[slot].N;
    int32_t failedSlot = -1;
    bool ok = false;
    if (Pending.Contains(ThisAtom, nb) == 0 && L->Contains(ThisAtom, nb) != 0) {
      Result.SetBond(ThisAtom, nb, kbDouble);
      L->SetBond(ThisAtom, nb, kbDouble);
      if (std::unique_ptr<TBondsSet> r = CompleteAromatizing(nb, false)) {
        L->Unite(*r);
        int32_t f = CompleteNeighbours(*a, *L, kbSingle);
        if (f == 0) ok = true;
        else failedSlot = f - 1;
      }
    }
    if (ok) return L;
    Undo(*L);
    TakePending(*a, *L);
    if (last) break;
    if (failedSlot >= 0) {
      last = true;
      if (failedSlot <= slot) break;
      slot = failedSlot;
    } else {
      slot = -1;
    }
  }
  Undo(*L);
  return nullptr;
}

bool TKekuleRun::RunCombination(const std::vector<int32_t>& Combination) {
  Pending = AllPending;
  Result.Clear();
  for (int32_t n : Combination) {
    for (const TNeighbour& e : Mol.AtomPtr(n - 1)->NB)
      if (e.N > 0 && Pending.Contains(n, e.N) != 0) {
        Pending.SetBond(n, e.N, 0);
        Result.AddBond(n, e.N, kbSingle);
      }
  }
  while (!Pending.Empty())
    if (!CompleteAromatizing(Pending.First().first, true)) return false;
  for (const auto& [key, code] : Result.Items()) Mol.SetBond(key.first, key.second, code, true);
  return true;
}

bool TKekuleRun::TryKekulize(int32_t Count, const std::vector<int32_t>* Candidates,
                             const std::vector<bool>& AromaAtoms) {
  Mol.SetSingleBondsByValence(AromaAtoms);
  AllPending.Clear();
  for (int32_t i = 1; i <= Mol.AtomsCount(); ++i) {
    if (i >= static_cast<int32_t>(AromaAtoms.size()) || !AromaAtoms[i]) continue;
    for (const TNeighbour& e : Mol.AtomPtr(i - 1)->NB)
      if (e.N > 0 && IsAromaticBond(e.Conn)) AllPending.AddBond(i, e.N, kbPending);
  }
  if (!Candidates) return RunCombination({});
  const int32_t n = static_cast<int32_t>(Candidates->size());
  if (n < Count) return false;
  std::vector<int32_t> idx(Count);
  for (int32_t i = 0; i < Count; ++i) idx[i] = i;
  std::vector<int32_t> combination(Count);
  for (int32_t tried = 0; tried < MaxKekuleCombinations; ++tried) {
    for (int32_t i = 0; i < Count; ++i) combination[i] = (*Candidates)[idx[i]];
    if (RunCombination(combination)) return true;
    // The next combination in lexicographic order.
    int32_t i = Count - 1;
    while (i >= 0 && idx[i] == n - Count + i) --i;
    if (i < 0) break;
    ++idx[i];
    for (int32_t j = i + 1; j < Count; ++j) idx[j] = idx[j - 1] + 1;
  }
  return false;
}

int32_t AromaticBondCount(const TAtom& A) {
  int32_t n = 0;
  for (const TNeighbour& e : A.NB)
    if (e.N > 0 && IsAromaticBond(e.Conn)) ++n;
  return n;
}

bool HasCoordBond(const TAtom& A) {
  for (const TNeighbour& e : A.NB)
    if (e.N > 0 && IsCoordCode(e.Conn)) return true;
  return false;
}

} // namespace

// ---- TBondsSet ----

TBondsSet::TKey TBondsSet::KeyOf(int32_t NN1, int32_t NN2) {
  return NN1 <= NN2 ? TKey{NN1, NN2} : TKey{NN2, NN1};
}

std::vector<TBondsSet::TItem>::iterator TBondsSet::Find(const TKey& Key) {
  return std::lower_bound(FBonds.begin(), FBonds.end(), Key,
                          [](const TItem& I, const TKey& K) { return I.first < K; });
}

std::vector<TBondsSet::TItem>::const_iterator TBondsSet::Find(const TKey& Key) const {
  return std::lower_bound(FBonds.begin(), FBonds.end(), Key,
                          [](const TItem& I, const TKey& K) { return I.first < K; });
}

void TBondsSet::AddBond(int32_t NN1, int32_t NN2, int32_t c) {
  const TKey key = KeyOf(NN1, NN2);
  auto it = Find(key);
  if (it == FBonds.end() || it->first != key) FBonds.insert(it, {key, c});
}

int32_t TBondsSet::Contains(int32_t NN1, int32_t NN2) const {
  const TKey key = KeyOf(NN1, NN2);
  auto it = Find(key);
  return it == FBonds.end() || it->first != key ? 0 : it->second;
}

void TBondsSet::SetBond(int32_t NN1, int32_t NN2, int32_t c) {
  const TKey key = KeyOf(NN1, NN2);
  auto it = Find(key);
  if (it == FBonds.end() || it->first != key) return;
  if (c == 0) FBonds.erase(it);
  else it->second = c;
}

void TBondsSet::Unite(const TBondsSet& P) {
  for (const auto& [key, code] : P.FBonds) AddBond(key.first, key.second, code);
}

void TBondsSet::Subtract(const TBondsSet& P) {
  for (const auto& [key, code] : P.FBonds) SetBond(key.first, key.second, 0);
}

// ---- TAromaConvMolecule ----

std::unique_ptr<TAromaConvMolecule> TAromaConvMolecule::MakeCopy(const TMolecule* M,
                                                                 bool HydrogensTaken) {
  auto m = TMolecule::MakeCopy<TAromaConvMolecule>(M);
  if (HydrogensTaken)
    for (TAtom* a : *m) a->Reserved[kMarkHCounted - 1] = 1;
  for (int32_t i = 1; i <= m->AtomsCount(); ++i) m->CheckValenceGrowing(i);
  return m;
}

int32_t TAromaConvMolecule::GetHardValence(int32_t N) const {
  const TAtom* a = AtomOf(N);
  return a ? a->Reserved[kMarkHardValence - 1] : 0;
}

void TAromaConvMolecule::SetHardValence(int32_t N, int32_t V) {
  if (TAtom* a = AtomOf(N)) a->Reserved[kMarkHardValence - 1] = V;
}

int32_t TAromaConvMolecule::GetValence(int32_t N) const {
  const TAtom* a = AtomOf(N);
  if (!a) return 0;
  if (int32_t v = GetHardValence(N)) return v;
  return DefaultElementValence(a->Name);
}

int32_t TAromaConvMolecule::GetPossibleLinks(int32_t N) const {
  const TAtom* a = AtomOf(N);
  const TElement* e = a ? ElementOfSymbol(a->Name, false) : nullptr;
  if (!e) return 0;
  int32_t r = IsMetalElement(e) ? GetValence(N) - a->Charge : GetValence(N) + a->Charge;
  return std::max(0, r);
}

int32_t TAromaConvMolecule::GetOccupiedLinks(int32_t N, bool NoAroma) const {
  const TAtom* a = AtomOf(N);
  if (!a) return 0;
  int32_t sum = 0;
  bool aroma = false;
  for (const TNeighbour& e : a->NB) {
    if (e.N <= 0) continue;
    sum += BondOrderValence(e.Conn);
    if (IsAromaticBond(e.Conn)) aroma = true;
  }
  if (aroma && !NoAroma) ++sum;
  if (a->Reserved[kMarkHCounted - 1] != 0) sum += a->nH;
  return sum;
}

void TAromaConvMolecule::CheckValenceGrowing(int32_t N) {
  const TAtom* a = AtomOf(N);
  const TElement* e = a ? ElementOfSymbol(a->Name, false) : nullptr;
  if (!e) return;
  int32_t occupied = IsMetalElement(e) ? GetOccupiedLinks(N, false) + a->Charge
                                       : GetOccupiedLinks(N, true) - a->Charge;
  occupied = std::max(0, occupied);
  if (GetValence(N) < occupied) IncrValenceTo(N, occupied);
}

void TAromaConvMolecule::IncrValenceTo(int32_t N, int32_t V) {
  const TAtom* a = AtomOf(N);
  if (!a) return;
  int32_t v = GetValence(N);
  while (v < V) {
    v = NextValence(a->Name, v);
    if (v == 0) return;
  }
  SetHardValence(N, v);
}

bool TAromaConvMolecule::SetSingleBondsByValence(const std::vector<bool>& AromaAtoms) {
  bool none = true;
  for (int32_t i = 1; i <= AtomsCount(); ++i) {
    if (i >= static_cast<int32_t>(AromaAtoms.size()) || !AromaAtoms[i]) continue;
    if (GetPossibleLinks(i) >= GetOccupiedLinks(i, false)) continue;
    const TAtom* a = AtomOf(i);
    for (const TNeighbour e : a->NB)
      if (e.N > 0 && IsAromaticBond(e.Conn)) {
        SetBond(i, e.N, kbSingle, true);
        none = false;
      }
  }
  return none;
}

int32_t TAromaConvMolecule::Dearomatize(bool TryH, int32_t MaxNHToAdd,
                                        const std::vector<bool>& AromaAtoms) {
  TKekuleRun run(*this);
  if (run.TryKekulize(0, nullptr, AromaAtoms)) return 0;
  if (!TryH) return -1;
  std::vector<int32_t> classes[6];
  auto flagged = [&](int32_t i) { return i < static_cast<int32_t>(AromaAtoms.size()) && AromaAtoms[i]; };
  for (int32_t i = 1; i <= AtomsCount(); ++i) {
    if (!flagged(i)) continue;
    const TAtom& a = *AtomOf(i);
    if (AromaticBondCount(a) == 1 && HasCoordBond(a)) {
      if (a.Name == u"SE" || a.Name == u"TE" || a.Name == u"S " || a.Name == u"O ")
        classes[0].push_back(i);
      else if (a.Name == u"AS" || a.Name == u"P " || a.Name == u"N ")
        classes[1].push_back(i);
      else
        classes[2].push_back(i);
    }
    if (GetPossibleLinks(i) < GetOccupiedLinks(i, false)) continue;
    if (a.Name == u"N ") classes[3].push_back(i);
    else if (a.Name == u"C " && a.Charge != 0) classes[4].push_back(i);
    else classes[5].push_back(i);
  }
  for (const std::vector<int32_t>& c : classes)
    for (int32_t k = 1; k <= MaxNHToAdd; ++k)
      if (run.TryKekulize(k, &c, AromaAtoms)) return k;
  return -1;
}

int32_t NextValence(std::u16string_view Name, int32_t V) {
  if (Name == u"R ") return V == 1 ? 2 : V == 2 ? 3 : 0;
  if (Name == u"N ") return V == 3 ? 5 : 0;
  const TValenceRow* row = ValenceRowOfSymbol(Name);
  return row ? NextListedValence(*row, V) : 0;
}

// ---- KekulizeMolecule ----

bool KekulizeMolecule(TMolecule* Mol, bool TryH, int32_t& AddedH, int32_t& MaxAtomsWithoutDouble,
                      int32_t MaxNHToAdd, uint32_t Flags) {
  AddedH = 0;
  MaxAtomsWithoutDouble = 0;
  if (!Mol) return true;
  const int32_t n = Mol->AtomsCount();
  std::vector<bool> hasAroma(n + 1, false);
  bool any = false;
  for (int32_t i = 1; i <= n; ++i) {
    hasAroma[i] = AromaticBondCount(*Mol->AtomPtr(i - 1)) > 0;
    any = any || hasAroma[i];
  }
  if (!any) return true;
  auto copy = TAromaConvMolecule::MakeCopy(Mol, (Flags & kekHydrogensTaken) != 0);
  const bool bySystem = (Flags & kekBySystem) != 0;

  // Atoms that ended without a double bond among their aromatic bonds.
  auto withoutDouble = [&](int32_t i) {
    for (const TNeighbour& e : Mol->AtomPtr(i - 1)->NB)
      if (e.N > 0 && IsAromaticBond(e.Conn) && IsDoubleCode(copy->GetBond(i, e.N)))
        return false;
    return true;
  };

  std::vector<bool> visited(n + 1, false), changed(n + 1, false);
  bool someDone = false;
  for (int32_t start = 1; start <= n; ++start) {
    if (!hasAroma[start] || visited[start]) continue;
    // The group: the component's atoms with aromatic bonds, or the aromatic system.
    std::vector<bool> group(n + 1, false);
    std::vector<int32_t> stack{start}, members;
    std::vector<bool> seen(n + 1, false);
    seen[start] = true;
    while (!stack.empty()) {
      int32_t a = stack.back();
      stack.pop_back();
      if (hasAroma[a]) {
        group[a] = true;
        visited[a] = true;
        members.push_back(a);
      }
      for (const TNeighbour& e : Mol->AtomPtr(a - 1)->NB) {
        if (e.N <= 0 || e.N > n || seen[e.N]) continue;
        if (bySystem && !IsAromaticBond(e.Conn)) continue;
        seen[e.N] = true;
        stack.push_back(e.N);
      }
    }
    int32_t r = copy->Dearomatize(TryH, MaxNHToAdd, group);
    bool done = false;
    if (r >= 0) {
      int32_t b = 0;
      for (int32_t a : members)
        if (withoutDouble(a)) ++b;
      MaxAtomsWithoutDouble = std::max(MaxAtomsWithoutDouble, b);
      done = (Flags & kekAllAtomsGetDouble) == 0 || (TryH ? b <= MaxNHToAdd : b == 0);
    }
    if (done) {
      someDone = true;
      for (int32_t a : members) changed[a] = true;
    } else if (!bySystem) {
      return false;
    }
  }
  if (!someDone) return false;

  for (int32_t i = 1; i <= n; ++i) {
    if (!changed[i]) continue;
    TAtom* a = Mol->AtomPtr(i - 1);
    if (TryH && withoutDouble(i) && !IsAtomValenceAllowed(copy.get(), i) && a->nH < 254) {
      ++a->nH;
      ++copy->AtomPtr(i - 1)->nH;
      ++AddedH;
    }
    if (AromaticBondCount(*a) == 1) {
      int32_t aromaNb = 0;
      for (const TNeighbour& e : a->NB)
        if (e.N > 0 && IsAromaticBond(e.Conn)) aromaNb = e.N;
      int32_t now = copy->GetBond(i, aromaNb);
      if (now == 0 || IsSingleCode(now))
        for (const TNeighbour e : a->NB)
          if (e.N > 0 && IsCoordCode(e.Conn)) {
            Mol->SetBond(i, e.N, bcSingle, true);
            break;
          }
    }
  }
  for (int32_t i = 1; i <= n; ++i) {
    if (!changed[i]) continue;
    const TNeighbours nb = Mol->AtomPtr(i - 1)->NB;
    for (const TNeighbour& e : nb)
      if (e.N > 0 && IsAromaticBond(e.Conn)) {
        int32_t c = copy->GetBond(i, e.N);
        if (c != 0) Mol->SetBond(i, e.N, c, true);
      }
  }
  Mol->MakeRingBonds(false, false);
  return true;
}

bool KekulizeMoleculeSimple(TMolecule* Mol, bool TryH, int32_t MaxNHToAdd, uint32_t Flags) {
  int32_t addedH = 0, maxWithout = 0;
  return KekulizeMolecule(Mol, TryH, addedH, maxWithout, MaxNHToAdd, Flags);
}

namespace {

// The rings of five to seven atoms of M whose bonds are all aromatic, each once. Each atom the
// search enters pays itself and its bonds looked at (WorkSteps::PerRingSearchBond each) from
// Budget; empty past it.
std::vector<std::vector<int32_t>> SmallAromaticRings(const TMolecule& M, TWorkBudget& Budget) {
  constexpr size_t MinSize = 5, MaxSize = 7;
  std::vector<std::vector<int32_t>> rings;
  std::vector<int32_t> path;
  auto walk = [&](auto&& Self, int32_t At) -> void {
    const TAtom& atom = *M.AtomPtr(At - 1);
    if (!Budget.Spend(WorkSteps::PerRingSearchBond * (1 + int64_t(AtomNeighbourCount(&atom)))))
      return;
    for (const TNeighbour& e : atom.NB) {
      if (e.N <= 0 || !IsAromaticBond(e.Conn)) continue;
      // Closed, each ring once: from its smallest atom, towards the smaller neighbour.
      if (e.N == path.front() && path.size() >= MinSize && path[1] < path.back()) {
        rings.push_back(path);
        continue;
      }
      if (path.size() == MaxSize || e.N <= path.front() ||
          std::find(path.begin(), path.end(), e.N) != path.end())
        continue;
      path.push_back(e.N);
      Self(Self, e.N);
      path.pop_back();
      if (Budget.Spent()) return;
    }
  };
  for (int32_t a = 1; a <= M.AtomsCount(); ++a) {
    path = {a};
    walk(walk, a);
    if (Budget.Spent()) return {};
  }
  return rings;
}

// A ring nitrogen, phosphorus or arsenic atom of two connections without hydrogens: where
// its ring needs a pyrrole-type atom, the one whose hydrogen the drawing left out.
bool MayLackRingHydrogen(const TAtom& A) {
  return AtomNeighbourCount(&A) == 2 && A.nH == 0 && A.Charge == 0 &&
         (A.Name == u"N " || A.Name == u"P " || A.Name == u"AS");
}

// A maximum matching of a graph by Edmonds' blossom algorithm: exact, in polynomial time,
// so it needs no step bound of its own; its work is spent from Budget all the same. Mate
// receives each vertex's partner, -1 for none. With Perfect it stops at the first vertex
// that stays unmatched. The answer depends only on the order of the vertices and of their
// neighbours.
class TBlossomMatching {
public:
  // The number of matched pairs of the graph Adj (the first Count lists); -1 when the budget
  // ran out, or with Perfect when some vertex stays unmatched. The working sets stay for the
  // next run.
  int32_t Run(const std::vector<std::vector<int32_t>>& Adj, int32_t Count,
              std::vector<int32_t>& Mate, bool Perfect, TWorkBudget& Budget) {
    G = &Adj;
    N = Count;
    Match.assign(size_t(N), -1);
    int32_t pairs = 0;
    // A greedy start leaves few vertices to augment.
    for (int32_t v = 0; v < N; ++v) {
      if (!Budget.Spend(WorkSteps::PerRingSearchBond * (1 + int64_t((*G)[size_t(v)].size()))))
        return -1;
      if (Match[size_t(v)] >= 0) continue;
      for (int32_t to : (*G)[size_t(v)])
        if (Match[size_t(to)] < 0) {
          Match[size_t(v)] = to;
          Match[size_t(to)] = v;
          ++pairs;
          break;
        }
    }
    for (int32_t v = 0; v < N; ++v) {
      if (Match[size_t(v)] >= 0) continue;
      int32_t u = FindPath(v, Budget);
      if (u == kOverBudget) return -1;
      if (u < 0) {
        // No augmenting path from v now means none later: v stays unmatched.
        if (Perfect) return -1;
        continue;
      }
      while (u >= 0) {
        const int32_t pv = Parent[size_t(u)], ppv = Match[size_t(pv)];
        Match[size_t(u)] = pv;
        Match[size_t(pv)] = u;
        u = ppv;
      }
      ++pairs;
    }
    Mate.assign(Match.begin(), Match.end());
    return pairs;
  }

private:
  static constexpr int32_t kOverBudget = -2;

  int32_t CommonBase(int32_t A, int32_t B) {
    std::vector<bool>& seen = Seen;
    seen.assign(size_t(N), false);
    while (true) {
      A = Base[size_t(A)];
      seen[size_t(A)] = true;
      if (Match[size_t(A)] < 0) break;
      A = Parent[size_t(Match[size_t(A)])];
    }
    while (true) {
      B = Base[size_t(B)];
      if (seen[size_t(B)]) return B;
      B = Parent[size_t(Match[size_t(B)])];
    }
  }

  void MarkPath(int32_t V, int32_t B, int32_t Child) {
    while (Base[size_t(V)] != B) {
      InBlossom[size_t(Base[size_t(V)])] = InBlossom[size_t(Base[size_t(Match[size_t(V)])])] = true;
      Parent[size_t(V)] = Child;
      Child = Match[size_t(V)];
      V = Parent[size_t(Match[size_t(V)])];
    }
  }

  // The free vertex an augmenting path from Root ends on; -1 when none.
  int32_t FindPath(int32_t Root, TWorkBudget& Budget) {
    // Its working sets, one entry a vertex.
    if (!Budget.Spend(WorkSteps::PerRingSearchBond * N)) return kOverBudget;
    Used.assign(size_t(N), false);
    Parent.assign(size_t(N), -1);
    Base.resize(size_t(N));
    for (int32_t i = 0; i < N; ++i) Base[size_t(i)] = i;
    Used[size_t(Root)] = true;
    Queue.assign(1, Root);
    for (size_t head = 0; head < Queue.size(); ++head) {
      const int32_t v = Queue[head];
      if (!Budget.Spend(WorkSteps::PerRingSearchBond * (1 + int64_t((*G)[size_t(v)].size()))))
        return kOverBudget;
      for (int32_t to : (*G)[size_t(v)]) {
        if (Base[size_t(v)] == Base[size_t(to)] || Match[size_t(v)] == to) continue;
        if (to == Root || (Match[size_t(to)] >= 0 && Parent[size_t(Match[size_t(to)])] >= 0)) {
          // The common base and the blossom's contraction look at every vertex.
          if (!Budget.Spend(WorkSteps::PerRingSearchBond * N)) return kOverBudget;
          const int32_t b = CommonBase(v, to);
          InBlossom.assign(size_t(N), false);
          MarkPath(v, b, to);
          MarkPath(to, b, v);
          for (int32_t i = 0; i < N; ++i)
            if (InBlossom[size_t(Base[size_t(i)])]) {
              Base[size_t(i)] = b;
              if (!Used[size_t(i)]) {
                Used[size_t(i)] = true;
                Queue.push_back(i);
              }
            }
        } else if (Parent[size_t(to)] < 0) {
          Parent[size_t(to)] = v;
          if (Match[size_t(to)] < 0) return to;
          Used[size_t(Match[size_t(to)])] = true;
          Queue.push_back(Match[size_t(to)]);
        }
      }
    }
    return -1;
  }

  const std::vector<std::vector<int32_t>>* G = nullptr;
  int32_t N = 0;
  std::vector<int32_t> Match, Parent, Base, Queue;
  std::vector<bool> Used, InBlossom, Seen;
};

// One Kekule form of an aromatic system: the hydrogens placed and the codes its aromatic
// bonds take.
struct TSystemForm {
  std::vector<int32_t> PlacedH;
  std::vector<std::pair<TBondsSet::TKey, int32_t>> Bonds;
  int32_t AromaticRings = 0; // its rings with a hydrogen in question that hold 4n + 2 pi
                             // electrons by themselves
};

// The aromatic systems of M: atoms joined by aromatic bonds, each list ascending.
std::vector<std::vector<int32_t>> AromaticSystems(const TMolecule& M) {
  const int32_t n = M.AtomsCount();
  std::vector<bool> seen(size_t(n) + 1, false);
  std::vector<std::vector<int32_t>> systems;
  for (int32_t start = 1; start <= n; ++start) {
    if (seen[size_t(start)] || AromaticBondCount(*M.AtomPtr(start - 1)) == 0) continue;
    std::vector<int32_t> system, stack{start};
    seen[size_t(start)] = true;
    while (!stack.empty()) {
      const int32_t a = stack.back();
      stack.pop_back();
      system.push_back(a);
      for (const TNeighbour& e : M.AtomPtr(a - 1)->NB)
        if (e.N > 0 && e.N <= n && IsAromaticBond(e.Conn) && !seen[size_t(e.N)]) {
          seen[size_t(e.N)] = true;
          stack.push_back(e.N);
        }
    }
    std::sort(system.begin(), system.end());
    systems.push_back(std::move(system));
  }
  return systems;
}

// A ring of five to seven atoms the file marks aromatic, with an atom whose hydrogen is in
// question: a placement names the drawn compound only where it holds 4n + 2 pi electrons
// alone or with one ring fused to it by a bond (the six-membered ring of an indolizine
// holds seven, with the five-membered one ten).
struct TRingCheck {
  std::vector<int32_t> Atoms;               // local
  std::vector<std::vector<int32_t>> Fused;  // the atoms of it and each ring sharing a bond
  int32_t Decided = 0; // the candidate after whose decision every atom above is decided
};

// A drawn double bond of an atom of the system: to another atom of it; out to a carbon or
// along a larger ring (a conjugated chain, the methine or aza bridge of a porphyrin drawn
// aromatic in part: the atom gives its ring one electron); out to another atom (C=O, an
// imine's C=N: the ring gets none).
constexpr int8_t kFixedInside = 1, kFixedOutToChain = 2, kFixedOutToOther = 3;

// What a trial of one system needs of its atoms, gathered once: trials work on these, not
// on copies of the molecule.
struct TSystemAtoms {
  std::vector<int32_t> Atoms;                     // molecule numbers, ascending
  std::vector<std::vector<int32_t>> Next;         // aromatic neighbours, as local indexes
  std::vector<int32_t> Room;                      // bonds the atom may still take beyond one double
  std::vector<bool> Ion;                          // a ring ion: takes no double bond
  std::vector<int8_t> FixedDouble;                // a drawn double bond: kFixed... below
  std::vector<int8_t> LoneElectrons;              // what it gives without a double bond
  std::vector<bool> Candidate;                    // may lack its ring hydrogen
  std::vector<bool> OnChain;                      // has an aromatic bond in no ring
  std::vector<std::pair<int32_t, int32_t>> Bonds; // aromatic bonds, local (smaller first)
  std::vector<std::vector<int32_t>> Rings;        // rings of five to seven atoms, local
  std::vector<int32_t> HydrogenPlaces;            // candidates that may take one, ascending
  std::vector<TRingCheck> Checks;                 // by Decided, ascending
  // A cycle its small rings do not span (porphine's, a corrole's, a diazocine's): the counts of
  // its inner rings decide instead of theirs, each the smallest ring of more than seven atoms
  // through a bond of no small ring (a porphyrin's path through its four nitrogens; one for
  // each porphyrin of an array), each once; the whole system's where there is none.
  bool Macrocycle = false;
  std::vector<std::vector<int32_t>> InnerRings;
  // Out of rings: the atoms whose aromatic bonds stay single (KeepsItsBondsSingle), and those
  // read both ways, their bond out of the ring double or single (ascending).
  std::vector<bool> StaysSingle;
  std::vector<int32_t> Readings;
};

// Where an atom's bonds lie: an aromatic bond in no ring (a bridge of the molecule's graph:
// an open chain's, a bond out of a ring), its aromatic bonds in rings, any bond in a ring.
struct TAtomBonds {
  bool AromaticOnChain = false;
  int32_t AromaticInRing = 0;
  bool InRing = false;
};

// TAtomBonds of every atom of M (by atom number), by one depth-first search whose steps are
// paid from Budget; empty past it.
std::vector<TAtomBonds> BondsOfAtoms(const TMolecule& M, TWorkBudget& Budget) {
  const int32_t n = M.AtomsCount();
  // Its tables, one entry an atom.
  if (!Budget.Spend(WorkSteps::PerRingSearchBond * n)) return {};
  std::vector<TAtomBonds> atoms(size_t(n) + 1);
  auto mark = [&](int32_t A, int32_t B, bool Bridge) {
    const bool aromatic = IsAromaticBond(M.GetBond(A, B));
    for (TAtomBonds* end : {&atoms[size_t(A)], &atoms[size_t(B)]}) {
      end->AromaticOnChain = end->AromaticOnChain || (aromatic && Bridge);
      end->AromaticInRing += aromatic && !Bridge ? 1 : 0;
      end->InRing = end->InRing || !Bridge;
    }
  };
  std::vector<int32_t> found(size_t(n) + 1, 0), low(size_t(n) + 1, 0);
  struct TVisit {
    int32_t Atom, From; // From: the atom it was reached from, 0 for a root
    size_t Next;        // the neighbour slot to look at next
  };
  std::vector<TVisit> stack;
  int32_t clock = 0;
  for (int32_t root = 1; root <= n; ++root) {
    if (found[size_t(root)] != 0) continue;
    found[size_t(root)] = low[size_t(root)] = ++clock;
    stack.push_back({root, 0, 0});
    while (!stack.empty()) {
      TVisit& v = stack.back();
      const TAtom& a = *M.AtomPtr(v.Atom - 1);
      if (v.Next < a.NB.size()) {
        const TNeighbour& e = a.NB[v.Next++];
        if (e.N <= 0 || e.N > n || e.N == v.From) continue;
        if (!Budget.Spend(WorkSteps::PerRingSearchBond)) return {};
        if (found[size_t(e.N)] != 0) {
          low[size_t(v.Atom)] = std::min(low[size_t(v.Atom)], found[size_t(e.N)]);
          // A bond back to an atom found before closes a ring: marked from its later end.
          if (found[size_t(e.N)] < found[size_t(v.Atom)]) mark(v.Atom, e.N, false);
        } else {
          found[size_t(e.N)] = low[size_t(e.N)] = ++clock;
          stack.push_back({e.N, v.Atom, 0});
        }
        continue;
      }
      const TVisit done = v;
      stack.pop_back();
      if (done.From == 0) continue;
      low[size_t(done.From)] = std::min(low[size_t(done.From)], low[size_t(done.Atom)]);
      // No path back to From or above but through this bond: it lies in no ring.
      mark(done.From, done.Atom, low[size_t(done.Atom)] > found[size_t(done.From)]);
    }
  }
  return atoms;
}

// An uncharged atom whose bonds fill its valence, its aromatic ones counted single, that gives
// a ring a lone pair or an empty orbital: a pnictogen of three bonds, a chalcogen of two, a
// boron of three (its hydrogens counted), as its element's valence row has it.
bool GivesLonePairWhenFull(const TAtom& A) {
  const TValenceRow* row = ValenceRowOf(ElementOfSymbol(A.Name, false));
  if (!row || A.Charge != 0) return false;
  int32_t bonds = A.nH;
  for (const TNeighbour& e : A.NB)
    if (e.N > 0) bonds += BondOrderValence(e.Conn);
  switch (row->Rule) {
  case THydrogenRule::Nitrogen:
  case THydrogenRule::Pnictogen:
  case THydrogenRule::Oxygen:
  case THydrogenRule::Chalcogen:
    return bonds == 8 - row->Electrons;
  case THydrogenRule::Boron:
    return bonds == row->Electrons;
  default:
    return false;
  }
}

// An atom out of a ring whose bonds fill its valence, its aromatic ones counted single, and that
// readers keep so: one that GivesLonePairWhenFull, or has a double or triple bond of its own.
bool KeepsItsBondsSingle(const TAtom& A) {
  for (const TNeighbour& e : A.NB) {
    if (e.N <= 0 || IsAromaticBond(e.Conn)) continue;
    const int32_t order = OrderDigit(e.Conn);
    if (IsDoubleCode(e.Conn) || order == bcTriple || order == bcRingTriple) return true;
  }
  return GivesLonePairWhenFull(A);
}

// A system with an aromatic bond in no ring that the toolkits read as different compounds
// however its Kekule form is found: one holding a cation (Open Babel gives an aromatic N+ of
// three connections a hydrogen, as in a nitro group drawn so), or a ring atom with such a
// bond whose ring is not drawn aromatic through it (the carbonyls of a quinone, fulvene's
// exocyclic bond: RDKit refuses them).
bool ChainReadDifferently(const TMolecule& M, const std::vector<int32_t>& System,
                          const std::vector<TAtomBonds>& Bonds) {
  if (Bonds.empty() ||
      std::none_of(System.begin(), System.end(),
                   [&](int32_t A) { return Bonds[size_t(A)].AromaticOnChain; }))
    return false;
  // A ring atom of a saturated ring that gives a lone pair (a morpholine's or a piperidine's N on
  // an aryl) keeps its bond out single for every reader.
  return std::any_of(System.begin(), System.end(), [&](int32_t A) {
    const TAtomBonds& b = Bonds[size_t(A)];
    const TAtom& atom = *M.AtomPtr(A - 1);
    return atom.Charge > 0 || (b.AromaticOnChain && b.InRing && b.AromaticInRing < 2 &&
                               !(b.AromaticInRing == 0 && GivesLonePairWhenFull(atom)));
  });
}

// An atom drawn aromatic, with no double or triple bond drawn and no stated valence, whose
// hydrogens leave no room for the double bond its aromatic bonds hold: the reader counted its
// one aromatic bond as single (an open chain's end: C:C read as CH3-CH3). It loses the
// hydrogens that take the double bond's place, at the element's first valence. The atoms that
// lost some, by atom number.
std::vector<bool> GiveAromaticAtomsTheirDoubleBond(TMolecule& M) {
  std::vector<bool> gave(size_t(M.AtomsCount()) + 1, false);
  for (int32_t i = 1; i <= M.AtomsCount(); ++i) {
    TAtom* a = M.AtomPtr(i - 1);
    if (a->nH == 0 || a->Valence != 0 || AromaticRingIon(a) != TRingIon::None) continue;
    const TElement* e = ElementOfSymbol(a->Name, false);
    if (!e) continue;
    int32_t bonds = 0;
    bool aromatic = false, multiple = false;
    for (const TNeighbour& n : a->NB) {
      if (n.N <= 0) continue;
      bonds += BondOrderValence(n.Conn);
      aromatic = aromatic || IsAromaticBond(n.Conn);
      const int32_t order = OrderDigit(n.Conn);
      multiple = multiple || IsDoubleCode(n.Conn) || order == bcTriple || order == bcRingTriple;
    }
    if (!aromatic || multiple) continue;
    const int32_t valence = DefaultElementValence(a->Name);
    const int32_t possible = IsMetalElement(e) ? valence - a->Charge : valence + a->Charge;
    const int32_t room = possible - (bonds + 1);
    if (room >= 0 && room < a->nH) {
      a->nH = static_cast<uint8_t>(room);
      gave[size_t(i)] = true;
    }
  }
  return gave;
}

// The atoms of the smallest ring through the bond A-B of a graph (Next: each vertex's
// neighbours), from B round to A; empty where the bond lies in no ring. Each neighbour looked
// at is paid from Budget; empty past it.
std::vector<int32_t> SmallestRingThrough(const std::vector<std::vector<int32_t>>& Next, int32_t A,
                                         int32_t B, TWorkBudget& Budget) {
  // Its table, one entry a vertex.
  if (!Budget.Spend(WorkSteps::PerRingSearchBond * int64_t(Next.size()))) return {};
  std::vector<int32_t> from(Next.size(), -2), queue{A};
  from[size_t(A)] = -1;
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t v = queue[head];
    for (int32_t w : Next[size_t(v)]) {
      if (!Budget.Spend(WorkSteps::PerRingSearchBond)) return {};
      if ((v == A && w == B) || from[size_t(w)] != -2) continue;
      from[size_t(w)] = v;
      if (w == B) {
        std::vector<int32_t> ring;
        for (int32_t at = B; at >= 0; at = from[size_t(at)]) ring.push_back(at);
        return ring;
      }
      queue.push_back(w);
    }
  }
  return {};
}

// Whether the rings of Rings (lists of local atoms joined by bonds of Bonds) span every
// cycle of a connected graph of Atoms atoms: their bond sets, reduced over GF(2), have as
// many independent rows as the graph has independent cycles.
bool RingsSpanEveryCycle(const std::vector<std::vector<int32_t>>& Rings,
                         const std::vector<std::pair<int32_t, int32_t>>& Bonds, size_t Atoms) {
  const size_t cycles = Bonds.size() + 1 - std::min(Bonds.size() + 1, Atoms);
  if (cycles == 0) return true;
  if (Rings.size() < cycles) return false;
  const size_t words = (Bonds.size() + 63) / 64;
  auto bondIndex = [&](int32_t A, int32_t B) {
    const std::pair<int32_t, int32_t> key{std::min(A, B), std::max(A, B)};
    return static_cast<size_t>(std::lower_bound(Bonds.begin(), Bonds.end(), key) - Bonds.begin());
  };
  std::vector<std::vector<uint64_t>> basis; // rows with distinct leading bits
  std::vector<size_t> lead;
  for (const std::vector<int32_t>& ring : Rings) {
    std::vector<uint64_t> row(words, 0);
    for (size_t k = 0; k < ring.size(); ++k) {
      const size_t b = bondIndex(ring[k], ring[(k + 1) % ring.size()]);
      row[b / 64] ^= uint64_t(1) << (b % 64);
    }
    for (size_t r = 0; r < basis.size(); ++r)
      if (row[lead[r] / 64] >> (lead[r] % 64) & 1)
        for (size_t w = 0; w < words; ++w) row[w] ^= basis[r][w];
    size_t bit = 0;
    while (bit < Bonds.size() && !(row[bit / 64] >> (bit % 64) & 1)) ++bit;
    if (bit == Bonds.size()) continue;
    // Keep the basis reduced: the new leading bit leaves every other row.
    for (size_t r = 0; r < basis.size(); ++r)
      if (basis[r][bit / 64] >> (bit % 64) & 1)
        for (size_t w = 0; w < words; ++w) basis[r][w] ^= row[w];
    basis.push_back(std::move(row));
    lead.push_back(bit);
    if (basis.size() == cycles) return true;
  }
  return false;
}

// The placements and Kekule forms of the aromatic systems of one molecule.
class TRingHydrogens {
public:
  // GaveWay: the atoms whose hydrogens gave way to their double bond
  // (GiveAromaticAtomsTheirDoubleBond), by atom number.
  TRingHydrogens(const TMolecule& M, const std::vector<bool>& GaveWay, TWorkBudget& Budget)
      : Base(M), Conv(TAromaConvMolecule::MakeCopy(&M, true)), Rings(SmallAromaticRings(M, Budget)),
        FBudget(Budget), Local(size_t(M.AtomsCount()) + 1, -1), FGaveWay(GaveWay),
        FAtomBonds(BondsOfAtoms(M, Budget)) {}

  // The forms of System that name the drawn compound: every placement of hydrogens on its
  // pyrrole-type atoms (none, two, four ... as the atoms pair up) whose rings each hold
  // 4n + 2 pi electrons (a macrocycle: the whole system), of each count those leaving the
  // most rings aromatic by themselves; the form with none alone where it leaves every ring
  // aromatic by itself. False past the budget.
  bool FormsOf(const std::vector<int32_t>& System, std::vector<TSystemForm>& Forms);
  // Where each atom's bonds lie, by molecule number; empty past the budget.
  const std::vector<TAtomBonds>& AtomBonds() const { return FAtomBonds; }
  // Whether the last system asked of has an atom with an aromatic bond in no ring.
  bool HasChain() const {
    return std::find(S.OnChain.begin(), S.OnChain.end(), true) != S.OnChain.end();
  }
  // Whether the last system asked of has bonds out of its rings read both ways: such a system
  // is refused, its forms none; DoubleBondsOutWithoutForm where those bonds drawn double have no
  // Kekule form either.
  bool ReadingWithoutForm() const { return FReadingWithoutForm; }
  bool DoubleBondsOutWithoutForm() const { return FDoubleOutWithoutForm; }
  // Forms followed by each of them with its double bonds moved among StereoBonds of System:
  // one form for each set of double bonds there that some Kekule form of its hydrogens gives,
  // the form itself first. False past the budget.
  bool Variants(const std::vector<int32_t>& System, const std::vector<TSystemForm>& Forms,
                const std::vector<std::pair<int32_t, int32_t>>& StereoBonds,
                std::vector<TSystemForm>& Out);

private:
  void Gather(const std::vector<int32_t>& System);
  // FormsOf for a system with bonds out of its rings read both ways: none, the reading with
  // those bonds double asked for a Kekule form over the fewest hydrogens on its pyrrole-type
  // atoms. False past the budget.
  bool FormsOfReadings(std::vector<TSystemForm>& Forms);
  // What atom i gives its rings with (Placed) or without a hydrogen put on it.
  int32_t Electrons(size_t I, bool Placed) const;
  int32_t ElectronsOf(const std::vector<int32_t>& Atoms) const;
  bool Holds(const TRingCheck& Check) const;
  // The system kekulized over the hydrogens it carries and those placed on the local atoms
  // Placed. False when it has no Kekule form there; Over is set past the budget.
  bool TryForm(const std::vector<int32_t>& Placed, TSystemForm& Form, bool& Over);
  // The atoms free to take a double bond over the hydrogens placed on Placed (local atoms)
  // into FreeAtoms and FreeIndex; false where an atom with an aromatic bond in no ring is not
  // among them.
  bool FreeAtomsOf(const std::vector<int32_t>& Placed);
  // Form's bonds with the double bonds of Mate (by free atom).
  void SetBonds(const std::vector<int32_t>& Mate, TSystemForm& Form) const;
  // A Kekule form of the free atoms in which the first Count bonds of Edges (pairs of free
  // atoms) are double where Fixed holds 1 and single where 0: each free atom's partner into
  // Out. Found, NoForm where there is none, OverBudget past the budget.
  enum class TMatch { Found, NoForm, OverBudget };
  TMatch MatchFixed(const std::vector<std::pair<int32_t, int32_t>>& Edges,
                    const std::vector<int8_t>& Fixed, size_t Count, std::vector<int32_t>& Out);

  const TMolecule& Base;
  const std::unique_ptr<TAromaConvMolecule> Conv;
  const std::vector<std::vector<int32_t>> Rings;
  TWorkBudget& FBudget;
  std::vector<int32_t> Local; // molecule number -> local index of the gathered system
  TSystemAtoms S;
  std::vector<bool> PlacedNow; // the placement being decided, by local atom
  // A trial's working sets, kept from one trial to the next.
  TBlossomMatching Matching;
  std::vector<std::vector<int32_t>> Adj;
  std::vector<int32_t> Extra, FreeIndex, FreeAtoms, Mate;
  std::vector<std::vector<int32_t>> SubAdj; // MatchFixed's graph of the atoms left open
  std::vector<int32_t> SubAtoms, SubIndex, SubMate;
  const std::vector<bool> FGaveWay;
  const std::vector<TAtomBonds> FAtomBonds; // by molecule number; empty past the budget
  bool FReadingWithoutForm = false, FDoubleOutWithoutForm = false;
};

bool IsHuckel(int32_t Electrons) { return Electrons % 4 == 2; }

void TRingHydrogens::Gather(const std::vector<int32_t>& System) {
  for (int32_t a : S.Atoms) Local[size_t(a)] = -1;
  S = TSystemAtoms{};
  S.Atoms = System;
  const size_t n = System.size();
  for (size_t i = 0; i < n; ++i) Local[size_t(System[i])] = static_cast<int32_t>(i);
  S.Next.resize(n);
  S.Room.resize(n);
  S.Ion.resize(n);
  S.FixedDouble.resize(n);
  S.LoneElectrons.resize(n);
  S.Candidate.resize(n);
  S.OnChain.resize(n);
  S.StaysSingle.resize(n);
  const TAtomBonds noBonds;
  auto bondsOf = [&](int32_t A) -> const TAtomBonds& {
    return size_t(A) < FAtomBonds.size() ? FAtomBonds[size_t(A)] : noBonds;
  };
  for (size_t i = 0; i < n; ++i) {
    const int32_t a = System[i];
    const TAtom& atom = *Base.AtomPtr(a - 1);
    S.Room[i] = Conv->GetPossibleLinks(a) - Conv->GetOccupiedLinks(a, false);
    S.Ion[i] = AromaticRingIon(&atom) != TRingIon::None;
    S.LoneElectrons[i] = static_cast<int8_t>(
        RingAtomLoneElectrons(atom.Name, atom.Charge, AtomNeighbourCount(&atom)));
    S.OnChain[i] = size_t(a) < FAtomBonds.size() && FAtomBonds[size_t(a)].AromaticOnChain;
    S.Candidate[i] = MayLackRingHydrogen(atom) && !S.OnChain[i];
    for (const TNeighbour& e : atom.NB) {
      if (e.N <= 0) continue;
      const int32_t j = Local[size_t(e.N)];
      if (IsAromaticBond(e.Conn)) {
        S.Next[i].push_back(j);
        if (j > static_cast<int32_t>(i)) S.Bonds.push_back({static_cast<int32_t>(i), j});
      } else if (IsDoubleCode(e.Conn)) {
        const bool chain = Base.AtomPtr(e.N - 1)->Name == u"C " || OrderDigit(e.Conn) == bcRingDouble;
        const int8_t kind = j >= 0 ? kFixedInside : chain ? kFixedOutToChain : kFixedOutToOther;
        if (S.FixedDouble[i] == 0 || kind == kFixedOutToOther) S.FixedDouble[i] = kind;
      }
    }
    if (S.Candidate[i] && !S.Ion[i] && S.Room[i] == 0)
      S.HydrogenPlaces.push_back(static_cast<int32_t>(i));
    S.StaysSingle[i] = S.OnChain[i] && bondsOf(a).AromaticInRing == 0 && S.Room[i] < 0 &&
                       !S.Ion[i] && KeepsItsBondsSingle(atom);
  }
  // An atom whose one aromatic bond comes out of a ring that is aromatic through its atom there,
  // with room for the double bond its hydrogens gave way to: read both ways.
  for (size_t i = 0; i < n; ++i) {
    const int32_t a = System[i];
    if (!S.OnChain[i] || S.Next[i].size() != 1 || S.Room[i] != 0 || S.Ion[i] ||
        size_t(a) >= FGaveWay.size() || !FGaveWay[size_t(a)] ||
        bondsOf(S.Atoms[size_t(S.Next[i].front())]).AromaticInRing < 2)
      continue;
    S.Readings.push_back(static_cast<int32_t>(i));
  }
  std::sort(S.Bonds.begin(), S.Bonds.end());
  for (const std::vector<int32_t>& ring : Rings) {
    if (Local[size_t(ring.front())] < 0) continue;
    std::vector<int32_t> r;
    for (int32_t a : ring) r.push_back(Local[size_t(a)]);
    S.Rings.push_back(std::move(r));
  }
  S.Macrocycle = !RingsSpanEveryCycle(S.Rings, S.Bonds, n);
  if (S.Macrocycle) {
    for (const auto& [i, j] : S.Bonds) {
      std::vector<int32_t> ring = SmallestRingThrough(S.Next, i, j, FBudget);
      if (ring.size() <= 7) continue;
      std::sort(ring.begin(), ring.end());
      if (std::find(S.InnerRings.begin(), S.InnerRings.end(), ring) == S.InnerRings.end())
        S.InnerRings.push_back(std::move(ring));
    }
    if (S.InnerRings.empty()) {
      S.InnerRings.emplace_back(n);
      for (size_t i = 0; i < n; ++i) S.InnerRings.back()[i] = static_cast<int32_t>(i);
    }
  }
  std::vector<int32_t> place(n, -1);
  for (size_t k = 0; k < S.HydrogenPlaces.size(); ++k)
    place[size_t(S.HydrogenPlaces[k])] = static_cast<int32_t>(k);
  auto shared = [](const std::vector<int32_t>& A, const std::vector<int32_t>& B) {
    int32_t count = 0;
    for (int32_t a : A) count += std::count(B.begin(), B.end(), a) > 0 ? 1 : 0;
    return count;
  };
  for (const std::vector<int32_t>& ring : S.Rings) {
    if (std::none_of(ring.begin(), ring.end(), [&](int32_t i) { return place[size_t(i)] >= 0; }))
      continue;
    TRingCheck check;
    check.Atoms = ring;
    for (const std::vector<int32_t>& other : S.Rings) {
      if (&other == &ring || shared(ring, other) < 2) continue;
      std::vector<int32_t> both = ring;
      for (int32_t a : other)
        if (std::find(both.begin(), both.end(), a) == both.end()) both.push_back(a);
      check.Fused.push_back(std::move(both));
    }
    check.Decided = 0;
    for (int32_t a : ring) check.Decided = std::max(check.Decided, place[size_t(a)]);
    for (const std::vector<int32_t>& f : check.Fused)
      for (int32_t a : f) check.Decided = std::max(check.Decided, place[size_t(a)]);
    S.Checks.push_back(std::move(check));
  }
  std::stable_sort(S.Checks.begin(), S.Checks.end(),
                   [](const TRingCheck& A, const TRingCheck& B) { return A.Decided < B.Decided; });
}

int32_t TRingHydrogens::Electrons(size_t I, bool Placed) const {
  if (S.FixedDouble[I] == kFixedInside || S.FixedDouble[I] == kFixedOutToChain) return 1;
  if (S.FixedDouble[I] == kFixedOutToOther) return 0;
  // An atom that takes part in the matching gets its double bond there.
  if (!Placed && !S.Ion[I] && S.Room[I] >= 0) return 1;
  return S.LoneElectrons[I];
}

int32_t TRingHydrogens::ElectronsOf(const std::vector<int32_t>& Atoms) const {
  int32_t sum = 0;
  for (int32_t i : Atoms) sum += Electrons(size_t(i), PlacedNow[size_t(i)]);
  return sum;
}

bool TRingHydrogens::Holds(const TRingCheck& Check) const {
  if (IsHuckel(ElectronsOf(Check.Atoms))) return true;
  return std::any_of(Check.Fused.begin(), Check.Fused.end(),
                     [&](const std::vector<int32_t>& F) { return IsHuckel(ElectronsOf(F)); });
}

bool TRingHydrogens::FreeAtomsOf(const std::vector<int32_t>& Placed) {
  const size_t n = S.Atoms.size();
  std::vector<int32_t>& extra = Extra;
  extra.assign(n, 0);
  for (int32_t i : Placed) ++extra[size_t(i)];
  FreeIndex.assign(n, -1);
  FreeAtoms.clear();
  bool chainsTakePart = true;
  for (size_t i = 0; i < n; ++i) {
    if (!S.Ion[i] && S.Room[i] >= extra[i]) {
      FreeIndex[i] = static_cast<int32_t>(FreeAtoms.size());
      FreeAtoms.push_back(static_cast<int32_t>(i));
    } else if (S.OnChain[i] && !S.StaysSingle[i]) {
      // Its aromatic bond out of every ring holds its double bond or means nothing, unless
      // readers keep it single.
      chainsTakePart = false;
    }
  }
  return chainsTakePart;
}

void TRingHydrogens::SetBonds(const std::vector<int32_t>& Mate, TSystemForm& Form) const {
  Form.Bonds.clear();
  for (const auto& [i, j] : S.Bonds) {
    const int32_t fi = FreeIndex[size_t(i)], fj = FreeIndex[size_t(j)];
    const bool paired = fi >= 0 && fj >= 0 && Mate[size_t(fi)] == fj;
    Form.Bonds.push_back({{S.Atoms[size_t(i)], S.Atoms[size_t(j)]}, paired ? kbDouble : kbSingle});
  }
}

bool TRingHydrogens::TryForm(const std::vector<int32_t>& Placed, TSystemForm& Form, bool& Over) {
  const size_t n = S.Atoms.size();
  if (!FBudget.Spend(WorkSteps::PerTrialFormAtom * static_cast<int64_t>(n))) {
    Over = true;
    return false;
  }
  // Every atom with room for one more bond gets exactly one double bond among its aromatic
  // bonds, the others (ring ions, atoms whose valence is full) none: a perfect matching of
  // the free atoms, found exactly.
  if (!FreeAtomsOf(Placed) || FreeAtoms.size() % 2 != 0) return false;
  if (Adj.size() < FreeAtoms.size()) Adj.resize(FreeAtoms.size());
  for (size_t f = 0; f < FreeAtoms.size(); ++f) {
    Adj[f].clear();
    for (int32_t j : S.Next[size_t(FreeAtoms[f])])
      if (FreeIndex[size_t(j)] >= 0) Adj[f].push_back(FreeIndex[size_t(j)]);
  }
  if (Matching.Run(Adj, static_cast<int32_t>(FreeAtoms.size()), Mate, true, FBudget) < 0) {
    Over = FBudget.Spent();
    return false;
  }
  // A ring N, P or As of two connections left with neither a double bond nor a hydrogen
  // is a radical: no Kekule form of the drawn compound.
  for (size_t i = 0; i < n; ++i)
    if (S.Candidate[i] && Extra[i] == 0 && FreeIndex[i] < 0 && S.FixedDouble[i] == 0) return false;
  Form.PlacedH.clear();
  for (int32_t i : Placed) Form.PlacedH.push_back(S.Atoms[size_t(i)]);
  SetBonds(Mate, Form);
  return true;
}

bool TRingHydrogens::FormsOfReadings(std::vector<TSystemForm>& Forms) {
  // The double bonds out, each outer atom with the hydrogens it keeps then: a form with the
  // fewest hydrogens on the pyrrole-type atoms (each set of d places in lexicographic order of
  // their atoms, d from none up).
  const std::vector<int32_t>& places = S.HydrogenPlaces;
  const size_t m = places.size();
  TSystemForm form;
  bool over = false, found = false;
  std::vector<int32_t> placed;
  std::vector<size_t> pick;
  for (size_t d = 0; d <= m && !found; ++d) {
    pick.resize(d);
    for (size_t t = 0; t < d; ++t) pick[t] = t;
    while (!found) {
      placed.clear();
      for (size_t t : pick) placed.push_back(places[t]);
      found = TryForm(placed, form, over);
      if (over) return false;
      size_t t = d;
      while (t > 0 && pick[t - 1] == m - d + t - 1) --t;
      if (t == 0) break;
      ++pick[t - 1];
      for (size_t u = t; u < d; ++u) pick[u] = pick[u - 1] + 1;
    }
  }
  // Either way some reader reads another compound: the single bonds leave the ring atoms one
  // more than the double bonds do, so that of the two drawings as they stand at most one has a
  // Kekule form, and the other only with a hydrogen on a ring atom that the file leaves out (the
  // N-H of a lactam), which one reader places and another puts elsewhere or not at all.
  FReadingWithoutForm = true;
  FDoubleOutWithoutForm = !found;
  Forms.clear();
  return true;
}

bool TRingHydrogens::FormsOf(const std::vector<int32_t>& System, std::vector<TSystemForm>& Forms) {
  Forms.clear();
  FReadingWithoutForm = FDoubleOutWithoutForm = false;
  Gather(System);
  if (!S.Readings.empty()) return FormsOfReadings(Forms);
  const std::vector<int32_t>& places = S.HydrogenPlaces;
  const int32_t m = static_cast<int32_t>(places.size());
  PlacedNow.assign(S.Atoms.size(), false);
  TSystemForm form;
  bool over = false;
  // Nothing in question: the system as drawn.
  if (m == 0) {
    if (TryForm({}, form, over)) Forms.push_back(std::move(form));
    return !over;
  }
  // Every placement on the pyrrole-type atoms (a hydrogen on any other atom would name
  // another compound: cyclopentadiene of a cyclopentadienyl ring), decided atom by atom; a
  // ring is checked once its atoms and those of the rings fused to it are decided, so
  // that a ladder of pyrroles costs its rings, not two to the power of its nitrogens.
  // Each place is tried with its hydrogen first, so that placements come in the order of
  // their atoms.
  std::vector<int8_t> tried(size_t(m), -1); // -1 open, 0 with a hydrogen, 1 without
  std::vector<int32_t> placed;
  std::vector<size_t> checksBefore(size_t(m) + 1, 0); // S.Checks decided before each place
  for (int32_t t = 0, c = 0; t <= m; ++t) {
    while (size_t(c) < S.Checks.size() && S.Checks[size_t(c)].Decided < t) ++c;
    checksBefore[size_t(t)] = size_t(c);
  }
  // A macrocycle's inner rings hold 4n + 2 pi electrons in the drawn compound.
  int64_t innerAtoms = 0;
  for (const std::vector<int32_t>& ring : S.InnerRings)
    innerAtoms += static_cast<int64_t>(ring.size());
  auto innerRingsHold = [&] {
    return std::all_of(S.InnerRings.begin(), S.InnerRings.end(),
                       [&](const std::vector<int32_t>& R) { return IsHuckel(ElectronsOf(R)); });
  };
  int32_t t = 0;
  while (t >= 0) {
    if (t == m) {
      if (S.Macrocycle && !FBudget.Spend(WorkSteps::PerTrialFormAtom * innerAtoms)) return false;
      if (!S.Macrocycle || innerRingsHold()) {
        if (TryForm(placed, form, over)) {
          form.AromaticRings = 0;
          for (const TRingCheck& check : S.Checks)
            if (IsHuckel(ElectronsOf(check.Atoms))) ++form.AromaticRings;
          Forms.push_back(form);
        }
        if (over) return false;
      }
      --t;
      continue;
    }
    const size_t at = size_t(t);
    if (tried[at] == 1) {
      tried[at] = -1;
      --t;
      continue;
    }
    ++tried[at];
    if (tried[at] == 0) {
      PlacedNow[size_t(places[at])] = true;
      placed.push_back(places[at]);
    } else {
      PlacedNow[size_t(places[at])] = false;
      placed.pop_back();
    }
    const size_t begin = checksBefore[at], end = checksBefore[at + 1];
    if (!FBudget.Spend(WorkSteps::PerRingCheck * (1 + int64_t(end - begin)))) return false;
    bool holds = true;
    // In a macrocycle a ring may hold its electrons with the large ring only.
    if (!S.Macrocycle)
      for (size_t k = begin; k < end && holds; ++k) holds = Holds(S.Checks[k]);
    if (holds) ++t;
  }
  // A placement that leaves fewer rings aromatic by themselves than another of as many
  // hydrogens names a less aromatic tautomer than the drawing shows (2H-beta-carboline
  // beside 9H): of each count only the most aromatic stay.
  std::vector<int32_t> best(size_t(m) + 1, 0);
  for (const TSystemForm& f : Forms)
    best[f.PlacedH.size()] = std::max(best[f.PlacedH.size()], f.AromaticRings);
  std::erase_if(Forms, [&](const TSystemForm& f) { return f.AromaticRings < best[f.PlacedH.size()]; });
  // Where the form with none leaves every ring it checks aromatic by itself, a hydrogen placed
  // would leave its ring odd or of 4n electrons: the system has none to place
  // (5,6-dimethoxy-[1,2,5]oxadiazolo[3,4-b]pyrazine).
  const auto whole = std::find_if(Forms.begin(), Forms.end(), [&](const TSystemForm& f) {
    return f.PlacedH.empty() && f.AromaticRings == static_cast<int32_t>(S.Checks.size());
  });
  if (whole != Forms.end()) {
    TSystemForm keep = std::move(*whole);
    Forms.assign(1, std::move(keep));
  }
  return true;
}

TRingHydrogens::TMatch TRingHydrogens::MatchFixed(
    const std::vector<std::pair<int32_t, int32_t>>& Edges, const std::vector<int8_t>& Fixed,
    size_t Count, std::vector<int32_t>& Out) {
  const size_t free = FreeAtoms.size();
  if (!FBudget.Spend(WorkSteps::PerRingSearchBond * int64_t(free + Count)))
    return TMatch::OverBudget;
  Out.assign(free, -1);
  std::vector<std::pair<int32_t, int32_t>> single;
  for (size_t k = 0; k < Count; ++k) {
    const auto [a, b] = Edges[k];
    if (Fixed[k] == 0) {
      single.push_back({std::min(a, b), std::max(a, b)});
      continue;
    }
    if (Out[size_t(a)] >= 0 || Out[size_t(b)] >= 0) return TMatch::NoForm;
    Out[size_t(a)] = b;
    Out[size_t(b)] = a;
  }
  std::sort(single.begin(), single.end());
  SubIndex.assign(free, -1);
  SubAtoms.clear();
  for (size_t v = 0; v < free; ++v)
    if (Out[v] < 0) {
      SubIndex[v] = static_cast<int32_t>(SubAtoms.size());
      SubAtoms.push_back(static_cast<int32_t>(v));
    }
  if (SubAtoms.size() % 2 != 0) return TMatch::NoForm;
  if (SubAdj.size() < SubAtoms.size()) SubAdj.resize(SubAtoms.size());
  for (size_t k = 0; k < SubAtoms.size(); ++k) {
    const int32_t v = SubAtoms[k];
    SubAdj[k].clear();
    for (int32_t j : S.Next[size_t(FreeAtoms[size_t(v)])]) {
      const int32_t w = FreeIndex[size_t(j)];
      if (w < 0 || SubIndex[size_t(w)] < 0 ||
          std::binary_search(single.begin(), single.end(),
                             std::pair<int32_t, int32_t>{std::min(v, w), std::max(v, w)}))
        continue;
      SubAdj[k].push_back(SubIndex[size_t(w)]);
    }
  }
  if (Matching.Run(SubAdj, static_cast<int32_t>(SubAtoms.size()), SubMate, true, FBudget) < 0)
    return FBudget.Spent() ? TMatch::OverBudget : TMatch::NoForm;
  for (size_t k = 0; k < SubAtoms.size(); ++k)
    Out[size_t(SubAtoms[k])] = SubAtoms[size_t(SubMate[k])];
  return TMatch::Found;
}

bool TRingHydrogens::Variants(const std::vector<int32_t>& System,
                              const std::vector<TSystemForm>& Forms,
                              const std::vector<std::pair<int32_t, int32_t>>& StereoBonds,
                              std::vector<TSystemForm>& Out) {
  Out.clear();
  Gather(System);
  for (const TSystemForm& form : Forms) {
    std::vector<int32_t> placed;
    for (int32_t a : form.PlacedH) placed.push_back(Local[size_t(a)]);
    FreeAtomsOf(placed);
    // The bonds that may turn, as pairs of free atoms, and the form's own partners.
    std::vector<std::pair<int32_t, int32_t>> edges;
    for (const auto& [a, b] : StereoBonds) {
      const int32_t la = Local[size_t(a)], lb = Local[size_t(b)];
      if (la < 0 || lb < 0) continue;
      const int32_t fa = FreeIndex[size_t(la)], fb = FreeIndex[size_t(lb)];
      if (fa >= 0 && fb >= 0) edges.push_back({fa, fb});
    }
    std::vector<int32_t> mate(FreeAtoms.size(), -1);
    for (const auto& [key, code] : form.Bonds) {
      const int32_t fa = FreeIndex[size_t(Local[size_t(key.first)])];
      const int32_t fb = FreeIndex[size_t(Local[size_t(key.second)])];
      if (code == kbDouble && fa >= 0 && fb >= 0) {
        mate[size_t(fa)] = fb;
        mate[size_t(fb)] = fa;
      }
    }
    // Each item is a Kekule form whose first From bonds of edges are decided as in Fixed; it
    // stands for every form that agrees with it from there on, the others being split off
    // one bond at a time, each checked by a matching with the bonds before it fixed. Every
    // item ends as one set of double bonds among edges; none is met twice.
    struct TItem {
      size_t From;
      std::vector<int8_t> Fixed;
      std::vector<int32_t> Mate;
    };
    std::vector<TItem> work{{0, std::vector<int8_t>(edges.size(), -1), mate}};
    std::vector<int32_t> other;
    while (!work.empty()) {
      TItem item = std::move(work.back());
      work.pop_back();
      for (size_t k = item.From; k < edges.size(); ++k) {
        const int8_t own = item.Mate[size_t(edges[k].first)] == edges[k].second ? 1 : 0;
        item.Fixed[k] = static_cast<int8_t>(1 - own);
        const TMatch r = MatchFixed(edges, item.Fixed, k + 1, other);
        if (r == TMatch::OverBudget) return false;
        if (r == TMatch::Found) work.push_back({k + 1, item.Fixed, other});
        item.Fixed[k] = own;
      }
      TSystemForm v;
      v.PlacedH = form.PlacedH;
      v.AromaticRings = form.AromaticRings;
      SetBonds(item.Mate, v);
      Out.push_back(std::move(v));
    }
  }
  return true;
}

// M with one form of each system: hydrogens placed, aromatic bonds set, ring bonds marked. An
// aromatic bond drawn with either geometry that becomes double keeps it: the file does not
// give that double bond's E or Z. The copy and its ring bonds are paid from Budget
// (WorkSteps::PerPlacedAtom an atom); nil past it.
std::unique_ptr<TMolecule>
WithForms(const TMolecule& M, const std::vector<const TSystemForm*>& Forms, TWorkBudget& Budget) {
  if (!Budget.Spend(WorkSteps::PerPlacedAtom * M.AtomsCount())) return nullptr;
  std::unique_ptr<TMolecule> r = TMolecule::MakeCopy(&M);
  for (const TSystemForm* f : Forms) {
    for (int32_t a : f->PlacedH) ++r->AtomPtr(a - 1)->nH;
    for (const auto& [key, code] : f->Bonds)
      r->SetBond(key.first, key.second,
                 code == kbDouble && IsEitherStereo(M.GetBond(key.first, key.second))
                     ? MakeBondCode(EitherStereoDigit, bcDouble)
                     : code,
                 true);
  }
  r->MakeRingBonds(false, false);
  return r;
}

// The drawing with the hydrogens of one placement, its bonds still aromatic: two
// placements name one compound where these are the same molecule. The copy is paid from Budget
// (WorkSteps::PerPlacedAtom an atom); nil past it.
std::unique_ptr<TMolecule>
WithPlacedH(const TMolecule& M, const std::vector<const TSystemForm*>& Forms, TWorkBudget& Budget) {
  if (!Budget.Spend(WorkSteps::PerPlacedAtom * M.AtomsCount())) return nullptr;
  std::unique_ptr<TMolecule> r = TMolecule::MakeCopy(&M);
  for (const TSystemForm* f : Forms)
    for (int32_t a : f->PlacedH) ++r->AtomPtr(a - 1)->nH;
  return r;
}

// The rounds a placement's invariants are refined over its neighbours: two placements of one
// system differ within a few bonds of it.
constexpr int32_t kInvariantRounds = 6;

// Invariants of M's atoms that the same molecule drawn otherwise shares: each atom's element,
// charge, isotope, radical, hydrogens and connections, refined over its neighbours and bonds
// until no round tells more atoms apart (at most kInvariantRounds), sorted. Two molecules
// whose lists differ are not the same molecule. Each round is paid from Budget
// (WorkSteps::PerPlacedAtom an atom); empty past it.
std::vector<uint64_t> SortedInvariants(const TMolecule& M, TWorkBudget& Budget) {
  auto mix = [](uint64_t H, uint64_t V) {
    H ^= V + 0x9E3779B97F4A7C15ull + (H << 6) + (H >> 2);
    H *= 0xBF58476D1CE4E5B9ull;
    return H ^ (H >> 31);
  };
  const int32_t n = M.AtomsCount();
  std::vector<uint64_t> now(size_t(n) + 1), next(size_t(n) + 1);
  for (int32_t i = 1; i <= n; ++i) {
    const TAtom& a = *M.AtomPtr(i - 1);
    uint64_t h = 0;
    for (char16_t c : a.Name) h = mix(h, c);
    for (int64_t v : {int64_t(a.Charge), int64_t(a.Isotope), int64_t(a.RadicalType), int64_t(a.nH),
                      int64_t(AtomNeighbourCount(&a))})
      h = mix(h, uint64_t(v));
    now[size_t(i)] = h;
  }
  auto classes = [&](const std::vector<uint64_t>& V) {
    std::vector<uint64_t> s(V.begin() + 1, V.end());
    std::sort(s.begin(), s.end());
    return std::pair{s, size_t(std::unique(s.begin(), s.end()) - s.begin())};
  };
  auto [sorted, distinct] = classes(now);
  std::vector<uint64_t> around;
  for (int32_t round = 0; round < kInvariantRounds; ++round) {
    if (!Budget.Spend(WorkSteps::PerPlacedAtom * n)) return {};
    for (int32_t i = 1; i <= n; ++i) {
      around.clear();
      for (const TNeighbour& e : M.AtomPtr(i - 1)->NB)
        if (e.N > 0 && e.N <= n) around.push_back(mix(now[size_t(e.N)], uint64_t(e.Conn)));
      std::sort(around.begin(), around.end());
      uint64_t h = now[size_t(i)];
      for (uint64_t v : around) h = mix(h, v);
      next[size_t(i)] = h;
    }
    now.swap(next);
    auto [s, d] = classes(now);
    sorted = std::move(s);
    if (d == distinct) break;
    distinct = d;
  }
  return sorted;
}

// The aromatic bonds of System (molecule numbers) that lie in no ring of seven atoms or
// fewer, not drawn with either geometry: only a double bond there has an E or Z of its own in
// the standard InChI (a search of paths of up to six bonds from each, its steps paid from
// Budget). Empty past the budget.
std::vector<std::pair<int32_t, int32_t>> StereoBondsOf(const TMolecule& M,
                                                       const std::vector<int32_t>& System,
                                                       TWorkBudget& Budget) {
  std::vector<std::pair<int32_t, int32_t>> found;
  // Its table, one entry an atom.
  if (!Budget.Spend(WorkSteps::PerRingSearchBond * M.AtomsCount())) return {};
  std::vector<bool> reached(size_t(M.AtomsCount()) + 1, false);
  std::vector<int32_t> frontier, next, touched;
  // Whether B is reached from A within six bonds without the bond A-B itself.
  auto closesSmallRing = [&](int32_t A, int32_t B) {
    bool closes = false;
    frontier.assign(1, A);
    touched.assign(1, A);
    reached[size_t(A)] = true;
    for (int32_t d = 1; d <= 6 && !frontier.empty() && !closes; ++d) {
      next.clear();
      for (int32_t v : frontier)
        for (const TNeighbour& e : M.AtomPtr(v - 1)->NB) {
          if (e.N <= 0 || e.N > M.AtomsCount() || (v == A && e.N == B) || closes) continue;
          if (!Budget.Spend(WorkSteps::PerRingSearchBond)) break;
          if (e.N == B) closes = true;
          if (!reached[size_t(e.N)]) {
            reached[size_t(e.N)] = true;
            touched.push_back(e.N);
            next.push_back(e.N);
          }
        }
      frontier.swap(next);
    }
    for (int32_t v : touched) reached[size_t(v)] = false;
    return closes;
  };
  for (int32_t a : System)
    for (const TNeighbour& e : M.AtomPtr(a - 1)->NB) {
      // A bond drawn with either geometry has no E or Z in any form.
      if (e.N <= a || e.N > M.AtomsCount() || !IsAromaticBond(e.Conn) || IsEitherStereo(e.Conn))
        continue;
      const bool small = closesSmallRing(a, e.N);
      if (Budget.Spent()) return {};
      if (!small) found.push_back({a, e.N});
    }
  return found;
}

// The double bonds drawn with either geometry, not aromatic, from an atom of System whose
// smallest ring has more than seven atoms (a porphyrin drawn aromatic in part, its meso double
// bonds crossed): another Kekule form of that ring may move such a double bond to bonds the
// file's coordinates give an E or Z. Each as its atoms; its searches paid from Budget.
std::vector<std::pair<int32_t, int32_t>>
EitherDoubleBondsInLargeRings(const TMolecule& M, const std::vector<int32_t>& System,
                              TWorkBudget& Budget) {
  std::vector<std::pair<int32_t, int32_t>> found;
  std::vector<std::vector<int32_t>> next;
  for (int32_t a : System)
    for (const TNeighbour& e : M.AtomPtr(a - 1)->NB) {
      if (e.N <= 0 || e.N > M.AtomsCount() || IsAromaticBond(e.Conn) || !IsDoubleCode(e.Conn) ||
          !IsEitherStereo(e.Conn))
        continue;
      if (next.empty()) {
        if (!Budget.Spend(WorkSteps::PerRingSearchBond * M.AtomsCount())) return {};
        next.resize(size_t(M.AtomsCount()) + 1);
        for (int32_t v = 1; v <= M.AtomsCount(); ++v)
          for (const TNeighbour& f : M.AtomPtr(v - 1)->NB)
            if (f.N > 0 && f.N <= M.AtomsCount()) next[size_t(v)].push_back(f.N);
      }
      if (SmallestRingThrough(next, a, e.N, Budget).size() > 7) found.push_back({a, e.N});
      if (Budget.Spent()) return {};
    }
  return found;
}

// An InChI without its double-bond layer ("/b..."): two names alike but for it differ in the
// E or Z of some double bond only.
std::u16string WithoutDoubleBondLayer(std::u16string Inchi) {
  const size_t at = Inchi.find(u"/b");
  if (at != std::u16string::npos) Inchi.erase(at, Inchi.find(u'/', at + 2) - at);
  return Inchi;
}

} // namespace

TKekuleAnswer KekulizeAromaticSystems(TMolecule* Mol, const TStdInchiOf& InchiOf,
                                      TWorkBudget& Budget) {
  if (!Mol) return TKekuleAnswer::Done;
  const TWorkBudget::TStage rings(Budget, TWorkKind::Rings);
  const std::vector<std::vector<int32_t>> systems = AromaticSystems(*Mol);
  if (systems.empty()) return TKekuleAnswer::Done;
  // The drawing with room on each aromatic atom for its double bond.
  const std::unique_ptr<TMolecule> drawn = TMolecule::MakeCopy(Mol);
  const std::vector<bool> gaveWay = GiveAromaticAtomsTheirDoubleBond(*drawn);
  TRingHydrogens hydrogens(*drawn, gaveWay, Budget);
  if (Budget.Spent()) return TKekuleAnswer::OverBudget;
  std::vector<std::vector<TSystemForm>> forms(systems.size());
  for (size_t s = 0; s < systems.size(); ++s) {
    if (ChainReadDifferently(*drawn, systems[s], hydrogens.AtomBonds()))
      return TKekuleAnswer::ChainReadDifferently;
    if (!hydrogens.FormsOf(systems[s], forms[s])) return TKekuleAnswer::OverBudget;
    if (hydrogens.ReadingWithoutForm())
      return hydrogens.DoubleBondsOutWithoutForm() ? TKekuleAnswer::NoChainForm
                                                   : TKekuleAnswer::ExocyclicReadDifferently;
    if (forms[s].empty())
      return hydrogens.HasChain() ? TKekuleAnswer::NoChainForm : TKekuleAnswer::NoKekuleForm;
  }
  // Systems with bonds whose double bonds take an E or Z: each form of theirs the file allows.
  std::vector<std::vector<TSystemForm>> variants(systems.size());
  std::vector<size_t> turning;
  std::vector<std::pair<int32_t, int32_t>> crossed;
  if (InchiOf)
    for (size_t s = 0; s < systems.size(); ++s) {
      for (const auto& bond : EitherDoubleBondsInLargeRings(*drawn, systems[s], Budget))
        crossed.push_back(bond);
      const std::vector<std::pair<int32_t, int32_t>> stereo =
          StereoBondsOf(*drawn, systems[s], Budget);
      if (Budget.Spent()) return TKekuleAnswer::OverBudget;
      if (stereo.empty()) continue;
      if (!hydrogens.Variants(systems[s], forms[s], stereo, variants[s]))
        return TKekuleAnswer::OverBudget;
      turning.push_back(s);
    }
  // Each other system's forms are compared with the other systems held at their first: one
  // compound however each system's hydrogens sit (imidazole), or one standard InChI.
  std::vector<const TSystemForm*> first;
  for (const std::vector<TSystemForm>& f : forms) first.push_back(&f.front());
  const int64_t atoms = Mol->AtomsCount();
  std::unique_ptr<TMolecule> answer = WithForms(*drawn, first, Budget);
  if (!answer) return TKekuleAnswer::OverBudget;
  std::unique_ptr<TMolecule> firstPlaced;
  std::vector<uint64_t> firstInvariants;
  std::u16string firstName;
  // The name of the first forms, asked once; false where it is no answer.
  // The namer pays for each name from the budget.
  auto nameFirst = [&](TKekuleAnswer& Refusal) {
    if (!firstName.empty()) return true;
    firstName = InchiOf(*answer);
    // A name the library gave up on for the time left is no answer either way.
    Refusal = Budget.Spent() ? TKekuleAnswer::OverBudget : TKekuleAnswer::Ambiguous;
    return !firstName.empty();
  };
  TKekuleAnswer refusal = TKekuleAnswer::Done;
  for (size_t s = 0; s < systems.size(); ++s) {
    if (!variants[s].empty()) continue;
    for (size_t k = 1; k < forms[s].size(); ++k) {
      std::vector<const TSystemForm*> other = first;
      other[s] = &forms[s][k];
      // The two placements, compared as molecules: by their invariants first where a name
      // can decide (those that differ are no one molecule), then atom by atom.
      if (!firstPlaced) firstPlaced = WithPlacedH(*drawn, first, Budget);
      std::unique_ptr<TMolecule> otherPlaced = WithPlacedH(*drawn, other, Budget);
      if (!firstPlaced || !otherPlaced) return TKekuleAnswer::OverBudget;
      bool same = true;
      if (InchiOf) {
        if (firstInvariants.empty()) firstInvariants = SortedInvariants(*firstPlaced, Budget);
        same = SortedInvariants(*otherPlaced, Budget) == firstInvariants;
        if (Budget.Spent()) return TKekuleAnswer::OverBudget;
      }
      same = same && firstPlaced->Equal(otherPlaced.get(), false, Budget);
      if (Budget.Spent()) return TKekuleAnswer::OverBudget;
      if (same) continue;
      if (!InchiOf) return TKekuleAnswer::Ambiguous;
      if (!nameFirst(refusal)) return refusal;
      const std::unique_ptr<TMolecule> otherForms = WithForms(*drawn, other, Budget);
      if (!otherForms) return TKekuleAnswer::OverBudget;
      const std::u16string otherName = InchiOf(*otherForms);
      if (otherName.empty() && Budget.Spent()) return TKekuleAnswer::OverBudget;
      if (otherName != firstName) return TKekuleAnswer::Ambiguous;
    }
  }
  // A double bond of either geometry in a macrocycle matters only where the name it gives is
  // not the name with the E or Z the coordinates give it (a C=N aza bridge has none).
  if (!crossed.empty()) {
    if (!nameFirst(refusal)) return refusal;
    std::unique_ptr<TMolecule> decided = TMolecule::MakeCopy(answer.get());
    for (const auto& [a, b] : crossed)
      decided->SetBond(a, b, MakeBondCode(0, BondOrderCode(decided->GetBond(a, b))), true);
    const std::u16string name = InchiOf(*decided);
    if (name.empty() && Budget.Spent()) return TKekuleAnswer::OverBudget;
    if (name != firstName) return TKekuleAnswer::FormsDiffer;
  }
  // The turning systems in every combination of their forms: each is named, and must give
  // the first forms' name. A file whose names the budget cannot pay for all is refused before
  // the first is asked (the namer pays for each as it is asked).
  // Each combination is written into a molecule, then named.
  const int64_t affordable = std::max<int64_t>(Budget.Left(), 0) /
                             (WorkSteps::PerPlacedAtom * atoms + WorkSteps::NamingPrice(atoms));
  int64_t combinations = 1;
  for (size_t s : turning)
    combinations = std::min(affordable + 2, combinations * static_cast<int64_t>(variants[s].size()));
  if (combinations > 1) {
    // The first forms' name too, where it was not asked yet.
    if (combinations - (firstName.empty() ? 0 : 1) > affordable) {
      Budget.EndNow();
      return TKekuleAnswer::OverBudget;
    }
    if (!nameFirst(refusal)) return refusal;
    std::vector<size_t> at(turning.size(), 0);
    while (true) {
      size_t t = 0;
      while (t < at.size() && ++at[t] == variants[turning[t]].size()) at[t++] = 0;
      if (t == at.size()) break;
      std::vector<const TSystemForm*> other = first;
      for (size_t u = 0; u < turning.size(); ++u) other[turning[u]] = &variants[turning[u]][at[u]];
      const std::unique_ptr<TMolecule> forms = WithForms(*drawn, other, Budget);
      if (!forms) return TKekuleAnswer::OverBudget;
      const std::u16string name = InchiOf(*forms);
      if (name.empty() && Budget.Spent()) return TKekuleAnswer::OverBudget;
      if (name == firstName) continue;
      // Only an E or Z differs, or where a ring hydrogen sits.
      return WithoutDoubleBondLayer(name) == WithoutDoubleBondLayer(firstName)
                 ? TKekuleAnswer::FormsDiffer
                 : TKekuleAnswer::Ambiguous;
    }
  }
  for (int32_t i = 1; i <= Mol->AtomsCount(); ++i) {
    const TAtom* w = answer->AtomPtr(i - 1);
    Mol->AtomPtr(i - 1)->nH = w->nH;
    for (const TNeighbour& e : w->NB)
      if (e.N > i) Mol->SetBond(i, e.N, e.Conn, true);
  }
  return TKekuleAnswer::Done;
}

TKekuleAnswer KekulizeAromaticSystems(TMolecule* Mol, TWorkBudget& Budget) {
  return KekulizeAromaticSystems(Mol, nullptr, Budget);
}

int32_t MaximumMatching(const std::vector<std::vector<int32_t>>& Adj, std::vector<int32_t>& Mate,
                        TWorkBudget& Budget) {
  const TWorkBudget::TStage rings(Budget, TWorkKind::Rings);
  return TBlossomMatching().Run(Adj, static_cast<int32_t>(Adj.size()), Mate, false, Budget);
}

void InitKekulize() {
  KekulizeHook = [](TMolecule* Mol, bool TryH, int32_t& AddedH, int32_t& MaxAtomsWithoutDouble,
                    int32_t MaxNHToAdd, uint32_t Flags) {
    return KekulizeMolecule(Mol, TryH, AddedH, MaxAtomsWithoutDouble, MaxNHToAdd, Flags);
  };
}

void DoneKekulize() { KekulizeHook = nullptr; }
