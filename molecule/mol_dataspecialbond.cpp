/*
 * Implements a bond between two atom lists with its binary and text forms, copying, comparison and
 * geometry, plus a collection that shifts, scales and renumbers its bonds. Bits in FBondType
 * decide how each end is read, and the Markush queries combine them with the atom counts. The grid
 * calculator is derived state: loading, parsing, copying and building a sequence fill the fields
 * first and call UpdateGridCalc last. Renumbering runs from the collection into each bond, whose
 * answer decides whether it stays.
 */
#include "molecule/mol_dataspecialbond.h"

#include <cmath>
#include <utility>

#include "core/zyxstr.h"

namespace {

// Each bit announces an optional part of the stored chunk, so Store and Load must agree on the
// values. BondConn has no bit because it is written unconditionally.
enum : uint8_t {
  sfAtoms1 = 0x01,
  sfAtoms2 = 0x02,
  sfDrawStyle = 0x04,
  sfLabel1 = 0x08,
  sfLabel2 = 0x10,
  sfBondType = 0x20,
  sfBioSequence = 0x40,
};

} // namespace

TMolDataSpecialBond::TMolDataSpecialBond(int32_t aBondConn)
    : BondConn(aBondConn), FAtoms1(std::make_unique<TMolDataAtomsList>()),
      FAtoms2(std::make_unique<TMolDataAtomsList>()) {}

TMolDataSpecialBond::~TMolDataSpecialBond() = default;

// An existing calculator is kept while the bond is still a sequence, so pointers from BsqGridCalc
// stay valid across such a call.
void TMolDataSpecialBond::UpdateGridCalc() {
  if (!IsBioSequence())
    GCalc.reset();
  else if (!GCalc)
    GCalc = std::make_unique<TBioSeqGridCalculator>(this);
}

std::unique_ptr<TMolDataSpecialBond>
TMolDataSpecialBond::CreateFromString(std::u16string_view asString) {
  auto b = std::make_unique<TMolDataSpecialBond>(0);
  std::u16string lists[2];
  // Unknown keys and numbers that do not parse match no branch, so the field keeps its default.
  SplitMolDataText(asString, 2, lists, [&](const std::u16string& K, const std::u16string& V) {
    int32_t i;
    uint8_t u;
    float f;
    if (K == u"BC" && TryParseInt(V, i))
      b->BondConn = i;
    else if (K == u"DS" && TryParseInt(V, i))
      b->DrawStyleID = i;
    else if (K == u"L1")
      b->Label1 = V;
    else if (K == u"L2")
      b->Label2 = V;
    else if (K == u"BT" && TryParseByte(V, u))
      b->FBondType = u;
    else if (K == u"BO" && TryParseByte(V, u))
      b->BsqOptions = u;
    else if (K.size() == 2 && (K[0] == u'X' || K[0] == u'Y' || K[0] == u'Z') &&
             (K[1] == u'1' || K[1] == u'2') && TryParseSingle(V, f)) {
      // The row is the end and the column the axis: for Y2, u'2' - u'1' = 1 and u'Y' - u'X' = 1,
      // which selects &b->Y2.
      float* end[2][3] = {{&b->X1, &b->Y1, &b->Z1}, {&b->X2, &b->Y2, &b->Z2}};
      *end[K[1] - u'1'][K[0] - u'X'] = f;
    }
  });
  b->FAtoms1->SetasString(lists[0]);
  b->FAtoms2->SetasString(lists[1]);
  // Has to follow the parsing, since a BT item may set the sequence bit.
  b->UpdateGridCalc();
  return b;
}

std::unique_ptr<TMolDataSpecialBond>
TMolDataSpecialBond::CreateBioSequence(std::span<const int32_t> SeqAtoms) {
  auto b = std::make_unique<TMolDataSpecialBond>(0);
  b->FBondType = btBioSequence;
  // The lists take 16-bit atom numbers and the cast keeps only the low 16 bits, so callers must
  // pass numbers up to 65535.
  for (int32_t a : SeqAtoms) b->FAtoms1->Insert(static_cast<uint16_t>(a));
  b->UpdateGridCalc();
  return b;
}

std::unique_ptr<TMolDataSpecialBond> TMolDataSpecialBond::Load(TBaseStream& S) {
  auto b = std::make_unique<TMolDataSpecialBond>(0);
  LoadMolDataChunk(S, [&](uint8_t flags) {
    // The reads must mirror the order of the writes in Store. Coordinates travel with the atoms of
    // their end, so without the bit they stay 0.
    if (flags & sfAtoms1) {
      b->FAtoms1->LoadList(S);
      b->X1 = S.ReadSingle(), b->Y1 = S.ReadSingle(), b->Z1 = S.ReadSingle();
    }
    if (flags & sfAtoms2) {
      b->FAtoms2->LoadList(S);
      b->X2 = S.ReadSingle(), b->Y2 = S.ReadSingle(), b->Z2 = S.ReadSingle();
    }
    b->BondConn = S.ReadInt32();
    if (flags & sfDrawStyle) b->DrawStyleID = S.ReadInt32();
    if (flags & sfLabel1) b->Label1 = S.ReadString();
    if (flags & sfLabel2) b->Label2 = S.ReadString();
    if (flags & sfBondType) b->FBondType = S.ReadByte();
    if (flags & sfBioSequence) b->BsqOptions = S.ReadByte();
  });
  b->UpdateGridCalc();
  return b;
}

void TMolDataSpecialBond::Store(TBaseStream& S) const {
  uint8_t flags = 0;
  if (FAtoms1->Count() > 0) flags |= sfAtoms1;
  if (FAtoms2->Count() > 0) flags |= sfAtoms2;
  // Only a positive ID is written; zero or a negative one loads back as 0.
  if (DrawStyleID > 0) flags |= sfDrawStyle;
  if (!Label1.empty()) flags |= sfLabel1;
  if (!Label2.empty()) flags |= sfLabel2;
  if (FBondType != 0) flags |= sfBondType;
  // Options are written for sequences alone; other bonds load with BsqOptions 0.
  if (IsBioSequence()) flags |= sfBioSequence;
  S.StartStore(flags);
  if (flags & sfAtoms1) {
    FAtoms1->Store(S);
    S.WriteSingle(X1), S.WriteSingle(Y1), S.WriteSingle(Z1);
  }
  if (flags & sfAtoms2) {
    FAtoms2->Store(S);
    S.WriteSingle(X2), S.WriteSingle(Y2), S.WriteSingle(Z2);
  }
  S.WriteInt32(BondConn);
  if (flags & sfDrawStyle) S.WriteInt32(DrawStyleID);
  if (flags & sfLabel1) S.WriteString(Label1);
  if (flags & sfLabel2) S.WriteString(Label2);
  if (flags & sfBondType) S.WriteByte(FBondType);
  if (flags & sfBioSequence) S.WriteByte(BsqOptions);
  S.EndStore();
}

std::unique_ptr<TMolDataSpecialBond> TMolDataSpecialBond::Copy(const TMolDataSpecialBond& Bond) {
  auto b = std::make_unique<TMolDataSpecialBond>(Bond.BondConn);
  b->CopyFrom(&Bond);
  return b;
}

bool TMolDataSpecialBond::CopyFrom(const TMolDataSpecialBond* Bond) {
  if (!Bond) return false;
  if (Bond == this) return true;
  BondConn = Bond->BondConn;
  FAtoms1->CopyFrom(Bond->FAtoms1.get(), false);
  FAtoms2->CopyFrom(Bond->FAtoms2.get(), false);
  DrawStyleID = Bond->DrawStyleID;
  Label1 = Bond->Label1, Label2 = Bond->Label2;
  X1 = Bond->X1, Y1 = Bond->Y1, Z1 = Bond->Z1, X2 = Bond->X2, Y2 = Bond->Y2, Z2 = Bond->Z2;
  FBondType = Bond->FBondType;
  BsqOptions = Bond->BsqOptions;
  // The calculator is not taken from the source: each is built for its own bond, and the FBondType
  // just copied decides if one is needed.
  UpdateGridCalc();
  return true;
}

bool TMolDataSpecialBond::IsEqualTo(const TMolDataSpecialBond* B) const {
  if (B == this) return true;
  if (!B) return false;
  // Coordinates match within the tolerance of MolDataNear, the other fields exactly. GCalc is left
  // out because it follows from the type.
  return FAtoms1->SameEntries(*B->FAtoms1) && FAtoms2->SameEntries(*B->FAtoms2) &&
         BondConn == B->BondConn && DrawStyleID == B->DrawStyleID && Label1 == B->Label1 &&
         Label2 == B->Label2 && MolDataNear(X1, B->X1) && MolDataNear(Y1, B->Y1) &&
         MolDataNear(Z1, B->Z1) && MolDataNear(X2, B->X2) && MolDataNear(Y2, B->Y2) &&
         MolDataNear(Z2, B->Z2) && FBondType == B->FBondType && BsqOptions == B->BsqOptions;
}

void TMolDataSpecialBond::ShiftBond(float DX, float DY, float DZ) {
  X1 += DX, Y1 += DY, Z1 += DZ, X2 += DX, Y2 += DY, Z2 += DZ;
}

void TMolDataSpecialBond::ScaleBond(float aScaleX, float aScaleY, float aScaleZ, float aDX,
                                    float aDY, float aDZ) {
  // The offset is added before scaling, so it is given in unscaled units: Z 3 with offset -3 and
  // scale 2 gives (3 - 3) * 2 = 0.
  X1 = (X1 + aDX) * aScaleX, Y1 = (Y1 + aDY) * aScaleY, Z1 = (Z1 + aDZ) * aScaleZ;
  X2 = (X2 + aDX) * aScaleX, Y2 = (Y2 + aDY) * aScaleY, Z2 = (Z2 + aDZ) * aScaleZ;
}

void TMolDataSpecialBond::SwapAtoms() {
  // The list objects change places, not their contents: a pointer obtained earlier from Atoms1()
  // belongs to end 2 afterwards.
  std::swap(FAtoms1, FAtoms2);
  std::swap(Label1, Label2);
  std::swap(X1, X2), std::swap(Y1, Y2), std::swap(Z1, Z2);
  // Both bits are read before either is written, or the first setter would destroy the value the
  // second needs. 0x01 becomes 0x02, and the sequence bit is untouched.
  const bool f1 = Ferrocene1(), f2 = Ferrocene2();
  SetFerrocene1(f2);
  SetFerrocene2(f1);
}

bool TMolDataSpecialBond::IsMarkush() const {
  return (Markush1() && FAtoms1->Count() > 1) || (Markush2() && FAtoms2->Count() > 1);
}

TMolDataAtomsList* TMolDataSpecialBond::MarkushShadowAtoms() const {
  // The first end wins if both qualify. The list stays owned by the bond, and null comes back
  // exactly when IsMarkush is false.
  if (Markush1() && FAtoms1->Count() > 1) return FAtoms1.get();
  if (Markush2() && FAtoms2->Count() > 1) return FAtoms2.get();
  return nullptr;
}

TMolDataAtomsList* TMolDataSpecialBond::MarkushGroupAttachAtomList() const {
  // The flag tested is that of the opposite end. With no type bits, {3 4 5} and {9} fail here on
  // the count and the next line returns {9}. Two single atoms also give a list, the first one,
  // although IsMarkush is false.
  if (Markush2() && FAtoms1->Count() == 1) return FAtoms1.get();
  if (Markush1() && FAtoms2->Count() == 1) return FAtoms2.get();
  return nullptr;
}

int32_t TMolDataSpecialBond::MarkushGroupAttachAtom() const {
  TMolDataAtomsList* l = MarkushGroupAttachAtomList();
  return l ? l->GetAt(0) : 0;
}

std::u16string TMolDataSpecialBond::CleanMarkushLabel(std::u16string_view L) {
  std::u16string r;
  for (char16_t c : AsciiUpperCase(L))
    if (c == u'+' || c == u'-' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) r += c;
  return r;
}

bool TMolDataSpecialBond::HPlusMarkush() const {
  auto isH = [](const std::u16string& L) {
    const std::u16string c = CleanMarkushLabel(L);
    return c == u"+H" || c == u"H";
  };
  // The label examined belongs to the end opposite the one tested, so Label2 counts only while
  // Markush1 holds.
  return (Markush1() && isH(Label2)) || (Markush2() && isH(Label1));
}

bool TMolDataSpecialBond::RenumAtoms(const TDynInt32Array& Old2New) {
  FAtoms1->RenumAtoms(Old2New);
  FAtoms2->RenumAtoms(Old2New);
  return FAtoms1->Count() > 0 && (FAtoms2->Count() > 0 || IsBioSequence());
}

void TMolDataSpecialBond::SetBsqLinesNumeration(TBioSequenceLinesNumeration Value) {
  if (Value == TBioSequenceLinesNumeration::bslnMixed) return;
  // Clears the two line bits before setting the new ones and keeps the rest: 0x0C with value 2
  // gives 0x0E.
  BsqOptions = static_cast<uint8_t>((BsqOptions & ~boLinesMask) | static_cast<uint8_t>(Value));
}

std::u16string TMolDataSpecialBond::asString() const {
  std::u16string r = FAtoms1->asString() + u"," + FAtoms2->asString();
  auto item = [&r](std::u16string_view K, std::u16string_view V) {
    r += u',';
    r += K;
    r += u'=';
    r += V;
  };
  item(u"BC", IntStr(BondConn));
  if (DrawStyleID != 0) item(u"DS", IntStr(DrawStyleID));
  if (!Label1.empty()) item(u"L1", Label1);
  if (!Label2.empty()) item(u"L2", Label2);
  const std::pair<const char16_t*, float> coords[] = {{u"X1", X1}, {u"Y1", Y1}, {u"Z1", Z1},
                                                      {u"X2", X2}, {u"Y2", Y2}, {u"Z2", Z2}};
  // Zeros are left out because parsing starts from zero coordinates.
  for (const auto& [k, v] : coords)
    if (v != 0) item(k, MolDataFloatText(v));
  if (FBondType != 0) item(u"BT", IntStr(FBondType));
  if (IsBioSequence()) item(u"BO", IntStr(BsqOptions));
  return r;
}

bool TMolDataSpecialBond::IsFirstAtom(int32_t AtomNum) const {
  return AtomNum > 0 && FAtoms1->Count() > 0 && FAtoms1->GetAt(0) == AtomNum;
}

bool TMolDataSpecialBond::IsLastAtom(int32_t AtomNum) const {
  return AtomNum > 0 && FAtoms1->Count() > 0 && FAtoms1->Last() == AtomNum;
}

int32_t TMolDataSpecialBond::AtomPosition(int32_t AtomNum) const {
  return AtomNum > 0 ? FAtoms1->AtomIndex(AtomNum) : -1;
}

// ---- TMolDataSpecialBonds ----

void TMolDataSpecialBonds::ShiftBonds(float DX, float DY, float DZ) {
  for (TMolDataSpecialBond* b : *this)
    if (b) b->ShiftBond(DX, DY, DZ);
}

void TMolDataSpecialBonds::ScaleBonds(float aScaleX, float aScaleY, float aScaleZ, float aDX,
                                      float aDY, float aDZ) {
  for (TMolDataSpecialBond* b : *this)
    if (b) b->ScaleBond(aScaleX, aScaleY, aScaleZ, aDX, aDY, aDZ);
}

void TMolDataSpecialBonds::RenumAtoms(const TDynInt32Array& Old2New) {
  // The predicate does the renumbering itself and returns true for a bond to drop. Null entries
  // are kept.
  DeleteEachThat([&](TMolDataSpecialBond* b) { return b && !b->RenumAtoms(Old2New); });
}
