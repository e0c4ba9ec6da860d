// Loads the query stores from arbitrary bytes: a query list entry, an old editor molecule
// and a query molecule must load consistently or give the system's own error.
#include "chemcalc/oldedmol.h"
#include "chemcalc/querymol.h"
#include "core/basestream.h"
#include "core/memstreams.h"
#include "molecule/molstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  static const bool started = (InitMolStore(), true);
  (void)started;
  TFixedMemStream s(Data + 1, static_cast<int64_t>(Size - 1));
  s.SetExceptOnError((Data[0] & 1) != 0);
  try {
    switch ((Data[0] >> 1) % 3) {
    case 0:
      (void)TQueryStr::Load(s);
      break;
    case 1: {
      uint8_t fut;
      auto m = TOldEdMolecule::Load(s, fut);
      TMemStream out;
      m->Store(out, fut);
      break;
    }
    default: {
      auto q = TQueryMolecule::LoadQuery(s);
      if (q->QAtoms)
        for (int32_t i = 0; i < q->QAtoms->Count(); ++i)
          if (q->QAtoms->At(i)->NAtom < 1 || q->QAtoms->At(i)->NAtom > q->AtomsCount())
            __builtin_trap();
      TMemStream out;
      q->StoreQuery(out, true);
    }
    }
  } catch (const Exception&) {
  }
  return 0;
}
