// Stereo comparison of matched atoms: the agreement of tetrahedral centres and double bonds
// under an atom map, and the potential stereo centres of a molecule.
//
// Until the stereo comparison lands every check answers "agree" (as with UseStereo off) and
// no atom counts as a potential centre.
#pragma once
#include <cstdint>

#include "core/dynarrays.h"

class TMolecule;
class TMolSearchOptions;

// The atom is a potential stereo centre: a copy of the molecule with the atom marked
// differs from the unmarked copy under the equality test. Options nil: the current
// settings.
inline bool IsPotentialChiralAtom(TMolecule* M, int32_t NAtom, TMolSearchOptions* Options) {
  return false;
}

// Isomorphism (the map in mark 6, Used1/Used2 the mapped atoms): the tetrahedral and the
// double-bond configuration at the pair agree. A1 is the atom of M1 and A2 its partner in
// M2, in the argument order the equality test passes them (A1, then A2).
inline bool CenterStereoMatches(TMolecule* M1, TMolecule* M2, const TDynBooleanArray& Used1,
                                bool Strict, int32_t A1, int32_t A2,
                                const TDynBooleanArray& Used2) {
  return true;
}
inline bool BondStereoMatches(TMolecule* M1, TMolecule* M2, const TDynBooleanArray& Used1,
                              int32_t A1, int32_t A2, const TDynBooleanArray& Used2) {
  return true;
}

// The same inside the substructure matcher, over its maps Map12 (M1 -> M2) and Map21.
inline bool CompareCenterStereo(TMolecule* M1, TMolecule* M2, const TDynInt32Array& Map12,
                                bool Strict, int32_t A1, int32_t A2,
                                const TDynInt32Array& Map21) {
  return true;
}
inline bool CompareBondStereo(TMolecule* M1, TMolecule* M2, const TDynInt32Array& Map12,
                              int32_t A1, int32_t A2, const TDynInt32Array& Map21) {
  return true;
}
