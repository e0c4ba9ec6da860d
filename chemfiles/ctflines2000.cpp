#include "chemfiles/ctflines2000.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>

#include "core/strnum.h"
#include "core/zyxstr.h"
#include "molecule/moleculs.h"

namespace {

constexpr int32_t kMinAtomLineLen = 32;

// The fields of three columns after MassDiff, from column 37 on.
constexpr int32_t TAtomLine::*kAtomTail[] = {
    &TAtomLine::Charge,        &TAtomLine::Stereo,        &TAtomLine::Hydrogens,
    &TAtomLine::StereoCareBox, &TAtomLine::Valence,       &TAtomLine::H0,
    &TAtomLine::ComponentType, &TAtomLine::ComponentNum,  &TAtomLine::AAMapping,
    &TAtomLine::InvRetFlag,    &TAtomLine::ExactChangeFlag};
constexpr int32_t kAtomTailFrom = 37;
// MassDiff and every field after it 0, as written from column 35 on.
constexpr std::u16string_view kZeroTail = u" 0  0  0  0  0  0  0  0  0  0  0  0";
static_assert(kZeroTail.size() == 2 + 3 * std::size(kAtomTail));

// The layout every writer gives a coordinate ("%10.4f": blanks, an optional sign, digits,
// the point sixth, four decimals), read in one pass from the point out; false for any other text,
// which the general readers take. The digits and the one division are TryParseShortFixedPoint's, so
// the value is the same to the bit; as there, not where doubles live in x87 registers.
bool TryParseCoordLayout(std::u16string_view F, double& D) {
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
  (void)F, (void)D;
  return false;
#else
  constexpr size_t kWidth = 10, kPoint = 5;
  if (F.size() != kWidth || F[kPoint] != u'.') return false;
  const auto digit = [&](size_t K) { return static_cast<uint32_t>(F[K]) - u'0'; };
  // The four decimals stand in their columns; the whole digits run back from the point,
  // then an optional sign, then blanks to the field's start.
  const uint32_t d6 = digit(6), d7 = digit(7), d8 = digit(8), d9 = digit(9);
  if (d6 > 9 || d7 > 9 || d8 > 9 || d9 > 9) return false;
  int64_t m = d6 * 1000 + d7 * 100 + d8 * 10 + d9;
  size_t k = kPoint;
  for (int64_t scale = 10000; k > 0 && digit(k - 1) <= 9; --k, scale *= 10)
    m += digit(k - 1) * scale;
  bool neg = false;
  if (k > 0 && (F[k - 1] == u'-' || F[k - 1] == u'+')) neg = F[--k] == u'-';
  for (; k > 0; --k)
    if (F[k - 1] != u' ') return false;
  const double v = static_cast<double>(m) / 1e4;
  D = neg ? -v : v;
  return true;
#endif
}

// A value beyond the single range does not parse: it would be no coordinate at all.
void ParseCoord(std::u16string_view S, int32_t From, float& X) {
  double v;
  const std::u16string_view f = Columns(S, From, 10);
  if ((TryParseCoordLayout(f, v) || TryParseShortFixedPoint(f, v, true) ||
       TryParseDouble(f, v, true)) &&
      std::isfinite(static_cast<float>(v)))
    X = static_cast<float>(v);
}

// The line as a view of the reader's copy: valid until the next read.
std::u16string_view ReadLineOrFail(TTextFile& T, TCTFLineReader& Reader, const TBaseObject& Obj) {
  std::u16string_view s;
  if (!Reader.ReadLineView(T, s)) Obj.RaiseFail();
  return s;
}

template <class T>
std::unique_ptr<T> CopyOrFail(const T* From) {
  if (!From) T().RaiseFail();
  return std::make_unique<T>(*From);
}

} // namespace

// ---- TCountsLine ----

std::unique_ptr<TCountsLine> TCountsLine::Copy(const TCountsLine* From, ICountsLineOwner* ACTab) {
  auto c = CopyOrFail(From);
  c->CTab = ACTab;
  return c;
}

std::unique_ptr<TCountsLine> TCountsLine::Read(TTextFile& T, TCTFLineReader& Reader,
                                               ICountsLineOwner* ACTab) {
  auto c = std::make_unique<TCountsLine>(ACTab);
  const std::u16string_view s = ReadLineOrFail(T, Reader, *c);
  ParseIntColumns(s, 1, 3, c->Atoms);
  ParseIntColumns(s, 4, 3, c->Bonds);
  ParseIntColumns(s, 7, 3, c->AtomLists);
  c->Obsolete = Columns(s, 10, 3);
  int32_t chiral;
  if (ParseIntColumns(s, 13, 3, chiral)) c->Chiral = chiral == 1;
  ParseIntColumns(s, 16, 3, c->STexts);
  ParseIntColumns(s, 19, 3, c->ReactComponents);
  ParseIntColumns(s, 22, 3, c->Reactants);
  ParseIntColumns(s, 25, 3, c->Products);
  ParseIntColumns(s, 28, 3, c->Intermediates);
  ParseIntColumns(s, 31, 3, c->Props);
  c->Version = Columns(s, 34, 6);
  return c;
}

void TCountsLine::RemoveMEndProp() {
  if (!CTab) return;
  if (TPropertiesBlock* b = CTab->PropertiesBlock())
    if (TMolProperty* p = b->FindProperty(MEndKey)) b->Free(p);
}

void TCountsLine::InsertMEndProp() {
  if (!CTab) return;
  if (!CTab->PropertiesBlock()) CTab->SetPropertiesBlock(std::make_unique<TPropertiesBlock>(1, 10));
  RemoveMEndProp();
  if (TPropertiesBlock* b = CTab->PropertiesBlock()) b->Add(TMolProperty::InitMEnd());
}

void TCountsLine::AdjustCounts() {
  if (!CTab) return;
  Atoms = CTab->AtomLineCount();
  Bonds = CTab->BondLineCount();
  AtomLists = CTab->AtomListLineCount();
  STexts = CTab->TextLineCount() / 2;
  if (Props != MaxCountField) {
    TPropertiesBlock* b = CTab->PropertiesBlock();
    Props = b ? b->LineCount() : 0;
  }
}

std::u16string TCountsLine::GetText() const {
  // A wider count would push the version out of columns 34-39.
  auto capped = [](int32_t N) { return std::min(N, MaxCountField); };
  std::u16string s;
  AppendIntField(s, Atoms, 3);
  AppendIntField(s, Bonds, 3);
  AppendIntField(s, capped(AtomLists), 3);
  s += Obsolete;
  AppendIntField(s, Chiral ? 1 : 0, 3);
  AppendIntField(s, capped(STexts), 3);
  AppendIntField(s, ReactComponents, 3);
  AppendIntField(s, Reactants, 3);
  AppendIntField(s, Products, 3);
  AppendIntField(s, Intermediates, 3);
  AppendIntField(s, ExtendedMolfile() ? MaxCountField : capped(Props), 3);
  s += Version;
  return s;
}

void TCountsLine::Write(TTextFile& T) {
  if (ExtendedMolfile() && CTab && CTab->HasV3000Table())
    RemoveMEndProp();
  else
    InsertMEndProp();
  AdjustCounts();
  WritePlainLine(T, GetText());
}

// ---- TAtomLine ----

std::unique_ptr<TAtomLine> TAtomLine::Copy(const TAtomLine* From) { return CopyOrFail(From); }

std::unique_ptr<TAtomLine> TAtomLine::Read(TTextFile& T, TCTFLineReader& Reader) {
  auto a = std::make_unique<TAtomLine>();
  a->ReadFrom(T, Reader);
  return a;
}

void TAtomLine::ReadFrom(TTextFile& T, TCTFLineReader& Reader) {
  const std::u16string_view s = ReadLineOrFail(T, Reader, *this);
  if (s.size() < kMinAtomLineLen) RaiseFail();
  ParseCoord(s, 1, X);
  ParseCoord(s, 11, Y);
  ParseCoord(s, 21, Z);
  Symbol = Columns(s, 32, 3);
  // Most atom lines end in zeros only: the fields keep their zeros.
  const std::u16string_view tail = Columns(s, 35, static_cast<int32_t>(kZeroTail.size()));
  if (tail.size() == kZeroTail.size() &&
      std::memcmp(tail.data(), kZeroTail.data(), sizeof(char16_t) * kZeroTail.size()) == 0)
    return;
  ParseIntColumns(s, 35, 2, MassDiff);
  int32_t col = kAtomTailFrom;
  for (auto field : kAtomTail) {
    ParseIntColumns(s, col, 3, this->*field);
    col += 3;
  }
}

std::u16string TAtomLine::GetText() const {
  std::u16string s;
  AppendFloatField(s, 10, 4, X);
  AppendFloatField(s, 10, 4, Y);
  AppendFloatField(s, 10, 4, Z);
  s += u' ';
  AppendTextField(s, Symbol, 3, false);
  AppendIntField(s, MassDiff, 2);
  for (auto field : kAtomTail) AppendIntField(s, this->*field, 3);
  return s;
}

void TAtomLine::SetCoordsFromAtom(const TAtom* Atom, bool RealCoords, float YMin, float XMin,
                                  float XYScale) {
  if (!Atom) return;
  if (RealCoords) {
    X = static_cast<float>(double(XYScale) * Atom->Xr);
    Y = static_cast<float>(-double(XYScale) * Atom->Yr);
    Z = static_cast<float>(double(XYScale) * Atom->Zr);
  } else {
    X = static_cast<float>(double(XYScale) * (double(Atom->X) - XMin));
    Y = static_cast<float>(-double(XYScale) * (double(Atom->Y) - YMin));
  }
}

void TAtomLine::Write(TTextFile& T) const { WritePlainLine(T, GetText()); }

// ---- TBondLine ----

std::unique_ptr<TBondLine> TBondLine::Copy(const TBondLine* From) { return CopyOrFail(From); }

std::unique_ptr<TBondLine> TBondLine::Read(TTextFile& T, TCTFLineReader& Reader) {
  auto b = std::make_unique<TBondLine>();
  b->ReadFrom(T, Reader);
  return b;
}

void TBondLine::ReadFrom(TTextFile& T, TCTFLineReader& Reader) {
  const std::u16string_view s = ReadLineOrFail(T, Reader, *this);
  ParseIntColumns(s, 1, 3, FirstAtom);
  ParseIntColumns(s, 4, 3, SecondAtom);
  ParseIntColumns(s, 7, 3, BondType);
  ParseIntColumns(s, 10, 3, Stereo);
  NotUsed = Columns(s, 13, 3);
  ParseIntColumns(s, 16, 3, Topology);
  ParseIntColumns(s, 19, 3, RCenterStatus);
}

std::u16string TBondLine::GetText() const {
  std::u16string s;
  AppendIntField(s, FirstAtom, 3);
  AppendIntField(s, SecondAtom, 3);
  AppendIntField(s, BondType, 3);
  AppendIntField(s, Stereo, 3);
  s += NotUsed;
  AppendIntField(s, Topology, 3);
  AppendIntField(s, RCenterStatus, 3);
  return s;
}

void TBondLine::Write(TTextFile& T) const { WritePlainLine(T, GetText()); }
