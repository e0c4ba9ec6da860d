// Identifiers of resources, resource types, window classes and menus: a 16-bit integer or
// a text, as Windows names them. Integers sort before names.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/resources.h"

using TWinIDBase = uint16_t;

class TWinID {
public:
  // The empty identifier (integer 0).
  TWinID() = default;
  static TWinID FromInt(uint32_t N) { return TWinID(static_cast<TWinIDBase>(N)); }
  // An empty text gives the empty identifier.
  static TWinID FromName(std::u16string_view Name);
  static TWinID FromResName(const plat::TResName& R);

  bool IsInt() const { return !FName; }
  bool IsEmpty() const { return !FName && FInt == 0; }
  bool IsNonEmptyInt() const { return !FName && FInt != 0; }
  bool IsName() const { return FName.has_value(); }
  // The text of a name; nullptr for an integer.
  const char16_t* Name() const { return FName ? FName->c_str() : nullptr; }
  // The value of an integer; 0 for a name.
  TWinIDBase Int() const { return FName ? 0 : FInt; }
  plat::TResName ToResName() const;

  friend bool operator==(const TWinID& A, const TWinID& B);

private:
  explicit TWinID(TWinIDBase N) : FInt(N) {}
  TWinIDBase FInt = 0;
  std::optional<std::u16string> FName;
};

// Both integers: A - B; an integer and a name: -1; a name and an integer: 1; two names:
// their UTF-16 units compared in order.
int32_t CompareWinID(const TWinID& A, const TWinID& B);
