// Canonical keys of cage molecules, where every atom is in one class: cubane and C60 (the
// latter bounded by the time-out); the concrete molecules of three chlorines on any of
// naphthalene's eight CH positions (14 isomers).
#include <benchmark/benchmark.h>

#include <memory>

#include "chemcalc/masscalc.h"
#include "chemcalc/nomarkushsvc.h"
#include "chemcalc/uniquemols.h"
#include "molecule/atomparams.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molresearch.h"
#include "molecule/ringsdetector.h"
#include "molecule/elements.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/rings_testutil.h"

namespace {

// Bonds are {atom, atom, order} with atoms counted from 1: the first four close one square, the
// next four another, and the last four join the corners, giving each carbon three neighbours.
std::unique_ptr<TMolecule> Cubane() {
  auto m = MakeMol({u"C", u"C", u"C", u"C", u"C", u"C", u"C", u"C"},
                   {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}, {5, 6, 1}, {6, 7, 1}, {7, 8, 1},
                    {8, 5, 1}, {1, 5, 1}, {2, 6, 1}, {3, 7, 1}, {4, 8, 1}});
  // AtomPtr counts from 0, unlike the bond list; one hydrogen brings each carbon to four bonds.
  for (int32_t i = 0; i < 8; ++i) m->AtomPtr(i)->nH = 1;
  return m;
}

void KeyOf(benchmark::State& State, std::unique_ptr<TMolecule> M) {
  InitElements();
  for (auto _ : State) {
    // A fresh list in each pass makes the numbering start from nothing; its front is read only
    // when the call succeeds.
    TCanonNumArrayList n;
    bool ok = CanonicalNumberings(M.get(), n, 2);
    benchmark::DoNotOptimize(ok ? CanonicalKeyText(M.get(), n.front()) : std::u16string());
  }
}

void BM_CubaneKey(benchmark::State& State) { KeyOf(State, Cubane()); }
void BM_C60Key(benchmark::State& State) { KeyOf(State, C60()); }

// Atoms 5 and 10 are shared by both rings and already have four bonds to carbon, so they get
// neither a hydrogen nor a place among the chlorine's positions.
std::unique_ptr<TMolecule> TrichloroNaphthalene() {
  auto m = MakeMol({u"C", u"C", u"C", u"C", u"C", u"C", u"C", u"C", u"C", u"C"},
                   {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 10, 2}, {10, 1, 1}, {5, 6, 1},
                    {6, 7, 2}, {7, 8, 1}, {8, 9, 2}, {9, 10, 1}});
  for (int32_t a : {1, 2, 3, 4, 6, 7, 8, 9}) m->SetNh(a, 1);
  for (int32_t g = 0; g < 3; ++g) {
    m->AddAtom(u"Cl")->nH = 0;
    auto b = std::make_unique<TMolDataSpecialBond>(bcSingle);
    // The chlorine was added last, so the atom count is its number: 11, 12, then 13.
    b->Atoms1()->AddAtomNum(m->AtomsCount());
    for (int32_t a : {1, 2, 3, 4, 6, 7, 8, 9}) b->Atoms2()->AddAtomNum(a);
    m->SpecialBonds()->Insert(b.release());
  }
  return m;
}

void BM_TrichloroNaphthalenes(benchmark::State& State) {
  InitElements();
  InitAtomParams();
  InitRingsDetector();
  InitMolResearch();
  InitMassCalc();
  InitNoMarkushServices();
  int64_t isomers = 0;
  for (auto _ : State) {
    // Rebuilt in each pass, so no pass meets a molecule whose isomers were already listed; the
    // building is timed too.
    auto m = TrichloroNaphthalene();
    // Three chlorines on eight positions give 56 placements; the four symmetries of the skeleton,
    // none but the identity leaving a position in place, reduce them to 56 / 4 = 14.
    isomers = m->NoMarkushMols()->Count();
    benchmark::DoNotOptimize(isomers);
  }
  State.counters["isomers"] = double(isomers);
}

BENCHMARK(BM_CubaneKey);
BENCHMARK(BM_C60Key)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrichloroNaphthalenes)->Unit(benchmark::kMillisecond);

} // namespace

