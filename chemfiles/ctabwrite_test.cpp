#include "chemfiles/ctabwrite.h"

#include <gtest/gtest.h>

#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sdfmolwrite.h"
#include "core/clock.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molbuild_testutil.h"

namespace {

using ctftest::TTextOut;

class CTabWrite : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InitElements();
    InitAtomParams();
    InitSDFMolWrite();
  }
  static void TearDownTestSuite() {
    DoneSDFMolWrite();
    DoneAtomParams();
  }
  void SetUp() override {
    plat::TSystemTime t;
    t.Year = 2026;
    t.Month = 12;
    t.Day = 13;
    t.Hour = 1;
    t.Minute = 30;
    Clock.SetLocalTime(t);
  }
  TClockOverride Clock;
};

// Atoms along X, 100 drawing units apart (one bond length: 1.33 in the file).
std::unique_ptr<TSDFMolecule> Chain(std::initializer_list<std::u16string_view> Names) {
  auto m = std::make_unique<TSDFMolecule>();
  int32_t x = 0;
  for (auto n : Names) {
    TAtom* a = m->AddAtom(n);
    a->nH = 0;
    a->X = x;
    x += 100;
  }
  return m;
}

std::string Written(TSDFMolecule& M, TSDFMolWriteOptionsSet Options = sChooseFormatAutomatically,
                    bool WithEnd = false) {
  TTextOut out;
  M.Write(out.F, WithEnd, Options);
  return out.Text();
}

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> r;
  size_t start = 0;
  for (size_t p; (p = Text.find("\r\n", start)) != std::string::npos; start = p + 2)
    r.push_back(Text.substr(start, p - start));
  return r;
}

constexpr char kHeader[] = "\r\n  Zyxtrone12132601302D\r\n\r\n";
constexpr char kAtomTail[] = "   0  0  0  0  0  0  0  0  0  0  0  0\r\n";

// Ethyl with an OH and a CH3 on C2 drawn as a wedge: C1-C2(-O5)-C3-C4, every bond 100 units.
std::unique_ptr<TSDFMolecule> WedgeMol(int32_t Code) {
  auto m = Chain({u"C", u"C", u"C", u"C"});
  TAtom* o = m->AddAtom(u"O");
  o->X = 100;
  o->Y = 100;
  const int32_t nh[] = {3, 1, 2, 3, 1};
  for (int32_t i = 0; i < 5; ++i) m->AtomPtr(i)->nH = static_cast<uint8_t>(nh[i]);
  m->SetBond(1, 2, bcSingle, true);
  m->SetBond(2, 3, bcSingle, true);
  m->SetBond(3, 4, bcSingle, true);
  m->SetBond(2, 5, Code, true);
  return m;
}

TEST_F(CTabWrite, WedgeBondByteExact) {
  auto m = WedgeMol(15);
  std::string expected = std::string(kHeader) +
                         "  5  4  0  0  1  0  0  0  0  0  1 V2000\r\n"
                         "    0.0000    0.0000    0.0000 C" + kAtomTail +
                         "    1.3300    0.0000    0.0000 C" + kAtomTail +
                         "    2.6600    0.0000    0.0000 C" + kAtomTail +
                         "    3.9900    0.0000    0.0000 C" + kAtomTail +
                         "    1.3300   -1.3300    0.0000 O" + kAtomTail +
                         "  1  2  1  0  0  0  0\r\n"
                         "  2  3  1  0  0  0  0\r\n"
                         "  2  5  1  6  0  0  0\r\n"
                         "  3  4  1  0  0  0  0\r\n"
                         "M  END\r\n";
  EXPECT_EQ(Written(*m), expected);
  // The same bond seen from its other end: the line starts at atom 5.
  auto reversed = WedgeMol(35);
  std::vector<std::string> lines = Lines(Written(*reversed));
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[3].substr(12, 3), "  1") << "chiral flag";
  EXPECT_EQ(lines[11], "  5  2  1  6  0  0  0");
}

TEST_F(CTabWrite, BondCodesGiveTheirLines) {
  struct Case {
    int32_t Code;
    const char* Line;
    const char* Kind; // the "M  ZZE" line, or none
    bool Chiral;
  };
  const Case cases[] = {
      {5, "  1  2  1  0  0  0  0", nullptr, false},
      {6, "  1  2  2  0  0  0  0", nullptr, false},
      {7, "  1  2  3  0  0  0  0", nullptr, false},
      {4, "  1  2  4  0  0  0  0", nullptr, false},
      {15, "  1  2  1  6  0  0  0", nullptr, true},
      {25, "  1  2  1  1  0  0  0", nullptr, true},
      {35, "  2  1  1  6  0  0  0", nullptr, true},
      {45, "  2  1  1  1  0  0  0", nullptr, true},
      {65, "  1  2  1  6  0  0  0", "M  ZZE  1   1  23", true},
      {55, "  1  2  1  1  0  0  0", "M  ZZE  1   1  23", true},
      {26, "  1  2  2  0  0  0  0", "M  ZZE  1   1  12", false},
      {75, "  1  2  1  4  0  0  0", nullptr, false},
      {76, "  1  2  2  3  0  0  0", nullptr, false},
      {85, "  1  2  1  1  0  0  0", "M  ZZE  1   1  16", true},
      {115, "  2  1  1  1  0  0  0", "M  ZZE  1   1  16", true},
      {195, "  1  2  3  0  0  0  0", "M  ZZE  1   1  14", false},
      {184, "  1  2  4  0  0  0  0", "M  ZZE  1   1  11", false},
      {9, "  2  1  0  0  0  0  0", nullptr, false},
      {139, "  1  2  0  0  0  0  0", "M  ZZE  1   1  18", false},
      {149, "  1  2  0  0  0  0  0", "M  ZZE  1   1  19", false},
      {-1, "  1  2  8  0  0  0  0", nullptr, false},
      {-2, "  1  2  8  0  0  2  0", nullptr, false},
      {-3, "  1  2  8  0  0  1  0", nullptr, false},
      {-4, "  1  2  6  0  0  0  0", nullptr, false},
      {-5, "  1  2  5  0  0  0  0", nullptr, false},
      {-6, "  1  2  2  0  0  0  0", nullptr, false},
      {-7, "  1  2  1  0  0  2  0", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    auto m = Chain({u"C", u"C"});
    m->SetBond(1, 2, c.Code, true);
    std::vector<std::string> lines = Lines(Written(*m, 0));
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[3].substr(12, 3), c.Chiral ? "  1" : "  0");
    EXPECT_EQ(lines[6], c.Line);
    EXPECT_EQ(lines[7], c.Kind ? c.Kind : "M  END");
  }
}

TEST_F(CTabWrite, ChargesRadicalsIsotopesAndNames) {
  struct Case {
    const char* Name;
    std::u16string_view Atom;
    void (*Edit)(TAtom&);
    const char* AtomLine; // columns 32-39: symbol, mass difference, charge
    std::vector<std::string> Props;
  };
  const Case cases[] = {
      {"charge 2", u"C", [](TAtom& a) { a.Charge = 2; }, "C   0  2", {"M  CHG  1   1   2"}},
      {"charge -1", u"O", [](TAtom& a) { a.Charge = -1; }, "O   0  5", {"M  CHG  1   1  -1"}},
      {"charge 5", u"C", [](TAtom& a) { a.Charge = 5; }, "C   0  0", {"M  CHG  1   1   5"}},
      {"charge 20", u"C", [](TAtom& a) { a.Charge = 20; }, "C   0  0", {}},
      {"doublet", u"C", [](TAtom& a) { a.RadicalType = 1; }, "C   0  0", {"M  RAD  1   1   2"}},
      {"singlet", u"C", [](TAtom& a) { a.RadicalType = 2; }, "C   0  4", {"M  RAD  1   1   1"}},
      {"triplet", u"C", [](TAtom& a) { a.RadicalType = 3; }, "C   0  0", {"M  RAD  1   1   3"}},
      {"radical charge", u"C", [](TAtom& a) { a.Charge = 255; }, "C   0  4", {"M  RAD  1   1   2"}},
      {"13C", u"C", [](TAtom& a) { a.Isotope = 13; }, "C   0  0", {"M  ISO  1   1  13"}},
      {"chlorine", u"CL", nullptr, "Cl  0  0", {}},
      {"OMe", u"R", [](TAtom& a) { a.LongName = u"OMe"; }, "R   0  0", {"A    1", "OMe"}},
      {"R", u"R", [](TAtom& a) { a.LongName = u"R"; }, "R   0  0", {}},
      {"wildcard", u"  ", [](TAtom& a) { a.LongName = u"*"; }, "*   0  0", {"A    1", "*"}},
      {"label", u"C", [](TAtom& a) { a.AtomLabel = u"12"; }, "C   0  0", {"M  ZZC   1 12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = Chain({c.Atom});
    TAtom* a = m->AtomPtr(0);
    if (c.Edit) c.Edit(*a);
    // The hydrogens the rules give, so that no valence field is written.
    a->nH = 0;
    std::vector<std::string> lines = Lines(Written(*m, 0));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[4].substr(31, 8), c.AtomLine);
    std::vector<std::string> props(lines.begin() + 5, lines.end() - 1);
    EXPECT_EQ(props, c.Props);
    EXPECT_EQ(lines.back(), "M  END");
  }
}

TEST_F(CTabWrite, ValenceFieldGivesTheHydrogensBack) {
  // A carbon with one bond and no hydrogens, a nitrogen with four bonds: their hydrogen
  // counts come back from the valence field.
  auto m = Chain({u"C", u"C", u"N", u"C", u"C", u"C"});
  m->SetBond(1, 2, bcSingle, true);
  m->SetBond(2, 3, bcSingle, true);
  m->SetBond(3, 4, bcSingle, true);
  m->SetBond(3, 5, bcSingle, true);
  m->SetBond(3, 6, bcSingle, true);
  const int32_t nh[] = {0, 2, 0, 3, 3, 3};
  for (int32_t i = 0; i < 6; ++i) m->AtomPtr(i)->nH = static_cast<uint8_t>(nh[i]);
  m->AtomPtr(2)->Charge = 1;
  ctftest::TTextIn in(Written(*m, 0));
  auto back = TSDFMolecule::Read(in.F);
  for (int32_t i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back->GetNH(i), nh[i - 1]);
  }
  EXPECT_EQ(back->CTab()->AtomLine(1)->Valence, 1) << "one bond, no hydrogens";
  EXPECT_EQ(back->CTab()->AtomLine(3)->Valence, 0);
  // A lone carbon without hydrogens has valence 0, written as 15.
  auto bare = Chain({u"C"});
  ctftest::TTextIn in2(Written(*bare, 0));
  auto bareBack = TSDFMolecule::Read(in2.F);
  EXPECT_EQ(bareBack->CTab()->AtomLine(1)->Valence, 15);
  EXPECT_EQ(bareBack->GetNH(1), 0);
}

} // namespace
