// The registry of settings. The Windows build uses the real registry; the native stand-in
// keeps values in the process.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class TRegRoot : uint32_t { ClassesRoot, CurrentUser, LocalMachine, Users };

namespace reg {
constexpr uint32_t None = 0, Sz = 1, ExpandSz = 2, Binary = 3, Dword = 4, DwordBigEndian = 5,
                   MultiSz = 7;
} // namespace reg

struct TRegValue {
  uint32_t Type = reg::None;
  std::vector<uint8_t> Data;
};

// The value Name of key Key (a path below Root, "\"-separated); none when the key or the
// value is missing or cannot be read.
std::optional<TRegValue> RegReadValue(TRegRoot Root, std::u16string_view Key,
                                      std::u16string_view Name);
// Creates the key when needed; false when the value could not be written.
bool RegWriteValue(TRegRoot Root, std::u16string_view Key, std::u16string_view Name,
                   const TRegValue& Value);
bool RegRemoveValue(TRegRoot Root, std::u16string_view Key, std::u16string_view Name);

} // namespace plat
