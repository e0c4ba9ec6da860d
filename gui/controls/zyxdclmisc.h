// Small helpers of the dialog controls: the number formats of the real validator and the
// Boolean words of the validators' stored lines. Pure logic, built in both builds.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

enum class TZYXVFloatFormat : uint8_t { ffGeneral = 0, ffExponent = 1, ffFixed = 2 };

// ffGeneral: Digits wide, Precision decimals, trailing zeros trimmed; ffExponent: Precision
// decimals when 0..255, else 5; ffFixed: max(Digits, 0) wide, Precision decimals (5 when
// negative).
std::u16string FormatNumber(TZYXVFloatFormat Format, int32_t Digits, int32_t Precision,
                            double Value);
// "TRUE" or "FALSE".
std::u16string BoolToText(bool Value);
// True for "TRUE" in any case.
bool TextIsTrue(std::u16string_view Text);
