#include "addon/searchchem.h"

#include <algorithm>
#include <cstdlib>

#include "addon/searchfile.h"
#include "chemcalc/inchi_dll.h"
#include "chemcalc/kekulize.h"
#include "chemfiles/molfile.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sgroups.h"
#include "chemfiles/textfile.h"
#include "core/bufstreams.h"
#include "core/strnum.h"
#include "core/workbudget.h"
#include "core/zyxstr.h"
#include "molecule/elements.h"
#include "molecule/fromtext.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/moleculeproxy.h"
#include "molecule/moleculs.h"
#include "molecule/molexpand.h"
#include "molecule/valencemodel.h"
#include "platform/resources.h"
#include "resources/chemcalc_ids.h"
#include "resources/molfiletext_ids.h"

namespace {

constexpr int32_t kTestBufferSize = 32768;

// Text with "%f" replaced by the file name.
std::u16string NamingFile(std::u16string_view Text, const std::u16string& Path) {
  return ReplaceFirstOccurrences(Text, {{u"%f", Path}});
}

// An SD file of more than one record: which of them to name the file does not say.
std::u16string MoreRecordsRefusal(const TSDFileOutline& Records, const std::u16string& Path) {
  const std::u16string name = Records.SecondRecordName.empty()
                                  ? std::u16string()
                                  : u" (\"" + Records.SecondRecordName + u"\")";
  return NamingFile(InvalidMolfileMessage, Path) + u": " +
         ReplaceFirstOccurrences(MoreRecordsMessage, {{u"%n", IntStr(Records.Records)},
                                                      {u"%s", name},
                                                      {u"%l", IntStr(Records.SecondRecordLine)}});
}

// A refusal of the structure, naming the file as the search's other refusals do.
std::u16string Refusal(int32_t MessageId, const std::u16string& Path) {
  return InMolfile(plat::LoadResString(MessageId), Path);
}

// An atom of an element no chemist bonds (its only valence 0: He, Ne, Ar, Rn) drawn with a
// bond is a label ("Ar", an aryl), never that gas.
bool IsBondedNobleGas(const TAtom& A) {
  const TValenceRow* row = ValenceRowOfSymbol(TrimStr(A.Name));
  return row && HighestValence(*row) == 0 &&
         std::any_of(A.NB.begin(), A.NB.end(), [](const TNeighbour& E) { return E.N > 0; });
}

// Such atoms read as their labels are, and are refused as generic ones: no key, "?" in the
// formula, the unknown-atom message naming them.
void BondedNobleGasesAsLabels(TMolecule& Mol) {
  for (TAtom* a : Mol)
    if (a->LongName.empty() && IsBondedNobleGas(*a))
      a->LongName = TrimStr(AtomElement(a)->Name);
}

// The first such atom; none where there is none. A label "He" reads as the gas itself: the
// atom it gives is one too.
const TAtom* BondedNobleGas(const TMolecule& Mol) {
  for (const TAtom* a : Mol)
    if (IsBondedNobleGas(*a)) return a;
  return nullptr;
}

bool HasBondedNobleGas(const TMolecule& Mol) { return BondedNobleGas(Mol) != nullptr; }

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
  for (TMolDataMonomer* m : Monomers) {
    if (IsRepeatUnit(*m)) return true;
    if (m->HasSubList() && HoldsRepeatUnit(*m->SubList())) return true;
  }
  return false;
}

// Whether Atom lies inside a repeat-unit bracket, nested ones included.
bool InRepeatUnit(const TMolDataMonomers& Monomers, int32_t Atom) {
  for (TMolDataMonomer* m : Monomers) {
    if (IsRepeatUnit(*m) && m->HasAtom(Atom)) return true;
    if (m->HasSubList() && InRepeatUnit(*m->SubList(), Atom)) return true;
  }
  return false;
}

// A star that ends a polymer's chain: outside every bracket, bonded once, to an atom of a
// repeat unit. It stands for the chain going on, not for an unknown group: the polymer rule,
// not the query one, decides such a file.
bool IsPolymerEnd(const TMolecule& Mol, const TAtom& Star) {
  const TMolDataMonomers* brackets = Mol.MonomersOrNil();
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

// The atoms the counted brackets of Mol draw out to: its own and each bracket's unit again for
// every copy but the first.
int64_t DrawnOutAtoms(const TMolecule& Mol) {
  const int32_t n = Mol.AtomsCount();
  int64_t atoms = n;
  TMolDataMonomers* brackets = Mol.MonomersOrNil();
  for (int32_t i = brackets ? brackets->Count() - 1 : -1; i >= 0; --i) {
    const TMolDataMonomer& b = *brackets->At(i);
    const int32_t count = MultipleGroupCount(b);
    if (count <= 1) continue;
    int64_t unit = 0;
    for (int32_t k = 0; k < b.Count(); ++k) unit += b.GetAt(k) >= 1 && b.GetAt(k) <= n;
    atoms += unit * (count - 1);
  }
  return atoms;
}

// Every counted bracket draws out: its copies come back as the molecule they stand for. One
// that does not (a unit crossed three times, or twice by one atom) names no molecule: its key
// would be its unit's while its formula multiplies.
// The copies are paid from Budget before they are drawn out; past it, true (the caller
// refuses for the budget).
bool CountedBracketsDrawOut(const TMolecule& Mol, TWorkBudget& Budget) {
  if (!Mol.HasMonomers()) return true;
  const TWorkBudget::TStage copies(Budget, TWorkKind::Copies);
  if (!Budget.Spend(WorkSteps::PerAtomCopied * DrawnOutAtoms(Mol))) return true;
  std::unique_ptr<TMolecule> copy = Mol.MakeSelfCopy();
  if (!copy) return false;
  TMolDataMonomers* brackets = copy->MonomersOrNil();
  for (int32_t i = brackets ? brackets->Count() - 1 : -1; i >= 0; --i) {
    const TMolDataMonomer& b = *brackets->At(i);
    const int32_t count = MultipleGroupCount(b);
    if (count > 1 && !RepeatMultipleGroupUnit(*copy, b, count)) return false;
  }
  return true;
}

// The one molecule both modes name: labels and contracted groups drawn out as their atoms,
// counted brackets as their copies, each atom with its hydrogens. A contracted group's
// formula, taken apart from its neighbours, loses a hydrogen of theirs wherever its
// attachment atom takes none for the bond it lost (a metal). A polymer keeps its drawing:
// it has no key, and its formula is its repeat unit's (its labels are read when the search reads
// its formula). The labels read and the atoms drawn out are paid from Budget.
std::unique_ptr<TMolecule> Prepared(std::unique_ptr<TMolecule> Mol, TWorkBudget& Budget,
                                    std::u16string& Why) {
  if (Mol->HasMonomers() && HoldsRepeatUnit(*Mol->Monomers())) return Mol;
  std::unique_ptr<TMolecule> expanded = Mol->CreateExpandedMol(true, true, true, Budget);
  if (!expanded || expanded->AtomsCount() == 0) return Mol;
  // A mass number a label writes is held against the isotopes as the file's own are.
  Why = LabelIsotopeRefusal(*expanded, *Mol);
  return expanded;
}

// The refusal of the first atom whose hydrogens are not decided (valencemodel.h), naming
// its element; one that accepts a coordination bond and carries hydrogens is refused only
// where every atom's element decides its count. Empty where all are decided.
std::u16string UndecidedHydrogens(TMolecule& Mol) {
  const TAtom* acceptor = nullptr;
  for (const TAtom* a : Mol) {
    // A noble gas drawn with a bond is a label, refused as an unknown atom.
    if (IsBondedNobleGas(*a)) continue;
    const TAtomHydrogens h = AtomHydrogens(*a, Mol);
    if (h.Decided) continue;
    if (h.ByCoordination) {
      acceptor = acceptor ? acceptor : a;
      continue;
    }
    const TElement* e = AtomElement(a);
    std::u16string symbol = TrimStr(e ? e->Name : a->Name);
    if (!h.ByReaders) return ReplaceFirstOccurrences(UndecidedHydrogensMessage, {{u"%s", symbol}});
    if (a->Charge != 0)
      symbol += (std::abs(a->Charge) > 1 ? IntStr(std::abs(a->Charge)) : u"") +
                (a->Charge > 0 ? u"+" : u"-");
    return ReplaceFirstOccurrences(ReadersDifferMessage, {{u"%s", symbol}});
  }
  return acceptor ? AcceptorHydrogensMessage : std::u16string();
}

// Atoms the formula cannot name (a label nothing reads, an atom list): "?" in the formula,
// and so no key either. Its labels are read within Budget.
bool HasUnknownAtoms(TMolecule& Mol, TWorkBudget& Budget) {
  return ::MolFormulaString(&Mol, false, Budget).find(u'?') != std::u16string::npos;
}

// The key handler asks the InChI library for the structure: no polymer, no bonded noble gas,
// no atom its Formula leaves unknown.
bool IsKeyed(TMolecule& Mol, const std::u16string& Formula) {
  return !(Mol.HasMonomers() && HoldsRepeatUnit(*Mol.Monomers())) && !HasBondedNobleGas(Mol) &&
         Formula.find(u'?') == std::u16string::npos;
}

// Rutherfordium: the heaviest element older releases of the InChI library name (1.03 names
// none past it); later releases name heavier ones.
constexpr int32_t kHeaviestElementEveryInchiKnows = 104;

bool HasElementPast(const TMolecule& Mol, int32_t Number) {
  return std::any_of(Mol.begin(), Mol.end(), [Number](const TAtom* A) {
    return ElementNumberOfSymbol(TrimStr(A->Name), false) > Number;
  });
}

class TStdInchiKeys : public TSearchInchiHandler {
public:
  // The handler's EFail (no library) propagates.
  // A handler made once serves structure after structure, each paid from its own budget.
  TStdInchiKeys() : FHandler(u"", true) { FOptions.UseDefault = true; }
  std::u16string GetStdInchiKey(const TSearchStructure& Mol) override {
    FLastError.clear();
    auto* mol = dynamic_cast<TMolecule*>(Mol.Working());
    if (!mol || HasBondedNobleGas(*mol)) return {};
    // A polymer's formula is its repeat unit's; a standard InChI of the drawn oligomer would
    // name another compound.
    if (mol->HasMonomers() && HoldsRepeatUnit(*mol->Monomers())) {
      FLastError = PolymerHasNoKeyMessage;
      return {};
    }
    TWorkBudget& budget = Mol.Budget();
    if (HasUnknownAtoms(*mol, budget)) {
      FLastError =
          budget.Spent() ? WorkRefusal(budget) : plat::LoadResString(IDS_M2S_UNKNOWN_ATOMS);
      return {};
    }
    const std::u16string inchi = FHandler.GetInchi(mol, &FOptions, budget);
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
};

class TLibraryChemistry : public TSearchChemistry {
public:
  explicit TLibraryChemistry(const TSearchLimits& Limits) : FLimits(Limits) {}

  TSearchStructure ReadStructure(const std::u16string& Path) override {
    if (!InchiReadMolFileHook) throw EFail(u"The structure reader is not available");
    // One budget for the whole file, whatever its stages, systems and placements, and for
    // the InChIs and the formula asked of it later, by any key handler of this chemistry
    // (made before it or after): it goes with the structure.
    std::shared_ptr<TWorkBudget> own = NewBudget();
    TStructureRecord record;
    TWorkBudget& budget = *own;
    auto refused = [&] { return EFail(InMolfile(WorkRefusal(budget), Path)); };
    std::unique_ptr<TMolecule> mol;
    std::u16string why;
    {
      // A file the reader cannot open is the reader's to report. Reading is paid by the size
      // of the file before it is read; that pays for the checks over its atoms too.
      const TWorkBudget::TStage reading(budget, TWorkKind::Reading);
      {
        TBufStream f(Path, static_cast<uint32_t>(TTextStreamMode::tsmRead), kTestBufferSize);
        if (f.Valid() && f.GetSize() == 0) throw EFail(NamingFile(EmptyMolfileMessage, Path));
        if (f.Valid() && !IsTextStream(f))
          throw EFail(NamingFile(plat::LoadResString(IDS_M2S_NOT_TEXTUAL), Path));
        if (f.Valid()) {
          const TSDFileOutline records = OutlineSDFile(f);
          if (records.Records > 1) throw EFail(MoreRecordsRefusal(records, Path));
          // The molfile by its bytes; the data items after it at what reading them costs.
          const int64_t molfile =
              records.FirstMolfileBytes > 0 ? records.FirstMolfileBytes : records.FirstRecordBytes;
          if (!budget.Spend(WorkSteps::PerByteRead * molfile +
                            WorkSteps::PerDataByteRead * (records.FirstRecordBytes - molfile)))
            throw refused();
        }
      }
      try {
        mol = InchiReadMolFileHook(Path);
      } catch (const EFail& e) {
        why = RefusalReason(e.Message());
      }
    }
    // The reader's words (the record, its line and field) go with the file's name.
    if (!mol) throw EFail(NamingFile(InvalidMolfileMessage, Path) + (why.empty() ? u"" : u": " + why));
    if (mol->AtomsCount() == 0) throw EFail(NamingFile(NoAtomsMessage, Path));
    if (const auto* file = dynamic_cast<const TSDFMolecule*>(mol.get())) {
      record.Name = TrimStr(file->GetMolName());
      record.V3000 = file->CTab() && file->CTab()->ExtendedMolfile();
    }
    BondedNobleGasesAsLabels(*mol);
    if (!CountedBracketsDrawOut(*mol, budget))
      throw EFail(InMolfile(UndrawableBracketMessage, Path));
    if (budget.Spent()) throw refused();
    // A query stands for several compounds: none to name in any mode.
    if (const int32_t query = QueryRefusal(*mol)) throw EFail(Refusal(query, Path));
    if (const std::u16string why = FileDrawingRefusal(*mol, budget); !why.empty())
      throw EFail(InMolfile(why, Path));
    if (budget.Spent()) throw refused();
    std::u16string labelIsotope;
    mol = Prepared(std::move(mol), budget, labelIsotope);
    // Its labels are read and its groups drawn out by now, within the file's budget: a label
    // cut short by it is the budget's refusal, not an unknown atom.
    if (budget.Spent()) throw refused();
    if (!labelIsotope.empty()) throw EFail(InMolfile(labelIsotope, Path));
    if (const std::u16string why = UndecidedHydrogens(*mol); !why.empty())
      throw EFail(InMolfile(why, Path));
    // The key and the formula count the same hydrogens: those a ring N-H drawn aromatic
    // without its hydrogen gets where its system has no Kekule form otherwise, answered
    // only where every place they may take gives one standard InChI.
    std::unique_ptr<TInchiHandler> namer;
    TInchi_DllOptions standard;
    standard.UseDefault = true;
    auto inchiOf = [&](const TMolecule& M) {
      if (!namer) namer = std::make_unique<TInchiHandler>(u"", true);
      return namer->GetInchi(&M, &standard, budget);
    };
    switch (KekulizeAromaticSystems(mol.get(), inchiOf, budget)) {
    case TKekuleAnswer::Done: {
      if (budget.Spent()) throw refused();
      // An element some InChI libraries do not know: what the library in hand says of it
      // decides every mode, not the key search alone.
      if (HasElementPast(*mol, kHeaviestElementEveryInchiKnows) && inchiOf(*mol).empty()) {
        if (budget.Spent()) throw refused();
        throw EFail(InMolfile(namer->LastError(), Path));
      }
      // The formula's labels (a polymer's, which stay on its drawing) are read now, within the
      // budget: the file is refused in every mode where they pass it.
      const std::u16string formula =
          SearchFormulaHook ? SearchFormulaHook(mol.get(), false, budget) : std::u16string();
      if (budget.Spent()) throw refused();
      // The key is named within the file's budget too: a file whose key it cannot pay for is
      // refused in every mode, rather than answered by its formula alone.
      if (IsKeyed(*mol, formula) && budget.Left() < WorkSteps::NamingPrice(mol->AtomsCount())) {
        const TWorkBudget::TStage naming(budget, TWorkKind::Naming);
        budget.EndNow();
        throw refused();
      }
      return TSearchStructure(std::move(mol), std::move(own), std::move(record));
    }
    case TKekuleAnswer::NoKekuleForm:
      throw EFail(Refusal(IDS_INCHI_NO_KEKULE_FORM, Path));
    case TKekuleAnswer::NoChainForm:
      throw EFail(Refusal(IDS_INCHI_AROMATIC_CHAIN, Path));
    case TKekuleAnswer::ChainReadDifferently:
      throw EFail(Refusal(IDS_INCHI_AROMATIC_CHAIN_READERS, Path));
    case TKekuleAnswer::ExocyclicReadDifferently:
      throw EFail(Refusal(IDS_INCHI_AROMATIC_EXOCYCLIC, Path));
    case TKekuleAnswer::Ambiguous:
      throw EFail(Refusal(IDS_INCHI_RING_HYDROGEN_UNKNOWN, Path));
    case TKekuleAnswer::OverBudget:
      throw refused();
    case TKekuleAnswer::FormsDiffer:
      throw EFail(InMolfile(KekuleFormsDifferText, Path));
    }
    return TSearchStructure(std::move(mol), std::move(own), std::move(record));
  }
  std::unique_ptr<TSearchInchiHandler> CreateInchiHandler() override {
    return std::make_unique<TStdInchiKeys>();
  }
  std::u16string MolFormulaString(const TSearchStructure& Mol) override {
    auto* mol = dynamic_cast<TMolecule*>(Mol.Working());
    if (!mol || mol->AtomsCount() == 0 || !SearchFormulaHook) return {};
    // Unknown, as it has no key.
    if (HasBondedNobleGas(*mol)) return u"?";
    return SearchFormulaHook(mol, false, Mol.Budget());
  }
  // Each atom's own formula, as the search's formula counts it, until one holds "?". Each is
  // paid before it is read (a pass over the molecule's atoms); past the budget, none is named.
  std::u16string LabelRefusalReason(const TUnknownAtom& Atom) override {
    return LabelRefusalText(Atom.Label, Atom.Bonds, Atom.Refusal, Atom.GroupPlaces);
  }
  // Named by the structure's own record, whatever was read after it.
  TUnknownAtom UnknownAtom(const TSearchStructure& Mol) override {
    auto* mol = dynamic_cast<TMolecule*>(Mol.Working());
    if (!mol) return {};
    auto named = [&Mol, mol](const TAtom& A, std::u16string Label) {
      const auto bonds =
          std::count_if(A.NB.begin(), A.NB.end(), [](const TNeighbour& E) { return E.N > 0; });
      TUnknownAtom r{std::move(Label), FileNumberOf(A), Mol.Record().V3000, Mol.Record().Name,
                     int32_t(bonds)};
      // Named as its reading left it: the label is not read again.
      if (const TExpandedLabels* labels = mol->ExpandedLabels(); labels && !A.LongName.empty())
        if (const auto kept = labels->KeptLabel(A.LongName, mol->AtomLabelDrawnRight(A.Num))) {
          if (kept->Refusal) r.Refusal = *kept->Refusal;
          if (kept->Mol)
            for (int32_t i = 1; i <= kept->Mol->AtomsCount(); ++i)
              r.GroupPlaces += TrimStr(kept->Mol->GetName(i)) == u"R";
        }
      return r;
    };
    if (const TAtom* gas = BondedNobleGas(*mol))
      return named(*gas, TrimStr(AtomElement(gas)->Name));
    const int32_t atoms = mol->AtomsCount();
    TDynInt32Array marks(static_cast<size_t>(atoms) + 1);
    for (int32_t n = 1; n <= atoms; ++n) marks[n] = n;
    TWorkBudget& budget = Mol.Budget();
    for (int32_t n = 1; n <= atoms; ++n) {
      if (!budget.Spend(WorkSteps::PerFormulaAtom * atoms)) return {};
      const std::u16string formula =
          MolFormulaText(mol, false, &marks, n, false, u"", true, false, budget);
      if (budget.Spent()) return {};
      if (formula.find(u'?') == std::u16string::npos) continue;
      const TAtom* a = mol->AtomPtr(n - 1);
      return named(*a, TrimStr(a->LongName.empty() ? a->Name : a->LongName));
    }
    return {};
  }

private:
  std::shared_ptr<TWorkBudget> NewBudget() const {
    return std::make_shared<TWorkBudget>(FLimits.Steps, FLimits.BackstopMs, FLimits.Watch);
  }

  TSearchLimits FLimits;
};

} // namespace

std::unique_ptr<TSearchChemistry> NewSearchChemistry(const TSearchLimits& Limits) {
  return std::make_unique<TLibraryChemistry>(Limits);
}
