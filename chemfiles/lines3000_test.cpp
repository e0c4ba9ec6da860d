/*
 * Checks how single V3000 lines for atoms, bonds and S-groups become objects and how those objects
 * are written as text again. A test parses a literal line, compares the fields, then compares the
 * written text, whose keyword order and number format are the writer's and need not be those of
 * the input. Several tests parse the written text once more, to show that a round trip settles and
 * loses nothing. Groups that an atom or bond line announces are gathered in a TCTab3000, so tests
 * that count them give the parser or the bond a table of their own.
 */
#include "chemfiles/lines3000.h"

#include <gtest/gtest.h>

#include "chemfiles/ctab3000.h"
#include "chemfiles/ctfile_testutil.h"
#include "molecule/mol_datamonomer.h"

namespace {

using ctftest::Narrow;

// CHG stands last in the input yet is written before the unknown keywords: it is taken into
// Charge, and what is left is joined in its read order as Remainder. The blank inside FOO's quotes
// must not split that value.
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
    // Groups the owner's table holds after the parse. A list with a matching count leaves the atom
    // line even when it is too short for a group: (1 5) leaves neither group nor text, while (3 5
    // 1 2) counts three numbers and makes one group.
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
      {u"2 N 0 0 0 0 ZYXLAB=\"Boc 2\" MASS=15 VAL=-1",
       u"2 N 0.0000 0.0000 0.0000 0 MASS=15 VAL=-1 ZYXLAB=\"Boc 2\"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.Line));
    // A new table for each case, because parsing adds groups to the owner and the counts below
    // would otherwise include those of earlier cases.
    TCTab3000 owner;
    auto a = TAtomLine3000::Parse(c.Line, &owner);
    EXPECT_EQ(a->GetText(nullptr, nullptr), c.Written);
    EXPECT_EQ(TColl::GetCount(owner.MarkushColl.get()), c.Markush);
    EXPECT_EQ(TColl::GetCount(owner.DelocColl.get()), c.Delocs);
    // No owner is needed for this second parse, as only the symbol is compared: the blank in "Co
    // A" has to survive the writer's quotes.
    auto again = TAtomLine3000::Parse(a->GetText(nullptr, nullptr), nullptr);
    EXPECT_EQ(again->Symbol, a->Symbol);
  }
}

// The fixed part of an atom line is an index, a symbol, three coordinates and one more number. The
// first loop breaks it by leaving fields out or by putting letters where a number belongs, and the
// parse must throw instead of returning a half-filled atom.
TEST(Lines3000, MalformedFixedPartsFail) {
  for (const char16_t* line : {u"", u"1 C 0 0", u"x C 0 0 0 0", u"1 C 0 y 0 0"}) {
    SCOPED_TRACE(Narrow(line));
    EXPECT_THROW(TAtomLine3000::Parse(line, nullptr), EFail);
  }
  // A charge, mass or stereo that does not read would be lost with its line: refused.
  for (const char16_t* line : {u"1 C 0 0 0 0 CHG=x", u"1 C 0 0 0 0 MASS=", u"1 C 0 0 0 0 RAD=1.5"}) {
    SCOPED_TRACE(Narrow(line));
    EXPECT_THROW(TAtomLine3000::Parse(line, nullptr), EFail);
  }
  // A bond needs four numbers before its keywords: index, type and two atoms. The first line has
  // three, the second a letter as its type, and the third is complete but has a CFG that is no
  // number.
  for (const char16_t* line : {u"1 1 2", u"1 a 1 2", u"1 1 1 2 CFG=x"})
    EXPECT_THROW(TBondLine3000::Parse(line), EFail);
  // An S-group needs an index, a type and a third field, so "1 SUP" is too short; DEFAULT alone
  // has no group after it to apply to.
  for (const char16_t* line : {u"1 SUP", u"DEFAULT", u"x SUP 0"}) EXPECT_THROW(TSGroup3000::Parse(line), EFail);
}

TEST(Lines3000, BondLineReadsItsKeywords) {
  auto b = TBondLine3000::Parse(u"7 9 1 8 ENDPTS=(3 2 3 4) ATTACH=any DISP=coord STBOX=1 CFG=2");
  EXPECT_EQ(b->BondType, 9);
  EXPECT_EQ(b->FirstAtom, 1);
  EXPECT_EQ(b->SecondAtom, 8);
  EXPECT_EQ(b->BondConfig, 2);
  // The first number in the parentheses is the count, not an atom: (3 2 3 4) gives the three end
  // points 2, 3 and 4.
  EXPECT_EQ(b->EndPts, (TDynInt32Array{2, 3, 4}));
  EXPECT_TRUE(b->IsMolfileMarkush());
  EXPECT_EQ(b->Display, u"COORD");
  // Keywords come out in the writer's own order, CFG first although it was read last, and the
  // lower-case "any" and "coord" in upper case.
  EXPECT_EQ(b->GetText(nullptr, nullptr), u"7 9 1 8 CFG=2 DISP=COORD ENDPTS=(3 2 3 4) ATTACH=ANY STBOX=1");
}

// The expected texts also fix the writer's defaults: an empty bond list is still written as
// XBONDS=(0), SQUARE brackets are left unsaid, a LABEL on a MUL group becomes its MULT and is
// repeated as ZYXLAB, and blanks within ZYXSGPROPS are written as "|".
TEST(Lines3000, SGroupLineCases) {
  struct Case {
    const char16_t* Line;
    const char16_t* Written;
  } cases[] = {
      {u"1 MUL 0 MULT=3 ATOMS=(1 2)", u"1 MUL 0 MULT=3 ATOMS=(1 2) XBONDS=(0) ZYXLAB=3"},
      {u"1 MUL 0 LABEL=n ATOMS=(1 2)", u"1 MUL 0 MULT=n ATOMS=(1 2) XBONDS=(0) ZYXLAB=n"},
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
    // The written form must be stable: parsing it and writing again gives the same text, so
    // nothing such as the added ZYXLAB=3 piles up with repeated saves.
    EXPECT_EQ(TSGroup3000::Parse(lines[0])->GetLines()[0], c.Written);
  }
}

// The full name has 32 characters. Uncut, its last "re" would run into the columns after the name,
// where the type stands, and the cases without a FIELDTYPE would report a type that the line never
// gave.
TEST(Lines3000, DataFieldPartsStayInTheirColumns) {
  // A name longer than its 30 columns is cut to them, never read as the type and units.
  const std::u16string name30 = u"Boiling point at normal pressu";
  struct Case {
    const char16_t* Line;
    const char16_t* Type;
    const char16_t* Info;
  } cases[] = {
      {u"1 DAT 0 ATOMS=(1 1) FIELDNAME=\"Boiling point at normal pressure\" FIELDTYPE=N FIELDINFO=C",
       u"N", u"C"},
      {u"1 DAT 0 ATOMS=(1 1) FIELDNAME=\"Boiling point at normal pressure\"", u"", u""},
      {u"1 DAT 0 ATOMS=(1 1) FIELDNAME=\"Boiling point at normal pressure\" FIELDINFO=C", u"",
       u"C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.Line));
    auto g = TSGroup3000::Parse(c.Line);
    EXPECT_EQ(g->Poly->FieldName(), name30);
    EXPECT_EQ(g->Poly->FieldType(), c.Type);
    // The last case has units but no type: the type's columns must stay blank so that "C" is not
    // moved into them.
    EXPECT_EQ(g->Poly->FieldInfo(), c.Info);
    // And so again when written and read back.
    auto again = TSGroup3000::Parse(g->GetLines()[0]);
    EXPECT_EQ(again->Poly->FieldName(), name30);
    EXPECT_EQ(again->Poly->FieldType(), c.Type);
    EXPECT_EQ(again->Poly->FieldInfo(), c.Info);
  }
}

TEST(Lines3000, BracketStylesAndMoleFractions) {
  EXPECT_EQ(TSGroup3000::Parse(u"1 SRU 0 BRKTYP=brace")->Poly->SGBrStyle, 2);
  EXPECT_EQ(TSGroup3000::Parse(u"1 SRU 0 BRKTYP=PAREN")->Poly->SGBrStyle, 1);
  // A style word that is not known falls back to 0 and does not fail the line.
  EXPECT_EQ(TSGroup3000::Parse(u"1 SRU 0 BRKTYP=OTHER")->Poly->SGBrStyle, 0);
  auto g = TSGroup3000::Parse(u"1 COM 0 ZYXMOLEFRACT=0.5_mole");
  EXPECT_EQ(g->Poly->SGMoleFract, u"0.5 (mole)");
  g->Poly->SGMoleFract = u"(mole)";
  EXPECT_EQ(g->GetLines()[0], u"1 COM 0 ATOMS=(0) XBONDS=(0) ZYXMOLEFRACT=mole");
  // GetLines changes the group it writes: the field set to "(mole)" above holds "mole" afterwards,
  // so this check has to follow the call.
  EXPECT_EQ(g->Poly->SGMoleFract, u"mole");
  g = TSGroup3000::Parse(u"2 SRU 0 BRKXYZ=(9 1 2 0 1 4 0 0 0 0) BRKXYZ=(9 5 2 0 5 4 0 0 0 0)");
  // Nine numbers are three points of x, y and z. Only x and y of the first two are kept, so (9 1 2
  // 0 1 4 0 0 0 0) gives 1, 2, 1, 4, and the second bracket's four are appended after them.
  EXPECT_EQ(g->Poly->SGDisplayInfo, (std::vector<float>{1, 2, 1, 4, 5, 2, 5, 4}));
}

// The DEFAULT text and the group arrive as one string but are written as two lines. The class
// appears on the DEFAULT line only and is not repeated on the group's own line.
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
               {0, 9, u"COORD", 0}, {9, 0, u"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kind);
    TBondLine3000 b;
    // The kind is passed as the digits before a final 9: kind 12 goes in as 129 and gives type 9,
    // DATIVE and 18. Kind 0 goes in as 9 and still gives a COORD bond, but with ExtBondType 0,
    // while kind 9 goes in as 99 and ends with type 0 and no display.
    b.SetCoordBondType(c.Kind * 10 + 9);
    EXPECT_EQ(b.BondType, c.Type);
    EXPECT_EQ(b.Display, c.Display);
    EXPECT_EQ(b.ExtBondType, c.Ext);
  }
}

TEST(Lines3000, QuotedValuesAreLiteral) {
  // Quoted: "_" and "|" are themselves; unquoted (the old writers' form): blanks.
  auto a = TAtomLine3000::Parse(
      u"1 C 0 0 0 0 ZYXLAB=\"a_b|c\" ZYXNUM=\"1|2 \"\"x\"\"\"", nullptr);
  EXPECT_EQ(a->LongName, u"a_b|c");
  // Inside quotes a doubled quote stands for one, so ""x"" is read as "x" with its quotes.
  EXPECT_EQ(a->Numbering, u"1|2 \"x\"");
  auto b = TAtomLine3000::Parse(u"1 C 0 0 0 0 ZYXLAB=a_b|c", nullptr);
  EXPECT_EQ(b->LongName, u"a b c");
  // Written quoted, they read back the same.
  auto again = TAtomLine3000::Parse(a->GetText(nullptr, nullptr), nullptr);
  // This holds only if the writer quotes the name: written bare, a_b|c would come back as "a b c",
  // as the parse just above shows.
  EXPECT_EQ(again->LongName, a->LongName);
  EXPECT_EQ(again->Numbering, a->Numbering);

  auto g = TSGroup3000::Parse(u"1 SUP 0 LABEL=\"CO_2|H\" CLASS=\"my_class\" ATOMS=(1 1)");
  EXPECT_EQ(g->Poly->SGSubscript, u"CO_2|H");
  EXPECT_EQ(g->Poly->SGClass, u"my_class");
  std::u16string line = g->GetLines()[0];
  auto g2 = TSGroup3000::Parse(line);
  EXPECT_EQ(g2->Poly->SGSubscript, u"CO_2|H") << Narrow(line);
  EXPECT_EQ(g2->Poly->SGClass, u"my_class");
  // The class on a DEFAULT line follows the same quoting rule as one on the group's line.
  EXPECT_EQ(TSGroup3000::Parse(u"DEFAULT CLASS=\"a_b\" 1 SUP 0")->Poly->SGClass, u"a_b");
}

// A data group's field, display and values: read from a line and written to one that reads
// the same; a value ending in "-" is quoted, so the line writer never takes it for a mark.
TEST(Lines3000, DataGroupFieldsReadAndWriteBack) {
  auto g = TSGroup3000::Parse(u"1 DAT 0 ATOMS=(1 3) FIELDNAME=NOTE FIELDDISP=\"    3.0000   -0.5000    "
                              u"DA    ALL  1       5\" FIELDDATA=\"grain alcohol\" FIELDDATA=pH-");
  EXPECT_EQ(g->Poly->FieldName(), u"NOTE");
  EXPECT_EQ(g->Poly->SGFieldDisplay, u"    3.0000   -0.5000    DA    ALL  1       5");
  // Repeated FIELDDATA keywords add up, one entry each in the order read; a later one does not
  // replace the earlier.
  EXPECT_EQ(g->Poly->SGData, TDynStringArray({u"grain alcohol", u"pH-"}));
  const std::u16string line = g->GetLines()[0];
  EXPECT_NE(line.find(u"FIELDDATA=\"pH-\""), std::u16string::npos) << Narrow(line);
  auto again = TSGroup3000::Parse(line);
  EXPECT_EQ(again->Poly->FieldName(), u"NOTE");
  EXPECT_EQ(again->Poly->SGFieldDisplay, g->Poly->SGFieldDisplay);
  EXPECT_EQ(again->Poly->SGData, g->Poly->SGData);
  // The V2000 field text (name in 30 columns, then its type) gives the name alone.
  g->Poly->SGFieldDescription = u"pKa                           N";
  // The blank that ends the searched text matters: it shows that the padding was cut and that the
  // N of the type column was not joined to the name.
  EXPECT_NE(g->GetLines()[0].find(u" FIELDNAME=pKa "), std::u16string::npos);
}

// Atom and bond lists are stricter than the ZYXMARKUSH list of an atom line, which is kept as text
// when its count is wrong. The two large counts lie on either side of the 32-bit limit: 2147483647
// still fits and fails for want of numbers, 2147483648 does not fit at all.
TEST(Lines3000, AtomAndBondListsThatDoNotReadRefuseTheGroup) {
  // A count that is not the list's numbers, an unclosed list, a count beyond 32 bits: the
  // group names no atoms it could be read with.
  for (const char16_t* line :
       {u"1 SUP 0 ATOMS=(5 1 2) XBONDS=(1 3)", u"1 SUP 0 XBONDS=(1 3) ATOMS=(5 1 2",
        u"1 SUP 0 ATOMS=(1 1) XBONDS=(2 x)", u"1 SUP 0 ATOMS=(2147483647 1 2)",
        u"1 SUP 0 ATOMS=(2147483648 1 2)", u"1 MUL 0 ATOMS=(2 1 2) PATOMS=(3 1)"}) {
    SCOPED_TRACE(Narrow(line));
    EXPECT_THROW(TSGroup3000::Parse(line), EFail);
  }
}

TEST(Lines3000, BracketsThatDoNotReadAreKeptOnceAsRead) {
  struct Case {
    const char16_t* Line;
    const char16_t* Written;
  } cases[] = {
      // A bad bracket before a good one: the good one is read.
      {u"1 SRU 0 ATOMS=(1 1) BRKXYZ=(9 1) BRKXYZ=(9 1 2 0 1 4 0 0 0 0)",
       u"1 SRU 0 ATOMS=(1 1) XBONDS=(0) BRKXYZ=(9 1.0000 2.0000 0.0000 1.0000 4.0000 0.0000 0.0000 "
       u"0.0000 0.0000) BRKXYZ=(9 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.Line));
    auto g = TSGroup3000::Parse(c.Line);
    EXPECT_EQ(g->GetLines()[0], c.Written);
    // Reading the written line must not double the short bracket: it is kept as text behind the
    // readable one and comes out once again.
    EXPECT_EQ(TSGroup3000::Parse(c.Written)->GetLines()[0], c.Written);
  }
}

TEST(Lines3000, EndPointsThatDoNotReadMakeNoGroup) {
  // End points that do not read make no Markush group, whatever ATTACH says.
  auto b = TBondLine3000::Parse(u"3 1 1 4 ENDPTS=(3 1 2) ATTACH=ANY");
  EXPECT_TRUE(b->EndPts.empty());
  TCTab3000 t;
  t.CreateSDFMarkush(*b);
  EXPECT_EQ(TColl::GetCount(t.MarkushColl.get()), 0);
  // The list claims three atoms and names two, so EndPts stays empty, yet its text is kept and
  // written after the known ATTACH.
  EXPECT_EQ(b->GetText(nullptr, nullptr), u"3 1 1 4 ATTACH=ANY ENDPTS=(3 1 2)");
}

TEST(Lines3000, CreatePolymerReadsItsLabelAsAV3000Table) {
  // The same labels as the V2000 writer's brackets (ctabwrite_test): a repeat count is a
  // multiple group here and a repeat unit there.
  struct Case {
    // Bottom is the label that decides type and subtype; Top is the connection, written in upper
    // case, with HT where it is empty.
    const char16_t *Bottom, *Top;
    const char16_t *Type, *SubType, *Subscript, *LongName, *Conn;
  } cases[] = {
      {u"n", u"", u"SRU", u"", u"n", u"", u"HT"},
      {u"3", u"hh", u"MUL", u"", u"3", u"", u"HH"},
      {u"2-5", u"eu", u"MUL", u"", u"2-5", u"", u"EU"},
      {u"co", u"", u"COP", u"", u"", u"", u"HT"},
      {u"alt", u"", u"COP", u"ALT", u"", u"", u"HT"},
      {u"blk", u"", u"COP", u"BLO", u"", u"", u"HT"},
      {u"c12", u"", u"COM", u"", u"", u"", u"HT"},
      {u"n+1 units", u"", u"SRU", u"", u"n+1 units", u"", u"HT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.Bottom));
    TBracketProps props;
    props.BotTextR = c.Bottom;
    props.TopTextR = c.Top;
    props.FrameStyle = 2;
    auto g = TSGroup3000::CreatePolymer(4, props, true);
    const TSDFSGroup& p = *g->Poly;
    EXPECT_EQ(p.Num, 4);
    EXPECT_EQ(p.SGType, c.Type);
    EXPECT_EQ(p.SGSubType, c.SubType);
    EXPECT_EQ(p.SGSubscript, c.Subscript);
    EXPECT_EQ(p.LongName, c.LongName);
    EXPECT_EQ(p.SGConn, c.Conn);
    EXPECT_EQ(p.SGBrStyle, 1);
    // The label must be recoverable from the group alone: "alt" comes back from a COP group of
    // subtype ALT, and "c12" keeps its number although SGSubscript is empty.
    EXPECT_EQ(p.GetBottomText(), std::u16string(c.Bottom));
  }
  TBracketProps count;
  count.BotTextR = u"3";
  std::u16string line = TSGroup3000::CreatePolymer(1, count, true)->GetLines()[0];
  EXPECT_EQ(line, u"1 MUL 0 MULT=3 CONNECT=HT ATOMS=(0) XBONDS=(0) ZYXLAB=3");
  // A unit without drawn copies: the count labels a repeat unit, which other programs read.
  auto unit = TSGroup3000::CreatePolymer(1, count, false);
  EXPECT_EQ(unit->Poly->SGType, u"SRU");
  EXPECT_EQ(unit->GetLines()[0], u"1 SRU 0 LABEL=3 CONNECT=HT ATOMS=(0) XBONDS=(0)");
}

} // namespace
