// Plausible 2D places for atoms and fragments the model adds to a drawn molecule without a
// layout run: terminal atoms spread around an atom in drawing coordinates, and whole
// fragments moved and turned in real coordinates so that they meet the atom they bond to.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/dynarrays.h"
#include "molecule/molcoords.h"
#include "molecule/moleculs.h"

// The bond length assumed for an atom without neighbours.
inline constexpr double DefaultLocalBondLength = 50;
// The real bond length assumed for a molecule without bonds.
inline constexpr double DefaultRealBondLength = 85;

// Mean distance in drawing coordinates from Atom to its neighbours; 50 when it has none or
// the mean is not above 0 (also for nil or a bad number).
double LocalBondLength(const TMolecule* Mol, int32_t Atom);
// Mean length of all bonds (each once) in real coordinates; 0 without bonds or for nil.
double MeanRealBondLength(const TMolecule* Mol);
// MeanRealBondLength, or 85 when that is at most 1e-6 in absolute value.
double BondLengthOr85(const TMolecule* Mol);
// Where a new neighbour of Atom goes (the proxy's rule at BondLengthOr85); nothing for nil
// or a bad number.
void NewNeighbourPosition(TMolecule* Mol, int32_t Atom, float& NewX, float& NewY);
// Appends Count atoms named Name, each bonded with code 5 to Atom, which loses one implicit
// hydrogen per atom; False (nothing done) for nil, a bad number or Count < 1.
bool AddTerminalAtomsAround(TMolecule* Mol, int32_t Atom, int32_t Count, std::u16string_view Name);
// The atoms connected to Atom, Atom included, ascending; empty for a bad number.
TDynInt32Array ConnectedAtoms(TMolecule* Mol, int32_t Atom);
// The real-coordinate readings of the listed atoms (numbers out of range read 0).
TMolCoords FragmentCoords(const TMolecule* Mol, const TDynInt32Array& Atoms);
// Every atom's real-coordinate reading becomes its real coordinate.
void MakeCoordsReal(TMolecule* Mol);
// Moves and turns B's fragment so that B sits where a new neighbour of A goes, facing A.
// Nothing when A and B are already connected, or for bad numbers.
void PlaceFragmentNextTo(TMolecule* Mol, int32_t A, int32_t B);
// MakeCoordsReal, PlaceFragmentNextTo(N1, N2), then the bond N1-N2 with Code; nothing for
// nil, a zero code or bad numbers.
void AttachFragmentByBond(TMolecule* Mol, int32_t N1, int32_t N2, int32_t Code);
// Moves Atom's fragment so that Atom lands on (X, Y) and turns it about Atom so that its free
// direction points at (TowardX, TowardY).
void PlaceFragmentAtPoint(TMolecule* Mol, int32_t Atom, float Y, float X, float TowardY,
                          float TowardX);
// Scales every real coordinate and the add-data coordinates by ScaleZ; nothing unless
// ScaleZ > 0.
void ScaleMolCoords(TMolecule* Mol, float ScaleZ);
