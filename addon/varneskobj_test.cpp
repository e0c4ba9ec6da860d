#include "addon/varneskobj.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "addon/search_testdoubles.h"
#include "addon/searchchem.h"
#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/sdread_fixtures.h"
#include "platform/resources.h"

TEST(PercentEncodeAll, EveryByteOfTheUtf8Form) {
  struct Case {
    std::u16string Text, Encoded;
  } cases[] = {
      {u"", u""},
      {u"C6H6", u"%43%36%48%36"},
      {u"C2H6O\u00B7H2O", u"%43%32%48%36%4F%C2%B7%48%32%4F"}, // middle dot: two bytes
      {u"[13C]", u"%5B%31%33%43%5D"},
      {u"\u2713", u"%E2%9C%93"},
  };
  for (const Case& c : cases) EXPECT_EQ(PercentEncodeAll(c.Text), c.Encoded);
}

TEST(DashboardAddress, TheQueryOfEachMode) {
  struct Case {
    int32_t Mode;
    std::u16string Address;
  } cases[] = {
      {0, DashboardResults + u"utf8=%E2%9C%93&search=" + BenzeneKey},
      // The formula modes: mode 1 sends isotopes=1, mode 2 isotopes=0.
      {1, DashboardResults + u"formula=1&isotopes=1&search=%43%36%48%36"},
      {2, DashboardResults + u"formula=1&isotopes=0&search=%43%36%48%36"},
      {3, u""},
      {-1, u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DashboardAddress(c.Mode, BenzeneKey, u"C6H6"), c.Address) << c.Mode;
}

TEST(KorvexObject, CommandTable) {
  TKorvexObject ao(u"n", u"d", 6);
  struct Row {
    int32_t Index, CmdID;
    std::u16string Name, Description, InTypes;
    int32_t Bmp;
  } rows[] = {
      {0, 0, u"-", u"-", u"", 0},
      {1, 2, u"Search EPA CompTox Dashboard",
       u"Search for selected structure in EPA CompTox Dashboard", u"MOLFILE", 102},
      {2, 1, u"Search Options...", u"Allows to choose options", u"", 0},
      {3, 3, u"-", u"-", u"", 0},
  };
  for (const Row& r : rows) {
    auto info = ao.GetCommandInfo(r.Index, TStartFinish::sfNormal);
    ASSERT_TRUE(info) << r.Index;
    EXPECT_EQ(info->FCmdID, r.CmdID);
    EXPECT_EQ(info->FCmdName, r.Name);
    EXPECT_EQ(info->FCmdDescription, r.Description);
    EXPECT_EQ(info->FInParamTypes.GetParamTypesStr(), r.InTypes);
    EXPECT_EQ(info->OutParamTypesCount(), 0);
    EXPECT_EQ(info->FBmpId, r.Bmp);
    EXPECT_EQ(info->FObligatory, TObligatoryCommandFlag::ocf_Valid);
    EXPECT_FALSE(info->FBatch || info->FUpdate || info->FAlwaysEnabled);
    EXPECT_EQ(info->FHelpTopic, 0);
    EXPECT_TRUE(info->FHelpFileName.empty());
  }
  for (int32_t i : {4, 5, -1}) EXPECT_FALSE(ao.GetCommandInfo(i, TStartFinish::sfNormal));
  for (TStartFinish v : {TStartFinish::sfStart, TStartFinish::sfFinish})
    EXPECT_FALSE(ao.GetCommandInfo(1, v));
}

TEST(KorvexObject, TheSearchBitmapIsAResourceOfTheLibrary) {
  constexpr uint32_t rtBitmap = 2;
  auto bmp = plat::FindModuleResource(rtBitmap, 102);
  ASSERT_TRUE(bmp);
  ASSERT_GE(bmp->size(), 40u + 20u * 156u);
  auto le = [&](size_t At, size_t N) {
    uint32_t v = 0;
    for (size_t i = 0; i < N; ++i) v |= uint32_t((*bmp)[At + i]) << (8 * i);
    return v;
  };
  EXPECT_EQ(le(4, 4), 52u);  // width
  EXPECT_EQ(le(8, 4), 20u);  // height
  EXPECT_EQ(le(14, 2), 24u); // bits per pixel
}

using DashboardSearch = AddOnFixture;

TEST_F(DashboardSearch, OpensTheQueryOfTheStoredModeWithoutAsking) {
  UseChemistry(BenzeneKey, u"C6H6");
  AskEveryTime = false;
  for (int32_t mode : {0, 1, 2}) {
    SearchMode = mode;
    FLog.Opened.clear();
    EXPECT_TRUE(Search());
    ASSERT_EQ(FLog.Opened.size(), 1u);
    EXPECT_EQ(FLog.Opened[0], DashboardAddress(mode, BenzeneKey, u"C6H6"));
  }
  EXPECT_EQ(FLog.DialogShown, 0);
  // The molecule and the InChI binding belong to the command.
  EXPECT_EQ(FLog.MoleculesAlive, 0);
  EXPECT_EQ(FLog.HandlersAlive, 0);
  EXPECT_EQ(LastError(), u"");
}

TEST_F(DashboardSearch, AskingFirst) {
  UseChemistry(BenzeneKey, u"C6H6");
  ASSERT_TRUE(AskEveryTime); // the default
  // Cancel: nothing opens, and the command still succeeds.
  UseDialog(2, 1, true);
  EXPECT_TRUE(Search());
  EXPECT_TRUE(FLog.Opened.empty());
  // OK: the mode just chosen is used.
  TFakeDialog* d = UseDialog(1, 2, true);
  EXPECT_TRUE(Search());
  EXPECT_EQ(d->ShownIndex, 0);
  ASSERT_EQ(FLog.Opened.size(), 1u);
  EXPECT_EQ(FLog.Opened[0], DashboardResults + u"formula=1&isotopes=0&search=%43%36%48%36");
  // The dialog not available closes without a choice: nothing opens.
  SetSearchOptionsDialog(nullptr);
  EXPECT_TRUE(Search());
  EXPECT_EQ(FLog.Opened.size(), 1u);
}

TEST_F(DashboardSearch, NoStructureOpensNothingAndSaysWhy) {
  const std::u16string unknownAtoms = u"The chemical structure contains unknown atom(s)";
  struct Case {
    const char* What;
    std::u16string Key, Formula;
    bool Readable;
    int32_t Mode;
    std::u16string Message;
  } cases[] = {
      // The reader's own words (the fake reader's here) reach the user in every mode.
      {"unreadable structure", BenzeneKey, u"C6H6", false, 0, u"no structure"},
      {"unreadable structure, formula", BenzeneKey, u"C6H6", false, 1, u"no structure"},
      {"empty key", u"", u"C6H6", true, 0, NoInchiMessage},
      {"empty formula", BenzeneKey, u"", true, 1, NoInchiMessage},
      {"empty formula, isotopes", BenzeneKey, u"", true, 2, NoInchiMessage},
      // An atom without an element puts "?" in the formula: no query on it, and no key.
      {"unknown atom, key", u"", u"C6H5?", true, 0, unknownAtoms},
      {"unknown atom in the formula", u"", u"C6H5?", true, 1, unknownAtoms},
      {"unknown atom, isotopes", u"", u"C6H5?", true, 2, unknownAtoms},
  };
  AskEveryTime = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    UseChemistry(c.Key, c.Formula, c.Readable);
    SearchMode = c.Mode;
    FLog.Boxes.clear();
    EXPECT_FALSE(Search());
    EXPECT_TRUE(FLog.Opened.empty());
    ASSERT_EQ(FLog.Boxes.size(), 1u);
    EXPECT_EQ(FLog.Boxes[0], u"Error: " + c.Message);
    EXPECT_EQ(LastError(), c.Message);
  }
  EXPECT_EQ(FLog.MoleculesAlive, 0);
  EXPECT_EQ(FLog.HandlersAlive, 0);
}

TEST_F(DashboardSearch, UnreadableStructureFailsBeforeTheDialog) {
  UseChemistry(BenzeneKey, u"C6H6", false);
  UseDialog(1, 0, true);
  EXPECT_FALSE(Search());
  EXPECT_EQ(FLog.DialogShown, 0);
  EXPECT_TRUE(FLog.Opened.empty());
}

TEST_F(DashboardSearch, FileErrorsEndTheCommandBeforeAnyStructureIsRead) {
  UseChemistry(BenzeneKey, u"C6H6");
  AskEveryTime = false;
  std::string missing = FMolFile + ".missing";
  void* in[] = {missing.data()};
  void** out = nullptr;
  EXPECT_FALSE(aoExecuteCommand(cmdSearchDashboard, nullptr, in, &out));
  EXPECT_EQ(LastError().substr(0, 18), u"Cannot open file \"");
  // No in-parameters: the path is empty.
  EXPECT_FALSE(aoExecuteCommand(cmdSearchDashboard, nullptr, nullptr, &out));
  EXPECT_EQ(LastError(), u"Cannot open file \"\"");
  EXPECT_EQ(FLog.ReadCount, 0);
  EXPECT_TRUE(FLog.Opened.empty());
}

TEST_F(DashboardSearch, WithoutTheChemistryTheSearchFailsWithItsMessage) {
  AskEveryTime = false;
  EXPECT_FALSE(Search());
  EXPECT_EQ(LastError(), u"The InChI library is not available");
  EXPECT_TRUE(FLog.Opened.empty());
}

// The library's own chemistry behind the command: natively the benzene file opens its key's
// query; the Windows builds have no LIBINCHI.DLL, so the binding's failure ends the command
// before anything opens.
TEST_F(DashboardSearch, TheLibrarysChemistryKeysTheFileOrReportsTheMissingLibrary) {
  StartChemistryModules();
  SetSearchChemistry(NewSearchChemistry());
  std::FILE* f = std::fopen(FMolFile.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(std::string(sdtest::k_benzene).c_str(), f);
  std::fclose(f);
  AskEveryTime = false;
  SearchMode = smExactStructure;
#ifdef _WIN32
  EXPECT_FALSE(Search());
  EXPECT_EQ(LastError(), u"TINChI_DLL: fail creating object");
  EXPECT_TRUE(FLog.Opened.empty());
#else
  EXPECT_TRUE(Search());
  EXPECT_EQ(FLog.Opened, std::vector<std::u16string>{DashboardAddress(0, BenzeneKey, u"")});
#endif
  EXPECT_TRUE(FLog.Boxes.empty());
}

#ifndef _WIN32
// A V2000 file of the atoms (symbols, blank-separated, laid out on a line) and bonds ("1-2:"
// aromatic, "1-2-" single, "1-2=" double), with a +1 charge on atom Cation (0: none).
std::string MolFileOf(const std::string& Symbols, const std::string& Bonds, int Cation) {
  std::vector<std::string> atoms, bonds;
  for (std::istringstream in(Symbols); in.good();) {
    std::string w;
    if (in >> w) atoms.push_back(w);
  }
  for (std::istringstream in(Bonds); in.good();) {
    std::string w;
    if (in >> w) bonds.push_back(w);
  }
  std::vector<ctftest::TFileAtom> fileAtoms;
  for (size_t i = 0; i < atoms.size(); ++i)
    fileAtoms.push_back({i * 1.5, (i % 2) * 0.75, atoms[i].c_str()});
  std::vector<ctftest::TFileBond> fileBonds;
  for (const std::string& b : bonds) {
    int a1 = 0, a2 = 0;
    char kind = 0;
    std::sscanf(b.c_str(), "%d-%d%c", &a1, &a2, &kind);
    fileBonds.push_back({a1, a2, kind == ':' ? 4 : kind == '=' ? 2 : 1});
  }
  char charge[32] = "";
  if (Cation) std::snprintf(charge, sizeof charge, "M  CHG  1%4d   1\n", Cation);
  return ctftest::MolFile2000(fileAtoms, fileBonds, charge,
                              ctftest::V2000Header("aromatic", "  toolkit"));
}

// Files that store aromatic bonds (bond type 4), their mobile hydrogens on ring nitrogen
// atoms drawn as atoms: the search opens the key of the same molecule drawn in Kekule form
// (published standard InChIKeys).
TEST_F(DashboardSearch, AromaticFilesGiveTheKeysOfTheirKekuleForms) {
  struct Case {
    const char* What;
    const char* Atoms;
    const char* Bonds;
    int Cation;
    std::u16string Key;
  } cases[] = {
      {"2-aminothiazole", "N C N C C S", "1-2- 2-3: 3-4: 4-5: 5-6: 6-2:", 0,
       u"RAIPHJJURHTUIC-UHFFFAOYSA-N"},
      {"benzimidazole", "C C C C C C N C N H",
       "1-2: 2-3: 3-4: 4-5: 5-6: 5-7: 7-8: 8-9: 6-1: 9-4: 7-10-", 0,
       u"HYZJCKYKOHLVJF-UHFFFAOYSA-N"},
      {"3-methylpyrazole", "C C C C N N H", "1-2- 2-3: 3-4: 4-5: 5-6: 6-2: 5-7-", 0,
       u"XKVUYEYANWFIJX-UHFFFAOYSA-N"},
      {"4-hydroxyquinoline", "O C C C N C C C C C C",
       "1-2- 2-3: 3-4: 4-5: 5-6: 6-7: 7-8: 8-9: 9-10: 10-11: 11-2: 11-6:", 0,
       u"PMZDQRJGMBOQBF-UHFFFAOYSA-N"},
      {"4-methylimidazole", "C C C N C N H", "1-2- 2-3: 3-4: 4-5: 5-6: 6-2: 4-7-", 0,
       u"XLSZMDLNRCVEIJ-UHFFFAOYSA-N"},
      {"pyridinium", "C C C N C C", "1-2: 2-3: 3-4: 4-5: 5-6: 6-1:", 4,
       u"JUJWROOIHBZHMG-UHFFFAOYSA-O"},
      {"N-methylpyridinium", "C N C C C C C", "1-2- 2-3: 3-4: 4-5: 5-6: 6-7: 7-2:", 2,
       u"PQBAWAQIRZIWIV-UHFFFAOYSA-N"},
      {"naphthalene", "C C C C C C C C C C",
       "1-2: 2-3: 3-4: 4-5: 5-6: 6-7: 7-8: 8-9: 9-10: 10-1: 9-4:", 0,
       u"UFWIBTONFRDIAS-UHFFFAOYSA-N"},
  };
  StartChemistryModules();
  SetSearchChemistry(NewSearchChemistry());
  AskEveryTime = false;
  SearchMode = smExactStructure;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::FILE* f = std::fopen(FMolFile.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(MolFileOf(c.Atoms, c.Bonds, c.Cation).c_str(), f);
    std::fclose(f);
    FLog.Opened.clear();
    EXPECT_TRUE(Search()) << plat::Utf16ToUtf8(LastError());
    EXPECT_EQ(FLog.Opened, std::vector<std::u16string>{DashboardAddress(0, c.Key, u"")});
  }
  EXPECT_TRUE(FLog.Boxes.empty());
}
#endif

TEST_F(DashboardSearch, OptionsCommandReadsNoFileAndBatchesAnswerAtOnce) {
  UseChemistry(BenzeneKey, u"C6H6");
  TFakeDialog* d = UseDialog(2, 0, true);
  void* in[] = {FMolFile.data()};
  void** out = reinterpret_cast<void**>(1);
  EXPECT_TRUE(aoExecuteCommand(cmdSearchOptions, nullptr, in, &out));
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(FLog.DialogShown, 1);
  EXPECT_EQ(d->ShownIndex, 0);
  EXPECT_EQ(FLog.ReadCount, 0);
  for (auto batch : {aoStartBatchCommand, aoFinishBatchCommand}) {
    out = reinterpret_cast<void**>(1);
    EXPECT_TRUE(batch(cmdSearchDashboard, nullptr, in, &out));
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(FLog.ReadCount, 0);
  EXPECT_TRUE(FLog.Opened.empty());
}

TEST_F(DashboardSearch, StartsAsTheOneAddOn) {
  ASSERT_TRUE(AddOnObject);
  EXPECT_EQ(std::u16string(AddOnObject->ClassName()), u"TKorvexObject");
  EXPECT_EQ(AddOnObject->AddOnName(), u"ZYX/Tarbenix");
  EXPECT_EQ(AddOnObject->AddOnDescription(),
            u"This Add-on allows structure and substructure searching of selected structure in "
            u"the EPA CompTox Dashboard");
  EXPECT_EQ(AddOnObject->CommandsCount(), 6);
}

#ifdef _WIN32
// ---- The browser application through COM: a class object of the test's own ----

#include "platform/browser.h"

namespace {

constexpr plat::THResult NotImpl = static_cast<plat::THResult>(0x80004001u);

struct TBrowserLog {
  int Created = 0;
  int Released = 0;
  std::vector<int16_t> Visible;
  std::vector<std::u16string> Navigated;
  std::vector<int32_t> Flags;
};
TBrowserLog* Browser = nullptr;

#define TBX_NOT_IMPL(Name, ...)                                                                    \
  plat::THResult TBX_STDCALL Name(__VA_ARGS__) override { return NotImpl; }

class TFakeBrowserApp final : public plat::IWebBrowserAppIntf {
public:
  plat::THResult TBX_STDCALL QueryInterface(const plat::TGuid& Iid, void** Obj) override {
    if (Iid == plat::IidIUnknown || Iid == plat::IidWebBrowserApp) {
      *Obj = this;
      AddRef();
      return plat::HrOk;
    }
    *Obj = nullptr;
    return plat::HrNoInterface;
  }
  uint32_t TBX_STDCALL AddRef() override { return ++FRefs; }
  uint32_t TBX_STDCALL Release() override {
    if (--FRefs) return FRefs;
    ++Browser->Released;
    delete this;
    return 0;
  }
  TBX_NOT_IMPL(GetTypeInfoCount, uint32_t*)
  TBX_NOT_IMPL(GetTypeInfo, uint32_t, uint32_t, void**)
  TBX_NOT_IMPL(GetIDsOfNames, const plat::TGuid&, char16_t**, uint32_t, uint32_t, int32_t*)
  TBX_NOT_IMPL(Invoke, int32_t, const plat::TGuid&, uint32_t, uint16_t, void*, plat::TVariantRec*,
               void*, uint32_t*)
  TBX_NOT_IMPL(GoBack)
  TBX_NOT_IMPL(GoForward)
  TBX_NOT_IMPL(GoHome)
  TBX_NOT_IMPL(GoSearch)
  plat::THResult TBX_STDCALL Navigate(char16_t* Url, plat::TVariantRec* Flags, plat::TVariantRec*,
                                      plat::TVariantRec*, plat::TVariantRec*) override {
    Browser->Navigated.push_back(Url ? Url : u"");
    Browser->Flags.push_back(Flags && Flags->VType == plat::VtI4 ? Flags->VInt : -1);
    return plat::HrOk;
  }
  TBX_NOT_IMPL(Refresh)
  TBX_NOT_IMPL(Refresh2, plat::TVariantRec*)
  TBX_NOT_IMPL(Stop)
  TBX_NOT_IMPL(get_Application, void**)
  TBX_NOT_IMPL(get_Parent, void**)
  TBX_NOT_IMPL(get_Container, void**)
  TBX_NOT_IMPL(get_Document, void**)
  TBX_NOT_IMPL(get_TopLevelContainer, int16_t*)
  TBX_NOT_IMPL(get_Type, char16_t**)
  TBX_NOT_IMPL(get_Left, int32_t*)
  TBX_NOT_IMPL(put_Left, int32_t)
  TBX_NOT_IMPL(get_Top, int32_t*)
  TBX_NOT_IMPL(put_Top, int32_t)
  TBX_NOT_IMPL(get_Width, int32_t*)
  TBX_NOT_IMPL(put_Width, int32_t)
  TBX_NOT_IMPL(get_Height, int32_t*)
  TBX_NOT_IMPL(put_Height, int32_t)
  TBX_NOT_IMPL(get_LocationName, char16_t**)
  TBX_NOT_IMPL(get_LocationURL, char16_t**)
  TBX_NOT_IMPL(get_Busy, int16_t*)
  TBX_NOT_IMPL(Quit)
  TBX_NOT_IMPL(ClientToWindow, int32_t*, int32_t*)
  TBX_NOT_IMPL(PutProperty, char16_t*, plat::TVariantRec)
  TBX_NOT_IMPL(GetProperty, char16_t*, plat::TVariantRec*)
  TBX_NOT_IMPL(get_Name, char16_t**)
  TBX_NOT_IMPL(get_HWND, intptr_t*)
  TBX_NOT_IMPL(get_FullName, char16_t**)
  TBX_NOT_IMPL(get_Path, char16_t**)
  TBX_NOT_IMPL(get_Visible, int16_t*)
  plat::THResult TBX_STDCALL put_Visible(int16_t Value) override {
    Browser->Visible.push_back(Value);
    return plat::HrOk;
  }

private:
  uint32_t FRefs = 0;
};

class TFakeBrowserFactory : public plat::IClassFactoryIntf {
public:
  plat::THResult TBX_STDCALL QueryInterface(const plat::TGuid& Iid, void** Obj) override {
    if (Iid == plat::IidIUnknown || Iid == plat::IidIClassFactory) {
      *Obj = this;
      AddRef();
      return plat::HrOk;
    }
    *Obj = nullptr;
    return plat::HrNoInterface;
  }
  uint32_t TBX_STDCALL AddRef() override { return 2; }
  uint32_t TBX_STDCALL Release() override { return 1; }
  plat::THResult TBX_STDCALL CreateInstance(plat::IUnknownIntf* Outer, const plat::TGuid& Iid,
                                            void** Obj) override {
    *Obj = nullptr;
    if (Outer) return plat::HrNoAggregation;
    ++Browser->Created;
    auto* app = new TFakeBrowserApp;
    app->AddRef();
    plat::THResult hr = app->QueryInterface(Iid, Obj);
    app->Release();
    return hr;
  }
  plat::THResult TBX_STDCALL LockServer(int32_t) override { return plat::HrOk; }
};

class BrowserThroughCom : public AddOnFixture {
protected:
  void SetUp() override {
    AddOnFixture::SetUp();
    BrowserOpener = FOldBrowser; // the real one
    Browser = &FBrowser;
    FComStarted = plat::ComInitThread();
    ASSERT_TRUE(plat::ComRegisterClassObject(plat::ClsidBrowserApp, &FFactory, FCookie));
  }
  void TearDown() override {
    plat::ComRevokeClassObject(FCookie);
    if (FComStarted) plat::ComDoneThread();
    Browser = nullptr;
    AddOnFixture::TearDown();
  }
  TBrowserLog FBrowser;
  TFakeBrowserFactory FFactory;
  uint32_t FCookie = 0;
  bool FComStarted = false;
};

} // namespace

TEST_F(BrowserThroughCom, EachSearchOpensAVisibleWindowOnItsAddress) {
  UseChemistry(BenzeneKey, u"C6H6");
  AskEveryTime = false;
  for (int32_t mode : {0, 1, 2}) {
    SearchMode = mode;
    EXPECT_TRUE(Search()) << mode;
  }
  EXPECT_EQ(FBrowser.Created, 3);
  EXPECT_EQ(FBrowser.Released, 3); // the windows stay with the user; the library lets go
  EXPECT_EQ(FBrowser.Visible,
            (std::vector<int16_t>{plat::VariantTrue, plat::VariantTrue, plat::VariantTrue}));
  ASSERT_EQ(FBrowser.Navigated.size(), 3u);
  EXPECT_EQ(FBrowser.Navigated[0], DashboardResults + u"utf8=%E2%9C%93&search=" + BenzeneKey);
  EXPECT_EQ(FBrowser.Navigated[1], DashboardResults + u"formula=1&isotopes=1&search=%43%36%48%36");
  EXPECT_EQ(FBrowser.Navigated[2], DashboardResults + u"formula=1&isotopes=0&search=%43%36%48%36");
  EXPECT_EQ(FBrowser.Flags, (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(BrowserThroughCom, CancelCreatesNoBrowser) {
  UseChemistry(BenzeneKey, u"C6H6");
  UseDialog(2, 1, true);
  EXPECT_TRUE(Search());
  EXPECT_EQ(FBrowser.Created, 0);
}

#endif
