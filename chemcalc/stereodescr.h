// Known stereo descriptors made visible in a 2D drawing without wedges (a structure rebuilt
// from a line notation): a wedge on the best bond of a tetrahedral centre, set up or down
// until the drawn sense matches, and the substituents of one end of a double bond moved
// to the other side when the drawn E/Z does not match.
#pragma once
#include <cstdint>
#include <memory>

#include "chemcalc/stereo.h"
#include "core/workbudget.h"

class TMolecule;

enum TStereoDescriptor : uint8_t {
  sdNone,
  sdS,
  sdR,
  sdE,
  sdZ,
  sdHandledS,
  sdHandledR,
  sdHandledE,
  sdHandledZ,
  sdPotentialRS,
  sdPotentialEZ,
  sdCheckedNone,
  sdTemporary,
  sdDeletionMark,
  sdParentR,
  sdParentS,
  sdParentE,
  sdParentZ,
  sdAlpha,
  sdBeta,
  sdCis,
  sdTrans,
  sdExo,
  sdEndo,
  sdSyn,
  sdAnti,
  sdRac,
  sdD,
  sdL,
};

// Atom mark 5 of this module: a potential stereo centre, or none.
inline constexpr int32_t StereoStatePotential = 9;
inline constexpr int32_t StereoStateNone = 11;

// +1 for codes 1, 31, 37, 39; -1 for 2, 30, 36, 38; 0 otherwise.
int32_t DescriptorWedgeSign(int32_t Code);
int32_t RealSign(double X);
// The angle at A between the bonds to B and C, 0..180 degrees.
double VertexAngleDeg(const TMolecule* M, int32_t A, int32_t B, int32_t C);
// The direction from A to B, 0..360 degrees, in the turning sense of the rotations here.
double DirectionAngleDeg(const TMolecule* M, int32_t A, int32_t B);
inline bool IsWideAngle(double Deg) { return Deg > 95; }
inline bool IsStraightAngle(double Deg) { return Deg > 175; }
// Mark 5 of the atom and its neighbours, where still 0: 9 potential centre, else 11. The
// centres are told apart within Budget; past it, 11.
void MarkStereoStates(TMolecule* M, int32_t Atom, TWorkBudget& Budget);

// The wedge of one tetrahedral centre. Construction raises EFail without four ligands.
class TRSStereoCenter : public TBaseObject {
  TBX_CLASS_NAME(TRSStereoCenter)
public:
  TRSStereoCenter(TMolecule* AM, TStereoDescriptor Descriptor, int32_t Atom);
  // Fills the drawing criteria and sorts the slots: slot 0 is the best wedge candidate.
  void SortNeighbours();
  void Exchange(int32_t I, int32_t J);
  // The sense drawn now: +1, -1 or 0.
  int32_t AtomWedgeSign();
  // Puts a wedge (up first, else down) on the best bond for the wanted sign.
  void SetWedges(int32_t WedgeSign, int32_t N2);

  TMolecule* M;
  int32_t UAtom;
  TStereoDescriptor UDescr;
  TRSLigandsInfo Lig{};
  std::unique_ptr<TCodeElement> CodeElement;

private:
  void FillCriteria();
};

// The E/Z of one double bond. Construction raises EFail for a bond that cannot carry it.
class TSGStereoBond : public TBaseObject {
  TBX_CLASS_NAME(TSGStereoBond)
public:
  TSGStereoBond(TMolecule* AM, TStereoDescriptor ADescriptor, int32_t AN1);
  // Moves N2's substituents to the other side when the drawing is not the one wanted.
  void FlipNeighbours();

  TMolecule* M;
  int32_t N1 = 0;
  int32_t N2 = 0; // the end whose side may move
  TStereoDescriptor Descriptor;
  std::unique_ptr<TCodeElement> CodeElement1;
  std::unique_ptr<TCodeElement> CodeElement2;
};

// The ends E1 and E2 of a cumulated chain of double bonds (E1=C=C=E2), which are not
// bonded: when the ligands L1 at E1 and L2 at E2 do not lie on the sides Cis wants, E2's
// side of the drawing is mirrored across the line E1-E2. False when the drawing cannot
// say (a ligand on that line, E1 and E2 joined in a ring, no chain).
bool PlaceCumuleneEnds(TMolecule* M, int32_t L1, int32_t E1, int32_t E2, int32_t L2, bool Cis);
// The side of the line A->B on which P lies: +1, -1, or 0 on it.
int32_t SideOfLine(const TMolecule* M, int32_t A, int32_t B, int32_t P);
// The atom bonded to A by a double bond other than Except; 0 when none.
int32_t DoubleBondPartner(const TMolecule* M, int32_t A, int32_t Except);
// The far end of the cumulated chain that leaves End by its double bond to Next, with the
// chain's number of double bonds in Doubles; 0 for a lone double bond or a chain whose
// inner atoms carry more than the chain.
int32_t CumuleneFarEnd(const TMolecule* M, int32_t End, int32_t Next, int32_t& Doubles);
