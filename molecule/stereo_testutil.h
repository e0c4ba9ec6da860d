// Drawn molecules for the stereo tests: atoms with 2D coordinates, bonds with wedge codes.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "molecule/moleculs.h"

namespace stereotest {

struct TAt {
  const char16_t* Name;
  int32_t X, Y;
};
struct TBd {
  int32_t A, B, Code;
};

// Atoms with drawing coordinates and bonds; hydrogens follow the valences.
inline std::unique_ptr<TMolecule> Draw(const std::vector<TAt>& Atoms, const std::vector<TBd>& Bonds) {
  auto m = std::make_unique<TMolecule>();
  for (const TAt& a : Atoms) {
    TAtom* p = m->AddAtom(a.Name);
    p->X = a.X;
    p->Y = a.Y;
  }
  for (const TBd& b : Bonds) m->SetBond(b.A, b.B, b.Code, true);
  for (int32_t i = 1; i <= m->AtomsCount(); ++i) m->CorrectAtomNh(i);
  return m;
}

// Alanine: C2 (1), N (2), carboxyl C (3), methyl (4) on a wedge from C2, O (5), O (6).
// Mirror = the enantiomer; Turn rotates the drawing by 90 degrees.
inline std::unique_ptr<TMolecule> Alanine(bool Mirror, bool Turn, int32_t Wedge = 15) {
  auto p = [&](int32_t x, int32_t y) {
    if (Mirror) x = -x;
    return Turn ? std::pair{-y, x} : std::pair{x, y};
  };
  const auto c = p(0, 0), n = p(-87, -50), k = p(87, -50), me = p(0, 100), o1 = p(174, 0),
             o2 = p(87, -150);
  return Draw({{u"C", c.first, c.second}, {u"N", n.first, n.second}, {u"C", k.first, k.second},
               {u"C", me.first, me.second}, {u"O", o1.first, o1.second}, {u"O", o2.first, o2.second}},
              {{1, 2, 5}, {1, 3, 5}, {1, 4, Wedge}, {3, 5, 5}, {3, 6, 6}});
}

// 2-butene drawn flat: E with the methyls on opposite sides, Z on the same side.
inline std::unique_ptr<TMolecule> Butene(bool Z, int32_t MethylAngleY = 50) {
  return Draw({{u"C", -87, MethylAngleY}, {u"C", 0, 0}, {u"C", 100, 0}, {u"C", 187, Z ? 50 : -50}},
              {{1, 2, 5}, {2, 3, 6}, {3, 4, 5}});
}

} // namespace stereotest
