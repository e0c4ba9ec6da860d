// MOL files in the style of common toolkits: the valence field (V2000 columns 49-51, 15 for
// zero; V3000 VAL, -1 for zero) on every charged atom and every radical, charges in
// "M  CHG" and radicals in "M  RAD" (V2000) or CHG and RAD (V3000), bond lines of four
// fields. Each molecule comes in both versions; the valence states the atom's total valence,
// bonds to its implicit hydrogens included. chemfiles/all_fixtures.h lists them with the
// others (the interop test and the fuzz targets' seeds, which reach the valence rule
// through VAL, are written from it).
#pragma once
#include <string_view>

namespace toolkittest {

// Holds small molecules as literal MOL text in pairs: a V2000 record, then the same atoms, bonds,
// charges and radicals in V3000 form. Nothing runs here; each constant is a view of a string
// literal, so it stays valid for the whole program and needs no owner. The text starts directly
// after the opening parenthesis because the first line of a MOL record is its title, and a break
// there would shift the header. The two texts of a pair must change together: atom order, counts,
// charge lists and stated valences have to keep agreeing. Subtracting an atom's drawn bond orders
// from its stated valence gives its implicit hydrogens.
inline constexpr std::string_view k_nitrobenzene_v2000 = R"MOL(nitrobenzene
     RDKit          2D

  9  9  0  0  0  0  0  0  0  0999 V2000
    0.0000    1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000   -1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981    1.5000    0.0000 N   0  0  0  0  0  4  0  0  0  0  0  0
    2.5981    3.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 O   0  0  0  0  0  1  0  0  0  0  0  0
  1  2  2  0
  2  3  1  0
  3  4  2  0
  4  5  1  0
  5  6  2  0
  6  1  1  0
  6  7  1  0
  7  8  2  0
  7  9  1  0
M  CHG  2   7   1   9  -1
M  END
)MOL";

// The counts on the fourth line are zero here; the real ones stand in COUNTS, 9 atoms and 9 bonds.
// A V3000 bond line gives index, order, then the two atoms, so "8 2 7 8" is bond 8, a double bond
// from atom 7 to atom 8, which V2000 writes as "7 8 2 0". Atom 7 has bonds of order 1, 2 and 1,
// which use up VAL=4 and leave no hydrogen.
inline constexpr std::string_view k_nitrobenzene_v3000 = R"MOL(nitrobenzene
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 9 9 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.000000 1.500000 0.000000 0
M  V30 2 C -1.299000 0.750000 0.000000 0
M  V30 3 C -1.299000 -0.750000 0.000000 0
M  V30 4 C 0.000000 -1.500000 0.000000 0
M  V30 5 C 1.299000 -0.750000 0.000000 0
M  V30 6 C 1.299000 0.750000 0.000000 0
M  V30 7 N 2.598100 1.500000 0.000000 0 CHG=1 VAL=4
M  V30 8 O 2.598100 3.000000 0.000000 0
M  V30 9 O 3.897100 0.750000 0.000000 0 CHG=-1 VAL=1
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 2 1 2
M  V30 2 1 2 3
M  V30 3 2 3 4
M  V30 4 1 4 5
M  V30 5 2 5 6
M  V30 6 1 6 1
M  V30 7 1 6 7
M  V30 8 2 7 8
M  V30 9 1 7 9
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// The charge line starts with the number of pairs, then gives atom and charge: 2 pairs, atom 2 at
// +1 and atom 4 at -1. The nitrogen's orders 1 + 2 + 1 make its stated 4. The carbon has 0 in the
// valence field, meaning nothing is stated, so its hydrogens are left to the reader's default
// valence.
inline constexpr std::string_view k_nitromethane_v2000 = R"MOL(nitromethane
     RDKit          2D

  4  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.5000    0.0000    0.0000 N   0  0  0  0  0  4  0  0  0  0  0  0
    2.2500    1.2990    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    2.2500   -1.2990    0.0000 O   0  0  0  0  0  1  0  0  0  0  0  0
  1  2  1  0
  2  3  2  0
  2  4  1  0
M  CHG  2   2   1   4  -1
M  END
)MOL";

// CHG and VAL are written on the atom line itself, so an atom without them, such as carbon 1 or
// oxygen 3, is neutral with no stated valence. Oxygen 4 has one single bond and VAL=1, hence no
// hydrogen.
inline constexpr std::string_view k_nitromethane_v3000 = R"MOL(nitromethane
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 4 3 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.000000 0.000000 0.000000 0
M  V30 2 N 1.500000 0.000000 0.000000 0 CHG=1 VAL=4
M  V30 3 O 2.250000 1.299000 0.000000 0
M  V30 4 O 2.250000 -1.299000 0.000000 0 CHG=-1 VAL=1
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 2 2 3
M  V30 3 1 2 4
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// The nitrogen has a single drawn bond but a stated valence of 4, so 4 - 1 = 3 hydrogens are
// implied. Oxygen 5 states 1, already used by its bond to carbon 3, so the acid end carries no
// hydrogen.
inline constexpr std::string_view k_glycine_zwitterion_v2000 = R"MOL(glycine zwitterion
     RDKit          2D

  5  4  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 N   0  0  0  0  0  4  0  0  0  0  0  0
    1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.7500    1.2990    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    3.7500   -1.2990    0.0000 O   0  0  0  0  0  1  0  0  0  0  0  0
  1  2  1  0
  2  3  1  0
  3  4  2  0
  3  5  1  0
M  CHG  2   1   1   5  -1
M  END
)MOL";

// Both charged ends have exactly one drawn single bond, so only VAL tells them apart: VAL=4 on
// atom 1 leaves three hydrogens, VAL=1 on atom 5 leaves none.
inline constexpr std::string_view k_glycine_zwitterion_v3000 = R"MOL(glycine zwitterion
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 5 4 0 0 0
M  V30 BEGIN ATOM
M  V30 1 N 0.000000 0.000000 0.000000 0 CHG=1 VAL=4
M  V30 2 C 1.500000 0.000000 0.000000 0
M  V30 3 C 3.000000 0.000000 0.000000 0
M  V30 4 O 3.750000 1.299000 0.000000 0
M  V30 5 O 3.750000 -1.299000 0.000000 0 CHG=-1 VAL=1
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

// The four single bonds already make up the stated valence of 4, so the charged nitrogen gets no
// hydrogen. Taking the field for a hydrogen count would wrongly add four.
inline constexpr std::string_view k_tetramethylammonium_v2000 = R"MOL(tetramethylammonium
     RDKit          2D

  5  4  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 N   0  0  0  0  0  4  0  0  0  0  0  0
   -1.0607   -1.0607    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.0607   -1.0607    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.0607    1.0607    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.0607    1.0607    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  1  3  1  0
  1  4  1  0
  1  5  1  0
M  CHG  1   1   1
M  END
)MOL";

// The nitrogen is atom 1 of each bond line, after the index and the order: "4 1 1 5" is bond 4,
// order 1, from atom 1 to atom 5. Four such lines use up VAL=4.
inline constexpr std::string_view k_tetramethylammonium_v3000 = R"MOL(tetramethylammonium
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 5 4 0 0 0
M  V30 BEGIN ATOM
M  V30 1 N 0.000000 0.000000 0.000000 0 CHG=1 VAL=4
M  V30 2 C -1.060700 -1.060700 0.000000 0
M  V30 3 C 1.060700 -1.060700 0.000000 0
M  V30 4 C 1.060700 1.060700 0.000000 0
M  V30 5 C -1.060700 1.060700 0.000000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 1 3
M  V30 3 1 1 4
M  V30 4 1 1 5
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// Two separate ions with no bonds, so the property lines follow the atoms directly. With nothing
// drawn, nitrogen's 4 is all hydrogen, while chlorine's 15 means a valence of zero and so no
// hydrogen; a 0 there would instead mean that nothing is stated. The field is three characters
// wide, so 15 takes one leading space to stay in its columns.
inline constexpr std::string_view k_ammonium_chloride_v2000 = R"MOL(ammonium chloride
     RDKit          2D

  2  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 N   0  0  0  0  0  4  0  0  0  0  0  0
    4.0000    0.0000    0.0000 Cl  0  0  0  0  0 15  0  0  0  0  0  0
M  CHG  2   1   1   2  -1
M  END
)MOL";

// The chloride's VAL=-1 is the counterpart of 15 in the V2000 text and is not a charge; the charge
// is the separate CHG=-1. The bond block is kept although it is empty, matching the 0 bonds in
// COUNTS.
inline constexpr std::string_view k_ammonium_chloride_v3000 = R"MOL(ammonium chloride
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 2 0 0 0 0
M  V30 BEGIN ATOM
M  V30 1 N 0.000000 0.000000 0.000000 0 CHG=1 VAL=4
M  V30 2 Cl 4.000000 0.000000 0.000000 0 CHG=-1 VAL=-1
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// A single atom without bonds: the stated valence of 1 is the only sign of its one hydrogen. In
// the charge line the first 1 is the number of pairs, the second the atom, and -1 the charge.
inline constexpr std::string_view k_hydroxide_v2000 = R"MOL(hydroxide
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 O   0  0  0  0  0  1  0  0  0  0  0  0
M  CHG  1   1  -1
M  END
)MOL";

// The smallest V3000 case with a negative charge: CHG=-1 and VAL=1 differ only in sign, and VAL=1
// with no bonds leaves one hydrogen.
inline constexpr std::string_view k_hydroxide_v3000 = R"MOL(hydroxide
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 1 0 0 0 0
M  V30 BEGIN ATOM
M  V30 1 O 0.000000 0.000000 0.000000 0 CHG=-1 VAL=1
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// The ring nitrogen has a double bond to atom 2 and a single bond to atom 6, 3 in all, so its
// stated 4 leaves one hydrogen. The ring is written with alternating orders 2 and 1 and closed by
// the last bond, from atom 6 back to atom 1.
inline constexpr std::string_view k_pyridinium_v2000 = R"MOL(pyridinium
     RDKit          2D

  6  6  0  0  0  0  0  0  0  0999 V2000
    0.0000    1.5000    0.0000 N   0  0  0  0  0  4  0  0  0  0  0  0
   -1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000   -1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0
  2  3  1  0
  3  4  2  0
  4  5  1  0
  5  6  2  0
  6  1  1  0
M  CHG  1   1   1
M  END
)MOL";

// Six atoms and six bonds, as the ring closes with "6 1 6 1": bond 6, order 1, from atom 6 to atom
// 1. VAL=4 less the orders 2 and 1 leaves the hydrogen on nitrogen.
inline constexpr std::string_view k_pyridinium_v3000 = R"MOL(pyridinium
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 6 6 0 0 0
M  V30 BEGIN ATOM
M  V30 1 N 0.000000 1.500000 0.000000 0 CHG=1 VAL=4
M  V30 2 C -1.299000 0.750000 0.000000 0
M  V30 3 C -1.299000 -0.750000 0.000000 0
M  V30 4 C 0.000000 -1.500000 0.000000 0
M  V30 5 C 1.299000 -0.750000 0.000000 0
M  V30 6 C 1.299000 0.750000 0.000000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 2 1 2
M  V30 2 1 2 3
M  V30 3 2 3 4
M  V30 4 1 4 5
M  V30 5 2 5 6
M  V30 6 1 6 1
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// The nitrogen has the same charge and stated valence as in pyridinium, but its extra single bond
// to oxygen 7 brings the orders to 2 + 1 + 1 = 4, so no hydrogen remains. Together the two show
// that the drawn bonds must be subtracted.
inline constexpr std::string_view k_pyridine_n_oxide_v2000 = R"MOL(pyridine N-oxide
     RDKit          2D

  7  7  0  0  0  0  0  0  0  0999 V2000
    0.0000    1.5000    0.0000 N   0  0  0  0  0  4  0  0  0  0  0  0
   -1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000   -1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    3.0000    0.0000 O   0  0  0  0  0  1  0  0  0  0  0  0
  1  2  2  0
  2  3  1  0
  3  4  2  0
  4  5  1  0
  5  6  2  0
  6  1  1  0
  1  7  1  0
M  CHG  2   1   1   7  -1
M  END
)MOL";

// Bond 7, "7 1 1 7", is the one that sets this apart from the pyridinium ring: order 1 from
// nitrogen 1 to oxygen 7. It uses the last unit of VAL=4, and the whole of VAL=1 on the oxygen.
inline constexpr std::string_view k_pyridine_n_oxide_v3000 = R"MOL(pyridine N-oxide
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 7 7 0 0 0
M  V30 BEGIN ATOM
M  V30 1 N 0.000000 1.500000 0.000000 0 CHG=1 VAL=4
M  V30 2 C -1.299000 0.750000 0.000000 0
M  V30 3 C -1.299000 -0.750000 0.000000 0
M  V30 4 C 0.000000 -1.500000 0.000000 0
M  V30 5 C 1.299000 -0.750000 0.000000 0
M  V30 6 C 1.299000 0.750000 0.000000 0
M  V30 7 O 0.000000 3.000000 0.000000 0 CHG=-1 VAL=1
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 2 1 2
M  V30 2 1 2 3
M  V30 3 2 3 4
M  V30 4 1 4 5
M  V30 5 2 5 6
M  V30 6 1 6 1
M  V30 7 1 1 7
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// Three nitrogens in three states: atom 2 is neutral and states nothing, with orders 1 + 2 = 3;
// atom 3 is at +1 with 2 + 2 = 4; atom 4 is at -1 with its one double bond, 2. None of them has
// room for a hydrogen.
inline constexpr std::string_view k_methyl_azide_v2000 = R"MOL(methyl azide
     RDKit          2D

  4  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.5000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    3.0000    0.0000    0.0000 N   0  0  0  0  0  4  0  0  0  0  0  0
    4.5000    0.0000    0.0000 N   0  0  0  0  0  2  0  0  0  0  0  0
  1  2  1  0
  2  3  2  0
  3  4  2  0
M  CHG  2   3   1   4  -1
M  END
)MOL";

// The end nitrogen's VAL=2 is met by one double bond, not by two neighbours, so a reader has to
// add up bond orders rather than count bonds.
inline constexpr std::string_view k_methyl_azide_v3000 = R"MOL(methyl azide
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 4 3 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.000000 0.000000 0.000000 0
M  V30 2 N 1.500000 0.000000 0.000000 0
M  V30 3 N 3.000000 0.000000 0.000000 0 CHG=1 VAL=4
M  V30 4 N 4.500000 0.000000 0.000000 0 CHG=-1 VAL=2
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 2 2 3
M  V30 3 2 3 4
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// The middle oxygen is at +1 with orders 2 + 1 = 3 and states 3; the last is at -1 and states 1.
// The first is neutral with a double bond, so its field stays 0.
inline constexpr std::string_view k_ozone_v2000 = R"MOL(ozone
     RDKit          2D

  3  2  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    1.5000    0.0000    0.0000 O   0  0  0  0  0  3  0  0  0  0  0  0
    3.0000    0.0000    0.0000 O   0  0  0  0  0  1  0  0  0  0  0  0
  1  2  2  0
  2  3  1  0
M  CHG  2   2   1   3  -1
M  END
)MOL";

// One element with three different bond sums, 2, 3 and 1, along the chain. Only the two charged
// atoms carry VAL, and in both the drawn bonds already reach it.
inline constexpr std::string_view k_ozone_v3000 = R"MOL(ozone
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 3 2 0 0 0
M  V30 BEGIN ATOM
M  V30 1 O 0.000000 0.000000 0.000000 0
M  V30 2 O 1.500000 0.000000 0.000000 0 CHG=1 VAL=3
M  V30 3 O 3.000000 0.000000 0.000000 0 CHG=-1 VAL=1
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 2 1 2
M  V30 2 1 2 3
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// The charged nitrogen, atom 7, has a single bond to the ring and a triple bond to atom 8, 1 + 3 =
// 4. The outer nitrogen is neutral and states nothing, so the charge line holds a single pair.
inline constexpr std::string_view k_benzenediazonium_v2000 = R"MOL(benzenediazonium
     RDKit          2D

  8  8  0  0  0  0  0  0  0  0999 V2000
    0.0000    1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000   -1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981    1.5000    0.0000 N   0  0  0  0  0  4  0  0  0  0  0  0
    3.8971    2.2500    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0
  2  3  1  0
  3  4  2  0
  4  5  1  0
  5  6  2  0
  6  1  1  0
  6  7  1  0
  7  8  3  0
M  CHG  1   7   1
M  END
)MOL";

// Bond 8, "8 3 7 8", has order 3. Counted as one bond, it would leave atom 7 two short of VAL=4
// and suggest two hydrogens that are not there.
inline constexpr std::string_view k_benzenediazonium_v3000 = R"MOL(benzenediazonium
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 8 8 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.000000 1.500000 0.000000 0
M  V30 2 C -1.299000 0.750000 0.000000 0
M  V30 3 C -1.299000 -0.750000 0.000000 0
M  V30 4 C 0.000000 -1.500000 0.000000 0
M  V30 5 C 1.299000 -0.750000 0.000000 0
M  V30 6 C 1.299000 0.750000 0.000000 0
M  V30 7 N 2.598100 1.500000 0.000000 0 CHG=1 VAL=4
M  V30 8 N 3.897100 2.250000 0.000000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 2 1 2
M  V30 2 1 2 3
M  V30 3 2 3 4
M  V30 4 1 4 5
M  V30 5 2 5 6
M  V30 6 1 6 1
M  V30 7 1 6 7
M  V30 8 3 7 8
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// Here the positive ion is the one with a valence of zero: sodium has 15 and gets no hydrogen,
// while boron, at -1 and without bonds, states 4 and so has four. The symbol field is three
// characters wide, so "Na" and "B" leave the later columns in the same place.
inline constexpr std::string_view k_sodium_borohydride_v2000 = R"MOL(sodium borohydride
     RDKit          2D

  2  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Na  0  0  0  0  0 15  0  0  0  0  0  0
    4.0000    0.0000    0.0000 B   0  0  0  0  0  4  0  0  0  0  0  0
M  CHG  2   1   1   2  -1
M  END
)MOL";

// On sodium CHG=1 stands beside VAL=-1, on boron CHG=-1 beside VAL=4, so swapping the two keys
// would change both ions. Boron's four hydrogens come from VAL alone, as the bond block is empty.
inline constexpr std::string_view k_sodium_borohydride_v3000 = R"MOL(sodium borohydride
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 2 0 0 0 0
M  V30 BEGIN ATOM
M  V30 1 Na 0.000000 0.000000 0.000000 0 CHG=1 VAL=-1
M  V30 2 B 4.000000 0.000000 0.000000 0 CHG=-1 VAL=4
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// The iron is not bonded to the rings: the 10 bonds form two separate five-membered rings, atoms 2
// to 6 and 7 to 11. Each ring's charged carbon has two single bonds and states 3, which leaves one
// hydrogen. The charges +2, -1 and -1 add up to zero. The parentheses in the title do not end the
// literal, since that takes the closing MOL delimiter.
inline constexpr std::string_view k_iron_cyclopentadienide_v2000 = R"MOL(iron(2+) bis(cyclopentadienide)
     RDKit          2D

 11 10  0  0  0  0  0  0  0  0999 V2000
   12.0000    0.0000    0.0000 Fe  0  0  0  0  0 15  0  0  0  0  0  0
    0.0000    1.2760    0.0000 C   0  0  0  0  0  3  0  0  0  0  0  0
   -1.2135    0.3943    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.7500   -1.0323    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.7500   -1.0323    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2135    0.3943    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    6.0000    1.2760    0.0000 C   0  0  0  0  0  3  0  0  0  0  0  0
    4.7865    0.3943    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    5.2500   -1.0323    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    6.7500   -1.0323    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    7.2135    0.3943    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  2  3  1  0
  3  4  2  0
  4  5  1  0
  5  6  2  0
  6  2  1  0
  7  8  1  0
  8  9  2  0
  9 10  1  0
 10 11  2  0
 11  7  1  0
M  CHG  3   1   2   2  -1   7  -1
M  END
)MOL";

// A charge of more than one unit, CHG=2 on the iron, with VAL=-1 for no hydrogen. V3000 separates
// values by spaces, so the two-digit atom numbers need no fixed columns: "9 2 10 11" is bond 9,
// order 2, between atoms 10 and 11.
inline constexpr std::string_view k_iron_cyclopentadienide_v3000 = R"MOL(iron(2+) bis(cyclopentadienide)
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 11 10 0 0 0
M  V30 BEGIN ATOM
M  V30 1 Fe 12.000000 0.000000 0.000000 0 CHG=2 VAL=-1
M  V30 2 C 0.000000 1.276000 0.000000 0 CHG=-1 VAL=3
M  V30 3 C -1.213500 0.394300 0.000000 0
M  V30 4 C -0.750000 -1.032300 0.000000 0
M  V30 5 C 0.750000 -1.032300 0.000000 0
M  V30 6 C 1.213500 0.394300 0.000000 0
M  V30 7 C 6.000000 1.276000 0.000000 0 CHG=-1 VAL=3
M  V30 8 C 4.786500 0.394300 0.000000 0
M  V30 9 C 5.250000 -1.032300 0.000000 0
M  V30 10 C 6.750000 -1.032300 0.000000 0
M  V30 11 C 7.213500 0.394300 0.000000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 2 3
M  V30 2 2 3 4
M  V30 3 1 4 5
M  V30 4 2 5 6
M  V30 5 1 6 2
M  V30 6 1 7 8
M  V30 7 2 8 9
M  V30 8 1 9 10
M  V30 9 2 10 11
M  V30 10 1 11 7
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// The radical line has the layout of a charge line, a count and then pairs: one pair, atom 1 with
// value 2, a doublet. The unpaired electron is not part of the valence, so the stated 3 means
// three hydrogens.
inline constexpr std::string_view k_methyl_radical_v2000 = R"MOL(methyl radical
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  3  0  0  0  0  0  0
M  RAD  1   1   2
M  END
)MOL";

// RAD=2 is the spin multiplicity, not a number of electrons: it marks one unpaired electron. VAL=3
// without bonds gives the three hydrogens.
inline constexpr std::string_view k_methyl_radical_v3000 = R"MOL(methyl radical
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 1 0 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.000000 0.000000 0.000000 0 RAD=2 VAL=3
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// Value 3 in the radical line marks a triplet, with two unpaired electrons. The stated valence of
// 2 is two hydrogens, as no bond is drawn.
inline constexpr std::string_view k_triplet_methylene_v2000 = R"MOL(triplet methylene
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  2  0  0  0  0  0  0
M  RAD  1   1   3
M  END
)MOL";

// RAD=3 and VAL=2 are the methyl radical's two numbers the other way round, so a reader that mixes
// up the keys turns one molecule into the other.
inline constexpr std::string_view k_triplet_methylene_v3000 = R"MOL(triplet methylene
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 1 0 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.000000 0.000000 0.000000 0 RAD=3 VAL=2
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

} // namespace toolkittest
