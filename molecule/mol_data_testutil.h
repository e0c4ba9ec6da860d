// Shared helpers of the add-data tests: expected byte layouts and stream round trips.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memstreams.h"
#include "molecule/mol_data.h"

// Little-endian bytes built field by field.
struct TBytes {
  std::vector<uint8_t> B;
  TBytes& U8(uint8_t V) {
    B.push_back(V);
    return *this;
  }
  TBytes& U16(uint16_t V) { return Raw(&V, 2); }
  TBytes& I32(int32_t V) { return Raw(&V, 4); }
  TBytes& F32(float V) { return Raw(&V, 4); }
  TBytes& Str(const std::string& S) { // word-length 8-bit string
    U16(static_cast<uint16_t>(S.size()));
    return Raw(S.data(), S.size());
  }
  TBytes& Add(const TBytes& O) {
    B.insert(B.end(), O.B.begin(), O.B.end());
    return *this;
  }
  TBytes& Raw(const void* P, size_t N) {
    auto* p = static_cast<const uint8_t*>(P);
    B.insert(B.end(), p, p + N);
    return *this;
  }
  // A chunk: int32 length (itself, the flags byte and the payload), flags, payload.
  static TBytes Chunk(uint8_t Flags, const TBytes& Payload) {
    TBytes t;
    t.I32(static_cast<int32_t>(5 + Payload.B.size())).U8(Flags).Add(Payload);
    return t;
  }
  // The stored form of a 16-bit vector (two chunks with word flags).
  static TBytes U16Vector(const std::vector<uint16_t>& Items, int32_t Limit, int32_t Delta) {
    TBytes base;
    base.U16(2).I32(static_cast<int32_t>(Items.size())).I32(Limit).I32(Delta);
    for (uint16_t v : Items) base.U16(v);
    TBytes t;
    t.I32(static_cast<int32_t>(6 + base.B.size())).U16(0).Add(base);
    t.I32(6 + 3).U16(5).U16(0).U8(0);
    return t;
  }
  // An atom list as stored: a chunk around the vector form.
  static TBytes AtomList(const TMolDataAtomsList& L) {
    return Chunk(0, U16Vector(L.Values(), L.Limit(), L.Delta()));
  }
};

template <class T>
std::vector<uint8_t> StoredBytes(const T& Obj) {
  TMemStream s;
  const_cast<T&>(Obj).Store(s);
  EXPECT_TRUE(s.Valid());
  return std::vector<uint8_t>(s.RawMemory(), s.RawMemory() + s.GetSize());
}

// Stores, loads back and checks that the whole form was read.
template <class T>
auto RoundTrip(const T& Obj) {
  const std::vector<uint8_t> bytes = StoredBytes(Obj);
  TFixedMemStream in(bytes);
  auto r = T::Load(in);
  EXPECT_TRUE(in.Valid());
  EXPECT_EQ(in.GetPos(), static_cast<int64_t>(bytes.size()));
  return r;
}

// Every shorter prefix of a stored form must load without a crash and end in an error
// status or an exception of the system's own kinds.
template <class T>
void ExpectTruncationsRefused(const std::vector<uint8_t>& Bytes) {
  for (size_t n = 0; n < Bytes.size(); ++n) {
    TFixedMemStream in(Bytes.data(), static_cast<int64_t>(n));
    bool failed = false;
    try {
      auto r = T::Load(in);
      failed = !in.Valid();
    } catch (const Exception&) {
      failed = true;
    }
    EXPECT_TRUE(failed) << "prefix of " << n << " bytes";
  }
}
