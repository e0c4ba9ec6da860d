// Files in the conventions of common toolkits and drawing programs that a read and a write
// must not change: R-group queries, nested blocks, multiple groups, abbreviations, quoted
// labels, R-group numbers, atom maps, data groups, enhanced stereo and query bonds.
// chemfiles/all_fixtures.h lists them with the others (the interop test and the fuzz
// targets' seeds are written from it).
#pragma once
#include <string_view>

namespace rttest {

// An R-group query: a benzene core carrying R1, and R1 (hydroxymethyl or chlorine)
// defined after the table with its RLOGIC line and a nested table per member.
inline constexpr std::string_view k_rgroup_query_v3000 = R"MOL(R-group query
  -ZYXDRAW-01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 7 7 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.0000 1.5400 0.0000 0
M  V30 2 C -1.3337 0.7700 0.0000 0
M  V30 3 C -1.3337 -0.7700 0.0000 0
M  V30 4 C 0.0000 -1.5400 0.0000 0
M  V30 5 C 1.3337 -0.7700 0.0000 0
M  V30 6 C 1.3337 0.7700 0.0000 0
M  V30 7 R# 0.0000 3.0800 0.0000 0 RGROUPS=(1 1)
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
M  V30 BEGIN RGROUP 1
M  V30 RLOGIC 0 0 ""
M  V30 BEGIN CTAB
M  V30 COUNTS 2 1 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 4.0000 0.0000 0.0000 0 ATTCHPT=1
M  V30 2 O 5.3337 0.7700 0.0000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 END BOND
M  V30 END CTAB
M  V30 BEGIN CTAB
M  V30 COUNTS 1 0 0 0 0
M  V30 BEGIN ATOM
M  V30 1 Cl 4.0000 -2.0000 0.0000 0 ATTCHPT=1
M  V30 END ATOM
M  V30 END CTAB
M  V30 END RGROUP
M  END
)MOL";

// Ethanol with a drawing program's block that holds another inside the table, and a
// collection after it.
inline constexpr std::string_view k_ethanol_nested_block_v3000 = R"MOL(ethanol
  -ZYXDRAW-01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 3 2 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.0000 0.0000 0.0000 0
M  V30 2 C 1.3337 0.7700 0.0000 0
M  V30 3 O 2.6674 0.0000 0.0000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 END BOND
M  V30 BEGIN DRAWING
M  V30 BEGIN STYLE 1
M  V30 FONT "Arial Narrow" 10
M  V30 END STYLE
M  V30 ATOMSTYLE 1 ATOMS=(3 1 2 3)
M  V30 END DRAWING
M  V30 BEGIN COLLECTION
M  V30 MDLV30/HILITE ATOMS=(1 3)
M  V30 END COLLECTION
M  V30 END CTAB
M  END
)MOL";

// Propane-1,3-diol drawn as HO-(CH2)3-OH: a multiple group of three CH2, head to
// head, with its brackets.
inline constexpr std::string_view k_propanediol_mul_v3000 = R"MOL(propane-1,3-diol
  -ZYXDRAW-01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 5 4 1 0 0
M  V30 BEGIN ATOM
M  V30 1 O 0.0000 0.0000 0.0000 0
M  V30 2 C 1.3337 0.7700 0.0000 0
M  V30 3 C 2.6674 0.0000 0.0000 0
M  V30 4 C 4.0011 0.7700 0.0000 0
M  V30 5 O 5.3348 0.0000 0.0000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 3 1 3 4
M  V30 4 1 4 5
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 MUL 0 MULT=3 CONNECT=HH ATOMS=(3 2 3 4) PATOMS=(1 2) XBONDS=(2 1 4) -
M  V30 BRKXYZ=(9 0.6669 -0.5000 0.0000 0.6669 1.2700 0.0000 0.0000 0.0000 -
M  V30 0.0000) BRKXYZ=(9 4.6680 1.2700 0.0000 4.6680 -0.5000 0.0000 0.0000 -
M  V30 0.0000 0.0000)
M  V30 END SGROUP
M  V30 END CTAB
M  END
)MOL";

// Benzoic acid with its carboxyl group as the abbreviation "COOH" (a superatom
// group with one attachment point).
inline constexpr std::string_view k_benzoic_acid_sup = R"MOL(benzoic acid
  -ZYXDRAW-01012412002D

  9  9  0  0  0  0  0  0  0  0999 V2000
    0.0000    1.5400    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.3337    0.7700    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.3337   -0.7700    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000   -1.5400    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.3337   -0.7700    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.3337    0.7700    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    3.0800    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.3337    3.8500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
   -1.3337    3.8500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0  0  0  0
  2  3  1  0  0  0  0
  3  4  2  0  0  0  0
  4  5  1  0  0  0  0
  5  6  2  0  0  0  0
  6  1  1  0  0  0  0
  1  7  1  0  0  0  0
  7  8  2  0  0  0  0
  7  9  1  0  0  0  0
M  STY  1   1 SUP
M  SLB  1   1   1
M  SAL   1  3   7   8   9
M  SBL   1  1   7
M  SMT   1 COOH
M  SAP   1  1   7   1  1
M  END
)MOL";

// A custom abbreviation whose quoted label holds "_" and "|": 4-methylbenzyl methyl
// ether with CH2OCH3 drawn as "CH2_O|Me".
inline constexpr std::string_view k_custom_label_v3000 = R"MOL(4-methylbenzyl methyl ether
  -ZYXDRAW-01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 10 10 1 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.0000 1.5400 0.0000 0
M  V30 2 C -1.3337 0.7700 0.0000 0
M  V30 3 C -1.3337 -0.7700 0.0000 0
M  V30 4 C 0.0000 -1.5400 0.0000 0
M  V30 5 C 1.3337 -0.7700 0.0000 0
M  V30 6 C 1.3337 0.7700 0.0000 0
M  V30 7 C 0.0000 3.0800 0.0000 0
M  V30 8 O 1.3337 3.8500 0.0000 0
M  V30 9 C 1.3337 5.3900 0.0000 0
M  V30 10 C 0.0000 -3.0800 0.0000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 2 1 2
M  V30 2 1 2 3
M  V30 3 2 3 4
M  V30 4 1 4 5
M  V30 5 2 5 6
M  V30 6 1 6 1
M  V30 7 1 1 7
M  V30 8 1 7 8
M  V30 9 1 8 9
M  V30 10 1 4 10
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 SUP 0 LABEL="CH2_O|Me" ATOMS=(3 7 8 9) XBONDS=(1 7) SAP=(3 7 1 1)
M  V30 END SGROUP
M  V30 END CTAB
M  END
)MOL";

// The system's own quoted texts with "_" and "|": an atom numbering text and a label.
inline constexpr std::string_view k_quoted_labels_v3000 = R"MOL(quoted labels
  -ZYXDRAW-01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 3 2 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.0000 0.0000 0.0000 0 ZYXNUM="C_1|a"
M  V30 2 C 1.3337 0.7700 0.0000 0
M  V30 3 * 2.6674 0.0000 0.0000 0 ZYXLAB="Pep_2|b"
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// R-group numbers: benzene carrying R1 and R2 ("R#" atoms with "M  RGP").
inline constexpr std::string_view k_rgroups = R"MOL(R1 R2 benzene
  -ZYXDRAW-01012412002D

  8  8  0  0  0  0  0  0  0  0999 V2000
    0.0000    1.5400    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.3337    0.7700    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.3337   -0.7700    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000   -1.5400    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.3337   -0.7700    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.3337    0.7700    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    3.0800    0.0000 R#  0  0  0  0  0  0  0  0  0  0  0  0
    0.0000   -3.0800    0.0000 R#  0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0  0  0  0
  2  3  1  0  0  0  0
  3  4  2  0  0  0  0
  4  5  1  0  0  0  0
  5  6  2  0  0  0  0
  6  1  1  0  0  0  0
  1  7  1  0  0  0  0
  4  8  1  0  0  0  0
M  RGP  2   7   1   8   2
M  END
)MOL";

// Atom-atom maps: ethanol with its atoms mapped 1, 2 and 3.
inline constexpr std::string_view k_ethanol_mapped = R"MOL(ethanol mapped
  -ZYXDRAW-01012412002D

  3  2  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  1  0  0
    1.3337    0.7700    0.0000 C   0  0  0  0  0  0  0  0  0  2  0  0
    2.6674    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  3  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
M  END
)MOL";

// A data group: acetic acid with its pKa, 4.76, on the hydroxyl oxygen.
inline constexpr std::string_view k_acetic_acid_pka = R"MOL(acetic acid
  -ZYXDRAW-01012412002D

  4  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.3337    0.7700    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.3337    2.3100    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    2.6674    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  2  0  0  0  0
  2  4  1  0  0  0  0
M  STY  1   1 DAT
M  SLB  1   1   1
M  SAL   1  1   4
M  SDT   1 pKa                           N
M  SDD   1     3.0000   -0.5000    DA    ALL  1       5
M  SED   1 4.76
M  END
)MOL";

// L-alanine with enhanced stereo of the absolute group alone.
inline constexpr std::string_view k_alanine_abs_v3000 = R"MOL(L-alanine
  -ZYXDRAW-01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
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
M  V30 BEGIN COLLECTION
M  V30 MDLV30/STEABS ATOMS=(1 2)
M  V30 END COLLECTION
M  V30 END CTAB
M  END
)MOL";

// Query bonds: single or aromatic, double or aromatic, a single bond in a chain, any.
inline constexpr std::string_view k_query_bonds = R"MOL(query bonds
  -ZYXDRAW-01012412002D

  5  4  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.3337    0.7700    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.6674    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    4.0011    0.7700    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    5.3348    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  6  0  0  0  0
  2  3  7  0  0  0  0
  3  4  1  0  0  2  0
  4  5  8  0  0  0  0
M  END
)MOL";

} // namespace rttest
