#include "chemcalc/kekulize.h"

#include <algorithm>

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

// The five-membered rings of M whose bonds are all aromatic, each once.
std::vector<std::vector<int32_t>> AromaticFiveRings(const TMolecule& M) {
  constexpr size_t RingSize = 5;
  std::vector<std::vector<int32_t>> rings;
  std::vector<int32_t> path;
  auto walk = [&](auto&& Self, int32_t At) -> void {
    for (const TNeighbour& e : M.AtomPtr(At - 1)->NB) {
      if (e.N <= 0 || !IsAromaticBond(e.Conn)) continue;
      if (path.size() == RingSize) {
        // Closed, each ring once: from its smallest atom, towards the smaller neighbour.
        if (e.N == path.front() && path[1] < path.back()) rings.push_back(path);
        continue;
      }
      if (e.N <= path.front() || std::find(path.begin(), path.end(), e.N) != path.end())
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

bool HasDoubleBond(const TAtom& A) {
  for (const TNeighbour& e : A.NB)
    if (e.N > 0 && IsDoubleCode(e.Conn)) return true;
  return false;
}

// Each aromatic system of Mol kekulized in place; false when one has no Kekule form.
bool KekulizeSystemsOf(TMolecule* Mol) {
  // A five-membered aromatic ring holds a pyrrole-type atom, one without a double bond. A
  // Kekule form that gives every atom of such a ring a double bond, where the ring has an
  // atom that may have lost its hydrogen, names another compound (porphine or guanine
  // written aromatic without their N-H hydrogens): no Kekule form for the drawing's.
  const std::vector<std::vector<int32_t>> fiveRings = AromaticFiveRings(*Mol);
  auto aromatic = [Mol] {
    for (const TAtom* a : *Mol)
      if (AromaticBondCount(*a) > 0) return true;
    return false;
  };
  int32_t added = 0, withoutDouble = 0;
  // Hydrogens only for the systems that have no Kekule form as drawn: the first pass leaves
  // just those aromatic. A hydrogen anywhere but on a pyrrole-type atom would make another
  // compound (cyclopentadiene of a cyclopentadienyl ring).
  KekulizeMolecule(Mol, false, added, withoutDouble, 0, kekBySystem | kekHydrogensTaken);
  if (aromatic()) {
    std::vector<bool> mayTakeH;
    for (const TAtom* a : *Mol) mayTakeH.push_back(MayLackRingHydrogen(*a));
    std::vector<uint8_t> nH;
    for (const TAtom* a : *Mol) nH.push_back(a->nH);
    KekulizeMolecule(Mol, true, added, withoutDouble, MaxPlacedRingHydrogens,
                     kekBySystem | kekHydrogensTaken);
    for (int32_t i = 0; i < Mol->AtomsCount(); ++i)
      if (Mol->AtomPtr(i)->nH != nH[size_t(i)] && !mayTakeH[size_t(i)]) return false;
  }
  if (aromatic()) return false;
  for (const std::vector<int32_t>& ring : fiveRings) {
    bool candidate = false, allDouble = true;
    for (int32_t a : ring) {
      const TAtom& atom = *Mol->AtomPtr(a - 1);
      candidate = candidate || MayLackRingHydrogen(atom);
      allDouble = allDouble && HasDoubleBond(atom);
    }
    if (candidate && allDouble) return false;
  }
  return true;
}

} // namespace

bool KekulizeAromaticSystems(TMolecule* Mol) {
  if (!Mol) return true;
  // Worked on a copy: a refused drawing stays as it was.
  const std::unique_ptr<TMolecule> work = TMolecule::MakeCopy(Mol);
  if (!KekulizeSystemsOf(work.get())) return false;
  for (int32_t i = 1; i <= Mol->AtomsCount(); ++i) {
    const TAtom* w = work->AtomPtr(i - 1);
    Mol->AtomPtr(i - 1)->nH = w->nH;
    for (const TNeighbour& e : w->NB)
      if (e.N > i) Mol->SetBond(i, e.N, e.Conn, true);
  }
  return true;
}

void InitKekulize() {
  KekulizeHook = [](TMolecule* Mol, bool TryH, int32_t& AddedH, int32_t& MaxAtomsWithoutDouble,
                    int32_t MaxNHToAdd, uint32_t Flags) {
    return KekulizeMolecule(Mol, TryH, AddedH, MaxAtomsWithoutDouble, MaxNHToAdd, Flags);
  };
}

void DoneKekulize() { KekulizeHook = nullptr; }
