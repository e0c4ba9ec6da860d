// Files that the writers once wrote so that other programs read another molecule, or none:
// multiple groups with brackets, the model's radical marker in V3000, two templates of one
// name, atom maps beyond three digits, a highlight whose bond lines are listed out of order,
// and atom lists next to query bonds. Read with our reader and written again, each must read
// the same in other programs (tools/interop_check.py) and here. The same files, with CR LF
// line ends, are in chemfiles/testdata/ (the V3000 ones seed the V3000 fuzz target).
#pragma once
#include <string_view>

namespace interoptest {

// 1,1,1-trichloroethane with its chlorines drawn as a multiple group of three, with brackets.
inline constexpr std::string_view k_trichloroethane_mul = R"MOL(1,1,1-trichloroethane
  -ZYXDRAW-01012412002D

  5  4  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5980    0.0000    0.0000 Cl  0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    2.2500    0.0000 Cl  0  0  0  0  0  0  0  0  0  0  0  0
    2.5980    1.5000    0.0000 Cl  0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  2  4  1  0  0  0  0
  2  5  1  0  0  0  0
M  STY  1   1 MUL
M  SLB  1   1   1
M  SAL   1  3   3   4   5
M  SPA   1  1   3
M  SBL   1  3   2   3   4
M  SMT   1 3
M  SDI   1  4    0.9000   -0.5000    0.9000    2.7500
M  SDI   1  4    3.0000    2.7500    3.0000   -0.5000
M  END
)MOL";

// 1,1-dimethoxyethane: the two methoxy groups as a multiple group of two.
inline constexpr std::string_view k_dimethoxyethane_mul_v3000 = R"MOL(1,1-dimethoxyethane
  -ZYXDRAW-01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 6 5 1 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.0000 0.0000 0.0000 0
M  V30 2 C 1.3337 0.7700 0.0000 0
M  V30 3 O 2.6674 0.0000 0.0000 0
M  V30 4 C 4.0011 0.7700 0.0000 0
M  V30 5 O 1.3337 2.3100 0.0000 0
M  V30 6 C 2.6674 3.0800 0.0000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 3 1 3 4
M  V30 4 1 2 5
M  V30 5 1 5 6
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 MUL 0 MULT=2 ATOMS=(4 3 4 5 6) PATOMS=(2 3 4) XBONDS=(2 2 4) -
M  V30 BRKXYZ=(9 2.0000 -0.5000 0.0000 2.0000 3.5000 0.0000 0.0000 0.0000 -
M  V30 0.0000) BRKXYZ=(9 4.5000 3.5000 0.0000 4.5000 -0.5000 0.0000 0.0000 -
M  V30 0.0000 0.0000)
M  V30 END SGROUP
M  V30 END CTAB
M  END
)MOL";

// The ethyl radical as earlier writes put the model's radical marker: a charge of 255.
inline constexpr std::string_view k_ethyl_radical_marker_v3000 = R"MOL(ethyl radical
  Zyxtrone12132601302D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 2 1 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.0000 0.0000 0.0000 0
M  V30 2 C 1.3300 0.0000 0.0000 0 CHG=255
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// Cysteine bonded by its carboxyl to cysteamine: two templates named Cys, one of the amino
// acid class, one of a chemical class; each atom's class picks its own.
inline constexpr std::string_view k_cys_cysteamine_templates_v3000 = R"MOL(Cys-cysteamine
  -ISIS-  01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 2 1 0 0 0
M  V30 BEGIN ATOM
M  V30 1 Cys 0 0 0 0 CLASS=AA SEQID=1 ATTCHORD=(2 2 Br)
M  V30 2 Cys 1.5 0 0 0 CLASS=CHEM ATTCHORD=(2 1 Al)
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 END BOND
M  V30 END CTAB
M  V30 BEGIN TEMPLATE
M  V30 TEMPLATE 1 AA/Cys/C NATREPLACE=AA/C
M  V30 BEGIN CTAB
M  V30 COUNTS 8 7 3 0 0
M  V30 BEGIN ATOM
M  V30 1 N 0 0 0 0
M  V30 2 C 1.3 0.75 0 0
M  V30 3 C 1.3 2.25 0 0
M  V30 4 S 2.6 3 0 0
M  V30 5 C 2.6 0 0 0
M  V30 6 O 2.6 -1.5 0 0
M  V30 7 O 3.9 0.75 0 0
M  V30 8 H -1.3 0.75 0 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 3 1 3 4
M  V30 4 1 2 5
M  V30 5 2 5 6
M  V30 6 1 5 7
M  V30 7 1 1 8
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 SUP 1 ATOMS=(6 1 2 3 4 5 6) SAP=(3 1 8 Al) SAP=(3 5 7 Br) CLASS=AA LABEL=Cys
M  V30 2 SUP 2 ATOMS=(1 7) CLASS=LGRP LABEL=OH
M  V30 3 SUP 3 ATOMS=(1 8) CLASS=LGRP LABEL=H
M  V30 END SGROUP
M  V30 END CTAB
M  V30 TEMPLATE 2 CHEM/Cys/
M  V30 BEGIN CTAB
M  V30 COUNTS 5 4 2 0 0
M  V30 BEGIN ATOM
M  V30 1 N 0 0 0 0
M  V30 2 C 1.3 0.75 0 0
M  V30 3 C 2.6 0 0 0
M  V30 4 S 3.9 0.75 0 0
M  V30 5 H -1.3 0.75 0 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 3 1 3 4
M  V30 4 1 1 5
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 SUP 1 ATOMS=(4 1 2 3 4) SAP=(3 1 5 Al) CLASS=CHEM LABEL=Cys
M  V30 2 SUP 2 ATOMS=(1 5) CLASS=LGRP LABEL=H
M  V30 END SGROUP
M  V30 END CTAB
M  V30 END TEMPLATE
M  END
)MOL";

// Ethanol with reaction maps 999 (the most three columns hold) and 1234.
inline constexpr std::string_view k_ethanol_maps_v3000 = R"MOL(ethanol maps
  -ZYXDRAW-01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 3 2 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.0000 0.0000 0.0000 999
M  V30 2 C 1.3337 0.7700 0.0000 0
M  V30 3 O 2.6674 0.0000 0.0000 1234
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// Propan-1-ol with its C2-C3 and C3-O bonds highlighted, the bond lines listed out of order:
// the highlight names bonds by their Index.
inline constexpr std::string_view k_propanol_hilite_v3000 = R"MOL(propan-1-ol highlighted
  -ZYXDRAW-01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 4 3 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.0000 0.0000 0.0000 0
M  V30 2 C 1.3337 0.7700 0.0000 0
M  V30 3 C 2.6674 0.0000 0.0000 0
M  V30 4 O 4.0011 0.7700 0.0000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 2 1 2 3
M  V30 1 1 1 2
M  V30 3 1 3 4
M  V30 END BOND
M  V30 BEGIN COLLECTION
M  V30 MDLV30/HILITE ATOMS=(3 2 3 4) BONDS=(2 2 3)
M  V30 END COLLECTION
M  V30 END CTAB
M  END
)MOL";

// A query: C-C, then "single or double" to a list of C, N or O, "any" to C and "single or
// aromatic" to the last C.
inline constexpr std::string_view k_atom_list_query = R"MOL(atom list query
  -ZYXDRAW-01012412002D

  5  4  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.3337    0.7700    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.6674    0.0000    0.0000 L   0  0  0  0  0  0  0  0  0  0  0  0
    4.0011    0.7700    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    5.3348    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  5  0  0  0  0
  3  4  8  0  0  0  0
  4  5  6  0  0  0  0
M  ALS   3  3 F C   N   O   
M  END
)MOL";

// The same query in V3000.
inline constexpr std::string_view k_atom_list_query_v3000 = R"MOL(atom list query
  -ZYXDRAW-01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 5 4 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.0000 0.0000 0.0000 0
M  V30 2 C 1.3337 0.7700 0.0000 0
M  V30 3 [C,N,O] 2.6674 0.0000 0.0000 0
M  V30 4 C 4.0011 0.7700 0.0000 0
M  V30 5 C 5.3348 0.0000 0.0000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 5 2 3
M  V30 3 8 3 4
M  V30 4 6 4 5
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

} // namespace interoptest
