// The search's kekulization of aromatic files that leave their ring N-H hydrogens out, on the
// files that used to stall it: a 59-atom ribbon of 19 fused pyrrole-type rings, a longer one
// of 31 (decided ring by ring), a 99-atom aza-nanographene (a benzenoid parallelogram with
// one pyrrole ring), and a porphyrin-like macrocycle of 24 pyrroles, whose hydrogens the
// large ring alone decides: it spends the whole budget. Each run reads the MOL
// text, kekulizes within one file budget naming the placements through the InChI library,
// and keys the answer, as the search does; the label says what the file was answered.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/genmol.h"
#include "bench/readmol.h"
#include "chemcalc/inchi_dll.h"
#include "chemcalc/kekulize.h"
#include "chemfiles/chemstart_testutil.h"
#include "platform/unicode.h"

namespace {

// A V2000 file of the atoms with every bond aromatic (type 4).
std::string AromaticMolFile(const std::vector<TGenAtom>& Atoms,
                            const std::vector<std::pair<int, int>>& Bonds) {
  std::vector<TGenBond> aromatic;
  for (auto [a, b] : Bonds) aromatic.push_back({a, b, 4});
  return MolFile(Atoms, aromatic);
}

// Rings five-membered rings fused in a row, each with a two-connected N: 2 + 3 * Rings
// atoms.
std::string PyrroleRibbon(int Rings) {
  std::vector<TGenAtom> atoms = {{0, 0, "C"}, {0, 1.4, "C"}};
  std::vector<std::pair<int, int>> bonds = {{1, 2}};
  int p = 1, q = 2; // the edge the next ring is fused on
  for (int r = 0; r < Rings; ++r) {
    const double x = 1.2 * (r + 1);
    atoms.push_back({x, -0.6, "N"});
    atoms.push_back({x + 0.6, 0, "C"});
    atoms.push_back({x + 0.6, 1.4, "C"});
    const int n = int(atoms.size());
    bonds.insert(bonds.end(), {{p, n - 2}, {n - 2, n - 1}, {n - 1, n}, {n, q}});
    p = n - 1;
    q = n;
  }
  return AromaticMolFile(atoms, bonds);
}

// A parallelogram of 6 x 6 fused hexagons (96 carbon atoms) with a pyrrole ring fused on a
// free edge of its rim: 99 atoms.
std::string AzaNanographene() {
  std::vector<TGenAtom> atoms;
  std::map<std::pair<long, long>, int> index;
  const double s3 = std::sqrt(3.0);
  auto atomAt = [&](double X, double Y) {
    const std::pair<long, long> key{std::lround(X * 1000), std::lround(Y * 1000)};
    auto it = index.find(key);
    if (it != index.end()) return it->second;
    atoms.push_back({X, Y, "C"});
    index[key] = int(atoms.size());
    return int(atoms.size());
  };
  std::vector<std::pair<int, int>> bonds;
  auto bond = [&](int A, int B) {
    for (auto [a, b] : bonds)
      if ((a == A && b == B) || (a == B && b == A)) return;
    bonds.push_back({A, B});
  };
  const double pi = std::acos(-1.0);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      const double cx = s3 * i + s3 / 2 * j, cy = 1.5 * j;
      int ring[6];
      for (int k = 0; k < 6; ++k) {
        const double angle = pi / 6 + k * pi / 3;
        ring[k] = atomAt(cx + std::cos(angle), cy + std::sin(angle));
      }
      for (int k = 0; k < 6; ++k) bond(ring[k], ring[(k + 1) % 6]);
    }
  // The first rim bond of two two-connected atoms takes the pyrrole ring.
  std::vector<int> degree(atoms.size() + 1, 0);
  for (auto [a, b] : bonds) ++degree[size_t(a)], ++degree[size_t(b)];
  for (auto [a, b] : std::vector<std::pair<int, int>>(bonds)) {
    if (degree[size_t(a)] != 2 || degree[size_t(b)] != 2) continue;
    const TGenAtom pa = atoms[size_t(a - 1)], pb = atoms[size_t(b - 1)];
    atoms.push_back({pa.X, pa.Y - 1.2, "C"});
    atoms.push_back({(pa.X + pb.X) / 2, (pa.Y + pb.Y) / 2 - 2, "N"});
    atoms.push_back({pb.X, pb.Y - 1.2, "C"});
    const int n = int(atoms.size());
    bonds.insert(bonds.end(), {{a, n - 2}, {n - 2, n - 1}, {n - 1, n}, {n, b}});
    break;
  }
  return AromaticMolFile(atoms, bonds);
}

// Pyrroles five-membered rings with a two-connected N, joined in a ring by methine bridges,
// drawn on a circle: 6 atoms each.
std::string Porphyrinoid(int Pyrroles) {
  std::vector<TGenAtom> atoms;
  std::vector<std::pair<int, int>> bonds;
  const double pi = std::acos(-1.0), radius = 1.2 * Pyrroles;
  auto at = [&](double Angle, double R, const char* Symbol) {
    atoms.push_back({R * std::cos(Angle), R * std::sin(Angle), Symbol});
    return int(atoms.size());
  };
  std::vector<int> first, last;
  for (int r = 0; r < Pyrroles; ++r) {
    const double a = 2 * pi * r / Pyrroles, d = pi / Pyrroles / 3;
    const int n = at(a, radius - 1, "N"), c1 = at(a - d, radius, "C"),
              c2 = at(a - d / 2, radius + 1.3, "C"), c3 = at(a + d / 2, radius + 1.3, "C"),
              c4 = at(a + d, radius, "C");
    bonds.insert(bonds.end(), {{n, c1}, {c1, c2}, {c2, c3}, {c3, c4}, {c4, n}});
    first.push_back(c1);
    last.push_back(c4);
  }
  for (int r = 0; r < Pyrroles; ++r) {
    const int m = at(2 * pi * (r + 0.5) / Pyrroles, radius + 0.3, "C");
    bonds.insert(bonds.end(), {{last[size_t(r)], m}, {m, first[size_t(r + 1) % first.size()]}});
  }
  return AromaticMolFile(atoms, bonds);
}

void StartModules() {
  static const bool started = (StartChemistryModules(), true);
  (void)started;
}

const char* AnswerText(TKekuleAnswer A) {
  switch (A) {
  case TKekuleAnswer::Done: return "answered";
  case TKekuleAnswer::NoKekuleForm: return "refused: no Kekule form";
  case TKekuleAnswer::NoChainForm: return "refused: aromatic bonds off rings without a form";
  case TKekuleAnswer::ChainReadDifferently:
    return "refused: aromatic bonds off rings read differently";
  case TKekuleAnswer::ExocyclicReadDifferently:
    return "refused: aromatic bonds out of rings read as different compounds";
  case TKekuleAnswer::Ambiguous: return "refused: ring hydrogen unknown";
  case TKekuleAnswer::OverBudget: return "refused: past the budget";
  case TKekuleAnswer::FormsDiffer:
    return "refused: Kekule forms name different compounds";
  }
  return "";
}

// The file budget; KEKULIZE_BENCH_STEPS sets another to see what a larger one would answer.
const int64_t BudgetSteps = std::getenv("KEKULIZE_BENCH_STEPS")
                                ? std::atoll(std::getenv("KEKULIZE_BENCH_STEPS"))
                                : WorkSteps::File;

void SearchKekulization(benchmark::State& State, const std::string& Text) {
  StartModules();
  TInchi_DllOptions standard;
  standard.UseDefault = true;
  TInchiHandler namer(u"", true);
  std::string label;
  int64_t steps = 0;
  for (auto _ : State) {
    std::unique_ptr<TSDFMolecule> mol = ReadMol(Text);
    TWorkBudget budget(BudgetSteps);
    const TKekuleAnswer answer = KekulizeAromaticSystems(
        mol.get(), [&](const TMolecule& M) { return namer.GetInchi(&M, &standard, budget); },
        budget);
    std::u16string key;
    if (answer == TKekuleAnswer::Done) key = namer.GetInchiKey(mol.get(), &standard, budget);
    label = std::string(AnswerText(answer)) + " " + plat::Utf16ToUtf8(key) + " (" +
            std::to_string(mol->AtomsCount()) + " atoms)";
    benchmark::DoNotOptimize(key);
    steps = budget.Used();
  }
  State.SetLabel(label);
  // The budget's steps spent, against which the time per step is read.
  State.counters["steps"] = double(steps);
}

void BM_PyrroleRibbon(benchmark::State& State) { SearchKekulization(State, PyrroleRibbon(19)); }
BENCHMARK(BM_PyrroleRibbon)->Unit(benchmark::kMillisecond)->Iterations(3);

// A longer ribbon (31 rings, 95 atoms): each ring's nitrogen decided with the ring.
void BM_LongPyrroleRibbon(benchmark::State& State) {
  SearchKekulization(State, PyrroleRibbon(31));
}
BENCHMARK(BM_LongPyrroleRibbon)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AzaNanographene(benchmark::State& State) { SearchKekulization(State, AzaNanographene()); }
BENCHMARK(BM_AzaNanographene)->Unit(benchmark::kMillisecond)->Iterations(3);

// 24 pyrroles in one macrocycle (144 atoms): two to the 24th placements; the whole budget
// spent, then the refusal.
void BM_LargePorphyrinoid(benchmark::State& State) {
  SearchKekulization(State, Porphyrinoid(24));
}
BENCHMARK(BM_LargePorphyrinoid)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

