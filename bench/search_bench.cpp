// The search of the worst files of each kind, as the host runs it: the structure read from
// the file (ReadMolfileMolecule), its key and its formula, both asked whatever the mode, all
// within the file's one budget. The files: a meso-linked array of 24 porphyrins (576 atoms)
// drawn with RDKit's aromatic bonds, whose key the InChI library alone takes minutes over (cut
// at the budget's time); an
// aza ladder of 60 pyrrole N-H drawn aromatic without them; 30 labels of their own, each read
// afresh; and a multiple group of 32,767 copies drawn out. Each run's label says what the file
// was answered: the key or the refusal, and the formula.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "addon/searchchem.h"
#include "addon/searchservices.h"
#include "addon/varneskobj.h"
#include "bench/genmol.h"
#include "chemfiles/chemstart_testutil.h"
#include "molecule/labelrules.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/radicals.h"
#include "platform/files.h"
#include "platform/unicode.h"

namespace {

// Porphine as RDKit writes it aromatic (bond type 4; its two C=C of the pyrrolenine rings in
// Kekule form), its ring N-H left out; atoms 4 and 14 are opposite meso carbons.
const TGenAtom kPorphine[] = {
    {-2.566, -4.431, "C"}, {-1.149, -4.922, "C"}, {-0.244, -3.726, "C"}, {1.694, -3.515, "C"},
    {2.889, -2.609, "C"},  {4.389, -2.638, "C"},  {4.880, -1.220, "C"},  {3.852, 0.172, "C"},
    {3.473, 1.623, "C"},   {2.567, 2.818, "C"},   {2.595, 4.318, "C"},   {1.178, 4.809, "C"},
    {-0.214, 3.781, "C"},  {-1.665, 3.401, "C"},  {-2.861, 2.495, "C"},  {-4.360, 2.524, "C"},
    {-4.851, 1.107, "C"},  {-3.823, -0.285, "C"}, {-3.444, -1.736, "C"}, {-2.538, -2.932, "C"},
    {-1.103, -2.496, "N"}, {-3.618, 1.201, "N"},  {1.272, 3.576, "N"},   {3.647, -1.314, "N"}};
const TGenBond kPorphineBonds[] = {
    {1, 2, 2},   {2, 3, 1},   {3, 4, 4},   {4, 5, 4},   {5, 6, 4},   {6, 7, 4},   {7, 8, 4},
    {8, 9, 4},   {9, 10, 4},  {10, 11, 1}, {11, 12, 2}, {12, 13, 1}, {13, 14, 4}, {14, 15, 4},
    {15, 16, 4}, {16, 17, 4}, {17, 18, 4}, {18, 19, 4}, {19, 20, 4}, {20, 21, 4}, {18, 22, 4},
    {13, 23, 4}, {8, 24, 4},  {20, 1, 1},  {21, 3, 4},  {24, 5, 4},  {23, 10, 4}, {22, 15, 4}};

// Units porphines in a row, each meso carbon 14 bonded to the next one's 4.
std::string PorphyrinArray(int Units) {
  std::vector<TGenAtom> atoms;
  std::vector<TGenBond> bonds;
  const TGenAtom &from = kPorphine[3], &to = kPorphine[13];
  const double dx = to.X - from.X, dy = to.Y - from.Y, len = std::hypot(dx, dy);
  const double sx = dx / len * (len + 1.5), sy = dy / len * (len + 1.5);
  const int n = int(std::size(kPorphine));
  for (int u = 0; u < Units; ++u) {
    for (const TGenAtom& a : kPorphine) atoms.push_back({a.X + u * sx, a.Y + u * sy, a.Symbol});
    for (const TGenBond& b : kPorphineBonds) bonds.push_back({b.A + u * n, b.B + u * n, b.Type});
    if (u > 0) bonds.push_back({(u - 1) * n + 14, u * n + 4, 1});
  }
  return MolFile(atoms, bonds);
}

// A ladder of Pyrroles + 1 benzene rings in a row joined by pyrrole rings (each benzene's
// atoms 4 and 5 bonded to the next one's 0 and 1, through an N for 3 and 1), every bond
// aromatic, the N-H left out.
std::string AzaLadder(int Pyrroles) {
  std::vector<TGenAtom> atoms;
  std::vector<TGenBond> bonds;
  const double pi = std::acos(-1.0);
  for (int r = 0; r <= Pyrroles; ++r) {
    const int first = int(atoms.size()) + 1;
    for (int k = 0; k < 6; ++k)
      atoms.push_back({4.2 * r + 1.4 * std::cos(pi * k / 3), 1.4 * std::sin(pi * k / 3), "C"});
    for (int k = 0; k < 6; ++k) bonds.push_back({first + k, first + (k + 1) % 6, 4});
  }
  for (int r = 0; r < Pyrroles; ++r) {
    const int a = 6 * r + 1, b = 6 * (r + 1) + 1;
    atoms.push_back({4.2 * r + 2.1, -1.6, "N"});
    const int nn = int(atoms.size());
    bonds.push_back({a + 4, b + 0, 4});
    bonds.push_back({nn, a + 3, 4});
    bonds.push_back({nn, b + 1, 4});
  }
  return MolFile(atoms, bonds);
}

// A chain of Labels carbons, each with a label atom of its own: CH2 written k times and OH,
// k = FirstK, FirstK + 1 ...
std::string LabelledChain(int Labels, int FirstK) {
  std::vector<TGenAtom> atoms;
  std::vector<TGenBond> bonds;
  std::string aliases;
  for (int i = 0; i < Labels; ++i) {
    atoms.push_back({1.5 * i, 0, "C"});
    if (i > 0) bonds.push_back({i, i + 1, 1});
  }
  char line[16];
  for (int i = 0; i < Labels; ++i) {
    atoms.push_back({1.5 * i, 1.5, "C"});
    bonds.push_back({i + 1, Labels + i + 1, 1});
    std::string label;
    for (int k = 0; k < FirstK + i; ++k) label += "CH2";
    std::snprintf(line, sizeof line, "A  %3d\n", Labels + i + 1);
    aliases += line + label + "OH\n";
  }
  return MolFile(atoms, bonds, aliases);
}

// What the file searched last spent, heard as its budget closed.
TWorkLedger Ledger;

void Start() {
  static const bool started = [] {
    StartChemistryModules();
    InitRadicals();
    SetSearchChemistry(NewSearchChemistry({WorkSteps::File, WorkSteps::BackstopMs, &Ledger}));
    return true;
  }();
  (void)started;
}

// What the host's search asks of one structure: the key and the formula (or the refusal).
std::string Answer(const TSearchStructure& Mol, const std::u16string& ReadError) {
  if (!Mol) return "refused: " + plat::Utf16ToUtf8(ReadError);
  TSearchChemistry& chem = SearchChemistry();
  std::unique_ptr<TSearchInchiHandler> h = chem.CreateInchiHandler();
  const std::u16string key = h->GetStdInchiKey(Mol);
  const std::u16string why = key.empty() ? h->LastError() : std::u16string();
  const std::u16string formula = chem.MolFormulaString(Mol);
  return (key.empty() ? "no key (" + plat::Utf16ToUtf8(why) + ")" : plat::Utf16ToUtf8(key)) + ", " +
         plat::Utf16ToUtf8(formula);
}

// The steps the file's budget spent, against which the time of a step is read.
void CountSteps(benchmark::State& State) { State.counters["steps"] = double(Ledger.Used()); }

// The file written once, then searched each iteration as the host searches it (ReadOnly: its
// structure read, no key or formula asked).
void SearchFile(benchmark::State& State, const std::string& Name, const std::string& Text,
                bool FreshLabels = false, bool ReadOnly = false) {
  Start();
  const std::string path = plat::Utf16ToUtf8(plat::TempFolder()) + "/tbx_search_bench_" + Name;
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fputs(Text.c_str(), f);
    std::fclose(f);
  }
  std::string label;
  for (auto _ : State) {
    if (FreshLabels) {
      State.PauseTiming();
      FreeExpandRules();
      ExpandRules();
      State.ResumeTiming();
    }
    std::u16string error;
    TSearchStructure mol = ReadMolfileMolecule(plat::Utf8ToUtf16(path), &error);
    label = ReadOnly ? (mol ? "read" : "refused: " + plat::Utf16ToUtf8(error))
                     : Answer(mol, error);
  }
  State.SetLabel(label.substr(0, 160));
  CountSteps(State);
  std::remove(path.c_str());
}

// An alkane drawn with all its hydrogens, as many atoms as a V2000 file holds (C332H666): its
// reading alone.
std::string AlkaneWithHydrogens() {
  std::vector<TGenAtom> atoms;
  std::vector<TGenBond> bonds;
  constexpr int Carbons = 332;
  for (int c = 0; c < Carbons; ++c) {
    atoms.push_back({1.3 * c, 0, "C"});
    if (c > 0) bonds.push_back({c, c + 1, 1});
  }
  for (int c = 0; c < Carbons; ++c)
    for (int h = 0; h < (c == 0 || c == Carbons - 1 ? 3 : 2); ++h) {
      atoms.push_back({1.3 * c + 0.3 * h, h % 2 ? 1.0 : -1.0, "H"});
      bonds.push_back({c + 1, int(atoms.size()), 1});
    }
  return MolFile(atoms, bonds);
}

void BM_PorphyrinArray24(benchmark::State& State) {
  SearchFile(State, "porphyrins.mol", PorphyrinArray(24));
}
BENCHMARK(BM_PorphyrinArray24)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_AzaLadder60(benchmark::State& State) { SearchFile(State, "ladder.mol", AzaLadder(60)); }
BENCHMARK(BM_AzaLadder60)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ReadAlkaneWithHydrogens(benchmark::State& State) {
  SearchFile(State, "alkane.mol", AlkaneWithHydrogens(), false, true);
}
BENCHMARK(BM_ReadAlkaneWithHydrogens)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ThirtyLabels(benchmark::State& State) {
  SearchFile(State, "labels.mol", LabelledChain(30, 2), true);
}
BENCHMARK(BM_ThirtyLabels)->Unit(benchmark::kMillisecond)->Iterations(2);

// HO-[CH2]-OH with its one methylene a multiple group of 32,767 copies, as the reader folds
// such a file: the search draws the copies out (the key is past the library's atoms).
void BM_MultipleGroupOf32767(benchmark::State& State) {
  Start();
  std::string label;
  for (auto _ : State) {
    auto m = std::make_unique<TMolecule>();
    m->AddAtom(u"O");
    m->AddAtom(u"C");
    m->AddAtom(u"O");
    m->SetBond(1, 2, bcSingle, true);
    m->SetBond(2, 3, bcSingle, true);
    m->SetNh(1, 1);
    m->SetNh(2, 2);
    m->SetNh(3, 1);
    auto b = std::make_unique<TMolDataMonomer>();
    b->AddAtomNum(2);
    b->BottomLabel = u"32767";
    b->AddBracket(0, 0, 0, 10);
    b->AddBracket(20, 10, 20, 0);
    m->Monomers()->Insert(b.release());
    label = Answer(TSearchStructure(std::move(m), std::make_shared<TWorkBudget>()), {});
  }
  State.SetLabel(label.substr(0, 160));
}
BENCHMARK(BM_MultipleGroupOf32767)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
