// Small helpers over Markush special bonds shared by label expansion, the gross formula, the
// mass and the comparison code: the query label of a Markush end, the bond of a group's
// attachment atom, the replacement of a one-atom end and the counting of Markush ends inside
// a part of a molecule.
#pragma once
#include <cstdint>
#include <string>

#include "core/dynarrays.h"

class TMolDataSpecialBond;
class TMolDataSpecialBonds;
class TMolecule;

// The label of the Markush end that does not hold AtomNum (negative AtomNum: end 1 when it is
// a Markush end, else end 2), kept only when it holds "A", "Q" or "H0" or both "[" and "]";
// otherwise empty (also for nil).
std::u16string MarkushQueryLabel(const TMolDataSpecialBond* Bond, int32_t AtomNum);
// The first bond whose Markush group attachment atom is AtomNum (> 0); nil for a nil
// collection or none.
TMolDataSpecialBond* MarkushBondOfAttachAtom(int32_t AtomNum, const TMolDataSpecialBonds* Bonds);
// The end that is exactly AtomNum (first end tried first) becomes NewAtom; True when replaced.
bool ReplaceSingleBondEnd(int32_t AtomNum, int32_t NewAtom, TMolDataSpecialBond* Bond);
// 0, 1 or 2: the ends of more than one atom whose every atom a has V[a] = L (when V is given)
// and, unless WithMonomers, an empty MonomerIndex in Mol.
int32_t MarkushPartEnds(const TMolDataSpecialBond* Bond, const TDynInt32Array* V, int32_t L,
                        const TMolecule* Mol, bool WithMonomers);

class TColl;

// The most concrete molecules kept for a Markush molecule of AtomCount atoms: 2,000,000 atoms
// in all (rounded half to even), at most 10,000 molecules.
int32_t NoMarkushMolLimit(int32_t AtomCount);
// Inserts aMol into aMolList and answers True while the list is under Self's limit; False
// (nothing inserted) otherwise or when something is missing.
bool AcceptNoMarkushMol(const TMolecule* Self, TMolecule* aMol, TColl* aMolList);
// A Markush bond whose group is a hydrogen ("H" or "+H" on a one-atom end, or the bond's own
// test): never enumerated. False for nil or a bond that is not Markush.
bool IsHPlusMarkush(const TMolecule* Mol, const TMolDataSpecialBond* Bond);
