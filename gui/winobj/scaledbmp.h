// Resource bitmaps drawn for 32-pixel system icons, scaled with lengths derived from them
// by the ratio of the screen's icon size to 32.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "gui/winobj/winid.h"

class TBitmap;

// SM_CXICON / 32 and SM_CYICON / 32, set at start-up.
extern float IconFactorX, IconFactorY;
// Both factors are neither 0 nor 1.
extern bool IconScalingActive;

// The factors of icons CxIcon x CyIcon pixels (start-up passes the system's).
void SetIconFactors(int32_t CxIcon, int32_t CyIcon);
void InitScaledBmp();

// Value times the factor, truncated toward zero.
int32_t ScaleToIconWidth(int32_t Value);
int32_t ScaleToIconHeight(int32_t Value);

// The position of Text in Texts, with or without regard to case; -1 when absent.
int32_t FindStrIndex(bool IgnoreCase, std::u16string_view Text,
                     std::span<const std::u16string> Texts);

// Windows builds: a new 32-bit bitmap from the bitmap resource Name of this module,
// stretched to the scaled size while scaling is active; none when the resource is absent
// or cannot be read.
std::unique_ptr<TBitmap> LoadResBitmap(const TWinID& Name);
