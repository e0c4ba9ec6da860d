#include "addon/startup.h"

#include "addon/addonexp.h"
#include "addon/searchchem.h"
#include "addon/searchservices.h"
#include "addon/varneskobj.h"
#include "addon/varneskoptform.h"

#include <array>
#include <typeinfo>

#include "chemcalc/abbrexpand.h"
#include "chemcalc/kekulize.h"
#include "chemcalc/masscalc.h"
#include "chemcalc/nomarkushsvc.h"
#include "chemcalc/propsdll.h"
#include "chemfiles/ctab3000.h"
#include "chemfiles/sdfmolwrite.h"
#include "chemfiles/sdfsgconvert.h"
#include "chemfiles/sgexport.h"
#include "containers/blockops.h"
#include "containers/iterator.h"
#include "containers/zyxlocks.h"
#include "core/appexcepthook.h"
#include "core/dllcomobj.h"
#include "core/zyxsys.h"
#include "core/zyxwinutils.h"
#include "gui/controls/viewpref.h"
#include "gui/graphics/grport.h"
#include "gui/styling/zyxmenu.h"
#include "gui/styling/colors.h"
#include "gui/styling/grstyler.h"
#include "gui/styling/zyximglist.h"
#include "molecule/atomparams.h"
#include "molecule/atomsubmol.h"
#include "molecule/bioseqmatch.h"
#include "molecule/bioseqgroups.h"
#include "molecule/bioseqtemplates.h"
#include "molecule/biosubmol.h"
#include "molecule/elements.h"
#include "molecule/fromtext.h"
#include "molecule/molexpand.h"
#include "molecule/molhydro.h"
#include "molecule/molresearch.h"
#include "molecule/molstore.h"
#include "molecule/radicals.h"
#include "molecule/ringsdetector.h"
#include "molecule/userbioseq.h"
#include "molecule/valence.h"
#ifdef _WIN32
#include "gui/controls/zyxcaptbtn.h"
#include "gui/controls/zyxcustomctrls.h"
#include "gui/controls/zyxhelp.h"
#include "gui/styling/thememgr.h"
#include "gui/styling/themedprocs.h"
#include "gui/styling/zyxthememgr.h"
#include "gui/vcl/forms.h"
#include "gui/vcl/vclprops.h"
#include "gui/winobj/dialog.h"
#include "gui/winobj/helpcalls.h"
#include "gui/winobj/scaledbmp.h"
#include "gui/winobj/winobj.h"
#include "gui/winobj/zyxmsgbox.h"
#endif

namespace {

void IgnoreStopIteration() { AddIgnoredExceptionClass(typeid(EStopIteration)); }
void SetOptionsDialog() { SetSearchOptionsDialog(NewSearchOptionsForm()); }
void ClearOptionsDialog() { SetSearchOptionsDialog(nullptr); }
void SetChemistry() { SetSearchChemistry(NewSearchChemistry(TSearchLimits{})); }
void ClearChemistry() { SetSearchChemistry(nullptr); }
void DoneCore() {
  DoneDllComObj();
  DoneZyxSys();
}

// One module: its start-up acts on the first request only, its shut-down when the last
// request is undone.
struct TModule {
  const char* Name;
  void (*Init)();
  void (*Done)();
  int32_t Requests = 0;
};

// Modules in load order (the core first, the add-on last); they stop in reverse.
std::array Modules{
    // Core runtime, Windows utilities, exception hook; ends of iterations are no errors
    // worth a stack.
    TModule{"zyxsys", InitZyxSys, DoneCore},
    TModule{"zyxwinutils", InitZyxWinUtils, DoneZyxWinUtils},
    TModule{"appexcepthook", InitAppExceptHook, DoneAppExceptHook},
    TModule{"stopiteration", IgnoreStopIteration, nullptr},
    // Containers and synchronisation.
    TModule{"blockops", InitBlockOps, nullptr},
    TModule{"zyxlocks", InitZyxLocks, DoneZyxLocks},
    // Molecule model: a table that cannot be read stops the start-up with EFail.
    TModule{"elements", InitElements, DoneElements},
    // New atoms get their hydrogens from the valence rules.
    TModule{"atomparams", InitAtomParams, DoneAtomParams},
    // The stored form of molecules; unique copies of shared sub-molecules.
    TModule{"molstore", InitMolStore, DoneMolStore},
    TModule{"atomsubmol", InitAtomSubMol, DoneAtomSubMol},
    // Residue sub-molecules; the residue, group and user templates load on first use.
    TModule{"biosubmol", InitBioSubMol, DoneBioSubMol},
    TModule{"bioseqtemplates", InitBioSeqTemplates, DoneBioSeqTemplates},
    TModule{"bioseqgroups", InitBioSeqGroups, DoneBioSeqGroups},
    TModule{"userbioseq", InitUserBioSeq, DoneUserBioSeq},
    TModule{"bioseqmatch", InitBioSeqMatch, DoneBioSeqMatch},
    TModule{"valence", InitValence, nullptr},
    // Labels: EXPAND.TXT and the user radicals load on first use.
    TModule{"fromtext", InitFromText, DoneFromText},
    TModule{"radicals", InitRadicals, DoneRadicals},
    // The molecule's edits reach the hydrogen correction and the components through slots.
    TModule{"molhydro", InitMolHydro, DoneMolHydro},
    TModule{"ringsdetector", InitRingsDetector, DoneRingsDetector},
    // Perception and expanded molecules fill their slots.
    TModule{"molresearch", InitMolResearch, DoneMolResearch},
    TModule{"molexpand", InitMolExpand, DoneMolExpand},
    // Chemical files: the V3000 reader in the slots of the V2000 table and the molecule
    // reader.
    TModule{"ctab3000", InitCTab3000, DoneCTab3000},
    // The reader builds records and reads label molecules through the writers.
    TModule{"sdfmolwrite", InitSDFMolWrite, DoneSDFMolWrite},
    // S-groups into molecule structures, multiple groups folded; bio sequences written as
    // superatom groups.
    TModule{"sdfsgconvert", InitSDFSGConvert, DoneSDFSGConvert},
    TModule{"sgexport", InitSGExport, DoneSGExport},
    // Chemical calculations: the isotope table, built from the element table.
    TModule{"masscalc", InitMassCalc, DoneMassCalc},
    // Markush enumeration keeps each molecule once by its InChI.
    TModule{"nomarkushsvc", InitNoMarkushServices, DoneNoMarkushServices},
    // The molfile-text check kekulizes through its slot.
    TModule{"kekulize", InitKekulize, DoneKekulize},
    // The readers and writers expand abbreviations and lay out through the clean-up library.
    TModule{"abbrexpand", InitAbbrExpand, DoneAbbrExpand},
    // The V3000 writer's "abs" group from the property library's stereo marks.
    TModule{"propsdll", InitPropsDll, DonePropsDll},
#ifdef _WIN32
    // Window layer: the framework's application and screen, then the form additions.
    TModule{"forms", InitForms, DoneForms},
    TModule{"vclprops", InitVclProps, DoneVclProps},
    TModule{"customctrls", InitCustomCtrls, nullptr},
    // The dialogs' hide-panel buttons; the theme manager's lock, check-box cell and XP flag.
    TModule{"zyxcaptbtn", InitCaptionButtons, DoneCaptionButtons},
    TModule{"thememgr", InitThemeMgr, DoneThemeMgr},
    TModule{"themedprocs", InstallThemedWndProcs, RemoveThemedWndProcs},
    TModule{"scaledbmp", InitScaledBmp, nullptr},
    // Help routing and COM on the loading thread, then the framework's help calls.
    TModule{"zyxhelp", InitZyxHelp, DoneZyxHelp},
    TModule{"helpcalls", InitHelpCalls, DoneHelpCalls},
    // The window-object family: registered messages, the atom, the active responses.
    TModule{"winobj", InitWinObj, DoneWinObj},
    TModule{"dialog", InitDialog, DoneDialog},
    // Every message box of the library becomes the library's own box.
    TModule{"zyxmsgbox", InitZYXMsgBox, DoneZYXMsgBox},
#endif
    // Standard colours, stock objects, pens and the colour caches; then the screen.
    TModule{"colors", InitColors, DoneColors},
    TModule{"grport", InitGrPort, DoneGrPort},
    // The drawing program's view preferences; the molecule model's private folder.
    TModule{"viewpref", InitViewPref, DoneViewPref},
    // Owner-drawn menus: the form hook, menu font, identifier pool, "STDMENU", the
    // properties menu of the property library.
    TModule{"zyxmenu", InitZYXMenu, DoneZYXMenu},
    // Image strips go at unload; the styler (made on first use) answers the system colours.
    TModule{"zyximglist", [] {}, DoneZyxImgList},
    TModule{"grstyler", InitGrStyler, DoneGrStyler},
#ifdef _WIN32
    // The styling-change message and the object that themes the forms that exist.
    TModule{"zyxthememgr", InitZYXThemeMgr, DoneZYXThemeMgr},
#endif
    // The add-on with its options form; the search's structures, keys and formulas from
    // the chemistry libraries.
    TModule{"varneskoptform", InitVarneskOptForm, nullptr},
    TModule{"optionsdialog", SetOptionsDialog, ClearOptionsDialog},
    TModule{"searchchemistry", SetChemistry, ClearChemistry},
    TModule{"varneskobj", InitVarneskObj, DoneVarneskObj},
    TModule{"addonexp", InitAddOnExp, DoneAddOnExp},
};

void Trace(const char* Name, bool Starting) {
  if (StartupTraceHook) StartupTraceHook(Name, Starting);
}

} // namespace

void TarbenixStartup() {
  for (TModule& m : Modules) {
    if (m.Requests++ > 0) continue;
    Trace(m.Name, true);
    try {
      m.Init();
    } catch (...) {
      m.Requests = 0;
      throw;
    }
  }
}

void TarbenixShutdown() {
  for (auto it = Modules.rbegin(); it != Modules.rend(); ++it) {
    if (it->Requests == 0 || --it->Requests > 0) continue;
    Trace(it->Name, false);
    if (it->Done) it->Done();
  }
}

bool TarbenixStartupGuarded() {
  try {
    TarbenixStartup();
    return true;
  } catch (const std::exception& e) {
    SetStartupFailure(ExceptionMessage(e));
  } catch (...) {
    SetStartupFailure(u"Unknown error");
  }
  return false;
}
