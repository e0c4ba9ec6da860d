#include "chemcalc/inchi_dll.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "chemcalc/kekulize.h"
#include "chemcalc/masscalc.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/textfile.h"
#include "containers/zyxlocks.h"
#include "core/strnum.h"
#include "core/workbudget.h"
#include "core/zyxreg.h"
#include "core/zyxrootdir.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/moleculs.h"
#include "molecule/stereocmp.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "resources/chemcalc_ids.h"

using namespace libinchi;

namespace {

// ---- Entry points ----

// An entry by its stdcall name as the library's 32-bit builds decorate it (_GetINCHI@8),
// bound first; else by its plain name, of either convention.
template <class T>
void Bind(plat::TModuleHandle Lib, const char* Decorated, const char* Plain, T& Entry) {
  if (void* f = plat::ModuleSymbol(Lib, Decorated))
    Entry.Bind(f, false);
  else
    Entry.Bind(plat::ModuleSymbol(Lib, Plain), true);
}

// The library, or none with Why naming the file and what is wrong with it: missing, there
// but needing a library that is missing (named where it is one of its own), or there but not a
// library that loads (the system's reason after it, in brackets).
plat::TModuleHandle LoadInchiLibrary(std::u16string_view Folder, std::u16string& Why) {
  const std::u16string path = GetInchiLibraryPath(Folder);
  const std::u16string bare(InchiLibraryName);
  auto failed = [&](const std::u16string& What) {
    const std::u16string system = plat::LastModuleError();
    Why = What + (system.empty() ? u"" : u" (" + system + u")");
    return nullptr;
  };
  if (path == bare) {
    if (plat::TModuleHandle h = plat::OpenModuleSafeSearch(bare)) return h;
    return failed(bare + u" is not found or does not load");
  }
  if (plat::TModuleHandle h = plat::OpenModuleAtPath(path)) return h;
#ifndef _WIN32
  // The default location natively is the system's copy when the root has none.
  if (Folder.empty() && !plat::FileExistsAt(path))
    if (plat::TModuleHandle h = plat::OpenModuleSafeSearch(bare)) return h;
#endif
  // A missing file says all there is: the system's "not found" would say it again.
  if (!plat::FileExistsAt(path)) {
    Why = path + u" is missing";
    return nullptr;
  }
  if (const plat::TDependencyFault d = plat::LastDependencyFault(); d.Missing)
    return failed(path + u" is there, but a library it needs is missing" +
                  (d.Name.empty() ? u"" : u": " + d.Name));
  return failed(path + u" is not a library that loads here");
}

std::u16string FromAnsi(const char* S) { return S ? plat::AnsiToWide(S) : std::u16string(); }

bool HasMarkushBonds(const TMolecule* M) {
  TMolDataSpecialBonds* sb = M->SpecialBondsOrNil();
  if (!sb) return false;
  for (int32_t i = 0; i < sb->Count(); ++i)
    if (TMolDataSpecialBond* b = sb->At(i); b && b->IsMarkush()) return true;
  return false;
}

// The library's element symbol: "CL" gives "Cl"; D and T are hydrogen.
void ElementName(const std::u16string& Name, char (&Out)[ElementNameLen]) {
  std::memset(Out, 0, sizeof(Out));
  if (Name == u"D " || Name == u"T ") {
    Out[0] = 'H';
    return;
  }
  if (Name.empty()) return;
  char16_t c0 = Name[0];
  if (c0 >= u'a' && c0 <= u'z') c0 = static_cast<char16_t>(c0 - 32);
  Out[0] = c0 < 128 ? static_cast<char>(c0) : '?';
  if (Name.size() > 1 && Name[1] > u' ') {
    char16_t c1 = Name[1];
    if (c1 >= u'A' && c1 <= u'Z') c1 = static_cast<char16_t>(c1 + 32);
    Out[1] = c1 < 128 ? static_cast<char>(c1) : '?';
  }
}

int8_t InchiRadical(int32_t RadicalType) {
  switch (RadicalType) {
  case 0: return INCHI_RADICAL_NONE;
  case 1: return INCHI_RADICAL_DOUBLET;
  case 2: return INCHI_RADICAL_SINGLET;
  case 3: return INCHI_RADICAL_TRIPLET;
  default: return INCHI_RADICAL_SINGLET;
  }
}

std::u16string LibraryExceptionText() { return LoadStrById(IDS_INCHI_LIBRARY_EXCEPTION); }

} // namespace

// ---- Options ----

TInchi_DllOptions::TInchi_DllOptions() { SetDefault(true); }

void TInchi_DllOptions::SetDefault(bool IncludeGenerate) {
  MobileH = true;
  Stereo = isAbsolute;
  NarrowEnd = true;
  MetallBonds = false;
  InclUndefStereo = false;
  DifferentMarksUndefStereo = false;
  if (IncludeGenerate) {
    GenString = true;
    GenAuxInfo = false;
    GenKey = false;
  }
  UseDefault = false;
  DoNotCheckCorrectStereo = false;
  CorrectStereo = false;
  Taut15 = false;
  TautKetoEnol = false;
}

void TInchi_DllOptions::SetFrom(const TInchi_DllOptions* Opt) {
  if (!Opt) return;
  MobileH = Opt->MobileH;
  Stereo = Opt->Stereo;
  NarrowEnd = Opt->NarrowEnd;
  MetallBonds = Opt->MetallBonds;
  InclUndefStereo = Opt->InclUndefStereo;
  DifferentMarksUndefStereo = Opt->DifferentMarksUndefStereo;
  GenString = Opt->GenString;
  GenAuxInfo = Opt->GenAuxInfo;
  GenKey = Opt->GenKey;
  UseDefault = Opt->UseDefault;
  DoNotCheckCorrectStereo = Opt->DoNotCheckCorrectStereo;
  CorrectStereo = Opt->CorrectStereo;
  Taut15 = Opt->Taut15;
  TautKetoEnol = Opt->TautKetoEnol;
}

std::u16string TInchi_DllOptions::GetAsString() const {
  std::u16string s;
  auto add = [&s](std::u16string_view Name) {
    s += u' ';
    s += InchiOptionPrefix;
    s += Name;
  };
  // Options of newer libraries; older ones only log them.
  for (std::u16string_view o : {u"SPXYZ", u"SAsXYZ", u"Fb", u"Fnud", u"FixSp3bug"}) add(o);
  if (!MobileH) add(u"FIXEDH");
  switch (Stereo) {
  case isNoStereo: add(u"SNON"); break;
  case isRelative: add(u"SREL"); break;
  case isRacemic: add(u"SRAC"); break;
  default: break;
  }
  if (InclUndefStereo) add(u"SUU");
  if (DifferentMarksUndefStereo) add(u"SLUUD");
  if (NarrowEnd) add(u"NEWPS");
  if (MetallBonds) add(u"RECMET");
  if (Taut15) add(u"15T");
  if (TautKetoEnol) add(u"KET");
  return s;
}

namespace {

// The switches as stored: name, field, and whether "Use Default" hides the stored value.
struct TRegSwitch {
  std::u16string_view Name;
  bool TInchi_DllOptions::*Field;
  bool UnlessDefault;
};
constexpr TRegSwitch kRegSwitches[] = {
    {u"Mobile H", &TInchi_DllOptions::MobileH, true},
    {u"Narrow End", &TInchi_DllOptions::NarrowEnd, true},
    {u"Metall Bonds", &TInchi_DllOptions::MetallBonds, true},
    {u"Gen String", &TInchi_DllOptions::GenString, false},
    {u"Gen AuxInfo", &TInchi_DllOptions::GenAuxInfo, false},
    {u"Gen Key", &TInchi_DllOptions::GenKey, false},
    {u"Use Default", &TInchi_DllOptions::UseDefault, false},
    {u"Correct Stereo", &TInchi_DllOptions::CorrectStereo, false},
    {u"Use 1-5 Tautomerism", &TInchi_DllOptions::Taut15, true},
    {u"Use Keto-enol Tautomerism", &TInchi_DllOptions::TautKetoEnol, true},
    {u"Include Undefined Stereo", &TInchi_DllOptions::InclUndefStereo, true},
    {u"With Different Marks", &TInchi_DllOptions::DifferentMarksUndefStereo, true},
};
constexpr std::u16string_view kRegStereo = u"Stereo";

} // namespace

std::unique_ptr<TInchi_DllOptions> TInchi_DllOptions::ReadFromRegistry() {
  auto o = std::make_unique<TInchi_DllOptions>();
  o->UseDefault = MakerRegReadBoolDef(InchiRegSubKey, u"Use Default", o->UseDefault);
  for (const TRegSwitch& r : kRegSwitches)
    if (!(r.UnlessDefault && o->UseDefault))
      o.get()->*r.Field = MakerRegReadBoolDef(InchiRegSubKey, r.Name, o.get()->*r.Field);
  if (!o->UseDefault) o->Stereo = MakerRegReadIntDef(InchiRegSubKey, kRegStereo, o->Stereo);
  return o;
}

void TInchi_DllOptions::WriteToRegistry() const {
  for (const TRegSwitch& r : kRegSwitches)
    MakerRegWriteBool(InchiRegSubKey, r.Name, this->*r.Field);
  MakerRegWriteInt(InchiRegSubKey, kRegStereo, Stereo);
}

// ---- Bond codes for the library ----

int8_t InchiBondType(int32_t Code) {
  switch (BondOrderCode(Code)) {
  case 0: return INCHI_BOND_TYPE_NONE;
  case bcRingDouble:
  case bcDouble: return INCHI_BOND_TYPE_DOUBLE;
  case bcRingTriple:
  case bcTriple: return INCHI_BOND_TYPE_TRIPLE;
  default: return INCHI_BOND_TYPE_SINGLE;
  }
}

int8_t InchiBondStereo(int32_t Code, int32_t Self, int32_t Other) {
  // The model's Y axis points down, so its down wedge is the library's up.
  switch (BondStereoKind(Code)) {
  case 1: return INCHI_BOND_STEREO_SINGLE_1UP;
  case 2:
  case 8: return INCHI_BOND_STEREO_SINGLE_1DOWN;
  case 3: return INCHI_BOND_STEREO_SINGLE_2UP;
  case 4:
  case 11: return INCHI_BOND_STEREO_SINGLE_2DOWN;
  case EitherStereoDigit:
    if (BondOrderCode(Code) == bcSingle)
      return Self < Other ? INCHI_BOND_STEREO_SINGLE_1EITHER : INCHI_BOND_STEREO_SINGLE_2EITHER;
    // A ring double bond can be either too (rings of eight atoms and more).
    if (BondOrderCode(Code) == bcDouble || BondOrderCode(Code) == bcRingDouble)
      return INCHI_BOND_STEREO_DOUBLE_EITHER;
    return INCHI_BOND_STEREO_NONE;
  default: return INCHI_BOND_STEREO_NONE;
  }
}

// ---- Input ----

TInchiInput::TInchiInput(const TInchi_DllOptions* aOpt) : Opt(aOpt) {
  if (!Opt || Opt->UseDefault)
    Options = std::string(" ");
  else
    Options = plat::WideToAnsi(Opt->GetAsString());
  InchiInput.szOptions = Options.data();
}

TInchiInput::~TInchiInput() { FreeArrays(); }

std::string InchiTimeOutOption(uint32_t Ms) {
  // Whole milliseconds, never 0 (which the library reads as no limit).
  const uint32_t ms = std::max<uint32_t>(Ms, 1);
  char text[32];
  std::snprintf(text, sizeof text, "%cW%u.%03u", char(InchiOptionPrefix), ms / 1000, ms % 1000);
  return text;
}

void TInchiInput::SetTimeOut(uint32_t Ms) {
  const std::string option = InchiTimeOutOption(Ms);
  const bool blank = Options.find_first_not_of(' ') == std::string::npos;
  Options = blank ? option : Options + " " + option;
  InchiInput.szOptions = Options.data();
}

void TInchiInput::FreeArrays() {
  delete[] InchiInput.atom;
  delete[] InchiInput.stereo0D;
  InchiInput.atom = nullptr;
  InchiInput.stereo0D = nullptr;
  InchiInput.num_atoms = 0;
  InchiInput.num_stereo0D = 0;
}

bool TInchiInput::CheckWedges(TMolecule* Mol, TWorkBudget& Budget) {
  if (Opt && Opt->Stereo == isNoStereo) return true;
  const bool correct = Opt && Opt->CorrectStereo;
  for (int32_t n = 1; n <= Mol->AtomsCount(); ++n) {
    for (int32_t slot = 1; slot <= MaxNeighbours; ++slot) {
      const TNeighbour e = Mol->AtomPtr(n - 1)->NB[slot - 1];
      if (e.N <= 0) continue;
      const int32_t k = BondStereoKind(e.Conn);
      if (!correct) {
        if (k == 5 || k == 6 || k == 10) {
          LastMessage = LoadStrById(IDS_INCHI_NON_WEDGE_STEREO);
          return false;
        }
        continue;
      }
      if (k == 0) continue;
      const bool c = IsPotentialChiralAtom(Mol, n, nullptr, Budget);
      const bool d = IsPotentialChiralAtom(Mol, e.N, nullptr, Budget);
      if (Budget.Spent()) {
        LastMessage = WorkRefusal(Budget);
        return false;
      }
      if (c && d) {
        LastMessage = LoadStrById(IDS_INCHI_CHIRAL_NEIGHBOURS);
        return false;
      }
      int32_t digit = 0;
      if (c) {
        if (k == 3 || k == 6) digit = 1;
        else if (k == 4 || k == 5 || k == 8 || k == 10 || k == 11) digit = 2;
      } else if (d) {
        if (k == 1 || k == 6) digit = 3;
        else if (k == 2 || k == 5 || k == 8 || k == 10 || k == 11) digit = 4;
      }
      if (digit) Mol->SetBond(n, e.N, MakeBondCode(digit, BondOrderCode(e.Conn)), true);
    }
  }
  return true;
}

namespace {

// Explicit hydrogen atoms the library may take as counts of their neighbour: a plain H (no
// isotope, charge or radical) with one plain single bond to an atom other than hydrogen,
// unless its own bond carries a wedge (the library reads a centre's other wedges with the
// hydrogen implicit just as well) or the hydrogen alone fixes the geometry of the atom's
// double bond. They leave the library's atom limit for the atoms besides hydrogen. The
// number taken as counts.
int32_t HydrogensAsCounts(TMolecule& M) {
  const int32_t n = M.AtomsCount();
  auto isHydrogen = [](const TAtom& A) {
    return A.Name == u"H " || A.Name == u"D " || A.Name == u"T ";
  };
  std::vector<std::pair<int32_t, int32_t>> folds; // hydrogen, its neighbour
  for (int32_t i = 1; i <= n; ++i) {
    const TAtom& h = *M.AtomPtr(i - 1);
    if (h.Name != u"H " || h.Isotope != 0 || h.Charge != 0 || h.RadicalType != 0 || h.nH != 0 ||
        AtomNeighbourCount(&h) != 1)
      continue;
    const TNeighbour* bond = nullptr;
    for (const TNeighbour& e : h.NB)
      if (e.N > 0) bond = &e;
    if (!bond || bond->N > n || IsAromaticBond(bond->Conn) || BondMultiplicity(bond->Conn) != 1 ||
        BondStereoKind(bond->Conn) != 0)
      continue;
    const TAtom& a = *M.AtomPtr(bond->N - 1);
    if (isHydrogen(a) || a.nH >= 254) continue;
    bool doubleBond = false;
    for (const TNeighbour& e : a.NB)
      if (e.N > 0) doubleBond = doubleBond || BondMultiplicity(e.Conn) == 2;
    if (doubleBond && AtomNeighbourCount(&a) == 2) continue;
    folds.push_back({i, bond->N});
  }
  if (folds.empty()) return 0;
  for (auto [h, a] : folds) {
    M.DeleteBond(h, a);
    TAtom* atom = M.AtomPtr(a - 1);
    atom->nH = static_cast<uint8_t>(atom->nH + 1);
    M.AtomPtr(h - 1)->Num = 0;
  }
  M.ReNum(false);
  return static_cast<int32_t>(folds.size());
}

// A coordination or hydrogen bond (a special order of a coordination kind): no covalent
// bond, which the library would take as single; the donor's hydrogens are its own already.
bool IsNonCovalentBond(int32_t Conn) {
  const int32_t o = BondOrderCode(Conn);
  return (o == bcSpecial || o == bcRingSpecial) && IsCoordinationDigit(BondStereoKind(Conn));
}

// The limit's refusal with what the library would have been given.
std::u16string TooManyAtoms(int32_t Passed, int32_t AsCounts) {
  std::u16string r = LoadStrById(IDS_INCHI_TOO_MANY_ATOMS) + u" (" + IntStr(Passed) + u" atoms";
  if (AsCounts > 0) r += u" after " + IntStr(AsCounts) + u" hydrogens as counts";
  return r + u")";
}

} // namespace

bool TInchiInput::DeconstructMolecule(const TMolecule* aMol, TWorkBudget& Budget) {
  FreeArrays();
  LastMessage.clear();
  if (!aMol) return false;
  // Abbreviations, sub-molecules and multiple groups reach the library as the atoms they
  // stand for; the expanded form is built here when nothing asked for it before.
  TMolecule* source = const_cast<TMolecule*>(aMol);
  TMolecule* expanded = source->ExpandedMol(Budget);
  std::unique_ptr<TMolecule> mol = TMolecule::MakeCopy(expanded ? expanded : source);

  // The library leaks on a structure without atoms; there is nothing to name anyway.
  if (mol->AtomsCount() == 0) {
    LastMessage = LoadStrById(IDS_INCHI_NOT_SUPPORTED);
    return false;
  }
  // Only where the atoms pass the limit: elsewhere the AuxInfo keeps the molecule's own
  // atom numbers.
  const int32_t asCounts = mol->AtomsCount() >= InchiMaxAtoms ? HydrogensAsCounts(*mol) : 0;
  if (mol->AtomsCount() >= InchiMaxAtoms) {
    LastMessage = TooManyAtoms(mol->AtomsCount(), asCounts);
    return false;
  }
  if (!(Opt && Opt->DoNotCheckCorrectStereo) && !CheckWedges(mol.get(), Budget)) return false;
  if (HasMarkushBonds(mol.get())) {
    LastMessage = LoadStrById(IDS_INCHI_NOT_SUPPORTED);
    return false;
  }

  // The library reads every bond as single, double or triple: an aromatic bond would reach
  // it as single, its atoms of unusual valence and their mobile hydrogens lost, and a ring
  // N-H drawn without its hydrogen would make a radical of another compound.
  switch (KekulizeAromaticSystems(mol.get(), Budget)) {
  case TKekuleAnswer::Done:
    break;
  case TKekuleAnswer::OverBudget:
    LastMessage = WorkRefusal(Budget);
    return false;
  case TKekuleAnswer::NoKekuleForm:
    LastMessage = LoadStrById(IDS_INCHI_NO_KEKULE_FORM);
    return false;
  case TKekuleAnswer::NoChainForm:
    LastMessage = LoadStrById(IDS_INCHI_AROMATIC_CHAIN);
    return false;
  case TKekuleAnswer::ChainReadDifferently:
    LastMessage = LoadStrById(IDS_INCHI_AROMATIC_CHAIN_READERS);
    return false;
  case TKekuleAnswer::ExocyclicReadDifferently:
    LastMessage = LoadStrById(IDS_INCHI_AROMATIC_EXOCYCLIC);
    return false;
  case TKekuleAnswer::Ambiguous:
    LastMessage = LoadStrById(IDS_INCHI_RING_HYDROGEN_UNKNOWN);
    return false;
  case TKekuleAnswer::FormsDiffer:
    LastMessage = KekuleFormsDifferText;
    return false;
  }
  const int32_t count = mol->AtomsCount();
  for (int32_t n = 1; n <= count; ++n) mol->AtomPtr(n - 1)->Reserved[2] = n;

  InchiInput.atom = new inchi_Atom[count > 0 ? count : 1]();
  InchiInput.num_atoms = static_cast<AT_NUM>(count);
  InchiInput.num_stereo0D = 0;

  const bool real = mol->HasRealCoord();
  for (int32_t n = 1; n <= count; ++n) {
    const TAtom& a = *mol->AtomPtr(n - 1);
    inchi_Atom& r = InchiInput.atom[n - 1];
    ElementName(a.Name, r.elname);
    if (real) {
      r.x = a.Xr;
      r.y = a.Yr;
      r.z = -a.Zr;
    } else {
      r.x = a.X;
      r.y = a.Y;
      r.z = 0;
    }
    if (a.Isotope != 0)
      r.isotopic_mass = static_cast<AT_NUM>(a.Isotope);
    else if (a.Name == u"D ")
      r.isotopic_mass = 2;
    else if (a.Name == u"T ")
      r.isotopic_mass = 3;
    r.radical = InchiRadical(a.RadicalType);
    if (IsRadicalMarked(&a)) {
      // The radical marker is no charge: the library gets a doublet instead.
      r.charge = 0;
      if (r.radical == INCHI_RADICAL_NONE) r.radical = INCHI_RADICAL_DOUBLET;
    } else {
      r.charge = static_cast<S_CHAR>(a.Charge);
    }
    r.num_iso_H[0] = static_cast<S_CHAR>(a.nH);
    int32_t k = 0;
    for (const TNeighbour& e : a.NB) {
      if (e.N <= 0 || IsNonCovalentBond(e.Conn)) continue;
      r.neighbor[k] = static_cast<AT_NUM>(e.N - 1);
      r.bond_type[k] = InchiBondType(e.Conn);
      r.bond_stereo[k] = InchiBondStereo(e.Conn, n, e.N);
      ++k;
    }
    r.num_bonds = static_cast<AT_NUM>(k);
  }
  return true;
}

// ---- The loaded library ----

std::u16string GetInchiLibraryPath(std::u16string_view Folder) {
  std::u16string dir(Folder);
  if (dir.empty()) dir = GetRootDir();
  if (!dir.empty() && dir.back() != plat::PathDelim) dir += plat::PathDelim;
  return dir + std::u16string(InchiLibraryName);
}

TINChI_DLL::TINChI_DLL(std::u16string_view aPath)
    : Calculator(std::make_unique<TMassCalculator>()) {
  std::u16string why;
  Lib = LoadInchiLibrary(aPath, why);
  if (!Lib) throw EFail(std::u16string(ClassName()) + u": fail creating object: " + why);
  Bind(Lib, "_FreeINCHI@4", "FreeINCHI", FreeINChI);
  Bind(Lib, "_GetINCHI@8", "GetINCHI", GetINChI);
  Bind(Lib, "_GetStructFromINCHI@8", "GetStructFromINCHI", GetStructFromInchi);
  Bind(Lib, "_FreeStructFromINCHI@4", "FreeStructFromINCHI", FreeStructFromInchi);
  Bind(Lib, "_GetINCHIKeyFromINCHI@24", "GetINCHIKeyFromINCHI", GetINCHIKeyFromINCHI);
  Bind(Lib, "_FreeStdINCHI@4", "FreeStdINCHI", FreeStdINChI);
  Bind(Lib, "_GetStdINCHI@8", "GetStdINCHI", GetStdINChI);
  Bind(Lib, "_GetStdINCHIKeyFromStdINCHI@8", "GetStdINCHIKeyFromStdINCHI",
       GetStdINCHIKeyFromStdINCHI);
  // A library that can make neither an InChI and its key, standard or not, is not the
  // InChI library for us: say what it lacks (by the standard calls the search makes) rather
  // than blame every structure later.
  const bool standard = GetStdINChI && FreeStdINChI && GetStdINCHIKeyFromStdINCHI;
  const bool general = GetINChI && FreeINChI && GetINCHIKeyFromINCHI;
  if (standard || general) return;
  std::u16string lacks;
  auto lack = [&](bool Has, const char16_t* Name) {
    if (Has) return;
    if (!lacks.empty()) lacks += u", ";
    lacks += Name;
  };
  lack(bool(GetStdINChI), u"GetStdINCHI");
  lack(bool(FreeStdINChI), u"FreeStdINCHI");
  lack(bool(GetStdINCHIKeyFromStdINCHI), u"GetStdINCHIKeyFromStdINCHI");
  plat::CloseModule(Lib);
  Lib = nullptr;
  throw EFail(std::u16string(ClassName()) + u": " + GetInchiLibraryPath(aPath) + u" lacks " + lacks);
}

TINChI_DLL::~TINChI_DLL() { plat::CloseModule(Lib); }

std::u16string TINChI_DLL::GetINChIforStructFast(const TMolecule* AMol, TInchi_DllOptions* AOptions,
                                                 TWorkBudget& Budget) {
  LastMessage.clear();
  std::unique_ptr<TInchi_DllOptions> stored;
  if (!AOptions) {
    stored = TInchi_DllOptions::ReadFromRegistry();
    AOptions = stored.get();
  }
  if (!GetStdINChI) AOptions->UseDefault = false;
  TGetINCHI get = AOptions->UseDefault ? GetStdINChI : GetINChI;
  TFreeINCHI release = AOptions->UseDefault ? FreeStdINChI : FreeINChI;
  if (!get || !AMol) return {};

  TInchiInput input(AOptions);
  if (!input.DeconstructMolecule(AMol, Budget)) {
    LastMessage = input.LastMessage;
    return {};
  }
  // Each call is paid by the atoms it is given; the library is given what is left of its
  // time for the file, and gives up past it.
  {
    const TWorkBudget::TStage naming(Budget, TWorkKind::Naming);
    if (!Budget.Spend(WorkSteps::NamingPrice(input.InchiInput.num_atoms))) {
      LastMessage = WorkRefusal(Budget);
      return {};
    }
  }
  if (Budget.Timed()) input.SetTimeOut(Budget.MsLeft());
  inchi_Output out{};
  struct TRelease {
    TFreeINCHI Free;
    inchi_Output* Out;
    ~TRelease() {
      if (Free) Free(Out);
    }
  } releaser{release, &out};
  {
    // Time passed in there is the library's.
    const TWorkBudget::TStage inLibrary(Budget, TWorkKind::Library);
    get(&input.InchiInput, &out);
  }
  std::u16string result = FromAnsi(out.szInChI);
  LastINChI = result;
  LastAuxInfo = FromAnsi(out.szAuxInfo);
  LastMessage = FromAnsi(out.szMessage);
  LastLog = FromAnsi(out.szLog);
  // The library's "Time limit exceeded" is the file's time run out.
  if (result.empty() && Budget.Spent()) LastMessage = WorkRefusal(Budget);
  return result;
}

std::u16string WorkRefusal(const TWorkBudget& Budget) {
  if (Budget.End() == TWorkBudget::TEnd::Open) return {};
  // The clock runs only in the library: time runs out there alone.
  if (Budget.End() == TWorkBudget::TEnd::Time) return LoadStrById(IDS_TIME_LIBRARY);
  switch (Budget.EndedIn()) {
  case TWorkKind::Reading: return LoadStrById(IDS_WORK_READING);
  case TWorkKind::Labels: return LoadStrById(IDS_WORK_LABELS);
  case TWorkKind::Copies: return LoadStrById(IDS_WORK_COPIES);
  case TWorkKind::Rings: return LoadStrById(IDS_WORK_RINGS);
  case TWorkKind::Naming:
  case TWorkKind::Library: break;
  }
  return LoadStrById(IDS_WORK_NAMING);
}

std::unique_ptr<TMolecule> InchiReadMolFile(const std::u16string& FileName) {
  TTextFile f;
  if (FileName.empty() || !AssignTextFileName(f, FileName))
    throw EFail(LoadStrById(IDS_INCHI_CANNOT_OPEN_MOLFILE));
  f.Reset();
  if (f.IOResult() != ioOk || !f.IsOpen()) throw EFail(LoadStrById(IDS_INCHI_CANNOT_OPEN_MOLFILE));
  return TSDFMolecule::Read(f);
}

std::u16string TINChI_DLL::GetINChIforStruct(const std::u16string& MolFileName,
                                             TInchi_DllOptions* Options) {
  LastMessage.clear();
  std::unique_ptr<TMolecule> mol;
  try {
    if (InchiReadMolFileHook) mol = InchiReadMolFileHook(MolFileName);
  } catch (const EFail&) {
    mol.reset();
  }
  if (!mol) {
    LastMessage = LoadStrById(IDS_INCHI_CANNOT_OPEN_MOLFILE);
    return {};
  }
  try {
    TOffFileBudget budget;
    return GetINChIforStructFast(mol.get(), Options, budget);
  } catch (...) {
    LastMessage = LibraryExceptionText();
    return {};
  }
}

std::u16string TINChI_DLL::GetINCHIKeyForINCH(const std::u16string& Inchi,
                                              TInchi_DllOptions* Options) {
  std::unique_ptr<TInchi_DllOptions> stored;
  if (!Options) {
    stored = TInchi_DllOptions::ReadFromRegistry();
    Options = stored.get();
  }
  if (Options->UseDefault ? !GetStdINCHIKeyFromStdINCHI : !GetINCHIKeyFromINCHI) return {};
  constexpr size_t BufferSize = 128;
  char key[BufferSize] = {};
  char xtra1[BufferSize] = {};
  char xtra2[BufferSize] = {};
  try {
    const std::string inchi = plat::WideToAnsi(Inchi);
    const int rc = Options->UseDefault
                       ? GetStdINCHIKeyFromStdINCHI(inchi.c_str(), key)
                       : GetINCHIKeyFromINCHI(inchi.c_str(), 0, 0, key, xtra1, xtra2);
    if (rc != INCHIKEY_OK) return {};
    key[BufferSize - 1] = 0;
    return plat::AnsiToWide(key);
  } catch (...) {
    LastMessage = LibraryExceptionText();
    return {};
  }
}

std::u16string TINChI_DLL::GetLastError() const {
  if (LastINChI.empty() && LastMessage.empty()) return LastLog;
  return LastMessage;
}

// ---- The facade ----

TInchiHandler::TInchiHandler(std::u16string_view ADllPath, bool ASingleThreaded)
    : DLL(std::make_unique<TINChI_DLL>(ADllPath)), FSingleThreaded(ASingleThreaded) {}

TInchiHandler::~TInchiHandler() = default;

std::u16string TInchiHandler::GetInchi(const TMolecule* Mol, TInchi_DllOptions* aOpt,
                                       TWorkBudget& Budget) {
  if (!Mol || !DLL) return {};
  std::unique_ptr<TInchi_DllOptions> stored;
  if (!aOpt) {
    stored = TInchi_DllOptions::ReadFromRegistry();
    aOpt = stored.get();
  }
  TNamedLockGuard lock(InchiLockName);
  return DLL->GetINChIforStructFast(Mol, aOpt, Budget);
}

std::u16string TInchiHandler::GetInchiAndAuxInfo(const TMolecule* Mol, std::u16string& AuxInfo,
                                                 TInchi_DllOptions* aOpt) {
  TOffFileBudget budget;
  std::u16string inchi = GetInchi(Mol, aOpt, budget);
  AuxInfo = inchi.empty() || !DLL ? std::u16string() : DLL->GetLastAuxInfo();
  return inchi;
}

std::u16string TInchiHandler::GetInchiKey(const TMolecule* Mol, TInchi_DllOptions* aOpt,
                                          TWorkBudget& Budget) {
  return GetINCHIKeyForINCH(GetInchi(Mol, aOpt, Budget), aOpt);
}

std::u16string TInchiHandler::GetINCHIKeyForINCH(const std::u16string& Inchi,
                                                 TInchi_DllOptions* aOpt) {
  if (!DLL) return {};
  TNamedLockGuard lock(InchiLockName);
  return DLL->GetINCHIKeyForINCH(Inchi, aOpt);
}

std::u16string TInchiHandler::LastError() const { return DLL ? DLL->GetLastError() : u""; }

// ---- The per-thread shared handler ----

namespace {
// No destructor at thread exit: a handler outliving its uses is freed by its last release.
thread_local TInchiHandler* SharedHandler = nullptr;
} // namespace

TInchiHandler* GetSharedInchiHandler(std::u16string_view Folder) {
  if (!SharedHandler) {
    try {
      SharedHandler = new TInchiHandler(Folder, true);
    } catch (...) {
      SharedHandler = nullptr;
    }
  }
  return SharedHandler;
}

TInchiHandler* AcquireSharedInchiHandler(std::u16string_view Folder) {
  TInchiHandler* h = GetSharedInchiHandler(Folder);
  if (h) ++h->RefCount;
  return h;
}

void ReleaseSharedInchiHandler() {
  if (!SharedHandler) return;
  if (--SharedHandler->RefCount <= 0) {
    delete SharedHandler;
    SharedHandler = nullptr;
  }
}
