/*
 * Translates between a Win32 style word and the property record, in both directions and without
 * touching a window. The common bits are handled first, then a switch on the class handles the
 * bits whose meaning depends on it. The two directions are not exact inverses: filling leaves some
 * properties as they were when no bit speaks for them, and deriving can add bits that filling does
 * not read. The last two functions patch a finished word in place, so that it need not be derived
 * again.
 */
#include "gui/winobj/stylemirror.h"

namespace {
namespace ws = plat::ws;
namespace cbs = plat::cbs;
namespace es = plat::es;
namespace lbs = plat::lbs;
namespace sbs = plat::sbs;
namespace ss = plat::ss;
using MC = TMirrorClass;

// Every bit of Bits must be set, so a mask of two flags matches only when both are present.
bool Has(uint32_t Style, uint32_t Bits) { return (Style & Bits) == Bits; }

void FillEditCommon(uint32_t S, TMirrorProps& P) {
  P.ReadOnly = Has(S, es::ReadOnly);
  P.OEMConvert = Has(S, es::OemConvert);
  P.HideSelection = !Has(S, es::NoHideSel);
}

uint32_t DeriveEditCommon(const TMirrorProps& P) {
  // ES_AUTOVSCROLL is part of every derived edit and memo word; no property stands for it, and
  // FillEditCommon does not read it.
  uint32_t s = es::AutoVScroll;
  if (P.ReadOnly) s |= es::ReadOnly;
  if (P.OEMConvert) s |= es::OemConvert;
  if (!P.HideSelection) s |= es::NoHideSel;
  return s;
}

// Upper is tested first, so a word with both bits gives UpperCase.
TMirrorCharCase CaseOf(uint32_t S, uint32_t Upper, uint32_t Lower) {
  if (Has(S, Upper)) return TMirrorCharCase::UpperCase;
  if (Has(S, Lower)) return TMirrorCharCase::LowerCase;
  return TMirrorCharCase::Normal;
}

uint32_t CaseBits(TMirrorCharCase C, uint32_t Upper, uint32_t Lower) {
  return C == TMirrorCharCase::UpperCase ? Upper : C == TMirrorCharCase::LowerCase ? Lower : 0;
}
} // namespace

void FillMirrorProps(TMirrorClass Class, uint32_t S, TMirrorProps& P) {
  P.Visible = Has(S, ws::Visible);
  P.Enabled = !Has(S, ws::Disabled);
  P.TabStop = Has(S, ws::TabStop);
  switch (Class) {
  case MC::Form:
    // Minimized wins when both bits are set; with neither, WindowState keeps the value it had.
    if (Has(S, ws::Minimize))
      P.WindowState = TMirrorWindowState::Minimized;
    else if (Has(S, ws::Maximize))
      P.WindowState = TMirrorWindowState::Maximized;
    if (Has(S, ws::Border)) P.BorderStyle = TMirrorBorderStyle::Single;
    P.IconMaximize = Has(S, ws::MaximizeBox);
    P.IconMinimize = Has(S, ws::MinimizeBox);
    // The system menu is only ever added.
    if (Has(S, ws::SysMenu)) P.IconSystemMenu = true;
    // This must follow the WS_BORDER test, so that a child form ends without a border even when
    // its word has both bits.
    if (Has(S, ws::Child)) P.BorderStyle = TMirrorBorderStyle::None;
    break;
  case MC::ListBox:
    P.Sorted = Has(S, lbs::Sort);
    P.MultiSelect = Has(S, lbs::MultipleSel);
    P.ExtendedSelect = Has(S, lbs::ExtendedSel);
    P.IntegralHeight = !Has(S, lbs::NoIntegralHeight);
    // The word only says that tab stops are used, not how wide they are, so a width of 10 is
    // filled in; without the bit TabWidth is not reset.
    if (Has(S, lbs::UseTabStops)) P.TabWidth = 10;
    if (Has(S, lbs::OwnerDrawFixed))
      P.ListStyle = TMirrorListStyle::OwnerDrawFixed;
    else if (Has(S, lbs::OwnerDrawVariable))
      P.ListStyle = TMirrorListStyle::OwnerDrawVariable;
    break;
  case MC::ComboBox:
    P.Sorted = Has(S, cbs::Sort);
    // The low two bits hold a number, not flags: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
    // CBS_DROPDOWNLIST 3. Has would find CBS_SIMPLE in a drop-down list too. A value of 0 leaves
    // ComboStyle unchanged.
    switch (S & 3) {
    case cbs::Simple: P.ComboStyle = TMirrorComboStyle::Simple; break;
    case cbs::DropDown: P.ComboStyle = TMirrorComboStyle::DropDown; break;
    case cbs::DropDownList: P.ComboStyle = TMirrorComboStyle::DropDownList; break;
    default: break;
    }
    // Owner drawing replaces the kind just read from the low bits, because ComboStyle holds one
    // value for both.
    if (Has(S, cbs::OwnerDrawFixed))
      P.ComboStyle = TMirrorComboStyle::OwnerDrawFixed;
    else if (Has(S, cbs::OwnerDrawVariable))
      P.ComboStyle = TMirrorComboStyle::OwnerDrawVariable;
    P.CharCase = CaseOf(S, cbs::UpperCase, cbs::LowerCase);
    break;
  case MC::Edit:
    FillEditCommon(S, P);
    P.PasswordChar = Has(S, es::Password) ? u'*' : 0;
    P.CharCase = CaseOf(S, es::UpperCase, es::LowerCase);
    break;
  case MC::Memo:
    FillEditCommon(S, P);
    P.WantReturns = Has(S, es::WantReturn);
    P.WordWrap = !Has(S, es::AutoHScroll);
    // The test for both bars comes first, as a word with both bits would also pass either single
    // test. With neither bit ScrollBars is unchanged.
    if (Has(S, ws::HScroll | ws::VScroll))
      P.ScrollBars = TMirrorScrollBars::Both;
    else if (Has(S, ws::VScroll))
      P.ScrollBars = TMirrorScrollBars::Vertical;
    else if (Has(S, ws::HScroll))
      P.ScrollBars = TMirrorScrollBars::Horizontal;
    break;
  case MC::ScrollBar: P.Vertical = Has(S, sbs::Vert); break;
  case MC::Static:
    // The type is a number in the low bits, so it is compared whole. SS_LEFT is 0, so a word
    // without type bits sets Left; a rectangle type sets only the colour and leaves Alignment
    // alone.
    switch (S & ss::LowTypeBits) {
    case ss::Left: P.Alignment = TMirrorAlignment::Left; break;
    case ss::Center: P.Alignment = TMirrorAlignment::Center; break;
    case ss::Right: P.Alignment = TMirrorAlignment::Right; break;
    case ss::BlackRect: P.StaticColor = TMirrorStaticColor::Black; break;
    case ss::GrayRect: P.StaticColor = TMirrorStaticColor::Grey; break;
    case ss::WhiteRect: P.StaticColor = TMirrorStaticColor::White; break;
    default: break;
    }
    P.ShowAccelChar = !Has(S, ss::NoPrefix);
    break;
  case MC::Other: break;
  }
}

// Starts from 0 and only adds bits, so a property without a matching line leaves no trace in the
// word. For a form, only the Single and Sizeable borders add a bit.
uint32_t DeriveMirrorStyle(TMirrorClass Class, const TMirrorProps& P, bool HasParent) {
  uint32_t s = 0;
  if (P.Visible) s |= ws::Visible;
  if (!P.Enabled) s |= ws::Disabled;
  if (P.TabStop) s |= ws::TabStop;
  if (HasParent) s |= ws::Child;
  switch (Class) {
  case MC::Form:
    if (P.WindowState == TMirrorWindowState::Minimized) s |= ws::Minimize;
    if (P.WindowState == TMirrorWindowState::Maximized) s |= ws::Maximize;
    if (P.BorderStyle == TMirrorBorderStyle::Single) s |= ws::Border;
    if (P.BorderStyle == TMirrorBorderStyle::Sizeable) s |= ws::ThickFrame;
    if (P.IconMaximize) s |= ws::MaximizeBox;
    if (P.IconMinimize) s |= ws::MinimizeBox;
    if (P.IconSystemMenu) s |= ws::SysMenu;
    break;
  case MC::ListBox:
    if (P.Sorted) s |= lbs::Sort;
    if (P.MultiSelect) s |= lbs::MultipleSel;
    if (P.ExtendedSelect) s |= lbs::ExtendedSel;
    if (!P.IntegralHeight) s |= lbs::NoIntegralHeight;
    // Any width other than 0 gives the same bit; a width of 25 filled back into a fresh record
    // becomes 10.
    if (P.TabWidth != 0) s |= lbs::UseTabStops;
    if (P.Columns != 0) s |= lbs::MultiColumn;
    if (P.ListStyle == TMirrorListStyle::OwnerDrawFixed) s |= lbs::OwnerDrawFixed;
    if (P.ListStyle == TMirrorListStyle::OwnerDrawVariable) s |= lbs::OwnerDrawVariable;
    break;
  case MC::ComboBox:
    if (P.Sorted) s |= cbs::Sort;
    switch (P.ComboStyle) {
    case TMirrorComboStyle::DropDown: s |= cbs::DropDown; break;
    case TMirrorComboStyle::Simple: s |= cbs::Simple; break;
    case TMirrorComboStyle::DropDownList: s |= cbs::DropDownList; break;
    // An owner-drawn combo box still needs a kind in the low bits, and gets CBS_DROPDOWNLIST. A
    // word of CBS_DROPDOWN with CBS_OWNERDRAWVARIABLE, filled and derived again, therefore returns
    // with CBS_DROPDOWNLIST.
    case TMirrorComboStyle::OwnerDrawFixed: s |= cbs::DropDownList | cbs::OwnerDrawFixed; break;
    case TMirrorComboStyle::OwnerDrawVariable:
      s |= cbs::DropDownList | cbs::OwnerDrawVariable;
      break;
    }
    s |= CaseBits(P.CharCase, cbs::UpperCase, cbs::LowerCase);
    break;
  case MC::Edit:
    s |= DeriveEditCommon(P);
    if (P.PasswordChar) s |= es::Password;
    s |= CaseBits(P.CharCase, es::UpperCase, es::LowerCase);
    break;
  case MC::Memo:
    s |= DeriveEditCommon(P);
    if (P.WantReturns) s |= es::WantReturn;
    if (!P.WordWrap) s |= es::AutoHScroll;
    if (P.ScrollBars == TMirrorScrollBars::Horizontal || P.ScrollBars == TMirrorScrollBars::Both)
      s |= ws::HScroll;
    if (P.ScrollBars == TMirrorScrollBars::Vertical || P.ScrollBars == TMirrorScrollBars::Both)
      s |= ws::VScroll;
    break;
  case MC::ScrollBar:
    if (P.Vertical) s |= sbs::Vert;
    break;
  case MC::Static:
    // Left needs no line, since SS_LEFT is 0.
    if (P.Alignment == TMirrorAlignment::Right) s |= ss::Right;
    if (P.Alignment == TMirrorAlignment::Center) s |= ss::Center;
    if (!P.ShowAccelChar) s |= ss::NoPrefix;
    break;
  case MC::Other: break;
  }
  return s;
}

// A word not derived yet stays 0: its first read derives it from every property, these
// included (a word of WS_VISIBLE alone would have lost WS_CHILD and the class's bits).
uint32_t StyleWithVisible(uint32_t Style, bool Visible) {
  if (!Style) return 0;
  return Visible ? Style | ws::Visible : Style & ~ws::Visible;
}
// The bit is the reverse of the argument: enabling clears WS_DISABLED.
uint32_t StyleWithEnabled(uint32_t Style, bool Enabled) {
  if (!Style) return 0;
  return Enabled ? Style & ~ws::Disabled : Style | ws::Disabled;
}
