// The abbreviation rules of EXPAND.TXT (OMe, NMe2, Boc, Ts rewritten into formulas before a
// label is read): loading them (the first folder with the file, else the shipped rules),
// applying them where a label's atoms and groups start, the compound rules ("OMe" around
// "Me") a label is also read without, and the conventions a reading is weighed by. A rule
// pass is one walk over the label with the rules tried at each start (and, for each that
// fits, the rules tried after it): at most the label's length times the rules' count
// squared, its result below 255 characters.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "molecule/labellexer.h"
#include "molecule/labelmemo.h"
#include "molecule/labelpolicy.h"

// What a rule's second word is: a formula (the group), a salt's formula with its ions after
// a "." ("(B~F3).K+"), the names of the groups an abbreviation may mean, between "|"
// ("pNs|oNs"): it names two groups in common use and is refused, naming them; or, after a
// leading ".", a species of its own ("TFA" .(CF3C(=O)OH)): applied only to a salt's part
// that is its text alone ("NH2·TFA"), never inside a group, where the same letters may mean
// another one (trifluoroacetyl in "NHTFA").
enum class TRuleKind : uint8_t { Formula, Salt, Meanings, Species };

// One EXPAND.TXT rule: the first word (with "@" removed) is replaced by the second.
struct TSubStrItem {
  std::u16string FOrgStrWithAuxChars;
  std::u16string FOrgStr;
  std::u16string FNewStr;
  TRuleKind Kind = TRuleKind::Formula;
  // The text is element symbols around another rule's text ("OMe", "NMe2", "CO2Et", "TBSO"):
  // the label's plain units say the same, and a count after it belongs to the inner rule.
  bool Compound = false;
  // What it writes in place of its text (an abbreviation of several meanings: the first name),
  // cut when the rule is read; Written false where that does not lex.
  TLabelTokens NewTokens{};
  bool Written = false;
  // Every occurrence, left to right; replaced text is masked with "_" ("-" stays "-") so it
  // is not matched again. Stops before the text would reach 255 characters.
  std::u16string ChangeStr(std::u16string_view Text) const;
};

// The rules compared with a place of a label on the calling thread so far, by every pass of
// the rules (the work a label's rules cost); AddRulesLooked counts those of a pass made
// elsewhere.
uint64_t LabelRulesLooked();
void AddRulesLooked(uint64_t N);

// The rules of one EXPAND.TXT in file order.
class TSubStrings {
public:
  // False when the file cannot be opened. Lines that are not exactly two words (blanks or
  // tabs between) are skipped.
  bool Read(const std::u16string& FileName);
  // The rules of a text of lines (the shipped rules), read as a file is.
  void ReadText(std::u16string_view Text);
  // Every rule in file order but the species, wherever its text occurs.
  std::u16string ChangeStr(std::u16string_view Text) const;
  // The rules only where an atom or group of the label starts, read left to right: at each
  // such place the first rule in file order whose text is there and leaves a text that
  // starts an atom, a group or another rule ("OMes": never "OMe" before an "s"), else the
  // label's own element symbol (one upper-case letter with a lower-case one after it), number
  // or character is passed over. A rule's text never starts inside an element symbol: "SnBu3"
  // is tin with three "Bu", never "S" with "nBu". A compound rule is not applied where a count
  // follows it (the inner rule's: "AcOMe2C" is AcO, Me2C) or hydrogens are written before it
  // ("H2NMe2Si" is H2N, Me2Si), nor where it is an end group with an atom written after it
  // ("ClCH2SMeN" is S, MeN). Results stay below 255 characters.
  std::u16string ChangeStrAtStarts(std::u16string_view Text) const;
  // The same with each replacement between RuleStartMark and RuleEndMark (Mark), so that a
  // reading can keep a rule's formula whole.
  // Across: where a rule's text also starts at the second letter of a two-letter symbol,
  // the symbol's first letter carrying the rule ("NiPr2" gives "N(CH(CH3)2)2").
  // Plain: no compound rule at all, the label's own units with each name rule alone
  // ("HOEt2C": HO, Et twice, C; never OEt). The reader weighs both readings.
  // Only the rules of Kind are replaced, every rule taking its text where it fits: formula
  // rules, a salt's rule being applied before (RulesApplied), and an abbreviation of several
  // meanings refused before (MeaningsIn). Applied (when given) gets the first replaced, and
  // nothing is written. As tokens: the label's own as cut, each rule's as cut when the rules
  // were read; nothing where the result does not lex. EndsTurned: for the text read from its
  // far end, an end group's compound rule that starts the text is applied before an atom too:
  // turned round it is the far end, bonded to that atom ("COMeO" is acetoxy).
  std::optional<TLabelTokens> ChangeStrAtStartsMarked(const TLabelCut& Text, bool Mark,
                                                      bool Across = false, bool Plain = false,
                                                      TRuleKind Kind = TRuleKind::Formula,
                                                      const TSubStrItem** Applied = nullptr,
                                                      bool EndsTurned = false) const;
  // The rules of Kind applied where the label's units start, unmarked; nothing where none
  // applies. A salt's ("CH2BF3K" gives "CH2(B~F3).K+": its ions are then its parts); those of
  // several meanings replaced by the formula of the first group they name (the reading taken
  // with the row TwoMeanings off).
  std::optional<TLabelTokens> RulesApplied(const TLabelCut& Text, TRuleKind Kind) const;
  // The first rule of several meanings applied where the label's units start, where the
  // reading across a two-letter symbol applies one too ("NHoNs" and "OpNs" apply none read
  // across: the nosyl their position names); nil where none is. The TwoMeanings row's
  // predicate: the stage that names it asks its switch.
  const TSubStrItem* MeaningsIn(const TLabelCut& Text) const;
  // The same, as the readings apply it.
  const TSubStrItem* MeaningsInUse(const TLabelCut& Text) const;
  // Whether Text starts with a compound formula rule's text ("COMeO": COMe), a look a rule.
  bool CompoundRuleStarts(std::u16string_view Text) const;
  // The texts of the rules applied inside a label ("Ns", "Boc"), in file order; kept as the
  // rules are read, so that no label pays for them.
  const std::vector<std::u16string>& RuleTexts() const { return FRuleTexts; }
  // The species rule whose text is the whole of Text ("TFA"), or nil.
  const TSubStrItem* SpeciesNamed(std::u16string_view Text) const;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }

  std::vector<TSubStrItem> FItems;

private:
  void AddLine(std::u16string_view Line);
  void MarkCompoundRules();

  std::vector<std::u16string> FRuleTexts;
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

// The loaded rules with the memory of the labels read under them, shared by the readers
// using them: a reload or shut-down drops the reference under the rules' lock, and the last
// reader still holding them frees them.
struct TLoadedRules {
  TSubStrings Rules;
  TLabelMemo Memo;
};
// The loaded rules, loading them when none are yet: from the first folder that has the file
// (a file found takes precedence), else the shipped rules. Nil while neither is there; the
// search is repeated at the next call. Safe from several threads.
std::shared_ptr<TLoadedRules> LoadedRules();
// The same rules alone: they live while a caller holds them, also past FreeExpandRules.
std::shared_ptr<const TSubStrings> ExpandRules();
// Forgets the loaded rules and the labels read under them (shut-down; tests; a reload).
void FreeExpandRules();
