/*
 * Holds the one styler of the process and makes, asks, replaces and frees it. Instance builds it
 * from the stored choice when none exists. The hooks and the menu seam installed by InitGrStyler
 * go through TConcreteStyler on each call, so a new styler takes effect without installing them
 * again. ParamsChanged compares the stored choice with the living object and drops that object
 * when its class no longer fits. The plain styler paints with system colours and keeps its
 * tool-bar options in the registry, while custom colours live in a table of their own that
 * survives a change of styler.
 */
#include "gui/styling/grstyler.h"

#include "gui/styling/zyxmenu.h"

#include "core/zyxreg.h"
#include "core/zyxrootdir.h"
#include "core/zyxstr.h"
#include "gui/graphics/dcport.h"
#include "gui/styling/grofficestyler.h"
#include "gui/styling/regmapper.h"
#include "gui/styling/zyximglist.h"
#include "gui/styling/zyxmenu.h"
#include "platform/gdi.h"
#ifdef _WIN32
#include "gui/vcl/forms.h"
#include "gui/vcl/vclprops.h"
#endif

namespace {

// Null until the first Instance call and again after FreeStyler or a change of class. A pointer
// obtained from Instance dangles once this is reset, so it must not be kept.
std::unique_ptr<TAppStyler> CurrentStyler;
// Custom system colours: the counter starts below the first number handed out.
constexpr int32_t FirstCustomColor = 100, CustomColorGrowth = 10;
// The last number handed out. At 99 nothing is registered, and the range test in GetColorToRGBFunc
// matches no index.
int32_t CustomColorCounter = FirstCustomColor - 1;
std::vector<TGetCustomColor> CustomColors;

constexpr char16_t ToolBarsKey[] = u"Common Settings\\ToolBars";
constexpr char16_t ColoredHilightName[] = u"ColoredHilight";
constexpr char16_t GrayScaleName[] = u"GrayScale";
constexpr char16_t StylerValueName[] = u"Styler";

// System colour indexes of the plain styler.
enum : int32_t { ColorActiveCaption = 2, ColorInactiveCaption = 3, ColorMenu = 4,
                 ColorMenuText = 7, ColorCaptionText = 9, ColorAppWorkspace = 12,
                 ColorHighlight = 13, ColorHighlightText = 14, ColorBtnFace = 15,
                 ColorBtnShadow = 16, ColorGrayText = 17, ColorBtnText = 18,
                 ColorInactiveCaptionText = 19, ColorBtnHighlight = 20, Color3DDkShadow = 21 };

uint32_t Sys(int32_t Index) { return plat::SystemColor(Index); }

bool IsOfType(const TAppStyler* S, TStylerType T) {
  // The office class is tested first and excluded from the plain answer, so an object that is both
  // counts as office only.
  bool office = dynamic_cast<const TGROffice2007Styler*>(S) != nullptr;
  return T == stOffice2007 ? office : !office && dynamic_cast<const TUsualStyler*>(S);
}

std::unique_ptr<TAppStyler> NewStyler(TStylerType T) {
  if (T == stSystem) return std::make_unique<TUsualStyler>();
  return std::make_unique<TGROffice2007Styler>();
}

// The platform's top-level forms: those without a parent, in the screen's order.
template <class F>
void ForEachTopLevelForm(F&& Visit) {
#ifdef _WIN32
  // Without a Screen there is nothing to visit. FormCount is read again on every round, so the
  // index stays in range if a visit removes a form.
  if (!Screen) return;
  for (int32_t i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f && !f->Parent()) Visit(f);
  }
#else
  (void)Visit;
#endif
}

void SendSysColorChangeToForms() {
#ifdef _WIN32
  ForEachTopLevelForm([](TCustomForm* f) { f->Perform(plat::wm::SysColorChange, 0, 0); });
#endif
}

void RedrawTopLevelForms() {
#ifdef _WIN32
  ForEachTopLevelForm([](TCustomForm* f) {
    // HandleAllocated is asked before Handle because in the VCL reading the handle creates the
    // window.
    if (f->Visible() && f->HandleAllocated()) TConcreteStyler::RedrawWnd(f->Handle());
  });
#endif
}

uint32_t HookBkColor() { return TConcreteStyler::GetBkColor(); }
uint32_t HookLightColor() { return TConcreteStyler::GetLightColor(); }
uint32_t HookShadowColor() { return TConcreteStyler::GetShadowColor(); }
bool HookColoredHighlight() { return TConcreteStyler::GetOldTBParams().oldColoredHighlight; }

} // namespace

// ---- TAppStyler ----

void TAppStyler::FillPortRect(TGraphPort* port, const TRect& R, uint32_t Color) {
  if (!port) return;
  // With the null pen Rectangle draws no outline, only the brush's fill. This method does not put
  // the port's former pen and brush back.
  port->Pen->SetNullPen();
  port->Brush->SetSolidBrush(Color);
  port->Rectangle(R);
}

void TAppStyler::DrawSeparatorLines(TDCPort* port, const TRect& R, uint32_t UpperColor,
                                    uint32_t LowerColor) {
  if (!port) return;
  // Signed halving (floor): an unsigned shift put rectangles above 0 far off.
  int32_t y = (R.Top + R.Bottom) >> 1;
  port->Pen->SetSolidPen(1, UpperColor);
  // For {0, 10, 50, 15} y is 12, so the upper line runs from x 2 to 48 at y 12 and the lower one
  // at y 13.
  port->Line(R.Left + 2, y, R.Right - 2, y);
  port->Pen->SetSolidPen(1, LowerColor);
  port->Line(R.Left + 2, y + 1, R.Right - 2, y + 1);
}

bool TAppStyler::ThemesEnabled() { return plat::VisualThemesActive(); }

// ---- TUsualStyler ----

TUsualStyler::TUsualStyler() { ReadToolBarParams(); }

void TUsualStyler::ReadToolBarParams() {
  fOldTBParams.oldColoredHighlight = MakerRegReadBoolDef(ToolBarsKey, ColoredHilightName, false);
  fOldTBParams.oldGrayScaleStyle = MakerRegReadBoolDef(ToolBarsKey, GrayScaleName, false);
  // This option has no stored value, so every read sets it to true. ParamsChanged has to allow for
  // that.
  fOldTBParams.oldShowInTbMenu = true;
}

void TUsualStyler::WriteToolBarParams() {
  MakerRegWriteBool(ToolBarsKey, ColoredHilightName, fOldTBParams.oldColoredHighlight);
  MakerRegWriteBool(ToolBarsKey, GrayScaleName, fOldTBParams.oldGrayScaleStyle);
}

uint32_t TUsualStyler::GetColor(TColorKind AKind) {
  switch (AKind) {
  case ckBackground: case ckHighlightedInactBk: case ckWFBTextColor1: case ckWFB2TextColor1:
  case ckWFBIconColor1: case ckWFBIconColor2:
    return Sys(ColorBtnFace);
  case ckLight: return Sys(ColorBtnHighlight);
  case ckShadow: case ckTabSeparator: case ckTLPopUpFrame: return Sys(ColorBtnShadow);
  case ckDarkShadow: return Sys(Color3DDkShadow);
  case ckText: return Sys(ColorBtnText);
  case ckMainMenuText: case ckMainMenuActiveText: case ckSubMenuText: case ckWFBTextColor2:
  case ckWFB2TextColor2:
    return Sys(ColorMenuText);
  case ckMenuHighlightedFrame: case ckHighlightedFrame: return Sys(ColorHighlight);
  case ckActiveTitleBk: return Sys(ColorActiveCaption);
  case ckInactiveTitleBk: return Sys(ColorInactiveCaption);
  case ckActiveTitleText: return Sys(ColorCaptionText);
  case ckInactiveTitleText: return Sys(ColorInactiveCaptionText);
  case ckHighlightedBk: case ckHighlightedWFBFrame: case ckHighlightedWFBTwinFrame:
  case ckCapturedWFBFrame: case ckHighlightedWFB2Frame: case ckHighlightedWFB2TwinFrame:
  case ckCapturedWFB2Frame:
    return Sys(ColorHighlight);
  case ckHighlightedItemText: return Sys(ColorHighlightText);
  case ckTabInGroupColor: return stdcolor::Blue;
  case ckSpMiniCopyActive: case ckSpMiniCopyUnactive: case ckSpMiniCopyPointed:
  case ckSpMiniCopyUnActiveInGroup: case ckSpMiniCopyPointedInGroup:
  case ckSpecToolTipBackGround:
    // Read as a GDI colour, 0x00BBGGRR, this is red D3, green E9 and blue FF, a pale blue.
    return 0xFFE9D3;
  case ckWinTableOdd: return 0xF6F2EE;
  case ckWFBcommonFrame: case ckMainMenuFrameBorder: return stdcolor::Black;
  }
  // Kinds not listed above end here, so a kind added to TColorKind gets the button face until it
  // has its own case.
  return Sys(ColorBtnFace);
}

uint32_t TUsualStyler::GetMenuTextColor(bool, bool aEnabled, bool) {
  return Sys(aEnabled ? ColorMenuText : ColorGrayText);
}

// The kind is not looked at: all callers get the same black record. DrawGradientKind of this
// styler paints nothing, so the record matters only to code that asks for it.
TGradientParamRec TUsualStyler::GetGradientRec(TGradientKind) {
  TGradientParamRec r;
  r.Count = 2;
  r.StepsNumber = 0;
  for (TSimpleGradRec& p : r.Params) p = {gdVertical, gradLinear, {stdcolor::Black, stdcolor::Black}};
  return r;
}

void TUsualStyler::DrawBackGround(TDCPort* APort, const TRect& ARect) {
  FillPortRect(APort, ARect, Sys(ColorAppWorkspace));
}

void TUsualStyler::DrawTabsBackGround(TDCPort* aPort, const TRect& aRect) {
  FillPortRect(aPort, aRect, GetColor(ckShadow));
}

void TUsualStyler::DrawMenuItem(plat::TWndHandle, plat::TMenuHandle, plat::TGdiDC aDC,
                                const TRect& ARect, bool ATopLevel, bool AEnabled,
                                TMenuHL AHighlight) {
  plat::TGdiObject brush = CreateMenuItemBrush(AEnabled, AHighlight, ATopLevel);
  plat::Gdi().FillRect(aDC, ARect, brush);
  if (brush) plat::Gdi().DeleteObject(brush);
}

void TUsualStyler::DrawMenuSeparator(TDCPort* APort, const TRect& ARect) {
  DrawSeparatorLines(APort, ARect, Sys(ColorBtnShadow), Sys(ColorBtnHighlight));
}

void TUsualStyler::DrawToolbar(plat::TGdiDC aDC, const TRect&, const TRect& ADRRect,
                               TGRGradientDirection, TGradientKind) {
  // A flat colour looks the same wherever it starts, so the bar's full rectangle, the direction
  // and the kind play no part.
  plat::Gdi().FillRect(aDC, ADRRect, StyledBkBrush());
}

void TUsualStyler::DrawBGTbControl(plat::TGdiDC ADC, const TRect&, const TRect& ARect,
                                   bool AEnabled, bool AHilighted, bool APressed,
                                   TGRGradientDirection, TGradientKind) {
  plat::TGdiObject brush = nullptr;
  bool created = GetToolbarControlBrush(AEnabled, AHilighted, APressed, brush);
  plat::Gdi().FillRect(ADC, ARect, brush);
  // Only a brush reported as created belongs to this call. Any other has to survive it, so it is
  // left alone.
  if (created && brush) plat::Gdi().DeleteObject(brush);
}

void TUsualStyler::DrawSpinBtn(TDCPort* APort, const TRect& ARect, bool AUp, bool AEnabled,
                               bool APressed) {
  DrawStdSpinButton(APort, ARect, AUp, AEnabled, APressed);
}

void TUsualStyler::DrawTab(plat::TGdiDC aDC, const TRect& aRect, bool, bool aIsPointed,
                           bool aIsActive, bool) {
  // Active wins over pointed: a tab that is both is white.
  uint32_t c = aIsActive ? stdcolor::White : aIsPointed ? GetColor(ckLight) : GetColor(ckBackground);
  plat::Gdi().FillRect(aDC, aRect, GetColorBrush(c));
}

// Reading overwrites the fields, so the old record is kept for the comparison. When both stored
// options are equal it goes back whole, which preserves an oldShowInTbMenu of false given to
// SetOldTBParams; after a real change that flag is true.
bool TUsualStyler::ParamsChanged() {
  TOldTBPaintParams old = fOldTBParams;
  ReadToolBarParams(); // show-in-menu is always True
  if (old.oldColoredHighlight == fOldTBParams.oldColoredHighlight &&
      old.oldGrayScaleStyle == fOldTBParams.oldGrayScaleStyle) {
    fOldTBParams = old;
    return false;
  }
  return true;
}

void TUsualStyler::SetOldTBParams(const TOldTBPaintParams& Aparams) {
  fOldTBParams = Aparams;
  WriteToolBarParams();
}

// ---- TStylerParams ----

TStylerParams::TStylerParams() {
  // Init has to come first, because Read leaves StylerType untouched when the value cannot be
  // read.
  Init();
  Read();
}

std::unique_ptr<TStylerParams> TStylerParams::Copy(const TStylerParams& Aparams) {
  auto p = std::make_unique<TStylerParams>();
  // The constructor has already read the registry; this overwrites the result, so the copy equals
  // Aparams whatever is stored.
  p->Assign(Aparams);
  return p;
}

void TStylerParams::Read() {
  uint8_t v = stOffice2007;
  if (!RegReadEnum(KeyCurrentUser, GetStylerRegKey(), StylerValueName, 1, &v)) return;
  // A value naming no styler selects the default one rather than none.
  StylerType = v == stSystem ? stSystem : stOffice2007;
}

void TStylerParams::Write() const {
  uint8_t v = StylerType;
  RegWriteEnum(KeyCurrentUser, GetStylerRegKey(), StylerValueName, 1, &v);
}

std::u16string GetStylerRegKey() {
  std::u16string packages = JoinRegPath(MakerRegKey(u"Common Settings"), u"Packages");
  TRegMapper mapper(KeyCurrentUser, packages);
  // Upper case makes spellings of the root folder that differ only in ASCII case share one name
  // and so one setting.
  std::u16string name = mapper.GetRegName(AsciiUpperCase(GetRootDir()));
  return JoinRegPath(JoinRegPath(packages, name), u"Styling");
}

// ---- TConcreteStyler ----

TAppStyler* TConcreteStyler::Instance() {
  if (!CurrentStyler) {
    // The choice is read only when a styler has to be made. If NewStyler throws, CurrentStyler
    // stays null and the next call tries again.
    TStylerParams params;
    CurrentStyler = NewStyler(params.StylerType);
  }
  return CurrentStyler.get();
}

TAppStyler* TConcreteStyler::Current() { return CurrentStyler.get(); }

void TConcreteStyler::SetOldTBParams(const TOldTBPaintParams& Aparams) {
  // The styler takes the options before the notice goes out, so a plain styler reacting to it
  // finds the new values in the registry.
  Instance()->SetOldTBParams(Aparams);
  NotifyChangedParams(false);
}

void TConcreteStyler::DrawRulerBackground(TGraphPort* aPort, const TRect& aRect) {
  Instance()->FillPortRect(aPort, aRect, stdcolor::White);
}

void TConcreteStyler::DrawRulerBackground(plat::TGdiDC aDC, const TRect& aRect) {
  TDCPort port;
  port.BeginDraw(aDC);
  DrawRulerBackground(static_cast<TGraphPort*>(&port), aRect);
  port.EndDraw();
}

void TConcreteStyler::DrawSplitter(plat::TGdiDC aDC, const TRect& aRect, bool AVertical) {
  auto& gdi = plat::Gdi();
  plat::TGdiObject brush = gdi.CreateSolidBrush(GetBkColor());
  gdi.FillRect(aDC, aRect, brush);
  if (brush) gdi.DeleteObject(brush);
  plat::TLogPen lp;
  lp.lopnStyle = plat::PsSolid;
  lp.lopnColor = GetShadowColor();
  plat::TGdiObject pen1 = gdi.CreatePenIndirect(lp), pen2 = gdi.CreatePenIndirect(lp);
  // The former pen is kept so that it can go back before the deletions: GDI objects must not be
  // deleted while selected into a device context.
  plat::TGdiObject old = gdi.SelectObject(aDC, pen1);
  // Two shadow lines run along the sides. For {0, 0, 4, 100} the vertical splitter has them at x 0
  // and x 3.
  if (AVertical) {
    gdi.MoveToEx(aDC, 0, 0, nullptr);
    gdi.LineTo(aDC, 0, aRect.Bottom);
    gdi.SelectObject(aDC, pen2);
    gdi.MoveToEx(aDC, aRect.Right - 1, 0, nullptr);
    gdi.LineTo(aDC, aRect.Right - 1, aRect.Bottom);
  } else {
    gdi.MoveToEx(aDC, 0, 0, nullptr);
    gdi.LineTo(aDC, aRect.Right, 0);
    gdi.SelectObject(aDC, pen2);
    gdi.MoveToEx(aDC, 0, aRect.Bottom - 1, nullptr);
    gdi.LineTo(aDC, aRect.Right, aRect.Bottom - 1);
  }
  gdi.SelectObject(aDC, old);
  if (pen1) gdi.DeleteObject(pen1);
  if (pen2) gdi.DeleteObject(pen2);
}

void TConcreteStyler::NotifyChangedParams(bool ARecreateStyler) {
  if (StylingChangeNotifyHook) StylingChangeNotifyHook(ARecreateStyler);
}

bool TConcreteStyler::ParamsChanged(bool) {
  bool recreate = !CurrentStyler;
  if (!recreate) {
    TStylerParams params;
    recreate = !IsOfType(CurrentStyler.get(), params.StylerType);
  }
  // The order of the test matters: with recreate set CurrentStyler may be null and is not called.
  // Otherwise the styler compares its own options with the stored ones.
  bool changed = recreate || CurrentStyler->ParamsChanged();
  // Only freed here; the next Instance call makes the successor. The old destructor has therefore
  // finished its restoring before a new constructor runs.
  if (recreate) CurrentStyler.reset();
  plat::TWaitCursor wait;
  SendSysColorChangeToForms();
  if (changed) RedrawTopLevelForms();
  return changed;
}

void TConcreteStyler::RedrawWnd(plat::TWndHandle aWnd) { plat::RedrawWholeWindow(aWnd); }

uint32_t TConcreteStyler::GetColorToRGBFunc(int32_t AColor) {
  // The upper bound keeps out places the table has in reserve, which hold null functions until
  // they are registered.
  if (AColor >= FirstCustomColor && AColor <= CustomColorCounter)
    return CustomColors[static_cast<size_t>(AColor - FirstCustomColor)](
        Instance()->ThemesEnabled());
  if (AColor == ColorBtnFace && Instance()->ThemesEnabled()) return GetBkColor();
  return Sys(AColor);
}

uint32_t TConcreteStyler::RegisterCustomColor(TGetCustomColor AGetColor) {
  ++CustomColorCounter;
  // The first colour gets number 100 and place 0, and the empty table grows to 10. The eleventh
  // gets number 110 and place 10, and the table grows to 20.
  size_t at = static_cast<size_t>(CustomColorCounter - FirstCustomColor);
  if (CustomColors.size() <= at) CustomColors.resize(CustomColors.size() + CustomColorGrowth);
  CustomColors[at] = AGetColor;
  // Number 100 is returned as 0x80000064, while GetColorToRGBFunc expects the number without the
  // top bit.
  return static_cast<uint32_t>(CustomColorCounter) | 0x80000000u;
}

size_t TConcreteStyler::CustomColorCapacity() { return CustomColors.size(); }

void TConcreteStyler::FreeStyler() { CurrentStyler.reset(); }

void TConcreteStyler::ClearCustomColors() {
  CustomColors.clear();
  // Numbering starts at 100 again, so a colour value handed out earlier would then name whatever
  // is registered next.
  CustomColorCounter = FirstCustomColor - 1;
}

uint32_t StylerColorToRGB(int32_t Index) { return TConcreteStyler::GetColorToRGBFunc(Index); }

namespace {
// The menus paint through the styler in use.
class TStyledMenus : public TMenuStylerSeam {
public:
  void DrawMenuItem(plat::TWndHandle AWnd, plat::TMenuHandle AMenu, plat::TGdiDC ADC,
                    const TRect& ARect, bool ATopLevel, bool AEnabled, TMenuHL AHighlight) override {
    TConcreteStyler::DrawMenuItem(AWnd, AMenu, ADC, ARect, ATopLevel, AEnabled, AHighlight);
  }
  void DrawMenuSeparator(TDCPort* APort, const TRect& ARect) override {
    TConcreteStyler::DrawMenuSeparator(APort, ARect);
  }
  bool DrawMenuBorder(plat::TWndHandle Wnd) override { return TConcreteStyler::DrawMenuBorder(Wnd); }
  int32_t GetMenuCutOffWidth() override { return TConcreteStyler::GetMenuCutOffWidth(); }
  uint32_t GetMenuTextColor(bool aMainMenu, bool aEnabled, bool aActive) override {
    return TConcreteStyler::GetMenuTextColor(aMainMenu, aEnabled, aActive);
  }
  uint32_t GetMenuHighlightedFrameColor() override {
    return TConcreteStyler::GetMenuHighlightedFrameColor();
  }
  uint32_t GetHighlightedFrameColor() override { return TConcreteStyler::GetHighlightedFrameColor(); }
};
} // namespace

void InitGrStyler() {
#ifdef _WIN32
  SysColorToRGBHook = StylerColorToRGB;
#endif
  StyledColorsHook = {HookBkColor, HookLightColor, HookShadowColor, HookColoredHighlight};
  SetMenuStyler(std::make_unique<TStyledMenus>());
}

// The hooks and the menu seam go first: a call through them after FreeStyler would reach Instance
// and make a new styler that nothing here frees.
void DoneGrStyler() {
#ifdef _WIN32
  SysColorToRGBHook = nullptr;
#endif
  StyledColorsHook = {};
  SetMenuStyler(std::make_unique<TMenuStylerSeam>());
  TConcreteStyler::FreeStyler();
  TConcreteStyler::ClearCustomColors();
}
