/*
 * Reads and writes the text layer of chemical connection-table files: lines, fixed-width columns,
 * V3000 key=value words and lists, and the scale of written coordinates. Raw bytes become UTF-16
 * lines in TCTFLineReader, which keeps a ring of recent lines so that a parser can step back. For
 * V3000, the pieces of a continued line are joined first, then normalized so that each quoted or
 * parenthesized value is a single word, and only then do the Take functions remove key=value words
 * from the string. The Append functions, QuoteV30Value and WriteV30Line go the other way, and
 * splitting a long line there mirrors the joining done when reading.
 */
#include "chemfiles/ctfline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "chemfiles/molprops.h"
#include "chemfiles/sgroups.h"
#include "core/escapedtext.h"
#include "core/workcount.h"
#include "core/zyxstr.h"
#include "molecule/atomlabels.h"
#include "molecule/moleculs.h"
#include "platform/codepage.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsWordDelim(char16_t C) { return WhiteSpaceDelims.Contains(C); }

// ASCII without "&", the bulk of every file, is the same text in every code page and holds
// no escape: it needs no conversion.
template <class C>
constexpr bool IsPlainAsciiChar(C c) {
  return static_cast<std::make_unsigned_t<C>>(c) < 0x80 && c != '&';
}

// Signed char is compared through its unsigned type, so bytes from 0x80 up fail the test instead
// of passing as negative numbers.
template <class C>
bool IsPlainAscii(std::basic_string_view<C> S) {
  // No early exit: the loop runs over whole vectors.
  bool plain = true;
  for (C c : S) plain &= IsPlainAsciiChar(c);
  return plain;
}

// ASCII without "&", the bulk of every file, is the line's text byte for byte: widened into
// the first characters of D (made longer where it is shorter, never shorter). False (D then
// undefined) for any other text. The test is IsPlainAsciiChar's, sixteen bytes at a time
// where the processor has the vector instructions every x86-64 one has, eight at a time
// otherwise (a high bit, or a byte equal to "&", in any of them): lines are too short for
// the compiler's own vector loops to pay.
bool WidenPlainAscii(std::string_view S, std::u16string& D) {
  const auto* p = reinterpret_cast<const unsigned char*>(S.data());
  const size_t n = S.size();
  if (D.size() < n) D.resize(n);
  char16_t* d = D.data();
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i amp = _mm_set1_epi8('&'), zero = _mm_setzero_si128();
  const auto plain = [&](__m128i V) {
    return _mm_movemask_epi8(_mm_or_si128(V, _mm_cmpeq_epi8(V, amp))) == 0;
  };
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (!plain(v)) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_unpackhi_epi8(v, zero));
  }
  // The rest as the last eight bytes, or two runs of eight, taken again where they overlap
  // what was done: no line pays for its last few bytes one at a time.
  if (i < n && n >= 8) {
    // With n = 29 the main loop stops at i = 16 and 13 bytes remain, so runs start at 16 and 21.
    // With n = 20 only 4 remain and one run at 12 covers them, rewriting four characters with the
    // same values. The run at n - 8 ends the loop.
    for (size_t at = n - i > 8 ? i : n - 8;; at = n - 8) {
      // The upper half of the load is zero, which passes the test.
      const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + at));
      if (!plain(v)) return false;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), _mm_unpacklo_epi8(v, zero));
      if (at == n - 8) break;
    }
    // Keeps the bytewise loop below from doing the tail again; that loop is left with lines
    // shorter than eight bytes.
    i = n;
  }
#else
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    // A byte equal to "&" becomes zero here, and (x - 1) & ~x then sets its high bit: 0x26 gives
    // 0, and 0 - 1 gives 0xFF. A borrow can also flag the byte above a zero one, but only when a
    // real "&" was found, so the yes-or-no answer stays exact.
    const uint64_t amp = w ^ (kOnes * '&');
    if ((w | ((amp - kOnes) & ~amp)) & kHighs) return false;
    for (size_t k = i; k < i + 8; ++k) d[k] = p[k];
  }
#endif
  for (; i < n; ++i) {
    if (!IsPlainAsciiChar(p[i])) return false;
    d[i] = p[i];
  }
  return true;
}

// The cast drops the upper byte, so callers must have checked the text with IsPlainAscii first.
std::string NarrowAscii(std::u16string_view S) {
  std::string r(S.size(), '\0');
  std::transform(S.begin(), S.end(), r.begin(), [](char16_t c) { return static_cast<char>(c); });
  return r;
}

std::u16string ReplaceChars(std::u16string_view S, char16_t From, char16_t To) {
  std::u16string r(S);
  std::replace(r.begin(), r.end(), From, To);
  return r;
}

// Drops quotes and parentheses but marks the blanks inside them, "|" in quotes and "_" in
// parentheses, so that a later split at delimiters keeps a value whole. ATOMS=(2 5 7) becomes
// ATOMS=2_5_7 and NAME="a b" becomes NAME=a|b. Words, when given, also receives each word's
// untouched source text, from which V30ValueText can tell a real underscore from a marked blank.
std::u16string NormalizeImpl(std::u16string_view S, std::vector<TV30Word>* Words) {
  std::u16string out;
  out.reserve(S.size());
  bool inQuotes = false, inParens = false, quotePending = false;
  size_t wordOut = 0, wordRaw = 0; // where the current word starts in out and in S
  // A word that adds nothing to the output, as between two delimiters or for a bare pair of
  // quotes, is not recorded.
  auto endWord = [&](size_t RawEnd) {
    if (Words && out.size() > wordOut)
      Words->push_back({out.substr(wordOut), std::u16string(S.substr(wordRaw, RawEnd - wordRaw))});
  };
  for (size_t i = 0; i < S.size(); ++i) {
    char16_t c = S[i];
    // A quote met inside quotes is undecided until the next character: a second quote makes it a
    // literal one, anything else means it closed the value. This must be settled before c is
    // classified, or a blank right after the closing quote would count as quoted.
    if (quotePending && c != u'"') inQuotes = quotePending = false;
    if (c == u' ' || c == u'\t') {
      if (inQuotes) {
        out += u'|';
        continue;
      }
      if (inParens) {
        out += u'_';
        continue;
      }
    } else if (c == u'"') {
      if (quotePending) {
        out += u'"';
        quotePending = false;
      } else if (inQuotes) {
        quotePending = true;
      } else {
        inQuotes = true;
      }
      continue;
    } else if ((c == u'(' || c == u')') && !inQuotes) {
      // Parentheses are a flag, not a depth: the first ")" ends the group however many "(" came
      // before it.
      inParens = c == u'(';
      continue;
    }
    // Within quotes or parentheses, a delimiter other than blank or tab is kept as an ordinary
    // character of the value.
    if (IsWordDelim(c) && !inQuotes && !inParens) {
      endWord(i);
      out += c;
      wordOut = out.size();
      wordRaw = i + 1;
      continue;
    }
    out += c;
  }
  endWord(S.size());
  return out;
}

} // namespace

// ---- TUnsortedStrColl ----

TUnsortedStrColl::TUnsortedStrColl(const TUnsortedStrColl& From)
    : TStrColl(From.Count(), From.Delta()) {
  // Each string is copied, so the two collections share no cells; a null cell stays null and keeps
  // its place.
  for (int32_t i = 0; i < From.Count(); ++i) TColl::Insert(CopyStrCell(From.Cell(i)));
}

// Null means either an index out of range or a cell that holds no string; callers can't tell the
// two apart.
const std::u16string* TUnsortedStrColl::Cell(int32_t Index) const {
  return ValidIndex(Index) ? static_cast<const std::u16string*>(ItemList()[Index]) : nullptr;
}

// ---- TCTFLineReader ----

bool TCTFLineReader::ReadLine(TTextFile& T, std::u16string& S) {
  std::u16string_view v;
  const bool ok = ReadLineView(T, v);
  S.assign(v);
  return ok;
}

bool TCTFLineReader::ReadLineView(TTextFile& T, std::u16string_view& S) {
  // Lines given back come first, oldest first: at level 2 the next calls yield PrevStr(1), then
  // PrevStr(0), and only then is the file read again. They are not counted a second time in
  // FTaken.
  if (UngetLevel >= 1) {
    S = PrevStr(UngetLevel - 1);
    --UngetLevel;
    return true;
  }
  // The oldest line's buffer becomes the newest line's: no allocation per line.
  FNewest = (FNewest + HistoryDepth - 1) % HistoryDepth;
  std::u16string& line = FLines[FNewest];
  // The length is kept apart from the buffer because WidenPlainAscii never shrinks it: after a
  // long line, a short one leaves old characters behind its end.
  size_t& length = FLengths[FNewest];
  // The ring has already moved on here, so the end of the file takes a history place as an empty
  // line, and a following Unget steps back over that entry.
  if (T.Eof()) {
    length = 0;
    S = {};
    return false;
  }
  const std::string_view raw = T.ReadLineView();
  ++FTaken;
  TWorkCount::Add(TCountedWork::LineRead);
  if (WidenPlainAscii(raw, line)) {
    length = raw.size();
  } else {
    line = DecodeEscapedAnsi(raw);
    length = line.size();
  }
  S = PrevStr(0);
  // On a read error S still holds the text that was taken; only the result tells of the failure.
  return T.IOResult() == ioOk;
}

void TCTFLineReader::Restart() {
  UngetLevel = 0;
  FNewest = 0;
  FTaken = 0;
  for (size_t& length : FLengths) length = 0;
}

void TCTFLineReader::Unget() { UngetLevel = std::min(HistoryDepth, UngetLevel + 1); }

// Level is the PrevStr index of the line to be read next, counted from the current position: 0
// does the same as Unget, 2 steps back three lines. Values below -1 skip forward over lines given
// back. The clamp keeps the level within the lines the ring holds.
void TCTFLineReader::Rollback(int32_t Level) {
  UngetLevel = std::clamp(UngetLevel + Level + 1, 0, HistoryDepth);
}

// ---- Field formatters ----

std::u16string IntFieldText(int32_t N, int32_t Width) { return PadLeft(IntStr(N), Width); }

void AppendIntField(std::u16string& S, int32_t N, int32_t Width) { S += IntFieldText(N, Width); }

// Adds exactly Width characters: longer text is cut at its end, shorter text is padded, so the
// columns after it stay in place.
void AppendTextField(std::u16string& S, std::u16string_view Text, int32_t Width, bool RightAlign) {
  if (Width <= 0) return;
  std::u16string_view t = Text.substr(0, static_cast<size_t>(Width));
  size_t pad = static_cast<size_t>(Width) - t.size();
  if (RightAlign) S.append(pad, u' ');
  S += t;
  if (!RightAlign) S.append(pad, u' ');
}

void AppendFloatField(std::u16string& S, int32_t Width, int32_t Decimals, double X) {
  S += PadRight(FloatToStrWidth(Width, Decimals, X), Width);
}

void WriteEscapedLine(TTextFile& T, const std::u16string* Cell) {
  WriteEscapedLine(T, Cell ? std::u16string_view(*Cell) : std::u16string_view());
}

void WriteEscapedLine(TTextFile& T, std::u16string_view Text) {
  T.WriteLine(IsPlainAscii(Text) ? NarrowAscii(Text) : EncodeEscapedAnsi(Text));
}

// Unlike WriteEscapedLine, characters beyond ASCII go through the code page conversion alone,
// without the escape encoding.
void WritePlainLine(TTextFile& T, std::u16string_view Text) {
  T.WriteLine(IsPlainAscii(Text) ? NarrowAscii(Text) : plat::WideToAnsi(Text));
}

std::u16string* CopyStrCell(const std::u16string* Cell) {
  return Cell ? new std::u16string(*Cell) : nullptr;
}

// N is written only when one of the two parsers accepts the columns, so a value preset by the
// caller survives a failure.
bool ParseIntColumnsInFull(std::u16string_view S, int32_t From, int32_t Len, int32_t& N) {
  int32_t v;
  if (!TryParseShortDecimal(Columns(S, From, Len), v) && !TryParseDecimal(Columns(S, From, Len), v))
    return false;
  N = v;
  return true;
}

// Columns count from 1: of "ABC", column 3 gives "C", while columns 0 and 4 give an empty view.
std::u16string_view ColumnsFrom(std::u16string_view S, int32_t From) {
  if (From < 1 || static_cast<size_t>(From) > S.size()) return {};
  return S.substr(static_cast<size_t>(From - 1));
}


// ---- Attachment points ----

std::u16string HexadecimalNote(std::u16string_view Text) {
  auto hexDigit = [](char16_t C) {
    return IsAsciiDigit(C) || (C >= u'A' && C <= u'F') || (C >= u'a' && C <= u'f');
  };
  // Words are parted by blanks and by the marks of V3000 values and lists.
  auto parts = [](char16_t C) {
    return C <= u' ' || C == u'=' || C == u'(' || C == u')' || C == u'_' || C == u'|';
  };
  for (size_t p = Text.find(u'$'); p != std::u16string_view::npos; p = Text.find(u'$', p + 1)) {
    size_t b = p, e = p + 1;
    if (b > 0 && (Text[b - 1] == u'-' || Text[b - 1] == u'+')) --b;
    while (e < Text.size() && hexDigit(Text[e])) ++e;
    // The "$" needs at least one hex digit after it, and the whole, with its sign, must stand
    // alone as a word: -$1F after a blank or "=" is reported, x$1F and $1G are passed over. The
    // first match ends the search.
    if (e == p + 1 || (b > 0 && !parts(Text[b - 1])) || (e < Text.size() && !parts(Text[e])))
      continue;
    return u" (\"" + std::u16string(Text.substr(b, e - b)) +
           u"\" is a hexadecimal number, which some readers take and others refuse)";
  }
  return {};
}

// From 3 on the label is the letter with code 64 + N and an "x": 3 gives 67, so "Cx", and 4 gives
// "Dx".
std::u16string AttachPointLabel(int32_t N) {
  if (N <= 0) return {};
  if (N == 1) return u"Al";
  if (N == 2) return u"Br";
  return std::u16string(1, static_cast<char16_t>(64 + N)) + u"x";
}

// From capital C on, the first letter alone decides, so "C" and "Cx" both give 67 - 64 = 3. A
// capital A or B counts only in the full labels Al and Br; otherwise the result is 0.
int32_t AttachPointNumber(std::u16string_view Label) {
  std::u16string up = AsciiUpperCase(Label);
  if (up == u"AL") return 1;
  if (up == u"BR") return 2;
  if (!Label.empty() && IsAsciiLetter(Label[0]) && Label[0] > u'B') return Label[0] - 64;
  return 0;
}

// ---- Radical codes ----

namespace {
// A code of one side and its counterpart of the other: false for a code of neither.
bool RadicalCodePair(int32_t In, int32_t& Out, bool FromModel) {
  static constexpr struct {
    TRadicalType Model;
    TFileRadical File;
  } kPairs[] = {{rt_MonoRad, FileRadDoublet},
                {rt_SingletBiRad, FileRadSinglet},
                {rt_TripletBiRad, FileRadTriplet}};
  for (const auto& p : kPairs)
    if (In == (FromModel ? int32_t(p.Model) : int32_t(p.File))) {
      Out = FromModel ? int32_t(p.File) : int32_t(p.Model);
      return true;
    }
  return false;
}
} // namespace

// The pair lookup's result is dropped: for a type outside the table FileCode keeps what it held,
// so the caller must preset it. FileCodeToRadicalType works the same way.
void RadicalTypeToFileCode(int32_t RadicalType, int32_t& FileCode) {
  RadicalCodePair(RadicalType, FileCode, true);
}

void FileCodeToRadicalType(int32_t FileCode, int32_t& RadicalType) {
  RadicalCodePair(FileCode, RadicalType, false);
}

// ---- V3000 logical lines ----

std::u16string NormalizeV30Line(std::u16string_view S) { return NormalizeImpl(S, nullptr); }

std::u16string NormalizeV30Line(std::u16string_view S, std::vector<TV30Word>& Words) {
  Words.clear();
  return NormalizeImpl(S, &Words);
}

// Turns the marks set by normalizing back into blanks, so 2_5_7 splits into three words.
// Underscores that were in the source text turn into blanks too.
std::u16string ListValueToWords(std::u16string_view S) {
  std::u16string r(S);
  for (char16_t& c : r)
    if (c == u'_' || c == u'|') c = u' ';
  return r;
}

// Works on the raw text, not the normalized one, so underscores inside quotes survive: "a_b c" in
// quotes gives a_b c, while a bare a_b gives a b.
std::u16string V30ValueText(std::u16string_view RawValue) {
  std::u16string r;
  r.reserve(RawValue.size());
  bool inQuotes = false;
  for (size_t i = 0; i < RawValue.size(); ++i) {
    const char16_t c = RawValue[i];
    if (c == u'"') {
      if (inQuotes && i + 1 < RawValue.size() && RawValue[i + 1] == u'"') {
        r += u'"';
        ++i;
      } else {
        inQuotes = !inQuotes;
      }
    } else if (inQuotes) {
      r += c;
    } else if (c == u'_' || c == u'|') {
      r += u' ';
    } else if (c != u'(' && c != u')') {
      r += c;
    }
  }
  return r;
}

// True means the logical line is complete, false that its last piece ended in "-" and the next one
// must be appended to the same S. A property that is not a V3000 line is added whole and ends the
// line.
bool AppendV30Piece(const TMolProperty& Prop, std::u16string& S) {
  if (Prop.Name != V30Key) {
    S += Prop.FirstLine();
    return true;
  }
  // Trimming comes before the test for "-", so blanks after the mark don't hide it. A blank in
  // front of the mark stays and still parts the words on either side of the join.
  std::u16string piece = RightTrim(ColumnsFrom(Prop.FirstLine(), static_cast<int32_t>(V30Prefix.size()) + 1));
  S += piece;
  if (piece.empty() || piece.back() != u'-') return true;
  S.pop_back();
  return false;
}

// Index moves past every piece taken. If the block ends inside a continued line the result is
// false, with the pieces so far left in S.
bool NextV30RawLineFromBlock(TPropertiesBlock* Block, int32_t& Index, std::u16string& S) {
  S.clear();
  while (Block && Index >= 0 && Index < Block->Count())
    if (AppendV30Piece(*Block->At(Index++), S)) return true;
  return false;
}

bool NextV30LineFromBlock(TPropertiesBlock* Block, int32_t& Index, std::u16string& S) {
  if (!NextV30RawLineFromBlock(Block, Index, S)) return false;
  S = NormalizeV30Line(S);
  return true;
}

bool NextV30LineFromFile(TTextFile& T, TCTFLineReader& Reader, std::u16string& S) {
  S.clear();
  for (;;) {
    std::unique_ptr<TMolProperty> p;
    try {
      p = TMolProperty::Read(T, Reader);
    } catch (const EFail&) {
      // A failed property read ends the input like the end of a block does; S may then hold pieces
      // that were joined but not normalized.
      return false;
    }
    if (AppendV30Piece(*p, S)) {
      S = NormalizeV30Line(S);
      return true;
    }
  }
}

bool NextV30BeginFromBlock(TPropertiesBlock* Block, int32_t& Index, std::u16string& Name) {
  int32_t start = Index;
  std::u16string s;
  if (NextV30LineFromBlock(Block, Index, s) && V30BeginBlockName(s, Name)) return true;
  // A line that opens no block is given back by restoring Index, so the caller can read it again
  // as ordinary data.
  Index = start;
  return false;
}

namespace {
bool IsV30EndLine(std::u16string_view S) {
  int32_t pos = 1;
  std::u16string w;
  NextV30Word(S, pos, w, true);
  return w == u"END";
}
} // namespace

// False stands for both the END line and the end of the data. An END line has been consumed by
// then and is left in S. The block's name is not compared, so the END of a nested block stops the
// loop too, unless that block was read by its own loop.
bool NextV30BlockLine(TPropertiesBlock* Block, int32_t& Index, std::u16string& S) {
  return NextV30LineFromBlock(Block, Index, S) && !IsV30EndLine(S);
}

bool NextV30BlockLineFromFile(TTextFile& T, TCTFLineReader& Reader, std::u16string& S) {
  return NextV30LineFromFile(T, Reader, S) && !IsV30EndLine(S);
}

bool V30BeginBlockName(std::u16string_view S, std::u16string& Name) {
  int32_t pos = 1;
  std::u16string w;
  if (!NextV30Word(S, pos, w, true) || w != u"BEGIN") return false;
  TrimmedRest(S, pos, Name);
  return true;
}

bool NextV30Word(std::u16string_view S, int32_t& Pos, std::u16string& W, bool Upper) {
  bool ok = GetNextWordWS(S, Pos, W);
  if (Upper) W = AsciiUpperCase(W);
  return ok;
}

void TrimmedRest(std::u16string_view S, int32_t From, std::u16string& R) {
  R = TrimStr(ColumnsFrom(S, std::max(From, 1)));
}

// Splits at the first "=", so A=B=C gives key A and value B=C. Without a "=" both outputs stay as
// they were.
bool SplitKeyValue(std::u16string_view W, std::u16string& Key, std::u16string& Value) {
  size_t eq = W.find(u'=');
  if (eq == std::u16string_view::npos) return false;
  Key = AsciiUpperCase(W.substr(0, eq));
  Value = W.substr(eq + 1);
  return true;
}

// Expects a normalized S, where no value contains a delimiter, and an upper-case Key, since only
// the key found in the text is converted. The first match is taken; without one, S and Value are
// unchanged.
bool TakeV30KeyValue(std::u16string& S, std::u16string_view Key, std::u16string& Value,
                     bool UnderscoreToBlank, bool UpperValue) {
  size_t i = 0;
  std::u16string k, v;
  while (i < S.size()) {
    size_t before = i;
    while (i < S.size() && IsWordDelim(S[i])) ++i;
    size_t start = i;
    while (i < S.size() && !IsWordDelim(S[i])) ++i;
    if (start == i) break;
    if (!SplitKeyValue(std::u16string_view(S).substr(start, i - start), k, v) || k != Key) continue;
    // The delimiters before the word go with it and those after it stay: taking RAD from "CHG=1
    // RAD=2 CFG=3" leaves "CHG=1 CFG=3".
    S = TrimStr(S.substr(0, before) + S.substr(i));
    if (UnderscoreToBlank) v = ReplaceChars(v, u'_', u' ');
    if (UpperValue) v = AsciiUpperCase(v);
    Value = std::move(v);
    return true;
  }
  return false;
}

bool TakeV30IntValue(std::u16string& S, std::u16string_view Key, int32_t& N) {
  std::u16string v;
  int32_t n;
  // A value that is not a number has still been removed from S by this point; only N is left
  // untouched.
  if (!TakeV30KeyValue(S, Key, v, false, false) || !TryParseDecimal(v, n)) return false;
  N = n;
  return true;
}

namespace {
// The count and values of a folded list; true when exactly that many values parse.
template <class T, class Parse>
bool TakeList(std::u16string& S, std::u16string_view Key, std::vector<T>& A, Parse ParseValue) {
  A.clear();
  std::u16string v, w;
  if (!TakeV30KeyValue(S, Key, v, false, false)) return false;
  std::u16string words = ListValueToWords(v);
  int32_t pos = 1, n = 0;
  if (!GetNextWordWS(words, pos, w) || !TryParseDecimal(w, n)) return false;
  T x;
  while (GetNextWordWS(words, pos, w) && ParseValue(w, x)) A.push_back(x);
  // Reading stops at the first word that doesn't parse, so 3_5_x_7 yields one value against a
  // count of 3 and fails, as does 2_5_6_7 with a value too many.
  if (static_cast<int64_t>(A.size()) != n) {
    A.clear();
    return false;
  }
  return true;
}
} // namespace

bool TakeV30IntList(std::u16string& S, std::u16string_view Key, TDynInt32Array& A) {
  return TakeList<int32_t>(S, Key, A,
                           [](std::u16string_view W, int32_t& X) { return TryParseDecimal(W, X); });
}

bool TakeV30FloatList(std::u16string& S, std::u16string_view Key, std::vector<float>& A) {
  return TakeList<float>(S, Key, A,
                         [](std::u16string_view W, float& X) { return TryParseSingle(W, X); });
}

bool TakeV30AttachOrders(std::u16string& S, std::u16string_view Key,
                         std::unique_ptr<TSDF3000AttachOrders>& List) {
  std::u16string v, w;
  bool ok = TakeV30KeyValue(S, Key, v, false, false);
  std::u16string words = ListValueToWords(v);
  int32_t pos = 1, n = 0;
  ok = ok && GetNextWordWS(words, pos, w) && TryParseDecimal(w, n);
  // An existing list is extended, which lets repeated keys gather in one list.
  if (!List) List = std::make_unique<TSDF3000AttachOrders>();
  if (ok && Key == u"SAP") {
    TSDF3000AttachOrder o;
    std::u16string a1, a2;
    ok = GetNextWordWS(words, pos, a1) && TryParseDecimal(a1, o.Atom1) &&
         GetNextWordWS(words, pos, a2) && TryParseDecimal(a2, o.Atom2) &&
         GetNextWordWS(words, pos, o.Order);
    if (ok) List->push_back(std::move(o));
  } else if (ok) {
    size_t before = List->size();
    std::u16string atom, order;
    TSDF3000AttachOrder o;
    while (GetNextWordWS(words, pos, atom) && TryParseDecimal(atom, o.Atom1) &&
           GetNextWordWS(words, pos, order)) {
      o.Order = order;
      List->push_back(o);
    }
    // The count covers atoms and orders together: 4_2_1_5_2 holds the pairs 2,1 and 5,2, and 2 * 2
    // = 4. Entries from earlier calls are left out of the sum.
    ok = static_cast<int64_t>(List->size() - before) * 2 == n;
  }
  // Any failure, a missing key included, discards the whole list, along with what earlier calls
  // had put there.
  if (!ok) List.reset();
  return ok;
}

void AppendV30IntValue(std::u16string& S, std::u16string_view Key, int32_t N) {
  S += u' ';
  S += Key;
  S += u'=';
  S += IntStr(N);
}

void AppendV30TextValue(std::u16string& S, std::u16string_view Key, std::u16string_view Value,
                        bool BlankToUnderscore) {
  S += u' ';
  S += Key;
  S += u'=';
  S += BlankToUnderscore ? ReplaceChars(Value, u' ', u'_') : std::u16string(Value);
}

namespace {
// The values 5 and 7 under the key ATOMS give " ATOMS=(2 5 7)", the count first, which is the form
// TakeList checks after normalizing.
template <class T, class Format>
void AppendList(std::u16string& S, std::u16string_view Key, const std::vector<T>& A,
                Format FormatValue) {
  S += u' ';
  S += Key;
  S += u"=(";
  S += IntStr(static_cast<int64_t>(A.size()));
  for (const T& x : A) {
    S += u' ';
    S += FormatValue(x);
  }
  S += u')';
}
} // namespace

void AppendV30IntList(std::u16string& S, std::u16string_view Key, const TDynInt32Array& A) {
  AppendList(S, Key, A, [](int32_t X) { return IntStr(X); });
}

void AppendV30FloatList(std::u16string& S, std::u16string_view Key, const std::vector<float>& A) {
  AppendList(S, Key, A, [](float X) { return FloatToStrDec(4, X); });
}

// Quotes inside the text are doubled, and since a quote also forces quoting, a"b becomes "a""b"
// and reads back unchanged. Empty text gives an empty value without quotes.
void QuoteV30Value(std::u16string_view Text, std::u16string& R) {
  std::u16string t = TrimStr(Text);
  // A "-" at the end would read as the mark of a continued line where the value ends one.
  bool quote =
      t.find_first_of(u" \t\"()_|=") != std::u16string::npos || (!t.empty() && t.back() == u'-');
  R.clear();
  if (quote) R += u'"';
  for (char16_t c : t) {
    if (c == u'"') R += u'"';
    R += c;
  }
  if (quote) R += u'"';
}

void WriteV30Line(TTextFile& T, std::u16string_view S) {
  // One column is left for the "-" that marks a continued line.
  constexpr size_t piece = V30MaxOneLine - 1;
  std::u16string s = TrimStr(S);
  std::u16string line;
  // Text ending in "-" is split even when it is short, or the reader would take that character as
  // the continuation mark. "AB-" is written as "AB--" followed by a line with the prefix alone,
  // which join back to "AB-".
  while (s.size() > static_cast<size_t>(V30MaxOneLine) || (!s.empty() && s.back() == u'-')) {
    size_t take = std::min(piece, s.size());
    size_t blank = std::u16string_view(s).substr(0, take).find_last_of(u' ');
    // Cutting after the last blank keeps words whole and puts the blank before the mark, where the
    // reader's right trim can't remove it. A piece without a blank is cut at full width. At least
    // one character goes each time, so the loop ends.
    size_t cut = blank == std::u16string_view::npos ? take : blank + 1;
    line.assign(V30Prefix);
    line.append(s, 0, cut);
    line += u'-';
    WritePlainLine(T, line);
    s.erase(0, cut);
  }
  line.assign(V30Prefix);
  line += s;
  WritePlainLine(T, line);
}

// ---- Writing scale ----

namespace {
// The 10.4 columns: at most 99999.9999, at least -9999.9999.
constexpr double kMaxColumnValue = 99999;
constexpr double kMinColumnValue = -9999;
constexpr double kMinLength = 0.00001;
// Written length of a mean bond of integer coordinates.
constexpr double kBondLengthOut = 1.33;
// Written extent of a molecule of integer coordinates without bonds.
constexpr double kExtentOut = 10;
} // namespace

double MeanBondLength(const TMolecule& M, bool UseReal) {
  double sum = 0;
  int32_t n = 0;
  for (int32_t i = 1; i <= M.AtomsCount(); ++i) {
    const TAtom* a = M.AtomPtr(i - 1);
    for (const TNeighbour& e : a->NB) {
      // Both atoms of a bond list each other as neighbours, so a bond is counted only from its
      // lower-numbered atom.
      if (e.N <= i) continue;
      const TAtom* b = M.AtomPtr(e.N - 1);
      if (!b) continue;
      // Converting to double before subtracting keeps integer coordinates far apart from
      // overflowing.
      const double dx = UseReal ? double(a->Xr) - b->Xr : double(a->X) - b->X;
      const double dy = UseReal ? double(a->Yr) - b->Yr : double(a->Y) - b->Y;
      sum += std::sqrt(dx * dx + dy * dy);
      ++n;
    }
  }
  return n == 0 ? 0 : sum / n;
}

// False, with no output set, for a molecule without atoms. XMin and YMin are set only when
// RealCoords comes back false.
bool ComputeWritingScale(const TMolecule& Mol, float& Scale, float& XMin, bool& RealCoords,
                         float& YMin) {
  const int32_t n = Mol.AtomsCount();
  if (n == 0) return false;
  // A factor that keeps V * factor inside the columns (1 when it already fits).
  auto fit = [](double Low, double High, double& Factor) {
    // A lowest value of -19998 gives -9999 / -19998 = 0.5. The smallest factor over all calls
    // wins, so one scale fits every axis.
    if (Low < kMinColumnValue) Factor = std::min(Factor, kMinColumnValue / Low);
    if (High > kMaxColumnValue) Factor = std::min(Factor, kMaxColumnValue / High);
  };
  // One atom without real coordinates is enough to send the whole molecule down the integer path.
  bool real = Mol.AtomPtr(1 - 1)->HasRealCoord;
  for (int32_t i = 2; real && i <= n; ++i) real = Mol.AtomPtr(i - 1)->HasRealCoord;
  if (real) {
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int32_t i = 1; i <= n; ++i) {
      const TAtom* a = Mol.AtomPtr(i - 1);
      // Y is negated before the limits are taken because the two column limits differ: a large
      // positive Y has to fit the narrower negative side.
      const double v[3] = {a->Xr, -double(a->Yr), a->Zr};
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], v[k]);
        hi[k] = std::max(hi[k], v[k]);
      }
    }
    double s = 1;
    for (int k = 0; k < 3; ++k) fit(lo[k], hi[k], s);
    // The factor reaches zero only through an infinite coordinate; 1 then keeps the other atoms
    // from collapsing onto one point.
    Scale = s == 0 ? 1.0f : static_cast<float>(s);
    RealCoords = true;
    return true;
  }
  RealCoords = false;
  int32_t xmin = Mol.AtomPtr(1 - 1)->X, ymin = Mol.AtomPtr(1 - 1)->Y, xmax = xmin, ymax = ymin;
  for (int32_t i = 2; i <= n; ++i) {
    const TAtom* a = Mol.AtomPtr(i - 1);
    xmin = std::min(xmin, a->X);
    ymin = std::min(ymin, a->Y);
    xmax = std::max(xmax, a->X);
    ymax = std::max(ymax, a->Y);
  }
  XMin = static_cast<float>(xmin);
  YMin = static_cast<float>(ymin);
  const double dx = double(xmax) - xmin, dy = double(ymax) - ymin;
  const double l = MeanBondLength(Mol, false);
  double s = 0;
  // A mean bond of 20 units gives 1.33 / 20 = 0.0665. Without usable bonds the larger extent is
  // mapped to 10, so dx = 200 and dy = 50 give 0.05. When all atoms share one point the scale
  // stays 0.
  if (std::fabs(l) > kMinLength) s = kBondLengthOut / l;
  else if (dx > dy && dx > kMinLength) s = kExtentOut / dx;
  else if (dy > kMinLength) s = kExtentOut / dy;
  // Written X runs from 0 to Scale * dx, written Y from -Scale * dy to 0.
  if (s > 0) {
    double f = 1;
    // At 0.0665 a dy of 300000 would be written as -19950, so f becomes about 0.501 and bonds come
    // out shorter than 1.33: fitting the columns takes precedence over the bond length.
    fit(-s * dy, s * dx, f);
    s *= f;
  }
  Scale = static_cast<float>(s);
  return true;
}
