// The benchmarks' molecules: one SD record read from text in memory.
#pragma once
#include <memory>
#include <string_view>

#include "chemfiles/sdfmol.h"
#include "chemfiles/textfile.h"
#include "core/memstreams.h"

inline std::unique_ptr<TSDFMolecule> ReadMol(std::string_view Text) {
  TMemStream s;
  s.Write(Text.data(), static_cast<int32_t>(Text.size()));
  s.Seek(0);
  TTextFile f;
  AssignTextStream(f, &s);
  f.Reset();
  return TSDFMolecule::Read(f);
}
