// Ring-test molecules: named carbon skeletons with ring-coded bonds (code 1 in rings, 5 in
// chains), their hydrogens corrected from the element table, and the perception the ring
// detector needs (bond count and components). C60 is built from the icosahedron.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "molecule/molbuild_testutil.h"
#include "molecule/molhydro.h"

using TBondList = std::vector<std::pair<int32_t, int32_t>>;

// Atoms carbons 1..Atoms; every listed bond ring-coded; nH from the valences.
inline std::unique_ptr<TMolecule> CarbonSkeleton(int32_t Atoms, const TBondList& RingBonds,
                                                 const TBondList& ChainBonds = {}) {
  auto m = std::make_unique<TMolecule>();
  for (int32_t i = 0; i < Atoms; ++i) m->AddAtom(u"C ")->nH = 0;
  for (auto [a, b] : RingBonds) m->SetBond(a, b, bcRingSingle, true);
  for (auto [a, b] : ChainBonds) m->SetBond(a, b, bcSingle, true);
  for (int32_t n = 1; n <= m->AtomsCount(); ++n) m->CorrectAtomNh(n);
  return m;
}

// A cycle First..Last in order.
inline TBondList Cycle(int32_t First, int32_t Last) {
  TBondList b;
  for (int32_t a = First; a < Last; ++a) b.push_back({a, a + 1});
  b.push_back({Last, First});
  return b;
}

inline TBondList operator+(TBondList A, const TBondList& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// Bond count and components, as perception sets them before the detector runs.
inline void PrepareForRings(TMolecule& M) {
  M.DetectRibs();
  M.DetectCoherences(true);
}

inline void PerceiveRings(TMolecule& M) {
  PrepareForRings(M);
  M.DetectRings();
}

inline std::unique_ptr<TMolecule> BenzeneSkeleton() { return CarbonSkeleton(6, Cycle(1, 6)); }
// Rings 1..6 and 5,6,7..10 sharing the bond 5-6.
inline std::unique_ptr<TMolecule> NaphthaleneSkeleton() {
  return CarbonSkeleton(10, Cycle(1, 6) + TBondList{{5, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 6}});
}
inline std::unique_ptr<TMolecule> Anthracene() {
  return CarbonSkeleton(14, Cycle(1, 6) + TBondList{{5, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 6}} +
                                TBondList{{8, 11}, {11, 12}, {12, 13}, {13, 14}, {14, 9}});
}
// The perimeter 1..14 and the inner atoms 15 and 16: four fused six-rings.
inline std::unique_ptr<TMolecule> Pyrene() {
  return CarbonSkeleton(16,
                        Cycle(1, 14) + TBondList{{15, 14}, {15, 4}, {15, 16}, {16, 7}, {16, 11}});
}
inline std::unique_ptr<TMolecule> Norbornane() {
  return CarbonSkeleton(7, Cycle(1, 6) + TBondList{{1, 7}, {7, 4}});
}
inline std::unique_ptr<TMolecule> Adamantane() {
  return CarbonSkeleton(10, {{1, 2},
                             {2, 3},
                             {3, 4},
                             {4, 5},
                             {5, 6},
                             {6, 7},
                             {7, 8},
                             {8, 1},
                             {1, 9},
                             {9, 5},
                             {3, 10},
                             {10, 7}});
}
inline std::unique_ptr<TMolecule> Cubane() {
  return CarbonSkeleton(8, Cycle(1, 4) + Cycle(5, 8) + TBondList{{1, 5}, {2, 6}, {3, 7}, {4, 8}});
}
inline std::unique_ptr<TMolecule> Indane() {
  return CarbonSkeleton(9, Cycle(1, 6) + TBondList{{6, 7}, {7, 8}, {8, 9}, {9, 1}});
}
inline std::unique_ptr<TMolecule> Azulene() {
  return CarbonSkeleton(10, Cycle(1, 7) + TBondList{{7, 8}, {8, 9}, {9, 10}, {10, 1}});
}
inline std::unique_ptr<TMolecule> Biphenyl() {
  return CarbonSkeleton(12, Cycle(1, 6) + Cycle(7, 12), {{1, 7}});
}
// The six-ring 1..6 and the five-ring 1,7..10 share atom 1 only.
inline std::unique_ptr<TMolecule> SpiroDecane() {
  return CarbonSkeleton(10, Cycle(1, 6) + TBondList{{1, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 1}});
}
inline std::unique_ptr<TMolecule> BenzeneAndCyclohexane() {
  return CarbonSkeleton(12, Cycle(1, 6) + Cycle(7, 12));
}
// Gonane: rings A 1-2-3-4-5-10, B 5-6-7-8-9-10, C 8-9-11-12-13-14, D 13-14-15-16-17.
inline std::unique_ptr<TMolecule> Steroid() {
  return CarbonSkeleton(17, {{1, 2},   {2, 3},  {3, 4},   {4, 5},   {5, 10},  {10, 1},  {5, 6},
                             {6, 7},   {7, 8},  {8, 9},   {9, 10},  {9, 11},  {11, 12}, {12, 13},
                             {13, 14}, {14, 8}, {14, 15}, {15, 16}, {16, 17}, {17, 13}});
}
// A 30-ring with a two-atom bridge 1-31-32-16 and a direct bond 8-23.
inline std::unique_ptr<TMolecule> BridgedMacrocycle() {
  return CarbonSkeleton(32, Cycle(1, 30) + TBondList{{1, 31}, {31, 32}, {32, 16}, {8, 23}});
}

// Truncated icosahedron: one atom per directed edge (i, j) of the icosahedron, near vertex i.
// Atom (i, j) is bonded to (j, i) and to (i, k) for every k next to both i and j.
inline std::unique_ptr<TMolecule> C60() {
  const double phi = (1 + std::sqrt(5.0)) / 2;
  std::vector<std::array<double, 3>> v;
  for (double s1 : {-1.0, 1.0})
    for (double s2 : {-1.0, 1.0}) {
      v.push_back({0, s1, s2 * phi});
      v.push_back({s1, s2 * phi, 0});
      v.push_back({s2 * phi, 0, s1});
    }
  auto adjacent = [&](int i, int j) {
    double d = 0;
    for (int k = 0; k < 3; ++k) d += (v[i][k] - v[j][k]) * (v[i][k] - v[j][k]);
    return i != j && std::abs(d - 4) < 1e-6;
  };
  std::vector<std::vector<int32_t>> atomOf(12, std::vector<int32_t>(12, 0));
  int32_t n = 0;
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j)
      if (adjacent(i, j)) atomOf[i][j] = ++n;
  TBondList bonds;
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < 12; ++j) {
      if (!adjacent(i, j)) continue;
      if (i < j) bonds.push_back({atomOf[i][j], atomOf[j][i]});
      for (int k = j + 1; k < 12; ++k)
        if (adjacent(i, k) && adjacent(j, k)) bonds.push_back({atomOf[i][j], atomOf[i][k]});
    }
  return CarbonSkeleton(n, bonds);
}
