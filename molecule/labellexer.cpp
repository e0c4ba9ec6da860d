#include "molecule/labellexer.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "core/zyxstr.h"
#include "molecule/elements.h"
#include "molecule/moleculs.h"
#include "molecule/valencemodel.h"
#include "platform/unicode.h"

namespace {

// Every token cut on this thread, whoever asks for it (the rules engine's too).
thread_local uint64_t TokensLexed = 0;

bool IsLabelQuote(char16_t c) { return c == u'"' || c == u'\''; }

// A number at P; false when it passes MaxLabelNumber. Empty (no digit) or 0: N = Zero (-1:
// refused).
bool LexNumber(std::u16string_view T, size_t& P, int32_t& N, int32_t Zero = 0) {
  N = 0;
  while (P < T.size() && IsAsciiDigit(T[P])) {
    N = N * 10 + (T[P++] - u'0');
    if (N > MaxLabelNumber) return false;
  }
  if (N == 0) N = Zero;
  return N >= 0;
}

// A stereo descriptor in brackets ("(S)", "(2R,3S)", "(E)", "(R*)", "(RS)", "(+)", "(±)",
// "(rac)") at the start of T, followed by a "-" (taken with it) or by a group's first letter:
// its length, 0 where T starts otherwise.
size_t BracketedStereoMark(std::u16string_view T) {
  constexpr size_t MaxMark = 24;
  if (T.empty() || T[0] != u'(') return 0;
  const size_t close = T.find(u')');
  if (close == T.npos || close < 2 || close > MaxMark) return 0;
  const std::u16string_view inner = T.substr(1, close - 1);
  for (size_t p = 0; p < inner.size();) {
    const size_t e = std::min(inner.find(u',', p), inner.size());
    std::u16string_view item = inner.substr(p, e - p);
    while (!item.empty() && IsAsciiDigit(item.front())) item.remove_prefix(1);
    if (!item.empty() && item.back() == u'*') item.remove_suffix(1);
    static constexpr std::u16string_view Descriptors[] = {u"R",      u"S",   u"E",   u"Z",  u"r",
                                                          u"s",      u"RS",  u"SR",  u"+",  u"-",
                                                          u"\u00B1", u"+/-", u"rac", u"rel"};
    if (std::find(std::begin(Descriptors), std::end(Descriptors), item) == std::end(Descriptors))
      return 0;
    p = e + 1;
  }
  if (close + 1 >= T.size()) return 0;
  if (T[close + 1] == u'-') return close + 2;
  return IsAsciiUpper(T[close + 1]) ? close + 1 : 0;
}

// A descriptor written as a word before a "-" at the start of T ("rac-", "cis-", "D-", "E-"),
// with more after it: its length with the "-", else 0.
size_t WordStereoMark(std::u16string_view T) {
  static constexpr std::u16string_view Words[] = {
      u"rac",     u"rel",   u"cis", u"trans", u"meso", u"syn", u"anti", u"endo",  u"exo",
      u"erythro", u"threo", u"DL",  u"D",     u"L",    u"E",   u"Z",    u"\u00B1"};
  for (std::u16string_view w : Words)
    if (T.size() > w.size() + 1 && T.starts_with(w) && T[w.size()] == u'-') return w.size() + 1;
  return 0;
}

// A ring position: "o", "m", "p" or a number (2 for ortho ... 4 for para); 0 for a list of
// numbers ("2,4") or a number past 6; -1 for no position.
int32_t RingPositionOf(std::u16string_view P) {
  if (P == u"o") return 2;
  if (P == u"m") return 3;
  if (P == u"p") return 4;
  if (P.empty() || P.size() > 8) return -1;
  int32_t n = 0;
  bool list = false;
  for (char16_t c : P) {
    if (c == u',') {
      list = true;
      continue;
    }
    if (!IsAsciiDigit(c)) return -1;
    n = n * 10 + (c - u'0');
  }
  if (P.front() == u',' || P.back() == u',') return -1;
  return list || n > 6 ? 0 : n;
}

// A mark cut from T: Len characters at Pos, its text in Symbol; false for a Count below 0.
bool MarkCut(std::u16string_view T, size_t Pos, size_t Len, TLabelToken::TKind Kind, int32_t Count,
             TLabelToken& Tok) {
  if (Count < 0) return false;
  ++TokensLexed;
  Tok = TLabelToken{};
  Tok.Kind = Kind, Tok.Pos = Pos, Tok.Len = Len, Tok.Count = Count;
  Tok.Symbol = std::u16string(T.substr(Pos, Len));
  return true;
}

} // namespace

TLabelToken MadeToken(TLabelToken::TKind Kind, char16_t Char, int32_t Count) {
  TLabelToken t;
  t.Kind = Kind, t.Char = Char, t.Count = Count;
  return t;
}

TLabelToken ElementToken(std::u16string_view Symbol, int32_t Count) {
  TLabelToken t = MadeToken(TLabelToken::Element, 0, Count);
  t.Symbol = Symbol;
  return t;
}

bool IsPlainAtom(const TLabelToken& T, std::u16string_view Symbol, int32_t H, int32_t Count) {
  return T.Kind == TLabelToken::Element && !T.Quoted && T.Charge == 0 && T.H == H &&
         T.Count == Count && (Symbol.empty() || T.Symbol == Symbol);
}

bool LeadingLabelMark(std::u16string_view T, TLabelToken& Tok) {
  if (const size_t n = std::max(BracketedStereoMark(T), WordStereoMark(T)); n > 0)
    return MarkCut(T, 0, n, TLabelToken::Mark, 0, Tok);
  const size_t dash = T.find(u'-');
  return dash != T.npos && dash > 0 && dash + 1 < T.size() &&
         MarkCut(T, 0, dash + 1, TLabelToken::Position, RingPositionOf(T.substr(0, dash)), Tok);
}

bool TrailingRingPosition(std::u16string_view T, TLabelToken& Tok) {
  const size_t dash = T.rfind(u'-');
  return dash != T.npos && dash > 0 &&
         MarkCut(T, dash, T.size() - dash, TLabelToken::Position,
                 RingPositionOf(T.substr(dash + 1)), Tok);
}

bool LexLabel(std::u16string_view T, TLabelTokens& Out) { return TLabelCut(T).All(Out); }

namespace {

// The token at P (< T.size()); false as TLabelCut::At.
bool NextLabelToken(std::u16string_view T, size_t P, TLabelToken& Tok) {
  ++TokensLexed;
  Tok = TLabelToken{};
  Tok.Pos = P;
  size_t q = P;
  const char16_t c = T[q];
  auto done = [&](TLabelToken::TKind K) {
    Tok.Kind = K;
    Tok.Len = q - P;
    return true;
  };
  if (c == IsotopeMark) {
    int32_t mass = 0;
    ++q;
    if (!LexNumber(T, q, mass)) return false;
    TLabelToken atom;
    if (mass == 0 || q >= T.size() || !NextLabelToken(T, q, atom) ||
        atom.Kind != TLabelToken::Element || atom.Mass != 0)
      return Tok.Char = c, q = P + 1, done(TLabelToken::Other);
    q = atom.Pos + atom.Len;
    Tok = std::move(atom);
    Tok.Pos = P;
    Tok.Mass = mass;
    return done(TLabelToken::Element);
  }
  if (c == u'<') {
    const size_t close = T.find(u'>', q);
    if (close == T.npos) return Tok.Char = c, ++q, done(TLabelToken::Other);
    Tok.Inner = std::u16string(T.substr(q + 1, close - q - 1));
    q = close + 1;
    return done(TLabelToken::Ring);
  }
  if (c == RuleStartMark) return ++q, done(TLabelToken::RuleOpen);
  if (c == RuleEndMark || c == u')' || c == u']' || c == u'}') {
    Tok.Char = c;
    ++q;
    if (!LexNumber(T, q, Tok.Count)) return false;
    return done(c == RuleEndMark ? TLabelToken::RuleClose : TLabelToken::Close);
  }
  if (c == u'(' || c == u'[' || c == u'{') return Tok.Char = c, ++q, done(TLabelToken::Open);
  if (c == u'-') return Tok.Char = c, ++q, done(TLabelToken::Separator);
  // "≡" as chemists draw it.
  if (c == u'=' || c == u'%' || c == u'*' || c == u'\u2261') {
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
    if (r < T.size() && T[r] == u'H' && n >= 2) {
      size_t s = r + 1;
      if (!LexNumber(T, s, m)) return false;
      code = CarbonGroupCode(n, m);
      if (code != 0) r = s, Tok.H = m;
    } else if (n == 6) {
      code = cgBenzenehexayl;
    }
    if (code != 0) {
      Tok.Code = code, Tok.CarbonCount = n;
      q = r;
      if (code == cgPhenylene && q + 1 < T.size() && T[q] == RingPositionMark && T[q + 1] >= u'2' &&
          T[q + 1] <= u'4')
        Tok.RingPosition = T[q + 1] - u'0', q += 2;
      // The places of a C6H3's or C6H2's groups, as RingPositionsPlaced writes them.
      if ((code == cgBenzenetriyl || code == cgBenzenetetrayl) && q < T.size() &&
          T[q] == RingPositionMark) {
        size_t e = q + 1;
        while (e < T.size() && IsAsciiDigit(T[e])) ++e;
        Tok.RingPlaces = RingPlacesOf(T.substr(q + 1, e - q - 1));
        if (Tok.RingPlaces == 0) return false;
        q = e;
      }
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
    if (!LexNumber(T, q, Tok.Charge, 1)) return false;
    Tok.Charge *= sign;
  }
  // "Hg", "Hf" after a symbol are the next atom, never its hydrogens ("ClHg").
  if (Tok.Symbol != u"H" && q < T.size() && T[q] == u'H' &&
      !(q + 1 < T.size() && IsAsciiLower(T[q + 1]))) {
    ++q;
    if (!LexNumber(T, q, Tok.H, 1)) return false;
  } else if (Tok.Charge == 0 && q < T.size() && IsAsciiDigit(T[q])) {
    if (!LexNumber(T, q, Tok.Count, -1)) return false; // "O0"
  }
  return done(TLabelToken::Element);
}

// How a token written as B (its text Text) right after A reads as the lexer reads text: apart,
// run on into A (hydrogens after an atom, a count after a bracket or an atom: A changed), or
// only as the two cut again (a carbon group, a symbol's second letter, a mark; also false where
// the number grows past the bound).
enum class TRunOn { Apart, Merged, Cut, Refused };
TRunOn RunOn(TLabelToken& A, const TLabelToken& B, std::u16string_view Text) {
  const char16_t c = Text.empty() ? 0 : Text.front();
  // The digits written after A's own (none for one) read as one number, 0 read as Zero.
  const auto grown = [&](int32_t& N, int32_t Zero) {
    size_t p = 0;
    return LexNumber(CountText(N) + std::u16string(Text), p, N, Zero) ? TRunOn::Merged
                                                                      : TRunOn::Refused;
  };
  const bool number = B.Kind == TLabelToken::Number;
  switch (A.Kind) {
  case TLabelToken::Element:
    // "C2" and "H5": a carbon group where the pair is one ("C10H7" is none).
    if (A.Symbol == u"C" && !A.Quoted && A.H == 0 && A.Charge == 0 && A.Count >= 2 && c == u'H') {
      if (B.Symbol != u"H" || B.Count < 2) return TRunOn::Apart;
      const int32_t code = CarbonGroupCode(A.Count, B.Count);
      if (B.Charge != 0 || A.Mass != 0) return code ? TRunOn::Cut : TRunOn::Apart;
      if (code == 0) return TRunOn::Apart;
      A.Kind = TLabelToken::Carbons, A.Code = code, A.CarbonCount = A.Count, A.H = B.Count;
      A.Count = 0, A.Symbol.clear();
      return TRunOn::Merged;
    }
    if (A.Symbol == u"C" && !A.Quoted && A.H == 0 && A.Charge == 0 && IsAsciiDigit(c))
      return TRunOn::Cut;
    if (c == u'H') {
      if (B.Symbol != u"H" || A.Symbol == u"H" || A.H > 0 || A.Count > 0) return TRunOn::Apart;
      if (B.Charge != 0) return TRunOn::Cut;
      A.H = std::max(B.Count, 1);
      return TRunOn::Merged;
    }
    if (number && A.H > 0) return grown(A.H, 1);
    if (number && A.Charge == 0) return grown(A.Count, -1);
    if (IsAsciiDigit(c) || (A.Quoted && IsLabelQuote(c))) return TRunOn::Cut;
    // A sign on a bare atom; a second letter of a one-letter symbol ("C" and "l").
    if (c == u'+' || c == u'~' || IsAsciiLower(c))
      return A.H == 0 && A.Count == 0 && A.Charge == 0 &&
                     (!IsAsciiLower(c) || (A.Symbol.size() == 1 && !A.Quoted))
                 ? TRunOn::Cut
                 : TRunOn::Apart;
    return TRunOn::Apart;
  case TLabelToken::Carbons:
    return (c == u'H' && A.Code == cgBenzenehexayl) || IsAsciiDigit(c) || c == RingPositionMark
               ? TRunOn::Cut
               : TRunOn::Apart;
  case TLabelToken::Close:
  case TLabelToken::RuleClose:
    return number ? grown(A.Count, 0) : IsAsciiDigit(c) ? TRunOn::Cut : TRunOn::Apart;
  case TLabelToken::Number: return IsAsciiDigit(c) ? TRunOn::Cut : TRunOn::Apart;
  case TLabelToken::Other:
    return A.Char == IsotopeMark || A.Char == u'<' || IsLabelQuote(A.Char) ? TRunOn::Cut
                                                                            : TRunOn::Apart;
  default: return TRunOn::Apart;
  }
}

} // namespace

bool AppendToken(TLabelTokens& Out, const TLabelToken& T) {
  const std::u16string text = TokenText(T);
  TLabelToken last = Out.empty() ? TLabelToken{} : Out.back(); // nothing before: apart, at 0
  const TRunOn run = RunOn(last, T, text);
  if (run == TRunOn::Refused) return false;
  if (run == TRunOn::Merged) {
    last.Len = TokenText(last).size();
    Out.back() = std::move(last);
    return true;
  }
  if (run == TRunOn::Apart) {
    Out.push_back(T);
    Out.back().Pos = last.Pos + last.Len;
    Out.back().Len = text.size();
    if (T.Kind != TLabelToken::Number && T.Count == 1) Out.back().Count = 0; // written as none
    return true;
  }
  // Written together the two read otherwise: cut again as one text.
  TLabelTokens joined;
  if (!LexLabel(TokenText(last) + text, joined)) return false;
  Out.pop_back();
  for (TLabelToken& j : joined) Out.push_back(std::move(j)), Out.back().Pos += last.Pos;
  return true;
}

bool AppendTokens(TLabelTokens& Out, std::span<const TLabelToken> T) {
  return std::all_of(T.begin(), T.end(), [&](const TLabelToken& t) { return AppendToken(Out, t); });
}

TLabelCut::TLabelCut(const TLabelTokens& T)
    : Text(TokensText(T)), State(Text.size()), Tokens(Text.size()) {
  for (size_t k = 0, p = 0; k < T.size() && p < Text.size(); p += Tokens[p].Len, ++k) {
    Tokens[p] = T[k];
    Tokens[p].Pos = p;
    Tokens[p].Len = TokenText(T[k]).size();
    if (Tokens[p].Len == 0) break;
    State[p] = 1;
  }
}

TLabelTokens LexedLabel(std::u16string_view T) {
  TLabelTokens r;
  return LexLabel(T, r) ? r : TLabelTokens();
}

const TLabelToken* TLabelCut::At(size_t P) const {
  if (State[P] == 0) State[P] = NextLabelToken(Text, P, Tokens[P]) ? 1 : 2;
  return State[P] == 1 ? &Tokens[P] : nullptr;
}

bool TLabelCut::All(TLabelTokens& Out) const {
  Out.clear();
  return Between(0, Text.size(), Out);
}

bool TLabelCut::Between(size_t From, size_t To, TLabelTokens& Out) const {
  for (size_t p = From; p < To; p += Out.back().Len) {
    const TLabelToken* t = At(p);
    // A token refused or running past To may read otherwise in the text ending at To.
    if ((!t || p + t->Len > To) && To < Text.size())
      return TLabelCut(std::u16string_view(Text).substr(p, To - p)).Between(0, To - p, Out);
    if (!t) return false;
    Out.push_back(*t);
  }
  return true;
}

uint64_t LabelTokensLexed() { return TokensLexed; }

std::u16string CountText(int32_t N) {
  return N > 1 ? plat::Utf8ToUtf16(std::to_string(N)) : std::u16string();
}

std::u16string TokenText(const TLabelToken& T) {
  switch (T.Kind) {
  case TLabelToken::Element: {
    std::u16string r = T.Mass > 0 ? IsotopeMark + plat::Utf8ToUtf16(std::to_string(T.Mass)) : u"";
    r += T.Quoted ? u"\"" + T.Symbol + u"\"" : T.Symbol;
    if (T.Charge != 0) r += (T.Charge > 0 ? u"+" : u"~") + CountText(std::abs(T.Charge));
    if (T.H > 0) r += u"H" + CountText(T.H);
    return r + CountText(T.Count);
  }
  case TLabelToken::Carbons:
    return u"C" + CountText(T.CarbonCount) +
           (T.Code == cgBenzenehexayl ? u"" : u"H" + CountText(T.H)) +
           (T.RingPosition ? std::u16string{RingPositionMark, char16_t(u'0' + T.RingPosition)}
                           : u"") +
           (T.RingPlaces ? RingPositionMark + RingPlacesText(T.RingPlaces) : u"");
  case TLabelToken::Ring:
    return u"<" + T.Inner + u">";
  case TLabelToken::Mark:
  case TLabelToken::Position:
    return T.Symbol;
  case TLabelToken::Close:
  case TLabelToken::RuleClose:
    return (T.Kind == TLabelToken::Close ? T.Char : RuleEndMark) + CountText(T.Count);
  case TLabelToken::RuleOpen:
    return std::u16string(1, RuleStartMark);
  case TLabelToken::Prefix:
    return T.Bond == bcDouble ? u"=" : u"%";
  case TLabelToken::Number:
    return plat::Utf8ToUtf16(std::to_string(T.Count));
  default:
    return std::u16string(1, T.Char);
  }
}

std::u16string TokensText(std::span<const TLabelToken> T) {
  std::u16string r;
  for (const TLabelToken& t : T) r += TokenText(t);
  return r;
}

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

int32_t RingPlacesOf(std::u16string_view Numbers) {
  int32_t mask = 0;
  for (char16_t c : Numbers) {
    if (c == u',') continue;
    if (c < u'2' || c > u'6') return 0;
    const int32_t bit = 1 << (c - u'0');
    if (mask & bit) return 0;
    mask |= bit;
  }
  return mask;
}

std::u16string RingPlacesText(int32_t Places) {
  std::u16string r;
  for (int32_t p = 2; p <= 6; ++p)
    if (Places & (1 << p)) r += char16_t(u'0' + p);
  return r;
}

int32_t CarbonGroupCode(int32_t N, int32_t M) {
  if (M <= 1 || N < 2) return 0;
  if (N == 6 && M == 4) return cgPhenylene;
  if (N == 6 && M == 3) return cgBenzenetriyl;
  if (N == 6 && M == 2) return cgBenzenetetrayl;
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
  case cgBenzenetetrayl:
    return 4;
  case cgBenzenehexayl: return 6;
  default: return 1;
  }
}

std::vector<int32_t> LabelValences(int32_t Code, int32_t Charge) {
  if (Code < 0) return {GroupValence(Code)};
  const TValenceRow* row = ValenceRowOf(ElementTable->Item(Code));
  if (!row) return {};
  if (Charge == 0) return {row->Valences.begin(), row->Valences.begin() + ValenceCount(*row)};
  std::array<int32_t, MaxListedValences> ion{};
  const int32_t n = IonModelValences(*row, Charge, ion);
  return {ion.begin(), ion.begin() + n};
}
