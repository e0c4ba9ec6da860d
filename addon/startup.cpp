#include "addon/startup.h"

#include "addon/addonexp.h"
#include "addon/searchchem.h"
#include "addon/searchservices.h"
#include "addon/varneskobj.h"
#include "addon/varneskoptform.h"

#include <typeinfo>

#include "chemcalc/kekulize.h"
#include "chemcalc/masscalc.h"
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
#include "gui/graphics/grport.h"
#include "gui/styling/colors.h"
#include "molecule/atomparams.h"
#include "molecule/atomsubmol.h"
#include "molecule/bioseqmatch.h"
#include "molecule/bioseqgroups.h"
#include "molecule/bioseqtemplates.h"
#include "molecule/biosubmol.h"
#include "molecule/elements.h"
#include "molecule/molexpand.h"
#include "molecule/molhydro.h"
#include "molecule/molresearch.h"
#include "molecule/molstore.h"
#include "molecule/ringsdetector.h"
#include "molecule/userbioseq.h"
#include "molecule/valence.h"
#ifdef _WIN32
#include "gui/controls/zyxcustomctrls.h"
#include "gui/controls/zyxhelp.h"
#include "gui/vcl/forms.h"
#include "gui/vcl/vclprops.h"
#include "gui/winobj/helpcalls.h"
#include "gui/winobj/scaledbmp.h"
#endif

// Modules start in link order: the core first, the add-on last.
void TarbenixStartup() {
  // Core runtime.
  InitZyxSys();
  // Core: Windows utilities.
  InitZyxWinUtils();
  // Core: exception hook.
  InitAppExceptHook();
  // Ends of iterations are no errors worth a stack.
  AddIgnoredExceptionClass(typeid(EStopIteration));
  // Containers and synchronisation.
  InitBlockOps();
  InitZyxLocks();
  // Molecule model: a table that cannot be read stops the start-up with EFail.
  InitElements();
  InitValence();
  // New atoms get their hydrogens from the valence rules.
  InitAtomParams();
  // The stored form of molecules; unique copies of shared sub-molecules.
  InitMolStore();
  InitAtomSubMol();
  // Residue sub-molecules; the residue, group and user templates load on first use.
  InitBioSubMol();
  InitBioSeqTemplates();
  InitBioSeqGroups();
  InitUserBioSeq();
  InitBioSeqMatch();
  // The molecule's edits reach the hydrogen correction and the components through slots.
  InitMolHydro();
  InitRingsDetector();
  // Perception and expanded molecules fill their slots.
  InitMolResearch();
  InitMolExpand();
  // Chemical files: the V3000 reader in the slots of the V2000 table and the molecule reader.
  InitCTab3000();
  // Chemical files: the reader builds records and reads label molecules through the writers.
  InitSDFMolWrite();
  // S-groups into molecule structures, multiple groups folded.
  InitSDFSGConvert();
  // Bio sequences written as superatom groups.
  InitSGExport();
  // Chemical calculations: the isotope table, built from the element table.
  InitMassCalc();
  // The molfile-text check kekulizes through its slot.
  InitKekulize();
  // Window layer: the framework's application and screen, then the form additions.
#ifdef _WIN32
  InitForms();
  InitVclProps();
  InitCustomCtrls();
  InitScaledBmp();
  // Help routing and COM on the loading thread, then the framework's help calls.
  InitZyxHelp();
  InitHelpCalls();
#endif
  // Standard colours, stock objects, pens and the colour caches; then the screen.
  InitColors();
  InitGrPort();
  // The add-on with its options form.
  InitVarneskOptForm();
  SetSearchOptionsDialog(NewSearchOptionsForm());
  // The search's structures, keys and formulas from the chemistry libraries.
  SetSearchChemistry(NewSearchChemistry());
  InitVarneskObj();
  InitAddOnExp();
}

// Modules stop in reverse order.
void TarbenixShutdown() {
  // The add-on.
  DoneAddOnExp();
  DoneVarneskObj();
  SetSearchChemistry(nullptr);
  SetSearchOptionsDialog(nullptr);
  // Window layer.
  DoneGrPort();
  DoneColors();
#ifdef _WIN32
  DoneHelpCalls();
  DoneZyxHelp();
  DoneVclProps();
  DoneForms();
#endif
  // Chemical calculations.
  DoneKekulize();
  DoneMassCalc();
  // Chemical files.
  DoneSGExport();
  DoneSDFSGConvert();
  DoneSDFMolWrite();
  DoneCTab3000();
  // Molecule model.
  DoneMolExpand();
  DoneMolResearch();
  DoneRingsDetector();
  DoneMolHydro();
  DoneBioSeqMatch();
  DoneUserBioSeq();
  DoneBioSeqGroups();
  DoneBioSeqTemplates();
  DoneBioSubMol();
  DoneAtomSubMol();
  DoneMolStore();
  DoneAtomParams();
  DoneElements();
  // Containers and synchronisation.
  DoneZyxLocks();
  // Core: exception hook.
  DoneAppExceptHook();
  // Core: Windows utilities.
  DoneZyxWinUtils();
  // Core runtime.
  DoneDllComObj();
  DoneZyxSys();
}
