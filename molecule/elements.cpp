/*
 * Loads the element rows from a stream, indexes them by symbol and answers lookups on them through
 * one global table. InitElements has to run first: until ElementTable is set, the symbol lookups
 * find nothing and return -1, nil, 0 or false. A lookup by symbol reads one cell of a 256 by 256
 * index array, while a lookup by number or by periodic-table cell walks the rows in order, so the
 * first match wins. Whether an element is a metal is taken from the valence rows, not from the
 * element rows.
 */
#include "molecule/elements.h"

#include <algorithm>

#include "core/basestream.h"
#include "core/gmstream.h"
#include "core/zyxstr.h"
#include "molecule/valencemodel.h"

TElementCollection* ElementTable = nullptr;

namespace {

char16_t UpAscii(char16_t C) { return C >= u'a' && C <= u'z' ? C - 32 : C; }
char16_t LoAscii(char16_t C) { return C >= u'A' && C <= u'Z' ? C + 32 : C; }
uint8_t Key(char16_t C) { return static_cast<uint8_t>(C & 0xFF); }

} // namespace

TElementCollection::TElementCollection(int32_t aLimit, int32_t aDelta)
    : TCollOf<TElement>(aLimit, aDelta) {}

std::unique_ptr<TElementCollection> TElementCollection::Load(TBaseStream& S) {
  auto c = TColl::Load<TElementCollection>(S);
  // A short or unreadable resource must not pass for a table of blank rows.
  if (!S.Valid()) throw EFail(c.get());
  // Building the indexes here spares later lookups the call_once. Rows added or renamed afterwards
  // are not indexed, because the once flag is spent.
  c->BuildNameIndexes();
  return c;
}

// The order and width of the reads must mirror PutItem. Mass is not in the stream: it is worked
// out from MassStr, so the text can be stored back unchanged.
void* TElementCollection::GetItem(TBaseStream& S) {
  auto e = std::make_unique<TElement>();
  e->Name = S.ReadShortString();
  e->Numb = S.ReadInt16();
  e->Val = S.ReadShortString();
  e->ElectronCfg = S.ReadShortString();
  e->OxStates = S.ReadShortString();
  e->X = S.ReadByte();
  e->Y = S.ReadByte();
  e->FullName = S.ReadShortString();
  e->AlphaNum = S.ReadByte();
  e->MassStr = S.ReadShortString();
  e->DefOxState = S.ReadByte();
  // "." is the only decimal point, whatever the locale says; no hexadecimal.
  if (!TryParseDouble(e->MassStr, e->Mass, /*CommaAsPoint=*/false)) e->Mass = 0;
  return ToItem(e.release());
}

void TElementCollection::PutItem(TBaseStream& S, void* Item) {
  const TElement* e = FromItem(Item);
  S.WriteShortString(e->Name);
  // Numb is 32 bits wide in memory but 16 in the stream, so a number above 32767 would not survive
  // a store and load.
  S.WriteInt16(static_cast<int16_t>(e->Numb));
  S.WriteShortString(e->Val);
  S.WriteShortString(e->ElectronCfg);
  S.WriteShortString(e->OxStates);
  S.WriteByte(e->X);
  S.WriteByte(e->Y);
  S.WriteShortString(e->FullName);
  S.WriteByte(e->AlphaNum);
  S.WriteShortString(e->MassStr);
  S.WriteByte(e->DefOxState);
}

void TElementCollection::BuildNameIndexes() const {
  std::call_once(FName2IndInit, [this] {
    auto ci = std::make_unique<TIndex>();
    auto cs = std::make_unique<TIndex>();
    // -1 marks a free cell, since 0 is the index of a real row.
    for (auto& row : *ci) row.fill(-1);
    for (auto& row : *cs) row.fill(-1);
    // "Cl" fills one case-sensitive cell, but the case-blind cells of "Cl", "CL", "cL" and "cl".
    // Where two rows claim the same cell, the later row keeps it.
    for (int32_t r = 0; r < Count(); ++r) {
      const TElement* e = Item(r);
      if (!e) continue;
      char16_t c0 = e->Name.size() > 0 ? e->Name[0] : u' ';
      // The blank matches the padding in GetNameInd, so "C" and "C " reach the same cell.
      char16_t c1 = e->Name.size() > 1 ? e->Name[1] : u' ';
      (*cs)[Key(c0)][Key(c1)] = r;
      (*ci)[Key(c0)][Key(c1)] = r;
      (*ci)[Key(UpAscii(c0))][Key(UpAscii(c1))] = r;
      (*ci)[Key(UpAscii(c0))][Key(LoAscii(c1))] = r;
      (*ci)[Key(LoAscii(c0))][Key(UpAscii(c1))] = r;
      (*ci)[Key(LoAscii(c0))][Key(LoAscii(c1))] = r;
    }
    Name2Ind = std::move(ci);
    CaseSensName2Ind = std::move(cs);
    // Set last: a thread that reads true with acquire order also sees both finished arrays.
    FIndexesBuilt.store(true, std::memory_order_release);
  });
}

int32_t TElementCollection::GetIndByNum(int32_t Numb) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (Item(i) && Item(i)->Numb == Numb) return i;
  return -1;
}

PElement TElementCollection::GetElemByNum(int32_t Numb) const {
  int32_t i = GetIndByNum(Numb);
  return i >= 0 ? Item(i) : nullptr;
}

std::u16string TElementCollection::GetNameByNum(int32_t Numb, bool CaseSensitive) const {
  const TElement* e = GetElemByNum(Numb);
  if (!e) return {};
  return CaseSensitive ? e->Name : AsciiUpperCase(e->Name);
}

PElement TElementCollection::SearchXY(uint8_t X, uint8_t Y) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (Item(i) && Item(i)->X == X && Item(i)->Y == Y) return Item(i);
  return nullptr;
}

// ---- The module's table ----

bool LoadElementTable() {
  // The old table goes first, so a failed load leaves no table at all, and element pointers taken
  // from the old one must not be used any more.
  FreeElementTable();
  std::unique_ptr<TResStream> s;
  try {
    s = std::make_unique<TResStream>(ElementTableResType, ElementTableResName);
  } catch (const EFail&) {
  }
  if (s && s->Status() == 0) {
    try {
      ElementTable = TElementCollection::Load(*s).release();
    } catch (const EFail&) {
      ElementTable = nullptr;
    }
  }
  return ElementTable != nullptr;
}

void FreeElementTable() { FreeAndNilObj(ElementTable); }

void InitElements() {
  if (!ElementTable && !LoadElementTable())
    throw EFail(std::u16string(u"The element table could not be read from the resources of "
                               u"the library (type 12004, name 106)"));
}

void DoneElements() { FreeElementTable(); }

int32_t ElementIndexOfSymbol(std::u16string_view Symbol, bool CaseSensitive) {
  return ElementTable ? ElementTable->GetNameInd(Symbol, CaseSensitive) : -1;
}

const TElement* ElementOfSymbol(std::u16string_view Symbol, bool CaseSensitive) {
  const TElement* e = ElementTable ? ElementTable->SearchName(Symbol, CaseSensitive) : nullptr;
  // A row of number 0 is no element here, though ElementIndexOfSymbol still returns its index.
  return e && e->Numb > 0 ? e : nullptr;
}

int32_t ElementNumberOfSymbol(std::u16string_view Symbol, bool CaseSensitive) {
  const TElement* e = ElementOfSymbol(Symbol, CaseSensitive);
  return e ? e->Numb : 0;
}

bool IsKnownElementSymbol(std::u16string_view Symbol, bool CaseSensitive) {
  return ElementNumberOfSymbol(Symbol, CaseSensitive) > 0;
}

bool IsElementInitial(char16_t C) {
  if (!ElementTable) return false;
  char16_t up = UpAscii(C);
  for (const TElement* e : *ElementTable)
    if (e && !e->Name.empty() && UpAscii(e->Name[0]) == up) return true;
  return false;
}

bool IsMetalElement(const TElement* Element) {
  if (!Element) return false;
  // A number the valence rows do not hold is no element they give rules: a metal.
  const TValenceRow* row = ValenceRowOf(Element);
  return !row || row->Metal;
}

bool IsRGroupLabel(std::u16string_view Text) {
  if (TrimStr(Text) == u"R") return true;
  // What follows the first digit is not looked at, so "R12" passes. There is no trimming in this
  // form, so " R1" fails.
  return Text.size() >= 2 && Text[0] == u'R' && Text[1] >= u'0' && Text[1] <= u'9';
}

bool IsXLabel(std::u16string_view Text) { return TrimStr(Text) == u"X"; }

namespace {

bool SymbolIn(std::u16string_view Symbol, std::initializer_list<std::u16string_view> Symbols) {
  const std::u16string s = AsciiUpperCase(TrimStr(Symbol));
  return std::find(Symbols.begin(), Symbols.end(), s) != Symbols.end();
}

} // namespace

bool IsNonMetalSymbol(std::u16string_view Symbol) {
  const TValenceRow* row = ValenceRowOfSymbol(TrimStr(Symbol), false);
  // Ge, Sn and Pb are not marked as metals, so their Tetrel rule has to exclude them. A symbol
  // without a valence row gives false here, whereas IsMetalElement answers true for an element
  // without one.
  return row && !row->Metal && row->Rule != THydrogenRule::Tetrel;
}

bool IsHeteroAtomSymbol(std::u16string_view Symbol, bool Extended) {
  if (SymbolIn(Symbol, {u"O", u"S", u"SE", u"TE"})) return true;
  return Extended && SymbolIn(Symbol, {u"N", u"F", u"CL", u"BR", u"I"});
}
