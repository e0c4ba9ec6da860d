// Reads damaged SD files record by record into molecules and writes every record read back.
#include <cstdint>
#include <vector>

#include "chemfiles/sdfmol.h"
#include "chemfiles/textfile.h"
#include "core/memstreams.h"
#include "fuzz/productstart.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartAsProduct();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::vector<uint8_t> bytes(Data, Data + Size);
  TFixedMemStream s(bytes.data(), static_cast<int64_t>(bytes.size()));
  TMemStream written;
  TTextFile in, out;
  if (!AssignTextStream(in, &s) || !AssignTextStream(out, &written)) return 0;
  in.Reset();
  out.Rewrite();
  // Every record read takes at least one line, so the loop ends with the input.
  for (;;) {
    std::unique_ptr<TSDFMolecule> m;
    try {
      m = TSDFMolecule::Read(in);
    } catch (const EFail&) {
      break;
    }
    if (m->SDFRec) m->SDFRec->Write(out, true);
  }
  out.Close();
  in.Close();
  return 0;
}
