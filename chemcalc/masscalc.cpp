/*
 * Turns element names, isotope numbers, label texts and whole formulas into masses, and masses
 * into range query texts. Average element masses come from the element table, other masses from
 * the isotope table, and gross-formula texts go through a function pointer that has to be set
 * first. A calculator needs a formula from SetFormula or AddH before its mass getters give
 * anything but 0, since they sum over the translator's bound items. InitMassCalc hands the atom
 * and label functions to the molecule code as hooks, and DoneMassCalc takes them back.
 */
#include "chemcalc/masscalc.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "chemcalc/dbbrutto.h"
#include "chemcalc/formtrans.h"
#include "chemcalc/isotb.h"
#include "chemcalc/namepref.h"
#include "core/zyxstr.h"
#include "molecule/elements.h"
#include "molecule/molbrutto.h"
#include "molecule/molhooks.h"

namespace {

std::atomic<TBruttoMassFunc> BruttoMassFunc{nullptr};

// Half away from zero; values beyond 32 bits are left as they are.
double RoundAway(double X) {
  // NaN fails both comparisons, so it also comes back unchanged.
  return X > -2147483647.0 && X < 2147483647.0 ? TrueRound(X) : X;
}

// The trimmed element name as the element table knows it, in any case.
const TElement* MassElement(std::u16string_view Name) {
  return ElementTable ? ElementTable->SearchName(TrimStr(Name), false) : nullptr;
}

// An unreadable upper bound thus turns into 0, which GetQueryMassString takes as "no upper bound".
double ParseOrZero(std::u16string_view S) {
  TExtended v = 0;
  return TryParseExtended(S, v) ? static_cast<double>(v) : 0;
}

// A mass as query text: nominal masses as integers rounded half to even, others with the
// type's decimals and no trailing zeros.
std::u16string QueryMassText(TMoleculeMassType Type, double V) {
  if (Type == mt_Nominal) {
    double r = std::nearbyint(V);
    // The limit keeps the cast inside int64_t, whose maximum is about 9.22e18; NaN, infinities and
    // larger values give an empty text.
    if (!std::isfinite(r) || std::fabs(r) > 9e18) return {};
    return IntStr(static_cast<int64_t>(r));
  }
  return FloatToStrTrim(TMassQueryCalculator::GetDigitsCount(Type), V);
}

std::u16string RangeText(TMoleculeMassType Type, double Low, double High) {
  // The texts are compared, not the numbers, so bounds that differ only past the written decimals
  // merge: with 4 decimals, 18.01521 and 18.01524 both become "18.0152" and no range is written.
  std::u16string lo = QueryMassText(Type, Low), hi = QueryMassText(Type, High);
  return hi == lo ? lo : lo + u".." + hi;
}

// Null when the item has no isotope element or the element has no list; callers then count the
// item as 0. The list stays owned by the element.
const TIsotopeList* IsotopesOf(const TTranslateItem* Item) {
  return Item->FIsotopeElement ? Item->FIsotopeElement->FIsotops.get() : nullptr;
}

double MostAbundantMass(const TTranslateItem* Item) {
  const TIsotopeList* l = IsotopesOf(Item);
  return l ? l->GetMaxAbundMass() : 0;
}

int32_t ClampToInt32(int64_t V) {
  // The range is symmetric: the lowest result is -2147483647, not the smallest int32_t.
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(V > hi ? hi : (V < -hi ? -hi : V));
}

} // namespace

// ---- Element and isotope masses ----

double ElementMass(TMoleculeMassType MassType, std::u16string_view ElementName) {
  if (ElementName.empty()) return 0;
  if (MassType == mt_FW) {
    const TElement* e = MassElement(ElementName);
    return e ? e->Mass : 0;
  }
  return IsotopeMass(MassType, ElementName, -1);
}

double IsotopeMass(TMoleculeMassType MassType, std::u16string_view ElementName, int32_t MassNum) {
  // ElementMass and IsotopeMass call each other. This ends because ElementMass answers mt_FW
  // itself and passes on only the other types, while this line sends back only mt_FW.
  if (MassType == mt_FW && MassNum <= 0) return ElementMass(mt_FW, ElementName);
  // Without isotope data a mass number stands for itself; "the most abundant" has none.
  double result = MassNum < 1 ? 0 : MassNum;
  if (TIsotopeTable* table = GlobalIsotopeTable()) {
    TIsotopeElement* e = table->SearchElement(ElementName);
    if (!e) {
      // An element known to the element table but without isotope data keeps the mass number as
      // its mass; only a name unknown to both tables drops to 0.
      if (!MassElement(ElementName)) result = 0;
    } else if (MassNum < 1) {
      result = e->FIsotops->GetMaxAbundMass();
    } else {
      int32_t pos = -1;
      if (e->FIsotops->SearchByNum(MassNum, pos)) result = e->FIsotops->Item(pos)->Mass;
    }
  }
  return MassType == mt_Nominal ? RoundAway(result) : result;
}

double MassToMZ(TIonizationMode Mode, uint32_t Divisor, double Mass) {
  double z = Divisor == 0 ? 1.0 : static_cast<double>(Divisor);
  switch (Mode) {
    case msim_Hplus:
    case msim_Cation:
      // The electron's mass is taken off once, after the division, because (M - z*e)/z equals M/z
      // - e. Mass 100 with divisor 2 gives 50 - 0.0005486 = 49.9994514. No hydrogen mass is added
      // for msim_Hplus.
      return Mass / z - ElectronMass;
    case msim_Hminus:
    case msim_Anion:
      return Mass / z + ElectronMass;
    default:
      return Mass;
  }
}

void SetBruttoMassFunc(TBruttoMassFunc Func) { BruttoMassFunc.store(Func); }

// ---- Query texts ----

double TMassQueryCalculator::CalcMassByBrutto(std::u16string_view BruttoStr,
                                              TMoleculeMassType MassSearchType) {
  if (BruttoStr.empty()) return 0;
  // Loaded once into a local, so the null test and the call see the same pointer even if another
  // thread changes the slot in between.
  TBruttoMassFunc f = BruttoMassFunc.load();
  return f ? f(BruttoStr, MassSearchType) : 0;
}

int32_t TMassQueryCalculator::GetDigitsCount(TMoleculeMassType MassSearchType) {
  switch (MassSearchType) {
    case mt_FW:
      return 4;
    case mt_Monoisotopic:
      return 6;
    default:
      return 0;
  }
}

std::u16string TMassQueryCalculator::GetQueryMassString(TMoleculeMassType MassSearchType,
                                                        double FromValue, double ToValue,
                                                        double MassDiff, double Tolerance) {
  double from = FromValue - MassDiff;
  // Nominal queries ignore Tolerance and write both bounds even when they are equal: 100 to 105
  // with a MassDiff of 1 gives "99..104".
  if (MassSearchType == mt_Nominal) {
    std::u16string s = QueryMassText(mt_Nominal, from);
    if (ToValue > 0) s += u".." + QueryMassText(mt_Nominal, ToValue - MassDiff);
    return s;
  }
  // Without an upper value the range is centred on the lower one: from 100 with MassDiff 1 and
  // Tolerance 0.5 becomes 98.5 to 99.5. ToValue is tested before MassDiff is subtracted.
  double high = (ToValue > 0 ? ToValue - MassDiff : from) + Tolerance;
  return RangeText(MassSearchType, from - Tolerance, high);
}

std::u16string TMassQueryCalculator::GetQueryMassStr(TMoleculeMassType MassSearchType,
                                                     std::u16string_view FromValueStr,
                                                     std::u16string_view ToValueStr,
                                                     std::u16string_view ToleranceStr,
                                                     double MassDiff) {
  return GetQueryMassString(MassSearchType, ParseOrZero(FromValueStr), ParseOrZero(ToValueStr),
                            MassDiff, ParseOrZero(ToleranceStr));
}

std::u16string TMassQueryCalculator::GetDefinitiveValue(std::u16string_view QueryMassStr,
                                                        std::u16string_view Units,
                                                        TMoleculeMassType MassSearchType) {
  try {
    TQueryMW q(QueryMassStr, 0);
    // The parsed bounds are written back with the decimals of the mass type, so equal bounds
    // appear as one value. Only EFail is turned into an empty text; other exceptions pass through.
    return RangeText(MassSearchType, static_cast<double>(q.Min), static_cast<double>(q.Max)) +
           u", " + std::u16string(Units);
  } catch (const EFail&) {
    return {};
  }
}

// ---- Mass sub-names ----

bool TMarkushMassCalculator::IsMarkushMassSubName(std::u16string_view SubName) {
  // The length test comes first, as it makes the index and front/back accesses valid; it also
  // rules out "[+]", which has nothing between sign and bracket.
  return SubName.size() >= 4 && SubName.front() == u'[' &&
         (SubName[1] == u'+' || SubName[1] == u'-') && SubName.back() == u']';
}

bool TMarkushMassCalculator::HasMarkushMassSubNames(const TMolecule* M) {
  if (!M) return false;
  for (const TAtom* a : *M)
    if (a && IsMarkushMassSubName(a->LongName)) return true;
  return false;
}

bool TMarkushMassCalculator::ExtractSubNameFromMarkushSubName(std::u16string_view SubName,
                                                              std::u16string& OutSubName,
                                                              bool& IsPositive) {
  OutSubName.clear();
  IsPositive = false;
  if (!IsMarkushMassSubName(SubName)) return false;
  // Three characters go: the bracket, the sign and the closing bracket. "[+CH3]" has 6, so 3 are
  // taken from index 2, giving "CH3".
  OutSubName = SubName.substr(2, SubName.size() - 3);
  IsPositive = SubName[1] == u'+';
  return true;
}

int32_t TMarkushMassCalculator::GetMarkushMassSubNameSign(std::u16string_view SubName) {
  if (!IsMarkushMassSubName(SubName)) return 0;
  return SubName[1] == u'+' ? 1 : -1;
}

bool TMarkushMassCalculator::IsBruttoSubName(std::u16string_view SubName) {
  std::u16string inner;
  bool positive = false;
  double v = 0;
  return ExtractSubNameFromMarkushSubName(SubName, inner, positive) && !TryParseDouble(inner, v);
}

double TMarkushMassCalculator::CalcMarkushSubNameMass(std::u16string_view SubName,
                                                      TMoleculeMassType MassType) {
  std::u16string inner;
  bool positive = false;
  if (!ExtractSubNameFromMarkushSubName(SubName, inner, positive)) return 0;
  double m = 0;
  // A number is tried first and used as written for every mass type, without rounding for
  // mt_Nominal. Only other texts, such as "CH3", are weighed as a formula.
  if (!TryParseDouble(inner, m)) m = CalcMassByBrutto(inner, MassType);
  return positive ? m : -m;
}

bool TMarkushMassCalculator::IsSubNameInBrackets(std::u16string_view SubName) {
  if (SubName.size() <= 2) return false;
  char16_t a = SubName.front(), b = SubName.back();
  return (a == u'(' && b == u')') || (a == u'[' && b == u']') || (a == u'{' && b == u'}');
}

bool TMarkushMassCalculator::ExtractSubNameInBrackets(std::u16string_view SubName,
                                                      std::u16string& Formula) {
  Formula.clear();
  if (!IsSubNameInBrackets(SubName)) return false;
  Formula = SubName.substr(1, SubName.size() - 2);
  return true;
}

// ---- The calculator ----

TMassCalculator::TMassCalculator() : FIsotopeTable(GlobalIsotopeTable()) {}

// The raw pointer is used again by each later SetFormula and AddH, so the table must outlive those
// calls.
TMassCalculator::TMassCalculator(TIsotopeTable* Table) : FIsotopeTable(Table) {}

// Defined here because the header only forward-declares TFormulaTranslator, and unique_ptr needs
// the complete type to delete it.
TMassCalculator::~TMassCalculator() = default;

bool TMassCalculator::Bound() const { return FFormulaTranslator && FFormulaTranslator->FIsOk; }

bool TMassCalculator::SetFormula(std::u16string_view Formula) {
  if (TrimStr(Formula).empty()) return false;
  FFormulaTranslator = std::make_unique<TFormulaTranslator>(Formula);
  // Read before UpdateElements, because binding can still turn FIsOk false. FParsed keeps the
  // parser's own verdict, which lets AddH bind again.
  FParsed = FFormulaTranslator->FIsOk;
  if (FParsed) FFormulaTranslator->UpdateElements(FIsotopeTable);
  return FFormulaTranslator->FIsOk;
}

void TMassCalculator::AddH(int32_t ACount) {
  if (!FFormulaTranslator) {
    SetFormula(u"H");
    if (ACount == 1) return;
    // SetFormula has already supplied one hydrogen, so AddH(3) on an empty calculator starts with
    // H and inserts 2 more.
    --ACount;
  }
  // A refused merge leaves the formula as it was; a text that did not parse stays refused.
  FFormulaTranslator->InsertItem(new TTranslateItem(u"H", ACount));
  if (FParsed) FFormulaTranslator->UpdateElements(FIsotopeTable);
}

std::u16string TMassCalculator::GetTrueFormula() const {
  return FFormulaTranslator ? FFormulaTranslator->GetBrFormula(false) : std::u16string();
}

double TMassCalculator::GetExactMass() const {
  if (!Bound()) return 0;
  double sum = 0;
  for (const TTranslateItem* it : *FFormulaTranslator) sum += it->FAtomCount * MostAbundantMass(it);
  return sum;
}

int32_t TMassCalculator::GetNominalMass() const {
  if (!Bound()) return 0;
  int64_t sum = 0;
  // Each atom's mass is rounded before it is multiplied, so this is not the rounded exact mass:
  // 100 hydrogens of 1.007825 add 100 here, but 100.7825 in GetExactMass. The 64-bit sum is
  // clamped only at the end.
  for (const TTranslateItem* it : *FFormulaTranslator)
    sum += int64_t{it->FAtomCount} * static_cast<int64_t>(RoundAway(MostAbundantMass(it)));
  return ClampToInt32(sum);
}

// With msim_None MassToMZ returns the mass as it is, so the divisor has no effect here.
double TMassCalculator::GetAverageMass() const { return GetAverageMassEx(1, msim_None); }

double TMassCalculator::GetExactMassEx(int32_t aDivFactor, TIonizationMode aIonizeMode) const {
  if (aDivFactor <= 0) return 0;
  return MassToMZ(aIonizeMode, static_cast<uint32_t>(aDivFactor), GetExactMass());
}

int32_t TMassCalculator::GetNominalMassEx(int32_t aDivFactor, TIonizationMode aIonizeMode) const {
  if (!Bound()) return 0;
  // x + 0.5 cut toward zero; 0 from 2147483647 on.
  auto r = [](double x) -> double {
    // Halves go up, unlike in RoundAway: 2.5 gives 3 and -2.5 gives -2. NaN fails the comparison
    // below and gives 0.
    double y = x + 0.5;
    return y < 2147483647.0 ? std::trunc(y) : 0;
  };
  double sum = 0;
  for (const TTranslateItem* it : *FFormulaTranslator)
    sum += it->FAtomCount *
           r(MassToMZ(aIonizeMode, static_cast<uint32_t>(aDivFactor), MostAbundantMass(it)));
  double total = r(sum);
  return total > -2147483647.0 ? static_cast<int32_t>(total) : 0;
}

double TMassCalculator::GetAverageMassEx(int32_t aDivFactor, TIonizationMode aIonizeMode) const {
  if (!Bound()) return 0;
  double sum = 0;
  for (const TTranslateItem* it : *FFormulaTranslator)
    sum += it->FAtomCount * MassToMZ(aIonizeMode, static_cast<uint32_t>(aDivFactor),
                                     it->FIsotopeElement->FAverMass);
  return sum;
}

double TMassCalculator::GetMaxMass(int32_t aDivFactor, TIonizationMode aIonizeMode) const {
  if (aDivFactor <= 0 || !Bound()) return 0;
  double sum = 0;
  for (const TTranslateItem* it : *FFormulaTranslator) {
    const TIsotopeList* l = IsotopesOf(it);
    // Taking the last entry as the heaviest relies on the list running in order of rising mass.
    // Items with no isotopes add nothing.
    if (l && l->Count() > 0) sum += it->FAtomCount * l->Item(l->Count() - 1)->Mass;
  }
  return sum / aDivFactor;
}

// ---- Start-up ----

namespace {

double MolAtomMass(TMoleculeMassType MassType, std::u16string_view Name, int32_t Isotope) {
  // An explicit isotope wins over the average even for mt_FW: carbon marked 13 weighs about
  // 13.003, unmarked carbon about 12.011.
  return Isotope > 0 ? IsotopeMass(MassType, Name, Isotope) : ElementMass(MassType, Name);
}

bool MolLabelMass(std::u16string_view Label, TMoleculeMassType MassType, double& Mass) {
  // Signed mass labels are tried before the formula cache. When neither knows the label, the
  // result is false and Mass is left untouched.
  if (TMarkushMassCalculator::IsMarkushMassSubName(Label)) {
    Mass = TMarkushMassCalculator::CalcMarkushSubNameMass(Label, MassType);
    return true;
  }
  const TBruttoFormulaColl* f = CachedFormula(Label);
  if (!f) return false;
  Mass = f->CalcMass(MassType);
  return true;
}

} // namespace

void InitMassCalc() {
  InitBruttoFormula();
  MarkushMassSubNameHook = TMarkushMassCalculator::IsMarkushMassSubName;
  MolMassHooks = {MolAtomMass, MolLabelMass, CompareFormulaTexts};
  TMassCalculator calc;
  calc.SetFormula(u"H");
  calc.GetExactMass();
  InitNamePref();
}

void DoneMassCalc() {
  DoneNamePref();
  // Calculators still bound to the process's table would keep a dangling pointer, so none may be
  // used after this.
  FreeIsotopeData();
  MarkushMassSubNameHook = nullptr;
  MolMassHooks = {};
  DoneBruttoFormula();
}
