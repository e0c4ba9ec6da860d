// Counts of the work a reading does, by kind, for the guard that holds its price per record
// (bench/sdread_guard, with the allocations beside them): while a TWorkCount lives, the
// routines that do each kind of work add to it; while none does, counting costs them one
// test of a pointer. Unlike a budget (workbudget.h) it bounds nothing: it only tells.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

enum class TCountedWork : uint8_t {
  LineRead,      // a line taken from a file by the table line reader (not one given back)
  AtomRules,     // the valence rules run on an atom
  BondSet,       // a bond written into two atoms' neighbour tables
  RingSearch,    // a breadth-first search of the ring detector from one start atom
  RingCandidate, // a ring the detector built where its searches met
};
inline constexpr size_t CountedWorkKinds = 5;

// The count is its thread's: work other threads do meanwhile goes to their own counts, if any.
// Counts nest: the innermost counts, and hands nothing on to the one around it.
class TWorkCount {
public:
  TWorkCount();
  ~TWorkCount();
  TWorkCount(const TWorkCount&) = delete;
  TWorkCount& operator=(const TWorkCount&) = delete;

  uint64_t operator[](TCountedWork Kind) const { return FCounts[static_cast<size_t>(Kind)]; }
  // Where the work is done: one unit of Kind.
  static void Add(TCountedWork Kind) {
    if (TWorkCount* c = FActive) ++c->FCounts[static_cast<size_t>(Kind)];
  }

private:
  std::array<uint64_t, CountedWorkKinds> FCounts{};
  TWorkCount* FOuter;
  static thread_local TWorkCount* FActive;
};
