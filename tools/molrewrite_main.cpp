// molrewrite OUTDIR: writes every fixture of the interop test into OUTDIR (which must exist):
// NAME.orig.mol (the original; none for a molecule built here), NAME.auto.mol,
// NAME.v3000.mol, NAME.v2000.mol (or NAME.v2000.err, the writer's error, where V2000 cannot
// hold the molecule) and NAME.again.mol; for a fixture our reader must refuse, NAME.refused
// with its reason instead. Exits 1 when our reader refuses a fixture it must read, or reads
// one it must refuse, or a write gives no text.
// molrewrite --templates: every shipped group and residue template, one JSON line each
// (TemplateTableText), for tools/group_orders.py.
// molrewrite --generated DIR: the same for every NAME listed in DIR/cases.txt (one a line,
// read from DIR/NAME.orig.mol; tools/interop_gen.py makes them), with two forms more, each
// form read back and written once more in its own format (NAME.again2000.mol,
// NAME.again3000.mol), and NAME.search: what the search answers for the original and for
// each form, one line each ("FORM formula key" or "FORM refused: reason").
// The library starts as the host's load of the product starts it, with settings and lock
// files of the process's own.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "addon/searchchem.h"
#include "addon/startup.h"
#include "platform/filelock.h"
#include "platform/registry.h"
#include "platform/unicode.h"
#include "tools/molrewrite.h"

namespace {

bool WriteFile(const std::string& Path, const std::string& Text) {
  std::ofstream f(Path, std::ios::binary);
  f << Text;
  return static_cast<bool>(f);
}

bool ReadFile(const std::string& Path, std::string& Text) {
  std::ifstream f(Path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  Text = s.str();
  return true;
}

// What the search answers for a file: its formula and key, or why it gives none (the file's
// name left out of the reason).
std::string SearchAnswer(TSearchChemistry& Chem, TSearchInchiHandler& Inchi, const std::string& Dir,
                         const std::string& Text) {
  const std::string path = Dir + "search.tmp.mol";
  if (!WriteFile(path, Text)) return "no file";
  std::string answer;
  try {
    TSearchStructure mol = Chem.ReadStructure(plat::Utf8ToUtf16(path));
    answer = plat::Utf16ToUtf8(Chem.MolFormulaString(mol));
    try {
      answer += " " + plat::Utf16ToUtf8(Inchi.GetStdInchiKey(mol));
    } catch (const EFail& e) {
      answer += " no key: " + plat::Utf16ToUtf8(e.Message());
    }
  } catch (const EFail& e) {
    answer = "refused: " + plat::Utf16ToUtf8(e.Message());
  }
  std::remove(path.c_str());
  for (size_t p = answer.find(path); p != std::string::npos; p = answer.find(path))
    answer.replace(p, path.size(), "FILE");
  return answer;
}

// The generated cases: every form, each written twice, and the search's answers.
int RewriteGenerated(const std::string& Dir) {
  std::string list;
  if (!ReadFile(Dir + "cases.txt", list)) {
    std::fprintf(stderr, "molrewrite: no %scases.txt\n", Dir.c_str());
    return 1;
  }
  std::unique_ptr<TSearchChemistry> chem = NewSearchChemistry(TSearchLimits{});
  std::unique_ptr<TSearchInchiHandler> inchi = chem->CreateInchiHandler();
  int status = 0, cases = 0;
  std::istringstream names(list);
  for (std::string name; std::getline(names, name);) {
    if (name.empty()) continue;
    ++cases;
    TRewriteFixture f{name, {}, {}};
    if (!ReadFile(Dir + name + ".orig.mol", f.Text)) {
      std::fprintf(stderr, "molrewrite: %s: no original\n", name.c_str());
      status = 1;
      continue;
    }
    const TRewritten r = Rewrite(f);
    const TWrittenAgain again = RewriteAgain(r);
    std::string search = "orig " + SearchAnswer(*chem, *inchi, Dir, f.Text) + "\n";
    bool ok = true;
    const std::pair<const char*, const std::string*> forms[] = {
        {"auto", &r.Auto},   {"v3000", &r.V3000},         {"v2000", &r.V2000},
        {"again", &r.Again}, {"again2000", &again.V2000}, {"again3000", &again.V3000}};
    for (const auto& [form, text] : forms) {
      if (text->empty()) continue;
      ok = WriteFile(Dir + name + "." + form + ".mol", *text) && ok;
      search += std::string(form) + " " + SearchAnswer(*chem, *inchi, Dir, *text) + "\n";
    }
    if (!r.V2000Error.empty()) ok = WriteFile(Dir + name + ".v2000.err", r.V2000Error + "\n") && ok;
    if (!r.Error.empty()) ok = WriteFile(Dir + name + ".error", r.Error + "\n") && ok;
    ok = WriteFile(Dir + name + ".search", search) && ok;
    if (!ok) {
      std::fprintf(stderr, "molrewrite: %s: a file could not be written\n", name.c_str());
      status = 1;
    }
  }
  std::printf("molrewrite: %d generated cases rewritten\n", cases);
  return cases == 0 ? 1 : status;
}

} // namespace

int main(int argc, char** argv) {
  const bool generated = argc == 3 && std::string(argv[1]) == "--generated";
  const bool templates = argc == 2 && std::string(argv[1]) == "--templates";
  if (argc != 2 && !generated) {
    std::fprintf(
        stderr, "usage: molrewrite OUTDIR | molrewrite --generated DIR | molrewrite --templates\n");
    return 2;
  }
  const std::string dir = std::string(argv[argc - 1]) + "/";
  if (!plat::RegUseTemporaryStore()) {
    std::fprintf(stderr, "molrewrite: cannot make the private settings store\n");
    return 2;
  }
  plat::UsePrivateRuntimeFolder();
  TarbenixStartup();
  if (templates) {
    const std::string table = TemplateTableText();
    std::fputs(table.c_str(), stdout);
    TarbenixShutdown();
    return table.empty() ? 1 : 0;
  }
  if (generated) {
    const int status = RewriteGenerated(dir);
    TarbenixShutdown();
    return status;
  }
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
