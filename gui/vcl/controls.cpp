/*
 * Runs the tree of controls: windowed ones make their system windows on demand, windowless ones
 * are painted and found under the mouse by their parent. A system message enters at WindowMessage,
 * passes the replaceable WindowProc, then WndProc and Dispatch, and what is left over reaches
 * DefaultHandler; Perform sends the framework's own messages along the same path. Size changes
 * lead to Realign, which moves the children by their anchor rules. Handle, UpdateShowing and
 * DestroyHandle keep FHandle and FShowing in step through a whole subtree.
 */
#include "gui/vcl/controls.h"

#include <algorithm>
#include <utility>

#include "containers/casefold.h"
#include "gui/vcl/forms.h"
#include "platform/gdicalls.h"
#include "platform/menucalls.h"

namespace {
// Counts from 0x101 to 0xFFF0 and then goes on at 0x100, so an id fits the 16 bits a command
// message has for it. After such a wrap ids can repeat.
uintptr_t NextControlId() {
  static uintptr_t id = 0x100;
  id = id >= 0xFFF0 ? 0x100 : id + 1;
  return id;
}

// Clears a flag when the scope ends, also by an exception.
struct TFlagReset {
  bool& Flag;
  ~TFlagReset() { Flag = false; }
};

// The control the mouse is in, not owned; the destructor of TControl clears it when that control
// goes.
TControl* GMouseControl = nullptr;
} // namespace

TControl* MouseControl() { return GMouseControl; }

void SetMouseControl(TControl* Control) {
  // The new value is in place before the leave message goes out, so a handler that asks
  // MouseControl already gets the new control.
  TControl* old = std::exchange(GMouseControl, Control);
  if (old == Control) return;
  if (old) old->Perform(CM_MOUSELEAVE);
  // The leave handler may have moved the mouse on or freed Control.
  if (Control && GMouseControl == Control) Control->Perform(CM_MOUSEENTER);
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  // The default entry leads to the virtual WndProc. Code that puts its own function here sees the
  // messages first and has to call the old one to pass them on.
  WindowProc = [this](TMessage& M) { WndProc(M); };
}

TControl::~TControl() {
  // No leave message is sent: the descendant's part of the object is already destroyed at this
  // point.
  if (GMouseControl == this) GMouseControl = nullptr;
  if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  // Changes the local copies, so the fields below receive the size after the limits.
  ConstrainSize(FConstraints, AWidth, AHeight);
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  // Bounds set from outside become the new starting point for anchoring. During AnchorTo this call
  // does nothing.
  UpdateAnchorRules();
  if (FParent) FParent->Invalidate();
}

void TControl::SetAnchors(TAnchors Value) {
  if (FAnchors == Value) return;
  FAnchors = Value;
  UpdateAnchorRules();
}

void TControl::SetConstraints(const TSizeConstraints& Value) {
  FConstraints = ValidConstraints(Value);
  // Sets the present bounds again, through the virtual method, so that the new limits take effect
  // at once.
  SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::UpdateAnchorRules() {
  // The rules must survive a move made by anchoring. A control 50 wide, anchored left and right in
  // a parent of 200, shrinks to 0 in a parent of 60; only the recorded 50 of 200 lets it grow back
  // to 50.
  if (FAnchorMove) return;
  FAnchorRules = FParent ? MakeAnchorRules(FAnchors, BoundsRect(), FParent->AnchorSize())
                         : TAnchorRules{};
}

void TControl::AnchorTo(TPoint ParentSize) {
  // An aligned control is left out, as Realign gives alClient its bounds directly.
  if (FAlign != TAlign::alNone || !FAnchorRules.Active()) return;
  const TRect r = AnchoredBounds(FAnchors, FAnchorRules, BoundsRect(), ParentSize);
  if (r == BoundsRect()) return;
  FAnchorMove = true;
  // Without the reset an exception in SetBoundsRect would leave the rules frozen for good.
  TFlagReset reset{FAnchorMove};
  SetBoundsRect(r);
}

void TControl::SetAlign(TAlign Value) {
  FAlign = Value;
  if (FParent) FParent->Realign();
}

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  // Comes before the message, so that a windowed control has already updated its window when
  // handlers of CM_VISIBLECHANGED run.
  VisibleChanging();
  Perform(CM_VISIBLECHANGED, Value);
  // A windowless control has no window whose showing or hiding makes the system repaint, so the
  // parent has to do it.
  if (!IsWindowed() && FParent) FParent->Invalidate();
}

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED);
  Invalidate();
}

void TControl::SetCaption(const std::u16string& Value) {
  // GetText asks the window where there is one, so the comparison is with the text the user may
  // have typed, not with the stored caption.
  if (Value == GetText()) return;
  SetText(Value);
  Perform(CM_TEXTCHANGED);
}

void TControl::ReadState(TReader& Reader) {
  // Joins the parent before the base class goes on reading. When the reader's parent is not a
  // windowed control, the present parent stays.
  if (auto* parent = dynamic_cast<TWinControl*>(Reader.Parent())) SetParent(parent);
  TStreamable::ReadState(Reader);
}

bool TControl::SetStreamedProperty(const std::u16string& Name, const TPropValue& Value) {
  auto is = [&](std::u16string_view P) { return CompareFolded(Name, P) == 0; };
  // Each position or size goes through the virtual SetBounds with the other three values
  // unchanged, so the limits and anchor rules are applied after every single property.
  if (is(u"Left")) SetBounds(Value.AsInteger(), FTop, FWidth, FHeight);
  else if (is(u"Top")) SetBounds(FLeft, Value.AsInteger(), FWidth, FHeight);
  else if (is(u"Width")) SetBounds(FLeft, FTop, Value.AsInteger(), FHeight);
  else if (is(u"Height")) SetBounds(FLeft, FTop, FWidth, Value.AsInteger());
  else if (is(u"Caption")) SetCaption(Value.AsString());
  else if (is(u"Visible")) SetVisible(Value.AsBoolean());
  else if (is(u"Enabled")) SetEnabled(Value.AsBoolean());
  else return false;
  return true;
}

void TControl::SetText(const std::u16string& Value) {
  FCaption = Value;
  Invalidate();
}

void TControl::SetColor(TColor Value) {
  FColor = Value;
  // A colour of its own ends the following of the parent's colour.
  FParentColor = false;
  Perform(CM_COLORCHANGED);
  Invalidate();
}

void TControl::SetParentColor(bool Value) {
  FParentColor = Value;
  // Takes a copy of the parent's colour. Without a parent just the flag is kept, and InsertControl
  // copies the colour later.
  if (Value && FParent) FColor = FParent->Color();
  Invalidate();
}

// Runs the handlers at once, without the system's message queue. The result starts at 0, so a
// message nobody answers returns 0.
intptr_t TControl::Perform(uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  TMessage m{Msg, WParam, LParam, 0};
  WindowProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) { Dispatch(Message); }
void TControl::Dispatch(TMessage& Message) { DefaultHandler(Message); }
void TControl::DefaultHandler(TMessage& Message) {}

void TControl::Invalidate() {
  if (FParent) FParent->Invalidate();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

// The first single ampersand decides, and a doubled one stands for the character itself: "A && &B"
// answers to b and B, not to A. An ampersand at the very end marks nothing. Just the letters a to
// z are matched without regard to case; other characters have to be identical.
bool IsAccel(char16_t C, const std::u16string& Caption) {
  for (size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != u'&') continue;
    if (Caption[i + 1] == u'&') {
      ++i;
      continue;
    }
    char16_t a = Caption[i + 1], b = C;
    if (a >= u'a' && a <= u'z') a = char16_t(a - 32);
    if (b >= u'a' && b <= u'z') b = char16_t(b - 32);
    return a == b;
  }
  return false;
}

// Climbs to the topmost control; null when that one is not a form, or when Control is null.
TCustomForm* GetParentForm(TControl* Control) {
  while (Control && Control->Parent()) Control = Control->Parent();
  return dynamic_cast<TCustomForm*>(Control);
}

// ---- TGraphicControl ----

void TGraphicControl::PaintOn(TCanvas& Canvas) {
  // The control paints from its own corner, inside its bounds, as the parent's erasing
  // under it (moved by its position) expects.
  plat::IGdi& gdi = plat::Gdi();
  plat::TDCHandle dc = Canvas.Handle();
  const int32_t saved = gdi.SaveDC(dc);
  TPoint org{};
  // Adds to the origin already set instead of replacing it. With an origin of 0,0 and the control
  // at 20,30 the new origin is -20,-30, which puts the control's 0,0 on the parent's 20,30.
  gdi.GetWindowOrgEx(dc, org);
  gdi.SetWindowOrgEx(dc, org.X - FLeft, org.Y - FTop, nullptr);
  gdi.IntersectClipRect(dc, 0, 0, FWidth, FHeight);
  // Lets Dispatch recognise the canvas behind the device context. The former value is put back
  // afterwards, so nested painting keeps working.
  TCanvas* outer = std::exchange(FPaintCanvas, &Canvas);
  Perform(plat::wm::Paint, reinterpret_cast<uintptr_t>(dc));
  FPaintCanvas = outer;
  // Undoes the origin and the clipping, so the next sibling starts from the parent's settings.
  gdi.RestoreDC(dc, saved);
}

void TGraphicControl::Dispatch(TMessage& M) {
  if (M.Msg != plat::wm::Paint || !M.WParam) return TControl::Dispatch(M);
  auto* dc = reinterpret_cast<plat::TDCHandle>(M.WParam);
  // The parent's canvas when it came from there; else one of the control's own.
  if (FPaintCanvas && FPaintCanvas->Handle() == dc) {
    Paint(*FPaintCanvas);
  } else {
    TCanvas c;
    c.SetHandle(dc);
    c.Font().Assign(FFont);
    Paint(c);
    // Detached before the canvas is destroyed, because the device context belongs to the sender of
    // the message.
    c.SetHandle(nullptr);
  }
  M.Result = 0;
}

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FCtlId(NextControlId()) {}

TWinControl::~TWinControl() {
  // Owned controls go while this is still a windowed control they can leave.
  DestroyComponents();
  // From here on messages skip Dispatch and any replaced entry, since taking down the window and
  // the list still sends some. Children that remain belong to other owners: they are taken off the
  // list, not freed.
  WindowProc = [this](TMessage& M) { TWinControl::DefaultHandler(M); };
  while (!FControls.empty()) RemoveControl(FControls.back());
  DestroyHandle();
  if (FCtlBrush) plat::Gdi().DeleteObject(FCtlBrush);
}

// Null when the window has no target or its target is not a windowed control.
TWinControl* TWinControl::FindControl(TWndHandle Wnd) {
  return dynamic_cast<TWinControl*>(plat::TargetOfWindow(Wnd));
}

// Climbs the parent windows, so a window made by the system inside a control, such as the edit
// field of a combo box, leads to that control.
TWinControl* TWinControl::ControlHolding(TWndHandle Wnd) {
  for (TWndHandle w = Wnd; w; w = plat::ParentWindowOf(w))
    if (TWinControl* c = FindControl(w)) return c;
  return nullptr;
}

void TWinControl::InsertControl(TControl* AControl) {
  if (AControl->FParent == this) return;
  FControls.push_back(AControl);
  // Set before the rules are computed, since UpdateAnchorRules measures against the parent.
  AControl->FParent = this;
  AControl->UpdateAnchorRules();
  if (AControl->ParentColor()) AControl->FColor = Color();
  // A child gets its window now if this control has one; otherwise it waits until Handle makes the
  // windows of the children.
  if (auto* w = dynamic_cast<TWinControl*>(AControl); w && FHandle && !w->HandleHeldBack()) {
    w->HandleNeeded();
    w->UpdateShowing();
  }
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<uintptr_t>(AControl), 1);
  Realign();
  Invalidate();
}

void TWinControl::RemoveControl(TControl* AControl) {
  auto it = std::find(FControls.begin(), FControls.end(), AControl);
  if (it == FControls.end()) return;
  // Sent while the control is still in the list and still has its parent, so handlers can look at
  // both. The last argument is 0 for leaving and 1 for joining.
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<uintptr_t>(AControl), 0);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) w->DestroyHandle();
  // Searched for again, because the message and the window's destruction run other code that may
  // have changed the list and made the first iterator invalid.
  FControls.erase(std::find(FControls.begin(), FControls.end(), AControl));
  AControl->FParent = nullptr;
  Invalidate();
}

int32_t TWinControl::ControlIndex(const TControl* AControl) const {
  auto it = std::find(FControls.begin(), FControls.end(), AControl);
  return it == FControls.end() ? -1 : static_cast<int32_t>(it - FControls.begin());
}

void TWinControl::SetControlIndex(TControl* AControl, int32_t Index) {
  int32_t from = ControlIndex(AControl);
  if (from < 0) return;
  FControls.erase(FControls.begin() + from);
  // Index counts in the list without the control: moving A to 1 in A, B, C gives B, A, C. Values
  // outside the range go to the nearest end. The order matters for painting, for hits by the mouse
  // and for Tab.
  Index = std::clamp<int32_t>(Index, 0, static_cast<int32_t>(FControls.size()));
  FControls.insert(FControls.begin() + Index, AControl);
}

void TWinControl::Broadcast(TMessage& Message) {
  // Walks a copy, so that a handler may change the list of children. The first nonzero result ends
  // the round.
  for (TControl* c : std::vector<TControl*>(FControls)) {
    c->WindowProc(Message);
    if (Message.Result != 0) return;
  }
}

// Puts each control before its own children: A holding A1, followed by B, gives A, A1, B.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      List.push_back(w);
      w->GetTabOrderList(List);
    }
}

namespace {
// A control whose own controls hold a tab stop is passed over, by Tab and by the arrows:
// the focus goes to them, as the system's dialogs step into a control that holds controls.
bool HoldsTabStop(const TWinControl* C) {
  std::vector<TWinControl*> inner;
  C->GetTabOrderList(inner);
  return std::any_of(inner.begin(), inner.end(),
                     [](TWinControl* W) { return W->IsTabStop() && W->CanFocus(); });
}
} // namespace

TWinControl* TWinControl::FindNextControl(TWinControl* Cur, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  const auto n = static_cast<int32_t>(list.size());
  if (n == 0) return nullptr;
  auto at = std::find(list.begin(), list.end(), Cur);
  // When Cur is not in the list, the start is chosen so that the first step lands on the first
  // control going forward or the last going back: with 4 controls, 3 steps to 0 and 0 steps to 3.
  int32_t start = at == list.end() ? (GoForward ? n - 1 : 0) : static_cast<int32_t>(at - list.begin());
  int32_t i = start;
  // The starting control is tested last, after a full round, so Cur itself is the answer when no
  // other control qualifies.
  do {
    i = GoForward ? (i + 1) % n : (i + n - 1) % n;
    TWinControl* c = list[i];
    if (c->CanFocus() && (!CheckTabStop || c->IsTabStop()) && (!CheckParent || c->Parent() == this) &&
        !HoldsTabStop(c))
      return c;
  } while (i != start);
  return nullptr;
}

bool TWinControl::SelectNext(TWinControl* Cur, bool GoForward, bool CheckTabStop) {
  // With tab stops the search covers all nested controls; without them it stays among the direct
  // children and ignores tab stops.
  TWinControl* next = FindNextControl(Cur, GoForward, CheckTabStop, !CheckTabStop);
  if (!next) return false;
  next->SetFocus();
  return true;
}

intptr_t TWinControl::DialogCode() {
  return FHandle ? plat::SendWindowMsg(FHandle, plat::wm::GetDlgCode, 0, 0) : 0;
}

TWndHandle TWinControl::Handle() {
  if (!FHandle) {
    {
      // Creating a window sends size messages to it. While the flag is set, Realign leaves
      // anchored children alone.
      FMakingWindow = true;
      TFlagReset reset{FMakingWindow};
      CreateWnd();
    }
    TWndHandle after = nullptr;
    if (FHandle && FParent && FParent->PrecedingWindow(this, after))
      plat::PlaceWindowAfter(FHandle, after);
    // Until now the rules were measured against the control's whole bounds. They are taken again
    // from the real client area, before Realign applies them.
    for (TControl* c : FControls) c->UpdateAnchorRules();
    for (TControl* c : std::vector<TControl*>(FControls))
      if (auto* w = dynamic_cast<TWinControl*>(c); w && !w->HandleHeldBack()) w->HandleNeeded();
    Realign();
  }
  return FHandle;
}

void TWinControl::CreateParams(TCreateParams& P) {
  P.Caption = FCaption;
  // Has no visible style: the window is made hidden, and UpdateShowing shows it when the control
  // and its parents are visible.
  P.Style = plat::ws::Child | plat::ws::ClipSiblings | plat::ws::ClipChildren;
  if (!FEnabled) P.Style |= plat::ws::Disabled;
  if (TabStop) P.Style |= plat::ws::TabStop;
  P.X = FLeft;
  P.Y = FTop;
  P.Width = FWidth;
  P.Height = FHeight;
  // Asking for the parent's handle can create the parent's window.
  P.WndParent = FParent ? FParent->Handle() : FParentWindow;
  P.WinClassName = ClassName();
}

void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  // Asking for the parent's window made it, and with it the windows of its children, this
  // one's among them: it must not be made a second time.
  if (FHandle) return;
  plat::TWindowCreateParams wp;
  wp.WinClassName = p.WinClassName;
  wp.Caption = p.Caption;
  wp.Style = p.Style;
  wp.ExStyle = p.ExStyle;
  wp.X = p.X;
  wp.Y = p.Y;
  wp.Width = p.Width;
  wp.Height = p.Height;
  wp.WndParent = p.WndParent;
  wp.Id = FCtlId;
  wp.SystemClass = p.SystemClass;
  wp.ClassStyle = p.WindowClass.Style;
  wp.ClassBackground = p.WindowClass.Background;
  TWndHandle h = plat::CreateTargetWindow(wp, this);
  // FHandle may be set by then: the first message during creation already stores it in
  // WindowMessage.
  if (!h) throw EOutOfResources(u"Error creating window");
  FHandle = h;
  // A system class draws its own text and learns the font by this message; other controls get it
  // through the canvas when they paint.
  if (p.SystemClass) plat::SendWindowMsg(h, plat::wm::SetFont, reinterpret_cast<uintptr_t>(FFont.Handle()), 0);
}

void TWinControl::DestroyWnd() { plat::DestroyTargetWindow(FHandle); }

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  DestroyWnd();
  FHandle = nullptr;
  // The system destroys child windows together with their parent, so the descendants just forget
  // their handles and showing state here.
  std::function<void(TWinControl*)> unshow = [&](TWinControl* w) {
    w->FShowing = false;
    w->FHandle = nullptr;
    for (TControl* c : w->FControls)
      if (auto* cw = dynamic_cast<TWinControl*>(c)) unshow(cw);
  };
  unshow(this);
}

void TWinControl::RecreateWnd() {
  // Through the control's message entry, so that whoever replaced its WindowProc learns
  // that the window goes away only to come back.
  if (FHandle) Perform(CM_RECREATEWND);
}

void TWinControl::SetParentWindow(TWndHandle Value) {
  // A control with a parent takes its window from there, so the setting applies to parentless
  // ones. The window is made again because CreateParams reads the value at creation.
  if (FParent || FParentWindow == Value) return;
  FParentWindow = Value;
  RecreateWnd();
}

void TWinControl::VisibleChanging() { UpdateShowing(); }

void TWinControl::UpdateShowing() {
  if (HandleHeldBack()) return;
  // A child shows when it is visible itself and its parent shows; without a parent its own flag
  // decides.
  bool showing = FVisible && (FParent ? FParent->FShowing : true);
  if (showing != FShowing) {
    // Stored before the message, because the handler of CM_SHOWINGCHANGED reads it. A window is
    // created for showing, not for hiding.
    FShowing = showing;
    if (showing) HandleNeeded();
    if (FHandle) Perform(CM_SHOWINGCHANGED);
  }
  // The children come after their parent, whose FShowing they read.
  for (TControl* c : std::vector<TControl*>(FControls))
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
}

void TWinControl::ShowWindowNow(bool Show) {
  plat::ShowWindowCmd(FHandle, Show ? plat::TShowCmd::ShowNoActivate : plat::TShowCmd::Hide);
}

bool TWinControl::CanFocus() const {
  // One hidden or disabled ancestor is enough to rule out the focus.
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TWinControl::SetFocus() { plat::SetFocusWindow(Handle()); }
bool TWinControl::Focused() const { return FHandle && plat::FocusWindow() == FHandle; }

void TWinControl::AdjustClientRect(TRect& R) {}

void TWinControl::Realign() {
  TRect r = FHandle ? plat::ClientRectOf(FHandle) : ClientRect();
  // Narrows the area for alClient children. Anchored ones are measured against the full client
  // area.
  AdjustClientRect(r);
  for (TControl* c : FControls)
    if (c->Align() == TAlign::alClient) c->SetBoundsRect(r);
  // Neither a window being made nor a minimized one has the client area to keep distances in.
  if (FMakingWindow || (FHandle && plat::WindowIsMinimized(FHandle))) return;
  const TPoint size = AnchorSize();
  for (TControl* c : std::vector<TControl*>(FControls)) c->AnchorTo(size);
}

void TWinControl::PaintControls(TCanvas& Canvas) {
  // Paints in list order, so later controls cover earlier ones.
  for (TControl* c : FControls)
    if (!c->IsWindowed() && c->Visible()) c->PaintOn(Canvas);
}

TControl* TWinControl::GraphicControlAt(TPoint P) const {
  // Searches from the end, because the control painted last lies on top.
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (c->IsWindowed() || !c->Visible()) continue;
    if (c->BoundsRect().Contains(P)) return c;
  }
  return nullptr;
}

void TWinControl::MouseMoved(TPoint P) {
  // Asked once as the mouse comes into the window: the request holds until the leave.
  if (FHandle && !HasMouseControl()) plat::TrackMouseLeave(FHandle);
  TControl* c = GraphicControlAt(P);
  SetMouseControl(c ? c : this);
}

bool TWinControl::HasMouseControl() const {
  const TControl* c = MouseControl();
  // True for this control and for a windowless child, whose mouse messages arrive at this window.
  return c == this || (c && !c->IsWindowed() && c->Parent() == this);
}

TPoint TWinControl::AnchorSize() const {
  // Before there is a window the whole bounds stand in for the client area; Handle renews the
  // children's rules once the real size is known.
  if (!FHandle) return TPoint{FWidth, FHeight};
  const TRect r = plat::ClientRectOf(FHandle);
  return TPoint{r.Right, r.Bottom};
}

void TWinControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  // Limits come before the comparison, so a request held back to the present size counts as no
  // change: asking for 80 at a width of 50 with a maximum of 50 moves nothing.
  ConstrainSize(FConstraints, AWidth, AHeight);
  bool same = ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight;
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (same) return;
  // The window is resized first, since Realign reads the client area from it.
  if (FHandle) plat::SetWindowBounds(FHandle, BoundsRect(), true);
  Realign();
}

void TWinControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  // Comes before the message, so its handlers find the window in its new state.
  if (FHandle) plat::SetWindowEnabled(FHandle, Value);
  Perform(CM_ENABLEDCHANGED);
}

void TWinControl::Invalidate() {
  if (FHandle) plat::InvalidateWindow(FHandle, true);
}

std::u16string TWinControl::GetText() const {
  // An existing window holds the current text, which the user may have edited; FCaption is what
  // was last set from code.
  return FHandle ? plat::GetWindowTextOf(FHandle) : FCaption;
}

void TWinControl::SetText(const std::u16string& Value) {
  FCaption = Value;
  if (FHandle) plat::SetWindowTextOf(FHandle, Value);
  Invalidate();
}

void TWinControl::PaintWindow(TCanvas& Canvas) {
  Canvas.Brush().Color = Color();
  Canvas.FillRect(plat::ClientRectOf(FHandle));
}

void TWinControl::Dispatch(TMessage& M) {
  using namespace plat;
  switch (M.Msg) {
  case wm::Paint: {
    // Where the window class paints itself, the message goes on to the system's handling.
    if (FClassPaints) break;
    TPaintSession s;
    BeginPaintOf(FHandle, s);
    FCanvas.SetHandle(s.DC);
    FCanvas.Font().Assign(FFont);
    // The background goes first, then the windowless children on top of it. The canvas borrows the
    // device context and gives it up before EndPaintOf ends its validity.
    PaintWindow(FCanvas);
    PaintControls(FCanvas);
    FCanvas.SetHandle(nullptr);
    EndPaintOf(s);
    return;
  }
  case wm::EraseBkgnd:
    if (FClassPaints) break;
    // The background is the control's colour, painted when the window is erased: whoever
    // takes the erasing in its place (a styled dialog's painter) paints the one background.
    if (FHandle && M.WParam)
      plat::FillRectColor(reinterpret_cast<plat::TDCHandle>(M.WParam), plat::ClientRectOf(FHandle),
                          ColorToRGB(Color()));
    // Tells the system that the background is done.
    M.Result = 1;
    return;
  case wm::Command:
    // A notification from a control carries its window here and is passed back to that control as
    // CN_COMMAND; menus and accelerators carry 0.
    if (M.LParam) {
      TWinControl* c = FindControl(reinterpret_cast<TWndHandle>(M.LParam));
      if (c && c != this) {
        M.Result = c->Perform(CN_COMMAND, M.WParam, M.LParam);
        return;
      }
    }
    break;
  case wm::DrawItem:
  case wm::MeasureItem:
  case wm::DeleteItem:
  case wm::CompareItem:
    ReflectOwnerDraw(M);
    return;
  case wm::SetFocus:
    // Tells the form and then goes on to the default handling, which the system's own controls
    // need to take the focus.
    if (TCustomForm* f = GetParentForm(this); f && f != this) f->FocusedControlIs(this);
    break;
  case wm::Move:
  case wm::Size:
    // The user can move a top-level window directly, so its fields are read back from the screen.
    // A minimized one keeps its last bounds, as its rectangle then says nothing about the normal
    // place.
    if (!FParent && !(WindowStyle(FHandle) & ws::Child)) {
      TRect r;
      if (!WindowIsMinimized(FHandle) && WindowRect(FHandle, r)) {
        FLeft = r.Left;
        FTop = r.Top;
        FWidth = r.Width();
        FHeight = r.Height();
      }
    }
    if (M.Msg == wm::Size) Realign();
    break;
  case wm::MouseMove:
    // The position's coordinates are signed: a captured mouse moves left of or above the window.
    MouseMoved(TPoint{static_cast<int16_t>(M.LParam & 0xFFFF),
                      static_cast<int16_t>((M.LParam >> 16) & 0xFFFF)});
    break;
  case wm::MouseLeave:
    // A leave can arrive after the mouse moved on to another window's control.
    if (HasMouseControl()) SetMouseControl(nullptr);
    break;
  case CM_SHOWINGCHANGED:
    ShowWindowNow(FShowing);
    return;
  case CM_RECREATEWND:
    if (!FHandle) return;
    // Also clears FShowing, which is why UpdateShowing then sees a change and shows the new
    // window.
    DestroyHandle();
    HandleNeeded();
    UpdateShowing();
    return;
  case CN_KEYDOWN:
  case CN_CHAR:
  case CN_SYSCHAR:
    if (KeyToForm(M)) M.Result = 1;
    return;
  case wm::CtlColorMsgBox:
  case wm::CtlColorEdit:
  case wm::CtlColorListBox:
  case wm::CtlColorBtn:
  case wm::CtlColorDlg:
  case wm::CtlColorScrollBar:
  case wm::CtlColorStatic:
    ReflectCtlColor(M);
    return;
  case CM_DIALOGKEY:
  case CM_DIALOGCHAR:
    // A container reached this way passes the message on to its own children, so the whole tree is
    // asked until one answers.
    Broadcast(M);
    return;
  default:
    break;
  }
  DefaultHandler(M);
}

namespace {
// The keyboard is in use: from now on the form shows where the focus is (after Tab or an
// arrow) and the underlined accelerators (after Alt), as the system's dialogs do.
void ShowFormKeyboardCues(TCustomForm& Form, uint32_t Key) {
  // A key that stands for no cues gives 0, and nothing is sent.
  if (const uint32_t cues = plat::KeyboardCuesOf(Key))
    Form.Perform(plat::wm::ChangeUIState, plat::ShowCuesParam(cues), 0);
}
} // namespace

// Offers a key to the form and answers whether the form used it. Accelerators go out as
// CM_DIALOGCHAR. A pressed key first meets the form's preview handler, then the focused control's
// claims, and last the form's dialog-key handling.
bool TWinControl::KeyToForm(TMessage& M) {
  using namespace plat;
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  if (M.Msg == CN_SYSCHAR) {
    // Alt with a letter: the control with that accelerator; Alt+Space is the system menu's.
    return M.WParam != vk::Space && form->Perform(CM_DIALOGCHAR, M.WParam, M.LParam) != 0;
  }
  // A control that wants characters, such as an edit field, keeps plain letters to itself; they
  // would otherwise trigger accelerators while the user types.
  if (M.Msg == CN_CHAR)
    return (DialogCode() & DlgcWantChars) == 0 &&
           form->Perform(CM_DIALOGCHAR, M.WParam, M.LParam) != 0;
  ShowFormKeyboardCues(*form, static_cast<uint32_t>(M.WParam));
  if (form->KeyPreview && form->OnKeyDown) {
    bool handled = false;
    form->OnKeyDown(form, static_cast<uint32_t>(M.WParam), handled);
    if (handled) return true;
  }
  intptr_t mask = 0;
  switch (static_cast<uint32_t>(M.WParam)) {
  case vk::Tab: mask = DlgcWantTab; break;
  case vk::Left:
  case vk::Right:
  case vk::Up:
  case vk::Down: mask = DlgcWantArrows; break;
  case vk::Return:
  case vk::Execute:
  case vk::Escape:
  case vk::Cancel: mask = DlgcWantAllKeys; break;
  case vk::F4:
    // Alt+F4 belongs to the form, never to a control: the form's dialog-key rule decides
    // whether it closes (a dialog whose Close item is off keeps it).
    return (static_cast<uint32_t>(M.LParam) & KeyDataAlt) != 0 &&
           form->Perform(CM_DIALOGKEY, M.WParam, M.LParam) != 0;
  default: return false;
  }
  // The order matters: the control may claim the key by message or by its dialog code, and only an
  // unclaimed key goes to the form, whose handler acts on it at once.
  return Perform(CM_WANTSPECIALKEY, M.WParam, M.LParam) == 0 && (DialogCode() & mask) == 0 &&
         form->Perform(CM_DIALOGKEY, M.WParam, M.LParam) != 0;
}

// The system asks the parent for a child's colours. The question goes back to the child, with
// CN_BASE added to the number, where DefaultHandler can answer it.
void TWinControl::ReflectCtlColor(TMessage& M) {
  auto child = reinterpret_cast<TWndHandle>(M.LParam);
  TWinControl* c = child ? FindControl(child) : nullptr;
  if (c && c != this) M.Result = c->Perform(CN_BASE + M.Msg, M.WParam, M.LParam);
  // A control that gives no brush leaves its colours to the system.
  if (!M.Result) DefaultHandler(M);
}

void TWinControl::AnswerCtlColor(TMessage& M) {
  plat::IGdi& gdi = plat::Gdi();
  const uint32_t color = ColorToRGB(Color());
  // The system paints with the brush after this method has returned, so it is kept in the control
  // and replaced when the colour changes. The destructor deletes the last one.
  if (!FCtlBrush || FCtlBrushColor != color) {
    if (FCtlBrush) gdi.DeleteObject(FCtlBrush);
    FCtlBrush = gdi.CreateSolidBrush(color);
    FCtlBrushColor = color;
  }
  auto* dc = reinterpret_cast<void*>(M.WParam);
  gdi.SetTextColor(dc, ColorToRGB(FFont.Color));
  gdi.SetBkColor(dc, color);
  M.Result = reinterpret_cast<intptr_t>(FCtlBrush);
}

void TWinControl::ReflectOwnerDraw(TMessage& M) {
  using namespace plat;
  TWndHandle item = nullptr;
  bool menu = false;
  switch (M.Msg) {
  case wm::DrawItem: {
    auto* d = reinterpret_cast<TDrawItemRec*>(M.LParam);
    // For a menu hwndItem holds a menu handle, which must not be looked up as a window.
    menu = d->CtlType == OdtMenu;
    item = d->hwndItem;
    break;
  }
  case wm::MeasureItem: {
    // The item's window, or its ID among this window's children.
    auto* d = reinterpret_cast<TMeasureItemRec*>(M.LParam);
    menu = d->CtlType == OdtMenu;
    auto id = static_cast<uintptr_t>(d->CtlID);
    auto* asWnd = reinterpret_cast<TWndHandle>(id);
    item = FHandle && ParentWindowOf(asWnd) == FHandle ? asWnd : DialogItemOf(FHandle, id);
    break;
  }
  case wm::DeleteItem: item = reinterpret_cast<TDeleteItemRec*>(M.LParam)->hwndItem; break;
  case wm::CompareItem: item = reinterpret_cast<TCompareItemRec*>(M.LParam)->hwndItem; break;
  default: break;
  }
  TWinControl* c = menu || !item ? nullptr : FindControl(item);
  if (c && c != this)
    M.Result = c->Perform(CN_BASE + M.Msg, M.WParam, M.LParam);
  else
    DefaultHandler(M);
}

void TWinControl::DefaultHandler(TMessage& M) {
  switch (M.Msg) {
  case CN_BASE + plat::wm::CtlColorEdit:
  case CN_BASE + plat::wm::CtlColorListBox:
  case CN_BASE + plat::wm::CtlColorBtn:
  case CN_BASE + plat::wm::CtlColorStatic:
    AnswerCtlColor(M);
    return;
  default:
    break;
  }
  // The framework's own message numbers mean nothing to the system and stop here with their result
  // as it is.
  if (M.Msg >= CM_BASE && M.Msg < CN_BASE + 0x400) return;
  if (FHandle) M.Result = plat::DefaultWindowMsg(FHandle, M.Msg, M.WParam, M.LParam);
}

intptr_t TWinControl::WindowMessage(TWndHandle Wnd, uint32_t Msg, uintptr_t WParam,
                                    intptr_t LParam) {
  // Messages arrive while the window is still being created, before CreateWnd has its handle;
  // handlers can already use FHandle.
  if (!FHandle) FHandle = Wnd;
  TMessage m{Msg, WParam, LParam, 0, Wnd};
  // An exception must not travel through the system's code that called the window procedure, so it
  // ends here.
  try {
    WindowProc(m);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
  // The last message a window gets. It also clears the handle when the system destroyed the window
  // on its own, and the comparison keeps a newer window's handle from being lost.
  if (Msg == plat::wm::NcDestroy && FHandle == Wnd) {
    FHandle = nullptr;
    FShowing = false;
  }
  return m.Result;
}
