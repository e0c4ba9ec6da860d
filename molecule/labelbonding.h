// The bonding search of the label reader: a text (rules applied, turned round where it is)
// read into atoms in text order, and every bonding of them that fits every element's valences
// weighed by the conventions of condensed formulas; the best are built into molecules. Bound:
// at most MaxFromTextAtoms atoms (255 once carbon groups are expanded), at most
// MaxTiedBondings equally good bondings kept, and each atom entered paid from the label's budget
// (the atoms entered are counted too, LabelBondingSteps).
#pragma once
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/workbudget.h"
#include "molecule/labelunits.h"

class TFromTextMolecule;

// The molecule with the "R " atom: at most this many atoms once the carbon groups are
// expanded (a label of 49 "C255H510" would otherwise grow past twelve thousand).
inline constexpr int32_t MaxExpandedAtoms = 255;
// Equally good bondings kept for comparison; a reading with more is refused.
inline constexpr size_t MaxTiedBondings = 64;
// The entering bond of a label that is no radical: its first atom takes no bond.
inline constexpr int32_t NoEnteringBond = 4;

struct TBondingEdge {
  int32_t From, To, Code;
};

struct TTextAtom {
  std::u16string Name;
  int32_t Charge = 0;
  int32_t Elem = 0;     // element index, or a negative group code
  int32_t Z = 0;        // atomic number of the element; 0 for a group, D and T
  int32_t Carbons = 0;  // carbon count of a group
  int32_t WrittenH = 0; // hydrogens written after the symbol
  int32_t Enter = 0;    // required entering bond code; 0 free
  int32_t Symm = 0;     // same position in repeated copies of a group
  int32_t Copy = 0;     // which flushed copy the atom belongs to
  int32_t Host = -1;    // the atom this one was written after ("S" of "SO2"); -1 none
  int32_t Seq = 0;      // its place in the text
  int32_t Twins = 0;    // copies of one atom written with a count ("F3"): the count's number
  bool Bracketed = false; // written alone in brackets on its host ("C(O)", "C(S)")
  int32_t Branch = -1;    // a group's first atom written on this one ("P(O)(OMe)2"); -1 none
  int32_t After = -1;     // a bracketed group's first atom: the atom written before the bracket
  int32_t Mass = 0;       // a mass number written before the atom ("13CH3"); 0 none
  int32_t RingPosition = 0; // a C6H4's second neighbour: 2 ortho, 3 meta, 4 (or 0) para
  int32_t RingPlaces = 0;   // a C6H3's or C6H2's groups' places (TLabelToken::RingPlaces)
  std::u16string Ring;      // a ring group's atoms and bonds ("<...>" of a rule's formula)
};

// A ring written out in a rule's formula between "<" and ">": its atoms in order, each an
// element symbol with its charge ("+", "~"), its hydrogens and its ring bonds ("&1" opens ring
// bond 1 or closes it, single), a bond prefix before it ("=", "%") for its bond to the atom
// before, and branches in brackets after it; the first atom bonds on to the label. Every atom
// must be saturated as written (its bonds and hydrogens one of its valences, the first with
// the bond on): nothing is added to a ring.
struct TRingGroup {
  struct TRingAtom {
    int32_t Elem = 0; // element index
    int32_t Charge = 0, H = 0;
  };
  std::vector<TRingAtom> Atoms;
  std::vector<TBondingEdge> Bonds; // atom indexes, bond codes
};
// False where Inner is no such ring (an unknown symbol, a ring bond not closed, an atom not
// saturated), or holds more than MaxFromTextAtoms atoms.
bool ReadRingGroup(std::u16string_view Inner, TRingGroup& Out);
// The code a ring group's atom carries in the bonding search until it is built (a group of one
// bond, entered by a single bond, as the carbon groups are).
inline constexpr int32_t RingGroupCode = cgRingGroup;
using TTextAtoms = std::vector<TTextAtom>;

// The atoms of a text in the order written, brackets repeated by their counts, each with its
// place in the text (Seq). False where the text cannot be read (an unknown symbol, a stray
// number, a bracket that does not close, nesting deeper than MaxLabelNesting, no element
// table), or reads into no atom, more than MaxFromTextAtoms, or more than MaxExpandedAtoms
// with the carbon groups expanded: nothing to bond.
bool ReadTextAtoms(std::u16string_view Text, TTextAtoms& Out);
// The same from the text's tokens, cut already.
bool ReadTextAtoms(const TLabelTokens& Tokens, TTextAtoms& Out);

// Hydrogens written as atoms of their own at the end ("SO3H", "PO3H2") belong to the atoms
// they follow: one each to the atoms before them, the last first. Empty when there are none,
// or when they would land on a carbon group or on hydrogens.
TTextAtoms WithTrailingHydrogensFolded(const TTextAtoms& Atoms);

// Ends written with a count after oxygens written with a count ("PO3Me2", "SiO3Et3") go one
// on each of the last of those oxygens, as trailing hydrogens do ("PO3H2"): the atoms with
// each such oxygen followed by its end. Empty when the text ends otherwise.
TTextAtoms WithTrailingEndsOnOxygens(const TTextAtoms& Atoms);

// The weights of the bonding search: each a bond or an arrangement that breaks a convention of
// condensed formulas, so that a bonding with it is never kept. One row each: its name, a label
// whose reading it alone decides, and what it penalises.
#define TBX_LABEL_BONDING_WEIGHTS(X)                                                               \
  X(CountedOxygensBonded, u"O2H", "an O or halogen copied by a count bonded to a copy")            \
  X(MethyleneEntered, u"NCH2", "a CH2 or CH3 multiply bonded with no prefix, but a vinyl's end")   \
  X(MetalMultiple, u"ClCFe", "a metal's multiple bond to anything but an O or S")                  \
  X(MultipleApart, u"OCNCONH", "a multiple bond no prefix writes between atoms apart, but an O's") \
  X(DoubleToOxidisedS, u"NSO2", "an N=S or C=S no prefix writes to an S with oxygens on it")       \
  X(CarbonylTakesMore, u"NC(O)", "a C(O) or C(S) entered by a multiple bond no prefix writes")     \
  X(ImineWithoutPrefix, u"NCMe2", "a bare C=N no prefix writes, but in an N=C=O or N=C=S")         \
  X(CumulatedCarbons, u"CH=CCO", "a C=C no prefix writes beside another multiple bond")            \
  X(HalogenTwice, u"Cl3CO", "a halogen with more than one bond")                                   \
  X(OxygenChain, u"OOOH", "an O bonded to two others")                                             \
  X(CountedEndsApart, u"Ph2PSCH2NHCH2CH2", "copies of an end made by a count on two atoms")        \
  X(OxygenAfterBracket, u"S(O)OSO2NH2", "an O after (O) or (S), more after it, on that atom too")  \
  X(NitrogenAboveThree, u"CH=NOOCH3", "a neutral N above three but a nitro's, azide's or diazo's") \
  X(NitrogensAboveThreeBonded, u"OCN3", "two neutral N above three side by side")                  \
  X(CountedOxygensAway, u"MeSCH2NHC(=NH)NHO2CHN", "counted oxygens off their atom and each other") \
  X(BranchAway, u"(MeO)2P(O)NHCO", "a group in brackets after one on an atom not on that atom")    \
  X(BracketBack, u"C6H4SOOTf-p", "a group in brackets after an atom bonded back along the chain")  \
  X(BracketedChalcogenBonds, u"CH3OC(O)(O)", "a bracketed O or S not hanging on its atom")         \
  X(MetalOxideGoesOn, u"PuOCH3", "a metal's one O or S with more written on the metal after it")   \
  X(CopiesSharedOut, u"NNH(Ac)2", "copies of a bracketed group made by a count on two atoms")

enum class TBondingWeight : uint8_t {
#define TBX_WEIGHT_ENUM(Name, Case, What) Name,
  TBX_LABEL_BONDING_WEIGHTS(TBX_WEIGHT_ENUM)
#undef TBX_WEIGHT_ENUM
};
inline constexpr size_t BondingWeightCount = size_t(TBondingWeight::CopiesSharedOut) + 1;

struct TBondingWeightRow {
  TBondingWeight Weight;
  std::string_view Name, What;
  std::u16string_view Case;
};
// The table, one row per weight in the order of TBondingWeight.
extern const TBondingWeightRow BondingWeights[BondingWeightCount];

// The weights switched off on the calling thread: none in the product, and the label reader
// remembers no answer while any is. A test switches one off for a scope:
//   plat::test::TScopedSet off(BondingWeightsOff(), TBondingWeightSet().set(size_t(W)));
using TBondingWeightSet = std::bitset<BondingWeightCount>;
TBondingWeightSet& BondingWeightsOff();

// How well a bonding follows the conventions, compared in this order, fewer first: the weights
// broken (never kept), copies of one atom by a count bonded to each other ("N3"), O-O bonds
// ("OOH"), a C with hydrogens entered by a multiple bond without a prefix ("=CH2"), an O or S
// that does not hang alone on the atom it is written after (C=S, S=O), atoms raised.
struct TBondingScore {
  int32_t Bad = 0, TwinBonds = 0, OxygenPairs = 0, CarbonEntry = 0, Bridges = 0, Raised = 0;
  auto operator<=>(const TBondingScore&) const = default;
};

struct TBonding {
  TBondingScore Score;
  std::vector<TBondingEdge> Edges;
  std::vector<int32_t> NH;
  std::shared_ptr<TFromTextMolecule> Mol; // finished: groups expanded, "R " on the first atom
};

// The best bondings of one reading (all of one score).
struct TBondings {
  std::vector<TBonding> Best;
  bool TooManyTies = false; // more were as good than MaxTiedBondings: the reading is undecided
  bool OverBudget = false;  // the budget ended (Best is then empty)
};

// Every bonding of Atoms (each atom bonded to the next, its branch completed, then bonded to the
// next unconsumed one) and of every valence choice that can be kept (a halogen, S, P or Se without
// an O or halogen written on it at its lowest only, boron always), the first atom entered by Bond
// (NoEnteringBond: none); IsRadical: the valences' parity must leave one bond for the attachment.
// Empty where no bonding is admissible. Each atom entered costs WorkSteps::PerBondingAtom of
// Budget.
TBondings BestBondings(TTextAtoms Atoms, int32_t Bond, bool IsRadical, TWorkBudget& Budget);

// The atoms the bonding search has entered on the calling thread so far.
uint64_t LabelBondingSteps();

// The name of a carbon group's atom ("X ", its code and carbon count in marks 1 and 2) until
// the group is expanded.
inline constexpr std::u16string_view LabelGroupAtomName = u"X ";
