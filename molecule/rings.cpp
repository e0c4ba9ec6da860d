#include "molecule/rings.h"

#include <algorithm>

TRing::TRing(int32_t ASize) : Size(std::max(ASize, 0)), Mem(Size, 0), ByBonds(Size, 0) {}

int32_t TRing::Compare(const TRing* R) const {
  if (Size != R->Size) return Size < R->Size ? -1 : 1;
  for (int32_t i = 0; i < Size; ++i)
    if (Mem[i] != R->Mem[i]) return Mem[i] < R->Mem[i] ? -1 : 1;
  return 0;
}

int32_t TRing::FindAtom(int32_t N) const {
  for (int32_t i = 0; i < Size; ++i)
    if (Mem[i] == N) return i + 1;
  return -1;
}

std::unique_ptr<TRings> TRings::Copy(const TRings& Source) {
  auto c = std::make_unique<TRings>(Source.Count(), 10);
  c->Syst = Source.Syst;
  // Already in order: appended as they are.
  for (TRing* r : Source) c->TColl::AtInsert(c->Count(), TRing::Copy(*r).release());
  return c;
}

int32_t TRings::Compare(void* Key1, void* Key2) const {
  if (!Key1 || !Key2) return Key1 == Key2 ? 0 : (Key1 ? 1 : -1);
  return FromItem(Key1)->Compare(FromItem(Key2));
}

bool TRings::AddRing(TRing* R) {
  int32_t i;
  if (Search(ToItem(R), i)) return false;
  return Insert(R) >= 0;
}

TRing* TRings::HasAtom(int32_t N) const {
  for (TRing* r : *this)
    if (r && r->HasAtom(N)) return r;
  return nullptr;
}

int32_t TRings::AtomInRingCount(int32_t N) const {
  int32_t n = 0;
  for (TRing* r : *this)
    if (r && r->HasAtom(N)) ++n;
  return n;
}

TRingSystems::~TRingSystems() {
  // The rings belong to the molecule's ring list.
  for (TRings* s : *this)
    if (s) s->DeleteAll();
  FreeAll();
}

std::unique_ptr<TRingSystems> TRingSystems::Copy(const TRings& NewRings, const TRings& OldRings,
                                                 const TRingSystems& OldSyst) {
  for (int32_t i = 0; i < OldRings.Count(); ++i)
    if (TRing* r = TRings::FromItem(OldRings.ItemList()[i])) r->Number = i;
  auto c = std::make_unique<TRingSystems>(10, 10);
  for (TRings* old : OldSyst) {
    auto s = std::make_unique<TRings>(old ? old->Count() : 0, 10);
    if (old) {
      s->Syst = old->Syst;
      for (TRing* r : *old) {
        if (!r || r->Number < 0 || r->Number >= NewRings.Count()) continue;
        s->Insert(TRings::FromItem(NewRings.ItemList()[r->Number]));
      }
    }
    c->Insert(s.release());
  }
  return c;
}

TRings* TRingSystems::SearchSystem(const TRing* R) const {
  for (TRings* s : *this)
    if (s && s->TColl::SimpleIndexOf(TRings::ToItem(const_cast<TRing*>(R))) >= 0) return s;
  return nullptr;
}
