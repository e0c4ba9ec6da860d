// Keeps the drawn sense of every wedged stereo centre across a new 2D layout: built before
// the layout, it lists afterwards the wedge bonds whose direction must change so that each
// centre shows the configuration it had. A wedge belongs to its narrow end: only there does
// it make a centre, give a height and get turned.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "containers/numvector.h"
#include "core/coll.h"
#include "core/zyxsys.h"

class TMolecule;

// Positions of atoms by 1-based number, 0 outside: the clean-up library's coordinates.
class TAtomPositions {
public:
  virtual ~TAtomPositions() = default;
  virtual double X(int32_t AtomNum) const = 0;
  virtual double Y(int32_t AtomNum) const = 0;
};

class TStereoCenter : public TBaseObject {
  TBX_CLASS_NAME(TStereoCenter)
public:
  // Raises EFail when the drawing decides no sense.
  TStereoCenter(TMolecule* Mol, int32_t N);
  // The sense drawn with positions from Coord (from Mol's atoms when nil): +1, -1 or 0.
  double ConfigurationSign(TMolecule* Mol, const TAtomPositions* Coord) const;
  void FillInvertedBonds(TMolecule* Mol, const TAtomPositions* Coord, TInt32Vector& InvertedBonds);

  int32_t NAtom;
  std::array<double, 12> NeibsZCoord{}; // +10 up wedge, -10 down wedge, 0 plain
  float Product = 0;                    // the sign at construction
};

class TStereoConfKeeper : public TBaseObject {
  TBX_CLASS_NAME(TStereoConfKeeper)
public:
  // Raises EFail for a nil or empty molecule.
  explicit TStereoConfKeeper(const TMolecule* AMol);
  ~TStereoConfKeeper() override;
  // Positions from Molecule, which has the keeper's atom numbering.
  void CheckMolConfig(TMolecule* Molecule);
  void CheckCoordConfig(const TAtomPositions& Coord);
  int32_t InvertedBondsCount() const { return InvertedBonds.GetCount(); }
  // The pair at I, N1 the smaller number; -1, -1 out of range.
  void GetInvertedBond(int32_t I, int32_t& N1, int32_t& N2) const;

  std::unique_ptr<TMolecule> Mol;
  TCollOf<TStereoCenter> StereoCenters{5, 10};
  TInt32Vector InvertedBonds;

private:
  void Check(TMolecule* PosMol, const TAtomPositions* Coord);
};
