/*
 * Checks reading, editing and writing of molfiles and SD records against texts built in memory. A
 * test wraps a string in TTextIn, hands its F to TMolFile::Read or TSDFRecord::Read, and compares
 * the fields, the values or the text written back through TTextOut. Successive reads from one F
 * continue where the last one stopped, so the order of the reads is part of what is tested. The
 * constant kTwoAtoms is the shared connection table; tests put their own header lines in front of
 * it and data items or end lines behind it. Refusals are checked by exception type and, for
 * records of the wrong kind, by the exact message with its line number.
 */
#include "chemfiles/molfile.h"

#include <gtest/gtest.h>

#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/sdread_fixtures.h"
#include "core/clock.h"
#include "core/memstreams.h"
#include "platform/unicode.h"

namespace {

using ctftest::Narrow;
using ctftest::TTextIn;
using ctftest::TTextOut;
using ctftest::WithCRLF;

// Both atom lines have a Z of 0, which the header refresh test relies on: the dimension code
// starts as 2D and turns to 3D only after that test changes a Z.
const std::string kAtomC = "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n";
const std::string kAtomO = "    1.2000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n";
// Five lines: counts, two atoms, one double bond, "M  END". With three header lines a molfile is
// eight lines long, which the line numbers in expected messages depend on. It is built from the
// two strings above, so they must stay defined before it.
const std::string kTwoAtoms =
    "  2  1  0  0  0  0  0  0  0  0999 V2000\n" + kAtomC + kAtomO + "  1  2  2  0  0  0  0\nM  END\n";

TEST(MolFile, LinePatterns) {
  EXPECT_TRUE(IsAtomLikeLine(u"    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0"));
  EXPECT_TRUE(IsAtomLikeLine(u"   -1.2124    0.7000    0.0000 Cl  0  3"));
  // At 33 characters the line is long enough, so the refusal comes from the symbol column, where
  // the pattern admits a blank or a letter but not the digit 1.
  EXPECT_FALSE(IsAtomLikeLine(u"    0.0000    0.0000    0.0000 1 ")) << "no letter";
  // Dropping one decimal leaves 31 characters, one below the minimum, and also moves the C into
  // column 31, which the pattern wants blank.
  EXPECT_FALSE(IsAtomLikeLine(u"    0.0000    0.0000    0.000 C")) << "31 characters";
  EXPECT_FALSE(IsAtomLikeLine(u"    0,0000    0.0000    0.0000 C   0"));
  EXPECT_TRUE(IsCountsLikeLine(u"  3  2  0  0  0  0  0  0  0  0999 V2000", nullptr));
  // The third field, columns 7-9, is blank, so the three-number rule fails; the line passes
  // because " V2000" still stands in columns 34-39.
  EXPECT_TRUE(IsCountsLikeLine(u"  3  2     0  0  0  0  0  0  0999 V2000", nullptr));
  // Two numbers alone are too weak a sign: there is neither a third field nor a version. The same
  // text passes two lines below, once an atom line is given as the next line.
  EXPECT_FALSE(IsCountsLikeLine(u"  3  2", nullptr));
  std::u16string atom = u"    0.0000    0.0000    0.0000 C   0  0";
  EXPECT_TRUE(IsCountsLikeLine(u"  3  2", &atom));
  EXPECT_FALSE(IsCountsLikeLine(u"ethanol", &atom));
}

// Whatever stands in front, the table must come out the same and the header must be the lines
// nearest the counts line: of four lines "junk" is dropped, of nine only the last three count. A
// full info line yields "-ISIS-  " with its trailing blanks, since the program name is an
// eight-column field; the short line "  prog" ends early and yields "prog".
TEST(MolFile, HeaderVariants) {
  struct Case {
    const char* What;
    std::string Text;
    std::u16string Name, ProgName, Comment;
  } cases[] = {
      {"three header lines", "acetone\n  -ISIS-  01012412002D\nfrom a test\n" + kTwoAtoms,
       u"acetone", u"-ISIS-  ", u"from a test"},
      {"no comment line", "acetone\n  -ISIS-  01012412002D\n" + kTwoAtoms, u"acetone",
       u"-ISIS-  ", u""},
      {"four lines before the counts line", "junk\nacetone\n  -ISIS-  01012412002D\nnote\n" + kTwoAtoms,
       u"acetone", u"-ISIS-  ", u"note"},
      {"no header at all", kTwoAtoms, u"", u"", u""},
      {"blank third counts field with V2000",
       "n\n\n\n  2  1     0  0  0  0  0  0  0999 V2000\n" + kAtomC + kAtomO +
           "  1  2  2  0  0  0  0\nM  END\n",
       u"n", u"", u""},
      {"a long prologue slides the window",
       "a\nb\nc\nd\ne\nf\nname\n  prog\ncomment\n" + kTwoAtoms, u"name", u"prog", u"comment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TTextIn in(c.Text);
    auto mf = TMolFile::Read(in.F, false);
    EXPECT_EQ(mf->GetMolName(), c.Name);
    EXPECT_EQ(mf->ProgName, c.ProgName);
    EXPECT_EQ(mf->GetComment(), c.Comment);
    // Stops the test here on a missing table, because the next checks dereference it.
    ASSERT_NE(mf->CTab, nullptr);
    EXPECT_EQ(mf->CTab->AtomLineCount(), 2);
    EXPECT_EQ(mf->CTab->BondLineCount(), 1);
  }
}

// None of these texts has a counts line. The seven-line one is longer than a header, so the search
// must also give up after moving past its first lines.
TEST(MolFile, RefusesWhatIsNoMolfile) {
  for (std::string text : {std::string(), std::string("\n\n\n"), std::string("just\nsome\ntext\n"),
                           std::string("a\nb\nc\nd\ne\nf\ng\n"), std::string("\x01\x02garbage")}) {
    SCOPED_TRACE(text);
    TTextIn in(text);
    EXPECT_THROW(TMolFile::Read(in.F, false), EFail);
  }
}

TEST(MolFile, RefreshedHeaderNamesTheProgramAndTime) {
  plat::TSystemTime fixed;
  fixed.Year = 2024;
  fixed.Month = 3;
  fixed.Day = 7;
  fixed.Hour = 9;
  fixed.Minute = 5;
  TClockOverride clock;
  clock.SetLocalTime(fixed);
  // The info line fills its fixed columns: 2 for initials, 8 for the program, 10 for the time and
  // 2 for the dimension code. What follows from column 23 on goes to RestProgNameLine.
  TTextIn in("x\n  -ISIS-  01012412002D 1   1.00000\n\n" + kTwoAtoms);
  auto mf = TMolFile::Read(in.F, false);
  EXPECT_EQ(mf->RestProgNameLine, u" 1   1.00000");
  // RefreshHeader renews the program, time and dimension code only, and GetMolInfo appends this
  // rest, so it has to be emptied for the exact comparison below.
  mf->RestProgNameLine.clear();
  mf->RefreshHeader();
  // After two blank initials and the program come 03 07 24 09 05, that is month, day, two-digit
  // year, hour and minute, then 2D.
  EXPECT_EQ(mf->GetMolInfo(), u"  Zyxtrone03072409052D");
  // One atom with a Z other than 0 is enough for 3D. The code is not updated by the assignment
  // itself; it changes when ResfreshDimensionCode runs.
  mf->CTab->AtomLine(2)->Z = 0.5f;
  mf->ResfreshDimensionCode();
  EXPECT_EQ(mf->DimCodes, u"3D");
  // With false the clock reports failure although a time is given, so RefreshTime must write ten
  // zeros rather than keep the earlier time. The 3D set before stays, as RefreshTime leaves the
  // dimension code alone.
  clock.SetLocalTime(fixed, false);
  mf->RefreshTime();
  EXPECT_EQ(mf->GetMolInfo(), u"  Zyxtrone00000000003D") << "a clock that cannot be read";

  TMolFile m;
  m.SetMolInfo(u"AB12345678");
  EXPECT_EQ(m.UserInitials, u"AB");
  EXPECT_EQ(m.ProgName, u"12345678");
  // The ten characters given fill only the initials and the program; the missing fields are
  // padded, so the line still has 2 + 8 + 10 + 2 = 22 columns.
  EXPECT_EQ(m.GetMolInfo().size(), 22u);
}

TEST(SDFDataItem, ValueLinesSplitAndJoin) {
  std::u16string v450;
  // The letters repeat every 26, which does not divide 200, so the second line starts with "s" and
  // not "a"; lines swapped or cut at the wrong place would change the joined value.
  for (int i = 0; i < 450; ++i) v450 += static_cast<char16_t>(u'a' + i % 26);
  TSDFDataItem item(u"LONG", v450);
  ASSERT_EQ(item.Data.size(), 3u);
  EXPECT_EQ(item.Data[0].size(), 200u);
  EXPECT_EQ(item.Data[1].size(), 200u);
  EXPECT_EQ(item.Data[2].size(), 50u);
  // The pieces of 200, 200 and 50 characters rejoin without "; " because a line of 200 or more
  // counts as continued on the next one.
  EXPECT_EQ(item.GetValue(), v450);
  EXPECT_EQ(item.GetRawValueFlat(), v450);
  // Only the last line, of 50 characters, gets a CR LF; the two of exactly 200 get none, so the
  // cuts made on setting do not show up as line ends.
  EXPECT_EQ(item.GetRawValueWithEOL(), v450 + u"\r\n");
  EXPECT_EQ(item.Header, u">  <LONG>");

  // The run CR LF CR LF makes one cut and opens no empty line, and the final LF adds none either.
  // An empty line inside a value therefore comes from reading, not from setting.
  item.SetValue(u"first\r\n\r\nsecond\n");
  EXPECT_EQ(item.Data, (std::vector<std::u16string>{u"first", u"second"}));
  EXPECT_EQ(item.GetValue(), u"first; second");

  std::u16string huge(70000, u'x');
  item.SetValue(huge);
  // 70000 / 200 is exactly 350, so the last line is full as well and no empty line follows it.
  EXPECT_EQ(item.Data.size(), 350u) << "no 65,535-character limit";
  EXPECT_EQ(item.GetValue(), huge);
}

TEST(SDFRecord, ThreeRecordsWithItems) {
  std::string v450(450, 'q');
  // Distinct first and last characters make a value that lost either end fail the comparison,
  // which a run of equal letters would show by length alone.
  v450[0] = 'A';
  v450[449] = 'Z';
  std::string sdf;
  for (int i = 1; i <= 3; ++i) {
    sdf += "mol" + std::to_string(i) + "\n  -ISIS-  01012412002D\n\n" + kTwoAtoms;
    sdf += ">  <ID>\n" + std::to_string(i) + "\n\n";
    // The header carries a number and two bracketed parts. The name runs from the first "<" to the
    // last ">", so the item is looked up below as "TEXT> <more".
    sdf += "> 25 <TEXT> <more>\n" + v450.substr(0, 200) + "\n" + v450.substr(200, 200) + "\n" +
           v450.substr(400) + "\n\n";
    sdf += ">  <TWO>\nline one\nline two\n\n$$$$\n";
  }
  // These blank lines belong to no record; they make the fourth read fail instead of returning an
  // empty record.
  sdf += "\n\n";
  TTextIn in(sdf);
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    auto rec = TSDFRecord::Read(in.F, false);
    ASSERT_NE(rec->MolFile, nullptr);
    EXPECT_EQ(Narrow(rec->MolFile->GetMolName()), "mol" + std::to_string(i));
    EXPECT_EQ(rec->ItemCount(), 3);
    EXPECT_EQ(Narrow(rec->GetDes(u"id", false)), std::to_string(i));
    // The stored name is "ID", so the case-sensitive lookup finds nothing and returns an empty
    // string rather than raising.
    EXPECT_EQ(rec->GetDes(u"id", true), u"");
    EXPECT_EQ(Narrow(rec->GetDes(u"TEXT> <more", true)), v450);
    EXPECT_EQ(rec->GetDes(u"TWO", true), u"line one; line two");
    EXPECT_EQ(rec->GetPCharDesWithEOL(u"TWO"), u"line one\r\nline two\r\n");
    // HasOptions compares the whole set for equality, so this also shows that a record that was
    // read carries no further option.
    EXPECT_TRUE(rec->HasOptions(sChooseFormatAutomatically));
  }
  EXPECT_THROW(TSDFRecord::Read(in.F, false), EFail) << "blank lines after the last $$$$";
}

// A blank line inside a value ends neither the value nor the record's items: the lines after
// it are the value's, up to the next item's header or the record's end, and it is written
// back where it stood.
TEST(SDFRecord, ABlankLineInsideAValueKeepsTheItemsAfterIt) {
  // Item A has a blank line inside its value and two before the header of B. The inner one is kept
  // because a value line follows it; the two at the end only close the item and are written back
  // as a single one.
  TTextIn in("first\n\n\n" + kTwoAtoms + ">  <A>\nline one\n\nline two\n\n\n>  <B>\nbee\n\n$$$$\n" +
             "second\n\n\n" + kTwoAtoms + ">  <A>\nlast\n\n$$$$\n");
  auto rec = TSDFRecord::Read(in.F, false);
  EXPECT_EQ(rec->MolFile->GetMolName(), u"first");
  ASSERT_EQ(rec->ItemCount(), 2);
  // GetDes joins the non-empty lines only, so the blank line leaves no trace here; it shows in the
  // form with line ends and in the written text.
  EXPECT_EQ(rec->GetDes(u"A", true), u"line one; line two");
  EXPECT_EQ(rec->GetDes(u"B", true), u"bee");
  // Written back split at its blank line as read, not as one value of two lines: other
  // readers end the value at the blank line, in what we write as in what was read.
  EXPECT_EQ(rec->GetDesWithEOL(u"A", true), u"line one\r\n\r\nline two\r\n");
  TTextOut out;
  rec->Write(out.F, true);
  EXPECT_NE(
      out.Text().find(">  <A>\r\nline one\r\n\r\nline two\r\n\r\n>  <B>\r\nbee\r\n\r\n$$$$\r\n"),
      std::string::npos)
      << out.Text();
  // Succeeds only if the first read consumed its own "$$$$" line and nothing beyond it.
  auto next = TSDFRecord::Read(in.F, false);
  EXPECT_EQ(next->MolFile->GetMolName(), u"second");
  EXPECT_EQ(next->GetDes(u"A", true), u"last");
}

// Files that hold more than one structure, or more than the molfile reader reads, and UTF-16
// text are refused naming their first line, never read as the molecule the header search
// finds first (a reaction's first reactant, the core of an R-group query); the message holds
// no NUL that would end it, and the next record of an SD file still reads.
TEST(SDFRecord, OtherFilesAndUtf16TextAreRefusedNamingTheirFirstLine) {
  const std::string molecule = "ethanol\n  test\n\n" + kTwoAtoms;
  // Builds little-endian UTF-16 from plain ASCII by putting a NUL after each character. The NUL is
  // made with a count, as a "\0" literal would be taken as an empty string.
  auto utf16 = [](const std::string& Text, bool Bom) {
    std::string r = Bom ? std::string("\xFF\xFE") : std::string();
    for (char c : Text) r += std::string(1, c) + std::string(1, '\0');
    return r;
  };
  struct TCase {
    const char* What;
    std::string Text;
    std::u16string Why;
    bool Utf16 = false; // no "$$$$" line of 8-bit text: the rest of the file goes with it
  } cases[] = {
      {"a reaction", "$RXN\n\n  test\n\n  1  1\n$MOL\n" + molecule + "$MOL\n" + molecule,
       u"line 1 (\"$RXN\"): a reaction file (its reactants and products), not a molfile"},
      {"a V3000 reaction", "$RXN V3000\n\n  test\n\nM  V30 COUNTS 1 1\n",
       u"line 1 (\"$RXN V3000\"): a reaction file (its reactants and products), not a molfile"},
      {"an RD file", "$RDFILE 1\n$DATM    01/01/24 12:00\n$MFMT\n" + molecule,
       u"line 1 (\"$RDFILE 1\"): an RD file (records of reactions or molecules), not a molfile"},
      {"an R-group query file",
       "$MDL  REV  1\n$MOL\n$HDR\nphenyl R1\n\n\n$END HDR\n$CTAB\n" + kTwoAtoms +
           "$END CTAB\n$RGP\n  1\n$CTAB\n" + kTwoAtoms + "$END CTAB\n$END RGP\n$END MOL\n",
       u"line 1 (\"$MDL  REV  1\"): an R-group query file, whose R-group definitions ($RGP blocks) "
       u"the molfile reader does not read"},
      {"UTF-16", utf16(molecule, false),
       u"record \"ethanol\", line 1: NUL bytes between its characters: the file is UTF-16 text, "
       u"where a molfile is 8-bit text",
       true},
      {"UTF-16 with its byte-order mark", utf16(molecule, true),
       u"record \"ethanol\", line 1: NUL bytes between its characters: the file is UTF-16 text, "
       u"where a molfile is 8-bit text",
       true},
      {"a NUL byte in the name", "eth" + std::string(1, '\0') + "anol\n  test\n\n" + kTwoAtoms,
       u"record \"ethanol\", line 1: a NUL byte, which no text line holds"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The added end line closes the refused record, and the molecule after it is what the second
    // read must find.
    TTextIn in(c.Text + "$$$$\n" + molecule + "$$$$\n");
    try {
      TSDFRecord::Read(in.F, false);
      ADD_FAILURE() << "read";
    } catch (const ECTabFail& e) {
      // The message is compared in full, so a name holding a NUL is checked too: "eth", NUL,
      // "anol" must be reported as "ethanol".
      EXPECT_EQ(e.Message(), c.Why) << Narrow(e.Message());
    }
    // UTF-16 text ends in a NUL that falls directly in front of the added "$$$$", so that line is
    // no end line and the refused record runs on to the last one in the file.
    if (c.Utf16) continue;
    // The refusal must not leave the file position inside the bad record; its remaining lines have
    // to be dropped first.
    EXPECT_EQ(TSDFRecord::Read(in.F, false)->MolFile->GetMolName(), u"ethanol");
  }
}

// The record's kind is decided wherever its header stands: a reaction, RD or R-group query file
// after a byte-order mark, a blank or comment line, or a "$$$$" line is refused naming the line
// that leads it, never read as the first molecule the header search reaches; so are a UTF-16
// file whose first line is empty (known by its byte-order mark) and two molfiles without a
// "$$$$" between them (naming the second's counts line). A molfile that merely follows blank
// lines still reads.
TEST(SDFRecord, AFileIsReadAsWhatItIsWhereverItsHeaderStands) {
  const std::string molecule = "ethanol\n  test\n\n" + kTwoAtoms;
  const std::string reaction = "$RXN\n\n  test\n\n  1  1\n$MOL\n" + molecule + "$MOL\n" + molecule;
  const std::string rd = "$RDFILE 1\n$DATM    01/01/24 12:00\n$MFMT\n" + molecule;
  const std::string bom = "\xEF\xBB\xBF";
  const std::string v3000 =
      "alanine\n  test\n\n  0  0  0     0  0  0  0  0  0999 V3000\nM  V30 BEGIN CTAB\n"
      "M  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\nM  V30 END ATOM\n"
      "M  V30 END CTAB\nM  END\n";
  const struct {
    const char* What;
    std::string Text;
    std::u16string Why; // empty: the molecule reads
  } cases[] = {
      {"a reaction after a byte-order mark", bom + reaction,
       u"line 1 (\"$RXN\"): a reaction file (its reactants and products), not a molfile"},
      {"a reaction after a blank line", "\n" + reaction,
       u"line 2 (\"$RXN\"): a reaction file (its reactants and products), not a molfile"},
      {"a reaction after a comment line", "# from a notebook\n" + reaction,
       u"line 2 (\"$RXN\"): a reaction file (its reactants and products), not a molfile"},
      {"a reaction after a $$$$ line", "$$$$\n" + reaction,
       u"line 2 (\"$RXN\"): a reaction file (its reactants and products), not a molfile"},
      {"an RD file after a byte-order mark", bom + rd,
       u"line 1 (\"$RDFILE 1\"): an RD file (records of reactions or molecules), not a molfile"},
      {"an R-group query file after a blank line",
       "\n$MDL  REV  1\n$MOL\n$HDR\nphenyl R1\n\n\n$END HDR\n$CTAB\n" + kTwoAtoms + "$END CTAB\n",
       u"line 2 (\"$MDL  REV  1\"): an R-group query file, whose R-group definitions ($RGP blocks) "
       u"the molfile reader does not read"},
      {"a reaction's molecule block", "\n$MOL\n" + molecule,
       u"line 2 (\"$MOL\"): a molecule of a reaction or R-group query file, not a molfile"},
      {"UTF-16 whose first line is empty",
       std::string("\xFF\xFE\r\0\n\0", 6) + std::string("e\0t\0h\0\n\0", 8),
       u"line 1: UTF-16's byte-order mark: the file is UTF-16 text, where a molfile is 8-bit "
       u"text"},
      {"two molfiles without $$$$", molecule + molecule,
       u"record \"ethanol\", line 12 (\"2  1  0  0  0  0  0  0  0  0999 V2000\"): the counts line "
       u"of a second molfile after the first's M  END, with no $$$$ between them"},
      {"two V3000 molfiles without $$$$", v3000 + v3000,
       u"record \"alanine\", line 15 (\"0  0  0     0  0  0  0  0  0999 V3000\"): the counts line "
       u"of a second molfile after the first's M  END, with no $$$$ between them"},
      {"a molfile after blank lines", "\n\n\n" + molecule, u""},
      {"a molfile after a byte-order mark", bom + molecule, u""},
  };
  // Line numbers count from the start of the text: a leading blank, comment or "$$$$" line moves
  // the named line to 2, while a byte-order mark takes no line of its own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTextIn in(c.Text + "$$$$\n" + molecule + "$$$$\n");
    try {
      auto r = TSDFRecord::Read(in.F, false);
      // An expected refusal that reads instead fails here; an expected read that is refused fails
      // in the handler, where the message is compared with an empty Why.
      EXPECT_TRUE(c.Why.empty()) << "read";
      ASSERT_TRUE(r->MolFile);
      EXPECT_EQ(r->MolFile->CTab->AtomLineCount(), 2);
    } catch (const ECTabFail& e) {
      EXPECT_EQ(e.Message(), c.Why) << Narrow(e.Message());
    }
  }
}

// The outline counts records as the search reads them: a line of no-break spaces (the code
// page's and UTF-8's) after the last "$$$$" starts none; the molfile's bytes end with its
// "M  END" line, the data items after it.
TEST(SDFRecord, TheOutlineCountsRecordsAndTheMolfilesBytes) {
  const std::string molecule = "ethanol\n  test\n\n" + kTwoAtoms;
  const std::string items = "> <SPECTRUM>\n1 2 3\n\n$$$$\n";
  // The tails are a no-break space as a single byte, as the two bytes of UTF-8, and among ordinary
  // blanks; each must count as a blank line.
  for (const std::string& tail :
       {std::string("\xA0\n"), std::string("\xC2\xA0\r\n"), std::string(" \xA0 \n")}) {
    SCOPED_TRACE(Narrow(plat::Utf8ToUtf16(tail)));
    TMemStream s;
    const std::string text = molecule + items + tail;
    // The stream is left positioned at its end; no seek is needed because the outline starts from
    // the beginning by itself.
    s.Write(text.data(), int32_t(text.size()));
    const TSDFileOutline o = OutlineSDFile(s);
    EXPECT_EQ(o.Records, 1);
    EXPECT_EQ(o.FirstMolfileBytes, int64_t(molecule.size()));
    // Both sizes include the line end of their closing line, "M  END" or "$$$$", and the tail
    // belongs to neither.
    EXPECT_EQ(o.FirstRecordBytes, int64_t(molecule.size() + items.size()));
  }
  // A line of any other character after the end is a second record.
  TMemStream s;
  // This character shares its first UTF-8 byte, C2, with the no-break space, so telling blank from
  // text has to look at the second byte too.
  const std::string text = molecule + items + "\xC2\xA1\n";
  s.Write(text.data(), int32_t(text.size()));
  EXPECT_EQ(OutlineSDFile(s).Records, 2);
}

TEST(SDFRecord, RecordOfItemsOnly) {
  TTextIn in(">  <NAME>\nwater\n\n$$$$\n>  <NAME>\nice\n\n$$$$\n");
  auto rec = TSDFRecord::Read(in.F, false);
  // The first line starts with ">", so there is no molfile to look for: the pointer stays null and
  // the read does not fail.
  EXPECT_EQ(rec->MolFile, nullptr);
  EXPECT_EQ(rec->GetDes(u"NAME", true), u"water");
  auto next = TSDFRecord::Read(in.F, false);
  EXPECT_EQ(next->GetDes(u"NAME", true), u"ice");
}

TEST(SDFRecord, ARecordOfOnlyTheEndLineIsPassedOver) {
  TTextIn in("$$$$\nacetone\n\n\n" + kTwoAtoms + "$$$$\n");
  // The leading end line closes nothing, so the read goes on to the molecule instead of returning
  // an empty record or failing.
  auto rec = TSDFRecord::Read(in.F, false);
  ASSERT_NE(rec->MolFile, nullptr);
  EXPECT_EQ(rec->MolFile->GetMolName(), u"acetone");
  EXPECT_EQ(rec->ItemCount(), 0);
}

TEST(SDFRecord, SkippingTheMolfile) {
  TTextIn in("acetone\n\n\n" + kTwoAtoms + ">  <A>\n1\n\n$$$$\n");
  auto rec = TSDFRecord::Read(in.F, true);
  // The molfile lines are passed over and not parsed, so the pointer is null, yet the items behind
  // them are still read.
  EXPECT_EQ(rec->MolFile, nullptr);
  EXPECT_EQ(rec->GetDes(u"A", true), u"1");
}

TEST(SDFRecord, ReadRecordsWriteBackByteForByte) {
  // The input has CR LF line ends because Write ends its lines that way; text with bare LF could
  // not come back equal. The first record has an item and the second none, so both forms are
  // covered.
  std::string sdf = WithCRLF(std::string(sdtest::k_glycine_zwitterion) + ">  <CAS>\n56-40-6\n\n$$$$\n" +
                             std::string(sdtest::k_methane_d1) + "$$$$\n");
  TTextIn in(sdf);
  TTextOut out;
  for (int i = 0; i < 2; ++i) TSDFRecord::Read(in.F, false)->Write(out.F, true);
  EXPECT_EQ(out.Text(), sdf);
}

TEST(SDFRecord, ItemEdits) {
  TSDFRecord rec;
  // A record made without arguments owns an empty molfile, unlike one read from items alone, which
  // has none.
  EXPECT_NE(rec.MolFile, nullptr);
  rec.PutDes(u"", u"x");
  EXPECT_EQ(rec.ItemCount(), 0);
  EXPECT_EQ(rec.CopySDFDataItems(), nullptr);
  rec.PutDes(u"A", u"1");
  rec.PutDes(u"B", u"2");
  // A second value under the same name replaces the first in place, so the count stays at two.
  rec.PutDes(u"A", u"3");
  EXPECT_EQ(rec.ItemCount(), 2);
  EXPECT_EQ(rec.GetDes(u"A", true), u"3");
  // Taken before the deletion to show that the copy owns its items: removing "A" from the
  // original, here by a name in the other case, leaves the copy with both.
  auto copy = TSDFRecord::Copy(&rec);
  rec.DeleteDes(u"a", false);
  EXPECT_EQ(rec.ItemCount(), 1);
  EXPECT_EQ(copy->ItemCount(), 2);
  EXPECT_EQ(copy->GetDes(u"A", true), u"3");
}

} // namespace
