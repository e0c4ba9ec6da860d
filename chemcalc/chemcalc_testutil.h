// Shared helpers of the chemical calculation tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "molecule/elements.h"

// Tests that need the element table (and through it the isotope table).
class TElementTableTest : public testing::Test {
protected:
  static void SetUpTestSuite() { InitElements(); }
};

// A formula text for messages, the middle dot of mass items shown as "*".
inline std::string NarrowFormula(std::u16string_view S) {
  std::string r;
  for (char16_t c : S) r += c == u'\u00B7' ? '*' : static_cast<char>(c);
  return r;
}
