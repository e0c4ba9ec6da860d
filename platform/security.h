// Access rights of files and folders. The native stand-in has no access lists: it stores
// nothing and answers false.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace plat {

// Access masks of files and folders.
namespace access {
constexpr uint32_t FileAll = 0x1F01FF;
// Read, write, execute and delete: everything but changing permissions or ownership.
constexpr uint32_t FileModify = 0x1301BF;
constexpr uint32_t WriteDac = 0x40000, WriteOwner = 0x80000;
} // namespace access

enum class TWellKnownGroup { Everyone, Users };
// The local name of the group (its name in the system's language); none when the lookup
// fails.
std::optional<std::u16string> WellKnownGroupName(TWellKnownGroup Group);

// Sets AccessMask for the account (the current user when AccountName is empty) in the
// discretionary access list of the file or folder, inherited by nothing or by sub-folders
// and files; true when the new list was stored.
bool GrantAccess(const std::u16string& Path, uint32_t AccessMask, const std::u16string& AccountName,
                 bool InheritToChildren);

struct TAccessEntry {
  uint32_t Mask = 0;
  bool InheritToChildren = false;
  friend bool operator==(const TAccessEntry&, const TAccessEntry&) = default;
};
// The entry that allows the account access, set on the file or folder itself (not
// inherited); none when there is none.
std::optional<TAccessEntry> ExplicitAccessOf(const std::u16string& Path,
                                             const std::u16string& AccountName);

} // namespace plat
