/*
 * Builds push buttons from explicit data, from a dialog template or from an existing control, and
 * decides what a click does. ApplyTemplateText turns a standard ID into kind and caption and gives
 * a "BorBtn" its size and glyph. FClickedByKeyboard tells keyboard clicks from others: Dispatch
 * and DialogChar raise it while a dialog key is handled, and Click then reports to the owner
 * instead of running the click. If the owner answers by calling Click again, the flag is already
 * down and the ordinary click runs.
 */
#include "gui/winobj/owlbutton.h"
#ifdef _WIN32
#include "core/strnum.h"
#include "core/zyxstr.h"
#include "gui/vcl/forms.h"
#include "platform/dlgres.h"

namespace {
namespace ws = plat::ws;
constexpr int32_t IDHELP = 9, IDHELP_ALT = 998, GlyphIdBase = 1000;
constexpr int32_t BorBtnMinWidth = 65, BorBtnMinHeight = 40;
constexpr uint32_t RT_BITMAP = 2;
constexpr uint32_t MouseButtons[] = {plat::vk::LButton, plat::vk::RButton, plat::vk::MButton};

// Down is the state query to use, so one test serves both the thread's key state and the
// asynchronous one.
bool AnyMouseButton(bool (*Down)(uint32_t)) {
  for (uint32_t b : MouseButtons)
    if (Down(b)) return true;
  return false;
}

// Clears a flag when the scope ends, also by an exception.
struct TFlagScope {
  // Held by reference, so the flag must outlive the scope. The destructor writes false and not the
  // earlier value: an inner scope on the same flag lowers it for the outer one too.
  bool& Flag;
  explicit TFlagScope(bool& F) : Flag(F) { Flag = true; }
  ~TFlagScope() { Flag = false; }
};
} // namespace

// Kind and Caption are written only on a match; after false they hold whatever the caller put
// there.
bool StandardButton(int32_t Id, TBitBtnKind& Kind, std::u16string& Caption) {
  struct TRow {
    int32_t Id;
    TBitBtnKind Kind;
    const char16_t* Caption;
  };
  static const TRow rows[] = {{1, TBitBtnKind::bkOK, u"OK"},          {2, TBitBtnKind::bkCancel, u"Cancel"},
                              {3, TBitBtnKind::bkAbort, u"&Abort"},   {4, TBitBtnKind::bkRetry, u"&Retry"},
                              {5, TBitBtnKind::bkIgnore, u"&Ignore"}, {6, TBitBtnKind::bkYes, u"&Yes"},
                              {7, TBitBtnKind::bkNo, u"&No"},         {IDHELP, TBitBtnKind::bkHelp, u"Help"}};
  if (Id == IDHELP_ALT) Id = IDHELP;
  for (const TRow& r : rows)
    if (r.Id == Id) {
      Kind = r.Kind;
      Caption = r.Caption;
      return true;
    }
  return false;
}

TOWLButton::TOWLButton(TComponent* AOwner) : TOWLControl<TBitBtn>(AOwner) {}

TOWLButton* TOWLButton::CreateByData(TWinControl* AParent, int32_t AnId, const std::u16string& ATitle,
                                     int32_t X, int32_t Y, int32_t W, int32_t H, bool IsDefault) {
  auto* b = NewByData<TOWLButton>(AParent, AnId, X, Y, W, H);
  b->AddStyle(ws::Child | ws::Visible | ws::Group | ws::TabStop |
              (IsDefault ? plat::bs::DefPushButton : 0));
  // The style must be complete by now, because ApplyTemplateText derives Default from its type
  // bits. A standard ID overrides the title: ID 6 with "Sure" ends up as "&Yes".
  b->ApplyTemplateText(b->WindowStyle(), u"button", ATitle);
  return b;
}

TOWLButton* TOWLButton::CreateResource(TWinControl* AParent, int32_t ID) {
  return NewResource<TOWLButton>(
      AParent, ID, [](TOWLButton&) {},
      [](TOWLButton& B, TOWLButton& O) {
        // The kind goes first: choosing it also sets properties such as ModalResult, and the old
        // button's own values have to win.
        B.SetKind(O.Kind());
        B.SetCaption(O.Caption());
        B.ModalResult = O.ModalResult;
        B.Cancel = O.Cancel;
        B.Default = O.Default;
        B.Glyph().Assign(O.Glyph());
        B.Layout = O.Layout;
        B.Margin = O.Margin;
        B.NumGlyphs = O.NumGlyphs;
        B.Spacing = O.Spacing;
        B.SetWindowStyle(O.WindowStyle());
      });
}

TOWLButton* TOWLButton::InitForCommonDialog(TComponent* AOwner, int32_t ID) {
  return NewForCommonDialog<TOWLButton>(AOwner, ID);
}

void TOWLButton::ApplyTemplateStyle(uint32_t Style, const std::u16string& ClassName) {
  SetWindowStyle(IsClass(ClassName, u"BorBtn") ? Style & ~BorClassBits : Style);
}

void TOWLButton::ApplyTemplateText(uint32_t Style, const std::u16string& ClassName,
                                   const std::u16string& Text) {
  SetCaption(Text);
  // The stored ID itself changes, so the WM_COMMAND of a keyboard click and the glyph lookup use 9
  // as well.
  if (FAttr.Id == IDHELP_ALT) FAttr.Id = IDHELP;
  TBitBtnKind kind;
  std::u16string caption;
  if (StandardButton(FAttr.Id, kind, caption)) {
    int32_t topic;
    // The caption is still the template's text and is replaced below, so the number must be read
    // before that. "1000" gives a topic; "Help" does not parse and leaves HelpContext alone.
    if (FAttr.Id == IDHELP && TryParseInt(TrimView(Caption()), topic)) {
      // The dialog takes the topic; any other framework parent leaves it to the button.
      auto* owner = dynamic_cast<TOWLObject*>(OWLParent());
      // Without an OWLParent the topic is stored nowhere.
      if (!(owner && owner->TakeHelpTopicFromButton(static_cast<uint16_t>(topic))) && OWLParent()) {
        HelpContext = topic;
        if (Parent()) Parent()->HelpContext = topic;
      }
    }
    SetKind(kind);
    SetCaption(caption);
  }
  // Set after SetKind, so that the style and not the kind decides. The button type is a number in
  // the masked bits, hence the comparison of the whole field.
  Default = (Style & plat::bs::TypeMask) == plat::bs::DefPushButton;
  Cancel = false;
  if (IsClass(ClassName, u"BorBtn")) {
    // The minimum comes before the glyph, which can only enlarge the button further: a 72 x 16
    // bitmap on a button of 65 x 40 gives 72 x 40.
    SetBounds(Left(), Top(), std::max(Width(), BorBtnMinWidth), std::max(Height(), BorBtnMinHeight));
    LoadBorGlyph();
  }
  FClickedByKeyboard = false;
}

void TOWLButton::LoadBorGlyph() {
  // ID 22 looks for bitmap 1022. If it is missing or its size cannot be read, margin and bounds
  // stay as they were.
  auto dib = plat::FindModuleResource(RT_BITMAP, static_cast<uint32_t>(FAttr.Id + GlyphIdBase));
  int32_t w, h;
  if (!dib || !plat::PackedDibSize(*dib, w, h)) return;
  Margin = 0;
  SetBounds(Left(), Top(), std::max(Width(), w), std::max(Height(), h));
  // The glyph gets the button's size, but the bitmap is drawn at its own w x h in the top left
  // corner.
  if (Glyph().SetSize(Width(), Height()))
    plat::StretchPackedDib(Glyph().Canvas().Handle(), TRect{0, 0, w, h}, *dib);
}

void TOWLButton::Click() {
  if (FClickedByKeyboard) {
    // Lowered before the command goes out, or a Click made by the owner's handler would send
    // another command instead of clicking.
    FClickedByKeyboard = false;
    if (CanFocus()) SetFocus();
    if (TWinControl* owner = OWLParent())
      SendToControl(owner, plat::wm::Command, static_cast<uint32_t>(FAttr.Id) & 0xFFFF,
                    reinterpret_cast<intptr_t>(HandleAllocated() ? Handle() : nullptr));
    return;
  }
  // OnClick does not run for a help button; a keyboard click has already been reported above.
  if (Kind() == TBitBtnKind::bkHelp) return;
  TCustomForm* form = GetParentForm(this);
  // The inherited click may pass the button's ModalResult to the form. Putting the former value
  // back keeps a modal form open.
  const int32_t saved = form ? form->ModalResult() : mrNone;
  TBitBtn::Click();
  if (form) form->SetModalResult(saved);
}

void TOWLButton::DialogChar(TMessage& M) {
  TFlagScope scope(FClickedByKeyboard);
  char16_t c = static_cast<char16_t>(M.WParam);
  if (!IsAccel(c, Caption()) || !CanFocus()) {
    TBitBtn::Dispatch(M);
    return;
  }
  // Key codes of letters equal their capitals: 'g' (103) becomes 'G' (71), which the key-state
  // queries understand.
  if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  const uint32_t key = c;
  SetFocus();
  if (plat::KeyIsDown(key) && !AnyMouseButton(plat::KeyIsDown)) {
    // Remembered, so that the pressed look is taken off exactly when it was put on.
    const bool shown = Visible() && HandleAllocated();
    if (shown) plat::SendWindowMsg(Handle(), plat::bm::SetState, 1, 0);
    bool cancelled = false;
    // The thread's key state changes only as messages are read, which this wait does not
    // do: the key's release is seen in its asynchronous state.
    while (plat::AsyncKeyIsDown(key)) {
      if (AnyMouseButton(plat::AsyncKeyIsDown)) {
        cancelled = true;
        break;
      }
      plat::SleepMs(AccelPollMs);
    }
    if (shown) plat::SendWindowMsg(Handle(), plat::bm::SetState, 0, 0);
    if (!cancelled) Click();
  }
  M.Result = 1;
}

void TOWLButton::Dispatch(TMessage& M) {
  if (M.Msg == CM_DIALOGKEY) {
    // The inherited handling may end in Click, which must then count as a keyboard click. If no
    // click comes, the scope lowers the flag again.
    TFlagScope scope(FClickedByKeyboard);
    TOWLControl<TBitBtn>::Dispatch(M);
    return;
  }
  if (M.Msg == CM_DIALOGCHAR) {
    DialogChar(M);
    return;
  }
  TOWLControl<TBitBtn>::Dispatch(M);
}

const TOWLButton::TTable& TOWLButton::Responses() const {
  static TTable table(&TOWLControl<TBitBtn>::Responses());
  // The initializer runs on the first call only, so the table shared by all buttons is filled
  // once.
  static const bool filled = [] {
    table.On(NotificationResponse(plat::bm::Clicked), [](TResponder<TMessage>& S, TMessage& M) {
      S.OWLDefWndProc(M);
      S.DefNotificationProc(M);
    });
    return true;
  }();
  (void)filled;
  return table;
}
#endif
