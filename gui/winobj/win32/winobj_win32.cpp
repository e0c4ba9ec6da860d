// The Windows half of the window-object family: the query, the ring of platform controls,
// transfer, the style mirror on the platform's properties and the command route.
#include "gui/winobj/winobj.h"

#include "gui/vcl/stdctrls.h"
#include "platform/winctl.h"

namespace ws = plat::ws;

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
TWindowLink* LinkOf(TControl* C) {
  TWindowLink* l = nullptr;
  WOQuery(C, wqGetWindowLink, &l);
  return l;
}
} // namespace

TChildRing<TControl> TOWLObject::Ring() {
  return TChildRing<TControl>(FWindowLink, LinkOf, IsFrameworkObject);
}

TWinControl* TOWLObject::OWLParent() {
  TWinControl& c = Control();
  if (c.Parent()) return c.Parent();
  return dynamic_cast<TWinControl*>(c.Owner());
}

uint32_t TOWLObject::WindowStyle() {
  if (!FWindowStyle) {
    TMirrorProps p;
    ReadProps(p);
    FWindowStyle = DeriveMirrorStyle(MirrorClass(), p, Control().Parent() != nullptr);
  }
  return FWindowStyle;
}

void TOWLObject::SetWindowStyle(uint32_t Value) {
  if (Value == FWindowStyle) return;
  FWindowStyle = NormalizedWindowStyle(Value);
  FillProperty(FWindowStyle);
}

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
  FWindowStyle = kept;
}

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

void TOWLObject::AddChild(TControl* AChild) {
  if (!AChild || !LinkOf(AChild)) return;
  Ring().Add(AChild);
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

void TOWLObject::RemoveChild(TControl* AChild) {
  if (!AChild) return;
  TWinControl& self = Control();
  AChild->RemoveFreeNotification(&self);
  Ring().Remove(AChild);
  if (AChild->Parent() == &self) self.RemoveControl(AChild);
}

TControl* TOWLObject::ChildWithID(int32_t Id) {
  if (TControl* c = Ring().FindFirst([&](TControl* C) { return WindowObjectId(C) == Id; }))
    return c;
  TWinControl& self = Control();
  for (int32_t i = 0; i < self.ControlCount(); ++i)
    if (WindowObjectId(self.Controls(i)) == Id) return self.Controls(i);
  return nullptr;
}

void TOWLObject::TransferData(uint16_t Direction) {
  if (!FTransferBuffer && !IsFlagSet(woTransferWithoutBuffer)) return;
  Ring().Transfer(FTransferBuffer, Direction, [](TControl* C, void* P, uint16_t Dir) {
    TWQTransfer q{P, Dir, 0};
    WOQuery(C, wqTransfer, &q);
    return q.Result;
  });
}

bool TOWLObject::CanClose() {
  return !Ring().FirstThat([](TControl* C) {
    if (!C->Visible()) return false;
    bool can = false;
    WOQuery(C, wqCanClose, &can);
    return !can;
  });
}

bool TOWLObject::OWLCreate() {
  TWinControl& c = Control();
  if (!c.Parent() && (WindowStyle() & ws::Child)) {
    auto* owner = dynamic_cast<TWinControl*>(c.Owner());
    if (!owner) throw EOWLError(InvalidOwnerText(c.ClassName(), FAttr.Id));
    owner->InsertControl(&c);
  }
  FOWLCreated = true;
  c.HandleNeeded();
  return c.HandleAllocated();
}

void TOWLObject::DefCommandProc(TMessage& M) {
  // The receiving window travels with the record: a command reaching the object that
  // owns the window ends here; otherwise the next window object up the chain takes it.
  TOWLObject* next = nullptr;
  TRingGuard guard;
  for (TWinControl* p = OWLParent(); p && guard.Visit(p);) {
    if ((next = dynamic_cast<TOWLObject*>(p))) break;
    p = p->Parent() ? p->Parent() : dynamic_cast<TWinControl*>(p->Owner());
  }
  const uint32_t id = M.WParam & 0xFFFF;
  if (next) {
    if (!next->Respond(CommandResponse(id), M)) next->DefCommandProc(M);
  } else if (!Respond(CommandResponse(id), M)) {
    OWLDefWndProc(M);
  }
}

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
  default: break; // wqAttachHandle and unknown codes: not answered here
  }
  return true;
}

void TOWLObject::RouteWmCommand(TMessage& M) {
  const uint32_t id = M.WParam & 0xFFFF;
  if (IsFlagSet(woKeyboardHandler)) {
    // A menu command naming a push button of this object clicks the button.
    if (auto* b = dynamic_cast<TButton*>(ChildWithID(static_cast<int32_t>(id)))) {
      b->Click();
      return;
    }
  }
  RouteCommand(id, M);
}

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

void TWindowsObject::Dispatch(TMessage& M) {
  // Arrow keys are no dialog navigation keys here.
  if (M.Msg == CM_DIALOGKEY && M.WParam >= 37 && M.WParam <= 40) {
    M.Result = 0;
    return;
  }
  TOWLFamily<TForm>::Dispatch(M);
}

void TWindowsObject::ReadProps(TMirrorProps& P) {
  TOWLObject::ReadProps(P);
  P.WindowState = static_cast<TMirrorWindowState>(WindowState());
  P.BorderStyle = static_cast<TMirrorBorderStyle>(BorderStyle);
}

void TWindowsObject::WriteProps(const TMirrorProps& P) {
  TOWLObject::WriteProps(P);
  SetWindowState(static_cast<TWindowState>(P.WindowState));
  BorderStyle = static_cast<TFormBorderStyle>(P.BorderStyle);
}
