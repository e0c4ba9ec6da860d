#include "molecule/fromtext.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <utility>

#include "core/zyxstr.h"
#include "molecule/atomparams.h"
#include "molecule/labelaudit.h"
#include "molecule/labelverdict.h"
#include "platform/unicode.h"

namespace {

constexpr std::u16string_view RAtomName = u"R ";

// Plain data, nothing to destroy: a thread_local with a destructor crashed the Windows build's
// reading threads as they ended (the refusal goes out through Create's Why instead).
thread_local TLabelWork Work;

// A reading: its tokens and how far it departs from the text (steps).
using TReadings = std::vector<std::pair<TLabelTokens, int32_t>>;
bool SameText(const std::optional<TLabelTokens>& A, const std::optional<TLabelTokens>& B) {
  return A.has_value() == B.has_value() && (!A || TokensText(*A) == TokensText(*B));
}
// Offers the text's readings to V: the hydrogens written last as atoms of their own given to
// the atoms before them, or ends written last with a count given to the oxygens before them,
// else (one step further from the text) as written; each start atom but a group of several ends
// where DoCycle and the text writes no group in brackets (a start inside one would read another
// text: "ClS(=O)Cl" as ClOSCl). False when the budget ended.
bool ReadText(const TLabelTokens& T, int32_t Bond, bool DoCycle, int32_t Penalty,
              TVerdict& V, TWorkBudget& Budget) {
  if (!Budget.Spend(WorkSteps::PerLabelChar * int64_t(TokensText(T).size()))) return false;
  TTextAtoms atoms;
  if (!ReadTextAtoms(T, atoms)) return true;
  std::vector<std::pair<TTextAtoms, int32_t>> readings;
  if (TTextAtoms folded = WithTrailingHydrogensFolded(atoms); !folded.empty())
    readings.emplace_back(std::move(folded), Penalty);
  if (TTextAtoms ends = WithTrailingEndsOnOxygens(atoms); !ends.empty())
    readings.emplace_back(std::move(ends), Penalty);
  readings.emplace_back(std::move(atoms), Penalty + int32_t(readings.size()));
  for (const auto& [reading, penalty] : readings) {
    const int32_t n = int32_t(reading.size());
    const bool bracketed = std::any_of(reading.begin(), reading.end(), [](const TTextAtom& A) {
      return A.Branch >= 0 || A.After >= 0;
    });
    for (int32_t i = 0; i < (DoCycle && !bracketed ? n : 1); ++i) {
      if (Budget.Spent()) return false;
      // Atoms i to the last, then those before i from i - 1 down.
      TTextAtoms layout(reading.begin() + i, reading.end());
      layout.insert(layout.end(), reading.rend() - i, reading.rend());
      // A species starting at a group of several ends would end one of them at a hydrogen the
      // text does not write ("C4H8O" as butanal).
      if (DoCycle && (layout.front().Elem == cgAlkylene || IsBenzeneCode(layout.front().Elem)))
        continue;
      if (i > 0)
        for (TTextAtom& a : layout) a.Host = a.Branch = a.After = -1;
      if (LabelReadingHook) LabelReadingHook();
      ++Work.Readings;
      const TBondings b = BestBondings(std::move(layout), Bond, !DoCycle, Budget);
      if (b.OverBudget) return false;
      if (!b.Best.empty()) V.Offer(b, penalty);
    }
  }
  return true;
}

// The label's one molecule, nil where it is refused; OverBudget where the budget ended first.
struct TLabelOutcome {
  std::unique_ptr<TFromTextMolecule> Mol;
  bool OverBudget = false;
  // Nil because readings gave different molecules, not because none read.
  bool Ambiguous = false;
  // Nil because a text policy refused it, naming why.
  std::optional<TLabelRefusal> Refusal;
  static TLabelOutcome OutOfBudget() {
    TLabelOutcome r;
    r.OverBudget = true;
    return r;
  }
  static TLabelOutcome RefusedFor(TLabelRefusal Why) {
    TLabelOutcome r;
    r.Refusal = std::move(Why);
    return r;
  }
};

// The rules the calling thread's label reading has paid for (PayRuleLooks).
thread_local uint64_t RuleLooksPaid = 0;

// Pays Budget for the rules compared with the label's places since the last payment, where the
// passes made them (LabelRulesLooked): false once Budget has ended.
bool PayRuleLooks(TWorkBudget& Budget) {
  const uint64_t looked = LabelRulesLooked() - RuleLooksPaid;
  RuleLooksPaid = LabelRulesLooked();
  return Budget.Spend(WorkSteps::PerRuleLooked * int64_t(looked));
}

// The label with its sign taken off and the rules applied where its units start, each way
// asked for ([Plain][Across]) applied once for the whole reading and paid from Budget then
// (the text as it is once Budget has ended; the reader stops at its next step).
class TRuleReadings {
public:
  TRuleReadings(const TLabelCut& S, const TSubStrings* Rules, TWorkBudget& Budget)
      : Rules(Rules), Budget(Budget), Whole(S) {
    if (TLabelTokens t; S.All(t) && (Sign = TakeSign(t, &SignFirst)) != 0) Cut.emplace(t);
  }
  // The rules applied (nothing where the result does not lex).
  // EndsTurned: for the readings turned round (ChangeStrAtStartsMarked).
  const std::optional<TLabelTokens>& Marked(bool Plain, bool Across, bool EndsTurned = false) {
    auto& [done, m] = Applied[Plain][Across][EndsTurned];
    if (!done) {
      done = true;
      if (Rules)
        m = Rules->ChangeStrAtStartsMarked(LabelCut(), true, Across, Plain, TRuleKind::Formula,
                                           nullptr, EndsTurned);
      if (!Rules || !PayRuleLooks(Budget)) {
        m.reset();
        if (TLabelTokens t; LabelCut().All(t)) m = std::move(t);
      }
    }
    return m;
  }
  const TLabelCut& LabelCut() const { return Cut ? *Cut : Whole; }
  const std::u16string& Label() const { return LabelCut().Text; }
  const TSubStrings* const Rules;
  TWorkBudget& Budget;
  const TLabelCut& Whole; // the label as the reader takes it, its sign on
  char16_t Sign = 0;
  bool SignFirst = false; // the sign was written before the label

private:
  std::optional<TLabelCut> Cut; // the label's without its sign, where it had one
  std::pair<bool, std::optional<TLabelTokens>> Applied[2][2][2];
};

// The outcome of a refused label: refused, or out of budget where the budget has ended.
TLabelOutcome Decided(const TWorkBudget& Budget) {
  return Budget.Spent() ? TLabelOutcome::OutOfBudget() : TLabelOutcome();
}

// Whether a compound rule was applied: the marked text differs from the plain units'. A
// signed label is compared with its sign, each way applied once more.
bool CompoundApplied(TRuleReadings& Applied, TWorkBudget& Budget) {
  if (Applied.Sign == 0)
    return !SameText(Applied.Marked(false, false), Applied.Marked(true, false));
  const bool differs =
      !SameText(Applied.Rules->ChangeStrAtStartsMarked(Applied.Whole, true),
                Applied.Rules->ChangeStrAtStartsMarked(Applied.Whole, true, false, true));
  return PayRuleLooks(Budget) && differs;
}

TLabelOutcome ReadLabelWith(TRuleReadings& Applied, bool IsRadical, TLabelSide Side, bool Plain);

} // namespace

// What the Verdict stage weighs. Of one reading (Weigh, then Check): the best readings as
// written (Forward), across a one-letter symbol (Split) and turned round (Backward), the
// turned-round readings that take an O as a carbonyl, and the answer. Of the label (Compare):
// its answer beside the rules and the plain units.
struct TVerdictCase {
  enum TSweep { Weigh, Check, Compare } Sweep = Weigh;
  TWorkBudget& Budget;
  bool IsRadical = false;
  const TVerdict *Forward = nullptr, *Split = nullptr, *Backward = nullptr;
  const TReadings* Carbonyl = nullptr;
  const TLabelTokens* Cut = nullptr;
  bool Turned = false, Signed = false;
  // Each reading of a list offered to a verdict in turn; false once the budget ended.
  const std::function<bool(const TReadings&, TVerdict&)>* Read = nullptr;
  // Compared: the label's rules and their readings, and whether the answer is the plain units'
  // (no reading with the rules bonded).
  TRuleReadings* Applied = nullptr;
  const TSubStrings* Rules = nullptr;
  TLabelSide Side = TLabelSide::Unknown;
  bool FromPlainUnits = false;
  // Weighed: the readings as written the answer takes, whether both kinds as written must
  // agree, and whether the readings turned round join them.
  const TVerdict* Written = Forward;
  bool BothSymbols = true, BothWays = false;
  // Checked: the outcome; Done once a step decided it (a refusal named, the budget ended).
  TLabelOutcome R{};
  bool Done = false;
};

namespace {

// A second list of readings that reads must give the answer's molecule, or the answer goes;
// the budget ended, the case is decided so.
void MustAgree(TVerdictCase& C, const TReadings& List) {
  TVerdict other;
  if (!(*C.Read)(List, other)) {
    C.R = TLabelOutcome::OutOfBudget();
    C.Done = true;
    return;
  }
  if (!other.Empty() && !SecondReadingAgrees(*C.R.Mol, TVerdict::Answer({&other}, C.Budget).get(),
                                             TSecondReading::MustRead, C.Budget))
    C.R.Mol.reset();
}

} // namespace

void WeighSymbolFirst(TVerdictCase& C) {
  if (C.Sweep != TVerdictCase::Weigh) return;
  C.BothSymbols = false;
  if (!C.Split->Empty()) C.Written = C.Split;
}

void WeighBothWays(TVerdictCase& C) {
  if (C.Sweep == TVerdictCase::Weigh) {
    C.BothWays = true;
    return;
  }
  // Where each way reads as one group and the two differ, the refusal names both.
  if (C.Sweep != TVerdictCase::Check || C.Done || C.R.Mol || C.Backward->Empty() ||
      C.Written->Empty() || C.Budget.Spent() || !C.IsRadical)
    return;
  if (const auto asWritten = TVerdict::Answer({C.Written}, C.Budget))
    if (const auto turnedRound = TVerdict::Answer({C.Backward}, C.Budget))
      if (!SameLabelMolecule(*asWritten, *turnedRound, C.Budget) && !C.Budget.Spent()) {
        C.R =
            TLabelOutcome::RefusedFor({TLabelPolicy::BothWaysAgree,
                                       {},
                                       {ReadingWritten(*asWritten), ReadingWritten(*turnedRound)}});
        C.R.Ambiguous = true;
        C.Done = true;
      }
}

// A text read only turned round whose first atoms end at the next one ("ClCFe": FeCCl-, or
// CClFe- with the Cl on the C) must give the same group both ways.
void CheckLeadingEnds(TVerdictCase& C) {
  if (C.Sweep != TVerdictCase::Check || C.Done || !C.R.Mol || !C.Turned || !C.Forward->Empty() ||
      !C.Split->Empty() || !C.IsRadical || C.Signed)
    return;
  if (const TLabelTokens lead = LeadingEndsOnNextAtom(*C.Cut); !lead.empty())
    MustAgree(C, {{WithoutMarks(lead), 0}});
}

void CheckCarbonyl(TVerdictCase& C) {
  if (C.Sweep == TVerdictCase::Check && !C.Done && C.R.Mol && C.Turned && !C.Carbonyl->empty())
    MustAgree(C, *C.Carbonyl);
}

// A group is not answered where its label's rules cut it two ways ("NMesBu": Mes and Bu, or
// Me and sBu); every rule is looked for where each character of the label starts.
void CompareRulesCuts(TVerdictCase& C) {
  if (C.Sweep != TVerdictCase::Compare || C.Done || !C.R.Mol || !C.IsRadical || !C.Rules) return;
  const bool twoWays = RulesCutTwoWays(C.Applied->Label(), C.Rules->RuleTexts());
  if (PayRuleLooks(C.Budget) && !twoWays) return;
  C.R = Decided(C.Budget);
  C.Done = true;
}

// Where a compound rule was applied, the plain units must give the answer's group where they
// read; plain units that read as different molecules are no failure to read: refused.
void ComparePlainUnits(TVerdictCase& C) {
  if (C.Sweep != TVerdictCase::Compare || C.Done || !C.R.Mol || C.FromPlainUnits || !C.Rules ||
      !CompoundApplied(*C.Applied, C.Budget))
    return;
  const TLabelOutcome plain = ReadLabelWith(*C.Applied, C.IsRadical, C.Side, true);
  if (plain.OverBudget)
    C.R = TLabelOutcome::OutOfBudget();
  else if (plain.Ambiguous)
    C.R = {};
  else if (SecondReadingAgrees(*C.R.Mol, plain.Mol.get(), TSecondReading::MayFail, C.Budget))
    return;
  else
    C.R = Decided(C.Budget);
  C.Done = true;
}

namespace {

TLabelOutcome ReadLabelWith(TRuleReadings& Applied, bool IsRadical, TLabelSide Side, bool Plain) {
  TWorkBudget& budget = Applied.Budget;
  // The readings as written with their penalties: the rules where the label's parts start,
  // and, where it differs, with a rule read across an element symbol. A label a rule
  // rewrites is not read as written.
  TReadings texts, across;
  const std::optional<TLabelTokens> marked = Applied.Marked(Plain, false);
  if (budget.Spent()) return TLabelOutcome::OutOfBudget();
  // The marked tokens: every stage below takes them (none where they do not lex).
  const TLabelTokens cut = marked.value_or(TLabelTokens()), unmarked = WithoutMarks(cut);
  // A label no rule rewrote is read as written unless a refusal of the Rules stage refuses
  // it as it stands (a kind of group, "Ar").
  if (TokensText(unmarked) != Applied.Whole.Text || !RefusedAt(TLabelStage::Rules, unmarked)) {
    texts.emplace_back(unmarked, 0);
    if (Applied.Rules)
      if (TLabelTokens other = WithoutMarks(Applied.Marked(Plain, true).value_or(TLabelTokens()));
          TokensText(other) != TokensText(texts.front().first))
        // The one-letter symbol's reading is the group wherever it reads ("NiPr2", "SOsBu":
        // the sulfoxide's sBu, though S-Os-Bu bonds with fewer raised), the two-letter one
        // only where it does not ("SnBu3": S with four bonds).
        across.emplace_back(std::move(other), 0);
  }
  // "NpO", "TbO" drawn elsewhere than to the right, no rule naming the group, or a metal's
  // symbol with its O or S and more ("PuOCH2", "CmOMeN"): its attachment is the O or S, and
  // the element's oxide read from the symbol's end is no reading of it.
  if (IsRadical && Side != TLabelSide::Right && !texts.empty() &&
      RefusedAt(TLabelStage::TowardsAtom, cut) &&
      (cut.size() > 2 ||
       (texts.size() == 1 && across.empty() && TokensText(texts.front().first) == Applied.Label())))
    return {};
  // Read towards its atom (Create's "Direction"): each way of splitting that departs from the
  // text costs a step.
  // Turned round, an O written between a carbon and the unit before it may also be the
  // carbon's carbonyl ("ClOC", "HOOC" written from the far end): those readings (carbonyl)
  // must give the answer's molecule, or the label is refused ("ClOCOOCH2" is ClC(O)OO- as
  // well as ClOC(O)O-).
  // An end group's compound rule before an atom is the far end of the text turned round
  // ("COMeO": acetyl on the O), read there too.
  TReadings reversed, carbonyl;
  // Its own pass only where a compound rule starts the text (a look a rule at its start):
  // elsewhere it is the pass above.
  const bool endRuleFirst = !Plain && Applied.Rules && marked &&
                            Applied.Rules->CompoundRuleStarts(Applied.Label()) &&
                            PayRuleLooks(budget);
  const std::optional<TLabelTokens> endsTurned =
      endRuleFirst ? Applied.Marked(false, false, true) : std::nullopt;
  if (budget.Spent()) return TLabelOutcome::OutOfBudget();
  // A sign written before an atom with its group ("+Me3N") stays on that atom turned round:
  // each text turned round with the sign so put, by the text turned round without it (nothing
  // where the atom cannot take it).
  std::map<std::u16string, std::optional<TLabelTokens>> signedTurned;
  std::vector<const TLabelTokens*> turnedFrom;
  if (!texts.empty() && marked) turnedFrom.push_back(&cut);
  if (!turnedFrom.empty() && endsTurned && TokensText(*endsTurned) != TokensText(cut))
    turnedFrom.push_back(&*endsTurned);
  for (const TLabelTokens* from : turnedFrom) {
    const TLabelTokens& cut = *from;
    const bool nitrogenHydrogens =
        std::adjacent_find(cut.begin(), cut.end(), IsHydrogensBeforeNitrogen) != cut.end();
    for (const uint32_t before : {0u, uint32_t(swCarbonylBefore)})
      for (const uint32_t way : {0u, uint32_t(swLastOwn), uint32_t(swHydrogensOfNext),
                                 uint32_t(swHydrogensOfNext | swLastOwn)})
        for (const uint32_t nitrogen : {0u, uint32_t(swNitrogenHydrogensOfNext)}) {
          if (nitrogen && !nitrogenHydrogens) continue;
          const uint32_t ways = way | swWrittenTowards | before | nitrogen;
          std::vector<TLabelUnit> units;
          if (!budget.Spend(WorkSteps::PerLabelChar * int64_t(TokensText(cut).size())))
            return TLabelOutcome::OutOfBudget();
          if (!SplitUnits(cut, units, ways)) continue;
          // Hydrogens between an O or S and the next atom are the next atom's as chemists write
          // a label towards its atom ("PrOHN" is PrONH-): read as the O's they cost the step.
          const int32_t penalty = texts.front().second + std::popcount(way ^ swHydrogensOfNext);
          auto& list = before ? carbonyl : reversed;
          for (const bool deep : {false, true}) {
            const std::optional<TLabelTokens> turned = ReversedUnits(units, deep, ways);
            if (!turned) continue;
            TLabelTokens r = WithoutMarks(*turned);
            const std::u16string text = TokensText(r);
            auto same = [&](const auto& T) { return TokensText(T.first) == text; };
            if (std::any_of(texts.begin(), texts.end(), same) ||
                std::any_of(reversed.begin(), reversed.end(), same))
              continue;
            // The units copied only for a sign written first, not for every text turned round.
            if (Applied.SignFirst && !signedTurned.contains(text)) {
              std::vector<TLabelUnit> signedUnits = units;
              if (const TSignOnAtom on = ChargeAtomOfGroupWrittenFirst(signedUnits, Applied.Sign);
                  on != TSignOnAtom::NoAtom) {
                std::optional<TLabelTokens> t;
                if (on == TSignOnAtom::Charged) t = ReversedUnits(signedUnits, deep, ways);
                if (t) t = WithoutMarks(*t);
                signedTurned.emplace(text, t && !t->empty() ? std::move(t) : std::nullopt);
              }
            }
            auto known = std::find_if(list.begin(), list.end(), same);
            if (known == list.end())
              list.emplace_back(std::move(r), penalty);
            else
              known->second = std::min(known->second, penalty);
          }
        }
  }
  if (const char16_t sign = Applied.Sign) {
    // A sign stays on the atom it is written at: in a text turned round, on the last one where
    // it was written before the label, else on the first unit; in a text read as written, on
    // the first one where it was written before the label.
    auto charge = [&](TReadings& Texts, bool First, bool FirstUnit) {
      TReadings r;
      for (const auto& [t, penalty] : Texts) {
        if (auto c = First ? WithChargeOnFirst(t, sign) : WithCharge(t, sign, FirstUnit))
          r.emplace_back(std::move(*c), penalty);
        // One atom written with a count may carry it on the copy bonded on ("N2+", the
        // diazonium): where both read, they must agree.
        if (auto c = First ? std::nullopt : WithCharge(t, sign, FirstUnit, true))
          r.emplace_back(std::move(*c), penalty);
      }
      Texts = std::move(r);
    };
    for (TReadings* t : {&texts, &across}) charge(*t, Applied.SignFirst, false);
    for (TReadings* t : {&reversed, &carbonyl}) {
      // Each charged here; one whose sign then lands elsewhere than on the atom the group was
      // written on is no reading of it.
      TReadings r;
      for (auto& reading : *t) {
        const auto on = signedTurned.find(TokensText(reading.first));
        TReadings charged{std::move(reading)};
        charge(charged, false, !Applied.SignFirst);
        for (auto& c : charged)
          if (on == signedTurned.end() ||
              (on->second && TokensText(c.first) == TokensText(*on->second)))
            r.push_back(std::move(c));
      }
      *t = std::move(r);
    }
  }
  if (ReadingOrderHook)
    for (auto* list : {&texts, &across, &reversed, &carbonyl}) {
      std::vector<std::u16string> order;
      for (const auto& t : *list) order.push_back(TokensText(t.first));
      ReadingOrderHook(order);
      std::ranges::stable_sort(*list, {}, [&](const auto& P) {
        return std::ranges::find(order, TokensText(P.first)) - order.begin();
      });
    }
  // The readings as written and those turned round are weighed apart (by the penalty within
  // each); where both read, they must give the same molecule ("NCO" drawn towards its atom:
  // refused).
  const int32_t bond = IsRadical ? bcSingle : NoEnteringBond;
  // Each reading of a list offered to V in turn; false once the budget ended.
  const auto read = [&](const TReadings& List, TVerdict& V) {
    return std::all_of(List.begin(), List.end(), [&](const auto& R) {
      return ReadText(R.first, bond, !IsRadical, R.second, V, budget);
    });
  };
  TVerdict forward, split, backward;
  if (!read(texts, forward) || !read(across, split)) return TLabelOutcome::OutOfBudget();
  // A species of its own (the "TfO-" of a salt) has no atom to be written towards: it is read
  // from its other end only where it reads no way as written.
  const bool turned =
      IsRadical ? Side != TLabelSide::Right ||
                      (forward.Empty() && split.Empty() && !HeldAt(TLabelStage::TurnedRound, cut))
                : forward.Empty() && split.Empty();
  // The refusals asked turned round: "OHCOO" is HOC(O)O- as well as HC(O)OO-, "PhN=NO2C"
  // PhN=NC(NO2)- as well as PhN=NOC(O)-, "ClOCO" ClC(O)O- as well as ClOC(O)-.
  if (turned && IsRadical && RefusedAt(TLabelStage::TurnedRound, cut)) return {};
  if (turned && !read(reversed, backward)) return TLabelOutcome::OutOfBudget();
  // The readings weighed, then the answer checked, by the Verdict stage's rows.
  const std::function<bool(const TReadings&, TVerdict&)> reader = read;
  TVerdictCase v{.Budget = budget,
                 .IsRadical = IsRadical,
                 .Forward = &forward,
                 .Split = &split,
                 .Backward = &backward,
                 .Carbonyl = &carbonyl,
                 .Cut = &cut,
                 .Turned = turned,
                 .Signed = Applied.Sign != 0,
                 .Read = &reader};
  WeighedAt(TLabelStage::Verdict, v);
  // Unweighed, the readings as written across a symbol must agree with the others, and those
  // turned round join only where none as written reads.
  const bool bothWays = v.BothWays || v.Written->Empty();
  v.R.Mol = v.BothSymbols
                ? TVerdict::Answer({&forward, &split, bothWays ? &backward : &forward}, budget)
                : TVerdict::Answer({v.Written, bothWays ? &backward : v.Written}, budget);
  v.Sweep = TVerdictCase::Check;
  WeighedAt(TLabelStage::Verdict, v);
  TLabelOutcome r = std::move(v.R);
  if (v.Done) return r;
  r.OverBudget = !r.Mol && budget.Spent();
  // Nil though readings bonded: they gave different molecules.
  r.Ambiguous =
      !r.Mol && !r.OverBudget && (!forward.Empty() || !split.Empty() || !backward.Empty());
  return r;
}

// The label read with its rules and, where a compound rule was applied ("OMe" in
// "EtOMeNC(O)"), with its plain units too: where both give a molecule they must give the
// same one, or the label is refused. whole: the text as the reader takes it (PreparedLabel).
TLabelOutcome ReadLabel(const TLabelCut& whole, bool IsRadical, TLabelSide Side,
                        const TSubStrings* rules, TWorkBudget& budget) {
  if (!budget.Spend(WorkSteps::PerLabelChar * int64_t(whole.Text.size())))
    return TLabelOutcome::OutOfBudget();
  // The refusals asked of the cut text before it is read: ring formulas name no one group, nor
  // an S, Se or P with three oxygens written one by one or an N with two ending the label.
  if (TLabelTokens t; RefusedAt(TLabelStage::Cut, whole.All(t) ? t : TLabelTokens())) return {};
  TRuleReadings applied(whole, rules, budget);
  TLabelOutcome r = ReadLabelWith(applied, IsRadical, Side, false);
  // A compound rule's reading that bonds no way ("O2NMe2C": NMe2 leaves the nitro's O2 and a
  // bare C) gives way to the plain units.
  const bool unread = !r.Mol && !r.OverBudget && !r.Ambiguous;
  const bool fromPlainUnits = unread && rules && CompoundApplied(applied, budget);
  if (fromPlainUnits) {
    r = ReadLabelWith(applied, IsRadical, Side, true);
    if (r.OverBudget) return TLabelOutcome::OutOfBudget();
  }
  // The answer compared with the rules and the plain units, by the Verdict stage's rows.
  TVerdictCase v{.Sweep = TVerdictCase::Compare,
                 .Budget = budget,
                 .IsRadical = IsRadical,
                 .Applied = &applied,
                 .Rules = rules,
                 .Side = Side,
                 .FromPlainUnits = fromPlainUnits,
                 .R = std::move(r)};
  WeighedAt(TLabelStage::Verdict, v);
  if (v.Done || fromPlainUnits) return std::move(v.R);
  return budget.Spent() ? TLabelOutcome::OutOfBudget() : std::move(v.R);
}

// One part of a label as the reader takes it (Spelled: its counts spelled out already) or as
// the last check reads it: a ring position put on its C6H4, mass numbers marked; for the reader
// also an abbreviation of several meanings read as its first (where TwoMeanings is off). Part's
// cut where nothing changed it, else Own made (an empty text where a ring position has no ring
// to go on). Placed: Part's positions where they were placed already (NamedRefusalOf).
const TLabelCut& PreparedLabel(const TLabelCut& Part, const TSubStrings* Rules, bool Spelled,
                               std::optional<TLabelCut>& Own,
                               const TPlacedPositions* Placed = nullptr) {
  const TLabelCut* cut = &Part;
  if (Rules && Spelled) cut = &CutOf(Rules->RulesApplied(Part, TRuleKind::Meanings), Part, Own);
  TPreparedCase c{TPreparedCase::Place, cut, Own, Rules, cut == &Part ? Placed : nullptr};
  PreparedAt(TLabelStage::Prepared, c);
  if (c.Unplaced) return Own.emplace(std::u16string_view());
  return *c.Text;
}

// One part of a label with its counts spelled out (the Prepared stage's first sweep): Part's
// cut where nothing changed it, else Own made.
const TLabelCut& SpelledLabel(const TLabelCut& Part, std::optional<TLabelCut>& Own) {
  TPreparedCase c{TPreparedCase::Spell, &Part, Own};
  PreparedAt(TLabelStage::Prepared, c);
  return *c.Text;
}

// The refusal a text policy names for one part of a label (Cut: the part with its counts
// spelled out, shared with the reading): the named rows in the table's order, then a text its
// positions cannot be placed on; nothing where none does. Placed (where given) gets Cut's
// positions, for the reading to take.
std::optional<TLabelRefusal> NamedRefusalOf(std::u16string_view Part, const TLabelCut& Cut,
                                            const TSubStrings* Rules,
                                            TPlacedPositions* Placed = nullptr) {
  TNamedText in{Part, Cut, Rules, true, std::nullopt, {}};
  in.PositionsPlaced = RingPositionsPlaced(Cut, RuleTextsOf(Rules), in.Placed, &in.Position);
  for (const TLabelStage stage : {TLabelStage::Named, TLabelStage::Prepared})
    if (std::optional<TLabelRefusal> why = NamedAt(stage, in)) return why;
  if (Placed) *Placed = {in.PositionsPlaced, std::move(in.Placed)};
  return std::nullopt;
}

// The parts of a salt: its ions apart where blanks (or a salt's rule) write them so; the label
// whole where it does not lex.
std::vector<std::optional<TLabelTokens>> LabelParts(const TLabelCut& S, const TSubStrings* Rules) {
  std::optional<TLabelTokens> t = Rules ? Rules->RulesApplied(S, TRuleKind::Salt) : std::nullopt;
  if (!t && !S.All(t.emplace())) return {std::nullopt};
  const std::vector<TLabelTokens> parts = PartsAt(TLabelStage::Parts, *t);
  return {parts.begin(), parts.end()};
}

// One part of a label read as its group (IsRadical: bonded to its atom), then checked apart
// from the readers against the text it was read from. Alone: a species of its own ("I-",
// "NH4+"), its "R " taken off again.
TLabelOutcome ReadChecked(const TLabelCut& Written, bool IsRadical, bool Alone, TLabelSide Side,
                          const TSubStrings* Rules, TWorkBudget& Budget) {
  // A species of its own named by a rule ("TFA" of "NH2·TFA") is read as that rule's formula.
  const TSubStrItem* species = Alone && Rules ? Rules->SpeciesNamed(Written.Text) : nullptr;
  std::optional<TLabelCut> ownSpecies;
  if (species) ownSpecies.emplace(species->NewTokens);
  const TLabelCut& Part = species ? *ownSpecies : Written;
  if (Part.Text.size() > MaxLabelText) return {};
  if (!Budget.Spend(WorkSteps::PerLabelChar * int64_t(Part.Text.size())))
    return TLabelOutcome::OutOfBudget();
  std::optional<TLabelCut> ownSpelled, ownText, ownChecked;
  const TLabelCut& spelled = SpelledLabel(Part, ownSpelled);
  TPlacedPositions placed;
  if (std::optional<TLabelRefusal> why = NamedRefusalOf(Part.Text, spelled, Rules, &placed))
    return PayRuleLooks(Budget) ? TLabelOutcome::RefusedFor(std::move(*why))
                                : TLabelOutcome::OutOfBudget();
  const TLabelCut& text = PreparedLabel(spelled, Rules, true, ownText, &placed);
  // The salt's, the species', the named refusals' and the meanings' passes.
  if (!PayRuleLooks(Budget)) return TLabelOutcome::OutOfBudget();
  if (text.Text.empty() || text.Text.size() > MaxLabelText) return {};
  TLabelOutcome r = ReadLabel(text, IsRadical && !Alone, Side, Rules, Budget);
  // A refusal of the reading names the part as written.
  if (r.Refusal && r.Refusal->Mark.empty()) r.Refusal->Mark = Written.Text;
  if (r.Mol && Alone)
    for (int32_t i = r.Mol->AtomsCount(); i >= 1; --i)
      if (r.Mol->GetName(i) == RAtomName) {
        const int32_t host = r.Mol->GetFirstNeigh(i);
        r.Mol->DeleteAtom(i, false);
        if (TAtom* h = host > 0 ? r.Mol->AtomPtr(host > i ? host - 2 : host - 1) : nullptr)
          CalcAtomParamsFixedCharge(h, r.Mol.get());
        break;
      }
  // The last check, apart from both readers: the group against the text it is read from.
  if (r.Mol && LabelAuditOn) {
    std::vector<TAuditRule> rules;
    if (Rules)
      for (const TSubStrItem& rule : Rules->FItems)
        if (rule.Kind == TRuleKind::Formula) rules.emplace_back(rule.FOrgStr, rule.FNewStr);
    if (!LabelGroupMatchesText(*r.Mol, PreparedLabel(Part, Rules, false, ownChecked).Text, rules,
                               Budget))
      r.Mol.reset();
  }
  return r;
}

// The most copies of one species a salt's count writes ("·2HCl", "·3H2O").
constexpr int32_t MaxSaltCopies = 9;

// A label read whole, or as a salt: the one part that bonds to its atom and the others each a
// species of its own ("NMe3+ I-", "I- Me3N+", "N2+ BF4-"), in one molecule. Refused where no
// part or two bond to the atom, or a part reads as neither.
TLabelOutcome ReadLabelOrSalt(std::u16string_view S, bool IsRadical, TLabelSide Side,
                              const TSubStrings* Rules, TWorkBudget& Budget) {
  const TLabelCut whole(S);
  const std::vector<std::optional<TLabelTokens>> parts =
      IsRadical ? LabelParts(whole, Rules) : std::vector<std::optional<TLabelTokens>>(1);
  std::optional<TLabelCut> own;
  if (parts.size() == 1)
    return ReadChecked(CutOf(parts.front(), whole, own), IsRadical, false, Side, Rules, Budget);
  TLabelOutcome group;
  std::vector<std::unique_ptr<TFromTextMolecule>> ions;
  for (auto it = parts.begin(); it != parts.end(); ++it) {
    // A count written before a part after the first ("NH2·2HCl"): so many of that species.
    const TLabelTokens& tokens = **it;
    if (it != parts.begin() && tokens.size() > 1 && tokens.front().Kind == TLabelToken::Number &&
        tokens.front().Count >= 2 && tokens.front().Count <= MaxSaltCopies) {
      const TLabelCut species(TLabelTokens(tokens.begin() + 1, tokens.end()));
      TLabelOutcome alone = ReadChecked(species, true, true, Side, Rules, Budget);
      if (alone.OverBudget) return TLabelOutcome::OutOfBudget();
      if (!alone.Mol || alone.Mol->AtomsCount() * tokens.front().Count > MaxFromTextAtoms)
        return {};
      for (int32_t k = 0; k < tokens.front().Count; ++k)
        ions.push_back(TMolecule::MakeCopy<TFromTextMolecule>(alone.Mol.get()));
      continue;
    }
    const TLabelCut part(tokens);
    TLabelOutcome bonded = ReadChecked(part, true, false, Side, Rules, Budget);
    if (bonded.Refusal) return bonded;
    TLabelOutcome alone = ReadChecked(part, true, true, Side, Rules, Budget);
    if (bonded.OverBudget || alone.OverBudget) return TLabelOutcome::OutOfBudget();
    if (bonded.Mol && !alone.Mol && !group.Mol) {
      group = std::move(bonded);
    } else if (alone.Mol && !bonded.Mol) {
      ions.push_back(std::move(alone.Mol));
    } else {
      // Refused here: named by the first part after it that a text policy refuses, if any.
      for (++it; it != parts.end(); ++it) {
        const TLabelCut rest(**it);
        std::optional<TLabelCut> spelled;
        if (std::optional<TLabelRefusal> why =
                NamedRefusalOf(rest.Text, SpelledLabel(rest, spelled), Rules))
          return TLabelOutcome::RefusedFor(std::move(*why));
      }
      return {};
    }
  }
  if (!group.Mol) return {};
  for (const auto& ion : ions) {
    TDynInt32Array map;
    if (!group.Mol->AddFragment(ion.get(), &map)) return {};
  }
  return group;
}

} // namespace

std::unique_ptr<TFromTextMolecule> TFromTextMolecule::Create(std::u16string_view S, bool IsRadical,
                                                             TLabelSide Side, TWorkBudget& budget,
                                                             std::optional<TLabelRefusal>* Why) {
  Work = {};
  if (Why) Why->reset();
  const uint64_t stepsBefore = LabelBondingSteps();
  const TWorkBudget::TStage labels(budget, TWorkKind::Labels, WorkSteps::Label);
  const int64_t usedBefore = budget.Used();
  // Refused for its work: the label past its own steps, or its file's budget ended first.
  auto overBudget = [&] {
    Work.OverBudget = true;
    Work.Spent = budget.Used() - usedBefore;
    TFromTextMolecule().RaiseFail();
  };
  if (budget.Spent()) overBudget();
  // The rules, and with them the memory, held for the whole reading (loading them cuts tokens
  // the label's work does not count).
  const std::shared_ptr<TLoadedRules> loaded = LoadedRules();
  const uint64_t tokensBefore = LabelTokensLexed();
  RuleLooksPaid = LabelRulesLooked();
  // Read once: a label's answer, or the reader's own refusal, is kept with the rules. Not
  // while a test reorders the readings, nor before any rules are there to read under. A label
  // remembered pays what its reading cost, so that no answer depends on what was read before.
  const bool remember = loaded && !ReadingOrderHook && LabelAuditOn && AllLabelPoliciesOn() &&
                        BondingWeightsOff().none();
  const TLabelReadingKey key = TLabelReadingKey::Of(S, IsRadical, Side);
  if (remember) {
    TLabelMemo::TEntry known;
    const TLabelMemo::TFound found = loaded->Memo.Find(key, known);
    Work.Remembered = found != TLabelMemo::TFound::No;
    if (Work.Remembered && !budget.Spend(known.Steps)) overBudget();
    Work.Spent = budget.Used() - usedBefore;
    if (found == TLabelMemo::TFound::Refused) {
      if (Why) *Why = known.Refusal;
      TFromTextMolecule().RaiseFail();
    }
    if (found == TLabelMemo::TFound::Answer)
      return TMolecule::MakeCopy<TFromTextMolecule>(known.Mol.get());
  }
  // The atoms' rules take the thread's radical marker once, as the key has it. Any exception
  // but the reader's own refusal leaves as itself, unremembered.
  TAtomRulesScope scope;
  TLabelOutcome r = ReadLabelOrSalt(S, IsRadical, Side, loaded ? &loaded->Rules : nullptr, budget);
  if (budget.Spent()) r = TLabelOutcome::OutOfBudget();
  Work.OverBudget = r.OverBudget;
  if (Why) *Why = r.Refusal;
  Work.Spent = budget.Used() - usedBefore;
  Work.Tokens = LabelTokensLexed() - tokensBefore;
  Work.Steps = LabelBondingSteps() - stepsBefore;
  // The label's own steps run out is its text's doing: kept, with what it cost. A budget that
  // ended otherwise (its file's steps or time) decides nothing about the label.
  const bool ownSteps =
      r.OverBudget && budget.End() == TWorkBudget::TEnd::Work && Work.Spent > WorkSteps::Label;
  if (remember && (!r.OverBudget || ownSteps))
    loaded->Memo.Keep(key, {r.Mol ? std::shared_ptr<const TFromTextMolecule>(
                                        TMolecule::MakeCopy<TFromTextMolecule>(r.Mol.get()))
                                  : nullptr,
                            Work.Spent, r.Refusal});
  if (!r.Mol) TFromTextMolecule().RaiseFail();
  return std::move(r.Mol);
}

const TLabelWork& LastLabelWork() { return Work; }

std::unique_ptr<TMolecule> TFromTextMolecule::MakeSelfCopy() const {
  return TMolecule::MakeCopy<TFromTextMolecule>(this);
}

void TFromTextMolecule::AddRadical(int32_t PosTo) {
  TAtom* r = AddAtom(*NewAtomRecord(AtomsCount() + 1, RAtomName));
  SetBond(PosTo + 1, r->Num, bcSingle, true);
  IncNH(PosTo + 1, -1);
}

namespace {

// The neighbour of atom From through which atom To is reached without passing From; 0 where
// From is To or none leads there. Each atom and bond is looked at once.
int32_t NeighbourTowards(const TMolecule& M, int32_t From, int32_t To) {
  if (From == To) return 0;
  std::vector<bool> seen(size_t(M.AtomsCount()) + 1);
  std::vector<int32_t> queue{To};
  seen[size_t(To)] = seen[size_t(From)] = true;
  for (size_t q = 0; q < queue.size(); ++q)
    for (const TNeighbour& e : M.AtomPtr(queue[q] - 1)->NB) {
      if (e.N <= 0) continue;
      if (e.N == From) return queue[q];
      if (!seen[size_t(e.N)]) seen[size_t(e.N)] = true, queue.push_back(e.N);
    }
  return 0;
}

} // namespace

void TFromTextMolecule::ConvertSpecials(bool FirstHasRadical) {
  const int32_t count = AtomsCount();
  for (int32_t g = 1; g <= count; ++g) {
    TAtom* atom = AtomOf(g);
    const int32_t code = atom->Reserved[0], n = atom->Reserved[1];
    // A C6H4's second neighbour: ortho (2), meta (3) or para (4, and where none is written).
    const int32_t position =
        atom->Reserved[2] >= 2 && atom->Reserved[2] <= 4 ? atom->Reserved[2] : 4;
    const int32_t places = atom->Reserved[3];
    if (atom->Name != LabelGroupAtomName || code >= 0) continue;
    std::vector<TNeighbour> nb;
    // The "R " atom that the first atom is to get comes first.
    if (g == 1 && FirstHasRadical) nb.push_back(TNeighbour{});
    for (const TNeighbour& e : atom->NB)
      if (e.N > 0) nb.push_back(e);
    atom->Name = u"C ";
    atom->Reserved = {};
    const bool benzene = IsBenzeneCode(code);
    // Six however the atom came by its count: the moves below place neighbours up to ring[5].
    const int32_t carbons = benzene ? 6 : n;
    std::vector<int32_t> ring{g};
    for (int32_t k = 1; k < carbons; ++k)
      ring.push_back(AddAtom(*NewAtomRecord(AtomsCount() + 1, u"C ")) ->Num);
    const bool isRing = code != cgAlkyl && code != cgAlkylene;
    // Rings of alternating bonds: from a double (benzene rings, aryls) or a single (odd rings).
    const int32_t even = benzene || code == cgAryl ? bcDouble : bcSingle,
                  odd = code == cgOddRing ? bcDouble : bcSingle;
    for (int32_t k = 0; k < (isRing ? carbons : carbons - 1); ++k)
      SetBond(ring[k], ring[(k + 1) % carbons], k % 2 == 0 ? even : odd, true);
    auto move = [&](size_t From, int32_t ToCarbon) {
      if (From >= nb.size() || nb[From].N <= 0) return;
      DeleteBond(g, nb[From].N);
      SetBond(ring[ToCarbon], nb[From].N, nb[From].Conn, true);
    };
    if (code == cgAlkylene) move(1, carbons - 1);
    if (code == cgPhenylene) move(1, position - 1);
    if (places != 0) {
      // Counted from the neighbour towards the label's first atom (the attachment): the
      // others are copies of one group.
      if (const int32_t toFirst = NeighbourTowards(*this, g, 1); toFirst > 0)
        std::stable_partition(nb.begin(), nb.end(),
                              [&](const TNeighbour& E) { return E.N == toFirst; });
      size_t k = 1;
      for (int32_t p = 2; p <= 6; ++p)
        if (places & (1 << p)) move(k++, p - 1);
    } else if (code == cgBenzenetriyl) {
      move(1, 2), move(2, 4);
    } else if (code == cgBenzenetetrayl) {
      move(1, 1), move(2, 3), move(3, 5);
    }
    if (code == cgBenzenehexayl)
      for (size_t k = 0, first = nb.size() >= 6 ? 1 : 0; k < 5; ++k)
        move(first + k, int32_t(k) + 1);
  }
}

// Nothing to prepare: the rules load on first use.
namespace {
int32_t FromTextStarts = 0;
}

void InitFromText() { ++FromTextStarts; }

void DoneFromText() {
  if (FromTextStarts > 0 && --FromTextStarts == 0) FreeExpandRules();
}
