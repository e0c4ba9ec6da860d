// sdread_guard FILE: the SD reader's price per record, counted rather than timed, so that a
// change that adds work per atom fails CI on any machine at any load. It reads FILE
// (bench/files/nci100.sdf, the first 100 records of the NCI set docs/performance.md reads;
// the bench build's test sdread_guard) as sdread_bench does, the library started as the add-on
// starts it, and counts the allocations of its reading loop (this program's own operator new) and
// the work the reader and the perception count (core/workcount.h). Each count must stay within
// today's figure, written below, and the margin; a count past it fails with the figures. The margin
// is below the atoms' share of every count, so that a cost of one more unit per atom fails too.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "addon/startup.h"
#include "bench/sdread.h"
#include "core/workcount.h"

namespace {

// Counted while the loop runs; only its thread allocates meanwhile.
std::atomic<bool> gCounting{false};
uint64_t gAllocations = 0;

void* Allocate(std::size_t Size) {
  if (gCounting.load(std::memory_order_relaxed)) ++gAllocations;
  if (void* p = std::malloc(Size ? Size : 1)) return p;
  throw std::bad_alloc();
}

// The sample's records, and the margin a count may pass today's figure by.
constexpr int64_t kRecords = 100;
constexpr double kMargin = 0.10;
struct TFigure {
  const char* What;
  uint64_t Today; // on the sample's 100 records (docs/performance.md: when each was set)
  uint64_t Counted = 0;
};

} // namespace

void* operator new(std::size_t Size) { return Allocate(Size); }
void* operator new[](std::size_t Size) { return Allocate(Size); }
void operator delete(void* P) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sdread_guard FILE (bench/files/nci100.sdf)\n");
    return 2;
  }
  const char* path = argv[1];
  TarbenixStartup();
  TTextFile t;
  if (!OpenSDFile(t, path, "sdread_guard")) return 1;
  TReadCounts c;
  TFigure figures[] = {
      {"allocations", 7737}, {"lines read", 3946},  {"atom rules run", 1620},
      {"bonds set", 1709},   {"ring searches", 93}, {"ring candidates", 190},
  };
  {
    TWorkCount work;
    gCounting = true;
    c = ReadAll(t);
    gCounting = false;
    figures[0].Counted = gAllocations;
    const TCountedWork kinds[] = {TCountedWork::LineRead, TCountedWork::AtomRules,
                                  TCountedWork::BondSet, TCountedWork::RingSearch,
                                  TCountedWork::RingCandidate};
    for (size_t k = 0; k < std::size(kinds); ++k) figures[k + 1].Counted = work[kinds[k]];
  }
  t.Close();
  TarbenixShutdown();

  std::printf("file:        %s\n", path);
  std::printf("molecules:   %lld (%lld atoms; %lld records refused)\n",
              static_cast<long long>(c.Molecules), static_cast<long long>(c.Atoms),
              static_cast<long long>(c.Refused));
  bool ok = c.Molecules == kRecords && c.Refused == 0;
  if (!ok)
    std::printf("FAILED: the sample gave %lld molecules and %lld refusals, not %lld and none\n",
                static_cast<long long>(c.Molecules), static_cast<long long>(c.Refused),
                static_cast<long long>(kRecords));
  std::printf("%-16s %10s %10s %10s %9s\n", "", "per record", "today", "limit", "in all");
  for (const TFigure& f : figures) {
    const double limit = static_cast<double>(f.Today) * (1 + kMargin);
    const bool within = static_cast<double>(f.Counted) <= limit;
    // One more unit per atom passes the limit: the margin is below the atoms' share.
    const bool sensitive = static_cast<double>(f.Today) * kMargin < static_cast<double>(c.Atoms);
    std::printf("%-16s %10.2f %10.2f %10.2f %9llu%s%s\n", f.What,
                static_cast<double>(f.Counted) / kRecords, static_cast<double>(f.Today) / kRecords,
                limit / kRecords, static_cast<unsigned long long>(f.Counted),
                within ? "" : "  FAILED: past today's figure and its margin",
                sensitive ? "" : "  FAILED: the margin hides a cost per atom");
    ok = ok && within && sensitive;
  }
  std::printf("%s\n", ok ? "within today's figures" : "sdread_guard: FAILURES (above)");
  return ok ? 0 : 1;
}
