/*
 * Runs the string utilities on literal inputs and compares each result with a literal. Most tests
 * loop over a local table of cases, so a new edge case is usually one more row, while results that
 * need several values are checked line by line. The walking routines get a 1-based position that
 * they move themselves, so those tests check the position along with the text. The builder test is
 * one sequence on a single object, where each expected capacity depends on the appends before it.
 */
#include "core/zyxstr.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Makes UTF-16 text printable in failure messages. Each unit from 128 up becomes one "?", so a
// surrogate pair shows as two.
std::string Narrow(std::u16string_view S) {
  std::string r;
  for (char16_t c : S) r += c < 128 ? static_cast<char>(c) : '?';
  return r;
}
} // namespace

TEST(ReplaceFirstOccurrences, OnePassFirstOccurrenceOnly) {
  // Only the "b" at 2 and the "c" at 3 change; the second "abc" stays because each pair is used
  // once.
  EXPECT_EQ(ReplaceFirstOccurrences(u"abcabc", {{u"b", u"X"}, {u"c", u"Y"}}), u"aXYabc");
  // An occurrence starting inside an Old already replaced is skipped.
  EXPECT_EQ(ReplaceFirstOccurrences(u"abcd", {{u"abc", u"1"}, {u"bcd", u"2"}}), u"1d");
  // On a tie the lower index wins; the other pair then has no occurrence left.
  EXPECT_EQ(ReplaceFirstOccurrences(u"xyz", {{u"xy", u"A"}, {u"x", u"B"}}), u"Az");
  // Replacements are not searched again.
  EXPECT_EQ(ReplaceFirstOccurrences(u"a-b", {{u"a", u"b"}, {u"b", u"c"}}), u"b-c");
  EXPECT_EQ(ReplaceFirstOccurrences(u"text", {}), u"text");
  // An empty Old counts as having no occurrence, so its New is never inserted.
  EXPECT_EQ(ReplaceFirstOccurrences(u"text", {{u"", u"x"}}), u"text");
  EXPECT_EQ(ReplaceFirstOccurrencesEx(u"abcabc", {{u"b", u"X"}}, true), u"aXcabc");
}

TEST(PathPieces, OneArgumentRoutines) {
  using F = std::function<std::u16string(std::u16string_view)>;
  // The rows fix the edge rules: AddBackslash trims first and turns blanks into an empty text, not
  // a lone backslash; RemoveBackslash takes off one backslash only; ExtractDirNoSlash keeps the
  // backslash of a drive root, since "C:" alone means something else; ExtractParentDir also
  // accepts forward slashes.
  const struct {
    const char* Name;
    // The common signature lets one loop call every routine; a routine with a second parameter
    // does not fit and is checked below the loop.
    F Fn;
    std::u16string_view In, Out;
  } cases[] = {
      {"AddBackslash", AddBackslash, u" C:\\a ", u"C:\\a\\"},
      {"AddBackslash", AddBackslash, u"C:\\a\\", u"C:\\a\\"},
      {"AddBackslash", AddBackslash, u"  ", u""},
      {"RemoveBackslash", RemoveBackslash, u"C:\\a\\\\", u"C:\\a\\"},
      {"ExtractDirNoSlash", ExtractDirNoSlash, u"C:\\a\\b.txt", u"C:\\a"},
      {"ExtractDirNoSlash", ExtractDirNoSlash, u"C:\\b.txt", u"C:\\"},
      {"ExtractDirNoSlash", ExtractDirNoSlash, u"C:\\a\\", u"C:\\a"},
      {"ExtractDirNoSlash", ExtractDirNoSlash, u"C:b.txt", u"C:"},
      {"ExtractDirNoSlash", ExtractDirNoSlash, u"b.txt", u""},
      {"ExtractName", ExtractName, u"C:\\a\\b.txt", u"b.txt"},
      {"ExtractName", ExtractName, u"C:b", u"b"},
      {"ExtractName", ExtractName, u"", u""},
      {"ExtractExtNoDot", ExtractExtNoDot, u"C:\\a.b\\c.mol", u"mol"},
      {"ExtractExtNoDot", ExtractExtNoDot, u"C:\\a.b\\c", u""},
      {"ExtractExtNoDot", ExtractExtNoDot, u"c.", u""},
      {"ExtractParentDir", ExtractParentDir, u"C:\\a\\b\\", u"C:\\a\\"},
      {"ExtractParentDir", ExtractParentDir, u"C:\\a\\b", u"C:\\a\\"},
      {"ExtractParentDir", ExtractParentDir, u" C:/a/b ", u"C:\\a\\"},
      {"ExtractParentDir", ExtractParentDir, u"\\\\srv\\share", u"\\\\srv\\"},
      {"ExtractParentDir", ExtractParentDir, u"C:\\", u"C:\\"},
      {"StripLastPathPart", StripLastPathPart, u"C:\\a\\b\\", u"C:\\a"},
      {"StripLastPathPart", StripLastPathPart, u"C:\\a\\b", u"C:\\a"},
      {"StripLastPathPart", StripLastPathPart, u"\\a", u""},
      {"StripLastPathPart", StripLastPathPart, u"abc", u""},
      {"ReplaceNameChars", ReplaceNameChars, u"C:\\a\\b", u"C__a_b"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Fn(c.In), c.Out) << c.Name << " " << Narrow(c.In);

  // Starts at a value no call returns, so the checks show that Pos is written on success and on
  // failure.
  int32_t pos = -1;
  EXPECT_TRUE(LastDotPos(u"a.b\\c.d", pos));
  EXPECT_EQ(pos, 6);
  // The dot at 2 belongs to the directory part and does not count; Pos drops from 6 to 0.
  EXPECT_FALSE(LastDotPos(u"a.b\\cd", pos));
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(ChangeExtNoDot(u"C:\\x.y\\file.mol", u"sdf"), u"C:\\x.y\\file.sdf");
  // Without an extension, the dot and Ext are appended; the dot in the folder "x.y" is left alone
  // in both cases.
  EXPECT_EQ(ChangeExtNoDot(u"C:\\x.y\\file", u"sdf"), u"C:\\x.y\\file.sdf");
}

// A drive or server path replaces Base entirely. A single leading backslash keeps only the root of
// Base, which is the drive or, for a server path, "\\srv\share". Anything else is joined with
// exactly one backslash, whether or not Base ends in one.
TEST(PathPieces, ExpandRelativePath) {
  const struct {
    std::u16string_view Base, Path, Out;
  } cases[] = {
      {u"C:\\base", u"", u"C:\\base"},
      {u"C:\\base", u"D:\\x", u"D:\\x"},
      {u"C:\\base", u"\\\\srv\\share\\x", u"\\\\srv\\share\\x"},
      {u"C:\\base", u"\\x", u"C:\\x"},
      {u"\\\\srv\\share\\dir", u"\\x", u"\\\\srv\\share\\x"},
      {u"C:\\base", u"sub\\x", u"C:\\base\\sub\\x"},
      {u"C:\\base\\", u"x", u"C:\\base\\x"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandRelativePath(c.Base, c.Path), c.Out);
}

TEST(CasePadding, Routines) {
  EXPECT_EQ(AsciiUpperCase(u"abz\u00E9AZ"), u"ABZ\u00E9AZ");
  EXPECT_EQ(AsciiLowerCase(u"ABZ\u00C9az"), u"abz\u00C9az");
  EXPECT_EQ(AsciiLowerChar(u'Q'), u'q');
  EXPECT_EQ(AsciiLowerChar(u'\u00C9'), u'\u00C9');
  EXPECT_EQ(CapitalizeFirst(u"hELLO"), u"Hello");
  EXPECT_EQ(CapitalizeFirst(u"\u00E9T\u00C9"), u"\u00E9t\u00C9");
  EXPECT_EQ(CapitalizeFirst(u""), u"");
  EXPECT_EQ(PadRightWith(u"ab", u'.', 4), u"ab..");
  // Width is a minimum: a longer text is returned whole, never cut.
  EXPECT_EQ(PadRight(u"abcde", 4), u"abcde");
  EXPECT_EQ(PadLeftWith(u"7", u'0', 3), u"007");
  EXPECT_EQ(PadLeft(u"ab", 3), u" ab");
  EXPECT_EQ(RepeatChar(u'x', 3), u"xxx");
  EXPECT_EQ(RepeatChar(u'x', 0), u"");
  EXPECT_EQ(RightTrim(u" a \t\r\n"), u" a");
  EXPECT_TRUE(IsBlankStr(u" \t\x01"));
  EXPECT_FALSE(IsBlankStr(u" . "));
  // The prefix is removed as often as it repeats: "ababc" loses "ab" twice.
  EXPECT_EQ(StripLeadingStr(u"ababc", u"AB", true), u"c");
  EXPECT_EQ(StripLeadingStr(u"ababc", u"AB", false), u"ababc");
  EXPECT_EQ(StripTrailingStr(u"a;;", u";", false), u"a");
  // Every text ends with an empty suffix, so repeated stripping needs this case to stop at once.
  EXPECT_EQ(StripTrailingStr(u"abc", u"", false), u"abc");
  EXPECT_EQ(FirstNonEmpty(u"", u"b"), u"b");
  EXPECT_EQ(IfThenStr(false, u"a", u"b"), u"b");
}

// Both ends are inclusive and clipped to the text: -3..2 acts as 1..2 and 4..99 as 4..6. A range
// that is reversed or starts past the end gives an empty text.
TEST(CasePadding, CopyRange) {
  const struct {
    int32_t From, To;
    std::u16string_view Out;
  } cases[] = {{2, 4, u"bcd"}, {-3, 2, u"ab"}, {4, 99, u"def"}, {7, 9, u""},
               {3, 0, u""},    {4, 3, u""},    {6, 6, u"f"}};
  for (const auto& c : cases) EXPECT_EQ(CopyRange(u"abcdef", c.From, c.To), c.Out);
}

TEST(CasePadding, JoinAppendSplit) {
  std::vector<std::u16string> items = {u"a/", u"", u"/b", u"c"};
  // The empty item is skipped, and "a/" and "/b" share one separator instead of gaining a third.
  EXPECT_EQ(JoinStrings(items, u"/"), u"a/b/c");
  EXPECT_EQ(JoinStrings(items, u"/", true), u"a/b/c"); // no joint holds the separator twice
  std::vector<std::u16string> trailing = {u"a", u"", u"b", u""};
  EXPECT_EQ(JoinStrings(trailing, u","), u"a,b");
  // The inner empty item leaves "a,", which already ends in the separator, so "b" adds none. Only
  // the last empty item stays visible, as the final comma.
  EXPECT_EQ(JoinStrings(trailing, u",", true), u"a,b,");
  std::vector<std::u16string> lead = {u"", u"x"};
  EXPECT_EQ(JoinStrings(lead, u",", true), u"x"); // the first added is taken as it is
  EXPECT_EQ(AppendWrapped(u"", u"v", u", ", u"[", u"]"), u"[v]");
  EXPECT_EQ(AppendWrapped(u"a", u"v", u", ", u"[", u"]"), u"a, [v]");
  // An empty Value adds neither the separator nor the prefix and suffix.
  EXPECT_EQ(AppendWrapped(u"a", u"", u", ", u"[", u"]"), u"a");
  EXPECT_EQ(SplitFixedLength(u"abcdefg", 3), (TDynStringArray{u"abc", u"def", u"g"}));
  // An exact multiple of N leaves no empty piece at the end.
  EXPECT_EQ(SplitFixedLength(u"abcdef", 3), (TDynStringArray{u"abc", u"def"}));
  EXPECT_TRUE(SplitFixedLength(u"", 3).empty());
}

TEST(CharSets, MembersAndSetOperations) {
  TCharSet set(u"a-\u00E9\u0100");
  EXPECT_TRUE(set.Contains(u'\u00E9'));
  EXPECT_FALSE(set.Contains(u'\u0100')); // above 255: never a member
  // Members come out in ascending code order, not in the order they were given.
  EXPECT_EQ(CharSetToStr(set), u"-a\u00E9");
  EXPECT_EQ(RemoveCharsInSet(u"a-b\u00E9\u0100", set), u"b\u0100");
  EXPECT_EQ(StripCharsInSet(u"a-b", set), u"b");
  EXPECT_EQ(KeepCharsInSet(u"a-b\u0100", set), u"a-");
  EXPECT_EQ(ReplaceCharsInSet(u"a-b", set, u'_'), u"__b");
  // The "-" must follow \xE9 directly: a hex escape takes in every hex digit after it, so an "a"
  // there would become part of the number. Adding an empty set changes nothing.
  EXPECT_EQ(AnsiStrToCharSet("\xE9-a"), set + TCharSet());
  EXPECT_EQ(CharSetToStr(TCharSet::Range(u'0', u'3')), u"0123");
}

TEST(CharSets, CharacterClasses) {
  EXPECT_TRUE(IsAsciiLetter(u'z'));
  EXPECT_FALSE(IsAsciiLetter(u'\u00E9'));
  for (char16_t c : {u'a', u'Z', u'\u00E9', u'\u03B1', u'\u0416', u'\u4E2D'})
    EXPECT_TRUE(IsLetterChar(c)) << int(c);
  for (char16_t c : {u'1', u'-', u' ', u'\u00D7'}) EXPECT_FALSE(IsLetterChar(c)) << int(c);
  // Decimal digits of other scripts count; superscripts and fractions do not.
  for (char16_t c : {u'0', u'9', u'\u0663', u'\u0966', u'\uFF19'})
    EXPECT_TRUE(IsDigitChar(c)) << int(c);
  for (char16_t c : {u'a', u'\u00B2', u'\u00BD', u'\u0670'}) EXPECT_FALSE(IsDigitChar(c)) << int(c);
  // 0x80 is the first code outside ASCII and 0x7F the last one inside.
  EXPECT_TRUE(HasNonAsciiChars(u"ab\u0080"));
  EXPECT_FALSE(TextHasNonAscii(u"ab\x7F"));
}

TEST(Searching, StartsEndsAndPositions) {
  EXPECT_TRUE(StrStartsWith(u"Hello", u"hE", true));
  EXPECT_FALSE(StrStartsWith(u"Hello", u"hE", false));
  // A prefix longer than the text is simply no match.
  EXPECT_FALSE(StrStartsWith(u"He", u"Hello", true));
  EXPECT_TRUE(StrEndsWith(u"file.MOL", u".mol", true));
  EXPECT_FALSE(StrEndsWith(u"file.MOL", u".mol"));
  EXPECT_EQ(LastPos(u"ab", u"abcab"), 4);
  EXPECT_EQ(LastPos(u"x", u"abc"), 0);
  EXPECT_EQ(PosIgnoreCase(u"B\u00C9", u"ab\u00E9c"), 2);
  EXPECT_EQ(PosIgnoreCase(u"q", u"abc"), 0);
}

TEST(Searching, CompareOrderAndIndex) {
  const struct {
    std::u16string_view A, B;
    int32_t Str, Text;
  } cases[] = {{u"abc", u"abd", 0, 0}, {u"abc", u"abc", 1, 1}, {u"b", u"a", 2, 2},
               {u"ab", u"abc", 0, 0},  {u"abc", u"ab", 2, 2},  {u"ABC", u"abc", 0, 1},
               {u"", u"", 1, 1},       {u"_", u"a", 0, 2}}; // "_" lies between "A" and "a"
  for (const auto& c : cases) {
    EXPECT_EQ(CompareStrOrder(c.A, c.B), c.Str) << Narrow(c.A) << " " << Narrow(c.B);
    EXPECT_EQ(CompareTextOrder(c.A, c.B), c.Text) << Narrow(c.A) << " " << Narrow(c.B);
  }
  // Indexes are 0-based, unlike text positions, and the first match wins: ignoring case, "one"
  // stops at "One" (0) before reaching the exact "one" (2). -1 means absent.
  std::vector<std::u16string> items = {u"One", u"two", u"one"};
  EXPECT_EQ(IndexOfStr(false, u"one", items), 2);
  EXPECT_EQ(IndexOfStr(true, u"one", items), 0);
  EXPECT_EQ(IndexOfStrCase(u"TWO", items, true), 1);
  EXPECT_EQ(IndexOfStrCase(u"three", items, true), -1);
}

TEST(WordsAndFields, CountAndExtract) {
  TCharSet delims(u" ,");
  // Runs of delimiters count once, and those at either end add no empty words.
  EXPECT_EQ(WordCount(u"  a,,bc d ", delims), 3);
  EXPECT_EQ(WordCount(u"", delims), 0);
  EXPECT_EQ(WordCount(u" ,", delims), 0);
  EXPECT_EQ(ExtractWord(2, u"  a,,bc d ", delims), u"bc");
  // N is 1-based; a number outside 1..WordCount gives an empty text.
  EXPECT_EQ(ExtractWord(4, u"  a,,bc d ", delims), u"");
  EXPECT_EQ(ExtractWord(0, u"a", delims), u"");
}

// In the 11-unit text "ab" fills 3..4, "cd" 6..7 and "ef" 10..11. Starting at 4, inside a word,
// returns the rest of it, "b". Skipping 2 from 1 returns "ef" and ends at 12, length + 1; skipping
// 3 finds no word but still ends at 12.
TEST(WordsAndFields, GetNextWordSkip) {
  const struct {
    std::u16string_view Text;
    int32_t Pos, Skip;
    std::u16string_view Word;
    int32_t NewPos;
  } cases[] = {
      {u"  ab cd  ef", 1, 0, u"ab", 5},
      {u"  ab cd  ef", 5, 0, u"cd", 8},
      {u"  ab cd  ef", 1, 2, u"ef", 12},
      {u"  ab cd  ef", 4, 0, u"b", 5},
      {u"  ab cd  ef", 1, 3, u"", 12},
      {u"ab   ", 3, 0, u"", 6},
      {u"ab", 0, 0, u"", 0},
      {u"ab", 3, 0, u"", 3},
      {u"", 1, 0, u"", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << Narrow(c.Text) << " from " << c.Pos << " skip " << c.Skip);
    int32_t pos = c.Pos;
    // Starts non-empty, so an empty expected Word shows that the call clears it, even where Pos is
    // outside the text and stays put.
    std::u16string word = u"old";
    GetNextWordSkip(c.Text, pos, TCharSet(u" "), word, c.Skip);
    EXPECT_EQ(word, c.Word);
    EXPECT_EQ(pos, c.NewPos);
  }
  // Walking every word of a text with white space of every kind.
  std::u16string text = u"\tC  1\r\n2 ";
  std::vector<std::u16string> words;
  std::u16string w;
  // The walk ends when no word is left; the blank after "2" yields no empty fourth word.
  for (int32_t pos = 1; GetNextWordWS(text, pos, w);) words.push_back(w);
  EXPECT_EQ(words, (std::vector<std::u16string>{u"C", u"1", u"2"}));
}

TEST(WordsAndFields, GetNextFieldWalk) {
  // A non-empty text gives one field more than it has delimiters: "a,,b," has 3 and gives 4. The
  // empty text gives none.
  const struct {
    std::u16string_view Text;
    std::vector<std::u16string> Fields;
  } cases[] = {
      {u"a,,b,", {u"a", u"", u"b", u""}}, {u"a,b", {u"a", u"b"}}, {u",", {u"", u""}}, {u"", {}},
      {u"x;y,z", {u"x", u"y", u"z"}},
  };
  for (const auto& c : cases) {
    std::vector<std::u16string> got;
    std::u16string f;
    int32_t pos = 1;
    while (GetNextField(c.Text, pos, TCharSet(u",;"), f)) got.push_back(f);
    EXPECT_EQ(got, c.Fields) << Narrow(c.Text);
    // The call that ends the walk also clears the field, so the last value must be used before
    // calling again.
    EXPECT_EQ(f, u"");
  }
}

TEST(WordsAndFields, SkipsAndDelimiters) {
  std::u16string f;
  int32_t pos = 1;
  // Empty fields count as skipped ones: "a" and the empty field are passed over.
  ASSERT_TRUE(GetNextFieldSkip(u"a,,b,c", pos, TCharSet(u","), f, 2));
  EXPECT_EQ(f, u"b");
  // Pos lands after the delimiter at 5, where the word routines stop on it. Stopping on it here
  // would read as another empty field.
  EXPECT_EQ(pos, 6);
  pos = 1;
  EXPECT_FALSE(GetNextFieldSkip(u"a,b", pos, TCharSet(u","), f, 3));

  pos = 2;
  EXPECT_TRUE(SkipToDelimiter(u"ab;cd", pos, TCharSet(u";")));
  EXPECT_EQ(pos, 3);
  pos = 4;
  EXPECT_FALSE(SkipToDelimiter(u"ab;cd", pos, TCharSet(u";")));
  // With no delimiter left, Pos goes to length + 1, and a further call from there leaves it
  // unchanged.
  EXPECT_EQ(pos, 6);
  pos = 6;
  EXPECT_FALSE(SkipToDelimiter(u"ab;cd", pos, TCharSet(u";")));
  EXPECT_EQ(pos, 6);
}

TEST(MenuCaptions, AccelMarks) {
  EXPECT_EQ(EscapeAmpersands(u"A&B&&"), u"A&&B&&&&");
  // Single marks vanish, even one at the very end, and a pair becomes one "&".
  EXPECT_EQ(StripAccelChars(u"&Save && &Go&"), u"Save & Go");
  // Pairs are read from the left, so "&&&x" is a literal "&" followed by the mark for "x". Pairs
  // on both sides of the mark are reduced to one "&". A lone "&" at the end still counts as found,
  // with an empty Accel.
  const struct {
    std::u16string_view Caption, Before, Accel, After;
    bool Found;
  } cases[] = {
      {u"Save &As", u"Save ", u"A", u"s", true},
      {u"Fish && Chips", u"Fish & Chips", u"", u"", false},
      {u"R&&D &Tools && more", u"R&D ", u"T", u"ools & more", true},
      {u"End&", u"End", u"", u"", true},
      {u"&&&x", u"&", u"x", u"", true},
  };
  for (const auto& c : cases) {
    std::u16string before, accel, after;
    EXPECT_EQ(SplitAccelCaption(c.Caption, before, accel, after), c.Found) << Narrow(c.Caption);
    EXPECT_EQ(before, c.Before);
    EXPECT_EQ(accel, c.Accel);
    EXPECT_EQ(after, c.After);
  }
}

TEST(LongStringBuilder, GrowsToLengthPlusTwiceTheCapacity) {
  TLongStringBuilder b(4);
  EXPECT_TRUE(b.IsEmpty());
  // CurStr has its full capacity before anything is appended, so the text must be read through
  // Current(), which cuts it to CurLen.
  EXPECT_EQ(b.CurStr.size(), 4u);
  b.Append(u"0123456789");
  // Len is the length of the appended text: 10 + 2 x 4 = 18.
  EXPECT_EQ(b.MaxLen, 18);
  EXPECT_EQ(b.CurStr.size(), 18u);
  b.Append(u"abcdefgh"); // exactly fills the capacity
  EXPECT_EQ(b.MaxLen, 18);
  b.AppendChar(u'!');
  EXPECT_EQ(b.MaxLen, 1 + 2 * 18);
  EXPECT_EQ(b.Current(), u"0123456789abcdefgh!");
  // A length of zero or less appends nothing, whatever the pointer holds.
  b.Append(u"xyz", 0);
  b.Append(u"xyz", -1);
  EXPECT_EQ(b.CurLen, 19);
  b.Clear();
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.Current(), u"");
  // Clear resets only the length; the capacity of 37 stays for reuse.
  EXPECT_EQ(b.MaxLen, 37);
  b.AppendLine(u"a");
  EXPECT_EQ(b.Current(), u"a\r\n");
  // Doubling a capacity of 0 gives no room; the appended length in the sum is what makes the text
  // fit.
  TLongStringBuilder zero(0);
  zero.Append(u"ab");
  EXPECT_EQ(zero.Current(), u"ab");
}
