/*
 * Checks the column layouts of V2000 property lines and the joining of V3000 pieces by going
 * through text: a block is filled or read from memory, written out, and compared line by line with
 * exact strings. Most setters are judged by what the block writes, and getters then run on the
 * same block to show that both sides agree on the columns. The reading tests keep one line reader
 * for the block and for what follows it, so they also pin down which line is left for the next
 * caller.
 */
#include "chemfiles/molprops.h"

#include <gtest/gtest.h>

#include "chemfiles/ctfile_testutil.h"

namespace {

using ctftest::TTextIn;
using ctftest::TTextOut;

// Goes through Write, so comparisons cover blanks, counts and line order as they would stand in a
// file.
std::vector<std::string> Lines(const TPropertiesBlock& B) {
  TTextOut out;
  B.Write(out.F);
  return out.Lines();
}

// The caller owns the reader and must use the same one for lines after the block.
std::unique_ptr<TPropertiesBlock> ReadBlock(TTextIn& In, TCTFLineReader& R, bool StopAtV30End = false) {
  return TPropertiesBlock::Read(In.F, StopAtV30End, R);
}

TEST(MolProperty, NineChargesMakeTwoLines) {
  TPropertiesBlock b;
  // Odd atoms get 1 and even atoms -1. Eight entries fill a line, so atom 9 opens a second one
  // with its own count of 1.
  for (int32_t atom = 1; atom <= 9; ++atom) b.SetProperty(u"M  CHG", atom, atom % 2 ? 1 : -1);
  EXPECT_EQ(Lines(b), (std::vector<std::string>{
                          "M  CHG  8   1   1   2  -1   3   1   4  -1   5   1   6  -1   7   1   8  -1",
                          "M  CHG  1   9   1"}));
  EXPECT_EQ(b.LineCount(), 2);

  // An atom that has an entry gets its value replaced in place.
  b.SetProperty(u"M  CHG", 4, 2);
  // Atom 9 stands on the second line of the key, so the search must go on past the first, full
  // line instead of adding an entry.
  b.SetProperty(u"M  CHG", 9, -3);
  EXPECT_EQ(Lines(b), (std::vector<std::string>{
                          "M  CHG  8   1   1   2  -1   3   1   4   2   5   1   6  -1   7   1   8  -1",
                          "M  CHG  1   9  -3"}));
  int32_t v = 0;
  EXPECT_TRUE(b.GetProperty(u"M  CHG", 4, v));
  EXPECT_EQ(v, 2);
  EXPECT_TRUE(b.GetProperty(u"M  CHG", 9, v));
  EXPECT_EQ(v, -3);
  EXPECT_FALSE(b.GetProperty(u"M  CHG", 10, v));
  EXPECT_FALSE(b.GetProperty(u"M  ISO", 4, v));
}

TEST(MolProperty, TextValues) {
  TPropertiesBlock b;
  b.SetProperty(u"M  STY", 1, u"SUP");
  b.SetProperty(u"M  STY", 2, u"MULTI"); // cut to 3
  // Atom 1 already has an entry: its text changes in place and the count stays 2.
  b.SetProperty(u"M  STY", 1, u"DAT");
  EXPECT_EQ(Lines(b), (std::vector<std::string>{"M  STY  2   1 DAT   2 MUL"}));
  std::u16string v;
  EXPECT_TRUE(b.GetProperty(u"M  STY", 2, v));
  EXPECT_EQ(v, u"MUL");
}

TEST(MolProperty, SixteenSGroupAtomsMakeLinesOf15And1) {
  TPropertiesBlock b;
  for (int32_t atom = 1; atom <= 16; ++atom) b.SetAttr(u"M  SAL", 1, atom);
  // The second line of object 1 still has room, but a line carries one object number, so object 2
  // gets a line of its own.
  b.SetAttr(u"M  SAL", 2, 7);
  std::string first = "M  SAL   1 15";
  for (int atom = 1; atom <= 15; ++atom) first += (atom < 10 ? "   " : "  ") + std::to_string(atom);
  EXPECT_EQ(Lines(b), (std::vector<std::string>{first, "M  SAL   1  1  16", "M  SAL   2  1   7"}));

  // The counter must start at 0; each call advances it. The sixteenth call looks at column 15 + 4
  // * 15 = 75, past the end of the line at 73, and ends the loop, while obj keeps the number read.
  int32_t cnt = 0, obj = 0, value = 0;
  std::vector<int32_t> values;
  while (b.At(0)->GetNextAttr(cnt, obj, value)) values.push_back(value);
  EXPECT_EQ(values.size(), 15u);
  EXPECT_EQ(values.back(), 15);
  EXPECT_EQ(obj, 1);
}

TEST(MolProperty, RealAttributes) {
  TPropertiesBlock b;
  // Each real takes 10 columns with 4 decimals. Four fit on a line, so 5.0 starts the next.
  for (double x : {1.5, -2.25, 3.0, 4.0, 5.0}) b.SetAttr(u"M  SCD", 3, x);
  EXPECT_EQ(Lines(b), (std::vector<std::string>{
                          "M  SCD   3  4    1.5000   -2.2500    3.0000    4.0000",
                          "M  SCD   3  1    5.0000"}));
  auto p = TMolProperty::CreateAttr(u"M  SCD", 0.0, 3);
  p->SetFirstLine(u"M  SCD   3  1    1,2500");
  int32_t cnt = 0, obj = 0;
  double x = 0;
  EXPECT_TRUE(p->GetNextAttr(cnt, obj, x));
  EXPECT_DOUBLE_EQ(x, 1.25);
  // Index 3 means column 3 + 11 = 14, where the first real begins after the count. Reading a real
  // moves the index by its width of 10, to 13.
  int32_t index = 3;
  EXPECT_TRUE(p->GetNextAttr2(index, obj, x));
  EXPECT_DOUBLE_EQ(x, 1.25);
  EXPECT_EQ(index, 13);
}

TEST(MolProperty, TextAttributeSetTwiceKeepsOneLine) {
  TPropertiesBlock b;
  b.SetAttr(u"M  ZZC", 5, u"first");
  b.SetAttr(u"M  ZZC", 6, u"other");
  // The replaced text keeps its place ahead of object 6; the order of the lines does not change.
  b.SetAttr(u"M  ZZC", 5, u"second text");
  EXPECT_EQ(Lines(b), (std::vector<std::string>{"M  ZZC   5 second text", "M  ZZC   6 other"}));
  int32_t obj = 0;
  std::u16string text;
  EXPECT_TRUE(b.At(0)->GetLongStrAttr(obj, text));
  EXPECT_EQ(obj, 5);
  EXPECT_EQ(text, u"second text");
}

TEST(MolProperty, MultiLineProperties) {
  TPropertiesBlock b;
  // CR LF counts as one break, a lone CR as another, and the closing LF adds no empty fourth line.
  b.AddMultilineProp(u"M  ZZJ", 3, false, u"one\r\ntwo\rthree\n");
  b.AddMultilineProp(u"M  ZZJ", 4, false, u"other");
  // The letter is outside ASCII and is written as its hexadecimal code, "&0416;"; the getter gives
  // the letter back. This line follows one of object 4, yet is still gathered with the earlier
  // lines of object 3.
  b.AddMultilineProp(u"M  ZZJ", 3, false, u"\u0416");
  EXPECT_EQ(Lines(b), (std::vector<std::string>{"M  ZZJ   3 one", "M  ZZJ   3 two", "M  ZZJ   3 three",
                                                 "M  ZZJ   4 other", "M  ZZJ   3 &0416;"}));
  auto l = b.GetMultiLineProp(u"M  ZZJ", 3, false);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->GetAsArray(), (TDynStringArray{u"one", u"two", u"three", u"\u0416"}));
  // No match gives a null pointer, not an empty list, so callers must test before use.
  EXPECT_FALSE(b.GetMultiLineProp(u"M  ZZJ", 5, false));
  EXPECT_FALSE(b.GetMultiLineProp(u"M  ZZK", 3, false));
}

TEST(MolProperty, AliasesValuesAndAtomLists) {
  TPropertiesBlock b;
  b.SetAtomAlias(2, u"OMe");
  b.SetAtomVProp(3, u"value text");
  TStrColl list;
  list.Append({u"N ", u"O", u"Cl"});
  b.SetAtomList(4, list, true);
  // Setting an alias again leaves it at the end of the block, not in its old place, as the order
  // below shows.
  b.SetAtomAlias(2, u"OEt");
  EXPECT_EQ(Lines(b), (std::vector<std::string>{"V    3 value text", "M  ALS   4  3 T N   O   Cl  ",
                                                 "A    2", "OEt"}));
  EXPECT_EQ(b.GetAtomAlias(2), u"OEt");
  EXPECT_EQ(b.GetAtomAlias(3), u"");
  EXPECT_EQ(b.GetAtomVProp(3), u"value text");
  int32_t atom = 0;
  std::u16string alias;
  b.FindAtomAlias(2)->GetAlias(atom, alias);
  EXPECT_EQ(atom, 2);
  EXPECT_EQ(alias, u"OEt");
  b.DeleteAtomAlias(2);
  EXPECT_EQ(b.FindAtomAlias(2), nullptr);
  // Deleting the alias takes both of its lines, leaving the value line and the atom list.
  EXPECT_EQ(b.LineCount(), 2);

  TStrColl q;
  bool negative = false;
  // With Upper set, "Cl" comes back as "CL"; "O" gains a blank, so every symbol has at least two
  // characters.
  ASSERT_TRUE(b.FindAtomList(4)->GetAtomLineList(atom, q, true, negative));
  EXPECT_EQ(atom, 4);
  EXPECT_TRUE(negative);
  EXPECT_EQ(q.GetAsArray(), (TDynStringArray{u"N ", u"O ", u"CL"}));
}

TEST(MolProperty, AtomListLines) {
  // Other programs write up to 16 elements on one line.
  auto line = [](int n, char flag) {
    // The count is right-aligned in columns 11-13, the flag falls on column 15 and the symbols
    // start at column 17, each 4 wide.
    std::string s = "M  ALS   7" + std::string(n < 10 ? "  " : " ") + std::to_string(n) + " " + flag + " ";
    for (int k = 0; k < n; ++k) s += k % 2 ? "O   " : "N   ";
    return s;
  };
  struct Row {
    std::string Line;
    bool Ok;
    size_t Count;
  };
  // The bounds are 1 and 16, with 0 and 17 just outside. Cutting at 24 leaves 16 columns of header
  // and two symbols of 4, while the count still says 3. A rejected line must leave the list empty,
  // hence the count of 0.
  const Row rows[] = {
      {line(1, 'F'), true, 1},     {line(6, 'F'), true, 6},   {line(16, 'T'), true, 16},
      {line(17, 'F'), false, 0},   {line(0, 'F'), false, 0},  {line(3, 'X'), false, 0},
      {line(3, 'F').substr(0, 24), false, 0}, // the third symbol is missing
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Line);
    TTextIn in(row.Line + "\r\n");
    TCTFLineReader r;
    auto p = TMolProperty::Read(in.F, r);
    EXPECT_EQ(p->Name, u"M  ALS");
    TStrColl q;
    int32_t atom = 0;
    bool negative = false;
    EXPECT_EQ(p->GetAtomLineList(atom, q, false, negative), row.Ok);
    EXPECT_EQ(static_cast<size_t>(q.Count()), row.Count);
    if (row.Ok) {
      EXPECT_EQ(atom, 7);
    }
  }
}

TEST(PropertiesBlock, ReadsUpToMEndAndWritesTheSameLines) {
  // The blank line is dropped, and the first "M  END" belongs to the "S" line, which claims two
  // lines. Reading therefore goes on to the second "M  END": 7 properties in 11 lines.
  const std::string text = "M  CHG  2   1   1   3  -1\r\n"
                           "\r\n"
                           "A    2\r\n"
                           "OMe\r\n"
                           "G    3  4\r\n"
                           "COOH\r\n"
                           "S  SKP  2\r\n"
                           "anything\r\n"
                           "M  END\r\n"
                           "V    1 v\r\n"
                           "M  ZZC   1 label\r\n"
                           "M  END\r\n"
                           "after\r\n";
  TTextIn in(text);
  TCTFLineReader r;
  auto b = ReadBlock(in, r);
  ASSERT_EQ(b->Count(), 7);
  const char16_t* names[] = {u"M  CHG", u"A  ", u"G  ", u"S  SKP", u"V  ", u"M  ZZC"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b->At(i)->Name, names[i]);
  EXPECT_EQ(b->At(3)->Count(), 3); // the skip line swallows two lines, "M  END" among them
  EXPECT_EQ(b->Last()->Name, u"M  END");
  EXPECT_EQ(b->LineCount(), 11);
  EXPECT_EQ(b->GetAtomAlias(2), u"OMe");
  EXPECT_EQ(b->GetAtomVProp(1), u"v");
  std::u16string s;
  // Only the line after "M  END" may be left; reading further would lose the start of what
  // follows.
  ASSERT_TRUE(r.ReadLine(in.F, s));
  EXPECT_EQ(s, u"after");

  EXPECT_EQ(Lines(*b), (std::vector<std::string>{"M  CHG  2   1   1   3  -1", "A    2", "OMe",
                                                  "G    3  4", "COOH", "S  SKP  2", "anything",
                                                  "M  END", "V    1 v", "M  ZZC   1 label",
                                                  "M  END"}));
}

TEST(PropertiesBlock, EndsWithoutMEnd) {
  struct Row {
    const char* Name;
    std::string Text;
    int32_t Count;
    const char16_t* Next; // the line left for the record reader
  };
  // Blank lines before the end are skipped, not stored. A terminating line must come back
  // unchanged, trailing blanks included; a null Next means nothing is left.
  const Row rows[] = {
      {"end of file", "M  CHG  1   1   1\r\n\r\n   \r\n", 1, nullptr},
      {"record end", "M  CHG  1   1   1\r\n\r\n$$$$  \r\nnext", 1, u"$$$$  "},
      {"data header", "M  RAD  1   1   2\r\n> <NAME>\r\n", 1, u"> <NAME>"},
      {"nothing", "", 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TTextIn in(row.Text);
    TCTFLineReader r;
    auto b = ReadBlock(in, r);
    EXPECT_EQ(b->Count(), row.Count);
    std::u16string s;
    EXPECT_EQ(r.ReadLine(in.F, s), row.Next != nullptr);
    if (row.Next) {
      EXPECT_EQ(s, row.Next);
    }
  }
}

TEST(PropertiesBlock, AMissingLineFailsTheBlock) {
  // In turn: an alias without its text, a group line at the end of the file, and an "S" line
  // promising three lines with two present.
  for (const char* text : {"M  CHG  1   1   1\r\nA    2\r\n", "G    1\r\n", "S  SKP  3\r\na\r\nb\r\n"}) {
    SCOPED_TRACE(text);
    TTextIn in(text);
    TCTFLineReader r;
    EXPECT_THROW(ReadBlock(in, r), EFail);
  }
}

TEST(PropertiesBlock, StopsAtTheEndOfAV3000Table) {
  // The end line matches in lower case too and is kept as the second property. The next read then
  // starts at BEGIN SGROUP and stops at "M  END".
  const std::string text = "M  V30 BEGIN CTAB\r\nM  V30 end ctab\r\nM  V30 BEGIN SGROUP\r\nM  END\r\n";
  TTextIn in(text);
  TCTFLineReader r;
  auto b = ReadBlock(in, r, true);
  EXPECT_EQ(b->Count(), 2);
  auto rest = ReadBlock(in, r, false);
  EXPECT_EQ(rest->Count(), 2);
}

TEST(V30Block, LogicalLinesFromPieces) {
  // The minus at the end of the second line joins it to the third, so "CHG=-" and "1 LABEL" become
  // "CHG=1 LABEL". The quotes go, and the blank inside them becomes "|".
  const std::string text = "M  V30 BEGIN ATOM\r\n"
                           "M  V30 1 C 0 0 0 0 CHG=-\r\n"
                           "M  V30 1 LABEL=\"a b\"\r\n"
                           "M  V30 2 N 0 0 0 0  \r\n"
                           "M  V30 END ATOM\r\n"
                           "M  END\r\n";
  TTextIn in(text);
  TCTFLineReader r;
  auto b = ReadBlock(in, r);
  int32_t index = 0;
  std::u16string s, name;
  ASSERT_TRUE(NextV30BeginFromBlock(b.get(), index, name));
  EXPECT_EQ(name, u"ATOM");
  // A line that is no BEGIN leaves the index where it was, so the atom line can still be read.
  EXPECT_FALSE(NextV30BeginFromBlock(b.get(), index, name));
  EXPECT_EQ(index, 1);
  ASSERT_TRUE(NextV30BlockLine(b.get(), index, s));
  EXPECT_EQ(s, u"1 C 0 0 0 0 CHG=1 LABEL=a|b");
  // The logical line used two properties, so the index moves from 1 to 3.
  EXPECT_EQ(index, 3);
  ASSERT_TRUE(NextV30BlockLine(b.get(), index, s));
  EXPECT_EQ(s, u"2 N 0 0 0 0");
  // False ends the loop over the block, but the END line is consumed: the next call gets "M  END".
  EXPECT_FALSE(NextV30BlockLine(b.get(), index, s)); // END ATOM
  ASSERT_TRUE(NextV30LineFromBlock(b.get(), index, s));
  EXPECT_EQ(s, u"M  END"); // another key: its line whole
  EXPECT_FALSE(NextV30LineFromBlock(b.get(), index, s));
  EXPECT_FALSE(NextV30LineFromBlock(nullptr, index, s));
}

TEST(V30Block, WrittenLinesReadBackWhole) {
  // The first two are too long for one 80-column line. The third ends in the character that marks
  // a continuation and must not swallow the next line. The last, with the 7 characters of "M  V30
  // ", makes exactly 80.
  const std::u16string lines[] = {
      std::u16string(150, u'x'),
      u"1 C 0 0 0 0 " + std::u16string(70, u'y') + u" Z=1",
      u"ends in -",
      std::u16string(73, u'q'),
  };
  TTextOut out;
  for (const auto& l : lines) WriteV30Line(out.F, l);
  TTextIn in(out.Text());
  TCTFLineReader r;
  for (const auto& l : lines) {
    std::u16string s;
    ASSERT_TRUE(NextV30LineFromFile(in.F, r, s));
    EXPECT_EQ(s, l);
  }
  std::u16string s;
  // Nothing may remain, which shows that no stray piece was written.
  EXPECT_FALSE(NextV30LineFromFile(in.F, r, s));
}

TEST(V30Block, LinesFromTheFileStopAtEnd) {
  TTextIn in("M  V30 BEGIN BOND\r\nM  V30 1 1 1 2\r\nM  V30 END BOND\r\n");
  TCTFLineReader r;
  std::u16string s, name;
  ASSERT_TRUE(NextV30LineFromFile(in.F, r, s));
  ASSERT_TRUE(V30BeginBlockName(s, name));
  EXPECT_EQ(name, u"BOND");
  ASSERT_TRUE(NextV30BlockLineFromFile(in.F, r, s));
  EXPECT_EQ(s, u"1 1 1 2");
  EXPECT_FALSE(NextV30BlockLineFromFile(in.F, r, s));
  // On END the call returns false but still hands over the text, so the caller can see what closed
  // the block.
  EXPECT_EQ(s, u"END BOND");
}

TEST(MolProperty, CopyKeepsLinesAndName) {
  auto p = TMolProperty::InitAlias(3, u"OMe");
  // The name is a field apart from the lines, so the copy has to carry both.
  TMolProperty c(*p);
  EXPECT_EQ(c.Name, u"A  ");
  EXPECT_EQ(c.Line(0), u"A    3");
  EXPECT_EQ(c.Line(1), u"OMe");
  EXPECT_EQ(c.Count(), 2);
}

} // namespace
