/*
 * Turns the logical lines of a V3000 connection table into counts, atom, bond and S-group objects,
 * and turns those objects back into text. A line is first cut into words; a parser takes the fixed
 * words from the front, then picks keywords by name wherever they stand, and stores what is left
 * for the writer to append last. The fixed words must therefore be taken before the keywords, and
 * the remainder fetched after both. The table readers share one index into the table's lines,
 * which each moves forward. The atom reader takes its own BEGIN line, while the bond and S-group
 * readers start after theirs.
 */
#include "chemfiles/lines3000.h"

#include <algorithm>

#include "chemfiles/ctab.h"
#include "chemfiles/ctab3000.h"
#include "chemfiles/sdfmol.h"
#include "core/strnum.h"
#include "core/zyxstr.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/moleculs.h"

namespace {

constexpr std::u16string_view kMUL = u"MUL";

// Keyword texts with the blanks of their values turned into "_".
std::u16string BlanksToUnderscores(std::u16string_view S) {
  // Works on a copy, so the group's stored text keeps its blanks.
  std::u16string r(S);
  std::replace(r.begin(), r.end(), u' ', u'_');
  return r;
}

// The search goes on behind the inserted text, so "mole" can become "(mole)" without being found
// again inside it. From must not be empty: an empty text is found at each position and the loop
// would not end.
void ReplaceAll(std::u16string& S, std::u16string_view From, std::u16string_view To) {
  for (size_t p = S.find(From); p != std::u16string::npos; p = S.find(From, p + To.size()))
    S.replace(p, From.size(), To);
}

// Empty pieces are kept: "a::b" gives "a", "" and "b", and an empty text gives one empty piece.
// Callers skip the empty ones themselves.
std::vector<std::u16string> SplitAt(std::u16string_view S, char16_t Sep) {
  std::vector<std::u16string> r;
  size_t start = 0;
  for (size_t p; (p = S.find(Sep, start)) != std::u16string_view::npos; start = p + 1)
    r.emplace_back(S.substr(start, p - start));
  r.emplace_back(S.substr(start));
  return r;
}

// The word is gone even when it is no number, so a false result cannot be retried; callers give
// the line up.
bool ParseFixedInt(TV30Words& W, int32_t& N) {
  std::u16string s;
  return W.Next(s) && TryParseDecimal(s, N);
}

bool ParseFixedReal(TV30Words& W, float& X) {
  std::u16string s;
  return W.Next(s) && TryParseSingle(s, X);
}

// Some word of the remainder has the key: a value that did not read, kept as read.
bool RemainderHasKey(std::u16string_view Remainder, std::u16string_view Key) {
  // The remainder is made of raw words, so it is cut up again just as a full line is. GetLines
  // asks this to avoid writing an empty list beside an unread one of the same key.
  std::vector<TV30Word> words;
  NormalizeV30Line(Remainder, words);
  std::u16string k, v;
  for (const TV30Word& w : words)
    if (SplitKeyValue(w.Folded, k, v) && k == Key) return true;
  return false;
}

void AppendRemainder(std::u16string& S, std::u16string_view Remainder) {
  if (Remainder.empty()) return;
  S += u' ';
  S += Remainder;
}

} // namespace

// ---- TV30Words ----

TV30Words::TV30Words(std::u16string_view RawLine) { NormalizeV30Line(RawLine, FWords); }

// W is left as it was when no word remains. The text is moved out before the erase, which destroys
// the front word.
bool TV30Words::Next(std::u16string& W) {
  if (FWords.empty()) return false;
  W = std::move(FWords.front().Folded);
  FWords.erase(FWords.begin());
  return true;
}

bool TV30Words::NextText(std::u16string& W) {
  if (FWords.empty()) return false;
  // Reads Raw instead of Folded, because folding has already replaced the blanks inside quotes.
  W = V30ValueText(FWords.front().Raw);
  FWords.erase(FWords.begin());
  return true;
}

bool TV30Words::Peek(std::u16string& W) const {
  if (FWords.empty()) return false;
  W = FWords.front().Folded;
  return true;
}

// Tries the words of Key from left to right and takes out the first that Parse accepts. With
// "CHG=- CHG=1" the value is 1 and "CHG=-" stays behind. With StopAtBad the first refused word
// ends the search, so a later good one is not reached.
template <class F>
bool TV30Words::TakeKey(std::u16string_view Key, F&& Parse, bool StopAtBad) {
  std::u16string k, v;
  for (auto it = FWords.begin(); it != FWords.end(); ++it) {
    if (!SplitKeyValue(it->Folded, k, v) || k != Key) continue;
    // The word alone goes through the keyword routines of the logical lines; one that does
    // not read stays as read, and a later word of the key may still.
    std::u16string word = it->Folded;
    // Parse gets a copy to consume, so a refused word remains whole for the remainder.
    if (!Parse(word, *it)) {
      if (StopAtBad) return false;
      continue;
    }
    // Erasing invalidates the iterator, so the search has to end here. One call takes one word;
    // for keys that may repeat, the callers loop.
    FWords.erase(it);
    return true;
  }
  return false;
}

bool TV30Words::TakeInt(std::u16string_view Key, int32_t& N) {
  return TakeKey(Key, [&](std::u16string& S, const TV30Word&) { return TakeV30IntValue(S, Key, N); });
}

bool TV30Words::TakeText(std::u16string_view Key, std::u16string& Value, bool UnderscoreToBlank,
                         bool UpperValue) {
  return TakeKey(Key, [&](std::u16string& S, const TV30Word&) {
    return TakeV30KeyValue(S, Key, Value, UnderscoreToBlank, UpperValue);
  });
}

bool TV30Words::TakeValueText(std::u16string_view Key, std::u16string& Value) {
  return TakeKey(Key, [&](std::u16string&, const TV30Word& W) {
    // Folded serves to find the word, and the value is cut from Raw to keep quoted blanks. The cut
    // is at the first "=", so FIELDNAME=a=b passes on "a=b".
    const size_t eq = W.Raw.find(u'=');
    if (eq == std::u16string::npos) return false;
    Value = V30ValueText(std::u16string_view(W.Raw).substr(eq + 1));
    return true;
  });
}

bool TV30Words::TakeIntList(std::u16string_view Key, TDynInt32Array& A) {
  return TakeKey(Key, [&](std::u16string& S, const TV30Word&) { return TakeV30IntList(S, Key, A); });
}

bool TV30Words::TakeFloatList(std::u16string_view Key, std::vector<float>& A) {
  return TakeKey(Key, [&](std::u16string& S, const TV30Word&) { return TakeV30FloatList(S, Key, A); });
}

bool TV30Words::TakeAttachOrders(std::u16string_view Key,
                                 std::unique_ptr<TSDF3000AttachOrders>& List) {
  // A bad item drops the points read so far and ends the reading.
  return TakeKey(
      Key, [&](std::u16string& S, const TV30Word&) { return TakeV30AttachOrders(S, Key, List); },
      true);
}

// Words are joined by one blank, whatever spacing the line had between them.
std::u16string TV30Words::Remainder() const {
  std::u16string r;
  for (const TV30Word& w : FWords) {
    if (!r.empty()) r += u' ';
    r += w.Raw;
  }
  return r;
}

// A second word of a key counts too: after TakeInt took the 1 of "CHG=1 CHG=2", this is still true
// for CHG. Parsers that raise on it thereby refuse repeated keys as well as unreadable ones.
bool TV30Words::Has(std::u16string_view Key) const {
  std::u16string k, v;
  return std::any_of(FWords.begin(), FWords.end(),
                     [&](const TV30Word& W) { return SplitKeyValue(W.Folded, k, v) && k == Key; });
}

// Index is the shared reading position: the caller passes the same variable to one reader after
// another, and each continues where the last one stopped.
bool NextV30RawLine(TCTab& Table, int32_t& Index, std::u16string& Raw) {
  if (!NextV30RawLineFromBlock(Table.PropertiesBlock(), Index, Raw)) return false;
  Raw = TrimStr(Raw);
  return true;
}

std::u16string V30FirstWord(std::u16string_view RawLine) {
  TV30Words w(RawLine);
  std::u16string s;
  // A line without words leaves s empty, so the result is empty and equals no keyword.
  w.Next(s);
  return AsciiUpperCase(s);
}

void AppendV30Quoted(std::u16string& S, std::u16string_view Key, std::u16string_view Value) {
  std::u16string q;
  QuoteV30Value(Value, q);
  AppendV30TextValue(S, Key, q, false);
}

std::u16string V30Real(double X) { return FloatToStrWidth(-1, 4, X); }

// ---- TCountsLine3000 ----

std::unique_ptr<TCountsLine3000> TCountsLine3000::Read(TCTab& Table, int32_t& Index) {
  auto c = std::make_unique<TCountsLine3000>();
  std::u16string raw, w;
  // The line must exist before its words are looked at; a table that ends here raises.
  if (!NextV30RawLine(Table, Index, raw)) c->RaiseFail();
  TV30Words words(raw);
  int32_t chiral = 0;
  // A count a 32-bit number cannot hold, or no number at all, is a damaged line.
  if (!words.Next(w) || AsciiUpperCase(w) != u"COUNTS" || !ParseFixedInt(words, c->Atoms) ||
      !ParseFixedInt(words, c->Bonds) || !ParseFixedInt(words, c->SGroups) ||
      !ParseFixedInt(words, c->D3s) || !ParseFixedInt(words, chiral))
    throw ECTabFail(u"V3000 counts line \"" + TrimStr(raw) +
                    u"\": not COUNTS and five numbers within 32 bits" + HexadecimalNote(raw));
  // The number parser accepts a sign, so negative counts have to be refused separately. Zero is a
  // valid count.
  if (c->Atoms < 0 || c->Bonds < 0 || c->SGroups < 0 || c->D3s < 0)
    throw ECTabFail(u"V3000 counts line \"" + TrimStr(raw) + u"\": a negative count");
  // Any nonzero number sets the flag, and GetText writes it as 1, so a 2 on the line comes back as
  // 1.
  c->Chiral = chiral != 0;
  c->Remainder = words.Remainder();
  return c;
}

std::u16string TCountsLine3000::GetText() const {
  std::u16string s = u"COUNTS";
  // The order must match the one in which Read takes the five numbers.
  for (int32_t n : {Atoms, Bonds, SGroups, D3s, int32_t(Chiral)}) s += u' ' + IntStr(n);
  AppendRemainder(s, Remainder);
  return s;
}

// ---- TAtomLine3000 ----

TAtomLine3000::TAtomLine3000(const TAtomLine3000& From)
    : TBaseObject(From), Index(From.Index), Symbol(From.Symbol), X(From.X), Y(From.Y), Z(From.Z),
      AAMap(From.AAMap), Charge(From.Charge), Radical(From.Radical), Mass(From.Mass),
      Valence(From.Valence), HCount(From.HCount), ValenceZeroWritten(From.ValenceZeroWritten),
      Numbering(From.Numbering), LongName(From.LongName), Remainder(From.Remainder),
      AttachOrders(From.AttachOrders ? std::make_unique<TSDF3000AttachOrders>(*From.AttachOrders)
                                     : nullptr),
      TemplateClass(From.TemplateClass), SeqID(From.SeqID),
      DeletedInTMolecule(From.DeletedInTMolecule) {}

// Takes index, symbol, three coordinates and the map number by position, then the keywords by name
// in any order. A key that is missing leaves its field at the default. Without an Owner the
// Markush and delocalisation words are still taken out, but no group is made of them.
std::unique_ptr<TAtomLine3000> TAtomLine3000::Parse(std::u16string_view RawLine,
                                                    TCTab3000* Owner) {
  auto a = std::make_unique<TAtomLine3000>();
  TV30Words w(RawLine);
  std::u16string sym;
  // The calls run from left to right and each takes one word, so their order is the layout of the
  // line. The symbol is read as text so that a quoted one keeps its blanks.
  if (!ParseFixedInt(w, a->Index) || !w.NextText(sym) || !ParseFixedReal(w, a->X) ||
      !ParseFixedReal(w, a->Y) || !ParseFixedReal(w, a->Z) || !ParseFixedInt(w, a->AAMap))
    a->RaiseFail();
  a->Symbol = sym;
  w.TakeInt(u"CHG", a->Charge);
  w.TakeInt(u"RAD", a->Radical);
  w.TakeInt(u"MASS", a->Mass);
  // A missing VAL and VAL=0 both leave Valence at 0; this flag is what tells them apart.
  a->ValenceZeroWritten = w.TakeInt(u"VAL", a->Valence) && a->Valence == 0;
  w.TakeInt(u"HCOUNT", a->HCount);
  w.TakeValueText(u"ZYXNUM", a->Numbering);
  w.TakeValueText(u"ZYXLAB", a->LongName);
  TDynInt32Array list;
  // The first number is the centre and the rest are atoms: the list 12 3 4 gives centre 12 with
  // atoms 3 and 4. At least one atom is needed for a group.
  if (w.TakeIntList(u"ZYXMARKUSH", list) && list.size() > 1 && Owner) {
    auto m = std::make_unique<TSDFMarkush>(TDynInt32Array(list.begin() + 1, list.end()), list[0]);
    Owner->AddMarkush(std::move(m));
  }
  // Here the second number is the solid flag: 12 1 3 4 gives centre 12, Solid true and atoms 3 and
  // 4. That is why more than two numbers are required.
  if (w.TakeIntList(u"ZYXDELOC", list) && list.size() > 2 && Owner) {
    auto d = std::make_unique<TSDFDeloc>(TDynInt32Array(list.begin() + 2, list.end()), list[0]);
    d->Solid = list[1] != 0;
    Owner->AddDeloc(std::move(d));
  }
  w.TakeAttachOrders(u"ATTCHORD", a->AttachOrders);
  // A charge, radical, mass, valence or hydrogen count that does not read ("CHG=-") is no
  // line to pass over: the atom would lose it.
  for (std::u16string_view key : {u"CHG", u"RAD", u"MASS", u"VAL", u"HCOUNT"})
    if (w.Has(key)) a->RaiseFail();
  // CLASS and SEQID are not taken above, so for a line read from a table they return through this
  // text and not through TemplateClass and SeqID.
  a->Remainder = w.Remainder();
  return a;
}

// Writes the fixed words in the order Parse takes them, then the keywords, then the remainder. M
// and D add lists to this line, so the caller passes the groups that belong to this atom, or null
// for none.
std::u16string TAtomLine3000::GetText(const TSDFMarkush* M, const TSDFDeloc* D) const {
  std::u16string s = IntStr(Index) + u' ', q;
  QuoteV30Value(Symbol, q);
  s += q;
  for (float c : {X, Y, Z}) s += u' ' + V30Real(c);
  s += u' ' + IntStr(AAMap);
  // Zero values are left out, since a missing key reads as 0 again.
  const std::pair<std::u16string_view, int32_t> ints[] = {
      {u"CHG", Charge}, {u"RAD", Radical}, {u"MASS", Mass}, {u"VAL", Valence}, {u"HCOUNT", HCount}};
  for (const auto& [key, value] : ints)
    if (value != 0) AppendV30IntValue(s, key, value);
  if (!Numbering.empty()) AppendV30Quoted(s, u"ZYXNUM", Numbering);
  if (!LongName.empty()) AppendV30Quoted(s, u"ZYXLAB", LongName);
  if (!TemplateClass.empty()) AppendV30Quoted(s, u"CLASS", TemplateClass);
  if (AttachOrders && !AttachOrders->empty()) {
    // The leading number counts the items behind it, not the pairs: two entries make four items,
    // so the list begins with 4.
    s += u" ATTCHORD=(" + IntStr(int64_t(AttachOrders->size()) * 2);
    for (const TSDF3000AttachOrder& o : *AttachOrders) s += u' ' + IntStr(o.Atom1) + u' ' + o.Order;
    s += u')';
  }
  if (SeqID != 0) AppendV30IntValue(s, u"SEQID", SeqID);
  if (M) {
    TDynInt32Array l{M->Center};
    l.insert(l.end(), M->Atoms.begin(), M->Atoms.end());
    AppendV30IntList(s, u"ZYXMARKUSH", l);
  }
  if (D) {
    // The flag has to stand between centre and atoms, where Parse expects it.
    TDynInt32Array l{D->Center, D->Solid ? 1 : 0};
    l.insert(l.end(), D->Atoms.begin(), D->Atoms.end());
    AppendV30IntList(s, u"ZYXDELOC", l);
  }
  AppendRemainder(s, Remainder);
  return s;
}

// Both branches flip the sign of Y. The real coordinates are scaled as they are, without the
// offsets. The drawing ones are first shifted: with scale 0.5, X 30 and XMin 10 the result is 10,
// and the same numbers for Y give -10. Z is left unchanged in the drawing case.
void TAtomLine3000::SetCoordsFromAtom(const TAtom& Atom, float XYScale, float XMin, float YMin,
                                      bool RealCoords) {
  if (RealCoords) {
    X = XYScale * Atom.Xr;
    Y = -XYScale * Atom.Yr;
    Z = XYScale * Atom.Zr;
  } else {
    X = XYScale * (Atom.X - XMin);
    Y = -XYScale * (Atom.Y - YMin);
  }
}

// ---- TBondLine3000 ----

std::unique_ptr<TBondLine3000> TBondLine3000::Parse(std::u16string_view RawLine) {
  auto b = std::make_unique<TBondLine3000>();
  TV30Words w(RawLine);
  if (!ParseFixedInt(w, b->Index) || !ParseFixedInt(w, b->BondType) ||
      !ParseFixedInt(w, b->FirstAtom) || !ParseFixedInt(w, b->SecondAtom))
    b->RaiseFail();
  // CFG and TOPO must read or the line is refused below. An unreadable ZYXBDTYP, DISP, ENDPTS or
  // ATTACH stays in the remainder and is written back as it stood.
  w.TakeInt(u"CFG", b->BondConfig);
  w.TakeInt(u"TOPO", b->Topology);
  w.TakeInt(u"ZYXBDTYP", b->ExtBondType);
  w.TakeText(u"DISP", b->Display, false, true);
  w.TakeIntList(u"ENDPTS", b->EndPts);
  w.TakeText(u"ATTACH", b->Attach, false, true);
  for (std::u16string_view key : {u"CFG", u"TOPO"})
    if (w.Has(key)) b->RaiseFail();
  b->Remainder = w.Remainder();
  return b;
}

std::u16string TBondLine3000::GetText(const TSDFMarkush* M, const TSDFDeloc* D) const {
  std::u16string s = IntStr(Index);
  for (int32_t n : {BondType, FirstAtom, SecondAtom}) s += u' ' + IntStr(n);
  if (BondConfig != 0) AppendV30IntValue(s, u"CFG", BondConfig);
  if (Topology != 0) AppendV30IntValue(s, u"TOPO", Topology);
  if (ExtBondType != 0) AppendV30IntValue(s, u"ZYXBDTYP", ExtBondType);
  if (!Display.empty()) AppendV30Quoted(s, u"DISP", Display);
  // A group passed in takes the place of the end points read from the file, and M comes before D
  // when both are given. ANY and ALL are the words that IsMolfileMarkush and
  // IsMolFileDelocalization test for.
  if (M || D) {
    AppendV30IntList(s, u"ENDPTS", M ? M->Atoms : D->Atoms);
    AppendV30TextValue(s, u"ATTACH", M ? u"ANY" : u"ALL", false);
  } else if (!EndPts.empty() || !Attach.empty()) {
    // A line read from a file keeps its end points when the group went elsewhere.
    if (!EndPts.empty()) AppendV30IntList(s, u"ENDPTS", EndPts);
    if (!Attach.empty()) AppendV30Quoted(s, u"ATTACH", Attach);
  }
  AppendRemainder(s, Remainder);
  return s;
}

// Starts from type 9 and narrows it by the stereo kind held in the bond code: a zero-order bond
// becomes type 0, a hydrogen bond type 10, and the others stay 9 with a display word.
void TBondLine3000::SetCoordBondType(int32_t Conn) {
  BondType = 9;
  const int32_t s = BondStereoKind(Conn);
  // A zero-order bond (a V2000 type 0) is type 0 here too, as other readers take it; a
  // coordination bond it is not.
  if (s == 9) {
    // The 9 just tested is a stereo kind and has nothing to do with bond type 9. Display and
    // ExtBondType are left as they were.
    BondType = 0;
    return;
  }
  Display = u"COORD";
  // Must come before the cast: a digit that is no coordination kind keeps type 9 and COORD, with
  // ExtBondType unchanged.
  if (!IsCoordinationDigit(s)) return;
  const auto kind = TCoordinationKind(s);
  ExtBondType = CoordinationBondKind(kind);
  if (kind == TCoordinationKind::DativeAtAcceptor || kind == TCoordinationKind::DativeAtDonor)
    Display = u"DATIVE";
  // The comma puts both assignments under the condition.
  if (kind == TCoordinationKind::HydrogenBond) BondType = 10, Display = u"HBOND1";
}

// ---- TSGroup3000 ----

TSGroup3000::TSGroup3000(int32_t AIndex) : Poly(std::make_unique<TSDFSGroup>(AIndex)) {
  // The group points back to the line that owns it, so the two live and end together.
  Poly->Group3000 = this;
}

TSGroup3000::TSGroup3000(const TSGroup3000& From)
    : TBaseObject(From), Default(From.Default), ExtIndex(From.ExtIndex),
      Poly(TSDFSGroup::CopyWhole(*From.Poly)), SeqID(From.SeqID), Remainder(From.Remainder) {
  // The copied group has to point to this new line and not to the one it was copied from.
  Poly->Group3000 = this;
}

// Reads an optional DEFAULT prefix, then number, type and external number by position, then the
// keywords into the group owned by the new line. The class is settled in steps: DefaultClass,
// replaced by a class after DEFAULT, replaced by a CLASS among the keywords.
std::unique_ptr<TSGroup3000> TSGroup3000::Parse(std::u16string_view RawLine,
                                                std::u16string_view DefaultClass) {
  auto g = std::make_unique<TSGroup3000>();
  TV30Words w(RawLine);
  std::u16string s, k, v, defaultClass(DefaultClass);
  // Peek leaves the word in place, since without DEFAULT it is the group number that the fixed
  // part needs.
  if (w.Peek(s) && AsciiUpperCase(s) == u"DEFAULT") {
    g->Default = true;
    w.Next(s);
    if (w.Peek(s) && SplitKeyValue(s, k, v) && k == u"CLASS") {
      w.NextText(s);
      defaultClass = s.substr(s.find(u'=') + 1);
    }
  }
  int32_t num = 0;
  std::u16string type;
  if (!ParseFixedInt(w, num) || !w.Next(type) || !ParseFixedInt(w, g->ExtIndex)) g->RaiseFail();
  TSDFSGroup& p = *g->Poly;
  p.Num = num;
  p.SGType = type;
  // EU stands for a missing CONNECT: GetLines leaves it out and this puts it back.
  p.SGConn = u"EU";
  p.SGClass = defaultClass;
  if (w.TakeValueText(u"CLASS", v)) p.SGClass = v;
  if (w.TakeValueText(u"SUBTYPE", v)) p.SGSubType = v;
  if (w.TakeText(u"CONNECT", v, false, false)) p.SGConn = v;
  w.TakeInt(u"COMPNO", p.SGCompNum);
  w.TakeIntList(u"ATOMS", p.SGAtomList);
  w.TakeIntList(u"PATOMS", p.SPAtomList);
  w.TakeInt(u"SEQID", g->SeqID);
  std::u16string props;
  bool hasProps = w.TakeText(u"ZYXSGPROPS", props, false, false);
  w.TakeIntList(u"XBONDS", p.SGBondList);
  // A list whose count is not its numbers names no atoms: the group is not read leniently.
  for (std::u16string_view key : {u"ATOMS", u"PATOMS", u"XBONDS"})
    if (w.Has(key)) g->RaiseFail();
  std::vector<float> reals;
  // One bracket per word, with the third coordinate of both points dropped: 1 2 0 3 4 0 0 0 0
  // stores 1, 2, 3, 4. Five numbers are enough to reach the last one used; a shorter list ends the
  // loop.
  while (w.TakeFloatList(u"BRKXYZ", reals) && reals.size() >= 5)
    p.SGDisplayInfo.insert(p.SGDisplayInfo.end(), {reals[0], reals[1], reals[3], reals[4]});
  if (w.TakeText(u"BRKTYP", v, false, true)) p.SGBrStyle = v == u"PAREN" ? 1 : v == u"BRACE" ? 2 : 0;
  // The bond index arrives among reals and is rounded back to an integer: 7 0.5 -1 0 gives bond 7
  // with the vector 0.5, -1.
  while (w.TakeFloatList(u"CSTATE", reals) && reals.size() >= 3)
    p.SGBondVectors.push_back({TrueRound(reals[0]), reals[1], reals[2]});
  // The order of this list decides, not the order on the line: LABEL wins over MULT, and MULT over
  // REPEAT. The keys not used stay in the remainder.
  for (std::u16string_view key : {u"LABEL", u"MULT", u"REPEAT"})
    if (w.TakeValueText(key, v)) {
      p.SGSubscript = v;
      break;
    }
  if (w.TakeValueText(u"ZYXLAB", v)) p.LongName = v;
  if (w.TakeValueText(u"FIELDNAME", v)) p.SGFieldDescription = v;
  {
    // This type hides the S-group type above, which is already stored. The name is passed on as a
    // copy, so SetFieldParts can rewrite the description without changing its own argument.
    std::u16string type, info;
    w.TakeValueText(u"FIELDTYPE", type);
    w.TakeValueText(u"FIELDINFO", info);
    // Also a name alone: one beyond its columns would be read as a type and units.
    if (!p.SGFieldDescription.empty() || !type.empty() || !info.empty())
      p.SetFieldParts(std::u16string(p.SGFieldDescription), type, info);
  }
  if (w.TakeValueText(u"FIELDDISP", v)) p.SGFieldDisplay = v;
  while (w.TakeValueText(u"FIELDDATA", v)) p.SGData.push_back(v);
  if (w.TakeValueText(u"ZYXPOLYSTEREO", v)) p.SGStereo = v;
  // The writer puts "_" for the blanks of these two.
  if (w.TakeValueText(u"ZYXMOLEFRACT", v)) {
    p.SGMoleFract = ListValueToWords(v);
    ReplaceAll(p.SGMoleFract, u"mole", u"(mole)");
    ReplaceAll(p.SGMoleFract, u"mass", u"(mass)");
  }
  if (w.TakeValueText(u"ZYXAVERAGEMW", v)) p.SGAverageMW = ListValueToWords(v);
  // The work is done in the condition: each pass takes one SAP word, until none is left or one
  // does not read.
  while (w.TakeAttachOrders(u"SAP", p.AttachPoints)) {
  }
  if (hasProps) {
    // Items are parted by ":" and each name from its value by the first "=". An item without "="
    // is a property with an empty value, the form GetLines writes for one.
    for (const std::u16string& item : SplitAt(props, u':')) {
      if (item.empty()) continue;
      size_t eq = item.find(u'=');
      if (eq == std::u16string::npos)
        p.AddZYXProperty(item, u"");
      else
        p.AddZYXProperty(item.substr(0, eq), ListValueToWords(item.substr(eq + 1)));
    }
  }
  g->Remainder = w.Remainder();
  return g;
}

// Returns the lines in writing order, the group's own line last. Keys are written to match what
// Parse takes, so a new field needs a change in both.
std::vector<std::u16string> TSGroup3000::GetLines() {
  std::vector<std::u16string> lines;
  TSDFSGroup& p = *Poly;
  // The class goes on the DEFAULT line and is then left off the group's own line.
  // TSGroups3000::Read carries it over to the lines that follow.
  if (Default) {
    std::u16string d = u"DEFAULT";
    if (!p.SGClass.empty()) AppendV30Quoted(d, u"CLASS", p.SGClass);
    lines.push_back(d);
  }
  std::u16string s = IntStr(p.Num) + u' ', q;
  QuoteV30Value(p.SGType, q);
  s += q + u' ' + IntStr(ExtIndex);
  if (!Default && !p.SGClass.empty()) AppendV30Quoted(s, u"CLASS", p.SGClass);
  if (!p.SGSubType.empty()) AppendV30Quoted(s, u"SUBTYPE", p.SGSubType);
  if (!p.SGSubscript.empty()) {
    // A multiple group's count goes as MULT whatever it is ("n" too): the key other
    // programs read it from.
    AppendV30Quoted(s, p.SGType == kMUL ? u"MULT" : u"LABEL", p.SGSubscript);
  }
  if (!p.SGConn.empty() && p.SGConn != u"EU") AppendV30Quoted(s, u"CONNECT", p.SGConn);
  if (p.SGCompNum != 0) AppendV30IntValue(s, u"COMPNO", p.SGCompNum);
  // The lists go always, empty too, unless the line keeps one that did not read.
  if (!p.SGAtomList.empty() || !RemainderHasKey(Remainder, u"ATOMS"))
    AppendV30IntList(s, u"ATOMS", p.SGAtomList);
  if (!p.SPAtomList.empty()) AppendV30IntList(s, u"PATOMS", p.SPAtomList);
  if (!p.SGBondList.empty() || !RemainderHasKey(Remainder, u"XBONDS"))
    AppendV30IntList(s, u"XBONDS", p.SGBondList);
  // Four numbers make one bracket, and an incomplete last set is skipped. The zeros fill the third
  // coordinates and the third point: 1, 2, 3, 4 becomes the nine numbers 1 2 0 3 4 0 0 0 0.
  for (size_t i = 0; i + 3 < p.SGDisplayInfo.size(); i += 4) {
    const float* d = &p.SGDisplayInfo[i];
    s += u" BRKXYZ=(9";
    for (float x : {d[0], d[1], 0.0f, d[2], d[3], 0.0f, 0.0f, 0.0f, 0.0f}) s += u' ' + V30Real(x);
    s += u')';
  }
  if (p.SGBrStyle == 1) s += u" BRKTYP=PAREN";
  if (p.SGBrStyle == 2) s += u" BRKTYP=BRACE";
  for (const TSDFSGroupBondVector& bv : p.SGBondVectors)
    s += u" CSTATE=(4 " + IntStr(bv.BondIndex) + u' ' + V30Real(bv.X) + u' ' + V30Real(bv.Y) + u" 0)";
  // A multiple group without a long name repeats its count as ZYXLAB, so the count is found in
  // LongName when the line is read again.
  if (!p.LongName.empty()) AppendV30Quoted(s, u"ZYXLAB", p.LongName);
  else if (p.SGType == kMUL && !p.SGSubscript.empty()) AppendV30Quoted(s, u"ZYXLAB", p.SGSubscript);
  if (!p.SGStereo.empty()) AppendV30Quoted(s, u"ZYXPOLYSTEREO", p.SGStereo);
  // Undoes the change made in Parse: "0.5 (mole)" becomes "0.5 mole" and goes out as "0.5_mole".
  if (!p.SGMoleFract.empty()) {
    ReplaceAll(p.SGMoleFract, u"(mole)", u"mole");
    ReplaceAll(p.SGMoleFract, u"(mass)", u"mass");
    AppendV30Quoted(s, u"ZYXMOLEFRACT", BlanksToUnderscores(p.SGMoleFract));
  }
  if (!p.SGAverageMW.empty()) AppendV30Quoted(s, u"ZYXAVERAGEMW", BlanksToUnderscores(p.SGAverageMW));
  if (p.AttachPoints)
    for (const TSDF3000AttachOrder& o : *p.AttachPoints)
      s += u" SAP=(3 " + IntStr(o.Atom1) + u' ' + IntStr(o.Atom2) + u' ' + o.Order + u')';
  // The stored description holds name, type and units together, so each key is written from the
  // accessor that cuts out its part.
  if (!p.SGFieldDescription.empty()) AppendV30Quoted(s, u"FIELDNAME", p.FieldName());
  if (!p.FieldType().empty()) AppendV30Quoted(s, u"FIELDTYPE", p.FieldType());
  if (!p.FieldInfo().empty()) AppendV30Quoted(s, u"FIELDINFO", p.FieldInfo());
  // Quoted whole: the display's columns and a value's blanks are kept as they are.
  auto quotedWhole = [&s](std::u16string_view Key, std::u16string_view Text) {
    std::u16string d;
    // A quote inside the text is doubled so that it does not end the value: a"b is written as
    // "a""b".
    for (char16_t c : Text) d += c == u'"' ? std::u16string(u"\"\"") : std::u16string(1, c);
    s += u' ' + std::u16string(Key) + u"=\"" + d + u'"';
  };
  if (!p.SGFieldDisplay.empty()) quotedWhole(u"FIELDDISP", p.SGFieldDisplay);
  for (const std::u16string& line : p.SGData)
    if (!line.empty()) quotedWhole(u"FIELDDATA", line);
  if (p.SGZYXProps && p.SGZYXProps->Count() > 0) {
    std::u16string items;
    for (const std::u16string& name : p.SGZYXProps->GetKeys()) {
      // The characters that part items, names and words are dropped from the value first, because
      // the "|" written next must stand for blanks alone. Trimming comes before that step, or
      // outer blanks would turn into "|" too. The value "a: b" becomes "a|b".
      std::u16string clean;
      for (char16_t c : p.SGZYXProps->GetValue(name))
        if (c != u'"' && c != u':' && c != u'=' && c != u'|') clean += c;
      clean = TrimStr(clean);
      std::replace(clean.begin(), clean.end(), u' ', u'|');
      if (!items.empty()) items += u':';
      items += clean.empty() ? name : name + u'=' + clean;
    }
    s += u" ZYXSGPROPS=\"" + TrimStr(items) + u'"';
  }
  if (SeqID != 0) AppendV30IntValue(s, u"SEQID", SeqID);
  AppendRemainder(s, Remainder);
  lines.push_back(std::move(s));
  return lines;
}

// Fills the group from the texts around the bracket: the lower right one gives type, subtype,
// component number and subscript, and the upper right one the connection. The atom and bond lists
// are not set here and are left to the caller.
std::unique_ptr<TSGroup3000> TSGroup3000::CreatePolymer(int32_t CurPoly,
                                                        const TBracketProps& BrProps,
                                                        bool MultipleGroup) {
  auto g = std::make_unique<TSGroup3000>(CurPoly);
  TSDFSGroup& p = *g->Poly;
  std::u16string type, subType, subscript;
  int32_t compNum = 0;
  SGTypeFromBottomText(BrProps.BotTextR, MultipleGroup, type, subType, compNum, subscript);
  p.SGType = type;
  if (!subType.empty()) p.SGSubType = subType;
  if (compNum != 0) p.SGCompNum = compNum;
  if (!subscript.empty()) p.SGSubscript = subscript;
  p.SGConn = SGConnFromTopText(BrProps.TopTextR);
  // The frame styles are shifted by one against the bracket styles: 2 becomes 1, written as PAREN,
  // and 3 becomes 2, written as BRACE. Other styles leave the default.
  if (BrProps.FrameStyle == 2) p.SGBrStyle = 1;
  if (BrProps.FrameStyle == 3) p.SGBrStyle = 2;
  p.SGStereo = BrProps.TopTextL;
  p.SGMoleFract = BrProps.BotTextL;
  p.SGAverageMW = BrProps.AverageMW;
  return g;
}

// ---- Blocks ----

namespace {
// Lines of a block up to its END; each made by Make.
template <class Coll, class Make>
void ReadBlockLines(TCTab& Table, int32_t& Index, Coll& C, Make&& MakeLine) {
  // The END line is consumed, so the index stands behind the block afterwards. Running out of
  // lines ends the loop in the same way, without an error.
  std::u16string raw;
  while (NextV30RawLine(Table, Index, raw) && V30FirstWord(raw) != u"END") {
    try {
      MakeLine(raw);
    } catch (const ECTabFail&) {
      // This failure carries its own message and passes unchanged. The handler must stay before
      // the one for EFail, which would otherwise replace that message.
      throw;
    } catch (const EFail&) {
      // The refusal names the line that does not read.
      throw ECTabFail(u"V3000 table: \"" + TrimStr(raw) + u"\" does not read" +
                      HexadecimalNote(raw));
    }
  }
}
} // namespace

std::unique_ptr<TAtomLines3000> TAtomLines3000::Read(TCTab& Table, TCTab3000* Owner,
                                                     int32_t& Index) {
  auto b = std::make_unique<TAtomLines3000>();
  std::u16string raw, name;
  // Taken before the read, which moves Index; the message counts lines from 1.
  const int32_t line = Index + 1;
  if (!NextV30RawLine(Table, Index, raw))
    throw ECTabFail(u"V3000 table: no BEGIN ATOM after the counts line");
  if (!V30BeginBlockName(NormalizeV30Line(raw), name) || AsciiUpperCase(name) != u"ATOM")
    throw ECTabFail(u"V3000 line " + IntStr(line) + u": \"" + TrimStr(raw) +
                    u"\" where BEGIN ATOM must follow the counts line");
  // The release hands each parsed line to the block, which owns its items from then on.
  ReadBlockLines(Table, Index, *b, [&](const std::u16string& L) {
    b->Insert(TAtomLine3000::Parse(L, Owner).release());
  });
  return b;
}

std::unique_ptr<TBondLines3000> TBondLines3000::Read(TCTab& Table, int32_t& Index) {
  auto b = std::make_unique<TBondLines3000>();
  ReadBlockLines(Table, Index, *b,
                 [&](const std::u16string& L) { b->Insert(TBondLine3000::Parse(L).release()); });
  return b;
}

std::unique_ptr<TSGroups3000> TSGroups3000::Read(TCTab& Table, int32_t& Index) {
  auto b = std::make_unique<TSGroups3000>();
  std::u16string defaultClass;
  ReadBlockLines(Table, Index, *b, [&](const std::u16string& L) {
    // A DEFAULT line of its own gives the class of the lines after it.
    TV30Words w(L);
    std::u16string first, k, v;
    w.Next(first);
    if (AsciiUpperCase(first) == u"DEFAULT") {
      std::u16string next;
      // "DEFAULT" alone clears the class and "DEFAULT CLASS=X" sets it to X. When more words
      // follow, the line is a group with a DEFAULT prefix and goes on to TSGroup3000::Parse.
      if (!w.NextText(next) || (SplitKeyValue(next, k, v) && k == u"CLASS" && !w.Peek(next))) {
        defaultClass = k == u"CLASS" ? v : std::u16string();
        return;
      }
    }
    b->Insert(TSGroup3000::Parse(L, defaultClass).release());
  });
  return b;
}

void TSGroups3000::Write(TTextFile& T) {
  // BEGIN and END are written even when there are no groups, so a caller that wants no empty block
  // has to check first.
  WriteV30Line(T, u"BEGIN SGROUP");
  for (TSGroup3000* g : *this)
    for (const std::u16string& line : g->GetLines()) WriteV30Line(T, line);
  WriteV30Line(T, u"END SGROUP");
}

// The group returned still belongs to its line, so the pointer holds as long as that line does.
// The cast is there for the iteration; nothing is changed.
TSDFSGroup* TSGroups3000::GetFirstSGroupWithAttaches() const {
  for (TSGroup3000* g : const_cast<TSGroups3000&>(*this))
    if (g->Poly->AttachPoints && !g->Poly->AttachPoints->empty()) return g->Poly.get();
  return nullptr;
}
