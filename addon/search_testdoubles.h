// Test doubles of the chemistry, the options dialog, the browser and the message box, and
// a fixture that starts the add-on's modules in the test program.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "addon/addonexp.h"
#include "addon/searchservices.h"
#include "addon/varneskobj.h"
#include "addon/varneskoptform.h"
#include "chemfiles/chemstart_testutil.h"
#include "core/clock.h"
#include "platform/registry.h"
#include "platform/testsupport/scopedset.h"
#include "platform/unicode.h"

struct TFakeLog {
  int ReadCount = 0;
  int MoleculesAlive = 0;
  int HandlersAlive = 0;
  std::vector<std::u16string> Opened; // addresses given to the browser
  std::vector<std::u16string> Boxes;  // caption + ": " + text of each box
  int DialogShown = 0;
};
inline TFakeLog* Log = nullptr;

class TFakeMolecule : public TBaseObject {
public:
  TFakeMolecule() { ++Log->MoleculesAlive; }
  ~TFakeMolecule() override { --Log->MoleculesAlive; }
};

class TFakeHandler : public TSearchInchiHandler {
public:
  explicit TFakeHandler(std::u16string AKey) : FKey(std::move(AKey)) { ++Log->HandlersAlive; }
  ~TFakeHandler() override { --Log->HandlersAlive; }
  std::u16string GetStdInchiKey(const TSearchStructure& Mol) override { return Mol ? FKey : u""; }

private:
  std::u16string FKey;
};

// A structure for every file, the key and formula given.
class TFakeChemistry : public TSearchChemistry {
public:
  TFakeChemistry(std::u16string AKey, std::u16string AFormula, bool AReadable = true)
      : Key(std::move(AKey)), Formula(std::move(AFormula)), Readable(AReadable) {}
  TSearchStructure ReadStructure(const std::u16string&) override {
    ++Log->ReadCount;
    if (!Readable) throw EFail(u"no structure");
    return TSearchStructure(std::make_unique<TFakeMolecule>(), std::make_shared<TWorkBudget>());
  }
  std::unique_ptr<TSearchInchiHandler> CreateInchiHandler() override {
    if (!LibraryRefusal.empty()) throw EFail(LibraryRefusal);
    return std::make_unique<TFakeHandler>(Key);
  }
  std::u16string MolFormulaString(const TSearchStructure& Mol) override {
    return Mol ? Formula : u"";
  }
  TUnknownAtom UnknownAtom(const TSearchStructure& Mol) override {
    if (!Mol || Formula.find(u'?') == std::u16string::npos) return {};
    return {u"Qzx", 7, false, u"toluene"};
  }

  std::u16string Key, Formula;
  bool Readable;
  std::u16string LibraryRefusal; // not empty: the binding fails with it, as without the library
};

// Answers a fixed modal result after setting the choices it was told to.
class TFakeDialog : public TSearchOptionsDialog {
public:
  TFakeDialog(int32_t AResult, int32_t AItemIndex, bool AAsk)
      : Result(AResult), ItemIndex(AItemIndex), Ask(AAsk) {}
  int32_t ShowModal(plat::TWndHandle, TSearchOptionsChoice& Choice) override {
    ++Log->DialogShown;
    ShownIndex = Choice.ItemIndex;
    ShownAsk = Choice.AskEveryTime;
    Choice.ItemIndex = ItemIndex;
    Choice.AskEveryTime = Ask;
    return Result;
  }
  int32_t Result, ItemIndex;
  bool Ask;
  int32_t ShownIndex = -99;
  bool ShownAsk = false;
};

inline int32_t FakeBox(plat::TWndHandle, const char16_t* Text, const char16_t* Caption,
                       uint32_t Flags) {
  Log->Boxes.push_back(std::u16string(Caption) + u": " + Text);
  EXPECT_EQ(Flags, plat::mb::Ok | plat::mb::IconError);
  return plat::id::Ok;
}

inline void FakeBrowser(const std::u16string& Url) { Log->Opened.push_back(Url); }

inline void RemoveSearchSettings() {
  plat::RegRemoveValue(plat::TRegRoot::CurrentUser, VarneskRegKey, SearchModeValueName);
  plat::RegRemoveValue(plat::TRegRoot::CurrentUser, VarneskRegKey, AskValueName);
}

// The add-on started in the test program with empty settings and test doubles; the
// browser double only where the test does not drive a browser of its own. The test clock
// stands still: a file searched is bounded by its counted work, never by the machine's load.
class AddOnFixture : public testing::Test {
protected:
  void SetUp() override {
    FStillClock.SetTick(1000);
    Log = &FLog;
    RemoveSearchSettings();
    InitVarneskOptForm();
    InitVarneskObj();
    InitAddOnExp();
    FOldBox = MessageBoxHook;
    MessageBoxHook = FakeBox;
    FOldBrowser = BrowserOpener;
    BrowserOpener = FakeBrowser;
    FMolFile = testing::TempDir() + "addon_search_test.mol";
    std::FILE* f = std::fopen(FMolFile.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("benzene\n\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n", f);
    std::fclose(f);
  }
  void TearDown() override {
    std::remove(FMolFile.c_str());
    SetSearchChemistry(nullptr);
    SetSearchOptionsDialog(nullptr);
    FModules.reset();
    MessageBoxHook = FOldBox;
    BrowserOpener = FOldBrowser;
    DoneAddOnExp();
    DoneVarneskObj();
    RemoveSearchSettings();
    Log = nullptr;
  }
  // The chemistry modules, as the library starts them, for the rest of the test.
  void StartChemistry() {
    if (!FModules) FModules = std::make_unique<TChemistryModules>();
  }
  void UseChemistry(std::u16string Key, std::u16string Formula, bool Readable = true) {
    SetSearchChemistry(std::make_unique<TFakeChemistry>(Key, Formula, Readable));
  }
  TFakeDialog* UseDialog(int32_t Result, int32_t ItemIndex, bool Ask) {
    auto d = std::make_unique<TFakeDialog>(Result, ItemIndex, Ask);
    TFakeDialog* p = d.get();
    SetSearchOptionsDialog(std::move(d));
    return p;
  }
  // Puts Text in the MOL file the search reads.
  void WriteMolFile(const std::string& Text) {
    std::FILE* f = std::fopen(FMolFile.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(Text.c_str(), f);
    std::fclose(f);
  }
  // Executes the search on the MOL file as the host does.
  bool Search(void*** Out = nullptr) {
    void* in[] = {FMolFile.data()};
    void** out = nullptr;
    return aoExecuteCommand(cmdSearchDashboard, nullptr, in, Out ? Out : &out);
  }
  std::u16string LastError() {
    char buf[256];
    aoGetLastError(buf, sizeof buf);
    return plat::Utf8ToUtf16(buf);
  }

  // The search's settings the tests set, as they were again after each.
  plat::test::TScopedSet<int32_t> FMode{SearchMode};
  plat::test::TScopedSet<bool> FAsk{AskEveryTime};
  std::unique_ptr<TChemistryModules> FModules;
  TClockOverride FStillClock;
  TFakeLog FLog;
  TMessageBoxFunc FOldBox = nullptr;
  TBrowserOpener FOldBrowser = nullptr;
  std::string FMolFile;
};

inline const std::u16string BenzeneKey = u"UHOVQNZJYSORNB-UHFFFAOYSA-N";
inline const std::u16string DashboardResults =
    u"https://comptox.epa.gov/dashboard/dsstoxdb/results?";
