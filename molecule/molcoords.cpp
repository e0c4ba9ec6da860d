/*
 * Builds 4x4 matrices and runs points and coordinate lists through them. TranslateCoords and
 * ScaleCoords only build a matrix; TransformCoords does the work, passing each point to
 * TransformPoint4 with 1 as its fourth component. Results are kept apart from the inputs until
 * those have been read, which is what lets an output be an input.
 */
#include "molecule/molcoords.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t At(int32_t R, int32_t C) { return 4 * R + C; }

} // namespace

void MatrixProduct4x4(const TMatrix4x4& A, const TMatrix4x4& B, TMatrix4x4& C) {
  // Copies first: C may be the same object as A or B.
  const TMatrix4x4 a = A, b = B;
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 4; ++c) {
      // Rounding to single happens once, at the store below, so large terms that cancel don't
      // swallow a small one.
      long double sum = 0;
      for (int32_t k = 0; k < 4; ++k)
        sum += static_cast<long double>(a[At(r, k)]) * static_cast<long double>(b[At(k, c)]);
      C[At(r, c)] = static_cast<float>(sum);
    }
}

void TransformPoint4(const TPoint4& P, const TMatrix4x4& M, TPoint4& Q) {
  // Every component of Q needs all four of P, so without the copy Q[0] would spoil the sums after
  // it when Q is P.
  const TPoint4 p = P;
  for (int32_t c = 0; c < 4; ++c) {
    long double sum = 0;
    for (int32_t r = 0; r < 4; ++r)
      sum += static_cast<long double>(p[r]) * static_cast<long double>(M[At(r, c)]);
    Q[c] = static_cast<float>(sum);
  }
}

T3DRPoint Point3(float X, float Y, float Z) { return T3DRPoint{X, Y, Z}; }

void TranslationMatrix(TMatrix4x4& M, float DX, float DY) {
  M = IdentityMatrix4x4;
  // Row 3 is multiplied by the point's fourth component, which is 1 for coordinates, so DX is
  // added once to x.
  M[At(3, 0)] = DX;
  M[At(3, 1)] = DY;
}

void ScaleMatrix(TMatrix4x4& M, float SX, float SY) {
  M = IdentityMatrix4x4;
  M[At(0, 0)] = SX;
  M[At(1, 1)] = SY;
}

void RotationZMatrix(TMatrix4x4& M, double Angle) {
  const float c = static_cast<float>(std::cos(Angle)), s = static_cast<float>(std::sin(Angle));
  M = IdentityMatrix4x4;
  M[At(0, 0)] = c;
  M[At(0, 1)] = s;
  // With row vectors the minus sign belongs in row 1: (1, 0) becomes (c, s) and (0, 1) becomes
  // (-s, c).
  M[At(1, 0)] = -s;
  M[At(1, 1)] = c;
}

void TransformCoords(const TMatrix4x4& M, const TMolCoords& Coords, TMolCoords& Out) {
  TMolCoords r(Coords.size());
  for (size_t i = 0; i < Coords.size(); ++i) {
    TPoint4 q;
    TransformPoint4({Coords[i].X, Coords[i].Y, Coords[i].Z, 1}, M, q);
    r[i] = Point3(q[0], q[1], q[2]);
  }
  Out = std::move(r);
}

void TranslateCoords(const TMolCoords& Coords, TMolCoords& Out, float DX, float DY) {
  TMatrix4x4 m;
  TranslationMatrix(m, DX, DY);
  TransformCoords(m, Coords, Out);
}

void ScaleCoords(const TMolCoords& Coords, TMolCoords& Out, float Factor) {
  TMatrix4x4 m;
  ScaleMatrix(m, Factor, Factor);
  TransformCoords(m, Coords, Out);
}

bool ApplyCoordsToMolecule(TMolecule* Mol, const TMolCoords& Coords,
                           const TDynInt32Array& AtomNums) {
  if (!Mol) return false;
  // The shorter list sets the limit: two coordinates with three numbers change two atoms.
  const size_t n = std::min(Coords.size(), AtomNums.size());
  for (size_t i = 0; i < n; ++i) Mol->SetAtomRealCoord(AtomNums[i], Coords[i]);
  return true;
}
