// Files that the writers once wrote so that other programs read another molecule, or none:
// multiple groups with brackets, the model's radical marker in V3000, two templates of one
// name, atom maps beyond three digits, a highlight whose bond lines are listed out of order,
// atom lists next to query bonds, aromatic rings, labels on atoms with hydrogens or a charge,
// a multiple group of 51 copies, a superatom inside polymer brackets, a V3000 label
// holding "=" or ending in "-", polymer groups without brackets, a data group of three lines,
// and a multiple group of 1,000 copies (built by AlkanediolMulV3000); enhanced stereo inside
// superatoms and residues, attachment points and link nodes, which writes once lost; reactions,
// RD and R-group files whose header is not their first line and molfiles joined without "$$$$",
// which the reader once read as their first molecule. Beside them, files that
// disagree with themselves (a record of header lines alone), which the reader must refuse, a
// multiple group without parent atoms, and labels, data fields and values the writers once changed
// or cut (tools/molrewrite.cpp adds variants). Read with our reader and written again, each must
// read the same in other programs (tools/interop_check.py) and here. chemfiles/all_fixtures.h lists
// them with the others (the interop test and the fuzz targets' seeds are written from it).
#pragma once
#include <cstdio>
#include <string>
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

// L-Cysteine (its template's wedge) bonded by its carboxyl to cysteamine: two templates named
// Cys, one of the amino acid class, one of a chemical class; each atom's class picks its own.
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
M  V30 2 1 2 3 CFG=1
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

// 2-methylfuran with aromatic bonds (type 4), as toolkits write a perceived ring: the ring O
// has no valence field and needs none.
inline constexpr std::string_view k_methylfuran_aromatic = R"MOL(2-methylfuran
  -ZYXDRAW-01012412002D

  6  6  0  0  0  0  0  0  0  0999 V2000
    2.3133   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.8133   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.0684    1.2135    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.4949    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.4949   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.0684   -1.2135    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  4  0
  3  4  4  0
  4  5  4  0
  5  6  4  0
  6  2  4  0
M  END
)MOL";

// Thiophene with aromatic bonds.
inline constexpr std::string_view k_thiophene_aromatic = R"MOL(thiophene
  -ZYXDRAW-01012412002D

  5  5  0  0  0  0  0  0  0  0999 V2000
    1.2760   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.3943    1.2135    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.0323    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.0323   -0.7500    0.0000 S   0  0  0  0  0  0  0  0  0  0  0  0
    0.3943   -1.2135    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  4  0
  2  3  4  0
  3  4  4  0
  4  5  4  0
  5  1  4  0
M  END
)MOL";

// Oxazole with aromatic bonds: a ring O and a pyridine-type N.
inline constexpr std::string_view k_oxazole_aromatic = R"MOL(oxazole
  -ZYXDRAW-01012412002D

  5  5  0  0  0  0  0  0  0  0999 V2000
    1.2760   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.3943    1.2135    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.0323    0.7500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
   -1.0323   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.3943   -1.2135    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  4  0
  2  3  4  0
  3  4  4  0
  4  5  4  0
  5  1  4  0
M  END
)MOL";

// Benzofuran with aromatic bonds: the fused ring's O.
inline constexpr std::string_view k_benzofuran_aromatic = R"MOL(benzofuran
  -ZYXDRAW-01012412002D

  9 10  0  0  0  0  0  0  0  0999 V2000
   -2.3055   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.3055    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.0065    1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.2925    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.7191    1.2135    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    2.6008   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.7191   -1.2135    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.2925   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.0065   -1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  4  0
  2  3  4  0
  3  4  4  0
  4  5  4  0
  5  6  4  0
  6  7  4  0
  7  8  4  0
  8  9  4  0
  9  1  4  0
  8  4  4  0
M  END
)MOL";

// Indole with aromatic bonds: the pyrrole-type N states its hydrogen by its valence field
// (4, the aromatic bonds counting 1.5 each), which is how other programs read it.
inline constexpr std::string_view k_indole_aromatic = R"MOL(indole
  -ZYXDRAW-01012412002D

  9 10  0  0  0  0  0  0  0  0999 V2000
   -2.3055   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.3055    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.0065    1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.2925    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.7191    1.2135    0.0000 N   0  0  0  0  0  4  0  0  0  0  0  0
    2.6008   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.7191   -1.2135    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.2925   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.0065   -1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  4  0
  2  3  4  0
  3  4  4  0
  4  5  4  0
  5  6  4  0
  6  7  4  0
  7  8  4  0
  8  9  4  0
  9  1  4  0
  8  4  4  0
M  END
)MOL";

// Pyridinium with aromatic bonds: a charged ring N with its hydrogen.
inline constexpr std::string_view k_pyridinium_aromatic = R"MOL(pyridinium
  -ZYXDRAW-01012412002D

  6  6  0  0  0  0  0  0  0  0999 V2000
    1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.7500   -1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.7500   -1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.5000    0.0000    0.0000 N   0  0  0  0  0  4  0  0  0  0  0  0
   -0.7500    1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.7500    1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  4  0
  2  3  4  0
  3  4  4  0
  4  5  4  0
  5  6  4  0
  6  1  4  0
M  CHG  1   4   1
M  END
)MOL";

// Ethylbenzene with its ethyl drawn as the abbreviation "Et" (a superatom group): the
// attachment atom is a CH2.
inline constexpr std::string_view k_ethylbenzene_sup = R"MOL(ethylbenzene
  -ZYXDRAW-01012412002D

  8  8  0  0  0  0  0  0  0  0999 V2000
    1.2124    0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2124    0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2124   -0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.0000   -1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2124   -0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.4200    1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.6300    0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0  0  0  0
  2  3  1  0  0  0  0
  3  4  2  0  0  0  0
  4  5  1  0  0  0  0
  5  6  2  0  0  0  0
  6  1  1  0  0  0  0
  1  7  1  0  0  0  0
  7  8  1  0  0  0  0
M  STY  1   1 SUP
M  SAL   1  2   7   8
M  SBL   1  1   7
M  SMT   1 Et
M  END
)MOL";

// Nitrobenzene with its nitro group drawn as "NO2" (a superatom group): the attachment atom
// is the charged N.
inline constexpr std::string_view k_nitrobenzene_sup = R"MOL(nitrobenzene
  -ZYXDRAW-01012412002D

  9  9  0  0  0  0  0  0  0  0999 V2000
    1.2124    0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2124    0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2124   -0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.0000   -1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2124   -0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.4200    1.4000    0.0000 N   0  3  0  0  0  0  0  0  0  0  0  0
    3.6300    0.7000    0.0000 O   0  5  0  0  0  0  0  0  0  0  0  0
    2.4200    2.8000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0  0  0  0
  2  3  1  0  0  0  0
  3  4  2  0  0  0  0
  4  5  1  0  0  0  0
  5  6  2  0  0  0  0
  6  1  1  0  0  0  0
  1  7  1  0  0  0  0
  7  8  1  0  0  0  0
  7  9  2  0  0  0  0
M  CHG  2   7   1   8  -1
M  STY  1   1 SUP
M  SAL   1  3   7   8   9
M  SBL   1  1   7
M  SMT   1 NO2
M  END
)MOL";

// Henpentacontane-1,51-diol, HO-(CH2)51-OH: the 51 methylenes drawn out as a multiple group
// of 51 copies of one, with brackets.
inline constexpr std::string_view k_alkanediol_mul51 = R"MOL(51-carbon alkanediol
  -ZYXDRAW-01012412002D

 53 52  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    1.3000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.6000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.9000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    5.2000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    6.5000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    7.8000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    9.1000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   10.4000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   11.7000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   13.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   14.3000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   15.6000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   16.9000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   18.2000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   19.5000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   20.8000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   22.1000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   23.4000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   24.7000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   26.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   27.3000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   28.6000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   29.9000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   31.2000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   32.5000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   33.8000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   35.1000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   36.4000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   37.7000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   39.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   40.3000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   41.6000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   42.9000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   44.2000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   45.5000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   46.8000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   48.1000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   49.4000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   50.7000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   52.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   53.3000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   54.6000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   55.9000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   57.2000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   58.5000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   59.8000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   61.1000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   62.4000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   63.7000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   65.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   66.3000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   67.6000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  3  4  1  0  0  0  0
  4  5  1  0  0  0  0
  5  6  1  0  0  0  0
  6  7  1  0  0  0  0
  7  8  1  0  0  0  0
  8  9  1  0  0  0  0
  9 10  1  0  0  0  0
 10 11  1  0  0  0  0
 11 12  1  0  0  0  0
 12 13  1  0  0  0  0
 13 14  1  0  0  0  0
 14 15  1  0  0  0  0
 15 16  1  0  0  0  0
 16 17  1  0  0  0  0
 17 18  1  0  0  0  0
 18 19  1  0  0  0  0
 19 20  1  0  0  0  0
 20 21  1  0  0  0  0
 21 22  1  0  0  0  0
 22 23  1  0  0  0  0
 23 24  1  0  0  0  0
 24 25  1  0  0  0  0
 25 26  1  0  0  0  0
 26 27  1  0  0  0  0
 27 28  1  0  0  0  0
 28 29  1  0  0  0  0
 29 30  1  0  0  0  0
 30 31  1  0  0  0  0
 31 32  1  0  0  0  0
 32 33  1  0  0  0  0
 33 34  1  0  0  0  0
 34 35  1  0  0  0  0
 35 36  1  0  0  0  0
 36 37  1  0  0  0  0
 37 38  1  0  0  0  0
 38 39  1  0  0  0  0
 39 40  1  0  0  0  0
 40 41  1  0  0  0  0
 41 42  1  0  0  0  0
 42 43  1  0  0  0  0
 43 44  1  0  0  0  0
 44 45  1  0  0  0  0
 45 46  1  0  0  0  0
 46 47  1  0  0  0  0
 47 48  1  0  0  0  0
 48 49  1  0  0  0  0
 49 50  1  0  0  0  0
 50 51  1  0  0  0  0
 51 52  1  0  0  0  0
 52 53  1  0  0  0  0
M  STY  1   1 MUL
M  SLB  1   1   1
M  SAL   1 15   2   3   4   5   6   7   8   9  10  11  12  13  14  15  16
M  SAL   1 15  17  18  19  20  21  22  23  24  25  26  27  28  29  30  31
M  SAL   1 15  32  33  34  35  36  37  38  39  40  41  42  43  44  45  46
M  SAL   1  6  47  48  49  50  51  52
M  SPA   1  1   2
M  SBL   1  2   1  52
M  SMT   1 51
M  SDI   1  4    0.6500   -0.5000    0.6500    1.2500
M  SDI   1  4   66.9500    1.2500   66.9500   -0.5000
M  END
)MOL";

// Polystyrene: the repeating unit CH2-CH(Ph) in SRU brackets, its phenyl a superatom group
// "Ph" inside them.
inline constexpr std::string_view k_polystyrene_ph_sru = R"MOL(polystyrene
  -ZYXDRAW-01012412002D

 10 10  0  0  0  0  0  0  0  0999 V2000
   -1.3000    0.0000    0.0000 *   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.3000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5124   -1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.3000   -0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0876   -1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0876   -2.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.3000   -3.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5124   -2.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.6000    0.7500    0.0000 *   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  3 10  1  0  0  0  0
  4  5  2  0  0  0  0
  5  6  1  0  0  0  0
  6  7  2  0  0  0  0
  7  8  1  0  0  0  0
  8  9  2  0  0  0  0
  9  4  1  0  0  0  0
  3  5  1  0  0  0  0
M  STY  2   1 SRU   2 SUP
M  SLB  2   1   1   2   2
M  SAL   1  8   2   3   4   5   6   7   8   9
M  SBL   1  2   1   3
M  SMT   1 n
M  SCN  1   1 HT 
M  SDI   1  4   -0.6500   -2.5000   -0.6500    1.5000
M  SDI   1  4    2.0000    1.5000    2.0000   -2.5000
M  SAL   2  6   4   5   6   7   8   9
M  SBL   2  1  10
M  SMT   2 Ph
M  END
)MOL";

// Styrene with its vinyl group drawn as the abbreviation "CH=CH2" (V3000): the label holds
// an equals sign.
inline constexpr std::string_view k_styrene_label_v3000 = R"MOL(styrene
  -ZYXDRAW-01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 8 8 1 0 0
M  V30 BEGIN ATOM
M  V30 1 C 1.2124 0.7000 0.0000 0
M  V30 2 C 0.0000 1.4000 0.0000 0
M  V30 3 C -1.2124 0.7000 0.0000 0
M  V30 4 C -1.2124 -0.7000 0.0000 0
M  V30 5 C 0.0000 -1.4000 0.0000 0
M  V30 6 C 1.2124 -0.7000 0.0000 0
M  V30 7 C 2.4249 1.4000 0.0000 0
M  V30 8 C 3.6373 0.7000 0.0000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 2 1 2
M  V30 2 1 2 3
M  V30 3 2 3 4
M  V30 4 1 4 5
M  V30 5 2 5 6
M  V30 6 1 6 1
M  V30 7 1 1 7
M  V30 8 2 7 8
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 SUP 0 ATOMS=(2 7 8) XBONDS=(1 7) LABEL="CH=CH2"
M  V30 END SGROUP
M  V30 END CTAB
M  END
)MOL";

// Ethanol as one record of an SD file, with data items: a single line, an empty value and
// a value of two lines.
inline constexpr std::string_view k_ethanol_data_items = R"MOL(ethanol
  -ZYXDRAW-01012412002D

  3  2  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
M  END
> <CAS_RN>
64-17-5

> <COMMENT>


> <SYNONYMS>
ethyl alcohol
grain alcohol

$$$$
)MOL";

// Styrene with its vinyl group a label alone (V3000): a star atom that a superatom group of
// that atom names "CH=CH2", no atoms behind it.
inline constexpr std::string_view k_styrene_lone_label_v3000 = R"MOL(styrene
  -ZYXDRAW-01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 7 7 1 0 0
M  V30 BEGIN ATOM
M  V30 1 C 1.2124 0.7000 0.0000 0
M  V30 2 C 0.0000 1.4000 0.0000 0
M  V30 3 C -1.2124 0.7000 0.0000 0
M  V30 4 C -1.2124 -0.7000 0.0000 0
M  V30 5 C 0.0000 -1.4000 0.0000 0
M  V30 6 C 1.2124 -0.7000 0.0000 0
M  V30 7 * 2.4249 1.4000 0.0000 0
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
M  V30 BEGIN SGROUP
M  V30 1 SUP 0 ATOMS=(1 7) LABEL="CH=CH2"
M  V30 END SGROUP
M  V30 END CTAB
M  END
)MOL";

// Poly(vinyl alcohol) between two methyls, CH3-[CH2-CH(OH)]n-CH3: a repeat unit drawn
// without brackets (no "M  SDI"), its crossing bonds given.
inline constexpr std::string_view k_pva_sru_no_brackets = R"MOL(poly(vinyl alcohol)
  -ZYXDRAW-01012412002D

  5  4  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  3  4  1  0  0  0  0
  3  5  1  0  0  0  0
M  STY  1   1 SRU
M  SLB  1   1   1
M  SCN  1   1 HT 
M  SAL   1  3   2   3   4
M  SBL   1  2   1   4
M  SMT   1 n
M  END
)MOL";

// An ethylene-propylene copolymer between two methyls: a random copolymer of two repeat
// units, none of the three groups with brackets.
inline constexpr std::string_view k_ethylene_propylene_cop = R"MOL(ethylene-propylene copolymer
  -ZYXDRAW-01012412002D

  7  6  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    5.1962    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    5.1962   -1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    6.4952    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  3  4  1  0  0  0  0
  4  5  1  0  0  0  0
  5  6  1  0  0  0  0
  5  7  1  0  0  0  0
M  STY  3   1 COP   2 SRU   3 SRU
M  SST  1   1 RAN
M  SLB  3   1   1   2   2   3   3
M  SCN  3   1 HT    2 HT    3 HT 
M  SAL   1  5   2   3   4   5   6
M  SBL   1  2   1   6
M  SAL   2  2   2   3
M  SBL   2  2   1   3
M  SPL  2   2   1   3   1
M  SAL   3  3   4   5   6
M  SBL   3  2   3   6
M  END
)MOL";

// Ethanol with a data group on its oxygen: a note of three lines, shown beside the atom.
inline constexpr std::string_view k_ethanol_note_dat = R"MOL(ethanol
  -ZYXDRAW-01012412002D

  3  2  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
M  STY  1   1 DAT
M  SLB  1   1   1
M  SAL   1  1   3
M  SDT   1 NOTE                          T
M  SDD   1     3.0000   -0.5000    DA    ALL  1       5
M  SED   1 grain alcohol
M  SED   1 distilled twice
M  SED   1 kept cold
M  END
)MOL";

// Polyethylene, *-[CH2-CH2]n-*, head to tail: a repeat unit in brackets with its two
// crossing bonds.
inline constexpr std::string_view k_polyethylene_ht_sru = R"MOL(polyethylene
  -ZYXDRAW-01012412002D

  4  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 *   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 *   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  3  4  1  0  0  0  0
M  STY  1   1 SRU
M  SLB  1   1   1
M  SCN  1   1 HT 
M  SAL   1  2   2   3
M  SBL   1  2   1   3
M  SMT   1 n
M  SDI   1  4    0.6500   -0.5000    0.6500    1.2500
M  SDI   1  4    3.2500    1.2500    3.2500   -0.5000
M  END
)MOL";

// Acetate with its carboxylate drawn as the label "CO2-" (V3000): a value that ends in "-".
inline constexpr std::string_view k_acetate_label_v3000 = R"MOL(acetate
  -ZYXDRAW-01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 4 3 1 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.0000 0.0000 0.0000 0
M  V30 2 C 1.2990 0.7500 0.0000 0
M  V30 3 O 2.5981 0.0000 0.0000 0
M  V30 4 O 1.2990 2.2500 0.0000 0 CHG=-1
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 2 2 3
M  V30 3 1 2 4
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 SUP 0 ATOMS=(3 2 3 4) XBONDS=(1 1) LABEL="CO2-"
M  V30 END SGROUP
M  V30 END CTAB
M  END
)MOL";

// Acetate with its carboxylate a label alone (V3000): a star atom that a superatom group of
// that atom names "CO2-", written as the last value of its line.
inline constexpr std::string_view k_acetate_lone_label_v3000 = R"MOL(acetate
  -ZYXDRAW-01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 2 1 1 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.0000 0.0000 0.0000 0
M  V30 2 * 1.2990 0.7500 0.0000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 SUP 0 ATOMS=(1 2) LABEL="CO2-"
M  V30 END SGROUP
M  V30 END CTAB
M  END
)MOL";

// Propane-1,3-diol with its methylenes drawn as a multiple group of three that names no parent
// atoms (no "M  SPA"): its first copy is the unit.
inline constexpr std::string_view k_propanediol_mul_no_parent = R"MOL(propane-1,3-diol
  -ZYXDRAW-01012412002D

  5  4  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5980    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.8970    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    5.1960    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  3  4  1  0  0  0  0
  4  5  1  0  0  0  0
M  STY  1   1 MUL
M  SLB  1   1   1
M  SAL   1  3   2   3   4
M  SBL   1  2   1   4
M  SMT   1 3
M  SDI   1  4    0.6500   -0.5000    0.6500    1.2500
M  SDI   1  4    4.5465    1.2500    4.5465   -0.5000
M  END
)MOL";

// A record of header lines alone: refused, not passed over.
inline constexpr std::string_view k_header_lines_only = R"MOL(ethanol
  -ZYXDRAW-01012412002D

$$$$
)MOL";

// Polyethylene whose repeat unit is labelled "n+1": written back as read.
inline constexpr std::string_view k_polyethylene_n_plus_1 = R"MOL(polyethylene
  -ZYXDRAW-01012412002D

  4  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5980    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.8970    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  3  4  1  0  0  0  0
M  STY  1   1 SRU
M  SLB  1   1   1
M  SAL   1  2   2   3
M  SBL   1  2   1   3
M  SCN  1   1 HT 
M  SMT   1 n+1
M  SDI   1  4    0.6500   -0.5000    0.6500    1.2500
M  SDI   1  4    3.2480    1.2500    3.2480   -0.5000
M  END
)MOL";

// Ethanol with a note longer than a V2000 table holds: the automatic choice writes V3000 and
// forced V2000 is refused.
inline constexpr std::string_view k_ethanol_long_note_v3000 = R"MOL(ethanol
  -ZYXDRAW-01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 3 2 1 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.0000 0.0000 0.0000 0
M  V30 2 C 1.2990 0.7500 0.0000 0
M  V30 3 O 2.5980 0.0000 0.0000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 DAT 0 ATOMS=(1 3) FIELDNAME=NOTE FIELDDATA="A note longer than a V2000-
M  V30  table holds: ethanol is a volatile, flammable, colourless liquid; ethan-
M  V30 ol is a volatile, flammable, colourless liquid; ethanol is a volatile, f-
M  V30 lammable, colourless liquid; ethanol is a volatile, flammable, colourles-
M  V30 s liquid;"
M  V30 END SGROUP
M  V30 END CTAB
M  END
)MOL";

// HO-(CH2)n-OH (V3000) with its methylenes drawn out as a multiple group of n copies of one,
// the crossing bonds and the brackets given: for counts beyond what V2000 numbers.
inline std::string AlkanediolMulV3000(int N) {
  char buf[160];
  std::string s = "alkanediol\n  -ZYXDRAW-01012412002D\n\n  0  0  0     0  0  0  0  0  0999 V3000\n"
                  "M  V30 BEGIN CTAB\n";
  std::snprintf(buf, sizeof buf, "M  V30 COUNTS %d %d 1 0 0\nM  V30 BEGIN ATOM\n", N + 2, N + 1);
  s += buf;
  for (int i = 0; i < N + 2; ++i) {
    std::snprintf(buf, sizeof buf, "M  V30 %d %s %.4f %.4f 0.0000 0\n", i + 1,
                  i == 0 || i == N + 1 ? "O" : "C", 1.3 * i, 0.75 * (i % 2));
    s += buf;
  }
  s += "M  V30 END ATOM\nM  V30 BEGIN BOND\n";
  for (int i = 1; i <= N + 1; ++i) {
    std::snprintf(buf, sizeof buf, "M  V30 %d 1 %d %d\n", i, i, i + 1);
    s += buf;
  }
  s += "M  V30 END BOND\nM  V30 BEGIN SGROUP\n";
  std::snprintf(buf, sizeof buf, "1 MUL 0 ATOMS=(%d", N);
  std::string line = buf;
  for (int a = 2; a <= N + 1; ++a) line += ' ' + std::to_string(a);
  std::snprintf(
      buf, sizeof buf,
      ") XBONDS=(2 1 %d) MULT=%d PATOMS=(1 2) BRKXYZ=(9 0.6500 -0.5000 0 0.6500 1.2500 0 0 0 0)"
      " BRKXYZ=(9 %.4f 1.2500 0 %.4f -0.5000 0 0 0 0)",
      N + 1, N, 1.3 * N + 0.65, 1.3 * N + 0.65);
  line += buf;
  // Lines of at most 80 characters: cut at a blank, the rest continued after " -".
  constexpr size_t kPiece = 72;
  while (line.size() > kPiece) {
    const size_t cut = line.rfind(' ', kPiece) + 1;
    s += "M  V30 " + line.substr(0, cut) + "-\n";
    line.erase(0, cut);
  }
  s += "M  V30 " + line + "\nM  V30 END SGROUP\nM  V30 END CTAB\nM  END\n";
  return s;
}

// Alanine methyl ester as RDKit writes it, its alanine part a superatom that holds an AND1 centre.
inline constexpr std::string_view k_and1_in_superatom_v3000 =
    R"MOL(alanine methyl ester, an AND1 centre in a superatom
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 7 6 1 0 0
M  V30 BEGIN ATOM
M  V30 1 N 1.508566 -1.638113 0.000000 0
M  V30 2 C 1.180265 -0.174481 0.000000 0
M  V30 3 C 2.283657 0.841652 0.000000 0
M  V30 4 C -0.251428 0.273019 0.000000 0
M  V30 5 O -0.579728 1.736651 0.000000 0
M  V30 6 O -1.354820 -0.743114 0.000000 0
M  V30 7 C -2.786513 -0.295614 0.000000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3 CFG=3
M  V30 3 1 2 4
M  V30 4 2 4 5
M  V30 5 1 4 6
M  V30 6 1 6 7
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 SUP 0 ATOMS=(5 1 2 3 4 5) XBONDS=(1 5) LABEL=Ala SAP=(3 4 6 1)
M  V30 END SGROUP
M  V30 BEGIN COLLECTION
M  V30 MDLV30/STERAC1 ATOMS=(1 2)
M  V30 END COLLECTION
M  V30 END CTAB
M  END
)MOL";

// An OR1 centre inside a superatom, an absolute centre outside it.
inline constexpr std::string_view k_or1_in_superatom_abs_v3000 =
    R"MOL(an OR1 centre in a superatom beside an absolute one
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 10 9 1 0 0
M  V30 BEGIN ATOM
M  V30 1 N 2.839348 -1.490169 0.000000 0
M  V30 2 C 2.356394 -0.070044 0.000000 0
M  V30 3 C 3.344782 1.058269 0.000000 0
M  V30 4 C 0.885053 0.221769 0.000000 0
M  V30 5 O 0.402099 1.641894 0.000000 0
M  V30 6 N -0.103335 -0.906544 0.000000 0
M  V30 7 C -1.574676 -0.614731 0.000000 0
M  V30 8 C -2.563064 -1.743044 0.000000 0
M  V30 9 C -2.057630 0.805394 0.000000 0
M  V30 10 C -3.528971 1.097207 0.000000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3 CFG=3
M  V30 3 1 2 4
M  V30 4 2 4 5
M  V30 5 1 4 6
M  V30 6 1 6 7
M  V30 7 1 7 8 CFG=1
M  V30 8 1 7 9
M  V30 9 1 9 10
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 SUP 0 ATOMS=(5 1 2 3 4 5) XBONDS=(1 5) LABEL=Xaa SAP=(3 4 6 1)
M  V30 END SGROUP
M  V30 BEGIN COLLECTION
M  V30 MDLV30/STEREL1 ATOMS=(1 2)
M  V30 MDLV30/STEABS ATOMS=(1 7)
M  V30 END COLLECTION
M  V30 END CTAB
M  END
)MOL";

// Ala-Gly as residues of class AA, the alanine racemic (AND1).
inline constexpr std::string_view k_racemic_ala_residue_v3000 =
    R"MOL(Ala-Gly, its Ala residue racemic (AND1)
  -ZYXDRAW-01012412002D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 10 9 2 0 0
M  V30 BEGIN ATOM
M  V30 1 N 1.299038 2.250000 0.000000 0
M  V30 2 C 1.299038 0.750000 0.000000 0
M  V30 3 C 2.598076 -0.000000 0.000000 0
M  V30 4 O 2.598076 -1.500000 0.000000 0
M  V30 5 C 0.000000 0.000000 0.000000 0
M  V30 6 N 3.897114 0.750000 0.000000 0
M  V30 7 C 5.196152 -0.000000 0.000000 0
M  V30 8 C 6.495191 0.750000 0.000000 0
M  V30 9 O 6.495191 2.250000 0.000000 0
M  V30 10 O 7.794229 -0.000000 0.000000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 3 2 3 4
M  V30 4 1 2 5 CFG=3
M  V30 5 1 6 7
M  V30 6 1 7 8
M  V30 7 2 8 9
M  V30 8 1 3 6
M  V30 9 1 8 10
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 SUP 0 ATOMS=(5 1 2 3 4 5) XBONDS=(1 8) LABEL=Ala CLASS=AA -
M  V30 SAP=(3 3 6 Br)
M  V30 2 SUP 0 ATOMS=(5 6 7 8 9 10) XBONDS=(1 8) LABEL=Gly CLASS=AA -
M  V30 SAP=(3 6 3 Al)
M  V30 END SGROUP
M  V30 BEGIN COLLECTION
M  V30 MDLV30/STERAC1 ATOMS=(1 2)
M  V30 END COLLECTION
M  V30 END CTAB
M  END
)MOL";

// Ethyl with attachment points 1 and 2 ("M  APO"), as an R-group member is drawn.
inline constexpr std::string_view k_ethyl_attachment_points = R"MOL(ethyl, attachment points 1 and 2
  -ZYXDRAW-01012412002D

  2  1  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
M  APO  2   1   1   2   2
M  END
)MOL";

// Hydroxymethyl with both attachment points on its carbon (ATTCHPT=-1).
inline constexpr std::string_view k_methanol_attachment_points_v3000 =
    R"MOL(hydroxymethyl, both attachment points on its carbon
  -ZYXDRAW-01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 2 1 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.0000 0.0000 0.0000 0 ATTCHPT=-1
M  V30 2 O 1.2990 0.7500 0.0000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

// HO-[CH2]1-4-OH: a link node ("M  LIN").
inline constexpr std::string_view k_glycol_link_node = R"MOL(HO-[CH2]1-4-OH, a link node
  -ZYXDRAW-01012412002D

  3  2  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5980    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
M  LIN  1   2   4   1   3
M  END
)MOL";

// HO-[CH2]2-5-OH: a link node repeated from twice, which only V3000 holds.
inline constexpr std::string_view k_glycol_link_node_v3000 =
    R"MOL(HO-[CH2]2-5-OH, a link node repeated from twice
  -ZYXDRAW-01012412002D

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 3 2 0 0 0
M  V30 BEGIN ATOM
M  V30 1 O 0.0000 0.0000 0.0000 0
M  V30 2 C 1.2990 0.7500 0.0000 0
M  V30 3 O 2.5980 0.0000 0.0000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 END BOND
M  V30 LINKNODE 2 5 2 2 1 2 3
M  V30 END CTAB
M  END
)MOL";

// Files of other kinds whose header is not their first line, and two molfiles without a
// "$$$$" between them: our reader refuses each by name (RDKit refuses all but the joined ones,
// whose first molecule it reads).

// The reaction L-alanine to acetic acid as RDKit writes it, after a UTF-8 byte-order mark.
inline constexpr std::string_view k_reaction_after_bom = "\xEF\xBB\xBF"
                                                         R"MOL($RXN

      RDKit

  1  1
$MOL

     RDKit          2D

  6  5  0  0  0  0  0  0  0  0999 V2000
    1.2990    2.2500    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  1  6
  2  4  1  0
  4  5  2  0
  4  6  1  0
M  END
$MOL

     RDKit          2D

  4  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    2.2500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  2  0
  2  4  1  0
M  END
)MOL";

// The same after a blank line.
inline constexpr std::string_view k_reaction_after_blank = R"MOL(
$RXN

      RDKit

  1  1
$MOL

     RDKit          2D

  6  5  0  0  0  0  0  0  0  0999 V2000
    1.2990    2.2500    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  1  6
  2  4  1  0
  4  5  2  0
  4  6  1  0
M  END
$MOL

     RDKit          2D

  4  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    2.2500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  2  0
  2  4  1  0
M  END
)MOL";

// The same after a comment line.
inline constexpr std::string_view k_reaction_after_comment = R"MOL(# from a notebook
$RXN

      RDKit

  1  1
$MOL

     RDKit          2D

  6  5  0  0  0  0  0  0  0  0999 V2000
    1.2990    2.2500    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  1  6
  2  4  1  0
  4  5  2  0
  4  6  1  0
M  END
$MOL

     RDKit          2D

  4  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    2.2500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  2  0
  2  4  1  0
M  END
)MOL";

// The same after a "$$$$" line.
inline constexpr std::string_view k_reaction_after_dollars = R"MOL($$$$
$RXN

      RDKit

  1  1
$MOL

     RDKit          2D

  6  5  0  0  0  0  0  0  0  0999 V2000
    1.2990    2.2500    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  1  6
  2  4  1  0
  4  5  2  0
  4  6  1  0
M  END
$MOL

     RDKit          2D

  4  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    2.2500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  2  0
  2  4  1  0
M  END
)MOL";

// An RD file of one alanine record after a byte-order mark.
inline constexpr std::string_view k_rdfile_after_bom = "\xEF\xBB\xBF"
                                                       R"MOL($RDFILE 1
$DATM    12/17/26 10:00
$MFMT

     RDKit          2D

  6  5  0  0  0  0  0  0  0  0999 V2000
    1.2990    2.2500    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  1  6
  2  4  1  0
  4  5  2  0
  4  6  1  0
M  END
)MOL";

// An R-group query file ($MDL) after a blank line.
inline constexpr std::string_view k_rgroup_file_after_blank = R"MOL(
$MDL  REV  1
$MOL
$HDR



$END HDR
$CTAB
  6  5  0  0  0  0  0  0  0  0999 V2000
    1.2990    2.2500    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  1  6
  2  4  1  0
  4  5  2  0
  4  6  1  0
M  END
$END CTAB
$END MOL
)MOL";

// L-alanine and water as RDKit writes them, one after the other with no "$$$$".
inline constexpr std::string_view k_alanine_water_joined = R"MOL(
     RDKit          2D

  6  5  0  0  0  0  0  0  0  0999 V2000
    1.2990    2.2500    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  1  6
  2  4  1  0
  4  5  2  0
  4  6  1  0
M  END

     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
M  END
)MOL";

// Two V3000 L-alanines with no "$$$$" between them.
inline constexpr std::string_view k_alanine_twice_joined_v3000 = R"MOL(
     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 6 5 0 0 0
M  V30 BEGIN ATOM
M  V30 1 N 1.299038 2.250000 0.000000 0
M  V30 2 C 1.299038 0.750000 0.000000 0
M  V30 3 C 0.000000 0.000000 0.000000 0
M  V30 4 C 2.598076 -0.000000 0.000000 0
M  V30 5 O 2.598076 -1.500000 0.000000 0
M  V30 6 O 3.897114 0.750000 0.000000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3 CFG=3
M  V30 3 1 2 4
M  V30 4 2 4 5
M  V30 5 1 4 6
M  V30 END BOND
M  V30 END CTAB
M  END

     RDKit          2D

  0  0  0  0  0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 6 5 0 0 0
M  V30 BEGIN ATOM
M  V30 1 N 1.299038 2.250000 0.000000 0
M  V30 2 C 1.299038 0.750000 0.000000 0
M  V30 3 C 0.000000 0.000000 0.000000 0
M  V30 4 C 2.598076 -0.000000 0.000000 0
M  V30 5 O 2.598076 -1.500000 0.000000 0
M  V30 6 O 3.897114 0.750000 0.000000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3 CFG=3
M  V30 3 1 2 4
M  V30 4 2 4 5
M  V30 5 1 4 6
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL";

} // namespace interoptest
