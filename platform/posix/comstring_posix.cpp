#include <cstdint>
#include <cstdlib>

#include "platform/comstring.h"

namespace plat {

void FreeComWideString(char16_t* S) {
  if (S) std::free(reinterpret_cast<uint8_t*>(S) - 4);
}

} // namespace plat
