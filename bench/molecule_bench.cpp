// Building, copying and renumbering molecules of 200 atoms: a chain of carbon rings with
// hetero atoms, a bracket and a bio-sequence-free special bond, so that copying and
// renumbering also carry add data along.
#include <benchmark/benchmark.h>

#include <memory>

#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/moleculs.h"

namespace {

constexpr int32_t kAtoms = 200;

// Six-rings joined by single bonds; every fifth atom an oxygen or nitrogen.
std::unique_ptr<TMolecule> Build() {
  auto m = std::make_unique<TMolecule>();
  for (int32_t i = 1; i <= kAtoms; ++i)
    m->AddAtom(i % 10 == 0 ? u"N" : i % 5 == 0 ? u"O" : u"C");
  for (int32_t i = 1; i < kAtoms; ++i) m->SetBond(i, i + 1, i % 2 ? bcSingle : bcDouble, true);
  for (int32_t i = 1; i + 5 <= kAtoms; i += 6) m->SetBond(i, i + 5, bcSingle, true);
  auto* bracket = new TMolDataMonomer();
  for (int32_t i = 11; i <= 30; ++i) bracket->AddAtomNum(i);
  m->Monomers()->Insert(bracket);
  auto* special = new TMolDataSpecialBond(bcSpecial);
  special->Atoms1()->AddAtomNum(50);
  special->Atoms2()->AddAtomNum(150);
  m->SpecialBonds()->Insert(special);
  return m;
}

void BM_Build200(benchmark::State& State) {
  for (auto _ : State) benchmark::DoNotOptimize(Build());
  State.SetItemsProcessed(State.iterations() * kAtoms);
}

void BM_Copy200(benchmark::State& State) {
  auto m = Build();
  for (auto _ : State) benchmark::DoNotOptimize(TMolecule::MakeCopy(m.get()));
  State.SetItemsProcessed(State.iterations() * kAtoms);
}

// Reverses the atom order; the map is its own inverse, so one molecule serves every round.
void BM_RenumberReverse200(benchmark::State& State) {
  auto m = Build();
  TDynInt32Array old2new(kAtoms + 1, 0);
  for (int32_t i = 1; i <= kAtoms; ++i) old2new[i] = kAtoms + 1 - i;
  for (auto _ : State) benchmark::DoNotOptimize(m->RenumAtomsEx(old2new));
  State.SetItemsProcessed(State.iterations() * kAtoms);
}

// A copy, then every tenth atom removed (the copy's share is BM_Copy200).
void BM_CopyAndDropTenth200(benchmark::State& State) {
  auto m = Build();
  TDynInt32Array old2new(kAtoms + 1, 0);
  for (int32_t i = 1, next = 1; i <= kAtoms; ++i)
    if (i % 10 != 0) old2new[i] = next++;
  for (auto _ : State) {
    auto c = TMolecule::MakeCopy(m.get());
    benchmark::DoNotOptimize(c->RenumAtomsEx(old2new));
  }
  State.SetItemsProcessed(State.iterations() * kAtoms);
}

void BM_ConnMatrix200(benchmark::State& State) {
  auto m = Build();
  for (auto _ : State) {
    m->FreeConnMatrix();
    benchmark::DoNotOptimize(m->GetConnMatrix());
  }
  State.SetItemsProcessed(State.iterations() * kAtoms);
}

} // namespace

BENCHMARK(BM_Build200);
BENCHMARK(BM_Copy200);
BENCHMARK(BM_RenumberReverse200);
BENCHMARK(BM_CopyAndDropTenth200);
BENCHMARK(BM_ConnMatrix200);
