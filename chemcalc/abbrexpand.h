// Two users of the clean-up library: abbreviation atoms (long names such as protecting-group
// labels) replaced by their laid-out fragments fitted onto the abbreviation's bond, and a 2D
// layout for molecules read without coordinates, fragments side by side. Beside them the
// bond-length geometry (the mean bond length is the connection-table layer's).
#pragma once
#include <cstdint>

class TMolecule;
class TSDFMolecule;
class TCleanDLL;

// Stops a label that expands to itself again and again.
inline constexpr int32_t MaxAbbreviationExpansions = 1000;

// True when at least one abbreviation atom was expanded; the scan restarts at atom 1 after
// each success. Nothing happens without long names or without the clean-up library.
bool ExpandAbbreviations(TMolecule* M);
// Expands atom a of M; Library nil: one made for the call. On failure M is as it was.
bool ExpandAbbreviatedAtom(TMolecule* M, int32_t a, TCleanDLL* Library);
// Lays the molecule out with the library, writes the positions into its SD record and its
// atoms, and spreads its fragments in a row. Without the library nothing changes.
void LayoutMoleculeWithoutCoords(TSDFMolecule* M);

// The length of the first bond closest to the mean; 0 without bonds.
double TypicalBondLength(const TMolecule* M);
// Scales X, Y so that the typical bond gets length L (ties rounded to even).
void ScaleToBondLength(TMolecule* M, double L);
// (100 + the lengths over all neighbour entries) / their number, rounded to even; 100
// without bonds.
int32_t AverageBondLength(const TMolecule* M);
// Puts the components after the first one in a row to its right, Gap apart; clears
// HasRealCoord on every atom.
void SpreadFragments(TMolecule* M, int32_t Gap);

// Fills the reader's expansion slot and the molfile-text layer's expansion and layout slots.
void InitAbbrExpand();
void DoneAbbrExpand();
