// The InChI binding against test libraries standing for the published library, one of each
// kind (built beside the tests, bin/inchi_<kind>/LIBINCHI.DLL). On 32-bit x86 the plain-named
// kinds differ in who pops the arguments, and every call must leave the stack as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "chemcalc/chemcalc_testutil.h"
#include "chemcalc/inchi_dll.h"
#include "containers/zyxlocks.h"
#include "core/workbudget_testutil.h"
#include "core/zyxwinutils.h"
#include "molecule/moleculs.h"
#include "platform/files.h"
#include "platform/unicode.h"

namespace inchistandin {

constexpr char16_t BenzeneInchi[] = u"InChI=1S/C6H6/c1-2-4-6-5-3-1/h1-6H";
constexpr char16_t BenzeneKey[] = u"UHOVQNZJYSORNB-UHFFFAOYSA-N";

std::u16string Folder(std::u16string_view Kind) {
  return GetThisModuleDir() + u"inchi_" + std::u16string(Kind);
}

// Benzene in a Kekulé form, each carbon with its hydrogen.
std::unique_ptr<TMolecule> Benzene() {
  auto m = std::make_unique<TMolecule>();
  for (int i = 0; i < 6; ++i) m->AddAtom(u"C")->nH = 1;
  for (int32_t a = 1; a <= 6; ++a) m->SetBond(a, a % 6 + 1, a % 2 ? bcRingDouble : bcRingSingle, true);
  return m;
}

class InchiStandIn : public TElementTableTest {
protected:
  void SetUp() override {
    if (!GlobalLock()) InitZyxLocks();
  }
};

TEST_F(InchiStandIn, EveryKindOfLibraryGivesBenzenesKey) {
  struct Row {
    const char16_t* Kind;
    bool PlainNames; // bound by the plain names, called for either convention
  } rows[] = {{u"decorated", false}, {u"cdecl", true}, {u"plainstdcall", true}};
  auto benzene = Benzene();
  for (const Row& r : rows) {
    SCOPED_TRACE(plat::Utf16ToUtf8(r.Kind));
    TInchiHandler h(Folder(r.Kind), true);
    TINChI_DLL& d = *h.DLL;
    ASSERT_TRUE(d.GetStdINChI && d.FreeStdINChI && d.GetStdINCHIKeyFromStdINCHI);
    EXPECT_EQ(d.GetStdINChI.EitherConvention(), r.PlainNames);
    EXPECT_EQ(d.GetINCHIKeyFromINCHI.EitherConvention(), r.PlainNames);
    EXPECT_FALSE(d.GetINChI);
    TInchi_DllOptions std;
    std.UseDefault = true;
    TInchi_DllOptions general;
    // Many calls in a row: a stack left wrong by one convention would not survive them.
    for (int i = 0; i < 50; ++i) {
      ASSERT_EQ(h.GetInchiKey(benzene.get(), &std, TCallBudget()), BenzeneKey) << "call " << i;
      ASSERT_EQ(d.GetINCHIKeyForINCH(BenzeneInchi, &general), BenzeneKey) << "call " << i;
    }
    // The library's refusal reaches the caller as its message.
    auto methane = std::make_unique<TMolecule>();
    methane->AddAtom(u"C")->nH = 4;
    EXPECT_EQ(h.GetInchi(methane.get(), &std, TCallBudget()), u"");
    EXPECT_EQ(h.LastError(), u"The stand-in knows benzene only");
  }
}

TEST_F(InchiStandIn, ALibraryWithoutTheCallsSaysWhatItLacks) {
  const std::u16string folder = Folder(u"none");
  try {
    TInchiHandler h(folder, true);
    FAIL() << "a library without the calls was taken";
  } catch (const EFail& e) {
    EXPECT_EQ(e.Message(), u"TINChI_DLL: " + GetInchiLibraryPath(folder) +
                               u" lacks GetStdINCHI, FreeStdINCHI, GetStdINCHIKeyFromStdINCHI");
  }
}

// A library that does not load says which file and what is wrong with it, in one plain
// sentence: missing, or a file that is not a library with the system's reason in brackets,
// the file named in it by its name.
TEST_F(InchiStandIn, ALibraryThatDoesNotLoadIsNamedWithWhatIsWrong) {
  const std::u16string folder = plat::TempFolder() + u"tbx_inchi_not_a_library";
  plat::MakeDir(folder);
  const std::u16string path = GetInchiLibraryPath(folder);
  plat::DeleteFileAt(path);
  const std::u16string lead = u"TINChI_DLL: fail creating object: " + path;
  struct Row {
    const char* Name;
    const char* Content; // nil: no file
    std::vector<std::u16string> Wants; // Wine's words first, then Windows' own
  } rows[] = {{"missing", nullptr, {lead + u" is missing"}},
              {"not a library",
               "this is text",
               {lead + u" is not a library that loads here (Bad EXE format for LIBINCHI.DLL)",
                lead + u" is not a library that loads here (LIBINCHI.DLL is not a valid Win32 "
                       u"application)"}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    if (r.Content) {
      std::FILE* f = std::fopen(plat::Utf16ToUtf8(path).c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs(r.Content, f);
      std::fclose(f);
    }
    try {
      TInchiHandler h(folder, true);
      FAIL() << "loaded";
    } catch (const EFail& e) {
      EXPECT_NE(std::find(r.Wants.begin(), r.Wants.end(), e.Message()), r.Wants.end())
          << plat::Utf16ToUtf8(e.Message());
    }
  }
  plat::DeleteFileAt(path);
  plat::RemoveDir(folder);
}

// A library that is there but needs a library that is missing says so, naming the one it
// needs as its import table does, rather than that it is no library; with that one beside it,
// it loads and answers.
TEST_F(InchiStandIn, ALibraryThatNeedsAMissingLibraryNamesIt) {
  const std::u16string folder = Folder(u"needsdependency");
  const std::u16string lead = u"TINChI_DLL: fail creating object: " + GetInchiLibraryPath(folder) +
                              u" is there, but a library it needs is missing: TBXDEPEND.dll (";
  // Wine's words for the system's reason, then Windows' own.
  const std::vector<std::u16string> wants{lead + u"Module not found)",
                                          lead + u"The specified module could not be found)"};
  try {
    TInchiHandler h(folder, true);
    FAIL() << "loaded without the library it needs";
  } catch (const EFail& e) {
    EXPECT_NE(std::find(wants.begin(), wants.end(), e.Message()), wants.end())
        << plat::Utf16ToUtf8(e.Message());
  }
  const std::u16string both = plat::TempFolder() + u"tbx_inchi_with_dependency";
  plat::MakeDir(both);
  ASSERT_TRUE(plat::CopyFileTo(GetInchiLibraryPath(folder), GetInchiLibraryPath(both), false));
  const std::u16string dependency = both + u"\\TBXDEPEND.DLL";
  ASSERT_TRUE(plat::CopyFileTo(Folder(u"dependency") + u"\\TBXDEPEND.DLL", dependency, false));
  {
    TInchiHandler h(both, true);
    TInchi_DllOptions std;
    std.UseDefault = true;
    EXPECT_EQ(h.GetInchiKey(Benzene().get(), &std, TCallBudget()), BenzeneKey);
  }
  plat::DeleteFileAt(GetInchiLibraryPath(both));
  plat::DeleteFileAt(dependency);
  plat::RemoveDir(both);
}

} // namespace inchistandin
