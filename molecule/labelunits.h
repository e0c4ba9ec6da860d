// A label's top-level units as chemists write them (an atom with what is written on it, a
// bracketed group, a rule's formula), each holding its tokens, and the token sequences the
// bonding search reads from them: the label turned round when it is written towards its atom,
// a sign put on its atom. Works on the lexer's tokens only, never cutting text; every sequence
// it answers is at most a few times the label's length, and a bracketed group is turned round
// no deeper than a label can hold atoms.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "molecule/labellexer.h"

// Largest number of atoms a label may be read into.
inline constexpr int32_t MaxFromTextAtoms = 50;
// Every open bracket holds at least one atom, so a label nested deeper than the atom limit
// can never be read; the reader stops there instead of recursing on.
inline constexpr int32_t MaxLabelNesting = MaxFromTextAtoms;

// The halogen test (IsHalogenSymbol) on a symbol as written ("Cl") or an atom name ("CL").
bool IsLabelHalogen(std::u16string_view S);
// "O" or "S" as written.
bool IsLabelChalcogen(std::u16string_view S);

// One unit of a label as chemists write it: an atom with its charge, hydrogens and count
// (a hydrogen written before its atom, "HN", made its own), the atoms written on it
// ("SO2", "S(O)", "C(O)" where it has no hydrogens written; "CF3"; written towards its atom,
// a bracketed branch after it, "N(Me)") and the group written before it ("Me2N", "F3C"); a
// bracketed group with its count; a rule's formula; a "-"; a bond prefix written between two
// units ("N=N"). Hydrogens written after a halogen are the next atom's ("FH2C").
struct TLabelUnit {
  enum TKind { Atom, Group, Rule, Sep, Bond } Kind = Atom;
  TLabelTokens Toks;        // as read forward (a group's or rule's with its brackets and count)
  TLabelTokens InnerTokens; // a group's or rule's content
  int32_t Count = 0;        // a group's or rule's count
  int32_t Pendants = 0;   // 1: O or S written on it ("SO2", "O2S", "C(O)"); 2: halogens
  bool Isotopes = false;  // deuterium or tritium written on it ("C(D)2", "DO")
  bool Branched = false;   // a branch written after it ("N(Me)"): what follows is not on it
  bool HydrogensBefore = false;   // its hydrogens written before it ("HC" of "HCOO")
  std::vector<TLabelUnit> Before; // the group written before the atom ("(CH3)2" of "Me2N")
  TLabelToken Tok;                // an atom's token (a bond's prefix, a group's opening)
  // An atom with hydrogens written: a carbon group, its token's, or deuterium or tritium.
  bool Hydrogens() const { return Tok.Kind == TLabelToken::Carbons || Tok.H > 0 || Isotopes; }
};

// Hydrogens written on A before a bare N (B), A no H or halogen ("MeNHN", "SiHN", "OHN"): they
// may be the N's (swNitrogenHydrogensOfNext).
bool IsHydrogensBeforeNitrogen(const TLabelToken& A, const TLabelToken& B);

// The lowest of an element's valences as its symbol is written; -1 for no element.
int32_t LowestLabelValence(std::u16string_view Symbol, bool CaseSensitive);

// An atom whose hydrogens written after it leave it one bond at its lowest valence ("OH",
// "SH", "NH2"): an end of the group wherever it is written.
bool IsEndAtomToken(const TLabelToken& T);

// A bracket's or rule's content that bonds by one end ("CH3", "OCH3", "C2H5", "(C(CH3)3)"),
// as its atoms' lowest valences count (two ends: "CH2", "CF2"); false for a text with an
// unknown symbol.
bool IsTerminalGroup(const TLabelTokens& Text);

// How a label written from the left may mean its text (TSplitWays).
enum TSplitWays : uint32_t {
  // Hydrogens between O or S and the next atom are the next atom's ("OHC", "HOH2C"), and the
  // next atom's own then the atom's after it ("OHCHN": "OHC", "HN").
  swHydrogensOfNext = 1,
  // A single O or S written last is an atom of its own, the attachment ("Cl3CO").
  swLastOwn = 2,
  // Written towards its atom: oxygens written just before an S or P are its ("ClO2S"), and
  // an O just before a last carbon without hydrogens is its carbonyl ("Me2NOC").
  swWrittenTowards = 4,
  // Written towards its atom, an O just before any carbon without hydrogens is its carbonyl
  // ("ClOC", "HOOC" before more of the chain), where the carbon may also take the O after it.
  swCarbonylBefore = 8,
  // Hydrogens between an atom (no O, S or halogen) and an N are the N's: as likely as the
  // atom's, so that where both read they must give one group ("MeNHN": MeNH-N or MeN-NH;
  // "Me2SiHN": Me2SiH-N or Me2Si-NH). An O or S whose hydrogens the N so takes (with
  // swHydrogensOfNext) is a link, not hung on the atom before ("NCOHN": NC-O-NH).
  swNitrogenHydrogensOfNext = 16,
};

// The label's top-level units, split the Ways given, appended to Out; false for a text that
// does not split (a bond prefix first or last, a number standing alone, brackets that do not
// close).
bool SplitUnits(const TLabelTokens& Tokens, std::vector<TLabelUnit>& Out, uint32_t Ways = 0);

// The units in reverse order, each read from its atom (the group written before an atom after
// it); Deep: the content of bracketed groups reversed too, split the same Ways. Nothing where
// the tokens run together into a text that does not lex (AppendToken).
std::optional<TLabelTokens> ReversedUnits(const std::vector<TLabelUnit>& Units, bool Deep,
                                          uint32_t Ways = 0);

// The tokens without the marks around rules' formulas (a rule's count after its formula, as the
// text without them reads); empty where they run together into a text that does not lex.
TLabelTokens WithoutMarks(const TLabelTokens& T);

// A sign written after the label ("CO2-", "NH3+") or before it ("-O2C"), taken off Label:
// "+" or "~"; 0 when there is none (Label unchanged). Leading (when given): it was written
// before the label.
char16_t TakeSign(TLabelTokens& Label, bool* Leading = nullptr);

// A sign written before or after a label ("CO2-", "NMe3+", "-O2C") put on an atom: on the
// last one when the text ends with an atom ("COO~", "N+H3"), else on the last atom written
// ("N+(CH3)3", "CH2N+Me3"). With FirstUnit, the same within the first unit only: a text turned
// round keeps a sign written after the label on the unit written last ("SO3-" drawn towards its
// atom: never a charged carbon at the far end).
// FirstCopy: where that unit is one atom with a count ("N2+", the diazonium), on its first copy
// instead, the atom bonded on; empty for any other text.
// Nothing when the text (or its first unit) has no atom to carry it.
std::optional<TLabelTokens> WithCharge(const TLabelTokens& T, char16_t Sign, bool FirstUnit = false,
                                       bool FirstCopy = false);

// A sign written before a label whose first unit is an atom with a bracketed group or rule
// written before it ("+Me3N", "+Me2SO"), put on that atom of Units: turned round, the group
// follows the atom, which may then be no longer the last one before it ("SO(CH3)2"). NoAtom
// where the first unit is no such atom; Uncharged where it is, but charged already or counted.
enum class TSignOnAtom : uint8_t { NoAtom, Charged, Uncharged };
TSignOnAtom ChargeAtomOfGroupWrittenFirst(std::vector<TLabelUnit>& Units, char16_t Sign);

// A sign written before a label read as written put on its first atom other than hydrogen
// ("-OCH2..." read from its O is "O~CH2...", which that O cannot carry as the attachment); a
// count leaves it on the first copy. Nothing where that atom is charged already or there is none.
std::optional<TLabelTokens> WithChargeOnFirst(const TLabelTokens& T, char16_t Sign);
