// The styler: the one exchangeable object every control, menu and dialog asks for its
// colours and gradients and lets paint backgrounds, menu items and borders, tool bars, tabs
// and spin buttons. TAppStyler is its interface, TUsualStyler the plain styler of the system
// colours, TStylerParams the stored choice ("Styler" under the installation's styling key),
// and TConcreteStyler the access point: class operations only, reaching the styler of the
// process, which is made on first use and replaced when the styling settings change.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/zyxsys.h"
#include "gui/styling/colors.h"
#include "gui/styling/grstylerparams.h"
#include "platform/gdicalls.h"
#include "platform/menuwin.h"
#include "platform/rect.h"

class TGraphPort;
class TDCPort;
class TControl; // the window framework's control (Windows builds)

// Tool-bar paint options.
struct TOldTBPaintParams {
  bool oldGrayScaleStyle = false;   // tool-bar images grey while idle
  bool oldColoredHighlight = false; // hot and pressed controls get coloured backgrounds
  bool oldShowInTbMenu = false;
  bool operator==(const TOldTBPaintParams&) const = default;
};

enum TStylerType : uint8_t { stSystem = 0, stOffice2007 = 1 };

// The source of a custom system colour.
using TGetCustomColor = uint32_t (*)(bool ThemesEnabled);

class TAppStyler : public TBaseObject {
  TBX_CLASS_NAME(TAppStyler)
public:
  TAppStyler() = default;

  virtual uint32_t GetColor(TColorKind AKind) = 0;
  virtual uint32_t GetMenuTextColor(bool aMainMenu, bool aEnabled, bool aActive) = 0;
  virtual TGradientParamRec GetGradientRec(TGradientKind aGrKind) = 0;
  virtual void DrawGradientKind(plat::TGdiDC aDC, const TRect& aRect, TGradientKind aGrKind) = 0;
  virtual void DrawBackGround(TDCPort* APort, const TRect& ARect) = 0;
  // True when it painted.
  virtual bool DrawDialogBackground(plat::TGdiDC aDC, const TRect& aRect) = 0;
  virtual void DrawTabsBackGround(TDCPort* aPort, const TRect& aRect) = 0;
  virtual void DrawMenuItem(plat::TWndHandle AWnd, plat::TMenuHandle AMenu, plat::TGdiDC aDC,
                            const TRect& ARect, bool ATopLevel, bool AEnabled,
                            TMenuHL AHighlight) = 0;
  virtual void DrawMenuSeparator(TDCPort* APort, const TRect& ARect) = 0;
  // The border of a popup menu's window; true when it painted.
  virtual bool DrawMenuBorder(plat::TWndHandle WindowHandle) = 0;
  // Pixels cut off the right of popup items.
  virtual int32_t GetMenuCutOffWidth() = 0;
  virtual void DrawMenuTriangle(plat::TGdiDC aDC, const TRect& ARect, bool aEnabled) = 0;
  // ATBRect is the whole tool bar, ADRRect the part to paint.
  virtual void DrawToolbar(plat::TGdiDC aDC, const TRect& ATBRect, const TRect& ADRRect,
                           TGRGradientDirection ADirection, TGradientKind AGrKind) = 0;
  virtual void DrawBGTbControl(plat::TGdiDC ADC, const TRect& ATBRect, const TRect& ARect,
                               bool AEnabled, bool AHilighted, bool APressed,
                               TGRGradientDirection ADirection, TGradientKind AGrKind) = 0;
  virtual void DrawSpinBtn(TDCPort* APort, const TRect& ARect, bool AUp, bool AEnabled,
                           bool APressed) = 0;
  virtual void DrawTab(plat::TGdiDC aDC, const TRect& aRect, bool aIsUp, bool aIsPointed,
                       bool aIsActive, bool aIsInGroup) = 0;
  // Whether the system's menu items are owner-drawn.
  virtual bool GetIsZYXmenusOwnerDraw() { return fIsZYXmenusOwnerDraw; }
  virtual void SetIsZYXmenusOwnerDraw(bool aFlag) { fIsZYXmenusOwnerDraw = aFlag; }
  // Re-reads the styler's own parameters; true when they changed.
  virtual bool ParamsChanged() { return false; }
  // The styler paints its own theme (the theme manager then paints registered windows'
  // backgrounds through DrawDialogBackground).
  virtual bool IsZYXThemeEnabled() { return false; }
  // The control shows its parent's background.
  virtual bool IsTransparent(TControl* aControl) = 0;
  virtual TOldTBPaintParams GetOldTBParams() = 0;
  virtual void SetOldTBParams(const TOldTBPaintParams& Aparams) = 0;

  // Nothing for a nil port.
  void FillPortRect(TGraphPort* port, const TRect& R, uint32_t Color);
  // Two one-pixel lines across the middle of R, two pixels in from each end.
  void DrawSeparatorLines(TDCPort* port, const TRect& R, uint32_t UpperColor,
                          uint32_t LowerColor);
  bool ThemesEnabled();

protected:
  bool fIsZYXmenusOwnerDraw = true;
};

// The plain styler: system colours and the tool-bar options of "Common Settings\ToolBars".
class TUsualStyler : public TAppStyler {
  TBX_CLASS_NAME(TUsualStyler)
public:
  TUsualStyler();

  uint32_t GetColor(TColorKind AKind) override;
  uint32_t GetMenuTextColor(bool aMainMenu, bool aEnabled, bool aActive) override;
  TGradientParamRec GetGradientRec(TGradientKind aGrKind) override;
  void DrawGradientKind(plat::TGdiDC, const TRect&, TGradientKind) override {}
  void DrawBackGround(TDCPort* APort, const TRect& ARect) override;
  bool DrawDialogBackground(plat::TGdiDC, const TRect&) override { return false; }
  void DrawTabsBackGround(TDCPort* aPort, const TRect& aRect) override;
  void DrawMenuItem(plat::TWndHandle AWnd, plat::TMenuHandle AMenu, plat::TGdiDC aDC,
                    const TRect& ARect, bool ATopLevel, bool AEnabled,
                    TMenuHL AHighlight) override;
  void DrawMenuSeparator(TDCPort* APort, const TRect& ARect) override;
  bool DrawMenuBorder(plat::TWndHandle) override { return false; }
  int32_t GetMenuCutOffWidth() override { return 0; }
  void DrawMenuTriangle(plat::TGdiDC, const TRect&, bool) override {}
  void DrawToolbar(plat::TGdiDC aDC, const TRect& ATBRect, const TRect& ADRRect,
                   TGRGradientDirection ADirection, TGradientKind AGrKind) override;
  void DrawBGTbControl(plat::TGdiDC ADC, const TRect& ATBRect, const TRect& ARect,
                       bool AEnabled, bool AHilighted, bool APressed,
                       TGRGradientDirection ADirection, TGradientKind AGrKind) override;
  void DrawSpinBtn(TDCPort* APort, const TRect& ARect, bool AUp, bool AEnabled,
                   bool APressed) override;
  void DrawTab(plat::TGdiDC aDC, const TRect& aRect, bool aIsUp, bool aIsPointed,
               bool aIsActive, bool aIsInGroup) override;
  bool ParamsChanged() override;
  bool IsTransparent(TControl*) override { return false; }
  TOldTBPaintParams GetOldTBParams() override { return fOldTBParams; }
  void SetOldTBParams(const TOldTBPaintParams& Aparams) override;

  void ReadToolBarParams();
  void WriteToolBarParams();

private:
  TOldTBPaintParams fOldTBParams;
};

// The stored choice of styler.
class TStylerParams : public TBaseObject {
  TBX_CLASS_NAME(TStylerParams)
public:
  TStylerParams(); // Init, then Read
  static std::unique_ptr<TStylerParams> Copy(const TStylerParams& Aparams);
  void Assign(const TStylerParams& Aparams) { StylerType = Aparams.StylerType; }
  bool IsEqual(const TStylerParams* Aparams) const {
    return Aparams && Aparams->StylerType == StylerType;
  }
  void Init() { StylerType = stOffice2007; }
  // A missing key, a missing or unreadable value and a value naming no styler keep
  // stOffice2007.
  void Read();
  void Write() const;

  TStylerType StylerType = stOffice2007;
};

// "Software\Zyxcorp (ZYX)\Common Settings\Packages\NNN\Styling", NNN the three-digit name
// of this installation's root folder (a new root gets the next free number).
std::u16string GetStylerRegKey();

// The access point. No instance is ever made.
class TConcreteStyler {
public:
  TConcreteStyler() = delete;

  // The current styler, made from the stored choice when there is none.
  static TAppStyler* Instance();
  // The current styler without making one; nil when there is none.
  static TAppStyler* Current();

  static uint32_t GetColor(TColorKind AKind) { return Instance()->GetColor(AKind); }
  static uint32_t GetMenuTextColor(bool aMainMenu, bool aEnabled, bool aActive) {
    return Instance()->GetMenuTextColor(aMainMenu, aEnabled, aActive);
  }
  static TGradientParamRec GetGradientRec(TGradientKind aGrKind) {
    return Instance()->GetGradientRec(aGrKind);
  }
  static void DrawGradientKind(plat::TGdiDC aDC, const TRect& aRect, TGradientKind aGrKind) {
    Instance()->DrawGradientKind(aDC, aRect, aGrKind);
  }
  static void DrawBackGround(TDCPort* APort, const TRect& ARect) {
    Instance()->DrawBackGround(APort, ARect);
  }
  static bool DrawDialogBackground(plat::TGdiDC aDC, const TRect& aRect) {
    return Instance()->DrawDialogBackground(aDC, aRect);
  }
  static void DrawTabsBackGround(TDCPort* aPort, const TRect& aRect) {
    Instance()->DrawTabsBackGround(aPort, aRect);
  }
  static void DrawBGTbControl(plat::TGdiDC ADC, const TRect& ATBRect, const TRect& ARect,
                              bool AEnabled, bool AHilighted, bool APressed,
                              TGRGradientDirection ADirection, TGradientKind AGrKind) {
    Instance()->DrawBGTbControl(ADC, ATBRect, ARect, AEnabled, AHilighted, APressed, ADirection,
                                AGrKind);
  }
  static void DrawMenuItem(plat::TWndHandle AWnd, plat::TMenuHandle AMenu, plat::TGdiDC aDC,
                           const TRect& ARect, bool ATopLevel, bool AEnabled,
                           TMenuHL AHighlight) {
    Instance()->DrawMenuItem(AWnd, AMenu, aDC, ARect, ATopLevel, AEnabled, AHighlight);
  }
  static void DrawMenuSeparator(TDCPort* APort, const TRect& ARect) {
    Instance()->DrawMenuSeparator(APort, ARect);
  }
  static bool DrawMenuBorder(plat::TWndHandle WindowHandle) {
    return Instance()->DrawMenuBorder(WindowHandle);
  }
  static int32_t GetMenuCutOffWidth() { return Instance()->GetMenuCutOffWidth(); }
  static void DrawMenuTriangle(plat::TGdiDC aDC, const TRect& ARect, bool aEnabled) {
    Instance()->DrawMenuTriangle(aDC, ARect, aEnabled);
  }
  static void DrawToolbar(plat::TGdiDC aDC, const TRect& ATBRect, const TRect& ADRRect,
                          TGRGradientDirection ADirection, TGradientKind AGrKind) {
    Instance()->DrawToolbar(aDC, ATBRect, ADRRect, ADirection, AGrKind);
  }
  static void DrawSpinBtn(TDCPort* APort, const TRect& ARect, bool AUp, bool AEnabled,
                          bool APressed) {
    Instance()->DrawSpinBtn(APort, ARect, AUp, AEnabled, APressed);
  }
  static void DrawTab(plat::TGdiDC aDC, const TRect& aRect, bool aIsUp, bool aIsPointed,
                      bool aIsActive, bool aIsInGroup) {
    Instance()->DrawTab(aDC, aRect, aIsUp, aIsPointed, aIsActive, aIsInGroup);
  }
  static bool GetIsZYXmenusOwnerDraw() { return Instance()->GetIsZYXmenusOwnerDraw(); }
  static void SetIsZYXmenusOwnerDraw(bool aFlag) { Instance()->SetIsZYXmenusOwnerDraw(aFlag); }
  static bool IsZYXThemeEnabled() { return Instance()->IsZYXThemeEnabled(); }
  static bool IsTransparent(TControl* aControl) { return Instance()->IsTransparent(aControl); }
  static TOldTBPaintParams GetOldTBParams() { return Instance()->GetOldTBParams(); }
  // Stores the options and tells every process of the system.
  static void SetOldTBParams(const TOldTBPaintParams& Aparams);

  static uint32_t GetBkColor() { return GetColor(ckBackground); }
  static uint32_t GetLightColor() { return GetColor(ckLight); }
  static uint32_t GetShadowColor() { return GetColor(ckShadow); }
  static uint32_t GetDarkShadowColor() { return GetColor(ckDarkShadow); }
  static uint32_t GetTextColor() { return GetColor(ckText); }
  static uint32_t GetInactiveTitleColor() { return GetColor(ckInactiveTitleBk); }
  static uint32_t GetTitleTextColor() { return GetColor(ckActiveTitleText); }
  static uint32_t GetHighlightedFrameColor() { return GetColor(ckHighlightedFrame); }
  static uint32_t GetMenuHighlightedFrameColor() { return GetColor(ckMenuHighlightedFrame); }
  static uint32_t GetTabSeparatorColor() { return GetColor(ckTabSeparator); }

  // White; nothing for a nil port.
  static void DrawRulerBackground(TGraphPort* aPort, const TRect& aRect);
  static void DrawRulerBackground(plat::TGdiDC aDC, const TRect& aRect);
  static void DrawSplitter(plat::TGdiDC aDC, const TRect& aRect, bool AVertical);
  // Posts the styling-change message to every top-level window (through
  // StylingChangeNotifyHook; nothing while it is empty).
  static void NotifyChangedParams(bool ARecreateStyler);
  // The reaction to that message: recreates the styler when the stored choice names the
  // other class, else lets it re-read its parameters; tells the top-level forms that system
  // colours changed and redraws them when anything changed. ARecreateStyler is not
  // consulted. Answers whether anything changed.
  static bool ParamsChanged(bool ARecreateStyler);
  static void RedrawWnd(plat::TWndHandle aWnd);
  // A system colour by index: custom colours from 100 on, the style's background for the
  // button face while themes are active, else the system's colour.
  static uint32_t GetColorToRGBFunc(int32_t AColor);
  // The colour value (top bit set) of a new custom system colour.
  static uint32_t RegisterCustomColor(TGetCustomColor AGetColor);
  // Places of the custom colour table (it grows by 10).
  static size_t CustomColorCapacity();

  // Frees the styler and empties the custom colours (shut-down, tests).
  static void FreeStyler();
  static void ClearCustomColors();
};

// The platform's conversion of system colours while the unit runs.
uint32_t StylerColorToRGB(int32_t Index);

// Posting the styling-change message: the theme manager fills it in the Windows builds
// (nothing is posted while it is empty).
inline void (*StylingChangeNotifyHook)(bool ARecreateStyler) = nullptr;

// Start-up: the platform's system colours and the styled colours go through the styler;
// shut-down frees the styler (restoring what it changed) and the custom colours.
void InitGrStyler();
void DoneGrStyler();
