// The gross (molecular) formula: a sorted list of element, isotope and mass items with
// counts and charges, filled from a molecule or parsed from formula text, and written back
// as plain text, with markup tags, with blanks, as a sort key or for the mass calculator.
// MolFormulaString gives the text the dashboard search sends for a structure.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "containers/rbmaps.h"
#include "core/coll.h"
#include "core/dynarrays.h"
#include "core/zyxsys.h"
#include "molecule/moleculs.h"

class TMolDataMonomers;

// Formula order numbers outside the element table's ranks.
inline constexpr int32_t BruttoUnknownOrder = 999; // a symbol the element table does not know
inline constexpr int32_t BruttoMassOrder = -1;     // a mass item
// Formula texts longer than this are refused before they are parsed.
inline constexpr size_t MaxBruttoFormulaLength = 1000;

class EBruttoFormulaException : public EZYXException {
  TBX_CLASS_NAME(EBruttoFormulaException)
public:
  using EZYXException::EZYXException;
};

class TBruttoFormulaItem : public TBaseObject {
  TBX_CLASS_NAME(TBruttoFormulaItem)
public:
  // Order and Name from the element table (any case, symbols of one or two characters);
  // BruttoUnknownOrder and "?" for a symbol it does not know.
  TBruttoFormulaItem(std::u16string_view aName, int32_t aCount, int32_t aIsotope, int32_t aChrg);
  // Name is the mass as text, "+" in front of a positive one.
  static std::unique_ptr<TBruttoFormulaItem> CreateMassItem(double AMass, int32_t ACount);

  bool IsMassItem() const { return Mass != 0; }
  bool ValidAtom() const { return Order != BruttoUnknownOrder; }
  void Add(int32_t N, int32_t aChrg);
  // The mass of one such atom (of the mass item itself); 0 for an unknown symbol.
  double GetOneAtomMass(TMoleculeMassType MassType) const;
  // The name of a mass item: "+" and the mass for a positive mass, the mass alone otherwise.
  static std::u16string MassName(double AMass);

  int32_t Order = BruttoUnknownOrder;
  std::u16string Name;
  int32_t Count = 0;
  int32_t Isotope = 0; // mass number; 0 natural
  double Mass = 0;     // not 0 exactly for a mass item
  int32_t Charge = 0;
};

class TBruttoFormulaColl : public TCollOf<TBruttoFormulaItem, TSortedColl> {
  TBX_COLL_CLASS(TBruttoFormulaColl)
public:
  TBruttoFormulaColl();
  // Marks (when given) has an entry per atom number; only atoms whose mark is MarkValue count.
  // Labels are read within Budget (FillFromMol).
  static std::unique_ptr<TBruttoFormulaColl>
  CreateByMol(TMolecule* Mol, const TDynInt32Array* Marks, int32_t MarkValue, bool WithMonomers,
              bool ForMSCalc, bool IgnoreRX, TWorkBudget& Budget);
  static std::unique_ptr<TBruttoFormulaColl> CreateByStr(std::u16string_view Str,
                                                         bool IgnoreUpcase, bool AtomLongName);

  // Mass items after element items, larger masses first; elements by order, then isotope.
  int32_t Compare(void* Key1, void* Key2) const override;

  // Whether at least one item results. Atoms in monomers are left out unless WithMonomers;
  // R and X atoms with IgnoreRX; wildcard atoms always. The labels it reads are read within
  // Budget (the file's on the search: AtomLabelMolHook); a label the budget cut short counts
  // as "?".
  bool FillFromMol(TMolecule* Mol, const TDynInt32Array* Marks, int32_t MarkValue,
                   bool WithMonomers, bool ForMSCalc, bool IgnoreRX, TWorkBudget& Budget);
  // False with LastError ("message: text<<<rest") when the text cannot be parsed; items
  // completed before the error stay. Never raises. IgnoreUpcase reads upper-case texts
  // ("CO" as cobalt when that fits); AtomLongName reads labels (repeats and any order).
  bool FillFromStr(std::u16string_view Str, bool IgnoreUpcase, bool AtomLongName);
  // Parses as written, then ignoring case; raises EBruttoFormulaException when neither works.
  void FillFromStrWithException(std::u16string_view Str);

  std::u16string GetAsStr(bool WithTags = false, bool WithSpaces = false, bool ForMSCalc = false,
                          std::u16string_view Separator = {}, bool ForSorting = false) const;

  // Nothing for N <= 0, a blank name or a count that would leave 32 bits.
  void Add(std::u16string_view Name, int32_t N, int32_t aChrg, int32_t Isotope = 0);
  // False for N <= 0, no such item, or a count brought below 0 (then count and charge are 0).
  bool Sub(std::u16string_view Name, int32_t N, int32_t aChrg);
  // Positive and negative contributions collect in at most two mass items.
  void AddMass(double AMass, int32_t ACount);
  // Mult times every item of SubForm (isotopes added as natural elements; negative counts
  // subtracted). False for nil, or (nothing changed) for counts that would leave 32 bits.
  bool AddFormula(int32_t Mult, const TBruttoFormulaColl* SubForm);

  double CalcMass(TMoleculeMassType MassType) const;
  // By order and count item by item, then by the number of items; 1 for nil.
  int32_t CompareWith(const TBruttoFormulaColl* Brutto) const;
  // Every "?" item counts 1.
  void Normalize();

  TBruttoFormulaItem* Item(int32_t Index) const { return FromItem(ItemList()[Index]); }
  // The first item of the order and isotope; nil when none.
  TBruttoFormulaItem* FindItem(int32_t Order, int32_t Isotope) const;

  std::u16string LastError;

private:
  bool MultiplyCounts(int32_t Factor);
};

// The formula order number of a symbol (any case, trimmed); BruttoUnknownOrder when unknown.
int32_t BruttoOrderOf(std::u16string_view Name);

// The formula object of a molecule or of one monomer level (owned by the caller; nil for a
// nil or empty molecule) and in MonomerText the bracket text of the monomers below it.
// Monomers nil: the top level, which walks a copy of the molecule's monomers.
std::unique_ptr<TBruttoFormulaColl>
MolFormulaWithMonomers(TMolecule* Mol, std::u16string& MonomerText, bool WithTags,
                       const TDynInt32Array* Marks, int32_t MarkValue, bool ForMSCalc,
                       bool IgnoreRX, std::u16string_view Separator, TMolDataMonomers* Monomers,
                       bool FilterMonomersByMarks, bool ForSorting, TWorkBudget& Budget);
// The formula, "·" and the monomer brackets ("C2H6·[C2H4]n"); its labels read within Budget.
std::u16string MolFormulaText(TMolecule* Mol, bool WithTags, const TDynInt32Array* Marks,
                              int32_t MarkValue, bool ForMSCalc, std::u16string_view Separator,
                              bool FilterMonomersByMarks, bool ForSorting, TWorkBudget& Budget);
// The formula text of a molecule with its monomer brackets, no tags and no separator: asked
// off any file (its labels read within a budget made for it), and on the search with the labels
// read within the file's Budget.
std::u16string MolFormulaString(TMolecule* Mol, bool ForMSCalc);
std::u16string MolFormulaString(TMolecule* Mol, bool ForMSCalc, TWorkBudget& Budget);

// The calling thread's cache of parsed formula texts ("dbbrutto.expforms"); it owns them.
class TBruttoFormulaCache : public TS2ORBMap {
  TBX_CLASS_NAME(TBruttoFormulaCache)
};
TBruttoFormulaCache& ExpandedFormulaCache();
// The parsed formula of a label text through the calling thread's cache, which keeps it;
// nil when the text does not parse or gives no items.
TBruttoFormulaColl* CachedFormula(std::u16string_view Text);
// The same without the cache; the caller owns the result.
std::unique_ptr<TBruttoFormulaColl> UncachedFormula(std::u16string_view Text);
// R first, then empty texts, then unparsable texts by code units, then parsed formulas.
int32_t CompareFormulaTexts(std::u16string_view A, std::u16string_view B);

// The mass of a formula text (items read before a parse error count): the mass calculator's
// reading of gross formulas.
double BruttoFormulaMass(std::u16string_view BruttoStr, TMoleculeMassType MassType);

// Start-up of the gross formula: hands its parser to the mass calculation.
void InitBruttoFormula();
void DoneBruttoFormula();
