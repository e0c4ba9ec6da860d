#include "molecule/radicals.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/bufstreams.h"
#include "core/memstreams.h"
#include "core/zyxwinutils.h"
#include "molecule/atomparams.h"
#include "molecule/bioseq_testutil.h"
#include "molecule/elements.h"
#include "molecule/explabels.h"
#include "molecule/fromtext.h"
#include "molecule/labels_testutil.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/molstore.h"
#include "molecule/userbioseq.h"
#include "platform/files.h"
#include "platform/unicode.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Written(TMemStream& S) { return Bytes(S.RawMemory(), S.RawMemory() + S.GetSize()); }

std::unique_ptr<TRealStoreMolecule> Compact(std::initializer_list<std::u16string_view> Names) {
  auto m = std::make_unique<TRealStoreMolecule>();
  for (auto n : Names) m->AddAtom(*NewAtomRecord(m->AtomsCount() + 1, n));
  return m;
}

class Radicals : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InitElements();
    InitAtomParams();
    InitMolStore();
  }
  static void TearDownTestSuite() {
    DoneMolStore();
    DoneAtomParams();
  }
};

// A methyl with the label Label on its second atom, drawn to the right of the carbon or below
// it.
std::unique_ptr<TMolecule> LabelledMethyl(std::u16string_view Label, bool Right) {
  auto m = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
  m->SetLongName(2, Label);
  TAtom& a = *m->AtomPtr(1);
  a.X = Right ? 1000 : 0;
  a.Y = Right ? 0 : -1000;
  return m;
}

// The label hooks carry the budget they are given: each molecule's labels, read through
// GetAtomLabelMol on either side of their atom, are paid from that molecule's budget, what the
// reader says it spent and nothing more, and from no other; a budget the reader runs out is
// the molecule's, ended in the labels' stage, and the label is not kept.
TEST_F(ShippedLabelRulesTest, TheLabelHooksPayFromTheBudgetTheyAreGiven) {
  InitRadicals();
  std::unique_ptr<TMolecule> left = LabelledMethyl(u"CO2Et", false);
  std::unique_ptr<TMolecule> right = LabelledMethyl(u"NMe2", true);
  TWorkBudget leftBudget, rightBudget;
  ASSERT_NE(left->GetAtomLabelMol(2, leftBudget), nullptr);
  const int64_t leftPaid = LastLabelWork().Spent;
  ASSERT_NE(right->GetAtomLabelMol(2, rightBudget), nullptr);
  const int64_t rightPaid = LastLabelWork().Spent;
  EXPECT_GT(leftPaid, 0);
  EXPECT_GT(rightPaid, 0);
  EXPECT_EQ(leftBudget.Used(), leftPaid);
  EXPECT_EQ(leftBudget.SpentOn(TWorkKind::Labels), leftPaid);
  EXPECT_EQ(rightBudget.Used(), rightPaid);
  EXPECT_EQ(rightBudget.SpentOn(TWorkKind::Labels), rightPaid);
  // Drawn to the right, the label went through the right side's hook: kept beside the list.
  EXPECT_NE(left->ExpandedLabels()->FindItem(u"CO2Et"), nullptr);
  EXPECT_EQ(right->ExpandedLabels()->FindItem(u"NMe2"), nullptr);

  for (const bool side : {false, true}) {
    SCOPED_TRACE(side ? "drawn to the right" : "drawn below");
    std::unique_ptr<TMolecule> m = LabelledMethyl(u"CH2CH2OH", side);
    TWorkBudget tight(5);
    EXPECT_EQ(m->GetAtomLabelMol(2, tight), nullptr);
    EXPECT_TRUE(tight.Spent());
    EXPECT_EQ(tight.EndedIn(), TWorkKind::Labels);
    EXPECT_EQ(m->ExpandedLabels()->FindItem(u"CH2CH2OH"), nullptr);
    TWorkBudget enough;
    EXPECT_NE(m->GetAtomLabelMol(2, enough), nullptr) << "read again within a budget that pays";
  }
  DoneRadicals();
}

TEST_F(Radicals, CompactFormOfMethane) {
  auto m = Compact({u"C"});
  m->AtomPtr(0)->nH = 4;
  TMemStream s;
  m->Store(s, false);
  // Collection header (count 1, limit 20, delta 20), carbon 06 with 4 H and charge 0, no
  // bonds.
  EXPECT_EQ(Written(s), (Bytes{1, 0, 20, 0, 20, 0, 0x06, 0x45, 0, 0}));
  s.Seek(0);
  auto back = TRealStoreMolecule::Load(s, false);
  EXPECT_EQ(back->GetName(1), u"C ");
  EXPECT_EQ(back->GetNH(1), 4);
  EXPECT_EQ(back->GetCharge(1), 0);
}

TEST_F(Radicals, CompactFormOfAnRAtomAndBonds) {
  auto m = Compact({u"N", u"R", u"O"});
  m->AtomPtr(0)->Charge = 1;
  m->AtomPtr(2)->Charge = -1;
  m->SetBond(1, 2, bcSingle, true);
  m->SetBond(3, 1, bcDouble, true);
  m->DoSetAromaBond(1, 3, true);
  TMemStream s;
  m->Store(s, false);
  const Bytes expected{3, 0, 20, 0, 20, 0,
                       7, 0x06,          // N (atomic number order), charge +1
                       0, 0x05, 2, 'R', ' ', // no element: the name field
                       8, 0x04,          // O, charge -1
                       2, 0,             // two bonds, each from the lower atom
                       1, 2, bcSingle, 0, 1, 3, bcDouble, 1};
  EXPECT_EQ(Written(s), expected);
  s.Seek(0);
  auto back = TRealStoreMolecule::Load(s, false);
  EXPECT_EQ(back->GetName(2), u"R ");
  EXPECT_EQ(back->GetCharge(1), 1);
  EXPECT_EQ(back->GetCharge(3), -1);
  EXPECT_EQ(back->GetBond(1, 3), bcDouble);
  EXPECT_TRUE(back->AtomPtr(0)->NB[1].Aroma || back->AtomPtr(0)->NB[0].Aroma);
}

TEST_F(Radicals, CompactFormRefusesWhatItCannotHold) {
  struct TCase {
    const char* What;
    void (*Spoil)(TRealStoreMolecule&);
  };
  const TCase cases[] = {
      {"nH 16", [](TRealStoreMolecule& m) { m.AtomPtr(0)->nH = 16; }},
      {"charge -6", [](TRealStoreMolecule& m) { m.AtomPtr(0)->Charge = -6; }},
      {"charge 11", [](TRealStoreMolecule& m) { m.AtomPtr(0)->Charge = 11; }},
      {"radical marker", [](TRealStoreMolecule& m) { m.AtomPtr(0)->Charge = 255; }},
      {"bond code 256", [](TRealStoreMolecule& m) { m.SetBond(1, 2, 256, true); }},
      {"256 atoms",
       [](TRealStoreMolecule& m) {
         while (m.AtomsCount() < 256) m.AddAtom(*NewAtomRecord(m.AtomsCount() + 1, u"C"));
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto m = Compact({u"C", u"C"});
    c.Spoil(*m);
    TMemStream s;
    EXPECT_THROW(m->Store(s, false), EFail);
    EXPECT_EQ(s.GetSize(), 0);
  }
  // Reading refuses an atom number beyond the atoms and an element beyond the table.
  const Bytes badBond{1, 0, 20, 0, 20, 0, 6, 0x45, 1, 0, 1, 2, bcSingle, 0};
  const Bytes badElement{1, 0, 20, 0, 20, 0, 250, 0x45, 0, 0};
  for (const Bytes& b : {badBond, badElement}) {
    TMemStream s;
    s.Write(b.data(), int32_t(b.size()));
    s.Seek(0);
    EXPECT_THROW(TRealStoreMolecule::Load(s, false), EFail);
  }
}

TEST_F(Radicals, BuiltInRadicalRoundTrip) {
  auto mol = MakeMol({u"C", u"O"}, {{1, 2, bcDouble}});
  auto r = TRadical::Create(mol.get(), 7, u"Fo");
  r->ResizeCoordArray(2);
  r->Coord(1)->X = 1.5f;
  r->RadCoord = {3, 4};
  TMemStream s;
  r->Store(s);
  s.Seek(0);
  auto back = TRadical::Load(s);
  EXPECT_EQ(back->Name, u"Fo");
  EXPECT_EQ(back->ID, 7);
  EXPECT_FALSE(back->User);
  EXPECT_EQ(back->RadTextItemIndex, -1);
  EXPECT_EQ(back->Coord(1)->X, 1.5f);
  int32_t x = 0, y = 0;
  EXPECT_TRUE(back->GetCoord(x, y));
  EXPECT_EQ(x + y, 7);
  EXPECT_EQ(back->GetBond(1, 2), bcDouble);
}

// A "userrad.dat" written as the file's layout says, into a private folder of the test.
class UserRadicalsFile : public Radicals {
protected:
  static std::u16string& Dir() {
    static std::u16string d;
    return d;
  }
  void SetUp() override {
    Dir() = bsqtest::TempPath(u"tbx_userrad");
    plat::MakeDir(Dir());
    PrivateDirHook = [] { return Dir(); };
    DoneRadicals();
    InitRadicals();
  }
  void TearDown() override {
    DoneRadicals();
    plat::DeleteFileAt(UserRadicalsFileName());
    plat::RemoveDir(Dir());
    PrivateDirHook = nullptr;
  }

  struct TUserRad {
    int32_t ID;
    std::u16string Name;
    std::u16string Atom;
  };
  static void WriteFile(std::u16string_view Signature, const std::vector<TUserRad>& Rads,
                        const std::u16string& Path = UserRadicalsFileName()) {
    TMemStream s;
    for (char16_t c : Signature) s.WriteWord(c);
    s.StartStore(0);
    s.WriteInt32(12345); // content nobody reads
    s.EndStore();
    s.StartStore(0);
    const int16_t n = int16_t(Rads.size());
    s.WriteInt16(n);
    s.WriteInt16(n);
    s.WriteInt16(10);
    for (const TUserRad& u : Rads) {
      auto m = MakeMol({u.Atom}, {});
      auto r = TRadical::Create(m.get(), u.ID, u.Name);
      r->ResizeCoordArray(1);
      s.StartStore(0);
      r->DoStoreUserRadical(s);
      s.EndStore();
    }
    s.WriteBoolean(true);
    s.EndStore();
    std::ofstream f(plat::Utf16ToUtf8(Path), std::ios::binary);
    f.write(reinterpret_cast<const char*>(s.RawMemory()), std::streamsize(s.GetSize()));
  }
};

TEST_F(UserRadicalsFile, ForeignSignatureGivesAnEmptyList) {
  WriteFile(u"USERRADICALX", {{1, u"Ph", u"C"}});
  EXPECT_EQ(UserRadicals()->Count(), 0);
  EXPECT_EQ(UserRadicalMolecule(u"Ph"), nullptr);
}

TEST_F(UserRadicalsFile, NamesMatchExactlyFirstThenIgnoringCase) {
  WriteFile(UserRadicalsSignature, {{1, u"PH", u"N"}, {2, u"Ph", u"S"}, {3, u"Zz", u"O"}});
  ASSERT_EQ(UserRadicals()->Count(), 3);
  EXPECT_TRUE(UserRadicals()->At(0)->User);
  // Exact wins over the earlier case-insensitive match.
  EXPECT_EQ(UserRadicals()->SearchByName(u"Ph")->ID, 2);
  EXPECT_EQ(UserRadicals()->SearchByName(u"ph")->ID, 1);
  EXPECT_EQ(UserRadicals()->SearchByName(u"zZ")->ID, 3);
  EXPECT_EQ(UserRadicals()->SearchByName(u"Qq"), nullptr);
  // The user radical with "R " on atom 1.
  TWorkBudget budget(WorkSteps::Label);
  auto m = MoleculeFromLabelText(u"ph", TLabelSide::Unknown, budget);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->AtomsCount(), 2);
  EXPECT_EQ(m->GetName(1), u"N ");
  EXPECT_EQ(m->GetName(2), u"R ");
  EXPECT_EQ(m->GetBond(1, 2), bcSingle);
  // No user radical: read as a formula; neither: nil.
  auto cooh = MoleculeFromLabelText(u"COOH", TLabelSide::Unknown, budget);
  ASSERT_NE(cooh, nullptr);
  EXPECT_EQ(cooh->AtomsCount(), 4);
  EXPECT_EQ(MoleculeFromLabelText(u"qqq", TLabelSide::Unknown, budget), nullptr);
  // The label list of a molecule reaches them through the installed source.
  auto item = TExpandedLabelItem::CreateMoleculeFromLabel(u"Zz", budget);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetName(1), u"O ");
}

TEST_F(UserRadicalsFile, MissingFileGivesAnEmptyList) {
  EXPECT_EQ(UserRadicals()->Count(), 0);
  EXPECT_TRUE(UserRadicals()->User);
}

// The private folder one level below the test's folder, not made yet; the second place of
// the file then lies in the test's folder.
class UserRadicalsSecondPlace : public UserRadicalsFile {
protected:
  static std::u16string Private() { return Dir() + plat::PathDelim + u"private"; }
  void SetUp() override {
    UserRadicalsFile::SetUp();
    PrivateDirHook = [] { return Private(); };
  }
  void TearDown() override {
    DoneRadicals();
    plat::DeleteFileAt(UserRadicalsFileName());
    plat::DeleteFileAt(SecondUserRadicalsFileName());
    plat::RemoveDir(Private());
    UserRadicalsFile::TearDown();
  }
};

TEST_F(UserRadicalsSecondPlace, TheNameRunsOnFromTheFolder) {
  EXPECT_EQ(UserRadicalsFileName(), Private() + plat::PathDelim + u"userrad.dat");
  EXPECT_EQ(SecondUserRadicalsFileName(), Private() + u"userrad.dat");
}

TEST_F(UserRadicalsSecondPlace, MissingPrivateFileIsCopiedFromTheSecondPlace) {
  WriteFile(UserRadicalsSignature, {{4, u"Qx", u"N"}}, SecondUserRadicalsFileName());
  ASSERT_FALSE(plat::DirExistsAt(Private()));
  ASSERT_EQ(UserRadicals()->Count(), 1);
  EXPECT_EQ(UserRadicals()->SearchByName(u"Qx")->ID, 4);
  // The copy stays in the private folder, made for it; the second place keeps its own.
  EXPECT_TRUE(plat::FileExistsAt(UserRadicalsFileName()));
  EXPECT_TRUE(plat::FileExistsAt(SecondUserRadicalsFileName()));
  plat::DeleteFileAt(SecondUserRadicalsFileName());
  auto s = OpenUserRadicalsFile(2);
  EXPECT_TRUE(s);
}

TEST_F(UserRadicalsSecondPlace, PrivateFileWinsOverTheSecondPlace) {
  WriteFile(UserRadicalsSignature, {{4, u"Qx", u"N"}}, SecondUserRadicalsFileName());
  ASSERT_TRUE(ForceDirs(Private()));
  WriteFile(UserRadicalsSignature, {{5, u"Qx", u"S"}});
  ASSERT_EQ(UserRadicals()->Count(), 1);
  EXPECT_EQ(UserRadicals()->SearchByName(u"Qx")->ID, 5);
  // A foreign second file is copied, but not read.
  DoneRadicals();
  plat::DeleteFileAt(UserRadicalsFileName());
  WriteFile(u"USERRADICALX", {{4, u"Qx", u"N"}}, SecondUserRadicalsFileName());
  InitRadicals();
  EXPECT_EQ(UserRadicals()->Count(), 0);
  EXPECT_TRUE(plat::FileExistsAt(UserRadicalsFileName()));
}

TEST_F(UserRadicalsFile, WritingStartsWithTheSignature) {
  {
    auto s = OpenUserRadicalsFile(1);
    ASSERT_TRUE(s);
    s->WriteInt32(77);
  }
  std::string bytes;
  {
    std::ifstream f(plat::Utf16ToUtf8(UserRadicalsFileName()), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  ASSERT_EQ(bytes.size(), 28u);
  EXPECT_EQ(bytes.substr(0, 6), std::string("U\0S\0E\0", 6));
  auto s = OpenUserRadicalsFile(2);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->ReadInt32(), 77);
  // Nothing to read at all: nil.
  s.reset();
  plat::DeleteFileAt(UserRadicalsFileName());
  EXPECT_FALSE(OpenUserRadicalsFile(2));
}

} // namespace
