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

// A centre atom (number 1) with its ligands on single bonds, charges as given: the ions and
// odd valences of the hydrogen-count tests (perchlorate: CL +3 with four O -1).
struct TStarSpec {
  std::u16string_view Centre;
  int32_t Charge;
  std::u16string_view Ligand;
  int32_t Ligands, LigandCharge;
};

inline void AddStar(TMolecule& M, const TStarSpec& S) {
  M.AddAtom(S.Centre)->Charge = S.Charge;
  for (int32_t k = 0; k < S.Ligands; ++k) {
    M.AddAtom(S.Ligand)->Charge = S.LigandCharge;
    M.SetBond(1, k + 2, bcSingle, true);
  }
}
