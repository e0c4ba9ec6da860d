// Expanded molecules (labels, sub-molecules and bio sequences replaced by the atoms they
// stand for) and the fragment operations they rest on; the operations are TMolecule members
// (moleculs.h). This header holds the module's start-up, which fills the molecule's
// label-molecule slot and the proxies' sub-molecule merge slot.
#pragma once
#include <cstdint>

#include "molecule/mol_datamonomer.h"

class TMolecule;

// The most copies of a multiple group that are drawn out again: the largest count the files
// hold (a repeat count below 32768); the copies drawn out are bounded by MaxDrawnOutAtoms.
// (The oligomer limit, MaxRepeatCount, bounds lists of counts, whose molecules multiply; a
// multiple group has one count.)
inline constexpr int32_t MaxMultipleGroupCount = MaxLabelRepeatCount;
// The repeat count of a bracket that records a multiple group: brackets drawn and a bottom
// label that is a whole count in MinRepeatCount..MaxMultipleGroupCount; 0 for any other
// bracket.
int32_t MultipleGroupCount(const TMolDataMonomer& M);
// The most atoms a molecule gets with its multiple groups drawn out: atom lists number
// atoms in 16 bits, and a damaged count must not make the molecule grow without end. A file
// read holds its copies drawn out, so the reader refuses one beyond it with multiple groups.
inline constexpr int32_t MaxDrawnOutAtoms = 65535;
// The most atoms a molecule with multiple groups keeps once their copies are folded.
inline constexpr int32_t MaxFoldedAtoms = 32767;
// Appends Count - 1 copies of the bracket's atoms to M, in the unit's order: each copy bonded
// to the atoms outside as the unit is, or, for a unit crossed by two bonds to two atoms, in a
// chain between them, head to tail, or head to head (every second copy turned round) when
// the top label is "hh". The bracket is left as it is. False (M unchanged) for a unit
// crossed more often or twice by one atom, or copies beyond MaxDrawnOutAtoms.
bool RepeatMultipleGroupUnit(TMolecule& M, const TMolDataMonomer& Bracket, int32_t Count);

void InitMolExpand();
void DoneMolExpand();
