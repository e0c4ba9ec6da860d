/*
 * Checks the shared connection-table line layer by feeding text through a reader or writer and
 * comparing exact results. The reader tests pin the five-line history: lines given back come from
 * memory, later ones from the file. The formatter tests fix column widths, clipping and what
 * happens to a field that does not parse. The V3000 tests follow a logical line from folding
 * through taking KEY=VALUE words to quoting and splitting, where the written form must fold back
 * to the same text. Outputs are preset to odd values in several places, so a function that should
 * leave its output alone, or must overwrite it, is caught either way.
 */
#include "chemfiles/ctfline.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "chemfiles/ctfile_testutil.h"

namespace {

using ctftest::Narrow;
using ctftest::TTextIn;
using ctftest::TTextOut;

// After three reads the newest line is "three". Rollback(1) sets two lines to give back, so "two"
// and "three" are replayed from the history and only "four" is taken from the file.
TEST(CTFLineReader, RollbackGivesBackLevelPlusOneLinesInFileOrder) {
  TTextIn in("one\r\ntwo\r\nthree\r\nfour\r\n");
  TCTFLineReader r;
  std::u16string s;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(r.ReadLine(in.F, s));
  r.Rollback(1);
  const char16_t* expected[] = {u"two", u"three", u"four"};
  for (const char16_t* e : expected) {
    ASSERT_TRUE(r.ReadLine(in.F, s));
    EXPECT_EQ(s, e);
  }
  EXPECT_FALSE(r.ReadLine(in.F, s));
}

// Six reads leave "2" to "6" in the ring, "1" having been overwritten. The sixth Unget must
// therefore change nothing: a level of 6 would reach past the oldest line kept.
TEST(CTFLineReader, AtMostFiveLinesComeBack) {
  TTextIn in("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n");
  TCTFLineReader r;
  std::u16string s;
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(r.ReadLine(in.F, s));
  for (int i = 0; i < 6; ++i) r.Unget();
  EXPECT_EQ(r.UngetLevel, 5);
  for (const char16_t* e : {u"2", u"3", u"4", u"5", u"6", u"7"}) {
    ASSERT_TRUE(r.ReadLine(in.F, s));
    EXPECT_EQ(s, e);
  }
  // Eleven lines are asked for and the level stops at 5. A further Unget at the limit leaves it
  // there.
  r.Rollback(10);
  EXPECT_EQ(r.UngetLevel, 5);
  r.Rollback(0); // one Unget
  EXPECT_EQ(r.UngetLevel, 5);
}

// The failed read at the end of file also enters the history, as an empty line. Given back, it
// answers true like an ordinary line, so a caller that ungets at the end must read once more to
// see false. It counts in a rollback too: Rollback(1) passes over it to reach "only".
TEST(CTFLineReader, TheEmptyLineAtTheEndComesBackAsALine) {
  TTextIn in("only\r\n");
  TCTFLineReader r;
  std::u16string s;
  ASSERT_TRUE(r.ReadLine(in.F, s));
  s = u"x";
  EXPECT_FALSE(r.ReadLine(in.F, s));
  EXPECT_EQ(s, u"");
  r.Unget();
  s = u"x";
  EXPECT_TRUE(r.ReadLine(in.F, s));
  EXPECT_EQ(s, u"");
  r.Rollback(1);
  EXPECT_TRUE(r.ReadLine(in.F, s));
  EXPECT_EQ(s, u"only");
}

TEST(CTFLineReader, EscapesBothWays) {
  // U+0416 is not in the code page: written as &0416;. U+00E9 is, as one byte.
  TTextOut out;
  WriteEscapedLine(out.F, u"caf\u00E9 \u0416");
  WriteEscapedLine(out.F, static_cast<const std::u16string*>(nullptr));
  EXPECT_EQ(out.Text(), "caf\xE9 &0416;\r\n\r\n");

  // An escape is decoded only when well formed: "&0041;" becomes "A", while "&zz;" stays as it
  // stands in the text.
  TTextIn in("caf\xE9 &0416;\r\n&0041;&zz;\r\n");
  TCTFLineReader r;
  std::u16string s;
  ASSERT_TRUE(r.ReadLine(in.F, s));
  EXPECT_EQ(s, u"caf\u00E9 \u0416");
  ASSERT_TRUE(r.ReadLine(in.F, s));
  EXPECT_EQ(s, u"A&zz;");

  // Plain lines lose what the code page cannot hold.
  TTextOut plain;
  // The substitution cannot be undone on reading, so text that may hold such characters has to go
  // through WriteEscapedLine.
  WritePlainLine(plain.F, u"\u0416");
  EXPECT_EQ(plain.Text(), "?\r\n");
}

// A view holds its line until lines enough have been read to reuse its text; giving back
// replays the same texts, escapes decoded.
TEST(CTFLineReader, ViewsAreTheLinesReadLineGives) {
  const std::string longLine(TextBufSize + 10, 'x');
  TTextIn in("one\r\ncaf\xE9 &0416;\r\n" + longLine + "\r\nfour\r\n");
  TCTFLineReader r;
  std::u16string_view v1, v2, v3;
  // Three views are kept at once although a view is promised only until the next read. It works
  // here because the ring has five texts and three reads fill three different ones.
  ASSERT_TRUE(r.ReadLineView(in.F, v1));
  ASSERT_TRUE(r.ReadLineView(in.F, v2));
  ASSERT_TRUE(r.ReadLineView(in.F, v3));
  EXPECT_EQ(v1, u"one");
  EXPECT_EQ(v2, u"caf\u00E9 \u0416");
  EXPECT_EQ(v3, std::u16string(longLine.begin(), longLine.end()));
  EXPECT_EQ(r.PrevStr(0), v3);
  EXPECT_EQ(r.PrevStr(2), u"one");
  // The level becomes 2, so the next two reads replay the second and third lines without touching
  // the file. The read after them continues with "four".
  r.Rollback(1);
  std::u16string s;
  ASSERT_TRUE(r.ReadLine(in.F, s));
  EXPECT_EQ(s, v2);
  std::u16string_view v;
  ASSERT_TRUE(r.ReadLineView(in.F, v));
  EXPECT_EQ(v, v3);
  ASSERT_TRUE(r.ReadLineView(in.F, v));
  EXPECT_EQ(v, u"four");
  EXPECT_FALSE(r.ReadLineView(in.F, v));
  EXPECT_EQ(v, u"");
}

// Plain ASCII is taken byte for byte; a code-page byte or an escape is found wherever it
// stands: in the blocks the test reads at a time, in the last bytes read again where they
// overlap, in a line too short for either.
TEST(CTFLineReader, CodePageBytesAndEscapesAtEveryPosition) {
  std::string text;
  std::vector<std::u16string> expected;
  for (size_t len = 0; len <= 35; ++len) {
    // For each length there is one plain line, then two lines per position: one with the code-page
    // byte, one with the escape. With length 3 and position 1 these are "x\xE9x" and "x&0041;x",
    // the latter expected as "xAx".
    text += std::string(len, 'x') + "\r\n";
    expected.emplace_back(len, u'x');
    for (size_t at = 0; at < len; ++at) {
      std::string bytes(len, 'x');
      std::u16string chars(len, u'x');
      bytes[at] = '\xE9';
      chars[at] = u'\u00E9';
      text += bytes + "\r\n";
      expected.push_back(chars);
      // The byte goes back to "x" first, so that the escape is the only special thing in its line.
      bytes[at] = 'x';
      text += bytes.substr(0, at) + "&0041;" + bytes.substr(at + 1) + "\r\n";
      chars[at] = u'A';
      expected.push_back(chars);
    }
  }
  TTextIn in(text);
  TCTFLineReader r;
  for (size_t i = 0; i < expected.size(); ++i) {
    // The index leads back to the case: lengths below n take n * n lines, so length n starts at
    // index n * n. Index 11 is length 3 (9 to 15), remainder 2, the escape at position 0.
    SCOPED_TRACE(i);
    std::u16string_view v;
    ASSERT_TRUE(r.ReadLineView(in.F, v));
    EXPECT_EQ(v, expected[i]);
  }
}

// Restarted, a reader gives back nothing of what it read before, as a new one.
TEST(CTFLineReader, ARestartedReaderIsAsNew) {
  TTextIn in("one\r\ntwo\r\nthree\r\n");
  TCTFLineReader r;
  std::u16string s;
  ASSERT_TRUE(r.ReadLine(in.F, s));
  ASSERT_TRUE(r.ReadLine(in.F, s));
  // "two" is waiting to be given back when Restart drops it. The file position is not moved, so
  // the next read gives "three".
  r.Unget();
  r.Restart();
  EXPECT_EQ(r.UngetLevel, 0);
  for (int32_t i = 0; i < TCTFLineReader::HistoryDepth; ++i) EXPECT_EQ(r.PrevStr(i), u"");
  ASSERT_TRUE(r.ReadLine(in.F, s));
  EXPECT_EQ(s, u"three");
  // This asks for the line before "three". Its place in the history was emptied by Restart, so an
  // empty line is replayed, with the answer true.
  r.Rollback(1);
  ASSERT_TRUE(r.ReadLine(in.F, s));
  EXPECT_EQ(s, u"") << "nothing from before the restart";
}

// The output must be emptied on failure too, not left with the caller's old text.
TEST(CTFLineReader, AFailedReadAnswersFalse) {
  TTextFile closed; // never opened: reading fails
  TCTFLineReader r;
  std::u16string s = u"x";
  EXPECT_FALSE(r.ReadLine(closed, s));
  EXPECT_EQ(s, u"");
}

TEST(FieldFormatters, Table) {
  struct Row {
    const char* Name;
    std::u16string (*Make)();
    std::u16string Expected;
  };
  const Row rows[] = {
      {"int in 3", [] { return IntFieldText(5, 3); }, u"  5"},
      {"negative", [] { return IntFieldText(-12, 4); }, u" -12"},
      {"wider than its field",
       [] {
         // The leading "x" shows that the formatter appends. A number wider than its field is not
         // cut, so whatever follows on the line moves to the right.
         std::u16string s = u"x";
         AppendIntField(s, 1000, 3);
         return s;
       },
       u"x1000"},
      {"text left",
       [] {
         std::u16string s;
         AppendTextField(s, u"Cl", 3, false);
         return s;
       },
       u"Cl "},
      {"text right, cut",
       [] {
         std::u16string s;
         // Right alignment affects only the padding: a text too long still keeps its first
         // characters, "abcd" and not "cdef".
         AppendTextField(s, u"abcdef", 4, true);
         AppendTextField(s, u"x", 3, true);
         return s;
       },
       u"abcd  x"},
      {"float 10.4",
       [] {
         std::u16string s;
         AppendFloatField(s, 10, 4, -2.25);
         return s;
       },
       u"   -2.2500"},
      {"float wider than its field",
       [] {
         std::u16string s;
         AppendFloatField(s, 6, 4, 12345.5);
         return s;
       },
       u"12345.5000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(row.Make(), row.Expected);
  }
}

TEST(FieldFormatters, CellsAndColumns) {
  EXPECT_EQ(CopyStrCell(nullptr), nullptr);
  std::u16string a = u"abc";
  // The copy belongs to the caller, hence the unique_ptr.
  std::unique_ptr<std::u16string> c(CopyStrCell(&a));
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, u"abc");
  EXPECT_NE(c.get(), &a);

  EXPECT_EQ(Columns(u"abcdef", 2, 3), u"bcd");
  EXPECT_EQ(Columns(u"abcdef", 5, 3), u"ef");
  EXPECT_EQ(Columns(u"abcdef", 7, 3), u"");
  EXPECT_EQ(ColumnsFrom(u"abcdef", 4), u"def");
  int32_t n = 7;
  EXPECT_FALSE(ParseIntColumns(u"  x12", 1, 3, n));
  EXPECT_EQ(n, 7);
  EXPECT_TRUE(ParseIntColumns(u"  x 12", 4, 3, n));
  EXPECT_EQ(n, 12);
  // Fields as tables write them, and the ones around the quick reading of digits after blanks;
  // a "$" hexadecimal number is none (readers take it apart).
  const struct {
    // The rows fall on both sides of the quick path in ParseIntColumns. " 12" is answered there;
    // "-1 " is not, since its last character is no digit. "  7" from column 2 would run past the
    // line's end, so the full parser reads the clipped " 7". "1 2" ends in a digit after a blank
    // but does not start with a blank, so it is passed on and refused.
    std::u16string_view Line;
    int32_t From, Len;
    bool Ok;
    int32_t Value;
  } fields[] = {
      {u"  0  5", 1, 3, true, 0}, {u"  0  5", 4, 3, true, 5}, {u" 12", 1, 3, true, 12},
      {u"-1 ", 1, 3, true, -1},   {u" 1 ", 1, 3, true, 1},    {u"\t 5", 1, 3, true, 5},
      {u"  7", 2, 3, true, 7},    {u"ab 7", 3, 3, true, 7},   {u"   ", 1, 3, false, 0},
      {u"  -", 1, 3, false, 0},   {u" $F", 1, 3, false, 0},   {u"999", 1, 3, true, 999},
      {u"  ", 1, 3, false, 0},    {u"  4", 0, 3, false, 0},   {u" 9", 1, 2, true, 9},
      {u"012", 1, 3, true, 12},   {u"1 2", 1, 3, false, 0},   {u"99a", 1, 3, false, 0},
      {u" +5", 1, 3, true, 5},    {u"5", 1, 1, true, 5},      {u"123456789", 1, 9, true, 123456789},
      {u"1 5", 1, 3, false, 0},   {u"x12", 1, 3, false, 0},   {u" 1\t", 1, 3, true, 1},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(Narrow(f.Line) + " @" + std::to_string(f.From));
    // 77 must survive a field that does not parse, because callers may rely on the value they set
    // beforehand.
    int32_t v = 77;
    EXPECT_EQ(ParseIntColumns(f.Line, f.From, f.Len, v), f.Ok);
    EXPECT_EQ(v, f.Ok ? f.Value : 77);
  }
}

// An empty text counts as an item but has no cell, so Cell(1) is null just as Cell(3) is beyond
// the end. Only Count tells the two apart.
TEST(FieldFormatters, UnsortedStrCollCopiesItsCells) {
  TUnsortedStrColl a(2, 2);
  a.Insert(u"first");
  a.Insert(u"");
  a.Insert(u"third");
  TUnsortedStrColl b(a);
  ASSERT_EQ(b.Count(), 3);
  EXPECT_EQ(b.Cell(1), nullptr);
  ASSERT_NE(b.Cell(2), nullptr);
  EXPECT_NE(b.Cell(2), a.Cell(2));
  EXPECT_EQ(*b.Cell(2), u"third");
  EXPECT_EQ(b.Cell(3), nullptr);
}

// The two directions are not exact inverses. Reading takes "C" as well as "Cx" for 3 (67 - 64),
// but "Ax" and "Bx" give 0, since 1 and 2 are spelled only "Al" and "Br".
TEST(AttachPoints, LabelsAndNumbers) {
  struct Row {
    int32_t N;
    const char16_t* Label;
  };
  const Row labels[] = {{-1, u""}, {0, u""}, {1, u"Al"}, {2, u"Br"}, {3, u"Cx"}, {4, u"Dx"},
                        {26, u"Zx"}};
  for (const Row& row : labels) {
    SCOPED_TRACE(row.N);
    EXPECT_EQ(AttachPointLabel(row.N), row.Label);
  }
  const Row numbers[] = {{1, u"Al"}, {1, u"aL"}, {2, u"BR"}, {0, u"Bx"}, {0, u"Ax"},
                         {3, u"Cx"}, {3, u"C"},  {26, u"Zx"}, {0, u""},  {0, u"1x"}};
  for (const Row& row : numbers) {
    SCOPED_TRACE(Narrow(row.Label));
    EXPECT_EQ(AttachPointNumber(row.Label), row.N);
  }
}

// The swap is its own inverse, so one table serves both directions. For 0 and 4 the preset 99 must
// remain.
TEST(RadicalCodes, OneAndTwoSwap) {
  for (auto [in, out] : {std::pair{1, 2}, {2, 1}, {3, 3}, {0, 99}, {4, 99}}) {
    SCOPED_TRACE(in);
    int32_t code = 99, type = 99;
    RadicalTypeToFileCode(in, code);
    FileCodeToRadicalType(in, type);
    EXPECT_EQ(code, out);
    EXPECT_EQ(type, out);
  }
}

TEST(V30Line, NormalizeFoldsListsAndQuotedValues) {
  // Quotes protect parentheses: "(a)" in quotes keeps them, while a bare list loses them and has
  // its blanks, even those at its edges, turned into "_". A tab in quotes becomes "|", but one
  // outside stays a separator.
  struct Row {
    const char16_t* In;
    const char16_t* Out;
  };
  const Row rows[] = {
      {u"1 6 0 0 ATOMS=(3 1 2 3)", u"1 6 0 0 ATOMS=3_1_2_3"},
      {u"FIELDNAME=\"a b\" X=1", u"FIELDNAME=a|b X=1"},
      {u"LABEL=\"say \"\"hi\"\"\"", u"LABEL=say|\"hi\""},
      {u"L=\"(a)\" M=( 2 x )", u"L=(a) M=_2_x_"},
      {u"\"\" A", u" A"},
      {u"tab\tin\"q\tq\"", u"tab\tinq|q"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.Out));
    EXPECT_EQ(NormalizeV30Line(row.In), row.Out);
  }
  // Both marks become blanks, so a "_" or "|" that was in the text itself cannot be recovered from
  // the folded form.
  EXPECT_EQ(ListValueToWords(u"3_1_2|x"), u"3 1 2 x");
}

TEST(V30Line, NormalizeGivesTheRawTextOfEachWord) {
  std::vector<TV30Word> words;
  std::u16string n = NormalizeV30Line(u"1  C ATOMS=(2 1 2)  ZYXNAME=\"a \"\"b\"\"\"", words);
  EXPECT_EQ(n, u"1  C ATOMS=2_1_2  ZYXNAME=a|\"b\"");
  ASSERT_EQ(words.size(), 4u);
  // Raw keeps the quotes, parentheses and doubled quotes that folding removes. Double blanks
  // between words stay in the line but make no empty words.
  EXPECT_EQ(words[0].Folded, u"1");
  EXPECT_EQ(words[1].Raw, u"C");
  EXPECT_EQ(words[2].Folded, u"ATOMS=2_1_2");
  EXPECT_EQ(words[2].Raw, u"ATOMS=(2 1 2)");
  EXPECT_EQ(words[3].Folded, u"ZYXNAME=a|\"b\"");
  EXPECT_EQ(words[3].Raw, u"ZYXNAME=\"a \"\"b\"\"\"");
}

TEST(V30Line, KeyValueWords) {
  std::u16string s = u"1 C 0 0 CHG=-1  MASS=13 CFG=2", v;
  EXPECT_TRUE(TakeV30KeyValue(s, u"MASS", v, false, false));
  EXPECT_EQ(v, u"13");
  // Both blanks before MASS go with the word, and the one behind it stays to separate its
  // neighbours.
  EXPECT_EQ(s, u"1 C 0 0 CHG=-1 CFG=2");
  int32_t n = 0;
  EXPECT_TRUE(TakeV30IntValue(s, u"CHG", n));
  EXPECT_EQ(n, -1);
  EXPECT_FALSE(TakeV30IntValue(s, u"CHG", n));
  s = u"cfg=x2 A=a_b";
  // False therefore means either an absent key or a bad value, and in the second case the line has
  // changed all the same.
  EXPECT_FALSE(TakeV30IntValue(s, u"CFG", n)); // the word goes, the value does not parse
  EXPECT_EQ(s, u"A=a_b");
  EXPECT_TRUE(TakeV30KeyValue(s, u"A", v, true, true));
  EXPECT_EQ(v, u"A B");
  EXPECT_EQ(s, u"");

  std::u16string key;
  EXPECT_TRUE(SplitKeyValue(u"ab=c=d", key, v));
  EXPECT_EQ(key, u"AB");
  EXPECT_EQ(v, u"c=d");
  EXPECT_FALSE(SplitKeyValue(u"abc", key, v));

  int32_t pos = 1;
  std::u16string w;
  // The position is left behind the word read, so TrimmedRest can carry on from it.
  EXPECT_TRUE(NextV30Word(u"  begin ctab ", pos, w, true));
  EXPECT_EQ(w, u"BEGIN");
  TrimmedRest(u"  begin ctab ", pos, w);
  EXPECT_EQ(w, u"ctab");
  EXPECT_TRUE(V30BeginBlockName(u"Begin  Atom ", w));
  EXPECT_EQ(w, u"Atom");
  EXPECT_FALSE(V30BeginBlockName(u"END ATOM", w));
}

TEST(V30Line, Lists) {
  struct Row {
    const char16_t* Line;
    bool Ok;
    TDynInt32Array Values;
    const char16_t* Rest;
  };
  const Row rows[] = {
      {u"1 ATOMS=3_1_2 X=1", false, {}, u"1 X=1"},
      {u"1 ATOMS=2_4_5 X=1", true, {4, 5}, u"1 X=1"},
      {u"ATOMS=2_4_5_6", false, {}, u""},
      {u"ATOMS=0", true, {}, u""},
      {u"ATOMS=x_1", false, {}, u""},
      {u"BONDS=1_1", false, {}, u"BONDS=1_1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.Line));
    std::u16string s = row.Line;
    // The preset 9 must vanish even when the list is refused or the key is absent. "ATOMS=0"
    // answers true with an empty list, so emptiness alone is no sign of failure.
    TDynInt32Array a{9};
    EXPECT_EQ(TakeV30IntList(s, u"ATOMS", a), row.Ok);
    EXPECT_EQ(a, row.Values);
    EXPECT_EQ(s, row.Rest);
  }
  std::u16string s = u"XYZ=3_1.5_-2_0.25";
  std::vector<float> f;
  EXPECT_TRUE(TakeV30FloatList(s, u"XYZ", f));
  EXPECT_EQ(f, (std::vector<float>{1.5f, -2.0f, 0.25f}));

  std::u16string out = u"1";
  AppendV30IntList(out, u"ATOMS", {4, 5});
  AppendV30FloatList(out, u"XYZ", {1.5f, -2.0f});
  AppendV30IntValue(out, u"CHG", -1);
  AppendV30TextValue(out, u"LABEL", u"a b", true);
  // Without the underscore option the blank is written as it is, and a reader would split this
  // into "N=a" and "b". Such text needs QuoteV30Value first.
  AppendV30TextValue(out, u"N", u"a b", false);
  EXPECT_EQ(out, u"1 ATOMS=(2 4 5) XYZ=(2 1.5 -2) CHG=-1 LABEL=a_b N=a b");
}

TEST(V30Line, QuotingSurvivesNormalising) {
  struct Row {
    const char16_t* Text;
    const char16_t* Quoted;
  };
  const Row rows[] = {
      {u"plain", u"plain"},
      {u" a b ", u"\"a b\""},
      {u"say \"hi\"", u"\"say \"\"hi\"\"\""},
      {u"f(x)", u"\"f(x)\""},
      {u"CH=CH2", u"\"CH=CH2\""},
      // At the end of a line a bare "-" would mark a continued line.
      {u"CO2-", u"\"CO2-\""},
      {u"-CH3", u"-CH3"},
      {u"", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.Quoted));
    std::u16string q;
    QuoteV30Value(row.Text, q);
    EXPECT_EQ(q, row.Quoted);
    // Read back: the folded word gives the text again.
    std::u16string line = u"K=" + q, v;
    // Folding turns quoted blanks into "|" and ListValueToWords turns them back. The rows hold no
    // "_" or "|" of their own, which would not survive this way of reading. The result is compared
    // with the trimmed text because quoting trims.
    line = NormalizeV30Line(line);
    ASSERT_TRUE(TakeV30KeyValue(line, u"K", v, false, false));
    EXPECT_EQ(ListValueToWords(v), TrimStr(row.Text));
  }
}

TEST(V30Line, WriteSplitsLongLines) {
  struct Row {
    const char* Name;
    std::u16string Line;
    std::vector<std::string> Expected;
  };
  // The prefix takes 7 columns, so a last piece may have 73 characters and a continued one 72 plus
  // its "-", 80 in either case. A cut at a blank leaves the blank before the "-", so joining
  // restores it. Text that itself ends in "-" would look continued: "x -" is written as pieces
  // that read back as "x ", "-" and an empty end, which join to "x -".
  const std::string a72(72, 'a'), b6(6, 'b');
  const Row rows[] = {
      {"150 without blanks",
       std::u16string(72, u'a') + std::u16string(72, u'a') + u"bbbbbb",
       {"M  V30 " + a72 + "-", "M  V30 " + a72 + "-", "M  V30 " + b6}},
      {"exactly 73", std::u16string(73, u'c'), {"M  V30 " + std::string(73, 'c')}},
      {"74 cut at the last blank",
       std::u16string(60, u'd') + u" " + std::u16string(13, u'e'),
       {"M  V30 " + std::string(60, 'd') + " -", "M  V30 " + std::string(13, 'e')}},
      {"a trailing minus is continued", u"  x -  ", {"M  V30 x -", "M  V30 --", "M  V30 "}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    ctftest::TTextOut out;
    WriteV30Line(out.F, row.Line);
    std::vector<std::string> lines = out.Lines();
    EXPECT_EQ(lines, row.Expected);
    for (const std::string& l : lines) EXPECT_LE(l.size(), 80u);
  }
}

} // namespace
