/*
 * Reads, edits and writes the property lines of a molfile. A TMolProperty keeps its raw text lines
 * plus a Name taken from the first columns; its values are parsed from fixed columns of the first
 * line at each call, and changes are spliced back into that text. TPropertiesBlock owns the
 * properties in order, fills itself through a TCTFLineReader that can take one line back, and
 * finds a property by Name plus an atom or object number. Its setters first offer a value to the
 * existing lines and add a new line when they all refuse. Column numbers count from 1 throughout,
 * while string indexes count from 0.
 */
#include "chemfiles/molprops.h"

#include <algorithm>

#include "core/zyxstr.h"

namespace {

// Compared with an upper-cased line, so this text has to stay in capitals.
constexpr std::u16string_view kV30EndCTab = u"M  V30 END CTAB";
constexpr std::u16string_view kRecordEnd = u"$$$$";
// Limit on reading only: GetAtomVProp returns columns 8 to 262 of the line at most.
constexpr int32_t kMaxVPropLen = 255;

// Columns parsed with "," also taken as the decimal point; X kept when they do not parse.
bool ParseRealColumns(std::u16string_view S, int32_t From, int32_t Len, double& X) {
  double v;
  if (!TryParseDouble(Columns(S, From, Len), v, true)) return false;
  X = v;
  return true;
}

// Entries are located by multiplying an index by a fixed width, so a text that did not fill its
// width exactly would shift the entries after it.
std::u16string PadCut(std::u16string_view S, int32_t Width) {
  std::u16string r;
  AppendTextField(r, S, Width, false);
  return r;
}

// The lines of a text as a string list has them: CR, LF or CR LF end a line; a line end at
// the very end opens no further line.
std::vector<std::u16string> SplitLines(std::u16string_view Text) {
  std::vector<std::u16string> lines;
  size_t start = 0, i = 0;
  while (i < Text.size()) {
    char16_t c = Text[i];
    if (c != u'\r' && c != u'\n') {
      ++i;
      continue;
    }
    lines.emplace_back(Text.substr(start, i - start));
    // CR LF is skipped as a pair; taken singly, the LF would yield an extra empty line. "a\r\nb\n"
    // gives "a" and "b", "\n" gives one empty line, and an empty text gives no lines.
    i += (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ? 2 : 1;
    start = i;
  }
  if (start < Text.size()) lines.emplace_back(Text.substr(start));
  return lines;
}

} // namespace

// ---- TMolProperty: construction ----

namespace {

// A property of one line.
std::unique_ptr<TMolProperty> NewProperty(std::u16string_view Name, std::u16string_view First,
                                          int32_t Limit = 1) {
  auto p = std::make_unique<TMolProperty>(Limit, 1);
  p->Name = Name;
  p->Insert(First);
  return p;
}

// The line starts as the bare key, which AddValEntry takes as a line with no entries yet: it
// writes the count 1 and then the first entry.
template <class V>
std::unique_ptr<TMolProperty> NewValueLine(std::u16string_view Name, V Value, int32_t AtomNum) {
  auto p = NewProperty(Name, Name);
  p->AddVal(AtomNum, Value);
  return p;
}

// Numbers follow a count, a text the object number directly.
template <class V>
std::unique_ptr<TMolProperty> NewAttrLine(std::u16string_view Name, V Value, int32_t ObjNum) {
  std::u16string first = std::u16string(Name) + IntFieldText(ObjNum, 4);
  // AddAttrEntry needs a readable count in columns 11-13 and raises this 0 to 1. A text starts at
  // column 12, inside that field, so a text line must not carry a count.
  if constexpr (!std::is_same_v<V, std::u16string_view>) first += u"  0";
  auto p = NewProperty(Name, first);
  p->AddAttrVal(ObjNum, Value);
  return p;
}

} // namespace

std::unique_ptr<TMolProperty> TMolProperty::Create(std::u16string_view AName, int32_t Value,
                                                   int32_t AtomNum) {
  return NewValueLine(AName, Value, AtomNum);
}

std::unique_ptr<TMolProperty> TMolProperty::Create(std::u16string_view AName,
                                                   std::u16string_view Value, int32_t AtomNum) {
  return NewValueLine(AName, Value, AtomNum);
}

std::unique_ptr<TMolProperty> TMolProperty::CreateAttr(std::u16string_view AName,
                                                       std::u16string_view Value, int32_t ObjNum) {
  return NewAttrLine(AName, Value, ObjNum);
}

std::unique_ptr<TMolProperty> TMolProperty::CreateAttr(std::u16string_view AName, int32_t Value,
                                                       int32_t ObjNum) {
  return NewAttrLine(AName, Value, ObjNum);
}

std::unique_ptr<TMolProperty> TMolProperty::CreateAttr(std::u16string_view AName, double Value,
                                                       int32_t ObjNum) {
  return NewAttrLine(AName, Value, ObjNum);
}

std::unique_ptr<TMolProperty> TMolProperty::InitMEnd() { return NewProperty(MEndKey, MEndKey); }

std::unique_ptr<TMolProperty> TMolProperty::InitLine(std::u16string_view AName,
                                                     std::u16string_view Line) {
  return NewProperty(AName, Line);
}

// Two lines: the key with the atom number in columns 4-6, then the alias text alone. GetAlias and
// FindAtomAlias depend on this layout.
std::unique_ptr<TMolProperty> TMolProperty::InitAlias(int32_t AtomNum, std::u16string_view Alias) {
  auto p = NewProperty(AliasKey, std::u16string(AliasKey) + IntFieldText(AtomNum, 3), 2);
  p->Insert(Alias);
  return p;
}

// Unlike an alias, the text shares the line with its atom number: the number is in columns 4-6, a
// blank in 7, and the text runs from column 8, where GetAtomVProp picks it up.
std::unique_ptr<TMolProperty> TMolProperty::InitVProp(int32_t AtomNum, std::u16string_view Text) {
  return NewProperty(VPropKey,
                     std::u16string(VPropKey) + IntFieldText(AtomNum, 3) + u" " + std::u16string(Text),
                     2);
}

// Builds the layout that GetAtomLineList parses: atom number in columns 8-10, element count in
// 11-13, the T or F flag in 15, then four columns for each symbol from 17 on. With three symbols
// they start at columns 17, 21 and 25. T stands for a negative list.
std::unique_ptr<TMolProperty> TMolProperty::InitAtomList(int32_t AtomNum, bool Negative,
                                                         const TStrColl& List) {
  std::u16string s(AtomListKey);
  s += u' ';
  AppendIntField(s, AtomNum, 3);
  AppendIntField(s, List.Count(), 3);
  s += Negative ? u" T " : u" F ";
  for (int32_t i = 0; i < List.Count(); ++i) AppendTextField(s, List.GetItemSafe(i), 4, false);
  return NewProperty(AtomListKey, s, 2);
}

// Tells whether the line after a group line is that group's text or a property in its own right.
// "M  END" and "A    5" count as properties; "Acetyl" does not, since its second character is not
// a blank.
bool StartsPropertyLine(std::u16string_view S) {
  auto upperAt = [&S](size_t I) { return I < S.size() && S[I] >= u'A' && S[I] <= u'Z'; };
  // "M  " and a key of capitals ("M  STY", "M  END", "M  V30").
  if (S.starts_with(u"M  ") && upperAt(3)) return true;
  // An alias, group or value line: its letter, two blanks and an atom number.
  int32_t atom = 0;
  return S.size() >= 6 && (S[0] == u'A' || S[0] == u'G' || S[0] == u'V') && S[1] == u' ' && S[2] == u' ' &&
         ParseIntColumns(S, 4, 3, atom);
}

// The first character decides how many lines belong to the property and how long its Name is:
// three characters for A, G and V, six for M and S. The lines are stored unparsed, so an unknown
// key survives reading and writing.
std::unique_ptr<TMolProperty> TMolProperty::Read(TTextFile& T, TCTFLineReader& Reader) {
  auto p = std::make_unique<TMolProperty>();
  std::u16string s;
  if (!Reader.ReadLine(T, s) || s.empty()) p->RaiseFail();
  p->Insert(s);
  switch (s[0]) {
  case u'A': {
    p->Name = s.substr(0, 3);
    const std::u16string line = s;
    // An alias line's text is the next line; the end of the file or of the table there is
    // no text, which another reader takes otherwise or not at all.
    if (!Reader.ReadLine(T, s))
      throw EPropertyLineFail(u"line \"" + TrimStr(line) + u"\": the alias line is the file's last, without its text line");
    if (TrimStr(s) == MEndKey || RightTrim(s) == kRecordEnd)
      throw EPropertyLineFail(u"line \"" + TrimStr(line) + u"\": the alias line has no text line (\"" +
                              TrimStr(s) + u"\" follows it)");
    p->Insert(s);
    break;
  }
  case u'G':
    p->Name = s.substr(0, 3);
    // Programs write a group line without its text line: a property line after it is its own.
    if (!Reader.ReadLine(T, s)) p->RaiseFail();
    // The line goes back to the reader so that the next ReadProperty call gets it; stored here, an
    // "M  END" would be hidden as group text and the block would not end there.
    if (StartsPropertyLine(s)) Reader.Unget();
    else p->Insert(s);
    break;
  case u'M':
    p->Name = s.substr(0, 6);
    break;
  case u'S': {
    p->Name = s.substr(0, 6);
    int32_t n = 0;
    // Columns 7-9 give the number of lines that follow and belong to this property. An unreadable,
    // zero or negative number takes none; a file that ends before the n lines are read is a
    // failure.
    if (ParseIntColumns(s, 7, 3, n))
      for (int32_t i = 0; i < n; ++i) {
        if (!Reader.ReadLine(T, s)) p->RaiseFail();
        p->Insert(s);
      }
    break;
  }
  case u'V':
    p->Name = s.substr(0, 3);
    break;
  // Name is not set for other lines, but the text is kept and written back.
  default:
    break;
  }
  return p;
}

void TMolProperty::Write(TTextFile& T) const {
  for (int32_t i = 0; i < Count(); ++i) WriteEscapedLine(T, Cell(i));
}

// Replaces only the first line, so the text line of an alias or group stays. A property still
// without lines has nothing to replace and gets its first one.
void TMolProperty::SetFirstLine(std::u16string_view S) {
  if (Count() == 0)
    Insert(S);
  else
    AtReplace(0, S);
}

// ---- TMolProperty: readers ----

bool TMolProperty::GetNextValue(int32_t& Cnt, int32_t& AtomNum, int32_t& Value) const {
  // Entry Cnt, counted from 0, has its atom number in columns 10-13 plus 8 * Cnt and its value in
  // the four after that. Entry 1 is read from columns 18-21 and 22-25.
  std::u16string s = FirstLine();
  bool a = ParseIntColumns(s, 10 + 8 * Cnt, 4, AtomNum);
  bool v = ParseIntColumns(s, 14 + 8 * Cnt, 4, Value);
  // Cnt moves on even when parsing fails, so a loop such as the one in FindEntry gets past a
  // damaged entry instead of repeating it.
  ++Cnt;
  return a && v;
}

bool TMolProperty::GetNextValue(int32_t& Cnt, int32_t& AtomNum, std::u16string& Value) const {
  std::u16string s = FirstLine();
  bool a = ParseIntColumns(s, 11 + 8 * Cnt, 3, AtomNum);
  // A blank value is accepted as an empty text; the result reports only whether the atom number
  // could be read.
  Value = TrimStr(Columns(s, 15 + 8 * Cnt, 3));
  ++Cnt;
  return a;
}

bool TMolProperty::GetNextAttr(int32_t& Cnt, int32_t& ObjNum, int32_t& Value) const {
  std::u16string s = FirstLine();
  bool o = ParseIntColumns(s, 8, 3, ObjNum);
  // Attribute entries come after the count in columns 11-13 and are four columns wide. The object
  // number stands once for the whole line, so each call returns the same ObjNum.
  bool v = ParseIntColumns(s, 15 + 4 * Cnt, 3, Value);
  ++Cnt;
  return o && v;
}

bool TMolProperty::GetNextAttr(int32_t& Cnt, int32_t& ObjNum, double& Value) const {
  std::u16string s = FirstLine();
  bool o = ParseIntColumns(s, 8, 3, ObjNum);
  bool v = ParseRealColumns(s, 14 + 10 * Cnt, 10, Value);
  ++Cnt;
  return o && v;
}

bool TMolProperty::GetNextAttr(int32_t& Cnt, int32_t& ObjNum, std::u16string& Value) const {
  // A text attribute is the whole rest of the line and Cnt does not select a part of it: a second
  // call returns the same text again.
  ++Cnt;
  return GetLongStrAttr(ObjNum, Value);
}

// The GetNextAttr2 overloads read lines without a count. Index is an offset from column 11 that
// grows by the width just read, so types can be mixed: a real at Index 0 takes columns 11-20 and
// leaves Index at 10, and an integer read next takes columns 21-24.
bool TMolProperty::GetNextAttr2(int32_t& Index, int32_t& ObjNum, double& Value) const {
  std::u16string s = FirstLine();
  bool o = ParseIntColumns(s, 8, 3, ObjNum);
  bool v = ParseRealColumns(s, Index + 11, 10, Value);
  Index += 10;
  return o && v;
}

bool TMolProperty::GetNextAttr2(int32_t& Index, int32_t& ObjNum, int32_t& Value) const {
  std::u16string s = FirstLine();
  bool o = ParseIntColumns(s, 8, 3, ObjNum);
  bool v = ParseIntColumns(s, Index + 11, 4, Value);
  Index += 4;
  return o && v;
}

bool TMolProperty::GetNextAttr2(int32_t& Index, int32_t& ObjNum, std::u16string& Value) const {
  std::u16string s = FirstLine();
  bool o = ParseIntColumns(s, 8, 3, ObjNum);
  Value = Columns(s, Index + 11, 3);
  Index += 3;
  // Only the object number decides the result, so it does not show where the texts end; the caller
  // must know how many to take.
  return o;
}

void TMolProperty::GetAlias(int32_t& AtomNum, std::u16string& Alias) const {
  AtomNum = 0;
  Alias.clear();
  // A property without exactly two lines yields atom number 0 and an empty alias.
  if (Count() != 2) return;
  ParseIntColumns(FirstLine(), 4, 3, AtomNum);
  Alias = Line(1);
}

bool TMolProperty::GetLongStrAttr(int32_t& ObjNum, std::u16string& Text) const {
  std::u16string s = FirstLine();
  // Text is filled in even if the object number then fails to parse, so it means something only
  // when the result is true.
  Text = ColumnsFrom(s, 12);
  return ParseIntColumns(s, 8, 3, ObjNum);
}

bool TMolProperty::GetAtomLineList(int32_t& AtomNum, TStrColl& QList, bool Upper,
                                   bool& Negative) const {
  std::u16string s = FirstLine();
  int32_t atom = 0, n = 0;
  if (!ParseIntColumns(s, 8, 3, atom) || !ParseIntColumns(s, 11, 3, n)) return false;
  // Bounds the loop below, since the count comes straight from the line.
  if (n < 1 || n > MaxAtomListElements) return false;
  std::u16string_view flag = Columns(s, 15, 1);
  if (flag != u"F" && flag != u"T") return false;
  std::vector<std::u16string> symbols;
  for (int32_t k = 0; k < n; ++k) {
    std::u16string sym = TrimStr(Columns(s, 17 + 4 * k, 4));
    if (sym.empty()) return false;
    if (Upper) sym = AsciiUpperCase(sym);
    // One-letter symbols are widened to two characters, so "N" goes into the list as "N ".
    // Comparisons with the list have to use the same form.
    if (sym.size() == 1) sym += u' ';
    symbols.push_back(std::move(sym));
  }
  // The outputs are set only after the last symbol has passed, so a false result leaves AtomNum,
  // Negative and QList as they were.
  AtomNum = atom;
  Negative = flag == u"T";
  QList.Append(symbols);
  return true;
}

// ---- TMolProperty: writers ----

int32_t TMolProperty::ValueCount() const {
  int32_t n = 0;
  // An unreadable or negative count is taken as 0, which keeps loops and column sums based on it
  // from going below zero.
  if (!ParseIntColumns(FirstLine(), 7, 3, n)) return 0;
  return std::max(n, 0);
}

bool TMolProperty::HasObjNum(int32_t ObjNum) const {
  int32_t n = 0;
  return ParseIntColumns(FirstLine(), 7, 4, n) && n == ObjNum;
}

// Appends one entry by rebuilding the line: key, raised count, old entries, atom number, value.
// Entry must be four characters wide. False means the line is full and unchanged, which
// SetPropertyImpl takes as the signal to try another line.
bool TMolProperty::AddValEntry(int32_t AtomNum, std::u16string_view Entry) {
  std::u16string s = FirstLine();
  int32_t count = 0;
  // A line of eight characters or fewer has no complete count field in columns 7-9, as with the
  // bare key from NewValueLine, and starts from 0.
  if (s.size() > 8) {
    count = ValueCount();
    if (count >= MaxValueEntries) return false;
  }
  std::u16string r = PadRight(Columns(s, 1, 6), 6);
  AppendIntField(r, count + 1, 3);
  // Padding restores trailing blanks that the line may lack, so the new entry lands in its own
  // columns. With two old entries, columns 10-25 are kept, the atom number goes to 26-29 and the
  // value to 30-33.
  r += PadRight(Columns(s, 10, 8 * count), 8 * count);
  AppendIntField(r, AtomNum, 4);
  r += Entry;
  SetFirstLine(r);
  return true;
}

bool TMolProperty::AddVal(int32_t AtomNum, int32_t Value) {
  return AddValEntry(AtomNum, IntFieldText(Value, 4));
}

bool TMolProperty::AddVal(int32_t AtomNum, std::u16string_view Value) {
  // The leading blank puts the text in the last three columns of its entry, where the text
  // overload of GetNextValue reads it.
  return AddValEntry(AtomNum, u" " + PadCut(Value, 3));
}

// Overwrites the value of entry Cnt and leaves its atom number and the count alone. Entry 1
// occupies columns 22-25, so the line needs at least 25 characters; with a shorter line or a
// negative Cnt nothing changes.
void TMolProperty::SetValueText(int32_t Cnt, std::u16string_view Entry) {
  std::u16string s = FirstLine();
  if (Cnt < 0 || static_cast<int64_t>(s.size()) < 17 + 8 * static_cast<int64_t>(Cnt)) return;
  s.replace(static_cast<size_t>(13 + 8 * Cnt), 4, Entry);
  SetFirstLine(s);
}

void TMolProperty::SetValue(int32_t Cnt, int32_t Value) {
  SetValueText(Cnt, u" " + IntFieldText(Value, 3));
}

void TMolProperty::SetValue(int32_t Cnt, std::u16string_view Value) {
  SetValueText(Cnt, u" " + PadCut(Value, 3));
}

// A text replaces the one already on the line, while the numeric overloads append. The first ten
// columns, key and object number, are kept, and the text starts at column 12.
bool TMolProperty::AddAttrVal(int32_t ObjNum, std::u16string_view Text) {
  std::u16string s = FirstLine();
  if (s.size() <= 9 || !HasObjNum(ObjNum)) return false;
  SetFirstLine(s.substr(0, 10) + u" " + std::u16string(Text));
  return true;
}

// Appends a number to the line of ObjNum. It refuses a line of another object, one without a
// readable count and one that already has Max entries; the caller then goes on to the next line.
bool TMolProperty::AddAttrEntry(int32_t ObjNum, std::u16string_view Entry, int32_t Width,
                                int32_t Max) {
  std::u16string s = FirstLine();
  int32_t count;
  if (!HasObjNum(ObjNum) || !ParseIntColumns(s, 11, 3, count) || count < 0 || count >= Max)
    return false;
  std::u16string r = PadRight(Columns(s, 1, 10), 10);
  AppendIntField(r, count + 1, 3);
  // With two integers of width 4 on the line, columns 14-21 are kept and the new one fills 22-25.
  r += PadRight(Columns(s, 14, Width * count), Width * count);
  r += Entry;
  SetFirstLine(r);
  return true;
}

bool TMolProperty::AddAttrVal(int32_t ObjNum, int32_t Value) {
  return AddAttrEntry(ObjNum, IntFieldText(Value, 4), 4, MaxAttrInts);
}

bool TMolProperty::AddAttrVal(int32_t ObjNum, double Value) {
  std::u16string e;
  AppendFloatField(e, 10, 4, Value);
  // Reals are ten columns wide: the first fills columns 14-23 and the second 24-33, the places the
  // real overload of GetNextAttr reads.
  return AddAttrEntry(ObjNum, e, 10, MaxAttrReals);
}

// ---- TPropertiesBlock ----

std::unique_ptr<TPropertiesBlock> TPropertiesBlock::Read(TTextFile& T, bool StopAtV30End,
                                                         TCTFLineReader& Reader) {
  auto b = std::make_unique<TPropertiesBlock>(10, 10);
  // ReadProperty returns false both at a regular end and after a failure; FReadFailed tells the
  // two apart once the loop is over.
  while (b->ReadProperty(T, StopAtV30End, Reader)) {
  }
  if (b->FReadFailed) b->RaiseFail();
  return b;
}

// Adds one property and returns whether another may follow. Blank lines before it are consumed and
// not stored, and the end of the file counts as a regular end.
bool TPropertiesBlock::ReadProperty(TTextFile& T, bool StopAtV30End, TCTFLineReader& Reader) {
  std::u16string s;
  do {
    if (!Reader.ReadLine(T, s)) return false;
  } while (TrimStr(s).empty());
  // TMolProperty::Read has to see this line again. If it opens no property, it stays with the
  // reader for whoever reads on after the block.
  Reader.Unget();
  // A record separator or a data header starting with ">" ends a block that has no "M  END".
  if (RightTrim(s) == kRecordEnd || (!s.empty() && s[0] == u'>')) return false;
  std::unique_ptr<TMolProperty> p;
  try {
    p = TMolProperty::Read(T, Reader);
  } catch (const EPropertyLineFail&) {
    // Passed on as it is, so the caller gets the message naming the faulty alias line; the handler
    // below would reduce it to the general failure raised in Read.
    throw;
  } catch (const EFail&) {
    FReadFailed = true;
    return false;
  }
  // Taken before the move, which leaves p empty; the block owns the object from then on.
  TMolProperty* prop = p.get();
  Add(std::move(p));
  // The end line has already been added, so it is part of the block and is written out with it.
  if (prop->Name == MEndKey) return false;
  if (StopAtV30End && prop->Name == V30Key && AsciiUpperCase(prop->FirstLine()) == kV30EndCTab)
    return false;
  return true;
}

void TPropertiesBlock::Write(TTextFile& T) const {
  for (int32_t i = 0; i < Count(); ++i) FromItem(ItemList()[i])->Write(T);
}

// Counts text lines, not properties: an alias contributes two.
int32_t TPropertiesBlock::LineCount() const {
  int32_t n = 0;
  for (int32_t i = 0; i < Count(); ++i) n += FromItem(ItemList()[i])->Count();
  return n;
}

// Returns the first match in block order, or null. The property still belongs to the block, so the
// pointer must not be used after that property is freed.
template <class F>
TMolProperty* TPropertiesBlock::FindKey(std::u16string_view Name, F&& Test) const {
  for (int32_t i = 0; i < Count(); ++i) {
    TMolProperty* p = FromItem(ItemList()[i]);
    if (p->Name == Name && Test(*p)) return p;
  }
  return nullptr;
}

TMolProperty* TPropertiesBlock::FindProperty(std::u16string_view Name) const {
  return FindKey(Name, [](const TMolProperty&) { return true; });
}

namespace {
// The entry of AtomNum in a value line: its index, or -1.
template <class V>
int32_t FindEntry(const TMolProperty& P, int32_t AtomNum, V& Value) {
  int32_t n = P.ValueCount();
  for (int32_t cnt = 0; cnt < n;) {
    // GetNextValue advances cnt, so the index of the entry has to be saved first.
    int32_t k = cnt, atom = 0;
    V v{};
    if (P.GetNextValue(cnt, atom, v) && atom == AtomNum) {
      Value = v;
      return k;
    }
  }
  return -1;
}

template <class V>
void SetPropertyImpl(TPropertiesBlock& B, std::u16string_view Name, int32_t AtomNum,
                     const V& Value) {
  using TValue = std::conditional_t<std::is_same_v<V, int32_t>, int32_t, std::u16string>;
  TValue old{};
  int32_t entry = -1;
  // The search for an existing entry covers all lines of this name before anything is appended;
  // otherwise an atom could get a second entry on an earlier line with room. The entry index
  // belongs to the property returned, as the search stops at the first hit.
  TMolProperty* p = B.FirstThat([&](TMolProperty* q) {
    if (q->Name != Name) return false;
    entry = FindEntry(*q, AtomNum, old);
    return entry >= 0;
  });
  if (p) {
    p->SetValue(entry, Value);
    return;
  }
  // The test itself does the work: AddVal changes the line when it returns true, and the search
  // ends there. Full lines return false and are passed over.
  if (B.FirstThat([&](TMolProperty* q) { return q->Name == Name && q->AddVal(AtomNum, Value); }))
    return;
  B.Add(TMolProperty::Create(Name, Value, AtomNum));
}

template <class V>
bool GetPropertyImpl(const TPropertiesBlock& B, std::u16string_view Name, int32_t AtomNum,
                     V& Value) {
  for (int32_t i = 0; i < B.Count(); ++i) {
    const TMolProperty* p = TPropertiesBlock::FromItem(B.ItemList()[i]);
    // The first line with an entry for the atom wins, and Value keeps its old content when there
    // is none.
    if (p->Name == Name && FindEntry(*p, AtomNum, Value) >= 0) return true;
  }
  return false;
}

template <class V>
void SetAttrImpl(TPropertiesBlock& B, std::u16string_view Name, int32_t ObjNum, const V& Value) {
  // For numbers this accumulates: setting 3 and then 7 for one object leaves both on its line. For
  // a text, the second call overwrites the first.
  if (B.FirstThat([&](TMolProperty* q) { return q->Name == Name && q->AddAttrVal(ObjNum, Value); }))
    return;
  B.Add(TMolProperty::CreateAttr(Name, Value, ObjNum));
}
} // namespace

void TPropertiesBlock::SetProperty(std::u16string_view Name, int32_t AtomNum, int32_t Value) {
  SetPropertyImpl(*this, Name, AtomNum, Value);
}

void TPropertiesBlock::SetProperty(std::u16string_view Name, int32_t AtomNum,
                                   std::u16string_view Value) {
  SetPropertyImpl(*this, Name, AtomNum, Value);
}

bool TPropertiesBlock::GetProperty(std::u16string_view Name, int32_t AtomNum,
                                   int32_t& Value) const {
  return GetPropertyImpl(*this, Name, AtomNum, Value);
}

bool TPropertiesBlock::GetProperty(std::u16string_view Name, int32_t AtomNum,
                                   std::u16string& Value) const {
  return GetPropertyImpl(*this, Name, AtomNum, Value);
}

void TPropertiesBlock::SetAttr(std::u16string_view Name, int32_t ObjNum, std::u16string_view Value) {
  SetAttrImpl(*this, Name, ObjNum, Value);
}

void TPropertiesBlock::SetAttr(std::u16string_view Name, int32_t ObjNum, int32_t Value) {
  SetAttrImpl(*this, Name, ObjNum, Value);
}

void TPropertiesBlock::SetAttr(std::u16string_view Name, int32_t ObjNum, double Value) {
  SetAttrImpl(*this, Name, ObjNum, Value);
}

// Adds a line without looking for an existing one, so an object can have several text lines of one
// name, as AddMultilineProp needs; SetAttr would overwrite the text each time.
void TPropertiesBlock::NewAttr(std::u16string_view Name, int32_t ObjNum, std::u16string_view Text) {
  Add(TMolProperty::CreateAttr(Name, Text, ObjNum));
}

void TPropertiesBlock::AddMultilineProp(std::u16string_view Name, int32_t ObjNum, bool,
                                        std::u16string_view Text) {
  // An empty text adds no property, while an empty line between two others gets a line of its own.
  for (const std::u16string& line : SplitLines(Text)) NewAttr(Name, ObjNum, line);
}

std::unique_ptr<TStrColl> TPropertiesBlock::GetMultiLineProp(std::u16string_view Name,
                                                             int32_t ObjNum, bool) const {
  // Stays null when the object has no such line, so callers must test the result. Otherwise the
  // texts come in block order, one for each property line.
  std::unique_ptr<TStrColl> r;
  std::u16string text;
  for (int32_t i = 0; i < Count(); ++i) {
    const TMolProperty* p = FromItem(ItemList()[i]);
    int32_t obj = 0;
    if (p->Name != Name || !p->GetLongStrAttr(obj, text) || obj != ObjNum) continue;
    if (!r) r = std::make_unique<TStrColl>(10, 10);
    r->Insert(text);
  }
  return r;
}

namespace {
// The atom number in the given columns of the first line is AtomNum.
auto AtomInColumns(int32_t From, int32_t AtomNum) {
  // The numbers are captured by value because the returned test outlives this call.
  return [From, AtomNum](const TMolProperty& P) {
    int32_t n;
    return ParseIntColumns(P.FirstLine(), From, 3, n) && n == AtomNum;
  };
}
} // namespace

TMolProperty* TPropertiesBlock::FindAtomAlias(int32_t AtomNum) const {
  return FindKey(AliasKey, AtomInColumns(4, AtomNum));
}

std::u16string TPropertiesBlock::GetAtomAlias(int32_t AtomNum) const {
  TMolProperty* p = FindAtomAlias(AtomNum);
  return p ? p->Line(1) : std::u16string();
}

void TPropertiesBlock::SetAtomAlias(int32_t AtomNum, std::u16string_view Alias) {
  // The old alias has to go first: with two alias lines for an atom, FindAtomAlias would return
  // only the first it meets.
  DeleteAtomAlias(AtomNum);
  Add(TMolProperty::InitAlias(AtomNum, Alias));
}

void TPropertiesBlock::DeleteAtomAlias(int32_t AtomNum) {
  if (TMolProperty* p = FindAtomAlias(AtomNum)) Free(p);
}

TMolProperty* TPropertiesBlock::FindAtomList(int32_t AtomNum) const {
  // Atom list lines have a six-character key and a blank before the atom number, hence column 8
  // and not 4 as for aliases.
  return FindKey(AtomListKey, AtomInColumns(8, AtomNum));
}

void TPropertiesBlock::SetAtomList(int32_t AtomNum, const TStrColl& List, bool Negative) {
  if (TMolProperty* p = FindAtomList(AtomNum)) Free(p);
  Add(TMolProperty::InitAtomList(AtomNum, Negative, List));
}

TMolProperty* TPropertiesBlock::FindAtomVProp(int32_t AtomNum) const {
  return FindKey(VPropKey, AtomInColumns(4, AtomNum));
}

std::u16string TPropertiesBlock::GetAtomVProp(int32_t AtomNum) const {
  TMolProperty* p = FindAtomVProp(AtomNum);
  // An empty result can mean either that the atom has no such line or that the line's text is
  // empty; FindAtomVProp distinguishes them.
  return p ? std::u16string(Columns(p->FirstLine(), 8, kMaxVPropLen)) : std::u16string();
}

void TPropertiesBlock::SetAtomVProp(int32_t AtomNum, std::u16string_view Text) {
  // Replaces the whole line, since the text is part of the first line together with the atom
  // number.
  if (TMolProperty* p = FindAtomVProp(AtomNum)) Free(p);
  Add(TMolProperty::InitVProp(AtomNum, Text));
}
