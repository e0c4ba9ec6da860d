/*
 * Text helpers for UTF-16 strings: paths, case and padding, character sets, searching, splitting
 * into words or fields, menu captions, replacement and a growing text buffer. Functions take views
 * and mostly return new strings, so their input stays untouched. Positions handed to callers count
 * from 1, with 0 for "not found". The word and field scanners keep their place in the caller's
 * Pos, which has to be passed on unchanged from call to call. Case is ignored for ASCII letters
 * alone, except where the platform's locale is asked.
 */
#include "core/zyxstr.h"

#include <algorithm>

#include "platform/locale.h"

// Narrower than trimming, which removes every code below 33: a form feed is trimmed at the ends
// but does not separate words.
const TCharSet WhiteSpaceDelims(u"\t\n\r ");

// The result points into S and must not outlive its text. A text of nothing but blanks gives an
// empty view, since b reaches e in the first loop.
std::u16string_view TrimView(std::u16string_view S) {
  size_t b = 0, e = S.size();
  while (b < e && S[b] < 33) ++b;
  while (e > b && S[e - 1] < 33) --e;
  return S.substr(b, e - b);
}

namespace {

constexpr size_t npos = std::u16string_view::npos;

// Leaves everything but a to z alone, so comparisons give the same result under any locale; "ä"
// and "Ä" count as different.
char16_t UpperA(char16_t C) { return C >= u'a' && C <= u'z' ? C - 32 : C; }

bool SameText(std::u16string_view A, std::u16string_view B) {
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(),
                    [](char16_t a, char16_t b) { return UpperA(a) == UpperA(b); });
}

bool SameStr(std::u16string_view A, std::u16string_view B, bool IgnoreCase) {
  return IgnoreCase ? SameText(A, B) : A == B;
}

// The colon counts as well, so "C:name" splits behind the drive. A forward slash does not count.
bool IsPathDelim(char16_t C) { return C == u'\\' || C == u':'; }

// Index of the last "\" or ":", npos when none.
size_t LastPathDelim(std::u16string_view S) {
  // Testing before the decrement lets an unsigned index run down to 0, and an empty text never
  // enters the loop.
  for (size_t i = S.size(); i-- > 0;)
    if (IsPathDelim(S[i])) return i;
  return npos;
}

// "C:" or "\\server\share" at the start of a path; empty when there is none.
std::u16string_view DrivePart(std::u16string_view S) {
  if (S.size() >= 2 && S[1] == u':') return S.substr(0, 2);
  if (S.size() >= 2 && S[0] == u'\\' && S[1] == u'\\') {
    // The search starts behind the two leading backslashes. "\\srv\share\dir" gives "\\srv\share";
    // with the server or share name at the end, the whole text is the drive part.
    size_t server = S.find(u'\\', 2);
    if (server == npos) return S;
    size_t share = S.find(u'\\', server + 1);
    return share == npos ? S : S.substr(0, share);
  }
  return {};
}

// Positions and lengths are int32_t in these functions, so texts must stay below 2^31 characters.
int32_t Int(size_t N) { return static_cast<int32_t>(N); }

} // namespace

// ---- Paths ----

std::u16string AddBackslash(std::u16string_view S) {
  std::u16string r(TrimView(S));
  // A blank text stays empty instead of turning into "\", which would point to the root of the
  // current drive.
  if (!r.empty() && r.back() != u'\\') r += u'\\';
  return r;
}

std::u16string RemoveBackslash(std::u16string_view S) {
  if (!S.empty() && S.back() == u'\\') S.remove_suffix(1);
  return std::u16string(S);
}

std::u16string ExtractDirNoSlash(std::u16string_view Path) {
  size_t d = LastPathDelim(Path);
  if (d == npos) return {};
  std::u16string r(Path.substr(0, d + 1));
  // The backslash of a drive root is kept, because "C:" alone means the current folder of that
  // drive: "C:\a\b.txt" gives "C:\a", but "C:\b.txt" gives "C:\".
  if (r.back() == u'\\' && !(r.size() >= 2 && r[r.size() - 2] == u':')) r.pop_back();
  return r;
}

std::u16string ExtractName(std::u16string_view Path) {
  size_t d = LastPathDelim(Path);
  // A path that ends in a delimiter has an empty name.
  return std::u16string(d == npos ? Path : Path.substr(d + 1));
}

// Pos is the dot's position counted from 1, which is also the index from 0 of the first character
// behind it. In "a.txt" Pos is 2, so substr(2) is the extension and substr(0, 2) the name with its
// dot.
bool LastDotPos(std::u16string_view S, int32_t& Pos) {
  for (size_t i = S.size(); i-- > 0;) {
    // A dot in a folder name is no extension: "a.b\c" has none.
    if (S[i] == u'\\') break;
    if (S[i] == u'.') {
      Pos = Int(i + 1);
      return true;
    }
  }
  Pos = 0;
  return false;
}

std::u16string ExtractExtNoDot(std::u16string_view Path) {
  int32_t pos;
  return LastDotPos(Path, pos) ? std::u16string(Path.substr(static_cast<size_t>(pos))) : u"";
}

// The dot stays or is added even when Ext is empty, so "a.txt" with an empty Ext becomes "a.".
std::u16string ChangeExtNoDot(std::u16string_view S, std::u16string_view Ext) {
  int32_t pos;
  std::u16string r;
  if (LastDotPos(S, pos))
    r = S.substr(0, static_cast<size_t>(pos));
  else
    (r = S) += u'.';
  return r += Ext;
}

std::u16string ExtractParentDir(std::u16string_view S) {
  std::u16string t(TrimView(S));
  // Texts this short, such as "C:\", have no parent to go up to and come back trimmed.
  if (t.size() < 4) return t;
  std::replace(t.begin(), t.end(), u'/', u'\\');
  // The scan begins at the last character but one, so a closing backslash is not taken for the
  // cut: "C:\a\b\" gives "C:\a\".
  for (size_t i = t.size() - 1; i-- > 0;)
    if (t[i] == u'\\' && !(i > 0 && t[i - 1] == u'\\')) return t.substr(0, i + 1);
  return t;
}

std::u16string StripLastPathPart(std::u16string_view S) {
  if (!S.empty() && S.back() == u'\\') S.remove_suffix(1);
  size_t d = S.rfind(u'\\');
  // Nothing is left above a name without a folder or above "\name". Otherwise the result has no
  // closing backslash, so "C:\a" gives "C:".
  if (d == npos || d == 0) return {};
  return std::u16string(S.substr(0, d));
}

std::u16string ExpandRelativePath(std::u16string_view Base, std::u16string_view Path) {
  if (Path.empty()) return std::u16string(Base);
  // This test must come before the next one, since a "\\server\share" path also starts with a
  // backslash. Parts such as ".." are joined as they stand and not resolved.
  if (!DrivePart(Path).empty()) return std::u16string(Path);
  if (Path[0] == u'\\') return std::u16string(DrivePart(Base)) += Path;
  return AddBackslash(Base) += Path;
}

std::u16string ReplaceNameChars(std::u16string_view S) {
  std::u16string r(S);
  // The result can serve as a single name: "C:\a" becomes "C__a".
  for (char16_t& c : r)
    if (IsPathDelim(c)) c = u'_';
  return r;
}

// ---- Case, padding and trimming ----

char16_t AsciiLowerChar(char16_t C) { return C >= u'A' && C <= u'Z' ? C + 32 : C; }
char16_t AsciiUpperChar(char16_t C) { return UpperA(C); }

std::u16string AsciiUpperCase(std::u16string_view S) {
  std::u16string r(S);
  for (char16_t& c : r) c = UpperA(c);
  return r;
}

std::u16string AsciiLowerCase(std::u16string_view S) {
  std::u16string r(S);
  for (char16_t& c : r) c = AsciiLowerChar(c);
  return r;
}

std::u16string CapitalizeFirst(std::u16string_view S) {
  if (S.empty()) return {};
  std::u16string r = AsciiLowerCase(S.substr(1));
  // insert returns an iterator, so the comma expression is needed to return the string.
  return r.insert(r.begin(), UpperA(S[0])), r;
}

std::u16string PadRightWith(std::u16string_view S, char16_t C, int32_t Width) {
  std::u16string r(S);
  // Comparing as signed numbers first keeps a negative Width from turning into a huge size_t. A
  // text longer than Width is not cut.
  if (Int(r.size()) < Width) r.append(static_cast<size_t>(Width) - r.size(), C);
  return r;
}

std::u16string PadRight(std::u16string_view S, int32_t Width) {
  return PadRightWith(S, u' ', Width);
}

std::u16string PadLeftWith(std::u16string_view S, char16_t C, int32_t Width) {
  if (Int(S.size()) >= Width) return std::u16string(S);
  return std::u16string(static_cast<size_t>(Width) - S.size(), C) += S;
}

std::u16string PadLeft(std::u16string_view S, int32_t Width) { return PadLeftWith(S, u' ', Width); }

std::u16string RepeatChar(char16_t C, int32_t N) {
  return N < 1 ? std::u16string() : std::u16string(static_cast<size_t>(N), C);
}

std::u16string TrimStr(std::u16string_view S) { return std::u16string(TrimView(S)); }

std::u16string RightTrim(std::u16string_view S) {
  while (!S.empty() && S.back() < 33) S.remove_suffix(1);
  return std::u16string(S);
}

bool IsBlankStr(std::u16string_view S) { return TrimView(S).empty(); }

std::u16string StripLeadingStr(std::u16string_view S, std::u16string_view Prefix, bool IgnoreCase) {
  // Every text starts with an empty prefix, so without this test the loop would never end. All
  // repeats are removed, not just the first: "xxa" without "x" is "a".
  if (!Prefix.empty())
    while (StrStartsWith(S, Prefix, IgnoreCase)) S.remove_prefix(Prefix.size());
  return std::u16string(S);
}

std::u16string StripTrailingStr(std::u16string_view S, std::u16string_view Suffix,
                                bool IgnoreCase) {
  // The same guard against an endless loop as for prefixes.
  if (!Suffix.empty())
    while (StrEndsWith(S, Suffix, IgnoreCase)) S.remove_suffix(Suffix.size());
  return std::u16string(S);
}

// Both ends count from 1 and are included: 2 to 4 of "abcdef" is "bcd". Ends outside the text are
// pulled in, and a range that lies wholly outside gives an empty text.
std::u16string CopyRange(std::u16string_view S, int32_t From, int32_t To) {
  if (From > Int(S.size()) || To < 1) return {};
  From = std::max(From, 1);
  To = std::min(To, Int(S.size()));
  if (From > To) return {};
  return std::u16string(
      S.substr(static_cast<size_t>(From - 1), static_cast<size_t>(To - From + 1)));
}

std::u16string FirstNonEmpty(std::u16string_view A, std::u16string_view B) {
  return std::u16string(A.empty() ? B : A);
}

std::u16string IfThenStr(bool Flag, std::u16string_view A, std::u16string_view B) {
  return std::u16string(Flag ? A : B);
}

std::u16string JoinStrings(std::span<const std::u16string> Items, std::u16string_view Sep,
                           bool KeepEmpty) {
  std::u16string r;
  for (const auto& item : Items) {
    if (item.empty() && !KeepEmpty) continue;
    // The first item is taken as it is. At each later joint the separators on both sides are
    // removed before one is put in, so "a;" and ";b" join to "a;b".
    if (r.empty())
      r = item;
    else
      r = StripTrailingStr(r, Sep, false) + std::u16string(Sep) + StripLeadingStr(item, Sep, false);
  }
  return r;
}

std::u16string AppendWrapped(std::u16string_view Base, std::u16string_view Value,
                             std::u16string_view Sep, std::u16string_view Prefix,
                             std::u16string_view Suffix) {
  // An empty Value adds neither separator nor wrapping. Otherwise "a" and "b" with ", ", "[" and
  // "]" give "a, [b]".
  if (Value.empty()) return std::u16string(Base);
  std::u16string r(Base);
  if (!r.empty()) r += Sep;
  return ((r += Prefix) += Value) += Suffix;
}

TDynStringArray SplitFixedLength(std::u16string_view S, int32_t N) {
  TDynStringArray r;
  // A length below 1 is a caller's error; the text then stays one piece.
  size_t n = N < 1 ? std::max<size_t>(S.size(), 1) : static_cast<size_t>(N);
  // The last piece holds the rest: "abcde" by 2 gives "ab", "cd" and "e". An empty text gives no
  // piece at all.
  for (size_t i = 0; i < S.size(); i += n) r.emplace_back(S.substr(i, n));
  return r;
}

// ---- Characters and character sets ----

bool IsAsciiLetter(char16_t C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z'); }

bool IsLetterChar(char16_t C) { return plat::CharIsLetter(C); }

bool IsDigitChar(char16_t C) {
  // The first characters of the runs of ten decimal digits (category Nd) in the BMP.
  static constexpr char16_t kZeros[] = {
      0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6,
      0x0C66, 0x0CE6, 0x0D66, 0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0,
      0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50, 0x1BB0, 0x1C40, 0x1C50, 0xA620,
      0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10};
  // The sum is computed as int, so the upper bound cannot wrap. Digits outside the BMP are not
  // recognised, because they need two UTF-16 units.
  for (char16_t z : kZeros)
    if (C >= z && C < z + 10) return true;
  return false;
}

bool IsNonAsciiChar(char16_t C) { return C > 127; }

bool HasNonAsciiChars(std::u16string_view S) {
  return std::any_of(S.begin(), S.end(), IsNonAsciiChar);
}

bool TextHasNonAscii(std::u16string_view S) { return HasNonAsciiChars(S); }

std::u16string RemoveCharsInSet(std::u16string_view S, const TCharSet& Set) {
  std::u16string r;
  for (char16_t c : S)
    if (!Set.Contains(c)) r += c;
  return r;
}

std::u16string StripCharsInSet(std::u16string_view S, const TCharSet& Set) {
  return RemoveCharsInSet(S, Set);
}

std::u16string KeepCharsInSet(std::u16string_view S, const TCharSet& Set) {
  std::u16string r;
  for (char16_t c : S)
    if (Set.Contains(c)) r += c;
  return r;
}

std::u16string ReplaceCharsInSet(std::u16string_view S, const TCharSet& Set, char16_t C) {
  std::u16string r(S);
  for (char16_t& c : r)
    if (Set.Contains(c)) c = C;
  return r;
}

std::u16string CharSetToStr(const TCharSet& Set) {
  std::u16string r;
  // Members above 255 are left out, and the others come in ascending order.
  for (char16_t c = 0; c < 256; ++c)
    if (Set.Contains(c)) r += c;
  return r;
}

TCharSet AnsiStrToCharSet(std::string_view S) {
  TCharSet r;
  // The cast matters where char is signed: byte 0xE4 must become code 228 and not a negative
  // number. Bytes are taken as codes directly, without a code page.
  for (char c : S) r.Include(static_cast<uint8_t>(c));
  return r;
}

// ---- Searching and comparing ----

bool StrStartsWith(std::u16string_view S, std::u16string_view Prefix, bool IgnoreCase) {
  return S.size() >= Prefix.size() && SameStr(S.substr(0, Prefix.size()), Prefix, IgnoreCase);
}

bool StrEndsWith(std::u16string_view S, std::u16string_view Suffix, bool IgnoreCase) {
  // The length test has to come first, as the subtraction below would wrap around for a suffix
  // longer than S.
  return S.size() >= Suffix.size() &&
         SameStr(S.substr(S.size() - Suffix.size()), Suffix, IgnoreCase);
}

int32_t LastPos(std::u16string_view Sub, std::u16string_view S) {
  // An empty Sub counts as not found, though rfind would report a match at the end. Otherwise "a"
  // in "banana" gives 6.
  if (Sub.empty()) return 0;
  size_t p = S.rfind(Sub);
  return p == npos ? 0 : Int(p + 1);
}

int32_t PosIgnoreCase(std::u16string_view Sub, std::u16string_view S) {
  if (Sub.empty()) return 0;
  // Unlike the other comparisons here, this one follows the locale, so letters outside ASCII match
  // too. The position is one in the uppercased copy.
  size_t p = plat::LocaleUpperCase(S).find(plat::LocaleUpperCase(Sub));
  return p == npos ? 0 : Int(p + 1);
}

namespace {
// Gives 0 for less, 1 for equal and 2 for greater, not the usual negative, zero and positive.
// Characters are compared by code after map, and a text that is the beginning of another comes
// first: "ab" against "abc" gives 0.
template <class Map>
int32_t CompareOrder(std::u16string_view A, std::u16string_view B, Map map) {
  size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t a = map(A[i]), b = map(B[i]);
    if (a != b) return a < b ? 0 : 2;
  }
  return A.size() == B.size() ? 1 : A.size() < B.size() ? 0 : 2;
}
} // namespace

int32_t CompareStrOrder(std::u16string_view A, std::u16string_view B) {
  return CompareOrder(A, B, [](char16_t c) { return c; });
}

int32_t CompareTextOrder(std::u16string_view A, std::u16string_view B) {
  return CompareOrder(A, B, UpperA);
}

// The result is an index from 0 with -1 for none, unlike the text positions, and the first of
// several equal items wins.
int32_t IndexOfStr(bool IgnoreCase, std::u16string_view S, std::span<const std::u16string> Items) {
  for (size_t i = 0; i < Items.size(); ++i)
    if (SameStr(Items[i], S, IgnoreCase)) return Int(i);
  return -1;
}

int32_t IndexOfStrCase(std::u16string_view S, std::span<const std::u16string> Items,
                       bool IgnoreCase) {
  return IndexOfStr(IgnoreCase, S, Items);
}

// ---- Words and fields ----

int32_t WordCount(std::u16string_view S, const TCharSet& Delims) {
  int32_t n = 0;
  bool inWord = false;
  for (char16_t c : S) {
    bool d = Delims.Contains(c);
    // A word is counted at its first character, so runs of delimiters and delimiters at the ends
    // add nothing: ",a,,b" has two words.
    if (!d && !inWord) ++n;
    inWord = !d;
  }
  return n;
}

std::u16string ExtractWord(int32_t N, std::u16string_view S, const TCharSet& Delims) {
  if (N < 1) return {};
  int32_t pos = 1;
  std::u16string w;
  // N counts from 1, so N - 1 words are passed over; a number beyond the last word leaves w empty.
  GetNextWordSkip(S, pos, Delims, w, N - 1);
  return w;
}

void GetNextWordSkip(std::u16string_view S, int32_t& Pos, const TCharSet& Delims,
                     std::u16string& Word, int32_t Skip) {
  // Word is emptied before S is read, so S must not be a view into Word.
  Word.clear();
  if (S.empty() || Pos < 1 || Pos > Int(S.size())) return;
  size_t i = static_cast<size_t>(Pos - 1);
  for (int32_t k = 0;; ++k) {
    while (i < S.size() && Delims.Contains(S[i])) ++i;
    size_t start = i;
    while (i < S.size() && !Delims.Contains(S[i])) ++i;
    if (start == i) break; // no word left
    // Passed-over words count just like delivered ones; when they run out first, Word stays empty.
    if (k >= Skip) {
      Word = S.substr(start, i - start);
      break;
    }
  }
  // Pos ends right behind the word, on its delimiter. In "ab cd" it goes from 1 to 3 and then to
  // 6; the next call finds 6 beyond the 5 characters and gives an empty Word, which ends a
  // caller's loop.
  Pos = Int(i + 1);
}

bool GetNextWord(std::u16string_view S, int32_t& Pos, const TCharSet& Delims,
                 std::u16string& Word) {
  GetNextWordSkip(S, Pos, Delims, Word, 0);
  return !Word.empty();
}

bool GetNextWordWS(std::u16string_view S, int32_t& Pos, std::u16string& Word) {
  return GetNextWord(S, Pos, WhiteSpaceDelims, Word);
}

// Each delimiter ends one field, so empty fields count, unlike with words: "a,,b" gives "a", an
// empty field and "b".
bool GetNextFieldSkip(std::u16string_view S, int32_t& Pos, const TCharSet& Delims,
                      std::u16string& Field, int32_t Skip) {
  const int32_t len = Int(S.size());
  for (int32_t k = 0;; ++k) {
    Field.clear();
    if (Pos >= 1 && Pos <= len) {
      size_t start = static_cast<size_t>(Pos - 1), i = start;
      while (i < S.size() && !Delims.Contains(S[i])) ++i;
      Field = S.substr(start, i - start);
      // Two different ends are kept apart. With a delimiter behind the field, Pos steps over it
      // and can become len + 1, which means an empty last field is still due, as in "a,". Without
      // one it becomes len + 2, and the next call returns false.
      Pos = i < S.size() ? Int(i + 2) : len + 2;
    } else if (Pos == len + 1 && len > 0 && Delims.Contains(S.back())) {
      Pos = len + 2;
    } else {
      return false;
    }
    // If the fields run out while skipping, the result is false with an empty Field, though Pos
    // has moved.
    if (k >= Skip) return true;
  }
}

bool GetNextField(std::u16string_view S, int32_t& Pos, const TCharSet& Delims,
                  std::u16string& Field) {
  return GetNextFieldSkip(S, Pos, Delims, Field, 0);
}

bool SkipToDelimiter(std::u16string_view S, int32_t& Pos, const TCharSet& Delims) {
  if (Pos < 1 || Pos > Int(S.size())) return false;
  for (size_t i = static_cast<size_t>(Pos - 1); i < S.size(); ++i)
    if (Delims.Contains(S[i])) {
      // Pos stops on the delimiter, not behind it, so a caller has to step on before searching
      // again or gets the same place back.
      Pos = Int(i + 1);
      return true;
    }
  Pos = Int(S.size() + 1);
  return false;
}

// ---- Menu captions ----

std::u16string EscapeAmpersands(std::u16string_view S) {
  std::u16string r;
  for (char16_t c : S) {
    r += c;
    if (c == u'&') r += c;
  }
  return r;
}

std::u16string StripAccelChars(std::u16string_view S) {
  std::u16string r;
  // A pair stands for one real ampersand and the inner i++ skips its second half; a single one is
  // dropped, even at the end. "&File && Co" becomes "File & Co".
  for (size_t i = 0; i < S.size(); ++i) {
    if (S[i] != u'&')
      r += S[i];
    else if (i + 1 < S.size() && S[i + 1] == u'&')
      r += S[i++];
  }
  return r;
}

bool SplitAccelCaption(std::u16string_view Caption, std::u16string& Before, std::u16string& Accel,
                       std::u16string& After) {
  size_t i = 0;
  // Looks for the first single ampersand and takes pairs in steps of two. In "&&&X" the pair is
  // passed and the third one marks X, so Before is "&".
  while (i < Caption.size()) {
    if (Caption[i] != u'&') {
      ++i;
    } else if (i + 1 < Caption.size() && Caption[i + 1] == u'&') {
      i += 2;
    } else {
      break;
    }
  }
  // Caption is still read after the outputs are changed, so it must not be a view into one of
  // them.
  Accel.clear();
  After.clear();
  if (i >= Caption.size()) {
    Before = StripAccelChars(Caption);
    return false;
  }
  Before = StripAccelChars(Caption.substr(0, i));
  // An ampersand at the very end has no letter behind it: the result is still true, but Accel and
  // After stay empty.
  if (i + 1 < Caption.size()) {
    Accel = Caption[i + 1];
    After = StripAccelChars(Caption.substr(i + 2));
  }
  return true;
}

// ---- Replacement ----

std::u16string ReplaceFirstOccurrences(std::u16string_view S, const std::vector<TStrPair>& Pairs) {
  // The first occurrence of every Old, found once at the start.
  std::vector<size_t> found(Pairs.size());
  // All positions refer to the original text, so inserted replacements are never searched
  // themselves. An empty Old is never found.
  for (size_t i = 0; i < Pairs.size(); ++i)
    found[i] = Pairs[i].first.empty() ? npos : S.find(Pairs[i].first);
  std::u16string out;
  size_t pos = 0;
  while (true) {
    size_t best = npos;
    // Picks the leftmost occurrence that does not reach back into replaced text; at the same place
    // the earlier pair wins. An overlapped pair is not searched again: "abc" with "ab" to "X" and
    // "bc" to "Y" gives "Xc".
    for (size_t i = 0; i < Pairs.size(); ++i)
      if (found[i] != npos && found[i] >= pos && (best == npos || found[i] < found[best])) best = i;
    if (best == npos) break;
    out.append(S.substr(pos, found[best] - pos));
    out += Pairs[best].second;
    pos = found[best] + Pairs[best].first.size();
    found[best] = npos;
  }
  out.append(S.substr(pos));
  return out;
}

std::u16string ReplaceFirstOccurrencesEx(std::u16string_view S, const std::vector<TStrPair>& Pairs,
                                         bool) {
  return ReplaceFirstOccurrences(S, Pairs);
}

// ---- TLongStringBuilder ----

void TLongStringBuilder::CreateMax(int32_t AMaxLen) {
  MaxLen = std::max(AMaxLen, 0);
  // The string is kept at the full capacity MaxLen, and CurLen tells how much of it is text, so
  // its size() is not the text's length.
  CurStr.assign(static_cast<size_t>(MaxLen), u'\0');
  CurLen = 0;
}

void TLongStringBuilder::Append(const char16_t* P, int32_t ALen) {
  if (ALen <= 0) return;
  // The sum is formed in 64 bits, as two int32_t lengths could overflow.
  if (int64_t(CurLen) + ALen > MaxLen) {
    // This is enough in one step because CurLen never exceeds MaxLen: with 8 of 10 used, adding 5
    // gives room for 25. Resizing may move the buffer, so P must not point into it.
    MaxLen = ALen + 2 * MaxLen;
    CurStr.resize(static_cast<size_t>(MaxLen));
  }
  std::copy_n(P, ALen, CurStr.begin() + CurLen);
  CurLen += ALen;
}

void TLongStringBuilder::AppendLine(std::u16string_view S) {
  Append(S);
  Append(u"\r\n");
}
