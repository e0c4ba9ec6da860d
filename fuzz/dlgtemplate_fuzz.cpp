// Parses damaged DIALOG templates; what parses must rebuild and parse again to the same.
#include <cstdlib>
#include <memory>
#include <vector>

#include "gui/winobj/dlgtemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // An exact-size copy, so that any read past the template is caught.
  auto copy = std::make_unique<uint8_t[]>(Size ? Size : 1);
  std::copy(Data, Data + Size, copy.get());
  TDialogResourceReader r(std::span<const uint8_t>(copy.get(), Size));
  if (!r.Valid()) return 0;
  const std::vector<uint8_t> rebuilt = r.BuildTemplate();
  TDialogResourceReader again(rebuilt);
  if (!again.Valid() || again.Count() != r.Count() || again.BuildTemplate() != rebuilt)
    std::abort();
  return 0;
}
