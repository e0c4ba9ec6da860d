/*
 * Finds aromatic cycles of conjugated carbons by growing a connected system from a ring atom,
 * testing it whole and then with one branch bond left out at a time. The first candidate that
 * passes gets its bonds flagged. The done flags, indexed by atom number, are shared by the steps:
 * they keep finished atoms out of later starts and systems, and since each round marks at least
 * one new atom the search ends.
 */
#include "molecule/aromadetector.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr size_t MinSystemAtoms = 4;

bool Contains(const TDynInt32Array& L, int32_t A) { return std::find(L.begin(), L.end(), A) != L.end(); }

// The used neighbours of each atom of the system that lie in the system, indexed by the
// atom's position in the system.
using TAdjacency = std::vector<std::vector<int32_t>>;

} // namespace

bool TAromaDetector::ConjugatedCarbon(int32_t N) const {
  const TAtom* a = Mol->AtomPtr(N - 1);
  if (!a || a->Name != u"C ") return false;
  int32_t singles = 0, doubles = 0;
  for (const TNeighbour& e : a->NB) {
    if (e.N <= 0) continue;
    const int32_t o = BondOrderCode(e.Conn);
    if (o == bcRingSingle) ++singles;
    if (o == bcRingDouble) ++doubles;
  }
  return singles >= 1 && doubles == 1;
}

// The list is both result and queue, so the system grows breadth first. Start itself is not tested
// for conjugation, so it can be a CH2 that pruning has to drop later.
TDynInt32Array TAromaDetector::GrowSystem(int32_t Start, const TDynBooleanArray& Done) const {
  TDynInt32Array sys{Start};
  for (size_t head = 0; head < sys.size(); ++head)
    for (const TNeighbour& e : Mol->AtomPtr(sys[head] - 1)->NB)
      if (e.N >= 1 && e.N <= Mol->AtomsCount() && !Done[e.N] && !Contains(sys, e.N) &&
          ConjugatedCarbon(e.N))
        sys.push_back(e.N);
  if (sys.size() < MinSystemAtoms) sys.clear();
  return sys;
}

bool TAromaDetector::Passes(const TDynInt32Array& Candidate, int32_t CutA, int32_t CutB) const {
  if (Candidate.empty()) return false;
  for (int32_t a : Candidate) {
    int32_t inside = 0;
    for (const TNeighbour& e : Mol->AtomPtr(a - 1)->NB)
      if (e.N > 0 && Contains(Candidate, e.N) &&
          !((a == CutA && e.N == CutB) || (a == CutB && e.N == CutA)))
        ++inside;
    if (inside < 2) return false;
  }
  return Mol->IsAromaticByHueckel(Candidate, CutA, CutB);
}

void TAromaDetector::Accept(const TDynInt32Array& Candidate, TDynBooleanArray& Done) {
  for (int32_t a : Candidate) {
    Done[a] = true;
    for (int32_t b : Candidate)
      if (a < b && Mol->NeighAtoms(a, b)) Mol->SetAromaBond(a, b);
  }
  if (!GlobalMolParams().DoUpdateRingsAfterConjugatedAromaDetection || !Mol->Rings) return;
  // The bonds are flagged already, so an EFail here costs only the ring entry.
  try {
    std::unique_ptr<TRing> ring = TRing::CreateByChain(Mol, Candidate);
    if (!Mol->Rings->FindEqual(ring.get())) {
      ring->Aroma = true;
      Mol->Rings->Insert(ring.release());
    }
  } catch (const EFail&) {
  }
}

void TAromaDetector::Run() {
  if (!Mol) return;
  const int32_t n = Mol->AtomsCount();
  TDynBooleanArray done(n + 1, false);
  for (;;) {
    int32_t start = 0;
    for (int32_t i = 1; i <= n && !start; ++i)
      if (!done[i] && !Mol->IsAromaAtom(i) && Mol->IsRingAtom(i)) start = i;
    if (!start) return;
    const TDynInt32Array sys = GrowSystem(start, done);
    // The scratch adjacency inside the system.
    TAdjacency adj(sys.size());
    for (size_t i = 0; i < sys.size(); ++i)
      for (const TNeighbour& e : Mol->AtomPtr(sys[i] - 1)->NB)
        if (e.N > 0 && Contains(sys, e.N)) adj[i].push_back(e.N);
    auto indexOf = [&](int32_t a) { return size_t(std::find(sys.begin(), sys.end(), a) - sys.begin()); };

    bool accepted = false;
    if (Passes(sys, 0, 0)) {
      Accept(sys, done);
      accepted = true;
    }
    for (size_t i = 0; i < sys.size() && !accepted; ++i) {
      // Only an atom with a third neighbour can spare a bond: cutting at one with two would leave
      // it with one.
      if (adj[i].size() <= 2) continue;
      for (size_t k = 0; k < adj[i].size() && !accepted; ++k) {
        const int32_t a = sys[i], b = adj[i][k];
        // The system less the bond a-b, pruned of atoms left with fewer than two neighbours.
        std::vector<bool> kept(sys.size(), true);
        // Dropping an atom can strand its neighbours, so the pass repeats until nothing changes.
        // With a CH2 bridge 1 between atoms 2 and 7 of a perimeter 2 to 11, cutting 2-1 leaves the
        // bridge one neighbour; it goes, and the ten perimeter atoms remain.
        for (bool dropped = true; dropped;) {
          dropped = false;
          for (size_t j = 0; j < sys.size(); ++j) {
            if (!kept[j]) continue;
            int32_t inside = 0;
            for (int32_t nb : adj[j])
              if (kept[indexOf(nb)] && !((sys[j] == a && nb == b) || (sys[j] == b && nb == a)))
                ++inside;
            if (inside < 2) {
              kept[j] = false;
              dropped = true;
            }
          }
        }
        TDynInt32Array cand;
        for (size_t j = 0; j < sys.size(); ++j)
          if (kept[j]) cand.push_back(sys[j]);
        std::sort(cand.begin(), cand.end());
        if (Passes(cand, a, b)) {
          Accept(cand, done);
          accepted = true;
        }
      }
    }
    // Only the start is given up; the other atoms may still start or join a system.
    if (!accepted) done[start] = true;
  }
}
