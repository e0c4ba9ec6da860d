/*
 * Writes and reads the maps' stored forms, with a StoreMap and LoadMap pair for each map type. The
 * main list holds a count and the entries, with text in escaped form; where that does not suffice,
 * trailing parts repeat the affected text in full, and flag bits passed when the chunk closes tell
 * the reader which parts follow. Loading text therefore runs in steps: the main list fills the
 * map, then the trailing parts replace escaped keys or values. Reader and writer must keep the
 * same order of parts and fields.
 */
#include "containers/mapstore.h"

#include <map>
#include <string>
#include <vector>

#include "core/basestream.h"
#include "core/escapedtext.h"
#include "core/zyxstr.h"

namespace {

constexpr uint8_t flWide = 1;      // the wide part follows (bit 3 for text-to-text maps)
constexpr uint8_t flLong = 2;      // text-to-text maps: the long part follows
constexpr uint8_t flLongByKey = 4; // ... naming its entries by escaped key
constexpr uint8_t flWideS2S = 8;
constexpr size_t LongValue = 65535; // characters; longer values get the long part

template <class Map, class Fn>
void Ascending(Map& M, Fn&& F) {
  M.Dictionary().ForEachItem([&](const auto& I) { F(I.Key, I.Data); });
}

// Escaped keys of the main list by index, for the trailing parts.
using TIndexKeys = std::map<int32_t, std::u16string>;

} // namespace

// ---- Integer keys ----

void StoreMap(TBaseStream& S, TI2IRBMap& M) {
  S.StartStore(0);
  S.WriteInteger(M.Count());
  Ascending(M, [&](int32_t k, int32_t v) {
    S.WriteInteger(k);
    S.WriteInteger(v);
  });
  S.EndStore();
}

void LoadMap(TBaseStream& S, TI2IRBMap& M) {
  S.StartLoad();
  int32_t n = S.ReadInteger();
  // Valid() ends the loop when the data runs out, so a wrong count cannot keep it running. Nothing
  // here empties M first: a key it already holds is only touched when the stream names it too.
  for (int32_t i = 0; i < n && S.Valid(); ++i) {
    int32_t k = S.ReadInteger();
    int32_t v = S.ReadInteger();
    M.SetValue(k, v);
  }
  S.EndLoad();
}

void StoreMap(TBaseStream& S, TI2ORBMap& M) {
  S.StartStore(0);
  S.WriteInteger(M.Count());
  Ascending(M, [&](int32_t k, TObject* v) {
    S.WriteInteger(k);
    M.PutItem(S, v);
  });
  S.EndStore();
}

void LoadMap(TBaseStream& S, TI2ORBMap& M) {
  S.StartLoad();
  int32_t n = S.ReadInteger();
  for (int32_t i = 0; i < n && S.Valid(); ++i) {
    int32_t k = S.ReadInteger();
    // GetItem must consume exactly what PutItem wrote, or the next key is read from the wrong
    // place.
    TObject* v = M.GetItem(S);
    M.SetValue(k, v);
  }
  S.EndLoad();
}

void StoreMap(TBaseStream& S, TI2SRBMap& M) {
  S.StartStore(0);
  S.WriteInteger(M.Count());
  std::vector<int32_t> wide;
  Ascending(M, [&](int32_t k, const std::u16string& v) {
    S.WriteInteger(k);
    WriteEscapedString(S, v);
    // A plain value of 65535 characters stays out, one of 65536 goes in. The key alone is enough
    // to fetch the value again below.
    if (HasNonAsciiChars(v) || v.size() > LongValue) wide.push_back(k);
  });
  uint8_t flags = 0;
  if (!wide.empty()) {
    S.StartStoreSet();
    S.WriteInteger(static_cast<int32_t>(wide.size()));
    for (int32_t k : wide) {
      S.WriteInteger(k);
      S.WriteStringW(M.GetValue(k));
    }
    S.EndStoreSet();
    flags |= flWide;
  }
  // The flags are known only now, after the values were walked, yet StartLoad hands them to the
  // reader before the first entry.
  S.EndStoreB(flags);
}

void LoadMap(TBaseStream& S, TI2SRBMap& M) {
  uint8_t flags = 0;
  S.StartLoad(flags);
  int32_t n = S.ReadInteger();
  for (int32_t i = 0; i < n && S.Valid(); ++i) {
    int32_t k = S.ReadInteger();
    std::u16string v = ReadEscapedString(S);
    M.SetValue(k, v);
  }
  if (S.Valid() && (flags & flWide)) {
    S.StartLoadSet();
    int32_t w = S.ReadInteger();
    for (int32_t i = 0; i < w && S.Valid(); ++i) {
      int32_t k = S.ReadInteger();
      std::u16string v = S.ReadStringW();
      // A failed read leaves the escaped value from the main list in place.
      if (S.Valid()) M.SetValue(k, v);
    }
    S.EndLoad();
  }
  S.EndLoad();
}

// ---- Text keys ----

namespace {

// The main list of a text-keyed map whose values are written by PutValue; the indexes of
// keys with characters above 127 are collected.
using TWideKeys = std::vector<std::pair<int32_t, std::u16string>>;

template <class Map, class Put>
TWideKeys StoreTextKeyed(TBaseStream& S, Map& M, Put&& PutValue) {
  S.WriteInteger(M.Count());
  TWideKeys wide;
  // Counts the entries in writing order, which the reader repeats as its loop index. With a, z and
  // é stored in that order, the wide list gets index 2 for é.
  int32_t index = 0;
  Ascending(M, [&](const std::u16string& k, const auto& v) {
    WriteEscapedString(S, k);
    PutValue(v);
    if (HasNonAsciiChars(k)) wide.emplace_back(index, k);
    ++index;
  });
  return wide;
}

void StoreWideKeys(TBaseStream& S, const TWideKeys& Wide) {
  S.StartStoreSet();
  S.WriteInteger(static_cast<int32_t>(Wide.size()));
  for (const auto& [index, key] : Wide) {
    S.WriteInteger(index);
    S.WriteStringW(key);
  }
  S.EndStoreSet();
}

// Removes a key without freeing what it holds.
template <class Map>
void DropKey(Map& M, const std::u16string& Key) {
  // Object maps and plain maps offer this under different names; the branch not chosen is
  // discarded at compile time.
  if constexpr (Map::kObjects)
    M.DeleteKey(Key);
  else
    M.FreeKey(Key);
}

// Reads the main list; records escaped keys by index when a trailing part needs them.
template <class Map, class Get>
void LoadTextKeyed(TBaseStream& S, Map& M, TIndexKeys* Keys, Get&& GetValue) {
  int32_t n = S.ReadInteger();
  for (int32_t i = 0; i < n && S.Valid(); ++i) {
    std::u16string k = ReadEscapedString(S);
    auto v = GetValue();
    M.SetValue(k, v);
    // Records the escaped form, the key under which the entry now stands in the map.
    if (Keys && S.Valid()) (*Keys)[i] = k;
  }
}

// Replaces escaped keys by their full forms from the wide part.
template <class Map>
void LoadWideKeys(TBaseStream& S, Map& M, const TIndexKeys& Keys) {
  S.StartLoadSet();
  int32_t w = S.ReadInteger();
  for (int32_t i = 0; i < w && S.Valid(); ++i) {
    int32_t index = S.ReadInteger();
    std::u16string full = S.ReadStringW();
    auto it = Keys.find(index);
    // Both fields are already read at this point, so a skipped entry leaves the stream at the next
    // one.
    if (!S.Valid() || it == Keys.end() || !M.ContainsKey(it->second)) continue;
    // Copied before the key is dropped, since the entry goes with it.
    auto v = M.GetValue(it->second);
    DropKey(M, it->second);
    M.SetValue(full, v);
  }
  S.EndLoad();
}

} // namespace

// The whole form of a text-keyed map with one-part values: main list, then the wide keys.
template <class Map, class Put>
void StoreTextKeyedMap(TBaseStream& S, Map& M, Put&& PutValue) {
  S.StartStore(0);
  auto wide = StoreTextKeyed(S, M, PutValue);
  uint8_t flags = 0;
  if (!wide.empty()) {
    StoreWideKeys(S, wide);
    flags |= flWide;
  }
  S.EndStoreB(flags);
}

void StoreMap(TBaseStream& S, TS2IBaseMap& M) {
  StoreTextKeyedMap(S, M, [&](int32_t v) { S.WriteInteger(v); });
}

void LoadMap(TBaseStream& S, TS2IBaseMap& M) {
  uint8_t flags = 0;
  S.StartLoad(flags);
  TIndexKeys keys;
  // Without a wide part nothing asks for the indexes, so the keys are not recorded.
  TIndexKeys* kp = (flags & flWide) ? &keys : nullptr;
  LoadTextKeyed(S, M, kp, [&] { return S.ReadInteger(); });
  if (S.Valid() && kp) LoadWideKeys(S, M, keys);
  S.EndLoad();
}

void StoreMap(TBaseStream& S, TS2OBaseMap& M) {
  StoreTextKeyedMap(S, M, [&](TObject* v) { M.PutItem(S, v); });
}

void LoadMap(TBaseStream& S, TS2OBaseMap& M) {
  uint8_t flags = 0;
  S.StartLoad(flags);
  TIndexKeys keys;
  TIndexKeys* kp = (flags & flWide) ? &keys : nullptr;
  LoadTextKeyed(S, M, kp, [&] { return M.GetItem(S); });
  if (S.Valid() && kp) {
    // The objects move to their full keys: nothing may be freed on the way.
    bool owned = M.ShouldFreeItem();
    M.SetShouldFreeItem(false);
    // Puts the ownership setting back even when loading the wide keys throws.
    struct Restore {
      TS2OBaseMap& M;
      bool Owned;
      ~Restore() { M.SetShouldFreeItem(Owned); }
    } restore{M, owned};
    LoadWideKeys(S, M, keys);
  }
  S.EndLoad();
}

void StoreMap(TBaseStream& S, TS2SBaseMap& M) {
  struct TEntry {
    int32_t Index;
    std::u16string Key, Value;
  };
  S.StartStore(0);
  S.WriteInteger(M.Count());
  std::vector<TEntry> longOnes, wide;
  int32_t index = 0;
  Ascending(M, [&](const std::u16string& k, const std::u16string& v) {
    WriteEscapedString(S, k);
    WriteEscapedString(S, v);
    // The key stays empty because the long part names its entry by index.
    if (v.size() > LongValue) longOnes.push_back({index, {}, v});
    if (HasNonAsciiChars(k) || HasNonAsciiChars(v)) wide.push_back({index, k, v});
    ++index;
  });
  uint8_t flags = 0;
  if (!longOnes.empty()) {
    // The long part sits directly in the outer chunk and has none of its own, so the reader must
    // take it whole before it reaches the wide part.
    S.WriteInteger(static_cast<int32_t>(longOnes.size()));
    for (const TEntry& e : longOnes) {
      S.WriteInteger(e.Index);
      WriteEscapedLongString(S, e.Value);
    }
    flags |= flLong;
  }
  if (!wide.empty()) {
    S.StartStore(0);
    S.WriteInteger(static_cast<int32_t>(wide.size()));
    for (const TEntry& e : wide) {
      // Tells which texts follow: key a with the value é gives 2, and only the value is written.
      const uint8_t mask = (HasNonAsciiChars(e.Key) ? 1 : 0) | (HasNonAsciiChars(e.Value) ? 2 : 0);
      S.WriteInteger(e.Index);
      S.WriteByte(mask);
      if (mask & 1) S.WriteStringW(e.Key);
      if (mask & 2) S.WriteStringW(e.Value);
    }
    S.EndStore();
    flags |= flWideS2S;
  }
  S.EndStoreB(flags);
}

void LoadMap(TBaseStream& S, TS2SBaseMap& M) {
  uint8_t flags = 0;
  S.StartLoad(flags);
  // Both ways of naming long entries are read, though StoreMap writes only indexes.
  const bool longByKey = (flags & flLong) && (flags & flLongByKey);
  const bool needIndex = (flags & flWideS2S) || ((flags & flLong) && !longByKey);
  TIndexKeys keys;
  TIndexKeys* kp = needIndex ? &keys : nullptr;
  LoadTextKeyed(S, M, kp, [&] { return ReadEscapedString(S); });
  if (S.Valid() && (flags & flLong)) {
    int32_t n = S.ReadInteger();
    for (int32_t i = 0; i < n && S.Valid(); ++i) {
      std::u16string key;
      if (longByKey) {
        key = ReadEscapedString(S);
      } else {
        auto it = keys.find(S.ReadInteger());
        if (it != keys.end()) key = it->second;
      }
      std::u16string first = M.GetValue(key);
      // Read even when the key is unknown, because the entry has to be consumed before the next
      // one.
      std::u16string full = ReadEscapedLongString(S, first);
      if (S.Valid() && M.ContainsKey(key)) M.SetValue(key, full);
    }
  }
  if (S.Valid() && (flags & flWideS2S)) {
    S.StartLoad();
    if (!longByKey) {
      int32_t n = S.ReadInteger();
      for (int32_t i = 0; i < n && S.Valid(); ++i) {
        int32_t index = S.ReadInteger();
        uint8_t mask = S.ReadByte();
        std::u16string fullKey, fullValue;
        if (mask & 1) fullKey = S.ReadStringW();
        if (mask & 2) fullValue = S.ReadStringW();
        auto it = keys.find(index);
        if (!S.Valid() || it == keys.end() || !M.ContainsKey(it->second)) continue;
        // Refers to the index table and not to the map, so it stays valid after DropKey.
        const std::u16string& escaped = it->second;
        if ((mask & 3) == 3) {
          DropKey(M, escaped);
          M.SetValue(fullKey, fullValue);
        } else if (mask & 1) {
          // The long part has been applied by now, so a long value moves to the full key complete.
          std::u16string v = M.GetValue(escaped);
          DropKey(M, escaped);
          M.SetValue(fullKey, v);
        } else if (mask & 2) {
          // Comes after the long part, so for a value both long and non-ASCII the wide text is the
          // one that stays.
          M.SetValue(escaped, fullValue);
        }
      }
    }
    S.EndLoad();
  }
  S.EndLoad();
}
