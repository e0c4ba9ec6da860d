/*
 * Molecules that keep their coordinates in an array beside the atoms, in space or in the plane,
 * and a variant that adds lists of atom labels and radicals. Point i belongs to atom number i + 1;
 * the array can be shorter than the atom list, so code here takes the smaller count or treats a
 * null from Coord as a missing point. The molecule proper is stored and loaded through
 * MolStoredFormHook, while points, labels and radicals are written and read here. Sections follow
 * each other in a fixed order that storing and loading must share.
 */
#include "molecule/coordmol.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "core/basestream.h"
#include "core/memstreams.h"
#include "molecule/mol_data.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molhooks.h"

namespace {

// The length to which Scale2A brings the bond length it is given.
constexpr double StdBondLength = 1.33;
// Three 4-byte floats. The 64-bit type keeps the product with an atom count from overflowing.
constexpr int64_t Stored3DPointSize = 12;
constexpr int64_t StoredRadicalSize = 3;
// A label block has at least its length word, so this gives the smallest size that a number of
// labels can take.
constexpr int64_t WordBlockHeaderSize = 2;
constexpr int32_t LabelListLimit = 10, LabelListDelta = 10;
constexpr int32_t RadicalListLimit = 3, RadicalListDelta = 3;

// The stored-form hook, refused while it is empty.
void RunStoredForm(TMolecule& Mol, TBaseStream& S, TMolStoredFormOp Op) {
  if (!MolStoredFormHook) Mol.RaiseFail();
  MolStoredFormHook(Mol, S, Op);
}

// Use is indexed by atom number; an atom beyond its end counts as not selected.
bool Selected(const TDynInt32Array& Use, int32_t L, int32_t AtomNum) {
  return AtomNum >= 0 && static_cast<size_t>(AtomNum) < Use.size() && Use[AtomNum] == L;
}

// One point per atom as stored; false when the stream cannot hold them (its status then
// set) or fails on the way.
bool ReadPoints(TBaseStream& S, int32_t Count, std::vector<T3DRPoint>& Points) {
  // Checked before the resize, so a damaged count cannot cause a large allocation.
  if (!MolDataCanRead(S, Stored3DPointSize * Count)) return false;
  Points.resize(Count);
  for (T3DRPoint& p : Points) {
    p.X = S.ReadSingle();
    p.Y = S.ReadSingle();
    p.Z = S.ReadSingle();
  }
  return S.Valid();
}

// Half to even, as the drawing coordinates were always rounded; ETrueRound outside the
// 32-bit range (and EInvalidOp for NaN), as every other rounding of the system.
int32_t RoundHalfEven(double X) {
  // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
  // gives 4.
  const double r = std::nearbyint(X);
  // Written as a negated range test because NaN fails each comparison and so also reaches
  // TrueRound, which raises the error.
  if (!(r >= INT32_MIN + 1.0 && r <= INT32_MAX)) return TrueRound(X);
  return static_cast<int32_t>(r);
}

// An int16 count of the list's items (0 for no list), then each item.
template <class C, class F>
void StoreCountedItems(TBaseStream& S, const C* List, F StoreItem) {
  // Null entries are left out of the count as well as of the items, so the two agree. The caller
  // must make sure that the number fits 16 bits.
  int16_t n = 0;
  if (List)
    for (auto* p : *List)
      if (p) ++n;
  S.WriteInt16(n);
  if (List)
    for (auto* p : *List)
      if (p) StoreItem(*p);
}

} // namespace

// ---- T3DCoordMolecule ----

std::unique_ptr<T3DCoordMolecule> T3DCoordMolecule::MakeCopy(const T3DCoordMolecule* Mol) {
  return TMolecule::MakeCopy<T3DCoordMolecule>(Mol);
}

std::unique_ptr<T3DCoordMolecule> T3DCoordMolecule::CopyMolecule(const TMolecule* M) {
  return TMolecule::MakeCopy<T3DCoordMolecule>(M);
}

std::unique_ptr<TMolecule> T3DCoordMolecule::MakeSelfCopy() const {
  return TMolecule::MakeCopy<T3DCoordMolecule>(this);
}

// Takes the real coordinates where an atom has them, otherwise the integer drawing position with Z
// = 0: an atom drawn at 10, 20 gets the point (10, 20, 0).
bool T3DCoordMolecule::CopyAddData(const TMolecule* M) {
  return CopyAddDataWithPoints(M, [](const TAtom& a) {
    return a.HasRealCoord ? T3DRPoint{a.Xr, a.Yr, a.Zr}
                          : T3DRPoint{static_cast<float>(a.X), static_cast<float>(a.Y), 0};
  });
}

void T3DCoordMolecule::Load3DFromStream(TBaseStream& S) {
  // The molecule comes first, because its atom count tells how many points follow.
  RunStoredForm(*this, S, TMolStoredFormOp::msfLoad);
  // The point array cannot hold more atoms; refuse before reading any point.
  if (!S.Valid() || AtomsCount() > MaxCoordPoints) RaiseFail();
  ResizeCoordArray(AtomsCount());
  Load3DCoords(S);
}

void T3DCoordMolecule::Store(TBaseStream& S, bool DoStoreAddData) {
  RunStoredForm(*this, S,
                DoStoreAddData ? TMolStoredFormOp::msfStoreWithAddData : TMolStoredFormOp::msfStore);
  Store3DCoords(S);
}

void T3DCoordMolecule::Store3DCoords(TBaseStream& S) const {
  for (int32_t i = 0; i < AtomsCount(); ++i) {
    const T3DRPoint* p = Coord(i);
    // A missing point is written as zeros: the reader expects one point for each atom.
    const T3DRPoint v = p ? *p : T3DRPoint{};
    S.WriteSingle(v.X);
    S.WriteSingle(v.Y);
    S.WriteSingle(v.Z);
  }
}

// Reads into a local array, so a failure leaves the present points as they were. The array only
// grows here; points beyond the atom count stay.
void T3DCoordMolecule::Load3DCoords(TBaseStream& S) {
  const int32_t n = AtomsCount();
  std::vector<T3DRPoint> points;
  if (n > MaxCoordPoints || !ReadPoints(S, n, points)) RaiseFail();
  if (FCoord.Count() < n) FCoord.Resize(n);
  std::copy(points.begin(), points.end(), FCoord.Points.begin());
}

std::unique_ptr<T3DCoordMolecule> T3DCoordMolecule::ExtractEx(T3DCoordMolecule* M,
                                                              const TDynInt32Array& Use,
                                                              int32_t L) {
  auto m = std::make_unique<T3DCoordMolecule>();
  m->DoExtractEx(M, Use, L, true, TCorrectMolHWhenExtract::cmhwe_Default);
  // MoveCoords applies the same selection in ascending atom order. The points fit only as long as
  // the extraction keeps that order too.
  m->MoveCoords(M, Use, L);
  return m;
}

std::unique_ptr<T3DCoordMolecule> T3DCoordMolecule::Extract(T3DCoordMolecule* M,
                                                            const IntVector& Use, int32_t L) {
  // The fixed array marks atoms 1..255 only; a larger molecule cannot be described by it.
  if (M && M->AtomsCount() > MaxStructureAtoms()) throw EFail(M);
  return ExtractEx(M, IntVectorToDyn(Use, static_cast<int32_t>(Use.size())), L);
}

// Replaces the points by those of the selected atoms of M, closed up: with Use {0, 1, 2, 1} and L
// = 1, the points of atoms 1 and 3 become points 0 and 1. A null M leaves no points.
void T3DCoordMolecule::MoveCoords(const T3DCoordMolecule* M, const TDynInt32Array& Use,
                                  int32_t L) {
  std::vector<T3DRPoint> points;
  if (M)
    for (int32_t a = 1; a <= M->AtomsCount(); ++a)
      if (Selected(Use, L, a)) {
        const T3DRPoint* p = M->Coord(a - 1);
        // An atom without a point still takes a place, otherwise the points after it would move to
        // the wrong atoms.
        points.push_back(p ? *p : T3DRPoint{});
      }
  if (static_cast<int32_t>(points.size()) > MaxCoordPoints) points.resize(MaxCoordPoints);
  FCoord.Points = std::move(points);
}

void T3DCoordMolecule::Scale(double aMult) {
  for (T3DRPoint& p : FCoord.Points) {
    p.X = static_cast<float>(p.X * aMult);
    p.Y = static_cast<float>(p.Y * aMult);
    p.Z = static_cast<float>(p.Z * aMult);
  }
}

// Scales so that a length of PixBondLen becomes StdBondLength: 26.6 gives the factor 1.33 / 26.6 =
// 0.05.
void T3DCoordMolecule::Scale2A(double PixBondLen) {
  // A length close to zero would make the factor huge or infinite, so 1 is used instead.
  if (std::fabs(PixBondLen) < RZero) PixBondLen = 1;
  Scale(StdBondLength / PixBondLen);
}

// Measures the mean bond length from the points and hands it to Scale2A. Without a measurable bond
// the size is left alone.
void T3DCoordMolecule::AdjustMolSize() {
  double sum = 0;
  int32_t bonds = 0;
  for (int32_t a = 1; a <= AtomsCount(); ++a) {
    const T3DRPoint* p = Coord(a - 1);
    for (const TNeighbour& e : AtomOf(a)->NB) {
      // A bond is listed at both of its atoms; counting it from the lower number takes it once.
      if (e.N <= a) continue;
      const T3DRPoint* q = Coord(e.N - 1);
      if (!p || !q) continue;
      const double dx = double(p->X) - q->X, dy = double(p->Y) - q->Y, dz = double(p->Z) - q->Z;
      sum += std::sqrt(dx * dx + dy * dy + dz * dz);
      ++bonds;
    }
  }
  if (bonds > 0) Scale2A(sum / bonds);
}

// ---- T2DCoordMolecule ----

std::unique_ptr<T2DCoordMolecule> T2DCoordMolecule::MakeCopy(const TMolecule* Mol) {
  return TMolecule::MakeCopy<T2DCoordMolecule>(Mol);
}

std::unique_ptr<T2DCoordMolecule> T2DCoordMolecule::Copy3DCoord(const T3DCoordMolecule* Mol) {
  auto m = MakeCopy(Mol);
  // The two arrays may differ in length, so only the common part is overwritten, with X and Y
  // taken from the space points and Z dropped. Mol must not be null.
  const int32_t n = std::min(m->FCoord.Count(), Mol->FCoord.Count());
  for (int32_t i = 0; i < n; ++i) {
    const T3DRPoint& p = Mol->FCoord.Points[i];
    m->FCoord.Points[i] = TRPoint{p.X, p.Y};
  }
  return m;
}

bool T2DCoordMolecule::CopyAddData(const TMolecule* M) {
  return CopyAddDataWithPoints(
      M, [](const TAtom& a) { return TRPoint{static_cast<float>(a.X), static_cast<float>(a.Y)}; });
}

// Writes scaled points into the atoms of aM, matched by index as far as both molecules and the
// points reach. With Scale 2 a coordinate of 1.25 becomes 2.5: the drawing position gets 2, while
// a real coordinate keeps 2.5.
void T2DCoordMolecule::CopyCoordToTMolecule(TMolecule* aM, double Scale) const {
  if (!aM) return;
  const int32_t n = std::min({aM->AtomsCount(), AtomsCount(), FCoord.Count()});
  for (int32_t i = 0; i < n; ++i) {
    TAtom* a = aM->AtomPtr(i);
    const TRPoint& p = FCoord.Points[i];
    const double x = Scale * p.X, y = Scale * p.Y;
    // Rounding raises an error when the scaled value does not fit 32 bits; atoms handled before
    // that keep their new positions.
    a->X = RoundHalfEven(x);
    a->Y = RoundHalfEven(y);
    // Real coordinates are updated only where the atom already has them, so that they agree with
    // the drawing; the others do not gain any.
    if (a->HasRealCoord) {
      a->Xr = static_cast<float>(x);
      a->Yr = static_cast<float>(y);
      a->Zr = 0;
    }
  }
}

// NewNumbs gives the new number of each old atom, 0 for a removed one. With {0, 1, 0, 2} two atoms
// are kept, and the old points 0 and 2 become points 0 and 1.
void T2DCoordMolecule::RecalcAdditionalAtomNumbers(const TDynInt32Array& NewNumbs) {
  TMolecule::RecalcAdditionalAtomNumbers(NewNumbs);
  int32_t kept = 0;
  for (size_t i = 1; i < NewNumbs.size(); ++i)
    if (NewNumbs[i] != 0) ++kept;
  kept = std::min(kept, MaxCoordPoints);
  std::vector<TRPoint> points(kept);
  for (size_t i = 1; i < NewNumbs.size(); ++i) {
    const TRPoint* p = Coord(static_cast<int32_t>(i) - 1);
    const int32_t to = NewNumbs[i];
    // The bounds also drop numbers above the point limit, to which kept was cut.
    if (p && to >= 1 && to <= kept) points[to - 1] = *p;
  }
  FCoord.Points = std::move(points);
}

// ---- T3DCoordMoleculeWithLists ----

void T3DCoordMoleculeWithLists::SetLabelStr(int32_t N, std::u16string_view LabelStr,
                                            bool Reversed, int32_t LabPos) {
  // The old label has to go first: inserting a second label for the same atom would free the new
  // one and keep the old. With an empty string this is all that happens, so it serves as removal.
  ClearLabelStr(N);
  if (LabelStr.empty()) return;
  try {
    // The list is made only when there is a label to hold, since its mere presence makes
    // CreateVerInfo announce a label section.
    if (!LabelList) LabelList = std::make_unique<TNumStringColl>(LabelListLimit, LabelListDelta);
    LabelList->InsertOrFree(TNumStringColl::ToItem(new TLabelItem(N, LabelStr, Reversed, LabPos)));
  } catch (const EFail&) {
    // No label then.
  }
}

void T3DCoordMoleculeWithLists::SetRadical(int32_t N, TRadicalType RadType) {
  // As with labels, the old entry must make room or the new one would be dropped; rt_None just
  // removes it.
  ClearRadical(N);
  if (RadType == rt_None) return;
  try {
    if (!RadicalList)
      RadicalList = std::make_unique<TNumRadicalColl>(RadicalListLimit, RadicalListDelta);
    RadicalList->InsertOrFree(TNumRadicalColl::ToItem(new TRadicalItem(N, RadType)));
  } catch (const EFail&) {
    // No radical then.
  }
}

void T3DCoordMoleculeWithLists::ClearLabelStr(int32_t N) {
  if (!LabelList) return;
  // Only the entry goes; the list stays even when it becomes empty.
  if (TNumString* p = LabelList->SearchAtom(N)) LabelList->Free(p);
}

void T3DCoordMoleculeWithLists::ClearRadical(int32_t N) {
  if (!RadicalList) return;
  if (TRadicalItem* p = RadicalList->SearchAtom(N)) RadicalList->Free(p);
}

void T3DCoordMoleculeWithLists::FillListsFromMol(const TMolecule* M) {
  if (!M) return;
  for (int32_t i = 0; i < M->AtomsCount(); ++i) {
    const TAtom* a = M->AtomPtr(i);
    if (!a) continue;
    // The lists are keyed by the 0-based atom index, unlike the 1-based atom numbers used
    // elsewhere.
    if (!a->LongName.empty()) SetLabelStr(i, a->LongName, false, 0);
    // The range is checked before the cast, so other stored values do not become list entries.
    if (a->RadicalType >= rt_MonoRad && a->RadicalType <= rt_TripletBiRad)
      SetRadical(i, static_cast<TRadicalType>(a->RadicalType));
  }
}

void T3DCoordMoleculeWithLists::CreateVerInfo(int32_t& FutVer) {
  FutVer = nv3DCoords | nvAddData;
  // Presence counts, not content: an empty list still gets its section, stored with a count of 0.
  if (LabelList) FutVer |= nvLabels;
  if (RadicalList) FutVer |= nvRadicals;
}

void T3DCoordMoleculeWithLists::StoreNewData(TBaseStream& S, int32_t FutVer) {
  // Refusals come before the first byte is written.
  if ((FutVer & nvAddData) && !MolStoredFormHook) RaiseFail();
  // Both counts are stored as int16, so longer lists are refused.
  if (TColl::GetCount(LabelList.get()) > INT16_MAX || TColl::GetCount(RadicalList.get()) > INT16_MAX)
    RaiseFail();
  if (FutVer & nvLabels)
    StoreCountedItems(S, LabelList.get(), [&S](const TNumString& p) {
      // Each label goes into a block with its own length, which lets the reader cut out one record
      // and continue after it.
      int64_t pos;
      StartStoreWordBlock(S, pos);
      if (auto* l = dynamic_cast<const TLabelItem*>(&p))
        l->Store(S);
      else
        TLabelItem(p.N, p.S, false, 0).Store(S);
      EndStoreWordBlock(S, pos);
    });
  if (FutVer & nvRadicals)
    StoreCountedItems(S, RadicalList.get(), [&S](const TRadicalItem& p) { p.Store(S); });
  // The order is labels, radicals, points, additional data. LoadNewData must read the same order,
  // as only the flags in FutVer tell which sections are there.
  if (FutVer & nv3DCoords) Store3DCoords(S);
  if (FutVer & nvAddData) RunStoredForm(*this, S, TMolStoredFormOp::msfStoreAddData);
}

namespace {

// A label read from its block alone, so that a damaged or short record cannot reach into
// the data after it; nil when the record cannot be read.
std::unique_ptr<TLabelItem> LoadLabelBlock(TBaseStream& S, int32_t Len) {
  // Len has been checked against the stream by the caller before this allocation.
  std::string bytes(static_cast<size_t>(Len), '\0');
  if (Len > 0) S.Read(bytes.data(), Len);
  TFixedMemStream block(bytes);
  try {
    return TLabelItem::Load(block);
  } catch (const EFail&) {
    // The main stream has already passed the block's bytes, so one unreadable label is lost and
    // loading goes on.
    return nullptr;
  }
}

} // namespace

void T3DCoordMoleculeWithLists::LoadNewData(TBaseStream& S, int32_t FutVer) {
  if ((FutVer & nvAddData) && !MolStoredFormHook) RaiseFail();
  // The sections are first gathered in locals, so a failure while reading them leaves the present
  // lists and points untouched.
  std::unique_ptr<TNumStringColl> labels;
  std::unique_ptr<TNumRadicalColl> radicals;
  std::vector<T3DRPoint> points;
  if (FutVer & nvLabels) {
    const int16_t n = S.ReadInt16();
    // A cheap lower bound: ten labels need at least 20 bytes for their length words. The length of
    // each block is checked again in the loop.
    if (!S.Valid() || n < 0 || !MolDataCanRead(S, WordBlockHeaderSize * n)) RaiseFail();
    for (int32_t i = 0; i < n; ++i) {
      int64_t pos;
      int32_t len;
      StartLoadWordBlock(S, pos, len);
      if (!S.Valid() || !MolDataCanRead(S, len)) RaiseFail();
      if (auto item = LoadLabelBlock(S, len)) {
        if (!labels) labels = std::make_unique<TNumStringColl>(LabelListLimit, LabelListDelta);
        // A second label of the same atom is dropped: the first one counts.
        labels->InsertOrFree(TNumStringColl::ToItem(item.release()));
      }
      EndLoadWordBlock(S, pos, len);
      if (!S.Valid()) RaiseFail();
    }
  }
  if (FutVer & nvRadicals) {
    const int16_t n = S.ReadInt16();
    // Radical records have a fixed size, so this one check covers the whole section.
    if (!S.Valid() || n < 0 || !MolDataCanRead(S, StoredRadicalSize * n)) RaiseFail();
    for (int32_t i = 0; i < n; ++i) {
      std::unique_ptr<TRadicalItem> item;
      try {
        item = TRadicalItem::Load(S);
      } catch (const EFail&) {
        // An unknown radical kind: left out, its three bytes passed.
      }
      if (!S.Valid()) RaiseFail();
      if (item) {
        if (!radicals)
          radicals = std::make_unique<TNumRadicalColl>(RadicalListLimit, RadicalListDelta);
        radicals->InsertOrFree(TNumRadicalColl::ToItem(item.release()));
      }
    }
  }
  if ((FutVer & nv3DCoords) &&
      (AtomsCount() > MaxCoordPoints || !ReadPoints(S, AtomsCount(), points)))
    RaiseFail();
  // A section that is announced but empty clears the old list; one that is not announced leaves it
  // as it is.
  if (FutVer & nvLabels) LabelList = std::move(labels);
  if (FutVer & nvRadicals) RadicalList = std::move(radicals);
  if (FutVer & nv3DCoords) {
    // Grown only when too short, as in Load3DCoords; the copy needs room for one point per atom.
    if (FCoord.Count() < AtomsCount()) FCoord.Resize(AtomsCount());
    std::copy(points.begin(), points.end(), FCoord.Points.begin());
  }
  if (FutVer & nvAddData) {
    // Comes last in the stream, and only after the members above were replaced, so a failure from
    // here on no longer restores the old lists and points.
    RunStoredForm(*this, S, TMolStoredFormOp::msfLoadAddData);
    if (!S.Valid()) RaiseFail();
  }
}

// Moves the points, labels and radicals into the atoms themselves. List entries whose index lies
// outside the atom list are skipped.
void T3DCoordMoleculeWithLists::PackAddData2Molecule(bool RemoveSourceData) {
  // Real coordinates would not fit the atoms' Markush and charge drawings.
  if (TColl::IsEmpty(SpecialBondsOrNil()) && TColl::IsEmpty(MonomersOrNil()) &&
      TColl::IsEmpty(DistrChargesOrNil())) {
    // The points are 0-based and SetAtomRealCoord takes the atom number, hence i + 1.
    const int32_t n = std::min(AtomsCount(), FCoord.Count());
    for (int32_t i = 0; i < n; ++i) SetAtomRealCoord(i + 1, FCoord.Points[i]);
  }
  if (LabelList)
    for (TNumString* p : *LabelList)
      if (p && p->N >= 0 && p->N < AtomsCount()) SetLongName(p->N + 1, p->S);
  if (RadicalList)
    for (TRadicalItem* p : *RadicalList)
      if (p && p->AtomNum >= 0 && p->AtomNum < AtomsCount())
        AtomPtr(p->AtomNum)->RadicalType = p->RadType;
  // Only the lists are dropped; the point array stays in either case.
  if (RemoveSourceData) {
    LabelList.reset();
    RadicalList.reset();
  }
}
