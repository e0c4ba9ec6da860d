#include "chemcalc/kekulize.h"

#include <algorithm>
#include <limits>

#include "chemfiles/molfiletext.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/molhydro.h"
#include "molecule/moleculeproxy.h"
#include "molecule/valence.h"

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

// The element's list NextValence walks: oxidation states of a metal, valences otherwise.
std::vector<int32_t> ValenceList(const TElement* E) {
  std::vector<int32_t> r;
  if (!E) return r;
  for (const std::optional<int32_t>& v : ParseIntList(IsMetalElement(E) ? E->OxStates : E->Val))
    if (v) r.push_back(*v);
  return r;
}

int32_t DefaultElementValence(std::u16string_view Name) {
  if (Name == u"GE" || Name == u"SN" || Name == u"PB") return 4;
  if (Name == u"HG") return 2;
  const TElement* e = ElementOfSymbol(Name, false);
  if (!e) return 0;
  std::vector<int32_t> list = ValenceList(e);
  return list.empty() ? 0 : list.front();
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
  for (int32_t v : ValenceList(ElementOfSymbol(Name, false)))
    if (v > V) return v;
  return 0;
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

// The rings of five to seven atoms of M whose bonds are all aromatic, each once.
std::vector<std::vector<int32_t>> SmallAromaticRings(const TMolecule& M) {
  constexpr size_t MinSize = 5, MaxSize = 7;
  std::vector<std::vector<int32_t>> rings;
  std::vector<int32_t> path;
  auto walk = [&](auto&& Self, int32_t At) -> void {
    for (const TNeighbour& e : M.AtomPtr(At - 1)->NB) {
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
    }
  };
  for (int32_t a = 1; a <= M.AtomsCount(); ++a) {
    path = {a};
    walk(walk, a);
  }
  return rings;
}

// A ring nitrogen, phosphorus or arsenic atom of two connections without hydrogens: where
// its ring needs a pyrrole-type atom, the one whose hydrogen the drawing left out.
bool MayLackRingHydrogen(const TAtom& A) {
  int32_t connections = 0;
  for (const TNeighbour& e : A.NB)
    if (e.N > 0) ++connections;
  return connections == 2 && A.nH == 0 && A.Charge == 0 &&
         (A.Name == u"N " || A.Name == u"P " || A.Name == u"AS");
}

// What atom N of a Kekule form gives its aromatic ring: one electron for a double bond
// inside the system (Flagged), none for one out of it (a carbonyl carbon), two for a lone
// pair (pyrrole-type N, P, As, a chalcogen, a ring anion), none for an empty orbital.
int32_t PiElectrons(const TMolecule& M, int32_t N, const std::vector<bool>& Flagged) {
  const TAtom& a = *M.AtomPtr(N - 1);
  bool outside = false;
  for (const TNeighbour& e : a.NB) {
    if (e.N <= 0 || !IsDoubleCode(e.Conn)) continue;
    if (e.N < static_cast<int32_t>(Flagged.size()) && Flagged[size_t(e.N)]) return 1;
    outside = true;
  }
  if (outside) return 0;
  if (a.Charge == -1) return 2;
  if (a.Charge > 0 || a.Name == u"B ") return 0;
  if (a.Name == u"C " || a.Name == u"SI") return 1;
  return 2;
}

bool HasDoubleBond(const TAtom& A) {
  for (const TNeighbour& e : A.NB)
    if (e.N > 0 && IsDoubleCode(e.Conn)) return true;
  return false;
}

// One Kekule form of an aromatic system: the hydrogens placed and the codes its aromatic
// bonds take.
struct TSystemForm {
  std::vector<int32_t> PlacedH;
  std::vector<std::pair<TBondsSet::TKey, int32_t>> Bonds;
  int32_t AromaticRings = 0; // its rings of five to seven atoms with 4n + 2 pi electrons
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

// A Kekule form of System over the hydrogens M's atoms carry, by exhaustive search: every
// atom with an aromatic bond that has room for one more bond gets exactly one double bond
// among them, the others none. A ring anion, a three-connected chalcogen cation (the
// ring's lone pair) and a carbocation (its empty orbital) take none. Doubles receives the
// double bonds (smaller number first); false when there is no such form or the search
// passes its bound.
bool PerfectDoubleBonds(const TMolecule& M, const std::vector<int32_t>& System,
                        std::vector<std::pair<int32_t, int32_t>>& Doubles) {
  auto conv = TAromaConvMolecule::MakeCopy(&M, true);
  const size_t n = size_t(M.AtomsCount()) + 1;
  std::vector<bool> free(n, false);
  for (int32_t a : System) {
    const TAtom* atom = conv->AtomPtr(a - 1);
    const bool acceptor = atom->Name == u"C " && atom->Charge == 1;
    free[size_t(a)] = !IsAromaticRingDonorIon(atom) && !acceptor &&
                      conv->GetPossibleLinks(a) >= conv->GetOccupiedLinks(a, false);
  }
  std::vector<std::vector<int32_t>> next(n);
  for (int32_t a : System)
    if (free[size_t(a)])
      for (const TNeighbour& e : M.AtomPtr(a - 1)->NB)
        if (e.N > 0 && IsAromaticBond(e.Conn) && free[size_t(e.N)]) next[size_t(a)].push_back(e.N);
  std::vector<int32_t> mate(n, 0);
  int32_t steps = 0;
  // Matches the unmatched free atom with the fewest choices first.
  auto match = [&](auto&& Self) -> bool {
    int32_t pick = 0;
    size_t fewest = std::numeric_limits<size_t>::max();
    for (int32_t a : System) {
      if (!free[size_t(a)] || mate[size_t(a)] != 0) continue;
      size_t choices = 0;
      for (int32_t b : next[size_t(a)])
        if (mate[size_t(b)] == 0) ++choices;
      if (choices < fewest) {
        fewest = choices;
        pick = a;
      }
    }
    if (pick == 0) return true;
    for (int32_t b : next[size_t(pick)]) {
      if (mate[size_t(b)] != 0) continue;
      if (++steps > MaxKekuleSearchSteps) return false;
      mate[size_t(pick)] = b;
      mate[size_t(b)] = pick;
      if (Self(Self)) return true;
      mate[size_t(pick)] = mate[size_t(b)] = 0;
    }
    return false;
  };
  if (!match(match)) return false;
  Doubles.clear();
  for (int32_t a : System)
    if (free[size_t(a)] && mate[size_t(a)] > a) Doubles.push_back({a, mate[size_t(a)]});
  return true;
}

// The placements and Kekule forms of the aromatic systems of one molecule.
class TRingHydrogens {
public:
  explicit TRingHydrogens(const TMolecule& M) : Base(M), Rings(SmallAromaticRings(M)) {}

  // The admissible forms of System with the fewest hydrogens; false past the bound.
  bool FormsOf(const std::vector<int32_t>& System, std::vector<TSystemForm>& Forms) const;

private:
  // The system kekulized over the hydrogens it carries and those of Placed; false when it
  // has no Kekule form there or only one that names another compound.
  bool TryForm(const std::vector<int32_t>& System, const std::vector<int32_t>& Placed,
               TSystemForm& Form) const;

  const TMolecule& Base;
  const std::vector<std::vector<int32_t>> Rings;
};

bool TRingHydrogens::TryForm(const std::vector<int32_t>& System, const std::vector<int32_t>& Placed,
                             TSystemForm& Form) const {
  std::unique_ptr<TMolecule> withH = TMolecule::MakeCopy(&Base);
  for (int32_t a : Placed) ++withH->AtomPtr(a - 1)->nH;
  std::vector<bool> flagged(size_t(Base.AtomsCount()) + 1, false);
  for (int32_t a : System) flagged[size_t(a)] = true;
  // An exact search first: the kekulizer's own tries may miss a form a placement has; its
  // answer stays where the search finds none (atoms the search asks a double bond of that
  // the drawing leaves without, as a tropylium carbon).
  std::vector<std::pair<int32_t, int32_t>> doubles;
  if (PerfectDoubleBonds(*withH, System, doubles)) {
    Form.Bonds.clear();
    for (int32_t a : System)
      for (const TNeighbour& e : Base.AtomPtr(a - 1)->NB)
        if (e.N > a && IsAromaticBond(e.Conn)) {
          const bool dbl =
              std::find(doubles.begin(), doubles.end(), std::pair{a, e.N}) != doubles.end();
          Form.Bonds.push_back({{a, e.N}, dbl ? kbDouble : kbSingle});
        }
  } else {
    auto copy = TAromaConvMolecule::MakeCopy(withH.get(), true);
    for (int32_t a : System)
      if (IsAromaticRingDonorIon(copy->AtomPtr(a - 1)))
        for (const TNeighbour e : copy->AtomPtr(a - 1)->NB)
          if (e.N > 0 && IsAromaticBond(e.Conn)) copy->SetBond(a, e.N, kbSingle, true);
    if (copy->Dearomatize(false, 0, flagged) != 0) return false;
    Form.Bonds.clear();
    for (int32_t a : System)
      for (const TNeighbour& e : Base.AtomPtr(a - 1)->NB)
        if (e.N > a && IsAromaticBond(e.Conn)) {
          const int32_t c = copy->GetBond(a, e.N);
          if (c == 0 || IsAromaticBond(c)) return false;
          Form.Bonds.push_back({{a, e.N}, c});
        }
  }
  Form.PlacedH = Placed;
  for (const auto& [key, code] : Form.Bonds) withH->SetBond(key.first, key.second, code, true);
  const TMolecule& form = *withH;
  // A ring N, P or As of two connections left with neither a double bond nor a hydrogen
  // is a radical: no Kekule form of the drawn compound.
  for (int32_t a : System) {
    const TAtom& atom = *form.AtomPtr(a - 1);
    if (MayLackRingHydrogen(atom) && !HasDoubleBond(atom)) return false;
  }
  // An aromatic ring with an atom that may have lost its hydrogen holds 4n + 2 pi
  // electrons in a form of the drawn compound, alone or, fused, with its whole system (the
  // six-membered ring of an indolizine holds seven). A form without that names another
  // compound: every atom of a five-membered ring with a double bond (guanine without its
  // N-H hydrogens), a six-membered one with four (maleic hydrazide read as the diazene).
  auto huckel = [](int32_t Electrons) { return Electrons % 4 == 2; };
  int32_t systemElectrons = -1;
  Form.AromaticRings = 0;
  for (const std::vector<int32_t>& ring : Rings) {
    if (!flagged[size_t(ring.front())]) continue;
    bool candidate = false;
    int32_t electrons = 0;
    for (int32_t a : ring) {
      candidate = candidate || MayLackRingHydrogen(*Base.AtomPtr(a - 1));
      electrons += PiElectrons(form, a, flagged);
    }
    if (huckel(electrons)) ++Form.AromaticRings;
    if (!candidate || huckel(electrons)) continue;
    if (systemElectrons < 0) {
      systemElectrons = 0;
      for (int32_t a : System) systemElectrons += PiElectrons(form, a, flagged);
    }
    if (!huckel(systemElectrons)) return false;
  }
  return true;
}

bool TRingHydrogens::FormsOf(const std::vector<int32_t>& System,
                             std::vector<TSystemForm>& Forms) const {
  Forms.clear();
  TSystemForm form;
  if (TryForm(System, {}, form)) {
    Forms.push_back(std::move(form));
    return true;
  }
  // The file left out the hydrogens of pyrrole-type atoms: every placement of the fewest
  // that gives a Kekule form. A hydrogen on any other atom would name another compound
  // (cyclopentadiene of a cyclopentadienyl ring).
  std::vector<int32_t> candidates;
  for (int32_t a : System)
    if (MayLackRingHydrogen(*Base.AtomPtr(a - 1))) candidates.push_back(a);
  const int32_t n = static_cast<int32_t>(candidates.size());
  int32_t tried = 0;
  for (int32_t k = 1; k <= std::min(n, MaxPlacedRingHydrogens) && Forms.empty(); ++k) {
    std::vector<int32_t> idx(static_cast<size_t>(k)), placed(static_cast<size_t>(k));
    for (int32_t i = 0; i < k; ++i) idx[size_t(i)] = i;
    while (true) {
      if (++tried > MaxRingHydrogenTrials) return false;
      for (int32_t i = 0; i < k; ++i) placed[size_t(i)] = candidates[size_t(idx[size_t(i)])];
      if (TryForm(System, placed, form)) Forms.push_back(form);
      // The next combination in lexicographic order.
      int32_t i = k - 1;
      while (i >= 0 && idx[size_t(i)] == n - k + i) --i;
      if (i < 0) break;
      ++idx[size_t(i)];
      for (int32_t j = i + 1; j < k; ++j) idx[size_t(j)] = idx[size_t(j - 1)] + 1;
    }
  }
  // A placement that leaves fewer of the rings drawn aromatic with 4n + 2 electrons than
  // another names a less aromatic tautomer than the drawing shows (2H-beta-carboline beside
  // 9H): only the most aromatic placements stay.
  int32_t best = 0;
  for (const TSystemForm& f : Forms) best = std::max(best, f.AromaticRings);
  std::erase_if(Forms, [best](const TSystemForm& f) { return f.AromaticRings < best; });
  return true;
}

// M with one form of each system: hydrogens placed, aromatic bonds set, ring bonds marked.
std::unique_ptr<TMolecule> WithForms(const TMolecule& M,
                                     const std::vector<const TSystemForm*>& Forms) {
  std::unique_ptr<TMolecule> r = TMolecule::MakeCopy(&M);
  for (const TSystemForm* f : Forms) {
    for (int32_t a : f->PlacedH) ++r->AtomPtr(a - 1)->nH;
    for (const auto& [key, code] : f->Bonds) r->SetBond(key.first, key.second, code, true);
  }
  r->MakeRingBonds(false, false);
  return r;
}

// The drawing with the hydrogens of one placement, its bonds still aromatic: two
// placements name one compound where these are the same molecule.
std::unique_ptr<TMolecule> WithPlacedH(const TMolecule& M,
                                       const std::vector<const TSystemForm*>& Forms) {
  std::unique_ptr<TMolecule> r = TMolecule::MakeCopy(&M);
  for (const TSystemForm* f : Forms)
    for (int32_t a : f->PlacedH) ++r->AtomPtr(a - 1)->nH;
  return r;
}

} // namespace

TKekuleAnswer KekulizeAromaticSystems(TMolecule* Mol, const TStdInchiOf& InchiOf) {
  if (!Mol) return TKekuleAnswer::Done;
  const std::vector<std::vector<int32_t>> systems = AromaticSystems(*Mol);
  if (systems.empty()) return TKekuleAnswer::Done;
  const TRingHydrogens hydrogens(*Mol);
  std::vector<std::vector<TSystemForm>> forms(systems.size());
  size_t combinations = 1;
  for (size_t s = 0; s < systems.size(); ++s) {
    if (!hydrogens.FormsOf(systems[s], forms[s])) return TKekuleAnswer::TooManyPlacements;
    if (forms[s].empty()) return TKekuleAnswer::NoKekuleForm;
    combinations *= forms[s].size();
    if (combinations > size_t(MaxNamedPlacements)) return TKekuleAnswer::TooManyPlacements;
  }
  // Every combination of the systems' forms, the first system's forms changing fastest.
  std::vector<std::vector<const TSystemForm*>> all;
  for (size_t c = 0; c < combinations; ++c) {
    std::vector<const TSystemForm*> one;
    size_t rest = c;
    for (const std::vector<TSystemForm>& f : forms) {
      one.push_back(&f[rest % f.size()]);
      rest /= f.size();
    }
    all.push_back(std::move(one));
  }
  std::unique_ptr<TMolecule> answer = WithForms(*Mol, all.front());
  if (all.size() > 1) {
    // One compound however the hydrogens sit (imidazole), or one standard InChI for all.
    bool same = true;
    const std::unique_ptr<TMolecule> first = WithPlacedH(*Mol, all.front());
    for (size_t c = 1; c < all.size() && same; ++c)
      same = first->Equal(WithPlacedH(*Mol, all[c]).get(), false);
    if (!same) {
      if (!InchiOf) return TKekuleAnswer::Ambiguous;
      const std::u16string name = InchiOf(*answer);
      if (name.empty()) return TKekuleAnswer::Ambiguous;
      for (size_t c = 1; c < all.size(); ++c)
        if (InchiOf(*WithForms(*Mol, all[c])) != name) return TKekuleAnswer::Ambiguous;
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

bool KekulizeAromaticSystems(TMolecule* Mol) {
  return KekulizeAromaticSystems(Mol, nullptr) == TKekuleAnswer::Done;
}

void InitKekulize() {
  KekulizeHook = [](TMolecule* Mol, bool TryH, int32_t& AddedH, int32_t& MaxAtomsWithoutDouble,
                    int32_t MaxNHToAdd, uint32_t Flags) {
    return KekulizeMolecule(Mol, TryH, AddedH, MaxAtomsWithoutDouble, MaxNHToAdd, Flags);
  };
}

void DoneKekulize() { KekulizeHook = nullptr; }
