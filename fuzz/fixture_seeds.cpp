// fixture_seeds SDDIR V3000DIR: writes every MOL fixture of the chemfiles tests as a seed of
// the SD reader's target into SDDIR (CR LF line ends, as files of the host come) and each
// V3000 one, its header and counts line dropped (the target puts its own in front), into
// V3000DIR. Both folders must exist. Exits 1 when a file cannot be written.
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "chemfiles/all_fixtures.h"

namespace {

std::string WithCrLf(std::string_view Text) {
  std::string r;
  for (char c : Text) {
    if (c == '\n') r += '\r';
    r += c;
  }
  return r;
}

// The text after its first four lines (header and counts line).
std::string_view AfterCountsLine(std::string_view Text) {
  size_t p = 0;
  for (int i = 0; i < 4 && p != std::string_view::npos; ++i) {
    p = Text.find('\n', p);
    if (p != std::string_view::npos) ++p;
  }
  return p == std::string_view::npos ? std::string_view() : Text.substr(p);
}

bool WriteFile(const std::string& Path, const std::string& Text) {
  std::ofstream f(Path, std::ios::binary);
  f << Text;
  return static_cast<bool>(f);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fixture_seeds SDDIR V3000DIR\n");
    return 2;
  }
  constexpr std::string_view kV3000Suffix = "_v3000";
  bool ok = true;
  for (const TFixtureFile& f : FixtureFiles) {
    const std::string name = std::string(f.Name) + ".mol";
    ok = WriteFile(std::string(argv[1]) + "/" + name, WithCrLf(f.Text)) && ok;
    if (f.Name.ends_with(kV3000Suffix))
      ok = WriteFile(std::string(argv[2]) + "/" + name, WithCrLf(AfterCountsLine(f.Text))) && ok;
  }
  if (!ok) std::fprintf(stderr, "fixture_seeds: a file could not be written\n");
  return ok ? 0 : 1;
}
