// What a step of each stage of the search costs: every file of a folder (bench/stages_files.py
// writes the heavy files of each stage) searched as the host searches it, its structure read,
// its key and its formula asked within the file's one budget, while a watch on the budget
// times each kind of work. Prints, per file, its answer and its steps, and per stage the
// nanoseconds a step costs over every file; the naming's steps pay for the library's ordinary
// work too, so its time is counted with them. Run it in the optimised build (bench) and in the
// sanitizer build alike: the price list holds where no stage costs three times the cheapest.
//   tbx_bench_stages FOLDER [ROUNDS]
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "addon/searchchem.h"
#include "addon/searchservices.h"
#include "addon/varneskobj.h"
#include "chemfiles/chemstart_testutil.h"
#include "core/workbudget.h"
#include "molecule/labelrules.h"
#include "molecule/radicals.h"
#include "platform/unicode.h"

namespace {

// Each kind's time, and last the time outside any (the key handler made, the rules loaded).
constexpr size_t kOutside = WorkKindCount;
using TNs = std::array<double, WorkKindCount + 1>;
using TClock = std::chrono::steady_clock;

// The time spent in each kind of work, from the watch's changes of kind; what the file's
// budget spent, as it closes.
class TStageTimer : public TWorkLedger {
public:
  void Entered(TWorkKind Kind) override { Resume(size_t(Kind)); }
  // What passes from now on is Kind's (kOutside: none's).
  void Resume(size_t Kind) {
    Flush();
    FKind = Kind;
  }
  // Ends a file: what passed since the last change is the kind's in hand.
  void Flush() {
    const TClock::time_point now = TClock::now();
    FNs[FKind] += double(std::chrono::duration_cast<std::chrono::nanoseconds>(now - FFrom).count());
    FFrom = now;
  }
  TNs Take() {
    const TNs r = FNs;
    FNs = {};
    return r;
  }

private:
  TClock::time_point FFrom = TClock::now();
  size_t FKind = kOutside;
  TNs FNs{};
};

const char* const kKindNames[WorkKindCount] = {"reading", "labels", "copies",
                                               "rings",   "naming", "library"};

// The stage whose steps pay for a kind's time: the library's is the naming's.
size_t PayingKind(size_t Kind) {
  return Kind == size_t(TWorkKind::Library) ? size_t(TWorkKind::Naming) : Kind;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: tbx_bench_stages FOLDER [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 1;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(argv[1]))
    if (e.path().extension() == ".mol") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "tbx_bench_stages: no .mol file in %s\n", argv[1]);
    return 2;
  }

  StartChemistryModules();
  InitRadicals();
  TStageTimer timer;
  TSearchLimits limits;
  limits.Watch = &timer;
  SetSearchChemistry(NewSearchChemistry(limits));

  // Over every file: the time of each kind and the steps that pay for it.
  TNs allNs{}, allSteps{};
  std::printf("%-26s %10s %9s  %s\n", "file", "steps", "ms", "answer");
  for (const std::filesystem::path& file : files) {
    std::string answer;
    double ms = 0;
    int64_t steps = 0;
    for (int r = 0; r < rounds; ++r) {
      // Every label read afresh: the rules, and the labels they remember, loaded again.
      timer.Resume(kOutside);
      FreeExpandRules();
      ExpandRules();
      timer.Resume(size_t(TWorkKind::Reading));
      const TClock::time_point from = TClock::now();
      std::u16string error;
      TSearchStructure mol =
          ReadMolfileMolecule(plat::Utf8ToUtf16(file.string()), &error);
      if (!mol) {
        answer = "refused: " + plat::Utf16ToUtf8(error);
      } else {
        TSearchChemistry& chem = SearchChemistry();
        // The handler made (the library found) is no work of the file's.
        timer.Resume(kOutside);
        std::unique_ptr<TSearchInchiHandler> h = chem.CreateInchiHandler();
        timer.Resume(size_t(TWorkKind::Reading));
        const std::u16string key = h->GetStdInchiKey(mol);
        timer.Resume(size_t(TWorkKind::Reading));
        const std::u16string formula = chem.MolFormulaString(mol);
        answer = (key.empty() ? "no key (" + plat::Utf16ToUtf8(h->LastError()) + ")"
                              : plat::Utf16ToUtf8(key)) +
                 ", " + plat::Utf16ToUtf8(formula);
      }
      // Its budget closes with it: the ledger has what the file spent.
      mol = TSearchStructure();
      timer.Resume(kOutside);
      ms +=
          double(
              std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - from).count()) /
          1000;
      const TWorkLedger& budget = timer;
      steps = budget.Used();
      const TNs ns = timer.Take();
      if (std::getenv("TBX_STAGES_VERBOSE") && r == 0)
        for (size_t k = 0; k < WorkKindCount; ++k)
          std::printf("    %-8s %12lld %9.2f ms\n", kKindNames[k],
                      (long long)budget.SpentOn(TWorkKind(k)), ns[k] / 1e6);
      for (size_t k = 0; k < WorkKindCount; ++k) {
        allNs[PayingKind(k)] += ns[k];
        allSteps[k] += double(budget.SpentOn(TWorkKind(k)));
      }
    }
    std::printf("%-26s %10lld %9.1f  %s\n", file.stem().string().c_str(), (long long)steps,
                ms / rounds, answer.substr(0, 110).c_str());
  }

  std::printf("\n%-8s %14s %12s %9s\n", "stage", "steps", "ms", "ns/step");
  double cheapest = 0, dearest = 0;
  for (size_t k = 0; k < WorkKindCount; ++k) {
    if (k == size_t(TWorkKind::Library)) continue;
    const double perStep = allSteps[k] > 0 ? allNs[k] / allSteps[k] : 0;
    std::printf("%-8s %14.0f %12.1f %9.2f\n", kKindNames[k], allSteps[k] / rounds,
                allNs[k] / 1e6 / rounds, perStep);
    if (allSteps[k] <= 0) continue;
    if (cheapest == 0 || perStep < cheapest) cheapest = perStep;
    dearest = std::max(dearest, perStep);
  }
  std::printf("dearest / cheapest: %.2f\n", cheapest > 0 ? dearest / cheapest : 0);
  return 0;
}
