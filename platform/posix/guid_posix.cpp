#include <cstdio>
#include <cstring>

#include "platform/guid.h"

namespace plat {

bool CreateGuid(TGuid& G) {
  uint8_t b[16];
  FILE* f = std::fopen("/dev/urandom", "rb");
  if (!f) return false;
  const bool ok = std::fread(b, 1, sizeof(b), f) == sizeof(b);
  std::fclose(f);
  if (!ok) return false;
  b[7] = static_cast<uint8_t>((b[7] & 0x0F) | 0x40); // version 4 in the high nibble of D3
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
  std::memcpy(&G, b, sizeof(G));
  return true;
}

// The stand-in has no COM to initialise.
bool InitializeThreadCom() { return false; }
void UninitializeThreadCom() {}

} // namespace plat
