// Shared helpers of the clean-up and layout tests: the molecule modules started as at
// start-up (the coordinate molecules need the stored form), molecules built from bond
// lists, and lengths and angles of a drawing.
#pragma once
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "chemcalc/stereo_testutil.h"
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

struct TBondSpec {
  int32_t A, B, Code;
};

// Atoms named by Names ("C ", "O ", ...) at the origin, joined by Bonds.
inline std::unique_ptr<TMolecule> BuildMol(const std::vector<std::u16string_view>& Names,
                                           const std::vector<TBondSpec>& Bonds) {
  auto m = std::make_unique<TMolecule>();
  for (auto n : Names) m->AddAtom(n);
  for (const TBondSpec& b : Bonds) m->SetBond(b.A, b.B, b.Code, true);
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
