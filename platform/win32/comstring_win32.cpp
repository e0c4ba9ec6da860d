#include <windows.h>

#include "platform/comstring.h"

namespace plat {

void FreeComWideString(char16_t* S) {
  if (S) SysFreeString(reinterpret_cast<BSTR>(S));
}

} // namespace plat
