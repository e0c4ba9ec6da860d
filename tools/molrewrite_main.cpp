// molrewrite OUTDIR: writes every fixture of the interop test into OUTDIR (which must exist):
// NAME.orig.mol (the original; none for a molecule built here), NAME.auto.mol,
// NAME.v3000.mol, NAME.v2000.mol (or NAME.v2000.err, the writer's error, where V2000 cannot
// hold the molecule) and NAME.again.mol; for a fixture our reader must refuse, NAME.refused
// with its reason instead. Exits 1 when our reader refuses a fixture it must read, or reads
// one it must refuse, or a write gives no text. The library starts as the host's load of the product starts it, with
// settings and lock files of the process's own.
#include <cstdio>
#include <fstream>
#include <string>

#include "addon/startup.h"
#include "platform/filelock.h"
#include "platform/registry.h"
#include "tools/molrewrite.h"

namespace {

bool WriteFile(const std::string& Path, const std::string& Text) {
  std::ofstream f(Path, std::ios::binary);
  f << Text;
  return static_cast<bool>(f);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: molrewrite OUTDIR\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  if (!plat::RegUseTemporaryStore()) {
    std::fprintf(stderr, "molrewrite: cannot make the private settings store\n");
    return 2;
  }
  plat::UsePrivateRuntimeFolder();
  TarbenixStartup();
  int status = 0;
  for (const TRewriteFixture& f : RewriteFixtures()) {
    const TRewritten r = Rewrite(f);
    if (f.Refused) {
      // Only the original and our reader's reason: NAME.refused.
      if (!WriteFile(dir + f.Name + ".orig.mol", f.Text) ||
          !WriteFile(dir + f.Name + ".refused", r.Error + "\n") || r.Error.empty()) {
        std::fprintf(stderr, "molrewrite: %s: %s\n", f.Name.c_str(),
                     r.Error.empty() ? "our reader reads a file it must refuse" : "a file could not be written");
        status = 1;
      }
      continue;
    }
    bool ok = r.Error.empty();
    if (!f.Text.empty()) ok = WriteFile(dir + f.Name + ".orig.mol", f.Text) && ok;
    if (r.Error.empty()) {
      ok = WriteFile(dir + f.Name + ".auto.mol", r.Auto) && ok;
      ok = WriteFile(dir + f.Name + ".v3000.mol", r.V3000) && ok;
      ok = WriteFile(dir + f.Name + ".again.mol", r.Again) && ok;
      ok = (r.V2000Error.empty() ? WriteFile(dir + f.Name + ".v2000.mol", r.V2000)
                                 : WriteFile(dir + f.Name + ".v2000.err", r.V2000Error + "\n")) &&
           ok;
    }
    if (!ok) {
      std::fprintf(stderr, "molrewrite: %s: %s\n", f.Name.c_str(),
                   r.Error.empty() ? "a file could not be written" : r.Error.c_str());
      status = 1;
    }
  }
  TarbenixShutdown();
  return status;
}
