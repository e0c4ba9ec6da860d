/*
 * Turns numbers and Booleans into text and recognises the Boolean word again, without keeping any
 * state between calls.
 */
#include "gui/controls/zyxdclmisc.h"

#include <algorithm>

#include "core/strnum.h"
#include "platform/unicode.h"

std::u16string FormatNumber(TZYXVFloatFormat Format, int32_t Digits, int32_t Precision,
                            double Value) {
  switch (Format) {
  case TZYXVFloatFormat::ffExponent:
    return FloatToExpStr(Precision >= 0 && Precision <= 255 ? Precision : 5, Value);
  case TZYXVFloatFormat::ffFixed:
    return FloatToStrWidth(std::max(Digits, 0), Precision < 0 ? 5 : Precision, Value);
  case TZYXVFloatFormat::ffGeneral:
  // A value outside the enumeration is formatted like ffGeneral, which passes Digits and Precision
  // on unchecked, negative ones included.
  default:
    return TrimNumberZeros(FloatToStrWidth(Digits, Precision, Value));
  }
}

std::u16string BoolToText(bool Value) { return Value ? u"TRUE" : u"FALSE"; }

bool TextIsTrue(std::u16string_view Text) { return plat::SameTextAscii(Text, u"TRUE"); }
