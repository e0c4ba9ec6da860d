// Condensed-formula labels (CH2CH3, COOH, C(O)OCH3, SO3H) read into small molecules: the
// text is split into atoms, bracketed groups are repeated, and a bonding that fits every
// element's valences is searched for. A site-wide EXPAND.TXT rewrites abbreviations first.
// The reader's stages, in the order Create runs them: the text's policies (labelpolicy, one
// table of readings and refusals), the rules (labelrules), the label's units and the texts
// turned round (labelunits), the bonding search (labelbonding), the verdict (labelverdict);
// the label memory (labelmemo) keeps what was read.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "molecule/explabels.h"
#include "molecule/labelbonding.h"
#include "molecule/labellexer.h"
#include "molecule/labelpolicy.h"
#include "molecule/labelrules.h"
#include "molecule/labelunits.h"
#include "molecule/moleculs.h"

// A label longer than this is refused unread: fifty atoms written out, with their brackets,
// stay far below it, and the rules and splits then work on a text of bounded length.
inline constexpr size_t MaxLabelText = 1024;

class TFromTextMolecule : public TMolecule {
  TBX_COLL_CLASS(TFromTextMolecule)
public:
  TFromTextMolecule() = default;
  // The label read as a condensed formula with an "R " atom added to its first atom (the
  // attachment point). EFail, its own refusal, when the text cannot be read or bonded: more
  // than 1024 characters, a number past 255, more than 50 atoms read or 255 once carbon groups
  // are expanded, an unknown symbol, a stray number, nesting deeper than 50 brackets, no
  // admissible bonding, equally good readings that give different molecules, or more than
  // WorkSteps::Label steps of work (one budget for every stage of the label: past it the label
  // is refused, whatever readings are left). Its work is paid from Budget, the file's, in the
  // Labels stage; a label past its own steps ends that budget (its refusal is then the
  // budget's, LastLabelWork().OverBudget), as does a label read where the budget runs out or
  // has ended. The text is cut into tokens once (element with its charge, hydrogens and count;
  // bracket with its count; carbon group; bond prefix; sign) and every stage hands its reading
  // on as tokens (LastLabelWork().Tokens counts what is cut). A label is read once while the
  // rules stay loaded (for the same side and the same parameters of the calling thread): its
  // answer, or its refusal, is given again and pays again what its reading cost, so that a file's
  // budget does not depend on what was read before; a refusal because the budget ended before the
  // label's own steps did is not kept (the next call reads the label again). Any other exception
  // (out of memory, a fault of the program) leaves as itself and is not kept.
  //
  // Marks and ions. A label refused by a policy that names why gives that refusal in Why
  // ("(S)-CH(OH)Me", "C15N", "Ns"). A mass number before its atom is its isotope ("13CH3",
  // "CH(18F)2"; below the atomic number, "3CH3", nothing reads); a ring position goes on the
  // label's one C6H4 (RingPositionsPlaced). Ions written after a blank are a salt ("NMe3+ I-", "I-
  // Me3N+", a salt's rule "BF3K"): one part is read bonded to the atom, each other as a species of
  // its own (IsRadical only), all in the one molecule; where no part or two bond, or a part reads
  // neither way, it is refused.
  //
  // Readings. The EXPAND.TXT rules are applied where the label's atoms and groups start, as
  // ChangeStrAtStartsMarked says (never at an O written on an S or P: "SOMe"), also from the
  // second letter of a two-letter symbol ("NiPr2", weighed as the row SymbolFirst says); where a
  // compound rule ("OMe", "NMe2", "CO2Et") was applied, the label is read again as its plain
  // units ("EtOMeNC(O)": EtO, MeN, C(O)), and where both give a molecule they must give the same.
  // A label a rule rewrites is never read again as bare element symbols, and a generic label is
  // read only as a rule rewrites it. A sign before or after the label ("CO2-", "NMe3+", "-O2C")
  // goes on an atom as WithCharge and WithChargeOnFirst say.
  //
  // Direction. Drawn to the right of its atom (Side Right) a group is read as written, and
  // as written from the left too only where that reading has no bonding at all (its first
  // atom cannot bond: "BnO", "PivO"). Otherwise (IsRadical) it is also read as written from
  // the left, towards its atom ("MeO", "HO2C", "MeSO2", "OHC"): its units (TLabelUnit: "CF3",
  // "C(O)", "N(Me)", "O2S", "Me2N", the C=O of "Me2NOC", the hydrogens of "HOH2C" and "OHCHN")
  // in reverse order, a bracketed group's content as written or reversed too, a rule's formula
  // kept whole, a bond prefix between the same units ("PhN=N" gives "N=NPh").
  // A way of splitting that departs from the text (an O or S written last taken as the attachment,
  // "Cl3CO"; hydrogens between an O or S and the next atom left on the O or S, where chemists write
  // them as the next atom's: "OHC", "PrOHN") costs a step. The readings each way are weighed among
  // themselves (by score, then the steps; a reading with more steps wins only where the best of
  // those with the fewest that read gives its molecule too: "OSHN" turned round is no N(SH)O- where
  // NHS(O)- reads); where both ways read, the best of each must give the same molecule or the label
  // is refused ("NCO", "SCN": an isocyanate or a cyanate written towards its atom; "NHCHMeCCH"
  // drawn left, a propargylamine as written and an unsaturated imine turned round).
  //
  // Bonding. Every bonding of the atoms in text order and of every valence choice is weighed
  // (BestBondings, the bonding weights and TBondingScore). Hard limits besides the weights: no
  // two halogens bonded, no O-O bond between oxygens not written side by side, no S, P, Se or
  // halogen above its lowest valence without an O, halogen or "(S)" written on it, no double bond
  // from an S to a C or S written after it without a prefix, no hydrogen the text writes dropped;
  // a label whose only bondings break them is refused. The hydrogens and ends written last as
  // atoms of their own given to the atoms before them come first (WithTrailingHydrogensFolded,
  // WithTrailingEndsOnOxygens; as written costs a step). Where equally good bondings give
  // different molecules, or more are as good than are compared (MaxTiedBondings), the label is
  // refused.
  // Nothing depends on the order of the readings, splits or start atoms. Refused by a text
  // policy that names why, that refusal in Why (where given), from the reading or its memory.
  static std::unique_ptr<TFromTextMolecule> Create(std::u16string_view S, bool IsRadical,
                                                   TLabelSide Side, TWorkBudget& Budget,
                                                   std::optional<TLabelRefusal>* Why = nullptr);
  std::unique_ptr<TMolecule> MakeSelfCopy() const override;

  // Appends "R " bonded by a single bond to atom PosTo + 1, whose hydrogens drop by one.
  void AddRadical(int32_t PosTo);
  // Expands the carbon group atoms ("X " with a negative group code in mark 1 and the carbon
  // count in mark 2) into chains and rings; a C6H4's second neighbour goes to the ring position
  // in mark 3 (2 ortho, 3 meta, else para). FirstHasRadical: atom 1 is to get the "R "
  // atom, which counts as its first neighbour.
  void ConvertSpecials(bool FirstHasRadical);
};

// The work of the last label the calling thread gave to Create, counted so that a test
// needs no clock.
struct TLabelWork {
  uint64_t Tokens = 0;      // tokens cut from text, every stage together
  uint64_t Steps = 0;       // atoms entered by the bonding search
  int32_t Readings = 0;     // readings given to the bonding search
  int64_t Spent = 0;        // steps paid from its budget (remembered: what its reading cost)
  bool Remembered = false;  // answered from the memory
  bool OverBudget = false;  // refused because its budget ended
};
const TLabelWork& LastLabelWork();

// Runs before each reading is given to the bonding search; tests put their own code here.
// Empty in the product.
using TLabelReadingHook = void (*)();
inline TLabelReadingHook LabelReadingHook = nullptr;

// Reorders the readings of a label before they are weighed; tests put a shuffle here to
// show that no answer depends on the order. Empty in the product.
using TReadingOrderHook = void (*)(std::vector<std::u16string>& Texts);
inline TReadingOrderHook ReadingOrderHook = nullptr;

void InitFromText();
void DoneFromText();
