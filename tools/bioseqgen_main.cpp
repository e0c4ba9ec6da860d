// bioseqgen <residues.sdf> <groups.sdf> <residues.rc> <groups.rc> [--check]: writes the two
// resource-script fragments, or with --check only compares them with the files there
// (exit code 1 on any difference).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "molecule/bioseqgroups.h"
#include "tools/bioseqgen.h"

namespace {

std::u16string Wide(const std::string& S) { return std::u16string(S.begin(), S.end()); }

std::string FileText(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string BaseName(const std::string& Path) {
  size_t p = Path.find_last_of("/\\");
  return p == std::string::npos ? Path : Path.substr(p + 1);
}

// Writes or compares one fragment; false on a difference or a failed write.
bool Emit(const std::string& Path, const std::string& Text, bool Check) {
  if (Check) {
    if (FileText(Path) == Text) return true;
    std::fprintf(stderr, "%s is not up to date: run tools/bioseqgen\n", Path.c_str());
    return false;
  }
  std::ofstream f(Path, std::ios::binary);
  f << Text;
  return static_cast<bool>(f);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: bioseqgen residues.sdf groups.sdf residues.rc groups.rc [--check]\n");
    return 2;
  }
  bool check = argc > 5 && std::string(argv[5]) == "--check";
  try {
    StartBioSeqGen();
    auto residues = ReadResidueTemplatesSDF(Wide(argv[1]));
    auto groups = ReadGroupTemplatesSDF(Wide(argv[2]));
    bool ok = Emit(argv[3],
                   ResourceScriptText("BIOSEQTEMPLATES", BaseName(argv[1]),
                                      TemplatesResourceBytes(*residues)),
                   check);
    ok = Emit(argv[4],
              ResourceScriptText("BSQGRTEMPLATES", BaseName(argv[2]), GroupsResourceBytes(*groups)),
              check) && ok;
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bioseqgen: %s\n", e.what());
    return 2;
  }
}
