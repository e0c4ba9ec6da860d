// The dashboard search's chemistry from the system's own libraries: the structure of a MOL
// file through the MOL reader, its standard InChIKey through the InChI library (one
// single-threaded handler at the library's default location per search) and its gross
// formula. Installed with SetSearchChemistry at start-up.
#pragma once
#include <memory>
#include <string>

#include "addon/searchservices.h"
#include "chemcalc/dbbrutto.h"
#include "core/workbudget.h"

class TMolecule;

// The gross-formula text of a molecule (monomer brackets with the flag), its labels read within
// the file's budget; tests put their own here. Empty: no formula.
using TSearchFormulaProc = std::u16string (*)(TMolecule* Mol, bool Flag, TWorkBudget& Budget);
inline TSearchFormulaProc SearchFormulaHook =
    static_cast<std::u16string (*)(TMolecule*, bool, TWorkBudget&)>(&::MolFormulaString);

// How far the search of one file may go. Each file read gets one budget (core/workbudget.h) of
// Steps, made when the file is read and handed to every stage of its search: the reading (by
// the file's size), the counted brackets, labels and contracted groups drawn out (each label at
// most WorkSteps::Label), the kekulization, the placements of its ring hydrogens and their
// comparisons, every call of the InChI library for it, the key's included (by the atoms it is
// given), and its formula's labels. Its bound is counted work (the product's: 50 million
// steps, at most about half a second optimised): the same file is answered or refused alike on
// any machine at any load. The clock runs only inside the InChI library, whose own search no
// step counts: BackstopMs (the product's: a minute) of the library's time for the file, what
// is left of it given to each call as its time-out. Past either the file is refused in every
// mode, the refusal naming what ran out (WorkRefusal, chemcalc/inchi_dll.h): the work of
// reading, of labels, of copies, of rings or of naming, or the library's time; a key the library
// alone gave up on is refused in the key search. Watch, where given, hears each stage of every
// file's budget (benchmarks; tests that let time pass in the library).
struct TSearchLimits {
  int64_t Steps = WorkSteps::File;
  uint32_t BackstopMs = WorkSteps::BackstopMs;
  TWorkWatch* Watch = nullptr;
};

// Why a file gives no structure, "%f" standing for its name; with the reader's "File %f is
// not textual" (a file that fails the text test).
inline constexpr char16_t EmptyMolfileMessage[] =
    u"Cannot read chemical structure from empty mol-file %f";
inline constexpr char16_t InvalidMolfileMessage[] =
    u"Cannot read chemical structure from mol-file %f";
// The key's refusal of a drawing that holds a repeat unit (a polymer): the exact-structure
// search names the file after it; the formula searches answer the repeat formula.
inline constexpr char16_t PolymerHasNoKeyMessage[] =
    u"The structure is a polymer (it holds a repeat unit), which no standard InChI describes";
// A counted bracket whose copies cannot be drawn out: refused in every mode.
inline constexpr char16_t UndrawableBracketMessage[] =
    u"The structure has a counted bracket that cannot be drawn out (its unit is crossed by more "
    u"than two bonds, or twice by one atom): it cannot be named";
// An atom whose hydrogens the valence model leaves undecided ("%s": its element's symbol): a
// metal of groups 1, 2 or 13 whose bonds, none or coordination bonds only leave its valence
// open, no hydrogens drawn (MeMg, Me2Al, a lone Na, Me3N->Al): refused in every mode, as
// programs count its hydrogens otherwise.
inline constexpr char16_t UndecidedHydrogensMessage[] =
    u"The structure has an atom (%s) whose hydrogens are not decided: it cannot be named";
// An atom whose hydrogens other programs count otherwise, than each other or than the atom
// has them ("%s": its element's symbol with its charge, "N2+", "Cl"): an ion past the charges
// they count by its electrons alike, bonds past the valences they give it, an ion or radical
// raised past its lowest valence by hydrogens, a valence stated beside a charge
// (AtomHydrogens of valencemodel.h, ByReaders): refused in every mode.
inline constexpr char16_t ReadersDifferMessage[] =
    u"The structure has an atom (%s) whose hydrogens other programs count differently: it "
    u"cannot be named";
// A coordination bond whose accepting atom carries hydrogens: other readers count the bond
// in that atom's valence, or do not: refused in every mode.
inline constexpr char16_t AcceptorHydrogensMessage[] =
    u"The structure has a coordination bond to an atom that carries hydrogens, which readers "
    u"count differently: it cannot be named";
inline constexpr char16_t NoAtomsMessage[] =
    u"Chemical structure of mol-file %f does not contain atoms";
// Why an SD file of more than one record gives no structure, after InvalidMolfileMessage and
// a colon: "%n" the records it holds, "%s" the second one's name in brackets (" ("two")", none
// for a record without a name line), "%l" the line it begins on. The search names one
// structure, and which of them the file does not say.
inline constexpr char16_t MoreRecordsMessage[] =
    u"the file holds %n records, and the search names one structure: record 2%s begins at line %l";

// Reads structures through InchiReadMolFileHook (chemcalc/inchi_dll.h); EFail "The
// structure reader is not available" while it is empty. A file that gives no structure
// with atoms raises EFail with one of the texts above, or the reader's not-textual text,
// naming the file; a file the reader refuses has the reader's reason after it (": record
// "x", bond line 2 ..."), an SD file of more than one record MoreRecordsMessage (its records
// are counted by one pass over its bytes, which the budget does not pay: the command reads
// the file to its end before anything anyway). The reading is paid by the bytes of the first
// record, the one read, up to the end of its "$$$$" line. The structure comes with its
// aromatic systems in Kekule form (KekulizeAromaticSystems, chemcalc/kekulize.h, its
// placements of left-out ring hydrogens named through the InChI library). EFail, naming the
// file ("... in mol-file
// <path>"), for a query (IDS_INCHI_QUERY_BONDS, IDS_INCHI_QUERY_ATOMS or both in
// IDS_INCHI_QUERY_ATOMS_AND_BONDS: query bonds; a "*" atom, whatever its bonds, or an atom
// query property of the file, a V3000 one whose value is no number too), one that has no Kekule
// form ("The aromatic ring has no Kekule form: the structure cannot be named"), one whose ring
// hydrogens may sit where they give different compounds (IDS_INCHI_RING_HYDROGEN_UNKNOWN), one
// with aromatic bonds outside its rings whose atoms cannot all get a double bond
// (IDS_INCHI_AROMATIC_CHAIN) or that readers take as different compounds
// (IDS_INCHI_AROMATIC_CHAIN_READERS), one with aromatic bonds from its rings that readers take
// as double or single bonds, giving different compounds (IDS_INCHI_AROMATIC_EXOCYCLIC), one whose
// Kekule forms give other double-bond layers (KekuleFormsDifferText) or whose search passes the
// file's one budget (what ran out, WorkRefusal); for a counted bracket that cannot be drawn out
// (UndrawableBracketMessage); for a coordination bond to an atom with hydrogens
// (AcceptorHydrogensMessage). Coordination and hydrogen bonds join no atoms for the key: a
// donor keeps its hydrogens and each species is its own. A polymer (a repeat unit of any label, a
// copolymer, a count that is no number) is read, and its key handler answers no key with
// PolymerHasNoKeyMessage as the reason.
// Labels, contracted groups and counted brackets come drawn out, each atom with its
// hydrogens: the key and the formula name the same atoms. EFail too for an atom whose
// hydrogens are not decided (UndecidedHydrogensMessage, AtomHydrogens of valencemodel.h) or that
// other programs count otherwise (ReadersDifferMessage).
// Each file's search is bound by Limits. The structure comes with its file's budget: its key
// (by any key handler, made before it or after), its formula and its unknown atom's label
// (each atom's formula read, WorkSteps::PerFormulaAtom an atom of the molecule, before it is
// read) are paid from it, whatever is read meanwhile. Limits.Watch, where given, hears each
// file's budget close as its structure goes or the file is refused (TWorkLedger: what it cost).
std::unique_ptr<TSearchChemistry> NewSearchChemistry(const TSearchLimits& Limits);
