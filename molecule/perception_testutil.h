// Molecules for the perception tests, written compactly: atoms as (name, hydrogens, charge)
// and bonds as text such as "1=2 2-3 3#4" ('-' single, '=' double, '#' triple, ':' code 4),
// all in chain codes; MakeRingBonds turns the ring bonds into ring codes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "molecule/moleculs.h"

struct TPAtom {
  std::u16string Name;
  int32_t H = 0;
  int32_t Charge = 0;
};

inline std::unique_ptr<TMolecule> BuildMol(const std::vector<TPAtom>& Atoms,
                                           std::string_view Bonds, bool RingCodes = true) {
  auto m = std::make_unique<TMolecule>();
  for (const TPAtom& a : Atoms) {
    TAtom* r = m->AddAtom(a.Name);
    r->nH = uint8_t(a.H);
    r->Charge = a.Charge;
  }
  size_t i = 0;
  auto number = [&] {
    int32_t v = 0;
    while (i < Bonds.size() && Bonds[i] >= '0' && Bonds[i] <= '9') v = v * 10 + (Bonds[i++] - '0');
    return v;
  };
  while (i < Bonds.size()) {
    if (Bonds[i] == ' ') {
      ++i;
      continue;
    }
    const int32_t a = number();
    const char kind = Bonds[i++];
    const int32_t b = number();
    const int32_t code = kind == '=' ? bcDouble : kind == '#' ? bcTriple : kind == ':' ? bcAromatic
                                                                                       : bcSingle;
    m->SetBond(a, b, code, true);
  }
  if (RingCodes) m->MakeRingBonds(false, false);
  return m;
}

// n carbons with the given hydrogens each.
inline std::vector<TPAtom> Carbons(int32_t N, int32_t H) {
  return std::vector<TPAtom>(size_t(N), TPAtom{u"C", H, 0});
}

// Bonds flagged aromatic, each counted once.
inline int32_t AromaticBondCount(const TMolecule& M) {
  int32_t c = 0;
  for (int32_t i = 1; i <= M.AtomsCount(); ++i)
    for (const TNeighbour& e : M.AtomPtr(i - 1)->NB)
      if (e.N > i && e.Aroma) ++c;
  return c;
}
