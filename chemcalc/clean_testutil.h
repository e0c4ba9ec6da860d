// Shared helpers of the clean-up and layout tests: the molecule modules started as at
// start-up (the coordinate molecules need the stored form), test molecules (MakeMol), and
// lengths and angles of a drawing.
#pragma once
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "chemcalc/stereo_testutil.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/molhydro.h"
#include "molecule/molstore.h"
#include "molecule/ringsdetector.h"

namespace cleantest {

class CleanTest : public stereotest::StereoTest {
protected:
  static void SetUpTestSuite() {
    StereoTest::SetUpTestSuite();
    InitMolStore();
    InitMolHydro();
    InitRingsDetector();
  }
  static void TearDownTestSuite() {
    DoneRingsDetector();
    DoneMolHydro();
    DoneMolStore();
    StereoTest::TearDownTestSuite();
  }
};

// (R)-1-cyclohexylethanol (code 25) or its (S) form (code 15): the centre (atom 1) with O
// above left, CH3 below left and the ring (atoms 4 to 9) to the right. The wedge of the
// bond 1-4 has its narrow end at the centre and its wide end at the ring atom 4.
inline std::unique_ptr<TMolecule> CyclohexylEthanol(int32_t WedgeCode) {
  auto m = MakeMol({u"C ", u"O ", u"C ", u"C ", u"C ", u"C ", u"C ", u"C ", u"C "},
                   {{1, 2, bcSingle},
                    {1, 3, bcSingle},
                    {1, 4, WedgeCode},
                    {4, 5, bcRingSingle},
                    {5, 6, bcRingSingle},
                    {6, 7, bcRingSingle},
                    {7, 8, bcRingSingle},
                    {8, 9, bcRingSingle},
                    {9, 4, bcRingSingle}});
  const int32_t xy[9][2] = {{0, 0},     {-50, -87}, {-50, 87}, {100, 0},  {150, -87},
                            {250, -87}, {300, 0},   {250, 87}, {150, 87}};
  const int32_t nh[9] = {1, 1, 3, 1, 2, 2, 2, 2, 2};
  for (int32_t a = 1; a <= 9; ++a) {
    TAtom* r = m->AtomPtr(a - 1);
    r->nH = uint8_t(nh[a - 1]);
    r->X = xy[a - 1][0];
    r->Y = xy[a - 1][1];
  }
  return m;
}

inline double Dist(const TMolecule& M, int32_t A, int32_t B) {
  return std::hypot(double(M.GetX(A) - M.GetX(B)), double(M.GetY(A) - M.GetY(B)));
}

// Every bond once, from its lower-numbered atom.
inline std::vector<std::pair<int32_t, int32_t>> Bonds(const TMolecule& M) {
  std::vector<std::pair<int32_t, int32_t>> r;
  for (int32_t i = 1; i <= M.AtomsCount(); ++i)
    for (const TNeighbour& nb : M.AtomPtr(i - 1)->NB)
      if (nb.N > i) r.emplace_back(i, nb.N);
  return r;
}

// The angle at B between A and C, in degrees.
inline double AngleDeg(const TMolecule& M, int32_t A, int32_t B, int32_t C) {
  const double ux = M.GetX(A) - M.GetX(B), uy = M.GetY(A) - M.GetY(B);
  const double vx = M.GetX(C) - M.GetX(B), vy = M.GetY(C) - M.GetY(B);
  return std::acos((ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy))) * 180 /
         3.14159265358979;
}

} // namespace cleantest
