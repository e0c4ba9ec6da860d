/*
 * Adds what three controls need beyond their base classes: mouse tracking for a flat button, a
 * pair of stacked buttons, and a check list whose items outlive its window. The check list holds
 * the master copy of its items and sends the window their texts alone; check states, enabled flags
 * and header marks just cause a repaint.
 */
#include "gui/vcl/comctrls.h"

#include "platform/gdicalls.h"

// ---- TSpeedButton ----

void TSpeedButton::Dispatch(TMessage& M) {
  if (M.Msg == CM_MOUSEENTER || M.Msg == CM_MOUSELEAVE) {
    FMouseInControl = M.Msg == CM_MOUSEENTER;
    // Only a flat face follows the mouse; a raised one is redrawn by whoever draws it hot.
    if (Flat && Enabled()) Invalidate();
  }
  TGraphicControl::Dispatch(M);
}

// ---- TSpinButton ----

TSpinButton::TSpinButton(TComponent* AOwner)
    : TWinControl(AOwner), FUpButton(new TSpeedButton(this)), FDownButton(new TSpeedButton(this)) {
  FUpButton->SetParent(this);
  FDownButton->SetParent(this);
  // Comes last, because it also places the two buttons.
  SetBounds(0, 0, 20, 25);
}

void TSpinButton::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  const int32_t half = AHeight / 2;
  FUpButton->SetBounds(0, 0, AWidth, half);
  // The lower button takes the odd pixel: a height of 25 splits into 12 and 13.
  FDownButton->SetBounds(0, half, AWidth, AHeight - half);
}

// ---- TCheckListBox ----

int32_t TCheckListBox::AddItem(const std::u16string& Text) {
  FItems.push_back({Text});
  // Without a window the text waits in FItems until CreateWnd sends it.
  if (FHandle)
    plat::SendWindowMsg(FHandle, plat::lb::AddString, 0, reinterpret_cast<intptr_t>(Text.c_str()));
  return Count() - 1;
}

void TCheckListBox::SetState(int32_t Index, TCheckBoxState Value) {
  FItems.at(Index).State = Value;
  Invalidate();
}

void TCheckListBox::SetItemEnabled(int32_t Index, bool Value) {
  FItems.at(Index).Enabled = Value;
  Invalidate();
}

void TCheckListBox::SetHeader(int32_t Index, bool Value) {
  FItems.at(Index).Header = Value;
  Invalidate();
}

void TCheckListBox::CreateParams(TCreateParams& P) {
  TSystemControl::CreateParams(P);
  P.WinClassName = u"LISTBOX";
  // HasStrings makes the owner-drawn list box copy each text; without it the box would keep the
  // bare pointer as item data.
  P.Style |= plat::lbs::Notify | plat::lbs::OwnerDrawFixed | plat::lbs::HasStrings |
             plat::lbs::NoIntegralHeight | plat::ws::VScroll;
}

void TCheckListBox::CreateWnd() {
  TSystemControl::CreateWnd();
  for (const TItem& i : FItems)
    plat::SendWindowMsg(FHandle, plat::lb::AddString, 0, reinterpret_cast<intptr_t>(i.Text.c_str()));
}
