// Masses of elements, isotopes and formula texts in the three mass types, mass sub-names of
// Markush labels ("[+15.99]", "[-CH3]"), the texts of mass range queries and the m/z of
// ions. TMassCalculator weighs a formula read by the formula translator and bound to the
// process's isotope table.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "chemcalc/querymw.h"

class TFormulaTranslator;
class TIsotopeTable;

enum TIonizationMode : uint8_t {
  msim_None = 0,
  msim_Hplus = 1,
  msim_Hminus = 2,
  msim_Cation = 3,
  msim_Anion = 4
};

inline constexpr double ElectronMass = 5.486e-4;

// 0 for an empty name. mt_FW: the element table's average mass (any case), 0 when unknown;
// otherwise the mass of the most abundant isotope (rounded for mt_Nominal).
double ElementMass(TMoleculeMassType MassType, std::u16string_view ElementName);
// The exact mass of isotope MassNum of the element, also for mt_FW (rounded for
// mt_Nominal). A mass number the table does not list counts as its own mass; MassNum below
// 1 asks for the most abundant isotope. An unknown element gives 0, and so does a mass
// number below 1 without isotope data.
double IsotopeMass(TMoleculeMassType MassType, std::u16string_view ElementName, int32_t MassNum);
// m/z of an ion with the charge Divisor (0 counts as 1): cations lose an electron's mass,
// anions gain it; msim_None gives the mass unchanged and undivided.
double MassToMZ(TIonizationMode Mode, uint32_t Divisor, double Mass);

// The mass of a gross-formula text. The gross formula's parser lives with the gross formula
// and fills this slot at start-up; until then (or cleared) the mass of any text is 0.
using TBruttoMassFunc = double (*)(std::u16string_view BruttoStr, TMoleculeMassType MassType);
void SetBruttoMassFunc(TBruttoMassFunc Func);

class TMassQueryCalculator : public TBaseObject {
  TBX_CLASS_NAME(TMassQueryCalculator)
public:
  // 0 for an empty text; otherwise the gross formula's mass (see SetBruttoMassFunc).
  static double CalcMassByBrutto(std::u16string_view BruttoStr, TMoleculeMassType MassSearchType);
  // Decimals of a mass of the type: 4, 6 and 0.
  static int32_t GetDigitsCount(TMoleculeMassType MassSearchType);
  // From - MassDiff (and To - MassDiff when To > 0) as query text: nominal masses rounded to
  // even integers, others widened by Tolerance and written with GetDigitsCount decimals.
  static std::u16string GetQueryMassString(TMoleculeMassType MassSearchType, double FromValue,
                                           double ToValue, double MassDiff, double Tolerance);
  // The same from texts; an empty or unreadable text counts as 0.
  static std::u16string GetQueryMassStr(TMoleculeMassType MassSearchType,
                                        std::u16string_view FromValueStr,
                                        std::u16string_view ToValueStr,
                                        std::u16string_view ToleranceStr, double MassDiff);
  // "min[..max], Units" of a mass range query text; empty when the text cannot be read.
  static std::u16string GetDefinitiveValue(std::u16string_view QueryMassStr,
                                           std::u16string_view Units,
                                           TMoleculeMassType MassSearchType);
};

class TMarkushMassCalculator : public TMassQueryCalculator {
  TBX_CLASS_NAME(TMarkushMassCalculator)
public:
  // At least 4 characters: "[", "+" or "-", ..., "]".
  static bool IsMarkushMassSubName(std::u16string_view SubName);
  // The text between the sign and the final "]"; false and empty for other names.
  static bool ExtractSubNameFromMarkushSubName(std::u16string_view SubName,
                                               std::u16string& OutSubName, bool& IsPositive);
  // 1 for "+", -1 for "-", 0 for other names.
  static int32_t GetMarkushMassSubNameSign(std::u16string_view SubName);
  // A mass sub-name whose inner text is not a number ("[+CH3]").
  static bool IsBruttoSubName(std::u16string_view SubName);
  // The inner number, or the inner formula's mass; negated for "-"; 0 for other names.
  static double CalcMarkushSubNameMass(std::u16string_view SubName, TMoleculeMassType MassType);
  // More than 2 characters enclosed in matching (), [] or {}.
  static bool IsSubNameInBrackets(std::u16string_view SubName);
  static bool ExtractSubNameInBrackets(std::u16string_view SubName, std::u16string& Formula);
};

class TMassCalculator : public TBaseObject {
  TBX_CLASS_NAME(TMassCalculator)
public:
  // Bound to the process's isotope table (built on first use).
  TMassCalculator();
  // Bound to Table, which may be none (no isotope data); not owned.
  explicit TMassCalculator(TIsotopeTable* Table);
  ~TMassCalculator() override;

  // False for a blank text (the previous formula stays), a text that does not parse or one
  // that cannot be bound to the isotope table (also when there is no isotope data).
  bool SetFormula(std::u16string_view Formula);
  // ACount hydrogens more; without a formula the formula becomes H(ACount).
  void AddH(int32_t ACount);
  std::u16string GetTrueFormula() const;

  // The masses of an accepted formula; 0 while no formula is accepted.
  int32_t GetNominalMass() const;
  double GetExactMass() const;
  double GetAverageMass() const;
  double GetExactMassEx(int32_t aDivFactor, TIonizationMode aIonizeMode) const;
  int32_t GetNominalMassEx(int32_t aDivFactor, TIonizationMode aIonizeMode) const;
  double GetAverageMassEx(int32_t aDivFactor, TIonizationMode aIonizeMode) const;
  // The heaviest isotopes, divided by aDivFactor; the mode is not used.
  double GetMaxMass(int32_t aDivFactor, TIonizationMode aIonizeMode) const;

private:
  bool Bound() const;

  TIsotopeTable* FIsotopeTable = nullptr;
  std::unique_ptr<TFormulaTranslator> FFormulaTranslator;
  bool FParsed = false; // the text of the translator parsed
};

// Start-up of the chemical calculations: weighs "H" once, which builds the isotope table
// while the library loads (after the element table), and reads the naming preferences.
// Shut-down frees both.
void InitMassCalc();
void DoneMassCalc();
