/*
 * Parses a formula text into a sorted collection of element, isotope and mass items, and does
 * arithmetic and comparison on it. The constructor runs Parse, which hands each item to
 * InsertItem; there the name order decides whether it is new or merges with one already held.
 * Lookups by Add, Subtract and Contains use the same order, so CompareNames also defines what
 * counts as equal. UpdateElements is a later, separate step that ties the items to an isotope
 * table. FIsOk tells whether the latest of these two steps succeeded.
 */
#include "chemcalc/formtrans.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "chemcalc/isotb.h"
#include "core/zyxstr.h"
#include "molecule/elements.h"

namespace {

constexpr int64_t MaxCount = std::numeric_limits<int32_t>::max();

// A run of digits as a 32-bit number; false for no digits or a number beyond 32 bits.
bool ReadNumber(std::u16string_view T, size_t& P, int32_t& N) {
  size_t start = P;
  int64_t v = 0;
  bool fits = true;
  while (P < T.size() && IsAsciiDigit(T[P])) {
    v = v * 10 + (T[P] - u'0');
    if (v > MaxCount) {
      // Digits are still consumed after an overflow, so P ends behind the whole run. Holding v at
      // the limit keeps the next multiplication by 10 within 64 bits.
      fits = false;
      v = MaxCount;
    }
    ++P;
  }
  N = static_cast<int32_t>(v);
  return P > start && fits;
}

// The count after a symbol: none or 0 is 1.
bool ReadCount(std::u16string_view T, size_t& P, int32_t& N) {
  if (P >= T.size() || !IsAsciiDigit(T[P])) {
    N = 1;
    return true;
  }
  if (!ReadNumber(T, P, N)) return false;
  if (N == 0) N = 1;
  return true;
}

// "(" digits "+" or "-" ")" is a charge, read and dropped; anything else stays in place.
void SkipChargeGroup(std::u16string_view T, size_t& P) {
  if (P >= T.size() || T[P] != u'(') return;
  size_t q = P + 1;
  while (q < T.size() && IsAsciiDigit(T[q])) ++q;
  // The sign is what tells the groups apart: (2-) is skipped, while (13) stays for the isotope
  // branch of Parse.
  if (q + 1 < T.size() && (T[q] == u'+' || T[q] == u'-') && T[q + 1] == u')') P = q + 2;
}

// Goes by letter case without asking the element table: Cl is one symbol, CL is C followed by L.
bool ReadSymbol(std::u16string_view T, size_t& P, std::u16string& Sym) {
  if (P >= T.size() || !IsAsciiUpper(T[P])) return false;
  Sym.assign(1, T[P++]);
  if (P < T.size() && IsAsciiLower(T[P])) Sym += T[P++];
  return true;
}

// The element symbol of a name in formula order: isotope names without their mass number,
// none for signed names.
std::u16string SymbolOfName(const std::u16string& Name) {
  if (Name.empty() || Name[0] == u'+' || Name[0] == u'-') return {};
  // A mass name starts with the dot and is returned whole. At more than two characters it then
  // gets no rank in FormulaRank.
  if (Name[0] != u'(') return Name;
  std::u16string s;
  for (char16_t c : Name)
    if (c != u'(' && c != u')' && !IsAsciiDigit(c)) s += c;
  return s;
}

std::optional<int32_t> FormulaRank(const std::u16string& Symbol) {
  // No rank means that CompareNames sorts the name behind the ranked elements.
  if (Symbol.empty() || Symbol.size() > 2 || !ElementTable) return std::nullopt;
  const TElement* e = ElementTable->SearchName(Symbol, false);
  if (!e) return std::nullopt;
  return e->AlphaNum;
}

bool HasDigits(const std::u16string& S) { return std::any_of(S.begin(), S.end(), IsAsciiDigit); }

int64_t DigitsValue(const std::u16string& S) {
  int64_t v = 0;
  for (char16_t c : S)
    if (IsAsciiDigit(c)) v = std::min<int64_t>(v * 10 + (c - u'0'), MaxCount);
  return v;
}

// The name ·[+15.99] gives 15.99. Text that is no number counts as 0 and so falls on the side of
// the masses that are not positive.
double MassOfName(const std::u16string& S) {
  std::u16string t;
  for (char16_t c : S)
    if (c != u'[' && c != u']' && c != MassItemDot) t += c;
  double v = 0;
  return TryParseDouble(t, v) ? v : 0;
}

std::u16string MassItemName(double Mass) {
  // The plus is added by hand for positive masses, since Parse insists on a sign when such a name
  // is read back.
  return std::u16string(1, MassItemDot) + u"[" + (Mass > 0 ? u"+" : u"") +
         FloatToStrDec(-1, Mass) + u"]";
}

// Keeps the mass inside the 32-bit range before it is rounded. NaN fails both comparisons and is
// refused as well.
bool RoundableMass(double M) { return M > -2147483647.0 && M < 2147483647.0; }

} // namespace

// ---- Items ----

TTranslateItem::TTranslateItem(std::u16string_view AName, int32_t AnAtomCount)
    : FName(AName), FAtomCount(AnAtomCount) {}

// Clearing the element deletes it if this item owns it.
TTranslateItem::~TTranslateItem() { SetIsotopeElement(nullptr, false); }

std::unique_ptr<TTranslateItem> TTranslateItem::Copy() const {
  auto c = std::make_unique<TTranslateItem>(FName, FAtomCount);
  // An element owned by this item is not passed on, as both items would delete it. Such a copy has
  // no element until it is given one.
  if (!FShouldFreeElement) c->FIsotopeElement = FIsotopeElement;
  return c;
}

void TTranslateItem::SetIsotopeElement(TIsotopeElement* AnElement, bool ShouldFree) {
  // Setting the same pointer again must not delete it, hence the comparison.
  if (FShouldFreeElement && FIsotopeElement != AnElement) delete FIsotopeElement;
  FIsotopeElement = AnElement;
  FShouldFreeElement = AnElement && ShouldFree;
}

std::unique_ptr<TTranslateItem> TUserDefTranslateItem::Copy() const {
  auto c = std::make_unique<TUserDefTranslateItem>(FName, FAtomCount);
  if (!FShouldFreeElement) c->FIsotopeElement = FIsotopeElement;
  c->FOriginalName = FOriginalName;
  c->FRoundMass = FRoundMass;
  c->FExactMass = FExactMass;
  return c;
}

// An isotope carries the symbol it was read with as its original name; a user-defined item without
// one is a bare mass.
bool IsMassTranslateItem(const TTranslateItem* Item) {
  auto* u = dynamic_cast<const TUserDefTranslateItem*>(Item);
  return u && !u->HasOriginalName();
}

// ---- The translator ----

TFormulaTranslator::TFormulaTranslator(std::u16string_view Formula)
    : TCollOf<TTranslateItem, TSortedColl>(10, 10) {
  // A failed parse leaves the items read before the error in the collection, so FIsOk has to be
  // checked before they are used.
  FIsOk = Parse(Formula);
}

void* TFormulaTranslator::KeyOf(void* Item) const { return &FromItem(Item)->FName; }

int32_t TFormulaTranslator::Compare(void* Key1, void* Key2) const {
  return CompareNames(*static_cast<std::u16string*>(Key1), *static_cast<std::u16string*>(Key2));
}

// Elements follow their rank, and for one element the natural form precedes the isotopes, (14)C
// before (13)C. Names without a rank come last, those of positive mass first. Two positive masses
// compare as equal whatever their values, which is how InsertItem collects them in one item.
int32_t TFormulaTranslator::CompareNames(std::u16string_view A, std::u16string_view B) {
  std::u16string a = AsciiUpperCase(TrimStr(A)), b = AsciiUpperCase(TrimStr(B));
  std::optional<int32_t> ra = FormulaRank(SymbolOfName(a)), rb = FormulaRank(SymbolOfName(b));
  if (ra && rb) {
    if (*ra != *rb) return *ra < *rb ? -1 : 1;
    bool na = !HasDigits(a), nb = !HasDigits(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    int64_t ma = DigitsValue(a), mb = DigitsValue(b); // heavier isotopes first
    return ma == mb ? 0 : (ma > mb ? -1 : 1);
  }
  if (ra) return -1;
  if (rb) return 1;
  bool pa = MassOfName(a) > 0, pb = MassOfName(b) > 0;
  return pa == pb ? 0 : (pa ? -1 : 1);
}

TTranslateItem* TFormulaTranslator::FindEqual(std::u16string_view Name) const {
  // Compare reads its keys as pointers to u16string, so the view must be copied into one.
  std::u16string key(Name);
  int32_t i = 0;
  return Search(&key, i) ? Item(i) : nullptr;
}

bool TFormulaTranslator::InsertItem(TTranslateItem* Item) {
  // Ownership is taken at once, so the item is freed when it is merged or refused. AtInsert gets
  // it when the name is new.
  std::unique_ptr<TTranslateItem> item(Item);
  int32_t i = 0;
  if (!Search(&item->FName, i)) {
    AtInsert(i, item.release());
    return true;
  }
  TTranslateItem* old = this->Item(i);
  if (IsMassTranslateItem(old)) {
    auto* m = static_cast<TUserDefTranslateItem*>(old);
    auto* add = dynamic_cast<TUserDefTranslateItem*>(item.get());
    double mass = m->FExactMass + item->FAtomCount * (add ? add->FExactMass : 0);
    if (!RoundableMass(mass)) return false;
    // ·[+15.99] followed by ·[+1.01] leaves one item of mass 17. The name is rebuilt from the sum,
    // and since masses that compare equal share their sign, the item keeps its sorted place.
    m->FExactMass = mass;
    m->FRoundMass = TrueRound(mass);
    m->FName = MassItemName(mass);
    return true;
  }
  // The sum is formed in 64 bits and checked before it is stored. An item whose count falls to 0
  // or below is removed.
  int64_t sum = int64_t{old->FAtomCount} + item->FAtomCount;
  if (sum > MaxCount || sum < -MaxCount) return false;
  old->FAtomCount = static_cast<int32_t>(sum);
  if (sum <= 0) AtFree(i);
  return true;
}

bool TFormulaTranslator::Parse(std::u16string_view T) {
  size_t p = 0;
  while (p < T.size()) {
    std::u16string sym;
    int32_t count = 0;
    // Three forms are told apart by their first character: a mass, an isotope in parentheses, or a
    // plain symbol. A bare "[" opens a mass at the start of the text; further on the dot has to
    // come first.
    if (T[p] == MassItemDot || (p == 0 && T[p] == u'[')) {
      if (p > 0 && (p + 1 >= T.size() || T[p + 1] != u'[')) return false;
      if (T[p] == MassItemDot) ++p;
      if (p < T.size() && T[p] == u'[') ++p;
      if (p >= T.size() || (T[p] != u'+' && T[p] != u'-')) return false;
      char16_t sign = T[p++];
      size_t start = p;
      while (p < T.size() && (IsAsciiDigit(T[p]) || T[p] == u'.')) ++p;
      if (p >= T.size() || T[p] != u']') return false;
      std::u16string number(T.substr(start, p - start));
      ++p;
      double v = 0;
      // A mass of 0 is refused, which lets GetMassValue use 0 for "no mass".
      if (!TryParseDouble(std::u16string(1, sign) + number, v) || v == 0 || !RoundableMass(v))
        return false;
      auto item = std::make_unique<TUserDefTranslateItem>(
          std::u16string(1, MassItemDot) + u"[" + sign + number + u"]", 1);
      item->FRoundMass = TrueRound(v);
      item->FExactMass = v;
      if (!InsertItem(item.release())) return false;
    } else if (T[p] == u'(') {
      if (T.find(u')', p) == std::u16string_view::npos) return false;
      ++p;
      int32_t massNum = 0;
      if (!ReadNumber(T, p, massNum)) return false;
      if (p < T.size() && IsAsciiUpper(T[p])) {
        // (13C): the symbol inside the parentheses
        ReadSymbol(T, p, sym);
        if (p >= T.size() || T[p] != u')') return false;
        ++p;
      } else {
        if (p >= T.size() || T[p] != u')') return false;
        ++p;
        if (!ReadSymbol(T, p, sym)) return false;
      }
      if (!ReadCount(T, p, count)) return false;
      // A charge after an isotope, as in (13)C(+), is read and dropped as after an element.
      SkipChargeGroup(T, p);
      // Both spellings end up under one name: (13C)2 and (13)C2 give the item (13)C with count 2,
      // so they merge and compare as equal.
      auto item = std::make_unique<TUserDefTranslateItem>(u"(" + IntStr(massNum) + u")" + sym, count);
      item->FOriginalName = sym;
      item->FRoundMass = massNum;
      if (!InsertItem(item.release())) return false;
    } else {
      if (!ReadSymbol(T, p, sym)) return false;
      if (!ReadCount(T, p, count)) return false;
      SkipChargeGroup(T, p);
      // InsertItem owns the new item even when it returns false. Repeated symbols merge there:
      // CH3CH3 gives C2 and H6.
      if (!InsertItem(new TTranslateItem(sym, count))) return false;
    }
  }
  return true;
}

void TFormulaTranslator::UpdateElements(TIsotopeTable* IsotopeTable) {
  // Stays false on each early return, so an element missing from the table leaves the translator
  // marked as not ok, even if earlier items already have their elements.
  FIsOk = false;
  if (!IsotopeTable) return;
  for (TTranslateItem* item : *this) {
    auto* user = dynamic_cast<TUserDefTranslateItem*>(item);
    if (!user) {
      TIsotopeElement* e = IsotopeTable->SearchElement(item->FName);
      if (!e) return;
      // The element is borrowed, so the table must outlive its use through this item.
      item->SetIsotopeElement(e, false);
      continue;
    }
    auto list = std::make_unique<TIsotopeList>();
    int32_t atomNum = 0;
    std::u16string symbol;
    if (user->HasOriginalName()) {
      TIsotopeElement* base = IsotopeTable->SearchElement(user->FOriginalName);
      if (!base) return;
      atomNum = base->FAtomNum;
      symbol = base->FElem;
      for (const TIsotopeItem* it : *base->FIsotops)
        if (it->MassNum == user->FRoundMass) list->AddItem(100, it->Mass);
      // When the table has no isotope of this mass number, the number itself serves as the mass.
      if (list->Count() == 0) list->AddItem(100, user->FRoundMass);
      user->FExactMass = list->GetMaxAbundMass();
    } else {
      list->AddItem(100, user->FExactMass);
    }
    auto* e = new TIsotopeElement(atomNum, symbol, std::move(list));
    // This element stands for one chosen mass, so its average is that mass and not the natural
    // average.
    e->FAverMass = user->FExactMass;
    item->SetIsotopeElement(e, true);
  }
  FIsOk = true;
}

bool TFormulaTranslator::Add(std::u16string_view Formula) {
  TFormulaTranslator other(Formula);
  if (!other.FIsOk) return false;
  for (const TTranslateItem* item : other) {
    TTranslateItem* old = FindEqual(item->FName);
    if (!old) {
      // The other translator dies at the end of the call, so its item is copied.
      InsertItem(item->Copy().release());
      continue;
    }
    int64_t sum = int64_t{old->FAtomCount} + item->FAtomCount;
    if (sum > MaxCount) return false;
    old->FAtomCount = static_cast<int32_t>(sum);
  }
  return true;
}

// Works in place: items handled before a failing one keep their reduced counts when false is
// returned.
bool TFormulaTranslator::Subtract(std::u16string_view Formula) {
  TFormulaTranslator other(Formula);
  if (!other.FIsOk) return false;
  for (TTranslateItem* item : other) {
    int32_t i = 0;
    if (!Search(&item->FName, i)) return false;
    TTranslateItem* old = Item(i);
    // Search treats masses of one sign as equal, so the names are compared as well: +1 cannot be
    // taken out of +18.
    if (dynamic_cast<TUserDefTranslateItem*>(old) && old->FName != item->FName) return false;
    if (old->FAtomCount < item->FAtomCount) return false;
    old->FAtomCount -= item->FAtomCount;
    if (old->FAtomCount == 0) AtFree(i);
  }
  return true;
}

bool TFormulaTranslator::Multiply(int32_t Factor) {
  if (Factor < 1) return false;
  // The products are checked before the first count changes, so a refused factor leaves the
  // formula as it was.
  for (const TTranslateItem* item : *this)
    if (int64_t{item->FAtomCount} * Factor > MaxCount || int64_t{item->FAtomCount} * Factor < -MaxCount)
      return false;
  for (TTranslateItem* item : *this) item->FAtomCount *= Factor;
  return true;
}

// True when this formula has at least as many of each item: C2H6 contains CH4, not the reverse. A
// null or empty argument gives false.
bool TFormulaTranslator::Contains(const TFormulaTranslator* ATranslator) const {
  if (!ATranslator || ATranslator->Count() == 0) return false;
  for (const TTranslateItem* item : *ATranslator) {
    const TTranslateItem* own = FindEqual(item->FName);
    if (!own || own->FAtomCount < item->FAtomCount) return false;
  }
  return true;
}

int32_t TFormulaTranslator::CompareWith(const TFormulaTranslator* ATranslator) const {
  int32_t other = ATranslator ? ATranslator->Count() : 0;
  int32_t common = std::min(Count(), other);
  for (int32_t i = 0; i < common; ++i) {
    int32_t c = CompareNames(Item(i)->FName, ATranslator->Item(i)->FName);
    // Turned round, so the formula whose item comes earlier in the order is the greater: C against
    // H gives 1.
    if (c != 0) return -c;
  }
  for (int32_t i = 0; i < common; ++i) {
    int64_t d = int64_t{Item(i)->FAtomCount} - ATranslator->Item(i)->FAtomCount;
    // For equal names the first differing count decides, C2H6 against CH4 giving 1. The difference
    // may exceed 32 bits and is clamped before the cast.
    if (d != 0) return static_cast<int32_t>(std::clamp<int64_t>(d, -MaxCount, MaxCount));
  }
  return Count() - other;
}

std::u16string TFormulaTranslator::GetBrFormula(bool WriteQntOfSingleAtoms) const {
  std::u16string s;
  for (const TTranslateItem* item : *this) {
    if (IsMassTranslateItem(item)) {
      // Parse takes no count behind a mass, so the count is multiplied in: twice +15.99 is written
      // as +31.98.
      if (item->FAtomCount == 1)
        s += item->FName;
      else
        s += MassItemName(static_cast<const TUserDefTranslateItem*>(item)->FExactMass *
                          item->FAtomCount);
      continue;
    }
    s += item->FName;
    if (item->FAtomCount > 1 || WriteQntOfSingleAtoms) s += IntStr(item->FAtomCount);
  }
  return s;
}

double TFormulaTranslator::GetMassValue(std::u16string_view MassElement) {
  TFormulaTranslator t(MassElement);
  // Anything but a single mass item gives 0, a formula such as CH4 included.
  if (!t.FIsOk || t.Count() != 1 || !IsMassTranslateItem(t.Item(0))) return 0;
  return static_cast<const TUserDefTranslateItem*>(t.Item(0))->FExactMass;
}
