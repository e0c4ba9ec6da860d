#include "addon/varneskobj.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "addon/search_testdoubles.h"
#include "addon/searchchem.h"
#include "chemcalc/inchi_dll.h"
#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/sdread_fixtures.h"
#include "core/zyxstr.h"
#include "molecule/fromtext.h"
#include "molecule/moleculs.h"
#include "molecule/radicals.h"
#include "platform/files.h"
#include "platform/filestream.h"
#include "platform/resources.h"
#include "platform/unicode.h"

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
  // The box and the last error name the record, the atom's line, its label and the file.
  const std::u16string unknownAtoms = u"The chemical structure contains unknown atom(s): record "
                                      u"\"toluene\", atom line 7: \"Qzx\" names no "
                                      u"element or group in mol-file " +
                                      plat::Utf8ToUtf16(FMolFile);
  struct Case {
    const char* What;
    std::u16string Key, Formula;
    bool Readable;
    int32_t Mode;
    std::u16string Message, Box; // the box says the message when it says nothing more
  } cases[] = {
      // The reader's own words (the fake reader's here) reach the user in every mode.
      {"unreadable structure", BenzeneKey, u"C6H6", false, 0, u"no structure", u""},
      {"unreadable structure, formula", BenzeneKey, u"C6H6", false, 1, u"no structure", u""},
      {"empty key", u"", u"C6H6", true, 0, NoInchiMessage, u""},
      {"empty formula", BenzeneKey, u"", true, 1, NoInchiMessage, u""},
      {"empty formula, isotopes", BenzeneKey, u"", true, 2, NoInchiMessage, u""},
      // An atom without an element puts "?" in the formula: no query on it, and no key.
      {"unknown atom, key", u"", u"C6H5?", true, 0, unknownAtoms, u""},
      {"unknown atom in the formula", u"", u"C6H5?", true, 1, unknownAtoms, u""},
      {"unknown atom, isotopes", u"", u"C6H5?", true, 2, unknownAtoms, u""},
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
    EXPECT_EQ(FLog.Boxes[0], u"Error: " + (c.Box.empty() ? c.Message : c.Box));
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

// A file that cannot be read ends the search before any structure is read, and the user
// reads why in the same box as for a damaged file; the last error says the same.
TEST_F(DashboardSearch, FileErrorsEndTheCommandBeforeAnyStructureIsReadAndSayWhy) {
  UseChemistry(BenzeneKey, u"C6H6");
  AskEveryTime = false;
  const std::string missing = FMolFile + ".missing";
  const std::string folder = testing::TempDir() + "addon_search_folder.mol";
  ASSERT_TRUE(plat::MakeDir(plat::Utf8ToUtf16(folder)));
  // Held by another program that shares it with no one.
  constexpr uint32_t fmReadWriteExclusive = 4; // an existing file, shared with no one
  plat::TFileHandle held = plat::OpenFileByMode(plat::Utf8ToUtf16(FMolFile), fmReadWriteExclusive);
  ASSERT_NE(held, nullptr);
  struct Case {
    const char* What;
    std::string Path;
    bool NoParams;
  } cases[] = {
      {"a missing file", missing, false},
      {"a folder", folder, false},
      {"an empty path", "", false},
      {"no in-parameters", "", true},
      {"a file another program holds", FMolFile, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    FLog.Boxes.clear();
    std::string path = c.Path;
    void* in[] = {path.data()};
    void** out = nullptr;
    EXPECT_FALSE(aoExecuteCommand(cmdSearchDashboard, nullptr, c.NoParams ? nullptr : in, &out));
    const std::u16string why = u"Cannot open file \"" + plat::Utf8ToUtf16(c.Path) + u"\"";
    EXPECT_EQ(LastError(), why);
    EXPECT_EQ(FLog.Boxes, std::vector<std::u16string>{u"Error: " + why});
  }
  plat::CloseFileHandle(held);
  plat::RemoveDir(plat::Utf8ToUtf16(folder));
  EXPECT_EQ(FLog.ReadCount, 0);
  EXPECT_TRUE(FLog.Opened.empty());
}

// Without the InChI library the search ends before the dialog, opens nothing and says so
// in one plain sentence, the binding's reason given once; the binding's own words stay the
// last error.
TEST_F(DashboardSearch, WithoutTheInchiLibraryTheSearchSaysSo) {
  const std::u16string lead = u"TINChI_DLL: fail creating object: ";
  struct Case {
    const char* What;
    std::u16string Refusal; // empty: no chemistry at all
    std::u16string Box;
  } cases[] = {
      {"no chemistry at all", u"", u"The InChI library is not available"},
      {"a missing library", lead + u"C:\\Host\\LIBINCHI.DLL is missing",
       u"The InChI library is not available: C:\\Host\\LIBINCHI.DLL is missing"},
      {"a file that is no library",
       lead + u"C:\\Host\\LIBINCHI.DLL is not a library that loads here (Bad EXE format for "
              u"LIBINCHI.DLL)",
       u"The InChI library is not available: C:\\Host\\LIBINCHI.DLL is not a library that loads "
       u"here (Bad EXE format for LIBINCHI.DLL)"},
      {"a library without the calls",
       u"TINChI_DLL: C:\\Host\\LIBINCHI.DLL lacks GetStdINCHI, FreeStdINCHI",
       u"The InChI library is not available: C:\\Host\\LIBINCHI.DLL lacks GetStdINCHI, "
       u"FreeStdINCHI"},
      {"the binding without a reason", u"TINChI_DLL: fail creating object",
       u"The InChI library is not available"},
  };
  UseDialog(1, 0, true); // asking first: the failure comes before the question
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    if (!c.Refusal.empty()) {
      UseChemistry(BenzeneKey, u"C6H6");
      static_cast<TFakeChemistry&>(SearchChemistry()).LibraryRefusal = c.Refusal;
    }
    FLog.Boxes.clear();
    EXPECT_FALSE(Search());
    EXPECT_EQ(FLog.Boxes, std::vector<std::u16string>{u"Error: " + c.Box});
    EXPECT_EQ(LastError(), c.Refusal.empty() ? c.Box : c.Refusal);
  }
  EXPECT_EQ(FLog.DialogShown, 0);
  EXPECT_TRUE(FLog.Opened.empty());
  EXPECT_EQ(FLog.MoleculesAlive, 0);
}

// The library's own chemistry behind the command: natively the benzene file opens its key's
// query; the Windows builds have no LIBINCHI.DLL, so the binding's failure ends the command
// before anything opens.
TEST_F(DashboardSearch, TheLibrarysChemistryKeysTheFileOrReportsTheMissingLibrary) {
  StartChemistry();
  SetSearchChemistry(NewSearchChemistry(TSearchLimits{}));
  std::FILE* f = std::fopen(FMolFile.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(std::string(sdtest::k_benzene).c_str(), f);
  std::fclose(f);
  AskEveryTime = false;
  SearchMode = smExactStructure;
#ifdef _WIN32
  EXPECT_FALSE(Search());
  // The binding names the file it missed; the box gives its reason once.
  const std::u16string lead = u"TINChI_DLL: fail creating object: ";
  EXPECT_TRUE(LastError().starts_with(lead + GetInchiLibraryPath(u"") + u" is "))
      << plat::Utf16ToUtf8(LastError());
  EXPECT_TRUE(FLog.Opened.empty());
  EXPECT_EQ(FLog.Boxes, std::vector<std::u16string>{u"Error: The InChI library is not available: " +
                                                    LastError().substr(lead.size())});
#else
  EXPECT_TRUE(Search());
  EXPECT_EQ(FLog.Opened, std::vector<std::u16string>{DashboardAddress(0, BenzeneKey, u"")});
  EXPECT_TRUE(FLog.Boxes.empty());
#endif
}

#ifndef _WIN32
// A V2000 file of the atoms (symbols, blank-separated, laid out on a line) and bonds ("1-2:"
// aromatic, "1-2-" single, "1-2=" double), with a +1 charge on atom Cation (0: none) and the
// last atom labelled Alias (empty: none) as drawing programs store their labels; AliasLeft:
// the labelled atom drawn to the left of atom 1, else where the line puts it (to the right).
std::string MolFileOf(const std::string& Symbols, const std::string& Bonds, int Cation,
                      const std::string& Alias = {}, bool AliasLeft = false) {
  std::vector<std::string> atoms, bonds;
  // A symbol may end in "+" or "-", a charge of its atom; bonds may also be the query bonds
  // "1-2^" (single or aromatic) and "1-2~" (any).
  std::vector<std::pair<size_t, int>> charges;
  if (Cation) charges.emplace_back(size_t(Cation), 1);
  for (std::istringstream in(Symbols); in.good();) {
    std::string w;
    if (!(in >> w)) continue;
    if (w.size() > 1 && (w.back() == '+' || w.back() == '-')) {
      charges.emplace_back(atoms.size() + 1, w.back() == '+' ? 1 : -1);
      w.pop_back();
    }
    atoms.push_back(w);
  }
  for (std::istringstream in(Bonds); in.good();) {
    std::string w;
    if (in >> w) bonds.push_back(w);
  }
  std::vector<ctftest::TFileAtom> fileAtoms;
  for (size_t i = 0; i < atoms.size(); ++i)
    fileAtoms.push_back({i * 1.5, (i % 2) * 0.75, atoms[i].c_str()});
  if (AliasLeft && !fileAtoms.empty()) fileAtoms.back().X = -1.5, fileAtoms.back().Y = 0;
  std::vector<ctftest::TFileBond> fileBonds;
  for (const std::string& b : bonds) {
    int a1 = 0, a2 = 0;
    char kind = 0;
    std::sscanf(b.c_str(), "%d-%d%c", &a1, &a2, &kind);
    fileBonds.push_back({a1, a2,
                         kind == ':'   ? 4
                         : kind == '=' ? 2
                         : kind == '^' ? 6
                         : kind == '~' ? 8
                                       : 1});
  }
  std::string props;
  char line[32];
  for (auto [atom, charge] : charges) {
    std::snprintf(line, sizeof line, "M  CHG  1%4zu%4d\n", atom, charge);
    props += line;
  }
  if (!Alias.empty()) {
    std::snprintf(line, sizeof line, "A  %3zu\n", atoms.size());
    props += line + Alias + "\n";
  }
  return ctftest::MolFile2000(fileAtoms, fileBonds, props,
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
  StartChemistry();
  SetSearchChemistry(NewSearchChemistry(TSearchLimits{}));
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

// An atom no element or group reads, however the file gives it (a label nothing reads on the
// methyl carbon of toluene, a long one cut; "13C" as a symbol; an R1 or X alias on a carbon; an
// R-group atom of a V2000 or V3000 file): the box and the last error name the file, the record,
// the atom's line and its label, in every mode.
TEST_F(DashboardSearch, TheUnknownAtomRefusalNamesTheFileTheRecordTheAtomAndItsLabel) {
  StartChemistry();
  // The label reader, as the library starts it.
  plat::test::TScopedStart fromTextStarted(InitFromText, DoneFromText);
  plat::test::TScopedStart radicalsStarted(InitRadicals, DoneRadicals);
  SetSearchChemistry(NewSearchChemistry(TSearchLimits{}));
  AskEveryTime = false;
  const std::u16string unknown = u"The chemical structure contains unknown atom(s): ";
  std::string longLabel;
  for (int i = 0; i < 17; ++i) longLabel += "Qzx";
  const std::u16string longShown = plat::Utf8ToUtf16(longLabel.substr(0, 40)) + u"...";
  const std::string toluene = MolFileOf("C C C C C C C", "1-2: 2-3: 3-4: 4-5: 5-6: 6-1: 6-7-", 0);
  auto aliased = [&toluene](const std::string& Alias) {
    std::string text = toluene;
    return text.insert(text.find("M  END"), "A    7\n" + Alias + "\n");
  };
  std::string labelled13C = toluene;
  labelled13C.replace(labelled13C.rfind(" C   0"), 6, " 13C 0");
  std::string rgroup = toluene;
  rgroup.replace(rgroup.rfind(" C   0"), 6, " R#  0");
  rgroup.insert(rgroup.find("M  END"), "M  RGP  1   7   1\n");
  const std::string rgroup3000 =
      "phenyl R1\n  toolkit\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n"
      "M  V30 COUNTS 2 1 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\n"
      "M  V30 2 R# 1.5 0 0 0 RGROUPS=(1 1)\nM  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 1 1 1 2\n"
      "M  V30 END BOND\nM  V30 END CTAB\nM  END\n";
  struct Case {
    const char* What;
    std::string Text;
    std::u16string Named;
  } cases[] = {
      {"a label nothing reads", aliased("Qzx"), u"record \"aromatic\", atom line 7: \"Qzx\""},
      {"a kind of group", aliased("Het"), u"record \"aromatic\", atom line 7: \"Het\""},
      {"a long label", aliased(longLabel),
       u"record \"aromatic\", atom line 7: \"" + longShown + u"\""},
      {"13C as a symbol", labelled13C, u"record \"aromatic\", atom line 7: \"13C\""},
      {"an R1 alias", aliased("R1"), u"record \"aromatic\", atom line 7: \"R1\""},
      {"an X alias", aliased("X"), u"record \"aromatic\", atom line 7: \"X\""},
      {"an R-group atom", rgroup, u"record \"aromatic\", atom line 7: \"R1\""},
      {"a V3000 R-group atom", rgroup3000, u"record \"phenyl R1\", V3000 atom line 2: \"R1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::FILE* f = std::fopen(FMolFile.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(c.Text.c_str(), f);
    std::fclose(f);
    const std::u16string text = unknown + c.Named + u" names no element or group in mol-file " +
                                plat::Utf8ToUtf16(FMolFile);
    for (int32_t mode : {0, 1, 2}) {
      SCOPED_TRACE(mode);
      SearchMode = mode;
      FLog.Boxes.clear();
      EXPECT_FALSE(Search());
      EXPECT_EQ(FLog.Boxes, std::vector<std::u16string>{u"Error: " + text});
      EXPECT_EQ(LastError(), text);
    }
  }
  EXPECT_TRUE(FLog.Opened.empty());
  DoneRadicals();
  DoneFromText();
}
#endif

#ifndef _WIN32
// One case of the search tables below: a drawing, and what each mode opens or says.
struct TSearchCase {
  const char* What;
  const char* Atoms;
  const char* Bonds;
  const char* Alias;
  std::u16string Key, Formula; // both empty: refused with Message in modes 0 and 1
  std::u16string Message = {};
  bool Left = false;     // the label drawn to the left of its atom
  std::string File = {}; // the file's text where it is not drawn from the fields above
};

const std::u16string UnknownAtomsMessage = u"The chemical structure contains unknown atom(s)";

// The refusal a case expects: the unknown atoms' names the case's last atom, the one that
// carries its label.
std::u16string Expected(const TSearchCase& C) {
  if (C.Message != UnknownAtomsMessage || !C.Atoms) return C.Message;
  std::istringstream atoms(C.Atoms);
  int32_t n = 0;
  std::string last;
  for (std::string w; atoms >> w; last = w) ++n;
  // The alias on it, or its symbol; a long label is cut.
  constexpr size_t kShown = 40;
  std::u16string label = plat::Utf8ToUtf16(*C.Alias ? C.Alias : last.c_str());
  if (label.size() > kShown) label = label.substr(0, kShown) + u"...";
  return C.Message + u": record \"aromatic\", atom line " + IntStr(n) + u": \"" + label +
         u"\" names no element or group in mol-file %f";
}

// The refusal of a label drawn on the left of a ring's atom (on its atom line) that reads as
// one group from its first atom and as another from its last.
std::u16string BothWays(std::u16string_view Label, std::u16string_view Written,
                        std::u16string_view Turned, int32_t Line = 7) {
  const std::u16string label(Label);
  return UnknownAtomsMessage + u": record \"aromatic\", atom line " + IntStr(Line) + u": \"" +
         label + u"\" names no element or group (\"" + label + u"\" reads as " +
         std::u16string(Written) + u" from its first atom and as " + std::u16string(Turned) +
         u" from its last, which are different groups) in mol-file %f";
}

// The refusal of a label whose group has one place to bond on atom 3, bonded to Bonds atoms.
std::u16string OnePlace(std::u16string_view Label, int32_t Bonds) {
  const std::u16string label(Label);
  return UnknownAtomsMessage + u": record \"aromatic\", atom line 3: \"" + label +
         u"\" names no element or group (\"" + label +
         u"\" is a group with one place to bond, and its atom is bonded to " + IntStr(Bonds) +
         u" atoms) in mol-file %f";
}

// Runs the search through the library's chemistry in modes 0 and 1 on each case's file.
// The share of a file's budget the ordinary molecules of the tables may spend at most.
constexpr int64_t OrdinaryShare = 10;

class SearchTables : public AddOnFixture {
protected:
  void TearDown() override {
    if (MostSpent > 0)
      std::printf("the costliest file: %s, %lld steps of %lld\n", Costliest.c_str(),
                  static_cast<long long>(MostSpent), static_cast<long long>(FLimits.Steps));
    FRadicals.reset();
    FFromText.reset();
    AddOnFixture::TearDown();
  }
  std::optional<plat::test::TScopedStart> FFromText, FRadicals;
  int64_t MostSpent = 0;
  std::string Costliest; // a copy: the cases' names may be gone by the tear-down
  TSearchLimits FLimits;
  // What each file cost, heard as its budget closes at the end of its search.
  TWorkLedger FLedger;
  // The chemistry and the label reader started as the library starts them (the reader stopped
  // with the fixture), the search within Limits, no box asking.
  void StartLabelSearch(const TSearchLimits& Limits) {
    StartChemistry();
    if (!FRadicals) {
      FFromText.emplace(InitFromText, DoneFromText);
      FRadicals.emplace(InitRadicals, DoneRadicals);
    }
    SetSearchChemistry(NewSearchChemistry(Limits));
    AskEveryTime = false;
  }
  // Each case searched within Limits (the product's by default).
  void Run(const TSearchCase* Cases, size_t Count, const TSearchLimits& Limits = {}) {
    FLimits = Limits;
    TSearchLimits limits = Limits;
    limits.Watch = &FLedger;
    StartLabelSearch(limits);
    for (size_t i = 0; i < Count; ++i) {
      const TSearchCase& c = Cases[i];
      SCOPED_TRACE(c.What);
      std::FILE* f = std::fopen(FMolFile.c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fputs(
          (c.File.empty() ? MolFileOf(c.Atoms, c.Bonds, 0, c.Alias, c.Left) : c.File).c_str(), f);
      std::fclose(f);
      for (int32_t mode : {smExactStructure, smFormula}) {
        SCOPED_TRACE(mode);
        SearchMode = mode;
        FLog.Opened.clear();
        const bool ok = Search();
        // An ordinary file costs a small share of the file's budget: what it spent, whatever
        // the machine and its load, leaves the budget far from its end.
        const int64_t used = FLedger.Used();
        if (Limits.Steps == WorkSteps::File) {
          EXPECT_LT(used, WorkSteps::File / OrdinaryShare) << "steps spent";
        }
        if (used > MostSpent) MostSpent = used, Costliest = c.What;
        if (c.Key.empty()) {
          EXPECT_FALSE(ok);
          EXPECT_TRUE(FLog.Opened.empty());
          // "%f" in the expected text stands for the file's path; the host's buffer holds 255
          // characters of it.
          EXPECT_EQ(LastError(),
                    ReplaceFirstOccurrences(Expected(c), {{u"%f", plat::Utf8ToUtf16(FMolFile)}})
                        .substr(0, 255));
          continue;
        }
        EXPECT_TRUE(ok) << plat::Utf16ToUtf8(LastError());
        const bool byKey = mode == smExactStructure;
        EXPECT_EQ(FLog.Opened, std::vector<std::u16string>{DashboardAddress(
                                   mode, byKey ? c.Key : u"", byKey ? u"" : c.Formula)});
      }
    }
  }
};

// The label on an atom of no element ("R"): on an element's atom a label that names more
// than that element is refused (both readings of the file are compounds).
constexpr const char* PhenylAtoms = "C C C C C C R";
constexpr const char* PhenylBonds = "1-2: 2-3: 3-4: 4-5: 5-6: 6-1: 1-7-";
// A thiophen-2-yl (Kekule form; its S atom 5) whose sixth atom carries the label.
constexpr const char* ThienylAtoms = "C C C C S R";
constexpr const char* ThienylBonds = "1-2= 2-3- 3-4= 4-5- 5-1- 1-6-";

// Labels on a phenyl ring as drawing programs store them, on either side of the ring:
// published standard InChIKeys and formulas (keys from an independent InChI implementation).
TEST_F(SearchTables, LabelsGiveTheKeysAndFormulasOfTheirGroups) {
  const TSearchCase cases[] = {
      {"tributylphenylstannane", PhenylAtoms, PhenylBonds, "SnBu3",
       u"SYUVAXDZVWPKSI-UHFFFAOYSA-N", u"C18H32Sn"},
      {"tripropylphenylsilane", PhenylAtoms, PhenylBonds, "SiPr3",
       u"PBWAWNMFKCRUCY-UHFFFAOYSA-N", u"C15H26Si"},
      {"dibutylchlorophenylstannane", PhenylAtoms, PhenylBonds, "SnBu2Cl",
       u"BYEXJZDWUBTOMU-UHFFFAOYSA-M", u"C14H23ClSn"},
      // An abbreviation across an element symbol where that reading keeps usual valences.
      {"N,N-diisopropylaniline", PhenylAtoms, PhenylBonds, "NiPr2",
       u"OVSARSKQWCLSJT-UHFFFAOYSA-N", u"C12H19N"},
      {"di-tert-butylphenylphosphine", PhenylAtoms, PhenylBonds, "PtBu2",
       u"XOJNEFQLMRCOMS-UHFFFAOYSA-N", u"C14H23P"},
      // Written from the left, drawn on the left of the ring.
      {"phenyl acetate", PhenylAtoms, PhenylBonds, "AcO", u"IPBVNPXQWQGGJP-UHFFFAOYSA-N",
       u"C8H8O2", {}, true},
      {"propoxybenzene", PhenylAtoms, PhenylBonds, "PrO", u"DSNYFFJTZPIKFZ-UHFFFAOYSA-N",
       u"C9H12O", {}, true},
      {"anisole", PhenylAtoms, PhenylBonds, "MeO", u"RDOXTESZEPMUJZ-UHFFFAOYSA-N", u"C7H8O", {}, true},
      {"ethyl benzoate", PhenylAtoms, PhenylBonds, "EtO2C", u"MTZQAGJQAFMTAQ-UHFFFAOYSA-N",
       u"C9H10O2", {}, true},
      {"tert-butyl phenylcarbamate", PhenylAtoms, PhenylBonds, "BocHN",
       u"KZZHPWMVEVZEFG-UHFFFAOYSA-N", u"C11H15NO2", {}, true},
      {"nitrobenzene", PhenylAtoms, PhenylBonds, "O2N", u"LQNUZADURLCDLV-UHFFFAOYSA-N",
       u"C6H5NO2", {}, true},
      {"benzotrifluoride", PhenylAtoms, PhenylBonds, "F3C", u"GETTZEONDQJALK-UHFFFAOYSA-N",
       u"C7H5F3", {}, true},
      {"benzoic acid", PhenylAtoms, PhenylBonds, "HO2C", u"WPYMKLBDIGXBTP-UHFFFAOYSA-N",
       u"C7H6O2", {}, true},
      {"N,N-dimethylaniline", PhenylAtoms, PhenylBonds, "Me2N", u"JLTDJTHDQAWBAV-UHFFFAOYSA-N",
       u"C8H11N", {}, true},
      {"phenyl tosylate", PhenylAtoms, PhenylBonds, "TsO", u"KZQFPRKQBWRRHQ-UHFFFAOYSA-N",
       u"C13H12O3S", {}, true},
      // Protecting groups of the shipped rules.
      {"tert-butyldimethylphenoxysilane", PhenylAtoms, PhenylBonds, "TBSO",
       u"CLMZYPRKIYEXFB-UHFFFAOYSA-N", u"C12H20OSi"},
      {"tert-butyldiphenylphenoxysilane", PhenylAtoms, PhenylBonds, "OTBDPS",
       u"ZNZWZKCIOQRREX-UHFFFAOYSA-N", u"C22H24OSi"},
      {"4-methoxybenzyl phenyl ether", PhenylAtoms, PhenylBonds, "OPMB",
       u"UOGDHZDOUBHLCF-UHFFFAOYSA-N", u"C14H14O2"},
      {"(methoxymethoxy)benzene", PhenylAtoms, PhenylBonds, "OMOM",
       u"DDAHODSRFCRULG-UHFFFAOYSA-N", u"C8H10O2"},
      {"4-nitrobenzyl benzoate", PhenylAtoms, PhenylBonds, "CO2PNB",
       u"CRTADXBPEXSZLH-UHFFFAOYSA-N", u"C14H11NO4"},
      {"tritylbenzene", PhenylAtoms, PhenylBonds, "Trt", u"PEQHIRFAKIASBK-UHFFFAOYSA-N",
       u"C25H20"},
      {"2,4,6-trimethylbiphenyl", PhenylAtoms, PhenylBonds, "Mes",
       u"CDKUYUULLQLNFF-UHFFFAOYSA-N", u"C15H16"},
      {"phenyl BOC ketone", PhenylAtoms, PhenylBonds, "BOC", u"LYDRKKWPKKEMNZ-UHFFFAOYSA-N",
       u"C11H14O2"},
      {"2-phenyltetrahydropyran", PhenylAtoms, PhenylBonds, "THP",
       u"TZOIYNLRZQUAQF-UHFFFAOYSA-N", u"C11H14O"},
      {"2-phenoxytetrahydropyran", PhenylAtoms, PhenylBonds, "OTHP",
       u"SHRDVLUJLDYXSO-UHFFFAOYSA-N", u"C11H14O2"},
      // Labels no reading takes as the drawing means them: refused in both modes, never
      // read as element symbols (yttrium, praseodymium).
      {"generic Y", PhenylAtoms, PhenylBonds, "Y", u"", u"", UnknownAtomsMessage},
      {"praseodymium chloride", PhenylAtoms, PhenylBonds, "PrCl3", u"", u"",
       UnknownAtomsMessage},
  };
  Run(cases, std::size(cases));
}

// Labels on a phenyl ring as chemists write them, on the side of the ring where they write
// them so: the published keys of the molecules they mean (keys from an independent InChI
// implementation) and their formulas. A label drawn to the right of its atom is read as
// written (towards its atom only where its first atom cannot bond); elsewhere it may be
// written towards its atom, and where both ways give different molecules it is refused.
TEST_F(SearchTables, LabelsReadAsChemistsWriteThemOrRefused) {
  const TSearchCase cases[] = {
      {"thiobenzamide", PhenylAtoms, PhenylBonds, "CSNH2", u"QIOZLISABUUKJY-UHFFFAOYSA-N", u"C7H7NS", {}, false},
      {"thiobenzamide, bracketed", PhenylAtoms, PhenylBonds, "C(S)NH2", u"QIOZLISABUUKJY-UHFFFAOYSA-N", u"C7H7NS", {}, false},
      {"thiobenzamide, left", PhenylAtoms, PhenylBonds, "H2NSC", u"QIOZLISABUUKJY-UHFFFAOYSA-N", u"C7H7NS", {}, true},
      {"N-methyl-N-phenylmethanesulfonamide", PhenylAtoms, PhenylBonds, "N(Me)SO2Me", u"GVUINMQKMBASGD-UHFFFAOYSA-N", u"C8H11NO2S", {}, false},
      {"N-methyl-N-phenylmethanesulfonamide, Ms", PhenylAtoms, PhenylBonds, "NMeMs", u"GVUINMQKMBASGD-UHFFFAOYSA-N", u"C8H11NO2S", {}, false},
      {"N-methyl-N-phenyl-p-toluenesulfonamide", PhenylAtoms, PhenylBonds, "N(Me)Ts", u"HEFFCQILGLLHQC-UHFFFAOYSA-N", u"C14H15NO2S", {}, false},
      {"phenyl isocyanate", PhenylAtoms, PhenylBonds, "NCO", u"DGTNSSLYPYDJGL-UHFFFAOYSA-N", u"C7H5NO", {}, false},
      {"phenyl isothiocyanate", PhenylAtoms, PhenylBonds, "NCS", u"QKFJKGMPGYROCL-UHFFFAOYSA-N", u"C7H5NS", {}, false},
      {"phenyl azide", PhenylAtoms, PhenylBonds, "N3", u"CTRLRINCMYICJO-UHFFFAOYSA-N", u"C6H5N3", {}, false},
      {"phenyl thiocyanate", PhenylAtoms, PhenylBonds, "SCN", u"YXCDJKQYFBEAOU-UHFFFAOYSA-N", u"C7H5NS", {}, false},
      {"phenyl cyanate", PhenylAtoms, PhenylBonds, "OCN", u"CWHFDTWZHFRTAB-UHFFFAOYSA-N", u"C7H5NO", {}, false},
      {"methyl phenyl sulfone, left", PhenylAtoms, PhenylBonds, "MeSO2", u"JCDWETOKTFWTHA-UHFFFAOYSA-N", u"C7H8O2S", {}, true},
      {"methyl phenyl sulfone, left, O2 first", PhenylAtoms, PhenylBonds, "MeO2S", u"JCDWETOKTFWTHA-UHFFFAOYSA-N", u"C7H8O2S", {}, true},
      {"methyl phenyl sulfone", PhenylAtoms, PhenylBonds, "SO2Me", u"JCDWETOKTFWTHA-UHFFFAOYSA-N", u"C7H8O2S", {}, false},
      {"N-phenylmethanesulfonamide, left", PhenylAtoms, PhenylBonds, "MeSO2NH", u"LBTPIFQNEKOAIM-UHFFFAOYSA-N", u"C7H9NO2S", {}, true},
      {"N-phenylmethanesulfonamide", PhenylAtoms, PhenylBonds, "NHSO2Me", u"LBTPIFQNEKOAIM-UHFFFAOYSA-N", u"C7H9NO2S", {}, false},
      {"methyl phenyl sulfoxide, left", PhenylAtoms, PhenylBonds, "MeS(O)", u"JXTGICXCHWMCPM-UHFFFAOYSA-N", u"C7H8OS", {}, true},
      {"methyl phenyl sulfoxide", PhenylAtoms, PhenylBonds, "S(O)Me", u"JXTGICXCHWMCPM-UHFFFAOYSA-N", u"C7H8OS", {}, false},
      {"methyl benzoate, left", PhenylAtoms, PhenylBonds, "MeOC(O)", u"QPJVMBTYPHYUOC-UHFFFAOYSA-N", u"C8H8O2", {}, true},
      {"methyl benzoate, left, O2", PhenylAtoms, PhenylBonds, "MeO2C", u"QPJVMBTYPHYUOC-UHFFFAOYSA-N", u"C8H8O2", {}, true},
      {"methyl benzoate", PhenylAtoms, PhenylBonds, "CO2Me", u"QPJVMBTYPHYUOC-UHFFFAOYSA-N", u"C8H8O2", {}, false},
      {"benzenesulfonyl chloride, left", PhenylAtoms, PhenylBonds, "ClO2S", u"CSKNSYBAZOQPLR-UHFFFAOYSA-N", u"C6H5ClO2S", {}, true},
      {"benzenesulfonyl chloride", PhenylAtoms, PhenylBonds, "SO2Cl", u"CSKNSYBAZOQPLR-UHFFFAOYSA-N", u"C6H5ClO2S", {}, false},
      {"(trifluoromethoxy)benzene, left", PhenylAtoms, PhenylBonds, "CF3O", u"GQHWSLKNULCZGI-UHFFFAOYSA-N", u"C7H5F3O", {}, true},
      {"(trifluoromethoxy)benzene", PhenylAtoms, PhenylBonds, "OCF3", u"GQHWSLKNULCZGI-UHFFFAOYSA-N", u"C7H5F3O", {}, false},
      {"benzyl alcohol, left", PhenylAtoms, PhenylBonds, "HOH2C", u"WVDDGKGOMKODPV-UHFFFAOYSA-N", u"C7H8O", {}, true},
      {"benzyl alcohol", PhenylAtoms, PhenylBonds, "CH2OH", u"WVDDGKGOMKODPV-UHFFFAOYSA-N", u"C7H8O", {}, false},
      {"benzaldehyde, left", PhenylAtoms, PhenylBonds, "OHC", u"HUMNYLRZRPPJDN-UHFFFAOYSA-N", u"C7H6O", {}, true},
      {"benzaldehyde", PhenylAtoms, PhenylBonds, "CHO", u"HUMNYLRZRPPJDN-UHFFFAOYSA-N", u"C7H6O", {}, false},
      {"acetophenone, left", PhenylAtoms, PhenylBonds, "MeCO", u"KWOLFJPFCHCOCG-UHFFFAOYSA-N", u"C8H8O", {}, true},
      {"acetophenone", PhenylAtoms, PhenylBonds, "COMe", u"KWOLFJPFCHCOCG-UHFFFAOYSA-N", u"C8H8O", {}, false},
      {"benzophenone, left", PhenylAtoms, PhenylBonds, "PhCO", u"RWCCWEUUXYIKHB-UHFFFAOYSA-N", u"C13H10O", {}, true},
      {"dimethyl phenylphosphonate, left", PhenylAtoms, PhenylBonds, "(MeO)2P(O)", u"OXDOANYFRLHSML-UHFFFAOYSA-N", u"C8H11O3P", {}, true},
      {"diethyl phenylphosphonate, left", PhenylAtoms, PhenylBonds, "(EtO)2P(O)", u"VZEGPPPCKHRYGO-UHFFFAOYSA-N", u"C10H15O3P", {}, true},
      {"diethyl phenylphosphonate", PhenylAtoms, PhenylBonds, "P(O)(OEt)2", u"VZEGPPPCKHRYGO-UHFFFAOYSA-N", u"C10H15O3P", {}, false},
      {"benzoate", PhenylAtoms, PhenylBonds, "CO2-", u"WPYMKLBDIGXBTP-UHFFFAOYSA-M", u"C7H5O2(-)", {}, false},
      {"benzoate, left", PhenylAtoms, PhenylBonds, "-O2C", u"WPYMKLBDIGXBTP-UHFFFAOYSA-M", u"C7H5O2(-)", {}, true},
      {"benzenesulfonate", PhenylAtoms, PhenylBonds, "SO3-", u"SRSXLGNVWSONIS-UHFFFAOYSA-M", u"C6H5O3S(-)", {}, false},
      {"anilinium", PhenylAtoms, PhenylBonds, "NH3+", u"PAYRUJLWNCNPSJ-UHFFFAOYSA-O", u"C6H8N(+)", {}, false},
      {"trimethylanilinium", PhenylAtoms, PhenylBonds, "NMe3+", u"ZNEOHLHCKGUAEB-UHFFFAOYSA-N", u"C9H14N(+)", {}, false},
      {"anisole, OMe on the right", PhenylAtoms, PhenylBonds, "OMe", u"RDOXTESZEPMUJZ-UHFFFAOYSA-N", u"C7H8O", {}, false},
      {"anisole, OMe on the left", PhenylAtoms, PhenylBonds, "OMe", u"RDOXTESZEPMUJZ-UHFFFAOYSA-N", u"C7H8O", {}, true},
      {"benzonitrile", PhenylAtoms, PhenylBonds, "CN", u"JFDZBHWFFUWGJE-UHFFFAOYSA-N", u"C7H5N", {}, false},
      {"benzonitrile, left", PhenylAtoms, PhenylBonds, "NC", u"JFDZBHWFFUWGJE-UHFFFAOYSA-N", u"C7H5N", {}, true},
      {"benzonitrile, CN on the left", PhenylAtoms, PhenylBonds, "CN", u"JFDZBHWFFUWGJE-UHFFFAOYSA-N", u"C7H5N", {}, true},
      {"benzoic acid", PhenylAtoms, PhenylBonds, "CO2H", u"WPYMKLBDIGXBTP-UHFFFAOYSA-N", u"C7H6O2", {}, false},
      {"benzoic acid, COOH", PhenylAtoms, PhenylBonds, "COOH", u"WPYMKLBDIGXBTP-UHFFFAOYSA-N", u"C7H6O2", {}, false},
      {"nitrobenzene", PhenylAtoms, PhenylBonds, "NO2", u"LQNUZADURLCDLV-UHFFFAOYSA-N", u"C6H5NO2", {}, false},
      {"benzotrifluoride", PhenylAtoms, PhenylBonds, "CF3", u"GETTZEONDQJALK-UHFFFAOYSA-N", u"C7H5F3", {}, false},
      {"benzenesulfonamide", PhenylAtoms, PhenylBonds, "SO2NH2", u"KHBQMWCZKVMBLN-UHFFFAOYSA-N", u"C6H7NO2S", {}, false},
      {"benzenesulfonamide, left", PhenylAtoms, PhenylBonds, "H2NO2S", u"KHBQMWCZKVMBLN-UHFFFAOYSA-N", u"C6H7NO2S", {}, true},
      {"benzenesulfonic acid", PhenylAtoms, PhenylBonds, "SO3H", u"SRSXLGNVWSONIS-UHFFFAOYSA-N", u"C6H6O3S", {}, false},
      {"benzoyl chloride", PhenylAtoms, PhenylBonds, "COCl", u"PASDCCFISLVPSO-UHFFFAOYSA-N", u"C7H5ClO", {}, false},
      {"benzoyl chloride, left", PhenylAtoms, PhenylBonds, "ClOC", u"PASDCCFISLVPSO-UHFFFAOYSA-N", u"C7H5ClO", {}, true},
      {"N,N-dimethylaniline", PhenylAtoms, PhenylBonds, "NMe2", u"JLTDJTHDQAWBAV-UHFFFAOYSA-N", u"C8H11N", {}, false},
      {"tert-butyl phenylcarbamate", PhenylAtoms, PhenylBonds, "NHBoc", u"KZZHPWMVEVZEFG-UHFFFAOYSA-N", u"C11H15NO2", {}, false},
      {"thioanisole", PhenylAtoms, PhenylBonds, "SMe", u"HNKJADCVZUBCPG-UHFFFAOYSA-N", u"C7H8S", {}, false},
      {"thioanisole, left", PhenylAtoms, PhenylBonds, "MeS", u"HNKJADCVZUBCPG-UHFFFAOYSA-N", u"C7H8S", {}, true},
      {"benzamide", PhenylAtoms, PhenylBonds, "CONH2", u"KXDAEFPNCMNJSK-UHFFFAOYSA-N", u"C7H7NO", {}, false},
      {"benzamide, left", PhenylAtoms, PhenylBonds, "H2NOC", u"KXDAEFPNCMNJSK-UHFFFAOYSA-N", u"C7H7NO", {}, true},
      {"phenylphosphonic acid", PhenylAtoms, PhenylBonds, "PO3H2", u"QLZHNIAADXEJJP-UHFFFAOYSA-N", u"C6H7O3P", {}, false},
      {"N-methylaniline", PhenylAtoms, PhenylBonds, "NHMe", u"AFBPFSWMIHJQDM-UHFFFAOYSA-N", u"C7H9N", {}, false},
      {"N-methylaniline, left", PhenylAtoms, PhenylBonds, "MeHN", u"AFBPFSWMIHJQDM-UHFFFAOYSA-N", u"C7H9N", {}, true},
      {"phenyl tosylate", PhenylAtoms, PhenylBonds, "OTs", u"KZQFPRKQBWRRHQ-UHFFFAOYSA-N", u"C13H12O3S", {}, false},
      {"(trichloromethyl)benzene", PhenylAtoms, PhenylBonds, "CCl3", u"XEMRAKSQROQPBR-UHFFFAOYSA-N", u"C7H5Cl3", {}, false},
      {"(trichloromethyl)benzene, left", PhenylAtoms, PhenylBonds, "Cl3C", u"XEMRAKSQROQPBR-UHFFFAOYSA-N", u"C7H5Cl3", {}, true},
      {"ethylbenzene", PhenylAtoms, PhenylBonds, "CH2CH3", u"YNQLUTRBYVCPMQ-UHFFFAOYSA-N", u"C8H10", {}, false},
      {"ethylbenzene, left", PhenylAtoms, PhenylBonds, "CH3CH2", u"YNQLUTRBYVCPMQ-UHFFFAOYSA-N", u"C8H10", {}, true},
      {"tert-butylbenzene", PhenylAtoms, PhenylBonds, "tBu", u"YTZKOQUCBOVLHL-UHFFFAOYSA-N", u"C10H14", {}, false},
      {"phenylhydrazine", PhenylAtoms, PhenylBonds, "NHNH2", u"HKOOXMFOFWEVGF-UHFFFAOYSA-N", u"C6H8N2", {}, false},
      {"phenylacetylene", PhenylAtoms, PhenylBonds, "CCH", u"UEXCJVNBTNXOEH-UHFFFAOYSA-N", u"C8H6", {}, false},
      {"styrene", PhenylAtoms, PhenylBonds, "CH=CH2", u"PPBRXRYQALVLMV-UHFFFAOYSA-N", u"C8H8", {}, false},
      {"propoxybenzene", PhenylAtoms, PhenylBonds, "OPr", u"DSNYFFJTZPIKFZ-UHFFFAOYSA-N", u"C9H12O", {}, false},
      {"acetanilide", PhenylAtoms, PhenylBonds, "NHAc", u"FZERHIULMFGESH-UHFFFAOYSA-N", u"C8H9NO", {}, false},
      {"acetanilide, left", PhenylAtoms, PhenylBonds, "AcHN", u"FZERHIULMFGESH-UHFFFAOYSA-N", u"C8H9NO", {}, true},
      {"phenyl acetate", PhenylAtoms, PhenylBonds, "OAc", u"IPBVNPXQWQGGJP-UHFFFAOYSA-N", u"C8H8O2", {}, false},
      {"a thiocyanate or an isothiocyanate, drawn on the left", PhenylAtoms, PhenylBonds, "SCN", u"", u"", BothWays(u"SCN", u"SC#N", u"N=C=S"), true},
      {"an isocyanate or a cyanate, drawn on the left", PhenylAtoms, PhenylBonds, "NCO", u"", u"", BothWays(u"NCO", u"N=C=O", u"OC#N"), true},
      {"methyl benzoate or phenyl acetate, COMeO drawn on the left", PhenylAtoms, PhenylBonds, "COMeO", u"", u"", BothWays(u"COMeO", u"C(=O)OCH3", u"OC(=O)CH3"), true},
      {"methyl benzoate, COMeO drawn on the right", PhenylAtoms, PhenylBonds, "COMeO", u"QPJVMBTYPHYUOC-UHFFFAOYSA-N", u"C8H8O2", {}, false},
      // A group with its one place to bond drawn between two atoms, as a linker: refused, naming why.
      {"heptyl drawn as a linker", "C C R", "1-3- 2-3-", "Hept", u"", u"", OnePlace(u"Hept", 2), false},
      {"octyl drawn as a linker", "C C R", "1-3- 2-3-", "Oct", u"", u"", OnePlace(u"Oct", 2), false},
      {"phenyl mesylate, left", PhenylAtoms, PhenylBonds, "MeSO2O", u"WXVUCMFEGJUVTN-UHFFFAOYSA-N", u"C7H8O3S", {}, true},
      {"anisole, MeO drawn on the right (only its O bonds)", PhenylAtoms, PhenylBonds, "MeO", u"RDOXTESZEPMUJZ-UHFFFAOYSA-N", u"C7H8O", {}, false},
      {"a generic aryl", PhenylAtoms, PhenylBonds, "Ar", u"", u"", UnknownAtomsMessage, false},
  };
  Run(cases, std::size(cases));
}

// Labels that were read as isomers of what they mean (the same formula, so the formula
// search could not show it): written from the left with a substituted atom before a sulfonyl,
// sulfinyl or carbonyl, a sulfinyl written on the right, left-written texts drawn on the right
// (read towards the ring, never with a halogen bonded twice or a written hydrogen dropped), an
// O-sec-butyl read as
// osmium, and an atom symbol no chemist bonds (argon drawn as an aryl): the published keys
// (from Open Babel) and formulas, or a refusal.
TEST_F(SearchTables, LabelsOnceReadAsIsomersReadAsMeantOrRefused) {
  std::string carbonGroups;
  for (int i = 0; i < 49; ++i) carbonGroups += "C255H510";
  const TSearchCase cases[] = {
      {"N,N-dimethylbenzenesulfonamide", PhenylAtoms, PhenylBonds, "Me2NSO2", u"BVSPJPNNLDIUFE-UHFFFAOYSA-N", u"C8H11NO2S", {}, true},
      {"N,N-dimethylbenzenesulfonamide, O2S", PhenylAtoms, PhenylBonds, "Me2NO2S", u"BVSPJPNNLDIUFE-UHFFFAOYSA-N", u"C8H11NO2S", {}, true},
      {"phenyl trifluoromethyl sulfone", PhenylAtoms, PhenylBonds, "F3CSO2", u"UPGBQYFXKAKWQC-UHFFFAOYSA-N", u"C7H5F3O2S", {}, true},
      {"N,N-dimethylbenzamide", PhenylAtoms, PhenylBonds, "Me2NCO", u"IMNDHOCGZLYMRO-UHFFFAOYSA-N", u"C9H11NO", {}, true},
      {"N,N-dimethylbenzamide, OC", PhenylAtoms, PhenylBonds, "Me2NOC", u"IMNDHOCGZLYMRO-UHFFFAOYSA-N", u"C9H11NO", {}, true},
      {"N,N-diethylbenzamide, OC", PhenylAtoms, PhenylBonds, "Et2NOC", u"JLNGEXDJAQASHD-UHFFFAOYSA-N", u"C11H15NO", {}, true},
      {"N,N-diethylbenzamide", PhenylAtoms, PhenylBonds, "Et2NCO", u"JLNGEXDJAQASHD-UHFFFAOYSA-N", u"C11H15NO", {}, true},
      {"2,2,2-trifluoroacetophenone", PhenylAtoms, PhenylBonds, "F3CCO", u"KZJRKRQSDZGHEC-UHFFFAOYSA-N", u"C8H5F3O", {}, true},
      {"2,2,2-trichloroacetophenone", PhenylAtoms, PhenylBonds, "Cl3COC", u"OAMHTTBNEJBIKA-UHFFFAOYSA-N", u"C8H5Cl3O", {}, true},
      {"phenyl triflate", PhenylAtoms, PhenylBonds, "F3CO2SO", u"GRJHONXDTNBDTC-UHFFFAOYSA-N", u"C7H5F3O3S", {}, true},
      {"ethyl phenyl sulfone", PhenylAtoms, PhenylBonds, "EtS(O)2", u"VBQUDDWATQWCPP-UHFFFAOYSA-N", u"C8H10O2S", {}, true},
      {"N-methylbenzamide", PhenylAtoms, PhenylBonds, "MeNHCO", u"NCCHARWOCKOHIH-UHFFFAOYSA-N", u"C8H9NO", {}, true},
      {"methyl phenyl sulfoxide, SOMe", PhenylAtoms, PhenylBonds, "SOMe", u"JXTGICXCHWMCPM-UHFFFAOYSA-N", u"C7H8OS", {}, false},
      {"sec-butoxybenzene", PhenylAtoms, PhenylBonds, "OsBu", u"VJQIPKNMASGCOC-UHFFFAOYSA-N", u"C10H14O", {}, false},
      {"benzyl bromide, left", PhenylAtoms, PhenylBonds, "BrCH2", u"AGEZXYOZHKGVCM-UHFFFAOYSA-N", u"C7H7Br", {}, true},
      {"(2-chloroethyl)benzene, left", PhenylAtoms, PhenylBonds, "ClCH2CH2", u"MNNZINNZIQVULG-UHFFFAOYSA-N", u"C8H9Cl", {}, true},
      {"benzenesulfonyl chloride, ClSO2 left", PhenylAtoms, PhenylBonds, "ClSO2", u"CSKNSYBAZOQPLR-UHFFFAOYSA-N", u"C6H5ClO2S", {}, true},
      {"3-phenylpropionitrile, left", PhenylAtoms, PhenylBonds, "NCCH2CH2", u"ACRWYXSKEHUQDB-UHFFFAOYSA-N", u"C9H9N", {}, true},
      {"benzamide, NH2CO left", PhenylAtoms, PhenylBonds, "NH2CO", u"KXDAEFPNCMNJSK-UHFFFAOYSA-N", u"C7H7NO", {}, true},
      // Drawn on the right, where the first atom cannot bond: read towards the ring.
      {"benzyl bromide, BrCH2 right", PhenylAtoms, PhenylBonds, "BrCH2", u"AGEZXYOZHKGVCM-UHFFFAOYSA-N", u"C7H7Br", {}, false},
      {"(2-chloroethyl)benzene, right", PhenylAtoms, PhenylBonds, "ClCH2CH2", u"MNNZINNZIQVULG-UHFFFAOYSA-N", u"C8H9Cl", {}, false},
      {"benzenesulfonyl chloride, ClSO2 right", PhenylAtoms, PhenylBonds, "ClSO2", u"CSKNSYBAZOQPLR-UHFFFAOYSA-N", u"C6H5ClO2S", {}, false},
      // Its first atom can bond, so it is never turned round: read from its N it is no group.
      {"3-phenylpropionitrile, right", PhenylAtoms, PhenylBonds, "NCCH2CH2", u"", u"", UnknownAtomsMessage, false},
      {"benzamide, NH2CO right", PhenylAtoms, PhenylBonds, "NH2CO", u"KXDAEFPNCMNJSK-UHFFFAOYSA-N", u"C7H7NO", {}, false},
      {"counts past any bound", PhenylAtoms, PhenylBonds, "N9999999999-", u"", u"", UnknownAtomsMessage, false},
      {"a repeat count past the atom limit", PhenylAtoms, PhenylBonds, "N99999999-", u"", u"", UnknownAtomsMessage, false},
      {"49 carbon groups of 255 carbons", PhenylAtoms, PhenylBonds, carbonGroups.c_str(), u"", u"", UnknownAtomsMessage, false},
      {"an aryl drawn as the symbol Ar", "C C C C C C Ar", PhenylBonds, "", u"", u"", UnknownAtomsMessage, false},
      // An azide written towards a thiophen-2-yl before a carbon, once taken for three groups
      // on that carbon (the O or halogens written after it then not its own): the keys all
      // four readers give.
      {"4-(thiophen-2-ylmethylidene)tetrazane-1-carbonyl azide", ThienylAtoms, ThienylBonds, "N3CONHNHNHN=CH", u"KXUUCUUDLVXHFH-UHFFFAOYSA-N", u"C6H7N7OS", {}, true},
      {"4-(thiophen-2-ylmethylidene)tetrazane-1-carbonyl azide, C(O)", ThienylAtoms, ThienylBonds, "N3C(O)NHNHNHN=CH", u"KXUUCUUDLVXHFH-UHFFFAOYSA-N", u"C6H7N7OS", {}, true},
      {"thiophen-2-ylcarbamoyl azide", ThienylAtoms, ThienylBonds, "N3CONH", u"ZODVHYCRBUCEFJ-UHFFFAOYSA-N", u"C5H4N4OS", {}, true},
      {"thiophen-2-ylcarbamoyl azide, drawn right", ThienylAtoms, ThienylBonds, "N3CONH", u"ZODVHYCRBUCEFJ-UHFFFAOYSA-N", u"C5H4N4OS", {}, false},
      {"thiophen-2-ylthiocarbamoyl azide", ThienylAtoms, ThienylBonds, "N3CSNH", u"VTHARPIZTIIHNS-UHFFFAOYSA-N", u"C5H4N4S2", {}, true},
      {"thiophen-2-ylacetyl azide", ThienylAtoms, ThienylBonds, "N3COCH2", u"JWRXQGKRFXAYHE-UHFFFAOYSA-N", u"C6H5N3OS", {}, true},
      {"thiophen-2-yl azidoformate", ThienylAtoms, ThienylBonds, "N3COO", u"YQIPCVMHHDRZPH-UHFFFAOYSA-N", u"C5H3N3O2S", {}, true},
      {"thiophene-2-carbonyl azide", ThienylAtoms, ThienylBonds, "N3C(O)", u"CTBMQGOJWHCMGI-UHFFFAOYSA-N", u"C5H3N3OS", {}, true},
      {"thiophene-2-carbonyl azide, drawn right", ThienylAtoms, ThienylBonds, "N3C(O)", u"CTBMQGOJWHCMGI-UHFFFAOYSA-N", u"C5H3N3OS", {}, false},
      {"thiophen-2-yl azidoformate, drawn right", ThienylAtoms, ThienylBonds, "N3C(O)O", u"YQIPCVMHHDRZPH-UHFFFAOYSA-N", u"C5H3N3O2S", {}, false},
      {"2-(thiophen-2-yl)thioacetyl azide", ThienylAtoms, ThienylBonds, "N3CSCH2", u"NKNZXDBCWOZABU-UHFFFAOYSA-N", u"C6H5N3S2", {}, true},
      {"2-[azido(difluoro)methyl]thiophene", ThienylAtoms, ThienylBonds, "N3CF2", u"BDUQIOMXCICIFL-UHFFFAOYSA-N", u"C5H3F2N3S", {}, true},
      {"2-(2-azidopropan-2-yl)thiophene", ThienylAtoms, ThienylBonds, "N3CMe2", u"UWNNUENGUMSHST-UHFFFAOYSA-N", u"C7H9N3S", {}, true},
      // Also read from its first N, R-N=N-N=C=O: refused.
      {"thiophene-2-carbonyl azide, N3CO", ThienylAtoms, ThienylBonds, "N3CO", u"", u"", BothWays(u"N3CO", u"N=NN=C=O", u"C(=O)N=N#N", 6), true},
  };
  Run(cases, std::size(cases));
}

// The ways programs store a label that stands for a group on an atom of no element: an alias
// on an R atom (V2000 "A" lines), a superatom group of one star with its caption (V2000, as
// RDKit condenses an abbreviation), the label on the atom (V3000, as this program writes it),
// a superatom group of one star with its label (V3000).
enum class TLabelForm { V2000Alias, V2000Superatom, V3000Label, V3000Superatom };
constexpr TLabelForm LabelForms[] = {TLabelForm::V2000Alias, TLabelForm::V2000Superatom,
                                     TLabelForm::V3000Label, TLabelForm::V3000Superatom};
const char* LabelFormName(TLabelForm Form) {
  switch (Form) {
  case TLabelForm::V2000Alias:
    return "V2000 alias";
  case TLabelForm::V2000Superatom:
    return "V2000 superatom";
  case TLabelForm::V3000Label:
    return "V3000 label";
  default:
    return "V3000 superatom";
  }
}

// A Kekule phenyl whose seventh atom carries Label, stored in Form: to the right of ring atom
// 1, or (Left) to the left of ring atom 4.
std::string PhenylLabelFile(const std::string& Label, TLabelForm Form, bool Left) {
  const double ring[6][2] = {{1.2124, 0.7},   {1.2124, -0.7}, {0, -1.4},
                             {-1.2124, -0.7}, {-1.2124, 0.7}, {0, 1.4}};
  const double x = Left ? -2.7124 : 2.7124, y = Left ? -0.7 : 0.7;
  const int on = Left ? 4 : 1;
  const bool v2000 = Form == TLabelForm::V2000Alias || Form == TLabelForm::V2000Superatom;
  const char* star = Form == TLabelForm::V2000Alias || Form == TLabelForm::V3000Label ? "R" : "*";
  const std::vector<ctftest::TFileBond> bonds = {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1},
                                                 {5, 6, 2}, {6, 1, 1}, {on, 7, 1}};
  if (v2000) {
    std::vector<ctftest::TFileAtom> atoms;
    for (const auto& p : ring) atoms.push_back({p[0], p[1], "C"});
    atoms.push_back({x, y, star});
    const std::string props =
        Form == TLabelForm::V2000Alias
            ? "A    7\n" + Label + "\n"
            : "M  STY  1   1 SUP\nM  SAL   1  1   7\nM  SMT   1 " + Label + "\n";
    return ctftest::MolFile2000(atoms, bonds, props, ctftest::V2000Header("label", "  toolkit"));
  }
  std::string quoted = "\"";
  for (char c : Label) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  quoted += "\"";
  char line[128];
  std::string t = ctftest::V2000Header("label", "  toolkit") +
                  "  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n";
  t += std::string("M  V30 COUNTS 7 7 ") + (Form == TLabelForm::V3000Superatom ? "1" : "0") +
       " 0 0\nM  V30 BEGIN ATOM\n";
  for (int i = 0; i < 6; ++i) {
    std::snprintf(line, sizeof line, "M  V30 %d C %.4f %.4f 0 0\n", i + 1, ring[i][0], ring[i][1]);
    t += line;
  }
  std::snprintf(line, sizeof line, "M  V30 7 %s %.4f %.4f 0 0", star, x, y);
  t += line + (Form == TLabelForm::V3000Label ? " ZYXLAB=" + quoted : "") + "\n";
  t += "M  V30 END ATOM\nM  V30 BEGIN BOND\n";
  for (size_t i = 0; i < bonds.size(); ++i) {
    std::snprintf(line, sizeof line, "M  V30 %zu %d %d %d\n", i + 1, bonds[i].Order, bonds[i].A,
                  bonds[i].B);
    t += line;
  }
  t += "M  V30 END BOND\n";
  if (Form == TLabelForm::V3000Superatom)
    t +=
        "M  V30 BEGIN SGROUP\nM  V30 1 SUP 0 ATOMS=(1 7) LABEL=" + quoted + "\nM  V30 END SGROUP\n";
  return t + "M  V30 END CTAB\nM  END\n";
}

// Labels as chemists write them, each drawn on either side of a phenyl ring (and those
// written towards their atom on its left) and stored each of the four ways: mass numbers
// before their atom, salts with their ions after a blank, the abbreviations of protecting,
// boron, heteroaryl and alkyl groups, ring positions. The keys three of four readers give the
// structures they mean (tools/oracles.py) and the formulas.
TEST_F(SearchTables, LabelsAsChemistsWriteThemInEachStoredForm) {
  struct TLabel {
    const char* Text;
    std::u16string Key, Formula;
    bool RightToo = true; // written from its atom: drawn on either side; else on the left only
  };
  const TLabel labels[] = {
      {"13CH3", u"YXFVVABEGXRONW-OUBTZVSYSA-N", u"C6(13)CH8"},
      {"18OH", u"ISWSIDIOOBJBQZ-WGGUOBTBSA-N", u"C6H6(18)O"},
      {"15NH2", u"PAYRUJLWNCNPSJ-CDYZYAPPSA-N", u"C6H7(15)N"},
      {"18F", u"PYLWMHQQBFSUBP-JZRMKITLSA-N", u"C6H5(18)F"},
      {"C2D5", u"YNQLUTRBYVCPMQ-ZBJDZAJPSA-N", u"C8H5D5"},
      {"OC2D5", u"DLRJIFUOBPOJNS-ZBJDZAJPSA-N", u"C8H5D5O"},
      {"13CO2H", u"WPYMKLBDIGXBTP-CDYZYAPPSA-N", u"C6(13)CH6O2"},
      {"13CN", u"JFDZBHWFFUWGJE-PTQBSOBMSA-N", u"C6(13)CH5N"},
      {"NMe3+ I-", u"KKLAORVGAKUOPZ-UHFFFAOYSA-M", u"C9H14IN"},
      {"NH3+ Cl-", u"MMCPOSDMTGQNKG-UHFFFAOYSA-N", u"C6H8ClN"},
      {"CO2- Na+", u"WXMKPNITSTVMEF-UHFFFAOYSA-M", u"C7H5NaO2"},
      {"SO3- K+", u"ABHHITAVUODQNA-UHFFFAOYSA-M", u"C6H5KO3S"},
      {"PBu3+ Cl-", u"IYCFPXCPCQGHTR-UHFFFAOYSA-M", u"C18H32ClP"},
      {"O- Na+", u"NESLWCLHZZISNB-UHFFFAOYSA-M", u"C6H5NaO"},
      {"BF3- K+", u"DVAFPKUGAUFBTJ-UHFFFAOYSA-N", u"C6H5BF3K"},
      {"CO2- NH4+", u"VWSRWGFGAAKTQG-UHFFFAOYSA-N", u"C7H9NO2"},
      {"CH2NMe3+ OH-", u"NDKBVBUGCNGSJJ-UHFFFAOYSA-M", u"C10H17NO"},
      {"N2+ BF4-", u"JNCLVGMBRSKDED-UHFFFAOYSA-N", u"C6H5BF4N2"},
      {"N2+", u"CIZVQWNPBGYCGK-UHFFFAOYSA-N", u"C6H5N2(+)"},
      {"PPh3+ Br-", u"BRKFQVAOMSWFDU-UHFFFAOYSA-M", u"C24H20BrP"},
      {"I- Me3N+", u"KKLAORVGAKUOPZ-UHFFFAOYSA-M", u"C9H14IN", false},
      // Counter-ions written from their far end, as chemists write the anion alone.
      {"NMe3+ TfO-", u"REIQMNHINXXPQU-UHFFFAOYSA-M", u"C10H14F3NO3S"},
      {"NMe3+ TsO-", u"LNYAMYWNIGXAOL-UHFFFAOYSA-M", u"C16H21NO3S"},
      {"NMe3+ MsO-", u"SOPMDCNLFMEWPZ-UHFFFAOYSA-M", u"C10H17NO3S"},
      {"NMe3+ AcO-", u"DLSULYIQRAZOPW-UHFFFAOYSA-M", u"C11H17NO2"},
      {"Na+ -O2C", u"WXMKPNITSTVMEF-UHFFFAOYSA-M", u"C7H5NaO2", false},
      {"Cl- +H3N", u"MMCPOSDMTGQNKG-UHFFFAOYSA-N", u"C6H8ClN", false},
      {"OTHP", u"SHRDVLUJLDYXSO-UHFFFAOYSA-N", u"C11H14O2"},
      {"THPO", u"SHRDVLUJLDYXSO-UHFFFAOYSA-N", u"C11H14O2", false},
      {"OAll", u"POSICDHOUBKJKP-UHFFFAOYSA-N", u"C9H10O"},
      {"AllO", u"POSICDHOUBKJKP-UHFFFAOYSA-N", u"C9H10O", false},
      {"CO2All", u"LYJHVEDILOKZCG-UHFFFAOYSA-N", u"C10H10O2"},
      {"NHFmoc", u"QMKWXXXGSSLJLK-UHFFFAOYSA-N", u"C21H17NO2"},
      {"FmocHN", u"QMKWXXXGSSLJLK-UHFFFAOYSA-N", u"C21H17NO2", false},
      {"NPhth", u"MFUPLJQNEXUUDW-UHFFFAOYSA-N", u"C14H9NO2"},
      {"PhthN", u"MFUPLJQNEXUUDW-UHFFFAOYSA-N", u"C14H9NO2", false},
      {"ONPhth", u"GAMAGVXFNJWXNG-UHFFFAOYSA-N", u"C14H9NO3"},
      {"Bpin", u"KKLCYBZPQDOFQK-UHFFFAOYSA-N", u"C12H17BO2"},
      {"pinB", u"KKLCYBZPQDOFQK-UHFFFAOYSA-N", u"C12H17BO2", false},
      {"B(pin)", u"KKLCYBZPQDOFQK-UHFFFAOYSA-N", u"C12H17BO2"},
      {"Bcat", u"NDSRMXNIVBRWFG-UHFFFAOYSA-N", u"C12H9BO2"},
      {"Bdan", u"XTWVTOCUUKJRLQ-UHFFFAOYSA-N", u"C16H13BN2"},
      {"Bnep", u"FQMSNYZDFMWLGC-UHFFFAOYSA-N", u"C11H15BO2"},
      {"B(MIDA)", u"CRLXTJZSLNRKPR-UHFFFAOYSA-N", u"C11H12BNO4"},
      {"BF3K", u"DVAFPKUGAUFBTJ-UHFFFAOYSA-N", u"C6H5BF3K"},
      {"ONf", u"UXPCZDYRRUONAJ-UHFFFAOYSA-N", u"C10H5F9O3S"},
      {"OLev", u"JSQFOPZFHNGLFV-UHFFFAOYSA-N", u"C11H12O3"},
      {"OClAc", u"AGUWUIVKDXDKBT-UHFFFAOYSA-N", u"C8H7ClO2"},
      {"ONAP", u"DXEYHDJPVYAZDI-UHFFFAOYSA-N", u"C17H14O"},
      {"CO2Su", u"BVUOEDOMUOJKOY-UHFFFAOYSA-N", u"C11H9NO4"},
      // "≡" as this program writes it in a file's text.
      {"C&2261;CTIPS", u"IZLRZCVZUWQQMW-UHFFFAOYSA-N", u"C17H26Si"},
      {"Oct", u"CDKDZKXSXLNROY-UHFFFAOYSA-N", u"C14H22"},
      {"1-Ad", u"XACJBFHSZJWBBP-UHFFFAOYSA-N", u"C16H20"},
      {"4-Py", u"JVZRCNQLWOELDU-UHFFFAOYSA-N", u"C11H9N"},
      {"2-Th", u"PJRGDKFLFAYRBV-UHFFFAOYSA-N", u"C10H8S"},
      {"1-Naph", u"IYDMICQAKLQHLA-UHFFFAOYSA-N", u"C16H12"},
      {"Cz", u"VIJYEGDOKCKUOL-UHFFFAOYSA-N", u"C18H13N"},
      {"C6H4OMe-p", u"RHDYQUZYHZWTCI-UHFFFAOYSA-N", u"C13H12O"},
      {"p-MeOC6H4", u"RHDYQUZYHZWTCI-UHFFFAOYSA-N", u"C13H12O", false},
      {"C6H4OMe-o", u"NLWCWEGVNJVLAX-UHFFFAOYSA-N", u"C13H12O"},
      {"2,4-Cl2C6H3", u"WEJZHZJJXPXXMU-UHFFFAOYSA-N", u"C12H8Cl2", false},
      {"C6H3Cl2-2,6", u"IYZWUWBAFUBNCH-UHFFFAOYSA-N", u"C12H8Cl2"},
      {"3,5-(CF3)2C6H3", u"GYFMJBDKVSQJCI-UHFFFAOYSA-N", u"C14H8F6", false},
      {"2,4,6-Me3C6H2", u"CDKUYUULLQLNFF-UHFFFAOYSA-N", u"C15H16", false},
      {"3,4,5-(MeO)3C6H2", u"FZELAUWRSAKWRF-UHFFFAOYSA-N", u"C15H16O3", false},
      {"CH2C6H3Cl2-2,4", u"LQUWZOKGGJISJF-UHFFFAOYSA-N", u"C13H10Cl2"},
      {"2,4-Cl2C6H3CH2", u"LQUWZOKGGJISJF-UHFFFAOYSA-N", u"C13H10Cl2", false},
      {"ODMTr", u"VEAZKQGKKCSYME-UHFFFAOYSA-N", u"C27H24O3"},
      {"DMTrO", u"VEAZKQGKKCSYME-UHFFFAOYSA-N", u"C27H24O3", false},
      {"NHpNs", u"BJKNXDSKYOQVTJ-UHFFFAOYSA-N", u"C12H10N2O4S"},
      {"NHoNs", u"MLPVALKIJBKOGG-UHFFFAOYSA-N", u"C12H10N2O4S"},
  };
  std::vector<std::string> names;
  std::vector<TSearchCase> cases;
  for (const TLabel& l : labels)
    for (const bool left : {false, true}) {
      if (!left && !l.RightToo) continue;
      for (const TLabelForm form : LabelForms) {
        names.push_back(std::string(l.Text) + (left ? " left, " : " right, ") +
                        LabelFormName(form));
        cases.push_back({nullptr,
                         nullptr,
                         nullptr,
                         nullptr,
                         l.Key,
                         l.Formula,
                         {},
                         left,
                         PhenylLabelFile(l.Text, form, left)});
      }
    }
  for (size_t i = 0; i < cases.size(); ++i) cases[i].What = names[i].c_str();
  Run(cases.data(), cases.size());
}

// Files of the label lists' table refused today (a count of files, each text stored four ways).
constexpr int32_t LabelListsRefusedAtMost = 68;

// The labels of lists the project did not write (tools/label_lists.py writes them from Open
// Babel's superatom list and RDKit's default abbreviations, TBX_LABEL_LISTS names the folder):
// each text on a phenyl ring, on either side where it is written from its atom, else on the
// left, stored each of the four ways, answers with the key three of the four readers give the
// group the list means, or is refused, never another molecule. Refusals may not grow.
TEST_F(SearchTables, LabelListsOfOtherProgramsReadAsTheirGroupsOrRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "the stage runs natively";
#else
  const char* dir = std::getenv("TBX_LABEL_LISTS");
  if (!dir) GTEST_SKIP() << "TBX_LABEL_LISTS names no folder";
  std::ifstream list(std::string(dir) + "/expected.tsv");
  ASSERT_TRUE(list.good()) << dir;
  StartLabelSearch({});
  SearchMode = smExactStructure;
  // A row whose key is "-" states no group as written: it must be refused.
  int32_t texts = 0, files = 0, right = 0, refused = 0, wrong = 0, unstated = 0;
  std::set<std::string> refusedTexts;
  for (std::string line; std::getline(list, line);) {
    std::istringstream fields(line);
    std::string text, sides, key;
    ASSERT_TRUE(std::getline(fields, text, '\t') && std::getline(fields, sides, '\t') &&
                std::getline(fields, key, '\t'))
        << line;
    ++texts;
    for (const bool left : {false, true}) {
      if (!left && sides != "both") continue;
      for (const TLabelForm form : LabelForms) {
        SCOPED_TRACE(text + (left ? " left, " : " right, ") + LabelFormName(form));
        std::FILE* f = std::fopen(FMolFile.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(PhenylLabelFile(text, form, left).c_str(), f);
        std::fclose(f);
        FLog.Opened.clear();
        ++files;
        const bool found = Search();
        if (key == "-") {
          EXPECT_FALSE(found) << "a group the text does not state: "
                              << (FLog.Opened.empty() ? "" : plat::Utf16ToUtf8(FLog.Opened[0]));
          ++(found ? wrong : unstated);
          continue;
        }
        if (!found) {
          ++refused;
          refusedTexts.insert(text + (left ? " (left)" : " (right)"));
          continue;
        }
        const bool same = FLog.Opened == std::vector<std::u16string>{DashboardAddress(
                                             smExactStructure, plat::Utf8ToUtf16(key), u"")};
        EXPECT_TRUE(same) << "another molecule: "
                          << (FLog.Opened.empty() ? "" : plat::Utf16ToUtf8(FLog.Opened[0]));
        ++(same ? right : wrong);
      }
    }
  }
  std::string names;
  for (const std::string& t : refusedTexts) names += (names.empty() ? "" : ", ") + t;
  std::printf("label lists: %d files of texts, %d drawings: %d keyed as the readers key them, %d "
              "refused, %d another molecule; %d refused as their text states no group; refused: "
              "%s\n",
              texts, files, right, refused, wrong, unstated, names.c_str());
  EXPECT_GE(texts, 250);
  EXPECT_EQ(wrong, 0);
  EXPECT_LE(refused, LabelListsRefusedAtMost) << "refusals grew";
#endif
}

// Labels the reader refuses by name, on either side of the ring and stored each way: a
// stereo descriptor (no atom, and none it is tied to), a number that may be a count or a mass
// number, an abbreviation that names more than one group, a ring position with no ring to go
// on. Every mode refuses, the box saying why after the label.
TEST_F(SearchTables, LabelsRefusedByNameInEachStoredForm) {
  StartLabelSearch({});
  const std::u16string unknown = UnknownAtomsMessage;
  auto stereo = [](const char16_t* Mark) {
    return u"\"" + std::u16string(Mark) +
           u"\" is a stereo descriptor, which names no atom and is tied to none of the label's";
  };
  const struct {
    const char* Label;
    std::u16string Why;
  } cases[] = {
      {"(S)-CH(OH)Me", stereo(u"(S)-")},
      {"(S)-CH(NH2)CO2H", stereo(u"(S)-")},
      {"(S)-CH(Me)Ph", stereo(u"(S)-")},
      {"(R)-CH(OH)Me", stereo(u"(R)-")},
      {"(R,S)-CH(OH)Me", stereo(u"(R,S)-")},
      {"(E)-CH=CHMe", stereo(u"(E)-")},
      {"(Z)-CH=CHMe", stereo(u"(Z)-")},
      {"rac-CH(OH)Me", stereo(u"rac-")},
      {"cis-CH=CHMe", stereo(u"cis-")},
      {"trans-CH=CHMe", stereo(u"trans-")},
      {"D-CH(NH2)CO2H", stereo(u"D-")},
      {"L-CH(NH2)CO2H", stereo(u"L-")},
      {"C15N", u"15 may be the count of C or the mass number of N"},
      {"Ns", u"\"Ns\" names more than one group in common use: pNs, oNs"},
      {"DMB", u"\"DMB\" names more than one group in common use: Dmb, DMPM"},
      {"Py", u"\"Py\" names more than one group in common use: 2-Py, 3-Py, 4-Py"},
      {"NHNs", u"\"Ns\" names more than one group in common use: pNs, oNs"},
      {"4-CH2OH", u"\"4-\" is a ring position, and the label writes no one benzene ring for it"},
  };
  for (const auto& c : cases)
    for (const bool left : {false, true})
      for (const TLabelForm form : LabelForms) {
        SCOPED_TRACE(std::string(c.Label) + (left ? " left, " : " right, ") + LabelFormName(form));
        std::FILE* f = std::fopen(FMolFile.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(PhenylLabelFile(c.Label, form, left).c_str(), f);
        std::fclose(f);
        for (int32_t mode : {0, 1, 2}) {
          SCOPED_TRACE(mode);
          SearchMode = mode;
          FLog.Boxes.clear();
          FLog.Opened.clear();
          EXPECT_FALSE(Search());
          // The record and the atom's line before the label differ by form; the last error
          // holds the box's text as far as it holds any.
          ASSERT_EQ(FLog.Boxes.size(), 1u);
          const std::u16string& box = FLog.Boxes[0];
          EXPECT_TRUE(box.starts_with(u"Error: " + unknown + u": record \"label\", ")) << plat::Utf16ToUtf8(box);
          EXPECT_TRUE(box.ends_with(u"\"" + plat::Utf8ToUtf16(c.Label) +
                                    u"\" names no element or group (" + c.Why +
                                    u") in mol-file " + plat::Utf8ToUtf16(FMolFile)))
              << plat::Utf16ToUtf8(box);
          EXPECT_TRUE(box.substr(7).starts_with(LastError())) << plat::Utf16ToUtf8(LastError());
          EXPECT_TRUE(FLog.Opened.empty());
        }
      }
}

// A mass number a label writes that no isotope of its element has ("99CH3") is refused as the
// file's own would be, naming the atom the label is drawn on; one below the element's atomic
// number ("3CH3") is read by nothing.
TEST_F(SearchTables, ALabelsMassNumberNoIsotopeHasIsRefused) {
  const std::u16string noSuch = u"Atom 7 (C) has the mass number 99, which no isotope of the "
                                u"element has: the structure cannot be named in mol-file %f";
  std::vector<TSearchCase> cases;
  std::vector<std::string> names;
  for (const TLabelForm form : LabelForms) {
    names.push_back(std::string("99CH3, ") + LabelFormName(form));
    cases.push_back({nullptr, nullptr, nullptr, nullptr, u"", u"", noSuch, false,
                     PhenylLabelFile("99CH3", form, false)});
    names.push_back(std::string("3CH3, ") + LabelFormName(form));
    const bool v3000 =
        form == TLabelForm::V3000Label || form == TLabelForm::V3000Superatom;
    cases.push_back({nullptr, nullptr, nullptr, nullptr, u"", u"",
                     UnknownAtomsMessage + u": record \"label\", " + (v3000 ? u"V3000 " : u"") +
                         u"atom line 7: \"3CH3\" names no element or group in mol-file %f",
                     false, PhenylLabelFile("3CH3", form, false)});
  }
  for (size_t i = 0; i < cases.size(); ++i) cases[i].What = names[i].c_str();
  Run(cases.data(), cases.size());
}

// Aromatic files as common toolkits write them (bond type 4, ring N-H hydrogens neither
// atoms nor counted), aromatic P and As, and drawings with one ring in Kekule form and one
// aromatic: the published keys and formulas, or a clear refusal where the drawing has no
// Kekule form that names it.
TEST_F(SearchTables, AromaticRingsGiveTheirKeysOrAClearRefusal) {
  const TSearchCase cases[] = {
      {"pyrrole", "C C C N C", "1-2: 2-3: 3-4: 4-5: 5-1:", "", u"KAESVJOAVNADME-UHFFFAOYSA-N",
       u"C4H5N"},
      {"indole", "C C C C N C C C C", "1-2: 2-3: 3-4: 4-5: 5-6: 6-7: 7-8: 8-9: 9-1: 8-4:", "",
       u"SIKJAQJRHWYJAI-UHFFFAOYSA-N", u"C8H7N"},
      {"imidazole", "C C N C N", "1-2: 2-3: 3-4: 4-5: 5-1:", "", u"RAXXELZNTBOGNW-UHFFFAOYSA-N",
       u"C3H4N2"},
      {"2-pyridone", "O C C C C C N", "1-2= 2-3: 3-4: 4-5: 5-6: 6-7: 7-2:", "",
       u"UBQKCCHYAOITMY-UHFFFAOYSA-N", u"C5H5NO"},
      {"guanine", "N C N C N C N C C O N",
       "1-2- 2-3: 3-4: 4-5: 5-6: 6-7: 7-8: 8-9: 9-10= 9-11: 11-2: 8-4:", "",
       u"UYTPUPDQBNUYGX-UHFFFAOYSA-N", u"C5H5N5O"},
      {"1-methylphosphole", "C P C C C C", "1-2- 2-3: 3-4: 4-5: 5-6: 6-2:", "",
       u"KUCAPSLVHGFOHX-UHFFFAOYSA-N", u"C5H7P"},
      {"1-phenylarsole", "C C C C C C As C C C C",
       "1-2: 2-3: 3-4: 4-5: 5-6: 6-7- 7-8: 8-9: 9-10: 10-11: 6-1: 11-7:", "",
       u"CCBCJDDDRTXJAW-UHFFFAOYSA-N", u"C10H9As"},
      {"arsinine", "C C C As C C", "1-2: 2-3: 3-4: 4-5: 5-6: 6-1:", "",
       u"XRFXFAVKXJREHL-UHFFFAOYSA-N", u"C5H5As"},
      {"silabenzene", "C C C Si C C", "1-2: 2-3: 3-4: 4-5: 5-6: 6-1:", "",
       u"YJHHPIHPAJYNFT-UHFFFAOYSA-N", u"C5H6Si"},
      {"indole, N-H ring in Kekule form", "C C C C N C C C C",
       "1-2: 2-3: 3-4: 4-5- 5-6- 6-7= 7-8- 8-9: 9-1: 8-4-", "", u"SIKJAQJRHWYJAI-UHFFFAOYSA-N",
       u"C8H7N"},
      {"purine, N-H ring in Kekule form", "C N C C N C N C N",
       "1-2: 2-3: 3-4: 4-5- 5-6- 6-7= 7-8- 8-9: 9-1: 8-4-", "", u"KDCGOANMDULRCW-UHFFFAOYSA-N",
       u"C5H4N4"},
      {"benzimidazole, N-H ring in Kekule form", "C C C C N C N C C",
       "1-2: 2-3: 3-4: 4-5- 5-6- 6-7= 7-8- 8-9: 9-1: 8-4-", "", u"HYZJCKYKOHLVJF-UHFFFAOYSA-N",
       u"C7H6N2"},
  };
  Run(cases, std::size(cases));
}

// The search's refusals of a structure, naming the file.
const std::u16string NoKekuleMessage =
    u"The aromatic ring has no Kekule form: the structure cannot be named in mol-file %f";
const std::u16string RingHydrogenUnknownMessage =
    u"The file does not say which ring atom carries the hydrogen, and the places give "
    u"different compounds: the structure cannot be named in mol-file %f";

// Seven 3-methylpyrazoles drawn aromatic without their N-H hydrogens.
constexpr char SevenMethylpyrazoleAtoms[] =
    "C C C C N N C C C C N N C C C C N N C C C C N N C C C C N N C C C C N N C C C C N N";
constexpr char SevenMethylpyrazoleBonds[] =
    "1-2- 2-3: 3-4: 4-5: 5-6: 6-2: 7-8- 8-9: 9-10: 10-11: 11-12: 12-8: 13-14- 14-15: "
    "15-16: 16-17: 17-18: 18-14: 19-20- 20-21: 21-22: 22-23: 23-24: 24-20: 25-26- 26-27: "
    "27-28: 28-29: 29-30: 30-26: 31-32- 32-33: 33-34: 34-35: 35-36: 36-32: 37-38- 38-39: "
    "39-40: 40-41: 41-42: 42-38:";

// Files written by a common toolkit with bond type 4 and the ring N-H hydrogens not written
// (its usual output for such rings, charges on the atoms): the published standard key and
// formula where every place the hydrogens may take gives one compound, else a refusal
// naming the file; never another compound's key.
TEST_F(SearchTables, RingHydrogensTheFileLeavesOutGiveOneCompoundOrARefusal) {
  const TSearchCase cases[] = {
      // A ring N beside C=O: the first form without hydrogens leaves it with neither a
      // double bond nor a hydrogen, or names the 2H-short diazene or quinonoid compound.
      {"1-methyluracil", "C N C C C O N C O", "1-2- 2-3: 3-4: 4-5: 5-6= 5-7: 7-8: 8-9= 8-2:", "",
       u"XBCXJKGHPABGSD-UHFFFAOYSA-N", u"C5H6N2O2"},
      {"theobromine", "C N C N C C C O N C O N C",
       "1-2- 2-3: 3-4: 4-5: 5-6: 6-7: 7-8= 7-9: 9-10: 10-11= 10-12: 12-13- 6-2: 12-5:", "",
       u"YAPQBXQYLJRXSA-UHFFFAOYSA-N", u"C7H8N4O2"},
      {"cyanuric acid", "O C N C O N C O N", "1-2= 2-3: 3-4: 4-5= 4-6: 6-7: 7-8= 7-9: 9-2:", "",
       u"ZFSLODLOARCGLH-UHFFFAOYSA-N", u"C3H3N3O3"},
      {"maleic hydrazide", "O C C C C O N N", "1-2= 2-3: 3-4: 4-5: 5-6= 5-7: 7-8: 8-2:", "",
       u"BGRDGMRNKXEXQD-UHFFFAOYSA-N", u"C4H4N2O2"},
      {"quinoxaline-2,3-dione", "O C N C C C C C C N C O",
       "1-2= 2-3: 3-4: 4-5: 5-6: 6-7: 7-8: 8-9: 9-10: 10-11: 11-12= 11-2: 9-4:", "",
       u"ABJFBJGGLJVMAQ-UHFFFAOYSA-N", u"C8H6N2O2"},
      {"6-azauracil", "O C C N N C O N", "1-2= 2-3: 3-4: 4-5: 5-6: 6-7= 6-8: 8-2:", "",
       u"SSPYSWLZOPCOLO-UHFFFAOYSA-N", u"C3H3N3O2"},
      {"1,2,4-triazole-3-thione", "S C N C N N", "1-2= 2-3: 3-4: 4-5: 5-6: 6-2:", "",
       u"AFBBKYQYNPNMAT-UHFFFAOYSA-N", u"C2H3N3S"},
      // Purines: the hydrogen may sit on several nitrogen atoms, all one standard InChI.
      {"2-aminopurine", "N C N C C N C N C N",
       "1-2- 2-3: 3-4: 4-5: 5-6: 6-7: 7-8: 8-9: 9-10: 10-2: 9-5:", "",
       u"MWBWWFOAEOYUST-UHFFFAOYSA-N", u"C5H5N5"},
      {"2,6-diaminopurine", "N C N C N C N C N C N",
       "1-2- 2-3: 3-4: 4-5- 4-6: 6-7: 7-8: 8-9: 9-10: 10-11: 11-2: 10-6:", "",
       u"MSSXOMSJDRHRMC-UHFFFAOYSA-N", u"C5H6N6"},
      {"hypoxanthine", "O C N C N C N C N C",
       "1-2= 2-3: 3-4: 4-5: 5-6: 6-7: 7-8: 8-9: 9-10: 10-2: 10-6:", "",
       u"FDGQSTZJBFJUBT-UHFFFAOYSA-N", u"C5H4N4O"},
      {"1H-phosphole", "C C C P C", "1-2: 2-3: 3-4: 4-5: 5-1:", "", u"DJMUYABFXCIYSC-UHFFFAOYSA-N",
       u"C4H5P"},
      // Ring anions give the lone pair and take no hydrogen beyond their own; ring cations
      // of the chalcogens as S+ is read.
      {"1-methylsilolide", "C Si- C C C C", "1-2- 2-3: 3-4: 4-5: 5-6: 6-2:", "",
       u"FJDCYUWGGNKFJH-UHFFFAOYSA-N", u"C5H7Si(-)"},
      {"silolide", "Si- C C C C", "1-2: 2-3: 3-4: 4-5: 5-1:", "", u"MWRJLQQXQIRKCV-UHFFFAOYSA-N",
       u"C4H5Si(-)"},
      {"cyclopentadienide", "C- C C C C", "1-2: 2-3: 3-4: 4-5: 5-1:", "",
       u"SINKOGOPEQSHQD-UHFFFAOYSA-N", u"C5H5(-)"},
      {"sodium cyclopentadienide", "Na+ C- C C C C", "2-3: 3-4: 4-5: 5-6: 6-2:", "",
       u"OHUVHDUNQKJDKW-UHFFFAOYSA-N", u"C5H5Na"},
      {"stibolide", "Sb- C C C C", "1-2: 2-3: 3-4: 4-5: 5-1:", "", u"ABHORZNVVIRRQH-UHFFFAOYSA-N",
       u"C4H4Sb(-)"},
      {"1-methylthiophenium", "C S+ C C C C", "1-2- 2-3: 3-4: 4-5: 5-6: 6-2:", "",
       u"WRXCHKFRTJJEBX-UHFFFAOYSA-N", u"C5H7S(+)"},
      {"selenopyrylium", "C C C Se+ C C", "1-2: 2-3: 3-4: 4-5: 5-6: 6-1:", "",
       u"GSMVXZUBBCEROW-UHFFFAOYSA-N", u"C5H5Se(+)"},
      {"1-methylselenophenium", "C Se+ C C C C", "1-2- 2-3: 3-4: 4-5: 5-6: 6-2:", "",
       u"DFKSPDFCZVGACT-UHFFFAOYSA-N", u"C5H7Se(+)"},
      {"1-methyltellurophenium", "C Te+ C C C C", "1-2- 2-3: 3-4: 4-5: 5-6: 6-2:", "",
       u"XSUWLOWJAJVSFK-UHFFFAOYSA-N", u"C5H7Te(+)"},
      // The hydrogen on N4 gives the 4H-one, on N1 the 1H-one: two standard InChIs.
      {"pyrazolo[1,5-a]pyrimidin-7-one", "O C C C N C C C N N",
       "1-2= 2-3: 3-4: 4-5: 5-6: 6-7: 7-8: 8-9: 9-10: 10-2: 10-6:", "", u"", u"",
       RingHydrogenUnknownMessage},
      // Seven 3-methylpyrazoles, each hydrogen on either nitrogen: each ring's two places
      // give one standard InChI, compared ring by ring.
      {"seven 3-methylpyrazoles", SevenMethylpyrazoleAtoms, SevenMethylpyrazoleBonds, "",
       u"LRRYNRGGZSFSPZ-UHFFFAOYSA-N", u"C28H42N14"},
      // Five CH: no Kekule form and no atom to take a hydrogen.
      {"cyclopentadienyl", "C C C C C", "1-2: 2-3: 3-4: 4-5: 5-1:", "", u"", u"", NoKekuleMessage},
  };
  Run(cases, std::size(cases));
}

// Past the file's one budget the search refuses, naming the file; a small budget stands in
// for a file too complex for the usual one. Benzene's Kekule form needs no more.
TEST_F(SearchTables, PastItsBudgetAFileIsRefused) {
  const TSearchCase cases[] = {
      {"seven 3-methylpyrazoles", SevenMethylpyrazoleAtoms, SevenMethylpyrazoleBonds, "", u"",
       u"",
       u"The aromatic rings are too complex to resolve within the work allowed: the structure "
       u"cannot be named in mol-file %f"},
      {"benzene", "C C C C C C", "1-2: 2-3: 3-4: 4-5: 5-6: 6-1:", "", BenzeneKey, u"C6H6"},
  };
  // The larger file's reading paid, and a thousand steps more.
  const std::string larger = MolFileOf(cases[0].Atoms, cases[0].Bonds, 0, cases[0].Alias);
  Run(cases, std::size(cases), {WorkSteps::PerByteRead * int64_t(larger.size()) + 1000});
}

// Ring ions written with aromatic bonds, germanides without valence fields and boron rings
// without their B-H and N-H hydrogens: each ring atom counted once, as the hydrogens, the
// Kekule form and the pi-electron count all see it. Published keys and formulas.
TEST_F(SearchTables, RingIonsGermanidesAndBoronRingsGiveTheirKeys) {
  const TSearchCase cases[] = {
      // The carbocation is an empty orbital: it keeps its hydrogen and takes no double bond.
      {"tropylium", "C+ C C C C C C", "1-2: 2-3: 3-4: 4-5: 5-6: 6-7: 7-1:", "",
       u"OJOSABWCUVCSTQ-UHFFFAOYSA-N", u"C7H7(+)"},
      {"cyclopropenium", "C+ C C", "1-2: 2-3: 3-1:", "", u"IPKCFGQXHZKYLH-UHFFFAOYSA-N",
       u"C3H3(+)"},
      {"benzotropylium", "C C C C C C C C C+ C C",
       "1-2: 2-3: 3-4: 4-5: 5-6: 6-1: 6-7: 7-8: 8-9: 9-10: 10-11: 11-5:", "",
       u"MLDGXKUGDFIOFE-UHFFFAOYSA-N", u"C11H9(+)"},
      // Three-connected S+ gives its lone pair to the hydrogen count and the Huckel count
      // alike.
      {"1-methylthiazolium", "C S+ C C N C", "1-2- 2-3: 3-4: 4-5: 5-6: 6-2:", "",
       u"HIJAXFVRRXRSNN-UHFFFAOYSA-N", u"C4H6NS(+)"},
      // Germanium without a valence field keeps the low valence of tin and lead.
      {"trimethylgermanide", "Ge- C C C", "1-2- 1-3- 1-4-", "", u"JMAAQYYKDLNPMA-UHFFFAOYSA-N",
       u"C3H9Ge(-)"},
      {"1-methylgermolide", "C Ge- C C C C", "1-2- 2-3: 3-4: 4-5: 5-6: 6-2:", "",
       u"ZFLIHVHBYODFHV-UHFFFAOYSA-N", u"C5H7Ge(-)"},
      // Boron is an empty orbital with its hydrogen; the nitrogen atoms get theirs where the
      // ring needs them.
      {"1,2-azaborine", "B N C C C C", "1-2: 2-3: 3-4: 4-5: 5-6: 6-1:", "",
       u"OGZZEGWWYQKMSO-UHFFFAOYSA-N", u"C4H6BN"},
      {"borazine", "B N B N B N", "1-2: 2-3: 3-4: 4-5: 5-6: 6-1:", "",
       u"BGECDVWSWDRFSP-UHFFFAOYSA-N", u"H6B3N3"},
      {"borepin", "B C C C C C C", "1-2: 2-3: 3-4: 4-5: 5-6: 6-7: 7-1:", "",
       u"LYCCRAPWFYEFFC-UHFFFAOYSA-N", u"C6H7B"},
      {"1,3,2-benzodiazaborole", "B N C C N C C C C",
       "1-2: 2-3: 3-4: 4-5: 5-1: 3-6: 6-7: 7-8: 8-9: 9-4:", "", u"DGFIXNQWFVWUAC-UHFFFAOYSA-N",
       u"C6H7BN2"},
      // Three tetrazoles, each compared on its own: one standard InChI.
      {"1,3,5-tris(tetrazol-5-yl)benzene", "C C C C C C C N N N N C N N N N C N N N N",
       "1-2: 2-3: 3-4: 4-5: 5-6: 6-1: 1-7- 7-8: 8-9: 9-10: 10-11: 11-7: 3-12- 12-13: 13-14: "
       "14-15: 15-16: 16-12: 5-17- 17-18: 18-19: 19-20: 20-21: 21-17:",
       "", u"GFBCVHAPAZSJFG-UHFFFAOYSA-N", u"C9H6N12"},
  };
  Run(cases, std::size(cases));
}

// Hexaphyrin(1.1.1.1.1.1) with its six N-H (C30H24N6), written as a common toolkit writes
// it: all 42 bonds aromatic, the N-H hydrogens left out. The same drawing fits the forms
// with two and four N-H, other compounds, whose placements give different InChIs: refused,
// never the two-N-H compound's key.
TEST_F(SearchTables, HexaphyrinWithoutItsRingHydrogensIsRefused) {
  // Per pyrrole: N, C-alpha, C-beta, C-beta, C-alpha, then the meso CH to the next one.
  std::string atoms, bonds;
  for (int p = 0; p < 6; ++p) {
    const int b = 6 * p, next = 6 * ((p + 1) % 6) + 2;
    atoms += "N C C C C C ";
    for (auto [x, y] : {std::pair{b + 1, b + 2}, {b + 2, b + 3}, {b + 3, b + 4}, {b + 4, b + 5},
                        {b + 5, b + 1}, {b + 5, b + 6}, {b + 6, next}})
      bonds += std::to_string(x) + "-" + std::to_string(y) + ": ";
  }
  const TSearchCase cases[] = {
      {"hexaphyrin", atoms.c_str(), bonds.c_str(), "", u"", u"", RingHydrogenUnknownMessage},
  };
  Run(cases, std::size(cases));
}

// His6 (the hexahistidine tag) without stereo, its imidazole N-H hydrogens left out: each
// ring's two places give one standard InChI, compared ring by ring with the others held
// (not the 64 combinations of the rings' places). Published key and formula.
TEST_F(SearchTables, HexahistidineGivesItsKey) {
  // Per residue: N, CA, C, O, CB, CG, ND1, CE1, NE2, CD2; the chain's last C gets the OH.
  std::string atoms, bonds;
  auto bond = [&](int A, int B, char Kind) {
    bonds += std::to_string(A) + "-" + std::to_string(B) + Kind + " ";
  };
  for (int r = 0; r < 6; ++r) {
    const int b = 10 * r;
    atoms += "N C C O C C N C N C ";
    bond(b + 1, b + 2, '-');
    bond(b + 2, b + 3, '-');
    bond(b + 3, b + 4, '=');
    bond(b + 2, b + 5, '-');
    bond(b + 5, b + 6, '-');
    bond(b + 6, b + 7, ':');
    bond(b + 7, b + 8, ':');
    bond(b + 8, b + 9, ':');
    bond(b + 9, b + 10, ':');
    bond(b + 10, b + 6, ':');
    if (r > 0) bond(b - 7, b + 1, '-');
  }
  atoms += "O";
  bond(53, 61, '-');
  const TSearchCase cases[] = {
      {"His6", atoms.c_str(), bonds.c_str(), "", u"XSYUPRQVAHJETO-UHFFFAOYSA-N", u"C36H44N18O7"},
  };
  Run(cases, std::size(cases));
}

// Porphine as a common toolkit writes it (bond type 4, the N-H hydrogens not written, a
// real layout: the macrocycle's ring double bonds have a geometry in the standard InChI):
// the hydrogens take the opposite nitrogen atoms, each pyrrole ring keeping six electrons;
// the published key and formula.
TEST_F(DashboardSearch, PorphineWithoutItsRingHydrogensGivesItsPublishedKey) {
  static constexpr std::string_view porphine = R"MOL(porphine
     RDKit          2D

 24 28  0  0  0  0  0  0  0  0999 V2000
   -2.5664   -4.4315    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.1489   -4.9222    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.2442   -3.7258    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.6939   -3.5149    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.8894   -2.6089    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    4.3892   -2.6376    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    4.8799   -1.2201    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.8520    0.1715    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.4725    1.6227    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5666    2.8182    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5953    4.3180    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.1778    4.8087    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.2139    3.7808    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.6651    3.4013    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.8606    2.4954    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -4.3603    2.5241    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -4.8510    1.1066    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -3.8232   -0.2851    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -3.4437   -1.7363    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.5377   -2.9318    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.1025   -2.4956    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
   -3.6184    1.2009    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    1.2721    3.5761    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    3.6473   -1.3144    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0
  2  3  1  0
  3  4  4  0
  4  5  4  0
  5  6  4  0
  6  7  4  0
  7  8  4  0
  8  9  4  0
  9 10  4  0
 10 11  1  0
 11 12  2  0
 12 13  1  0
 13 14  4  0
 14 15  4  0
 15 16  4  0
 16 17  4  0
 17 18  4  0
 18 19  4  0
 19 20  4  0
 20 21  4  0
 18 22  4  0
 13 23  4  0
  8 24  4  0
 20  1  1  0
 21  3  4  0
 24  5  4  0
 23 10  4  0
 22 15  4  0
M  END
)MOL";
  StartChemistry();
  SetSearchChemistry(NewSearchChemistry(TSearchLimits{}));
  AskEveryTime = false;
  std::FILE* f = std::fopen(FMolFile.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(std::string(porphine).c_str(), f);
  std::fclose(f);
  for (int32_t mode : {smExactStructure, smFormula}) {
    SCOPED_TRACE(mode);
    SearchMode = mode;
    FLog.Opened.clear();
    EXPECT_TRUE(Search()) << plat::Utf16ToUtf8(LastError());
    EXPECT_EQ(FLog.Opened,
              std::vector<std::u16string>{DashboardAddress(
                  mode, mode == smExactStructure ? u"RKCAIXNGYQCCAL-CEVVSZFKSA-N" : u"",
                  mode == smExactStructure ? u"" : u"C20H14N4")});
  }
}

// Query bonds stand for several bonds: no one compound, in any mode.
TEST_F(SearchTables, QueryBondsAreRefused) {
  const std::u16string query =
      u"The structure has query features (query bonds): it cannot be named in mol-file %f";
  const TSearchCase cases[] = {
      {"toluene, ring bond single or aromatic", "C C C C C C C",
       "1-2^ 2-3: 3-4: 4-5: 5-6: 6-1: 6-7-", "", u"", u"", query},
      {"ethylbenzene, any bond to the methyl", "C C C C C C C C",
       "1-2: 2-3: 3-4: 4-5: 5-6: 6-1: 6-7- 7-8~", "", u"", u"", query},
  };
  Run(cases, std::size(cases));
}

// V3000 files: an "any" bond, and a single bond that must lie in a ring (topology), to
// toluene's methyl. The box and the last error name the file.
TEST_F(DashboardSearch, QueryBondsOfV3000FilesAreRefused) {
  StartChemistry();
  SetSearchChemistry(NewSearchChemistry(TSearchLimits{}));
  AskEveryTime = false;
  const std::u16string refusal =
      u"The structure has query features (query bonds): it cannot be named in mol-file " +
      plat::Utf8ToUtf16(FMolFile);
  for (const char* methylBond : {"M  V30 7 8 6 7\n", "M  V30 7 1 6 7 TOPO=1\n"}) {
    SCOPED_TRACE(methylBond);
    std::string text =
        "toluene\n  toolkit\n\n  0  0  0     0  0            999 V3000\n"
        "M  V30 BEGIN CTAB\nM  V30 COUNTS 7 7 0 0 0\nM  V30 BEGIN ATOM\n"
        "M  V30 1 C 0 0 0 0\nM  V30 2 C 1.5 0 0 0\nM  V30 3 C 2.2 1.3 0 0\n"
        "M  V30 4 C 1.5 2.6 0 0\nM  V30 5 C 0 2.6 0 0\nM  V30 6 C -0.7 1.3 0 0\n"
        "M  V30 7 C -2.2 1.3 0 0\nM  V30 END ATOM\nM  V30 BEGIN BOND\n"
        "M  V30 1 4 1 2\nM  V30 2 4 2 3\nM  V30 3 4 3 4\nM  V30 4 4 4 5\nM  V30 5 4 5 6\n"
        "M  V30 6 4 6 1\n";
    text += std::string(methylBond) + "M  V30 END BOND\nM  V30 END CTAB\nM  END\n";
    std::FILE* f = std::fopen(FMolFile.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
    for (int32_t mode : {smExactStructure, smFormula}) {
      SCOPED_TRACE(mode);
      SearchMode = mode;
      FLog.Boxes.clear();
      EXPECT_FALSE(Search());
      EXPECT_EQ(FLog.Boxes, std::vector<std::u16string>{u"Error: " + refusal});
      EXPECT_EQ(LastError(), refusal);
    }
  }
  EXPECT_TRUE(FLog.Opened.empty());
}

// Query atoms stand for several atoms or skeletons: a "*" atom bonded inside the structure,
// and atom query properties that are on (ring-bond count, substitution count,
// unsaturation), in V2000 and V3000 files, are refused in both modes naming the file; the
// same properties set to 0 (off) leave toluene. The refusal says what it found.
TEST_F(DashboardSearch, QueryAtomsAreRefused) {
  StartChemistry();
  SetSearchChemistry(NewSearchChemistry(TSearchLimits{}));
  AskEveryTime = false;
  auto refusal = [&](std::u16string_view Found) {
    return u"The structure has query features (" + std::u16string(Found) +
           u"): it cannot be named in mol-file " + plat::Utf8ToUtf16(FMolFile);
  };
  auto v2000 = [](const char* Symbol6, const std::string& Props, char MethylBond = '1') {
    return std::string("toluene\n  toolkit\n\n  7  7  0  0  0  0  0  0  0  0999 V2000\n") +
           "    0.0000    0.0000    0.0000 C   0  0\n    1.5000    0.0000    0.0000 C   0  0\n"
           "    2.2000    1.3000    0.0000 C   0  0\n    1.5000    2.6000    0.0000 C   0  0\n"
           "    0.0000    2.6000    0.0000 C   0  0\n   -0.7000    1.3000    0.0000 " +
           Symbol6 +
           "   0  0\n   -2.2000    1.3000    0.0000 C   0  0\n"
           "  1  2  4  0\n  2  3  4  0\n  3  4  4  0\n  4  5  4  0\n  5  6  4  0\n  6  1  4  0\n"
           "  6  7  " + MethylBond + "  0\n" +
           Props + "M  END\n";
  };
  auto v3000 = [](const std::string& MethylKeys) {
    return "toluene\n  toolkit\n\n  0  0  0     0  0            999 V3000\n"
           "M  V30 BEGIN CTAB\nM  V30 COUNTS 7 7 0 0 0\nM  V30 BEGIN ATOM\n"
           "M  V30 1 C 0 0 0 0\nM  V30 2 C 1.5 0 0 0\nM  V30 3 C 2.2 1.3 0 0\n"
           "M  V30 4 C 1.5 2.6 0 0\nM  V30 5 C 0 2.6 0 0\nM  V30 6 C -0.7 1.3 0 0\n"
           "M  V30 7 C -2.2 1.3 0 0" +
           MethylKeys +
           "\nM  V30 END ATOM\nM  V30 BEGIN BOND\n"
           "M  V30 1 4 1 2\nM  V30 2 4 2 3\nM  V30 3 4 3 4\nM  V30 4 4 4 5\nM  V30 5 4 5 6\n"
           "M  V30 6 4 6 1\nM  V30 7 1 6 7\nM  V30 END BOND\nM  V30 END CTAB\nM  END\n";
  };
  struct Case {
    const char* What;
    std::string Text;
    const char16_t* Found; // what the refusal names; none: toluene
  } cases[] = {
      {"ring-bond count", v2000("C", "M  RBC  1   7   2\n"), u"query atoms"},
      {"substitution count", v2000("C", "M  SUB  1   1   3\n"), u"query atoms"},
      {"unsaturation", v2000("C", "M  UNS  1   7   1\n"), u"query atoms"},
      {"properties off", v2000("C", "M  RBC  1   7   0\nM  SUB  1   1   0\n"), nullptr},
      {"V3000 ring-bond count", v3000(" RBCNT=2"), u"query atoms"},
      {"V3000 substitution count", v3000(" SUBST=3"), u"query atoms"},
      {"V3000 unsaturation", v3000(" UNSAT=1"), u"query atoms"},
      {"V3000 properties off", v3000(" RBCNT=0 UNSAT=0"), nullptr},
      {"a wildcard atom in the ring", v2000("*", ""), u"query atoms"},
      {"an any bond to the methyl", v2000("C", "", '8'), u"query bonds"},
      {"both", v2000("*", "M  UNS  1   7   1\n", '8'), u"query atoms and query bonds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteMolFile(c.Text);
    for (int32_t mode : {smExactStructure, smFormula}) {
      SCOPED_TRACE(mode);
      SearchMode = mode;
      FLog.Opened.clear();
      if (c.Found) {
        EXPECT_FALSE(Search());
        EXPECT_EQ(LastError(), refusal(c.Found));
        EXPECT_TRUE(FLog.Opened.empty());
      } else {
        const bool byKey = mode == smExactStructure;
        EXPECT_TRUE(Search()) << plat::Utf16ToUtf8(LastError());
        EXPECT_EQ(FLog.Opened, std::vector<std::u16string>{DashboardAddress(
                                   mode, byKey ? u"YXFVVABEGXRONW-UHFFFAOYSA-N" : u"",
                                   byKey ? u"" : u"C7H8")});
      }
    }
  }
}

// A chain molecule drawn with all its hydrogens as atoms, written as a V3000 file.
class TDrawnWithHydrogens {
public:
  // A new atom with Hydrogens hydrogen atoms, bonded to To (none for 0) with Order.
  int Add(const char* Symbol, int Hydrogens, int To = 0, int Order = 1) {
    const double x = 1.3 * double(FAtoms.size());
    const int a = Atom(Symbol, x, 0);
    if (To) FBonds.push_back({To, a, Order});
    for (int k = 0; k < Hydrogens; ++k) FBonds.push_back({a, Atom("H", x, k ? -1.0 : 1.0), 1});
    return a;
  }
  size_t AtomsCount() const { return FAtoms.size(); }
  std::string V3000() const {
    std::string text = "drawn\n  toolkit\n\n  0  0  0     0  0            999 V3000\n"
                       "M  V30 BEGIN CTAB\nM  V30 COUNTS " +
                       std::to_string(FAtoms.size()) + " " + std::to_string(FBonds.size()) +
                       " 0 0 0\nM  V30 BEGIN ATOM\n";
    char line[96];
    for (size_t i = 0; i < FAtoms.size(); ++i) {
      std::snprintf(line, sizeof line, "M  V30 %zu %s %.2f %.2f 0 0\n", i + 1,
                    FAtoms[i].Symbol, FAtoms[i].X, FAtoms[i].Y);
      text += line;
    }
    text += "M  V30 END ATOM\nM  V30 BEGIN BOND\n";
    for (size_t i = 0; i < FBonds.size(); ++i) {
      std::snprintf(line, sizeof line, "M  V30 %zu %d %d %d\n", i + 1, FBonds[i].Order,
                    FBonds[i].A, FBonds[i].B);
      text += line;
    }
    return text + "M  V30 END BOND\nM  V30 END CTAB\nM  END\n";
  }

private:
  struct TDrawnAtom {
    const char* Symbol;
    double X, Y;
  };
  struct TDrawnBond {
    int A, B, Order;
  };
  int Atom(const char* Symbol, double X, double Y) {
    FAtoms.push_back({Symbol, X, Y});
    return int(FAtoms.size());
  }
  std::vector<TDrawnAtom> FAtoms;
  std::vector<TDrawnBond> FBonds;
};

// Large molecules drawn with all their hydrogens (V3000): the plain hydrogens reach the
// InChI library as counts, so that polyethylene glycol of 300 units (2103 atoms, 901
// besides hydrogen) and polyalanine of 160 residues without stereo (1603 atoms, 801 besides
// hydrogen) get their published keys and formulas. C1100H2202 passes the library's limit
// even so: the exact-structure search refuses it with the library's reason, naming the
// file; the formula needs no InChI and is searched.
TEST_F(DashboardSearch, LargeMoleculesWithExplicitHydrogens) {
  StartChemistry();
  TWorkLedger ledger;
  SetSearchChemistry(NewSearchChemistry({WorkSteps::File, WorkSteps::BackstopMs, &ledger}));
  AskEveryTime = false;
  TDrawnWithHydrogens peg;
  int last = peg.Add("O", 1);
  for (int u = 0; u < 300; ++u) {
    last = peg.Add("C", 2, last);
    last = peg.Add("C", 2, last);
    last = peg.Add("O", 0, last);
  }
  peg.Add("H", 0, last);
  TDrawnWithHydrogens alanines;
  last = 0;
  for (int r = 0; r < 160; ++r) {
    const int ca = alanines.Add("C", 1, alanines.Add("N", r ? 1 : 2, last));
    alanines.Add("C", 3, ca);
    last = alanines.Add("C", 0, ca);
    alanines.Add("O", 0, last, 2);
  }
  alanines.Add("O", 1, last);
  TDrawnWithHydrogens alkane;
  last = alkane.Add("C", 3);
  for (int i = 1; i < 1099; ++i) last = alkane.Add("C", 2, last);
  alkane.Add("C", 3, last);
  ASSERT_EQ(peg.AtomsCount(), 2103u);
  ASSERT_EQ(alanines.AtomsCount(), 1603u);
  ASSERT_EQ(alkane.AtomsCount(), 3302u);
  const std::u16string tooLarge =
      u"InChI does not support structures with 1024 atoms and more (1100 atoms after 2202 hydrogens as counts) in mol-file " +
      plat::Utf8ToUtf16(FMolFile);
  struct Case {
    const char* What;
    const TDrawnWithHydrogens& Mol;
    std::u16string Key, Formula;
  } cases[] = {
      {"PEG-300", peg, u"LCQYLBNJPCTZAI-UHFFFAOYSA-N", u"C600H1202O301"},
      {"polyalanine", alanines, u"HVHQKIAFTYPJPP-UHFFFAOYSA-N", u"C480H802N160O161"},
      {"C1100 alkane", alkane, u"", u"C1100H2202"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteMolFile(c.Mol.V3000());
    for (int32_t mode : {smExactStructure, smFormula}) {
      SCOPED_TRACE(mode);
      SearchMode = mode;
      FLog.Opened.clear();
      FLog.Boxes.clear();
      const bool byKey = mode == smExactStructure;
      // Large as they are, they spend a small share of the file's budget.
      auto spent = [&] {
        const int64_t used = ledger.Used();
        EXPECT_LT(used, WorkSteps::File / OrdinaryShare);
        std::printf("%s, mode %d: %lld steps\n", c.What, int(mode), static_cast<long long>(used));
      };
      if (byKey && c.Key.empty()) {
        EXPECT_FALSE(Search());
        spent();
        EXPECT_EQ(LastError(), tooLarge);
        EXPECT_EQ(FLog.Boxes, std::vector<std::u16string>{u"Error: " + tooLarge});
        EXPECT_TRUE(FLog.Opened.empty());
        continue;
      }
      EXPECT_TRUE(Search()) << plat::Utf16ToUtf8(LastError());
      spent();
      EXPECT_EQ(FLog.Opened, std::vector<std::u16string>{DashboardAddress(
                                 mode, byKey ? c.Key : u"", byKey ? u"" : c.Formula)});
    }
  }
}

// A radical marker of 0 marks nothing: methane reaches the InChI library as methane.
TEST_F(SearchTables, ARadicalMarkerOfZeroMarksNothing) {
  plat::test::TScopedSet noMarker(GlobalMolParams().RadicalCharge, 0);
  const TSearchCase cases[] = {
      {"methane", "C", "", "", u"VNWKTOKETHGBQD-UHFFFAOYSA-N", u"CH4"},
      {"ethanol", "C C O", "1-2- 2-3-", "", u"LFQSCWFLJHTTHZ-UHFFFAOYSA-N", u"C2H6O"},
  };
  Run(cases, std::size(cases));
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
// ---- The browser application through COM: the stand-in's class object ----

#include "platform/testsupport/browserstandin.h"
#include "platform/testsupport/scopedset.h"

namespace {

class BrowserThroughCom : public AddOnFixture {
protected:
  void SetUp() override {
    AddOnFixture::SetUp();
    BrowserOpener = FOldBrowser; // the real one
    FComStarted = plat::ComInitThread();
    FStandIn = std::make_unique<plat::test::TBrowserStandIn>();
    ASSERT_TRUE(FStandIn->Registered());
  }
  void TearDown() override {
    FStandIn.reset();
    if (FComStarted) plat::ComDoneThread();
    AddOnFixture::TearDown();
  }
  const plat::test::TBrowserStandInLog& Browser() const { return FStandIn->Log(); }
  std::unique_ptr<plat::test::TBrowserStandIn> FStandIn;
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
  EXPECT_EQ(Browser().Created, 3);
  EXPECT_EQ(Browser().Released, 3); // the windows stay with the user; the library lets go
  EXPECT_EQ(Browser().Visible,
            (std::vector<int16_t>{plat::VariantTrue, plat::VariantTrue, plat::VariantTrue}));
  ASSERT_EQ(Browser().Navigated.size(), 3u);
  EXPECT_EQ(Browser().Navigated[0], DashboardResults + u"utf8=%E2%9C%93&search=" + BenzeneKey);
  EXPECT_EQ(Browser().Navigated[1], DashboardResults + u"formula=1&isotopes=1&search=%43%36%48%36");
  EXPECT_EQ(Browser().Navigated[2], DashboardResults + u"formula=1&isotopes=0&search=%43%36%48%36");
  EXPECT_EQ(Browser().Flags, (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(BrowserThroughCom, CancelCreatesNoBrowser) {
  UseChemistry(BenzeneKey, u"C6H6");
  UseDialog(2, 1, true);
  EXPECT_TRUE(Search());
  EXPECT_EQ(Browser().Created, 0);
}

#endif
