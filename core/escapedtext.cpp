/*
 * Converts UTF-16 text to code page bytes and back, writing what the target cannot hold as an
 * ASCII escape. Encoding cuts the text at &HH; escapes, converts the runs between them and passes
 * the results as pieces to TCodeStringData, which fills a left part up to its limit and sends the
 * rest right. Decoding cuts at &HHHH; instead. The two stream writers each encode the whole text,
 * one keeping the left part and the other the right, so they must use the same limit for the parts
 * to join.
 */
#include "core/escapedtext.h"

#include "core/basestream.h"
#include "platform/codepage.h"

namespace {

constexpr uint32_t kSmallStringMax = 65535;

int HexDigit(char16_t C) {
  if (C >= u'0' && C <= u'9') return C - u'0';
  if (C >= u'A' && C <= u'F') return C - u'A' + 10;
  return -1;
}

// Value of Digits uppercase hex digits at S[Pos] framed by '&' and ';'; -1 when none.
template <class CharT>
int32_t EscapeAt(std::basic_string_view<CharT> S, size_t Pos, int Digits) {
  // The length test comes first because it keeps the index reads inside S. With two digits, &E9;
  // at Pos 0 needs 0 + 2 + 2 = 4 units and gives 14 * 16 + 9 = 233.
  if (Pos + Digits + 2 > S.size() || S[Pos] != '&' || S[Pos + Digits + 1] != ';') return -1;
  int32_t v = 0;
  for (int i = 1; i <= Digits; ++i) {
    int d = HexDigit(static_cast<char16_t>(static_cast<std::make_unsigned_t<CharT>>(S[Pos + i])));
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// "&", Digits uppercase hexadecimal digits of V, ";".
std::string Escape(uint32_t V, int Digits) {
  static const char digits[] = "0123456789ABCDEF";
  char buf[8];
  buf[0] = '&';
  // Fills from the last digit back and pads with zeros: 0x3B1 with four digits gives &03B1;. With
  // its frame characters, buf has room for at most six digits.
  for (int i = Digits; i >= 1; --i, V >>= 4) buf[i] = digits[V & 15];
  buf[Digits + 1] = ';';
  return std::string(buf, static_cast<size_t>(Digits) + 2);
}

bool IsSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDFFF; }

// The bytes of a run that the code page holds entirely; false when a unit of it is
// missing from the code page or is a surrogate.
bool ConvertWhole(std::u16string_view Run, std::string& Bytes) {
  for (char16_t c : Run)
    if (IsSurrogate(c)) return false;
  bool used = false;
  Bytes = plat::WideToCodePage(Run, plat::SystemCP, '?', &used);
  // Code pages without a default byte: the run must come back unchanged.
  return !used && plat::CodePageToWide(Bytes) == Run;
}

// One byte per unit in both conversions: a unit that became the replacement byte both
// times is one the code page lacks. False when the run is not of that shape.
bool ConvertByReplacement(std::u16string_view Run, TCodeStringData& Data) {
  if (!plat::CodePageTakesFlags(plat::SystemCP) || !plat::CodePageTakesDefaultByte(plat::SystemCP))
    return false;
  // One conversion is not enough, since a real character may itself encode to 0xFF; only a missing
  // unit follows the change of replacement byte. For a, U+03B1, b the results are a FF b and a 01
  // b, giving the pieces a, &03B1; and b.
  std::string a = plat::WideToCodePage(Run, plat::SystemCP, '\xFF');
  if (a.size() != Run.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (plat::CodePageCharLen(a, i) != 1) return false;
  std::string b = plat::WideToCodePage(Run, plat::SystemCP, '\x01');
  if (b.size() != Run.size()) return false;
  // Data gets its first piece only after the last check that can return false; otherwise
  // ConvertRun would halve the run and append the same text again.
  size_t start = 0;
  for (size_t i = 0; i < Run.size(); ++i) {
    bool missing = IsSurrogate(Run[i]) || (a[i] == '\xFF' && b[i] == '\x01');
    if (!missing) continue;
    Data.AppendPiece(std::string_view(a).substr(start, i - start), true);
    Data.AppendPiece(Escape(Run[i], 4), false);
    start = i + 1;
  }
  Data.AppendPiece(std::string_view(a).substr(start), true);
  return true;
}

// Halves a run until its parts convert or are single units to escape, so that a long
// text with a few foreign characters costs few conversions.
void ConvertRun(std::u16string_view Run, TCodeStringData& Data) {
  if (Run.empty()) return;
  std::string bytes;
  if (ConvertWhole(Run, bytes)) {
    Data.AppendPiece(bytes, true);
  } else if (ConvertByReplacement(Run, Data)) {
    return;
  } else if (Run.size() == 1) {
    Data.AppendPiece(Escape(Run[0], 4), false);
  } else {
    // With two or more units neither half is empty, so the recursion ends at single units, and
    // left before right keeps the text order. A surrogate pair may be cut here, as each of its
    // units is escaped separately.
    ConvertRun(Run.substr(0, Run.size() / 2), Data);
    ConvertRun(Run.substr(Run.size() / 2), Data);
  }
}

void DecodeRun(std::string_view Run, std::u16string& Out) {
  if (Run.empty()) return;
  std::u16string text;
  if (plat::CodePageToWide(Run, text, plat::SystemCP, true)) {
    Out += text;
    return;
  }
  // When the run fails as a whole, only the characters that fail alone become &HH; escapes. A byte
  // 0x81 that cannot be decoded becomes &81;, which the encoder turns back into that byte.
  size_t pos = 0;
  while (pos < Run.size()) {
    size_t len = plat::CodePageCharLen(Run, pos);
    if (len == 0) break;
    std::string_view ch = Run.substr(pos, len);
    if (plat::CodePageToWide(ch, text, plat::SystemCP, true)) {
      Out += text;
    } else {
      for (char b : ch) {
        std::string esc = Escape(static_cast<uint8_t>(b), 2);
        Out.append(esc.begin(), esc.end());
      }
    }
    pos += len;
  }
}

} // namespace

// ---- Builders ----

TLongStringBuilderA::TLongStringBuilderA(size_t AMaxLen) : MaxLen(AMaxLen), CurStr(AMaxLen, '\0') {}

void TLongStringBuilderA::Append(const char* P, size_t Len) {
  if (Len == 0) return;
  if (CurLen + Len > MaxLen) {
    // CurStr stays MaxLen bytes long and CurLen marks the used part, which never exceeds the old
    // MaxLen, so the piece fits: 300 bytes into an empty default builder give 300 + 2 * 256 = 812.
    MaxLen = Len + 2 * MaxLen;
    CurStr.resize(MaxLen);
  }
  CurStr.replace(CurLen, Len, P, Len);
  CurLen += Len;
}

TCodeStringData::TCodeStringData(uint32_t AMaxLeftLen, bool APRight, bool APLeft)
    : fMaxLeft(AMaxLeftLen) {
  // An unwanted side gets the discarding builder, but AppendPiece still counts its bytes, so the
  // cut falls at the same place whichever side is kept.
  if (APLeft && AMaxLeftLen != 0)
    fLeft = std::make_shared<TLongStringBuilderA>();
  else
    fLeft = std::make_shared<TZerroStringBuilderA>();
  if (APRight && AMaxLeftLen != UnlimitedLeft)
    fRight = std::make_shared<TLongStringBuilderA>();
  else
    fRight = std::make_shared<TZerroStringBuilderA>();
}

void TCodeStringData::AppendPiece(std::string_view Piece, bool Divisible) {
  if (Piece.empty()) return;
  // After the first overflow every later piece goes right, even one that would fit the remaining
  // room, or the text would lose its order.
  if (fToRight) {
    fRight->Append(Piece.data(), Piece.size());
    return;
  }
  if (fMaxLeft == UnlimitedLeft || Piece.size() <= fMaxLeft) {
    fLeft->Append(Piece.data(), Piece.size());
    if (fMaxLeft != UnlimitedLeft) fMaxLeft -= static_cast<uint32_t>(Piece.size());
    return;
  }
  // An indivisible piece keeps cut at 0 and moves right whole: with 4 bytes free, the 6 bytes of
  // &03B1; are not torn.
  size_t cut = 0;
  if (Divisible) {
    // The last character boundary that still fits.
    while (cut < Piece.size()) {
      size_t len = plat::CodePageCharLen(Piece, cut);
      if (len == 0 || cut + len > fMaxLeft) break;
      cut += len;
    }
  }
  fLeft->Append(Piece.data(), cut);
  fMaxLeft -= static_cast<uint32_t>(cut);
  fRight->Append(Piece.data() + cut, Piece.size() - cut);
  fToRight = true;
}

std::string TCodeStringData::Left() const {
  std::string s;
  fLeft->Current(s);
  return s;
}

std::string TCodeStringData::Right() const {
  std::string s;
  fRight->Current(s);
  return s;
}

// ---- Conversions ----

void EncodeEscapedAnsiTo(std::u16string_view Text, TCodeStringData& Data) {
  size_t runStart = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != u'&') continue;
    int32_t byte = EscapeAt(Text, i, 2);
    if (byte < 0) continue;
    ConvertRun(Text.substr(runStart, i - runStart), Data);
    char b = static_cast<char>(byte);
    Data.AppendPiece(std::string_view(&b, 1), false);
    // Leaves i on the ';' for the loop to step past. In a&E9;b the escape is at 1, so i becomes 4
    // and the next run starts at 5.
    i += 3;
    runStart = i + 1;
  }
  ConvertRun(Text.substr(runStart), Data);
}

std::string EncodeEscapedAnsi(std::u16string_view Text) {
  TCodeStringData data(UnlimitedLeft, false, true);
  EncodeEscapedAnsiTo(Text, data);
  return data.Left();
}

std::u16string DecodeEscapedAnsi(std::string_view Data) {
  std::u16string out;
  size_t runStart = 0;
  for (size_t i = 0; i < Data.size(); ++i) {
    if (Data[i] != '&') continue;
    int32_t unit = EscapeAt(Data, i, 4);
    if (unit < 0) continue;
    DecodeRun(Data.substr(runStart, i - runStart), out);
    out.push_back(static_cast<char16_t>(unit));
    i += 5;
    runStart = i + 1;
  }
  DecodeRun(Data.substr(runStart), out);
  return out;
}

// ---- Stream forms ----

bool WriteEscapedString(TBaseStream& Stream, std::u16string_view Text) {
  TCodeStringData data(kSmallStringMax, false, true);
  EncodeEscapedAnsiTo(Text, data);
  Stream.WriteStringA(data.Left());
  return data.LeftComplete();
}

void WriteEscapedLongString(TBaseStream& Stream, std::u16string_view Text) {
  // Encodes from the beginning again and discards the left part. When nothing is left over, an
  // empty string is still written, so the reader finds a count.
  TCodeStringData data(kSmallStringMax, true, false);
  EncodeEscapedAnsiTo(Text, data);
  Stream.WriteLongStringA(data.Right());
}

std::u16string ReadEscapedString(TBaseStream& Stream) {
  return DecodeEscapedAnsi(Stream.ReadStringA());
}

std::u16string ReadEscapedLongString(TBaseStream& Stream, std::u16string_view First) {
  std::u16string r(First);
  return r + DecodeEscapedAnsi(Stream.ReadLongStringA());
}
