// The valence field of MOL files (the V2000 atom line's field, V3000 VAL), read and written
// by one rule. For an atom whose symbol is an element that is no metal the field is its total
// valence: bond orders and implicit hydrogens, whatever its charge or radical, as other
// programs read it. For a metal, and for an atom of no element, it is the user valence. The
// writer states a field only where the valence rules would not give the atom's hydrogens
// back, so that reading the file again, here or elsewhere, gives the same hydrogens.
//
// The element of an atom is the one its symbol names (ElementOfSymbol, any case); the writer
// asks it of the symbol it writes, the reader of the name it read. With aromatic bonds (1.5
// each in the sum) a field is written only where the hydrogens differ from the rules' count,
// as other programs take the ring O of furan or the N of pyridine without one.
#pragma once
#include <cstdint>
#include <string_view>

class TMolecule;
struct TAtom;

// The most a V2000 field holds; a field above it is not read, a valence above it not written.
inline constexpr int32_t MaxFileValence = 14;

// ---- Writing ----

// The valence the field of Atom, written with Symbol, states; -1 for no field: a symbol of
// no element, an atom next to a query bond of open order (types 5 to 8, whose orders make
// no sum), a valence above MaxFileValence, or an atom whose hydrogens the rules give back.
// Fields are written for a user valence, tin and lead hydrides, divalent germanium, tin and
// lead, and hydrogens the rules count otherwise. The atom is left as it was.
int32_t ValenceFieldOf(TAtom& Atom, TMolecule* Mol, std::u16string_view Symbol);

// The valence rules with the charge free give the atom another nH or charge (the atom is
// left as it was): its hydrogens go to the file in "M  ZZI" lines.
bool AtomNHOrChargeDiffers(TAtom& Atom, TMolecule* Mol);

// ---- Reading ----

// Computes Atom's hydrogens with its charge kept, then applies a field read for it (Field:
// the valence, -1 for none). A known non-metal gets that many hydrogens less its bond
// orders, and the user valence under which the rules find them where they would find
// another count; a metal, or an atom of no element, takes the field as its user valence.
void ApplyValenceField(TAtom& Atom, TMolecule* Mol, int32_t Field);
