// Test support: a second reader of condensed-formula labels, written apart from the valence
// search, that the label tables and the label fuzz target ask as an oracle: the
// backbone atoms in the order written, each followed by what chemists write on it (its
// hydrogens and halogens, the O of CO, CO2, COO and C(O), "(O)", "(S)", "(=O)", "(=S)", the
// oxygens written after S, P, Se, N, I, Cl and Br), bracketed branches and repeated units with
// their counts, rules kept whole, bond prefixes. It takes no choice the text does not make:
// what it cannot read this way it does not read. Where both it and the label reader read a
// label, they must give the same molecule.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/workbudget.h"
#include "molecule/explabels.h"
#include "molecule/fromtext.h"
#include "molecule/labellexer.h"

// The group a rule-marked text (rule formulas between RuleStartMark and RuleEndMark) spells
// with an "R " atom on its first backbone atom (FromFarEnd false) or on its last (true). Sign:
// '+' or '~' taken off the label, 0 none: the charge of the last atom written ("NMe3+",
// "CH2NMe3+" on the N). Nil where the grammar cannot read the text. From the far end the
// text is read as the same group written from its attachment; where it leaves a choice, the
// readings that depart least from the usual way (no peroxide, no multiple bond it does
// not write) must agree. Strain (when given): the multiple bonds the reading put on atoms
// with hydrogens without a bond written ("CCH", "NCCH2" read from its far end).
// SignFirst: the sign was written before the label, at its first atom ("-O2C"): read from the
// attachment that atom carries it. Each reading is paid from Budget: its text
// (WorkSteps::PerLabelChar a character) and the molecule it builds (PerLabelAtomBuilt an
// atom), the readings compared as SameLabelMolecule charges; nil once Budget has ended.
std::unique_ptr<TFromTextMolecule> GrammarGroup(std::u16string_view Marked, char16_t Sign,
                                                bool FromFarEnd, TWorkBudget& Budget,
                                                int32_t* Strain = nullptr, bool SignFirst = false);

// The spellings of one label the grammar weighs: the rules applied where its units start
// (Marked), with a rule read across an element symbol (Across; empty where it is the same),
// and its plain units without compound rules (Plain; empty where it is the same). Sign as
// for GrammarGroup; FarEnd: the label may be written from its far end (not drawn right).
struct TGrammarTexts {
  std::u16string Marked, Across, Plain;
  char16_t Sign = 0;
  bool FarEnd = false;
  bool SignFirst = false; // the sign was written before the label
};
// True where the grammar spells Answer (the same molecule, compared exactly) from an end it
// may be read from, and the plain units, where the grammar reads them from that end, give
// that same group: a rule's reading and the text as written must not differ ("Bu3SnOMeCH").
// Where both ends read, the one that strains the text less is taken; equally strained, they
// must give the same group ("C(O)CCH", "NCO" drawn on the left: false). Its readings and
// comparisons are paid from Budget (GrammarGroup, SameLabelMolecule); false once it has ended.
bool GrammarAgrees(const TFromTextMolecule& Answer, const TGrammarTexts& Texts,
                   TWorkBudget& Budget);

// A metal (or metalloid) written with groups up to its largest valence, at least 4, in a
// rule-marked text ("SnBu3", "SnBu2Cl"): the grammar reads no rule across its symbol. False
// before the element table is loaded, and where the text does not lex.
bool MetalWithItsGroups(const TLabelTokens& t);
bool MetalWithItsGroups(std::u16string_view Marked);

// Whether a grammar reading has an uncharged atom above its highest valence ("MeO(MeO)(O)PO"
// read from its far end as a P with seven bonds, "(MeO)(O)PO(MeO)(O)PO" turned round with P-P
// bonds and more): no molecule at all.
bool HasAtomAboveItsValences(const TMolecule& M);

// Text with the hydrogen of each OH or SH written straight before another element moved onto
// that element ("PrOHN" as "PrONH", "SHCH" as "SCH2"): written towards its atom, chemists
// write the next atom's hydrogens so. Empty where there is none.
std::u16string HydrogensOnNextAtom(std::u16string_view Text);

// Where the grammar reads Label drawn on Side (as the reader's rules mark it where its units
// start, across an element symbol, or its plain units; from either end, or as written only
// where it is drawn right and its first atom bonds on), whether one of its readings is Answer,
// compared exactly (SameLabelMolecule); true where it reads none. From the far end it reads the
// text with the hydrogens of an OH or SH on the next atom (HydrogensOnNextAtom). Readings the
// reader ranks below any answer are not counted: a C=C the label does not prefix beside
// another multiple bond or an N=C=N it does not prefix, more atoms above their lowest valence
// than the answer has.
bool GrammarReadsTheAnswer(std::u16string_view Label, TLabelSide Side,
                           const TFromTextMolecule& Answer);
