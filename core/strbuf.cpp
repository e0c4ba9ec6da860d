/*
 * Copies texts into caller-owned or newly allocated zero-terminated buffers, converts between
 * UTF-16 and the system code page, and compares and searches such buffers with null accepted. Wide
 * texts bound for 8-bit buffers are converted first and cut afterwards, so their limits count
 * bytes; AnsiCharCutLen then finds the cut. The allocating functions use new[], so their results
 * must go back through the matching dispose function and not through free or plain delete.
 */
#include "core/strbuf.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"

namespace {

char16_t UpperAscii(char16_t C) { return C >= u'a' && C <= u'z' ? C - 32 : C; }

} // namespace

size_t AnsiCharCutLen(std::string_view S, size_t Max, uint32_t CodePage) {
  if (Max >= S.size()) return S.size();
  size_t pos = 0;
  while (pos < S.size()) {
    size_t len = plat::CodePageCharLen(S, pos, CodePage);
    // Stops before the first character that would pass Max. With characters of 1, 2 and 3 bytes
    // and Max 4, pos goes 0, 1, 3; 3 + 3 is over 4, so the result is 3.
    if (pos + len > Max) break;
    pos += len;
  }
  return pos;
}

char16_t* PCharPCopy(char16_t* Dest, std::u16string_view Source, int32_t N) {
  if (!Dest) return nullptr;
  // Tested before anything is written, so Dest is unchanged when the exception leaves. N = 0
  // raises even for an empty Source, as the terminator has no room.
  if (N <= 0 || Source.size() >= static_cast<size_t>(N))
    throw EPCharError(u"String is too long to fit to buffer in PCharPCopy");
  std::copy(Source.begin(), Source.end(), Dest);
  Dest[Source.size()] = 0;
  return Dest;
}

char16_t* WideStrToPCharBuf(char16_t* Dest, std::u16string_view Source, int32_t N) {
  if (!Dest || N < 1) return nullptr;
  // N is at least 1 here, so N - 1 cannot wrap around as a size_t.
  size_t len = std::min(Source.size(), static_cast<size_t>(N) - 1);
  std::copy_n(Source.begin(), len, Dest);
  Dest[len] = 0;
  return Dest;
}

char* AnsiToBuf(char* Dest, std::string_view Source, int32_t N) {
  if (!Dest || N < 1) return nullptr;
  size_t len = Source.size() < static_cast<size_t>(N)
                   ? Source.size()
                   : AnsiCharCutLen(Source, static_cast<size_t>(N) - 1);
  std::memcpy(Dest, Source.data(), len);
  Dest[len] = 0;
  return Dest;
}

char* StrToAnsiBuf(char* Dest, std::u16string_view S, int32_t N) {
  if (!Dest || N < 1) return nullptr;
  // The converted temporary lives until the end of this full expression, long enough for the copy.
  return AnsiToBuf(Dest, plat::WideToAnsi(S), N);
}

char16_t* StrPLCopySafe(char16_t* Dest, std::u16string_view Source, int32_t MaxLen) {
  if (!Dest) return nullptr;
  if (Source.empty()) {
    // An empty Source with MaxLen 0 writes nothing, whereas a non-empty one with MaxLen 0 still
    // gets its terminator at Dest[0].
    if (MaxLen != 0) Dest[0] = 0;
    return Dest;
  }
  size_t len = std::min(Source.size(), static_cast<size_t>(std::max(MaxLen, 0)));
  std::copy_n(Source.begin(), len, Dest);
  Dest[len] = 0;
  return Dest;
}

char16_t* StrNewLen(std::u16string_view S, int32_t N) {
  if (S.empty()) return nullptr;
  // N leaves the terminator out, unlike the buffer sizes above; N = 0 with a non-empty S gives an
  // allocated empty text, not null.
  size_t len = N < 0 ? S.size() : std::min(S.size(), static_cast<size_t>(N));
  auto* p = new char16_t[len + 1];
  std::copy_n(S.begin(), len, p);
  p[len] = 0;
  return p;
}

void StrDisposeNil(char16_t*& P) {
  delete[] P;
  P = nullptr;
}

char* AnsiStrNewLen(std::string_view S, int32_t N) {
  if (S.empty()) return nullptr;
  size_t len = N < 0 ? S.size() : std::min(S.size(), static_cast<size_t>(N));
  if (len < S.size()) len = AnsiCharCutLen(S, len);
  auto* p = new char[len + 1];
  std::memcpy(p, S.data(), len);
  p[len] = 0;
  return p;
}

char* AnsiPCharNewLen(std::u16string_view S, int32_t N) {
  if (S.empty()) return nullptr;
  return AnsiStrNewLen(plat::WideToAnsi(S), N);
}

void AnsiStrDispose(char* P) { delete[] P; }

int32_t StrLenSafe(const char16_t* P) {
  return P ? static_cast<int32_t>(std::char_traits<char16_t>::length(P)) : 0;
}

int32_t WStrLenSafe(const char16_t* P) { return StrLenSafe(P); }

int32_t AnsiStrLenSafe(const char* P) { return P ? static_cast<int32_t>(std::strlen(P)) : 0; }

int32_t StrCompNil(const char16_t* A, const char16_t* B) {
  if (!A || !B) return (A ? 1 : 0) - (B ? 1 : 0);
  while (*A && *A == *B) ++A, ++B;
  // The loop stops at a difference or at A's terminator, so a prefix sorts first: "ab" against "a"
  // gives 'b' - 0 = 98.
  return int32_t(*A) - int32_t(*B);
}

namespace {
template <class Eq>
const char16_t* FindSub(const char16_t* Str, const char16_t* Sub, Eq eq) {
  if (!Str || !Sub || !*Sub) return nullptr;
  for (const char16_t* s = Str; *s; ++s) {
    const char16_t *a = s, *b = Sub;
    while (*a && *b && eq(*a, *b)) ++a, ++b;
    if (!*b) return s;
    // Str ended inside a partial match; later starts have even fewer characters left, so none can
    // match.
    if (!*a) break;
  }
  return nullptr;
}
} // namespace

const char16_t* StrPosNil(const char16_t* Str, const char16_t* Sub) {
  return FindSub(Str, Sub, [](char16_t a, char16_t b) { return a == b; });
}

const char16_t* StrPosIgnoreCase(const char16_t* Str, const char16_t* Sub) {
  return FindSub(Str, Sub, [](char16_t a, char16_t b) { return UpperAscii(a) == UpperAscii(b); });
}

const char16_t* StrScanNil(const char16_t* Str, char16_t C) {
  if (!Str) return nullptr;
  for (; *Str; ++Str)
    if (*Str == C) return Str;
  // Searching for the zero character finds the terminator itself.
  return C == 0 ? Str : nullptr;
}

std::u16string AnsiBufToStr(const char* P, int32_t N) {
  if (!P) return {};
  size_t len;
  if (N < 0) {
    len = std::strlen(P);
  } else {
    // Looks at no more than N bytes, so P needs no terminator when N is not negative.
    auto* z = static_cast<const char*>(std::memchr(P, 0, static_cast<size_t>(N)));
    len = z ? static_cast<size_t>(z - P) : static_cast<size_t>(N);
  }
  return plat::AnsiToWide(std::string_view(P, len));
}

std::u16string AnsiArrayToStr(const char* Arr, int32_t High) {
  // High is the last index, not a size: 2 means three bytes, -1 an empty array.
  return High < 0 ? std::u16string() : AnsiBufToStr(Arr, High + 1);
}
