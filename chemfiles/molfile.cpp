#include "chemfiles/molfile.h"

#include <algorithm>
#include <array>

#include "chemfiles/ctab3000.h"
#include "core/clock.h"
#include "core/strnum.h"
#include "core/zyxstr.h"

namespace {

constexpr int32_t kAtomLikeMinLen = 32;
constexpr int32_t kHeaderWindow = 5;
constexpr int32_t kHeaderLines = 3;
constexpr std::u16string_view kDataItemsLead = u">";

bool IsDigitField(std::u16string_view S, int32_t From, int32_t Len) {
  const std::u16string_view t = TrimView(Columns(S, From, Len));
  if (t.empty()) return false;
  return std::all_of(t.begin(), t.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// The kinds of character the pattern tells apart, a bit each.
enum : uint8_t { kcBlank = 1, kcDigit = 2, kcMinus = 4, kcPoint = 8, kcLetter = 16 };

constexpr uint8_t AsciiKind(char16_t C) {
  if (C == u' ') return kcBlank;
  if (C >= u'0' && C <= u'9') return kcDigit;
  if (C == u'-') return kcMinus;
  if (C == u'.') return kcPoint;
  return IsAsciiUpper(C) || IsAsciiLower(C) ? kcLetter : 0;
}

constexpr auto kAsciiKinds = [] {
  std::array<uint8_t, 128> k{};
  for (size_t c = 0; c < k.size(); ++c) k[c] = AsciiKind(static_cast<char16_t>(c));
  return k;
}();

uint8_t CharKind(char16_t C) { return C < kAsciiKinds.size() ? kAsciiKinds[C] : 0; }

constexpr uint8_t KindsAdmitted(char16_t P) {
  switch (P) {
    case u' ': return kcBlank;
    case u'm': return kcBlank | kcDigit | kcMinus;
    case u'0': return kcDigit;
    case u'.': return kcPoint;
    case u'd': return kcBlank | kcDigit;
    case u'l':
    case u'L': return kcBlank | kcLetter;
    default: return 0;
  }
}

// What each column of AtomLinePattern admits, worked out once: the header search asks it of
// a line of every record.
constexpr auto kAtomLineKinds = [] {
  std::array<uint8_t, AtomLinePattern.size()> k{};
  for (size_t i = 0; i < k.size(); ++i) k[i] = KindsAdmitted(AtomLinePattern[i]);
  return k;
}();

bool IsRecordEnd(std::u16string_view S) {
  // Trailing blanks trimmed without a copy: asked of every header line.
  while (!S.empty() && S.back() < 33) S.remove_suffix(1);
  return S == SDFRecordEnd;
}

std::u16string TwoDigits(int32_t N) {
  std::u16string s = IntStr(N % 100);
  return s.size() < 2 ? u"0" + s : s;
}

TSDFDataItem* FindIn(const TSDFDataItems* Items, std::u16string_view Name, bool CaseSensitive) {
  if (Name.empty() || !Items) return nullptr;
  for (TSDFDataItem* i : const_cast<TSDFDataItems&>(*Items))
    if (CaseSensitive ? i->DataName == Name : CompareTextOrder(i->DataName, Name) == 1) return i;
  return nullptr;
}

} // namespace

std::u16string RecordNamed(std::u16string_view MolName) {
  // A NUL would end the message where it is handed on as a C string (a UTF-16 file's name).
  std::u16string name;
  for (char16_t c : MolName)
    if (c != 0) name += c;
  name = TrimStr(name);
  return name.empty() ? std::u16string() : u"record \"" + name + u"\", ";
}

namespace {

// The first lines of files that hold more than one structure, or more than the molfile
// reader reads: a reaction, an RD file of records, an R-group query file with its R-group
// definitions. Read as a molfile they would give their first molecule.
struct TOtherFileKind {
  std::u16string_view Word, What;
};
constexpr TOtherFileKind kOtherFileKinds[] = {
    {u"$RXN", u"a reaction file (its reactants and products), not a molfile"},
    {u"$MOL", u"a molecule of a reaction or R-group query file, not a molfile"},
    {u"$RGP", u"an R-group definition of an R-group query file, not a molfile"},
    {u"$RDFILE", u"an RD file (records of reactions or molecules), not a molfile"},
    {u"$DATM", u"an RD file (records of reactions or molecules), not a molfile"},
    {u"$RFMT", u"a reaction record of an RD file, not a molfile"},
    {u"$MFMT", u"a molecule record of an RD file, not a molfile"},
    {u"$MDL",
     u"an R-group query file, whose R-group definitions ($RGP blocks) the molfile reader does "
     u"not read"},
};

// A line without the byte-order mark that leads it: UTF-8's, read as its three code-page
// characters or as the one character.
std::u16string_view WithoutUtf8Mark(std::u16string_view Line) {
  if (Line.starts_with(u"\u00EF\u00BB\u00BF")) return Line.substr(3);
  if (Line.starts_with(u"\uFEFF")) return Line.substr(1);
  return Line;
}

// The refusal of line No (1-based) of a record when it leads one of the files above (after a
// byte-order mark); empty for any other line.
std::u16string OtherKindRefusal(std::u16string_view Line, int64_t No) {
  const std::u16string_view text = TrimView(WithoutUtf8Mark(Line));
  const std::u16string_view word = text.substr(0, text.find(u' '));
  for (const TOtherFileKind& k : kOtherFileKinds)
    if (word == k.Word)
      return u"line " + IntStr(No) + u" (\"" + std::u16string(text) + u"\"): " +
             std::u16string(k.What);
  return {};
}

// The refusal of a record whose first line is First: one of the files above, or UTF-16 text
// (its characters each followed or led by a NUL byte, or its byte-order mark), where a
// molfile is 8-bit text; empty for any other line.
std::u16string RecordKindRefusal(std::u16string_view First) {
  const size_t nuls = static_cast<size_t>(std::count(First.begin(), First.end(), u'\0'));
  // UTF-16's mark, read as two code-page characters: known also where the first line is empty
  // (its NULs then stand on the next).
  const bool marked = First.starts_with(u"\u00FF\u00FE") || First.starts_with(u"\u00FE\u00FF");
  if (nuls > 0 || marked) {
    // The name as the UTF-16 text spells it where its letters are ASCII, its byte-order mark
    // left out.
    std::u16string name(First);
    while (!name.empty() &&
           (name[0] == 0 || name[0] == 0xFE || name[0] == 0xFF || name[0] == 0xFEFF))
      name.erase(0, 1);
    if (marked && nuls == 0)
      return u"line 1: UTF-16's byte-order mark: the file is UTF-16 text, where a molfile is "
             u"8-bit text";
    const bool utf16 = 2 * nuls + 2 >= First.size();
    return RecordNamed(name) + u"line 1: " +
           (utf16 ? u"NUL bytes between its characters: the file is UTF-16 text, where a "
                    u"molfile is 8-bit text"
                  : u"a NUL byte, which no text line holds");
  }
  return OtherKindRefusal(First, 1);
}

} // namespace

bool IsAtomLikeLine(std::u16string_view S) {
  if (static_cast<int32_t>(S.size()) < kAtomLikeMinLen) return false;
  size_t n = std::min(S.size(), AtomLinePattern.size());
  uint8_t seen = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t kind = CharKind(S[i]);
    if ((kind & kAtomLineKinds[i]) == 0) return false;
    seen |= kind;
  }
  // Only the symbol's columns admit letters.
  return (seen & kcLetter) != 0;
}

namespace {

bool CountsLikeBefore(std::u16string_view S, const std::u16string_view* Next) {
  if (!IsDigitField(S, 1, 3) || !IsDigitField(S, 4, 3)) return false;
  if (IsDigitField(S, 7, 3)) return true;
  return Columns(S, 34, 6) == V2000Version || (Next && IsAtomLikeLine(*Next));
}

// Lends the file's kept line reader to one record and takes it back after, also when the
// read raises, so that its line texts keep their storage from record to record; it starts
// the record as a new reader would. A read while another holds it gets one of its own.
class TLentLineReader {
public:
  explicit TLentLineReader(TTextFile& T) : FFile(T) {
    if (dynamic_cast<TCTFLineReader*>(T.KeptLineReader.get()))
      FReader.reset(static_cast<TCTFLineReader*>(T.KeptLineReader.release()));
    else
      FReader = std::make_unique<TCTFLineReader>();
    FReader->Restart();
  }
  ~TLentLineReader() { FFile.KeptLineReader = std::move(FReader); }
  TLentLineReader(const TLentLineReader&) = delete;
  TLentLineReader& operator=(const TLentLineReader&) = delete;
  TCTFLineReader& operator*() { return *FReader; }

private:
  TTextFile& FFile;
  std::unique_ptr<TCTFLineReader> FReader;
};

} // namespace

bool IsCountsLikeLine(std::u16string_view S, const std::u16string* Next) {
  const std::u16string_view next = Next ? std::u16string_view(*Next) : std::u16string_view();
  return CountsLikeBefore(S, Next ? &next : nullptr);
}

// ---- TMolFile ----

TMolFile::TMolFile() : CTab(std::make_unique<TCTab>()) {}

TMolFile::~TMolFile() = default;

std::unique_ptr<TMolFile> TMolFile::CreateInside(TCTab& FromCTab, int32_t& Index) {
  auto m = std::make_unique<TMolFile>();
  m->CTab = TCTab::CreateInside(FromCTab, Index);
  return m;
}

void TMolFile::SetVer3000() {
  if (!CTab) CTab = std::make_unique<TCTab>();
  if (CTab->ExtendedMolfile()) return;
  CTab->CTab3000 = TCTab3000::CreateStub(CTab.get());
  CTab->CountsLine->Version = V3000Version;
}

std::unique_ptr<TMolFile> TMolFile::Copy(const TMolFile* From) {
  auto m = std::make_unique<TMolFile>();
  if (!From) m->RaiseFail();
  if (From->MolName) m->SetMolName(*From->MolName);
  if (From->Comment) m->SetComment(*From->Comment);
  m->UserInitials = From->UserInitials;
  m->ProgName = From->ProgName;
  m->Month = From->Month;
  m->Day = From->Day;
  m->Year = From->Year;
  m->Hour = From->Hour;
  m->Minute = From->Minute;
  m->DimCodes = From->DimCodes;
  m->RestProgNameLine = From->RestProgNameLine;
  m->FReadMolInfo = From->FReadMolInfo;
  m->FHasReadMolInfo = From->FHasReadMolInfo;
  try {
    m->CTab = TCTab::Copy(From->CTab.get());
  } catch (const EFail&) {
    m->CTab.reset();
  }
  return m;
}

std::unique_ptr<TMolFile> TMolFile::Read(TTextFile& T, bool SkipHeader, TCTFLineReader* Reader) {
  TCTFLineReader own;
  TCTFLineReader& r = Reader ? *Reader : own;
  std::unique_ptr<TMolFile> m(new TMolFile(TWithoutTable{}));
  if (r.UngetLevel > 0) {
    std::u16string s;
    r.ReadLine(T, s);
    if (!IsRecordEnd(s)) r.Unget();
  }
  // A record without a counts line (header lines alone, or lines no table begins with) is
  // refused with the reason.
  if (!SkipHeader && !FindMolfileHeader(T, r, *m))
    throw ECTabFail(RecordNamed(m->GetMolName()) + u"no counts line in the record");
  try {
    m->CTab = TCTab::Read(T, SkipHeader, r);
  } catch (const ECTabFail& e) {
    throw ECTabFail(RecordNamed(m->GetMolName()) + e.Message());
  } catch (const EFail&) {
    m->RaiseFail();
  }
  return m;
}

void TMolFile::Write(TTextFile& T, bool SkipHeader) {
  if (!SkipHeader) {
    WriteEscapedLine(T, GetMolName());
    std::u16string info = GetMolInfo();
    if (FHasReadMolInfo && RightTrim(info) == RightTrim(FReadMolInfo)) info = FReadMolInfo;
    WriteEscapedLine(T, info);
    WriteEscapedLine(T, GetComment());
  }
  if (CTab) CTab->Write(T, SkipHeader);
}

std::u16string TMolFile::GetMolInfo() const {
  std::u16string s;
  AppendTextField(s, UserInitials, 2, false);
  AppendTextField(s, ProgName, 8, false);
  for (const std::u16string* f : {&Month, &Day, &Year, &Hour, &Minute, &DimCodes})
    AppendTextField(s, *f, 2, false);
  return s + RestProgNameLine;
}

void TMolFile::SetMolInfo(std::u16string_view Text) {
  UserInitials = Columns(Text, 1, 2);
  ProgName = Columns(Text, 3, 8);
  Month = Columns(Text, 11, 2);
  Day = Columns(Text, 13, 2);
  Year = Columns(Text, 15, 2);
  Hour = Columns(Text, 17, 2);
  Minute = Columns(Text, 19, 2);
  DimCodes = Columns(Text, 21, 2);
  RestProgNameLine = Columns(Text, 23, 52);
}

void TMolFile::RefreshTime() {
  plat::TSystemTime t;
  if (!Clock::LocalTime(t)) t = plat::TSystemTime{};
  Month = TwoDigits(t.Month);
  Day = TwoDigits(t.Day);
  Year = TwoDigits(t.Year);
  Hour = TwoDigits(t.Hour);
  Minute = TwoDigits(t.Minute);
}

void TMolFile::ResfreshDimensionCode() {
  bool z = false;
  if (CTab)
    for (TAtomLine* a : CTab->AtomBlock) z = z || a->Z != 0;
  DimCodes = z ? u"3D" : u"2D";
}

void TMolFile::RefreshHeader() {
  ProgName = ZyxProgName;
  RefreshTime();
  ResfreshDimensionCode();
  FHasReadMolInfo = false;
}

bool FindMolfileHeader(TTextFile& T, TCTFLineReader& Reader, TMolFile& MF) {
  // The window's lines are looked at in the reader's history, which holds them all, rather
  // than copied: no line written there while they are read is one of them.
  static_assert(kHeaderWindow <= TCTFLineReader::HistoryDepth);
  std::array<std::u16string_view, kHeaderWindow> lines;
  int32_t read = 0;
  int64_t firstLine = 0;
  // Never past the record's "$$$$": lines read beyond it would be lost to the next record.
  for (std::u16string_view v; read < kHeaderWindow && Reader.ReadLineView(T, v);) {
    if (read == 0) firstLine = Reader.LineNumber();
    lines[read++] = v;
    if (IsRecordEnd(v)) break;
  }
  if (read == 0) return false;
  // A line before the counts line that leads another kind of file (a reaction after a blank or
  // comment line, an RD file after a byte-order mark) makes the record that file: the search
  // below would find its first molecule's table.
  auto otherKind = [&](std::u16string_view Line, int64_t No) {
    if (std::u16string why = OtherKindRefusal(Line, No); !why.empty()) throw ECTabFail(why);
  };
  // The lines before the record's end.
  const int32_t n = IsRecordEnd(lines[read - 1]) ? read - 1 : read;
  // A refused record is named by its first line.
  auto refuse = [&](std::u16string_view First) {
    if (n > 0) MF.SetMolName(First);
    return false;
  };

  // A line stamped with a table's version in columns 34-39 is the counts line whatever its
  // counts say: one whose atom and bond counts do not read is a damaged record, named by its
  // title line, never a table begun at some later line that looks like one.
  for (int32_t k = 0; k < n; ++k) {
    const std::u16string_view version = Columns(lines[k], 34, 6);
    if (version != V2000Version && version != V3000Version) continue;
    if (IsDigitField(lines[k], 1, 3) && IsDigitField(lines[k], 4, 3)) break;
    if (k > 0) MF.SetMolName(lines[std::max(0, k - kHeaderLines)]);
    throw ECTabFail(RecordNamed(MF.GetMolName()) + u"counts line \"" + TrimStr(lines[k]) +
                    u"\": no atom and bond counts in columns 1-6");
  }
  // The header lines before the counts line and how many lines to give back.
  std::array<std::u16string_view, kHeaderLines> header;
  size_t headerCount = 0;
  // The header of the sliding search below, whose lines leave the history.
  std::vector<std::u16string> slid;
  int32_t giveBack = 0;
  // The last line alone, then each line with its next, from the end. A bond line has three
  // digit fields too, so a first pass takes a line that announces atoms only when an atom
  // line follows it; the second pass is the plain test.
  auto find = [&](bool Strict) {
    auto plausible = [&](int32_t K) {
      int32_t atoms = 0;
      if (!Strict || !ParseIntColumns(lines[K], 1, 3, atoms) || atoms == 0) return true;
      return K + 1 < n ? IsAtomLikeLine(lines[K + 1]) : n < kHeaderWindow;
    };
    if (n == 0) return -1;
    if (CountsLikeBefore(lines[n - 1], nullptr) && plausible(n - 1)) return n - 1;
    for (int32_t k = n - 2; k >= 0; --k)
      if (CountsLikeBefore(lines[k], &lines[k + 1]) && plausible(k)) return k;
    return -1;
  };
  int32_t counts = find(true); // 0-based index into lines
  if (counts < 0) counts = find(false);
  for (int32_t k = 0; k < (counts >= 0 ? counts : n); ++k) otherKind(lines[k], firstLine + k);
  if (counts >= 0) {
    for (int32_t k = std::max(0, counts - kHeaderLines); k < counts; ++k) header[headerCount++] = lines[k];
    giveBack = read - counts;
  } else if (n < read) {
    // A record of header lines alone ends at its "$$$$".
    return refuse(lines[0]);
  } else {
    if (n < kHeaderWindow) return refuse(lines[0]);
    // Slide a window of three header lines and a candidate over the file; the first line is
    // kept for a refusal, as the history moves on.
    const std::u16string first(lines[0]);
    std::vector<std::u16string> window(lines.begin() + 1, lines.begin() + 4);
    std::u16string candidate(lines[4]);
    for (;;) {
      std::u16string x;
      if (!Reader.ReadLine(T, x) || IsRecordEnd(x)) return refuse(first);
      if (!IsCountsLikeLine(candidate, &x)) otherKind(x, Reader.LineNumber());
      if (IsCountsLikeLine(candidate, &x)) {
        slid = window;
        giveBack = 2;
        break;
      }
      if (IsCountsLikeLine(x, nullptr)) {
        slid = {window[1], window[2], candidate};
        giveBack = 1;
        break;
      }
      window.erase(window.begin());
      window.push_back(std::move(candidate));
      candidate = std::move(x);
    }
  }
  Reader.Rollback(giveBack - 1);
  if (!slid.empty()) {
    headerCount = 0;
    for (const std::u16string& h : slid) header[headerCount++] = h;
  }
  if (headerCount > 0) MF.SetMolName(header[0]);
  if (headerCount > 1) {
    MF.SetReadMolInfo(header[1]);
  }
  if (headerCount > 2) MF.SetComment(header[2]);
  return true;
}

void TMolFile::SetReadMolInfo(std::u16string_view Text) {
  SetMolInfo(Text);
  FReadMolInfo = Text;
  FHasReadMolInfo = true;
}

// ---- TSDFDataItem ----

TSDFDataItem::TSDFDataItem(std::u16string_view Name, std::u16string_view Value)
    : Header(u">  <" + std::u16string(Name) + u">"), DataName(Name) {
  SplitValue(Value);
}

std::unique_ptr<TSDFDataItem> TSDFDataItem::Read(TTextFile& T, TCTFLineReader& Reader) {
  auto item = std::make_unique<TSDFDataItem>();
  std::u16string s;
  if (!Reader.ReadLine(T, s) || s.empty()) item->RaiseFail();
  if (!StrStartsWith(s, kDataItemsLead)) {
    if (IsRecordEnd(s)) Reader.Unget();
    item->RaiseFail();
  }
  item->Header = s;
  size_t open = s.find(u'<'), close = s.rfind(u'>');
  if (open != std::u16string::npos && close != std::u16string::npos && close > open)
    item->DataName = s.substr(open + 1, close - open - 1);
  // A blank line ends the value only where the next line that is not blank opens the next
  // item or ends the record (or the file ends): lines after it are still this value's.
  int32_t blanks = 0;
  while ((Reader.UngetLevel > 0 || !T.Eof()) && Reader.ReadLine(T, s)) {
    if (TrimStr(s).empty()) {
      ++blanks;
      continue;
    }
    if (IsRecordEnd(s) || (blanks > 0 && StrStartsWith(s, kDataItemsLead))) {
      Reader.Unget();
      break;
    }
    item->Data.insert(item->Data.end(), static_cast<size_t>(blanks), std::u16string());
    blanks = 0;
    item->Data.push_back(s);
  }
  return item;
}

void TSDFDataItem::Write(TTextFile& T) const {
  WriteEscapedLine(T, Header);
  // A blank line read inside the value stays: joined to the lines around it, the value would
  // be another one to the readers that end it there.
  for (const std::u16string& line : Data) WriteEscapedLine(T, line);
  WriteEscapedLine(T, std::u16string_view());
}

std::u16string TSDFDataItem::GetValue() const {
  std::u16string r;
  bool joinNext = true; // no separator before the first line
  for (const std::u16string& line : Data) {
    if (line.empty()) continue;
    if (!joinNext) r += u"; ";
    r += line;
    joinNext = static_cast<int32_t>(line.size()) >= SDFValueLineLength;
  }
  return r;
}

void TSDFDataItem::SplitValue(std::u16string_view Text) {
  Data.clear();
  std::u16string line;
  bool afterEnd = true; // a line end right after another opens no line
  for (char16_t c : Text) {
    if (c == u'\r' || c == u'\n') {
      if (!afterEnd) Data.push_back(std::move(line));
      line.clear();
      afterEnd = true;
      continue;
    }
    afterEnd = false;
    line += c;
    if (static_cast<int32_t>(line.size()) == SDFValueLineLength) {
      Data.push_back(std::move(line));
      line.clear();
      afterEnd = true;
    }
  }
  if (!line.empty()) Data.push_back(std::move(line));
}

std::u16string TSDFDataItem::GetRawValueFlat() const {
  std::u16string r;
  for (const std::u16string& line : Data) r += line;
  return r;
}

std::u16string TSDFDataItem::GetRawValueWithEOL() const {
  std::u16string r;
  for (const std::u16string& line : Data) {
    r += line;
    if (static_cast<int32_t>(line.size()) != SDFValueLineLength) r += u"\r\n";
  }
  return r;
}

// ---- The records of a file ----

namespace {

constexpr size_t kOutlineBuffer = 65536;
constexpr size_t kShownName = 80;
constexpr char kEndOfFileByte = 26;

// The lines of a stream, fed one byte at a time and parted as the text file reader parts
// them (CR, LF, CR LF and CR CR LF each one line end, byte 26 dropped), and the records they
// make. A line is kept only as far as its first kShownName characters.
class TRecordOutliner {
public:
  TSDFileOutline Outline;

  void Byte(char C, int64_t Offset) {
    if (FAfterCR == 1 && C == '\n') return ExtendLineEnd(Offset + 1);
    if (FAfterCR == 1 && C == '\r') {
      FAfterCR = 2;
      return;
    }
    if (FAfterCR == 2) {
      FAfterCR = 0;
      if (C == '\n') return ExtendLineEnd(Offset + 1);
      // The second CR ended an empty line of its own.
      EndLine(Offset);
    }
    FAfterCR = 0;
    if (C == kEndOfFileByte) return;
    if (C == '\r' || C == '\n') {
      EndLine(Offset + 1);
      FAfterCR = C == '\r' ? 1 : 0;
      return;
    }
    const auto u = static_cast<unsigned char>(C);
    if (FHead.size() < kShownName) FHead += static_cast<char16_t>(u);
    // A no-break space is a blank (0xA0 of the code page, C2 A0 of UTF-8): a line of them
    // after the last "$$$$" starts no record.
    const bool nbspLead = u == 0xC2 && !FAfterC2;
    if (FAfterC2 && u != 0xA0) Visible();
    FAfterC2 = nbspLead;
    if (u >= 33 && u != 0xA0 && !nbspLead) Visible();
    ++FLength;
  }

  void Finish(int64_t Size) {
    if (FAfterCR == 2)
      EndLine(Size);
    else if (FAfterCR == 0 && FLength > 0)
      EndLine(Size);
    if (Outline.FirstRecordBytes == 0) Outline.FirstRecordBytes = Size;
  }

private:
  // A character of the line other than a blank.
  void Visible() {
    FBlank = false;
    if (FLength >= SDFRecordEnd.size()) FTailBlank = false;
  }
  void EndLine(int64_t EndOffset) {
    if (FAfterC2) Visible();
    FAfterC2 = false;
    ++FLine;
    const bool end = FTailBlank && std::u16string_view(FHead).starts_with(SDFRecordEnd);
    if (Outline.Records <= 1 && Outline.FirstMolfileBytes == 0 && TrimStr(FHead) == MEndKey) {
      Outline.FirstMolfileBytes = EndOffset;
      FMolfileEndLine = FLine;
    }
    if (FLine == FSegmentStart) FSegmentName = TrimStr(FHead);
    if (end) {
      if (FInRecord && Outline.Records == 1) {
        Outline.FirstRecordBytes = EndOffset;
        FFirstEndLine = FLine;
      }
      FInRecord = false;
      FSegmentStart = FLine + 1;
    } else if (!FBlank && !FInRecord) {
      FInRecord = true;
      if (++Outline.Records == 2) {
        Outline.SecondRecordLine = FSegmentStart;
        Outline.SecondRecordName = FSegmentName;
      }
    }
    FHead.clear();
    FLength = 0;
    FBlank = FTailBlank = true;
  }
  // The LF of a CR LF or CR CR LF: the line's end reaches past it.
  void ExtendLineEnd(int64_t EndOffset) {
    FAfterCR = 0;
    if (FFirstEndLine == FLine) Outline.FirstRecordBytes = EndOffset;
    if (FMolfileEndLine == FLine) Outline.FirstMolfileBytes = EndOffset;
  }

  int64_t FLine = 0;         // lines ended
  int64_t FSegmentStart = 1; // the first line after the last record's end
  int64_t FFirstEndLine = -1;
  int64_t FMolfileEndLine = -1; // the first record's "M  END" line
  int32_t FAfterCR = 0; // 1 after a CR, 2 after CR CR
  size_t FLength = 0;   // characters of the line so far
  bool FBlank = true, FTailBlank = true, FInRecord = false;
  // The last byte was C2, which with A0 after it is UTF-8's no-break space.
  bool FAfterC2 = false;
  std::u16string FHead, FSegmentName;
};

} // namespace

TSDFileOutline OutlineSDFile(TBaseStream& Stream) {
  const int64_t old = Stream.GetPos();
  const int64_t size = Stream.GetSize();
  TRecordOutliner o;
  std::vector<char> buf(kOutlineBuffer);
  Stream.Seek(0);
  int64_t at = 0;
  while (at < size && Stream.Valid()) {
    const auto n = static_cast<int32_t>(std::min<int64_t>(size - at, int64_t(kOutlineBuffer)));
    Stream.Read(buf.data(), n);
    if (!Stream.Valid()) break;
    for (int32_t i = 0; i < n; ++i) o.Byte(buf[size_t(i)], at + i);
    at += n;
  }
  o.Finish(at);
  Stream.Seek(old);
  return o.Outline;
}

// ---- TSDFRecord ----

namespace {

// Why the lines after a molfile's M  END are a second molfile (a counts line among the lines
// before the first data item or the record's end), which a record without "$$$$" between them
// would lose; empty where they are none. The lines looked at are given back.
std::u16string SecondMolfileRefusal(TTextFile& T, TCTFLineReader& Reader) {
  std::array<std::u16string, kHeaderWindow> lines;
  std::array<int64_t, kHeaderWindow> numbers{};
  int32_t read = 0;
  for (std::u16string s; read < kHeaderWindow && Reader.ReadLine(T, s);) {
    numbers[size_t(read)] = Reader.LineNumber();
    lines[size_t(read++)] = s;
    if (StrStartsWith(s, kDataItemsLead) || IsRecordEnd(s)) break;
  }
  std::u16string why;
  for (int32_t k = 0; k < read && why.empty(); ++k) {
    if (StrStartsWith(lines[size_t(k)], kDataItemsLead) || IsRecordEnd(lines[size_t(k)])) break;
    const std::u16string* next = k + 1 < read ? &lines[size_t(k) + 1] : nullptr;
    if (IsCountsLikeLine(lines[size_t(k)], next))
      why = u"line " + IntStr(numbers[size_t(k)]) + u" (\"" + TrimStr(lines[size_t(k)]) +
            u"\"): the counts line of a second molfile after the first's M  END, with no $$$$ "
            u"between them";
  }
  if (read > 0) Reader.Rollback(read - 1);
  return why;
}

} // namespace

TSDFRecord::TSDFRecord(const TMolFile* MF)
    : MolFile(MF ? TMolFile::Copy(MF) : std::make_unique<TMolFile>()) {}

TSDFRecord::~TSDFRecord() = default;

std::unique_ptr<TSDFRecord> TSDFRecord::Copy(const TSDFRecord* From) {
  std::unique_ptr<TSDFRecord> r(new TSDFRecord(TWithoutMolFile{}));
  if (!From) r->RaiseFail();
  if (From->MolFile) {
    try {
      r->MolFile = TMolFile::Copy(From->MolFile.get());
    } catch (const EFail&) {
    }
  }
  r->SDFDataItems = From->CopySDFDataItems();
  r->fOptions = From->fOptions;
  return r;
}

std::unique_ptr<TSDFRecord> TSDFRecord::Read(TTextFile& T, bool SkipMolfile) {
  TLentLineReader lent(T);
  TCTFLineReader& reader = *lent;
  std::unique_ptr<TSDFRecord> r(new TSDFRecord(TWithoutMolFile{}));
  r->fOptions = sChooseFormatAutomatically;
  // The first line is only looked at here: the header search reads it again (a title line
  // taken as a copy here would be copied twice).
  std::u16string_view first;
  if (!reader.ReadLineView(T, first)) r->RaiseFail();
  const bool molfileFirst = first.empty() || !StrStartsWith(first, kDataItemsLead);
  const std::u16string otherKind = SkipMolfile ? std::u16string() : RecordKindRefusal(first);
  reader.Unget();
  std::u16string s;
  if (SkipMolfile) {
    while (reader.ReadLine(T, s))
      if (StrStartsWith(s, kDataItemsLead) || StrStartsWith(s, SDFRecordEnd)) {
        reader.Unget();
        break;
      }
  } else if (molfileFirst) {
    // A damaged molfile is one refused record: the rest of it, up to its "$$$$", goes with
    // it, so that the next read starts at the next record.
    auto skipRest = [&] {
      // The last line taken (given back and taken again) may be the record's end already.
      if (reader.UngetLevel < TCTFLineReader::HistoryDepth) {
        reader.Unget();
        if (reader.ReadLine(T, s) && IsRecordEnd(s)) return;
      }
      while (reader.ReadLine(T, s))
        if (IsRecordEnd(s)) return;
    };
    try {
      if (!otherKind.empty()) throw ECTabFail(otherKind);
      r->MolFile = TMolFile::Read(T, false, &reader);
      if (std::u16string why = SecondMolfileRefusal(T, reader); !why.empty())
        throw ECTabFail(RecordNamed(r->MolFile->GetMolName()) + why);
    } catch (const ECTabFail&) {
      skipRest();
      throw;
    } catch (const EFail&) {
      skipRest();
      r->RaiseFail();
    }
  }
  while (r->ReadNextDataItem(T, reader)) {
  }
  return r;
}

bool TSDFRecord::ReadNextDataItem(TTextFile& T, TCTFLineReader& Reader) {
  std::u16string s;
  do {
    if (!Reader.ReadLine(T, s)) return false;
  } while (TrimStr(s).empty());
  if (Reader.UngetLevel == 0 && T.Eof()) return false;
  // The record's end is the usual way out: answered here, not by a failing item read.
  if (!StrStartsWith(s, kDataItemsLead)) {
    if (IsRecordEnd(s)) Reader.Unget();
    return false;
  }
  Reader.Unget();
  std::unique_ptr<TSDFDataItem> item;
  try {
    item = TSDFDataItem::Read(T, Reader);
  } catch (const EFail&) {
    return false;
  }
  if (!SDFDataItems) SDFDataItems = std::make_unique<TSDFDataItems>(5, 5);
  SDFDataItems->Insert(item.release());
  return true;
}

void TSDFRecord::Write(TTextFile& T, bool WithEnd) {
  if (MolFile) MolFile->Write(T, false);
  if (SDFDataItems)
    for (TSDFDataItem* i : *SDFDataItems) i->Write(T);
  if (WithEnd) WritePlainLine(T, SDFRecordEnd);
}

TSDFDataItem* TSDFRecord::FindItem(std::u16string_view Name, bool CaseSensitive) const {
  return FindIn(SDFDataItems.get(), Name, CaseSensitive);
}

std::u16string TSDFRecord::GetDes(std::u16string_view Name, bool CaseSensitive) const {
  TSDFDataItem* i = FindItem(Name, CaseSensitive);
  return i ? i->GetValue() : std::u16string();
}

std::u16string TSDFRecord::GetDesWithEOL(std::u16string_view Name, bool CaseSensitive) const {
  TSDFDataItem* i = FindItem(Name, CaseSensitive);
  return i ? i->GetRawValueWithEOL() : std::u16string();
}

std::u16string TSDFRecord::GetPCharDes(std::u16string_view Name) const {
  TSDFDataItem* i = FindItem(Name, true);
  return i ? i->GetRawValueFlat() : std::u16string();
}

std::u16string TSDFRecord::GetPCharDesWithEOL(std::u16string_view Name) const {
  TSDFDataItem* i = FindItem(Name, true);
  return i ? i->GetRawValueWithEOL() : std::u16string();
}

void TSDFRecord::PutDes(std::u16string_view Name, std::u16string_view Value) {
  if (Name.empty()) return;
  if (TSDFDataItem* i = FindItem(Name, true)) {
    i->SetValue(Value);
    return;
  }
  if (!SDFDataItems) SDFDataItems = std::make_unique<TSDFDataItems>(5, 5);
  SDFDataItems->Insert(new TSDFDataItem(Name, Value));
}

void TSDFRecord::DeleteDes(std::u16string_view Name, bool CaseSensitive) {
  if (TSDFDataItem* i = FindItem(Name, CaseSensitive)) SDFDataItems->Free(i);
}

std::unique_ptr<TSDFDataItems> TSDFRecord::CopySDFDataItems() const {
  if (ItemCount() == 0) return nullptr;
  auto items = std::make_unique<TSDFDataItems>(5, 5);
  for (TSDFDataItem* i : *SDFDataItems) items->Insert(new TSDFDataItem(*i));
  return items;
}

void TSDFRecord::FillSDFDataItemsFrom(const TSDFDataItems* Items) {
  if (TColl::GetCount(Items) == 0) return;
  if (!SDFDataItems) SDFDataItems = std::make_unique<TSDFDataItems>(5, 5);
  for (TSDFDataItem* i : const_cast<TSDFDataItems&>(*Items)) SDFDataItems->Insert(new TSDFDataItem(*i));
}
