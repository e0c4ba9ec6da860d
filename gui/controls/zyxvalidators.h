// Validators of the dialog edits: which texts an edit accepts while the user types and when
// the value is final, the correction of a final text, the spin steps of the edit's spin
// button, and the key=value lines by which a validator is stored in a form. Pure logic,
// built in both builds.
#pragma once
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/controls/zyxdclmisc.h"
#include "platform/exception.h"

class EValidatorError : public Exception {
  TBX_CLASS_NAME(EValidatorError)
public:
  using Exception::Exception;
};

enum class TZYXVFilterType : uint8_t { vftCustom = 0, vftInteger, vftReal, vftLetters, vftAll };
enum class TZYXVLongRangeStep : uint8_t { vsCustom = 0, vsOne, vsPowerTwo, vsPowerThree, vsOdd };

// A set of 8-bit characters.
using TZYXCharSet = std::bitset<256>;
// The characters of a filter type; vftReal adds the decimal separator when it is an 8-bit
// character. vftCustom gives the empty set.
TZYXCharSet FilterSetOf(TZYXVFilterType Type, char16_t DecimalSeparator);

// The stored form: lines "key=value".
using TZYXValidatorLines = std::vector<std::u16string>;
// The value of the first line whose key equals Name without regard to case; false when
// there is none.
bool FindLineValue(const TZYXValidatorLines& Lines, std::u16string_view Name,
                   std::u16string& Value);

// Accepts every text (an empty one only with CanBeEmpty).
class TZYXValidator : public TObject {
  TBX_CLASS_NAME(TZYXValidator)
public:
  explicit TZYXValidator(TObject* Control) : FControl(Control) {}

  bool CanBeEmpty() const { return FCanBeEmpty; }
  void SetCanBeEmpty(bool Value) { FCanBeEmpty = Value; }
  bool SuppressFill() const { return FSuppressFill; }
  void SetSuppressFill(bool Value) { FSuppressFill = Value; }
  TObject* Control() const { return FControl; }
  const std::u16string& LastGoodText() const { return FLastGoodText; }
  // Kept only when the value passes the final check.
  void SetLastGoodText(const std::u16string& Value);

  // The final check; with SuppressFill a failing text becomes LastGoodText and passes.
  bool IsValid(std::u16string& Text);
  // The check while typing.
  bool IsValidInput(std::u16string& Text) { return IsValidInputText(Text, FSuppressFill); }

  // Fill: a text out of range is corrected where the class can.
  virtual bool IsValidText(std::u16string& Text, bool Fill);
  virtual bool IsValidInputText(std::u16string& Text, bool Fill) { return true; }
  virtual void Assign(const TZYXValidator& Source);
  [[noreturn]] virtual void Error(const std::u16string& Message);
  // ToString: appends the lines (true); else reads them, false when they do not fit.
  virtual bool Serialize(bool ToString, TZYXValidatorLines& Lines);

private:
  bool FCanBeEmpty = true;
  bool FSuppressFill = true;
  TObject* FControl;
  std::u16string FLastGoodText;
};

// Accepts texts whose characters are all in Filter.
class TZYXFilterValidator : public TZYXValidator {
  TBX_CLASS_NAME(TZYXFilterValidator)
public:
  explicit TZYXFilterValidator(TObject* Control);

  const TZYXCharSet& Filter() const { return FFilter; }
  // A different set makes the type vftCustom.
  void SetFilter(const TZYXCharSet& Value);
  TZYXVFilterType DefType() const { return FDefType; }
  // Loads the type's characters (vftCustom keeps the set).
  void SetDefType(TZYXVFilterType Value);

  bool IsValidText(std::u16string& Text, bool Fill) override;
  bool IsValidInputText(std::u16string& Text, bool Fill) override;
  void Assign(const TZYXValidator& Source) override;
  bool Serialize(bool ToString, TZYXValidatorLines& Lines) override;

private:
  TZYXCharSet FFilter = FilterSetOf(TZYXVFilterType::vftAll, u'.');
  TZYXVFilterType FDefType = TZYXVFilterType::vftAll;
};

// A filter validator with a range and spin steps.
class TZYXRangeValidator : public TZYXFilterValidator {
  TBX_CLASS_NAME(TZYXRangeValidator)
public:
  using TZYXFilterValidator::TZYXFilterValidator;
  // The text after a step up or down; true when the step was computed.
  virtual bool GetNextText(std::u16string& Text) { return true; }
  virtual bool GetPrevText(std::u16string& Text) { return true; }
};

class TZYXLongRangeValidator : public TZYXRangeValidator {
  TBX_CLASS_NAME(TZYXLongRangeValidator)
public:
  explicit TZYXLongRangeValidator(TObject* Control);
  TZYXLongRangeValidator(TObject* Control, int32_t Min, int32_t Max);

  int32_t MaxValue() const { return FMaxValue; }
  void SetMaxValue(int32_t Value) { FMaxValue = Value; }
  int32_t MinValue() const { return FMinValue; }
  void SetMinValue(int32_t Value) { FMinValue = Value; }
  int32_t Step() const { return FStep; }
  // A changed step makes DefStep vsCustom.
  void SetStep(int32_t Value);
  TZYXVLongRangeStep DefStep() const { return FDefStep; }
  // vsOne sets Step to 1, the powers to 0.
  void SetDefStep(TZYXVLongRangeStep Value);

  bool IsValidText(std::u16string& Text, bool Fill) override;
  void Assign(const TZYXValidator& Source) override;
  bool Serialize(bool ToString, TZYXValidatorLines& Lines) override;
  bool GetNextText(std::u16string& Text) override;
  bool GetPrevText(std::u16string& Text) override;

private:
  bool Spin(std::u16string& Text, bool Up);
  int32_t FMaxValue = INT32_MAX;
  int32_t FMinValue = INT32_MIN;
  int32_t FStep = 1;
  TZYXVLongRangeStep FDefStep = TZYXVLongRangeStep::vsOne;
};

class TZYXRealRangeValidator : public TZYXRangeValidator {
  TBX_CLASS_NAME(TZYXRealRangeValidator)
public:
  explicit TZYXRealRangeValidator(TObject* Control);

  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double Value) { FMaxValue = Value; }
  double MinValue() const { return FMinValue; }
  void SetMinValue(double Value) { FMinValue = Value; }
  double Step() const { return FStep; }
  void SetStep(double Value) { FStep = Value; }
  int32_t Digits() const { return FDigits; }
  void SetDigits(int32_t Value) { FDigits = Value; }
  int32_t Precision() const { return FPrecision; }
  void SetPrecision(int32_t Value) { FPrecision = Value; }
  TZYXVFloatFormat FloatFormat() const { return FFloatFormat; }
  void SetFloatFormat(TZYXVFloatFormat Value) { FFloatFormat = Value; }

  bool IsValidText(std::u16string& Text, bool Fill) override;
  void Assign(const TZYXValidator& Source) override;
  bool Serialize(bool ToString, TZYXValidatorLines& Lines) override;
  bool GetNextText(std::u16string& Text) override;
  bool GetPrevText(std::u16string& Text) override;

private:
  std::u16string Format(double Value) const;
  bool Spin(std::u16string& Text, bool Up);
  double FMaxValue = 1.7e308;
  double FMinValue = -1.7e308;
  double FStep = 1.0;
  int32_t FDigits = -1;
  int32_t FPrecision = -1;
  TZYXVFloatFormat FFloatFormat = TZYXVFloatFormat::ffGeneral;
};
