// Reads damaged V3000 molfiles: the bytes behind a V3000 counts line, converted to a molecule,
// and the table written back.
#include <cstdint>
#include <string>

#include "chemfiles/sdfmol.h"
#include "chemfiles/textfile.h"
#include "core/memstreams.h"
#include "fuzz/productstart.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartAsProduct();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string bytes = "fuzz\r\n\r\n\r\n  0  0  0     0  0  0  0  0  0999 V3000\r\n";
  bytes.append(reinterpret_cast<const char*>(Data), Size);
  TFixedMemStream s(bytes.data(), static_cast<int64_t>(bytes.size()));
  TMemStream written;
  TTextFile in, out;
  if (!AssignTextStream(in, &s) || !AssignTextStream(out, &written)) return 0;
  in.Reset();
  out.Rewrite();
  try {
    auto m = TSDFMolecule::Read(in);
    if (m->MolFile()) m->MolFile()->Write(out, false);
  } catch (const EFail&) {
  }
  out.Close();
  in.Close();
  return 0;
}
