// Helpers of the tests of stored forms: the bytes of a memory stream and a stream over bytes.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/memstreams.h"

namespace streamtest {

using Bytes = std::vector<uint8_t>;

// What was written to the stream.
inline Bytes Content(TMemStream& S) {
  Bytes all = S.ByteArray();
  all.resize(static_cast<size_t>(S.GetSize()));
  return all;
}

// A memory stream holding the given bytes, positioned at 0.
inline std::unique_ptr<TMemStream> StreamOf(const Bytes& B) {
  auto s = std::make_unique<TMemStream>();
  if (!B.empty()) s->Write(B.data(), static_cast<int32_t>(B.size()));
  s->Seek(0);
  return s;
}

} // namespace streamtest
