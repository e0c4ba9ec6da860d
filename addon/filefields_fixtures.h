// MOL files of the valence-field examples: metal hydrides as RDKit and Open Babel write them
// (each with its valence field), out-of-range charges, masses and radical codes, lead with one
// bond, V3000 query keywords and aliases naming their charged or labelled atom. Each with the
// formula RDKit reads and the standard InChIKey Open Babel gives its reading; Refused is a
// part of the refusal (of every mode) where the file must be refused: Open Babel writes the
// hydrides of aluminium and calcium without a field, which leaves their valence open.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fieldtest {

struct TFieldExample {
  std::string_view What, Text, RDKitFormula, Key, Refused;
};

inline constexpr TFieldExample kFieldExamples[] = {
    {"LiAlH4 (RDKit)", R"MOL(
     RDKit          2D

  2  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Li  0  0  0  0  0 15  0  0  0  0  0  0
    1.0000    0.0000    0.0000 Al  0  0  0  0  0  4  0  0  0  0  0  0
M  CHG  2   1   1   2  -1
M  END
)MOL", "H4AlLi", "OCZDCIYGECBNKL-UHFFFAOYSA-N", ""},
    {"NaAlH4 (RDKit)", R"MOL(
     RDKit          2D

  2  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Na  0  0  0  0  0 15  0  0  0  0  0  0
    1.0000    0.0000    0.0000 Al  0  0  0  0  0  4  0  0  0  0  0  0
M  CHG  2   1   1   2  -1
M  END
)MOL", "H4AlNa", "MNYCIYRTKITUKR-UHFFFAOYSA-N", ""},
    {"LiGaH4 (RDKit)", R"MOL(
     RDKit          2D

  2  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Li  0  0  0  0  0 15  0  0  0  0  0  0
    1.0000    0.0000    0.0000 Ga  0  0  0  0  0  4  0  0  0  0  0  0
M  CHG  2   1   1   2  -1
M  END
)MOL", "H4GaLi", "FRRLJROQAGRKMM-UHFFFAOYSA-N", ""},
    {"DIBAL-H (RDKit)", R"MOL(
     RDKit          2D

  9  8  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    2.2500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981    3.0000    0.0000 Al  0  0  0  0  0  3  0  0  0  0  0  0
    2.5981    4.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    5.2500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    6.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    5.1962    4.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  1  0
  2  4  1  0
  4  5  1  0
  5  6  1  0
  6  7  1  0
  7  8  1  0
  7  9  1  0
M  END
)MOL", "C8H19Al", "AZWXAPCAJCYGIA-UHFFFAOYSA-N", ""},
    {"NaH (RDKit)", R"MOL(
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Na  0  0  0  0  0  1  0  0  0  0  0  0
M  END
)MOL", "HNa", "MPMYQQHEHYDOCL-UHFFFAOYSA-N", ""},
    {"KH (RDKit)", R"MOL(
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 K   0  0  0  0  0  1  0  0  0  0  0  0
M  END
)MOL", "HK", "NTTOTNSKUYCDAV-UHFFFAOYSA-N", ""},
    {"CaH2 (RDKit)", R"MOL(
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Ca  0  0  0  0  0  2  0  0  0  0  0  0
M  END
)MOL", "H2Ca", "FAQLAUHZSGTTLN-UHFFFAOYSA-N", ""},
    {"MgH2 (RDKit)", R"MOL(
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Mg  0  0  0  0  0  2  0  0  0  0  0  0
M  END
)MOL", "H2Mg", "RSHAOIXHUHAZPM-UHFFFAOYSA-N", ""},
    {"ZnH2 (RDKit)", R"MOL(
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Zn  0  0  0  0  0  2  0  0  0  0  0  0
M  END
)MOL", "H2Zn", "ZULTYUIALNTCSA-UHFFFAOYSA-N", ""},
    {"CuH (RDKit)", R"MOL(
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Cu  0  0  0  0  0  1  0  0  0  0  0  0
M  RAD  1   1   2
M  END
)MOL", "HCu", "JJFLDSOAQUJVBF-UHFFFAOYSA-N", ""},
    {"FeH2 (RDKit)", R"MOL(
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Fe  0  0  0  0  0  2  0  0  0  0  0  0
M  END
)MOL", "H2Fe", "FUEZNWLRTWZOHC-UHFFFAOYSA-N", ""},
    {"HCo(CO)4 (RDKit)", R"MOL(
     RDKit          2D

  9  8  0  0  0  0  0  0  0  0999 V2000
    0.0000    1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.0000   -1.5000    0.0000 Co  0  0  0  0  0  9  0  0  0  0  0  0
   -0.0000   -3.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.0000   -4.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    1.5000   -1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.0000   -1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
   -1.5000   -1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -3.0000   -1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0
  2  3  2  0
  3  4  2  0
  4  5  2  0
  3  6  2  0
  6  7  2  0
  3  8  2  0
  8  9  2  0
M  RAD  1   3   2
M  END
)MOL", "C4HCoO4", "KFQDAZBBZFLQPV-UHFFFAOYSA-N", ""},
    {"HMn(CO)5 (RDKit)", R"MOL(
     RDKit          2D

 11 10  0  0  0  0  0  0  0  0999 V2000
    0.0000    1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.0000   -1.5000    0.0000 Mn  0  0  0  0  0 11  0  0  0  0  0  0
    1.2990   -2.2500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -3.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2990   -2.2500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.5981   -3.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
   -0.0000   -3.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.0000   -4.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.5981   -0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0
  2  3  2  0
  3  4  2  0
  4  5  2  0
  3  6  2  0
  6  7  2  0
  3  8  2  0
  8  9  2  0
  3 10  2  0
 10 11  2  0
M  RAD  1   3   2
M  END
)MOL", "C5HMnO5", "SKOPWNLHPUYPLV-UHFFFAOYSA-N", ""},
    {"HRh(CO)(PMe3)3 (RDKit)", R"MOL(
     RDKit          2D

 15 14  0  0  0  0  0  0  0  0999 V2000
   -0.9510    4.6471    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
   -0.2010    3.3481    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.5490    2.0490    0.0000 Rh  0  0  0  0  0  6  0  0  0  0  0  0
    1.2990    0.7500    0.0000 P   0  0  0  0  0  0  0  0  0  0  0  0
    0.4257    0.0919    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.3056    1.1772    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.0490   -0.5490    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.7500    1.2990    0.0000 P   0  0  0  0  0  0  0  0  0  0  0  0
   -1.5000    2.5981    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.3228    0.2925    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.0490    0.5490    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.8481    2.7990    0.0000 P   0  0  0  0  0  0  0  0  0  0  0  0
    1.0981    4.0981    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5062    1.9257    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.1471    3.5490    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0
  2  3  2  0
  3  4  1  0
  4  5  1  0
  4  6  1  0
  4  7  1  0
  3  8  1  0
  8  9  1  0
  8 10  1  0
  8 11  1  0
  3 12  1  0
 12 13  1  0
 12 14  1  0
 12 15  1  0
M  RAD  1   3   2
M  END
)MOL", "C10H31OP3Rh", "AELADOHGUJYJSE-UHFFFAOYSA-Q", ""},
    {"(Me3P)2PtH2 (RDKit)", R"MOL(
     RDKit          2D

  9  8  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 P   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981    1.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.0490   -0.5490    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.5490    2.0490    0.0000 Pt  0  0  0  0  0  4  0  0  0  0  0  0
    1.2990    3.3481    0.0000 P   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    4.0981    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981    2.5981    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.0490    4.6471    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  1  0
  2  4  1  0
  2  5  1  0
  5  6  1  0
  6  7  1  0
  6  8  1  0
  6  9  1  0
M  END
)MOL", "C6H22P2Pt", "DQAVNCZESSIWRG-UHFFFAOYSA-P", ""},
    {"SbH5 (RDKit)", R"MOL(
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Sb  0  0  0  0  0  5  0  0  0  0  0  0
M  END
)MOL", "H5Sb", "QGKXPQUVEJEHQI-UHFFFAOYSA-N", ""},
    {"PhMgH (RDKit)", R"MOL(
     RDKit          2D

  7  7  0  0  0  0  0  0  0  0999 V2000
    3.0000    0.0000    0.0000 Mg  0  0  0  0  0  2  0  0  0  0  0  0
    1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.7500   -1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.7500   -1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.7500    1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.7500    1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  2  0
  3  4  1  0
  4  5  2  0
  5  6  1  0
  6  7  2  0
  7  2  1  0
M  END
)MOL", "C6H6Mg", "YBFDFSNXJYQMPF-UHFFFAOYSA-N", ""},
    {"EtFeH (RDKit)", R"MOL(
     RDKit          2D

  3  2  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -0.0000    0.0000 Fe  0  0  0  0  0  2  0  0  0  0  0  0
  1  2  1  0
  2  3  1  0
M  END
)MOL", "C2H6Fe", "JAZQIMOCZIILKA-UHFFFAOYSA-N", ""},
    {"MeAlH2 (RDKit)", R"MOL(
     RDKit          2D

  2  1  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 Al  0  0  0  0  0  3  0  0  0  0  0  0
  1  2  1  0
M  END
)MOL", "CH5Al", "CWEHKOAQFGHCFQ-UHFFFAOYSA-N", ""},
    {"MeSb+6 (RDKit)", R"MOL(
     RDKit          2D

  2  1  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 Sb  0  0  0  0  0  1  0  0  0  0  0  0
  1  2  1  0
M  CHG  1   2   6
M  RAD  1   2   3
M  END
)MOL", "CH3Sb+6", "XRMGTFGOQPGGLI-UHFFFAOYSA-N", ""},
    {"MeBi+6 (RDKit)", R"MOL(
     RDKit          2D

  2  1  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 Bi  0  0  0  0  0  1  0  0  0  0  0  0
  1  2  1  0
M  CHG  1   2   6
M  RAD  1   2   3
M  END
)MOL", "CH3Bi+6", "TZBJSYOZBOZLFH-UHFFFAOYSA-N", ""},
    {"213Bi (RDKit)", R"MOL(
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Bi  0  0  0  0  0 15  0  0  0  0  0  0
M  ISO  1   1 213
M  END
)MOL", "Bi", "JCXGWMGPZLAOME-RNFDNDRNSA-N", ""},
    {"44Sc (RDKit)", R"MOL(
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Sc  0  0  0  0  0 15  0  0  0  0  0  0
M  ISO  1   1  44
M  END
)MOL", "Sc", "SIXSYDAISGFNSX-BJUDXGSMSA-N", ""},
    {"86Y (RDKit)", R"MOL(
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Y   0  0  0  0  0 15  0  0  0  0  0  0
M  ISO  1   1  86
M  END
)MOL", "Y", "VWQVUPCCIRVNHF-OIOBTWANSA-N", ""},
    {"15C (RDKit)", R"MOL(
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
M  ISO  1   1  15
M  END
)MOL", "CH4", "VNWKTOKETHGBQD-AKLPVKDBSA-N", ""},
    {"10C (RDKit)", R"MOL(
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
M  ISO  1   1  10
M  END
)MOL", "CH4", "VNWKTOKETHGBQD-YPZZEJLDSA-N", ""},
    {"9C (RDKit)", R"MOL(
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
M  ISO  1   1   9
M  END
)MOL", "CH4", "VNWKTOKETHGBQD-OIOBTWANSA-N", ""},
    {"20C (RDKit)", R"MOL(
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
M  ISO  1   1  20
M  END
)MOL", "CH4", "VNWKTOKETHGBQD-CONNIKPHSA-N", ""},
    {"4H (RDKit)", R"MOL(
     RDKit          2D

  2  1  0  0  0  0  0  0  0  0999 V2000
    1.2990    0.7500    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
M  ISO  1   1   4
M  END
)MOL", "CH4", "", R"(Atom 1 (H) has the mass number 4, which the InChI library cannot name)"},
    {"11Li (RDKit)", R"MOL(
     RDKit          2D

  2  1  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Li  0  0  0  0  0  1  0  0  0  0  0  0
   -0.0000   -1.5000    0.0000 Cl  0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
M  ISO  1   1  11
M  END
)MOL", "ClLi", "KWGKDLIKAYFUFQ-TUDVEANBSA-M", ""},
    {"242U (RDKit)", R"MOL(
     RDKit          2D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 U   0  0  0  0  0 15  0  0  0  0  0  0
M  ISO  1   1 242
M  END
)MOL", "U", "JFALSRSLKYAFGM-RNFDNDRNSA-N", ""},
    {"HCo(CO)4 (Open Babel)", R"MOL(
 OpenBabel12162600172D

  9  8  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 Co  0  0  0  0  0  9  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0  0  0  0
  2  3  2  0  0  0  0
  3  4  2  0  0  0  0
  3  6  2  0  0  0  0
  3  8  2  0  0  0  0
  4  5  2  0  0  0  0
  6  7  2  0  0  0  0
  8  9  2  0  0  0  0
M  END
)MOL", "C4HCoO4", "KFQDAZBBZFLQPV-UHFFFAOYSA-N", ""},
    {"LiAlH4 (Open Babel)", R"MOL(
 OpenBabel12162600172D

  2  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Li  0  3  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 Al  0  5  0  0  0  0  0  0  0  0  0  0
M  CHG  2   1   1   2  -1
M  END
)MOL", "H4AlLi", "", R"(atom (Al) whose hydrogens are not decided)"},
    {"CaH2 (Open Babel)", R"MOL(
 OpenBabel12162600172D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Ca  0  0  0  0  0  0  0  0  0  0  0  0
M  END
)MOL", "H2Ca", "", R"(atom (Ca) whose hydrogens are not decided)"},
    {"FeH2 (Open Babel)", R"MOL(
 OpenBabel12162600172D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Fe  0  0  0  0  0  2  0  0  0  0  0  0
M  END
)MOL", "H2Fe", "FUEZNWLRTWZOHC-UHFFFAOYSA-N", ""},
    {"MeAl without a field", R"MOL(MeAl
  toolkit

  2  1  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.5000    0.8000    0.0000 Al  0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
M  END
)MOL", "CH5Al", "", R"(atom (Al) whose hydrogens are not decided)"},
    {"MeAl with field 3", R"MOL(MeAl
  toolkit

  2  1  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.5000    0.8000    0.0000 Al  0  0  0  0  0  3  0  0  0  0  0  0
  1  2  1  0  0  0  0
M  END
)MOL", "CH5Al", "CWEHKOAQFGHCFQ-UHFFFAOYSA-N", ""},
    {"1-chloropropane M ISO -5", R"MOL(cp
  toolkit

  4  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    4.5000    0.8000    0.0000 Cl  0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  3  4  1  0  0  0  0
M  ISO  1   4  -5
M  END
)MOL", "C3H7Cl", "", R"(entry 1: mass number -5 on atom 4 (Cl), outside the 1 to 999)"},
    {"1-chloropropane M RAD 9", R"MOL(cp
  toolkit

  4  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    4.5000    0.8000    0.0000 Cl  0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  3  4  1  0  0  0  0
M  RAD  1   4   9
M  END
)MOL", "", "", R"(entry 1: radical code 9 on atom 4 (Cl), outside the 0 to 3)"},
    {"EtPb V3000", R"MOL(EtPb
  toolkit

  0  0  0     0  0            999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 3 2 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.0000 0.0000 0 0
M  V30 2 C 1.5000 0.8000 0 0
M  V30 3 Pb 3.0000 0.0000 0 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL", "C2H6Pb", "XMRKIRBOKJDQGQ-UHFFFAOYSA-N", ""},
    {"EtPb V3000 VAL=2", R"MOL(EtPb
  toolkit

  0  0  0     0  0            999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 3 2 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.0000 0.0000 0 0
M  V30 2 C 1.5000 0.8000 0 0
M  V30 3 Pb 3.0000 0.0000 0 0 VAL=2
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL", "C2H6Pb", "XMRKIRBOKJDQGQ-UHFFFAOYSA-N", ""},
    {"EtPb V2000", R"MOL(EtPb
  toolkit

  3  2  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.0000    0.0000    0.0000 Pb  0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
M  END
)MOL", "C2H6Pb", "XMRKIRBOKJDQGQ-UHFFFAOYSA-N", ""},
    {"N HCOUNT=2 V3000", R"MOL(amine
  toolkit

  0  0  0     0  0            999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 2 1 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0.0000 0.0000 0 0
M  V30 2 N 1.5000 0.8000 0 0 HCOUNT=2
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 END BOND
M  V30 END CTAB
M  END
)MOL", "CH5N", "", R"(The structure has query features (query atoms))"},
    {"phenoxide O- alias", R"MOL(phenoxide
  toolkit

  7  7  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    4.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    6.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    7.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    9.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0  0  0  0
  2  3  1  0  0  0  0
  3  4  2  0  0  0  0
  4  5  1  0  0  0  0
  5  6  2  0  0  0  0
  6  1  1  0  0  0  0
  1  7  1  0  0  0  0
M  CHG  1   7  -1
A    7
O-
M  END
)MOL", "C6H5O-", "ISWSIDIOOBJBQZ-UHFFFAOYSA-M", ""},
    {"phenoxide O(-) alias", R"MOL(phenoxide
  toolkit

  7  7  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    4.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    6.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    7.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    9.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0  0  0  0
  2  3  1  0  0  0  0
  3  4  2  0  0  0  0
  4  5  1  0  0  0  0
  5  6  2  0  0  0  0
  6  1  1  0  0  0  0
  1  7  1  0  0  0  0
M  CHG  1   7  -1
A    7
O(-)
M  END
)MOL", "C6H5O-", "ISWSIDIOOBJBQZ-UHFFFAOYSA-M", ""},
    {"anilinium NH3+ alias", R"MOL(anilinium
  toolkit

  7  7  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    4.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    6.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    7.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    9.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0  0  0  0
  2  3  1  0  0  0  0
  3  4  2  0  0  0  0
  4  5  1  0  0  0  0
  5  6  2  0  0  0  0
  6  1  1  0  0  0  0
  1  7  1  0  0  0  0
M  CHG  1   7   1
A    7
NH3+
M  END
)MOL", "C6H8N+", "PAYRUJLWNCNPSJ-UHFFFAOYSA-O", ""},
    {"sodium acetate Na+ alias", R"MOL(NaOAc
  toolkit

  5  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    4.5000    0.8000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    6.0000    0.0000    0.0000 Na  0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  2  0  0  0  0
  2  4  1  0  0  0  0
M  CHG  2   4  -1   5   1
A    5
Na+
M  END
)MOL", "C2H3NaO2", "VMHLLURERBWHNL-UHFFFAOYSA-M", ""},
    {"toluene 13CH3 alias", R"MOL(toluene
  toolkit

  7  7  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    4.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    6.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    7.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    9.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0  0  0  0
  2  3  1  0  0  0  0
  3  4  2  0  0  0  0
  4  5  1  0  0  0  0
  5  6  2  0  0  0  0
  6  1  1  0  0  0  0
  1  7  1  0  0  0  0
M  ISO  1   7  13
A    7
13CH3
M  END
)MOL", "C7H8", "YXFVVABEGXRONW-OUBTZVSYSA-N", ""},
    {"anilinium NH2+ alias (names another)", R"MOL(anilinium
  toolkit

  7  7  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    4.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    6.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    7.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    9.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0  0  0  0
  2  3  1  0  0  0  0
  3  4  2  0  0  0  0
  4  5  1  0  0  0  0
  5  6  2  0  0  0  0
  6  1  1  0  0  0  0
  1  7  1  0  0  0  0
M  CHG  1   7   1
A    7
NH2+
M  END
)MOL", "C6H8N+", "", R"(Atom 7 (N) carries the alias "NH2+", which names another group)"},
    {"neutral O with O- alias", R"MOL(phenol
  toolkit

  7  7  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    4.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    6.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    7.5000    0.8000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    9.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0  0  0  0
  2  3  1  0  0  0  0
  3  4  2  0  0  0  0
  4  5  1  0  0  0  0
  5  6  2  0  0  0  0
  6  1  1  0  0  0  0
  1  7  1  0  0  0  0
A    7
O-
M  END
)MOL", "C6H6O", "", R"(Atom 7 (O) carries the alias "O-", which names another group)"},
};

// Charges beyond the format's -15 to 15 on a lone carbon, in the V2000 charge line ("M  CHG")
// and in the V3000 atom line ("CHG="): one row a field, its value and the refusal it meets.
struct TChargeRow {
  std::string_view Field;
  int32_t Value;
  std::string_view Refused;
};

inline constexpr TChargeRow kChargesOutOfRange[] = {
    {"M  CHG", 16, R"(line "M  CHG  1   1  16": entry 1: charge 16 on atom 1 (C), beyond the -15 to 15)"},
    {"CHG=", 16, R"(V3000 atom line 1: charge 16 on atom 1 (C), beyond the -15 to 15)"},
    {"M  CHG", 20, R"(line "M  CHG  1   1  20": entry 1: charge 20 on atom 1 (C), beyond the -15 to 15)"},
    {"CHG=", 20, R"(V3000 atom line 1: charge 20 on atom 1 (C), beyond the -15 to 15)"},
    {"M  CHG", 100, R"(line "M  CHG  1   1 100": entry 1: charge 100 on atom 1 (C), beyond the -15 to 15)"},
    {"CHG=", 100, R"(V3000 atom line 1: charge 100 on atom 1 (C), beyond the -15 to 15)"},
    {"M  CHG", -16, R"(line "M  CHG  1   1 -16": entry 1: charge -16 on atom 1 (C), beyond the -15 to 15)"},
    {"CHG=", -16, R"(V3000 atom line 1: charge -16 on atom 1 (C), beyond the -15 to 15)"},
    {"M  CHG", -128, R"(line "M  CHG  1   1-128": entry 1: charge -128 on atom 1 (C), beyond the -15 to 15)"},
    {"CHG=", -128, R"(V3000 atom line 1: charge -128 on atom 1 (C), beyond the -15 to 15)"},
};

// The lone carbon with the row's charge: V2000 with its charge line (the value right-aligned
// in its four columns), or V3000 with the keyword on its atom line.
inline std::string LoneCarbonCharged(const TChargeRow& Row) {
  const std::string value = std::to_string(Row.Value);
  if (Row.Field == "CHG=")
    return "C\n  toolkit\n\n  0  0  0     0  0            999 V3000\n"
           "M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\n"
           "M  V30 1 C 0.0000 0.0000 0 0 CHG=" + value + "\n"
           "M  V30 END ATOM\nM  V30 END CTAB\nM  END\n";
  return "C\n  toolkit\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "M  CHG  1   1" + std::string(4 - std::min<size_t>(value.size(), 4), ' ') + value +
         "\nM  END\n";
}

// One case of the examples, its file's text held.
struct TFieldCase {
  std::string What, Text;
  std::string_view RDKitFormula, Key, Refused;
};

// Every example: the files written out whole, then the charges beyond the range.
inline std::vector<TFieldCase> FieldCases() {
  std::vector<TFieldCase> all;
  for (const TFieldExample& e : kFieldExamples)
    all.push_back({std::string(e.What), std::string(e.Text), e.RDKitFormula, e.Key, e.Refused});
  for (const TChargeRow& r : kChargesOutOfRange) {
    const std::string value = std::to_string(r.Value);
    std::string what = r.Field == "CHG=" ? "C CHG=" + value + " V3000" : "C charge " + value;
    all.push_back({std::move(what), LoneCarbonCharged(r), "", "", r.Refused});
  }
  return all;
}

} // namespace fieldtest
