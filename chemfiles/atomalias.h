// An alias that names one atom as chemists write it: an optional mass number, the element's
// symbol, its hydrogens and its charge ("13CH3", "NH3+", "O-", "O(-)", "Na+", "D"), read so
// that a file whose alias names exactly its atom is read as that atom, not as a label.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

struct TElement;

struct TAtomAlias {
  const TElement* Element = nullptr; // hydrogen for "D" and "T"
  int32_t Mass = 0;                  // 0: none written (2 for "D", 3 for "T")
  int32_t Hydrogens = -1;            // -1: none written
  int32_t Charge = 0;
};

// Text read as one atom: [mass] Symbol [H [count]] [charge], the symbol as it is spelled
// (case kept: "Co" is cobalt, "CO" is no one atom), the charge as "+", "-", "2+", "+2", "++"
// or any of them in parentheses; nullopt for any other text or a number past 999.
std::optional<TAtomAlias> ParseAtomAlias(std::u16string_view Text);
