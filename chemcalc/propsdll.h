// The binding of the property-calculation library ("QUORVEL.DLL"): its property list and
// calculations (under the process-wide lock "propsdll"), its stereo marks per atom, the
// checker that maps those marks onto a molecule's atoms, and the enhanced-stereo collector
// that puts every chiral atom without a group of its own into "abs". The entries come from
// a table: the loaded library's, the in-process stand-in's or a test's.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "chemfiles/molfiletext.h"
#include "containers/rbmaps.h"
#include "core/zyxsys.h"
#include "molecule/moleculs.h"
#include "platform/export.h"
#include "platform/module.h"

class TAbstractMolProxy;
class TEnhStereoColl;

inline constexpr std::u16string_view PropsLockName = u"propsdll";
inline constexpr std::u16string_view PropsLibraryName = u"QUORVEL.DLL";
// Molfile-text option asked for inside the enhanced-stereo collection (no enhanced stereo
// written, so that the collection does not ask for itself).
inline constexpr uint32_t MolfileTextForEnhStereo = m2sNoEnhStereo;
// The options of the stereo-mark requests.
inline constexpr int32_t DefaultStereoMarkOptions = 5;
// Buffer sizes the library relies on.
inline constexpr int32_t PropsResultBufSize = 4096;
inline constexpr int32_t PropsErrorBufSize = 256;
inline constexpr int32_t PropsUnitsBufLen = 127;

// ---- Entries (stdcall, ANSI text, one-byte Booleans) ----

using TPropsBool = uint8_t;
using TSMHandle = void*;
using TGetPropertiesInfoProc = int32_t(TBX_STDCALL*)(char* Buf, int32_t BufSize);
using TCalculatePropertyProc = TPropsBool(TBX_STDCALL*)(int32_t Index, const char* MolOrFile,
                                                        int32_t FromFile, char* ResultBuf);
using TGetLastErrorProc = TPropsBool(TBX_STDCALL*)(char* Buf);
using TCalculatePropertyMathProc = TPropsBool(TBX_STDCALL*)(int32_t Index, const char* Mol,
                                                            int32_t FromFile, double* Res,
                                                            double* Err, char* Units,
                                                            int32_t UnitsLen);
using TCalculatePropertyForStreamProc = TPropsBool(TBX_STDCALL*)(int32_t Index, const void* Data,
                                                                 int32_t Size, char* ResultBuf);
using TCalculatePropertyWithStreamExProc =
    TPropsBool(TBX_STDCALL*)(int32_t Index, const void* Data, int32_t Size, double* Res,
                             double* Err, char* Units, int32_t UnitsLen, char* ResultBuf);
using TGenerateStereoMarksProc = TSMHandle(TBX_STDCALL*)(const char* MolOrFile, int32_t FromFile);
using TGenStereoMarksWithOptionsProc = TSMHandle(TBX_STDCALL*)(const char* MolOrFile,
                                                               int32_t FromFile, int32_t Options);
using TGetSMCountProc = int32_t(TBX_STDCALL*)(TSMHandle Marks);
using TGetSMItemProc = int32_t(TBX_STDCALL*)(TSMHandle Marks, int32_t Item, int32_t* NumAtom,
                                             char* Buf, int32_t BufSize);
using TDisposeSMProc = void(TBX_STDCALL*)(TSMHandle Marks);
using TGetLastSMErrorProc = TPropsBool(TBX_STDCALL*)(char* Buf, int32_t BufSize);
using TChangeStereoOptionsProc = TPropsBool(TBX_STDCALL*)(int32_t Options);

struct TPropsEntries {
  TCalculatePropertyProc CalculateProperty = nullptr;           // ordinal 2
  TGetLastErrorProc GetLastError = nullptr;                     // ordinal 3
  TGetPropertiesInfoProc GetPropertiesInfo = nullptr;           // ordinal 1
  TCalculatePropertyMathProc CalculatePropertyMath = nullptr;   // names from here on
  TCalculatePropertyForStreamProc CalculatePropertyForStream = nullptr;
  TCalculatePropertyWithStreamExProc CalculatePropertyWithStreamEx = nullptr;
  TGenerateStereoMarksProc GenerateStereoMarks = nullptr;
  TGenStereoMarksWithOptionsProc GenStereoMarksWithOptions = nullptr;
  TGetSMCountProc GetSMCount = nullptr;
  TGetSMItemProc GetSMItem = nullptr;
  TDisposeSMProc DisposeSM = nullptr;
  TGetLastSMErrorProc GetLastSMError = nullptr;
  TChangeStereoOptionsProc ChangeStereoOptions = nullptr;
};

TPropsEntries PropsEntriesOf(plat::TModuleHandle Lib);
// Folder with a trailing separator plus the name; without a folder the root folder.
std::u16string PropsDllPath(std::u16string_view Folder);

// ---- Slots of other modules ----

// The molfile text of a molecule with the writer's option bits, in the system code page;
// empty with Error set when it cannot be written (the molfile-text layer's last error).
std::string PropsMolfileText(TMolecule* Mol, uint32_t Options, std::u16string& Error);
// The conversion used; tests put a fake here.
using TPropsMolfileTextProc = std::string (*)(TMolecule* Mol, uint32_t Options,
                                              std::u16string& Error);
inline TPropsMolfileTextProc PropsMolfileTextHook = &PropsMolfileText;

// The menu of the property list, built by the window layer. Empty slot: no menu.
class TPropsMenuBuilder {
public:
  virtual ~TPropsMenuBuilder() = default;
  // A new popup menu item (owned by the caller).
  virtual std::unique_ptr<TObject> NewPopup() = 0;
  virtual void Append(TObject* Popup, std::u16string_view Caption, int32_t Command) = 0;
};
inline TPropsMenuBuilder* PropsMenuBuilder = nullptr;

// ---- The binding ----

class TMolvanePropsDLL : public TBaseObject {
  TBX_CLASS_NAME(TMolvanePropsDLL)
public:
  // Loads the library from Folder (empty: the root folder); without it the entries of
  // PropsLibraryStandIn serve when set; EFail when neither does, or the path is longer than
  // 255 characters.
  explicit TMolvanePropsDLL(std::u16string_view Folder = {});
  // Entries given by the caller (nothing loaded).
  explicit TMolvanePropsDLL(const TPropsEntries& AEntries) : FEntries(AEntries) {}
  ~TMolvanePropsDLL() override;
  TMolvanePropsDLL(const TMolvanePropsDLL&) = delete;
  TMolvanePropsDLL& operator=(const TMolvanePropsDLL&) = delete;

  // ---- Property list (under the lock; empty on any failure) ----
  std::u16string GetPropertiesInfo();
  // The number of ";" in the list.
  int32_t GetPropertiesCount();
  // Entry Index up to its ";"; empty past the end or for a mass property when not allowed.
  std::u16string GetPropFullNames(int32_t Index, bool AllowMassProperties);
  std::u16string GetPropName(int32_t Index, bool AllowMassProperties);
  std::u16string GetPropShortName(int32_t Index);
  static std::u16string GetPropNameFromFullName(std::u16string_view FullName);
  // A popup with one item per entry, commands from StartCommand; nil without a list or
  // without a menu builder.
  std::unique_ptr<TObject> CreatePropertiesMenu(int32_t StartCommand);

  // ---- Calculations (under the lock; library exceptions give False) ----
  bool CalculateProperty(int32_t Index, TMolecule* Mol, std::u16string& Res);
  bool CalculatePropertyForFile(int32_t Index, const std::u16string& FileName, std::u16string& Res);
  bool HasMathCalc() const { return FEntries.CalculatePropertyMath != nullptr; }
  bool CalculatePropertyMath(int32_t Index, TMolecule* Mol, double& Res, double& Err,
                             std::u16string& Units);
  bool CalculatePropertyForStream(int32_t Index, TMolecule* Mol, std::u16string& Res);
  bool CalculatePropertyWithStreamEx(int32_t Index, TMolecule* Mol, double& Res, double& Err,
                                     std::u16string& Units, std::u16string& ResText);
  bool CalculatePropertyCustom(int32_t Index, TMolecule* Mol, std::u16string& Res);
  std::u16string GetLastError();

  // ---- Stereo marks (no lock) ----
  bool SupportStereoMarks() const { return FEntries.GenerateStereoMarks != nullptr; }
  bool SupportStereoMarksOptions() const { return FEntries.ChangeStereoOptions != nullptr; }
  TSMHandle GenerateStereoMarks(const std::string& MolOrFile, bool FromFile);
  TSMHandle GenStereoMarksWithOptions(const std::string& MolOrFile, bool FromFile,
                                      int32_t Options);
  int32_t GetSMCount(TSMHandle Marks);
  int32_t GetSMItem(TSMHandle Marks, int32_t Item, int32_t& NumAtom, char* Buf, int32_t BufSize);
  // The mark's text; empty and NumAtom 0 on failure.
  std::u16string GetSMItem(TSMHandle Marks, int32_t Item, int32_t& NumAtom);
  void DisposeSM(TSMHandle Marks);
  bool GetLastSMError(std::u16string& Msg);
  std::u16string GetLastSMError();
  bool ChangeStereoOptions(int32_t Options);

  plat::TModuleHandle Lib = nullptr;

private:
  std::string MolfileTextOf(TMolecule* Mol);
  TPropsEntries FEntries;
};

// ---- Stereo marks of a molecule ----

class TStereoMarks : public TI2SRBMap {
  TBX_CLASS_NAME(TStereoMarks)
public:
  explicit TStereoMarks(std::unique_ptr<TAbstractMolProxy> AProxy);
  ~TStereoMarks() override;
  // The mark of Atom (empty for none or nil).
  std::u16string GetMark(const TAtom* Atom) const;
  // The mark is a non-empty substring of "S/R/?/*" (so "r" and "s" are not chiral).
  bool IsChiral(const TAtom* Atom) const;
  TAbstractMolProxy* MolProxy() const { return FMolProxy.get(); }

private:
  std::unique_ptr<TAbstractMolProxy> FMolProxy;
};

class TStereoChecker : public TBaseObject {
  TBX_CLASS_NAME(TStereoChecker)
public:
  // Binding nil: the checker loads its own; a failure leaves none (no marks).
  explicit TStereoChecker(TMolvanePropsDLL* Binding = nullptr);
  ~TStereoChecker() override;
  void SetOptions(int32_t Opts) { FOpts = Opts; }
  // The marks of Mol (owned by the caller) or nil, with the reason in ErrorMsg.
  std::unique_ptr<TStereoMarks> GetMolStereoMarks(TMolecule* Mol, std::u16string& ErrorMsg,
                                                  int32_t Opts);

  // NumAtom - 1 when it is an atom index of Mol, else -1.
  virtual int32_t AtomIndexByNumber(TMolecule* Mol, int32_t NumAtom);
  // A private copy of Mol; nil for none.
  virtual std::unique_ptr<TMolecule> PrepareMolecule(TMolecule* Mol, std::u16string& ErrorText);

  TMolvanePropsDLL* DLL = nullptr;
  bool OwnDLL = false;
  int32_t FOpts = DefaultStereoMarkOptions;
  bool InsideEnhStereoCollector = false;
};

class TAbstractEnhStereoCollector : public TBaseObject {
  TBX_CLASS_NAME(TAbstractEnhStereoCollector)
public:
  TAbstractEnhStereoCollector();
  ~TAbstractEnhStereoCollector() override;
  // Group: the atom's own group ("" for none); Number: the atom number to list.
  virtual bool GetAtomStereoGroup(TMolecule* Mol, const TAtom* Atom, std::u16string& Group,
                                  int32_t& AtomNumber) = 0;
  virtual bool MolHasEnhStereo(TMolecule* Mol) = 0;
  // A new collection (empty without marks); chiral atoms without a group join "abs".
  std::unique_ptr<TEnhStereoColl> GetCollection(TMolecule* Mol);
  // Nil unless the collector of class C says the molecule has enhanced stereo.
  template <class C>
  static std::unique_ptr<TEnhStereoColl> CollectEnhStereo(TMolecule* Mol) {
    C c;
    if (!c.MolHasEnhStereo(Mol)) return nullptr;
    return c.GetCollection(Mol);
  }

  std::unique_ptr<TStereoChecker> FStereoChecker;
};

// Fills the V3000 writer's slot of unlabelled chiral atoms; in the native build it also
// sets the stand-in as PropsLibraryStandIn.
void InitPropsDll();
void DonePropsDll();
