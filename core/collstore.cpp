// The stored forms of collections and the stream defaults of their items.
#include "core/coll.h"

void* TColl::GetItem(TBaseStream&) { RaiseAbstract(u"GetItem"); }
void TColl::PutItem(TBaseStream&, void*) { RaiseAbstract(u"PutItem"); }

void* TColl::CopyItem(void* Item) {
  if (!Item) return nullptr;
  RaiseAbstract(u"CopyItem");
}

void TColl::Store(TBaseStream& S) { StoreColl(S, false); }
void TColl::StoreColl(TBaseStream&, bool) { RaiseAbstract(u"StoreColl"); }
void TColl::LoadColl(TBaseStream&) { RaiseAbstract(u"LoadColl"); }

void TSortedColl::Store(TBaseStream& S) { StoreExt(S, true, false); }
void TSortedColl::StoreExt(TBaseStream&, bool, bool) { RaiseAbstract(u"StoreExt"); }
void TSortedColl::LoadSortedColl(TBaseStream&, bool) { RaiseAbstract(u"LoadSortedColl"); }
