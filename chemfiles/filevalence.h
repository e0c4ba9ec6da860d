// The valence field of MOL files (the V2000 atom line's field, V3000 VAL), read and written
// by one rule. For an atom whose symbol is an element, metals and noble gases included, the
// field is its total valence: bond orders and implicit hydrogens, whatever its charge or
// radical, as other programs read it; a field below the bonds drawn states no atom. For an
// atom of no element it is the user valence. The writer states a field only where the valence
// rules would not give the atom's hydrogens back, so that reading the file again, here or
// elsewhere, gives the same hydrogens.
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
// the valence, -1 for none). An element's atom gets that many hydrogens less its bond orders
// (FileValenceBonds), and the user valence under which the rules find them (for a metal or
// noble gas, the field itself: the rules give it hydrogens only from one); an atom of no
// element takes the field as its user valence. BelowBonds where the field is below the atom's
// bonds (LeastFileValenceBonds): the atom takes no hydrogens, as readers that follow the field
// give it, where the readers agree on that (AtomHydrogens). NotHeld
// where the hydrogens are the field's but no user valence makes the rules keep them (a charge
// the rules count against every valence: N3+ with two bonds and field 2): what redraws the
// atom (a contracted group drawn out) would give it others.
// AromaticUnlisted where an uncharged atom has an aromatic bond and the field is above the
// lowest valence of its element and none of them (a furan O with 3, a pyrrole N with 4, a
// pyrazole N with 6): readers give such an atom three different counts. A field of valence 0
// beside bonds means no implicit hydrogens, as writers use it: the atom keeps none and is a
// radical where its charge leaves it short of the readers' valence (2-phenylpropan-2-yl,
// tert-butoxyl), a cation where the charge says so; a lone atom takes valence 0.
enum class TFieldVerdict { Applied, BelowBonds, NotHeld, AromaticUnlisted };
TFieldVerdict ApplyValenceField(TAtom& Atom, TMolecule* Mol, int32_t Field);
// The bond orders a field's hydrogens are counted from: the atom's bond-order sum and one for
// each coordination bond it accepts (AcceptedCoordinationBonds).
int32_t FileValenceBonds(TAtom& Atom, TMolecule* Mol);
// The least of them, below which a field states no atom: each aromatic bond counted single.
int32_t LeastFileValenceBonds(const TAtom& Atom);
// The valence connection-table readers give Atom with those least bonds and its charge and
// radical (valencemodel.h); -1 where they count it otherwise or leave it to the file.
int32_t ReaderValenceOfBonds(const TAtom& Atom);
