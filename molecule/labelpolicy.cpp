#include "molecule/labelpolicy.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <iterator>
#include <type_traits>

#include "core/strnum.h"
#include "core/zyxstr.h"
#include "molecule/elements.h"
#include "molecule/labelrules.h"
#include "molecule/labelunits.h"

// A row's predicate as a step of the kind Step where it is one (the signature its stage's loop
// asks); else nil.
template <class Step, auto F>
constexpr Step StepOf() {
  if constexpr (std::is_same_v<decltype(F), Step>) return F;
  return nullptr;
}

namespace {

// The namers of the rows whose refusal a naming stage names, each over its own predicate.
std::optional<TLabelRefusal> NameStereoDescriptor(const TNamedText& In) {
  std::u16string mark = StereoDescriptorOf(In.Part);
  if (mark.empty()) return std::nullopt;
  return TLabelRefusal{TLabelPolicy::StereoDescriptor, std::move(mark), {}};
}

std::optional<TLabelRefusal> NameCountOrMassNumber(const TNamedText& In) {
  TLabelTokens t;
  if (!In.Cut.All(t) || t.empty()) return std::nullopt;
  const int32_t k = CountOrMassNumber(t);
  if (k < 0) return std::nullopt;
  const TLabelToken &a = t[size_t(k)], &b = t[size_t(k) + 1];
  return TLabelRefusal{TLabelPolicy::CountOrMassNumber,
                       IntStr(a.Count > 0 ? a.Count : a.H),
                       {a.Count > 0 ? a.Symbol : u"H", b.Symbol == u"H" ? a.Symbol : b.Symbol}};
}

std::optional<TLabelRefusal> NameTwoMeanings(const TNamedText& In) {
  const TSubStrItem* rule = In.Rules ? In.Rules->MeaningsIn(In.Cut) : nullptr;
  if (!rule) return std::nullopt;
  TLabelRefusal r{TLabelPolicy::TwoMeanings, rule->FOrgStr, {}};
  std::u16string name;
  for (int32_t p = 1; GetNextField(rule->FNewStr, p, u"|", name);) r.Detail.push_back(name);
  return r;
}

std::optional<TLabelRefusal> NameRingPositions(const TNamedText& In) {
  if (In.PositionsPlaced) return std::nullopt;
  return TLabelRefusal{TLabelPolicy::RingPositions, In.Position.Symbol, {}};
}

// On the text as written, its positions placed (a rule's ring is placed by the rule); a
// position with no ring to go on is the positions' row's to name.
std::optional<TLabelRefusal> NameBenzenePlaces(const TNamedText& In) {
  TLabelTokens t;
  if (!In.PositionsPlaced || !(In.Placed ? (t = *In.Placed, true) : In.Cut.All(t)))
    return std::nullopt;
  const int32_t k = UnplacedBenzeneRing(t);
  if (k < 0) return std::nullopt;
  const TLabelToken& ring = t[size_t(k)];
  return TLabelRefusal{
      TLabelPolicy::BenzenePlaces, u"C" + IntStr(ring.CarbonCount) + u"H" + IntStr(ring.H), {}};
}

template <TLabelPolicy P>
constexpr TLabelNamer NamerOf() {
  return nullptr;
}
template <>
constexpr TLabelNamer NamerOf<TLabelPolicy::StereoDescriptor>() {
  return &NameStereoDescriptor;
}
template <>
constexpr TLabelNamer NamerOf<TLabelPolicy::CountOrMassNumber>() {
  return &NameCountOrMassNumber;
}
template <>
constexpr TLabelNamer NamerOf<TLabelPolicy::TwoMeanings>() {
  return &NameTwoMeanings;
}
template <>
constexpr TLabelNamer NamerOf<TLabelPolicy::RingPositions>() {
  return &NameRingPositions;
}
template <>
constexpr TLabelNamer NamerOf<TLabelPolicy::BenzenePlaces>() {
  return &NameBenzenePlaces;
}

thread_local std::bitset<LabelPolicyCount> Off;
// The rows a test moved off their own stage, and where to.
thread_local std::bitset<LabelPolicyCount> Moved;
thread_local std::array<TLabelStage, LabelPolicyCount> MovedTo{};

// In force at Stage: asked there, switched on.
bool AskedAt(const TLabelPolicyRow& R, TLabelStage Stage) {
  return LabelPolicyStage(R.Policy) == Stage && !Off.test(size_t(R.Policy));
}

} // namespace

const TLabelPolicyRow LabelPolicies[LabelPolicyCount] = {
#define LABEL_POLICY(Id, Kind, Stage, Predicate, Name, What)                                       \
  {TLabelPolicy::Id,                                                                               \
   TLabelPolicyKind::Kind,                                                                         \
   TLabelStage::Stage,                                                                             \
   #Predicate,                                                                                     \
   StepOf<TLabelTokenTest, &Predicate>(),                                                          \
   NamerOf<TLabelPolicy::Id>(),                                                                    \
   StepOf<TLabelVerdictStep, &Predicate>(),                                                        \
   StepOf<TLabelPrepareStep, &Predicate>(),                                                        \
   StepOf<TLabelPartsStep, &Predicate>(),                                                          \
   StepOf<TLabelRuleStep, &Predicate>(),                                                           \
   StepOf<TLabelUnitStep, &Predicate>(),                                                           \
   Name,                                                                                           \
   What},
#include "molecule/labelpolicy.def"
};

namespace {
// Each row of Stage in force with a step in Column takes Case, in the table's order.
template <auto Column, class TCase>
void AskEach(TLabelStage Stage, TCase& Case) {
  for (const TLabelPolicyRow& r : LabelPolicies)
    if (r.*Column && AskedAt(r, Stage)) (r.*Column)(Case);
}
} // namespace

void WeighedAt(TLabelStage Stage, TVerdictCase& Case) {
  AskEach<&TLabelPolicyRow::Weighs>(Stage, Case);
}

void PreparedAt(TLabelStage Stage, TPreparedCase& Case) {
  AskEach<&TLabelPolicyRow::Prepares>(Stage, Case);
}

std::vector<TLabelTokens> PartsAt(TLabelStage Stage, const TLabelTokens& Label) {
  std::vector<TLabelTokens> parts{Label};
  for (const TLabelPolicyRow& r : LabelPolicies) {
    if (!r.Splits || !AskedAt(r, Stage)) continue;
    std::vector<TLabelTokens> split;
    for (const TLabelTokens& p : parts)
      for (TLabelTokens& q : r.Splits(p)) split.push_back(std::move(q));
    parts = std::move(split);
  }
  return parts;
}

bool BarredAt(TLabelStage Stage, TRuleStart& Case) {
  AskEach<&TLabelPolicyRow::Bars>(Stage, Case);
  return Case.Barred;
}

int32_t KeptAt(TLabelStage Stage, TUnitOxygens& Case) {
  AskEach<&TLabelPolicyRow::Keeps>(Stage, Case);
  return Case.Kept;
}

void BarRuleOnOxide(TRuleStart& C) {
  if (!C.Formula && C.Before && OxideHost(*C.Before) && C.At &&
      C.At->Kind == TLabelToken::Element && C.At->Symbol == u"O")
    C.Barred = true;
}

void BarEndRuleBeforeAtom(TRuleStart& C) {
  if (C.Formula && EndRuleBeforeAtom(*C.Formula, C.After)) C.Barred = true;
}

void KeepOxygensOnHost(TUnitOxygens& C) {
  if (C.Host) C.Kept = OxygensKeptOn(*C.Host);
}

const TLabelCut& CutOf(const std::optional<TLabelTokens>& T, const TLabelCut& Known,
                       std::optional<TLabelCut>& Own) {
  if (!T || TokensText(*T) == Known.Text) return Known;
  return Own.emplace(*T);
}

const std::vector<std::u16string>& RuleTextsOf(const TSubStrings* Rules) {
  static const std::vector<std::u16string> none;
  return Rules ? Rules->RuleTexts() : none;
}

void SpellCounts(TPreparedCase& C) {
  if (C.Sweep == TPreparedCase::Spell) C.Text = &CutOf(CountsSpelledOut(*C.Text), *C.Text, C.Own);
}

void PlaceRingPositions(TPreparedCase& C) {
  if (C.Sweep != TPreparedCase::Place || C.Unplaced) return;
  TPlacedPositions here;
  if (!C.Placed) here.Ok = RingPositionsPlaced(*C.Text, RuleTextsOf(C.Rules), here.Tokens);
  const TPlacedPositions& placed = C.Placed ? *C.Placed : here;
  if (!placed.Ok) {
    C.Unplaced = true;
    return;
  }
  C.Text = &CutOf(placed.Tokens, *C.Text, C.Own);
}

void MarkMassNumbers(TPreparedCase& C) {
  if (C.Sweep == TPreparedCase::Place && !C.Unplaced)
    C.Text = &CutOf(MassNumbersMarked(*C.Text), *C.Text, C.Own);
}

namespace {
// Whether a row of Kind and Stage in force, asked through its token predicate, holds for Text.
bool TestHoldsAt(TLabelPolicyKind Kind, TLabelStage Stage, const TLabelTokens& Text) {
  return std::any_of(std::begin(LabelPolicies), std::end(LabelPolicies),
                     [&](const TLabelPolicyRow& R) {
                       return R.Kind == Kind && R.Tests && AskedAt(R, Stage) && R.Tests(Text);
                     });
}
} // namespace

bool RefusedAt(TLabelStage Stage, const TLabelTokens& Text) {
  return TestHoldsAt(TLabelPolicyKind::Refusal, Stage, Text);
}

bool HeldAt(TLabelStage Stage, const TLabelTokens& Text) {
  return TestHoldsAt(TLabelPolicyKind::Reading, Stage, Text);
}

std::optional<TLabelRefusal> NamedAt(TLabelStage Stage, const TNamedText& Text) {
  for (const TLabelPolicyRow& R : LabelPolicies)
    if (R.Names && AskedAt(R, Stage))
      if (std::optional<TLabelRefusal> why = R.Names(Text)) return why;
  return std::nullopt;
}

namespace {

// An element written plainly with no hydrogens, whatever its count.
bool IsPlainSymbol(const TLabelToken& T) {
  return T.Kind == TLabelToken::Element && !T.Quoted && T.H == 0 && T.Charge == 0;
}
} // namespace

bool LabelPolicyOn(TLabelPolicy P) { return !Off.test(size_t(P)) && !Moved.test(size_t(P)); }
void SetLabelPolicyOn(TLabelPolicy P, bool On) { Off.set(size_t(P), !On); }
bool AllLabelPoliciesOn() { return Off.none() && Moved.none(); }

TLabelStage LabelPolicyStage(TLabelPolicy P) {
  return Moved.test(size_t(P)) ? MovedTo[size_t(P)] : LabelPolicies[size_t(P)].Stage;
}

void MoveLabelPolicy(TLabelPolicy P, TLabelStage To) {
  Moved.set(size_t(P), To != LabelPolicies[size_t(P)].Stage);
  MovedTo[size_t(P)] = To;
}

std::optional<TLabelTokens> CountsSpelledOut(const TLabelCut& Cut) {
  TLabelTokens t;
  if (!LabelPolicyOn(TLabelPolicy::CountsSpelledOut) || !Cut.All(t)) return std::nullopt;
  auto hydrogenIsotope = [](const TLabelToken& T) {
    return IsPlainSymbol(T) && (T.Symbol == u"D" || T.Symbol == u"T");
  };
  // What a chain's carbons carry in place of their hydrogens: halogens, deuterium, tritium.
  auto halogen = [&](const TLabelToken& T) {
    return (IsPlainSymbol(T) && IsLabelHalogen(T.Symbol)) || hydrogenIsotope(T);
  };
  // "C6" before or after halogens is lexed as a ring; with thirteen it is a perfluorohexyl.
  auto carbon = [&](const TLabelToken& T) {
    return (IsPlainSymbol(T) && T.Symbol == u"C") ||
           (T.Kind == TLabelToken::Carbons && T.Code == cgBenzenehexayl && T.CarbonCount == 6);
  };
  auto carbons = [](const TLabelToken& T) { return T.Kind == TLabelToken::Carbons ? 6 : T.Count; };
  TLabelTokens r;
  bool spelled = false;
  const TLabelToken c = ElementToken(u"C");
  // An atom as written, a deuterium or tritium count in brackets as the count alone is spelled.
  auto push = [&](const TLabelToken& A) {
    if (!hydrogenIsotope(A) || A.Count < 2) return r.push_back(A);
    r.push_back(MadeToken(TLabelToken::Open, u'(')), r.push_back(ElementToken(A.Symbol));
    r.push_back(MadeToken(TLabelToken::Close, u')', A.Count));
  };
  // Atoms A and B (counts Na, Nb) N times over.
  auto repeat = [&](const TLabelToken& A, const TLabelToken& B, int32_t N) {
    for (int32_t k = 0; k < N; ++k) push(A), push(B);
    spelled = true;
  };
  for (size_t k = 0; k < t.size(); ++k) {
    const TLabelToken& a = t[k];
    const TLabelToken* b = k + 1 < t.size() ? &t[k + 1] : nullptr;
    // Its counts written first ("F5C2", "D5C2"): the chain turned round.
    const bool chainAfter =
        halogen(a) && b && carbon(*b) && carbons(*b) >= 2 && a.Count == 2 * carbons(*b) + 1;
    if (hydrogenIsotope(a) && a.Count >= 2 && !chainAfter) {
      push(a);
      spelled = true;
    } else if (carbon(a) && carbons(a) >= 2 && b && halogen(*b) && b->Count == 2 * carbons(a) + 1) {
      // Written first with more after it, its far end is first ("C4F9SO3" towards its atom).
      const TLabelToken x2 = ElementToken(b->Symbol, 2), x3 = ElementToken(b->Symbol, 3);
      const bool farFirst = k == 0 && k + 2 < t.size();
      if (farFirst) repeat(c, x3, 1);
      repeat(c, x2, carbons(a) - 1);
      if (!farFirst) repeat(c, x3, 1);
      ++k;
    } else if (chainAfter) {
      repeat(ElementToken(a.Symbol, 3), c, 1);
      repeat(ElementToken(a.Symbol, 2), c, carbons(*b) - 1);
      ++k;
    } else if (a.Kind == TLabelToken::Open && k + 3 < t.size() && carbon(t[k + 1]) &&
               t[k + 1].Count == 0 && halogen(t[k + 2]) && t[k + 2].Count == 2 &&
               t[k + 3].Kind == TLabelToken::Close && t[k + 3].Count >= 2) {
      repeat(c, ElementToken(t[k + 2].Symbol, 2), t[k + 3].Count);
      k += 3;
    } else {
      r.push_back(a);
    }
  }
  TLabelTokens joined;
  if (!spelled || !AppendTokens(joined, r)) return std::nullopt;
  return joined;
}

bool FirstAtomBondsOn(const TLabelTokens& Text) {
  const auto a = std::find_if(Text.begin(), Text.end(),
                              [](const TLabelToken& T) { return T.Kind != TLabelToken::RuleOpen; });
  if (!LabelPolicyOn(TLabelPolicy::FirstAtomBondsOn) || a == Text.end() ||
      a->Kind != TLabelToken::Element || a->Count > 0)
    return false;
  // A hydrogen written first ("HCC", "HOCH2") bonds no further: its one valence leaves none.
  return LowestLabelValence(a->Symbol, !a->Quoted) - a->H >= 2;
}

int32_t OxygensKeptOn(const TLabelUnit& Host) {
  if (!LabelPolicyOn(TLabelPolicy::OxygensLeadOn) || Host.Kind != TLabelUnit::Atom) return 0;
  const bool formyl = Host.Tok.Symbol == u"C" && Host.HydrogensBefore && Host.Tok.H == 1;
  if ((Host.Hydrogens() && !formyl) || Host.Tok.Count > 0 || Host.Pendants != 0 ||
      Host.Tok.Charge != 0 || Host.Branched)
    return 0;
  return Host.Tok.Symbol == u"S" || Host.Tok.Symbol == u"Se"  ? 2
         : Host.Tok.Symbol == u"P" || Host.Tok.Symbol == u"C" ? 1
                                                              : 0;
}

bool OxideHost(const TLabelToken& T) {
  return LabelPolicyOn(TLabelPolicy::NoRuleOnItsOxide) && T.Kind == TLabelToken::Element &&
         (T.Symbol == u"S" || T.Symbol == u"P") && T.H == 0 && T.Count == 0 && T.Charge == 0;
}

bool EndRuleBeforeAtom(const TLabelTokens& Formula, std::u16string_view After) {
  return LabelPolicyOn(TLabelPolicy::CompoundRuleAsEnd) && !After.empty() &&
         IsAsciiUpper(After.front()) && IsTerminalGroup(Formula);
}

std::optional<TLabelTokens> MassNumbersMarked(const TLabelCut& Cut) {
  TLabelTokens t, r;
  if (!LabelPolicyOn(TLabelPolicy::MassNumbers) || !Cut.All(t)) return std::nullopt;
  bool marked = false;
  for (size_t k = 0; k < t.size(); ++k) {
    if (t[k].Kind == TLabelToken::Number && k + 1 < t.size() &&
        t[k + 1].Kind == TLabelToken::Element && t[k + 1].Mass == 0) {
      marked = true;
      if (t[k].Count > 0) {
        r.push_back(t[++k]);
        r.back().Mass = t[k - 1].Count;
        continue;
      }
      // No mass: the mark stands alone before the number.
      r.push_back(MadeToken(TLabelToken::Other, IsotopeMark));
    }
    r.push_back(t[k]);
  }
  TLabelTokens joined;
  if (!marked || !AppendTokens(joined, r)) return std::nullopt;
  return joined;
}

namespace {

// Places put on the one C6H3 (two places) or C6H2 (three) of T, the copies of one group
// written with their count right before the ring (Before: "Cl2C6H3", "(MeO)3C6H2") or after it
// ending the label ("C6H3Cl2"); false where T is not so written.
bool PlacesOnRing(TLabelTokens& T, int32_t Places, bool Before) {
  const int32_t n = std::popcount(uint32_t(Places));
  const int32_t code = n == 2 ? cgBenzenetriyl : n == 3 ? cgBenzenetetrayl : 0;
  const auto ring = [&](const TLabelToken& K) {
    return K.Kind == TLabelToken::Carbons && K.Code == code && K.RingPlaces == 0;
  };
  if (code == 0 || std::count_if(T.begin(), T.end(), ring) != 1) return false;
  const size_t r = size_t(std::find_if(T.begin(), T.end(), ring) - T.begin());
  // The counted group: one element, or a bracket, from First to its last token Last.
  const auto counted = [&](size_t First, size_t Last) {
    if (First > Last || Last >= T.size() || T[Last].Count != n) return false;
    if (T[First].Kind == TLabelToken::Open) return MatchingClose(T, First) == Last;
    return First == Last && T[First].Kind == TLabelToken::Element;
  };
  if (Before ? !(r > 0 && counted(0, r - 1)) : !counted(r + 1, T.size() - 1)) return false;
  T[r].RingPlaces = Places;
  return true;
}

} // namespace

bool RingPositionsPlaced(const TLabelCut& Label, const std::vector<std::u16string>& RuleTexts,
                         std::optional<TLabelTokens>& Placed, TLabelToken* Position) {
  Placed.reset();
  if (!LabelPolicyOn(TLabelPolicy::RingPositions)) return true;
  // The position before or after the label, no rule's.
  auto ruleAt = [&](bool Start) {
    return std::any_of(RuleTexts.begin(), RuleTexts.end(), [&](const std::u16string& R) {
      return !R.empty() && (Start ? Label.Text.starts_with(R) : Label.Text.ends_with(R));
    });
  };
  TLabelToken at, trail;
  const bool leading =
      LeadingLabelMark(Label.Text, at) && at.Kind == TLabelToken::Position && !ruleAt(true);
  const bool trailing = TrailingRingPosition(Label.Text, trail) && !ruleAt(false);
  if (!leading && !trailing) return true;
  if (!leading) at = trail;
  if (leading && trailing) at.Count = 0; // two positions for one ring
  if (Position) *Position = at;
  // The label's tokens around the position; one that runs into it is cut again.
  const size_t from = at.Pos == 0 ? at.Len : 0, to = at.Pos == 0 ? Label.Text.size() : at.Pos;
  TLabelTokens t;
  if (at.Count == 0 && !(leading && trailing)) {
    // A list ("2,4-", "-2,6"): the places of one group's copies on a C6H3 or C6H2.
    std::u16string_view numbers = at.Symbol;
    numbers = leading ? numbers.substr(0, numbers.size() - 1) : numbers.substr(1);
    const int32_t places = RingPlacesOf(numbers);
    return places != 0 && Label.Between(from, to, t) && PlacesOnRing(t, places, leading) &&
           AppendTokens(Placed.emplace(), t);
  }
  if (at.Count < 2 || at.Count > 4) return false;
  if (!Label.Between(from, to, t)) return false;
  const auto ring = [](const TLabelToken& T) {
    return T.Kind == TLabelToken::Carbons && T.Code == cgPhenylene && T.RingPosition == 0;
  };
  if (std::count_if(t.begin(), t.end(), ring) != 1) return false;
  for (TLabelToken& k : t)
    if (ring(k)) k.RingPosition = at.Count;
  Placed.emplace();
  return AppendTokens(*Placed, t);
}

int32_t UnplacedBenzeneRing(const TLabelTokens& Label) {
  for (size_t k = 0; k < Label.size(); ++k) {
    const TLabelToken& t = Label[k];
    if (t.Kind == TLabelToken::Carbons &&
        ((t.Code == cgPhenylene && t.RingPosition == 0) ||
         ((t.Code == cgBenzenetriyl || t.Code == cgBenzenetetrayl) && t.RingPlaces == 0)))
      return int32_t(k);
  }
  return -1;
}

std::vector<TLabelTokens> SaltParts(const TLabelTokens& Label) {
  if (!LabelPolicyOn(TLabelPolicy::CounterIons)) return {Label};
  // Blanks, and a dot ("." or "·") outside brackets, between the ions.
  std::vector<TLabelTokens> parts(1);
  int32_t depth = 0;
  for (const TLabelToken& t : Label) {
    depth += t.Kind == TLabelToken::Open ? 1 : t.Kind == TLabelToken::Close ? -1 : 0;
    const char16_t c = t.Kind == TLabelToken::Other ? t.Char : 0;
    if (c == u' ' || c == u'\t' || ((c == u'.' || c == u'\u00B7') && depth == 0)) {
      if (!parts.back().empty()) parts.emplace_back();
      continue;
    }
    parts.back().push_back(t);
  }
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  return parts;
}

namespace {
bool NamesAKindOfGroup(std::u16string_view Label) {
  // Groups of a kind, not a group: aryl, alkyl, heteroaryl, halogen, heteroatom, metal, any
  // group; and "Np", neopentyl to some and naphthyl to others. "Ar" would read as argon,
  // "Y" (a group beside X and Z) as yttrium.
  static constexpr std::u16string_view Generic[] = {u"Ar", u"Ar'", u"Ak", u"Alk", u"Het", u"Hal",
                                                    u"X",  u"X'",  u"Q",  u"G",   u"M",   u"R",
                                                    u"R'", u"R''", u"Np", u"Y",   u"Y'",  u"Z"};
  const std::u16string t = TrimStr(Label);
  return std::find(std::begin(Generic), std::end(Generic), t) != std::end(Generic);
}
} // namespace

bool IsGenericLabel(std::u16string_view Label) {
  return LabelPolicyOn(TLabelPolicy::GenericLabel) && NamesAKindOfGroup(Label);
}

bool GenericLabelTokens(const TLabelTokens& Text) { return NamesAKindOfGroup(TokensText(Text)); }

bool HeteroarylFormula(const TLabelTokens& t) {
  for (size_t k = 0; k + 1 < t.size(); ++k)
    if (t[k].Kind == TLabelToken::Carbons &&
        ((t[k].Code == cgAryl && t[k].CarbonCount != 6) || t[k].Code == cgOddRing) &&
        t[k + 1].Kind == TLabelToken::Element && t[k + 1].Symbol != u"H" && t[k + 1].Symbol != u"C")
      return true;
  return false;
}

bool SaturatedRingFormula(const TLabelTokens& t) {
  auto element = [](const TLabelToken& T) {
    return T.Kind == TLabelToken::Element && !T.Quoted && T.Charge == 0 && T.Symbol != u"C";
  };
  for (size_t k = 0; k + 1 < t.size(); ++k) {
    if (t[k].Kind != TLabelToken::Carbons || t[k].Code < cgCycloalkyl || t[k].Code > cgAlkyl)
      continue;
    const size_t first = k + 1;
    int32_t atoms = 0, free = 0;
    size_t j = first;
    for (; j < t.size() && element(t[j]); ++j) {
      const int32_t low = LowestLabelValence(t[j].Symbol, true);
      if (low < 0) break;
      const int32_t n = std::max(t[j].Count, 1);
      atoms += n;
      free += n * (low - t[j].H);
    }
    // A ring's N with its carbonyl or thiocarbonyl after it ("C4H8NCO": pyrrolidine-1-carbonyl)
    // spells a chain's isocyanate as well (4-isocyanatobutyl), and with an O, S or Se and more
    // after it ("C4H8NOMe", "C4H8NSeMe") a chain's N bonded on: the text does not say which.
    const auto bare = [&](size_t At, bool Carbon) {
      return At < t.size() && IsPlainAtom(t[At]) &&
             (Carbon ? t[At].Symbol == u"C"
                     : t[At].Symbol == u"O" || t[At].Symbol == u"S" || t[At].Symbol == u"Se");
    };
    const bool ringN = t[k].Code == cgAlkylene && t[k].CarbonCount >= 4 &&
                       t[first].Kind == TLabelToken::Element && t[first].Symbol == u"N" &&
                       t[first].H == 0 && t[first].Count == 0 && t[first].Charge == 0;
    if (ringN && ((j == first + 1 && bare(j, true) && bare(j + 1, false) && j + 2 == t.size()) ||
                  (bare(first + 1, false) && first + 2 < t.size())))
      return true;
    // Heteroatoms that bond as a chain leave at most two bonds each (one to go on, one back).
    if (j < t.size() || atoms == 0 || free <= 2 * atoms) continue;
    const TLabelToken& a = t[first];
    const bool oxide = a.H == 0 && a.Count == 0 && first + 1 < t.size() &&
                       t[first + 1].Symbol == u"O" && t[first + 1].Count >= 2 &&
                       (a.Symbol == u"N" || a.Symbol == u"S" || a.Symbol == u"Se" ||
                        a.Symbol == u"P" || IsLabelHalogen(a.Symbol));
    const bool azide = a.Symbol == u"N" && a.H == 0 && a.Count == 3 && first + 1 == t.size();
    if (!oxide && !azide) return true;
  }
  return false;
}

bool SymbolThenChalcogen(const TLabelTokens& t) {
  if (t.size() < 2 || !IsPlainAtom(t[0]) || t[0].Symbol.size() != 2 || IsLabelHalogen(t[0].Symbol))
    return false;
  if (t.size() == 2) return IsPlainAtom(t[1]) && t[1].Len == 1 && IsLabelChalcogen(t[1].Symbol);
  // With more written after it, a metal's symbol only: its O or S, counted or a rule's first
  // atom, is its link on ("PuOCH2", "NpO2C", "TbOMeN"), and a metal's oxide read from its
  // end is no reading of it.
  size_t k = 1;
  while (k < t.size() && (t[k].Kind == TLabelToken::RuleOpen || t[k].Kind == TLabelToken::Open))
    ++k;
  return k + 1 < t.size() && IsPlainSymbol(t[k]) && IsLabelChalcogen(t[k].Symbol) &&
         IsMetalElement(ElementOfSymbol(t[0].Symbol, true));
}

bool RulesCutTwoWays(std::u16string_view Label, const std::vector<std::u16string>& RuleTexts) {
  if (!LabelPolicyOn(TLabelPolicy::RulesCutTwoWays)) return false;
  // The lengths of the rules that start at each place, found by one look a rule a place (counted
  // for the caller to pay), sorted: then a place costs its own rules, not every pair of the
  // list.
  std::vector<std::vector<size_t>> starts(Label.size() + 1);
  AddRulesLooked(uint64_t(Label.size()) * RuleTexts.size());
  for (size_t p = 0; p < Label.size(); ++p) {
    std::vector<size_t>& here = starts[p];
    for (const std::u16string& r : RuleTexts)
      if (!r.empty() && Label.substr(p, r.size()) == r) here.push_back(r.size());
    std::sort(here.begin(), here.end());
    here.erase(std::unique(here.begin(), here.end()), here.end());
  }
  // Two ways where a shorter rule and a rule after it run past a longer one starting with it:
  // the shortest longer one decides.
  for (size_t p = 0; p < Label.size(); ++p) {
    const std::vector<size_t>& here = starts[p];
    for (size_t shorter : here) {
      const std::vector<size_t>& after = starts[p + shorter];
      if (after.empty()) continue;
      const auto longer = std::upper_bound(here.begin(), here.end(), shorter);
      if (longer != here.end() && *longer < shorter + after.back()) return true;
    }
  }
  return false;
}

bool HydroxyOrFormyl(const TLabelTokens& t) {
  for (size_t k = 0; k + 2 < t.size(); ++k)
    if (IsPlainAtom(t[k], u"O", 1) && IsPlainAtom(t[k + 1], u"C") &&
        t[k + 2].Kind == TLabelToken::Element && t[k + 2].Symbol == u"O")
      return true;
  return false;
}

bool NitroOrEster(const TLabelTokens& t) {
  for (size_t k = 0; k + 2 < t.size(); ++k)
    if (IsPlainAtom(t[k], u"N") && IsPlainAtom(t[k + 1], u"O", 0, 2) && IsPlainAtom(t[k + 2], u"C"))
      return true;
  return false;
}

bool CarbonylOrPeroxide(const TLabelTokens& t) {
  auto atom = [&](size_t K, std::u16string_view Symbol, int32_t H = 0) {
    return IsPlainAtom(t[K], Symbol, H);
  };
  // The halogen, the OH or HO, then O, C and O.
  for (size_t k = 0; k + 3 < t.size(); ++k) {
    const bool first = (atom(k, {}) && IsLabelHalogen(t[k].Symbol)) || atom(k, u"O", 1) ||
                       (k > 0 && atom(k - 1, u"H") && atom(k, u"O"));
    if (first && atom(k + 1, u"O") && atom(k + 2, u"C") && atom(k + 3, u"O")) return true;
  }
  return false;
}

bool OxidesOrPeroxide(const TLabelTokens& t) {
  auto plain = [&](size_t K) { return K < t.size() && IsPlainAtom(t[K]); };
  auto oxygen = [&](size_t K) { return plain(K) && t[K].Symbol == u"O"; };
  auto keeper = [&](size_t K) {
    return plain(K) && (t[K].Symbol == u"S" || t[K].Symbol == u"Se" || t[K].Symbol == u"P");
  };
  const auto anyOxygen = [&](size_t K) {
    return K < t.size() && t[K].Kind == TLabelToken::Element && t[K].Symbol == u"O";
  };
  // The third O may have a count ("MeSO3OOS": MeSO2O, then S(O)OO- or SO2O-).
  for (size_t k = 0; k + 3 < t.size(); ++k)
    if ((keeper(k) && oxygen(k + 1) && oxygen(k + 2) && anyOxygen(k + 3)) ||
        (anyOxygen(k) && oxygen(k + 1) && oxygen(k + 2) && keeper(k + 3) && !anyOxygen(k + 4)))
      return true;
  const size_t n = t.size();
  return n >= 3 && plain(n - 3) && t[n - 3].Symbol == u"N" && oxygen(n - 2) && oxygen(n - 1);
}

bool NitrogenHydrogens(const TLabelTokens& t) {
  size_t places = 0;
  for (size_t k = 0; k + 1 < t.size(); ++k)
    places += IsHydrogensBeforeNitrogen(t[k], t[k + 1]);
  return places >= 2;
}

std::u16string StereoDescriptorOf(std::u16string_view Label) {
  TLabelToken mark;
  if (!LeadingLabelMark(Label, mark) || mark.Kind != TLabelToken::Mark) return {};
  return mark.Symbol;
}

int32_t CountOrMassNumber(const TLabelTokens& t) {
  for (size_t k = 0; k + 1 < t.size(); ++k) {
    const TLabelToken &a = t[k], &b = t[k + 1];
    if (a.Kind != TLabelToken::Element || b.Kind != TLabelToken::Element || b.Quoted ||
        b.Mass != 0 || a.Pos + a.Len != b.Pos)
      continue;
    const int32_t n = a.Count > 0 ? a.Count : a.H;
    const auto massNumber = [&](const TElement* E) {
      return E && 5 * n >= 4 * E->Mass && 5 * n <= 6 * E->Mass;
    };
    // Before hydrogens, a count may be the mass number written after its own symbol: C13H3
    // is no thirteen carbons with three hydrogens but a 13C methyl.
    if (b.Symbol == u"H" && a.Count > 0 && massNumber(ElementOfSymbol(a.Symbol, true)))
      return int32_t(k);
    const TElement* e = ElementOfSymbol(b.Symbol, true);
    if (n <= 0 || !e || e->Numb <= 1) continue;
    if (massNumber(e)) return int32_t(k);
  }
  return -1;
}

TLabelTokens LeadingEndsOnNextAtom(const TLabelTokens& t) {
  if (!LabelPolicyOn(TLabelPolicy::LeadingEndsAgree)) return {};
  auto plain = [&](size_t K) {
    return K < t.size() && t[K].Kind == TLabelToken::Element && !t[K].Quoted && t[K].Charge == 0;
  };
  auto end = [&](size_t K) {
    const std::u16string& s = t[K].Symbol;
    return plain(K) && (s == u"H" || s == u"D" || s == u"T" || IsLabelHalogen(s)) &&
           (s == u"H" || t[K].H == 0);
  };
  size_t k = 0;
  int32_t hydrogens = 0;
  for (; k < t.size() && end(k); ++k)
    if (t[k].Symbol == u"H") hydrogens += std::max(t[k].Count, 1) * (1 + t[k].H);
  if (k == 0 || !plain(k) || t[k].Count != 0) return {};
  // The hydrogens join the atom's own; the other end atoms hang on it, written after it.
  TLabelToken atom = t[k];
  atom.H += hydrogens;
  if (atom.H > MaxLabelNumber) return {};
  TLabelTokens r;
  bool lexes = AppendToken(r, atom);
  for (size_t i = 0; i < k; ++i)
    if (t[i].Symbol != u"H") lexes = lexes && AppendToken(r, t[i]);
  if (!lexes || !AppendTokens(r, std::span(t).subspan(k + 1))) return {};
  return r;
}
