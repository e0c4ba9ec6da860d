/*
 * Loads a string by finding its block of sixteen, then its slot.
 */
#include "platform/resources.h"

namespace plat {

std::u16string LoadResString(uint32_t Id) {
  // Blocks count from one: 61099 is in block 3819, slot 11.
  auto block = FindModuleResource(rtString, (Id >> 4) + 1);
  if (!block) return {};
  return StringFromTableBlock(*block, Id);
}

} // namespace plat
