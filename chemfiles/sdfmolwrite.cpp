/*
 * Builds the MOL or SD record of a molecule, writes it, and works out from the molecule's features
 * which table version it needs. A write goes from TSDFMolecule::Write through MakeSDFRec or
 * RefreshSDF to TSDFRecord::InitMol, TMolFile::InitMol and TCTab::InitMol. The result stays in
 * SDFRec, so a later write can reuse it without looking at the atoms again. An EFail raised while
 * building is kept as text in InitError, then in WriteError, and FailWriting raises it again with
 * that reason.
 */
#include "chemfiles/sdfmolwrite.h"

#include <algorithm>

#include "chemfiles/coll3000.h"
#include "chemfiles/ctabwrite.h"
#include "chemfiles/molfiletext.h"
#include "chemfiles/sdfmol.h"
#include "molecule/atomsubmol.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"

namespace {

// Bonds of a molecule, each once.
int32_t BondCount(const TMolecule& M) {
  int32_t n = 0;
  // Both ends list a bond, so it is counted from its lower-numbered atom. Neighbour numbers start
  // at 1 while AtomPtr starts at 0; an unused slot holds 0 and fails the same test.
  for (int32_t i = 1; i <= M.AtomsCount(); ++i)
    for (const TNeighbour& e : M.AtomPtr(i - 1)->NB)
      if (e.N > i) ++n;
  return n;
}

// Atoms and bonds that the groups held by atoms add when they are expanded, nested ones too.
void AddGroupCounts(const TMolecule& M, int32_t& Atoms, int32_t& Bonds) {
  for (int32_t i = 1; i <= M.AtomsCount(); ++i) {
    const TAtomSubMolecule* sub = AtomSubMol(M.AtomPtr(i - 1));
    if (!sub) continue;
    // The group's own atom gives way to its contents, hence the minus one: a COOH atom holding
    // three atoms and two bonds adds 2 and 2. The bond that attaches the group was already counted
    // in the outer molecule.
    Atoms += sub->AtomsCount() - 1;
    Bonds += BondCount(*sub);
    AddGroupCounts(*sub, Atoms, Bonds);
  }
}

bool TooManyForV2000(TMolecule& Mol) {
  // The copies of multiple groups are written drawn out.
  TMultipleGroupsDrawn drawn(Mol);
  const TMolecule& M = drawn.Molecule();
  int32_t atoms = M.AtomsCount(), bonds = BondCount(M);
  if (atoms > MaxCountField || bonds > MaxCountField) return true;
  AddGroupCounts(M, atoms, bonds);
  return atoms > MaxCountField || bonds > MaxCountField;
}

bool HasMarkushOrDelocBonds(const TMolecule& M, bool Deloc) {
  const TMolDataSpecialBonds* bonds = M.SpecialBondsOrNil();
  if (!bonds) return false;
  for (const TMolDataSpecialBond* b : *bonds) {
    // Bio sequences share this list with the special bonds but set neither feature.
    if (!b || b->IsBioSequence()) continue;
    if (Deloc ? b->IsFerrocene() : b->IsMarkush()) return true;
  }
  return false;
}

const std::u16string kMultipleGroup = u"MUL";
const std::u16string kHeadToTail = u"HT";

} // namespace

// A flag set alike in both modes cancels out in NeedsV3000. A feature that should force V3000 must
// therefore be set in one mode only, as the V3000Mode tests below do.
uint32_t MolfileFeatureFlags(TMolecule& Mol, bool V3000Mode) {
  uint32_t f = 0;
  if (!V3000Mode && TooManyForV2000(Mol)) f |= mffTooManyAtoms;
  for (int32_t i = 1; i <= Mol.AtomsCount(); ++i) {
    const TAtom* a = Mol.AtomPtr(i - 1);
    if (!a->AtomLabel.empty()) f |= mffAtomLabels;
    if (!V3000Mode && AtomMapNumber(Mol, i) > MaxCountField) f |= mffLongAtomMap;
    for (const TNeighbour& e : a->NB) {
      if (e.N <= i) continue;
      const int32_t order = BondOrderCode(e.Conn), kind = BondStereoKind(e.Conn);
      if (kind == 8 || kind == 10 || kind == 11) f |= mffStereoSpecial;
      // The stereo kinds left out here have flags of their own that do not depend on the mode.
      // Conn 139, of kind 13, sets mffCoordination in V2000 mode and nothing in V3000 mode, so it
      // forces V3000.
      if (!V3000Mode && (order == bcRingSpecial || order == bcSpecial) && kind != 8 &&
          kind != 10 && kind != 11 && kind != 18 && kind != 19)
        f |= mffCoordination;
      if (kind == 18) f |= mffKind18;
      if ((order == 2 || order == 6) && kind == 5) f |= mffDoubleKind5;
      if (kind == bsQuadruple) f |= mffQuadruple;
      if ((order == 1 || order == 5) && (kind == 5 || kind == 6)) f |= mffSymmetricWedge;
    }
  }
  if (const TMolDataMonomers* monomers = Mol.MonomersOrNil()) {
    for (const TMolDataMonomer* m : *monomers) {
      if (!m || m->BracketsCount() == 0) continue;
      std::u16string type, subType, subscript;
      int32_t comp = 0;
      SGTypeFromBottomText(m->BottomLabel, V3000Mode, type, subType, comp, subscript);
      if (type == kMultipleGroup && SGConnFromTopText(m->TopLabel) != kHeadToTail)
        f |= mffMultipleNotHT;
    }
  }
  // This check and the two after it read data that only a TSDFMolecule keeps; for a plain
  // TMolecule the cast gives null and the flags stay clear.
  if (const auto* sdf = dynamic_cast<const TSDFMolecule*>(&Mol);
      !V3000Mode && sdf && !sdf->DataValueBeyondV2000().empty())
    f |= mffLongDataValue;
  if (const auto* sdf = dynamic_cast<const TSDFMolecule*>(&Mol);
      !V3000Mode && sdf && !sdf->RGroupDefinitions.empty())
    f |= mffRGroupDefs;
  if (const auto* sdf = dynamic_cast<const TSDFMolecule*>(&Mol);
      !V3000Mode && sdf && !sdf->KeptBeyondV2000().empty())
    f |= mffKeptV3000;
  if (!V3000Mode && HasMarkushOrDelocBonds(Mol, false)) f |= mffMarkush;
  if (!V3000Mode && HasMarkushOrDelocBonds(Mol, true)) f |= mffDelocBonds;
  if (Mol.DistrChargesOrNil() && Mol.DistrChargesOrNil()->Count() > 0) f |= mffDistrCharges;
  // Gated the opposite way from the flags above. NeedsV3000 tests for inequality, so a bit present
  // only in V3000 mode forces that version just the same.
  if (V3000Mode && HasEnhStereoGroupsWithin(Mol)) f |= mffEnhStereo;
  return f;
}

bool NeedsV3000(TMolecule& Mol) {
  // A quadruple bond gives mffQuadruple on both sides, so V2000 will do; an atom map of 1000 gives
  // mffLongAtomMap on the right side only, so V3000 is needed.
  return MolfileFeatureFlags(Mol, true) != MolfileFeatureFlags(Mol, false);
}

// ---- Records of molecules ----

std::unique_ptr<TMolFile> TMolFile::InitMol(TMolecule* Mol, TSDFMolWriteOptionsSet Options) {
  auto mf = std::make_unique<TMolFile>();
  if (!Mol) mf->RaiseFail();
  mf->CTab = TCTab::InitMol(Mol, Options);
  mf->RefreshHeader();
  return mf;
}

std::unique_ptr<TSDFRecord> TSDFRecord::InitMol(TMolecule* Mol, TSDFMolWriteOptionsSet Options) {
  auto rec = std::make_unique<TSDFRecord>();
  rec->fOptions = Options;
  // No molecule gives a record with neither molfile nor error text, whereas a failed build leaves
  // the reason in InitError. Exceptions other than EFail pass through.
  if (!Mol) return rec;
  try {
    rec->MolFile = TMolFile::InitMol(Mol, Options);
  } catch (const EFail& e) {
    rec->MolFile.reset();
    rec->InitError = e.Message();
  }
  return rec;
}

// ---- Writing a TSDFMolecule ----

void TSDFMolecule::MakeSDFRec(TSDFMolWriteOptionsSet Options) {
  // An existing record is kept whatever Options says; rebuilding needs SDFRec emptied first, as
  // RefreshSDF does.
  if (SDFRec) return;
  std::unique_ptr<TSDFRecord> rec = TSDFRecord::InitMol(this, Options);
  // A molecule whose molfile cannot be built has no record: writing it writes nothing and
  // says why.
  WriteError = rec->InitError;
  if (!rec->MolFile) return;
  rec->MolFile->ResfreshDimensionCode();
  SDFRec = std::move(rec);
}

void TSDFMolecule::FailWriting() const {
  if (WriteError.empty()) RaiseFail();
  throw EFail(EFail(this).Message() + u": " + WriteError);
}

void TSDFMolecule::MakeDummySDFRec() {
  // With this empty record in place MakeSDFRec returns at once, so no table is built from the
  // atoms.
  if (!SDFRec) SDFRec = std::make_unique<TSDFRecord>();
}

bool TSDFMolecule::RefreshSDF(TSDFMolWriteOptionsSet Options) {
  // Moved out so that MakeSDFRec finds no record and builds one, yet still at hand to be restored
  // or to pass on its data items.
  std::unique_ptr<TSDFRecord> old = std::move(SDFRec);
  MakeSDFRec(Options);
  if (!SDFRec) {
    // Losing the record would lose its data items: the old one stays.
    SDFRec = std::move(old);
    return false;
  }
  if (!old) return true;
  if (old->ItemCount() > 0) SDFRec->SDFDataItems = std::move(old->SDFDataItems);
  if (old->MolFile) {
    // The rebuilt header took its lines from the molecule; the name and comment of the old record
    // replace them, while the program and time line stays new.
    SDFRec->MolFile->SetMolName(old->MolFile->GetMolName());
    SDFRec->MolFile->SetComment(old->MolFile->GetComment());
  }
  return true;
}

void TSDFMolecule::RefreshSDFCoords() {
  TCTab* t = CTab();
  float scale = 0, xMin = 0, yMin = 0;
  bool real = false;
  if (!t || !ComputeWritingScale(*this, scale, xMin, real, yMin)) return;
  const int32_t n = std::min(AtomsCount(), t->AtomLineCount());
  for (int32_t i = 1; i <= n; ++i) t->AtomLine(i)->SetCoordsFromAtom(AtomOf(i), real, yMin, xMin, scale);
}

void TSDFMolecule::RefreshHeader() {
  if (TMolFile* mf = MolFile()) mf->RefreshHeader();
}

void TSDFMolecule::Write(TTextFile& T, bool WithEnd, TSDFMolWriteOptionsSet Options) {
  // When the record already has these options, MakeSDFRec does nothing and the record goes out as
  // it stands, so edits to the atoms do not show until RefreshSDF is called. Other options force a
  // rebuild, which raises before any text is written if it fails.
  if (!SDFRec || SDFRec->HasOptions(Options)) MakeSDFRec(Options);
  // A record that cannot be rebuilt is not written in its old form either; a file written
  // record by record must not lose one in silence.
  else if (!RefreshSDF(Options)) FailWriting();
  if (!SDFRec) FailWriting();
  SDFRec->Write(T, WithEnd);
}

// ---- For the S-group export ----

std::unique_ptr<TMolFile> MolFileOfMolecule(TMolecule& Mol) {
  std::unique_ptr<TSDFRecord> rec = TSDFRecord::InitMol(&Mol, sExportTo3000Always);
  // A failed build returns null here rather than raising, and its reason in InitError is lost with
  // rec.
  return std::move(rec->MolFile);
}

std::unique_ptr<TMolecule> MoleculeOfResidueAtom(const TAtom& Atom) {
  auto m = std::make_unique<TMolecule>();
  TAtom* a = m->AddAtom(Atom);
  // The copied neighbour numbers refer to atoms of the source molecule, which do not exist in this
  // one.
  a->NB = {};
  const int32_t only[] = {1};
  m->SpecialBonds()->Insert(TMolDataSpecialBond::CreateBioSequence(only).release());
  return m;
}

// ---- Start-up ----

void InitSDFMolWrite() {
  MakeSDFRecHook = [](TSDFMolecule& Mol) {
    Mol.MakeSDFRec(sChooseFormatAutomatically);
    // Moving the record out leaves the molecule without one, so the caller has to store it. The
    // result is null when the build failed, with the reason in WriteError.
    return std::move(Mol.SDFRec);
  };
  LabelMolfileHook = [](TSDFMolecule& Mol, std::u16string_view LongName,
                        std::u16string_view MolfileText) {
    std::unique_ptr<TMolecule> label(MolfileStringToMol(MolfileText, 0).release());
    // Label text that yields no molecule adds nothing.
    if (label) Mol.AddExpandedLabel(LongName, label);
  };
}

void DoneSDFMolWrite() {
  MakeSDFRecHook = nullptr;
  LabelMolfileHook = nullptr;
}
