/*
 * Implements a charge or radical spread over a list of atoms, and the operations that run over a
 * whole collection of them. The charge extends the atom list, so its text and stored forms begin
 * with the list's own form, followed by the charge's fields. Store and Load must agree on flags
 * and field order, as must GetasString and CreateFromString on keys. The collection passes shifts,
 * scales and renumbering on to its items and skips nil entries.
 */
#include "molecule/mol_datacharges.h"

#include <cmath>

#include "core/zyxstr.h"

namespace {

// These bits are part of the stored form, so their values must not change. cfSolid is itself the
// value; the others announce fields that follow the atom list.
enum : uint8_t {
  cfCharge = 0x01,
  cfRadical = 0x02,
  cfDrawStyle = 0x04,
  cfCoords = 0x08,
  cfSolid = 0x10,
};

} // namespace

TMolDataDistrCharge::TMolDataDistrCharge(std::span<const uint16_t> Atoms, int32_t aCharge,
                                         int32_t aRadicalType)
    : TMolDataAtomsList(Atoms), Charge(aCharge), RadicalType(aRadicalType) {}

std::unique_ptr<TMolDataDistrCharge>
TMolDataDistrCharge::CreateFromString(std::u16string_view asString) {
  auto c = std::make_unique<TMolDataDistrCharge>(0, 0);
  std::u16string atoms;
  // Keys arrive upper-cased, so the "Solid" written by GetasString matches SOLID here. A value
  // that does not parse leaves its field at the default. For example "[1 2],CH=-1" gives atoms 1
  // and 2 with charge -1.
  SplitMolDataText(asString, 1, &atoms, [&](const std::u16string& K, const std::u16string& V) {
    int32_t i;
    float f;
    if (K == u"CH" && TryParseInt(V, i))
      c->Charge = i;
    else if (K == u"RT" && TryParseInt(V, i))
      c->RadicalType = i;
    else if (K == u"DS" && TryParseInt(V, i))
      c->DrawStyleID = i;
    else if (K == u"X" && TryParseSingle(V, f))
      c->X = f;
    else if (K == u"Y" && TryParseSingle(V, f))
      c->Y = f;
    else if (K == u"Z" && TryParseSingle(V, f))
      c->Z = f;
    else if (K == u"SOLID" && TryParseInt(V, i))
      c->Solid = i != 0;
  });
  // The atom text is known only after the split has run.
  c->SetasString(atoms);
  return c;
}

std::unique_ptr<TMolDataDistrCharge> TMolDataDistrCharge::Load(TBaseStream& S) {
  auto c = std::make_unique<TMolDataDistrCharge>(0, 0);
  // Fields are read in the order Store writes them; one whose flag is missing keeps the
  // constructed value and takes no bytes.
  LoadMolDataChunk(S, [&](uint8_t flags) {
    c->LoadList(S);
    if (flags & cfCharge) c->Charge = S.ReadInt32();
    if (flags & cfRadical) c->RadicalType = S.ReadInt32();
    if (flags & cfDrawStyle) c->DrawStyleID = S.ReadInt32();
    if (flags & cfCoords) c->X = S.ReadSingle(), c->Y = S.ReadSingle(), c->Z = S.ReadSingle();
    c->Solid = flags & cfSolid;
  });
  return c;
}

void TMolDataDistrCharge::Store(TBaseStream& S) const {
  // Coordinates are written even when all are zero, so their flag is set from the start. A plain
  // charge of 1 thus has flags 0x09, with 4 bytes of charge and 12 of coordinates behind the list.
  uint8_t flags = cfCoords;
  if (Charge != 0) flags |= cfCharge;
  if (RadicalType != 0) flags |= cfRadical;
  if (DrawStyleID > 0) flags |= cfDrawStyle;
  if (Solid) flags |= cfSolid;
  S.StartStore(flags);
  // The qualified call writes the atom list as a chunk nested in this one; an unqualified Store
  // would call this method again.
  TMolDataAtomsList::Store(S);
  if (flags & cfCharge) S.WriteInt32(Charge);
  if (flags & cfRadical) S.WriteInt32(RadicalType);
  if (flags & cfDrawStyle) S.WriteInt32(DrawStyleID);
  S.WriteSingle(X), S.WriteSingle(Y), S.WriteSingle(Z);
  S.EndStore();
}

std::unique_ptr<TMolDataDistrCharge>
TMolDataDistrCharge::Copy(const TMolDataDistrCharge& TheCharge) {
  auto c = std::make_unique<TMolDataDistrCharge>(0, 0);
  c->CopyFrom(&TheCharge);
  return c;
}

bool TMolDataDistrCharge::CopyFrom(const TMolDataDistrCharge* TheCharge) {
  // For nil this charge stays as it is, unlike the atom list's own CopyFrom, which empties the
  // list.
  if (!TheCharge) return false;
  if (TheCharge == this) return true;
  // Zero entries are kept, so that the copy has the same entries as its source.
  TMolDataAtomsList::CopyFrom(TheCharge, false);
  Charge = TheCharge->Charge, RadicalType = TheCharge->RadicalType;
  DrawStyleID = TheCharge->DrawStyleID;
  X = TheCharge->X, Y = TheCharge->Y, Z = TheCharge->Z;
  Solid = TheCharge->Solid;
  return true;
}

bool TMolDataDistrCharge::IsEqualTo(const TMolDataDistrCharge* C) const {
  // More than a shortcut: a NaN coordinate is never near itself, so such a charge equals itself
  // only through this test.
  if (C == this) return true;
  return C && Charge == C->Charge && RadicalType == C->RadicalType &&
         DrawStyleID == C->DrawStyleID && MolDataNear(X, C->X) && MolDataNear(Y, C->Y) &&
         MolDataNear(Z, C->Z) && Solid == C->Solid && SameEntries(*C);
}

void TMolDataDistrCharge::ShiftCharge(float DX, float DY, float DZ) { X += DX, Y += DY, Z += DZ; }

void TMolDataDistrCharge::ScaleCharge(float aScaleX, float aScaleY, float aScaleZ, float aDX,
                                      float aDY, float aDZ) {
  // The offset is added before scaling: X 2 with offset 1 and scale 3 becomes 9, not 7.
  X = (X + aDX) * aScaleX, Y = (Y + aDY) * aScaleY, Z = (Z + aDZ) * aScaleZ;
}

std::u16string TMolDataDistrCharge::GetStrForCompare() const {
  // Two atoms sharing charge 1 give "2(1)". Atom numbers are left out, so renumbering alone does
  // not change the text.
  return IntStr(Count()) + u"(" + IntStr(Charge) + u")";
}

std::u16string TMolDataDistrCharge::GetasString() const {
  std::u16string r = TMolDataAtomsList::GetasString();
  if (Charge != 0) AppendMolDataItem(r, u"CH", IntStr(Charge));
  if (RadicalType != 0) AppendMolDataItem(r, u"RT", IntStr(RadicalType));
  if (DrawStyleID != 0) AppendMolDataItem(r, u"DS", IntStr(DrawStyleID));
  if (X != 0) AppendMolDataItem(r, u"X", MolDataFloatText(X));
  if (Y != 0) AppendMolDataItem(r, u"Y", MolDataFloatText(Y));
  if (Z != 0) AppendMolDataItem(r, u"Z", MolDataFloatText(Z));
  if (Solid) AppendMolDataItem(r, u"Solid", u"1");
  return r;
}

// ---- TMolDataDistrCharges ----

void TMolDataDistrCharges::ShiftCharges(float DX, float DY, float DZ) {
  for (TMolDataDistrCharge* c : *this)
    if (c) c->ShiftCharge(DX, DY, DZ);
}

void TMolDataDistrCharges::ScaleCharges(float aScaleX, float aScaleY, float aScaleZ, float aDX,
                                        float aDY, float aDZ) {
  for (TMolDataDistrCharge* c : *this)
    if (c) c->ScaleCharge(aScaleX, aScaleY, aScaleZ, aDX, aDY, aDZ);
}

std::u16string TMolDataDistrCharges::GetAtomStrForCompare(int32_t NAtom) const {
  std::vector<std::u16string> texts;
  for (TMolDataDistrCharge* c : *this)
    if (c && c->HasAtom(NAtom)) texts.push_back(c->GetStrForCompare());
  // Sorting makes the result independent of the order of the charges in the collection; an atom in
  // no charge gives an empty text.
  return JoinSortedTexts(std::move(texts), u";");
}

void TMolDataDistrCharges::RenumAtoms(const TDynInt32Array& Old2New) {
  // RenumAtoms does its work inside the condition, so it must stay ahead of the Count test. A
  // charge goes only when this renumbering emptied it: with the table {0, -1, 1} a charge on atom
  // 1 is deleted, while one on atoms 1 and 2 stays with atom 1.
  DeleteEachThat(
      [&](TMolDataDistrCharge* c) { return c && c->RenumAtoms(Old2New) && c->Count() == 0; });
}
