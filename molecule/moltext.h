// The fixed-column line of one atom (number, name, hydrogens, charge, the twelve neighbour
// entries, coordinates and stereo letters) and its column helpers. The molecule's one-line
// text form is TMolecule::AsString and TMolecule::CreateFromString.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "molecule/moleculs.h"

std::u16string Atom2Str(const TAtom& Atom);
// Value right-aligned in Width columns; a value too wide is written whole. Zero has its own
// form: "0" in width 1, " 0" in width 2, blanks and "00" in wider fields.
std::u16string IntToColumn(int32_t Value, int32_t Width);
// The integer in columns Start..Start + Width - 1 (1-based), trimmed; 0 when there is none.
int32_t ColumnToInt(std::u16string_view Text, int32_t Start, int32_t Width);
