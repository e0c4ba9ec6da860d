/*
 * Answers every call with nothing found or nothing done: no group name, no explicit entry, no
 * access granted.
 */
#include "platform/security.h"

namespace plat {

std::optional<std::u16string> WellKnownGroupName(TWellKnownGroup) { return std::nullopt; }

bool GrantAccess(const std::u16string&, uint32_t, const std::u16string&, bool) { return false; }

std::optional<TAccessEntry> ExplicitAccessOf(const std::u16string&, const std::u16string&) {
  return std::nullopt;
}

} // namespace plat
