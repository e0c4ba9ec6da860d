/*
 * Keeps drawing styles by ID and the references from bonds to those IDs, each in a sorted
 * collection that owns its items. Styles are ordered by StyleID, which gives keyed lookup and lets
 * a free ID be found in one ascending walk. References are ordered only by their smaller atom
 * number, so bonds sharing that atom form a run that is scanned for the larger number. An item
 * whose key changes in place therefore calls for a new sort.
 */
#include "molecule/mol_datastyles.h"

#include <algorithm>
#include <climits>

// ---- TMolDataDrawStyle ----

std::unique_ptr<TMolDataDrawStyle> TMolDataDrawStyle::Load(TBaseStream& S) {
  auto d = std::make_unique<TMolDataDrawStyle>();
  LoadMolDataChunk(S, [&](uint8_t) {
    d->LoadBlob(S);
    d->StyleID = S.ReadInt32();
  });
  return d;
}

std::unique_ptr<TMolDataDrawStyle> TMolDataDrawStyle::Copy(const TMolDataDrawStyle& Style) {
  auto d = std::make_unique<TMolDataDrawStyle>();
  d->CopyFrom(&Style);
  return d;
}

void TMolDataDrawStyle::Store(TBaseStream& S) const {
  S.StartStore(0);
  TMolDataBlob::Store(S);
  S.WriteInt32(StyleID);
  S.EndStore();
}

bool TMolDataDrawStyle::CopyFrom(const TMolDataDrawStyle* Style) {
  if (!Style) return false;
  TMolDataBlob::CopyFrom(Style);
  StyleID = Style->StyleID;
  return true;
}

bool TMolDataDrawStyle::IsEqualTo(const TMolDataDrawStyle* S) const {
  if (S == this) return true;
  // IsEqual compares the bytes without the ID, so the ID needs its own test.
  return S && StyleID == S->StyleID && IsEqual(S);
}

// ---- TMolDataDrawStyles ----

void* TMolDataDrawStyles::KeyOf(void* Item) const {
  return IntKey(Item ? FromItem(Item)->StyleID : 0);
}

int32_t TMolDataDrawStyles::Compare(void* Key1, void* Key2) const {
  const int32_t a = KeyInt(Key1), b = KeyInt(Key2);
  return a < b ? -1 : a > b ? 1 : 0;
}

TMolDataDrawStyle* TMolDataDrawStyles::GetStyle(int32_t StyleID) const {
  const int32_t i = FindStyleIndex(StyleID);
  return i >= 0 ? FromItem(ItemList()[i]) : nullptr;
}

int32_t TMolDataDrawStyles::FindStyleIndex(int32_t StyleID) const {
  int32_t i;
  return Search(IntKey(StyleID), i) ? i : -1;
}

bool TMolDataDrawStyles::AddStyle(const TMolDataDrawStyle* Style) {
  if (!Style) return false;
  if (TMolDataDrawStyle* old = GetStyle(Style->StyleID)) {
    // The ID is the key and equals the old one, so overwriting in place keeps the order. A false
    // result covers both a replacement and a null argument.
    old->CopyFrom(Style);
    return false;
  }
  Insert(TMolDataDrawStyle::Copy(*Style).release());
  return true;
}

bool TMolDataDrawStyles::DeleteStyle(int32_t StyleID) {
  const int32_t i = FindStyleIndex(StyleID);
  if (i < 0) return false;
  AtFree(i);
  return true;
}

TMolDataDrawStyle* TMolDataDrawStyles::FindStyle(const TMolDataDrawStyle* Style) const {
  if (!Style) return nullptr;
  // Goes by content and ignores IDs; the ascending order makes the match with the lowest ID win.
  for (TMolDataDrawStyle* d : *this)
    if (d && d->IsEqual(Style)) return d;
  return nullptr;
}

int32_t TMolDataDrawStyles::AddStyleAndGetID(const TMolDataDrawStyle* Style) {
  if (!Style) return 0;
  if (TMolDataDrawStyle* d = FindStyle(Style)) return d->StyleID;
  auto copy = TMolDataDrawStyle::Copy(*Style);
  // The incoming ID is discarded. The new one must be set before Insert, which places the copy by
  // it.
  copy->StyleID = GetFreeStyleID();
  const int32_t id = copy->StyleID;
  Insert(copy.release());
  return id;
}

// Relies on the ascending order. With IDs 1, 2 and 4 the candidate goes 1, 2, 3 and the walk stops
// at 4, giving 3. IDs below 1 are skipped.
int32_t TMolDataDrawStyles::GetFreeStyleID() const {
  int32_t candidate = 1;
  for (TMolDataDrawStyle* d : *this) {
    if (!d || d->StyleID < candidate) continue;
    if (d->StyleID > candidate) break;
    // All positive IDs are taken; returning 0 avoids overflowing the counter.
    if (candidate == INT32_MAX) return 0;
    ++candidate;
  }
  return candidate;
}

// ---- TMolDataBondDrawStyle ----

TMolDataBondDrawStyle::TMolDataBondDrawStyle(uint16_t aAtomNum1, uint16_t aAtomNum2,
                                             int32_t aDrawStyleID)
    : AtomNum1(std::min(aAtomNum1, aAtomNum2)), AtomNum2(std::max(aAtomNum1, aAtomNum2)),
      DrawStyleID(aDrawStyleID) {}

std::unique_ptr<TMolDataBondDrawStyle> TMolDataBondDrawStyle::Load(TBaseStream& S) {
  auto d = std::make_unique<TMolDataBondDrawStyle>(0, 0, 0);
  uint8_t flags;
  S.StartLoad(flags);
  d->AtomNum1 = S.ReadUInt16();
  d->AtomNum2 = S.ReadUInt16();
  // Without the bit the ID stays 0, the form Store uses for IDs that are not positive.
  if (flags & 1) d->DrawStyleID = S.ReadInt32();
  S.EndLoad();
  return d;
}

std::unique_ptr<TMolDataBondDrawStyle>
TMolDataBondDrawStyle::Copy(const TMolDataBondDrawStyle& Style) {
  return std::make_unique<TMolDataBondDrawStyle>(Style.AtomNum1, Style.AtomNum2, Style.DrawStyleID);
}

void TMolDataBondDrawStyle::Store(TBaseStream& S) const {
  const bool withID = DrawStyleID > 0;
  S.StartStore(withID ? 1 : 0);
  S.WriteUInt16(AtomNum1);
  S.WriteUInt16(AtomNum2);
  if (withID) S.WriteInt32(DrawStyleID);
  S.EndStore();
}

bool TMolDataBondDrawStyle::CopyFrom(const TMolDataBondDrawStyle* Style) {
  if (!Style) return false;
  AtomNum1 = Style->AtomNum1, AtomNum2 = Style->AtomNum2, DrawStyleID = Style->DrawStyleID;
  return true;
}

bool TMolDataBondDrawStyle::IsEqualTo(const TMolDataBondDrawStyle* S) const {
  if (S == this) return true;
  return S && AtomNum1 == S->AtomNum1 && AtomNum2 == S->AtomNum2 && DrawStyleID == S->DrawStyleID;
}

// ---- TMolDataBondDrawStyles ----

void* TMolDataBondDrawStyles::KeyOf(void* Item) const {
  // Only the smaller number is the key, so bonds 4-7 and 4-9 have equal keys and the collection
  // must allow duplicates.
  return IntKey(Item ? FromItem(Item)->AtomNum1 : 0);
}

int32_t TMolDataBondDrawStyles::Compare(void* Key1, void* Key2) const {
  const auto a = static_cast<uint16_t>(KeyInt(Key1)), b = static_cast<uint16_t>(KeyInt(Key2));
  return a < b ? -1 : a > b ? 1 : 0;
}

TMolDataBondDrawStyle* TMolDataBondDrawStyles::GetDrawBondStyle(int32_t AtomNum1,
                                                                int32_t AtomNum2) const {
  const int32_t lo = std::min(AtomNum1, AtomNum2), hi = std::max(AtomNum1, AtomNum2);
  // Compare looks at 16 bits only, so an unchecked 70000 would be taken for atom 4464.
  if (lo < 0 || hi > 65535) return nullptr;
  int32_t i;
  // Starts at the first of the equal keys, since the wanted bond may be anywhere in the run.
  if (!SearchFirst(IntKey(lo), i)) return nullptr;
  for (; i < Count(); ++i) {
    TMolDataBondDrawStyle* d = FromItem(ItemList()[i]);
    if (!d || d->AtomNum1 != lo) break;
    if (d->AtomNum2 == hi) return d;
  }
  return nullptr;
}

int32_t TMolDataBondDrawStyles::GetDrawBondStyleID(int32_t AtomNum1, int32_t AtomNum2) const {
  TMolDataBondDrawStyle* d = GetDrawBondStyle(AtomNum1, AtomNum2);
  return d ? d->DrawStyleID : 0;
}

void TMolDataBondDrawStyles::SetDrawBondStyleID(int32_t AtomNum1, int32_t AtomNum2,
                                                int32_t StyleID) {
  if (TMolDataBondDrawStyle* d = GetDrawBondStyle(AtomNum1, AtomNum2)) {
    // A non-positive ID removes the reference. Otherwise the ID changes in place, which leaves the
    // order intact because it is not part of the key.
    if (StyleID <= 0)
      Free(d);
    else
      d->DrawStyleID = StyleID;
    return;
  }
  // Checked before the casts below, which would fold a larger number onto another atom.
  if (StyleID <= 0 || std::min(AtomNum1, AtomNum2) < 0 || std::max(AtomNum1, AtomNum2) > 65535)
    return;
  Insert(new TMolDataBondDrawStyle(static_cast<uint16_t>(AtomNum1), static_cast<uint16_t>(AtomNum2),
                                   StyleID));
}

void TMolDataBondDrawStyles::RenumAtoms(const TDynInt32Array& Old2New) {
  bool changed = false;
  DeleteEachThat([&](TMolDataBondDrawStyle* d) {
    if (!d) return false;
    const int32_t a = RenumberedAtom(d->AtomNum1, Old2New),
                  b = RenumberedAtom(d->AtomNum2, Old2New);
    if (a < 1 || b < 1) return true;
    // Compared before the fields are overwritten; a changed number can alter the key.
    changed = changed || a != d->AtomNum1 || b != d->AtomNum2;
    // The lookups need the smaller number first and the key order.
    d->AtomNum1 = static_cast<uint16_t>(std::min(a, b));
    d->AtomNum2 = static_cast<uint16_t>(std::max(a, b));
    return false;
  });
  // Sorting waits until the deletion pass is over, so items do not move under it. With 9 -> 2 the
  // bond 4-9 becomes 2-4 and must come before 4-5.
  if (changed) Sort();
}
