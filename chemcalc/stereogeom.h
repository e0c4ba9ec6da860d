// Stereo from a 2D drawing: how a wedge counts at each of its ends, the sense of four
// ranked ligands, stereo centres, stereo double bonds and the E/Z of a drawn double bond.
// Positions are the atoms' integer drawing positions (Y pointing down); depth comes only
// from wedges. Results go into atom mark 4: 3 E, 4 Z (1 and 2 for secondary centres).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/zyxsys.h"

class TMolecule;
class TCodeElement;

// Atom mark 4 of both atoms of a double bond after DetectDoubleBondEZ.
inline constexpr int32_t StereoMarkE = 3;
inline constexpr int32_t StereoMarkZ = 4;

// The bond from atom A to atom B counts as an up (down) wedge at A under the thread's
// directed-stereo option; false for invalid atoms or no bond.
bool WedgeCountsUp(const TMolecule* M, int32_t A, int32_t B);
bool WedgeCountsDown(const TMolecule* M, int32_t A, int32_t B);
// Every bond of the atom is single, none has stereo digit 7, and one counts as a wedge.
bool AtomHasWedges(const TMolecule* M, int32_t Atom);

struct TLigandInfo {
  double X = 0, Y = 0, Z = 0;
};

// The ligands of one atom in priority order.
class TLigandsInfo : public TBaseObject {
  TBX_CLASS_NAME(TLigandsInfo)
public:
  void AddLigand(double X, double Y, double Z) { FItems.push_back({X, Y, Z}); }
  int32_t Count() const { return int32_t(FItems.size()); }
  const TLigandInfo& At(int32_t I) const { return FItems[size_t(I)]; }
  void Clear() { FItems.clear(); }
  // The positions of a root's direct sub-codes in their order; implicit hydrogens (and
  // fictive ones) at (HX, HY, HZ). Filling stops at a duplicate without a free atom.
  void FillFrom(TCodeElement* Tree, double HZ, double HY, double HX);
  // +1, -1 or 0 for exactly four ligands (0 otherwise). In the drawing frame -1 reads R.
  int32_t GetSign() const;

private:
  std::vector<TLigandInfo> FItems;
};

bool IsLonePairStereoCentre(TMolecule* M, int32_t Atom);
// The atom's ligands are all different by the CIP ranking; false on any failure.
bool IsCIPStereoCentre(TMolecule* M, int32_t Atom);
// The bond N1-N2 can carry E/Z stereo as drawn.
bool IsStereoDoubleBond(TMolecule* M, int32_t N1, int32_t N2);
// Writes StereoMarkE or StereoMarkZ into mark 4 of both atoms when the drawing decides.
void DetectDoubleBondEZ(TMolecule* M, int32_t N1, int32_t N2);
// IsStereoDoubleBond, or else AtomHasWedges(N1).
bool IsSuspectBond(TMolecule* M, int32_t N1, int32_t N2);
// Mark 3 of every atom is its own number.
void SetAtomNumbersAsMark3(TMolecule* M);

// The CIP letter of a drawn stereo centre: 'R', 'S', 'r' or 's' (decided by rule 5), or 0
// when the atom is no centre or the drawing does not decide.
char16_t CIPLetter(TMolecule* M, int32_t Atom);
