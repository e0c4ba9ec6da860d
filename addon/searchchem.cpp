#include "addon/searchchem.h"

#include <algorithm>

#include "addon/searchfile.h"
#include "chemcalc/inchi_dll.h"
#include "chemcalc/kekulize.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sgroups.h"
#include "chemfiles/textfile.h"
#include "core/bufstreams.h"
#include "core/strnum.h"
#include "core/workbudget.h"
#include "core/zyxstr.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/fromtext.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/molexpand.h"
#include "molecule/moleculs.h"
#include "platform/resources.h"
#include "resources/chemcalc_ids.h"
#include "resources/molfiletext_ids.h"

namespace {

constexpr int32_t kTestBufferSize = 32768;

// Text with "%f" replaced by the file name.
std::u16string NamingFile(std::u16string_view Text, const std::u16string& Path) {
  return ReplaceFirstOccurrences(Text, {{u"%f", Path}});
}

// A refusal of the structure, naming the file as the search's other refusals do.
std::u16string Refusal(int32_t MessageId, const std::u16string& Path) {
  return InMolfile(plat::LoadResString(MessageId), Path);
}

// An atom of an element no chemist bonds (its only valence 0: He, Ne, Ar, Rn) drawn with a
// bond is a label ("Ar", an aryl), never that gas.
bool IsBondedNobleGas(const TAtom& A) {
  if (!ElementTable) return false;
  const int32_t ind = ElementTable->GetNameInd(TrimStr(A.Name), false);
  return ind >= 0 && TrimStr(ElementTable->Item(ind)->Val) == u"0" &&
         std::any_of(A.NB.begin(), A.NB.end(), [](const TNeighbour& E) { return E.N > 0; });
}

// Such atoms read as their labels are, and are refused as generic ones: no key, "?" in the
// formula, the unknown-atom message naming them.
void BondedNobleGasesAsLabels(TMolecule& Mol) {
  for (TAtom* a : Mol)
    if (a->LongName.empty() && IsBondedNobleGas(*a))
      a->LongName = TrimStr(ElementTable->Item(ElementTable->GetNameInd(TrimStr(a->Name), false))->Name);
}

bool HasBondedNobleGas(const TMolecule& Mol) {
  return std::any_of(Mol.begin(), Mol.end(), [](const TAtom* A) { return IsBondedNobleGas(*A); });
}

// A bracket that makes the drawing a polymer rather than one molecule: a repeat unit with any
// label ("n", "n+1", "m"), a copolymer, or a count that is no number ("n", "2-4").
bool IsRepeatUnit(const TMolDataMonomer& M) {
  std::u16string kind, subType, subscript;
  int32_t comp = 0, count = 0;
  SGTypeFromBottomText(M.BottomLabel, true, kind, subType, comp, subscript);
  return kind == u"SRU" || kind == u"COP" || (kind == u"MUL" && !TryParseInt(subscript, count));
}

// Nested brackets count too.
bool HoldsRepeatUnit(const TMolDataMonomers& Monomers) {
  for (TMolDataMonomer* m : const_cast<TMolDataMonomers&>(Monomers)) {
    if (IsRepeatUnit(*m)) return true;
    if (m->HasSubList() && HoldsRepeatUnit(*m->SubList())) return true;
  }
  return false;
}

// Whether Atom lies inside a repeat-unit bracket, nested ones included.
bool InRepeatUnit(const TMolDataMonomers& Monomers, int32_t Atom) {
  for (TMolDataMonomer* m : const_cast<TMolDataMonomers&>(Monomers)) {
    if (IsRepeatUnit(*m) && m->HasAtom(Atom)) return true;
    if (m->HasSubList() && InRepeatUnit(*m->SubList(), Atom)) return true;
  }
  return false;
}

// A star that ends a polymer's chain: outside every bracket, bonded once, to an atom of a
// repeat unit. It stands for the chain going on, not for an unknown group: the polymer rule,
// not the query one, decides such a file.
bool IsPolymerEnd(const TMolecule& Mol, const TAtom& Star) {
  const TMolDataMonomers* brackets = const_cast<TMolecule&>(Mol).MonomersOrNil();
  if (!brackets || InRepeatUnit(*brackets, Star.Num)) return false;
  const TAtom* other = nullptr;
  for (const TNeighbour& e : Star.NB) {
    if (e.N <= 0) continue;
    if (other) return false;
    other = Mol.AtomPtr(e.N - 1);
  }
  return other && InRepeatUnit(*brackets, other->Num);
}

// The refusal of a query, by what the structure holds: query bonds stand for several
// bonds; a wildcard atom ("*", read as a blank name), with any number of bonds, for
// several atoms or groups, atom query properties (ring-bond count, substitution,
// unsaturation) for several skeletons. 0: no query.
int32_t QueryRefusal(const TMolecule& Mol) {
  bool queryAtoms = false, queryBonds = false;
  for (const TAtom* a : Mol) {
    for (const TNeighbour& e : a->NB)
      if (e.N > 0) queryBonds = queryBonds || IsQueryBondCode(e.Conn);
    queryAtoms = queryAtoms || (TrimStr(a->Name).empty() && !IsPolymerEnd(Mol, *a));
  }
  auto* file = dynamic_cast<const TSDFMolecule*>(&Mol);
  queryAtoms = queryAtoms || (file && file->FileHasQueryAtomProperties());
  if (queryAtoms) return queryBonds ? IDS_INCHI_QUERY_ATOMS_AND_BONDS : IDS_INCHI_QUERY_ATOMS;
  return queryBonds ? IDS_INCHI_QUERY_BONDS : 0;
}

// A coordination bond given from its donor (stereo digit 13 seen from the donor, 12 from the
// acceptor) has one accepting end; the symmetric kinds (14, 16, 17) may accept at either.
bool AcceptsCoordination(int32_t Conn) {
  if (Conn <= 0 || (BondOrderCode(Conn) != bcSpecial && BondOrderCode(Conn) != bcRingSpecial))
    return false;
  const int32_t s = BondStereoKind(Conn);
  return s == 12 || s == 14 || s == 16 || s == 17;
}

// An atom with hydrogens that accepts a coordination bond: readers that count the bond in
// its valence give it one hydrogen fewer than those that do not.
bool HasHydrogenOnAcceptor(const TMolecule& Mol) {
  return std::any_of(Mol.begin(), Mol.end(), [](const TAtom* A) {
    return A->nH > 0 && std::any_of(A->NB.begin(), A->NB.end(), [](const TNeighbour& E) {
             return E.N > 0 && AcceptsCoordination(E.Conn);
           });
  });
}

// The budget of the file last read, shared by every stage of its search and every InChI asked
// of it.
using TFileBudget = std::shared_ptr<TWorkBudget>;

// Every counted bracket draws out: its copies come back as the molecule they stand for. One
// that does not (a unit crossed three times, or twice by one atom) names no molecule: its key
// would be its unit's while its formula multiplies.
// The copies drawn out are paid from Budget.
bool CountedBracketsDrawOut(const TMolecule& Mol, TWorkBudget& Budget) {
  if (!Mol.HasMonomers()) return true;
  const TWorkBudget::TStage copies(Budget, TWorkKind::Copies);
  std::unique_ptr<TMolecule> copy = Mol.MakeSelfCopy();
  if (!copy) return false;
  TMolDataMonomers* brackets = copy->MonomersOrNil();
  for (int32_t i = brackets ? brackets->Count() - 1 : -1; i >= 0; --i) {
    const TMolDataMonomer& b = *brackets->At(i);
    const int32_t count = MultipleGroupCount(b);
    if (count > 1 && !RepeatMultipleGroupUnit(*copy, b, count)) return false;
  }
  Budget.Spend(WorkSteps::PerAtomCopied * copy->AtomsCount());
  return true;
}

// The one molecule both modes name: labels and contracted groups drawn out as their atoms,
// counted brackets as their copies, each atom with its hydrogens. A contracted group's
// formula, taken apart from its neighbours, loses a hydrogen of theirs wherever its
// attachment atom takes none for the bond it lost (a metal). A polymer keeps its drawing:
// it has no key, and its formula is its repeat unit's. The labels read and the atoms drawn out
// are paid from Budget.
std::unique_ptr<TMolecule> Prepared(std::unique_ptr<TMolecule> Mol, TWorkBudget& Budget) {
  if (Mol->HasMonomers() && HoldsRepeatUnit(*Mol->Monomers())) return Mol;
  std::unique_ptr<TMolecule> expanded = Mol->CreateExpandedMol(true, true, true, &Budget);
  if (!expanded || expanded->AtomsCount() == 0) return Mol;
  return expanded;
}

// The electrons a metal of the first three main groups has to bond with; 0 for others.
int32_t MainGroupMetalElectrons(const TAtom& A) {
  static constexpr std::pair<std::u16string_view, int32_t> Metals[] = {
      {u"LI", 1}, {u"NA", 1}, {u"K ", 1}, {u"RB", 1}, {u"CS", 1}, {u"BE", 2}, {u"MG", 2},
      {u"CA", 2}, {u"SR", 2}, {u"BA", 2}, {u"AL", 3}, {u"GA", 3}, {u"IN", 3}, {u"TL", 3}};
  const std::u16string name = AsciiUpperCase(A.Name);
  for (const auto& [symbol, electrons] : Metals)
    if (name == symbol) return electrons;
  return 0;
}

// A bonded metal of the first three main groups whose bonds, charge and radical leave its
// valence open, no hydrogens drawn on it (MeMg, Me2Al): the valence rules give it none, where
// the connection-table model common programs read gives it hydrogens (MeMgH, Me2AlH). Two
// readings, two molecules: its symbol, or empty where there is none.
std::u16string OpenMetalValence(TMolecule& Mol) {
  for (TAtom* a : Mol) {
    const int32_t own = MainGroupMetalElectrons(*a);
    if (own == 0 || a->nH != 0 || a->Valence != 0 || IsRadicalMarked(a)) continue;
    const int32_t bonds = AtomBondOrderSum(a, &Mol, false);
    if (bonds == 0) continue;
    const int32_t radical = a->RadicalType == 1 ? 1 : a->RadicalType >= 2 ? 2 : 0;
    const int32_t used = bonds + radical, e = own - a->Charge;
    // The model's least valence not below what the atom uses: e itself up to four
    // electrons, from 8 - e to e in steps of two past that.
    int32_t v = -1;
    if (e >= 1 && e <= 4) {
      v = e;
    } else if (e >= 5 && e <= 7) {
      for (int32_t w = 8 - e; w <= e && v < 0; w += 2)
        if (w >= used) v = w;
    }
    if (v > used) {
      const int32_t ind = ElementTable ? ElementTable->GetNameInd(TrimStr(a->Name), false) : -1;
      return TrimStr(ind >= 0 ? ElementTable->Item(ind)->Name : a->Name);
    }
  }
  return {};
}

// Atoms the formula cannot name (a label nothing reads, an atom list): "?" in the formula,
// and so no key either.
bool HasUnknownAtoms(TMolecule& Mol) {
  return ::MolFormulaString(&Mol, false).find(u'?') != std::u16string::npos;
}

class TStdInchiKeys : public TSearchInchiHandler {
public:
  // The handler's EFail (no library) propagates.
  explicit TStdInchiKeys(TFileBudget Budget) : FHandler(u"", true), FBudget(std::move(Budget)) {
    FOptions.UseDefault = true;
  }
  std::u16string GetStdInchiKey(const TBaseObject* Mol) override {
    FLastError.clear();
    auto* mol = dynamic_cast<const TMolecule*>(Mol);
    if (!mol || HasBondedNobleGas(*mol)) return {};
    // A polymer's formula is its repeat unit's; a standard InChI of the drawn oligomer would
    // name another compound.
    if (mol->HasMonomers() && HoldsRepeatUnit(*const_cast<TMolecule*>(mol)->Monomers())) {
      FLastError = PolymerHasNoKeyMessage;
      return {};
    }
    if (HasUnknownAtoms(*const_cast<TMolecule*>(mol))) {
      FLastError = plat::LoadResString(IDS_M2S_UNKNOWN_ATOMS);
      return {};
    }
    const TWorkBudget::TStage naming(*FBudget, TWorkKind::Naming);
    const std::u16string inchi = FHandler.GetInchi(mol, &FOptions, FBudget.get());
    // Only a missing InChI has a reason: the library's words beside a key are warnings.
    if (inchi.empty()) {
      FLastError = FHandler.LastError();
      return {};
    }
    return FHandler.GetINCHIKeyForINCH(inchi, &FOptions);
  }
  std::u16string LastError() const override { return FLastError; }

private:
  TInchiHandler FHandler;
  TInchi_DllOptions FOptions;
  std::u16string FLastError;
  TFileBudget FBudget;
};

class TLibraryChemistry : public TSearchChemistry {
public:
  std::unique_ptr<TBaseObject> ReadStructure(const std::u16string& Path) override {
    if (!InchiReadMolFileHook) throw EFail(u"The structure reader is not available");
    // One budget for the whole file, whatever its stages, systems and placements, and for
    // the InChIs asked of it later.
    *FBudget = TWorkBudget(SearchWorkSteps, SearchBackstopMs);
    TWorkBudget& budget = *FBudget;
    auto refused = [&] { return EFail(InMolfile(WorkRefusal(budget), Path)); };
    {
      // A file the reader cannot open is the reader's to report. Reading is paid by the size
      // of the file before it is read.
      TBufStream f(Path, static_cast<uint32_t>(TTextStreamMode::tsmRead), kTestBufferSize);
      if (f.Valid() && f.GetSize() == 0) throw EFail(NamingFile(EmptyMolfileMessage, Path));
      if (f.Valid() && !IsTextStream(f))
        throw EFail(NamingFile(plat::LoadResString(IDS_M2S_NOT_TEXTUAL), Path));
      const TWorkBudget::TStage reading(budget, TWorkKind::Reading);
      if (f.Valid() && !budget.Spend(WorkSteps::PerByteRead * int64_t(f.GetSize())))
        throw refused();
    }
    std::unique_ptr<TMolecule> mol;
    std::u16string why;
    try {
      mol = InchiReadMolFileHook(Path);
    } catch (const EFail& e) {
      why = RefusalReason(e.Message());
    }
    // The reader's words (the record, its line and field) go with the file's name.
    if (!mol) throw EFail(NamingFile(InvalidMolfileMessage, Path) + (why.empty() ? u"" : u": " + why));
    if (mol->AtomsCount() == 0) throw EFail(NamingFile(NoAtomsMessage, Path));
    BondedNobleGasesAsLabels(*mol);
    if (!CountedBracketsDrawOut(*mol, budget))
      throw EFail(InMolfile(UndrawableBracketMessage, Path));
    if (budget.SpentNow()) throw refused();
    // A query stands for several compounds: none to name in any mode.
    if (const int32_t query = QueryRefusal(*mol)) throw EFail(Refusal(query, Path));
    if (const std::u16string why = FileDrawingRefusal(*mol); !why.empty()) throw EFail(InMolfile(why, Path));
    mol = Prepared(std::move(mol), budget);
    // Its labels are read and its groups drawn out by now, within the file's budget: a label
    // cut short by it is the budget's refusal, not an unknown atom.
    if (budget.SpentNow()) throw refused();
    if (HasHydrogenOnAcceptor(*mol)) throw EFail(InMolfile(AcceptorHydrogensMessage, Path));
    if (const std::u16string metal = OpenMetalValence(*mol); !metal.empty())
      throw EFail(
          InMolfile(ReplaceFirstOccurrences(OpenMetalValenceMessage, {{u"%s", metal}}), Path));
    // The key and the formula count the same hydrogens: those a ring N-H drawn aromatic
    // without its hydrogen gets where its system has no Kekule form otherwise, answered
    // only where every place they may take gives one standard InChI.
    std::unique_ptr<TInchiHandler> namer;
    TInchi_DllOptions standard;
    standard.UseDefault = true;
    auto inchiOf = [&](const TMolecule& M) {
      if (!namer) namer = std::make_unique<TInchiHandler>(u"", true);
      return namer->GetInchi(&M, &standard, &budget);
    };
    switch (KekulizeAromaticSystems(mol.get(), inchiOf, budget)) {
    case TKekuleAnswer::Done:
      if (budget.SpentNow()) throw refused();
      return mol;
    case TKekuleAnswer::NoKekuleForm:
      throw EFail(Refusal(IDS_INCHI_NO_KEKULE_FORM, Path));
    case TKekuleAnswer::NoChainForm:
      throw EFail(Refusal(IDS_INCHI_AROMATIC_CHAIN, Path));
    case TKekuleAnswer::ChainReadDifferently:
      throw EFail(Refusal(IDS_INCHI_AROMATIC_CHAIN_READERS, Path));
    case TKekuleAnswer::Ambiguous:
      throw EFail(Refusal(IDS_INCHI_RING_HYDROGEN_UNKNOWN, Path));
    case TKekuleAnswer::OverBudget:
      throw refused();
    case TKekuleAnswer::FormsDiffer:
      throw EFail(InMolfile(KekuleFormsDifferText, Path));
    }
    return mol;
  }
  std::unique_ptr<TSearchInchiHandler> CreateInchiHandler() override {
    return std::make_unique<TStdInchiKeys>(FBudget);
  }
  std::u16string MolFormulaString(const TBaseObject* Mol) override {
    auto* mol = dynamic_cast<const TMolecule*>(Mol);
    if (!mol || mol->AtomsCount() == 0 || !SearchFormulaHook) return {};
    return SearchFormulaHook(const_cast<TMolecule*>(mol), false);
  }
  // Each atom's own formula, as the search's formula counts it, until one holds "?".
  std::u16string UnknownAtomLabel(const TBaseObject* Mol) override {
    auto* mol = const_cast<TMolecule*>(dynamic_cast<const TMolecule*>(Mol));
    if (!mol) return {};
    const int32_t atoms = mol->AtomsCount();
    TDynInt32Array marks(static_cast<size_t>(atoms) + 1);
    for (int32_t n = 1; n <= atoms; ++n) marks[n] = n;
    for (int32_t n = 1; n <= atoms; ++n) {
      if (MolFormulaText(mol, false, &marks, n, false, u"", true, false).find(u'?') ==
          std::u16string::npos)
        continue;
      const TAtom* a = mol->AtomPtr(n - 1);
      return TrimStr(a->LongName.empty() ? a->Name : a->LongName);
    }
    return {};
  }

  const TWorkBudget& Budget() const { return *FBudget; }

private:
  TFileBudget FBudget = std::make_shared<TWorkBudget>(SearchWorkSteps, SearchBackstopMs);
};

} // namespace

std::unique_ptr<TSearchChemistry> NewSearchChemistry() {
  return std::make_unique<TLibraryChemistry>();
}

const TWorkBudget& LastFileBudget(const TSearchChemistry& Chemistry) {
  auto* own = dynamic_cast<const TLibraryChemistry*>(&Chemistry);
  if (!own) throw EFail(u"Not the library's search chemistry");
  return own->Budget();
}
