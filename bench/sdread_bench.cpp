// sdread_bench FILE: reads every record of an SD file into molecules, one record at a time as
// the add-on does, runs the perception pass on each when one is linked in, and prints the
// molecules per second and the peak memory of the process. The library is started as the
// add-on starts it (every module, the per-thread stores included), so that what is measured
// is what the product runs. The seconds it prints (wall clock, and processor time beside
// them) are those of the reading loop alone, start-up left out.
// bench/compare_sdread times the same file with two public toolkits.
//
// sdread_bench --dump FILE: prints everything the reader gave instead (each record as kept
// and written back, each atom with its neighbour table, rings and data items), so that a
// faster reader can be compared with a slower one on the same file.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "addon/startup.h"
#include "bench/sdread.h"
#include "chemfiles/molfile.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/textfile.h"
#include "core/memstreams.h"
#include "molecule/elements.h"
#include "molecule/molhooks.h"
#include "molecule/rings.h"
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

std::string Utf8(std::u16string_view S) { return plat::Utf16ToUtf8(S); }

// The record as the reader keeps it, written back.
std::string RecordText(TSDFRecord& Rec) {
  TMemStream s;
  std::string r;
  {
    TTextFile t;
    if (!AssignTextStream(t, &s)) return "(no stream)";
    t.Rewrite();
    Rec.Write(t, true);
    t.Close();
  }
  r.resize(static_cast<size_t>(s.GetSize()));
  s.Seek(0);
  if (!r.empty()) s.Read(r.data(), static_cast<int32_t>(r.size()));
  return r;
}

void DumpMolecule(std::FILE* Out, int64_t Index, TSDFMolecule& M) {
  std::fprintf(Out, "== molecule %lld: %d atoms\n", static_cast<long long>(Index), M.AtomsCount());
  if (M.SDFRec) std::fprintf(Out, "%s", RecordText(*M.SDFRec).c_str());
  std::fprintf(Out, "scale %a %a %a plain %d\n", M.XMin, M.YMin, M.XYScale, M.PlainCTab);
  for (int32_t i = 1; i <= M.AtomsCount(); ++i) {
    const TAtom& a = *M.AtomPtr(i - 1);
    std::fprintf(Out, "atom %d [%s] [%s] [%s] q%d coh%d xy%d,%d syst%d nh%d iso%d real%d %a %a %a "
                      "val%d rad%d [%s] [%s] nocoord%d marks",
                 a.Num, Utf8(a.Name).c_str(), Utf8(a.LongName).c_str(), Utf8(a.AtomLabel).c_str(),
                 a.Charge, a.Coh, a.X, a.Y, a.Syst, a.nH, a.Isotope, a.HasRealCoord, a.Xr, a.Yr,
                 a.Zr, a.Valence, a.RadicalType, Utf8(a.MonomerIndex).c_str(),
                 Utf8(a.DelocIndex).c_str(), a.HasNoCoord);
    for (int32_t m : a.Reserved) std::fprintf(Out, " %d", m);
    std::fprintf(Out, " nb");
    for (const TNeighbour& e : a.NB)
      if (e.N != 0 || e.Conn != 0 || e.Aroma) std::fprintf(Out, " %d:%d%s", e.N, e.Conn, e.Aroma ? "a" : "");
    std::fprintf(Out, " ext[%s]\n", Utf8(M.GetAtomExtAttrValue(i, AtomMapAttr)).c_str());
  }
  if (M.Rings)
    for (TRing* r : *M.Rings) {
      std::fprintf(Out, "ring%s", r->Aroma ? " aroma" : "");
      for (int32_t k = 1; k <= r->Size; ++k) std::fprintf(Out, " %d", r->Get(k));
      std::fprintf(Out, "\n");
    }
  std::fprintf(Out, "systems %d\n", M.Systems ? M.Systems->Count() : -1);
  if (M.SDFRec && M.SDFRec->SDFDataItems)
    for (TSDFDataItem* d : *M.SDFRec->SDFDataItems)
      std::fprintf(Out, "data [%s] [%s]\n", Utf8(d->GetName()).c_str(),
                   Utf8(d->GetRawValueWithEOL()).c_str());
}

// Every record of T written out as read; a refused record as such.
int64_t DumpAll(TTextFile& T, std::FILE* Out) {
  int64_t n = 0;
  while (!T.Eof()) {
    ++n;
    std::unique_ptr<TSDFMolecule> m;
    try {
      m = TSDFMolecule::Read(T);
    } catch (const EFail& e) {
      std::fprintf(Out, "== molecule %lld refused: %s\n", static_cast<long long>(n), e.what());
      continue;
    }
    if (ResearchHook) ResearchHook(m.get());
    DumpMolecule(Out, n, *m);
  }
  return n;
}

} // namespace

int main(int argc, char** argv) {
  const bool dump = argc == 3 && std::strcmp(argv[1], "--dump") == 0;
  if (argc != 2 && !dump) {
    std::fprintf(stderr, "usage: sdread_bench [--dump] FILE\n");
    return 2;
  }
  const char* path = argv[argc - 1];
  // The library as the add-on starts it: every module in load order, the per-thread
  // stores of the parameter objects included.
  TarbenixStartup();

  TTextFile t;
  if (!OpenSDFile(t, path, "sdread_bench")) return 1;
  if (dump) {
    DumpAll(t, stdout);
    t.Close();
    TarbenixShutdown();
    return 0;
  }
  const std::clock_t cpuStart = std::clock();
  const auto start = std::chrono::steady_clock::now();
  const TReadCounts c = ReadAll(t);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  t.Close();

  const double seconds = elapsed.count();
  std::printf("file:            %s\n", path);
  std::printf("molecules:       %lld (%lld atoms; %lld records refused)\n",
              static_cast<long long>(c.Molecules), static_cast<long long>(c.Atoms),
              static_cast<long long>(c.Refused));
  std::printf("perception:      %s\n", ResearchHook ? "run" : "not linked in (empty hook)");
  std::printf("seconds:         %.3f\n", seconds);
  std::printf("cpu seconds:     %.3f\n", cpuSeconds);
  std::printf("molecules/s:     %.0f\n", seconds > 0 ? c.Molecules / seconds : 0.0);
  const int64_t peak = PeakResidentKiB();
  if (peak >= 0)
    std::printf("peak memory:     %lld KiB\n", static_cast<long long>(peak));
  else
    std::printf("peak memory:     not known\n");
  TarbenixShutdown();
  return 0;
}
