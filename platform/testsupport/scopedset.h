// Test support: a switch, hook or parameter of the process that a test changes, given its
// value back when the scope ends, however the test ends (a failed ASSERT returns early, an
// exception unwinds); a module started for a scope, stopped at its end. Tests then hold in any
// order: none leaves a slot filled for the next. Both builds.
#pragma once
#include <utility>

namespace plat::test {

// Slot holds Value while the guard lives, then what it held before. Guards nest.
//   plat::test::TScopedSet audit(LabelAuditOn, false);
//   plat::test::TScopedSet hook(SomeHook, [](int X) { return X + 1; });
// Without a value the slot is only kept: the test may set it again and again meanwhile.
template <class T>
class TScopedSet {
public:
  template <class V>
  TScopedSet(T& Slot, V&& Value) : FSlot(Slot), FSaved(Slot) {
    FSlot = std::forward<V>(Value);
  }
  explicit TScopedSet(T& Slot) : FSlot(Slot), FSaved(Slot) {}
  ~TScopedSet() { FSlot = std::move(FSaved); }
  TScopedSet(const TScopedSet&) = delete;
  TScopedSet& operator=(const TScopedSet&) = delete;
  // Gives the slot its value back before the scope ends.
  void Restore() { FSlot = FSaved; }

private:
  T& FSlot;
  T FSaved;
};
template <class T, class V>
TScopedSet(T&, V&&) -> TScopedSet<T>;
template <class T>
TScopedSet(T&) -> TScopedSet<T>;

// A module started for one scope (its start-up, which fills its slots) and stopped at its end.
//   plat::test::TScopedStart radicals(InitRadicals, DoneRadicals);
class TScopedStart {
public:
  TScopedStart(void (*Start)(), void (*Stop)()) : FStop(Stop) { Start(); }
  ~TScopedStart() { Stop(); }
  TScopedStart(const TScopedStart&) = delete;
  TScopedStart& operator=(const TScopedStart&) = delete;
  // Stops it before the scope ends (once).
  void Stop() {
    if (FStop) std::exchange(FStop, nullptr)();
  }

private:
  void (*FStop)();
};

} // namespace plat::test
