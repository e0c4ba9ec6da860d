// The molecule's own light-weight formula texts: the plain gross formula every count
// written ("C1H4O1"), the advanced formula (a sorted census of atom environments, a fast
// discriminator for equality and keys) and the mass texts. The operations are TMolecule
// members (moleculs.h, molbrutto.cpp); this header holds the sorted counter they share and
// the weighing slots the mass calculation fills.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/strcoll.h"
#include "molecule/moleculs.h"

struct TBruttoItem {
  std::u16string Name; // first: the collection's key
  int32_t Val = 0;
};

// Items sorted by Name, ordinally by UTF-16 code units: "(13C)" before "BR", "C" before "CL".
class TBruttoCollection : public TStringColl {
  TBX_COLL_CLASS(TBruttoCollection)
public:
  explicit TBruttoCollection(int32_t aLimit = 80, int32_t aDelta = 10);
  ~TBruttoCollection() override { FreeAll(); }
  void FreeItem(void* Item) override;
  void* KeyOf(void* Item) const override { return Item; }
  bool KeepsItemFormat() const override { return false; }

  TBruttoItem* Item(int32_t Index) const { return static_cast<TBruttoItem*>(ItemList()[Index]); }
  // Val atoms of the trimmed name; nothing for a name that does not begin with a letter.
  // Isotope > 0 makes the key "(13C)".
  void AddItem(std::u16string_view Name, int32_t Val, int32_t Isotope);
  // Counts the advanced text of the atom once; OwnerAtom (of OwnerAtomMol) when the atom
  // lies in that atom's sub-molecule.
  void AddAdvanceItem(TMolecule* Mol, TAtom* Atom, TMolecule* OwnerAtomMol, TAtom* OwnerAtom);
  // Every item of C, isotope keys included.
  void Merge(const TBruttoCollection* C);
  // Name and count (Advance: count and name) for each item; Without1 leaves out counts of 1.
  std::u16string MergeAll(bool Advance, bool Without1) const;

  bool fUseStereo = false;
  bool fUseInvertStereo = false;

private:
  void AddKey(std::u16string Key, int32_t Val);
};

// The advanced text of one atom ("C1a2"): element, hydrogens or charge, bond letters,
// neighbour count.
std::u16string AdvanceAtomText(TMolecule* Mol, const TAtom* Atom, TMolecule* OwnerAtomMol,
                               const TAtom* OwnerAtom, bool UseStereo, bool UseInvertStereo);

// Options of GetBsqGroup.
enum TGetBsqGroupOption : uint32_t {
  gbgoSimpleGroups = 1,
  gbgoTheSameBsqLinkers = 2,
  gbgoMultiBsqLinkers = 4,
  gbgoReturnBioAtoms = 8,
};

// The weighing routines of the mass calculation, filled at its start-up. Empty slots weigh
// nothing (0) and leave every label unweighable.
struct TMolMassHooks {
  // An element (Isotope 0) or one of its isotopes, by mass type.
  double (*AtomMass)(TMoleculeMassType MassType, std::u16string_view Name, int32_t Isotope) =
      nullptr;
  // A label read as a Markush mass sub-name or as a formula; False when it is neither.
  bool (*LabelMass)(std::u16string_view Label, TMoleculeMassType MassType, double& Mass) = nullptr;
  // 0 when two formula texts are the same formula. Empty: the texts compared as they are.
  int32_t (*CompareFormulaTexts)(std::u16string_view A, std::u16string_view B) = nullptr;
};
inline TMolMassHooks MolMassHooks;

// The bracket texts of one level of a formula ("[C2H4]n", "[C2H3Cl]m") joined by Separator in
// one order, whatever order the brackets are listed in: ordinal order of the texts.
std::u16string JoinBracketTexts(std::vector<std::u16string> Parts, std::u16string_view Separator);

// CompareFormulaTexts through the slot (ordinal comparison while it is empty).
int32_t MolCompareFormulaTexts(std::u16string_view A, std::u16string_view B);
