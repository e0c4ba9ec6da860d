/*
 * Decides which texts an edit accepts, corrects final texts, computes spin steps and stores
 * validators as key=value lines. Final checks run in layers: the character filter, then the parse,
 * then the range, where Fill decides whether a value outside is replaced or refused. Assign and
 * Serialize follow the class chain, with each class handling its own fields. Reading applies the
 * base part before the derived one, so a false result can leave a validator partly changed.
 */
#include "gui/controls/zyxvalidators.h"

#include <algorithm>

#include "core/strnum.h"
#include "platform/codepage.h"
#include "platform/locale.h"
#include "platform/unicode.h"

namespace {

void AddRange(TZYXCharSet& S, char16_t From, char16_t To) {
  for (char16_t c = From; c <= To; ++c) S.set(c);
}

void AddChars(TZYXCharSet& S, std::u16string_view Chars) {
  for (char16_t c : Chars) S.set(c);
}

std::u16string Line(std::u16string_view Key, std::u16string_view Value) {
  return std::u16string(Key) + u"=" + std::u16string(Value);
}

bool ReadInt(const TZYXValidatorLines& Lines, std::u16string_view Name, int32_t& Value) {
  std::u16string text;
  return FindLineValue(Lines, Name, text) && TryParseInt(text, Value);
}

// An integer of a small enumeration: present and in 0..Last.
bool ReadEnum(const TZYXValidatorLines& Lines, std::u16string_view Name, int32_t Last,
              int32_t& Value) {
  return ReadInt(Lines, Name, Value) && Value >= 0 && Value <= Last;
}

// Value rounded to the next power of Base above it (Up), or the last power below it.
int64_t PowerStep(int64_t Value, int64_t Base, bool Up) {
  // With Base 2, 5 goes up to 8 and down to 4, and an exact power moves on to its neighbour, 8 to
  // 16 or 4. 1 goes down to 0 by the integer division 1 / 2. 64 bits hold the first power above
  // any 32-bit value.
  int64_t p = 1;
  if (Up) {
    while (p <= Value) p *= Base;
    return p;
  }
  while (p < Value) p *= Base;
  if (p >= Value) p /= Base;
  return p;
}

// Above the range gives Max, below it Min (also when the range is empty).
double ClampReal(double V, double Min, double Max) { return V > Max ? Max : V < Min ? Min : V; }

} // namespace

TZYXCharSet FilterSetOf(TZYXVFilterType Type, char16_t DecimalSeparator) {
  TZYXCharSet s;
  switch (Type) {
  case TZYXVFilterType::vftInteger:
    AddChars(s, u" +-");
    AddRange(s, u'0', u'9');
    break;
  case TZYXVFilterType::vftReal:
    AddChars(s, u" +,-.Ee");
    AddRange(s, u'0', u'9');
    // A separator beyond 8 bits is left out because bitset::set would throw. Comma and point are
    // in the set whatever the locale.
    if (DecimalSeparator < 256) s.set(DecimalSeparator);
    break;
  case TZYXVFilterType::vftLetters:
    s.set(u' ');
    // The span also takes in the six punctuation characters that lie between Z and a.
    AddRange(s, u'A', u'z');
    break;
  case TZYXVFilterType::vftAll:
    AddRange(s, 32, 255);
    break;
  case TZYXVFilterType::vftCustom:
    break;
  }
  return s;
}

bool FindLineValue(const TZYXValidatorLines& Lines, std::u16string_view Name,
                   std::u16string& Value) {
  for (const std::u16string& l : Lines) {
    // The key ends at the first =, so a value may hold more of them: a=b=c gives b=c for a. Lines
    // without = are skipped.
    size_t eq = l.find(u'=');
    if (eq == std::u16string::npos || !plat::SameTextAscii(std::u16string_view(l).substr(0, eq), Name))
      continue;
    Value = l.substr(eq + 1);
    return true;
  }
  return false;
}

// ---- TZYXValidator ----

void TZYXValidator::SetLastGoodText(const std::u16string& Value) {
  // IsValidText may rewrite its argument, so a copy is checked and the caller's text is stored:
  // with the range 1..10 and filling on, 20 passes as 10 but is kept as 20.
  std::u16string copy = Value;
  if (IsValidText(copy, FSuppressFill)) FLastGoodText = Value;
}

bool TZYXValidator::IsValid(std::u16string& Text) {
  // The flag doubles as Fill, so a range class corrects the number first. The last good text is
  // used only when that fails, as for letters in an integer.
  bool r = IsValidText(Text, FSuppressFill);
  if (!r && FSuppressFill) {
    Text = FLastGoodText;
    return true;
  }
  return r;
}

bool TZYXValidator::IsValidText(std::u16string& Text, bool) { return FCanBeEmpty || !Text.empty(); }

void TZYXValidator::Assign(const TZYXValidator& Source) {
  FCanBeEmpty = Source.FCanBeEmpty;
  FSuppressFill = Source.FSuppressFill;
}

void TZYXValidator::Error(const std::u16string& Message) { throw EValidatorError(Message); }

bool TZYXValidator::Serialize(bool ToString, TZYXValidatorLines& Lines) {
  if (ToString) {
    Lines.push_back(Line(u"SuppressFill", BoolToText(FSuppressFill)));
    Lines.push_back(Line(u"CanBeEmpty", BoolToText(FCanBeEmpty)));
    return true;
  }
  std::u16string fill, empty;
  if (!FindLineValue(Lines, u"SuppressFill", fill) || !FindLineValue(Lines, u"CanBeEmpty", empty))
    return false;
  FSuppressFill = TextIsTrue(fill);
  FCanBeEmpty = TextIsTrue(empty);
  return true;
}

// ---- TZYXFilterValidator ----

TZYXFilterValidator::TZYXFilterValidator(TObject* Control) : TZYXValidator(Control) {
  SetDefType(TZYXVFilterType::vftAll);
}

void TZYXFilterValidator::SetFilter(const TZYXCharSet& Value) {
  // Setting the same characters again keeps a named type instead of turning it into vftCustom.
  if (Value == FFilter) return;
  FFilter = Value;
  FDefType = TZYXVFilterType::vftCustom;
}

void TZYXFilterValidator::SetDefType(TZYXVFilterType Value) {
  if (Value == FDefType) return;
  if (Value != TZYXVFilterType::vftCustom) FFilter = FilterSetOf(Value, plat::LocaleDecimalSeparator());
  FDefType = Value;
}

bool TZYXFilterValidator::IsValidInputText(std::u16string& Text, bool) {
  // The size test must come first, as bitset::test throws for codes above 255. An empty text
  // passes here; IsValidText decides on emptiness.
  return std::all_of(Text.begin(), Text.end(), [&](char16_t c) { return c <= 255 && FFilter.test(c); });
}

bool TZYXFilterValidator::IsValidText(std::u16string& Text, bool Fill) {
  return IsValidInputText(Text, Fill) && (CanBeEmpty() || !Text.empty());
}

void TZYXFilterValidator::Assign(const TZYXValidator& Source) {
  // A source without a filter gives only the base flags. Set and type are copied as a pair, past
  // the setters, which would alter one through the other.
  if (auto* f = dynamic_cast<const TZYXFilterValidator*>(&Source)) {
    FFilter = f->FFilter;
    FDefType = f->FDefType;
  }
  TZYXValidator::Assign(Source);
}

bool TZYXFilterValidator::Serialize(bool ToString, TZYXValidatorLines& Lines) {
  if (ToString) {
    TZYXValidator::Serialize(true, Lines);
    Lines.push_back(Line(u"DefType", IntStr(static_cast<int32_t>(FDefType))));
    // Only a custom set needs its characters written, since a named type rebuilds them on reading.
    // They go out in code order.
    if (FDefType == TZYXVFilterType::vftCustom) {
      std::string bytes;
      for (int c = 0; c < 256; ++c)
        if (FFilter.test(c)) bytes.push_back(static_cast<char>(c));
      Lines.push_back(Line(u"Filter", plat::AnsiToWide(bytes)));
    }
    return true;
  }
  if (!TZYXValidator::Serialize(false, Lines)) return false;
  int32_t type;
  if (!ReadEnum(Lines, u"DefType", static_cast<int32_t>(TZYXVFilterType::vftAll), type)) return false;
  SetDefType(static_cast<TZYXVFilterType>(type));
  if (FDefType != TZYXVFilterType::vftCustom) return true;
  std::u16string chars;
  if (!FindLineValue(Lines, u"Filter", chars)) return false;
  FFilter.reset();
  // The cast matters where char is signed: byte 0xE9 would otherwise be negative and turn into a
  // huge index.
  for (char b : plat::WideToAnsi(chars)) FFilter.set(static_cast<unsigned char>(b));
  return true;
}

// ---- TZYXLongRangeValidator ----

TZYXLongRangeValidator::TZYXLongRangeValidator(TObject* Control) : TZYXRangeValidator(Control) {
  SetDefType(TZYXVFilterType::vftInteger);
}

TZYXLongRangeValidator::TZYXLongRangeValidator(TObject* Control, int32_t Min, int32_t Max)
    : TZYXLongRangeValidator(Control) {
  FMinValue = Min;
  FMaxValue = Max;
}

void TZYXLongRangeValidator::SetStep(int32_t Value) {
  if (Value == FStep) return;
  FStep = Value;
  FDefStep = TZYXVLongRangeStep::vsCustom;
}

void TZYXLongRangeValidator::SetDefStep(TZYXVLongRangeStep Value) {
  if (Value == FDefStep) return;
  // FStep is set directly because SetStep would switch the kind to vsCustom. vsOdd and vsCustom
  // leave the number as it is.
  if (Value == TZYXVLongRangeStep::vsOne) FStep = 1;
  if (Value == TZYXVLongRangeStep::vsPowerTwo || Value == TZYXVLongRangeStep::vsPowerThree) FStep = 0;
  FDefStep = Value;
}

bool TZYXLongRangeValidator::IsValidText(std::u16string& Text, bool Fill) {
  if (!TZYXFilterValidator::IsValidText(Text, Fill)) return false;
  if (Text.empty()) return CanBeEmpty();
  int32_t v;
  // The filter looks at single characters, so a text such as +- gets this far and is stopped by
  // the parse. A number beyond 32 bits fails here too and is not clamped, even with Fill.
  if (!TryParseInt(Text, v)) return false;
  if (v >= FMinValue && v <= FMaxValue) return true;
  if (!Fill) return false;
  // With 1..10, 15 becomes 10 and -3 becomes 1; a number in range keeps its text as typed.
  Text = IntStr(v > FMaxValue ? FMaxValue : FMinValue);
  return true;
}

void TZYXLongRangeValidator::Assign(const TZYXValidator& Source) {
  if (auto* l = dynamic_cast<const TZYXLongRangeValidator*>(&Source)) {
    FMaxValue = l->FMaxValue;
    FMinValue = l->FMinValue;
    FStep = l->FStep;
    FDefStep = l->FDefStep;
  }
  TZYXFilterValidator::Assign(Source);
}

bool TZYXLongRangeValidator::Serialize(bool ToString, TZYXValidatorLines& Lines) {
  if (ToString) {
    TZYXFilterValidator::Serialize(true, Lines);
    Lines.push_back(Line(u"MaxValue", IntStr(FMaxValue)));
    Lines.push_back(Line(u"MinValue", IntStr(FMinValue)));
    Lines.push_back(Line(u"DefStep", IntStr(static_cast<int32_t>(FDefStep))));
    if (FDefStep == TZYXVLongRangeStep::vsCustom) Lines.push_back(Line(u"Step", IntStr(FStep)));
    return true;
  }
  if (!TZYXFilterValidator::Serialize(false, Lines)) return false;
  // All three are parsed into locals first, so the range stays as it was if one fails, though the
  // filter part above has been applied.
  int32_t maxV, minV, step;
  if (!ReadInt(Lines, u"MaxValue", maxV) || !ReadInt(Lines, u"MinValue", minV) ||
      !ReadEnum(Lines, u"DefStep", static_cast<int32_t>(TZYXVLongRangeStep::vsOdd), step))
    return false;
  FMaxValue = maxV;
  FMinValue = minV;
  SetDefStep(static_cast<TZYXVLongRangeStep>(step));
  if (FDefStep != TZYXVLongRangeStep::vsCustom) return true;
  if (!ReadInt(Lines, u"Step", step)) return false;
  FStep = step;
  return true;
}

bool TZYXLongRangeValidator::Spin(std::u16string& Text, bool Up) {
  int32_t v;
  const bool parsed = TryParseInt(Text, v);
  int64_t r;
  if (!parsed) {
    // A text that is no number starts at the end the direction leaves from: up gives the minimum,
    // down the maximum.
    r = Up ? FMinValue : FMaxValue;
  } else if (Up ? v >= FMaxValue || v < FMinValue : v > FMaxValue || v <= FMinValue) {
    // Out of the range, or at the end the step leads to.
    r = v > FMaxValue ? FMaxValue : v < FMinValue ? FMinValue : v;
  } else {
    const int64_t w = v;
    switch (FDefStep) {
    case TZYXVLongRangeStep::vsPowerTwo: r = PowerStep(w, 2, Up); break;
    case TZYXVLongRangeStep::vsPowerThree: r = PowerStep(w, 3, Up); break;
    // Integer division finds the neighbour: 4 goes up to 5 / 2 * 2 + 1 = 5 and down to 4 / 2 * 2 -
    // 1 = 3, while 5 goes to 7 or 3.
    case TZYXVLongRangeStep::vsOdd: r = Up ? (w + 1) / 2 * 2 + 1 : w / 2 * 2 - 1; break;
    default: r = Up ? w + FStep : w - FStep; break;
    }
    // A result outside 32 bits gives the maximum in both directions. One that fits but leaves the
    // range is dropped: with step 5 and 1..10, 9 stays 9 on the way up.
    if (r > INT32_MAX || r < INT32_MIN) r = FMaxValue; // overflow
    else if (r < FMinValue || r > FMaxValue) r = v;
  }
  // Testing parsed first keeps v from being read after a failed parse. An unchanged number keeps
  // its typed text, spaces included.
  if (!parsed || r != v) Text = IntStr(r);
  return true;
}

bool TZYXLongRangeValidator::GetNextText(std::u16string& Text) { return Spin(Text, true); }
bool TZYXLongRangeValidator::GetPrevText(std::u16string& Text) { return Spin(Text, false); }

// ---- TZYXRealRangeValidator ----

TZYXRealRangeValidator::TZYXRealRangeValidator(TObject* Control) : TZYXRangeValidator(Control) {
  SetDefType(TZYXVFilterType::vftReal);
}

std::u16string TZYXRealRangeValidator::Format(double Value) const {
  return FormatNumber(FFloatFormat, FDigits, FPrecision, Value);
}

bool TZYXRealRangeValidator::IsValidText(std::u16string& Text, bool Fill) {
  if (!TZYXFilterValidator::IsValidText(Text, Fill)) return false;
  if (Text.empty()) return CanBeEmpty();
  double v;
  if (!TryParseFloatInPlace(Text, v)) return false;
  bool pass = v >= FMinValue && v <= FMaxValue;
  if (!Fill) return pass;
  v = ClampReal(v, FMinValue, FMaxValue);
  // With Fill even a number in range is rewritten in the validator's format, so .25 can become
  // 0.25.
  Text = Format(v);
  return true;
}

void TZYXRealRangeValidator::Assign(const TZYXValidator& Source) {
  if (auto* r = dynamic_cast<const TZYXRealRangeValidator*>(&Source)) {
    FMaxValue = r->FMaxValue;
    FMinValue = r->FMinValue;
    FStep = r->FStep;
    FDigits = r->FDigits;
    FPrecision = r->FPrecision;
    FFloatFormat = r->FFloatFormat;
  }
  TZYXFilterValidator::Assign(Source);
}

bool TZYXRealRangeValidator::Serialize(bool ToString, TZYXValidatorLines& Lines) {
  if (ToString) {
    TZYXFilterValidator::Serialize(true, Lines);
    Lines.push_back(Line(u"MaxValue", FloatToStrDec(10, FMaxValue)));
    Lines.push_back(Line(u"MinValue", FloatToStrDec(10, FMinValue)));
    Lines.push_back(Line(u"Step", FloatToStrDec(10, FStep)));
    Lines.push_back(Line(u"FloatFormat", IntStr(static_cast<int32_t>(FFloatFormat))));
    Lines.push_back(Line(u"Precision", IntStr(FPrecision)));
    Lines.push_back(Line(u"Digits", IntStr(FDigits)));
    return true;
  }
  if (!TZYXFilterValidator::Serialize(false, Lines)) return false;
  // Keys in the written order; the first missing one ends the reading.
  bool ok = true;
  std::u16string text;
  const std::pair<const char16_t*, double*> reals[] = {
      {u"MaxValue", &FMaxValue}, {u"MinValue", &FMinValue}, {u"Step", &FStep}};
  for (auto [name, field] : reals) {
    // Stopping returns the verdict so far: without MaxValue a malformed MinValue is not looked at.
    // A malformed number among these three is noted and reading goes on, while a malformed integer
    // below ends it at once.
    if (!FindLineValue(Lines, name, text)) return ok;
    double v;
    if (TryParseFloat(text, v))
      *field = v;
    else
      ok = false;
  }
  int32_t i;
  if (!FindLineValue(Lines, u"FloatFormat", text)) return ok;
  if (!TryParseInt(text, i)) return false;
  if (i >= 0 && i <= 2) FFloatFormat = static_cast<TZYXVFloatFormat>(i);
  if (!FindLineValue(Lines, u"Precision", text)) return ok;
  if (!TryParseInt(text, i)) return false;
  FPrecision = i;
  if (!FindLineValue(Lines, u"Digits", text)) return ok;
  if (!TryParseInt(text, i)) return false;
  FDigits = i;
  return ok;
}

bool TZYXRealRangeValidator::Spin(std::u16string& Text, bool Up) {
  double v, r;
  bool changed;
  if (TryParseFloat(Text, v)) {
    // Unlike the integer spin, a step past the end stops at the end: with 0..2 and step 0.5, 1.8
    // goes up to 2.
    r = ClampReal(Up ? v + FStep : v - FStep, FMinValue, FMaxValue);
    changed = r != v;
  } else {
    r = Up ? FMinValue : FMaxValue;
    // With step 0 a text that is no number is left alone.
    changed = FStep != 0;
  }
  if (changed) Text = Format(r);
  return true;
}

bool TZYXRealRangeValidator::GetNextText(std::u16string& Text) { return Spin(Text, true); }
bool TZYXRealRangeValidator::GetPrevText(std::u16string& Text) { return Spin(Text, false); }
