// The themed procedures of buttons and check lists: bit-button faces from the reflected
// owner-draw message, speed buttons (tool-bar parts when flat, spin parts inside a spin
// button) and the items of check list boxes, painted through the theme services.
#include <algorithm>

#include "gui/styling/win32/themedprocs_win32.h"
#include "gui/vcl/comctrls.h"
#include "platform/gdicalls.h"
#include "platform/menucalls.h"
#include "platform/themecalls.h"
#include "platform/winctl.h"
#include "platform/wndpaint.h"

using plat::TThemedElement;

namespace {

uint32_t ButtonReadingFlags(const TControl* Control) { return ReadingOrderFlags(Control, true); }

// The control's bounds on the screen: its window, or for a graphic control its place on the
// parent's client area.
bool ScreenBounds(TControl* Control, TRect& R) {
  // A windowed control answers from its own window alone; without a handle the result is false and
  // no place on the parent is tried.
  if (auto* w = dynamic_cast<TWinControl*>(Control))
    return w->HandleAllocated() && plat::WindowRect(w->Handle(), R);
  TWinControl* parent = Control->Parent();
  if (!parent || !parent->HandleAllocated()) return false;
  // A graphic control's Left and Top count from the parent's client area, so with that area's
  // corner at (200, 100) on the screen a control at (10, 50) of 40 by 30 gives {210, 150, 250,
  // 180}.
  const TPoint p = plat::ClientToScreenOf(parent->Handle(), {Control->Left(), Control->Top()});
  R = {p.X, p.Y, p.X + Control->Width(), p.Y + Control->Height()};
  return true;
}

// Asks where the cursor is at the moment of painting and keeps no state, so a hot look shows or
// goes only when something repaints the button. A control without bounds counts as not under the
// cursor.
bool CursorOver(TControl* Control) {
  TRect r;
  if (!ScreenBounds(Control, r)) return false;
  return r.Contains(plat::CursorPos());
}

// What a themed face draws of a bit button or a speed button.
struct TFace {
  TBitmap* Glyph;
  int32_t NumGlyphs;
  int32_t Cell; // the glyph cell drawn
  TButtonLayout Layout;
  int32_t Margin, Spacing;
  bool Flat;
};

// The two kinds learn that they are pressed in different ways: a speed button from its own State,
// a bit button from Part, which was worked out from the draw record. Another control gets an empty
// face that still lets its caption be drawn.
TFace FaceOf(TControl* Button, TThemedButtonPart Part) {
  if (auto* s = dynamic_cast<TSpeedButton*>(Button))
    return {&s->Glyph(), s->NumGlyphs,
            GlyphCellIndex(TGlyphButtonKind::SpeedButton, s->NumGlyphs, s->Enabled(),
                           s->State == TButtonState::bsDown, s->State == TButtonState::bsExclusive),
            s->Layout, s->Margin, s->Spacing, s->Flat};
  auto* b = dynamic_cast<TBitBtn*>(Button);
  if (!b) return {nullptr, 1, 0, TButtonLayout::blGlyphLeft, -1, 0, false};
  return {&b->Glyph(), b->NumGlyphs,
          GlyphCellIndex(TGlyphButtonKind::BitButton, b->NumGlyphs, b->Enabled(),
                         Part == tbpPressed, false),
          b->Layout, b->Margin, b->Spacing, false};
}

void DrawFaceText(void* DC, const std::u16string& Text, TRect R, uint32_t Flags, TColor Color) {
  plat::IGdi& gdi = plat::Gdi();
  const uint32_t oldColor = gdi.SetTextColor(DC, ColorToRGB(Color));
  const int32_t oldMode = gdi.SetBkMode(DC, plat::BkTransparent);
  gdi.DrawTextW(DC, Text.c_str(), static_cast<int32_t>(Text.size()), R, Flags);
  gdi.SetBkMode(DC, oldMode);
  gdi.SetTextColor(DC, oldColor);
}

// ---- Bit buttons ----

void DrawThemedBitBtn(TBitBtn* Button, const plat::TDrawItemRec& Item) {
  uint32_t state = Item.itemState;
  if (CursorOver(Button)) state |= OdsHot;
  DrawThemedButton(Button, BitBtnPart(Button->Enabled(), state, Button->ActsAsDefault()),
                   (state & OdsFocus) != 0, Item.rcItem, Item.hDC);
}

// ---- Speed buttons ----

void PaintThemedSpeedButton(TSpeedButton* Button, void* DC) {
  // The button has no window of its own, so what lies under it is painted first; the themed face
  // may leave parts of it showing.
  TThemeManager::PerformEraseBackground(Button, DC);
  const bool hot = CursorOver(Button);
  if (auto* spin = dynamic_cast<TSpinButton*>(Button->Parent())) {
    plat::Themes().DrawElement(
        DC,
        SpinElement(Button == spin->DownButton(), Button->Enabled(),
                    Button->State == TButtonState::bsDown, hot),
        Button->ClientRect());
    return;
  }
  const bool down =
      Button->State == TButtonState::bsDown || Button->State == TButtonState::bsExclusive;
  // A flat button goes by its own mouse tracking, not by the cursor, which keeps the look in step
  // with the repaints the control makes for itself.
  const TThemedButtonPart part =
      SpeedButtonPart(Button->Enabled(), down, Button->Flat ? Button->MouseInControl() : hot);
  DrawThemedButton(Button, part, false, Button->ClientRect(), DC);
}

// ---- Check list boxes ----

// The strip of an item's check box: the cell and a pixel either side.
int32_t CheckStripWidth() { return CheckBoxCellSize().X + 2; }

// The item's background: the canvas's brush, or the parent's background where the group
// box is transparent.
void DrawItemBackground(TCheckListBox* List, void* DC, const TRect& R, bool Selected) {
  // FillRect paints with the canvas, so the caller must already have given it the device context
  // and brush. A selected item is filled even with the parent's colour, or the highlight would be
  // missing.
  if (!List->ParentColor() || Selected) {
    List->Canvas().FillRect(R);
    return;
  }
  plat::IGdi& gdi = plat::Gdi();
  const int32_t saved = gdi.SaveDC(DC);
  // The parent may paint beyond the item, so the clip keeps it off the neighbouring rows;
  // restoring the saved state lifts the clip again for the text and focus frame.
  gdi.IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
  DrawParentBackgroundOrErase(List, DC, TThemedElement::tbGroupBoxNormal, true, &R);
  gdi.RestoreDC(DC, saved);
}

void DrawThemedCheckListItem(TCheckListBox* List, const plat::TDrawItemRec& Item) {
  if (List->Count() == 0) return;
  void* dc = Item.hDC;
  // For an empty list the system sends an itemID of all ones, which becomes -1 here and fails the
  // range check.
  const auto index = static_cast<int32_t>(Item.itemID);
  const bool valid = index >= 0 && index < List->Count();
  const bool rightToLeft = List->BiDiMode == TBiDiMode::bdRightToLeft;
  const bool header = valid && List->Header(index);
  const bool selected = (Item.itemState & OdsSelected) && valid;
  TRect r = header ? Item.rcItem : CheckListTextRect(Item.rcItem, CheckStripWidth(), rightToLeft);

  TCanvas& canvas = List->Canvas();
  // The canvas borrows the message's device context for this one item and lets go of it at the
  // end, so a path added below must not return before that.
  canvas.SetHandle(dc);
  canvas.Font().Assign(List->Font());
  canvas.Brush().Color = List->Color();
  // These colours come first so that later ones win: a selected header ends in its header colours,
  // and a selected but disabled item has grey text on the highlight.
  if (selected) {
    canvas.Brush().Color = clHighlight;
    canvas.Font().Color = clHighlightText;
  }
  if (!valid) {
    DrawItemBackground(List, dc, r, selected);
  } else {
    if (header) {
      canvas.Font().Color = List->HeaderColor;
      canvas.Brush().Color = List->HeaderBackgroundColor;
    } else {
      const bool enabled = List->Enabled() && List->ItemEnabled(index);
      plat::Themes().DrawElement(
          dc, CheckBoxElement(List->State(index), enabled),
          CheckListCellRect(Item.rcItem, CheckStripWidth(), CheckBoxCellSize(), rightToLeft));
      if (!List->ItemEnabled(index)) canvas.Font().Color = clGrayText;
    }
    // The handler gets the row without the check box, which is already drawn, and paints
    // background and text itself. An owner-drawn list without a handler falls through to the
    // standard drawing.
    if (List->Style != TListBoxStyle::lbStandard && List->OnDrawItem) {
      List->OnDrawItem(List, index, r, Item.itemState);
    } else {
      DrawItemBackground(List, dc, r, selected);
      plat::Gdi().SetBkMode(dc, plat::BkTransparent);
      TRect text = r;
      (rightToLeft ? text.Right : text.Left) += rightToLeft ? -2 : 2;
      if (!List->OnDrawCheckListItem || List->OnDrawCheckListItem(List, index, text, Item.itemState)) {
        const plat::TFontHandle old = plat::SelectFontInto(dc, canvas.Font().Handle());
        DrawFaceText(dc, List->Item(index), text,
                     plat::DtSingleLine | plat::DtVCenter | plat::DtNoPrefix |
                         ButtonReadingFlags(List),
                     canvas.Font().Color);
        plat::SelectFontInto(dc, old);
      }
    }
  }
  // The frame is drawn by inverting, so it comes last, over the final colours.
  if (Item.itemState & OdsFocus) plat::Gdi().DrawFocusRect(dc, r);
  canvas.SetHandle(nullptr);
}

} // namespace

// R begins as the whole face and is narrowed to the theme's content rectangle, within which glyph,
// caption and focus frame are placed. The font is selected before measuring, because layout needs
// the size of the caption as it will be drawn.
void DrawThemedButton(TControl* Button, TThemedButtonPart Part, bool Focused, TRect R,
                      void* DC) {
  plat::IGdi& gdi = plat::Gdi();
  const TFace face = FaceOf(Button, Part);
  const TThemedElement element = ButtonFaceElement(Part, face.Flat);
  plat::Themes().DrawElement(DC, element, R);
  R = plat::Themes().ContentRect(DC, element, R);

  const bool hasGlyph = face.Glyph && !face.Glyph->Empty() && face.NumGlyphs > 0;
  const TPoint glyph = hasGlyph ? TPoint{face.Glyph->Width() / face.NumGlyphs, face.Glyph->Height()}
                                : TPoint{};
  const std::u16string caption = Button->Caption();
  const uint32_t reading = ButtonReadingFlags(Button);
  const plat::TFontHandle oldFont = plat::SelectFontInto(DC, Button->Font().Handle());
  TPoint text{};
  if (!caption.empty()) {
    TRect bounds{0, 0, R.Width(), 0};
    gdi.DrawTextW(DC, caption.c_str(), static_cast<int32_t>(caption.size()), bounds,
                  plat::DtCalcRect | reading);
    text = {bounds.Width(), bounds.Height()};
  }
  const TButtonContentLayout at =
      LayoutButtonContent(R, glyph, text, face.Layout, face.Margin, face.Spacing, reading);

  if (!caption.empty())
    DrawFaceText(DC, caption, at.CaptionRect, plat::DtCenter | plat::DtVCenter | reading,
                 Button->Enabled() ? Button->Font().Color : clGrayText);
  // The source starts at the cell's index times its width, so cell 2 of 8 pixels is taken from x =
  // 16. Pixels in the transparent colour leave the face visible.
  if (hasGlyph)
    gdi.TransparentBlt(DC, at.GlyphPos.X, at.GlyphPos.Y, glyph.X, glyph.Y,
                       face.Glyph->Canvas().Handle(), face.Cell * glyph.X, 0, glyph.X, glyph.Y,
                       face.Glyph->TransparentColor());
  if (Focused) {
    gdi.SetTextColor(DC, 0);
    gdi.DrawFocusRect(DC, R);
  }
  plat::SelectFontInto(DC, oldFont);
}

// A case that returns has consumed the message; one that breaks hands it on to the rest of the
// list. When ThemedMessageDone answers true, the message is finished and no case is looked at.
void ButtonControlWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ThemedMessageDone(List, Control, Message)) return;
  switch (Message.Msg) {
  // Claims the erasing without painting; the background is drawn with the item or the colour
  // message instead, so the button is not filled twice.
  case plat::wm::EraseBkgnd:
    Message.Result = 1;
    return;
  case plat::wm::KeyDown:
  case plat::wm::SysKeyDown:
  case CN_KEYDOWN:
    ShowKeyboardCues(Control, Message);
    break;
  case CM_MOUSEENTER:
  case CM_MOUSELEAVE:
    if (dynamic_cast<TBitBtn*>(Control)) Control->Invalidate();
    break;
  case CN_DRAWITEM: {
    // Without its record there is nothing to draw on: the control decides.
    if (!Message.LParam) break;
    const auto& item = *reinterpret_cast<const plat::TDrawItemRec*>(Message.LParam);
    DrawParentBackgroundOrErase(Control, item.hDC, TThemedElement::tbPushButtonNormal, true,
                                &item.rcItem);
    if (auto* b = dynamic_cast<TBitBtn*>(Control)) {
      DrawThemedBitBtn(b, item);
      return;
    }
    break;
  }
  case CN_CTLCOLORBTN:
  case CN_CTLCOLORSTATIC: {
    const TRect whole = Control->ClientRect();
    DrawParentBackgroundOrErase(Control, reinterpret_cast<void*>(Message.WParam),
                                TThemedElement::teNone, false, &whole);
    // The null brush keeps the system from filling over the background just painted.
    Message.Result = reinterpret_cast<intptr_t>(plat::Gdi().GetStockObject(plat::StockNullBrush));
    return;
  }
  default:
    break;
  }
  List.DispatchMessage(Control, Message);
}

void SpeedButtonWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ThemedMessageDone(List, Control, Message)) return;
  auto* button = dynamic_cast<TSpeedButton*>(Control);
  switch (Message.Msg) {
  case plat::wm::Paint:
    if (!button || !Message.WParam) break;
    PaintThemedSpeedButton(button, reinterpret_cast<void*>(Message.WParam));
    Message.Result = 0;
    return;
  case CM_MOUSEENTER:
  case CM_MOUSELEAVE:
    // A flat button is left out because the control redraws itself on these messages, and a
    // disabled one because its look does not change with the mouse.
    if (button && button->Enabled() && !button->Flat) button->Invalidate();
    break;
  default:
    break;
  }
  List.DispatchMessage(Control, Message);
}

void CheckListBoxWindowProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (ThemedMessageDone(List, Control, Message)) return;
  auto* list = dynamic_cast<TCheckListBox*>(Control);
  switch (Message.Msg) {
  case plat::wm::EraseBkgnd:
    if (!Control->ParentColor()) break;
    DrawParentBackgroundOrErase(Control, reinterpret_cast<void*>(Message.WParam),
                                TThemedElement::tbGroupBoxNormal, true, nullptr);
    Message.Result = 1;
    return;
  case plat::lb::SetItemHeight:
    // Only the height in the message is raised, and it then travels on to the control: asked for 1
    // with a 13 pixel cell, the list gets 15. Owner-drawn lists keep the height they ask for.
    if (list && list->Style == TListBoxStyle::lbStandard)
      Message.LParam = CheckListItemHeight(static_cast<int32_t>(Message.LParam),
                                           CheckBoxCellSize().Y);
    break;
  case CN_DRAWITEM:
    if (!list || !Message.LParam) break;
    DrawThemedCheckListItem(list, *reinterpret_cast<const plat::TDrawItemRec*>(Message.LParam));
    Message.Result = 1;
    return;
  default:
    break;
  }
  List.DispatchMessage(Control, Message);
}
