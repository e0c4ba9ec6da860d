// The benchmarks' generated MOL files: atoms placed by hand, bonds by their V2000 type.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct TGenAtom {
  double X, Y;
  const char* Symbol;
};
struct TGenBond {
  int A, B, Type;
};

// A V2000 file; Props before its end (labels as alias lines).
inline std::string MolFile(const std::vector<TGenAtom>& Atoms, const std::vector<TGenBond>& Bonds,
                           const std::string& Props = {}) {
  std::string s = "generated\n  bench\n\n";
  char line[96];
  std::snprintf(line, sizeof line, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\n", Atoms.size(),
                Bonds.size());
  s += line;
  for (const TGenAtom& a : Atoms) {
    std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n",
                  a.X, a.Y, 0.0, a.Symbol);
    s += line;
  }
  for (const TGenBond& b : Bonds) {
    std::snprintf(line, sizeof line, "%3d%3d%3d  0\n", b.A, b.B, b.Type);
    s += line;
  }
  return s + Props + "M  END\n";
}
