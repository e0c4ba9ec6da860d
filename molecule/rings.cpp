#include "molecule/rings.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "core/basestream.h"
#include "core/dynarrays.h"
#include "molecule/moleculs.h"

namespace {

// Position of N in A (0-based), -1 when absent.
int32_t PositionOf(const TDynInt32Array& A, int32_t N) {
  auto it = std::find(A.begin(), A.end(), N);
  return it == A.end() ? -1 : static_cast<int32_t>(it - A.begin());
}

// Every consecutive pair of the walk, the closing one included, is bonded.
bool IsClosedWalk(const TRing& R, const TMolConnectionMatrix& Matr) {
  for (int32_t i = 0; i < R.Size; ++i)
    if (!Matr.IsBonded(R.ByBonds[i], R.ByBonds[(i + 1) % R.Size])) return false;
  return true;
}

// Neighbours satisfying InRing; gaps in the table (after deletions) are skipped, not taken
// as its end.
template <class F>
int32_t RingNeighbourCount(const TAtom* A, F InRing) {
  int32_t n = 0;
  if (A)
    for (const TNeighbour& e : A->NB)
      if (e.N > 0 && InRing(e.N)) ++n;
  return n;
}

} // namespace

// ---- TRing ----

TRing::TRing(int32_t ASize) : Size(std::max(ASize, 0)), Mem(Size, 0), ByBonds(Size, 0) {}

std::unique_ptr<TRing> TRing::CreateEx(int32_t ASize, std::span<const int32_t> Atoms) {
  auto r = std::make_unique<TRing>(ASize);
  const size_t n = std::min(Atoms.size(), static_cast<size_t>(r->Size));
  std::copy_n(Atoms.begin(), n, r->Mem.begin());
  return r;
}

std::unique_ptr<TRing> TRing::CreateByChain(TMolecule* M, std::span<const int32_t> Chain) {
  auto r = std::make_unique<TRing>(0);
  if (!M || Chain.size() < 3) r->RaiseFail();
  TDynBooleanArray marked(M->AtomsCount() + 1, false);
  for (int32_t a : Chain)
    if (a >= 1 && a <= M->AtomsCount()) marked[a] = true;
  for (int32_t a = 1; a <= M->AtomsCount(); ++a)
    if (marked[a]) r->Put(r->Size + 1, a);
  if (r->Size < 1 || !r->SortByBonds(M)) r->RaiseFail();
  return r;
}

std::unique_ptr<TRing> TRing::PackCopy(const TRing& R) {
  auto r = std::make_unique<TRing>(0);
  for (int32_t a : R.Mem)
    if (a > 0) r->Put(r->Size + 1, a);
  std::fill(r->ByBonds.begin(), r->ByBonds.end(), 0);
  r->Number = R.Number;
  return r;
}

std::unique_ptr<TRing> TRing::CopySorting(TMolecule* Mol, const TRing& R, int32_t N1, int32_t N2) {
  auto r = PackCopy(R);
  if (r->Size < 2 || !Mol) return r;
  r->ByBonds[0] = N1;
  r->ByBonds[1] = N2;
  for (int32_t i = 2; i < r->Size; ++i) {
    const int32_t prev = r->ByBonds[i - 1], before = r->ByBonds[i - 2];
    const TAtom* a = Mol->AtomPtr(prev - 1);
    int32_t next = 0;
    if (a)
      for (const TNeighbour& e : a->NB)
        if (e.N > 0 && e.N != before && r->HasAtom(e.N)) {
          next = e.N;
          break;
        }
    r->ByBonds[i] = next;
  }
  return r;
}

std::unique_ptr<TRing> TRing::Merge(const TRing& R1, const TRing& R2, TMolecule* Mol) {
  auto r = std::make_unique<TRing>(0);
  if (!Mol) r->RaiseFail();
  const int32_t n = Mol->AtomsCount();
  // Membership by atom number: 1 in R1, 2 in R2, 3 in both.
  std::vector<uint8_t> in(n + 1, 0);
  for (int32_t a : R1.Mem)
    if (a >= 1 && a <= n) in[a] |= 1;
  for (int32_t a : R2.Mem)
    if (a >= 1 && a <= n) in[a] |= 2;
  auto common = [&](int32_t b) { return b <= n && in[b] == 3; };
  for (int32_t a = 1; a <= n; ++a) {
    if (in[a] == 0) continue;
    const bool inner = in[a] == 3 && RingNeighbourCount(Mol->AtomPtr(a - 1), common) > 1;
    if (!inner) r->Put(r->Size + 1, a);
  }
  if (r->Size < 3 || !r->SortByBonds(Mol) || !IsClosedWalk(*r, *Mol->GetConnMatrix()))
    r->RaiseFail();
  return r;
}

std::unique_ptr<TRing> TRing::Load(TBaseStream& S) {
  auto r = std::make_unique<TRing>(0);
  const int32_t size = S.ReadInt16();
  r->Syst = S.ReadInt16();
  r->Aroma = S.ReadBoolean();
  // A ring without atoms is damage.
  if (size <= 0 || !S.Valid()) r->RaiseFail();
  r->SetSize(size);
  for (int32_t& a : r->Mem) a = S.ReadInt16();
  for (int32_t& a : r->ByBonds) a = S.ReadInt16();
  if (!S.Valid()) r->RaiseFail();
  return r;
}

void TRing::Store(TBaseStream& S) const {
  S.WriteInt16(static_cast<int16_t>(Size));
  S.WriteInt16(static_cast<int16_t>(Syst));
  S.WriteBoolean(Aroma);
  for (int32_t a : Mem) S.WriteInt16(static_cast<int16_t>(a));
  for (int32_t a : ByBonds) S.WriteInt16(static_cast<int16_t>(a));
}

int32_t TRing::Compare(const TRing* R) const {
  if (Size != R->Size) return Size < R->Size ? -1 : 1;
  for (int32_t i = 0; i < Size; ++i)
    if (Mem[i] != R->Mem[i]) return Mem[i] < R->Mem[i] ? -1 : 1;
  return 0;
}

bool TRing::SortByBonds(TMolecule* M) { return SortByBondsByConnMatrix(*M->GetConnMatrix()); }

namespace {

// Rings of up to this many atoms walk in scratch arrays on the stack.
constexpr size_t kRingScratch = 16;

// The walk of SortByBondsByConnMatrix over the ring's adjacency by position: the neighbours
// of position j at Adj[Adj[j] .. Adj[j + 1]), in position order.
bool WalkRingByBonds(const TDynInt32Array& Mem, std::span<const int32_t> Adj, int32_t Size,
                     TDynInt32Array& ByBonds) {
  auto neighbours = [&](int32_t J) {
    return std::span<const int32_t>(Adj.data() + Adj[J], Adj.data() + Adj[J + 1]);
  };
  TScratchArray<bool, kRingScratch> taken(size_t(Size), false);
  ByBonds[0] = Mem[0];
  taken[0] = true;
  int32_t prev = 0; // position of ByBonds[i - 1]
  for (int32_t i = 1; i < Size; ++i) {
    int32_t best = -1, bestCount = 0;
    for (int32_t j : neighbours(prev)) {
      if (taken[j]) continue;
      // Ring atoms still free (and the first) bonded to the candidate, the previous one
      // not counted.
      int32_t count = 0;
      for (int32_t k : neighbours(j))
        if ((!taken[k] || k == 0) && k != prev) ++count;
      if (best < 0 || count < bestCount) {
        best = j;
        bestCount = count;
      }
    }
    if (best < 0) break;
    ByBonds[i] = Mem[best];
    taken[best] = true;
    prev = best;
  }
  return std::find(ByBonds.begin(), ByBonds.end(), 0) == ByBonds.end();
}

} // namespace

bool TRing::SortByBondsByConnMatrix(const TMolConnectionMatrix& Matr) {
  ByBonds.assign(Size, 0);
  if (Size == 0) return true;
  // The ring's own adjacency by position, asked of the matrix once, kept in one array (this
  // runs for every ring read): the offsets first, the neighbours of position j at
  // [adj[j], adj[j + 1]). Room for two neighbours each and a few chords.
  std::vector<int32_t> adj(Size + 1);
  adj.reserve(4 * static_cast<size_t>(Size) + 1);
  for (int32_t j = 0; j < Size; ++j) {
    adj[j] = static_cast<int32_t>(adj.size());
    for (int32_t k = 0; k < Size; ++k)
      if (k != j && Matr.IsBonded(Mem[j], Mem[k])) adj.push_back(k);
  }
  adj[Size] = static_cast<int32_t>(adj.size());
  return WalkRingByBonds(Mem, adj, Size, ByBonds);
}

bool TRing::SortByBondsByTables(const TMolecule& M) {
  const bool sorted = std::is_sorted(Mem.begin(), Mem.end());
  ByBonds.assign(Size, 0);
  if (Size == 0) return true;
  // The adjacency the matrix would give (a row per atom: its table's entries with a bond
  // code, inside the molecule), each position's neighbours found by halving in Mem and kept
  // in position order, once each: the offsets, then at most a table's entries per position.
  const int32_t n = M.AtomsCount();
  const size_t room = (size_t(Size) + 1) + size_t(Size) * MaxNeighbours;
  TScratchArray<int32_t, 8 * kRingScratch> adj(room);
  size_t end = size_t(Size) + 1;
  for (int32_t j = 0; j < Size; ++j) {
    const size_t from = end;
    adj[size_t(j)] = static_cast<int32_t>(from);
    if (const TAtom* a = M.AtomPtr(Mem[j] - 1))
      for (const TNeighbour& e : a->NB) {
        if (e.N < 1 || e.N > n || e.Conn == 0) continue;
        const auto at = sorted ? std::lower_bound(Mem.begin(), Mem.end(), e.N)
                               : std::find(Mem.begin(), Mem.end(), e.N);
        if (at == Mem.end() || *at != e.N) continue;
        const auto k = static_cast<int32_t>(at - Mem.begin());
        if (k != j) adj[end++] = k;
      }
    // Two or three entries as a rule: sorted in place, one by one.
    int32_t* row = adj.data() + from;
    int32_t* rowEnd = adj.data() + end;
    for (int32_t* i = row + 1; i < rowEnd; ++i)
      for (int32_t* k = i; k > row && *(k - 1) > *k; --k) std::iter_swap(k - 1, k);
    end = size_t(std::unique(row, rowEnd) - adj.data());
  }
  adj[size_t(Size)] = static_cast<int32_t>(end);
  return WalkRingByBonds(Mem, std::span<const int32_t>(adj.data(), end), Size, ByBonds);
}

void TRing::Put(int32_t N, int32_t A) {
  if (N < 1) return;
  if (N > Size) SetSize(N);
  Mem[N - 1] = A;
}

int32_t TRing::Get(int32_t N) const { return N >= 1 && N <= Size ? Mem[N - 1] : 0; }

int32_t TRing::GetNext(int32_t NAtom) const {
  const int32_t p = PositionOf(ByBonds, NAtom);
  return p < 0 ? 0 : ByBonds[(p + 1) % ByBonds.size()];
}

int32_t TRing::GetPrev(int32_t NAtom) const {
  const int32_t p = PositionOf(ByBonds, NAtom);
  const int32_t n = static_cast<int32_t>(ByBonds.size());
  return p < 0 ? 0 : ByBonds[(p + n - 1) % n];
}

bool TRing::GetBond(int32_t I, int32_t& N1, int32_t& N2) const {
  if (I < 1 || I > Size) return false;
  N1 = ByBonds[I - 1];
  N2 = ByBonds[I % Size];
  return true;
}

bool TRing::HasBond(int32_t AtomN1, int32_t AtomN2) const {
  for (int32_t i = 0; i < Size; ++i) {
    const int32_t a = ByBonds[i], b = ByBonds[(i + 1) % Size];
    if ((a == AtomN1 && b == AtomN2) || (a == AtomN2 && b == AtomN1)) return true;
  }
  return false;
}

void TRing::SetSize(int32_t ASize) {
  if (ASize <= Size) return;
  Size = ASize;
  Mem.resize(Size, 0);
  ByBonds.resize(Size, 0);
}

void TRing::InsertAtom(int32_t N) {
  for (int32_t i = 0; i < Size; ++i) {
    if (Mem[i] == 0) {
      Mem[i] = N;
      return;
    }
    if (Mem[i] > N) {
      // The last entry is lost.
      std::copy_backward(Mem.begin() + i, Mem.end() - 1, Mem.end());
      Mem[i] = N;
      return;
    }
  }
}

void TRing::DeleteAtom(int32_t N) {
  const int32_t p = PositionOf(Mem, N);
  if (p < 0) return;
  std::copy(Mem.begin() + p + 1, Mem.end(), Mem.begin() + p);
  Mem.back() = 0;
}

int32_t TRing::FindAtom(int32_t N) const {
  const int32_t p = PositionOf(Mem, N);
  return p < 0 ? -1 : p + 1;
}

int32_t TRing::GetDistance(int32_t AtomN1, int32_t AtomN2) const {
  const int32_t p1 = PositionOf(ByBonds, AtomN1), p2 = PositionOf(ByBonds, AtomN2);
  if (p1 < 0 || p2 < 0) return -1;
  if (p1 == p2) return 1;
  const int32_t d = std::abs(p1 - p2);
  return std::min(d + 1, Size - d + 1);
}

bool TRing::ConnectedWith(TMolecule* M, const TRing* R) const {
  if (!M || !R) return false;
  for (int32_t a : Mem) {
    if (a <= 0 || !R->HasAtom(a)) continue;
    const TAtom* atom = M->AtomPtr(a - 1);
    if (RingNeighbourCount(atom, [&](int32_t b) { return HasAtom(b) && R->HasAtom(b); }) > 0)
      return true;
  }
  return false;
}

bool TRing::FusedWith(TMolecule* M, const TRing* R) const {
  (void)M;
  if (!R) return false;
  return std::count_if(Mem.begin(), Mem.end(), [R](int32_t a) { return a > 0 && R->HasAtom(a); }) ==
         1;
}

bool TRing::BridgedWith(TMolecule* M, const TRing* R) const {
  (void)M;
  if (!R) return false;
  int32_t shared = 0;
  for (int32_t i = 1; i <= Size; ++i) {
    int32_t a, b;
    if (GetBond(i, a, b) && R->HasBond(a, b) && ++shared >= 2) return true;
  }
  return false;
}

bool TRing::IsHetero(TMolecule* M) const {
  if (!Aroma || !M) return false;
  return std::any_of(Mem.begin(), Mem.end(),
                     [M](int32_t a) { return M->GetName(a) != CarbonName; });
}

bool TRing::CompressRing(TMolecule* aM) {
  if (!aM) return false;
  if (std::any_of(Mem.begin(), Mem.end(), [](int32_t a) { return a < 1; })) return false;
  // The detector gives its atoms in number order: membership by halving then.
  const bool sorted = std::is_sorted(Mem.begin(), Mem.end());
  auto inRing = [this, sorted](int32_t b) {
    return sorted ? std::binary_search(Mem.begin(), Mem.end(), b) : HasAtom(b);
  };
  // The counts are taken before any atom goes; the atoms kept are listed only where one goes
  // (seldom: a ring found is most often whole).
  const auto keeps = [&](int32_t a) { return RingNeighbourCount(aM->AtomPtr(a - 1), inRing) >= 2; };
  int32_t most = 0; // the most ring neighbours of a kept atom
  size_t keptCount = 0;
  for (int32_t a : Mem) {
    const int32_t c = RingNeighbourCount(aM->AtomPtr(a - 1), inRing);
    if (c < 2) continue;
    ++keptCount;
    most = std::max(most, c);
  }
  Syst = 0;
  Aroma = false;
  InFrame = false;
  // With every atom kept the counts stand; else they are taken again among those kept.
  if (keptCount == Mem.size()) return most <= 2;
  TDynInt32Array kept;
  kept.reserve(keptCount);
  std::copy_if(Mem.begin(), Mem.end(), std::back_inserter(kept), keeps);
  Size = static_cast<int32_t>(kept.size());
  Mem = kept;
  ByBonds.assign(Size, 0);
  return std::all_of(Mem.begin(), Mem.end(), [&](int32_t a) {
    return RingNeighbourCount(aM->AtomPtr(a - 1), inRing) <= 2;
  });
}

// ---- TRings ----

std::unique_ptr<TRings> TRings::Copy(const TRings& Source) {
  auto c = std::make_unique<TRings>(Source.Count(), 10);
  c->Syst = Source.Syst;
  // Already in order: appended as they are.
  for (TRing* r : Source) c->TColl::AtInsert(c->Count(), TRing::Copy(*r).release());
  return c;
}

std::unique_ptr<TRings> TRings::Load(TBaseStream& S) {
  auto c = std::make_unique<TRings>();
  c->FreeAll();
  c->LoadSortedColl(S, true);
  c->Pack();
  return c;
}

int32_t TRings::Compare(void* Key1, void* Key2) const {
  if (!Key1 || !Key2) return Key1 == Key2 ? 0 : (Key1 ? 1 : -1);
  return FromItem(Key1)->Compare(FromItem(Key2));
}

void* TRings::GetItem(TBaseStream& S) {
  try {
    return ToItem(TRing::Load(S).release());
  } catch (const EFail&) {
    return nullptr;
  }
}

void TRings::PutItem(TBaseStream& S, void* Item) { FromItem(Item)->Store(S); }

bool TRings::AddRing(TRing* R) {
  if (FindEqual(R)) return false;
  return Insert(R) >= 0;
}

TRing* TRings::FindEqual(const TRing* R) const {
  int32_t i;
  return Search(ToItem(const_cast<TRing*>(R)), i) ? FromItem(ItemList()[i]) : nullptr;
}

TRing* TRings::HasAtom(int32_t N) const {
  for (TRing* r : *this)
    if (r && r->HasAtom(N)) return r;
  return nullptr;
}

int32_t TRings::AtomInRingCount(int32_t N) const {
  int32_t n = 0;
  for (TRing* r : *this)
    if (r && r->HasAtom(N)) ++n;
  return n;
}

// ---- TRingSystems ----

TRingSystems::~TRingSystems() {
  // The rings belong to the molecule's ring list.
  for (TRings* s : *this)
    if (s) s->DeleteAll();
  FreeAll();
}

std::unique_ptr<TRingSystems> TRingSystems::Copy(const TRings& NewRings, const TRings& OldRings,
                                                 const TRingSystems& OldSyst) {
  for (int32_t i = 0; i < OldRings.Count(); ++i)
    if (TRing* r = TRings::FromItem(OldRings.ItemList()[i])) r->Number = i;
  auto c = std::make_unique<TRingSystems>(10, 10);
  for (TRings* old : OldSyst) {
    auto s = std::make_unique<TRings>(old ? old->Count() : 0, 10);
    if (old) {
      s->Syst = old->Syst;
      for (TRing* r : *old) {
        if (!r || r->Number < 0 || r->Number >= NewRings.Count()) continue;
        s->Insert(TRings::FromItem(NewRings.ItemList()[r->Number]));
      }
    }
    c->Insert(s.release());
  }
  return c;
}

TRings* TRingSystems::SearchSystem(const TRing* R) const {
  for (TRings* s : *this)
    if (s && s->TColl::SimpleIndexOf(TRings::ToItem(const_cast<TRing*>(R))) >= 0) return s;
  return nullptr;
}

// ---- The molecule's ring systems ----

void TMolecule::DetectSystems(bool OnlyAroma, TRingSystems* ASystems) {
  if (!ASystems || !Rings || Rings->Count() == 0) return;
  try {
    for (TAtom* a : *this)
      if (a) a->Syst = 0;
    const int32_t n = Rings->Count();
    auto ringAt = [this](int32_t i) { return Rings->At(i); };
    // A system number per ring of this pass; the rings' own Syst fields are written when a
    // system is complete, so numbers left by an earlier pass do not hide a ring.
    TDynInt32Array syst(n, 0);
    const bool withFused = GlobalMolParams().DetectSystemsWithFused;
    auto takesPart = [&](int32_t i) { return !OnlyAroma || ringAt(i)->Aroma; };
    int32_t sys = 0;
    for (int32_t start = 0; start < n; ++start) {
      if (!takesPart(start) || syst[start] != 0) continue;
      ++sys;
      auto rings = std::make_unique<TRings>(10, 10);
      rings->Syst = sys;
      TRings* system = rings.get();
      ASystems->Insert(rings.release());
      system->Insert(ringAt(start));
      TDynInt32Array members{start};
      syst[start] = sys;
      for (bool added = true; added;) {
        added = false;
        for (size_t m = 0; m < members.size(); ++m)
          for (int32_t j = 0; j < n; ++j) {
            if (!takesPart(j) || syst[j] != 0) continue;
            TRing* a = ringAt(members[m]);
            TRing* b = ringAt(j);
            if (a->ConnectedWith(this, b) || (withFused && a->FusedWith(this, b))) {
              syst[j] = sys;
              members.push_back(j);
              system->Insert(b);
              added = true;
            }
          }
      }
      for (int32_t m : members) {
        TRing* r = ringAt(m);
        r->Syst = sys;
        for (int32_t a : r->Mem)
          if (TAtom* atom = AtomOf(a)) atom->Syst = sys;
      }
    }
  } catch (const EZYXException&) {
    // Keeps the systems found so far.
  }
}

void TMolecule::DetectOriginalSystems() {
  FreeAndNilObj(Systems);
  try {
    Systems = new TRingSystems(10, 10);
  } catch (const EFail&) {
    Systems = nullptr;
    return;
  }
  DetectSystems(false, Systems);
}

void TMolecule::DetectRingsFrames() {
  if (!Rings) return;
  for (int32_t i = 0; i < Rings->Count(); ++i)
    for (int32_t j = i + 1; j < Rings->Count(); ++j)
      if (Rings->At(i)->BridgedWith(this, Rings->At(j))) {
        Rings->At(i)->InFrame = true;
        Rings->At(j)->InFrame = true;
      }
}

bool TMolecule::IsBondDetectedAsRing(int32_t N1, int32_t N2) {
  return HasPathAvoidingBond(this, N1, N2);
}
