/*
 * Reads and writes the small per-atom records for texts, labels and radicals, and the collection
 * form of the texts. The fields carry no tags, so each Load must read in exactly the order its
 * Store writes. A record that cannot be read raises EFail, which the text collection turns into a
 * nil item.
 */
#include "molecule/atomlabels.h"

#include "core/basestream.h"

// ---- TNumString ----

TNumString::TNumString(int32_t NAtom, std::u16string_view NumS)
    : N(NAtom), S(NumS.empty() ? std::u16string(u" ") : std::u16string(NumS)) {}

void TNumString::LoadFields(TBaseStream& St) {
  N = St.ReadInt16();
  S = St.ReadShortString();
  // One check after both reads is enough to refuse a record cut short in either field.
  if (!St.Valid()) throw EFail(this);
}

std::unique_ptr<TNumString> TNumString::Load(TBaseStream& St) {
  std::unique_ptr<TNumString> p(new TNumString());
  p->LoadFields(St);
  return p;
}

void TNumString::Store(TBaseStream& St) const {
  St.WriteInt16(static_cast<int16_t>(N));
  St.WriteShortString(S);
}

// ---- TLabelItem ----

TLabelItem::TLabelItem(int32_t NAtom, std::u16string_view NumS, bool AReversed, int32_t ALabPos)
    : TNumString(NAtom, NumS), Reversed(AReversed), LabPos(ALabPos) {}

std::unique_ptr<TLabelItem> TLabelItem::Load(TBaseStream& St) {
  // The default constructor is not public, so make_unique cannot reach it.
  std::unique_ptr<TLabelItem> p(new TLabelItem());
  St.ReadByte(); // reserved
  p->LoadFields(St);
  p->Reversed = St.ReadByte() != 0;
  p->LabPos = St.ReadInt16();
  if (!St.Valid()) throw EFail(p.get());
  return p;
}

void TLabelItem::Store(TBaseStream& St) const {
  St.WriteByte(0);
  TNumString::Store(St);
  St.WriteByte(Reversed ? 1 : 0);
  St.WriteInt16(static_cast<int16_t>(LabPos));
}

// ---- TRadicalItem ----

std::unique_ptr<TRadicalItem> TRadicalItem::Load(TBaseStream& S) {
  auto p = std::make_unique<TRadicalItem>(0, rt_None);
  p->AtomNum = S.ReadInt16();
  uint8_t kind = S.ReadByte();
  // Checked before the cast, so RadType never holds a value outside the enum.
  if (!S.Valid() || kind > rt_TripletBiRad) throw EFail(p.get());
  p->RadType = static_cast<TRadicalType>(kind);
  return p;
}

void TRadicalItem::Store(TBaseStream& S) const {
  S.WriteInt16(static_cast<int16_t>(AtomNum));
  S.WriteByte(RadType);
}

// ---- Collections ----

void* TNumStringColl::GetItem(TBaseStream& S) {
  try {
    return ToItem(TNumString::Load(S).release());
  } catch (const EFail&) {
    // A nil keeps the item's place, so one bad record does not end the load.
    return nullptr;
  }
}

void TNumStringColl::PutItem(TBaseStream& S, void* Item) {
  // The collection's own form: every item as a plain TNumString.
  if (const TNumString* p = FromItem(Item))
    p->TNumString::Store(S);
  else
    TNumString(0, u" ").TNumString::Store(S);
}
