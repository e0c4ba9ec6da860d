// Test support of the residue modules: a small isomorphism (element names and bond orders,
// no hydrogens or stereo; the matched atom in mark 6 of the second molecule), the modules
// started as start-up does, and residue molecules built from a line of text.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "containers/zyxlocks.h"
#include "molecule/atomparams.h"
#include "molecule/atomsubmol.h"
#include "molecule/bioseqgroups.h"
#include "molecule/bioseqmatch.h"
#include "molecule/elements.h"
#include "molecule/molresearch.h"
#include "molecule/molstore.h"
#include "molecule/userbioseq.h"
#include "molecule/valence.h"
#include "platform/files.h"

namespace bsqtest {

// The order digit of a bond code: ring and chain forms alike.
inline int32_t BondOrder(int32_t Code) {
  if (Code <= 0) return 0;
  int32_t o = BondOrderCode(Code);
  return o >= 5 && o <= 7 ? o - 4 : o;
}

inline bool Isomorphic(TMolecule* A, TMolecule* B) {
  int32_t n = A->AtomsCount();
  if (n != B->AtomsCount()) return false;
  std::vector<int32_t> map(n + 1, 0), used(n + 1, 0);
  auto bond = [](TMolecule* M, int32_t I, int32_t J) {
    for (const TNeighbour& e : M->AtomPtr(I - 1)->NB)
      if (e.N == J) return BondOrder(e.Conn);
    return 0;
  };
  std::function<bool(int32_t)> place = [&](int32_t i) {
    if (i > n) return true;
    for (int32_t j = 1; j <= n; ++j) {
      if (used[j] || A->AtomPtr(i - 1)->Name != B->AtomPtr(j - 1)->Name) continue;
      bool ok = true;
      for (int32_t k = 1; k < i && ok; ++k) ok = bond(A, k, i) == bond(B, map[k], j);
      if (!ok) continue;
      map[i] = j, used[j] = i;
      if (place(i + 1)) return true;
      used[j] = 0;
    }
    return false;
  };
  if (!place(1)) return false;
  for (int32_t j = 1; j <= n; ++j) B->SetAtomMark(j, 6, used[j]);
  return true;
}

// A name in the temporary folder.
inline std::u16string TempPath(std::u16string_view Name) {
  std::u16string d = plat::TempFolder();
  if (!d.empty() && d.back() != plat::PathDelim) d += plat::PathDelim;
  return d + std::u16string(Name);
}

// Starts what the residue modules need, as start-up does: templates compare through the
// molecule's own equality, which sees hydrogens, so they are computed as the program does.
class TResidueModules : public testing::Test {
public:
  static void SetUpTestSuite() {
    if (!GlobalLock()) InitZyxLocks();
    InitElements();
    InitValence();
    InitAtomParams();
    InitMolStore();
    InitBioSubMol();
    InitBioSeqTemplates();
    InitBioSeqGroups();
    InitUserBioSeq();
    InitMolResearch();
  }
  static void TearDownTestSuite() {
    DoneMolResearch();
    DoneUserBioSeq();
    DoneBioSeqGroups();
    DoneBioSeqTemplates();
    DoneBioSubMol();
    DoneMolStore();
    DoneAtomParams();
  }
};

// The residue modules with template matching behind the proxies and the shared templates
// loaded.
class TResidueMatching : public TResidueModules {
protected:
  void SetUp() override {
    InitAtomSubMol();
    InitBioSeqMatch();
    ASSERT_TRUE(BioSeqTemplates());
  }
  void TearDown() override {
    DoneBioSeqMatch();
    DoneAtomSubMol();
  }
  static TTemplateBioSubMolecule* Std(TAcidID ID) { return BioSeqTemplates()->GetMolecule(ID); }
};

// A molecule from "N C C O; 1-2 2-3 3=4": atom names, then bonds (- single, = double) in
// chain form, with its implicit hydrogens.
template <class T = TMolecule>
std::unique_ptr<T> MolOf(const std::string& Text) {
  auto m = std::make_unique<T>();
  size_t semi = Text.find(';');
  std::string atoms = Text.substr(0, semi), bonds = semi == std::string::npos ? "" : Text.substr(semi + 1);
  size_t p = 0;
  while (p < atoms.size()) {
    while (p < atoms.size() && atoms[p] == ' ') ++p;
    size_t q = atoms.find(' ', p);
    if (q == std::string::npos) q = atoms.size();
    if (q > p) m->AddAtom(std::u16string(atoms.begin() + p, atoms.begin() + q))->nH = 0;
    p = q;
  }
  p = 0;
  while (p < bonds.size()) {
    while (p < bonds.size() && bonds[p] == ' ') ++p;
    if (p >= bonds.size()) break;
    size_t q = bonds.find(' ', p);
    if (q == std::string::npos) q = bonds.size();
    std::string b = bonds.substr(p, q - p);
    size_t d = b.find_first_of("-=");
    m->SetBond(std::stoi(b.substr(0, d)), std::stoi(b.substr(d + 1)), b[d] == '=' ? 6 : 5, true);
    p = q;
  }
  // Implicit hydrogens as a drawn molecule has them.
  m->CorrectAllNh();
  return m;
}

} // namespace bsqtest
