// Damaged BMP streams into TDib.Load; whatever loads is written back as BMP and PCX.
#include "core/memstreams.h"
#include "gui/graphics/grdib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFixedMemStream s(Data, static_cast<int64_t>(Size));
  TDib dib;
  if (dib.Load(s) == 0 && dib.Ok()) {
    TMemStream out;
    dib.Store(out);
    out.Seek(0);
    dib.StorePCXFormat(out);
  }
  return 0;
}
