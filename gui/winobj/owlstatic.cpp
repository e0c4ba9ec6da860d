/*
 * Implements the static text control: its creation, the exchange of its caption with a transfer
 * buffer, and the translation between its properties and the mirror record. FTextLen sizes the
 * transfer item only and does not limit the caption. Automatic sizing is switched off on
 * construction and again after a template style, so that a new caption leaves the bounds alone.
 */
#include "gui/winobj/owlstatic.h"
#ifdef _WIN32
namespace {
namespace ws = plat::ws;
} // namespace

TOWLStatic::TOWLStatic(TComponent* AOwner) : TOWLControl<TStaticText>(AOwner) { SetAutoSize(false); }

TOWLStatic* TOWLStatic::CreateByData(TWinControl* AParent, int32_t AnId, const std::u16string& ATitle,
                                     int32_t X, int32_t Y, int32_t W, int32_t H, int32_t ATextLen) {
  auto* s = NewByData<TOWLStatic>(AParent, AnId, X, Y, W, H);
  s->AddStyle(ws::Child | ws::Visible | ws::Group);
  s->SetCaption(ATitle);
  s->FTextLen = ATextLen;
  return s;
}

TOWLStatic* TOWLStatic::CreateResource(TWinControl* AParent, int32_t ID, int32_t ATextLen) {
  // The first function sets the text length from the argument; the second copies caption and
  // window style from O, but not O's text length.
  return NewResource<TOWLStatic>(
      AParent, ID, [ATextLen](TOWLStatic& S) { S.FTextLen = ATextLen; },
      [](TOWLStatic& S, TOWLStatic& O) {
        S.SetCaption(O.Caption());
        S.SetWindowStyle(O.WindowStyle());
      });
}

TOWLStatic* TOWLStatic::InitForCommonDialog(TComponent* AOwner, int32_t ID) {
  return NewForCommonDialog<TOWLStatic>(AOwner, ID);
}

TOWLStatic* TOWLStatic::GetResource(TComponent* AOwner, int32_t ID, int32_t ATextLen) {
  TOWLStatic* s = ::GetResource<TOWLStatic>(AOwner, ID);
  if (s) s->FTextLen = ATextLen;
  return s;
}

int32_t TOWLStatic::GetText(char16_t* ATextString, int32_t MaxChars) {
  return CopyTextInto(ATextString, Caption(), MaxChars);
}

uint16_t TOWLStatic::Transfer(void* DataPtr, uint16_t TransferFlag) {
  if (!DataPtr) return 0;
  // A negative length counts as 0, which still leaves room for the terminator.
  const int32_t len = std::max(FTextLen, 0);
  if (TransferFlag == tdGetData) GetText(static_cast<char16_t*>(DataPtr), len);
  // The item is read only within its own length.
  if (TransferFlag == tdSetData) SetCaption(TransferText(DataPtr, static_cast<size_t>(len) + 1));
  // The size is answered whatever the flag: a length of 10 gives 2 × 11 = 22 bytes.
  return StaticTransferSize(len);
}

void TOWLStatic::ApplyTemplateStyle(uint32_t Style, const std::u16string&) {
  SetWindowStyle(Style);
  SetAutoSize(false);
}

void TOWLStatic::ApplyTemplateText(uint32_t, const std::u16string&, const std::u16string& Text) {
  SetCaption(Text);
  // With length 0 a get writes just the terminator, until SetTextLen allows more.
  FTextLen = 0;
  EnableTransfer();
}

void TOWLStatic::ReadProps(TMirrorProps& P) {
  TOWLObject::ReadProps(P);
  // Indexed by the numeric value of Alignment, so the entries must stay in the order of
  // TAlignment.
  static const TMirrorAlignment align[] = {TMirrorAlignment::Left, TMirrorAlignment::Right,
                                           TMirrorAlignment::Center};
  P.Alignment = align[static_cast<int>(Alignment)];
  P.ShowAccelChar = ShowAccelChar;
}

void TOWLStatic::WriteProps(const TMirrorProps& P) {
  TOWLObject::WriteProps(P);
  Alignment = P.Alignment == TMirrorAlignment::Center  ? TAlignment::taCenter
              : P.Alignment == TMirrorAlignment::Right ? TAlignment::taRightJustify
                                                       : TAlignment::taLeftJustify;
  switch (P.StaticColor) {
  case TMirrorStaticColor::Black: SetColor(clBlack); break;
  case TMirrorStaticColor::Grey: SetColor(clGray); break;
  case TMirrorStaticColor::White: SetColor(clWhite); break;
  case TMirrorStaticColor::Unchanged: break;
  }
  ShowAccelChar = P.ShowAccelChar;
  // Comes last, so that the window is rebuilt with all the new properties in place.
  RecreateWnd();
}

void TOWLStatic::Dispatch(TMessage& M) {
  // WParam carries the replaced control and LParam its successor, both as TControl pointers. A
  // successor that is not a window control clears the focus control, since the cast gives nil. The
  // message stops here and does not reach the base.
  if (M.Msg == WOM_CONTROLREPLACED) {
    if (reinterpret_cast<TControl*>(M.WParam) == FocusControl())
      SetFocusControl(dynamic_cast<TWinControl*>(reinterpret_cast<TControl*>(M.LParam)));
    return;
  }
  TOWLControl<TStaticText>::Dispatch(M);
}
#endif
