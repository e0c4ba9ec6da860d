// Element data of an atom for the hydrogen, radical and charge-form edits (the edits
// themselves are TMolecule operations, see moleculs.h), and the start-up of the module.
#pragma once
#include <cstdint>

#include "core/dynarrays.h"
#include "molecule/elements.h"
#include "molecule/moleculeproxy.h"
#include "molecule/moleculs.h"

// The atomic number of the atom's element (AtomElement); 0 when none.
int32_t AtomAtomicNumber(const TAtom* Atom);
bool IsMetalAtom(const TAtom* Atom);
// The element's listed valences (its row of the valence model), lowest first. Empty for nil.
TDynInt32Array ElementValences(const TElement* Element);

// Fills the molecule's hydrogen-correction slot with CorrectAtomNh; Done empties it.
void InitMolHydro();
void DoneMolHydro();
