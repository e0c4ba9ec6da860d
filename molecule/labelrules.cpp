#include "molecule/labelrules.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "core/gmstream.h"
#include "core/strcoll.h"
#include "core/zyxrootdir.h"
#include "core/zyxstr.h"
#include "core/zyxwinutils.h"
#include "molecule/elements.h"
#include "molecule/labelpolicy.h"
#include "molecule/labelunits.h"
#include "platform/files.h"
#include "resources/molecule_ids.h"

namespace {

constexpr int32_t MaxSubStrResult = 254; // results stay below 255 characters

// Never destroyed: the library's shut-down, which drops the rules, runs in the product from a
// static object's destructor, after this file's own static objects would be gone.
std::mutex& RulesLock = *new std::mutex;
std::shared_ptr<TLoadedRules>& Loaded = *new std::shared_ptr<TLoadedRules>;

// What a rule writes in place of its text: its second word, the first name where it has several.
std::u16string_view FirstNewStr(const TSubStrItem& I) {
  return std::u16string_view(I.FNewStr).substr(0, I.FNewStr.find(u'|'));
}

// Text is element symbols only (with their hydrogens and counts), or nothing.
bool ElementSymbolsOnly(std::u16string_view Text) {
  TLabelTokens t;
  if (!LexLabel(Text, t) || !ElementTable) return false;
  return std::all_of(t.begin(), t.end(), [](const TLabelToken& K) {
    return K.Kind == TLabelToken::Element && !K.Quoted && K.Charge == 0 &&
           ElementTable->GetNameInd(K.Symbol, true) >= 0;
  });
}

} // namespace

std::u16string TSubStrItem::ChangeStr(std::u16string_view Text) const {
  std::u16string result(Text), search(Text);
  if (FOrgStr.empty()) return result;
  const int32_t grow = int32_t(FNewStr.size()) - int32_t(FOrgStr.size());
  for (;;) {
    const size_t at = search.find(FOrgStr);
    if (at == search.npos || int32_t(result.size()) + grow > MaxSubStrResult) break;
    result.replace(at, FOrgStr.size(), FNewStr);
    std::u16string mask = FNewStr;
    for (char16_t& c : mask)
      if (c != u'-') c = u'_';
    search.replace(at, FOrgStr.size(), mask);
  }
  return result;
}

namespace {
thread_local uint64_t RulesLooked = 0;
} // namespace

uint64_t LabelRulesLooked() { return RulesLooked; }
void AddRulesLooked(uint64_t N) { RulesLooked += N; }

bool TSubStrings::Read(const std::u16string& FileName) {
  TStrColl lines;
  if (!lines.LoadTextFile(FileName)) return false;
  for (int32_t i = 0; i < lines.Count(); ++i) AddLine(lines.GetItemSafe(i));
  MarkCompoundRules();
  return true;
}

void TSubStrings::ReadText(std::u16string_view Text) {
  std::u16string line;
  for (int32_t p = 1; GetNextWord(Text, p, u"\r\n", line);) AddLine(line);
  MarkCompoundRules();
}

void TSubStrings::AddLine(std::u16string_view Line) {
  const TCharSet blanks(u" \t");
  if (WordCount(Line, blanks) != 2) return;
  TSubStrItem item;
  item.FOrgStrWithAuxChars = ExtractWord(1, Line, blanks);
  item.FOrgStr = RemoveCharsInSet(item.FOrgStrWithAuxChars, u"@");
  item.FNewStr = ExtractWord(2, Line, blanks);
  if (item.FNewStr.find(u'|') != std::u16string::npos)
    item.Kind = TRuleKind::Meanings;
  else if (item.FNewStr.starts_with(u'.'))
    item.Kind = TRuleKind::Species;
  else if (item.FNewStr.find(u'.') != std::u16string::npos)
    item.Kind = TRuleKind::Salt;
  std::u16string_view written = FirstNewStr(item);
  if (item.Kind == TRuleKind::Species) written.remove_prefix(1);
  item.Written = LexLabel(written, item.NewTokens);
  if (item.Kind != TRuleKind::Species) FRuleTexts.push_back(item.FOrgStr);
  FItems.push_back(std::move(item));
}

std::u16string ShippedExpandRulesText() {
  try {
    // Written as a stream's counted UTF-8 string (cmake/gen-expand.cmake); empty where short.
    TResStream s(RT_TBX_DATA, IDR_EXPAND_RULES);
    return s.ReadStringW();
  } catch (const EFail&) {
    return {};
  }
}

std::u16string TSubStrings::ChangeStr(std::u16string_view Text) const {
  std::u16string s(Text);
  for (const TSubStrItem& item : FItems)
    if (item.Kind != TRuleKind::Species) s = item.ChangeStr(s);
  return s;
}

std::u16string TSubStrings::ChangeStrAtStarts(std::u16string_view Text) const {
  const std::optional<TLabelTokens> r = ChangeStrAtStartsMarked(TLabelCut(Text), false);
  return r ? TokensText(*r) : std::u16string(Text);
}

void TSubStrings::MarkCompoundRules() {
  for (TSubStrItem& i : FItems) {
    const std::u16string_view t = i.FOrgStr;
    i.Compound = false;
    if (i.Kind == TRuleKind::Species) continue;
    for (const TSubStrItem& j : FItems) {
      if (&j == &i || j.FOrgStr.empty() || j.FOrgStr.size() >= t.size() ||
          j.Kind == TRuleKind::Species)
        continue;
      for (size_t at = t.find(j.FOrgStr); at != t.npos && !i.Compound;
           at = t.find(j.FOrgStr, at + 1)) {
        std::u16string_view after = t.substr(at + j.FOrgStr.size());
        while (!after.empty() && IsAsciiDigit(after.front())) after.remove_prefix(1);
        i.Compound = (at > 0 || !after.empty()) && ElementSymbolsOnly(t.substr(0, at)) &&
                     ElementSymbolsOnly(after);
      }
      if (i.Compound) break;
    }
  }
}

// Found first, nothing written; then written where one was found.
std::optional<TLabelTokens> TSubStrings::RulesApplied(const TLabelCut& Text, TRuleKind Kind) const {
  const TSubStrItem* found = nullptr;
  if (Kind == TRuleKind::Meanings)
    found = MeaningsInUse(Text);
  else
    ChangeStrAtStartsMarked(Text, false, false, false, Kind, &found);
  return found ? ChangeStrAtStartsMarked(Text, false, false, false, Kind) : std::nullopt;
}

const TSubStrItem* TSubStrings::MeaningsIn(const TLabelCut& Text) const {
  return MeaningsInUse(Text);
}

const TSubStrItem* TSubStrings::MeaningsInUse(const TLabelCut& Text) const {
  // In use only where the reading across a two-letter symbol meets one too: "OpNs" and
  // "NHoNs" write their nosyl's position, read from the symbol's second letter.
  const TSubStrItem *found = nullptr, *across = nullptr;
  ChangeStrAtStartsMarked(Text, false, false, false, TRuleKind::Meanings, &found);
  ChangeStrAtStartsMarked(Text, false, true, false, TRuleKind::Meanings, &across);
  return across && found ? found : across;
}

bool TSubStrings::CompoundRuleStarts(std::u16string_view Text) const {
  RulesLooked += FItems.size();
  return std::any_of(FItems.begin(), FItems.end(), [&](const TSubStrItem& I) {
    return I.Compound && I.Kind == TRuleKind::Formula && !I.FOrgStr.empty() &&
           Text.starts_with(I.FOrgStr);
  });
}

const TSubStrItem* TSubStrings::SpeciesNamed(std::u16string_view Text) const {
  RulesLooked += FItems.size();
  const auto it = std::find_if(FItems.begin(), FItems.end(), [&](const TSubStrItem& I) {
    return I.Kind == TRuleKind::Species && I.Written && I.FOrgStr == Text;
  });
  return it == FItems.end() ? nullptr : &*it;
}

std::optional<TLabelTokens> TSubStrings::ChangeStrAtStartsMarked(const TLabelCut& Cut, bool Mark,
                                                                 bool Across, bool Plain,
                                                                 TRuleKind Kind,
                                                                 const TSubStrItem** Applied,
                                                                 bool EndsTurned) const {
  const std::u16string_view Text = Cut.Text;
  TLabelTokens r;
  bool lexes = true;
  const bool build = !Applied; // asked only what is applied: nothing written
  size_t p = 0, length = 0; // length without the marks
  const TLabelToken* plainBefore = nullptr; // the token written plainly before the place
  bool afterH = false; // the token before is hydrogens written before the next atom ("H2N")
  // What a rule writes in place of its text: for an abbreviation of several meanings, the
  // formula of the first group it names.
  auto writer = [&](const TSubStrItem& I) -> const TSubStrItem& {
    if (I.Kind != TRuleKind::Meanings) return I;
    const auto named = std::find_if(FItems.begin(), FItems.end(), [&](const TSubStrItem& J) {
      return J.FOrgStr == FirstNewStr(I) && J.Kind == TRuleKind::Formula;
    });
    return named == FItems.end() ? I : *named;
  };
  auto written = [&](const TSubStrItem& I) { return FirstNewStr(writer(I)); };
  // The first rule in file order whose text is at At, its result below 255 characters.
  auto ruleAt = [&](size_t At) {
    const std::u16string_view rest = Text.substr(At);
    return std::find_if(FItems.begin(), FItems.end(), [&](const TSubStrItem& I) {
      ++RulesLooked;
      if (I.FOrgStr.empty() || I.Kind == TRuleKind::Species || !rest.starts_with(I.FOrgStr))
        return false;
      const size_t end = At + I.FOrgStr.size();
      const std::u16string_view after = Text.substr(end);
      // Where a compound rule is applied (ChangeStrAtStarts: not after hydrogens written before
      // it, nor before a count or, as an end, before an atom it leaves nothing to bond to).
      if (I.Compound && (Plain || afterH || (!after.empty() && IsAsciiDigit(after.front())) ||
                         ((!EndsTurned || At > 0) && [&] {
                           TRuleStart rule;
                           rule.Formula = &I.NewTokens, rule.After = after;
                           return BarredAt(TLabelStage::Rules, rule);
                         }())))
        return false;
      if (length + written(I).size() + after.size() > size_t(MaxSubStrResult)) return false;
      // What a rule leaves after it must start an atom, a group or another rule ("OMes"); where
      // every rule there leaves such a tail, none is applied there ("CO2Mes": C, O2, then "Mes").
      if (const TLabelToken* next = after.empty() ? nullptr : Cut.At(end);
          after.empty() || (next && next->Kind != TLabelToken::Other))
        return true;
      return std::any_of(FItems.begin(), FItems.end(), [&](const TSubStrItem& J) {
        ++RulesLooked;
        return !J.FOrgStr.empty() && J.Kind != TRuleKind::Species && after.starts_with(J.FOrgStr);
      });
    });
  };
  // Every rule takes its text where it fits, as the reader's pass would; only those of Kind
  // are replaced.
  auto apply = [&](std::vector<TSubStrItem>::const_iterator Hit) {
    if (Hit->Kind != Kind) {
      // The label's own tokens, the last cut apart where the rule's text ends inside it.
      if (TLabelTokens own; build && lexes)
        lexes = Cut.Between(p, p + Hit->FOrgStr.size(), own) && AppendTokens(r, own);
      length += Hit->FOrgStr.size();
    } else {
      if (Applied && !*Applied) *Applied = &*Hit;
      const TSubStrItem& w = writer(*Hit);
      lexes = !build ||
              (lexes && w.Written && (!Mark || AppendToken(r, MadeToken(TLabelToken::RuleOpen))) &&
               AppendTokens(r, w.NewTokens) &&
               (!Mark || AppendToken(r, MadeToken(TLabelToken::RuleClose))));
      length += written(*Hit).size();
    }
    p += Hit->FOrgStr.size();
    plainBefore = nullptr;
    afterH = false;
  };
  while (p < Text.size()) {
    const TLabelToken* lexed = Cut.At(p);
    // The rows that bar any rule at a place ("SOMe" is methylsulfinyl: an O on its S).
    TRuleStart place;
    place.Before = plainBefore, place.At = lexed;
    if (auto hit = BarredAt(TLabelStage::Rules, place) ? FItems.end() : ruleAt(p);
        hit != FItems.end()) {
      apply(hit);
      continue;
    }
    // A count past the bound: no reading.
    if (!lexed) return std::nullopt;
    const TLabelToken& t = *lexed;
    // Across: a rule from the second letter of a two-letter symbol ("NiPr2": N with iPr).
    if (Across && t.Kind == TLabelToken::Element && !t.Quoted && t.Symbol.size() == 2)
      if (auto inner = ruleAt(p + 1); inner != FItems.end()) {
        lexes = lexes && (!build || AppendToken(r, ElementToken(t.Symbol.substr(0, 1))));
        ++length, ++p;
        apply(inner);
        continue;
      }
    lexes = lexes && (!build || AppendToken(r, t));
    length += t.Len;
    p += t.Len;
    plainBefore = &t;
    afterH = t.Kind == TLabelToken::Element && t.Symbol == u"H" && !t.Quoted && t.H == 0 &&
             t.Charge == 0;
  }
  if (!lexes) return std::nullopt;
  return r;
}

std::vector<std::u16string> ExpandRuleFolders() {
  if (ExpandFoldersHook) return ExpandFoldersHook();
  std::vector<std::u16string> r;
  if (const std::u16string root = GetRootDir(); !root.empty()) r.push_back(root);
  r.push_back(GetThisModuleDir() + u".." + plat::PathDelim);
  return r;
}

std::shared_ptr<TLoadedRules> LoadedRules() {
  std::lock_guard lock(RulesLock);
  if (Loaded) return Loaded;
  // A file that cannot be opened adds no rule.
  auto rules = std::make_shared<TLoadedRules>();
  for (const std::u16string& dir : ExpandRuleFolders())
    if (!dir.empty() && rules->Rules.Read(WithTrailingDirSeparator(dir) + u"EXPAND.TXT"))
      return Loaded = rules;
  // No file: the rules the product ships. A file found later is not looked for again.
  if (const std::u16string text = ExpandBuiltInHook ? ExpandBuiltInHook() : u""; !text.empty()) {
    rules->Rules.ReadText(text);
    Loaded = std::move(rules);
  }
  return Loaded;
}

std::shared_ptr<const TSubStrings> ExpandRules() {
  std::shared_ptr<TLoadedRules> loaded = LoadedRules();
  if (!loaded) return nullptr;
  return std::shared_ptr<const TSubStrings>(loaded, &loaded->Rules);
}

void FreeExpandRules() {
  std::shared_ptr<TLoadedRules> dropped;
  {
    std::lock_guard lock(RulesLock);
    dropped = std::move(Loaded);
  }
  // Freed here, outside the lock, unless a reader still holds them.
}
