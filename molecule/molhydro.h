// Element data of an atom for the hydrogen, radical and charge-form edits (the edits
// themselves are TMolecule operations, see moleculs.h), and the start-up of the module.
#pragma once
#include <cstdint>

#include "core/dynarrays.h"
#include "molecule/elements.h"
#include "molecule/moleculs.h"

// AtomElement (the atom's element entry) comes from the molecule proxy.
PElement AtomElement(const TAtom* Atom);
// Its atomic number; 0 when none.
int32_t AtomAtomicNumber(const TAtom* Atom);
bool IsMetalAtom(const TAtom* Atom);
// The element's listed valences, in the table's order; items that are no integer are left
// out. Empty for nil.
TDynInt32Array ElementValences(const TElement* Element);

// Fills the molecule's hydrogen-correction slot with CorrectAtomNh; Done empties it.
void InitMolHydro();
void DoneMolHydro();
