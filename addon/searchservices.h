// What the dashboard search needs of the chemistry and of the window layer: the structure
// of a MOL file, its standard InChIKey and gross formula, and the options dialog. The
// libraries that provide them install their own services (the add-on's start-up its own
// options form); until then every service answers "not available".
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/workbudget.h"
#include "core/zyxsys.h"
#include "molecule/labelpolicy.h"
#include "platform/msgbox.h"

// The record of a file a structure was read from, as its refusals name it.
struct TStructureRecord {
  std::u16string Name; // empty for a record without one
  bool V3000 = false;  // its atom lines are V3000 ones
};

// A structure the search read, with the budget and the record of its file: every question
// asked of it later (its key, its formula, its unknown atom's label) is paid from that budget
// and names that record, whatever else is read meanwhile. Empty: no structure. A structure
// without a budget is a fault of its maker: EFail "A structure needs the budget of its file".
class TSearchStructure {
public:
  TSearchStructure() = default;
  TSearchStructure(std::unique_ptr<TBaseObject> Mol, std::shared_ptr<TWorkBudget> Budget,
                   TStructureRecord Record = {});
  const TBaseObject* Mol() const { return FMol.get(); }
  // The molecule its questions work on: asking one works things out on it (its rings, its
  // groups' lists) and leaves the structure it stands for as it was.
  TBaseObject* Working() const { return FMol.get(); }
  // The budget it is paid from; EFail for an empty structure.
  TWorkBudget& Budget() const;
  const TStructureRecord& Record() const { return FRecord; }
  explicit operator bool() const { return FMol != nullptr; }

private:
  std::unique_ptr<TBaseObject> FMol;
  std::shared_ptr<TWorkBudget> FBudget;
  TStructureRecord FRecord;
};

// One binding of the InChI library, alive for one command.
class TSearchInchiHandler {
public:
  virtual ~TSearchInchiHandler() = default;
  // The standard InChIKey of the structure, paid from its budget; empty for none or when the
  // library fails.
  virtual std::u16string GetStdInchiKey(const TSearchStructure& Mol) = 0;
  // Why the last key came out empty, in the library's or its binding's words (a structure
  // past the library's atom limit); empty when they give no reason.
  virtual std::u16string LastError() const { return {}; }
};

// A refusal of the structure naming its file, as the search words every one.
inline std::u16string InMolfile(const std::u16string& Why, const std::u16string& Path) {
  return Why + u" in mol-file " + Path;
}

// What the search says when the InChI library cannot be bound.
inline constexpr char16_t NoInchiLibraryMessage[] = u"The InChI library is not available";

// The words of a refusal meant for the user: what follows "<class>: fail creating object: ",
// or what follows a class's name and ": " ("TINChI_DLL: "), else the message itself; empty
// for a bare "<class>: fail creating object".
std::u16string RefusalReason(const std::u16string& Message);
// What the search says when the binding of the InChI library refused with Message: its
// reason after NoInchiLibraryMessage and a colon, given once ("The InChI library is not
// available: C:\...\LIBINCHI.DLL is missing"); NoInchiLibraryMessage alone when the
// binding gives no reason.
std::u16string NoInchiLibraryText(const std::u16string& Message);

// An atom no element or group reads (a label nothing reads, "13C" as a symbol, an R-group or
// an "X" alias), as its file gives it.
struct TUnknownAtom {
  std::u16string Label; // its label or symbol
  int32_t Line = 0;     // the atom line it came from (V3000 ones when V3000); 0 when not known
  bool V3000 = false;
  std::u16string Record; // the name of its record; empty for a record without one
  int32_t Bonds = 0;     // the atoms it is bonded to
  // As its label's reading left it: the refusal that names why, and the places the group it
  // was read as has for bonds (0: not read as a group).
  std::optional<TLabelRefusal> Refusal = std::nullopt;
  int32_t GroupPlaces = 0;
};

class TSearchChemistry {
public:
  virtual ~TSearchChemistry() = default;
  // The first structure of a MOL or SD file (a molecule, owned by the caller) with the budget
  // its reading was paid from; raises when no record can be read or turned into a molecule.
  virtual TSearchStructure ReadStructure(const std::u16string& Path) = 0;
  // Binds the InChI library, its calls serialised by the library's named lock; raises EFail
  // when the library cannot be loaded.
  virtual std::unique_ptr<TSearchInchiHandler> CreateInchiHandler() = 0;
  // The gross-formula text, paid from the structure's budget; empty for none or a molecule
  // without atoms.
  virtual std::u16string MolFormulaString(const TSearchStructure& Mol) = 0;
  // The first atom that counts as "?" in the formula, as the file gives it, paid from the
  // structure's budget; an empty label when there is none or the provider cannot tell.
  virtual TUnknownAtom UnknownAtom(const TSearchStructure&) { return {}; }
  // Why Atom's label names no group where the label reader refuses it by name (a stereo
  // descriptor, a ring position with no ring, a count or a mass number, an abbreviation of
  // several meanings), or where its group reads with one place to bond and the atom is bonded
  // to more; empty otherwise.
  virtual std::u16string LabelRefusalReason(const TUnknownAtom&) { return {}; }
};

// The choices the options dialog shows and changes.
struct TSearchOptionsChoice {
  int32_t ItemIndex = -1; // the checked search mode, -1 for none
  bool AskEveryTime = true;
};

class TSearchOptionsDialog {
public:
  virtual ~TSearchOptionsDialog() = default;
  // Runs the dialog modally inside the host's window on Choice; answers the modal result
  // (1 OK, 2 Cancel, 0 closed another way).
  virtual int32_t ShowModal(plat::TWndHandle ParentWnd, TSearchOptionsChoice& Choice) = 0;
};

TSearchChemistry& SearchChemistry();
TSearchOptionsDialog& SearchOptionsDialog();
// Install a provider; none puts back the one that answers "not available". Each returns
// the provider it replaced.
std::unique_ptr<TSearchChemistry> SetSearchChemistry(std::unique_ptr<TSearchChemistry> Chem);
std::unique_ptr<TSearchOptionsDialog>
SetSearchOptionsDialog(std::unique_ptr<TSearchOptionsDialog> Dialog);
