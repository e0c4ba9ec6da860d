#include "chemcalc/propsdll.h"

#include <array>
#include <optional>
#include <cstring>
#include <vector>

#include "chemcalc/propsstandin.h"
#include "chemfiles/coll3000.h"
#include "chemfiles/molfiletext.h"
#include "containers/zyxlocks.h"
#include "core/memstreams.h"
#include "core/zyxrootdir.h"
#include "molecule/atomextinfo.h"
#include "molecule/moleculeproxy.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "resources/chemcalc_ids.h"

namespace {

// These are compared in full and case-sensitively with the name part of a list entry, so the
// spelling has to match the library's.
const std::u16string_view MassProperties[] = {
    u"M+", u"M-", u"Monoisotopic Mass", u"[M+H]+", u"[M+H]-", u"[M-H]+", u"[M-H]-",
    u"Nominal Mass", u"Average Mass"};

template <class T>
T Entry(plat::TModuleHandle Lib, const char* Name) {
  // The cast switches off type checking: T must match the exported function's parameters and
  // calling convention exactly.
  return reinterpret_cast<T>(plat::ModuleSymbol(Lib, Name));
}
template <class T>
T Ordinal(plat::TModuleHandle Lib, uint16_t N) {
  return reinterpret_cast<T>(plat::ModuleOrdinal(Lib, N));
}

std::u16string FromBuf(const char* Buf, size_t Size) {
  // The text ends at the first zero or at Size, whichever comes first, so a buffer filled to the
  // brim is not read past its end.
  return plat::AnsiToWide(std::string(Buf, strnlen(Buf, Size)));
}

// Field N (from 0) of Text split at Sep; empty when the text ends first.
std::u16string Field(const std::u16string& Text, char16_t Sep, int32_t N) {
  // With "a;b;c" and N = 1 the loop sets start to 2 and the result is "b". N = 2 finds no further
  // separator and takes the rest, "c"; N = 3 runs out of separators and returns an empty string.
  size_t start = 0;
  for (int32_t i = 0; i < N; ++i) {
    const size_t at = Text.find(Sep, start);
    if (at == std::u16string::npos) return {};
    start = at + 1;
  }
  const size_t end = Text.find(Sep, start);
  return Text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

// Entry Index of the list, up to its ";"; a property's name and short name.
std::u16string ListEntry(const std::u16string& List, int32_t Index) { return Field(List, u';', Index); }
// Word 0 is the name and word 1 the short name; an entry without a slash has an empty short name.
std::u16string Word(const std::u16string& Entry, int32_t N) { return Field(Entry, u'/', N); }

bool IsMassProperty(const std::u16string& Name) {
  for (auto m : MassProperties)
    if (Name == m) return true;
  return false;
}

std::string StoredForm(TMolecule* Mol) {
  TMemStream s;
  Mol->Store(s, false);
  std::string bytes(size_t(s.GetSize()), '\0');
  // Writing left the stream at its end, so it is rewound before the bytes are read back. The bytes
  // are binary and may contain zeros, so they travel with their length.
  s.Seek(0);
  if (!bytes.empty()) s.Read(bytes.data(), int32_t(bytes.size()));
  return bytes;
}

} // namespace

std::string PropsMolfileText(TMolecule* Mol, uint32_t Options, std::u16string& Error) {
  Error.clear();
  std::optional<std::string> text = MolToMolfileText(Mol, Options);
  // A missing text and an empty one both count as failure. Error is filled only then, so after a
  // success it is empty.
  if (text && !text->empty()) return *text;
  TakeMol2StrError(Error);
  return {};
}

TPropsEntries PropsEntriesOf(plat::TModuleHandle Lib) {
  TPropsEntries e;
  // Without a module the table stays empty, and the methods that test their entry report failure
  // instead of calling it.
  if (!Lib) return e;
  // The first three functions are bound by export number, the rest by name, so the numbers have to
  // stay as the library assigns them.
  e.GetPropertiesInfo = Ordinal<TGetPropertiesInfoProc>(Lib, 1);
  e.CalculateProperty = Ordinal<TCalculatePropertyProc>(Lib, 2);
  e.GetLastError = Ordinal<TGetLastErrorProc>(Lib, 3);
  e.CalculatePropertyMath = Entry<TCalculatePropertyMathProc>(Lib, "CalculatePropertyMath");
  // The member and the export differ in name here: CalculatePropertyForStream is bound to
  // "CalculatePropertyWithStream".
  e.CalculatePropertyForStream =
      Entry<TCalculatePropertyForStreamProc>(Lib, "CalculatePropertyWithStream");
  e.CalculatePropertyWithStreamEx =
      Entry<TCalculatePropertyWithStreamExProc>(Lib, "CalculatePropertyWithStreamEx");
  e.GenerateStereoMarks = Entry<TGenerateStereoMarksProc>(Lib, "GenerateStereoMarks");
  e.GenStereoMarksWithOptions =
      Entry<TGenStereoMarksWithOptionsProc>(Lib, "GenStereoMarksWithOptions");
  e.GetSMCount = Entry<TGetSMCountProc>(Lib, "GetSMCount");
  e.GetSMItem = Entry<TGetSMItemProc>(Lib, "GetSMItem");
  e.DisposeSM = Entry<TDisposeSMProc>(Lib, "DisposeSM");
  e.GetLastSMError = Entry<TGetLastSMErrorProc>(Lib, "GetLastSMError");
  e.ChangeStereoOptions = Entry<TChangeStereoOptionsProc>(Lib, "ChangeStereoOptions");
  return e;
}

std::u16string PropsDllPath(std::u16string_view Folder) {
  std::u16string dir(Folder);
  if (dir.empty()) dir = GetRootDir();
  // The delimiter is added only when it is missing, so a folder may be given with or without it.
  // If the root folder is empty too, the result is the bare library name.
  if (!dir.empty() && dir.back() != plat::PathDelim) dir += plat::PathDelim;
  return dir + std::u16string(PropsLibraryName);
}

TMolvanePropsDLL::TMolvanePropsDLL(std::u16string_view Folder) {
  const std::u16string path = PropsDllPath(Folder);
  // The library's own path buffer holds 256 characters with the terminator.
  if (path.size() > 255) RaiseFail();
  Lib = plat::OpenModuleAtPath(path);
  if (Lib) {
    FEntries = PropsEntriesOf(Lib);
  } else if (PropsLibraryStandIn) {
    FEntries = *PropsLibraryStandIn;
  } else {
    RaiseFail();
  }
}

TMolvanePropsDLL::~TMolvanePropsDLL() {
  if (Lib) plat::CloseModule(Lib);
}

// ---- Property list ----

std::u16string TMolvanePropsDLL::GetPropertiesInfo() {
  if (!FEntries.GetPropertiesInfo) return {};
  TNamedLockGuard lock(PropsLockName);
  std::u16string r;
  plat::Guarded([&] {
    // The first call, without a buffer, only asks for the length; the second fetches the text,
    // with one more byte for the terminator. One lock covers both, so other users of the same lock
    // cannot come between them. If either call fails, the result stays empty.
    const int32_t n = FEntries.GetPropertiesInfo(nullptr, 0);
    if (n <= 0) return;
    std::vector<char> buf(size_t(n) + 1, '\0');
    if (FEntries.GetPropertiesInfo(buf.data(), n + 1) > 0) r = FromBuf(buf.data(), buf.size());
  });
  return r;
}

int32_t TMolvanePropsDLL::GetPropertiesCount() {
  const std::u16string list = GetPropertiesInfo();
  // Entries are counted by their closing semicolon: "a/x;b/y;" gives 2.
  return int32_t(std::count(list.begin(), list.end(), u';'));
}

std::u16string TMolvanePropsDLL::GetPropFullNames(int32_t Index, bool AllowMassProperties) {
  if (Index < 0) return {};
  std::u16string e = ListEntry(GetPropertiesInfo(), Index);
  // A suppressed mass property gives an empty string but keeps its place, so Index means the same
  // position whatever the flag. Callers that step through the list have to skip empty names.
  if (!AllowMassProperties && IsMassProperty(Word(e, 0))) return {};
  return e;
}

std::u16string TMolvanePropsDLL::GetPropName(int32_t Index, bool AllowMassProperties) {
  return Word(GetPropFullNames(Index, AllowMassProperties), 0);
}

std::u16string TMolvanePropsDLL::GetPropShortName(int32_t Index) {
  // Mass properties are allowed here, so their short names are available even when their names are
  // being suppressed.
  return Word(GetPropFullNames(Index, true), 1);
}

std::u16string TMolvanePropsDLL::GetPropNameFromFullName(std::u16string_view FullName) {
  return Word(std::u16string(FullName), 0);
}

std::unique_ptr<TObject> TMolvanePropsDLL::CreatePropertiesMenu(int32_t StartCommand) {
  const std::u16string list = GetPropertiesInfo();
  if (list.empty() || !PropsMenuBuilder) return nullptr;
  auto popup = PropsMenuBuilder->NewPopup();
  int32_t command = StartCommand;
  size_t start = 0;
  // The last entry is taken with or without a closing semicolon: for "a/x;b/y" the second search
  // finds none and semi becomes 7, the length of the list.
  while (start < list.size()) {
    size_t semi = list.find(u';', start);
    if (semi == std::u16string::npos) semi = list.size();
    const std::u16string name = Word(list.substr(start, semi - start), 0);
    // The command number advances only when an item is appended, so the numbers run on without
    // gaps from StartCommand. Mass properties get items as well.
    if (!name.empty()) PropsMenuBuilder->Append(popup.get(), name, command++);
    start = semi + 1;
  }
  return popup;
}

// ---- Calculations ----

std::string TMolvanePropsDLL::MolfileTextOf(TMolecule* Mol) {
  std::u16string error;
  // A null molecule or an unset hook gives an empty text, and the reason for a failed conversion
  // is dropped. The text-based calculations still pass that empty string on.
  return Mol && PropsMolfileTextHook ? PropsMolfileTextHook(Mol, 0, error) : std::string();
}

bool TMolvanePropsDLL::CalculateProperty(int32_t Index, TMolecule* Mol, std::u16string& Res) {
  Res.clear();
  if (!FEntries.CalculateProperty) return false;
  // The text is written before the lock is taken, which keeps the lock to the library call alone.
  const std::string text = MolfileTextOf(Mol);
  std::array<char, PropsResultBufSize> buf{};
  TNamedLockGuard lock(PropsLockName);
  bool ok = false;
  // The third argument 0 says that the second is molfile text; CalculatePropertyForFile passes -1
  // for a file name. The buffer's size is not passed, so PropsResultBufSize has to cover the
  // longest result.
  if (!plat::Guarded([&] { ok = FEntries.CalculateProperty(Index, text.c_str(), 0, buf.data()); }))
    return false;
  if (ok) Res = FromBuf(buf.data(), buf.size());
  return ok;
}

bool TMolvanePropsDLL::CalculatePropertyForFile(int32_t Index, const std::u16string& FileName,
                                                std::u16string& Res) {
  Res.clear();
  if (!FEntries.CalculateProperty) return false;
  // The library takes narrow strings, so the name is converted to the ANSI code page first.
  const std::string name = plat::WideToAnsi(FileName);
  std::array<char, PropsResultBufSize> buf{};
  TNamedLockGuard lock(PropsLockName);
  bool ok = false;
  if (!plat::Guarded([&] { ok = FEntries.CalculateProperty(Index, name.c_str(), -1, buf.data()); }))
    return false;
  if (ok) Res = FromBuf(buf.data(), buf.size());
  return ok;
}

bool TMolvanePropsDLL::CalculatePropertyMath(int32_t Index, TMolecule* Mol, double& Res,
                                             double& Err, std::u16string& Units) {
  Units.clear();
  if (!HasMathCalc()) return false;
  const std::string text = MolfileTextOf(Mol);
  // The array is one character longer than the length given to the library, so a terminator
  // remains even when the units fill all of PropsUnitsBufLen.
  std::array<char, PropsUnitsBufLen + 1> units{};
  TNamedLockGuard lock(PropsLockName);
  bool ok = false;
  if (!plat::Guarded([&] {
        // Res and Err are written by the library and not reset here, so they mean something only
        // when the method returns true.
        ok = FEntries.CalculatePropertyMath(Index, text.c_str(), 0, &Res, &Err, units.data(),
                                            PropsUnitsBufLen);
      }))
    return false;
  if (ok) Units = FromBuf(units.data(), units.size());
  return ok;
}

bool TMolvanePropsDLL::CalculatePropertyForStream(int32_t Index, TMolecule* Mol,
                                                  std::u16string& Res) {
  Res.clear();
  // Unlike the text variant, a null molecule is refused here, because StoredForm would dereference
  // it.
  if (!FEntries.CalculatePropertyForStream || !Mol) return false;
  const std::string data = StoredForm(Mol);
  std::array<char, PropsResultBufSize> buf{};
  TNamedLockGuard lock(PropsLockName);
  bool ok = false;
  if (!plat::Guarded([&] {
        ok = FEntries.CalculatePropertyForStream(Index, data.data(), int32_t(data.size()),
                                                 buf.data());
      }))
    return false;
  if (ok) Res = FromBuf(buf.data(), buf.size());
  return ok;
}

bool TMolvanePropsDLL::CalculatePropertyWithStreamEx(int32_t Index, TMolecule* Mol, double& Res,
                                                     double& Err, std::u16string& Units,
                                                     std::u16string& ResText) {
  // Without the combined entry the answer is put together from two calls, the number first and the
  // text only if that succeeded. This happens before the lock below is taken, as each of the two
  // takes it for itself.
  if (!FEntries.CalculatePropertyWithStreamEx)
    return CalculatePropertyMath(Index, Mol, Res, Err, Units) &&
           CalculateProperty(Index, Mol, ResText);
  Units.clear(), ResText.clear();
  if (!Mol) return false;
  const std::string data = StoredForm(Mol);
  std::array<char, PropsUnitsBufLen + 1> units{};
  std::array<char, PropsResultBufSize> buf{};
  TNamedLockGuard lock(PropsLockName);
  bool ok = false;
  if (!plat::Guarded([&] {
        ok = FEntries.CalculatePropertyWithStreamEx(Index, data.data(), int32_t(data.size()), &Res,
                                                    &Err, units.data(), PropsUnitsBufLen,
                                                    buf.data());
      }))
    return false;
  if (ok) {
    Units = FromBuf(units.data(), units.size());
    ResText = FromBuf(buf.data(), buf.size());
  }
  return ok;
}

bool TMolvanePropsDLL::CalculatePropertyCustom(int32_t Index, TMolecule* Mol, std::u16string& Res) {
  // The stored form is tried first, and the molfile text is used when the stream entry is missing
  // or its call fails. Each attempt clears Res, so nothing of the first one remains in the answer.
  return CalculatePropertyForStream(Index, Mol, Res) || CalculateProperty(Index, Mol, Res);
}

std::u16string TMolvanePropsDLL::GetLastError() {
  if (!FEntries.GetLastError) return {};
  std::array<char, PropsErrorBufSize> buf{};
  bool ok = false;
  // A missing entry, a failed call and a false answer all give an empty string. No lock is taken
  // here.
  if (!plat::Guarded([&] { ok = FEntries.GetLastError(buf.data()); }) || !ok) return {};
  return FromBuf(buf.data(), buf.size());
}

// ---- Stereo marks ----

TSMHandle TMolvanePropsDLL::GenerateStereoMarks(const std::string& MolOrFile, bool FromFile) {
  if (!SupportStereoMarks()) return nullptr;
  TSMHandle h = nullptr;
  // As in the calculations, -1 marks a file name and 0 molfile text. A handle that is not null has
  // to be released with DisposeSM.
  plat::Guarded([&] { h = FEntries.GenerateStereoMarks(MolOrFile.c_str(), FromFile ? -1 : 0); });
  return h;
}

TSMHandle TMolvanePropsDLL::GenStereoMarksWithOptions(const std::string& MolOrFile, bool FromFile,
                                                      int32_t Options) {
  if (!FEntries.GenStereoMarksWithOptions) return nullptr;
  TSMHandle h = nullptr;
  plat::Guarded([&] {
    h = FEntries.GenStereoMarksWithOptions(MolOrFile.c_str(), FromFile ? -1 : 0, Options);
  });
  return h;
}

int32_t TMolvanePropsDLL::GetSMCount(TSMHandle Marks) {
  if (!SupportStereoMarks() || !FEntries.GetSMCount) return -1;
  // The count starts at -1, so a failed call differs from a molecule with no marks, which gives 0.
  int32_t n = -1;
  if (!plat::Guarded([&] { n = FEntries.GetSMCount(Marks); })) return -1;
  return n;
}

int32_t TMolvanePropsDLL::GetSMItem(TSMHandle Marks, int32_t Item, int32_t& NumAtom, char* Buf,
                                    int32_t BufSize) {
  if (!SupportStereoMarks() || !FEntries.GetSMItem) return -1;
  int32_t r = -1;
  if (!plat::Guarded([&] { r = FEntries.GetSMItem(Marks, Item, &NumAtom, Buf, BufSize); }))
    return -1;
  return r;
}

std::u16string TMolvanePropsDLL::GetSMItem(TSMHandle Marks, int32_t Item, int32_t& NumAtom) {
  std::array<char, PropsErrorBufSize> buf{};
  NumAtom = 0;
  if (GetSMItem(Marks, Item, NumAtom, buf.data(), int32_t(buf.size())) < 0) {
    // The number is reset again because the library may have written to it before it failed. An
    // empty string therefore comes with atom 0, which no atom has.
    NumAtom = 0;
    return {};
  }
  return FromBuf(buf.data(), buf.size());
}

void TMolvanePropsDLL::DisposeSM(TSMHandle Marks) {
  if (!SupportStereoMarks() || !FEntries.DisposeSM) return;
  // Marks must not be used after this call, so items have to be copied out first.
  plat::Guarded([&] { FEntries.DisposeSM(Marks); });
}

bool TMolvanePropsDLL::GetLastSMError(std::u16string& Msg) {
  if (!SupportStereoMarks()) {
    // Missing stereo support is itself the error to report, hence the resource text and true.
    Msg = plat::LoadResString(IDS_PROPS_NO_STEREO_MARKS);
    return true;
  }
  Msg.clear();
  if (!FEntries.GetLastSMError) return false;
  std::array<char, PropsErrorBufSize> buf{};
  bool ok = false;
  if (!plat::Guarded([&] { ok = FEntries.GetLastSMError(buf.data(), int32_t(buf.size())); }))
    return false;
  // The buffer starts zeroed, so Msg is empty when the library wrote nothing, even if it answered
  // false.
  Msg = FromBuf(buf.data(), buf.size());
  return ok;
}

std::u16string TMolvanePropsDLL::GetLastSMError() {
  std::u16string m;
  GetLastSMError(m);
  return m;
}

bool TMolvanePropsDLL::ChangeStereoOptions(int32_t Options) {
  if (!FEntries.ChangeStereoOptions) return false;
  bool ok = false;
  plat::Guarded([&] { ok = FEntries.ChangeStereoOptions(Options); });
  return ok;
}

// ---- TStereoMarks ----

TStereoMarks::TStereoMarks(std::unique_ptr<TAbstractMolProxy> AProxy)
    : FMolProxy(std::move(AProxy)) {}
TStereoMarks::~TStereoMarks() = default;

std::u16string TStereoMarks::GetMark(const TAtom* Atom) const {
  if (!Atom || !FMolProxy) return {};
  // The cast only serves the signature of AtomIndex. Values are stored under the index counted
  // from 0, as in GetMolStereoMarks.
  return GetValue(FMolProxy->AtomIndex(const_cast<TAtom*>(Atom)));
}

bool TStereoMarks::IsChiral(const TAtom* Atom) const {
  const std::u16string m = GetMark(Atom);
  // This is a substring search, so "S", "R", "?" and "*" are found, but "E" is not. The test for
  // an empty mark is needed because an empty string is found at position 0 and would count as
  // chiral.
  return !m.empty() && std::u16string_view(u"S/R/?/*").find(m) != std::u16string_view::npos;
}

// ---- TStereoChecker ----

TStereoChecker::TStereoChecker(TMolvanePropsDLL* Binding) {
  // A binding passed in is borrowed and has to outlive the checker; only one created below is
  // deleted by the destructor.
  if (Binding) {
    DLL = Binding;
    return;
  }
  // A library that cannot be bound is not an error at this point. DLL stays null, and
  // GetMolStereoMarks then returns no marks.
  try {
    DLL = new TMolvanePropsDLL();
    OwnDLL = true;
  } catch (const EZYXException&) {
    DLL = nullptr;
  }
}

TStereoChecker::~TStereoChecker() {
  if (OwnDLL) delete DLL;
}

int32_t TStereoChecker::AtomIndexByNumber(TMolecule* Mol, int32_t NumAtom) {
  // The library counts atoms from 1 and the marks from 0. With three atoms, 3 gives 2, while 0 and
  // 4 give -1.
  return Mol && NumAtom >= 1 && NumAtom <= Mol->AtomsCount() ? NumAtom - 1 : -1;
}

std::unique_ptr<TMolecule> TStereoChecker::PrepareMolecule(TMolecule* Mol, std::u16string&) {
  // The text is written from a copy, so preparing it leaves the caller's molecule alone. An
  // override must keep the order of the atoms, as the returned numbers are applied to the
  // original.
  return Mol ? Mol->MakeSelfCopy() : nullptr;
}

std::unique_ptr<TStereoMarks> TStereoChecker::GetMolStereoMarks(TMolecule* Mol,
                                                                std::u16string& ErrorMsg,
                                                                int32_t Opts) {
  FOpts = Opts;
  ErrorMsg.clear();
  std::unique_ptr<TMolecule> copy = PrepareMolecule(Mol, ErrorMsg);
  // In this case null comes back with whatever PrepareMolecule put into ErrorMsg, which is nothing
  // for the version above.
  if (!copy || !DLL) return nullptr;
  std::u16string error;
  const std::string text =
      PropsMolfileTextHook
          ? PropsMolfileTextHook(copy.get(), InsideEnhStereoCollector ? MolfileTextForEnhStereo : 0,
                                 error)
          : std::string();
  if (text.empty()) {
    ErrorMsg = error;
    return nullptr;
  }
  TSMHandle h = DLL->GenStereoMarksWithOptions(text, false, FOpts);
  if (!h) {
    ErrorMsg = DLL->GetLastSMError();
    return nullptr;
  }
  // The marks refer to Mol and not to the copy, which is destroyed on return, so they can be asked
  // about the caller's own atoms.
  auto marks = std::make_unique<TStereoMarks>(std::make_unique<TMoleculeProxy>(Mol));
  // A failed count is -1, so the loop is skipped and the marks stay empty. An item that fails, or
  // whose atom number is out of range, is left out without ending the loop.
  const int32_t count = DLL->GetSMCount(h);
  for (int32_t i = 0; i < count; ++i) {
    int32_t num = 0;
    std::array<char, PropsErrorBufSize> buf{};
    if (DLL->GetSMItem(h, i, num, buf.data(), int32_t(buf.size())) < 0) continue;
    const int32_t index = AtomIndexByNumber(Mol, num);
    if (index >= 0) marks->SetValue(index, FromBuf(buf.data(), buf.size()));
  }
  // The values have been copied into marks by now, so the handle is no longer needed.
  DLL->DisposeSM(h);
  return marks;
}

// ---- TAbstractEnhStereoCollector ----

TAbstractEnhStereoCollector::TAbstractEnhStereoCollector()
    : FStereoChecker(std::make_unique<TStereoChecker>()) {
  // This flag makes GetMolStereoMarks pass MolfileTextForEnhStereo to the molfile writer.
  FStereoChecker->InsideEnhStereoCollector = true;
}
TAbstractEnhStereoCollector::~TAbstractEnhStereoCollector() = default;

std::unique_ptr<TEnhStereoColl> TAbstractEnhStereoCollector::GetCollection(TMolecule* Mol) {
  auto coll = std::make_unique<TEnhStereoColl>();
  std::u16string error;
  auto marks = FStereoChecker->GetMolStereoMarks(Mol, error, DefaultStereoMarkOptions);
  // Callers get an empty collection rather than null when no marks could be made; the error text
  // is dropped.
  if (!marks) return coll;
  TAbstractMolProxy* proxy = marks->MolProxy();
  for (int32_t i = 0; i < proxy->AtomsCount(); ++i) {
    const TAtom* atom = static_cast<const TAtom*>(proxy->GetAtom(i));
    std::u16string group;
    int32_t number = i + 1;
    // The override may replace the preset number, or return false to leave the atom out. A group
    // it supplies wins; without one a chiral atom goes to "abs" and any other atom is not listed.
    if (!GetAtomStereoGroup(Mol, atom, group, number)) continue;
    if (group.empty() && marks->IsChiral(atom)) group = u"abs";
    if (!group.empty()) coll->AddEnhStereo(number, group);
  }
  return coll;
}

// ---- The V3000 writer's slot ----

namespace {

// Lists each atom under its own "Stereo" group, or none.
class TUnlabelledCollector : public TAbstractEnhStereoCollector {
public:
  bool GetAtomStereoGroup(TMolecule* Mol, const TAtom* Atom, std::u16string& Group,
                          int32_t& AtomNumber) override {
    if (!Atom) return false;
    AtomNumber = Atom->Num;
    // The value may be empty; GetCollection then puts the atom into "abs" if its mark is chiral.
    Group = Mol->GetAtomExtAttrValue(Atom->Num, EnhStereoAttrName);
    return true;
  }
  // The answer is true even for a molecule without labels, as unlabelled atoms are the ones wanted
  // here.
  bool MolHasEnhStereo(TMolecule*) override { return true; }
};

TDynInt32Array UnlabelledChiralAtoms(const TMolecule& Mol) {
  TDynInt32Array r;
  auto coll = TAbstractEnhStereoCollector::CollectEnhStereo<TUnlabelledCollector>(
      const_cast<TMolecule*>(&Mol));
  if (!coll) return r;
  // "abs" holds atoms labelled so as well as those placed there by default. Testing the attribute
  // again keeps only the second kind.
  if (TEnhStereo* abs = coll->GetAttr(u"abs"))
    for (int32_t a : abs->AtomNums)
      if (Mol.GetAtomExtAttrValue(a, EnhStereoAttrName).empty()) r.push_back(a);
  return r;
}

} // namespace

void InitPropsDll() {
  UnlabelledChiralAtomsHook = &UnlabelledChiralAtoms;
#ifndef _WIN32
  // No company library exists for this build; the product's builds answer as without one.
  PropsLibraryStandIn = PropsStandInEntries();
#endif
}

void DonePropsDll() {
  // Each slot is cleared only while it still holds the value set by InitPropsDll, so a replacement
  // installed since then survives. Existing bindings are unaffected, as they hold their own copy
  // of the table.
  if (UnlabelledChiralAtomsHook == &UnlabelledChiralAtoms) UnlabelledChiralAtomsHook = nullptr;
  if (PropsLibraryStandIn == PropsStandInEntries()) PropsLibraryStandIn = nullptr;
}
