// The Windows half of the window-object family: the query, the ring of platform controls,
// transfer, the style mirror on the platform's properties and the command route.
#include "gui/winobj/winobj.h"

#include <optional>
#include <span>
#include <typeinfo>

#include "gui/vcl/stdctrls.h"
#include "containers/rbmaps.h"
#include "gui/controls/zyxcustomctrls.h"
#include "gui/winobj/dlgtemplate.h"
#include "gui/winobj/owlbutton.h"
#include "gui/winobj/owlcheckbox.h"
#include "gui/winobj/owlcombobox.h"
#include "gui/winobj/owledit.h"
#include "gui/winobj/owlgroupbox.h"
#include "gui/winobj/owllistbox.h"
#include "gui/winobj/owlradio.h"
#include "gui/winobj/owlscrollbar.h"
#include "gui/winobj/owlstatic.h"
#include "platform/gdicalls.h"
#include "platform/gdi.h"
#include "platform/winctl.h"

namespace ws = plat::ws;

// Data must point to a variable of the type that the code's case in AnswerQuery casts to; nothing
// checks it. For a null control no message goes out and the caller's preset value is the answer,
// so callers preset what "no window object" should mean: WindowObjectId(nullptr) gives 0,
// IsFrameworkObject(nullptr) gives false.
void WOQuery(TControl* C, uint32_t Op, void* Data) {
  if (C) C->Perform(WOM_QUERY, Op, reinterpret_cast<intptr_t>(Data));
}

bool IsWindowObject(TControl* C) { return dynamic_cast<TOWLObject*>(C) != nullptr; }

bool IsFrameworkObject(TControl* C) {
  TWQIsFlagSet q{woFrameworkObject, false};
  WOQuery(C, wqIsFlagSet, &q);
  return q.Answer;
}

int32_t WindowObjectId(TControl* C) {
  int32_t id = 0;
  WOQuery(C, wqGetId, &id);
  return id;
}

TWndHandle WindowHandleOf(TControl* C) {
  auto* w = dynamic_cast<TWinControl*>(C);
  return w && w->HandleAllocated() ? w->Handle() : nullptr;
}

namespace {
// AnswerQuery hands out the address of the object's own FWindowLink, not a copy, so whoever holds
// the link works on the live ring. A control that doesn't answer queries leaves null here.
TWindowLink* LinkOf(TControl* C) {
  TWindowLink* l = nullptr;
  WOQuery(C, wqGetWindowLink, &l);
  return l;
}
} // namespace

TChildRing<TControl> TOWLObject::Ring() {
  return TChildRing<TControl>(FWindowLink, LinkOf, IsFrameworkObject);
}

// The visual parent wins; the owner counts only while there is no parent, and only if it is a
// window control. This is how an object that has been added but not yet parented finds the parent
// it shall get in FillProperty.
TWinControl* TOWLObject::OWLParent() {
  TWinControl& c = Control();
  if (c.Parent()) return c.Parent();
  return dynamic_cast<TWinControl*>(c.Owner());
}

// The old parent must let go before the new one adds, because AddChild of the new parent also
// moves the ownership. The queries take the address of a control pointer, hence the local self.
void TOWLObject::SetOWLParent(TWinControl* Value) {
  TWinControl* old = OWLParent();
  if (Value == old) return;
  TControl* self = &Control();
  if (old) WOQuery(old, wqRemoveChild, &self);
  if (Value) WOQuery(Value, wqAddChild, &self);
}

// The links lead forward only, so the member before this one is found by going round until a link
// points back here. In the ring A, B, C, asked of A: B links to C, C links to A, so C is the
// answer. A member without a link or a visit refused by the guard ends the search with null.
TControl* TOWLObject::Previous() {
  TControl* self = &Control();
  TRingGuard guard;
  for (TControl* p = Next(); p && guard.Visit(p);) {
    TWindowLink* l = LinkOf(p);
    if (!l) break;
    if (l->SiblingList == self) return p;
    p = l->SiblingList;
  }
  return nullptr;
}

// Zero means "not derived yet": the word is worked out from the control's current properties at
// the first call and kept. AddChild relies on this to learn whether a new member is a child
// window.
uint32_t TOWLObject::WindowStyle() {
  if (!FWindowStyle) {
    TMirrorProps p;
    ReadProps(p);
    FWindowStyle = DeriveMirrorStyle(MirrorClass(), p, Control().Parent() != nullptr);
  }
  return FWindowStyle;
}

// The comparison uses the value as passed, before it is normalized. FWindowStyle has to be stored
// before FillProperty runs, since that method saves the stored word and puts it back after each
// round of property changes.
void TOWLObject::SetWindowStyle(uint32_t Value) {
  if (Value == FWindowStyle) return;
  FWindowStyle = NormalizedWindowStyle(Value);
  FillProperty(FWindowStyle);
}

// The extended style of an existing window is changed by making the window anew. Without a window
// the value just waits in the field.
void TOWLObject::SetExWindowStyle(uint32_t Value) {
  FExWindowStyle = Value;
  if (Control().HandleAllocated()) Control().RecreateWnd();
}

void TOWLObject::ReadProps(TMirrorProps& P) {
  TWinControl& c = Control();
  P.Visible = c.Visible();
  P.Enabled = c.Enabled();
  P.TabStop = c.TabStop;
}

void TOWLObject::WriteProps(const TMirrorProps& P) {
  TWinControl& c = Control();
  c.SetVisible(P.Visible);
  c.SetEnabled(P.Enabled);
  c.TabStop = P.TabStop;
}

// Carries a style word over to the control's properties in two rounds. The first uses the general
// class and comes before the parent changes; the second uses the object's own mirror class, once
// the control stands under its final parent. A child style needs a parent, so a control with
// neither parent nor window owner raises EOWLError; a style without the child bit takes the
// control out of its parent.
void TOWLObject::FillProperty(uint32_t Style) {
  TWinControl& c = Control();
  // The word must survive the visibility and enabled updates that the platform reports.
  const uint32_t kept = FWindowStyle;
  TMirrorProps p;
  ReadProps(p);
  FillMirrorProps(TMirrorClass::Other, Style, p);
  WriteProps(p);
  FWindowStyle = kept;
  if (Style & ws::Child) {
    if (!c.Parent()) {
      TWinControl* parent = OWLParent();
      if (!parent) throw EOWLError(InvalidOwnerText(c.ClassName(), WindowObjectId(&c)));
      c.SetParent(parent);
    }
  } else if (c.Parent()) {
    c.SetParent(nullptr);
  }
  FillMirrorProps(MirrorClass(), Style, p);
  WriteProps(p);
  // Put back once more, because SetParent and the second WriteProps come after the first restore.
  FWindowStyle = kept;
}

// Members are taken from the front again and again, since each removal shifts the rest, and each
// one leaves the ring before it is deleted. Afterwards the object leaves the ring of its parent
// and, if that is a different window, the ring of its owner too.
void TOWLObject::LeaveRings() {
  TRingGuard guard;
  while (TControl* c = At(1)) {
    if (!guard.Visit(c)) break;
    RemoveChild(c);
    delete c;
  }
  TControl* self = &Control();
  TWinControl* parent = OWLParent();
  if (parent) WOQuery(parent, wqRemoveChild, &self);
  if (auto* owner = dynamic_cast<TWinControl*>(Control().Owner()); owner && owner != parent)
    WOQuery(owner, wqRemoveChild, &self);
}

// If the ring refuses the control, nothing else is touched. Otherwise this object also becomes its
// owner, and that must come before the style step: a child window without a parent finds its
// parent through OWLParent, which then falls back on the owner.
void TOWLObject::AddChild(TControl* AChild) {
  if (!Ring().Add(AChild)) return;
  TWinControl& self = Control();
  AChild->FreeNotification(&self);
  if (AChild->Owner() != &self) {
    if (AChild->Owner()) AChild->Owner()->RemoveComponent(AChild);
    self.InsertComponent(AChild);
  }
  if (auto* o = dynamic_cast<TOWLObject*>(AChild)) {
    const uint32_t s = o->WindowStyle();
    if (s & ws::Child) o->FillProperty(s);
  }
}

// Undoes the notification, the ring place and the visual parent, but not the ownership: the
// control stays a component of its owner until AddChild of another object moves it.
void TOWLObject::RemoveChild(TControl* AChild) {
  if (!AChild) return;
  TWinControl& self = Control();
  AChild->RemoveFreeNotification(&self);
  Ring().Remove(AChild);
  if (AChild->Parent() == &self) self.RemoveControl(AChild);
}

// Ring members come first, so on a duplicate ID they win over plain controls. The second loop
// finds controls that are in the window but not in the ring. Controls that answer no ID count as
// 0, so a search for 0 finds the first of these or the first object whose ID is 0.
TControl* TOWLObject::ChildWithID(int32_t Id) {
  if (TControl* c = Ring().FindFirst([&](TControl* C) { return WindowObjectId(C) == Id; }))
    return c;
  TWinControl& self = Control();
  for (int32_t i = 0; i < self.ControlCount(); ++i)
    if (WindowObjectId(self.Controls(i)) == Id) return self.Controls(i);
  return nullptr;
}

// Without a buffer there is nothing to move, unless woTransferWithoutBuffer asks for the round
// anyway; the members then have to cope with a null buffer. The result starts at 0, which is what
// a member that doesn't answer reports.
void TOWLObject::TransferData(uint16_t Direction) {
  if (!FTransferBuffer && !IsFlagSet(woTransferWithoutBuffer)) return;
  Ring().Transfer(FTransferBuffer, Direction, [](TControl* C, void* P, uint16_t Dir) {
    TWQTransfer q{P, Dir, 0};
    WOQuery(C, wqTransfer, &q);
    return q.Result;
  });
}

// Looks for the first visible member that refuses. The answer starts as false, so a visible member
// that doesn't reply also keeps the window open, while hidden members are not asked. With no
// members the answer is true.
bool TOWLObject::CanClose() {
  return !Ring().FirstThat([](TControl* C) {
    if (!C->Visible()) return false;
    bool can = false;
    WOQuery(C, wqCanClose, &can);
    return !can;
  });
}

// Creates the window on request. A child style without a parent first puts the control into its
// owner, or raises EOWLError if the owner is no window control.
bool TOWLObject::OWLCreate() {
  TWinControl& c = Control();
  if (!c.Parent() && (WindowStyle() & ws::Child)) {
    auto* owner = dynamic_cast<TWinControl*>(c.Owner());
    if (!owner) throw EOWLError(InvalidOwnerText(c.ClassName(), FAttr.Id));
    owner->InsertControl(&c);
  }
  // Must be set before HandleNeeded: until then HoldsBackHandle reports that a framework object's
  // window is to be held back.
  FOWLCreated = true;
  c.HandleNeeded();
  // Set up also without a window: the answer tells the caller whether one exists.
  SetupWindow();
  return c.HandleAllocated();
}

void TOWLObject::DefCommandProc(TMessage& M) {
  // The command goes up the chain of window objects until it reaches the one whose window
  // received it; an unknown or destroyed window counts as none.
  TWinControl& self = Control();
  TWndHandle received = plat::IsWindowHandle(M.Wnd) ? M.Wnd : nullptr;
  TOWLObject* next = nullptr;
  // If this object's own window received the command, the climb is over and the object itself
  // answers below. Otherwise the nearest window object above is sought, by parent first and by
  // owner where there is no parent.
  if (!received || !self.HandleAllocated() || received != self.Handle()) {
    TRingGuard guard;
    for (TWinControl* p = OWLParent(); p && guard.Visit(p);) {
      if ((next = dynamic_cast<TOWLObject*>(p))) break;
      p = p->Parent() ? p->Parent() : dynamic_cast<TWinControl*>(p->Owner());
    }
    // No window object stands above this one, so the command passes straight to the framework
    // object whose window received it, if there is one.
    if (!next && received) {
      TWinControl* r = TWinControl::FindControl(received);
      if (IsFrameworkObject(r)) next = dynamic_cast<TOWLObject*>(r);
    }
  }
  const uint32_t id = M.WParam & 0xFFFF;
  // The next object tries its response and, having none, repeats this method from its own place,
  // so the command climbs one window object per call. The last one hands an unanswered command to
  // the default procedure.
  if (next) {
    if (!next->Respond(CommandResponse(id), M)) next->DefCommandProc(M);
  } else if (!Respond(CommandResponse(id), M)) {
    OWLDefWndProc(M);
  }
}

// Answers the queries that WOQuery sends. Returning true means the message is used up, also for
// unknown codes and for null data, where nothing is written and the sender's preset value stands.
// Closing is the one request that needs no data. The type behind the pointer follows from the code
// alone, so a new code needs a case here whose cast fits what its callers pass.
bool TOWLObject::AnswerQuery(TMessage& M) {
  if (M.Msg != WOM_QUERY) return false;
  void* d = reinterpret_cast<void*>(M.LParam);
  M.Result = 1;
  if (!d && M.WParam != wqCloseWindow) return true;
  switch (M.WParam) {
  case wqDefWndProc: OWLDefWndProc(*static_cast<TMessage*>(d)); break;
  case wqDefCommandProc: DefCommandProc(*static_cast<TMessage*>(d)); break;
  case wqTransfer: {
    auto* q = static_cast<TWQTransfer*>(d);
    q->Result = Transfer(q->DataPtr, q->Direction);
    break;
  }
  case wqCanClose: *static_cast<bool*>(d) = CanClose(); break;
  case wqIsFlagSet: {
    auto* q = static_cast<TWQIsFlagSet*>(d);
    q->Answer = IsFlagSet(q->Mask);
    break;
  }
  case wqGetWindowStyle: *static_cast<uint32_t*>(d) = WindowStyle(); break;
  case wqTransferData: TransferData(*static_cast<uint16_t*>(d)); break;
  case wqCloseWindow: CloseWindow(); break;
  case wqCreate: *static_cast<bool*>(d) = OWLCreate(); break;
  case wqGetId: *static_cast<int32_t*>(d) = FAttr.Id; break;
  case wqAddChild: AddChild(*static_cast<TControl**>(d)); break;
  case wqRemoveChild: RemoveChild(*static_cast<TControl**>(d)); break;
  case wqNext: *static_cast<TControl**>(d) = Next(); break;
  case wqIndexOf: {
    auto* q = static_cast<TWQIndexOf*>(d);
    q->Result = IndexOf(static_cast<TControl*>(q->Ctrl));
    break;
  }
  case wqChildWithID: {
    auto* q = static_cast<TWQChildWithID*>(d);
    q->Result = ChildWithID(static_cast<int32_t>(q->Id));
    break;
  }
  case wqGetWindowLink: *static_cast<TWindowLink**>(d) = &FWindowLink; break;
  case wqAttachHandle: {
    auto* q = static_cast<TWQAttachHandle*>(d);
    q->Answer = AttachHandle(static_cast<TWndHandle>(q->Wnd));
    break;
  }
  default: break; // unknown codes: not answered
  }
  return true;
}

namespace {
// DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON: what a push button answers WM_GETDLGCODE.
constexpr intptr_t DlgcPushButtons = 0x10 | 0x20;

// A dialog item that answers as a push button. The platform's own buttons paint
// themselves and answer no dialog code, so they count by their class.
bool IsPushButtonItem(TWndHandle Item) {
  if (dynamic_cast<TButton*>(TWinControl::FindControl(Item))) return true;
  return plat::SendWindowMsg(Item, plat::wm::GetDlgCode, 0, 0) & DlgcPushButtons;
}
} // namespace

// Splits WM_COMMAND into control notifications, which carry a window in LParam, and menu or
// accelerator commands, which carry none. The low word of WParam is the ID and the high word the
// notification code: 0x03000065 is ID 101 with code 0x300.
void TOWLObject::RouteWmCommand(TMessage& M) {
  const uint32_t id = M.WParam & 0xFFFF, code = (M.WParam >> 16) & 0xFFFF;
  TWinControl& self = Control();
  if (!M.LParam && !code && IsFlagSet(woKeyboardHandler)) {
    // A command naming a dialog item that answers as a push button becomes BN_CLICKED
    // from it, so that the button's and this object's responses hear of the click.
    TWndHandle item = self.HandleAllocated() ? plat::DialogItemOf(self.Handle(), id) : nullptr;
    // Filling in LParam turns the command into a notification, so the next branch takes it; its
    // code is already 0, which is BN_CLICKED.
    if (item && IsPushButtonItem(item)) M.LParam = reinterpret_cast<intptr_t>(item);
  }
  if (M.LParam) {
    // The notifying control is the dialog item with the command's ID.
    TWndHandle item = self.HandleAllocated() ? plat::DialogItemOf(self.Handle(), id) : nullptr;
    TWinControl* from = item ? TWinControl::FindControl(item) : nullptr;
    // A button being checked in code reports no click of the user: only the platform
    // hears of it.
    if (auto* b = dynamic_cast<TButtonControl*>(from); b && b->ClicksDisabled()) {
      DoDefaultProcessing(M);
      return;
    }
    auto* child = IsFrameworkObject(from) ? dynamic_cast<TOWLObject*>(from) : nullptr;
    // The child is null when the item is missing or belongs to no framework object; the dispatcher
    // still gets the code, the message and the ID.
    DispatchChildNotification(child, code, M, id);
    return;
  }
  // An ID for which no response code exists can't be looked up in a response table, so it goes
  // straight to the default procedure.
  if (!CommandResponse(id)) {
    OWLDefWndProc(M);
    return;
  }
  // A menu or accelerator command goes to the framework object nearest the focus.
  TOWLObject* target = this;
  TWndHandle own = self.HandleAllocated() ? self.Handle() : nullptr;
  TRingGuard guard;
  // Climbs from the focused window through its parents and stops at this object's window. If
  // nothing nearer is found, or the focus is elsewhere and the parents run out, this object stays
  // the target.
  for (TWndHandle w = plat::FocusWindow(); w && w != own && guard.Visit(w);
       w = plat::ParentWindowOf(w)) {
    TWinControl* c = TWinControl::FindControl(w);
    if (IsFrameworkObject(c)) {
      if (auto* o = dynamic_cast<TOWLObject*>(c)) {
        target = o;
        break;
      }
    }
  }
  target->RouteCommand(id, M);
}

// A null owner is replaced by Application. Only an owner that is a window control is asked to add
// the new window to its ring; with another owner the window starts outside any ring.
TWindowsObject::TWindowsObject(TComponent* AOwner)
    : TOWLFamily<TForm>(AOwner ? AOwner : Application) {
  BorderStyle = TFormBorderStyle::bsSizeable;
  Position = TPosition::poDesigned;
  SetFlags(woAutoCreate | woFrameworkObject, true);
  if (auto* owner = dynamic_cast<TWinControl*>(Owner())) {
    TControl* self = this;
    WOQuery(owner, wqAddChild, &self);
  }
}

void TWindowsObject::SetDisableControlScrollBar(bool Value) {
  if (FDisableControlScrollBar == Value) return;
  FDisableControlScrollBar = Value;
  // Cleared: both scroll bars come back.
  if (HandleAllocated()) plat::ShowScrollBars(Handle(), !Value);
}

// The setting may have been made before there was a window, or the window may have been made anew,
// so the scroll bars are hidden again on each new one.
void TWindowsObject::CreateWnd() {
  TOWLFamily<TForm>::CreateWnd();
  if (FDisableControlScrollBar && HandleAllocated()) plat::ShowScrollBars(Handle(), false);
}

// A modal window is only closed, which leaves its end to the modal run. Others are asked through
// CloseQuery, hidden, and released by a posted message rather than deleted here, because this
// method may be running inside one of the window's own message handlers. Without a window nothing
// is posted.
void TWindowsObject::CloseWindow() {
  if (InModalRun()) {
    Close();
    return;
  }
  if (!CloseQuery()) return;
  Hide();
  if (HandleAllocated()) plat::PostWindowMsg(Handle(), CM_RELEASE, 0, 0);
}

// The table is built once, at the first call, and shared by all instances. Handlers must therefore
// reach their object through R; the captured this serves only to fetch the inherited table that
// this one is chained to.
const TWindowsObject::TTable& TWindowsObject::Responses() const {
  static const TTable table = [this] {
    TTable t(&TOWLFamily<TForm>::Responses());
    t.On(MessageResponse(plat::wm::Close),
         [](TResponder<TMessage>& R, TMessage&) { Self(R).CloseWindow(); });
    return t;
  }();
  return table;
}

namespace {
// The focus is on a button of a check group (the choices of a message box): there the arrow
// keys step through the buttons and choose a radio button reached, as the system's dialogs
// do, not to leave the user without a way to change the choice.
bool FocusInCheckGroupOf(TCustomForm* Form) {
  auto* b = dynamic_cast<TButtonControl*>(TWinControl::ControlHolding(plat::FocusWindow()));
  return b && dynamic_cast<TZYXCustomCheckGroup*>(b->Parent()) && GetParentForm(b) == Form;
}
} // namespace

void TWindowsObject::Dispatch(TMessage& M) {
  // Arrow keys are no dialog navigation keys here, but in a check group.
  if (M.Msg == CM_DIALOGKEY && M.WParam >= plat::vk::Left && M.WParam <= plat::vk::Down &&
      !FocusInCheckGroupOf(this)) {
    M.Result = 0;
    return;
  }
  // A top-level window takes its owned pop-ups along when its owner hides or shows it.
  if (M.Msg == plat::wm::ShowWindow && HandleAllocated() && !plat::ParentWindowOf(Handle())) {
    // LParam 1 is the case in which the owner hides the window, 3 the one in which it shows it
    // again. With other values the pop-ups are left alone. The message goes on to the inherited
    // handling either way.
    if (M.LParam == 1) plat::ShowOwnedPopupsOf(Handle(), false);
    if (M.LParam == 3) plat::ShowOwnedPopupsOf(Handle(), true);
  }
  TOWLFamily<TForm>::Dispatch(M);
}

// The casts here and in WriteProps go by number, so the mirror enumerations have to keep the same
// order as the platform's.
void TWindowsObject::ReadProps(TMirrorProps& P) {
  TOWLObject::ReadProps(P);
  P.WindowState = static_cast<TMirrorWindowState>(WindowState());
  P.BorderStyle = static_cast<TMirrorBorderStyle>(BorderStyle);
  P.IconSystemMenu = (BorderIcons & biSystemMenu) != 0;
  P.IconMinimize = (BorderIcons & biMinimize) != 0;
  P.IconMaximize = (BorderIcons & biMaximize) != 0;
}

void TWindowsObject::WriteProps(const TMirrorProps& P) {
  TOWLObject::WriteProps(P);
  SetWindowState(static_cast<TWindowState>(P.WindowState));
  BorderStyle = static_cast<TFormBorderStyle>(P.BorderStyle);
  // The set is built anew from these three icons, so any other border icon is dropped by each
  // write.
  BorderIcons = static_cast<uint8_t>((P.IconSystemMenu ? biSystemMenu : 0) |
                                     (P.IconMinimize ? biMinimize : 0) |
                                     (P.IconMaximize ? biMaximize : 0));
}

// ---- Ways in ----

namespace {
// The platform's class names the parent derives from, its own first; the first names
// nearest. The platform offers no class parents, so the ancestors are those of its classes.
std::vector<std::u16string> ClassChain(TControl* C) {
  std::vector<std::u16string> names{C->ClassName()};
  auto add = [&](bool Is, const char16_t* Name) {
    if (Is && names.back() != Name) names.push_back(Name);
  };
  add(dynamic_cast<TForm*>(C), u"TForm");
  add(dynamic_cast<TCustomForm*>(C), u"TCustomForm");
  add(dynamic_cast<TCustomBitBtn*>(C), u"TCustomBitBtn");
  add(dynamic_cast<TButton*>(C), u"TButton");
  add(dynamic_cast<TGroupBox*>(C), u"TGroupBox");
  add(dynamic_cast<TCustomGroupBox*>(C), u"TCustomGroupBox");
  add(dynamic_cast<TCustomPanel*>(C), u"TCustomPanel");
  add(dynamic_cast<TCustomEdit*>(C), u"TCustomEdit");
  add(dynamic_cast<TCustomComboBox*>(C), u"TCustomComboBox");
  add(dynamic_cast<TButtonControl*>(C), u"TButtonControl");
  add(dynamic_cast<TSystemControl*>(C), u"TSystemControl");
  add(dynamic_cast<TCustomControl*>(C), u"TCustomControl");
  add(dynamic_cast<TWinControl*>(C), u"TWinControl");
  add(true, u"TControl");
  add(true, u"TComponent");
  add(true, u"TObject");
  return names;
}
} // namespace

void TOWLObject::ApplyTemplateStyle(uint32_t Style, const std::u16string&) {
  SetWindowStyle(Style);
}

void TOWLObject::ApplyTemplateText(uint32_t, const std::u16string&, const std::u16string& Text) {
  Control().SetCaption(Text);
}

void TOWLObject::AssignFromReplaced(TControl& Old) { Control().SetCaption(Old.Caption()); }

// Copies ID, style, place and text from an existing window; it doesn't attach to that window.
// Class name and text are cut to 255 characters.
void TOWLObject::InitFromHandle(TWinControl* AParent, TWndHandle Wnd) {
  TWinControl& c = Control();
  FAttr.Id = static_cast<int32_t>(plat::WindowId(Wnd));
  SetFlags(woAutoCreate, true);
  const uint32_t style = plat::WindowStyle(Wnd);
  const std::u16string cls = plat::WindowClassName(Wnd).substr(0, 255);
  const std::u16string text = plat::GetWindowTextOf(Wnd).substr(0, 255);
  ApplyTemplateStyle(style, cls);
  TRect r;
  if (plat::WindowRect(Wnd, r)) {
    TPoint origin{0, 0}, delta{0, 0};
    if (AParent) origin = TPoint{AParent->Left(), AParent->Top()};
    if (auto* dlg = dynamic_cast<TOWLObject*>(AParent)) delta = dlg->CreationOffset();
    // The rectangle is in screen coordinates and is brought to the parent's by taking off the
    // parent's corner and its creation offset: left 130 with a parent at 100 and an offset of 4
    // gives 26. Without a parent the screen position stays.
    c.SetBounds(r.Left - origin.X - delta.X, r.Top - origin.Y - delta.Y, r.Width(), r.Height());
  }
  ApplyTemplateText(style, cls, text);
}

void TOWLObject::InitFromTemplate(TWinControl* AParent, TDialogItem& Item,
                                  TDialogResourceReader& Reader) {
  (void)AParent;
  TWinControl& c = Control();
  FAttr.Id = Item.Template.id;
  SetFlags(woAutoCreate, true);
  const std::u16string cls = Item.WindowClassName();
  ApplyTemplateStyle(Item.Template.style, cls);
  // The style was applied first because it can give the control its parent, and only under a
  // parent is the place set. The template holds corner and size, the rectangle needs both corners:
  // x 10 with cx 50 gives a right edge of 60.
  if (c.Parent()) {
    const TDlgItemTemplate& t = Item.Template;
    c.SetBoundsRect(Reader.DlgToPix(TRect{t.x, t.y, t.x + t.cx, t.y + t.cy}));
  }
  const char16_t* text = Item.InitialText();
  ApplyTemplateText(Item.Template.style, cls, text ? std::u16string(text) : std::u16string());
}

// Binds the object to a dialog control by ID. If the parent already has a control with that ID,
// this object takes over its properties and place and deletes it. Otherwise it joins the parent's
// ring and is marked for CreateOrAttach, which later looks up the dialog item. The object may find
// itself under the ID, hence the test against &c.
void TOWLObject::InitResource(TWinControl* AParent, int32_t Id) {
  TWinControl& c = Control();
  FOWLCreated = false;
  FAttr.Id = Id;
  SetFlags(woAutoCreate | woFrameworkObject, true);
  TWQChildWithID q{static_cast<uint32_t>(Id), nullptr};
  WOQuery(AParent, wqChildWithID, &q);
  auto* old = static_cast<TControl*>(q.Result);
  if (old && old != &c) {
    c.SetBoundsRect(old->BoundsRect());
    c.SetEnabled(old->Enabled());
    c.SetVisible(old->Visible());
    if (auto* w = dynamic_cast<TWinControl*>(old)) c.TabStop = w->TabStop;
    c.HelpContext = old->HelpContext;
    c.SetAlign(old->Align());
    c.ControlStyle = old->ControlStyle;
    ReplaceControl(*AParent, old, &c);
    uint32_t style = 0;
    WOQuery(old, wqGetWindowStyle, &style);
    // Stored directly, not through SetWindowStyle, so the properties just copied aren't
    // overwritten. If the old control answers no style, 0 remains and WindowStyle derives the word
    // when it is needed.
    FWindowStyle = style;
    if (typeid(*old) == typeid(c)) AssignFromReplaced(*old);
    // Deleted last: the broadcast in ReplaceControl, the style query and AssignFromReplaced all
    // still use the old control.
    delete old;
    return;
  }
  TControl* self = &c;
  WOQuery(AParent, wqAddChild, &self);
  SetFlags(woAttachToItem, true);
  SetWindowStyle(ws::Child | ws::Visible);
}

void TOWLObject::InitForCommonDialog(int32_t Id) {
  TWinControl& c = Control();
  FAttr.Id = Id;
  c.SetParent(nullptr);
  c.SetVisible(false);
  SetFlags(woAutoCreate, true);
}

void TOWLObject::InitByData(TWinControl* AParent, int32_t Id, const std::u16string& Title,
                            int32_t X, int32_t Y, int32_t W, int32_t H) {
  TWinControl& c = Control();
  // The parent has to answer wqAddChild, which only a window object does, so others are refused
  // before anything is changed. The error names the parent's class and its ancestors; for a null
  // parent that list is empty.
  if (!IsWindowObject(AParent)) {
    std::vector<std::u16string> chain;
    if (AParent) chain = ClassChain(AParent);
    throw EOWLError(NotOwlParentText(c.ClassName(), Id, chain));
  }
  TControl* self = &c;
  WOQuery(AParent, wqAddChild, &self);
  c.SetBounds(X, Y, W, H);
  FAttr.Id = Id;
  // A fresh word gets the child bit only. The call below then also brings the visible bit, so
  // SetWindowStyle sees a new value and fills the properties instead of returning early.
  if (!FWindowStyle) FWindowStyle = ws::Child;
  SetFlags(woAutoCreate | woFrameworkObject, true);
  SetWindowStyle(FWindowStyle | ws::Child | ws::Visible);
  c.SetCaption(Title);
}

// Three different ends: a null owner or an unknown ID raises ECreateDialog, while an owner that is
// no window control gives null without an error.
TControl* DoGetResource(TComponent* AOwner, int32_t Id) {
  if (!AOwner) throw ECreateDialog(ControlHasNoParentText());
  auto* owner = dynamic_cast<TWinControl*>(AOwner);
  if (!owner) return nullptr;
  TWQChildWithID q{static_cast<uint32_t>(Id), nullptr};
  WOQuery(owner, wqChildWithID, &q);
  if (!q.Result) throw ECreateDialog(InvalidDialogIdText(Id));
  return static_cast<TControl*>(q.Result);
}

// Puts New where Old stands, in place, order, focus and Z order. The active state, parent and
// index are read first because removing Old would lose them. Old is not deleted here: the closing
// broadcast passes both pointers so that other controls can exchange them, and Old must still
// exist then.
void ReplaceControl(TWinControl& Form, TControl* Old, TControl* New) {
  TCustomForm* form = GetParentForm(Old);
  const bool wasActive = form && form->ActiveControl() == Old;
  TWinControl* parent = Old->Parent() ? Old->Parent() : &Form;
  const int32_t tabOrder = parent->ControlIndex(Old);
  // The new control's window takes the old one's place in Z order when it is made.
  if (TWndHandle oldWnd = WindowHandleOf(Old); oldWnd && New != Old)
    if (auto* o = dynamic_cast<TOWLObject*>(New); o && !WindowHandleOf(New))
      o->TakeWindowPlace(plat::WindowAbove(oldWnd));
  // It stands where the old one stood, also inside a control of the form.
  if (!New->Parent() && Old->Parent() && New != Old) New->SetParent(Old->Parent());
  WOQuery(&Form, wqRemoveChild, &Old);
  WOQuery(&Form, wqAddChild, &New);
  if (!New->Parent()) parent->InsertControl(New);
  if (tabOrder >= 0 && New->Parent() == parent) parent->SetControlIndex(New, tabOrder);
  if (wasActive)
    if (auto* w = dynamic_cast<TWinControl*>(New)) form->SetActiveControl(w);
  TMessage m{WOM_CONTROLREPLACED, reinterpret_cast<uintptr_t>(Old),
             reinterpret_cast<intptr_t>(New), 0};
  Form.Broadcast(m);
}

// ---- Windows ----

bool TOWLObject::HoldsBackHandle() const {
  // True for a framework object that has not been through OWLCreate or SetupWindow and has no
  // window yet.
  return IsFlagSet(woFrameworkObject) && !FOWLCreated &&
         !const_cast<TOWLObject*>(this)->Control().HandleAllocated();
}

// Gives the control its window in one of two ways: by attaching to an existing window, from
// FAttachedHandle or found as the parent's dialog item, or by PlatformCreate. An item can be
// attached only once the parent's window exists. If the item already belongs to this control there
// is nothing to do; if it belongs to another, ECreationError is raised.
void TOWLObject::CreateOrAttach(const std::function<void()>& PlatformCreate) {
  TWinControl& c = Control();
  if (IsFlagSet(woAttachToItem) && !FAttachedHandle) {
    TWinControl* parent = OWLParent();
    if (!parent || !parent->HandleAllocated())
      throw ECreationError(NoCreatedParentText(c.ClassName()));
    TWndHandle item = plat::DialogItemOf(parent->Handle(), static_cast<uintptr_t>(FAttr.Id));
    if (!item) throw ECreationError(NoChildWithIdText(c.ClassName(), FAttr.Id));
    if (TWinControl* owner = TWinControl::FindControl(item)) {
      if (owner != &c) throw ECreationError(AlreadyAttachedText(FAttr.Id));
      return;
    }
    FAttachedHandle = item;
  }
  TWndHandle h = nullptr;
  if (FAttachedHandle) {
    plat::SetWindowStyle(FAttachedHandle, WindowStyle());
    if (!plat::AttachTargetWindow(FAttachedHandle, &c))
      throw ECreationError(AlreadyAttachedText(FAttr.Id));
    h = FAttachedHandle;
    plat::SendWindowMsg(h, plat::wm::Null, 0, 0);
  } else {
    PlatformCreate();
    h = WindowHandleOf(&c);
  }
  // Both ways end here, so the window carries the object's ID whether it was made or attached. An
  // ID of 0 is not written and leaves the window's own.
  if (h && FAttr.Id) plat::SetWindowId(h, static_cast<uintptr_t>(FAttr.Id));
}

// Only detaches; the window itself is not destroyed. The answer tells the caller whether there was
// an attached window at all.
bool TOWLObject::ReleaseAttached() {
  if (!FAttachedHandle) return false;
  plat::DetachTargetWindow(FAttachedHandle);
  FAttachedHandle = nullptr;
  return true;
}

bool TOWLObject::AttachHandle(TWndHandle Wnd) {
  if (!plat::IsWindowHandle(Wnd)) return false;
  TWinControl& c = Control();
  // A window that already has a control is never taken over; the call succeeds only if that
  // control is this one.
  if (TWinControl* owner = TWinControl::FindControl(Wnd)) return owner == &c;
  // The old window goes first. With FAttachedHandle set afterwards, CreateOrAttach attaches to the
  // given window instead of making one.
  c.DestroyHandle();
  FAttr.Id = static_cast<int32_t>(plat::WindowId(Wnd));
  FAttachedHandle = Wnd;
  c.HandleNeeded();
  return true;
}

void TOWLObject::SetupWindow() {
  CheckBorClass();
  FOWLCreated = true;
  // Data goes to the controls only after all of their windows could be made, as the transfer would
  // otherwise reach members without a window.
  if (CreateChildren()) TransferData(tdSetData);
}

// Finds the window behind which Child's window belongs. True with a null After means that no
// window precedes it; false means that its place is not to be changed.
bool TOWLObject::RingPrecedingWindow(TControl* Child, TWndHandle& After) {
  auto* o = dynamic_cast<TOWLObject*>(Child);
  // An attached window keeps its place: moving it would change its dialog's tab order.
  if (!o || !Ring().IndexOf(Child) || o->FAttachedHandle) return false;
  // A place taken over from a replaced control is good for one use. If the window it names is gone
  // by now, the ring order below decides.
  if (o->FHasReplacedPlace) {
    o->FHasReplacedPlace = false;
    if (!o->FReplacedPlace || plat::IsWindowHandle(o->FReplacedPlace)) {
      After = o->FReplacedPlace;
      return true;
    }
  }
  After = nullptr;
  // Remembers the last member with a window before Child. With A having a window and B none, a
  // Child after B gets A's window.
  Ring().FirstThat([&](TControl* C) {
    if (C == Child) return true;
    if (TWndHandle h = WindowHandleOf(C)) After = h;
    return false;
  });
  return true;
}

bool TOWLObject::CreateChildren() {
  TWinControl& self = Control();
  std::vector<TControl*> controls;
  // The list is copied first, because making windows can change the control list while it is being
  // walked.
  for (int32_t i = 0; i < self.ControlCount(); ++i) controls.push_back(self.Controls(i));
  for (TControl* c : controls) {
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w || IsFrameworkObject(w)) continue;
    bool created = false;
    WOQuery(w, wqCreate, &created);
    // Controls outside the framework need not answer wqCreate, so the handle, not the answer,
    // decides about success.
    w->HandleNeeded();
    if (!w->HandleAllocated()) return false;
  }
  // The children's windows are all made before any of them shows.
  bool ok = true;
  std::vector<std::pair<TControl*, TOWLObject*>> made;
  ForEach([&](TControl* C) {
    // ForEach can't be stopped from here; after a failure the remaining members are just passed
    // over.
    if (!ok) return;
    TWQIsFlagSet auto4{woAutoCreate, false};
    WOQuery(C, wqIsFlagSet, &auto4);
    if (!auto4.Answer) return;
    auto* o = dynamic_cast<TOWLObject*>(C);
    bool created = false;
    {
      std::optional<TScopedValue<bool>> hidden;
      // Holds only until the end of this block, so the flag is restored before the member is shown
      // by ShowAsState below.
      if (o) hidden.emplace(o->FCreateHidden, true);
      WOQuery(C, wqCreate, &created);
    }
    if (!created) {
      ok = false;
      return;
    }
    if (o) made.emplace_back(C, o);
    TWndHandle h = WindowHandleOf(C);
    if (h && plat::WindowIsMinimized(h))
      plat::SetWindowTextOf(h, plat::GetWindowTextOf(h).substr(0, 256));
  });
  for (auto [c, o] : made)
    if (Ring().IndexOf(c)) o->ShowAsState();
  return ok;
}

// The window's DC serves only as the model and is given back at once. The memory DC passes to the
// caller, as nothing here keeps it.
void* TOWLObject::CreateMemoryDC() {
  TWndHandle h = Control().Handle();
  plat::TDCHandle screen = plat::WindowDC(h);
  void* dc = plat::CreateMemoryDCFor(screen);
  plat::ReleaseWindowDC(h, screen);
  return dc;
}

void TOWLObject::RouteScroll(TMessage& M) {
  const uint32_t own = M.Msg == plat::wm::HScroll ? ws::HScroll : ws::VScroll;
  TWinControl& c = Control();
  // With the scroll style for this direction the window scrolls itself, so the default procedure
  // takes the message. Otherwise it is a notification from a scroll bar control, with its code in
  // the low word of WParam and its ID read from the bar's window.
  if (c.HandleAllocated() && (plat::WindowStyle(c.Handle()) & own)) {
    OWLDefWndProc(M);
    return;
  }
  auto bar = reinterpret_cast<TWndHandle>(M.LParam);
  if (!bar) {
    OWLDefWndProc(M);
    return;
  }
  TWinControl* ctl = TWinControl::FindControl(bar);
  auto* child = IsFrameworkObject(ctl) ? dynamic_cast<TOWLObject*>(ctl) : nullptr;
  DispatchChildNotification(child, M.WParam & 0xFFFF, M,
                            static_cast<uint32_t>(plat::WindowId(bar)));
}

// ---- Class backgrounds ----

namespace {
constexpr int32_t SystemColorCount = 50;
constexpr uint32_t BsSolid = 0, BsHatched = 2, BsPattern = 3, BsDibPattern = 5,
                   BsDibPatternPt = 6, BsPattern8x8 = 7, BsDibPattern8x8 = 8;

// System colour value and brush to index + 1, built from the highest index down so that
// the lowest index wins on equal colours.
struct TSystemColorMaps {
  TI2IRBMap Colors;
  TPtrUI2PtrUIRBMap Brushes;
  TSystemColorMaps() {
    for (int32_t i = SystemColorCount - 1; i >= 0; --i) {
      void* brush = plat::SystemColorBrush(i);
      if (!brush) continue;
      Colors.SetValue(static_cast<int32_t>(plat::SystemColor(i)), i + 1);
      Brushes.SetValue(reinterpret_cast<uintptr_t>(brush), static_cast<uintptr_t>(i + 1));
    }
  }
};
std::unique_ptr<TSystemColorMaps> GColorMaps;
TSystemColorMaps& ColorMaps() {
  if (!GColorMaps) GColorMaps = std::make_unique<TSystemColorMaps>();
  return *GColorMaps;
}
} // namespace

// Turns a class background into its simplest form: 0 for none, 1 to 50 for a system colour's index
// + 1, or else a brush. So 6 stands for colour 5, and a system brush or a solid brush of a
// system's colour becomes such a number as well. Color is set only where a single colour is known
// and otherwise keeps the caller's value.
uintptr_t NormalizeClassBackground(uintptr_t B, TColor& Color) {
  if (!B) return 0;
  if (B <= static_cast<uintptr_t>(SystemColorCount)) {
    Color = SysColor(static_cast<int32_t>(B - 1));
    return B;
  }
  TSystemColorMaps& maps = ColorMaps();
  if (uintptr_t i = maps.Brushes.GetValue(B)) {
    Color = SysColor(static_cast<int32_t>(i - 1));
    return i;
  }
  plat::TLogBrush lb;
  if (!plat::Gdi().GetBrushInfo(reinterpret_cast<plat::TGdiObject>(B), lb)) return B;
  switch (lb.lbStyle) {
  case BsSolid:
    Color = static_cast<TColor>(lb.lbColor);
    if (int32_t i = maps.Colors.GetValue(static_cast<int32_t>(lb.lbColor)))
      return static_cast<uintptr_t>(i);
    // A new brush is made on each call, so the result has its own life and B remains with whoever
    // owns it.
    return reinterpret_cast<uintptr_t>(plat::Gdi().CreateSolidBrush(lb.lbColor));
  case BsHatched:
  case BsPattern:
  case BsDibPattern:
  case BsDibPatternPt:
  case BsPattern8x8:
  case BsDibPattern8x8:
    // The class gets its own copy; the control keeps painting with its colour.
    return reinterpret_cast<uintptr_t>(plat::Gdi().CreateBrushIndirect(lb));
  default:
    return B;
  }
}

// Frees the maps; a later call of NormalizeClassBackground would build them again.
void DoneClassBackgrounds() { GColorMaps.reset(); }

// ---- Form streams ----

void TOWLObject::ReadStateUnderParent(TReader& Reader, const std::function<void()>& Inherited) {
  auto outer = Reader.OnCreateComponent;
  // While Inherited reads the nested components, window objects are constructed directly under the
  // reader's parent, or its owner if there is none. Other classes go to the earlier handler, held
  // by value so that nested readings chain properly. The scope puts that handler back.
  TScopedValue<decltype(outer)> create(
      Reader.OnCreateComponent, [outer](TReader& R, const TComponentClass& C) -> TComponent* {
        // A constructor that raises takes its half-made object with it; a failure later
        // in the component's reading is undone by the reader.
        if (C.Marks & scmWindowObject) return C.Create(R.Parent() ? R.Parent() : R.Owner());
        return outer ? outer(R, C) : nullptr;
      });
  Inherited();
}

namespace {
// One list serves both registering and unregistering, so a new window object class is added here
// alone. The array is static because the span only refers to it.
std::span<const TComponentClass> FamilyClasses() {
  static const TComponentClass classes[] = {
      ComponentClassOf<TWindowsObject>(u"TWindowsObject"),
      ComponentClassOf<TOWLRadioButton>(u"TOWLRadioButton"),
      ComponentClassOf<TOWLGroupBox>(u"TOWLGroupBox"),
      ComponentClassOf<TOWLButton>(u"TOWLButton"),
      ComponentClassOf<TOWLCheckBox>(u"TOWLCheckBox"),
      ComponentClassOf<TOWLStatic>(u"TOWLStatic"),
      ComponentClassOf<TOWLEdit>(u"TOWLEdit"),
      ComponentClassOf<TOWLMemo>(u"TOWLMemo"),
      ComponentClassOf<TOWLListBox>(u"TOWLListBox"),
      ComponentClassOf<TOWLComboBox>(u"TOWLComboBox"),
      ComponentClassOf<TOWLScrollBar>(u"TOWLScrollBar")};
  return classes;
}
} // namespace

void RegisterWindowObjectClasses() {
  for (const TComponentClass& c : FamilyClasses()) RegisterComponentClass(c);
}

void UnRegisterWindowObjectClasses() {
  for (const TComponentClass& c : FamilyClasses()) UnRegisterComponentClass(c.Name);
}
