// Test support for code that uses the visual-style services: a replacement whose state the
// test sets (styles available and enabled, the application properties) and which records
// the calls and paints the parent background in a colour of the test's choice, or, with
// AskParent, as the system does: by the parent window's own erasing and painting. The
// themed painting (elements, texts, content rectangles, borders, parent backgrounds) is
// recorded call by call in Paints. Install with plat::TThemesOverride.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdicalls.h"
#include "platform/themecalls.h"
#include "platform/winctl.h"
#include "platform/wndsys.h"

class TThemeRecorder : public plat::IThemes {
public:
  bool Available = true, Enabled = true;
  uint32_t Props = plat::StapAllowNonClient | plat::StapAllowControls | plat::StapAllowWebContent;
  std::vector<uint32_t> SetProps;
  std::vector<std::pair<plat::TWndHandle, uint32_t>> Textures;
  struct TSetTheme {
    plat::TWndHandle Wnd;
    std::u16string SubAppName, IdList;
  };
  std::vector<TSetTheme> SetThemes;
  std::vector<plat::TWndHandle> ParentBackgrounds;
  // The colour DrawThemeParentBackground fills the DC's clip box with (none: 0xFFFFFFFF).
  uint32_t ParentColor = 0xFFFFFFFF;
  // The parent backgrounds come from the parent window, as the system has them painted: the
  // parent gets WM_ERASEBKGND and then WM_PRINTCLIENT on the device context moved to its
  // coordinates and clipped to the child's rectangle (given, or its client area).
  bool AskParent = false;

  bool ThemesAvailable() override { return Available; }
  bool ThemesEnabled() override { return Available && Enabled; }
  uint32_t GetThemeAppProperties() override { return Props; }
  void SetThemeAppProperties(uint32_t Flags) override {
    SetProps.push_back(Flags);
    Props = Flags;
  }
  bool EnableThemeDialogTexture(plat::TWndHandle Wnd, uint32_t Flags) override {
    Textures.emplace_back(Wnd, Flags);
    return true;
  }
  bool SetWindowTheme(plat::TWndHandle Wnd, const char16_t* SubAppName,
                      const char16_t* IdList) override {
    SetThemes.push_back({Wnd, SubAppName ? SubAppName : u"", IdList ? IdList : u""});
    return true;
  }
  bool DrawThemeParentBackground(plat::TWndHandle Wnd, plat::TGdiDC DC, const TRect* R) override {
    ParentBackgrounds.push_back(Wnd);
    if (AskParent)
      PaintParentInto(Wnd, DC, R);
    else if (ParentColor != 0xFFFFFFFF)
      plat::FillRectColor(DC, TRect{-10000, -10000, 10000, 10000}, ParentColor);
    return true;
  }

  enum class TPaintKind { Element, Text, ContentRect, Border, ParentBackground };
  struct TPaint {
    TPaintKind Kind;
    plat::TThemedElement Element = plat::TThemedElement::teNone;
    // The rectangle asked for; none for a whole parent background or a border.
    std::optional<TRect> Rect;
    // DrawText flags; for a parent background 1 = only where transparent; for a border 1 =
    // erase the lower-right corner.
    uint32_t Flags = 0;
    std::u16string Text;
    plat::TWndHandle Wnd = nullptr;
    std::optional<TRect> Clip;
  };
  std::vector<TPaint> Paints;
  // How far ContentRect moves in from each side.
  int32_t ContentInset = 3;
  // The elements' backgrounds are partly transparent (parent backgrounds asked only where
  // transparent are then drawn).
  bool PartlyTransparent = true;
  // The colour elements fill their rectangle (clipped) with; none: 0xFFFFFFFF.
  uint32_t ElementColor = 0xFFFFFFFF;

  // The recorded paints of one kind.
  std::vector<TPaint> PaintsOf(TPaintKind Kind) const {
    std::vector<TPaint> r;
    for (const TPaint& p : Paints)
      if (p.Kind == Kind) r.push_back(p);
    return r;
  }

  void DrawElement(plat::TGdiDC DC, plat::TThemedElement E, const TRect& R,
                   const TRect* Clip) override {
    Paints.push_back({TPaintKind::Element, E, R, 0, {}, nullptr, OptRect(Clip)});
    if (ElementColor == 0xFFFFFFFF) return;
    TRect f = R;
    if (Clip) f = Intersect(f, *Clip);
    plat::FillRectColor(DC, f, ElementColor);
  }
  void DrawElementText(plat::TGdiDC, plat::TThemedElement E, const std::u16string& Text,
                       const TRect& R, uint32_t Flags) override {
    Paints.push_back({TPaintKind::Text, E, R, Flags, Text, nullptr, std::nullopt});
  }
  TRect ContentRect(plat::TGdiDC, plat::TThemedElement E, const TRect& R) override {
    Paints.push_back({TPaintKind::ContentRect, E, R, 0, {}, nullptr, std::nullopt});
    return {R.Left + ContentInset, R.Top + ContentInset, R.Right - ContentInset,
            R.Bottom - ContentInset};
  }
  void PaintBorder(plat::TWndHandle Wnd, bool EraseLRCorner) override {
    Paints.push_back({TPaintKind::Border, plat::TThemedElement::teNone, std::nullopt,
                      EraseLRCorner ? 1u : 0u, {}, Wnd, std::nullopt});
  }
  void DrawParentBackground(plat::TWndHandle Wnd, plat::TGdiDC DC, plat::TThemedElement E,
                            bool OnlyIfTransparent, const TRect* R) override {
    Paints.push_back({TPaintKind::ParentBackground, E, OptRect(R), OnlyIfTransparent ? 1u : 0u,
                      {}, Wnd, std::nullopt});
    if (OnlyIfTransparent && E != plat::TThemedElement::teNone && !PartlyTransparent) return;
    if (AskParent)
      PaintParentInto(Wnd, DC, R);
    else if (ParentColor != 0xFFFFFFFF)
      plat::FillRectColor(DC, R ? *R : TRect{-10000, -10000, 10000, 10000}, ParentColor);
  }

private:
  static void PaintParentInto(plat::TWndHandle Wnd, plat::TGdiDC DC, const TRect* R) {
    constexpr uint32_t WmEraseBkgnd = 0x0014, WmPrintClient = 0x0318, PrfClient = 0x4;
    plat::TWndHandle parent = plat::ParentWindowOf(Wnd);
    if (!parent) return;
    const TPoint child = plat::ClientToScreenOf(Wnd, {0, 0});
    const TPoint origin = plat::ClientToScreenOf(parent, {0, 0});
    plat::IGdi& gdi = plat::Gdi();
    const int32_t saved = gdi.SaveDC(DC);
    const TRect clip = R ? *R : plat::ClientRectOf(Wnd);
    gdi.IntersectClipRect(DC, clip.Left, clip.Top, clip.Right, clip.Bottom);
    TPoint org{};
    gdi.GetWindowOrgEx(DC, org);
    gdi.SetWindowOrgEx(DC, org.X + child.X - origin.X, org.Y + child.Y - origin.Y, nullptr);
    const auto dc = reinterpret_cast<uintptr_t>(DC);
    plat::SendWindowMsg(parent, WmEraseBkgnd, dc, 0);
    plat::SendWindowMsg(parent, WmPrintClient, dc, PrfClient);
    gdi.RestoreDC(DC, saved);
  }
  static std::optional<TRect> OptRect(const TRect* R) {
    return R ? std::optional<TRect>(*R) : std::nullopt;
  }
  static TRect Intersect(const TRect& A, const TRect& B) {
    return {A.Left > B.Left ? A.Left : B.Left, A.Top > B.Top ? A.Top : B.Top,
            A.Right < B.Right ? A.Right : B.Right, A.Bottom < B.Bottom ? A.Bottom : B.Bottom};
  }
};
