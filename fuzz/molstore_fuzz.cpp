// Loads a molecule from arbitrary bytes: atom records, the add-data block, sub-molecules and
// label lists must give a consistent molecule or the stream's own error, never a crash.
#include "core/basestream.h"
#include "core/memstreams.h"
#include "molecule/moleculs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  TFixedMemStream s(Data + 1, static_cast<int64_t>(Size - 1));
  s.SetExceptOnError((Data[0] & 1) != 0);
  try {
    std::unique_ptr<TMolecule> m = TMolecule::Load(s);
    // Whatever was accepted is consistent and can be stored again.
    for (int32_t i = 0; i < m->AtomsCount(); ++i) {
      const TAtom* a = m->AtomPtr(i);
      if (a->Num != i + 1) __builtin_trap();
      for (const TNeighbour& e : a->NB)
        if (e.N < 0 || e.N > m->AtomsCount()) __builtin_trap();
    }
    TMemStream out;
    m->Store(out, true);
    (void)m->AsString();
  } catch (const Exception&) {
    // the system's own report of damaged data
  }
  return 0;
}
