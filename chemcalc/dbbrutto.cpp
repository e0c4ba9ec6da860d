/*
 * Turns molecules and formula texts into sorted collections of atom counts, and these into texts,
 * masses and comparison results. A text loses its markup and its mass sub-names, the rest runs
 * through a seven-state parser that fills the collection, and the sub-names are added last. A
 * molecule is counted atom by atom; labels and sub-molecules are first filled into a scratch
 * collection and then merged by AddFormula. Formulas of compared texts are kept in a per-thread
 * cache. ElementTable must be set before any of this, since without it no element name is known.
 */
#include "chemcalc/dbbrutto.h"

#include <cstdlib>
#include <limits>
#include <regex>
#include <vector>

#include "chemcalc/formmarkup.h"
#include "chemcalc/masscalc.h"
#include "core/zyxstr.h"
#include "molecule/atomsubmol.h"
#include "molecule/elements.h"
#include "molecule/explabels.h"
#include "molecule/fromtext.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molbrutto.h"
#include "molecule/molhooks.h"
#include "molecule/threadobjects.h"
#include "resources/chemcalc_ids.h"

namespace {

constexpr char16_t MiddleDot = u'\u00B7';
constexpr char16_t Terminator = u'\0';

// Sums and products are formed in 64 bits and tested here before they are narrowed, since overflow
// of a signed 32-bit count would be undefined.
bool Fits(int64_t V) {
  return V >= std::numeric_limits<int32_t>::min() && V <= std::numeric_limits<int32_t>::max();
}

// Nil for an empty name, for more than two characters and while there is no element table. Blanks
// are not trimmed here; callers whose names may be padded do it first.
const TElement* LookupSymbol(std::u16string_view Name) {
  if (!ElementTable || Name.empty() || Name.size() > 2) return nullptr;
  return ElementTable->SearchName(Name, false);
}

// Appends a digit to a decimal text; false when the number would leave 32 bits.
bool AppendDigit(std::u16string& Text, char16_t Digit) {
  // A leading minus sign of a charge is skipped, so the limit holds for the size of the number.
  // "214748364" plus "8" would be 2147483648, one above the limit, and is refused.
  int64_t v = 0;
  for (char16_t c : Text)
    if (IsAsciiDigit(c)) v = v * 10 + (c - u'0');
  if (v * 10 + (Digit - u'0') > std::numeric_limits<int32_t>::max()) return false;
  Text += Digit;
  return true;
}

bool HasMonomers(const TMolecule* Mol) {
  // A list that exists but is empty counts as no monomers.
  return Mol->MonomersOrNil() && Mol->MonomersOrNil()->Count() > 0;
}

// The comparison keys the formula reads (monomers, distributed charges).
void PrepareFormulaKeys(TMolecule* Mol) { Mol->PrepareForCompare(false, false); }

std::unique_ptr<TBruttoFormulaItem> CloneItem(const TBruttoFormulaItem& It) {
  // The name is set afterwards, because the constructor looks names up and would turn a mass
  // item's "+15.99" into "?".
  auto c = std::make_unique<TBruttoFormulaItem>(u"", It.Count, It.Isotope, It.Charge);
  c->Order = It.Order;
  c->Name = It.Name;
  c->Mass = It.Mass;
  return c;
}

// Decimal, zero-padded on the left to 3 digits ("-01" never: "-001").
std::u16string Pad3(int32_t V) {
  // Widened first, as the lowest 32-bit value has no positive counterpart in 32 bits. Numbers of
  // more than three digits stay whole: 1000 gives "1000".
  std::u16string s = IntStr(std::llabs(int64_t{V}));
  while (s.size() < 3) s.insert(s.begin(), u'0');
  return V < 0 ? u"-" + s : s;
}

// ---- The UTF-8 form of a text for the mass sub-name expression ----

// Each UTF-16 unit (or pair) as UTF-8; Units[b] is the UTF-16 offset of byte b. Lone
// surrogates are written as three bytes of their own, so offsets always map back.
std::string Utf8WithOffsets(std::u16string_view S, std::vector<size_t>& Units) {
  std::string out;
  Units.clear();
  for (size_t i = 0; i < S.size(); ++i) {
    uint32_t c = S[i];
    // Kept before a surrogate pair moves i on, so all four bytes of the pair map back to its first
    // unit.
    size_t at = i;
    // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate without
    // its partner falls through and is written as it stands.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < S.size() && S[i + 1] >= 0xDC00 && S[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (S[++i] - 0xDC00);
    auto put = [&](uint32_t b) {
      out += static_cast<char>(b);
      Units.push_back(at);
    };
    if (c < 0x80) {
      put(c);
    } else if (c < 0x800) {
      put(0xC0 | (c >> 6));
      put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      put(0xE0 | (c >> 12));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
    } else {
      put(0xF0 | (c >> 18));
      put(0x80 | ((c >> 12) & 0x3F));
      put(0x80 | ((c >> 6) & 0x3F));
      put(0x80 | (c & 0x3F));
    }
  }
  // One entry past the last byte, so that a match reaching the end of the text can be mapped back
  // too.
  Units.push_back(S.size());
  return out;
}

// Mass sub-names at the start or after a middle dot: "[+15.99]", "[-CH3]". The lazy
// quantifier ends a sub-name at its first "]".
const std::regex& MassSubNameExpr() {
  // Formula texts only: the shut-down never reaches it.
  static const std::regex expr("(^|\xC2\xB7)(\\[([+-].+?)\\])", std::regex::ECMAScript);
  return expr;
}

// Cuts the mass sub-names out of Text (each with a middle dot right before it) and
// collects them, matched against the text as it was before any cutting.
void CutMassSubNames(std::u16string& Text, std::vector<std::u16string>& SubNames) {
  std::vector<size_t> units;
  const std::string utf8 = Utf8WithOffsets(Text, units);
  std::u16string rest;
  size_t from = 0;
  for (auto it = std::sregex_iterator(utf8.begin(), utf8.end(), MassSubNameExpr());
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    // Group 2 is the bracket with its contents but without the dot, and its byte positions are
    // turned into UTF-16 offsets.
    size_t b = units[m.position(2)], e = units[m.position(2) + m.length(2)];
    SubNames.emplace_back(Text.substr(b, e - b));
    // The dot goes with its sub-name: "C2H6·[+15.99]" leaves "C2H6" and not a trailing dot.
    if (b > 0 && Text[b - 1] == MiddleDot) --b;
    // For two sub-names in a row b equals from, and an empty piece is appended.
    if (b >= from) rest.append(Text, from, b - from);
    from = e;
  }
  rest.append(Text, from, std::u16string::npos);
  Text = std::move(rest);
}

// With the label reader at work, a label it gave no molecule for was refused by it; a mass
// sub-name ("[+15.9949]") is never its to read.
bool LabelReadingRefused(std::u16string_view Label) {
  // Without both hooks no label has been tried, so none counts as refused and the formula parser
  // gets its turn.
  return AtomLabelMolHook && LabelMoleculeHook &&
         !TMarkushMassCalculator::IsMarkushMassSubName(Label);
}

// A text that is one bracketed formula: its first bracket closes at its last character.
bool OneBracketedFormula(std::u16string_view Text, std::u16string& Inner) {
  if (!TMarkushMassCalculator::IsSubNameInBrackets(Text)) return false;
  const char16_t open = Text.front(), close = Text.back();
  // In "(13)CH3(+)" the first bracket closes at index 3, not at the end, so the isotope and charge
  // groups are left for the parser.
  int32_t depth = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == open) ++depth;
    else if (Text[i] == close && --depth == 0) {
      if (i + 1 != Text.size()) return false;
      break;
    }
  }
  return TMarkushMassCalculator::ExtractSubNameInBrackets(Text, Inner);
}

std::u16string ErrorText(uint32_t MessageId, std::u16string_view Work, size_t Pos) {
  // The terminator is added for the parser only and must not show in a message.
  std::u16string text(Work.substr(0, Work.find(Terminator)));
  // The mark goes behind the offending character. In "CHx" the unknown symbol shows only at the
  // terminator, position 3, so the place is held to the end of the text: "CHx<<<".
  text.insert(std::min(Pos + 1, text.size()), u"<<<");
  return LoadStrById(MessageId) + u": " + text;
}

// ---- The seven-state parser ----

enum TParseState : uint8_t {
  psItemStart,    // 0: start of an item
  psCapital,      // 1: one capital read
  psTwoLetters,   // 2: two letters read
  psCount,        // 3: count digits
  psIsotope,      // 4: isotope label
  psPending,      // 5: a capital kept pending (IgnoreUpcase only)
  psCharge,       // 6: charge group
};

// The message goes by the state the parser failed in, not by the character that stopped it.
uint32_t StateMessage(TParseState State) {
  switch (State) {
    case psCount:
      return IDS_BRUTTO_INVALID_ATOM_COUNTER;
    case psIsotope:
      return IDS_BRUTTO_INVALID_ISOTOPE_LABEL;
    case psCharge:
      return IDS_BRUTTO_INVALID_CHARGE_LABEL;
    default:
      return IDS_BRUTTO_INVALID_ATOM_NAME;
  }
}

// Gathers the texts of one item until the next name, a group or the end shows that it is over;
// Complete then turns them into an item of F. Run resets the state but not the names, the pending
// capital or the flags, so each text needs a parser of its own.
class TBruttoParser {
public:
  TBruttoParser(TBruttoFormulaColl& F, bool IgnoreUpcase, bool AtomLongName)
      : F(F), IgnoreUpcase(IgnoreUpcase), AtomLongName(AtomLongName) {}

  // Runs over Work (terminator included); false with the state and position of the error.
  bool Run(std::u16string_view Work, TParseState& State, size_t& Pos);

private:
  // Takes one character. False is an error; Stop ends the run without one.
  bool Step(std::u16string_view Work, size_t I, TParseState& State, bool& Stop);
  bool Complete();
  bool NameCheck(std::u16string_view N) const;
  bool Resolve();
  bool OpenGroup(std::u16string_view Work, size_t I, TParseState& State);
  // A capital starts a name (state 1); anything else is an error.
  bool StartName(char16_t C, TParseState& State) {
    if (!IsAsciiUpper(C)) return false;
    Name.assign(1, C);
    State = psCapital;
    return true;
  }

  TBruttoFormulaColl& F;
  bool IgnoreUpcase, AtomLongName;
  std::u16string Name, CountText, IsoText, ChargeText;
  // The second of two capitals, held back until the next character tells whether it ends a symbol
  // or starts one; 0 when nothing is held.
  char16_t Pending = 0;
  // Set by the first lower-case letter that follows a capital and not cleared again: from there on
  // the text is taken to use case properly, and capitals are no longer held back.
  bool LowerSeen = false;
  // Holds for the one character after the ")" of a charge group.
  bool AfterCharge = false;
};

bool TBruttoParser::Run(std::u16string_view Work, TParseState& State, size_t& Pos) {
  State = psItemStart;
  // The terminator is stepped through like any other character; that is what completes the last
  // item.
  for (Pos = 0; Pos < Work.size(); ++Pos) {
    bool stop = false;
    if (!Step(Work, Pos, State, stop)) return false;
    if (stop) break;
  }
  return true;
}

// The counts, isotope and charge read go into the item of the name (merged into one of the
// same order and isotope); false for a number that does not parse or an unknown name.
bool TBruttoParser::Complete() {
  // A missing count means 1, a missing isotope or charge 0.
  int32_t count = 1, iso = 0, charge = 0;
  bool ok = (CountText.empty() || TryParseInt(CountText, count)) &&
            (IsoText.empty() || TryParseInt(IsoText, iso)) &&
            (ChargeText.empty() || TryParseInt(ChargeText, charge));
  // Cleared before the tests below, so that a number of this item cannot slip into the next.
  // IsoText in particular is filled before the name it belongs to.
  CountText.clear();
  IsoText.clear();
  ChargeText.clear();
  const TElement* e = LookupSymbol(Name);
  if (!ok || !e) return false;
  // In "CH3CH2" the second H finds the first one and its count becomes 3 + 2 = 5. An isotope has
  // an item of its own.
  if (TBruttoFormulaItem* it = F.FindItem(e->AlphaNum, iso)) {
    if (!Fits(int64_t{it->Count} + count) || !Fits(int64_t{it->Charge} + charge)) return false;
    it->Add(count, charge);
  } else {
    F.Insert(new TBruttoFormulaItem(Name, count, iso, charge));
  }
  return true;
}

// A known element (any case); unless AtomLongName also new and not before a present one.
bool TBruttoParser::NameCheck(std::u16string_view N) const {
  const TElement* e = LookupSymbol(N);
  if (!e) return false;
  // With AtomLongName, symbols may repeat and come in any order.
  if (AtomLongName) return true;
  int32_t iso = 0;
  // The isotope of the name being read, since the same element with another isotope is not a
  // repetition.
  if (!IsoText.empty() && !TryParseInt(IsoText, iso)) return false;
  for (const TBruttoFormulaItem* it : F) {
    if (it->IsMassItem() || !it->ValidAtom()) continue;
    // Refuses an element already present with this isotope, and one whose Order lies before that
    // of any atom read so far. This is how the parser chooses between two readings of a run of
    // capitals.
    if ((it->Order == e->AlphaNum && it->Isotope == iso) || it->Order > e->AlphaNum) return false;
  }
  return true;
}

// The pending capital joins the name (CO read as cobalt), or the name is completed and the
// capital starts the next one.
bool TBruttoParser::Resolve() {
  // On both paths Name ends up holding a name not yet completed, so the caller still has to read
  // its count or call Complete.
  std::u16string joined = Name + Pending;
  if (NameCheck(joined)) {
    Name = joined;
  } else {
    if (!NameCheck(Name) || !Complete()) return false;
    // The first name has to be in F by now, because the check below compares the new one with it.
    Name.assign(1, Pending);
    if (!NameCheck(Name)) return false;
  }
  Pending = 0;
  return true;
}

// "(" after a name: a charge group when the next ")" follows a sign, else an isotope label
// of the next element.
bool TBruttoParser::OpenGroup(std::u16string_view Work, size_t I, TParseState& State) {
  // In "Na(+)" a sign stands before the ")", so it is a charge. The sign must come last: "(2+)" is
  // a charge, while "(+2)" is taken for an isotope label and fails at its plus sign.
  size_t close = Work.find(u')', I);
  if (close != std::u16string_view::npos && close > 0 &&
      (Work[close - 1] == u'+' || Work[close - 1] == u'-')) {
    // The name is not completed yet, as the charge belongs to it.
    State = psCharge;
    return true;
  }
  // Here the label belongs to the next name, so this item has to be finished before IsoText is
  // filled.
  if (!Complete()) return false;
  State = psIsotope;
  return true;
}

// For "C2H6", C starts a name, 2 its count, H completes C2 and starts the next name, 6 is its
// count, and the terminator completes H6. The state is left as it was when a character is refused,
// so the message fits what was being read.
bool TBruttoParser::Step(std::u16string_view Work, size_t I, TParseState& State, bool& Stop) {
  const char16_t c = Work[I];
  // The terminator right after a charge group ends the text.
  if (AfterCharge) {
    // A charge group leads back to the item start, which takes only a capital or "("; without this
    // case the terminator after "Na(+)" would be an error.
    AfterCharge = false;
    if (c == Terminator) {
      Stop = true;
      return true;
    }
  }
  switch (State) {
    case psItemStart:
      if (c != u'(') return StartName(c, State);
      IsoText.clear();
      State = psIsotope;
      return true;
    case psCapital:
      if (c == u'(') return OpenGroup(Work, I, State);
      if (IsAsciiDigit(c)) {
        CountText.assign(1, c);
        State = psCount;
      } else if (IsAsciiLower(c)) {
        Name += c;
        LowerSeen = true;
        State = psTwoLetters;
      } else if (IsAsciiUpper(c)) {
        // A second capital is held back only while no lower-case letter has been seen. With
        // AtomLongName the first one must also be no element by itself, so "CO" is then read as C
        // and O.
        if (IgnoreUpcase && !LowerSeen && (!AtomLongName || !NameCheck(Name))) {
          Pending = c;
          State = psPending;
        } else {
          if (!Complete()) return false;
          Name.assign(1, c);
        }
      } else {
        // Any other character, a blank for one, ends the item. A second one in a row is an error,
        // as an item cannot start with it.
        if (!Complete()) return false;
        State = psItemStart;
      }
      return true;
    case psTwoLetters:
    case psCount:
      // Two letters or a count read: a digit starts or extends the count, a capital starts
      // the next item, a lower-case letter is an error.
      if (c == u'(') return OpenGroup(Work, I, State);
      if (IsAsciiDigit(c)) {
        if (State == psCount) return AppendDigit(CountText, c);
        CountText.assign(1, c);
        State = psCount;
      } else if (IsAsciiLower(c)) {
        return false;
      } else {
        if (!Complete()) return false;
        if (IsAsciiUpper(c)) return StartName(c, State);
        State = psItemStart;
      }
      return true;
    case psIsotope:
      if (IsAsciiDigit(c)) return AppendDigit(IsoText, c);
      // The label may close before the name, "(13)C", or around it, "(13C)H4". IsoText stays
      // filled until Complete takes it, so both give carbon 13.
      if (c != u')') return StartName(c, State);
      State = psItemStart;
      return true;
    case psPending:
      if (IsAsciiDigit(c)) {
        if (!Resolve()) return false;
        CountText.assign(1, c);
        State = psCount;
      } else if (IsAsciiUpper(c)) {
        // A third capital decides about the one held back: either it ends the present symbol, and
        // c starts a new name, or it starts a symbol that c may end.
        std::u16string joined = Name + Pending;
        if (NameCheck(joined)) {
          Name = joined;
          if (!Complete()) return false;
          Name.assign(1, c);
          State = psCapital;
        } else {
          if (!NameCheck(Name) || !Complete() || !IsElementInitial(Pending)) return false;
          // In "PCL3" with IgnoreUpcase, "PC" is no element, so P is completed and "CL" becomes
          // the name: the result is P and Cl3.
          Name = {Pending, c};
          State = psTwoLetters;
        }
        Pending = 0;
      } else if (IsAsciiLower(c)) {
        // A lower-case letter shows that the held capital starts a symbol of its own: "COs" is C
        // and Os.
        if (!Complete()) return false;
        Name = {Pending, c};
        Pending = 0;
        LowerSeen = true;
        State = psTwoLetters;
      } else if (c == u'(') {
        // Resolve, then open the group as the other states do.
        if (!Resolve()) return false;
        return OpenGroup(Work, I, State);
      } else {
        // Resolve leaves a name open, which the separator or terminator now ends: "CO" ends as one
        // Co atom.
        if (!Resolve() || !Complete()) return false;
        State = psItemStart;
      }
      return true;
    case psCharge:
      if (c == u')') {
        // Completed only here, so a count read before the group goes into the same item: "H4(+)"
        // is four H with charge 1.
        if (!Complete()) return false;
        State = psItemStart;
        AfterCharge = true;
      } else if (c == u'+' || c == u'-') {
        // A sign without digits stands for 1. The sign comes after its number, so a minus is put
        // in front: "(2-)" gives "-2" and "(-)" gives "-1".
        if (ChargeText.empty()) ChargeText = u"1";
        if (c == u'-') ChargeText.insert(ChargeText.begin(), u'-');
      } else if (IsAsciiDigit(c)) {
        return AppendDigit(ChargeText, c);
      } else {
        return false;
      }
      return true;
  }
  return false;
}

} // namespace

// ---- Items ----

int32_t BruttoOrderOf(std::u16string_view Name) {
  const TElement* e = LookupSymbol(TrimStr(Name));
  // Unknown names share one order, so Add gathers them in a single item.
  return e ? e->AlphaNum : BruttoUnknownOrder;
}

TBruttoFormulaItem::TBruttoFormulaItem(std::u16string_view aName, int32_t aCount,
                                       int32_t aIsotope, int32_t aChrg)
    : Count(aCount), Isotope(aIsotope), Charge(aChrg) {
  if (const TElement* e = LookupSymbol(TrimStr(aName))) {
    Order = e->AlphaNum;
    Name = TrimStr(e->Name);
  } else {
    // The text of an unknown name is not kept; the item reads "?" from here on.
    Name = u"?";
  }
}

std::unique_ptr<TBruttoFormulaItem> TBruttoFormulaItem::CreateMassItem(double AMass,
                                                                       int32_t ACount) {
  // The empty name makes the constructor set "?", so order, mass and name have to be put in
  // afterwards.
  auto it = std::make_unique<TBruttoFormulaItem>(u"", ACount, 0, 0);
  it->Order = BruttoMassOrder;
  it->Mass = AMass;
  it->Name = MassName(AMass);
  return it;
}

std::u16string TBruttoFormulaItem::MassName(double AMass) {
  std::u16string s = FloatToStrWidth(-1, -1, AMass);
  // The number text brings only a minus sign of its own, and a sub-name needs its plus.
  return AMass > 0 ? u"+" + s : s;
}

void TBruttoFormulaItem::Add(int32_t N, int32_t aChrg) {
  // Does not test the range; callers make sure with Fits beforehand.
  Count += N;
  Charge += aChrg;
}

double TBruttoFormulaItem::GetOneAtomMass(TMoleculeMassType MassType) const {
  // Tested first, because a mass item has no element whose mass could be looked up.
  if (IsMassItem()) return Mass;
  if (Isotope > 0) return IsotopeMass(MassType, Name, Isotope);
  if (!ValidAtom()) return 0;
  return ElementMass(MassType, Name);
}

// ---- The formula ----

TBruttoFormulaColl::TBruttoFormulaColl() : TCollOf(10, 10) { SetDuplicates(true); }

std::unique_ptr<TBruttoFormulaColl>
TBruttoFormulaColl::CreateByMol(TMolecule* Mol, const TDynInt32Array* Marks, int32_t MarkValue,
                                bool WithMonomers, bool ForMSCalc, bool IgnoreRX,
                                TWorkBudget& Budget) {
  // A molecule without a formula gives an empty collection, not nil.
  auto f = std::make_unique<TBruttoFormulaColl>();
  f->FillFromMol(Mol, Marks, MarkValue, WithMonomers, ForMSCalc, IgnoreRX, Budget);
  return f;
}

std::unique_ptr<TBruttoFormulaColl> TBruttoFormulaColl::CreateByStr(std::u16string_view Str,
                                                                    bool IgnoreUpcase,
                                                                    bool AtomLongName) {
  auto f = std::make_unique<TBruttoFormulaColl>();
  // The answer is not passed on: a caller finds an unreadable text by LastError of the result.
  f->FillFromStr(Str, IgnoreUpcase, AtomLongName);
  return f;
}

int32_t TBruttoFormulaColl::Compare(void* Key1, void* Key2) const {
  const TBruttoFormulaItem* a = FromItem(Key1);
  const TBruttoFormulaItem* b = FromItem(Key2);
  // CompareDoubleEps answers -1 for the larger value: larger masses first.
  if (a->IsMassItem() && b->IsMassItem()) return CompareDoubleEps(a->Mass, b->Mass);
  // Mass items sort behind all atoms.
  if (a->IsMassItem() != b->IsMassItem()) return a->IsMassItem() ? 1 : -1;
  if (a->Order != b->Order) return a->Order < b->Order ? -1 : 1;
  if (a->Isotope != b->Isotope) return a->Isotope < b->Isotope ? -1 : 1;
  return 0;
}

TBruttoFormulaItem* TBruttoFormulaColl::FindItem(int32_t Order, int32_t Isotope) const {
  // Mass items are left out on purpose: AddMass merges them by sign.
  for (TBruttoFormulaItem* it : *this)
    if (!it->IsMassItem() && it->Order == Order && it->Isotope == Isotope) return it;
  return nullptr;
}

void TBruttoFormulaColl::Add(std::u16string_view Name, int32_t N, int32_t aChrg,
                             int32_t Isotope) {
  std::u16string name = TrimStr(Name);
  // A count of zero does nothing, so callers can pass an atom's hydrogen count untested.
  if (N <= 0 || name.empty()) return;
  if (TBruttoFormulaItem* it = FindItem(BruttoOrderOf(name), Isotope)) {
    // A sum that would leave 32 bits is dropped without notice, which is why AddFormula tests the
    // same limits before it calls this.
    if (Fits(int64_t{it->Count} + N) && Fits(int64_t{it->Charge} + aChrg)) it->Add(N, aChrg);
    return;
  }
  Insert(new TBruttoFormulaItem(name, N, Isotope, aChrg));
}

bool TBruttoFormulaColl::Sub(std::u16string_view Name, int32_t N, int32_t aChrg) {
  if (N <= 0 || TrimStr(Name).empty()) return false;
  // Takes from the item without an isotope label only.
  TBruttoFormulaItem* it = FindItem(BruttoOrderOf(Name), 0);
  if (!it) return false;
  int64_t count = int64_t{it->Count} - N, charge = int64_t{it->Charge} - aChrg;
  if (count >= 0 && Fits(charge)) {
    it->Count = static_cast<int32_t>(count);
    it->Charge = static_cast<int32_t>(charge);
    return true;
  }
  // Taking away more than there is leaves 0, not a negative count: 2 H less 3 gives 0 and the
  // answer false. The item stays in the collection, and GetAsStr passes over it.
  it->Count = 0;
  it->Charge = 0;
  return false;
}

void TBruttoFormulaColl::AddMass(double AMass, int32_t ACount) {
  if (ACount <= 0 || AMass == 0) return;
  for (TBruttoFormulaItem* it : *this)
    if (it->IsMassItem() && (it->Mass > 0) == (AMass > 0)) {
      // Masses of one sign share one item: 15.99 added twice makes 31.98. The sign cannot change
      // this way, so the item also keeps its place in the sorted order. The name shows the mass
      // and has to be made anew.
      it->Mass += AMass * ACount;
      it->Name = TBruttoFormulaItem::MassName(it->Mass);
      return;
    }
  // The whole sum becomes the mass of one item with count 1, so its name shows the total.
  Insert(TBruttoFormulaItem::CreateMassItem(AMass * ACount, 1).release());
}

bool TBruttoFormulaColl::AddFormula(int32_t Mult, const TBruttoFormulaColl* SubForm) {
  if (!SubForm) return false;
  // Worked on a copy, so that a count leaving 32 bits changes nothing.
  TBruttoFormulaColl work;
  for (const TBruttoFormulaItem* it : *this) work.Insert(CloneItem(*it).release());
  for (const TBruttoFormulaItem* s : *SubForm) {
    int64_t n = int64_t{Mult} * s->Count, charge = s->Charge;
    if (s->IsMassItem()) {
      // A mass item carries its sign in Mass, so its count goes in without one.
      n = std::llabs(n);
      if (!Fits(n)) return false;
      work.AddMass(s->Mass, static_cast<int32_t>(n));
    } else if (s->Count >= 0) {
      if (!Fits(n)) return false;
      TBruttoFormulaItem* it = work.FindItem(s->Order, 0);
      // Tested here because Add would pass over an overflow silently and the caller would get a
      // wrong sum for a good one.
      if (n > 0 && it && (!Fits(it->Count + n) || !Fits(it->Charge + charge))) return false;
      work.Add(s->Name, static_cast<int32_t>(n), s->Charge, 0);
    } else {
      if (!Fits(-n)) return false;
      // A negative count means atoms to take away, as from "[-CH3]". The answer of Sub is ignored,
      // so a shortage ends at 0 and does not fail the merge.
      work.Sub(s->Name, static_cast<int32_t>(-n), s->Charge);
    }
  }
  // Nothing can fail any more, so the old items are replaced by those of the copy. DeleteAll lets
  // go of them without freeing, as they now belong to this collection.
  FreeAll();
  for (TBruttoFormulaItem* it : work) Insert(it);
  work.DeleteAll();
  return true;
}

bool TBruttoFormulaColl::MultiplyCounts(int32_t Factor) {
  // All items are tested before the first is changed, so a failure leaves every count as it was.
  for (const TBruttoFormulaItem* it : *this)
    if (!Fits(int64_t{it->Count} * Factor)) return false;
  for (TBruttoFormulaItem* it : *this) it->Count *= Factor;
  return true;
}

bool TBruttoFormulaColl::FillFromMol(TMolecule* Mol, const TDynInt32Array* Marks, int32_t MarkValue,
                                     bool WithMonomers, bool ForMSCalc, bool IgnoreRX,
                                     TWorkBudget& Budget) {
  // Plain atoms are counted first, then labels and sub-molecules, and hydrogens for Markush bonds
  // come off last, because Sub can only take from an item that is already there.
  FreeAll();
  if (!Mol || Mol->AtomsCount() == 0) return false;
  // Must come before the atoms are looked at, since inPart reads their MonomerIndex.
  if (!WithMonomers && HasMonomers(Mol)) PrepareFormulaKeys(Mol);
  const int32_t atoms = Mol->AtomsCount();
  auto marked = [&](int32_t n) {
    // Marks is indexed by atom number from 1. No array marks every atom; an atom beyond its end is
    // not marked.
    return !Marks || (n < static_cast<int32_t>(Marks->size()) && (*Marks)[n] == MarkValue);
  };
  auto inPart = [&](int32_t n) {
    // Without WithMonomers the atoms inside monomers are left out here; MolFormulaWithMonomers
    // writes them in brackets.
    return n >= 1 && n <= atoms && marked(n) &&
           (WithMonomers || Mol->AtomPtr(n - 1)->MonomerIndex.empty());
  };
  auto counts = [&](int32_t n) {
    const TAtom* a = Mol->AtomPtr(n - 1);
    return inPart(n) && !(IgnoreRX && IsRXAtom(a)) && !IsWildcardAtom(a);
  };

  // A radical's charge marker is no charge.
  for (int32_t n = 1; n <= atoms; ++n) {
    const TAtom* a = Mol->AtomPtr(n - 1);
    if (!counts(n) || !a->LongName.empty()) continue;
    Add(a->Name, 1, IsRadicalMarked(a) ? 0 : a->Charge, a->Isotope);
    Add(u"H", a->nH, 0, 0);
  }

  // Shared by all labels: both fill methods empty it before they start.
  TBruttoFormulaColl scratch;
  for (int32_t n = 1; n <= atoms; ++n) {
    const TAtom* a = Mol->AtomPtr(n - 1);
    if (!counts(n) || a->LongName.empty()) continue;
    if (AtomHasSubMol(a)) {
      // Taken whole, without marks, and with its R and X atoms ignored, as the parent supplies
      // what is attached there.
      if (scratch.FillFromMol(AtomSubMol(a), nullptr, 0, false, ForMSCalc, true, Budget)) {
        AddFormula(1, &scratch);
        // The links of the carrying atom take the place of hydrogens in the sub-molecule, so as
        // many come off.
        Sub(u"H", Mol->GetLinks(n), 0);
      }
    } else if (TMolecule* label = AtomLabelMolHook ? AtomLabelMolHook(Mol, n, Budget) : nullptr) {
      // A group of one attachment on an atom of two bonds or more ("Hept" as a linker) has no
      // place for them: the drawing names no molecule, as the key finds too.
      int32_t places = 0;
      // The attachment places are the label's atoms named "R "; a label without any still counts
      // as having one.
      for (int32_t k = 1; k <= label->AtomsCount(); ++k) places += label->GetName(k) == u"R ";
      if (AtomNeighbourCount(a) > std::max(places, 1))
        Add(u"?", 1, 0, 0);
      else if (scratch.FillFromMol(label, nullptr, 0, false, ForMSCalc, true, Budget))
        AddFormula(1, &scratch);
    } else if (IsGenericLabel(a->LongName) || LabelReadingRefused(a->LongName) ||
               !scratch.FillFromStr(a->LongName, false, true)) {
      // A label the label reader refuses ("Ar", "BOC" where no rule reads it) is no formula:
      // read as element symbols it would count atoms the drawing does not mean.
      Add(u"?", 1, 0, 0);
    } else {
      // scratch was filled by the last condition above, so that condition has to stay the last one
      // tested.
      AddFormula(1, &scratch);
      if (TMarkushMassCalculator::IsMarkushMassSubName(a->LongName)) Add(u"H", a->nH, 0, 0);
    }
  }

  // A Markush group spread over several atoms takes one hydrogen per bond order from each.
  if (TMolDataSpecialBonds* bonds = Mol->SpecialBondsOrNil()) {
    // 1 for an end of two or more atoms that all lie in the part, otherwise 0: an end on a single
    // atom takes no hydrogen here.
    auto partEnd = [&](const TMolDataAtomsList* L) {
      if (!L || L->Count() <= 1) return 0;
      for (int32_t i = 0; i < L->Count(); ++i)
        if (!inPart(L->GetAt(i))) return 0;
      return 1;
    };
    for (TMolDataSpecialBond* b : *bonds) {
      if (!b || !b->IsMarkush()) continue;
      int32_t ends = partEnd(b->Atoms1()) + partEnd(b->Atoms2());
      // With a bond multiplicity of 2 and both ends spread, 2 * 2 = 4 hydrogens come off.
      if (ends > 0) Sub(u"H", ends * BondMultiplicity(b->BondConn), 0);
    }
  }
  return Count() > 0;
}

bool TBruttoFormulaColl::FillFromStr(std::u16string_view Str, bool IgnoreUpcase,
                                     bool AtomLongName) {
  LastError.clear();
  FreeAll();
  // The expression below recurses per character: long texts are refused before it runs.
  if (Str.size() > MaxBruttoFormulaLength) {
    // Only the allowed length is quoted, with the mark at its end, so the message stays bounded.
    LastError = ErrorText(IDS_BRUTTO_INVALID_ATOM_NAME, Str.substr(0, MaxBruttoFormulaLength),
                          MaxBruttoFormulaLength);
    return false;
  }
  // Superscripts become bracket groups before the other markup goes, because the parser knows
  // isotopes and charges only in brackets.
  std::u16string text = StripFormulaMarkup(MarkupSuperscriptToParens(Str));
  std::vector<std::u16string> subNames;
  // Cut out before parsing, since no state of the parser reads square brackets.
  CutMassSubNames(text, subNames);
  std::u16string inner;
  if (OneBracketedFormula(text, inner)) text = inner;

  if (!text.empty()) {
    // A number in front multiplies the whole text: "2H2O" gives four H and two O. If it does not
    // parse, the digits stay and the parser refuses the first one.
    int32_t mult = 1;
    size_t digits = 0;
    while (digits < text.size() && IsAsciiDigit(text[digits])) ++digits;
    if (digits > 0 && TryParseInt(text.substr(0, digits), mult))
      text.erase(0, digits);
    else
      mult = 1;
    if (text.find(u'?') != std::u16string::npos) {
      // However many question marks there are, they add one unknown part; the parser could not
      // read them and they are taken out.
      Add(u"?", 1, 0, 0);
      std::erase(text, u'?');
    }
    text += Terminator;
    TBruttoParser parser(*this, IgnoreUpcase, AtomLongName);
    TParseState state = psItemStart;
    size_t pos = 0;
    if (!parser.Run(text, state, pos)) {
      // Items completed before the error stay in the collection, so callers have to go by the
      // answer and not by Count; CachedFormula empties it.
      LastError = ErrorText(StateMessage(state), text, pos);
      return false;
    }
    // Done before the sub-names are added, so the number in front does not multiply them.
    if (mult > 1 && !MultiplyCounts(mult)) {
      LastError = ErrorText(IDS_BRUTTO_INVALID_ATOM_COUNTER, text, text.size());
      return false;
    }
  }

  for (const std::u16string& s : subNames) {
    TBruttoFormulaColl sub;
    std::u16string x;
    bool positive = true;
    TMarkushMassCalculator::ExtractSubNameFromMarkushSubName(s, x, positive);
    if (TMarkushMassCalculator::IsBruttoSubName(s)) {
      if (sub.FillFromStr(x, IgnoreUpcase, AtomLongName)) {
        if (!positive)
          for (TBruttoFormulaItem* it : sub) it->Count = -it->Count;
      } else {
        // Drops what was read before the error, so a half-read sub-name adds nothing.
        sub.FreeAll();
      }
    } else if (double m = TMarkushMassCalculator::CalcMarkushSubNameMass(s, mt_FW); m != 0) {
      sub.AddMass(m, 1);
    }
    // A sub-name that gave nothing is passed over without an error.
    if (sub.Count() == 0) continue;
    if (Count() > 0) {
      if (!AddFormula(1, &sub)) {
        LastError = ErrorText(IDS_BRUTTO_INVALID_ATOM_COUNTER, text, text.size());
        return false;
      }
    } else {
      // Into an empty collection the items are moved as they are. AddFormula would lose negative
      // counts here, because Sub finds nothing to take from; "[-CH3]" alone keeps C -1 and H -3.
      for (TBruttoFormulaItem* it : sub) Insert(it);
      sub.DeleteAll();
    }
  }
  return Count() > 0;
}

void TBruttoFormulaColl::FillFromStrWithException(std::u16string_view Str) {
  if (FillFromStr(Str, false, false)) return;
  // Saved because the second attempt clears LastError. The message of the strict reading is the
  // one reported, unless it left none.
  std::u16string first = LastError;
  // The second attempt lets capitals form one symbol: "PCL3" fails at first, since L is no
  // element, and is then read as P and Cl3.
  if (FillFromStr(Str, true, false)) return;
  throw EBruttoFormulaException(FormatPercentArgs(
      LoadStrById(IDS_BRUTTO_CANNOT_PARSE), {Str, first.empty() ? LastError : first}));
}

std::u16string TBruttoFormulaColl::GetAsStr(bool WithTags, bool WithSpaces, bool ForMSCalc,
                                            std::u16string_view Separator,
                                            bool ForSorting) const {
  std::u16string s;
  int64_t charge = 0;
  const bool blank = WithSpaces && !WithTags;
  for (const TBruttoFormulaItem* it : *this) {
    // Items without atoms left are skipped together with their charge.
    if (it->Count <= 0) continue;
    charge += it->Charge;
    if (!s.empty()) s += Separator;
    // For sorting, padded numbers replace name and count, so that a plain text comparison puts 9
    // ("009") before 10 ("010").
    const std::u16string name = ForSorting ? Pad3(it->Order) : TrimStr(it->Name);
    const std::u16string count = ForSorting ? Pad3(it->Count) : IntStr(it->Count);
    if (ForMSCalc) {
      if (!it->ValidAtom()) continue;
      if (it->IsMassItem()) {
        s += MiddleDot + (u"[" + name + u"]");
        continue;
      }
      if (it->Isotope > 0) s += u"(" + IntStr(it->Isotope) + u")";
      // The count is written even when it is 1: methane gives "C1H4".
      s += name + count;
      continue;
    }
    if (it->IsMassItem()) {
      s += MiddleDot + (u"[" + name + u"]");
      if (blank) s += u' ';
      continue;
    }
    if (it->Isotope > 0)
      s += WithTags ? u"^{" + IntStr(it->Isotope) + u"}" : u"(" + IntStr(it->Isotope) + u")";
    s += name;
    // A count of 1 is left out except for sorting, and "?" gets no count.
    if ((it->Count > 1 || ForSorting) && it->ValidAtom()) {
      if (WithTags)
        s += u"_{" + count + u"}";
      else
        s += blank ? count + u" " : count;
    } else if (blank) {
      s += u' ';
    }
  }
  if (charge != 0) {
    // The charges of all items are summed into one group at the end, with the sign last: 1 gives
    // "(+)" and -2 gives "(2-)", the form the parser reads as a charge.
    std::u16string c = (std::llabs(charge) > 1 ? IntStr(std::llabs(charge)) : u"") +
                       (charge > 0 ? u"+" : u"-");
    s += WithTags ? u"^{" + c + u"}" : u"(" + c + u")";
  }
  // A text that begins with a mass sub-name needs no dot in front; CutMassSubNames finds it at the
  // start as well.
  if (s.size() >= 2 && s[0] == MiddleDot && s[1] == u'[') s.erase(0, 1);
  return s;
}

double TBruttoFormulaColl::CalcMass(TMoleculeMassType MassType) const {
  double sum = 0;
  // Negative counts lower the sum, so a formula made of "[-CH3]" alone has a negative mass.
  for (const TBruttoFormulaItem* it : *this) sum += it->GetOneAtomMass(MassType) * it->Count;
  return sum;
}

int32_t TBruttoFormulaColl::CompareWith(const TBruttoFormulaColl* Brutto) const {
  if (!Brutto) return 1;
  if (Brutto->Count() == 0) return Count() == 0 ? 0 : 1;
  const int32_t n = std::min(Count(), Brutto->Count());
  // Compares place by place, which relies on both collections being sorted. CH4 comes before C2H6,
  // because the first items agree in order and 1 is less than 2. Isotope, charge and mass are not
  // looked at; if one formula is the beginning of the other, the shorter comes first.
  for (int32_t i = 0; i < n; ++i) {
    const TBruttoFormulaItem* a = Item(i);
    const TBruttoFormulaItem* b = Brutto->Item(i);
    if (a->Order != b->Order) return a->Order > b->Order ? 1 : -1;
    if (a->Count != b->Count) return a->Count > b->Count ? 1 : -1;
  }
  if (Count() == Brutto->Count()) return 0;
  return Count() > Brutto->Count() ? 1 : -1;
}

void TBruttoFormulaColl::Normalize() {
  // How many unknown parts there are cannot be told, so they count as one and cannot make two
  // formulas differ.
  for (TBruttoFormulaItem* it : *this)
    if (TrimStr(it->Name) == u"?") it->Count = 1;
}

// ---- Formulas of molecules ----

std::unique_ptr<TBruttoFormulaColl>
MolFormulaWithMonomers(TMolecule* Mol, std::u16string& MonomerText, bool WithTags,
                       const TDynInt32Array* Marks, int32_t MarkValue, bool ForMSCalc,
                       bool IgnoreRX, std::u16string_view Separator, TMolDataMonomers* Monomers,
                       bool FilterMonomersByMarks, bool ForSorting, TWorkBudget& Budget) {
  // The result holds the atoms outside the units, MonomerText the bracketed units. With Monomers
  // nil the molecule's own list is used; the recursion below passes a unit's nested list together
  // with marks for that unit's atoms.
  MonomerText.clear();
  if (!Mol || Mol->AtomsCount() == 0) return nullptr;
  // A given list means that the atoms of one unit are being counted, so atoms with a monomer index
  // must not be left out.
  auto formula = TBruttoFormulaColl::CreateByMol(Mol, Marks, MarkValue, Monomers != nullptr,
                                                 ForMSCalc, IgnoreRX, Budget);
  std::unique_ptr<TMolDataMonomers> copy;
  TMolDataMonomers* list = Monomers;
  if (!list) {
    if (!HasMonomers(Mol)) return formula;
    PrepareFormulaKeys(Mol);
    // A copy, because the filter below deletes atoms from the lists and the molecule must keep its
    // own.
    copy = TMolDataMonomers::CreateWithSubList(Mol->MonomersOrNil());
    if (FilterMonomersByMarks && Marks) {
      auto filter = [&](auto& self, TMolDataMonomers* L) -> void {
        for (TMolDataMonomer* m : *L) {
          // Runs backwards, since deleting an entry moves the later ones down.
          for (int32_t i = m->Count() - 1; i >= 0; --i) {
            int32_t a = m->GetAt(i);
            if (a >= static_cast<int32_t>(Marks->size()) || (*Marks)[a] != MarkValue)
              m->AtDelete(i);
          }
          if (m->HasSubList()) self(self, m->SubList());
        }
      };
      filter(filter, copy.get());
    }
    list = copy.get();
  }
  const int32_t atoms = Mol->AtomsCount();
  std::vector<std::u16string> parts;
  for (TMolDataMonomer* m : *list) {
    if (!m) continue;
    // One mark per atom number; entry 0 stays unused.
    TDynInt32Array own(atoms + 1, 0);
    for (int32_t i = 0; i < m->Count(); ++i) {
      int32_t a = m->GetAt(i);
      // An atom that also lies in a nested unit is left to that unit, so it is counted once.
      if (a >= 1 && a <= atoms && !(m->HasSubList() && m->SubList()->HasAtom(a))) own[a] = 1;
    }
    std::u16string subText;
    auto sub = MolFormulaWithMonomers(Mol, subText, WithTags, &own, 1, ForMSCalc, IgnoreRX,
                                      Separator, m->SubList(), false, false, Budget);
    std::u16string text =
        sub ? sub->GetAsStr(WithTags, false, ForMSCalc, Separator, ForSorting) : u"";
    const std::u16string label = TrimStr(m->BottomLabel);
    const int32_t repeat = LabelRepeatCount(label);
    if (text.empty()) {
      // A unit with no atoms of its own passes its nested brackets on.
      text = subText;
    } else if (repeat > 0 && sub->Count() > 0) {
      // A counted repeat goes into the formula; only its nested brackets stay as text.
      formula->AddFormula(repeat, sub.get());
      text = subText;
    }
    if (text.empty()) continue;
    std::u16string part = u"[" + text + u"]";
    if (!label.empty()) part += WithTags ? u"_{" + label + u"}" : label;
    parts.push_back(std::move(part));
  }
  // One text for one polymer, whatever the order its units are listed in.
  MonomerText = JoinBracketTexts(std::move(parts), std::u16string_view(&MiddleDot, 1));
  return formula;
}

std::u16string MolFormulaText(TMolecule* Mol, bool WithTags, const TDynInt32Array* Marks,
                              int32_t MarkValue, bool ForMSCalc, std::u16string_view Separator,
                              bool FilterMonomersByMarks, bool ForSorting, TWorkBudget& Budget) {
  std::u16string monomers;
  auto f = MolFormulaWithMonomers(Mol, monomers, WithTags, Marks, MarkValue, ForMSCalc, false,
                                  Separator, nullptr, FilterMonomersByMarks, ForSorting, Budget);
  std::u16string s = f ? f->GetAsStr(WithTags, false, ForMSCalc, Separator, ForSorting) : u"";
  // The dot stands only between two texts, so a molecule made of units alone starts with its
  // bracket.
  if (!s.empty() && !monomers.empty()) s += MiddleDot;
  return s + monomers;
}

std::u16string MolFormulaString(TMolecule* Mol, bool ForMSCalc) {
  // A budget for this one call; the overload below lets a caller share one budget between several
  // formulas.
  TOffFileBudget labels;
  return MolFormulaText(Mol, false, nullptr, 0, ForMSCalc, u"", false, false, labels);
}

std::u16string MolFormulaString(TMolecule* Mol, bool ForMSCalc, TWorkBudget& Budget) {
  return MolFormulaText(Mol, false, nullptr, 0, ForMSCalc, u"", false, false, Budget);
}

// ---- The per-thread cache and comparisons ----

TBruttoFormulaCache& ExpandedFormulaCache() {
  // One cache for each thread, so it is searched and filled without a lock.
  return ThreadParamObject<TBruttoFormulaCache>(u"dbbrutto.expforms");
}

std::unique_ptr<TBruttoFormulaColl> UncachedFormula(std::u16string_view Text) {
  auto f = std::make_unique<TBruttoFormulaColl>();
  // Unlike CachedFormula this gives the caller a formula of its own; nil stands for a text that is
  // no formula.
  if (!f->FillFromStr(Text, false, true) || f->Count() == 0) return nullptr;
  return f;
}

TBruttoFormulaColl* CachedFormula(std::u16string_view Text) {
  TBruttoFormulaCache& cache = ExpandedFormulaCache();
  const std::u16string key(Text);
  TObject* obj = nullptr;
  if (!cache.Search(key, obj)) {
    auto f = std::make_unique<TBruttoFormulaColl>();
    // A text that cannot be read is stored as an empty formula, so that it is parsed only once;
    // the check at the end turns it into nil.
    if (!f->FillFromStr(Text, false, true)) f->FreeAll();
    obj = f.release();
    // The formula goes over to the cache. Callers get a pointer they must not free.
    cache.SetValue(key, obj);
  }
  auto* f = dynamic_cast<TBruttoFormulaColl*>(obj);
  return f && f->Count() > 0 ? f : nullptr;
}

namespace {

bool IsRText(std::u16string_view S) {
  std::u16string t = TrimStr(S);
  return t.size() == 1 && (t[0] == u'R' || t[0] == u'r');
}

int32_t Sign(int V) { return V < 0 ? -1 : (V > 0 ? 1 : 0); }

} // namespace

// Sorts "R" first, then empty texts, then texts that are no formula, in the order of their
// characters, and formulas last.
int32_t CompareFormulaTexts(std::u16string_view A, std::u16string_view B) {
  const bool ra = IsRText(A), rb = IsRText(B);
  if (ra || rb) return ra == rb ? 0 : (ra ? -1 : 1);
  if (A.empty() || B.empty()) return A.empty() == B.empty() ? 0 : (A.empty() ? -1 : 1);
  const TBruttoFormulaColl* fa = CachedFormula(A);
  const TBruttoFormulaColl* fb = CachedFormula(B);
  // The string comparison may answer any size of number, which is brought down to -1, 0 or 1.
  if (!fa && !fb) return Sign(A.compare(B));
  if (!fa || !fb) return fa ? 1 : -1;
  return fa->CompareWith(fb);
}

double BruttoFormulaMass(std::u16string_view BruttoStr, TMoleculeMassType MassType) {
  return TBruttoFormulaColl::CreateByStr(BruttoStr, false, false)->CalcMass(MassType);
}

// Hands BruttoFormulaMass over as a function pointer; DoneBruttoFormula takes it back.
void InitBruttoFormula() { SetBruttoMassFunc(BruttoFormulaMass); }

void DoneBruttoFormula() { SetBruttoMassFunc(nullptr); }
