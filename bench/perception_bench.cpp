// The perception pass and the expanded molecule on a few hundred generated drug-like
// molecules (a benzene and an indole joined by chains of varying length, a pyridine on some,
// a carboxyl label at the end) and Research on the fullerene cage.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/workbudget_testutil.h"
#include "molecule/elements.h"
#include "molecule/explabels.h"
#include "molecule/molexpand.h"
#include "molecule/molresearch.h"
#include "molecule/perception_testutil.h"
#include "molecule/rings_testutil.h"

namespace {

// Builds every molecule before the timed loop, then works over the same objects in each round.
// DrugLike describes a molecule as an atom list plus a bond string of 1-based numbers, so the
// order in which atoms are appended fixes the numbers the bonds use. The expansion benchmark also
// points LabelMoleculeHook at Carboxyl, which answers the COOH label that DrugLike sets on its
// last atom.
constexpr int32_t MoleculeCount = 300;

// Knows the one label this set uses and gives null for others; atom 1 of the fragment is the R
// bonded to the carbon.
std::unique_ptr<TMolecule> Carboxyl(std::u16string_view Label, TWorkBudget&,
                                    std::optional<TLabelRefusal>*) {
  if (Label != u"COOH") return nullptr;
  return BuildMol({{u"R"}, {u"C"}, {u"O"}, {u"O", 1}}, "1-2 2=3 2-4");
}

// Benzene 1..6, an indole 7..15, a chain between them and a labelled end atom.
std::unique_ptr<TMolecule> DrugLike(int32_t I) {
  std::vector<TPAtom> atoms = Carbons(6, 1);
  std::string bonds = "1=2 2-3 3=4 4-5 5=6 6-1 ";
  const std::vector<TPAtom> indole = {{u"N", 1}, {u"C", 1}, {u"C", 1}, {u"C"}, {u"C", 1},
                                      {u"C", 1}, {u"C", 1}, {u"C"},    {u"C"}};
  atoms.insert(atoms.end(), indole.begin(), indole.end());
  bonds += "7-8 8=9 9-10 10=15 15-7 10-11 11=12 12-13 13=14 14-15 ";
  auto n = [](int32_t k) { return std::to_string(k); };
  int32_t last = 1;
  // For I = 1 the chain is atoms 16 to 18 with the oxygen at 17, running from benzene atom 1 to
  // indole atom 13.
  for (int32_t k = 0; k < 2 + I % 7; ++k) {
    atoms.push_back({I % 3 == k ? u"O" : u"C", 2});
    const int32_t a = int32_t(atoms.size());
    bonds += n(last) + "-" + n(a) + " ";
    last = a;
  }
  bonds += n(last) + "-13 ";
  if (I % 2) {
    // p is the number of the nitrogen about to be appended: 19 for I = 1, so atom 3 bonds to 21.
    const int32_t p = int32_t(atoms.size()) + 1;
    for (int32_t k = 0; k < 6; ++k) atoms.push_back({k ? u"C" : u"N", k ? 1 : 0});
    bonds += n(p) + "=" + n(p + 1) + " " + n(p + 1) + "-" + n(p + 2) + " " + n(p + 2) + "=" +
             n(p + 3) + " " + n(p + 3) + "-" + n(p + 4) + " " + n(p + 4) + "=" + n(p + 5) + " " +
             n(p + 5) + "-" + n(p) + " 3-" + n(p + 2) + " ";
  }
  atoms.push_back({u"C"});
  bonds += "4-" + n(int32_t(atoms.size()));
  auto m = BuildMol(atoms, bonds);
  // The label goes to the atom numbered AtomsCount(), so the end atom has to be appended last.
  m->SetLongName(m->AtomsCount(), u"COOH");
  return m;
}

std::vector<std::unique_ptr<TMolecule>> DrugLikeSet() {
  std::vector<std::unique_ptr<TMolecule>> v;
  for (int32_t i = 0; i < MoleculeCount; ++i) v.push_back(DrugLike(i));
  return v;
}

void BM_ResearchDrugLike(benchmark::State& State) {
  InitElements();
  auto set = DrugLikeSet();
  for (auto _ : State)
    for (auto& m : set) benchmark::DoNotOptimize(m->Research());
  State.SetItemsProcessed(State.iterations() * MoleculeCount);
}

void BM_ExpandedMolDrugLike(benchmark::State& State) {
  InitElements();
  InitMolResearch();
  LabelMoleculeHook = Carboxyl;
  auto set = DrugLikeSet();
  for (auto _ : State)
    for (auto& m : set) {
      // Drops the previous round's expansion, so that each call has one to build.
      m->FreeExpanded();
      benchmark::DoNotOptimize(m->ExpandedMol(TCallBudget()));
    }
  State.SetItemsProcessed(State.iterations() * MoleculeCount);
  LabelMoleculeHook = nullptr;
  DoneMolResearch();
}

void BM_ResearchC60(benchmark::State& State) {
  InitElements();
  auto m = C60();
  for (auto _ : State) benchmark::DoNotOptimize(m->Research());
  State.counters["rings"] = m->Rings ? m->Rings->Count() : 0;
}

} // namespace

BENCHMARK(BM_ResearchDrugLike);
BENCHMARK(BM_ExpandedMolDrugLike);
BENCHMARK(BM_ResearchC60);
