// Aromaticity of conjugated carbon systems whose aromatic cycle is none of the molecule's
// rings (the rim of fused rings, a bridged annulene): run by SetAromaRings when
// DoDetectAromaOnConjugatedAtoms is on.
#pragma once
#include <cstdint>

#include "core/dynarrays.h"
#include "core/zyxsys.h"
#include "molecule/moleculs.h"

class TAromaDetector : public TBaseObject {
  TBX_CLASS_NAME(TAromaDetector)
public:
  explicit TAromaDetector(TMolecule* aMol) : Mol(aMol) {}
  // Grows systems of conjugated carbons from each non-aromatic ring atom and flags the
  // bonds of the first candidate cycle that passes the 4n+2 test. Changes only aromatic
  // flags and, with DoUpdateRingsAfterConjugatedAromaDetection, adds aromatic rings; branch
  // bonds are cut on a scratch copy of the adjacency, never in the molecule.
  void Run();

  TMolecule* Mol; // not owned

private:
  // Ring-coded: at least one single and exactly one double bond.
  bool ConjugatedCarbon(int32_t N) const;
  TDynInt32Array GrowSystem(int32_t Start, const TDynBooleanArray& Done) const;
  // Passes: the 4n+2 test (the bond A-B counted absent when given) and every atom keeps two
  // neighbours inside the candidate.
  bool Passes(const TDynInt32Array& Candidate, int32_t CutA, int32_t CutB) const;
  void Accept(const TDynInt32Array& Candidate, TDynBooleanArray& Done);
};
