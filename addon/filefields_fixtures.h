// MOL files of the valence-field examples: metal hydrides as RDKit and Open Babel write them
// (each with its valence field), out-of-range charges, masses and radical codes, lead with one
// bond, V3000 query keywords and aliases naming their charged or labelled atom, radicals drawn
// with valence 0 beside their bonds, silylium ions, fields above every valence on aromatic
// atoms and a mass difference beside "M  ISO" lines for other atoms. Each with the formula
// RDKit reads (the current release's where Debian's differs: Me3Si+) and the standard InChIKey
// Open Babel gives its reading; Refused is a part of the refusal (of every mode) where the file
// must be refused: Open Babel writes the hydrides of aluminium and calcium without a field,
// which leaves their valence open, and the readers count the aromatic atoms' and the isotope's
// files three ways or two.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fieldtest {

// One file with what is expected of it. Exactly one of Key and Refused has text in every row: a
// key where the file is accepted, a message part where it is refused. RDKitFormula does not tell
// the two apart, since several refused rows still carry a formula, for example the row "CaH2 (Open
// Babel)" with H2Ca. The views point at string literals, which live as long as the program, so
// rows and copies of these fields stay valid; a view of a computed string would not.
struct TFieldExample {
  // The rows fill these by position, and all five have the same type, so two swapped values would
  // compile without complaint. The formula counts the hydrogens that the valence field implies. In
  // DIBAL-H, aluminium has field 3 and two single bonds, which leaves one hydrogen: two C4H9
  // groups plus 1 give C8H19Al. In HCo(CO)4, cobalt has field 9 and four double bonds, 9 - 8 = 1
  // hydrogen. Field 15 stands for valence zero, so the lithium of LiAlH4 gets none.
  std::string_view What, Text, RDKitFormula, Key, Refused;
};

// Raw literals keep each space and line break, and V2000 is read by column, so the text must not
// be re-indented or given comments. A literal that opens with a line break has an empty title
// line, which belongs to the header. Several rows work as a set: the three EtPb files write one
// structure in different ways and share a key, and the two MeAl files differ in nothing but the
// aluminium's valence field, 3 against 0, yet one is accepted and the other refused. Change such
// rows together.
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
    {"2-phenylpropan-2-yl, field 15 on its radical centre (RDKit)", R"MOL(
     RDKit          2D

  9  9  0  0  0  0  0  0  0  0999 V2000
    2.5833   -1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.8333    0.0000    0.0000 C   0  0  0  0  0 15  0  0  0  0  0  0
    2.5833    1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.3333   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.4167   -1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.9167   -1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.6667    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.9167    1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.4167    1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  1  0
  2  4  1  0
  4  5  2  0
  5  6  1  0
  6  7  2  0
  7  8  1  0
  8  9  2  0
  9  4  1  0
M  END
)MOL", "C9H11", "MIWQHLIBMIMIRX-UHFFFAOYSA-N", R"()"},
    {"tert-butoxyl, field 15 on its O (RDKit)", R"MOL(
     RDKit          2D

  5  4  0  0  0  0  0  0  0  0999 V2000
   -1.2990   -0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.7500   -1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.7500    1.2990    0.0000 O   0  0  0  0  0 15  0  0  0  0  0  0
  1  2  1  0
  2  3  1  0
  2  4  1  0
  2  5  1  0
M  END
)MOL", "C4H9O", "ZLRFPQPVXRIBCQ-UHFFFAOYSA-N", R"()"},
    {"dimesitylboryl, field 15 on its B (RDKit)", R"MOL(
     RDKit          2D

 19 20  0  0  0  0  0  0  0  0999 V2000
   -5.1962   -1.5886    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -3.8971   -0.8386    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -3.8971    0.6614    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.5981    1.4114    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.5981    2.9114    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2990    0.6614    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    1.4114    0.0000 B   0  0  0  0  0 15  0  0  0  0  0  0
    1.2990    0.6614    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990   -0.8386    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.4257   -1.4967    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981   -1.5886    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971   -0.8386    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    5.1962   -1.5886    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.6614    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981    1.4114    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981    2.9114    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2990   -0.8386    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.4257   -1.4967    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.5981   -1.5886    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  2  0
  3  4  1  0
  4  5  1  0
  4  6  2  0
  6  7  1  0
  7  8  1  0
  8  9  2  0
  9 10  1  0
  9 11  1  0
 11 12  2  0
 12 13  1  0
 12 14  1  0
 14 15  2  0
 15 16  1  0
  6 17  1  0
 17 18  1  0
 17 19  2  0
 19  2  1  0
 15  8  1  0
M  END
)MOL", "C18H22B", "BCDSSSXUYLVMQY-UHFFFAOYSA-N", R"()"},
    {"trimethylsilylium (Open Babel)", R"MOL(
 OpenBabel12162621412D

  4  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 Si  0  3  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  2  4  1  0  0  0  0
M  CHG  1   2   1
M  END
)MOL", "C3H9Si+", "VOYMPSZBODLRKS-UHFFFAOYSA-N", R"()"},
    {"triisopropylsilylium (Open Babel)", R"MOL(
 OpenBabel12162623442D

 10  9  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 Si  0  3  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  2  4  1  0  0  0  0
  4  5  1  0  0  0  0
  4  8  1  0  0  0  0
  5  6  1  0  0  0  0
  5  7  1  0  0  0  0
  8  9  1  0  0  0  0
  8 10  1  0  0  0  0
M  CHG  1   4   1
M  END
)MOL", "C9H21Si+", "LWWRRUIMWARBDR-UHFFFAOYSA-N", R"()"},
    {"furan, field 3 on its O", R"MOL(
     RDKit          2D

  5  5  0  0  0  0  0  0  0  0999 V2000
    1.2760   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.3943    1.2135    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.0323    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.0323   -0.7500    0.0000 O   0  0  0  0  0  3  0  0  0  0  0  0
    0.3943   -1.2135    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  4  0
  2  3  4  0
  3  4  4  0
  4  5  4  0
  5  1  4  0
M  END
)MOL", "", "", R"(valence field 3 gives atom 4 (O) valence 3 beside aromatic bonds, none of the valences of its element)"},
    {"pyrazole, field 6 on its N-H", R"MOL(
     RDKit          2D

  5  5  0  0  0  0  0  0  0  0999 V2000
    1.2760   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.3943    1.2135    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.0323    0.7500    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
   -1.0323   -0.7500    0.0000 N   0  0  0  0  0  6  0  0  0  0  0  0
    0.3943   -1.2135    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  4  0
  2  3  4  0
  3  4  4  0
  4  5  4  0
  5  1  4  0
M  END
)MOL", "", "", R"(valence field 6 gives atom 4 (N) valence 6 beside aromatic bonds, none of the valences of its element)"},
    {"13C beside an M  ISO line naming the O", R"MOL(iso
  hand

  2  1  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   1  0  0  0  0  0  0  0  0  0  0  0
    1.5000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
M  ISO  1   2  18
M  END
)MOL", "", "", R"(atom line 1 (C): mass difference 1 beside "M  ISO" lines that name other atoms)"},
};

// Charges beyond the format's -15 to 15 on a lone carbon, in the V2000 charge line ("M  CHG")
// and in the V3000 atom line ("CHG="): one row a field, its value and the refusal it meets.
struct TChargeRow {
  // Serves as the switch between the two formats as well as a label. LoneCarbonCharged and
  // FieldCases both compare it with exactly "CHG=" for V3000 and treat anything else as V2000, so
  // a misspelt V3000 row would quietly produce a V2000 file under a V2000 name. The text "M  CHG"
  // itself is not compared anywhere in this header; its two spaces merely follow the spelling of
  // the property line.
  std::string_view Field;
  // Written into the file as a plain decimal number. For a V2000 row it should need at most four
  // characters, sign included, because that is the width LoneCarbonCharged pads to; -128 fills the
  // width completely. The values 16 and -16 are the nearest ones outside the permitted range, so
  // they pin both of its ends, while the others lie further out. A value from -15 to 15 would not
  // belong here, as each row expects a refusal.
  int32_t Value;
  // Repeats the value by hand, so a change to Value has to be made here as well. The V2000
  // messages also quote the whole charge line, and that quotation must match, space for space,
  // what LoneCarbonCharged writes: two spaces before 16, one before 100 or -16, none before -128.
  // The V3000 messages quote no line and name the atom line by its number instead, so spacing
  // plays no part in them.
  std::string_view Refused;
};

// Five values, each in a pair of rows: first the V2000 charge line, then the V3000 keyword. Both
// messages of a pair end alike, for instance "charge 16 on atom 1 (C), beyond the -15 to 15", and
// differ in how they name the place: the charge line with its entry number, or the atom line.
// These literals use the plain raw form, so a closing bracket directly followed by a quotation
// mark inside a message would end the string early; "(C)," and "(C):" do not.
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
  // Gives a minus sign for negative values and no plus sign for positive ones: 16 becomes "16" and
  // -16 becomes "-16". Both formats below use the same digits. The length matters to the V2000
  // branch alone, which derives its padding from it: two characters for 16, three for 100 and -16,
  // four for -128.
  const std::string value = std::to_string(Row.Value);
  // In V3000 the fourth line holds zeros as counts and the version mark, and the real count of one
  // atom stands in the COUNTS line of the table. With no bonds there is no bond block. The keyword
  // is free-form, so the value follows "CHG=" directly without padding: 16 gives "CHG=16". The
  // adjacent literals are merged by the compiler before the first plus sign, so the additions have
  // a std::string on one side and are valid.
  if (Row.Field == "CHG=")
    return "C\n  toolkit\n\n  0  0  0     0  0            999 V3000\n"
           "M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\n"
           "M  V30 1 C 0.0000 0.0000 0 0 CHG=" + value + "\n"
           "M  V30 END ATOM\nM  V30 END CTAB\nM  END\n";
  // The atom line keeps 0 in its own charge column, so the charge comes from the property line
  // alone: one entry, for atom 1. The padding is 4 minus the length: "16" gets two spaces and
  // "-128" none, which gives "   1-128" with no gap between atom number and charge. The min
  // matters because the subtraction is unsigned: for a text of five characters 4 - 5 would wrap to
  // a huge count, whereas now the padding is simply empty.
  return "C\n  toolkit\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "M  CHG  1   1" + std::string(4 - std::min<size_t>(value.size(), 4), ' ') + value +
         "\nM  END\n";
}

// One case of the examples, its file's text held.
struct TFieldCase {
  // These two own their text, unlike the same fields of TFieldExample, because the charge cases
  // are assembled at run time: the name is a local string and the file is the temporary that
  // LoneCarbonCharged returns. A view of either would dangle as soon as the loop step ended. The
  // fields of the two structs stand in the same order, so the one-to-one copy in FieldCases can
  // stay positional.
  std::string What, Text;
  // Still views, since they are filled from literals in the two constant tables, or from an empty
  // literal, and those outlast every case. A case may therefore be copied or kept after the vector
  // is gone. Whoever adds a case with a computed formula, key or message has to turn that field
  // into a std::string first. As in the table, either Key or Refused has text, and the empty one
  // says that this outcome is not expected.
  std::string_view RDKitFormula, Key, Refused;
};

// Every example: the files written out whole, then the charges beyond the range.
inline std::vector<TFieldCase> FieldCases() {
  // Built anew at each call and returned by value, so a caller may reorder or change its copy
  // without touching the constant tables or the cases another caller holds. The order is fixed:
  // the examples as they stand in their table, then the charge rows as they stand in theirs. A new
  // row therefore shifts the positions after it, and a case is better identified by its What than
  // by its number.
  std::vector<TFieldCase> all;
  // The conversion from string_view to std::string is explicit, so What and Text must be
  // constructed by name; a bare e.What would not compile inside the braces. This copies the file
  // text, while the three expectations are passed on as views of the table's literals. Rows that
  // are to be refused go the same way as the accepted ones: nothing is filtered here, and whoever
  // uses a case has to look at Refused to know which outcome to check.
  for (const TFieldExample& e : kFieldExamples)
    all.push_back({std::string(e.What), std::string(e.Text), e.RDKitFormula, e.Key, e.Refused});
  // Turns each charge row into a case of the same shape as the examples, so a user of the list
  // needs no second loop for them. Unlike the examples, these rows hold no file text: it is
  // generated from Field and Value at this point, which keeps the table down to the parts that
  // vary.
  for (const TChargeRow& r : kChargesOutOfRange) {
    // Used in the case's name only. LoneCarbonCharged makes its own text from the same Value in
    // the same way, so the number shown in the name is the number written in the file, minus sign
    // included.
    const std::string value = std::to_string(r.Value);
    // The two forms keep the names of a pair distinct although the value is the same: 16 gives "C
    // CHG=16 V3000" from the keyword row and "C charge 16" from the charge-line row. The test on
    // Field must stay the same as the one in LoneCarbonCharged, or a name would announce one
    // format while its file uses the other. Both branches yield a std::string, as the conditional
    // expression needs a common type.
    std::string what = r.Field == "CHG=" ? "C CHG=" + value + " V3000" : "C charge " + value;
    // The name is moved because it is not used again in this step, and the generated file goes
    // straight into the Text that owns it. Formula and key are left empty: a charge outside the
    // range is to be refused, so no structure is expected from the file, and the message part is
    // all there is to compare.
    all.push_back({std::move(what), LoneCarbonCharged(r), "", "", r.Refused});
  }
  // The last ten entries are the charge cases, five values in two formats each; everything before
  // them comes from the table of whole files. The list cannot come out empty, since both tables
  // have fixed rows.
  return all;
}

} // namespace fieldtest
