/*
 * Keeps the ratio of the system's icon size to 32 pixels in globals and scales lengths by it.
 * Until InitScaledBmp runs, both factors are 1 and lengths come back unchanged.
 */
#include "gui/winobj/scaledbmp.h"

#include "core/zyxstr.h"
#include "platform/wndsys.h"

namespace {
constexpr float DesignIconSize = 32.0f;
}

float IconFactorX = 1.0f, IconFactorY = 1.0f;
bool IconScalingActive = false;

void SetIconFactors(int32_t CxIcon, int32_t CyIcon) {
  IconFactorX = static_cast<float>(CxIcon) / DesignIconSize;
  IconFactorY = static_cast<float>(CyIcon) / DesignIconSize;
  // One factor of 1 is enough to switch this off: 40x32 gives 1.25 and 1, yet ScaleToIconWidth
  // still multiplies by 1.25.
  IconScalingActive =
      IconFactorX != 0 && IconFactorX != 1 && IconFactorY != 0 && IconFactorY != 1;
}

void InitScaledBmp() {
  SetIconFactors(plat::SystemMetric(plat::sm::CxIcon), plat::SystemMetric(plat::sm::CyIcon));
}

int32_t ScaleToIconWidth(int32_t Value) {
  return static_cast<int32_t>(static_cast<float>(Value) * IconFactorX);
}

int32_t ScaleToIconHeight(int32_t Value) {
  return static_cast<int32_t>(static_cast<float>(Value) * IconFactorY);
}

int32_t FindStrIndex(bool IgnoreCase, std::u16string_view Text,
                     std::span<const std::u16string> Texts) {
  return IndexOfStr(IgnoreCase, Text, Texts);
}
