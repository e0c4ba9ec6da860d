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
  if (Pos + Digits + 2 > S.size() || S[Pos] != '&' || S[Pos + Digits + 1] != ';') return -1;
  int32_t v = 0;
  for (int i = 1; i <= Digits; ++i) {
    int d = HexDigit(static_cast<char16_t>(static_cast<std::make_unsigned_t<CharT>>(S[Pos + i])));
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

std::string Hex(uint32_t V, int Digits) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s(static_cast<size_t>(Digits), '0');
  for (int i = Digits - 1; i >= 0; --i, V >>= 4) s[static_cast<size_t>(i)] = digits[V & 15];
  return s;
}

bool IsSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDFFF; }

// A unit converted alone: its bytes, or false when the code page cannot hold it.
bool ConvertUnit(char16_t C, std::string& Bytes) {
  if (IsSurrogate(C)) return false;
  bool used = false;
  Bytes = plat::WideToCodePage(std::u16string_view(&C, 1), plat::SystemCP, '?', &used);
  if (used) return false;
  // Code pages without a default byte: the unit must come back unchanged.
  std::u16string back = plat::CodePageToWide(Bytes);
  return back.size() == 1 && back[0] == C;
}

void ConvertRun(std::u16string_view Run, TCodeStringData& Data) {
  if (Run.empty()) return;
  bool surrogates = false;
  for (char16_t c : Run) surrogates = surrogates || IsSurrogate(c);
  if (!surrogates) {
    bool used = false;
    std::string bytes = plat::WideToCodePage(Run, plat::SystemCP, '?', &used);
    if (!used && plat::CodePageToWide(bytes) == Run) {
      Data.AppendPiece(bytes, true);
      return;
    }
  }
  // Unit by unit: runs of convertible units stay divisible pieces.
  std::string pending, bytes;
  for (char16_t c : Run) {
    if (ConvertUnit(c, bytes)) {
      pending += bytes;
      continue;
    }
    Data.AppendPiece(pending, true);
    pending.clear();
    Data.AppendPiece("&" + Hex(c, 4) + ";", false);
  }
  Data.AppendPiece(pending, true);
}

void DecodeRun(std::string_view Run, std::u16string& Out) {
  if (Run.empty()) return;
  std::u16string text;
  if (plat::CodePageToWide(Run, text, plat::SystemCP, true)) {
    Out += text;
    return;
  }
  size_t pos = 0;
  while (pos < Run.size()) {
    size_t len = plat::CodePageCharLen(Run, pos);
    if (len == 0) break;
    std::string_view ch = Run.substr(pos, len);
    if (plat::CodePageToWide(ch, text, plat::SystemCP, true)) {
      Out += text;
    } else {
      for (char b : ch) {
        std::string esc = "&" + Hex(static_cast<uint8_t>(b), 2) + ";";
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
    MaxLen = Len + 2 * MaxLen;
    CurStr.resize(MaxLen);
  }
  CurStr.replace(CurLen, Len, P, Len);
  CurLen += Len;
}

TCodeStringData::TCodeStringData(uint32_t AMaxLeftLen, bool APRight, bool APLeft)
    : fMaxLeft(AMaxLeftLen) {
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
  if (fToRight) {
    fRight->Append(Piece.data(), Piece.size());
    return;
  }
  if (fMaxLeft == UnlimitedLeft || Piece.size() <= fMaxLeft) {
    fLeft->Append(Piece.data(), Piece.size());
    if (fMaxLeft != UnlimitedLeft) fMaxLeft -= static_cast<uint32_t>(Piece.size());
    return;
  }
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
