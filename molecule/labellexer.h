// The one place a condensed-formula label's text is cut: element symbols with their charge,
// hydrogens and count, carbon groups (C2H5), brackets with their counts, rule marks, bond
// prefixes, signs. Every stage of the label reader and the condensed-formula grammar work on
// these tokens. Two passes read the characters themselves: the rules find their texts in the
// label's (labelrules), and the last check (labelaudit) spells the text apart from the reader
// on purpose, so that one fault cannot pass both.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Marks around a rule's formula in a marked text (characters no label is read with).
inline constexpr char16_t RuleStartMark = u'\uE000';
inline constexpr char16_t RuleEndMark = u'\uE001';
// Before a mass number written before its atom ("13CH3" is read as "\uE00213CH3"), so that no
// count of an atom written before it takes the number when the text is turned round.
inline constexpr char16_t IsotopeMark = u'\uE002';
// After a C6H4 with the ring position of its second neighbour ("C6H4\uE0032" ortho, 3 meta,
// 4 para), as a position written before or after the label puts it ("o-ClC6H4", "C6H4OMe-p").
inline constexpr char16_t RingPositionMark = u'\uE003';

// Every number in a label (count, hydrogens, charge, carbons) stays at or below this; a
// larger one refuses the label before anything is built from it.
inline constexpr int32_t MaxLabelNumber = 255;

struct TLabelToken {
  enum TKind : uint8_t {
    Element,   // symbol with its charge, hydrogens and count
    Carbons,   // carbon group CnHm (Code, Carbons, GroupH)
    Open,      // "(", "[", "{"
    Close,     // ")", "]", "}" with its count
    RuleOpen,  // RuleStartMark
    RuleClose, // RuleEndMark with its count
    Prefix,    // "=", "%", "*": the bond that enters the next atom
    Separator, // "-"
    Sign,      // "+" or "~" not written on an atom
    Number,    // a number standing alone
    Other,     // anything else (a lower-case letter, a stray quote)
    Ring,      // a ring written out between "<" and ">" (Inner), attached by its first atom
    // Marks around a label, cut only where asked for (LeadingLabelMark, TrailingRingPosition):
    Mark,    // a stereo descriptor before it ("(S)-", "(R,S)-", "rac-", "cis-", "D-")
    Position // a ring position before or after it ("4-", "p-", "-o"); Count 2 to 6, 0 for a
             // list ("2,4-") or a number past 6
  } Kind = Other;
  size_t Pos = 0, Len = 0; // the token's text in the label
  std::u16string Symbol;   // an element's symbol as written, quotes taken off; a mark's text
  std::u16string Inner;    // a ring's atoms and bonds, the brackets taken off
  bool Quoted = false;
  int32_t Mass = 0;                  // an element's mass number written before it; 0 none
  int32_t Charge = 0;                // written on the element; +n or -n
  int32_t H = 0;                     // hydrogens written after the element
  int32_t Count = 0;                 // count after an element, a bracket or a rule; 0 none
  int32_t Code = 0, CarbonCount = 0; // a carbon group
  int32_t RingPosition = 0;          // a C6H4's: where its second neighbour sits (2, 3, 4)
  int32_t RingPlaces = 0;            // a C6H3's or C6H2's: bit p for each place (2 to 6) of a group
  int32_t Bond = 0;                  // a prefix's bond code (bcDouble, bcTriple)
  char16_t Char = 0;                 // brackets, separators, signs, others
};
using TLabelTokens = std::vector<TLabelToken>;
// A token made by a stage rather than cut: a bracket, mark or number (Char, Count); an element
// written with Symbol and Count.
TLabelToken MadeToken(TLabelToken::TKind Kind, char16_t Char = 0, int32_t Count = 0);
TLabelToken ElementToken(std::u16string_view Symbol, int32_t Count = 0);
// An element written plainly, unquoted and uncharged, with H hydrogens and a count of Count;
// where Symbol is given, that element.
bool IsPlainAtom(const TLabelToken& T, std::u16string_view Symbol = {}, int32_t H = 0,
                 int32_t Count = 0);

// The mark a label starts with, its text in Symbol: a stereo descriptor in brackets ("(S)-",
// "(2R,3S)-", "(E)-", "(±)-"; the "-" may be left out before a group's first letter) or as a
// word before a "-" ("rac-", "cis-", "trans-", "D-", "L-", "E-"), or a ring position before a
// "-" ("4-", "p-", "o-", "2,4-"). False where it starts with none.
bool LeadingLabelMark(std::u16string_view T, TLabelToken& Tok);
// A ring position a label ends with after a "-" ("-p", "-4"). False where there is none.
bool TrailingRingPosition(std::u16string_view T, TLabelToken& Tok);
// The whole text as tokens; false as TLabelCut::At.
bool LexLabel(std::u16string_view T, TLabelTokens& Out);
// The same, none where it does not lex.
TLabelTokens LexedLabel(std::u16string_view T);
// T appended to Out as the lexer reads the two written together: where T's text would run on
// into the last token ("N" and "H2", "CH3" and a count, "C2" and "H5"), those two are cut again
// as one text; the positions follow the text written back (TokenText). False where that text
// does not lex.
bool AppendToken(TLabelTokens& Out, const TLabelToken& T);
bool AppendTokens(TLabelTokens& Out, std::span<const TLabelToken> T);
// A text whose tokens are cut where a stage asks for them, each start once however many stages
// ask: the stages that read one text share it instead of cutting the text again. Made of tokens
// (a stage's reading), it holds them and cuts only where a stage asks inside one.
class TLabelCut {
public:
  explicit TLabelCut(std::u16string_view T) : Text(T), State(Text.size()), Tokens(Text.size()) {}
  explicit TLabelCut(const TLabelTokens& T);
  const std::u16string Text;
  // The token starting at P (< Text.size()); nil for a number past MaxLabelNumber or a count of
  // 0 on an element ("O0"): the label is refused.
  const TLabelToken* At(size_t P) const;
  // The whole text as tokens; false as LexLabel.
  bool All(TLabelTokens& Out) const;
  // The tokens from From to To appended to Out, the last cut again where it runs past To;
  // false where that does not lex.
  bool Between(size_t From, size_t To, TLabelTokens& Out) const;

private:
  mutable std::vector<uint8_t> State; // by start: 0 not cut yet, 1 cut, 2 refused
  mutable std::vector<TLabelToken> Tokens;
};
// The tokens cut on the calling thread so far, by every entry above (the work a label costs).
uint64_t LabelTokensLexed();

// A count as written: nothing for one or none.
std::u16string CountText(int32_t N);
// A token written back as text (the reader's own spelling: "~" for a minus charge).
std::u16string TokenText(const TLabelToken& T);
std::u16string TokensText(std::span<const TLabelToken> T);
// The index of the token closing the bracket (or rule) opened at I; Tokens.size() when none.
size_t MatchingClose(const TLabelTokens& Tokens, size_t I);

// The carbon group codes: negative, where an atom of a label holds an element index (the group's
// "X " atom carries its code in mark 1). The chains and rings they expand to:
enum : int32_t {
  cgAlkyl = -1,           // CnH2n+1: a chain (C2H5)
  cgAlkylene = -2,        // CnH2n: a chain bonded at both ends (C2H4)
  cgCycloalkyl = -3,      // CnH2n-1, n above 2: a saturated ring (C6H11)
  cgAryl = -4,            // CnHn-1, n even from 4: a ring of alternating bonds (C6H5)
  cgPhenylene = -5,       // C6H4, bonded at 1 and 4
  cgBenzenetriyl = -6,    // C6H3, bonded at 1, 3 and 5
  cgBenzenehexayl = -7,   // C6 with no hydrogen, bonded at every carbon
  cgOddRing = -8,         // CnHn, n odd: a ring of alternating bonds from a single (C5H5)
  cgRingGroup = -9,       // a ring written out in a rule's formula (RingGroupCode)
  cgBenzenetetrayl = -10, // C6H2, bonded at 1, 2, 4 and 6 unless placed
};
// A benzene ring's code: C6H4, C6H3, C6H2 or C6.
constexpr bool IsBenzeneCode(int32_t Code) {
  return Code == cgPhenylene || Code == cgBenzenetriyl || Code == cgBenzenetetrayl ||
         Code == cgBenzenehexayl;
}
// The places a ring's groups take as a mask (bit p for place p, 2 to 6) from their numbers
// ("2,4"); 0 where a number is repeated or outside 2 to 6.
int32_t RingPlacesOf(std::u16string_view Numbers);
// The places of a mask as digits ("24").
std::u16string RingPlacesText(int32_t Places);
// The carbon group code of CnHm; 0 when the pair is no group.
int32_t CarbonGroupCode(int32_t N, int32_t M);
// The bonds a carbon group of code Code makes: 2 for the divalent ones (alkylene, phenylene), 3
// for benzenetriyl, 4 for benzenetetrayl, 6 for benzenehexayl, else 1.
int32_t GroupValence(int32_t Code);
// The valences an atom of a label takes, lowest first: a carbon group's one (Code below 0),
// else those the valence table lists for the element of that index (none where it holds none);
// with a Charge, those the valence model gives the ion (IonModelValences: N+ 4, S+ 3 and 5).
std::vector<int32_t> LabelValences(int32_t Code, int32_t Charge = 0);
