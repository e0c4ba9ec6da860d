#include "chemfiles/lines3000.h"

#include <gtest/gtest.h>

#include "chemfiles/ctab3000.h"
#include "chemfiles/ctfile_testutil.h"

namespace {

using ctftest::Narrow;

TEST(Lines3000, AtomLineKeepsUnknownKeywordsAsReadAfterTheKnownOnes) {
  TCTab3000 owner;
  auto a = TAtomLine3000::Parse(u"3 C 1.0000 -2.5000 0.0000 0 RGROUPS=(2 1 2) FOO=\"a b\" CHG=-1", &owner);
  EXPECT_EQ(a->Index, 3);
  EXPECT_EQ(a->Symbol, u"C");
  EXPECT_FLOAT_EQ(a->Y, -2.5f);
  EXPECT_EQ(a->Charge, -1);
  EXPECT_EQ(a->Remainder, u"RGROUPS=(2 1 2) FOO=\"a b\"");
  EXPECT_EQ(a->GetText(nullptr, nullptr),
            u"3 C 1.0000 -2.5000 0.0000 0 CHG=-1 RGROUPS=(2 1 2) FOO=\"a b\"");
}

TEST(Lines3000, AtomLineCases) {
  struct Case {
    const char16_t* Line;
    const char16_t* Written;
    int Markush, Delocs;
  } cases[] = {
      // A symbol with a blank is quoted and reads back unchanged.
      {u"1 \"Co A\" 0 0 0 0", u"1 \"Co A\" 0.0000 0.0000 0.0000 0", 0, 0},
      // One number makes no Markush group, two no delocalisation group.
      {u"1 C 0 0 0 0 ZYXMARKUSH=(1 5)", u"1 C 0.0000 0.0000 0.0000 0", 0, 0},
      {u"1 C 0 0 0 0 ZYXDELOC=(2 5 1)", u"1 C 0.0000 0.0000 0.0000 0", 0, 0},
      {u"1 C 0 0 0 0 ZYXMARKUSH=(3 5 1 2)", u"1 C 0.0000 0.0000 0.0000 0", 1, 0},
      // A list whose count does not match its items stays as read.
      {u"1 C 0 0 0 0 ZYXMARKUSH=(4 5 1 2)", u"1 C 0.0000 0.0000 0.0000 0 ZYXMARKUSH=(4 5 1 2)", 0, 0},
      // A malformed number stays too.
      {u"1 C 0 0 0 0 CHG=x", u"1 C 0.0000 0.0000 0.0000 0 CHG=x", 0, 0},
      {u"2 N 0 0 0 0 ZYXLAB=\"Boc 2\" MASS=15 VAL=-1",
       u"2 N 0.0000 0.0000 0.0000 0 MASS=15 VAL=-1 ZYXLAB=\"Boc 2\"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.Line));
    TCTab3000 owner;
    auto a = TAtomLine3000::Parse(c.Line, &owner);
    EXPECT_EQ(a->GetText(nullptr, nullptr), c.Written);
    EXPECT_EQ(TColl::GetCount(owner.MarkushColl.get()), c.Markush);
    EXPECT_EQ(TColl::GetCount(owner.DelocColl.get()), c.Delocs);
    auto again = TAtomLine3000::Parse(a->GetText(nullptr, nullptr), nullptr);
    EXPECT_EQ(again->Symbol, a->Symbol);
  }
}

TEST(Lines3000, MalformedFixedPartsFail) {
  for (const char16_t* line : {u"", u"1 C 0 0", u"x C 0 0 0 0", u"1 C 0 y 0 0"}) {
    SCOPED_TRACE(Narrow(line));
    EXPECT_THROW(TAtomLine3000::Parse(line, nullptr), EFail);
  }
  for (const char16_t* line : {u"1 1 2", u"1 a 1 2"}) EXPECT_THROW(TBondLine3000::Parse(line), EFail);
  for (const char16_t* line : {u"1 SUP", u"DEFAULT", u"x SUP 0"}) EXPECT_THROW(TSGroup3000::Parse(line), EFail);
}

TEST(Lines3000, BondLineReadsItsKeywords) {
  auto b = TBondLine3000::Parse(u"7 9 1 8 ENDPTS=(3 2 3 4) ATTACH=any DISP=coord STBOX=1 CFG=2");
  EXPECT_EQ(b->BondType, 9);
  EXPECT_EQ(b->FirstAtom, 1);
  EXPECT_EQ(b->SecondAtom, 8);
  EXPECT_EQ(b->BondConfig, 2);
  EXPECT_EQ(b->EndPts, (TDynInt32Array{2, 3, 4}));
  EXPECT_TRUE(b->IsMolfileMarkush());
  EXPECT_EQ(b->Display, u"COORD");
  EXPECT_EQ(b->GetText(nullptr, nullptr), u"7 9 1 8 CFG=2 DISP=COORD ENDPTS=(3 2 3 4) ATTACH=ANY STBOX=1");
}

TEST(Lines3000, SGroupLineCases) {
  struct Case {
    const char16_t* Line;
    const char16_t* Written;
  } cases[] = {
      {u"1 MUL 0 MULT=3 ATOMS=(1 2)", u"1 MUL 0 MULT=3 ATOMS=(1 2) XBONDS=(0) ZYXLAB=3"},
      {u"1 MUL 0 LABEL=n ATOMS=(1 2)", u"1 MUL 0 REPEAT=n ATOMS=(1 2) XBONDS=(0) ZYXLAB=n"},
      {u"2 SRU 0 ATOMS=(1 3) BRKTYP=BRACE", u"2 SRU 0 ATOMS=(1 3) XBONDS=(0) BRKTYP=BRACE"},
      {u"2 SRU 0 ATOMS=(1 3) BRKTYP=SQUARE", u"2 SRU 0 ATOMS=(1 3) XBONDS=(0)"},
      {u"3 SUP 0 ATOMS=(2 4 5) PATOMS=(1 5) XBONDS=(1 4) CSTATE=(4 4 1.5 -0.5 0) LABEL=Ph",
       u"3 SUP 0 LABEL=Ph ATOMS=(2 4 5) PATOMS=(1 5) XBONDS=(1 4) CSTATE=(4 4 1.5000 -0.5000 0)"},
      {u"4 SUP 0 ATOMS=(1 1) SAP=(3 1 2 Al) SAP=(3 1 0 Br)",
       u"4 SUP 0 ATOMS=(1 1) XBONDS=(0) SAP=(3 1 2 Al) SAP=(3 1 0 Br)"},
      {u"5 GEN 0 ZYXSGPROPS=\"ABR=a b:FNA\" RGROUPS=(2 1 2)",
       u"5 GEN 0 ATOMS=(0) XBONDS=(0) ZYXSGPROPS=\"ABR=a|b:FNA\" RGROUPS=(2 1 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.Line));
    auto g = TSGroup3000::Parse(c.Line);
    auto lines = g->GetLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.Written);
    EXPECT_EQ(TSGroup3000::Parse(lines[0])->GetLines()[0], c.Written);
  }
}

TEST(Lines3000, BracketStylesAndMoleFractions) {
  EXPECT_EQ(TSGroup3000::Parse(u"1 SRU 0 BRKTYP=brace")->Poly->SGBrStyle, 2);
  EXPECT_EQ(TSGroup3000::Parse(u"1 SRU 0 BRKTYP=PAREN")->Poly->SGBrStyle, 1);
  EXPECT_EQ(TSGroup3000::Parse(u"1 SRU 0 BRKTYP=OTHER")->Poly->SGBrStyle, 0);
  auto g = TSGroup3000::Parse(u"1 COM 0 ZYXMOLEFRACT=0.5_mole");
  EXPECT_EQ(g->Poly->SGMoleFract, u"0.5 (mole)");
  g->Poly->SGMoleFract = u"(mole)";
  EXPECT_EQ(g->GetLines()[0], u"1 COM 0 ATOMS=(0) XBONDS=(0) ZYXMOLEFRACT=mole");
  EXPECT_EQ(g->Poly->SGMoleFract, u"mole");
  g = TSGroup3000::Parse(u"2 SRU 0 BRKXYZ=(9 1 2 0 1 4 0 0 0 0) BRKXYZ=(9 5 2 0 5 4 0 0 0 0)");
  EXPECT_EQ(g->Poly->SGDisplayInfo, (std::vector<float>{1, 2, 1, 4, 5, 2, 5, 4}));
}

TEST(Lines3000, DefaultLinesGiveTheClassOfTheLinesAfterThem) {
  auto g = TSGroup3000::Parse(u"DEFAULT CLASS=AA 1 SUP 0 ATOMS=(1 1)");
  EXPECT_TRUE(g->Default);
  EXPECT_EQ(g->Poly->SGClass, u"AA");
  auto lines = g->GetLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], u"DEFAULT CLASS=AA");
  EXPECT_EQ(lines[1], u"1 SUP 0 ATOMS=(1 1) XBONDS=(0)");
}

TEST(Lines3000, CoordinationBondTypes) {
  struct Case {
    int32_t Kind, Type;
    const char16_t* Display;
    int32_t Ext;
  } cases[] = {{12, 9, u"DATIVE", 18}, {13, 9, u"DATIVE", 18}, {14, 9, u"COORD", 19},
               {15, 10, u"HBOND1", 20}, {16, 9, u"COORD", 21}, {17, 9, u"COORD", 22},
               {0, 9, u"COORD", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kind);
    TBondLine3000 b;
    b.SetCoordBondType(c.Kind * 10 + 9);
    EXPECT_EQ(b.BondType, c.Type);
    EXPECT_EQ(b.Display, c.Display);
    EXPECT_EQ(b.ExtBondType, c.Ext);
  }
}

} // namespace
