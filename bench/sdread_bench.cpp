// sdread_bench FILE: reads every record of an SD file into molecules, one record at a time as
// the add-on does, runs the perception pass on each when one is linked in, and prints the
// molecules per second and the peak memory of the process. bench/compare_sdread times the
// same file with two public toolkits.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "chemfiles/sdfmol.h"
#include "chemfiles/textfile.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/molhooks.h"
#include "molecule/molhydro.h"
#include "molecule/molresearch.h"
#include "molecule/ringsdetector.h"
#include "molecule/valence.h"
#include "platform/unicode.h"

namespace {

// The peak resident set in KiB (VmHWM of Linux's process status); -1 when not known.
int64_t PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  return -1;
}

struct TCounts {
  int64_t Molecules = 0;
  int64_t Atoms = 0;
  int64_t Refused = 0; // records that gave no molecule
};

// Every record of T; a damaged record is counted and the next one read.
TCounts ReadAll(TTextFile& T) {
  TCounts c;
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

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sdread_bench FILE\n");
    return 2;
  }
  InitElements();
  InitValence();
  InitAtomParams();
  InitMolHydro();
  InitRingsDetector();
  InitMolResearch();

  TTextFile t;
  if (!AssignTextFileName(t, plat::Utf8ToUtf16(argv[1]))) return 1;
  t.Reset();
  if (t.IOResult() != ioOk || !t.IsOpen()) {
    std::fprintf(stderr, "sdread_bench: cannot open %s\n", argv[1]);
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  const TCounts c = ReadAll(t);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  t.Close();

  const double seconds = elapsed.count();
  std::printf("file:            %s\n", argv[1]);
  std::printf("molecules:       %lld (%lld atoms; %lld records refused)\n",
              static_cast<long long>(c.Molecules), static_cast<long long>(c.Atoms),
              static_cast<long long>(c.Refused));
  std::printf("perception:      %s\n", ResearchHook ? "run" : "not linked in (empty hook)");
  std::printf("seconds:         %.3f\n", seconds);
  std::printf("molecules/s:     %.0f\n", seconds > 0 ? c.Molecules / seconds : 0.0);
  const int64_t peak = PeakResidentKiB();
  if (peak >= 0)
    std::printf("peak memory:     %lld KiB\n", static_cast<long long>(peak));
  else
    std::printf("peak memory:     not known\n");
  DoneAtomParams();
  return 0;
}
