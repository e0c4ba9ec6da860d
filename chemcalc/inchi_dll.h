// The binding of the InChI library, loaded at run time: TINChI_DLL loads it and calls it,
// TInchiHandler is the facade callers use (every library call under the process-wide lock
// "Inchi_dll_dll"), TInchi_DllOptions holds the options with their registry and
// option-string forms, and TInchiInput turns a molecule into the library's atom table.
// Texts cross the library boundary in the system's ANSI code page.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "chemcalc/inchi_dll_api.h"
#include "core/zyxsys.h"
#include "platform/module.h"

class TMolecule;
class TMassCalculator;
class TSDFMolecule;
class TWorkBudget;

// The named lock around every library call.
inline constexpr std::u16string_view InchiLockName = u"Inchi_dll_dll";
// Registry sub-key of the options under the company key.
inline constexpr std::u16string_view InchiRegSubKey = u"INCHI_DLL";
// The library's file name.
#ifdef _WIN32
inline constexpr std::u16string_view InchiLibraryName = u"LIBINCHI.DLL";
#else
inline constexpr std::u16string_view InchiLibraryName = u"libinchi.so.1";
#endif
// Options are written "/NAME" for the Windows library, "-NAME" natively (the Linux library
// ignores the slash form).
#ifdef _WIN32
inline constexpr char16_t InchiOptionPrefix = u'/';
#else
inline constexpr char16_t InchiOptionPrefix = u'-';
#endif
// Molecules of this many atoms and more are refused.
inline constexpr int32_t InchiMaxAtoms = 1024;

// ---- Hooks of later modules ----

// The first structure of a MOL or SD file; raises EFail when none can be read. Empty: no
// file can be read.
using TInchiReadMolFileProc = std::unique_ptr<TMolecule> (*)(const std::u16string& FileName);
// The MOL reader's first record of the file (TSDFMolecule::Read, nothing expanded); EFail
// "Cannot open molfile" for a file that cannot be opened as text, the reader's EFail for one
// without a record it can convert.
std::unique_ptr<TMolecule> InchiReadMolFile(const std::u16string& FileName);
inline TInchiReadMolFileProc InchiReadMolFileHook = &InchiReadMolFile;

// Writes Mol as one MOL record (no write options) to the file created for writing; false
// on an I/O error.
bool InchiWriteMolFile(TSDFMolecule& Mol, const std::u16string& FileName);
// The writer used; tests put a fake here.
using TInchiWriteMolFileProc = bool (*)(TSDFMolecule& Mol, const std::u16string& FileName);
inline TInchiWriteMolFileProc InchiWriteMolFileHook = &InchiWriteMolFile;

// The refusal of a budget that has ended, by what ran out: the work of reading the file, of its
// labels, of the groups drawn out, of its aromatic rings or of naming it, or the InChI library's
// time. Empty while the budget is open.
std::u16string WorkRefusal(const TWorkBudget& Budget);

// ---- Options ----

class TInchi_DllOptions : public TBaseObject {
  TBX_CLASS_NAME(TInchi_DllOptions)
public:
  // The defaults with the generation flags.
  TInchi_DllOptions();
  // The defaults, then the values stored under "INCHI_DLL".
  static std::unique_ptr<TInchi_DllOptions> ReadFromRegistry();
  void WriteToRegistry() const;
  // The option string: blank-separated options, each with the platform's prefix.
  std::u16string GetAsString() const;
  // Every field of Opt (nothing for nil).
  void SetFrom(const TInchi_DllOptions* Opt);
  // The generation flags only with IncludeGenerate.
  void SetDefault(bool IncludeGenerate);

  bool MobileH = true;
  int32_t Stereo = 0; // 0 absolute, 1 none, 2 relative, 3 racemic
  bool NarrowEnd = true;
  bool MetallBonds = false;
  bool InclUndefStereo = false;
  bool DifferentMarksUndefStereo = false;
  bool GenString = true;
  bool GenAuxInfo = false;
  bool GenKey = false;
  // Standard InChI: the standard entry points with the option string " ".
  bool UseDefault = false;
  bool DoNotCheckCorrectStereo = false;
  bool CorrectStereo = false;
  bool Taut15 = false;
  bool TautKetoEnol = false;
};

// Stereo values of the options.
enum : int32_t { isAbsolute = 0, isNoStereo = 1, isRelative = 2, isRacemic = 3 };

// ---- The library's input ----

class TInchiInput : public TBaseObject {
  TBX_CLASS_NAME(TInchiInput)
public:
  // aOpt is not owned and must outlive the object.
  explicit TInchiInput(const TInchi_DllOptions* aOpt);
  ~TInchiInput() override;
  TInchiInput(const TInchiInput&) = delete;
  TInchiInput& operator=(const TInchiInput&) = delete;
  // Fills the atom table from (a copy of) aMol's expanded form (ExpandedMol, which aMol
  // keeps); false with LastMessage when the molecule cannot go to the library, a molecule
  // without atoms included. Its labels are read and its aromatic bonds go as a Kekule structure
  // found within Budget, the file's on the search; a molecule with none, or whose rings pass
  // the budget, is refused with its message. The caller's atoms and bonds are not changed.
  bool DeconstructMolecule(const TMolecule* aMol, TWorkBudget& Budget);
  // The library gives up on the structure after Ms milliseconds (the option added to the
  // others; a standard InChI stays standard).
  void SetTimeOut(uint32_t Ms);

  libinchi::inchi_Input InchiInput{};
  std::string Options; // what InchiInput.szOptions points to
  const TInchi_DllOptions* Opt;
  std::u16string LastMessage;

private:
  bool CheckWedges(TMolecule* Mol, TWorkBudget& Budget);
  void FreeArrays();
};

// The library's time-out option for Ms milliseconds ("-W1.500" natively, "/W1.500" for the
// Windows library): seconds with three decimals, at least one millisecond.
std::string InchiTimeOutOption(uint32_t Ms);

// The library's codes of a bond entry (exposed for checks).
int8_t InchiBondType(int32_t Code);
// Code as seen from atom Self to atom Other.
int8_t InchiBondStereo(int32_t Code, int32_t Self, int32_t Other);

// ---- The loaded library ----

class TINChI_DLL : public TBaseObject {
  TBX_CLASS_NAME(TINChI_DLL)
public:
  // Loads the library from the folder aPath (empty: the default location) and binds its
  // entry points, each by its decorated stdcall name first, else by its plain name (of
  // either convention). EFail "TINChI_DLL: fail creating object: <file> is missing",
  // "...: <file> is there, but a library it needs is missing: <its file name> (<the system's
  // reason>)" (the name where it is one the library imports itself) or "...: <file> is not a
  // library that loads here (<the system's reason>)" when it does not load (the reason as
  // plat::LastModuleError gives it: "Module not found", "Bad EXE format for LIBINCHI.DLL"),
  // and "TINChI_DLL: <file> lacks <entries>" when it can make neither a standard InChI
  // and its key nor a non-standard one.
  explicit TINChI_DLL(std::u16string_view aPath);
  ~TINChI_DLL() override;
  TINChI_DLL(const TINChI_DLL&) = delete;
  TINChI_DLL& operator=(const TINChI_DLL&) = delete;

  // The InChI of a molecule; empty on failure (LastMessage says why). AOptions nil: the
  // stored options. Budget (the file's on the search, the caller's off it) pays
  // WorkSteps::NamingPrice of the atoms given to the library, in the Naming stage, and its
  // library time left, where it has a deadline, is given to the library as its time-out; past
  // either, refused by what ran out (WorkRefusal).
  std::u16string GetINChIforStructFast(const TMolecule* AMol, TInchi_DllOptions* AOptions,
                                       TWorkBudget& Budget);
  // The InChI of the first structure of a MOL file, named within a budget of its own; empty on
  // failure.
  std::u16string GetINChIforStruct(const std::u16string& MolFileName, TInchi_DllOptions* Options);
  // The InChIKey of an InChI; empty on failure. Options nil: the stored options.
  std::u16string GetINCHIKeyForINCH(const std::u16string& Inchi, TInchi_DllOptions* Options);
  // The structure of an InChI written to MolFileName as one MOL record; false with
  // LastMessage set when the library has no such entry, cannot parse it or the file fails.
  // The library's report on its reconstruction (problems, mismatches) stays in
  // LastMessage, after our own text when a later step fails.
  bool GetStructforINCHI(const std::u16string& Inchi, const std::u16string& MolFileName);
  // The molecule of an InChI before it is written (nil when none); the library's output is
  // released.
  std::unique_ptr<TSDFMolecule> StructForInchi(const std::u16string& Inchi);
  // LastMessage, or LastLog when both LastINChI and LastMessage are empty.
  std::u16string GetLastError() const;
  std::u16string GetLastAuxInfo() const { return LastAuxInfo; }
  int32_t GetVersion() const { return 0; }

  plat::TModuleHandle Lib = nullptr;
  std::u16string LastINChI;
  std::u16string LastAuxInfo;
  std::u16string LastMessage;
  std::u16string LastLog;
  std::unique_ptr<TMassCalculator> Calculator;
  libinchi::TFreeINCHI FreeINChI = nullptr;
  libinchi::TGetINCHI GetINChI = nullptr;
  libinchi::TGetStructFromINCHI GetStructFromInchi = nullptr;
  libinchi::TGetINCHIKeyFromINCHI GetINCHIKeyFromINCHI = nullptr;
  libinchi::TFreeStructFromINCHI FreeStructFromInchi = nullptr;
  libinchi::TFreeINCHI FreeStdINChI = nullptr;
  libinchi::TGetINCHI GetStdINChI = nullptr;
  libinchi::TGetStdINCHIKeyFromStdINCHI GetStdINCHIKeyFromStdINCHI = nullptr;
};

// The molecule of the library's structure output: atoms, bonds, hydrogens, 2D layout and
// wedges from the 0D stereo, double bonds the InChI leaves undefined drawn as "either";
// nil without atoms. Message gets "Too Many Neighbours" (when
// empty) for an atom with more than 12 neighbours, and a text of its own where a cumulated
// chain whose E or Z the InChI gives cannot be drawn so (it is drawn "either" instead).
// Calc gives the elements' nominal masses.
std::unique_ptr<TSDFMolecule> InchiOutputToMolecule(const libinchi::inchi_OutputStruct& Out,
                                                    TMassCalculator& Calc, std::u16string& Message);

// ---- The facade ----

class TInchiHandler : public TBaseObject {
  TBX_CLASS_NAME(TInchiHandler)
public:
  // The EFail of the library object propagates.
  TInchiHandler(std::u16string_view ADllPath, bool ASingleThreaded);
  ~TInchiHandler() override;

  // Empty for a nil molecule (without touching the library or the lock). aOpt nil: the
  // stored options. Budget: the file's on the search, the caller's off it (as for
  // TINChI_DLL::GetINChIforStructFast).
  std::u16string GetInchi(const TMolecule* Mol, TInchi_DllOptions* aOpt, TWorkBudget& Budget);
  // AuxInfo: the library's AuxInfo when the InChI is not empty, else empty; asked off any
  // file, within a budget made for it.
  std::u16string GetInchiAndAuxInfo(const TMolecule* Mol, std::u16string& AuxInfo,
                                    TInchi_DllOptions* aOpt);
  // The key of GetInchi's answer; each step takes the lock on its own.
  std::u16string GetInchiKey(const TMolecule* Mol, TInchi_DllOptions* aOpt, TWorkBudget& Budget);
  std::u16string GetINCHIKeyForINCH(const std::u16string& Inchi, TInchi_DllOptions* aOpt);
  // The structure of an InChI through a temporary MOL file (always deleted), owned by the
  // caller; nil on any failure.
  std::unique_ptr<TSDFMolecule> GetStructureByInchi(const std::u16string& Inchi);
  // The library object's last error.
  std::u16string LastError() const;

  std::unique_ptr<TINChI_DLL> DLL;
  int32_t RefCount = 0;
  // Asked for the lock; every call takes it anyway (the library's re-entrancy is unknown).
  bool FSingleThreaded = false;
};

// The library's file name in Folder (empty: the installation's root folder); the bare name
// when there is no folder.
std::u16string GetInchiLibraryPath(std::u16string_view Folder);

// The calling thread's shared handler, created single-threaded with Folder on first need;
// nil when the library cannot be loaded (the next call tries again).
TInchiHandler* GetSharedInchiHandler(std::u16string_view Folder);
// The same, counting a use.
TInchiHandler* AcquireSharedInchiHandler(std::u16string_view Folder);
// Ends a use; the last frees the thread's handler.
void ReleaseSharedInchiHandler();
