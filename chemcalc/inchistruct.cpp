// Structure from InChI: the reverse direction of the InChI binding.
#include <cstring>
#include <memory>
#include <string>

#include "chemcalc/abbrexpand.h"
#include "chemcalc/inchi_dll.h"
#include "chemcalc/masscalc.h"
#include "chemcalc/stereo.h"
#include "chemcalc/stereodescr.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/textfile.h"
#include "containers/zyxlocks.h"
#include "core/zyxstr.h"
#include "core/zyxwinutils.h"
#include "molecule/molhydro.h"
#include "molecule/newcoords.h"
#include "molecule/valence.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "resources/chemcalc_ids.h"

namespace {

using namespace libinchi;

constexpr std::u16string_view TooManyNeighbours = u"Too Many Neighbours";
// The library's 0D stereo types.
constexpr S_CHAR StereoDoubleBond = 1;
constexpr S_CHAR StereoTetrahedral = 2;

std::u16string FromLibText(const char* S) { return S ? plat::AnsiToWide(S) : std::u16string(); }

bool IsListedNonMetal(const std::u16string& Name) {
  static const std::u16string_view names[] = {u"H ", u"B ", u"C ", u"N ", u"O ", u"F ", u"SI", u"P ",
                                              u"S ", u"CL", u"AS", u"SE", u"BR", u"TE", u"I "};
  for (auto n : names)
    if (Name == n) return true;
  return false;
}

int32_t BondCode(S_CHAR Type) {
  switch (Type) {
  case INCHI_BOND_TYPE_NONE: return bcNone;
  case INCHI_BOND_TYPE_DOUBLE: return bcDouble;
  case INCHI_BOND_TYPE_TRIPLE: return bcTriple;
  default: return bcSingle;
  }
}

int32_t RadicalType(S_CHAR Radical) {
  switch (Radical) {
  case INCHI_RADICAL_NONE: return 0;
  case INCHI_RADICAL_SINGLET: return 2;
  case INCHI_RADICAL_TRIPLET: return 3;
  default: return 1;
  }
}

void Apply0DStereo(TSDFMolecule& M, const inchi_OutputStruct& Out) {
  TGlobalStereoParams& params = GetGlobalStereoParams();
  const bool sugar = params.DetectSugarStereoFlag;
  params.DetectSugarStereoFlag = true;
  const int32_t n = M.AtomsCount();
  auto atom = [n](AT_NUM A) { return A >= 0 && A < n ? int32_t(A) + 1 : 0; };
  for (int32_t s = 0; s < Out.num_stereo0D && Out.stereo0D; ++s) {
    const inchi_Stereo0D& e = Out.stereo0D[s];
    // The ranking reads mark 3 of every atom: the marks of an earlier element would rank a
    // later one against the wrong neighbours.
    M.ClearAtomMarks(3);
    for (int32_t k = 0; k < 4; ++k)
      if (int32_t a = atom(e.neighbor[k])) M.SetAtomMark(a, 3, k + 1);
    const int32_t parity = e.parity & 7; // the connected structure's parity
    try {
      if (e.type == StereoDoubleBond) {
        const int32_t n2 = atom(e.neighbor[1]), n3 = atom(e.neighbor[2]);
        TStereoDescriptor d = parity == 1 ? sdZ : parity == 2 ? sdE : sdNone;
        if (parity == 3 && n2 && n3 && BondOrderCode(M.GetBond(n2, n3)) == bcDouble)
          M.SetBond(n2, n3, 70 + bcDouble, true);
        if (d != sdNone && n2) TSGStereoBond(&M, d, n2).FlipNeighbours();
      } else if (e.type == StereoTetrahedral) {
        const int32_t c = atom(e.central_atom);
        TStereoDescriptor d = parity == 1 ? sdS : parity == 2 ? sdR : sdNone;
        if (d != sdNone && c) {
          TRSStereoCenter centre(&M, d, c);
          MarkStereoStates(&M, c);
          centre.SetWedges(DescriptorWedgeSign(parity), 0);
        }
      }
    } catch (const EZYXException&) {
      // An element the drawing cannot show stays without wedges.
    }
  }
  params.DetectSugarStereoFlag = sugar;
  M.ClearAtomMarks(3);
}

} // namespace

std::unique_ptr<TSDFMolecule> InchiOutputToMolecule(const inchi_OutputStruct& Out,
                                                    TMassCalculator& Calc, std::u16string& Message) {
  auto m = std::make_unique<TSDFMolecule>();
  const int32_t n = Out.atom ? Out.num_atoms : 0;
  for (int32_t i = 0; i < n; ++i) {
    const char* el = Out.atom[i].elname;
    m->AddAtom(PadAtomName(plat::AnsiToWide(std::string(el, strnlen(el, 2)))));
  }
  for (int32_t i = 1; i <= n; ++i) {
    const inchi_Atom& src = Out.atom[i - 1];
    TAtom* a = m->AtomPtr(i - 1);
    a->Xr = float(src.x), a->Yr = float(src.y), a->Zr = float(-src.z);
    if (src.isotopic_mass != 0) {
      if (src.isotopic_mass > 9899) {
        Calc.SetFormula(TrimStr(a->Name));
        a->Isotope = Calc.GetNominalMass() + src.isotopic_mass - IsotopicShiftFlag;
      } else {
        a->Isotope = src.isotopic_mass;
      }
    }
    a->RadicalType = RadicalType(src.radical);
    a->Charge = src.charge;
    static const std::u16string_view isoH[] = {u"H ", u"D ", u"T "};
    for (int32_t k = 1; k <= HydrogenIsotopes; ++k)
      if (src.num_iso_H[k] > 0) AddTerminalAtomsAround(m.get(), i, src.num_iso_H[k], isoH[k - 1]);
    const int32_t bonds = std::min<int32_t>(src.num_bonds, MaxBondsPerAtom);
    for (int32_t k = 0; k < bonds; ++k) {
      if (k >= MaxNeighbours) {
        if (Message.empty()) Message = TooManyNeighbours;
        break;
      }
      const int32_t other = src.neighbor[k] + 1;
      if (other >= 1 && other <= n) m->SetBond(i, other, BondCode(src.bond_type[k]), true);
    }
  }
  for (int32_t i = 1; i <= n; ++i) {
    const inchi_Atom& src = Out.atom[i - 1];
    TAtom* a = m->AtomPtr(i - 1);
    if (src.num_iso_H[0] == -1) {
      m->CorrectAtomNh(i);
    } else {
      a->nH = uint8_t(std::max<int32_t>(src.num_iso_H[0], 0));
      if (a->nH != HydrogensToNextValence(a) && IsListedNonMetal(a->Name))
        a->Valence = ChargeAdjustedValence(a, true) + 1;
    }
    if (IsMetalAtom(a) && a->nH > 0) AddTerminalAtomsAround(m.get(), i, a->nH, u"H ");
  }
  if (m->AtomsCount() == 0) return nullptr;
  m->AddChargedO();
  LayoutMoleculeWithoutCoords(m.get());
  Apply0DStereo(*m, Out);
  m->MakeRingBonds(false, false);
  m->RefreshSDF({});
  return m;
}

bool InchiWriteMolFile(TSDFMolecule& Mol, const std::u16string& FileName) {
  TTextFile f;
  if (!AssignTextFileName(f, FileName)) return false;
  f.Rewrite();
  if (f.IOResult() != ioOk) return false;
  Mol.Write(f, false, {});
  const bool written = f.IOResult() == ioOk;
  f.Close();
  return written && f.IOResult() == ioOk;
}

std::unique_ptr<TSDFMolecule> TINChI_DLL::StructForInchi(const std::u16string& Inchi) {
  LastMessage.clear();
  LastAuxInfo.clear();
  if (!GetStructFromInchi) return nullptr;
  std::unique_ptr<TSDFMolecule> mol;
  inchi_OutputStruct out{};
  bool called = false;
  try {
    std::u16string text;
    for (char16_t c : Inchi)
      if (c < 1 || c > 31) text += c;
    std::string ansi = plat::WideToAnsi(TrimStr(text));
    std::string options;
    inchi_InputINCHI in{ansi.data(), options.data()};
    if (!plat::Guarded([&] { GetStructFromInchi(&in, &out); })) throw EFail(u"");
    called = true;
    LastINChI = Inchi;
    LastMessage = FromLibText(out.szMessage);
    LastLog = FromLibText(out.szLog);
    mol = InchiOutputToMolecule(out, *Calculator, LastMessage);
  } catch (const std::exception&) {
    mol.reset();
    LastMessage = plat::LoadResString(IDS_INCHI_LIBRARY_EXCEPTION);
  }
  if (called && FreeStructFromInchi) plat::Guarded([&] { FreeStructFromInchi(&out); });
  return mol;
}

bool TINChI_DLL::GetStructforINCHI(const std::u16string& Inchi, const std::u16string& MolFileName) {
  std::unique_ptr<TSDFMolecule> mol = StructForInchi(Inchi);
  if (!mol || !InchiWriteMolFileHook) return false;
  try {
    return InchiWriteMolFileHook(*mol, MolFileName);
  } catch (const std::exception&) {
    LastMessage = plat::LoadResString(IDS_INCHI_LIBRARY_EXCEPTION);
    return false;
  }
}

std::unique_ptr<TSDFMolecule> TInchiHandler::GetStructureByInchi(const std::u16string& Inchi) {
  // Claimed by creating it, so no other process can slip in a file of its own.
  const std::u16string file = UniqueTempFileName(u"ZYX", u"TMP");
  if (file.empty()) return nullptr;
  bool ok = false;
  {
    TNamedLockGuard lock(InchiLockName);
    if (DLL) ok = DLL->GetStructforINCHI(Inchi, file);
  }
  std::unique_ptr<TSDFMolecule> mol;
  if (ok) {
    try {
      std::unique_ptr<TMolecule> m = InchiReadMolFile(file);
      if (auto* sdf = dynamic_cast<TSDFMolecule*>(m.get())) {
        m.release();
        mol.reset(sdf);
      }
    } catch (const EFail&) {
      mol.reset();
    }
  }
  plat::DeleteFileAt(file);
  return mol;
}
