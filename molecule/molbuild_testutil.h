// Small molecules for the tests of the molecule's queries and edits: atoms by name, bonds
// by atom numbers and code, with no hydrogens computed.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "molecule/moleculs.h"

struct TBondSpec {
  int32_t A1, A2, Code;
};

inline std::unique_ptr<TMolecule> MakeMol(std::initializer_list<std::u16string_view> Names,
                                          std::initializer_list<TBondSpec> Bonds) {
  auto m = std::make_unique<TMolecule>();
  for (auto n : Names) m->AddAtom(n)->nH = 0;
  for (const TBondSpec& b : Bonds) m->SetBond(b.A1, b.A2, b.Code, true);
  return m;
}
