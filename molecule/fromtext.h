// Condensed-formula labels (CH2CH3, COOH, C(O)OCH3, SO3H) read into small molecules: the
// text is split into atoms, bracketed groups are repeated, and a bonding that fits every
// element's valences is searched for. A site-wide EXPAND.TXT rewrites abbreviations first.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "molecule/explabels.h"
#include "molecule/labellexer.h"
#include "molecule/moleculs.h"

// Largest number of atoms a label may be read into, and the time all its readings may take.
inline constexpr int32_t MaxFromTextAtoms = 50;
inline constexpr uint32_t FromTextTimeLimitMs = 2000;
// A label longer than this is refused unread: fifty atoms written out, with their brackets,
// stay far below it, and the rules and splits then work on a text of bounded length.
inline constexpr size_t MaxLabelText = 1024;

// One EXPAND.TXT rule: the first word (with "@" removed) is replaced by the second.
struct TSubStrItem {
  std::u16string FOrgStrWithAuxChars;
  std::u16string FOrgStr;
  std::u16string FNewStr;
  // The text is element symbols around another rule's text ("OMe", "NMe2", "CO2Et", "TBSO"):
  // the label's plain units say the same, and a count after it belongs to the inner rule.
  bool Compound = false;
  // Every occurrence, left to right; replaced text is masked with "_" ("-" stays "-") so it
  // is not matched again. Stops before the text would reach 255 characters.
  std::u16string ChangeStr(std::u16string_view Text) const;
};

// The rules of one EXPAND.TXT in file order.
class TSubStrings {
public:
  // False when the file cannot be opened. Lines that are not exactly two words (blanks or
  // tabs between) are skipped.
  bool Read(const std::u16string& FileName);
  // The rules of a text of lines (the shipped rules), read as a file is.
  void ReadText(std::u16string_view Text);
  void AddLine(std::u16string_view Line);
  // Every rule in file order, wherever its text occurs.
  std::u16string ChangeStr(std::u16string_view Text) const;
  // The rules only where an atom or group of the label starts, read left to right: at each
  // such place the first rule in file order whose text is there, else the label's own
  // element symbol (one upper-case letter with a lower-case one after it), number or
  // character is passed over. A rule's text never starts inside an element symbol: "SnBu3"
  // is tin with three "Bu", never "S" with "nBu". Results stay below 255 characters.
  std::u16string ChangeStrAtStarts(std::u16string_view Text) const;
  // The same with each replacement between RuleStartMark and RuleEndMark (Mark), so that a
  // reading can keep a rule's formula whole.
  // Across: where a rule's text also starts at the second letter of a two-letter symbol,
  // the symbol's first letter carrying the rule ("NiPr2" gives "N(CH(CH3)2)2").
  // Plain: no compound rule at all, the label's own units with each name rule alone
  // ("HOEt2C": HO, Et twice, C; never OEt). The reader weighs both readings.
  std::u16string ChangeStrAtStartsMarked(std::u16string_view Text, bool Mark,
                                         bool Across = false, bool Plain = false) const;
  // Marks the compound rules (Read and ReadText do it; AddLine alone does not).
  void MarkCompoundRules();
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }

  std::vector<TSubStrItem> FItems;
};

// The folders EXPAND.TXT is looked for in, in order: the installation's root folder (when
// there is one), then the folder above this module's (where an installation's root is when
// the module sits in a folder of it, and where the builds put the shipped rules). Never the
// current folder. Tests put their own folders here.
using TExpandFoldersHook = std::vector<std::u16string> (*)();
inline TExpandFoldersHook ExpandFoldersHook = nullptr;
std::vector<std::u16string> ExpandRuleFolders();
// The text of the rules the product ships, built into it: a label such as "OPr" or "NHAc"
// is then never read as praseodymium or actinium where no EXPAND.TXT is found. Empty when
// the resource is missing. Tests put their own text (or none) here.
std::u16string ShippedExpandRulesText();
using TExpandBuiltInHook = std::u16string (*)();
inline TExpandBuiltInHook ExpandBuiltInHook = ShippedExpandRulesText;
// The loaded rules, loading them when none are yet: from the first folder that has the file
// (a file found takes precedence), else the shipped rules. Nil while neither is there; the
// search is repeated at the next call. Safe from several threads: the rules live while a
// caller holds them, also past FreeExpandRules.
std::shared_ptr<const TSubStrings> ExpandRules();
// Forgets the loaded rules and the labels read under them (shut-down; tests; a reload).
void FreeExpandRules();

class TFromTextMolecule : public TMolecule {
  TBX_COLL_CLASS(TFromTextMolecule)
public:
  TFromTextMolecule() = default;
  // The label read as a condensed formula with an "R " atom added to its first atom (the
  // attachment point). EFail, its own refusal, when the text cannot be read or bonded: more
  // than 1024 characters, a number past 255, more than 50 atoms read or 255 once carbon groups
  // are expanded, an unknown symbol, a stray number, nesting deeper than 50 brackets, no
  // admissible bonding, equally good readings that give different molecules, or 2000 ms spent
  // (one deadline for every stage of the label: a time-out refuses it, whatever readings are
  // left). The text is cut once into tokens (element with its charge, hydrogens and count;
  // bracket with its count; carbon group; rule formula; bond prefix; sign); every stage works
  // on them. A label is read once while the rules stay loaded (for the same side and the same
  // parameters of the calling thread): its answer, or its refusal, is given again; a refusal
  // for time is not kept (the next call reads the label again). Any other exception (out of
  // memory, a fault of the program) leaves as itself and is not kept.
  //
  // Readings. The EXPAND.TXT rules are applied where the label's atoms and groups start
  // (ChangeStrAtStarts), never at an O written on an S or P ("SOMe" is methylsulfinyl); where a
  // rule's text also fits from the second letter of a two-letter symbol ("NiPr2": N with two
  // "iPr"), that reading is weighed too; by convention an element with rule groups up to its
  // largest valence, at least 4, is that element ("SnBu3", "SnBu2Cl": tin), else the one-letter
  // reading goes first ("OsBu": sec-butoxy, "SnBu": butylthio). Where a compound rule (element
  // symbols around another rule's text: "OMe", "NMe2", "CO2Et") was applied, the label is read
  // again as its plain units, each name rule alone ("EtOMeNC(O)": EtO, MeN, C(O)); where both
  // give a molecule they must give the same. A label a rule rewrites is never read again as
  // bare element symbols, and a generic label is read only as a rule rewrites it. A sign before
  // or after the label ("CO2-", "NMe3+", "-O2C") is the charge of the last atom when the text
  // ends with one ("COO~"), else of the first.
  //
  // Direction. Drawn to the right of its atom (Side Right) a group is read as written only.
  // Otherwise (IsRadical) it is also read as written from the left, towards its atom ("MeO",
  // "HO2C", "MeSO2", "OHC"): its units in reverse order, each unit an atom with its charge,
  // hydrogens and count, the O, S or halogens written on it ("CF3", "C(O)"), an S or P with its
  // own oxygens ("SO2", "S(O)", "O2S"), the group written before it with a count ("Me2N",
  // "F3C": turned round "N(CH3)2", "CF3") and the O before a last carbon ("Me2NOC": the C=O), a
  // hydrogen written before its atom made its own ("HOH2C" gives "CH2OH"), a bracketed group
  // (its content as written or reversed too), or a rule's formula kept whole. A way of
  // splitting that departs from the text (an O or S written last taken as the attachment,
  // "Cl3CO"; hydrogens between an O or S and the next atom taken as that atom's, "OHC") costs a
  // step. The readings each way are weighed among themselves (by 2 to 5 below, then the steps),
  // the best of each way against the other by 2 to 5 alone: where both are as good they must
  // give the same molecule or the label is refused ("NCO", "SCN": an isocyanate or a cyanate
  // written towards its atom).
  //
  // Bonding. Every bonding of the atoms in text order (each atom bonded to the next, its branch
  // completed, then bonded to the next unconsumed one) and of every valence choice is weighed.
  // Hard limits: no halogen with more than one bond and no two halogens bonded, no O-O bond
  // between oxygens not written side by side, no O bonded to two others, no bond between copies
  // of one O or halogen made by a count ("O3", "F2"), no S, P, Se or halogen above its lowest
  // valence without an O or halogen written on it, no CH2 or CH3 entered by a multiple bond
  // without a prefix, no hydrogen the text writes dropped, ends written with a count ("F3",
  // "(CH3)2") on one atom; a label whose only bondings break them is refused. Then, fewer
  // first: (1) the hydrogens written last as atoms of their own ("SO3H", "PO3H2") given one
  // each to the atoms before them (as written costs a step); (1a) bonds between copies of one
  // atom made by a count ("N3", "(CH2)3"); (2) O-O bonds ("OOH", "C(O)OOH"); (3) a CH entered
  // by a multiple bond without a prefix ("CCH"); (4) an O or S without hydrogens written after
  // an atom other than O without hydrogens not hanging on it alone (C=S, S=O rather than a
  // chain through them); (5) atoms above their lowest valence. Where equally good bondings give
  // different molecules, or more are as good than are compared (64), the label is refused.
  // Nothing depends on the order of the readings, splits or start atoms.
  static std::unique_ptr<TFromTextMolecule> Create(std::u16string_view S, bool IsRadical,
                                                   TLabelSide Side = TLabelSide::Unknown);
  std::unique_ptr<TMolecule> MakeSelfCopy() const override;

  // Appends "R " bonded by a single bond to atom PosTo + 1, whose hydrogens drop by one.
  void AddRadical(int32_t PosTo);
  // Expands the carbon group atoms ("X " with a negative group code in mark 1 and the carbon
  // count in mark 2) into chains and rings. FirstHasRadical: atom 1 is to get the "R "
  // atom, which counts as its first neighbour.
  void ConvertSpecials(bool FirstHasRadical);
};

// The work of the last label the calling thread gave to Create, counted so that a test
// needs no clock.
struct TLabelWork {
  uint64_t Tokens = 0;      // tokens cut from text, every stage together
  uint64_t Steps = 0;       // atoms entered by the bonding search
  int32_t Readings = 0;     // readings given to the bonding search
  bool Remembered = false;  // answered from the memory
  bool TimedOut = false;    // refused because the deadline passed (never remembered)
};
const TLabelWork& LastLabelWork();

// Runs before each reading is given to the bonding search; tests move a test clock here.
// Empty in the product.
using TLabelReadingHook = void (*)();
inline TLabelReadingHook LabelReadingHook = nullptr;

// Reorders the readings of a label before they are weighed; tests put a shuffle here to
// show that no answer depends on the order. Empty in the product.
using TReadingOrderHook = void (*)(std::vector<std::u16string>& Texts);
inline TReadingOrderHook ReadingOrderHook = nullptr;

// A label that names a kind of group rather than one structure ("Ar", "Het", "X", "R'",
// "Q" and the like, blanks around ignored): read only as EXPAND.TXT rewrites it, otherwise
// refused like any label that cannot be read.
bool IsGenericLabel(std::u16string_view Label);

// The label's top-level units in reverse order ("(CH3)2N" gives "N(CH3)2", "HO2C" gives
// "CO2H", "ClO2S" gives "SO2Cl"): a label written from the left read from its attachment
// point. An atom keeps the hydrogens and the count written after it and the O, S or
// halogens written on it ("(CH3)S(O)" gives "S(O)(CH3)"); a hydrogen written before its
// atom ("BocHN", "HOH2C") becomes its own. Empty for a text with fewer than two units, a
// bond prefix, or brackets that do not close.
std::u16string LeftWrittenReversed(std::u16string_view Text);

void InitFromText();
void DoneFromText();
