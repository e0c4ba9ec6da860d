// CleanMolecule through the coordgen stand-in: cholesterol (four fused rings, 28 atoms) and
// a 100-atom peptide chain (twenty glycine-alanine-like residues), with the keeper on.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/readmol.h"
#include "chemcalc/cleandll.h"
#include "chemcalc/stereo_fixtures.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/molhydro.h"
#include "molecule/molresearch.h"
#include "molecule/molstore.h"
#include "molecule/ringsdetector.h"
#include "molecule/valence.h"

namespace {

// Both benchmarks call this before they make their molecule and outside the timed loop.
void StartCleanModules() {
  InitElements();
  InitValence();
  InitAtomParams();
  InitMolStore();
  InitMolHydro();
  InitRingsDetector();
  InitMolResearch();
}

// N-CA-C(=O) repeated; every other residue carries a methyl: 100 atoms.
std::unique_ptr<TMolecule> Peptide() {
  auto m = std::make_unique<TMolecule>();
  // Atom numbers start at 1, so 0 can mean that there is no previous residue to bond to.
  int32_t prevC = 0;
  // A residue adds four or five atoms; keeping room for five means the count never passes 100. The
  // loop stops at 96 atoms, and the one below adds the last four as a carbon tail.
  while (m->AtomsCount() + 5 <= 100) {
    const int32_t n = m->AddAtom(u"N ")->Num, ca = m->AddAtom(u"C ")->Num;
    const int32_t c = m->AddAtom(u"C ")->Num, o = m->AddAtom(u"O ")->Num;
    m->SetBond(n, ca, bcSingle, true);
    m->SetBond(ca, c, bcSingle, true);
    m->SetBond(c, o, bcDouble, true);
    if (prevC) m->SetBond(prevC, n, bcSingle, true);
    // The choice goes by the atom number: ca = 2, 11 and 16 give 0, 2 and 4 and get a methyl,
    // while ca = 7 gives 1 and gets none.
    if ((ca / 4) % 2 == 0) m->SetBond(ca, m->AddAtom(u"C ")->Num, bcSingle, true);
    prevC = c;
  }
  while (m->AtomsCount() < 100) m->SetBond(m->AtomsCount(), m->AddAtom(u"C ")->Num, bcSingle, true);
  return m;
}

// M stays owned by the caller, and the same molecule goes into every pass without being rebuilt.
void Clean(benchmark::State& State, TMolecule* M) {
  TCleanDLL dll;
  for (auto _ : State) benchmark::DoNotOptimize(dll.CleanMolecule(M, true, nullptr));
  State.counters["atoms"] = M->AtomsCount();
}

void BM_CleanCholesterol(benchmark::State& State) {
  StartCleanModules();
  auto m = ReadMol(stereotest::k_cholesterol);
  Clean(State, m.get());
}
BENCHMARK(BM_CleanCholesterol)->Unit(benchmark::kMillisecond);

void BM_CleanPeptide100(benchmark::State& State) {
  StartCleanModules();
  auto m = Peptide();
  Clean(State, m.get());
}
BENCHMARK(BM_CleanPeptide100)->Unit(benchmark::kMillisecond);

} // namespace

