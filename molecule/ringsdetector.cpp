// The ring detector, the exhaustive ring search, paths and distances, and the components
// and bond counts the detector reads.
#include "molecule/ringsdetector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <vector>

#include "core/workcount.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molhooks.h"

namespace {

// At most this many closures are followed per start atom.
constexpr size_t MaxClosures = 100;
// Lies below any step number, as steps start at 1, so AddCandidate can also use it as the starting
// value of a maximum.
constexpr int32_t Unreached = -1;

// Bond weights of the start-atom order.
int32_t BondWeight(int32_t Code) {
  // Orders 2 and 3 weigh the same and an order not listed adds nothing. An atom with two bonds of
  // order 1 and one of order 2 weighs 10 + 10 + 20 = 40.
  switch (BondOrderCode(Code)) {
  case 1:
    return 10;
  case 2:
  case 3:
    return 20;
  case 4:
    return 25;
  default:
    return 0;
  }
}

// Order 4 is left out here but accepted by IsRingBondOrder below. An atom whose only such bonds
// have order 4 is therefore not waited for as uncovered, yet CompleteRings still looks at its
// bonds.
bool IsRingOrder(int32_t Code) {
  const int32_t d = BondOrderCode(Code);
  return (d >= 1 && d <= 3) || d == 8;
}

// A number outside the array counts as not flagged, so an empty or short array is allowed.
template <class A>
bool Flagged(const A& Flags, int32_t N) {
  return N >= 0 && static_cast<size_t>(N) < Flags.size() && Flags[N];
}

} // namespace

bool IsRingBondOrder(int32_t Code) {
  const int32_t d = BondOrderCode(Code);
  return (d >= 1 && d <= 4) || d == 8;
}

// ---- The detector ----

TRingsDetector::TRingsDetector(TMolecule* AMolecule)
    : M(AMolecule), FIsBsqAtom(AMolecule->MakeIsBsqCache()) {}

// Replaces the molecule's rings. Component numbers and the bond count must be up to date, since
// CalcRingsCount and the searches read them. Searches run from one start atom after another, then
// CompleteRings and the enhanced search add rings that the searches did not give.
bool TRingsDetector::DetectRings() {
  M->FreeRings();
  M->Rings = new TRings(10, 10);
  const int32_t n = M->AtomsCount();
  // Indexed by atom number from 1 with entry 0 unused, while AtomPtr counts from 0.
  FAtoms.assign(n + 1, nullptr);
  for (int32_t a = 1; a <= n; ++a) FAtoms[a] = M->AtomPtr(a - 1);
  // The entries by atom number (the searches' levels, descents and meetings, the start
  // weights, the atoms no ring covers yet), then the searches' lists.
  enum TSlice { Level, Descent, Meet, Weight, Uncovered, Lists };
  // Lists, the last enumerator, equals the number of rows indexed by atom. With the five lists
  // that makes ten rows of n + 1 values in one block. A row is long enough for a list because an
  // atom enters each list at most once at a time.
  constexpr size_t kLists = 5;
  const size_t row = size_t(n) + 1;
  // The entries start at 0 (the descents unreached); the lists are written before read.
  FWork.reset(new int32_t[row * (Lists + kLists)]);
  const auto slice = [&](size_t K) { return FWork.get() + K * row; };
  std::fill(slice(Level), slice(Lists), 0);
  FLevel = slice(Level);
  FDescent = slice(Descent);
  std::fill_n(FDescent, row, Unreached);
  FMeet = slice(Meet);
  int32_t* const weight = slice(Weight);
  int32_t* const uncovered = slice(Uncovered);
  size_t next = Lists;
  for (TAtomList* l : {&FQueue, &FDescended, &FStep, &FNextStep, &FCandidate})
    l->Place(slice(next++));
  int32_t maxWeight = 0;
  // One pass over the neighbour tables: the start-atom weights, and the ring-order bonds
  // the completion pass looks at.
  FRingSlots.clear();
  for (int32_t a = 1; a <= n; ++a) {
    if (!Usable(a)) continue;
    const auto& nb = AtomAt(a).NB;
    int32_t w = 0;
    for (size_t k = 0; k < nb.size(); ++k) {
      const TNeighbour& e = nb[k];
      if (e.N <= 0 || !Usable(e.N)) continue;
      if (e.Conn > 0) w += BondWeight(e.Conn);
      if (e.N > n || !IsRingBondOrder(e.Conn)) continue;
      // Reserved on the first hit, so a molecule without ring-order bonds allocates nothing. A
      // bond is noted from both of its ends.
      if (FRingSlots.empty()) FRingSlots.reserve(2 * static_cast<size_t>(n));
      FRingSlots.push_back({a, static_cast<int32_t>(k)});
    }
    maxWeight = std::max(maxWeight, weight[a] = w);
  }
  // The loop over start atoms goes on while there are fewer rings than this or some ring-order
  // atom is still uncovered. An atom that no ring ever covers keeps u above 0, and then every atom
  // gets its turn.
  const int32_t target = M->CalcRingsCount();
  int32_t u = 0;
  for (int32_t a = 1; a <= n; ++a)
    if (M->RingAtom(FAtoms[a])) {
      uncovered[a] = 1;
      ++u;
    }
  auto coverFoundRings = [&] {
    for (const TRing* r : *M->Rings)
      for (int32_t a : r->Mem)
        if (a >= 0 && a <= n && uncovered[a]) {
          // Clearing the mark makes u drop once per atom, however many rings contain it and
          // however often the list is scanned.
          uncovered[a] = 0;
          --u;
        }
  };
  // The heaviest atoms start first.
  for (bool heaviest : {true, false})
    for (int32_t i = 1; (M->Rings->Count() < target || u > 0) && i <= n; ++i)
      if ((weight[i] == maxWeight) == heaviest && SearchFrom(i)) coverFoundRings();
  CompleteRings();
  M->DoEnhancedSearchMinRings();
  M->FreeConnMatrix();
  return true;
}

// Breadth-first search from S that notes where two ways meet, then follows each such closure back.
// A bond inside one level closes an odd ring and is seen from both ends: five-ring 1..5 from atom
// 1 gives the pair 3, 4 with count 2. A second way to an atom one level down closes an even ring:
// benzene from atom 1 gives 4, 4 with count 1.
bool TRingsDetector::SearchFrom(int32_t S) {
  if (!Usable(S)) return false;
  TWorkCount::Add(TCountedWork::RingSearch);
  const int32_t n = M->AtomsCount();
  const int32_t coh = AtomAt(S).Coh;
  if (FClosures.capacity() == 0) FClosures.reserve(MaxClosures);
  FClosures.clear();
  auto record = [&](int32_t a, int32_t b) {
    for (TClosure& c : FClosures)
      if (c.A == a && c.B == b) {
        ++c.Count;
        return;
      }
    // Once the list is full new closures are dropped, but those already in it go on counting.
    if (FClosures.size() < MaxClosures) FClosures.push_back({a, b, 1});
  };
  FQueue.assign({S});
  FLevel[S] = 1;
  for (size_t head = 0; head < FQueue.size(); ++head) {
    const int32_t q = FQueue[head];
    const int32_t a = FLevel[q];
    // Gaps and bio-sequence neighbours are passed over, not taken as the table's end.
    for (const TNeighbour& e : AtomAt(q).NB) {
      const int32_t r = e.N;
      if (r <= 0 || r > n || !Usable(r) || AtomAt(r).Coh != coh) continue;
      if (FLevel[r] == 0) {
        FLevel[r] = a + 1;
        FQueue.push_back(r);
      } else if (FLevel[r] == a) {
        record(std::min(q, r), std::max(q, r));
      } else if (FLevel[r] == a + 1) {
        record(r, r);
      }
    }
  }
  // The descents read the levels of this search, so the levels are cleared only afterwards, and
  // only for atoms in the queue. The next search relies on finding zeros everywhere.
  for (const TClosure& c : FClosures) DescendClosure(c, coh);
  for (int32_t a : FQueue) FLevel[a] = 0;
  return true;
}

// Walks back from the closure towards the start atom and offers a candidate ring each time the
// fronts meet. Later meetings build on the atoms already descended, so one closure can give
// several, larger candidates.
void TRingsDetector::DescendClosure(const TClosure& C, int32_t Coh) {
  const int32_t n = M->AtomsCount();
  auto clearMeet = [&] {
    for (int32_t a : FMet) FMeet[a] = 0;
    FMet.clear();
  };
  auto setMeet = [&](int32_t a, int32_t v) {
    FMeet[a] = v;
    FMet.push_back(a);
  };
  // Both atoms of an odd closure start at step 1 and are bonded; without this test that bond would
  // pass for a meeting at once.
  auto isClosurePair = [&](int32_t u, int32_t v) {
    return (u == C.A && v == C.B) || (u == C.B && v == C.A);
  };
  // The fronts step down the levels together; each step takes its atoms in number order.
  auto descend = [&] {
    FDescent[C.A] = 1;
    FDescent[C.B] = 1;
    FDescended.assign({std::min(C.A, C.B)});
    if (C.A != C.B) FDescended.push_back(std::max(C.A, C.B));
    FStep.CopyFrom(FDescended);
    int32_t remaining = C.Count;
    int32_t step = 1;
    while (remaining > 0) {
      clearMeet();
      bool met = false;
      while (!met) {
        // A front that runs empty meets nothing more, and this bound then ends the loop even if
        // meetings are still outstanding.
        if (step > n + 1) return;
        FNextStep.clear();
        for (int32_t v : FStep) {
          if (!Usable(v) || AtomAt(v).Coh != Coh) continue;
          for (const TNeighbour& e : AtomAt(v).NB) {
            const int32_t w = e.N;
            // Going down or sideways is allowed, going up is not, so the fronts cannot run off
            // beyond the closure.
            if (w <= 0 || w > n || !Usable(w) || FLevel[w] > FLevel[v]) continue;
            // The fronts meet across a bond between two atoms of the same step; both ends are
            // marked as meeting atoms.
            if (FDescent[w] == step && !isClosurePair(w, v)) {
              --remaining;
              setMeet(w, v);
              setMeet(v, v);
              met = true;
            } else if (FDescent[w] == step + 1) {
              // The fronts meet in an atom first reached in this same step. The mark becomes -1,
              // -2 and so on, and AddCandidate only asks whether it is nonzero.
              setMeet(w, FMeet[w] - 1);
              --remaining;
              met = true;
            } else if (FDescent[w] == Unreached) {
              FDescent[w] = step + 1;
              FDescended.push_back(w);
              FNextStep.push_back(w);
            }
          }
        }
        std::sort(FNextStep.begin(), FNextStep.end());
        FStep.swap(FNextStep);
        ++step;
      }
      AddCandidate();
    }
  };
  descend();
  // The lambda can return from inside its loops, so the clean-up stands outside it and runs in
  // either case. It touches only the entries used, leaving them ready for the next closure.
  for (int32_t a : FDescended) FDescent[a] = Unreached;
  FDescended.clear();
  clearMeet();
}

// Atoms of the last step belong to the ring only if the fronts met there; the others were merely
// reached and are left out. In the five-ring closed by 3, 4 the fronts meet in atom 1 at step 3,
// and the candidate is 1..5.
void TRingsDetector::AddCandidate() {
  int32_t top = Unreached;
  for (int32_t a : FDescended) top = std::max(top, FDescent[a]);
  FCandidate.clear();
  for (int32_t a : FDescended)
    if (FDescent[a] < top || FMeet[a] != 0) FCandidate.push_back(a);
  if (FCandidate.empty()) return;
  TWorkCount::Add(TCountedWork::RingCandidate);
  std::sort(FCandidate.begin(), FCandidate.end());
  auto ring = TRing::CreateEx(static_cast<int32_t>(FCandidate.size()),
                              std::span<const int32_t>(FCandidate.begin(), FCandidate.size()));
  // CompressRing can succeed on a chain by shrinking it to one atom, hence the size test. Equality
  // goes by size and atoms, so duplicates are found before the walk is worked out.
  if (!ring->CompressRing(M) || ring->Size <= 1 || M->Rings->FindEqual(ring.get())) return;
  TRing* r = ring.release();
  M->Rings->Insert(r);
  // Ordered by the atoms' own tables, as the molecule's matrix has them (its rows would be
  // made for every atom).
  if (!r->SortByBondsByTables(*M)) M->Rings->Free(r);
}

// Gives each ring-order bond that lies in no ring yet a smallest ring through it: the shortest
// other way between its two atoms, which the bond itself closes.
void TRingsDetector::CompleteRings() {
  if (FRingSlots.empty()) return;
  const int32_t n = M->AtomsCount();
  // Per atom, the neighbour entries whose bond lies in a ring found so far: marked once from
  // the rings' bond orders, and for each ring added here, instead of asking every ring.
  static_assert(std::tuple_size_v<decltype(TAtom::NB)> <= 32);
  // Bit k of an atom's word stands for entry k of its neighbour table, which is why the table may
  // have at most 32 entries.
  std::vector<uint32_t> inRing(n + 1, 0);
  auto mark = [&](int32_t x, int32_t y) {
    if (x < 1 || x > n) return;
    const auto& nb = AtomAt(x).NB;
    for (size_t k = 0; k < nb.size(); ++k)
      if (nb[k].N == y) inRing[x] |= 1u << k;
  };
  auto cover = [&](const TRing& r) {
    for (int32_t i = 0; i < r.Size; ++i) {
      const int32_t x = r.ByBonds[i], y = r.ByBonds[(i + 1) % r.Size];
      // Marked from both ends, because the bond has a slot at each atom and the second one must be
      // skipped too.
      mark(x, y);
      mark(y, x);
    }
  };
  for (const TRing* r : *M->Rings) cover(*r);
  for (const auto& [a, k] : FRingSlots) {
    if (inRing[a] & (1u << k)) continue;
    // The minimum of 3 atoms rules out the direct bond, which would otherwise be the shortest
    // path.
    const TDynInt32Array path = M->GetPath(a, AtomAt(a).NB[k].N, 3, nullptr, 0);
    if (path.size() <= 2) continue;
    try {
      auto ring = TRing::CreateByChain(M, path);
      // The list takes the ring only when it is new; otherwise the unique_ptr frees it. A path
      // that makes no ring throws EFail and leaves the bond as it is.
      if (M->Rings->AddRing(ring.get())) cover(*ring.release());
    } catch (const EFail&) {
    }
  }
}

// ---- The molecule's ring operations ----

bool TMolecule::DetectRings() {
  TRingsDetector d(this);
  return d.DetectRings();
}

// Works out bonds - atoms + 1 for each component from the atoms' degrees. Benzene has six atoms of
// degree 2, each adding -2, so (-12 + 2 * 6) / 2 + 1 = 1. Needs Info.Cohs and Info.Ribs to be set.
int32_t TMolecule::CalcRingsCount() const {
  // Every component's sums in one pass over the atoms (a few components: on the stack).
  struct TSums {
    int32_t Sum = 0, Count = 0;
  };
  constexpr int32_t kOnStack = 16;
  const int32_t cohs = std::max(Info.Cohs, 0);
  std::array<TSums, kOnStack + 1> local{};
  std::vector<TSums> more;
  TSums* sums = local.data();
  if (cohs > kOnStack) {
    more.resize(size_t(cohs) + 1);
    sums = more.data();
  }
  for (const TAtom* a : *this) {
    if (!a || a->Coh < 1 || a->Coh > cohs) continue;
    TSums& s = sums[a->Coh];
    ++s.Count;
    const int32_t d = AtomNeighbourCount(a);
    // Degrees above 5 count as 5.
    s.Sum += d < 5 ? d - 4 : 1;
  }
  int32_t total = 0;
  for (int32_t c = 1; c <= cohs; ++c)
    total += TrueRound((sums[c].Sum + 2.0 * sums[c].Count) / 2.0 + 1);
  // Capped degrees can make the sum too low; the count from the bonds of the whole molecule, taken
  // as one component, is the lower limit.
  return std::max(total, Info.Ribs - AtomsCount() + 1);
}

// Groups the rings into clusters linked by bridges, directly or through other rings. For each bond
// of a cluster's largest rings it then looks for the shortest other way between the bond's atoms
// and adds the ring this makes.
void TMolecule::DoEnhancedSearchMinRings() {
  // A cluster of bridged rings needs two of them.
  if (!Rings || Rings->Count() < 2) return;
  const int32_t count = Rings->Count();
  TRings found(10, 10);
  std::vector<bool> taken(count, false);
  for (int32_t i = 0; i < count; ++i) {
    if (taken[i]) continue;
    std::vector<int32_t> cluster{i};
    taken[i] = true;
    // A ring that joins may bridge to one passed over earlier, so the scan repeats until a round
    // adds nothing.
    for (bool joined = true; joined;) {
      joined = false;
      for (int32_t j = 0; j < count; ++j) {
        if (taken[j]) continue;
        for (size_t m = 0; m < cluster.size(); ++m)
          if (Rings->At(cluster[m])->BridgedWith(this, Rings->At(j))) {
            cluster.push_back(j);
            taken[j] = true;
            joined = true;
            break;
          }
      }
    }
    if (cluster.size() < 2) continue;
    int32_t smax = 0;
    for (int32_t m : cluster) smax = std::max(smax, Rings->At(m)->Size);
    for (int32_t m : cluster) {
      const TRing* r = Rings->At(m);
      if (r->Size != smax) continue;
      for (int32_t b = 1; b <= r->Size; ++b) {
        int32_t n1, n2;
        r->GetBond(b, n1, n2);
        const TDynInt32Array path = GetPath(n1, n2, 3, nullptr, 0);
        if (path.size() <= 2) continue;
        try {
          auto ring = TRing::CreateByChain(this, path);
          if (found.AddRing(ring.get())) ring.release();
        } catch (const EFail&) {
        }
      }
    }
  }
  // The new rings join only now: adding them earlier would shift positions in Rings while the
  // clusters still hold indexes into it. Each is taken out of found first, so it has one owner,
  // and is deleted if the molecule already has it.
  while (found.Count() > 0) {
    TRing* r = found.At(found.Count() - 1);
    found.AtDelete(found.Count() - 1);
    if (!Rings->AddRing(r)) delete r;
  }
}

// Merges rings generation by generation: known rings are paired with those of the last generation,
// and the new ones form the next. Ends with true when a generation brings nothing new, and with
// false when time or the ring limit runs out; the rings found by then stay in the molecule.
bool TMolecule::FindAllRings(int32_t MaxRingSize, bool OnlyOneCycle, bool MergeConnected) {
  if (!Researched()) {
    if (ResearchHook) {
      ResearchHook(this);
    } else {
      DetectRibs();
      DetectCoherences(true);
      DetectRings();
    }
  }
  if (!Rings) return true;
  const uint32_t maxSec = GlobalMolParams().MaxTimeInSecToFindAllRings;
  const uint32_t start = RingSearchTickSource();
  // Unsigned subtraction stays right when the tick counter wraps. The quotient is in whole seconds
  // and must exceed the limit, so a limit of 10 runs out at 11000 ticks.
  auto overTime = [&] { return (RingSearchTickSource() - start) / 1000 > maxSec; };
  std::vector<TRing*> previous(Rings->begin(), Rings->end());
  // The new generation, kept sorted for its look-ups; it owns its rings until they move.
  TRings next(100, 100);
  bool result = true, added = false;
  int32_t generations = 0;
  while (!previous.empty()) {
    const int32_t count = Rings->Count();
    for (int32_t i = 0; i < count && result; ++i) {
      if (overTime()) {
        result = false;
        break;
      }
      TRing* r = Rings->At(i);
      for (TRing* p : previous) {
        if (p == r) continue;
        // Bridged rings are merged in any case. Rings that are merely connected are merged only if
        // asked for or if one of them is a three-ring.
        const bool shareBond = r->ConnectedWith(this, p);
        if (!((MergeConnected && shareBond) || r->BridgedWith(this, p) ||
              ((r->Size == 3 || p->Size == 3) && shareBond)))
          continue;
        if (overTime()) {
          result = false;
          break;
        }
        std::unique_ptr<TRing> merged;
        try {
          merged = TRing::Merge(*r, *p, this);
        } catch (const EFail&) {
          continue;
        }
        // A MaxRingSize of 3 or less means no limit. Both lists are searched, as a ring made in
        // this generation is not yet in Rings.
        if ((MaxRingSize > 3 && merged->Size > MaxRingSize) || Rings->FindEqual(merged.get()) ||
            next.FindEqual(merged.get()))
          continue;
        next.Insert(merged.release());
      }
    }
    previous.assign(next.begin(), next.end());
    for (TRing* r : previous) {
      Rings->Insert(r);
      added = true;
    }
    // Empties the list without freeing the rings, which now belong to the molecule and are still
    // used through previous.
    next.DeleteAll();
    if (!result || overTime() || Rings->Count() >= MaxFoundRings) {
      result = false;
      break;
    }
    // The counter is 1 after the first generation and 2 after the second, so with OnlyOneCycle the
    // search stops after the second.
    if (OnlyOneCycle && ++generations > 1) break;
  }
  if (added && SetAromaRingsHook) SetAromaRingsHook(this);
  return result;
}

// ---- Paths and distances ----

TDynInt32Array TMolecule::GetPath(int32_t N1, int32_t N2, int32_t MinLen,
                                  const TDynBooleanArray* UsedAtoms, int32_t MaxLen) {
  // Breadth-first search from N1; lengths count atoms with both ends included, and an empty result
  // means no path. In benzene, 1 to 2 with MinLen 3 skips the direct bond and gives 1, 6, 5, 4, 3,
  // 2. If N1 equals N2 the path is that one atom, or empty when MinLen is above 1.
  TDynInt32Array path;
  const int32_t n = AtomsCount();
  if (!AtomOf(N1) || !AtomOf(N2)) return path;
  TDynInt32Array level(n + 1, 0);
  level[N1] = 1;
  std::vector<int32_t> current{N1};
  bool accepted = false;
  // Round j gives out level j + 1, so j < MaxLen keeps the path within MaxLen atoms. Zero or less
  // means no limit.
  for (int32_t j = 1; !accepted && !current.empty() && (MaxLen <= 0 || j < MaxLen); ++j) {
    std::vector<int32_t> following;
    for (size_t k = 0; k < current.size() && !accepted; ++k)
      for (const TNeighbour& e : AtomOf(current[k])->NB) {
        const int32_t r = e.N;
        if (r <= 0 || r > n || level[r] != 0 || (UsedAtoms && Flagged(*UsedAtoms, r))) continue;
        if (r == N2) {
          // Too short a way leaves N2 for a longer one.
          if (j + 1 < MinLen) continue;
          level[r] = j + 1;
          accepted = true;
          break;
        }
        level[r] = j + 1;
        following.push_back(r);
      }
    current = std::move(following);
  }
  if (level[N2] == 0 || level[N2] < MinLen) return path;
  path.assign(level[N2], 0);
  int32_t cur = N2;
  // Fills the path from its end, stepping to a neighbour one level lower. Among equally short ways
  // the order of the neighbour table decides.
  for (int32_t l = level[N2]; l >= 1; --l) {
    path[l - 1] = cur;
    if (l == 1) break;
    int32_t prev = 0;
    for (const TNeighbour& e : AtomOf(cur)->NB)
      if (e.N > 0 && e.N <= n && level[e.N] == l - 1) {
        prev = e.N;
        break;
      }
    if (prev == 0) return {};
    cur = prev;
  }
  return path;
}

std::u16string TMolecule::GetChain(int32_t N1, int32_t N2, int32_t MinLen,
                                   const BoolVector* UsedAtoms, int32_t MaxLen) {
  TDynBooleanArray used;
  if (UsedAtoms) used = BoolVectorToDyn(*UsedAtoms, static_cast<int32_t>(UsedAtoms->size()));
  const TDynInt32Array path = GetPath(N1, N2, MinLen, UsedAtoms ? &used : nullptr, MaxLen);
  // Each character holds one atom number, so the string is a list of numbers and not readable
  // text.
  std::u16string r;
  for (int32_t a : path) r.push_back(static_cast<char16_t>(a));
  return r;
}

TDynInt32Array TMolecule::TrackAtom(int32_t NAtom, int32_t AMaxDistance) {
  TDynInt32Array track;
  TrackAtomEx(NAtom, track, AMaxDistance, false);
  return track;
}

void TMolecule::TrackAtomEx(int32_t NAtom, TDynInt32Array& Track, int32_t aMaxDistance,
                            bool aReduceStartHDist) {
  // Track is indexed by atom number and only ever grows. A 0 stands for the start atom as well as
  // for atoms out of reach or beyond the limit; a negative limit means none.
  const int32_t n = AtomsCount();
  if (Track.size() < static_cast<size_t>(n) + 1) Track.resize(n + 1);
  std::fill(Track.begin(), Track.end(), 0);
  const TAtom* start = AtomOf(NAtom);
  if (!start) return;
  // From a hydrogen start the distances are one less, as if counted from the atom it sits on,
  // which itself then gets 0. The limit applies to the reduced value: with 2, atoms three bonds
  // away are still included.
  const bool reduce =
      aReduceStartHDist && (start->Name == u"H " || start->Name == u"D " || start->Name == u"T ");
  const int32_t shift = reduce ? 1 : 0;
  std::vector<bool> seen(n + 1, false);
  seen[NAtom] = true;
  std::vector<int32_t> queue{NAtom};
  TDynInt32Array dist(n + 1, 0);
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t q = queue[head];
    const int32_t d = dist[q] + 1;
    if (aMaxDistance >= 0 && d - shift > aMaxDistance) continue;
    for (const TNeighbour& e : AtomOf(q)->NB) {
      if (e.N <= 0 || e.N > n || seen[e.N]) continue;
      seen[e.N] = true;
      dist[e.N] = d;
      Track[e.N] = d - shift;
      queue.push_back(e.N);
    }
  }
}

void TMolecule::FillDistanceMatrix(TDynIntegerMatrix& DistMatrix, int32_t aMaxDistance,
                                   bool aReduceStartHDist) {
  const size_t rows = static_cast<size_t>(AtomsCount()) + 1;
  if (DistMatrix.size() < rows) DistMatrix.resize(rows);
  // One search per row; row 0 is not filled. With the reduction the matrix is not symmetric: from
  // hydrogen to its carbon it holds 0, from the carbon to the hydrogen 1.
  for (int32_t i = 1; i <= AtomsCount(); ++i)
    TrackAtomEx(i, DistMatrix[i], aMaxDistance, aReduceStartHDist);
}

// ---- Components and bond counts ----

TDynBooleanArray TMolecule::MakeIsBsqCache() {
  // Stays empty when the molecule has no special bonds; otherwise it is indexed by atom number.
  // Only the first atom list of a bio-sequence bond is marked.
  TDynBooleanArray r;
  if (!FSpecialBonds) return r;
  r.assign(AtomsCount() + 1, false);
  for (const TMolDataSpecialBond* b : *FSpecialBonds) {
    if (!b || !b->IsBioSequence() || !b->Atoms1()) continue;
    const TMolDataAtomsList& atoms = *b->Atoms1();
    for (int32_t i = 0; i < atoms.Count(); ++i)
      if (atoms[i] >= 1 && atoms[i] <= AtomsCount()) r[atoms[i]] = true;
  }
  return r;
}

// Counts a bond at its lower-numbered atom only, so each counts once; empty entries hold no number
// above the atom's own.
void TMolecule::DetectRibs() {
  int32_t ribs = 0;
  for (const TAtom* a : *this)
    if (a)
      for (const TNeighbour& e : a->NB)
        if (e.N > a->Num) ++ribs;
  Info.Ribs = ribs;
}

// Floods each component from its lowest-numbered atom and numbers them from 1 in that order. A
// special bond reached through any one of its atoms brings in both of its lists. The results go to
// the atoms' Coh and to Info.Cohs.
void TMolecule::DetectCoherences(bool UseDelocalizedBonds) {
  const int32_t n = AtomsCount();
  // Per atom, the special bonds (with two non-empty lists) that list it.
  std::vector<std::vector<TMolDataSpecialBond*>> bondsOf;
  std::vector<TMolDataSpecialBond*> specials;
  if (UseDelocalizedBonds && FSpecialBonds && FSpecialBonds->Count() > 0) {
    bondsOf.resize(n + 1);
    for (TMolDataSpecialBond* b : *FSpecialBonds) {
      if (!b || !b->Atoms1() || !b->Atoms2() || b->Atoms1()->Count() == 0 ||
          b->Atoms2()->Count() == 0)
        continue;
      specials.push_back(b);
      for (const TMolDataAtomsList* list : {b->Atoms1(), b->Atoms2()})
        for (int32_t i = 0; i < list->Count(); ++i)
          if ((*list)[i] >= 1 && (*list)[i] <= n) bondsOf[(*list)[i]].push_back(b);
    }
  }
  std::vector<const TMolDataSpecialBond*> used;
  // The atoms by number and their components, given to the atoms at the end; one queue for
  // every component.
  // Scratch arrays: every record's molecule passes here.
  constexpr size_t kOnStack = 64;
  TScratchArray<TAtom*, kOnStack> atoms(size_t(n) + 1, nullptr);
  for (int32_t i = 1; i <= n; ++i) atoms[size_t(i)] = AtomOf(i);
  TScratchArray<int32_t, kOnStack> coh(size_t(n) + 1, 0);
  // Each atom joins the queue once.
  TScratchArray<int32_t, kOnStack> queue(size_t(n) + 1);
  size_t queued = 0;
  int32_t k = 0;
  for (int32_t s = 1; s <= n; ++s) {
    if (coh[size_t(s)] != 0) continue;
    coh[size_t(s)] = ++k;
    queue[0] = s;
    queued = 1;
    auto give = [&](int32_t a) {
      if (a < 1 || a > n || coh[size_t(a)] != 0) return;
      coh[size_t(a)] = k;
      queue[queued++] = a;
    };
    for (size_t head = 0; head < queued; ++head) {
      const int32_t q = queue[head];
      for (const TNeighbour& e : atoms[q]->NB)
        if (e.N > 0) give(e.N);
      if (bondsOf.empty()) continue;
      for (TMolDataSpecialBond* b : bondsOf[q]) {
        // A special bond is spread once; after that its atoms already have a component.
        if (std::find(used.begin(), used.end(), b) != used.end()) continue;
        used.push_back(b);
        for (const TMolDataAtomsList* list : {b->Atoms1(), b->Atoms2()})
          for (int32_t i = 0; i < list->Count(); ++i) give((*list)[i]);
      }
    }
  }
  for (int32_t i = 1; i <= n; ++i) atoms[size_t(i)]->Coh = coh[size_t(i)];
  Info.Cohs = k;
}

// Numbers components into Cohs, or a local array if that is null, and leaves the atoms and Info as
// they are. A special bond with one list touching the component brings in the opposite list.
int32_t TMolecule::DetectCoherencesExt(bool UseDelocalizedBonds, bool UniteInPolymers,
                                       TDynInt32Array* Cohs) {
  TDynInt32Array local;
  TDynInt32Array& coh = Cohs ? *Cohs : local;
  const int32_t n = AtomsCount();
  coh.assign(n + 1, 0);
  auto listHas = [&](const TMolDataAtomsList* list, int32_t k) {
    if (list)
      for (int32_t i = 0; i < list->Count(); ++i)
        if ((*list)[i] >= 1 && (*list)[i] <= n && coh[(*list)[i]] == k) return true;
    return false;
  };
  int32_t k = 0;
  for (int32_t s = 1; s <= n; ++s) {
    if (coh[s] != 0) continue;
    ++k;
    coh[s] = k;
    std::vector<int32_t> level{s};
    while (!level.empty()) {
      std::vector<int32_t> next;
      auto give = [&](int32_t a) {
        if (a < 1 || a > n || coh[a] != 0) return;
        coh[a] = k;
        next.push_back(a);
      };
      for (int32_t q : level)
        for (const TNeighbour& e : AtomOf(q)->NB)
          if (e.N > 0) give(e.N);
      if (UseDelocalizedBonds && FSpecialBonds)
        for (const TMolDataSpecialBond* b : *FSpecialBonds) {
          if (!b) continue;
          const TMolDataAtomsList* other = listHas(b->Atoms1(), k)   ? b->Atoms2()
                                           : listHas(b->Atoms2(), k) ? b->Atoms1()
                                                                     : nullptr;
          if (other)
            for (int32_t i = 0; i < other->Count(); ++i) give((*other)[i]);
        }
      if (UniteInPolymers && FMonomers)
        for (const TMolDataMonomer* m : *FMonomers) {
          if (!m || !listHas(m, k)) continue;
          for (int32_t i = 0; i < m->Count(); ++i) {
            const int32_t a = (*m)[i];
            if (a < 1 || a > n) continue;
            // Monomer atoms take the number directly and do not enter the next level, so their
            // neighbours have to be given here or the flood would stop at them.
            coh[a] = k;
            for (const TNeighbour& e : AtomOf(a)->NB)
              if (e.N > 0) give(e.N);
          }
        }
      level = std::move(next);
    }
  }
  return k;
}

// Copies the numbers the atoms hold, so DetectCoherences must have run. Returns the largest one, 0
// for a molecule without atoms.
int32_t TMolecule::MarkCoherencesEx(TDynInt32Array& Cohs) const {
  Cohs.assign(AtomsCount() + 1, 0);
  int32_t top = 0;
  for (int32_t i = 1; i <= AtomsCount(); ++i) top = std::max(top, Cohs[i] = AtomOf(i)->Coh);
  return top;
}

int32_t TMolecule::MarkCoherences(IntVector& Cohs) const {
  Cohs.fill(0);
  int32_t top = 0;
  // The target has a fixed size, so atoms beyond MaxStructureAtoms are left out, also from the
  // returned maximum.
  const int32_t n = std::min(AtomsCount(), MaxStructureAtoms());
  for (int32_t i = 1; i <= n; ++i) top = std::max(top, Cohs[i] = AtomOf(i)->Coh);
  return top;
}

// Judged by the orders of the atom's bonds alone, so it can be asked before any rings are
// detected, as the detector does.
bool TMolecule::RingAtom(const TAtom* Atom) const {
  return Atom && std::any_of(Atom->NB.begin(), Atom->NB.end(),
                             [](const TNeighbour& e) { return e.N > 0 && IsRingOrder(e.Conn); });
}

bool TMolecule::IsRingAtom(int32_t N) const {
  const TAtom* a = AtomOf(N);
  return a && RingAtom(a);
}

// ---- Start-up ----

void InitRingsDetector() {
  DetectCoherencesHook = [](TMolecule* Mol, bool UseDelocalizedBonds) {
    Mol->DetectCoherences(UseDelocalizedBonds);
  };
  DetectCoherencesExtHook = [](TMolecule* Mol, bool UseDelocalizedBonds, bool UniteInPolymers,
                               TDynInt32Array& Cohs) {
    // The caller's array is passed by address, so it is the one that gets filled, never the local
    // one.
    return Mol->DetectCoherencesExt(UseDelocalizedBonds, UniteInPolymers, &Cohs);
  };
}

void DoneRingsDetector() {
  DetectCoherencesHook = nullptr;
  DetectCoherencesExtHook = nullptr;
}
