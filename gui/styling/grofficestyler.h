// The Office-style styler, the default one: every background, menu item and tab painted
// with the gradients of the style parameters, a thin two-colour border around the system's
// popup menu windows, and the system's menu animation switched off while a styler of this
// kind exists in any process (a shared lock file lets the last one restore it).
#pragma once
#include <cstdint>
#include <memory>

#include "gui/styling/grstyler.h"

class TGRBrushCache;
class TMRSWFileBased;

// The lock file shared by the stylers of every process, in the temporary folder.
inline constexpr char16_t MenuOptionsLockName[] = u"zyxmenuoptions.tmp";

class TGROffice2007Styler : public TAppStyler {
  TBX_CLASS_NAME(TGROffice2007Styler)
public:
  // Switches the menu animation off when it can take its shared lock; when loading the style
  // fails afterwards, the animation is restored before the failure passes on.
  TGROffice2007Styler();
  // Restores the menu animation when this styler switched it off and no other holds the
  // lock.
  ~TGROffice2007Styler() override;

  uint32_t GetColor(TColorKind AKind) override;
  uint32_t GetMenuTextColor(bool aMainMenu, bool aEnabled, bool aActive) override;
  TGradientParamRec GetGradientRec(TGradientKind aGrKind) override;
  void DrawGradientKind(plat::TGdiDC aDC, const TRect& aRect, TGradientKind aGrKind) override;
  void DrawBackGround(TDCPort* APort, const TRect& ARect) override;
  bool DrawDialogBackground(plat::TGdiDC aDC, const TRect& aRect) override;
  void DrawTabsBackGround(TDCPort* aPort, const TRect& aRect) override;
  void DrawMenuItem(plat::TWndHandle AWnd, plat::TMenuHandle AMenu, plat::TGdiDC aDC,
                    const TRect& ARect, bool ATopLevel, bool AEnabled,
                    TMenuHL AHighlight) override;
  void DrawMenuSeparator(TDCPort* APort, const TRect& ARect) override;
  bool DrawMenuBorder(plat::TWndHandle WindowHandle) override;
  int32_t GetMenuCutOffWidth() override { return 0; }
  void DrawMenuTriangle(plat::TGdiDC aDC, const TRect& ARect, bool aEnabled) override;
  void DrawToolbar(plat::TGdiDC aDC, const TRect& ATBRect, const TRect& ADRRect,
                   TGRGradientDirection ADirection, TGradientKind AGrKind) override;
  void DrawBGTbControl(plat::TGdiDC ADC, const TRect& ATBRect, const TRect& ARect,
                       bool AEnabled, bool AHilighted, bool APressed,
                       TGRGradientDirection ADirection, TGradientKind AGrKind) override;
  void DrawSpinBtn(TDCPort* APort, const TRect& ARect, bool AUp, bool AEnabled,
                   bool APressed) override;
  void DrawTab(plat::TGdiDC aDC, const TRect& aRect, bool aIsUp, bool aIsPointed,
               bool aIsActive, bool aIsInGroup) override;
  // Loads the style anew; false, keeping the parameters, when nothing differs.
  bool ParamsChanged() override;
  bool IsZYXThemeEnabled() override { return true; }
  bool IsTransparent(TControl* aControl) override;
  TOldTBPaintParams GetOldTBParams() override { return {}; }
  void SetOldTBParams(const TOldTBPaintParams&) override {}

  // A back end for Rec draws the part DrawRect of the gradient over LayoutRect; an entry
  // without a back end paints nothing.
  void DrawGradient(plat::TGdiDC DC, const TRect& LayoutRect, const TRect& DrawRect,
                    const TGradientParamRec& Rec);
  const TOffice2007StyleParams& Params() const { return *fParams; }
  bool SwitchedMenuAnimationOff() const { return fSwitchedOff; }

private:
  void DisableMenuAnimation();
  void RestoreMenuAnimation();
  TGradientParamRec WithDirection(TGradientKind AGrKind, TGRGradientDirection ADirection) const;

  std::unique_ptr<TOffice2007StyleParams> fParams;
  std::unique_ptr<TGRBrushCache> fBrCache;
  bool fOldMenuAnimation = false;
  bool fSwitchedOff = false; // its shared open succeeded at creation
  std::unique_ptr<TMRSWFileBased> fSysMenuOptions;
};

// Where the styler's style parameters come from: nil means the full load order (built-in
// values, DEFGUISTYLE, "style.bin" or the "Default" style file). Tests put known ones here.
inline std::unique_ptr<TOffice2007StyleParams> (*OfficeStyleParamsSource)() = nullptr;

// Stretches R of the last, unselected menu-bar item of AWnd to the end of the bar.
void ExtendMenuBarItemRect(plat::TWndHandle AWnd, TRect& R);
// Puts PopupMenuWndProc in front of a popup menu window (moving it once) and answers the
// rectangle of its region.
void SubclassPopupMenu(plat::TWndHandle Wnd, TRect& R);
TRect GetPopupMenuRect(plat::TWndHandle Wnd);
TRect MakePopupRegionRect(plat::TWndHandle Wnd, const TRect& R);
bool IsPopupMenuWindow(plat::TWndHandle Wnd);
intptr_t TBX_STDCALL PopupMenuWndProc(plat::TWndHandle Wnd, uint32_t Msg, uintptr_t WParam,
                                      intptr_t LParam);
