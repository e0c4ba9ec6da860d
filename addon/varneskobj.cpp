#include "addon/varneskobj.h"

#include "addon/searchservices.h"
#include "addon/varneskoptform.h"
#include "core/strnum.h"
#include "platform/browser.h"
#include "platform/files.h"
#include "platform/filestream.h"
#include "platform/resources.h"
#include "platform/unicode.h"
#include "resources/molfiletext_ids.h"
#include "resources/resid.h"

std::unique_ptr<TAddOnObject> AddOnObject;
TBrowserOpener BrowserOpener = plat::OpenBrowserWindow;

namespace {

constexpr uint32_t fmReadShared = 2 | 0x100; // read an existing file, others may read too

// Opens the file and reads it to its end: why that failed, empty when it did not. A folder
// is no file to read, whatever the system lets one open.
std::u16string ReadWholeFile(const std::u16string& Path) {
  plat::TFileHandle h =
      Path.empty() || plat::DirExistsAt(Path) ? nullptr : plat::OpenFileByMode(Path, fmReadShared);
  if (!h) return u"Cannot open file \"" + Path + u"\"";
  char buf[4096];
  int32_t n = 0;
  while ((n = plat::ReadFileHandle(h, buf, sizeof buf)) > 0) {
  }
  plat::CloseFileHandle(h);
  if (n < 0) return u"Cannot read file \"" + Path + u"\"";
  return {};
}

// Labels longer than this are cut in a message box.
constexpr size_t MaxShownLabel = 40;

// The unknown-atom message with the file, the record, the atom's line and the label that
// names nothing, and why where the label reader says so by name: 'The chemical structure
// contains unknown atom(s): record "x", atom line 7: "Qzx" names no element or group in
// mol-file <path>'.
std::u16string UnknownAtomsText(const std::u16string& Path, TUnknownAtom Atom,
                                const std::u16string& Why) {
  std::u16string r = plat::LoadResString(IDS_M2S_UNKNOWN_ATOMS);
  if (Atom.Label.size() > MaxShownLabel) Atom.Label = Atom.Label.substr(0, MaxShownLabel) + u"...";
  if (!Atom.Label.empty()) {
    r += u": ";
    if (!Atom.Record.empty()) r += u"record \"" + Atom.Record + u"\", ";
    if (Atom.Line > 0)
      r += (Atom.V3000 ? u"V3000 atom line " : u"atom line ") + IntStr(Atom.Line) + u": ";
    r += u"\"" + Atom.Label + u"\" names no element or group";
    if (!Why.empty()) r += u" (" + Why + u")";
  }
  return InMolfile(r, Path);
}

struct TCommandRow {
  int32_t CmdID;
  const char16_t* Name;
  const char16_t* Description;
  int32_t BmpID;
  bool MolFile;
};

constexpr TCommandRow CommandTable[] = {
    {0, u"-", u"-", 0, false},
    {cmdSearchDashboard, u"Search EPA CompTox Dashboard",
     u"Search for selected structure in EPA CompTox Dashboard", IDB_SEARCH_DASHBOARD, true},
    {cmdSearchOptions, u"Search Options...", u"Allows to choose options", 0, false},
    {3, u"-", u"-", 0, false},
};

} // namespace

std::unique_ptr<TAddOnCommandInfo> TKorvexObject::GetCommandInfo(int32_t CmdIndex,
                                                                 TStartFinish StartFinish) {
  if (StartFinish != TStartFinish::sfNormal || CmdIndex < 0 ||
      CmdIndex >= static_cast<int32_t>(std::size(CommandTable)))
    return nullptr;
  const TCommandRow& row = CommandTable[CmdIndex];
  auto info = std::make_unique<TAddOnCommandInfo>(CmdIndex, u"", u"", 0, 0, false, false);
  info->FCmdID = row.CmdID;
  info->FCmdName = row.Name;
  info->FCmdDescription = row.Description;
  info->FBmpId = row.BmpID;
  if (row.MolFile) info->FInParamTypes.AddParamType_MolFile();
  info->FObligatory = TObligatoryCommandFlag::ocf_Valid;
  return info;
}

bool TKorvexObject::FailSearch(plat::TWndHandle ParentWnd, const std::u16string& Message,
                               const std::u16string& Error) {
  MessageBoxHook(ParentWnd, Message.c_str(), NoInchiCaption, plat::mb::Ok | plat::mb::IconError);
  SetLastError(Error.empty() ? Message : Error);
  return false;
}

bool TKorvexObject::ProcessCommand(int32_t CmdID, plat::TWndHandle ParentWnd,
                                   TStartFinish StartFinish, TAddOnParams& InParams,
                                   TAddOnParams&) {
  if (StartFinish != TStartFinish::sfNormal) return true;
  if (CmdID == cmdSearchOptions) {
    ShowSearchOptions(ParentWnd);
    return true;
  }

  TAddOnParam* first = InParams.ParamAt(0);
  std::u16string path = first ? first->AsString() : std::u16string();
  if (std::u16string why = ReadWholeFile(path); !why.empty()) return FailSearch(ParentWnd, why);
  std::u16string readError;
  const TSearchStructure mol = ReadMolfileMolecule(path, &readError);
  TSearchChemistry& chem = SearchChemistry();
  std::unique_ptr<TSearchInchiHandler> handler;
  try {
    handler = chem.CreateInchiHandler();
  } catch (const Exception& e) {
    // The binding's own words stay the last error; the user reads what is missing.
    return FailSearch(ParentWnd, NoInchiLibraryText(e.Message()), e.Message());
  }
  std::u16string key = mol ? handler->GetStdInchiKey(mol) : std::u16string();
  const std::u16string keyError = key.empty() ? handler->LastError() : std::u16string();
  std::u16string formula = mol ? chem.MolFormulaString(mol) : std::u16string();
  if (CmdID != cmdSearchDashboard) return true;

  // A search without a structure would open an empty query and call it success; the user
  // learns why the file gave none.
  if (!mol) return FailSearch(ParentWnd, readError.empty() ? NoInchiMessage : readError);
  if (AskEveryTime && !ShowSearchOptions(ParentWnd)) return true;
  // Atoms without an element (a label nothing could read) have no key and no place in a
  // formula query; every mode says so.
  const bool unknownAtoms = formula.find(UnknownFormulaPart) != std::u16string::npos;
  auto failUnknownAtoms = [&] {
    const TUnknownAtom atom = chem.UnknownAtom(mol);
    return FailSearch(ParentWnd, UnknownAtomsText(path, atom, chem.LabelRefusalReason(atom)));
  };
  if (SearchMode == smExactStructure) {
    if (unknownAtoms && key.empty()) return failUnknownAtoms();
    // The library's reason (a structure past its atom limit) names the file as the
    // reader's refusals do.
    if (key.empty())
      return FailSearch(ParentWnd,
                        keyError.empty() ? NoInchiMessage : InMolfile(keyError, path));
  } else if (unknownAtoms) {
    return failUnknownAtoms();
  } else if (formula.empty()) {
    return FailSearch(ParentWnd, NoInchiMessage);
  }
  return OpenDashboardSearch(key, formula);
}

TSearchStructure ReadMolfileMolecule(const std::u16string& Path, std::u16string* Error) {
  auto fail = [Error](const std::u16string& Why) {
    if (Error) *Error = Why;
    return TSearchStructure();
  };
  if (Path.empty() || !plat::FileExistsAt(Path))
    return fail(plat::LoadResString(IDS_M2S_CANNOT_OPEN) + Path);
  try {
    return SearchChemistry().ReadStructure(Path);
  } catch (const Exception& e) {
    return fail(e.Message());
  } catch (...) {
    return fail({});
  }
}

std::u16string DashboardAddress(int32_t Mode, const std::u16string& Key,
                                const std::u16string& Formula) {
  const std::u16string base =
      std::u16string(u"https://") + DashboardHost + u"/dashboard/dsstoxdb/results?";
  switch (Mode) {
  case smExactStructure:
    return base + u"utf8=%E2%9C%93&search=" + Key;
  case smFormula:
    return base + u"formula=1&isotopes=1&search=" + PercentEncodeAll(Formula);
  case smFormulaWithIsotopes:
    return base + u"formula=1&isotopes=0&search=" + PercentEncodeAll(Formula);
  default:
    return {};
  }
}

bool OpenDashboardSearch(const std::u16string& Key, const std::u16string& Formula) {
  std::u16string url = DashboardAddress(SearchMode, Key, Formula);
  if (url.empty()) return false;
  BrowserOpener(url);
  return true;
}

std::u16string PercentEncodeAll(std::u16string_view Text) {
  static constexpr char16_t Hex[] = u"0123456789ABCDEF";
  std::string bytes = plat::Utf16ToUtf8(Text);
  std::u16string r;
  r.reserve(bytes.size() * 3);
  for (unsigned char b : bytes) {
    r += u'%';
    r += Hex[b >> 4];
    r += Hex[b & 15];
  }
  return r;
}

void InitVarneskObj() {
  if (!AddOnObject)
    AddOnObject = std::make_unique<TKorvexObject>(
        u"ZYX/Tarbenix",
        u"This Add-on allows structure and substructure searching of selected structure in "
        u"the EPA CompTox Dashboard",
        6);
}

void DoneVarneskObj() { AddOnObject.reset(); }
