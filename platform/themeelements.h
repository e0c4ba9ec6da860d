// The parts of the visual style that the themed controls paint, each with the class, part
// and state by which the theme library knows it. Plain data: both builds use the names,
// only the Windows build draws them.
#pragma once
#include <cstdint>

namespace plat {

enum class TThemedElement : uint8_t {
  teNone,  // no element: the parent's background alone
  tbGroupBoxNormal, tbGroupBoxDisabled,
  // Push buttons in the order of their state numbers 2 to 6.
  tbPushButtonNormal, tbPushButtonHot, tbPushButtonPressed, tbPushButtonDisabled,
  tbPushButtonDefaulted,
  tbCheckBoxUncheckedNormal, tbCheckBoxUncheckedDisabled, tbCheckBoxCheckedNormal,
  tbCheckBoxCheckedDisabled, tbCheckBoxMixedNormal, tbCheckBoxMixedDisabled,
  // Tool-bar buttons, states 2 to 5.
  ttbButtonNormal, ttbButtonHot, ttbButtonPressed, ttbButtonDisabled,
  tsUpNormal, tsUpHot, tsUpPressed, tsUpDisabled,
  tsDownNormal, tsDownHot, tsDownPressed, tsDownDisabled,
  ttBody, tsStatusRoot, ttbThumbTics,
  twMinButtonNormal, twMinButtonHot, twMinButtonPushed, twMinButtonInactive,
  twMaxButtonNormal, twMaxButtonHot, twMaxButtonPushed, twMaxButtonInactive
};

// Class list, part and state of an element for the theme library (OpenThemeData,
// DrawThemeBackground). teNone has no class (null).
struct TThemeElementPart {
  const char16_t* ClassList = nullptr;
  int32_t Part = 0;
  int32_t State = 0;
};

constexpr TThemeElementPart ThemeElementPart(TThemedElement E) {
  using enum TThemedElement;
  // Part numbers of the style classes.
  constexpr int32_t BpPushButton = 1, BpCheckBox = 3, BpGroupBox = 4, TpButton = 1,
                    SpnpUp = 1, SpnpDown = 2, TabpBody = 10, TkpTics = 9,
                    WpMinButton = 15, WpMaxButton = 17;
  const auto i = static_cast<int32_t>(E);
  switch (E) {
  case teNone: return {};
  case tbGroupBoxNormal: return {u"BUTTON", BpGroupBox, 1};
  case tbGroupBoxDisabled: return {u"BUTTON", BpGroupBox, 2};
  case tbPushButtonNormal: case tbPushButtonHot: case tbPushButtonPressed:
  case tbPushButtonDisabled: case tbPushButtonDefaulted:
    return {u"BUTTON", BpPushButton, i - static_cast<int32_t>(tbPushButtonNormal) + 1};
  // Check-box states: 1 to 4 unchecked, 5 to 8 checked, 9 to 12 mixed; normal, hot,
  // pressed, disabled in each.
  case tbCheckBoxUncheckedNormal: return {u"BUTTON", BpCheckBox, 1};
  case tbCheckBoxUncheckedDisabled: return {u"BUTTON", BpCheckBox, 4};
  case tbCheckBoxCheckedNormal: return {u"BUTTON", BpCheckBox, 5};
  case tbCheckBoxCheckedDisabled: return {u"BUTTON", BpCheckBox, 8};
  case tbCheckBoxMixedNormal: return {u"BUTTON", BpCheckBox, 9};
  case tbCheckBoxMixedDisabled: return {u"BUTTON", BpCheckBox, 12};
  case ttbButtonNormal: case ttbButtonHot: case ttbButtonPressed: case ttbButtonDisabled:
    return {u"TOOLBAR", TpButton, i - static_cast<int32_t>(ttbButtonNormal) + 1};
  case tsUpNormal: case tsUpHot: case tsUpPressed: case tsUpDisabled:
    return {u"SPIN", SpnpUp, i - static_cast<int32_t>(tsUpNormal) + 1};
  case tsDownNormal: case tsDownHot: case tsDownPressed: case tsDownDisabled:
    return {u"SPIN", SpnpDown, i - static_cast<int32_t>(tsDownNormal) + 1};
  case ttBody: return {u"TAB", TabpBody, 0};
  case tsStatusRoot: return {u"STATUS", 0, 0};
  case ttbThumbTics: return {u"TRACKBAR", TkpTics, 1};
  // Caption buttons: normal 1, hot 2, pushed 3; inactive is the style's state 5.
  case twMinButtonNormal: return {u"WINDOW", WpMinButton, 1};
  case twMinButtonHot: return {u"WINDOW", WpMinButton, 2};
  case twMinButtonPushed: return {u"WINDOW", WpMinButton, 3};
  case twMinButtonInactive: return {u"WINDOW", WpMinButton, 5};
  case twMaxButtonNormal: return {u"WINDOW", WpMaxButton, 1};
  case twMaxButtonHot: return {u"WINDOW", WpMaxButton, 2};
  case twMaxButtonPushed: return {u"WINDOW", WpMaxButton, 3};
  case twMaxButtonInactive: return {u"WINDOW", WpMaxButton, 5};
  }
  return {};
}

} // namespace plat
