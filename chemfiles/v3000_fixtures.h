// V3000 fixtures of small published molecules, written by hand, with the V2000 forms they
// must read the same as. chemfiles/all_fixtures.h lists them with the others (the fuzz
// targets' seeds are written from it).
#pragma once
#include <string_view>

namespace v3test {

// L-alanine, (S)-2-aminopropanoic acid: the methyl on a wedge from the alpha carbon.
inline constexpr std::string_view k_alanine_v2000 = R"MOL(L-alanine
  -ISIS-  01012412002D

  6  5  0  0  1  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5980    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5980   -1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    3.8970    0.7500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    2.2500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  3  4  2  0  0  0  0
  3  5  1  0  0  0  0
  2  6  1  1  0  0  0
M  END
)MOL";

inline constexpr std::string_view k_alanine_v3000 = R"MOL(L-alanine
  -ISIS-  01012412002D

  0  0  0     0  0            999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 6 5 0 0 1
M  V30 BEGIN ATOM
M  V30 1 N 0.0000 0.0000 0.0000 0
M  V30 2 C 1.2990 0.7500 0.0000 0
M  V30 3 C 2.5980 0.0000 0.0000 0
M  V30 4 O 2.5980 -1.5000 0.0000 0
M  V30 5 O 3.8970 0.7500 0.0000 0
M  V30 6 C 1.2990 2.2500 0.0000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 3 2 3 4
M  V30 4 1 3 5
M  V30 5 1 2 6 CFG=1
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// Glycine zwitterion: +1 on the nitrogen, -1 on an oxygen.
inline constexpr std::string_view k_glycine_zwitterion_v3000 = R"MOL(glycine zwitterion
  -ISIS-  01012412002D

  0  0  0     0  0            999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 5 4 0 0 0
M  V30 BEGIN ATOM
M  V30 1 N 0.0000 0.0000 0.0000 0 CHG=1
M  V30 2 C 1.2990 0.7500 0.0000 0
M  V30 3 C 2.5980 0.0000 0.0000 0
M  V30 4 O 2.5980 -1.5000 0.0000 0
M  V30 5 O 3.8970 0.7500 0.0000 0 CHG=-1
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 3 2 3 4
M  V30 4 1 3 5
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// [13C]methane.
inline constexpr std::string_view k_methane_13c_v3000 = R"MOL([13C]methane
  -ISIS-  01012412002D

  0  0  0     0  0            999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 1 0 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.0000 0.0000 0.0000 0 MASS=13
M  V30 END ATOM
M  V30 END CTAB
M  END
)MOL";

} // namespace v3test
