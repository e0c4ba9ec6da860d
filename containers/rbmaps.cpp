/*
 * Supplies the map classes with their concrete dictionaries and copies, and gives the maps with
 * object values their streaming, comparison and clean-up. Copies are made by assigning to a new,
 * empty map. Object values go through a pair of stream helpers, which one map also uses to clone
 * an object by writing it to memory and reading it back. The string-to-object maps can also
 * register for free notifications, so that an object's destruction sets its entries to null.
 */
#include "containers/rbmaps.h"

#include "core/memstreams.h"

TObject* GetStoredObject(TBaseStream& S) { return S.Get(); }

void PutStoredObject(TBaseStream& S, TObject* AItem) {
  // Only the root class has a stored form by type id.
  auto* obj = dynamic_cast<TBaseObject*>(AItem);
  // A null item also leaves obj null but takes the Put branch, so null values can be stored. Only
  // an existing object of another class is an error.
  if (AItem && !obj)
    S.Error(EsGetUnregistered, 1);
  else
    S.Put(obj);
}

namespace {
// Map needs a default constructor. How deep the copy goes is up to its Assign.
template <class Map>
std::unique_ptr<Map> CopyOf(const Map& ASource) {
  auto m = std::make_unique<Map>();
  m->Assign(ASource);
  return m;
}
} // namespace

std::unique_ptr<TIntIntDic> TI2IRBMap::CreateDictionary() { return std::make_unique<TIntIntDic>(); }
std::unique_ptr<TI2IRBMap> TI2IRBMap::CreateCopy(const TI2IRBMap& ASource) {
  return CopyOf(ASource);
}
void TI2IRBMap::AddKeys(const TKeys& AKeys, int32_t AValue) {
  for (int32_t k : AKeys) Insert(k, AValue);
}

std::unique_ptr<TIntStrDic> TI2SRBMap::CreateDictionary() { return std::make_unique<TIntStrDic>(); }
std::unique_ptr<TI2SRBMap> TI2SRBMap::CreateCopy(const TI2SRBMap& ASource) {
  return CopyOf(ASource);
}

std::unique_ptr<TPtrUIntPtrUIntDic> TPtrUI2PtrUIRBMap::CreateDictionary() {
  return std::make_unique<TPtrUIntPtrUIntDic>();
}
std::unique_ptr<TPtrUI2PtrUIRBMap> TPtrUI2PtrUIRBMap::CreateCopy(const TPtrUI2PtrUIRBMap& ASource) {
  return CopyOf(ASource);
}

// The string-keyed maps are declared with an abstract dictionary type; the concrete one is chosen
// here.
std::unique_ptr<TStrIntDicAbstract> TS2IRBMap::CreateDictionary() {
  return std::make_unique<TSimpleStrIntDic>();
}
std::unique_ptr<TS2IRBMap> TS2IRBMap::CreateCopy(const TS2IRBMap& ASource) {
  return CopyOf(ASource);
}

std::unique_ptr<TStrStrDicAbstract> TS2SRBMap::CreateDictionary() {
  return std::make_unique<TSimpleStrStrDic>();
}
std::unique_ptr<TS2SRBMap> TS2SRBMap::CreateCopy(const TS2SRBMap& ASource) {
  return CopyOf(ASource);
}

// ---- TI2ORBMap ----

std::unique_ptr<TIntPtrDic> TI2ORBMap::CreateDictionary() { return std::make_unique<TIntPtrDic>(); }

// The copy holds the same object pointers as ASource; CopyFrom is the one that clones the objects.
std::unique_ptr<TI2ORBMap> TI2ORBMap::CreateCopy(const TI2ORBMap& ASource) {
  return CopyOf(ASource);
}

// Inserts into what the map already holds without clearing it, which is why Append can rely on it.
// The self check avoids inserting into the dictionary being walked.
void TI2ORBMap::Assign(const TI2ORBMap& ASource) {
  if (&ASource == this) return;
  ASource.D().ForEachItem([this](const TItem& I) { Insert(I.Key, I.Data); });
}

void TI2ORBMap::Append(const TI2ORBMap* ASource) {
  if (ASource) Assign(*ASource);
}

// The self check must come before Clear, which would otherwise empty the source. The cast is
// needed because CopyItem is not const.
void TI2ORBMap::CopyFrom(const TI2ORBMap* Source) {
  if (!Source || Source == this) return;
  Clear();
  Source->D().ForEachItem(
      [&](const TItem& I) { Insert(I.Key, const_cast<TI2ORBMap*>(Source)->CopyItem(I.Data)); });
}

void TI2ORBMap::Pack() {
  DeleteEachThat([](const int32_t&, TObject* const& V) { return V == nullptr; });
}

void TI2ORBMap::DeleteKeys(const TKeys& AKeys) {
  for (int32_t k : AKeys) DeleteKey(k);
}

// With equal counts, finding each key in aMap is enough; no search the other way is needed. Two
// nulls are equal, and a null never equals an object. Without EqualFunc two objects count as
// different, even when both maps hold the same pointer.
bool TI2ORBMap::EqualTo(const TI2ORBMap* aMap, const TI2OMapValEqualFunc& EqualFunc) const {
  if (!aMap || aMap->Count() != Count()) return false;
  bool equal = true;
  D().ForEachItem([&](const TItem& I) {
    if (!equal) return;
    TObject* other = nullptr;
    if (!aMap->Search(I.Key, other))
      equal = false;
    else if (!I.Data || !other)
      equal = I.Data == other;
    else
      equal = EqualFunc && EqualFunc(I.Data, other);
  });
  return equal;
}

TObject* TI2ORBMap::GetItem(TBaseStream& S) { return GetStoredObject(S); }
void TI2ORBMap::PutItem(TBaseStream& S, TObject* AItem) { PutStoredObject(S, AItem); }

// Works only for items PutItem can store, and the copy carries just what the object writes to the
// stream.
TObject* TI2ORBMap::CopyItem(TObject* AItem) {
  if (!AItem) return nullptr;
  TMemStream s(0);
  PutItem(s, AItem);
  // Writing leaves the position at the end, so reading must start again from 0.
  s.Seek(0);
  return GetItem(s);
}

// ---- TS2OBaseMap ----

TS2OBaseMap::~TS2OBaseMap() {
  // Drop the registrations first: freeing the objects must not walk the map each time.
  SetAutoNilItem(false);
}

void TS2OBaseMap::SetAutoNilItem(bool AValue) {
  if (AValue == fAutoNilItem) return;
  // Must be set before the loop, because WatchItem does nothing while the flag is off.
  fAutoNilItem = AValue;
  for (const std::u16string& k : GetKeys()) {
    TObject* obj = GetValue(k);
    if (AValue)
      WatchItem(obj);
    else {
      // UnwatchItem also returns at once while the flag is off, so the flag is raised just for
      // this call.
      fAutoNilItem = true;
      UnwatchItem(obj);
      fAutoNilItem = false;
    }
  }
}

// An object that is neither a TBaseObject nor a TComponent is not registered. UnwatchItem must
// test the same classes in the same order to undo the same registration.
void TS2OBaseMap::WatchItem(TObject* AItem) {
  if (!fAutoNilItem || !AItem) return;
  if (auto* b = dynamic_cast<TBaseObject*>(AItem))
    FreeNotification(b);
  else if (auto* c = dynamic_cast<TComponent*>(AItem))
    FreeNotification(c);
}

void TS2OBaseMap::UnwatchItem(TObject* AItem) {
  if (!fAutoNilItem || !AItem) return;
  if (auto* b = dynamic_cast<TBaseObject*>(AItem))
    RemoveFreeNotification(b);
  else if (auto* c = dynamic_cast<TComponent*>(AItem))
    RemoveFreeNotification(c);
}

// The key stays in the map with a null value. The walk covers the whole map, so an object held
// under several keys is cleared from each of them.
void TS2OBaseMap::HandleNotification(TComponent* AComponent, TOperation Operation) {
  TRBMap::HandleNotification(AComponent, Operation);
  if (Operation != TOperation::opRemove || !fAutoNilItem) return;
  D().ForEachItem([&](TItem& I) {
    if (I.Data && TBaseObject::IsTObjectNotifier(I.Data, AComponent)) I.Data = nullptr;
  });
}

TObject* TS2OBaseMap::GetItem(TBaseStream& S) { return GetStoredObject(S); }
void TS2OBaseMap::PutItem(TBaseStream& S, TObject* AItem) { PutStoredObject(S, AItem); }

std::unique_ptr<TStrPtrDicAbstract> TS2ORBMap::CreateDictionary() {
  return std::make_unique<TSimpleStrPtrDic>();
}
