#include "chemcalc/propsdll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chemcalc/clean_testutil.h"
#include "chemcalc/propsstandin.h"
#include "chemcalc/stereo_fixtures.h"
#include "chemfiles/coll3000.h"
#include "chemfiles/ctab3000.h"

namespace {

using cleantest::CleanTest;

// ---- A fake library ----

const char* fakeList = "a/b;Average Mass/c;";
int32_t TBX_STDCALL FakeInfo(char* Buf, int32_t Size) {
  const int32_t n = int32_t(std::strlen(fakeList));
  // Without a buffer the answer is the length alone, 19 for this list, terminator not counted.
  if (!Buf) return n;
  // n + 1 takes the terminator along: 20 bytes for this list when Size allows it.
  std::memcpy(Buf, fakeList, size_t(std::min(n + 1, Size)));
  return n;
}

// Marks "R", "?" and "r" on atoms 1, 2 and 3, and one on atom 99.
const char* fakeMarks[] = {"R", "?", "r", "S"};
// Runs parallel to fakeMarks. FakeItem indexes both unchecked, so both need as many entries as
// FakeCount answers.
const int32_t fakeAtoms[] = {1, 2, 3, 99};
// The handle is any non-null number; the fakes never look behind it.
TSMHandle TBX_STDCALL FakeGen(const char*, int32_t, int32_t) { return reinterpret_cast<TSMHandle>(7); }
TSMHandle TBX_STDCALL FakeGenOld(const char*, int32_t) { return reinterpret_cast<TSMHandle>(7); }
int32_t TBX_STDCALL FakeCount(TSMHandle) { return 4; }
int32_t TBX_STDCALL FakeItem(TSMHandle, int32_t I, int32_t* Num, char* Buf, int32_t Size) {
  *Num = fakeAtoms[I];
  // strncpy fills the rest of Size with zeros, so a one-letter mark ends properly when Size is 2
  // or more.
  std::strncpy(Buf, fakeMarks[I], size_t(Size));
  return 0;
}
// SetUp puts this back to 0, so a fixture test sees its own disposals alone.
int disposed = 0;
void TBX_STDCALL FakeDispose(TSMHandle) { ++disposed; }

std::string textGiven;
// Stands for the molfile-text writer: the text the test put there.
std::string TestText(TMolecule*, uint32_t, std::u16string& Error) {
  // An empty text plays the failed conversion, which reports its reason through Error.
  if (textGiven.empty()) Error = u"no text";
  return textGiven;
}

class PropsDll : public CleanTest {
protected:
  void SetUp() override {
    CleanTest::SetUp();
    // The hook is shared by the whole process, so TearDown must put the real conversion back or
    // later tests would get textGiven.
    PropsMolfileTextHook = TestText;
    textGiven = "molfile";
    disposed = 0;
  }
  void TearDown() override {
    PropsMolfileTextHook = &PropsMolfileText;
    CleanTest::TearDown();
  }
};

TEST(PropsList, EntriesCountAndMassPropertiesHide) {
  TPropsEntries e;
  e.GetPropertiesInfo = &FakeInfo;
  TMolvanePropsDLL dll(e);
  EXPECT_EQ(dll.GetPropertiesInfo(), u"a/b;Average Mass/c;");
  // Two ";" make two entries, so index 2 below is already past the end.
  EXPECT_EQ(dll.GetPropertiesCount(), 2);
  EXPECT_EQ(dll.GetPropName(0, false), u"a");
  EXPECT_EQ(dll.GetPropShortName(0), u"b");
  // A hidden mass property keeps its index: entry 1 answers empty here and is found at the same
  // index once allowed.
  EXPECT_EQ(dll.GetPropFullNames(1, false), u"");
  EXPECT_EQ(dll.GetPropName(1, true), u"Average Mass");
  EXPECT_EQ(dll.GetPropShortName(1), u"c");
  EXPECT_EQ(dll.GetPropFullNames(2, true), u"");
  EXPECT_EQ(TMolvanePropsDLL::GetPropNameFromFullName(u"x/y"), u"x");
}

TEST(PropsList, MissingEntriesAnswerEmptyOrFalse) {
  TMolvanePropsDLL dll(TPropsEntries{});
  std::u16string res = u"old", msg;
  double r = 0, err = 0;
  EXPECT_EQ(dll.GetPropertiesCount(), 0);
  EXPECT_FALSE(dll.CalculateProperty(0, nullptr, res));
  // The old text is cleared even though the calculation failed.
  EXPECT_TRUE(res.empty());
  EXPECT_FALSE(dll.CalculatePropertyMath(0, nullptr, r, err, res));
  EXPECT_FALSE(dll.CalculatePropertyCustom(0, nullptr, res));
  EXPECT_EQ(dll.GetLastError(), u"");
  EXPECT_EQ(dll.CreatePropertiesMenu(100), nullptr);
  EXPECT_EQ(dll.GenStereoMarksWithOptions("x", false, 5), nullptr);
  // With no library entry to ask, the binding still answers true and supplies its own message.
  EXPECT_TRUE(dll.GetLastSMError(msg));
  EXPECT_EQ(msg, u"Stereo marks are not supported in the current version of QUORVEL.DLL");
  EXPECT_FALSE(dll.ChangeStereoOptions(1));
}

// GenerateStereoMarks alone is left out. The handle still comes through, but the count answers -1
// and the items nothing, although their entries are set.
TEST_F(PropsDll, WithoutGenerateStereoMarksAHandleGivesNoMarks) {
  TPropsEntries e;
  e.GenStereoMarksWithOptions = &FakeGen;
  e.GetSMCount = &FakeCount;
  e.GetSMItem = &FakeItem;
  e.DisposeSM = &FakeDispose;
  TMolvanePropsDLL dll(e);
  EXPECT_NE(dll.GenStereoMarksWithOptions("x", false, 5), nullptr);
  EXPECT_EQ(dll.GetSMCount(reinterpret_cast<TSMHandle>(7)), -1);
  // Starts at 5 so that the reset to 0 on failure can be seen.
  int32_t num = 5;
  EXPECT_EQ(dll.GetSMItem(reinterpret_cast<TSMHandle>(7), 0, num), u"");
  EXPECT_EQ(num, 0);

  auto m = ReadMol(stereotest::k_l_alanine);
  TStereoChecker checker(&dll);
  std::u16string error;
  auto marks = checker.GetMolStereoMarks(m.get(), error, 5);
  ASSERT_TRUE(marks);
  // No marks is an empty collection here, not nil; nil is kept for a failure with a reason.
  EXPECT_EQ(marks->Count(), 0);
  EXPECT_EQ(disposed, 0); // DisposeSM needs the full set of entries as well
}

// Every atom has no group of its own.
class TNoGroups : public TAbstractEnhStereoCollector {
public:
  bool GetAtomStereoGroup(TMolecule*, const TAtom* Atom, std::u16string& Group,
                          int32_t& Number) override {
    // An empty group is what sends a chiral atom to "abs"; Number is the 1-based number listed
    // there.
    Group.clear();
    Number = Atom->Num;
    return true;
  }
  bool MolHasEnhStereo(TMolecule*) override { return true; }
};

TEST_F(PropsDll, CapitalAndUnknownMarksJoinAbs) {
  TPropsEntries e;
  e.GenerateStereoMarks = &FakeGenOld;
  e.GenStereoMarksWithOptions = &FakeGen;
  e.GetSMCount = &FakeCount;
  e.GetSMItem = &FakeItem;
  e.DisposeSM = &FakeDispose;
  TMolvanePropsDLL dll(e);
  auto m = ReadMol(stereotest::k_l_alanine);

  TStereoChecker checker(&dll);
  std::u16string error;
  auto marks = checker.GetMolStereoMarks(m.get(), error, 5);
  ASSERT_TRUE(marks);
  EXPECT_EQ(marks->Count(), 3); // atom 99 dropped
  EXPECT_EQ(marks->GetMark(m->AtomPtr(0)), u"R");
  // The checker gives the handle back once it has read the marks.
  EXPECT_EQ(disposed, 1);
  // Index i is atom i + 1: "R" and "?" count as chiral, "r" on atom 3 does not, and atom 4 has no
  // mark.
  const bool chiral[] = {true, true, false, false};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(marks->IsChiral(m->AtomPtr(i)), chiral[i]);
  }

  TNoGroups collector;
  // Replacing the checker binds the collector to the fake library. dll is borrowed and has to
  // outlive it.
  collector.FStereoChecker = std::make_unique<TStereoChecker>(&dll);
  auto coll = collector.GetCollection(m.get());
  ASSERT_EQ(coll->Count(), 1);
  EXPECT_EQ(coll->At(0)->AttrName, u"abs");
  // Atom 3 carries "r" and stays out, though it has a mark.
  EXPECT_EQ(coll->At(0)->AtomNums, (TDynInt32Array{1, 2}));

  // A molecule without molfile text: no marks, the conversion's error.
  textGiven.clear();
  EXPECT_FALSE(checker.GetMolStereoMarks(m.get(), error, 5));
  EXPECT_EQ(error, u"no text");
}

TEST_F(PropsDll, StandInMarksCipLetters) {
  TMolvanePropsDLL dll(*PropsStandInEntries());
  ASSERT_TRUE(dll.SupportStereoMarks());
  struct TCase {
    std::string_view Mol;
    const char16_t* Mark; // on the alpha carbon, atom 2; nil for none
  };
  // Mirror images: the same atom must change its letter, which a fixed answer would not do.
  const TCase cases[] = {{stereotest::k_l_alanine, u"S"}, {stereotest::k_d_alanine, u"R"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Mol.substr(0, 9)));
    TSMHandle h = dll.GenStereoMarksWithOptions(std::string(c.Mol), false, 5);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(dll.GetSMCount(h), 1);
    int32_t num = 0;
    EXPECT_EQ(dll.GetSMItem(h, 0, num), c.Mark);
    EXPECT_EQ(num, 2);
    dll.DisposeSM(h);
    // -1 tells an unknown handle from a valid one without marks, which gives 0 as for glycine
    // below.
    EXPECT_EQ(dll.GetSMCount(h), -1); // disposed: unknown
  }
  // Glycine: no centre.
  const std::string glycine = R"MOL(glycine
  -ISIS-  01012412002D

  5  4  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 N   0  0
    0.8660    0.5000    0.0000 C   0  0
    1.7321    0.0000    0.0000 C   0  0
    1.7321   -1.0000    0.0000 O   0  0
    2.5981    0.5000    0.0000 O   0  0
  1  2  1  0
  2  3  1  0
  3  4  2  0
  3  5  1  0
M  END
)MOL";
  TSMHandle h = dll.GenStereoMarksWithOptions(glycine, false, 5);
  // A readable structure without a centre still gets a handle; a null handle is left for text that
  // cannot be read, as checked last.
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(dll.GetSMCount(h), 0);
  dll.DisposeSM(h);
  EXPECT_EQ(dll.GenStereoMarksWithOptions("not a molfile", false, 5), nullptr);
  EXPECT_FALSE(dll.GetLastSMError().empty());
}

// L-alanine in group "&1" beside (R)-butan-2-ol, whose centre has no group.
constexpr std::string_view k_alanine_and_butanol_v3000 = R"MOL(alanine and butanol
  -ISIS-  01012412002D

  0  0  0     0  0            999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 11 9 0 0 1
M  V30 BEGIN ATOM
M  V30 1 C 0.8660 1.5000 0.0000 0
M  V30 2 C 0.0000 1.0000 0.0000 0
M  V30 3 C -0.8660 1.5000 0.0000 0
M  V30 4 O -0.8660 2.5000 0.0000 0
M  V30 5 O -1.7321 1.0000 0.0000 0
M  V30 6 N 0.0000 0.0000 0.0000 0
M  V30 7 C 7.7321 1.0000 0.0000 0
M  V30 8 C 6.8660 1.5000 0.0000 0
M  V30 9 C 6.0000 1.0000 0.0000 0
M  V30 10 C 5.1340 1.5000 0.0000 0
M  V30 11 O 6.0000 0.0000 0.0000 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 2 1 CFG=3
M  V30 2 1 2 3
M  V30 3 1 2 6
M  V30 4 2 3 4
M  V30 5 1 3 5
M  V30 6 1 7 8
M  V30 7 1 8 9
M  V30 8 1 9 10 CFG=3
M  V30 9 1 9 11
M  V30 END BOND
M  V30 BEGIN COLLECTION
M  V30 MDLV30/STERAC1 ATOMS=(1 2)
M  V30 END COLLECTION
M  V30 END CTAB
M  END
)MOL";

// The start-up as the builds run it. The product (Windows) has only the company library,
// which the tests' root folder does not hold: no marks, so the written V3000 keeps the
// molecule's own group alone. The native build marks through the stand-in, and the other
// centre joins "abs".
TEST_F(PropsDll, StartUpDecidesWhetherTheStandInMarks) {
  InitCTab3000();
  InitPropsDll();
  // The hook hands this text to the library whichever molecule asks, so it has to be the one m is
  // read from for the atom numbers to agree.
  textGiven = std::string(k_alanine_and_butanol_v3000);
  auto m = ReadMol(k_alanine_and_butanol_v3000);
  ASSERT_TRUE(m);
#ifdef _WIN32
  EXPECT_EQ(PropsLibraryStandIn, nullptr);
  const TDynInt32Array unlabelled;
#else
  EXPECT_EQ(PropsLibraryStandIn, PropsStandInEntries());
  // Atom 9 is the butanol centre. Atom 2 is chiral too but already belongs to a group.
  const TDynInt32Array unlabelled{9};
#endif
  EXPECT_EQ(UnlabelledChiralAtomsHook(*m), unlabelled);
  auto coll = CollectMolEnhStereo(*m);
  ASSERT_TRUE(coll);
  TEnhStereo* abs = coll->GetAttr(u"abs");
  // A missing "abs" group counts as an empty list, so one comparison serves both builds.
  EXPECT_EQ(abs ? abs->AtomNums : TDynInt32Array{}, unlabelled);
  std::optional<std::string> text = MolToMolfileText(m.get(), 0);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("M  V30 MDLV30/STERAC1 ATOMS=(1 2)"), std::string::npos) << *text;
  // The "abs" block must appear exactly when there are unlabelled atoms to put in it.
  EXPECT_EQ(text->find("MDLV30/STEABS") != std::string::npos, !unlabelled.empty()) << *text;
  DonePropsDll();
  EXPECT_EQ(UnlabelledChiralAtomsHook, nullptr);
  EXPECT_EQ(PropsLibraryStandIn, nullptr);
  // Without the stand-in a binding needs the library itself.
  EXPECT_THROW(TMolvanePropsDLL(), EFail);
  DoneCTab3000();
}

} // namespace
