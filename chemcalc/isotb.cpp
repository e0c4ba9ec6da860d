/*
 * Turns stored isotope records into a table searchable by element symbol. AtomsMassData loads the
 * records through ReadAtomsMassData, which also converts half-life text to seconds;
 * TIsotopeTable::InitBin then pairs each record block with the element table row of the same
 * index. GlobalIsotopeTable joins the two steps and publishes the result for SearchElement. One
 * mutex guards building and freeing, while atomics let later calls skip it. ElementTable has to
 * exist before the table can be built.
 */
#include "chemcalc/isotb.h"

#include <atomic>
#include <mutex>

#include "core/basestream.h"
#include "core/gmstream.h"
#include "core/zyxstr.h"
#include "molecule/elements.h"

namespace {

// Seconds per half-life unit; any other unit counts as unreadable.
struct THalfLifeUnit {
  std::u16string_view Name;
  double Seconds;
};
constexpr THalfLifeUnit HalfLifeUnits[] = {
    {u"y", 31536000.0}, {u"d", 86400.0}, {u"h", 3600.0},
    {u"min", 60.0},     {u"s", 1.0},     {u"ms", 0.001},
};

// From must not be empty, since an empty match would be found forever. The search resumes after
// the inserted text, so a replacement is not scanned again.
std::u16string ReplaceAll(std::u16string S, std::u16string_view From, std::u16string_view To) {
  size_t p = 0;
  while ((p = S.find(From, p)) != std::u16string::npos) {
    S.replace(p, From.size(), To);
    p += To.size();
  }
  return S;
}

// A damaged mass must not raise from the rounding.
int32_t MassNumOf(double Mass) {
  // NaN fails both comparisons and so also gives 0; the bounds keep the rounded value within
  // int32_t.
  return Mass > -2147483647.0 && Mass < 2147483647.0 ? TrueRound(Mass) : 0;
}

double TextToDouble(std::u16string_view S) {
  double d = 0;
  return TryParseDouble(S, d) ? d : 0;
}

// The process's data: built under the lock, published through the atomics.
std::mutex IsotopeDataLock;
// Kept apart from RawData because a null RawData is also a valid outcome: the read was tried and
// failed.
std::atomic<bool> RawDataRead{false};
std::unique_ptr<TAtomsMassData> RawData;
std::atomic<TIsotopeTable*> TheTable{nullptr};

} // namespace

// ---- Raw records ----

std::unique_ptr<TAtomsMassData> ReadAtomsMassData(TBaseStream* S) {
  if (!S || !S->Valid()) return nullptr;
  auto data = std::make_unique<TAtomsMassData>();
  // Blocks carry no index of their own, so position in the stream alone ties a block to its
  // element. A one-byte count precedes the records, which limits a block to 255.
  for (TOneElementMassesData& block : *data) {
    uint8_t n = S->ReadByte();
    if (!S->Valid()) break;
    block.resize(n);
    for (TElementMassData& r : block) {
      r.Isotope = S->ReadUInt16();
      r.Abundance = S->ReadShortString();
      r.Mass = S->ReadShortString();
      r.HalfLife = S->ReadShortString();
      r.Brackets = S->ReadBoolean();
      r.HalfLifeSec = r.HalfLife.empty() ? 0 : HalfLifeToSeconds(r.HalfLife);
    }
  }
  // A partial array would pass for elements without isotopes.
  if (!S->Valid()) return nullptr;
  return data;
}

const TAtomsMassData* AtomsMassData() {
  // The acquire load pairs with the release store below, so a thread that sees true also sees the
  // finished RawData without locking.
  if (!RawDataRead.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(IsotopeDataLock);
    if (!RawDataRead.load(std::memory_order_relaxed)) {
      try {
        TResStream s(IsotopeTableResType, IsotopeTableResName);
        RawData = ReadAtomsMassData(&s);
      } catch (const EZYXException&) {
        RawData.reset();
      }
      // Set after a failure too, so a missing or damaged resource is not read again until
      // FreeIsotopeData clears the flag.
      RawDataRead.store(true, std::memory_order_release);
    }
  }
  return RawData.get();
}

bool StrToFloatPow10(std::u16string_view Text, double& Value) {
  if (TryParseDouble(Text, Value)) return true;
  // "1.5 * 10^{6}" becomes "1.5e10^{6}", then "1.5e6}", then "1.5e6", which parses as an ordinary
  // number.
  std::u16string s = ReplaceAll(std::u16string(Text), u" * ", u"e");
  s = ReplaceAll(std::move(s), u"10^{", u"");
  s = ReplaceAll(std::move(s), u"}", u"");
  return TryParseDouble(s, Value);
}

double HalfLifeToSeconds(std::u16string_view Text) {
  std::u16string_view value = Text, unit;
  // Splits at the last blank because the value may contain blanks itself: "1.5 * 10^{6} y" gives
  // "1.5 * 10^{6}" and "y", hence 1.5e6 * 31536000 = 4.7304e13 s. Without a blank the unit stays
  // empty, matches no row and yields 0.
  size_t blank = Text.rfind(u' ');
  if (blank != std::u16string_view::npos) {
    value = Text.substr(0, blank);
    unit = Text.substr(blank + 1);
  }
  double v = 0;
  if (!StrToFloatPow10(TrimStr(value), v)) return 0;
  std::u16string u = TrimStr(unit);
  for (const THalfLifeUnit& hu : HalfLifeUnits)
    if (u == hu.Name) return v * hu.Seconds;
  return 0;
}

// ---- Isotopes ----

TIsotopeItem::TIsotopeItem(double anAbundance, double aMass)
    : MassNum(MassNumOf(aMass)), Abundance(anAbundance), Mass(aMass) {}

// The read order must mirror Store.
TIsotopeItem::TIsotopeItem(TBaseStream& S) {
  Abundance = S.ReadDouble();
  Mass = S.ReadDouble();
  MassNum = MassNumOf(Mass);
}

void TIsotopeItem::Store(TBaseStream& S) const {
  S.WriteDouble(Abundance);
  S.WriteDouble(Mass);
}

TIsotopeList::TIsotopeList(int32_t aLimit, int32_t aDelta)
    : TCollOf<TIsotopeItem, TSortedColl>(aLimit, aDelta) {}

int32_t TIsotopeList::Compare(void* Key1, void* Key2) const {
  double a = FromItem(Key1)->Mass, b = FromItem(Key2)->Mass;
  return a < b ? -1 : (a > b ? 1 : 0);
}

void* TIsotopeList::GetItem(TBaseStream& S) { return ToItem(new TIsotopeItem(S)); }

void TIsotopeList::PutItem(TBaseStream& S, void* Item) { FromItem(Item)->Store(S); }

void TIsotopeList::AddItem(double anAbundance, double aMass) {
  InsertOrFree(ToItem(new TIsotopeItem(anAbundance, aMass)));
}

double TIsotopeList::GetMaxAbundMass() const {
  const TIsotopeItem* best = nullptr;
  for (const TIsotopeItem* it : *this)
    if (!best || it->Abundance > best->Abundance) best = it;
  return best ? best->Mass : 0;
}

double TIsotopeList::GetMaxAbund() const {
  double best = 0;
  // Lets the first item set the maximum whatever its value; an empty list gives 0.
  bool any = false;
  for (const TIsotopeItem* it : *this)
    if (!any || it->Abundance > best) {
      best = it->Abundance;
      any = true;
    }
  return best;
}

// Scans from the front because the list is ordered by exact mass and several masses can round to
// the same number; the lightest match wins.
bool TIsotopeList::SearchByNum(int32_t aMassNum, int32_t& Pos) const {
  for (Pos = 0; Pos < Count(); ++Pos)
    if (Item(Pos)->MassNum == aMassNum) return true;
  Pos = -1;
  return false;
}

// ---- Elements ----

TIsotopeElement::TIsotopeElement(int32_t anAtomNum, std::u16string_view anElem,
                                 std::unique_ptr<TIsotopeList> anIsotops)
    : FAtomNum(anAtomNum), FElem(anElem),
      FIsotops(anIsotops ? std::move(anIsotops) : std::make_unique<TIsotopeList>()) {}

// FAverMass is not part of the stream form and stays 0 here; only InitBin fills it.
TIsotopeElement::TIsotopeElement(TBaseStream& S) {
  FAtomNum = S.ReadInt16();
  FElem = S.ReadShortString();
  try {
    FIsotops = TSortedColl::Load<TIsotopeList>(S);
  } catch (const EZYXException&) {
    // A damaged list leaves the element without isotopes.
    FIsotops = std::make_unique<TIsotopeList>();
  }
}

void TIsotopeElement::Store(TBaseStream& S) const {
  S.WriteInt16(static_cast<int16_t>(FAtomNum));
  S.WriteShortString(FElem);
  FIsotops->Store(S);
}

// ---- The table ----

TIsotopeTable::TIsotopeTable(int32_t aLimit, int32_t aDelta)
    : TCollOf<TIsotopeElement, TSortedColl>(aLimit, aDelta) {}

// The key is the address of the symbol string, which is why Compare casts to std::u16string and
// SearchElement passes a pointer to a local string. Changing FElem after insertion would break the
// sort order.
void* TIsotopeTable::KeyOf(void* Item) const { return &FromItem(Item)->FElem; }

int32_t TIsotopeTable::Compare(void* Key1, void* Key2) const {
  int c = static_cast<std::u16string*>(Key1)->compare(*static_cast<std::u16string*>(Key2));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void* TIsotopeTable::GetItem(TBaseStream& S) { return ToItem(new TIsotopeElement(S)); }

void TIsotopeTable::PutItem(TBaseStream& S, void* Item) { FromItem(Item)->Store(S); }

std::unique_ptr<TIsotopeTable> TIsotopeTable::InitBin(const TAtomsMassData* Data) {
  if (!ElementTable) throw EFail(LoadStrById(IDS_ISOTOPES_NO_ELEMENTS));
  auto table = std::make_unique<TIsotopeTable>();
  for (int32_t i = 0; i < ElementTable->Count(); ++i) {
    const TElement* e = ElementTable->Item(i);
    // The index advances past skipped rows too, so rows and blocks stay aligned.
    if (!e || i >= IsotopeBlockCount) continue;
    auto list = std::make_unique<TIsotopeList>();
    if (Data) {
      const TOneElementMassesData& block = (*Data)[i];
      TIsotopeItem* longest = nullptr;
      double longestSec = 0;
      bool anyAbundance = false;
      for (const TElementMassData& r : block) {
        auto item = std::make_unique<TIsotopeItem>(TextToDouble(r.Abundance), TextToDouble(r.Mass));
        TIsotopeItem* p = item.get();
        // A negative result means the list did not take the item: the unique_ptr still owns and
        // frees it, and p is cleared so that longest cannot point to it.
        if (list->Insert(item.get()) < 0) p = nullptr;
        else item.release();
        if (!r.Abundance.empty()) anyAbundance = true;
        // Starting from 0 with a strict comparison leaves out unreadable half-lives and keeps the
        // first on ties. With "10 d" (864000 s) and "2 y" (63072000 s) and no abundance texts, the
        // second gets 100.
        if (p && !r.HalfLife.empty() && r.HalfLifeSec > longestSec) {
          longest = p;
          longestSec = r.HalfLifeSec;
        }
      }
      // Elements without natural isotopes count with their longest-lived one.
      if (!anyAbundance && longest) longest->Abundance = 100;
    }
    auto el = std::make_unique<TIsotopeElement>(e->Numb, TrimStr(e->Name), std::move(list));
    el->FAverMass = TextToDouble(e->MassStr);
    if (table->Insert(el.get()) >= 0) el.release();
  }
  return table;
}

TIsotopeElement* TIsotopeTable::SearchElement(std::u16string_view AtomName) const {
  std::u16string name = TrimStr(AtomName);
  if (name.size() > 1) name[1] = AsciiLowerChar(name[1]);
  int32_t i = 0;
  return Search(&name, i) ? Item(i) : nullptr;
}

TIsotopeTable* GlobalIsotopeTable() {
  TIsotopeTable* t = TheTable.load(std::memory_order_acquire);
  if (t) return t;
  // Must run before the lock is taken: AtomsMassData locks the same non-recursive mutex and would
  // deadlock. Null data still gives a table, with empty isotope lists.
  const TAtomsMassData* data = AtomsMassData();
  std::lock_guard<std::mutex> lock(IsotopeDataLock);
  // Another thread may have built the table while this one waited for the lock.
  t = TheTable.load(std::memory_order_relaxed);
  if (!t) {
    try {
      t = TIsotopeTable::InitBin(data).release();
    } catch (const Exception&) {
      t = nullptr;
    }
    TheTable.store(t, std::memory_order_release);
  }
  return t;
}

// Pointers handed out earlier by AtomsMassData, GlobalIsotopeTable or SearchElement dangle
// afterwards. Both markers are reset, so a later call loads and builds again.
void FreeIsotopeData() {
  std::lock_guard<std::mutex> lock(IsotopeDataLock);
  delete TheTable.exchange(nullptr);
  RawData.reset();
  RawDataRead.store(false);
}
