// V2000 fixtures of small published molecules, written by hand. chemfiles/all_fixtures.h
// lists them with the others (the fuzz targets' seeds are written from it).
#pragma once
#include <string_view>

namespace sdtest {

// The text starts right after the opening parenthesis because a molfile's first line is the name;
// a line break there would shift the three header lines and the counts line by one. Fields have
// fixed columns, so edits must keep the spacing: "  3  2" reads as 3 atoms and 2 bonds.
inline constexpr std::string_view k_ethanol = R"MOL(ethanol
  -ISIS-  01012412002D

  3  2  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5980    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
M  END
)MOL";

// Atom 2 carries both oxygens: bond 2-3 has type 2, the C=O, and bond 2-4 has type 1, the
// hydroxyl, whose hydrogen is left implicit.
inline constexpr std::string_view k_acetic_acid = R"MOL(acetic acid
  -ISIS-  01012412002D

  4  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    2.2500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    2.5980    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  2  0  0  0  0
  2  4  1  0  0  0  0
M  END
)MOL";

// The ring is written in Kekulé form, with types 2 and 1 alternating, and bond 6-1 closes it. Each
// carbon so has one double and one single bond.
inline constexpr std::string_view k_benzene = R"MOL(benzene
  -ISIS-  01012412002D

  6  6  0  0  0  0  0  0  0  0999 V2000
    1.2124    0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2124   -0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000   -1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2124   -0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2124    0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0  0  0  0
  2  3  1  0  0  0  0
  3  4  2  0  0  0  0
  4  5  1  0  0  0  0
  5  6  2  0  0  0  0
  6  1  1  0  0  0  0
M  END
)MOL";

// This is benzene's ring with nitrogen as atom 1. Its bonds 1-2 (double) and 6-1 (single) use up a
// valence of three, so it bears no hydrogen.
inline constexpr std::string_view k_pyridine = R"MOL(pyridine
  -ISIS-  01012412002D

  6  6  0  0  0  0  0  0  0  0999 V2000
    1.2124    0.7000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    1.2124   -0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000   -1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2124   -0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2124    0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0  0  0  0
  2  3  1  0  0  0  0
  3  4  2  0  0  0  0
  4  5  1  0  0  0  0
  5  6  2  0  0  0  0
  6  1  1  0  0  0  0
M  END
)MOL";

// The CHG line holds two atom and charge pairs, +1 on atom 1 and -1 on atom 5, while the charge
// columns of the atom lines stay 0. The net charge is zero.
inline constexpr std::string_view k_glycine_zwitterion = R"MOL(glycine zwitterion
  -ISIS-  01012412002D

  5  4  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5980    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5980   -1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    3.8970    0.7500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  3  4  2  0  0  0  0
  3  5  1  0  0  0  0
M  CHG  2   1   1   5  -1
M  END
)MOL";

// With no bonds, the four hydrogens follow only from the +1 charge on the nitrogen.
inline constexpr std::string_view k_ammonium = R"MOL(ammonium
  -ISIS-  01012412002D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
M  CHG  1   1   1
M  END
)MOL";

// RAD value 2 is a doublet, one unpaired electron, which leaves the lone carbon three hydrogens
// instead of four.
inline constexpr std::string_view k_methyl_radical = R"MOL(methyl radical
  -ISIS-  01012412002D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
M  RAD  1   1   2
M  END
)MOL";

// An ISO entry gives the absolute mass, 13, not a difference from the common isotope.
inline constexpr std::string_view k_methane_13c = R"MOL([13C]methane
  -ISIS-  01012412002D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
M  ISO  1   1  13
M  END
)MOL";

// Here the isotope stands in the atom line's mass difference column: 1 above hydrogen's usual mass
// of 1 gives 2. There is no ISO line, so a reader has to take it from the atom block.
inline constexpr std::string_view k_methane_d1 = R"MOL(CH3D
  -ISIS-  01012412002D

  2  1  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.3000    0.0000    0.0000 H   1  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
M  END
)MOL";

} // namespace sdtest
