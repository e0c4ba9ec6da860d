// The label reader's text policies in one table: the conventions of condensed formulas that
// decide, before any atom is bonded, whether a label is read at all (a refusal) and how its
// text is taken (a reading). Each row is one predicate over the label's tokens or units; the
// stages ask the row, never the text, so that a policy lives in one place and one test. Tests
// switch a row off to show what it alone decides; in the product every row is in force.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "molecule/labellexer.h"

struct TLabelUnit;
class TSubStrings;

// The row's enumerator, one per line of labelpolicy.def, in its order.
enum class TLabelPolicy : uint8_t {
#define LABEL_POLICY(Id, Kind, Stage, Predicate, Name, What) Id,
#include "molecule/labelpolicy.def"
};
inline constexpr size_t LabelPolicyCount = 0
#define LABEL_POLICY(Id, Kind, Stage, Predicate, Name, What) +1
#include "molecule/labelpolicy.def"
    ;

// A label a text policy refuses by name: the policy, the text it names (the stereo
// descriptor "(S)-"; the number of "C15N"; the abbreviation "Ns"; the ring position "4-") and
// what it says of it (the two symbols the number stands between, "C" and "N"; the names of the
// groups the abbreviation may mean, "pNs" and "oNs"; the label "COMeO" and its groups read as
// written and turned round, "C(=O)OCH3" and "OC(=O)CH3").
struct TLabelRefusal {
  TLabelPolicy Policy;
  std::u16string Mark;
  std::vector<std::u16string> Detail;
};

// A reading chooses how the text is taken; a refusal refuses the label.
enum class TLabelPolicyKind : uint8_t { Reading, Refusal };

// The reader's stages, in the order a label meets them: the stage that asks a row.
enum class TLabelStage : uint8_t {
  Parts,       // the label cut into a salt's parts
  Named,       // refusals named before a part is read
  Prepared,    // the part's text made ready to read (counts, ring positions, mass numbers)
  Rules,       // the rules applied where the label's units start
  Cut,         // the prepared text cut into tokens, before any reading
  TowardsAtom, // a label not drawn to the right of its atom, before it is read
  Units,       // a text split into its units
  TurnedRound, // the label read turned round, towards its atom
  Verdict,     // the readings weighed against each other and against the rules
};

// A predicate over the label's tokens alone: the stages Rules, Cut, TowardsAtom and TurnedRound ask
// their refusal rows through it, in a loop over the table, and TurnedRound its reading row.
using TLabelTokenTest = bool (*)(const TLabelTokens&);

// What the Verdict stage weighs (the reader's readings as written, across a symbol and turned
// round, and the answer they give): its rows are steps over it, asked in a loop over the table
// in sweeps: of each reading the readings weighed (Weigh), then the answer checked (Check); of
// the label its answer compared with the rules and the plain units (Compare).
struct TVerdictCase;
using TLabelVerdictStep = void (*)(TVerdictCase&);

// A part's ring positions as RingPositionsPlaced places them: whether they could be, and the
// tokens with them placed (nothing where the part writes none).
struct TPlacedPositions {
  bool Ok = true;
  std::optional<TLabelTokens> Tokens;
};

// What the Prepared stage makes ready of one part of a label, in two sweeps: Spell, before any
// refusal is named (its counts spelled out), and Place, after the meanings' rules (its ring
// positions put on their ring, as the naming placed them where it saw this text; its mass
// numbers marked). Its rows are steps over it, asked in a loop over the table in both sweeps;
// a step changes Text in its own sweep only, keeping a text it makes in Own.
struct TPreparedCase {
  enum TSweep : uint8_t { Spell, Place } Sweep = Spell;
  const TLabelCut* Text = nullptr;
  std::optional<TLabelCut>& Own;
  const TSubStrings* Rules = nullptr;
  const TPlacedPositions* Placed = nullptr; // Text's positions as the naming placed them
  bool Unplaced = false;                    // a position with no ring to go on: refused
};
using TLabelPrepareStep = void (*)(TPreparedCase&);

// Where the Rules stage may apply a rule: at a place of the label (Formula nil), after the
// token written there plainly before it (Before: nil at the start or after a rule) and at the
// token there (At); or a compound rule's formula (Formula) at a place, with the text after the
// rule's own (After). Its rows are steps over it that bar the rule there (Barred).
struct TRuleStart {
  const TLabelToken* Before = nullptr;
  const TLabelToken* At = nullptr;
  const TLabelTokens* Formula = nullptr;
  std::u16string_view After;
  bool Barred = false;
};
using TLabelRuleStep = void (*)(TRuleStart&);

// The unit an oxygen written after it is on, turned round (Host), and how many of the oxygens
// after it it keeps double-bonded (Kept): the Units stage's rows are steps over it.
struct TUnitOxygens {
  const TLabelUnit* Host = nullptr;
  int32_t Kept = 0;
};
using TLabelUnitStep = void (*)(TUnitOxygens&);

// The Parts stage's rows split each part of a label they are given into parts of its own.
using TLabelPartsStep = std::vector<TLabelTokens> (*)(const TLabelTokens&);

// What a stage that names its refusals (Named; Prepared, for a text it cannot prepare) asks of
// one part of a label: the part as written, with its counts spelled out (Cut), the rules, and
// its ring positions placed once for every row (RingPositionsPlaced).
struct TNamedText {
  std::u16string_view Part;
  const TLabelCut& Cut;
  const TSubStrings* Rules = nullptr;
  bool PositionsPlaced = true;
  std::optional<TLabelTokens> Placed; // Cut with its positions placed, where it writes any
  TLabelToken Position{};             // the position with no one ring to go on
};
// A refusal row's namer: the refusal it names for the part, or nothing.
using TLabelNamer = std::optional<TLabelRefusal> (*)(const TNamedText&);

struct TLabelPolicyRow {
  TLabelPolicy Policy;
  TLabelPolicyKind Kind;
  TLabelStage Stage;
  std::string_view Predicate; // the function its stage calls
  TLabelTokenTest Tests;      // that function where it is a token predicate; else nil
  TLabelNamer Names;          // the refusal it names, where a naming stage asks it; else nil
  TLabelVerdictStep Weighs;   // its step, where the Verdict stage asks it; else nil
  TLabelPrepareStep Prepares; // its step, where the Prepared stage asks it; else nil
  TLabelPartsStep Splits;     // its step, where the Parts stage asks it; else nil
  TLabelRuleStep Bars;        // its step, where the Rules stage asks it; else nil
  TLabelUnitStep Keeps;       // its step, where the Units stage asks it; else nil
  std::string_view Name;      // as the tests and reports name it
  std::string_view What;      // the convention, as chemists write labels
};

// The table, one row per line of labelpolicy.def in the order of TLabelPolicy.
extern const TLabelPolicyRow LabelPolicies[LabelPolicyCount];

// Whether a refusal row of Stage in force, asked through its token predicate, refuses Text
// (Rules: the text as written, where no rule rewrote it).
bool RefusedAt(TLabelStage Stage, const TLabelTokens& Text);
// Whether a reading row of Stage in force, asked through its token predicate, holds for Text
// (TurnedRound: the text is read as written only).
bool HeldAt(TLabelStage Stage, const TLabelTokens& Text);
// The refusal the first row of Stage in force with a namer names for a part, in the table's
// order; nothing where none does.
std::optional<TLabelRefusal> NamedAt(TLabelStage Stage, const TNamedText& Text);
// Each row of the Verdict stage in force with a step takes Case, in the table's order.
void WeighedAt(TLabelStage Stage, TVerdictCase& Case);
// Each row of the Prepared stage in force with a step takes Case, in the table's order.
void PreparedAt(TLabelStage Stage, TPreparedCase& Case);
// The parts of Label, split by each row of the Parts stage in force in the table's order;
// Label alone where none splits it.
std::vector<TLabelTokens> PartsAt(TLabelStage Stage, const TLabelTokens& Label);

// Whether a row of the Rules stage in force with a step bars the rule of Case there, each
// asked in the table's order.
bool BarredAt(TLabelStage Stage, TRuleStart& Case);
// The oxygens Case's host keeps, as each row of the Units stage in force with a step gives
// them (none where no row does).
int32_t KeptAt(TLabelStage Stage, TUnitOxygens& Case);

// The Rules stage's steps: no rule at an O on an S or P written plainly before it (OxideHost),
// no compound rule of an end group before an atom (EndRuleBeforeAtom). The Units stage's: the
// oxygens a host keeps (OxygensKeptOn).
void BarRuleOnOxide(TRuleStart& Case);
void BarEndRuleBeforeAtom(TRuleStart& Case);
void KeepOxygensOnHost(TUnitOxygens& Case);

// The Prepared stage's steps: in the Spell sweep, the text's counts spelled out
// (CountsSpelledOut); in the Place sweep, its ring positions placed (RingPositionsPlaced, a
// position with no ring making the case Unplaced) and then its mass numbers marked
// (MassNumbersMarked).
void SpellCounts(TPreparedCase& Case);
void PlaceRingPositions(TPreparedCase& Case);
void MarkMassNumbers(TPreparedCase& Case);

// Known's cut where T is nothing or spells Known's text; else T cut into Own.
const TLabelCut& CutOf(const std::optional<TLabelTokens>& T, const TLabelCut& Known,
                       std::optional<TLabelCut>& Own);
// The texts of Rules' rules; none without rules.
const std::vector<std::u16string>& RuleTextsOf(const TSubStrings* Rules);

// The Verdict stage's steps (defined with the reader, which holds what they weigh). Of one
// reading: weighed, the reading across a one-letter symbol is the one as written where it
// reads (WeighSymbolFirst), and the reading turned round joins those as written
// (WeighBothWays), whose refusal names both where each way reads one group; checked, the end
// atoms written first read on the atom after them (CheckLeadingEnds) and the carbonyls turned
// round (CheckCarbonyl) must give the answer's group. Of the label, compared: its rules cut it
// one way only (CompareRulesCuts), and its plain units give its group where a compound rule
// was applied (ComparePlainUnits).
void WeighSymbolFirst(TVerdictCase& Case);
void WeighBothWays(TVerdictCase& Case);
void CheckLeadingEnds(TVerdictCase& Case);
void CheckCarbonyl(TVerdictCase& Case);
void CompareRulesCuts(TVerdictCase& Case);
void ComparePlainUnits(TVerdictCase& Case);

// Whether a row is in force where its own stage asks it, on the calling thread. Tests switch
// one off (or on again), or move it to another stage: there a loop over the table asks it,
// where its predicate fits that loop, and its own stage no longer does. The reader keeps no
// answer while any row is off or moved, so none outlives the switch.
bool LabelPolicyOn(TLabelPolicy P);
void SetLabelPolicyOn(TLabelPolicy P, bool On);
bool AllLabelPoliciesOn();
TLabelStage LabelPolicyStage(TLabelPolicy P);
void MoveLabelPolicy(TLabelPolicy P, TLabelStage To);

// The predicates, each false (or the text unchanged) while its row is off; the refusals' token
// predicates and namers' predicates leave their switch to the loop of the stage that asks them
// (RefusedAt, NamedAt).

// CountsSpelledOut: the text with the counts chemists write on deuterium, tritium and
// perfluoro chains spelled out as the reader reads them ("CD3" as "C(D)3", "C2F5" as
// "CF2CF3", "F5C2" as "F3CF2C", "(CF2)5" as five CF2), as tokens; nothing where it spells none.
std::optional<TLabelTokens> CountsSpelledOut(const TLabelCut& Label);
// FirstAtomBondsOn: the first atom of the text (past the openings of rules' formulas), drawn to
// the right, can bond on past its attachment (no count, a valence of two or more left after its
// hydrogens: "NC", "ONp").
bool FirstAtomBondsOn(const TLabelTokens& Text);
// OxygensLeadOn: the oxygens an atom written before them keeps double-bonded where the label is
// turned round (two on S or Se, one on P or C; none where the atom has hydrogens other than a
// formyl's, a count, a charge, a branch or what is written on it already); 0 none kept, so
// that all its oxygens are its own.
int32_t OxygensKeptOn(const TLabelUnit& Host);
// NoRuleOnItsOxide: T (an atom token) is an S or P whose next O is its own oxide.
bool OxideHost(const TLabelToken& T);
// CompoundRuleAsEnd: a compound rule's formula is an end group and an atom is written right
// after its text: the rule is not applied there.
bool EndRuleBeforeAtom(const TLabelTokens& Formula, std::u16string_view After);
// MassNumbers: the text with each number written right before an element symbol (at the start,
// after a bracket, a "-", a sign or a bond prefix: no count of anything) marked as that atom's
// mass number ("13CH3" as IsotopeMark + "13CH3"), as tokens; nothing where it marks none.
std::optional<TLabelTokens> MassNumbersMarked(const TLabelCut& Label);
// RingPositions: a ring position written before or after the label ("o-ClC6H4", "4-MeOC6H4",
// "C6H4OMe-p") put on the one C6H4 it holds (RingPositionMark after it), and a list of places
// ("2,4-Cl2C6H3", "C6H2Me3-2,4,6") on its one C6H3 or C6H2 for the copies of the one group
// written with that count beside it, the position taken off, as tokens in Placed; nothing
// there where it writes no position or the position starts or ends one of RuleTexts
// ("1-Naph"), or the row is off. False where the position has no one ring to go on (none, two,
// a number other than 2 to 4, a list that fits no ring and group, or positions at both ends):
// the label is refused, naming the position (its token in Position, where given).
bool RingPositionsPlaced(const TLabelCut& Label, const std::vector<std::u16string>& RuleTexts,
                         std::optional<TLabelTokens>& Placed, TLabelToken* Position = nullptr);
// BenzenePlaces: the first benzene ring of Label's tokens whose groups no position places: a
// C6H4 without one ("C6H4Cl"; a rule's formula places its own), a C6H3 (positions are written
// for one group only); its index, -1 for none.
int32_t UnplacedBenzeneRing(const TLabelTokens& Label);
// CounterIons: the parts of a salt written with blanks between them ("NMe3+ I-", "N2+ BF4-")
// or a dot ("NH2·HCl", and a rule's ions after a "." in its formula); one part where there
// are none or the row is off.
std::vector<TLabelTokens> SaltParts(const TLabelTokens& Label);

// GenericLabel: a label that names a kind of group ("Ar", "Het", "X", "R'", "Q" and the like,
// blanks around ignored); GenericLabelTokens, the row's token predicate, over the text its
// tokens spell.
bool IsGenericLabel(std::u16string_view Label);
bool GenericLabelTokens(const TLabelTokens& Text);
// HeteroarylFormula: a carbon group whose ring is no group chemists write (C4H3, C3H3, C5H5)
// written straight before another element ("C4H3S" thienyl, "C4H3O" furyl).
bool HeteroarylFormula(const TLabelTokens& Text);
// SaturatedRingFormula: a saturated carbon group followed to the end of the label by
// heteroatoms alone that, at their lowest valences, bond as no chain of single bonds even with
// the attachment on them ("C4H8NO" morpholinyl, "C5H10N" piperidinyl); an oxide or acid on its
// atom ("NO2", "SO3H") and an azide ("N3") are written as such. Also such a group of four carbons
// or more with an N, C and O or S after it, ending the label ("C4H8NCO": the ring's N-carbonyl,
// or a chain's isocyanate).
bool SaturatedRingFormula(const TLabelTokens& Text);
// SymbolThenChalcogen: a two-letter element symbol with one O or S after it and nothing else
// ("NpO", "TbO", "PuS"), or a metal's symbol with its O or S (counted, or a rule's first atom)
// and more after it ("PuOCH2", "NpO2C", "Cm" before a marked "OMe").
bool SymbolThenChalcogen(const TLabelTokens& Text);
// RulesCutTwoWays: a rule (Mes) and a shorter one that begins it (Me) both start at one place
// of Label, and another rule (sBu) starts where the shorter ends and runs past the longer's
// end.
bool RulesCutTwoWays(std::u16string_view Label, const std::vector<std::u16string>& RuleTexts);
// HydroxyOrFormyl: an OH, a bare C and an O after it ("OHCOO"): turned round, the H is the O's
// (a hydroxy) or the C's (a formyl), and the two spell different groups.
bool HydroxyOrFormyl(const TLabelTokens& Text);
// NitroOrEster: an N with nothing written on it, two oxygens and a bare C ("N=NO2C", "MeNO2C"):
// turned round, the N's nitro with the C bonded on, or the C's ester on the N.
bool NitroOrEster(const TLabelTokens& Text);
// CarbonylOrPeroxide: a halogen or an OH, an O, a bare C and an O after it ("ClOCO", "HOOCO"):
// turned round, the first O is the C's carbonyl (ClC(O)O-, HOC(O)O-) or bonds on from the
// halogen or the OH (a hypochlorite, a hydroperoxide), and the two spell different groups.
bool CarbonylOrPeroxide(const TLabelTokens& Text);
// OxidesOrPeroxide: an S, Se or P followed by three oxygens, the first two written one by one
// ("SOOOCH2"), or three before one with no O after it ("CH2OOOS", "MeSO3OOS"): its oxides and
// an O on, or one oxide and a peroxide, and the two spell different groups; so does an N with
// two ending the label ("CH2NOO": the nitro, or a nitroso with an O on it).
bool OxidesOrPeroxide(const TLabelTokens& Text);
// NitrogenHydrogens: hydrogens written between an atom (no O, S or halogen) and an N at two
// places or more ("NHNHN=NHN"): turned round, each may be either atom's, and the readings are
// more than are read.
bool NitrogenHydrogens(const TLabelTokens& Text);
// StereoDescriptor: the stereo descriptor a label starts with ("(S)-", "(R,S)-", "rac-",
// "cis-", "D-"): no atom, and none the reader can tie to an atom of its group; empty where
// there is none.
std::u16string StereoDescriptorOf(std::u16string_view Label);
// CountOrMassNumber: a number written after an element (its count or its hydrogens) and right
// before another that may be that one's mass number ("C15N": C with fifteen, or C and 15N):
// within a fifth of its atomic weight, where the isotopes labels are made with lie (hydrogen
// aside, written D and T). The index of the element the number follows, or -1.
int32_t CountOrMassNumber(const TLabelTokens& Text);
// LeadingEndsAgree: where the text starts with end atoms (H, D, T, halogens) before an atom
// ("ClCFe", "HHCCN", "Cl2CH"), the text with them written after that atom, as it reads
// forward with them on it ("CClFe", "CH2CN"); empty where the text starts otherwise or the
// row is off.
TLabelTokens LeadingEndsOnNextAtom(const TLabelTokens& Text);
