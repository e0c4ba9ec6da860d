// The registry of settings. The Windows build uses the real registry; the native stand-in
// keeps the same keys and values in one file per user (see RegStoreFolder).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// An open key or one of the predefined roots; the roots carry the values Windows gives
// them, so a key handle passes unchanged to the real registry.
using TRegKey = std::uintptr_t;
inline constexpr TRegKey InvalidRegKey = ~TRegKey(0); // the "-1" of a failed open
inline constexpr TRegKey RootKeyValue(int32_t Code) {
  return static_cast<TRegKey>(static_cast<std::intptr_t>(Code));
}
inline constexpr TRegKey KeyClassesRoot = RootKeyValue(static_cast<int32_t>(0x80000000u));
inline constexpr TRegKey KeyCurrentUser = RootKeyValue(static_cast<int32_t>(0x80000001u));
inline constexpr TRegKey KeyLocalMachine = RootKeyValue(static_cast<int32_t>(0x80000002u));
inline constexpr TRegKey KeyUsers = RootKeyValue(static_cast<int32_t>(0x80000003u));

enum class TRegRoot : uint32_t { ClassesRoot, CurrentUser, LocalMachine, Users };
TRegKey RootKey(TRegRoot Root);

namespace reg {
constexpr uint32_t None = 0, Sz = 1, ExpandSz = 2, Binary = 3, Dword = 4, DwordBigEndian = 5,
                   MultiSz = 7;
} // namespace reg

struct TRegValue {
  uint32_t Type = reg::None;
  std::vector<uint8_t> Data;
};

enum class TRegAccess { Read, All };

// Opens the existing key Path below Parent (an empty path opens Parent again).
bool KeyOpen(TRegKey Parent, std::u16string_view Path, TRegAccess Access, TRegKey& Key);
// Opens Path below Parent with full access, creating it and every missing key above it.
bool KeyCreate(TRegKey Parent, std::u16string_view Path, TRegKey& Key);
// Roots are left alone; false only when closing fails.
bool KeyClose(TRegKey Key);
// Type and byte size of a value; false when it is missing.
bool KeyQueryInfo(TRegKey Key, std::u16string_view Name, uint32_t& Type, uint32_t& Size);
bool KeyQueryValue(TRegKey Key, std::u16string_view Name, TRegValue& Value);
bool KeySetValue(TRegKey Key, std::u16string_view Name, uint32_t Type, const void* Data,
                 size_t Size);
bool KeyDeleteValue(TRegKey Key, std::u16string_view Name);
// Removes the key Path below Parent with everything under it; true when nothing is left.
bool KeyDeleteTree(TRegKey Parent, std::u16string_view Path);

enum class TRegEnum { Ok, NoMore, TooBig };
// The value at Index (from 0); TooBig when its name has MaxName characters or more, or
// its data more than MaxData bytes.
TRegEnum KeyEnumValue(TRegKey Key, uint32_t Index, size_t MaxName, size_t MaxData,
                      std::u16string& Name, TRegValue& Value);
// The name of the sub-key at Index (from 0); false when there is none.
bool KeyEnumSubKey(TRegKey Key, uint32_t Index, std::u16string& Name);

// %NAME% replaced by the environment variable NAME; unknown names stay as written. The
// answer is the size in characters, terminator included, that the result needs (0 on
// failure); the result is written when it fits BufChars.
uint32_t ExpandEnvVars(std::u16string_view Text, char16_t* Buf, uint32_t BufChars);

// The value Name of key Key (a path below Root, "\"-separated); none when the key or the
// value is missing or cannot be read.
std::optional<TRegValue> RegReadValue(TRegRoot Root, std::u16string_view Key,
                                      std::u16string_view Name);
// Creates the key when needed; false when the value could not be written.
bool RegWriteValue(TRegRoot Root, std::u16string_view Key, std::u16string_view Name,
                   const TRegValue& Value);
bool RegRemoveValue(TRegRoot Root, std::u16string_view Key, std::u16string_view Name);

// The native store: the file "registry.dat" in the folder named by TBX_REGISTRY_DIR, else
// $XDG_CONFIG_HOME/tarbenix, else ~/.config/tarbenix. Empty in the Windows build.
std::u16string RegStoreFolder();
// The set-up call of test hosts (test programs, the host tool's private runs; never the
// product): the current user's settings of this process go to a fresh private store, removed
// at exit, and the user's own are never read or changed: for this process, the libraries it
// loads and the programs it starts (which share it). Natively a private folder, named to
// them by TBX_REGISTRY_DIR; on Windows a key below "Software\Tarbenix test settings" of the
// user's key (RegTemporaryStoreKey) stands for the whole current-user root, named to them by
// TBX_REGISTRY_KEY, which the Windows build honours (read once) only where it names such a
// key. False when the store cannot be made: the caller must not run on the user's settings.
[[nodiscard]] bool RegUseTemporaryStore();
// The Windows build's private key, as a path below the user's real key; empty natively and
// where no test host made one.
std::u16string RegTemporaryStoreKey();

} // namespace plat
