// Small molecules for the tests of every library: atoms by name with the implicit hydrogens
// given (none by default; none are computed), bonds by atom numbers and code. The one builder
// of test molecules; the fixtures' molecules are built with it.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "molecule/moleculs.h"

struct TBondSpec {
  int32_t A1, A2, Code;
};

// An atom of a test molecule: its name ("C", "CL"; viewed, so it must outlive the MakeMol
// call) and its implicit hydrogens.
struct TMolAtom {
  TMolAtom(std::u16string_view AName, int32_t AnH = 0) : Name(AName), nH(AnH) {}
  TMolAtom(const char16_t* AName, int32_t AnH = 0) : Name(AName), nH(AnH) {}
  TMolAtom(const std::u16string& AName, int32_t AnH = 0) : Name(AName), nH(AnH) {}
  std::u16string_view Name;
  int32_t nH;
};

inline std::unique_ptr<TMolecule> MakeMol(const std::vector<TMolAtom>& Atoms,
                                          const std::vector<TBondSpec>& Bonds) {
  auto m = std::make_unique<TMolecule>();
  for (const TMolAtom& a : Atoms) m->AddAtom(a.Name)->nH = static_cast<uint8_t>(a.nH);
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
