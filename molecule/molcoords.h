// Affine transforms of atoms' real coordinates: 4x4 single-precision matrices for
// translation, scaling and rotation about the z axis, their product, the transformation of
// a coordinate list and the writing of a list back into a molecule's atoms.
//
// Matrices are row-major (element (r, c) at index 4r + c) and points are row vectors: a
// point (x, y, z) becomes the first three components of (x, y, z, 1) x M, with no division
// by the fourth. Every matrix built here starts as the identity.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "core/dynarrays.h"
#include "molecule/moleculs.h"

using TMatrix4x4 = std::array<float, 16>;
using TPoint4 = std::array<float, 4>;
// One (x, y, z) per atom.
using TMolCoords = std::vector<T3DRPoint>;

inline constexpr TMatrix4x4 IdentityMatrix4x4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// C = A x B, each element summed in extended precision and stored as single. C may be A or B.
void MatrixProduct4x4(const TMatrix4x4& A, const TMatrix4x4& B, TMatrix4x4& C);
// Q = P x M for a four-component row vector; Q may be P.
void TransformPoint4(const TPoint4& P, const TMatrix4x4& M, TPoint4& Q);
T3DRPoint Point3(float X, float Y, float Z);

// Identity with (3, 0) = DX and (3, 1) = DY.
void TranslationMatrix(TMatrix4x4& M, float DX, float DY);
// Identity with (0, 0) = SX and (1, 1) = SY; z is not scaled.
void ScaleMatrix(TMatrix4x4& M, float SX, float SY);
// Counter-clockwise rotation by Angle radians about the z axis.
void RotationZMatrix(TMatrix4x4& M, double Angle);

// Out becomes a new list of Coords' points transformed by M (Out may be Coords).
void TransformCoords(const TMatrix4x4& M, const TMolCoords& Coords, TMolCoords& Out);
void TranslateCoords(const TMolCoords& Coords, TMolCoords& Out, float DX, float DY);
// x and y times Factor, z kept.
void ScaleCoords(const TMolCoords& Coords, TMolCoords& Out, float Factor);

// Gives the atom numbered AtomNums[i] (1-based) the real coordinates Coords[i], for every i
// that indexes both arrays, and marks it as having real coordinates; numbers outside the
// molecule are skipped. False only for a nil Mol.
bool ApplyCoordsToMolecule(TMolecule* Mol, const TMolCoords& Coords,
                           const TDynInt32Array& AtomNums);
