// Stored forms of the ordered maps: one chunk per map, entries in ascending key order.
// Texts go in escaped 8-bit form; texts with characters above 127, and texts too long for
// that form, are written again in full in trailing parts that older readers skip.
#pragma once
#include <memory>

#include "containers/rbmaps.h"

class TBaseStream;

void StoreMap(TBaseStream& S, TI2IRBMap& M);
void StoreMap(TBaseStream& S, TI2ORBMap& M);
void StoreMap(TBaseStream& S, TI2SRBMap& M);
void StoreMap(TBaseStream& S, TS2IBaseMap& M);
void StoreMap(TBaseStream& S, TS2OBaseMap& M);
void StoreMap(TBaseStream& S, TS2SBaseMap& M);

// Reads one form into M (normally empty). A damaged stream stops at the first entry after
// which the stream is no longer valid; the entries read so far stay.
void LoadMap(TBaseStream& S, TI2IRBMap& M);
void LoadMap(TBaseStream& S, TI2ORBMap& M);
void LoadMap(TBaseStream& S, TI2SRBMap& M);
void LoadMap(TBaseStream& S, TS2IBaseMap& M);
void LoadMap(TBaseStream& S, TS2OBaseMap& M);
void LoadMap(TBaseStream& S, TS2SBaseMap& M);

// A new map of class T read from the stream.
template <class T>
std::unique_ptr<T> LoadNewMap(TBaseStream& S) {
  auto m = std::make_unique<T>();
  LoadMap(S, *m);
  return m;
}
