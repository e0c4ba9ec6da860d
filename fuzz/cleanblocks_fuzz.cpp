// The clean-up library's blocks from arbitrary bytes: a result block and a parameter block
// must load consistently or raise the system's own error, never crash.
#include "chemcalc/cleandll.h"
#include "core/basestream.h"
#include "core/memstreams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  TFixedMemStream s(Data + 1, static_cast<int64_t>(Size - 1));
  s.SetExceptOnError((Data[0] & 1) != 0);
  try {
    if (Data[0] & 2) {
      TCleanParams p;
      p.Load(s);
      TMemStream out;
      p.Store(out);
    } else {
      std::unique_ptr<TCleanCoord> c = TCleanCoord::Load(s);
      if (c->Size() < 0) __builtin_trap();
      TMemStream out;
      c->Store(out);
    }
  } catch (const Exception&) {
    // the system's own report of a damaged block
  }
  return 0;
}
