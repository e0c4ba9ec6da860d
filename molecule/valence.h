// Valence checks for the stereo, naming and InChI code: allowed valences of an element
// (the element table's lists, with a few exceptions), the valence an atom shows with its
// charge, hydrogens to the next listed valence, bond-order sums, a ring test for a bond and
// halogen symbols. Symbols are the model's two-character names ("C ", "CL"); the exceptions
// compare them exactly, element lookups ignore case. Unknown symbols give 0 or False.
// The molecule model holds the rest of this family: BondOrderValence, AtomMark2HighWord and
// HasPathAvoidingBond (moleculs.h), IsNonMetalSymbol and IsHeteroAtomSymbol (elements.h).
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "molecule/elements.h"
#include "molecule/moleculs.h"

// Whether CAS index naming is on (the naming preferences fill it). Empty: off.
inline bool (*CasIndexNamingHook)() = nullptr;

// The items of a comma-separated list read as integers ("+2" allowed, blanks around an
// item ignored); nullopt for an item that is no integer.
std::vector<std::optional<int32_t>> ParseIntList(std::u16string_view List);

// Over the used entries: order digit 2 or 6 counts 2, 3 or 7 counts 3, 8 or 9 counts 0,
// every other code 1.
int32_t BondOrderSum12(const TAtom* Atom);
// BondOrderSum12 + nH + the radical's share (type 3 counts 2).
int32_t AtomValenceWithoutCharge(const TAtom* Atom);
// v - c when that is the symbol's default valence (with Flag only for non-metal symbols),
// else v + c, where v is AtomValenceWithoutCharge.
int32_t AdjustValenceForCharge(const TAtom* Atom, int32_t c, bool Flag);
int32_t ChargeAdjustedValence(const TAtom* Atom, bool Flag);
// Hydrogens that lift the atom's valence without hydrogens to the next valence of its row of
// the valence model (valencemodel.h); 0 where the row gives no hydrogens (metals, noble
// gases), for unknown elements and when no valence is high enough.
int32_t HydrogensToNextValence(const TAtom* Atom);
// The element's first listed valence (its row of the valence model), cached per symbol; 0
// when unknown.
int32_t FirstListedValence(std::u16string_view Symbol);
// The row's default valence ("GE", "SN", "PB" 4; "HG" 2; "TL" 3; else the first listed); "Y " 1
// under CAS index naming; 0 when unknown.
int32_t DefaultValence(std::u16string_view Symbol);
// V (0..7) is listed in the element's row, is the row's extra valence (Si 6, P 7) or is 0 of
// a known symbol.
bool IsAllowedValence(std::u16string_view Symbol, int32_t V);
// Sum of BondOrderValence over the bonds of atom N1, + 1 when a code is exactly 4; 0 out of
// range.
int32_t AtomBondOrderTotal(TMolecule* M, int32_t N1);
// The valence state of atom N is one its element allows ("R " and blank atoms always);
// False out of range.
bool IsAtomValenceAllowed(TMolecule* M, int32_t N);
bool IsHalogenSymbol(std::u16string_view Symbol);

// Start-up: every entry of the first-valence cache unknown (255).
void InitValence();
// The cache has this many entries; the key of a symbol is (k0 << 5) | k1, k being 0 for a
// blank and 1..26 for A..Z. A symbol with any other character is never cached.
inline constexpr int32_t FirstValenceCacheSize = 865;
// One entry of the cache (for checks); 255 outside it.
uint8_t FirstValenceCacheEntry(int32_t Key);
