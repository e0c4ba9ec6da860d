#include "addon/searchchem.h"

#include <gtest/gtest.h>

#include "chemcalc/inchi_dll.h"
#include "containers/zyxlocks.h"
#include "molecule/elements.h"
#include "molecule/moleculs.h"

namespace {

std::unique_ptr<TMolecule> Ethanol(const std::u16string& Path) {
  if (Path != u"ethanol.mol") throw EFail(u"no record");
  auto m = std::make_unique<TMolecule>();
  const int32_t hydrogens[] = {3, 2, 1};
  int32_t i = 0;
  for (const char16_t* n : {u"C", u"C", u"O"}) m->AddAtom(n)->nH = uint8_t(hydrogens[i++]);
  m->SetBond(1, 2, bcSingle, true);
  m->SetBond(2, 3, bcSingle, true);
  return m;
}

class SearchChemTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InitElements();
    if (!GlobalLock()) InitZyxLocks();
  }
  void TearDown() override {
    InchiReadMolFileHook = nullptr;
    SearchFormulaHook = nullptr;
  }
  std::unique_ptr<TSearchChemistry> Chem = NewSearchChemistry();
};

TEST_F(SearchChemTest, WithoutTheReaderNothingIsRead) {
  try {
    Chem->ReadStructure(u"ethanol.mol");
    FAIL() << "read without a reader";
  } catch (const EFail& e) {
    EXPECT_EQ(e.Message(), u"The structure reader is not available");
  }
}

TEST_F(SearchChemTest, StructureFormulaAndKey) {
  InchiReadMolFileHook = &Ethanol;
  SearchFormulaHook = [](TMolecule* M, bool Flag) -> std::u16string {
    return Flag ? u"" : u"C2H6O";
  };
  std::unique_ptr<TBaseObject> mol = Chem->ReadStructure(u"ethanol.mol");
  ASSERT_NE(mol, nullptr);
  EXPECT_THROW(Chem->ReadStructure(u"other.mol"), EFail);
  EXPECT_EQ(Chem->MolFormulaString(mol.get()), u"C2H6O");
  EXPECT_EQ(Chem->MolFormulaString(nullptr), u"");
  TMolecule empty;
  EXPECT_EQ(Chem->MolFormulaString(&empty), u"");
#ifdef _WIN32
  // No LIBINCHI.DLL here: the search gets the binding's failure.
  try {
    Chem->CreateInchiHandler();
    FAIL() << "the library loaded";
  } catch (const EFail& e) {
    EXPECT_EQ(e.Message(), u"TINChI_DLL: fail creating object");
  }
#else
  std::unique_ptr<TSearchInchiHandler> h = Chem->CreateInchiHandler();
  EXPECT_EQ(h->GetStdInchiKey(mol.get()), u"LFQSCWFLJHTTHZ-UHFFFAOYSA-N");
  EXPECT_EQ(h->GetStdInchiKey(nullptr), u"");
#endif
}

} // namespace
