// The SD reader's loop as the add-on runs it, for the programs that time it (sdread_bench)
// and count it (sdread_guard): every record read into a molecule, one at a time, with the
// perception pass where one is linked in, and the molecule freed before the next.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>

#include "chemfiles/sdfmol.h"
#include "chemfiles/textfile.h"
#include "molecule/molhooks.h"
#include "platform/unicode.h"

// T open for reading the file at Path (UTF-8); false, Program saying so, where it cannot be.
inline bool OpenSDFile(TTextFile& T, const char* Path, const char* Program) {
  if (AssignTextFileName(T, plat::Utf8ToUtf16(Path))) {
    T.Reset();
    if (T.IOResult() == ioOk && T.IsOpen()) return true;
  }
  std::fprintf(stderr, "%s: cannot open %s\n", Program, Path);
  return false;
}

struct TReadCounts {
  int64_t Molecules = 0;
  int64_t Atoms = 0;
  int64_t Refused = 0; // records that gave no molecule
};

// Every record of T; a damaged record is counted and the next one read.
inline TReadCounts ReadAll(TTextFile& T) {
  TReadCounts c;
  while (!T.Eof()) {
    std::unique_ptr<TSDFMolecule> m;
    try {
      m = TSDFMolecule::Read(T);
    } catch (const EFail&) {
      ++c.Refused;
      continue;
    }
    if (ResearchHook) ResearchHook(m.get());
    ++c.Molecules;
    c.Atoms += m->AtomsCount();
  }
  return c;
}
