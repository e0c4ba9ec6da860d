#include "molecule/labellexer.h"

#include <cstdlib>

#include "core/zyxstr.h"
#include "molecule/elements.h"
#include "molecule/moleculs.h"
#include "molecule/valencemodel.h"
#include "platform/unicode.h"

namespace {

// A number at P; false when it passes MaxLabelNumber. Empty (no digit): N = 0.
thread_local uint64_t TokensLexed = 0;

bool IsLabelQuote(char16_t c) { return c == u'"' || c == u'\''; }
bool IsLabelOpening(char16_t c) { return c == u'(' || c == u'[' || c == u'{'; }
bool IsLabelClosing(char16_t c) { return c == u')' || c == u']' || c == u'}'; }

bool LexNumber(std::u16string_view T, size_t& P, int32_t& N) {
  N = 0;
  while (P < T.size() && IsAsciiDigit(T[P])) {
    N = N * 10 + (T[P++] - u'0');
    if (N > MaxLabelNumber) return false;
  }
  return true;
}

} // namespace

// The token at P; false for a number past the bound (the label is refused).
bool NextLabelToken(std::u16string_view T, size_t P, TLabelToken& Tok) {
  Tok = TLabelToken{};
  Tok.Pos = P;
  size_t q = P;
  const char16_t c = T[q];
  auto done = [&](TLabelToken::TKind K) {
    Tok.Kind = K;
    Tok.Len = q - P;
    return true;
  };
  if (c == RuleStartMark) return ++q, done(TLabelToken::RuleOpen);
  if (c == RuleEndMark || IsLabelClosing(c)) {
    Tok.Char = c;
    ++q;
    if (!LexNumber(T, q, Tok.Count)) return false;
    return done(c == RuleEndMark ? TLabelToken::RuleClose : TLabelToken::Close);
  }
  if (IsLabelOpening(c)) return Tok.Char = c, ++q, done(TLabelToken::Open);
  if (c == u'-') return ++q, done(TLabelToken::Separator);
  if (c == u'=' || c == u'%' || c == u'*') {
    Tok.Bond = c == u'=' ? bcDouble : bcTriple;
    return ++q, done(TLabelToken::Prefix);
  }
  if (c == u'+' || c == u'~') return Tok.Char = c, ++q, done(TLabelToken::Sign);
  if (IsAsciiDigit(c)) {
    if (!LexNumber(T, q, Tok.Count)) return false;
    return done(TLabelToken::Number);
  }
  // A carbon group: C, a number, and (from 2 carbons) H with a number; "C6" alone is a
  // benzene ring. A pair that is no group is a carbon with a count.
  if (c == u'C' && q + 1 < T.size() && IsAsciiDigit(T[q + 1])) {
    size_t r = q + 1;
    int32_t n = 0, m = 0;
    if (!LexNumber(T, r, n)) return false;
    int32_t code = 0;
    if (r < T.size() && T[r] == u'H') {
      size_t s = r + 1;
      if (s < T.size() && IsAsciiDigit(T[s]) && n >= 2) {
        if (!LexNumber(T, s, m)) return false;
        code = CarbonGroupCode(n, m);
        if (code != 0) r = s, Tok.H = m;
      }
    } else if (n == 6) {
      code = cgBenzenehexayl;
    }
    if (code != 0) {
      Tok.Code = code, Tok.CarbonCount = n;
      q = r;
      return done(TLabelToken::Carbons);
    }
  }
  if (IsLabelQuote(c)) {
    size_t s = q;
    while (s < T.size() && IsLabelQuote(T[s])) ++s;
    size_t e = s;
    while (e < T.size() && !IsLabelQuote(T[e])) ++e;
    if (e == T.size() || e == s || e - s > 2) return ++q, Tok.Char = c, done(TLabelToken::Other);
    Tok.Symbol = std::u16string(T.substr(s, e - s));
    Tok.Quoted = true;
    q = e;
    while (q < T.size() && IsLabelQuote(T[q])) ++q;
  } else if (IsAsciiUpper(c)) {
    ++q;
    if (q < T.size() && IsAsciiLower(T[q])) ++q;
    Tok.Symbol = std::u16string(T.substr(P, q - P));
  } else {
    return Tok.Char = c, ++q, done(TLabelToken::Other);
  }
  if (q < T.size() && (T[q] == u'+' || T[q] == u'~')) {
    const int32_t sign = T[q++] == u'+' ? 1 : -1;
    int32_t n = 0;
    if (!LexNumber(T, q, n)) return false;
    Tok.Charge = sign * (n == 0 ? 1 : n);
  }
  // "Hg", "Hf" after a symbol are the next atom, never its hydrogens ("ClHg").
  if (Tok.Symbol != u"H" && q < T.size() && T[q] == u'H' &&
      !(q + 1 < T.size() && IsAsciiLower(T[q + 1]))) {
    ++q;
    int32_t n = 0;
    if (!LexNumber(T, q, n)) return false;
    Tok.H = n == 0 ? 1 : n;
  } else if (Tok.Charge == 0 && q < T.size() && IsAsciiDigit(T[q])) {
    if (!LexNumber(T, q, Tok.Count)) return false;
    if (Tok.Count == 0) return false; // "O0"
  }
  return done(TLabelToken::Element);
}

// The whole text as tokens; false for a number past the bound.
bool LexLabel(std::u16string_view T, TLabelTokens& Out) {
  Out.clear();
  for (size_t p = 0; p < T.size();) {
    TLabelToken t;
    if (!NextLabelToken(T, p, t)) return false;
    p += t.Len;
    Out.push_back(std::move(t));
    ++TokensLexed;
  }
  return true;
}

uint64_t LabelTokensLexed() { return TokensLexed; }

// A count as written: nothing for one.
std::u16string CountText(int32_t N) {
  return N > 1 ? plat::Utf8ToUtf16(std::to_string(N)) : std::u16string();
}

// A token written back as text (the reader's own spelling).
std::u16string TokenText(const TLabelToken& T) {
  switch (T.Kind) {
  case TLabelToken::Element: {
    std::u16string r = T.Quoted ? u"\"" + T.Symbol + u"\"" : T.Symbol;
    if (T.Charge != 0) r += (T.Charge > 0 ? u"+" : u"~") + CountText(std::abs(T.Charge));
    if (T.H > 0) r += u"H" + CountText(T.H);
    return r + CountText(T.Count);
  }
  case TLabelToken::Carbons:
    return u"C" + CountText(T.CarbonCount) + (T.Code == cgBenzenehexayl ? u"" : u"H" + CountText(T.H));
  case TLabelToken::Close:
    return std::u16string(1, T.Char) + CountText(T.Count);
  case TLabelToken::RuleOpen:
    return std::u16string(1, RuleStartMark);
  case TLabelToken::RuleClose:
    return RuleEndMark + CountText(T.Count);
  case TLabelToken::Prefix:
    return T.Bond == bcDouble ? u"=" : u"%";
  case TLabelToken::Separator:
    return u"-";
  case TLabelToken::Number:
    return CountText(T.Count);
  default:
    return std::u16string(1, T.Char);
  }
}

std::u16string TokensText(const TLabelToken* B, const TLabelToken* E) {
  std::u16string r;
  for (; B != E; ++B) r += TokenText(*B);
  return r;
}

// The index of the token closing the bracket (or rule) opened at I; Tokens.size() when none.
size_t MatchingClose(const TLabelTokens& Tokens, size_t I) {
  int32_t depth = 0;
  for (size_t k = I; k < Tokens.size(); ++k) {
    const auto kind = Tokens[k].Kind;
    if (kind == TLabelToken::Open || kind == TLabelToken::RuleOpen)
      ++depth;
    else if ((kind == TLabelToken::Close || kind == TLabelToken::RuleClose) && --depth == 0)
      return k;
  }
  return Tokens.size();
}

int32_t CarbonGroupCode(int32_t N, int32_t M) {
  if (M <= 1 || N < 2) return 0;
  if (N == 6 && M == 4) return cgPhenylene;
  if (N == 6 && M == 3) return cgBenzenetriyl;
  if (M == 2 * N + 1) return cgAlkyl;
  if (M == 2 * N) return cgAlkylene;
  if (M == N && N % 2 != 0) return cgOddRing;
  if (2 * N == M + 1 && N > 2) return cgCycloalkyl;
  if (N == M + 1 && N % 2 == 0 && N >= 4) return cgAryl;
  return 0;
}

int32_t GroupValence(int32_t Code) {
  switch (Code) {
  case cgAlkylene:
  case cgPhenylene: return 2;
  case cgBenzenetriyl: return 3;
  case cgBenzenehexayl: return 6;
  default: return 1;
  }
}

std::vector<int32_t> LabelValences(int32_t Code) {
  if (Code < 0) return {GroupValence(Code)};
  const TValenceRow* row = ValenceRowOf(ElementTable->Item(Code));
  if (!row) return {};
  return {row->Valences.begin(), row->Valences.begin() + ValenceCount(*row)};
}
