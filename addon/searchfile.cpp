#include "addon/searchfile.h"

#include "chemcalc/isotb.h"
#include "chemfiles/ctabwrite.h"
#include "chemfiles/sdfmol.h"
#include "core/strnum.h"
#include "core/zyxstr.h"
#include "molecule/elements.h"
#include "molecule/explabels.h"
#include "molecule/fromtext.h"
#include "molecule/moleculs.h"
#include "platform/resources.h"
#include "resources/chemcalc_ids.h"

namespace {

std::u16string AtomRefusal(int32_t MessageId, int32_t Atom, std::u16string_view Symbol,
                           std::u16string_view Third = {}) {
  return FormatPercentArgs(plat::LoadResString(MessageId),
                           {TVarValue(IntStr(Atom)), TVarValue(std::u16string(Symbol)),
                            TVarValue(std::u16string(Third))});
}

// The first atom of an element whose mass number names no isotope the isotope table knows
// of it (carbon 183); elements the table holds no isotopes of are taken as drawn.
int32_t AtomOfNoIsotope(const TMolecule& Mol) {
  const TIsotopeTable* table = GlobalIsotopeTable();
  if (!table) return 0;
  for (int32_t n = 1; n <= Mol.AtomsCount(); ++n) {
    const TAtom& a = *Mol.AtomPtr(n - 1);
    if (a.Isotope == 0 || !ElementOfSymbol(a.Name, false)) continue;
    const TIsotopeElement* e = table->SearchElement(a.Name);
    int32_t at = -1;
    if (e && e->FIsotops && e->FIsotops->Count() > 0 && !e->FIsotops->SearchByNum(a.Isotope, at))
      return n;
  }
  return 0;
}

// The heaviest hydrogen the InChI library names (tritium): it leaves a heavier one out of the
// key, which the formula would still count.
constexpr int32_t kHeaviestNamedHydrogen = 3;

// The first hydrogen atom of a mass number the InChI library does not name (hydrogen 4 to
// 7); 0 for none.
int32_t AtomOfUnnamedIsotope(const TMolecule& Mol) {
  for (int32_t n = 1; n <= Mol.AtomsCount(); ++n) {
    const TAtom& a = *Mol.AtomPtr(n - 1);
    if (a.Name == u"H " && a.Isotope > kHeaviestNamedHydrogen) return n;
  }
  return 0;
}

// The number of atom N in the file it was read from (its atom line), else N.
int32_t FileNumber(const TMolecule& Mol, int32_t N) {
  const int32_t line = FileNumberOf(*Mol.AtomPtr(N - 1));
  return line > 0 ? line : N;
}

std::u16string AtomSymbol(const TMolecule& Mol, int32_t N) {
  return CapitalizeFirst(TrimStr(Mol.AtomPtr(N - 1)->Name));
}

} // namespace

std::u16string FileDrawingRefusal(TMolecule& Mol, TWorkBudget& Budget) {
  std::u16string alias;
  if (const int32_t n = AliasNamingMore(Mol, alias, Budget))
    return AtomRefusal(IDS_SEARCH_ALIAS_NAMES_MORE, FileNumber(Mol, n),
                       AliasElement(Mol, n).empty() ? AtomSymbol(Mol, n) : AliasElement(Mol, n), alias);
  for (int32_t n = 1; n <= Mol.AtomsCount(); ++n)
    if (!Mol.GetAtomExtAttrValue(n, DelocHydrogenAttr).empty())
      return AtomRefusal(IDS_SEARCH_HAPTIC_HYDROGENS, FileNumber(Mol, n), AtomSymbol(Mol, n));
  if (const int32_t n = AtomOfNoIsotope(Mol))
    return AtomRefusal(IDS_SEARCH_NO_SUCH_ISOTOPE, FileNumber(Mol, n), AtomSymbol(Mol, n),
                       IntStr(Mol.AtomPtr(n - 1)->Isotope));
  if (const int32_t n = AtomOfUnnamedIsotope(Mol))
    return AtomRefusal(IDS_SEARCH_ISOTOPE_NOT_NAMED, FileNumber(Mol, n), AtomSymbol(Mol, n),
                       IntStr(Mol.AtomPtr(n - 1)->Isotope));
  return {};
}

std::u16string LabelIsotopeRefusal(const TMolecule& Expanded, const TMolecule& Drawn) {
  const int32_t n = AtomOfNoIsotope(Expanded);
  if (n == 0) return {};
  const TDynInt32Array& source = Expanded.Exp2Org();
  const int32_t drawn = size_t(n) < source.size() ? source[size_t(n)] : 0;
  return AtomRefusal(IDS_SEARCH_NO_SUCH_ISOTOPE,
                     drawn > 0 && drawn <= Drawn.AtomsCount() ? FileNumber(Drawn, drawn) : n,
                     AtomSymbol(Expanded, n), IntStr(Expanded.AtomPtr(n - 1)->Isotope));
}

std::u16string LabelRefusalText(const std::u16string& Label, int32_t Bonds,
                                const std::optional<TLabelRefusal>& why, int32_t GroupPlaces) {
  auto text = [](int32_t Id, std::vector<TVarValue> Args) {
    return FormatPercentArgs(plat::LoadResString(Id), std::move(Args));
  };
  if (!why) {
    // A group read with its one attachment on an atom bonded to more: no place for the rest.
    if (Bonds < 2 || GroupPlaces != 1) return {};
    return text(IDS_SEARCH_LABEL_ONE_PLACE, {TVarValue(Label), TVarValue(IntStr(Bonds))});
  }
  switch (why->Policy) {
  case TLabelPolicy::StereoDescriptor:
    return text(IDS_SEARCH_LABEL_STEREO_MARK, {TVarValue(why->Mark)});
  case TLabelPolicy::RingPositions:
    return text(IDS_SEARCH_LABEL_RING_POSITION, {TVarValue(why->Mark)});
  case TLabelPolicy::BenzenePlaces:
    return text(IDS_SEARCH_LABEL_BENZENE_PLACES, {TVarValue(why->Mark)});
  case TLabelPolicy::CountOrMassNumber:
    if (why->Detail.size() != 2) return {};
    return text(IDS_SEARCH_LABEL_COUNT_OR_MASS,
                {TVarValue(why->Mark), TVarValue(why->Detail[0]), TVarValue(why->Detail[1])});
  case TLabelPolicy::BothWaysAgree:
    if (why->Detail.size() != 2) return {};
    return text(IDS_SEARCH_LABEL_BOTH_WAYS,
                {TVarValue(why->Mark), TVarValue(why->Detail[0]), TVarValue(why->Detail[1])});
  case TLabelPolicy::TwoMeanings: {
    std::u16string meanings;
    for (const std::u16string& m : why->Detail) meanings += (meanings.empty() ? u"" : u", ") + m;
    return text(IDS_SEARCH_LABEL_MEANINGS, {TVarValue(why->Mark), TVarValue(meanings)});
  }
  default:
    return {};
  }
}
