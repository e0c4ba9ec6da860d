// Test support of the S-group converters and the export: the modules they need started
// (readers, writers, residues, perception), and reading a molfile text.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "chemfiles/chemstart_testutil.h"
#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/sdfmol.h"
#include "molecule/atomsubmol.h"

namespace sgtest {

using ctftest::TTextIn;

// Element symbol to count, implicit hydrogens included, of the molecule with every
// sub-molecule merged in place.
inline std::map<std::u16string, int> Formula(const TMolecule& In) {
  std::unique_ptr<TMolecule> m = TMolecule::MakeCopy(&In);
  for (int32_t i = m->AtomsCount(); i >= 1; --i)
    if (AtomHasSubMol(m->AtomPtr(i - 1))) m->MergeSubMol(i, true, nullptr, false, false);
  std::map<std::u16string, int> f;
  for (int32_t i = 0; i < m->AtomsCount(); ++i) {
    const TAtom* a = m->AtomPtr(i);
    ++f[a->Name];
    if (a->nH) f[u"H "] += a->nH;
  }
  return f;
}

class TSGroupModules : public testing::Test {
public:
  static void SetUpTestSuite() {
    Modules = std::make_unique<TChemistryModules>(TChemModules::WithResidues);
  }
  static void TearDownTestSuite() { Modules.reset(); }
  static std::unique_ptr<TSDFMolecule> Read(const std::string& Text) {
    TTextIn in(Text);
    return TSDFMolecule::Read(in.F);
  }
  static TAtom* AtomAt(TMolecule& M, int32_t N) { return M.AtomPtr(N - 1); }

private:
  static inline std::unique_ptr<TChemistryModules> Modules;
};

} // namespace sgtest
