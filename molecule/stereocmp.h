// Stereo comparison of matched atoms: the potential stereo centres of a molecule.
#pragma once
#include <cstdint>

class TMolecule;
class TMolSearchOptions;

// The atom is a potential stereo centre: a copy of the molecule with the atom marked
// differs from the unmarked copy under the equality test. Options nil: the current
// settings. Until the stereo comparison lands no atom counts as one.
inline bool IsPotentialChiralAtom(TMolecule* M, int32_t NAtom, TMolSearchOptions* Options) {
  return false;
}
