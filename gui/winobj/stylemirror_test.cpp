/*
 * Checks the style mirror class by class, filling a property record from a word, deriving a word
 * from a record, or both. The cases centre on what is easy to break: which bit wins when two
 * compete, which properties stay as they were when no bit speaks for them, and which bits a
 * default record yields. Expected words are compared whole in most places, so an extra bit fails
 * the test as well as a lacking one.
 */
#include "gui/winobj/stylemirror.h"

#include <gtest/gtest.h>

namespace {
namespace ws = plat::ws;
namespace cbs = plat::cbs;
namespace es = plat::es;
namespace lbs = plat::lbs;
namespace sbs = plat::sbs;
namespace ss = plat::ss;
using MC = TMirrorClass;

// WS_CHILD goes only when WS_POPUP stands beside it; alone it is kept.
TEST(StyleMirror, WindowStyleWritesDropChildBesidePopup) {
  EXPECT_EQ(NormalizedWindowStyle(ws::Popup | ws::Child | ws::Visible), ws::Popup | ws::Visible);
  EXPECT_EQ(NormalizedWindowStyle(ws::Child | ws::Visible), ws::Child | ws::Visible);
}

TEST(StyleMirror, CommonBitsBothWays) {
  TMirrorProps p;
  FillMirrorProps(MC::Other, ws::Disabled | ws::TabStop, p);
  EXPECT_FALSE(p.Visible); // a style without WS_VISIBLE hides
  EXPECT_FALSE(p.Enabled);
  EXPECT_TRUE(p.TabStop);
  // The fill cleared Visible, so WS_VISIBLE is absent here, while WS_CHILD comes from the
  // HasParent argument and not from the record.
  EXPECT_EQ(DeriveMirrorStyle(MC::Other, p, true), ws::Disabled | ws::TabStop | ws::Child);
  EXPECT_EQ(StyleWithVisible(ws::Visible | ws::Child, false), ws::Child);
  EXPECT_EQ(StyleWithVisible(ws::Child, true), ws::Visible | ws::Child);
  EXPECT_EQ(StyleWithEnabled(ws::Child, false), ws::Child | ws::Disabled);
  EXPECT_EQ(StyleWithEnabled(ws::Child | ws::Disabled, true), ws::Child);
  // A word not derived yet is left for its first read.
  EXPECT_EQ(StyleWithVisible(0, true), 0u);
  EXPECT_EQ(StyleWithEnabled(0, false), 0u);
}

TEST(StyleMirror, ListBox) {
  TMirrorProps p;
  // Both owner-draw bits are set on purpose, to show which one is tested first.
  FillMirrorProps(MC::ListBox, lbs::NoIntegralHeight | lbs::Sort | lbs::UseTabStops |
                                   lbs::OwnerDrawFixed | lbs::OwnerDrawVariable, p);
  EXPECT_FALSE(p.IntegralHeight);
  EXPECT_TRUE(p.Sorted);
  EXPECT_EQ(p.TabWidth, 10);
  EXPECT_EQ(p.ListStyle, TMirrorListStyle::OwnerDrawFixed); // fixed wins
  TMirrorProps fresh;
  // ExtendedSelect is true in a fresh record and would add LBS_EXTENDEDSEL; with it off,
  // LBS_NOINTEGRALHEIGHT is the only class bit left.
  fresh.IntegralHeight = false;
  fresh.ExtendedSelect = false;
  EXPECT_EQ(DeriveMirrorStyle(MC::ListBox, fresh, false), ws::Visible | lbs::NoIntegralHeight);
  fresh.Columns = 2;
  EXPECT_TRUE(DeriveMirrorStyle(MC::ListBox, fresh, false) & lbs::MultiColumn);
}

TEST(StyleMirror, ComboBox) {
  struct Row {
    uint32_t Style;
    TMirrorComboStyle Expected;
  };
  const Row rows[] = {
      {cbs::Simple, TMirrorComboStyle::Simple},
      {cbs::DropDown, TMirrorComboStyle::DropDown},
      {cbs::DropDownList, TMirrorComboStyle::DropDownList},
      {0, TMirrorComboStyle::DropDownList}, // low bits 0: unchanged
      {cbs::DropDown | cbs::OwnerDrawVariable, TMirrorComboStyle::OwnerDrawVariable},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Style);
    TMirrorProps p;
    // The start value differs from the record's default, DropDown, so the row with style 0 can
    // pass only if the fill leaves ComboStyle alone.
    p.ComboStyle = TMirrorComboStyle::DropDownList;
    FillMirrorProps(MC::ComboBox, r.Style, p);
    EXPECT_EQ(p.ComboStyle, r.Expected);
  }
  TMirrorProps p;
  p.ComboStyle = TMirrorComboStyle::OwnerDrawFixed;
  p.CharCase = TMirrorCharCase::LowerCase;
  // WS_VISIBLE comes from the record's default, and CBS_DROPDOWNLIST accompanies the owner-draw
  // bit.
  EXPECT_EQ(DeriveMirrorStyle(MC::ComboBox, p, false),
            ws::Visible | cbs::DropDownList | cbs::OwnerDrawFixed | cbs::LowerCase);
}

TEST(StyleMirror, EditAndMemo) {
  TMirrorProps p;
  // With both case bits set, upper case has to win.
  FillMirrorProps(MC::Edit, ws::Visible | es::Password | es::ReadOnly | es::NoHideSel |
                                es::UpperCase | es::LowerCase, p);
  EXPECT_EQ(p.PasswordChar, u'*');
  EXPECT_TRUE(p.ReadOnly);
  EXPECT_FALSE(p.HideSelection);
  EXPECT_EQ(p.CharCase, TMirrorCharCase::UpperCase);
  // A default record hides the selection and is neither read-only nor a password field, so only
  // ES_AUTOVSCROLL is left of the edit bits.
  const uint32_t edit = DeriveMirrorStyle(MC::Edit, TMirrorProps{}, true);
  EXPECT_TRUE(edit & es::AutoVScroll);
  EXPECT_FALSE(edit & es::MultiLine);
  EXPECT_EQ(edit, ws::Visible | ws::Child | es::AutoVScroll);

  TMirrorProps m;
  FillMirrorProps(MC::Memo, ws::Visible | es::AutoHScroll | ws::HScroll | ws::VScroll, m);
  EXPECT_FALSE(m.WordWrap);
  // WantReturns starts as true, so this shows that a lacking ES_WANTRETURN clears it.
  EXPECT_FALSE(m.WantReturns);
  EXPECT_EQ(m.ScrollBars, TMirrorScrollBars::Both);
  // The word returns with ES_AUTOVSCROLL added, though the style filled in did not have it.
  EXPECT_EQ(DeriveMirrorStyle(MC::Memo, m, false),
            ws::Visible | es::AutoVScroll | es::AutoHScroll | ws::HScroll | ws::VScroll);
  TMirrorProps none;
  FillMirrorProps(MC::Memo, ws::Visible, none);
  EXPECT_EQ(none.ScrollBars, TMirrorScrollBars::None); // neither bit: unchanged
}

TEST(StyleMirror, FormScrollBarAndStatic) {
  TMirrorProps f;
  FillMirrorProps(MC::Form, ws::Minimize | ws::Maximize | ws::Border, f);
  EXPECT_EQ(f.WindowState, TMirrorWindowState::Minimized);
  EXPECT_EQ(f.BorderStyle, TMirrorBorderStyle::Single);
  EXPECT_FALSE(f.IconMaximize);
  EXPECT_FALSE(f.IconMinimize);
  EXPECT_TRUE(f.IconSystemMenu); // never removed
  // The same record is filled a second time, with neither WS_MINIMIZE nor WS_MAXIMIZE, to show
  // that the earlier window state survives while the border is replaced.
  FillMirrorProps(MC::Form, ws::Child, f);
  EXPECT_EQ(f.BorderStyle, TMirrorBorderStyle::None);
  EXPECT_EQ(f.WindowState, TMirrorWindowState::Minimized); // otherwise unchanged
  // The default border is Sizeable, which gives WS_THICKFRAME, and the three title bar icons are
  // on by default.
  TMirrorProps sizeable;
  EXPECT_EQ(DeriveMirrorStyle(MC::Form, sizeable, false),
            ws::Visible | ws::ThickFrame | ws::MaximizeBox | ws::MinimizeBox | ws::SysMenu);

  TMirrorProps s;
  FillMirrorProps(MC::ScrollBar, sbs::Vert, s);
  EXPECT_TRUE(s.Vertical);
  // WS_VISIBLE is absent because the fill from SBS_VERT alone cleared Visible.
  EXPECT_EQ(DeriveMirrorStyle(MC::ScrollBar, s, false), sbs::Vert);

  struct Row {
    uint32_t Style;
    TMirrorAlignment Align;
    TMirrorStaticColor Color;
  };
  // The rectangle rows expect Left, the default, because a colour type does not touch Alignment.
  const Row rows[] = {
      {ss::Center, TMirrorAlignment::Center, TMirrorStaticColor::Unchanged},
      {ss::Right, TMirrorAlignment::Right, TMirrorStaticColor::Unchanged},
      {ss::GrayRect, TMirrorAlignment::Left, TMirrorStaticColor::Grey},
      {ss::WhiteRect | ss::NoPrefix, TMirrorAlignment::Left, TMirrorStaticColor::White},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Style);
    TMirrorProps t;
    FillMirrorProps(MC::Static, r.Style, t);
    EXPECT_EQ(t.Alignment, r.Align);
    EXPECT_EQ(t.StaticColor, r.Color);
    EXPECT_EQ(t.ShowAccelChar, !(r.Style & ss::NoPrefix));
  }
  TMirrorProps t;
  // Right alignment and the lack of an accelerator mark each add their own bit to the default
  // WS_VISIBLE.
  t.Alignment = TMirrorAlignment::Right;
  t.ShowAccelChar = false;
  EXPECT_EQ(DeriveMirrorStyle(MC::Static, t, false), ws::Visible | ss::Right | ss::NoPrefix);
}

} // namespace
