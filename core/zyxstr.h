// String utilities: path pieces, case and padding, character sets, words and fields, menu
// captions, placeholder replacement and the growable text builder. Number parsing and
// formatting are in core/strnum.h, zero-terminated buffers in core/strbuf.h; both come with
// this header.
//
// Texts are UTF-16; 8-bit texts are in the system code page. Positions are 1-based and
// lengths count UTF-16 units.
#pragma once
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dynarrays.h"
#include "core/strbuf.h"
#include "core/strnum.h"
#include "platform/object.h"

// A set of 8-bit character codes; a character above 255 is never a member.
class TCharSet {
public:
  TCharSet() = default;
  // The characters of Chars (those above 255 are left out).
  TCharSet(std::u16string_view Chars) {
    for (char16_t c : Chars) Include(c);
  }
  TCharSet(const char16_t* Chars) : TCharSet(std::u16string_view(Chars)) {}
  static TCharSet Range(char16_t From, char16_t To) {
    TCharSet s;
    for (unsigned c = From; c <= To && c < 256; ++c) s.FBits.set(c);
    return s;
  }
  bool Contains(char16_t C) const { return C < 256 && FBits.test(C); }
  void Include(char16_t C) {
    if (C < 256) FBits.set(C);
  }
  void Exclude(char16_t C) {
    if (C < 256) FBits.reset(C);
  }
  TCharSet operator+(const TCharSet& B) const {
    TCharSet r;
    r.FBits = FBits | B.FBits;
    return r;
  }
  bool IsEmpty() const { return FBits.none(); }
  bool operator==(const TCharSet&) const = default;

private:
  std::bitset<256> FBits;
};

// Tab, line feed, carriage return and blank.
extern const TCharSet WhiteSpaceDelims;

// ---- Paths (the delimiter is "\") ----

std::u16string AddBackslash(std::u16string_view S);
std::u16string RemoveBackslash(std::u16string_view S);
std::u16string ExtractDirNoSlash(std::u16string_view Path);
std::u16string ExtractName(std::u16string_view Path);
std::u16string ExtractExtNoDot(std::u16string_view Path);
// Position of the last "." of the name part; false and 0 when there is none.
bool LastDotPos(std::u16string_view S, int32_t& Pos);
std::u16string ChangeExtNoDot(std::u16string_view S, std::u16string_view Ext);
// C:\a\b\ and C:\a\b both give C:\a\; texts below 4 characters come back as they are.
std::u16string ExtractParentDir(std::u16string_view S);
std::u16string StripLastPathPart(std::u16string_view S);
std::u16string ExpandRelativePath(std::u16string_view Base, std::u16string_view Path);
std::u16string ReplaceNameChars(std::u16string_view S);

// ---- Case, padding and trimming ----

std::u16string AsciiUpperCase(std::u16string_view S);
std::u16string AsciiLowerCase(std::u16string_view S);
char16_t AsciiLowerChar(char16_t C);
char16_t AsciiUpperChar(char16_t C);
std::u16string CapitalizeFirst(std::u16string_view S);
std::u16string PadRightWith(std::u16string_view S, char16_t C, int32_t Width);
std::u16string PadRight(std::u16string_view S, int32_t Width);
std::u16string PadLeftWith(std::u16string_view S, char16_t C, int32_t Width);
std::u16string PadLeft(std::u16string_view S, int32_t Width);
std::u16string RepeatChar(char16_t C, int32_t N);
// A view of S without characters below 33 at both ends: no copy.
std::u16string_view TrimView(std::u16string_view S);
// Without characters below 33 at both ends (at the end only).
std::u16string TrimStr(std::u16string_view S);
std::u16string RightTrim(std::u16string_view S);
bool IsBlankStr(std::u16string_view S);
std::u16string StripLeadingStr(std::u16string_view S, std::u16string_view Prefix, bool IgnoreCase);
std::u16string StripTrailingStr(std::u16string_view S, std::u16string_view Suffix, bool IgnoreCase);
std::u16string CopyRange(std::u16string_view S, int32_t From, int32_t To);
std::u16string FirstNonEmpty(std::u16string_view A, std::u16string_view B);
std::u16string IfThenStr(bool Flag, std::u16string_view A, std::u16string_view B);
std::u16string JoinStrings(std::span<const std::u16string> Items, std::u16string_view Sep,
                           bool KeepEmpty = false);
std::u16string AppendWrapped(std::u16string_view Base, std::u16string_view Value,
                             std::u16string_view Sep, std::u16string_view Prefix,
                             std::u16string_view Suffix);
// N must be at least 1.
TDynStringArray SplitFixedLength(std::u16string_view S, int32_t N);

// ---- Characters and character sets ----

bool IsAsciiLetter(char16_t C);
// ASCII only (formula and file syntax), unlike the Unicode tests below.
constexpr bool IsAsciiUpper(char16_t C) { return C >= u'A' && C <= u'Z'; }
constexpr bool IsAsciiLower(char16_t C) { return C >= u'a' && C <= u'z'; }
constexpr bool IsAsciiDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
// By the character's Unicode category (letters; decimal digits).
bool IsLetterChar(char16_t C);
bool IsDigitChar(char16_t C);
bool IsNonAsciiChar(char16_t C);
bool HasNonAsciiChars(std::u16string_view S);
bool TextHasNonAscii(std::u16string_view S);
std::u16string RemoveCharsInSet(std::u16string_view S, const TCharSet& Set);
std::u16string StripCharsInSet(std::u16string_view S, const TCharSet& Set);
std::u16string KeepCharsInSet(std::u16string_view S, const TCharSet& Set);
std::u16string ReplaceCharsInSet(std::u16string_view S, const TCharSet& Set, char16_t C);
std::u16string CharSetToStr(const TCharSet& Set);
TCharSet AnsiStrToCharSet(std::string_view S);

// ---- Searching and comparing ----

bool StrStartsWith(std::u16string_view S, std::u16string_view Prefix, bool IgnoreCase = false);
bool StrEndsWith(std::u16string_view S, std::u16string_view Suffix, bool IgnoreCase = false);
int32_t LastPos(std::u16string_view Sub, std::u16string_view S);
// Both upper-cased by the system's locale rule; 0 when absent.
int32_t PosIgnoreCase(std::u16string_view Sub, std::u16string_view S);
// 0: A sorts before B, 1: equal, 2: after. By character code; with a..z equal to A..Z.
int32_t CompareStrOrder(std::u16string_view A, std::u16string_view B);
int32_t CompareTextOrder(std::u16string_view A, std::u16string_view B);
int32_t IndexOfStr(bool IgnoreCase, std::u16string_view S, std::span<const std::u16string> Items);
int32_t IndexOfStrCase(std::u16string_view S, std::span<const std::u16string> Items,
                       bool IgnoreCase);

// ---- Words and fields ----
// A word is a maximal run of non-delimiters; a field is the text between two delimiters.

int32_t WordCount(std::u16string_view S, const TCharSet& Delims);
std::u16string ExtractWord(int32_t N, std::u16string_view S, const TCharSet& Delims);
// Skips delimiters and Skip words from Pos, then returns the next word; Pos ends on the
// delimiter after it (length + 1 at the end). A Pos outside the text changes nothing.
void GetNextWordSkip(std::u16string_view S, int32_t& Pos, const TCharSet& Delims,
                     std::u16string& Word, int32_t Skip);
bool GetNextWord(std::u16string_view S, int32_t& Pos, const TCharSet& Delims, std::u16string& Word);
bool GetNextWordWS(std::u16string_view S, int32_t& Pos, std::u16string& Word);
// A trailing delimiter ends with one empty field.
bool GetNextField(std::u16string_view S, int32_t& Pos, const TCharSet& Delims,
                  std::u16string& Field);
bool GetNextFieldSkip(std::u16string_view S, int32_t& Pos, const TCharSet& Delims,
                      std::u16string& Field, int32_t Skip);
bool SkipToDelimiter(std::u16string_view S, int32_t& Pos, const TCharSet& Delims);

// ---- Menu captions ----

std::u16string EscapeAmpersands(std::u16string_view S);
std::u16string StripAccelChars(std::u16string_view S);
// Before, the accelerator character and after the first single "&"; false when none.
bool SplitAccelCaption(std::u16string_view Caption, std::u16string& Before, std::u16string& Accel,
                       std::u16string& After);

// ---- Placeholders and replacement ----

using TStrPair = std::pair<std::u16string, std::u16string>;

// Replaces the first occurrence of each Old by its New in one left-to-right pass; an
// occurrence that starts inside an Old already replaced is skipped.
std::u16string ReplaceFirstOccurrences(std::u16string_view S, const std::vector<TStrPair>& Pairs);
// The same; the flag changes nothing.
std::u16string ReplaceFirstOccurrencesEx(std::u16string_view S, const std::vector<TStrPair>& Pairs,
                                         bool Flag);

// ---- TLongStringBuilder ----

// Collects text in a buffer that grows to Len + 2 x capacity when an append overflows it.
class TLongStringBuilder : public TObject {
  TBX_CLASS_NAME(TLongStringBuilder)
public:
  explicit TLongStringBuilder(int32_t AMaxLen = 0) { CreateMax(AMaxLen); }
  static TLongStringBuilder Create(int32_t AMaxLen) { return TLongStringBuilder(AMaxLen); }
  void CreateMax(int32_t AMaxLen);

  void Append(const char16_t* P, int32_t ALen);
  void Append(std::u16string_view S) { Append(S.data(), static_cast<int32_t>(S.size())); }
  void AppendChar(char16_t C) { Append(&C, 1); }
  void AppendLine(std::u16string_view S);
  std::u16string Current() const { return CurStr.substr(0, static_cast<size_t>(CurLen)); }
  void Clear() { CurLen = 0; }
  bool IsEmpty() const { return CurLen == 0; }

  int32_t MaxLen = 0;
  std::u16string CurStr; // the buffer; its length is MaxLen
  int32_t CurLen = 0;
};
