// The compiled resource script is embedded as bytes (see resources/).
#include "platform/resources.h"

extern "C" const uint8_t tbx_res_begin[];
extern "C" const uint8_t tbx_res_end[];

namespace plat {

std::optional<std::span<const uint8_t>> FindModuleResource(const TResName& Type,
                                                           const TResName& Name) {
  std::span<const uint8_t> all(tbx_res_begin, static_cast<size_t>(tbx_res_end - tbx_res_begin));
  return FindInResFile(all, Type, Name);
}

} // namespace plat

namespace plat {
void* ThisModuleInstance() { return nullptr; }
} // namespace plat
