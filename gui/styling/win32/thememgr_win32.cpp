/*
 * Subclasses the framework's controls for theming: a control put into one of a manager's lists has
 * its WindowProc replaced by a closure that calls the list's entry in ThemedWndProcs, which by
 * default asks the manager's listeners and then the saved procedure. One manager at a time is the
 * main one and does the subclassing; the others pass it their options and new forms, and one of
 * them takes over when it goes. New forms and recreated windows are queued and worked off when the
 * hidden hook window gets a message. InitThemeMgr has to run first, since SubclassControl refuses
 * every control until XPFlag is set.
 */
#include <algorithm>
#include <functional>
#include <mutex>

#include "gui/controls/zyxcaptbtn.h"
#include "gui/controls/zyxcustomctrls.h"
#include "gui/styling/thememgr.h"
#include "gui/vcl/comctrls.h"
#include "platform/gdi.h"
#include "platform/gdicalls.h"
#include "platform/process.h"
#include "platform/themecalls.h"
#include "platform/winctl.h"

namespace {

constexpr uint32_t ObmCheckBoxes = 0x7FF7;

// The unit's lock over the main manager; re-entrant, since an options change of another
// manager reaches the main one's setter inside it.
std::recursive_mutex* UnitLock = nullptr;
// UnitLock is null before InitThemeMgr and after DoneThemeMgr; the static mutex stands in then, so
// a manager built or destroyed outside that span still has something to lock.
std::recursive_mutex& Lock() {
  static std::recursive_mutex fallback;
  return UnitLock ? *UnitLock : fallback;
}
// The manager whose lists do the subclassing, or null. Each assignment to it is made while holding
// Lock().
TThemeManager* MainManager = nullptr;
bool XPFlag = false;
// Size of one check box image, zero until InitThemeMgr has measured the system's bitmap.
TPoint CheckBoxCell{};

bool IsDesigning(const TComponent* C) { return C->HasState(csDesigning); }

// The windowed controls below Parent whose window exists, depth first.
void ForEachWindowedChild(TWinControl* Parent, const std::function<bool(TWinControl*)>& Visit) {
  // A control without a window is skipped together with everything below it. A false from Visit
  // leaves out what is below that control, while its siblings are still visited.
  for (int32_t i = 0; i < Parent->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(Parent->Controls(i)); w && w->HandleAllocated())
      if (Visit(w)) ForEachWindowedChild(w, Visit);
}

// Gives the class bit if the run-time type of C is T or descends from it, else 0, so that results
// can be joined with |.
template <class T>
TThemedClasses If(TControl* C, TThemedClass Class) {
  return dynamic_cast<T*>(C) ? ThemedClass(Class) : 0;
}

bool IsOfClass(TControl* C, TThemedClass Class) { return ThemedClassesOf(C) & ThemedClass(Class); }

} // namespace

// The result is a set and not a single class: an edit that is also windowed has both tcEdit and
// tcWinControl. ChooseThemedList picks one list out of the set later.
TThemedClasses ThemedClassesOf(TControl* C) {
  if (!C) return 0;
  // The framework's push button is a button control of the system's kind too.
  TThemedClasses r = If<TButtonControl>(C, tcButtonControl) | If<TButton>(C, tcButtonControl);
  r |= If<TSpeedButton>(C, tcSpeedButton) | If<TCustomGroupBox>(C, tcGroupBox) |
       If<TTabSheet>(C, tcTabSheet) | If<TZYXCustomPanel>(C, tcZYXPanel) |
       If<TCustomPanel>(C, tcPanel) | If<TCustomFrame>(C, tcFrame) |
       If<TCustomListView>(C, tcListView) | If<TTrackBar>(C, tcTrackBar) |
       If<TCheckListBox>(C, tcCheckListBox) | If<TCustomStatusBar>(C, tcStatusBar) |
       If<TSplitter>(C, tcSplitter) | If<TAnimate>(C, tcAnimate) | If<TCustomForm>(C, tcForm) |
       If<TCustomLabel>(C, tcLabel) | If<TZYXHidePanelButton>(C, tcHidePanelButton) |
       If<TCustomStaticText>(C, tcStaticText) | If<TPageControl>(C, tcPageControl) |
       If<TCustomEdit>(C, tcEdit) | If<TWinControl>(C, tcWinControl);
  return r;
}

// The owner's event and listeners see the message first. If one of them marks it handled, the
// control's earlier procedure does not run at all.
void DefaultThemedWndProc(TWindowProcList& List, TControl* Control, TMessage& Message) {
  if (TThemeManager* m = List.Owner(); m && m->DoControlMessage(Control, Message)) return;
  List.DispatchMessage(Control, Message);
}

// Indexed by TThemedList and read anew for each message, so replacing an entry takes effect at
// once for controls that are already subclassed.
TThemedWndProc ThemedWndProcs[ThemedListCount] = {
    DefaultThemedWndProc, DefaultThemedWndProc, DefaultThemedWndProc, DefaultThemedWndProc,
    DefaultThemedWndProc, DefaultThemedWndProc, DefaultThemedWndProc, DefaultThemedWndProc,
    DefaultThemedWndProc, DefaultThemedWndProc, DefaultThemedWndProc, DefaultThemedWndProc,
    DefaultThemedWndProc, DefaultThemedWndProc, DefaultThemedWndProc, DefaultThemedWndProc,
    DefaultThemedWndProc, DefaultThemedWndProc, DefaultThemedWndProc, DefaultThemedWndProc};

// ---- TWindowProcList ----

TWindowProcList::TWindowProcList(TThemeManager* Owner, TThemedList Kind, TThemedClass ControlClass)
    : FOwner(Owner), FKind(Kind), FControlClass(ControlClass) {}

TWindowProcList::~TWindowProcList() { Clear(); }

// Returns the new index, or -1 for a control of another class or one already in the list. The test
// for duplicates matters: a second wrapping would save this list's own closure as the previous
// procedure, and a message could then go round without end.
int32_t TWindowProcList::Add(TControl* Control) {
  int32_t index;
  if (!IsOfClass(Control, FControlClass) || Find(Control, index)) return -1;
  FItems.push_back(std::make_unique<TItem>(TItem{Control, Control->WindowProc}));
  Control->WindowProc = [this, Control](TMessage& M) {
    ThemedWndProcs[static_cast<int32_t>(FKind)](*this, Control, M);
  };
  // When the control is freed, the owner's Notification is called and has the lists forget it.
  Control->FreeNotification(FOwner);
  // The item was appended, not put in its sorted place. No other item moved, so the remembered
  // last hit stays right; the next search that misses it sorts first, and the index returned here
  // holds only until then.
  FDirty = true;
  return Count() - 1;
}

void TWindowProcList::Sort() {
  // Addresses compared as unsigned numbers: no difference that could overflow.
  std::sort(FItems.begin(), FItems.end(), [](const auto& A, const auto& B) {
    return std::less<TControl*>()(A->Control, B->Control);
  });
  // The items have moved, so the remembered index no longer belongs to its control.
  FLastControl = nullptr;
  FLastIndex = -1;
  FDirty = false;
}

// Tries the last hit first and then searches by address, sorting beforehand if items were added.
// On a miss Index is the place where the control would belong: with controls at addresses 10, 20
// and 30, a search for 25 ends at index 2.
bool TWindowProcList::Find(TControl* Control, int32_t& Index) {
  if (Control && Control == FLastControl) {
    Index = FLastIndex;
    return true;
  }
  if (FDirty && Count() > 1) Sort();
  FDirty = false;
  int32_t lo = 0, hi = Count() - 1;
  std::less<TControl*> less;
  while (lo <= hi) {
    int32_t mid = (lo + hi) / 2;
    TControl* c = FItems[mid]->Control;
    if (c == Control) {
      Index = mid;
      FLastControl = Control;
      FLastIndex = mid;
      return true;
    }
    if (less(c, Control))
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  Index = lo;
  return false;
}

// Gives the control its saved procedure back and takes it off the main manager's recreation queue.
// Windowed children go first: SubclassControl with false calls Remove on the list chosen for each
// child, and so the removal works its way down the tree.
void TWindowProcList::Remove(TControl* Control) {
  int32_t index;
  if (Find(Control, index)) {
    if (auto* w = dynamic_cast<TWinControl*>(Control); w && FOwner)
      for (int32_t i = 0; i < w->ControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(w->Controls(i)))
          FOwner->SubclassControl(child, false);
    // The children's removal may have sorted the list again.
    if (Find(Control, index)) {
      // The item leaves the list but lives on in the local pointer until its saved procedure has
      // been moved back into the control.
      std::unique_ptr<TItem> item = std::move(FItems[index]);
      FItems.erase(FItems.begin() + index);
      Control->WindowProc = std::move(item->Prev);
    }
  }
  // After a successful search the remembered hit is the very item just erased, so it must not
  // survive.
  if (FLastIndex >= index) {
    FLastControl = nullptr;
    FLastIndex = -1;
  }
  if (MainManager) {
    auto& pending = MainManager->FPendingRecreationList;
    pending.erase(std::remove(pending.begin(), pending.end(), Control), pending.end());
  }
}

// Drops the entry without putting WindowProc back or visiting children, since either would reach
// into an object that is being destroyed.
void TWindowProcList::Forget(const TComponent* Component) {
  // Compared only: the control is being freed.
  auto it = std::find_if(FItems.begin(), FItems.end(), [Component](const auto& I) {
    return static_cast<const TComponent*>(I->Control) == Component;
  });
  if (it == FItems.end()) return;
  FItems.erase(it);
  FLastControl = nullptr;
  FLastIndex = -1;
  FDirty = true;
}

// Removing a control may take its children out of this same list too, so the front is asked for
// afresh each time and no iterator is kept.
void TWindowProcList::Clear() {
  while (!FItems.empty()) Remove(FItems.front()->Control);
}

void TWindowProcList::DispatchMessage(TControl* Control, TMessage& Message) {
  int32_t index;
  if (!Find(Control, index)) return;
  // Noted before the message is passed on: the recreation destroys the old window, and without the
  // note the WM_DESTROY below would be taken for the final one and end the subclassing.
  if (Message.Msg == CM_RECREATEWND && MainManager) MainManager->AddPendingRecreation(Control);
  // A copy: the call may take the control out of the list.
  TWndMethod prev = FItems[index]->Prev;
  prev(Message);
  // The control leaves the list only if its window goes for good, that is, when the control itself
  // is being destroyed or no recreation is pending for it. Without a main manager nothing can be
  // pending.
  if (Message.Msg == plat::wm::Destroy && (Control->HasState(csDestroying) || !MainManager ||
                                           !MainManager->IsPendingRecreation(Control)))
    Remove(Control);
}

// ---- TThemeManager ----

TThemeManager::TThemeManager(TComponent* AOwner) : TComponent(AOwner) {
  // In the order of TThemedList, because the index is cast to it below. A class in the wrong place
  // would give a list that refuses its own controls in Add.
  static constexpr TThemedClass Classes[ThemedListCount] = {
      tcListView, tcTabSheet, tcGroupBox, tcButtonControl, tcSpeedButton, tcSplitter,
      tcTrackBar, tcAnimate, tcStatusBar, tcCheckListBox, tcZYXPanel, tcLabel,
      tcHidePanelButton, tcStaticText, tcPageControl, tcForm, tcFrame, tcPanel, tcEdit,
      tcWinControl};
  for (int32_t i = 0; i < ThemedListCount; ++i)
    FLists[i] = std::make_unique<TWindowProcList>(this, static_cast<TThemedList>(i), Classes[i]);
  // At design time the manager installs no hook and returns before it could claim the main role.
  if (IsDesigning(this)) {
    FSubclassingDisabled = true;
    return;
  }
  // Decided once, by whether themes are enabled now. Otherwise fHookWindow stays null, which is
  // why the places that post to it test it first.
  if (plat::Themes().ThemesEnabled() && Application) {
    Application->HookMainWindow([this](TMessage& M) { return AppHook(M); }, this);
    FHookWasInstalled = true;
    fHookWindow = plat::CreateHandlerWindow(
        [this](uint32_t Msg, uintptr_t, intptr_t) -> std::optional<intptr_t> {
          // The content of the message does not matter: the empty message posted by the queues is
          // only a signal to work them off. The end of the session is the one exception.
          if (Msg != plat::wm::QueryEndSession) DoDeferredWork();
          return std::nullopt;
        },
        u"TPUtilWindow");
  }
  std::lock_guard<std::recursive_mutex> g(Lock());
  // A later manager starts out passive with a copy of the main one's options, until AppHook or
  // BecomeMainManager makes it the main one.
  if (MainManager) {
    FSubclassingDisabled = true;
    FOptions = MainManager->FOptions;
  } else {
    MainManager = this;
  }
}

// The order counts. The lists give the procedures back while every list still exists, and only
// then does the main role pass on, so that the successor saves the controls' own procedures and
// not closures of this manager.
TThemeManager::~TThemeManager() {
  RemoveFreeNotifications();
  // Every list empties before any goes: taking a control out visits its children's lists.
  for (auto& l : FLists) l->Clear();
  for (auto& l : FLists) l.reset();
  if (!IsDesigning(this)) {
    // Unhooked before the take-over message goes out, or this manager's own AppHook could claim
    // the role again.
    if (FHookWasInstalled && Application) Application->UnhookMainWindow(this);
    bool wasMain = false;
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      if (MainManager == this) {
        MainManager = nullptr;
        wasMain = true;
      }
    }
    // Another manager takes over through its application hook.
    if (wasMain && Application && Application->HandleAllocated())
      plat::SendWindowMsg(Application->Handle(), ThemeMgrTakeOverMessage, 0, 0);
    // The hook window's last messages find no deferred work: the lists are gone.
    FPendingFormsList.clear();
    FPendingRecreationList.clear();
    if (fHookWindow) plat::DestroyWindowHandle(fHookWindow);
    fHookWindow = nullptr;
  }
}

bool TThemeManager::IsMainManager() const { return MainManager == this; }

// Null means that the control is not subclassed by this manager. A list may itself be gone while
// the destructor runs, hence the test of l.
TWindowProcList* TThemeManager::ListOf(TControl* Control) {
  for (auto& l : FLists)
    if (l && l->Contains(Control)) return l.get();
  return nullptr;
}

bool TThemeManager::IsPendingRecreation(TControl* Control) const {
  return std::find(FPendingRecreationList.begin(), FPendingRecreationList.end(), Control) !=
         FPendingRecreationList.end();
}

bool TThemeManager::IsPendingForm(TCustomForm* Form) const {
  return std::find(FPendingFormsList.begin(), FPendingFormsList.end(), Form) !=
         FPendingFormsList.end();
}

// The empty message is posted, not sent, so DoDeferredWork runs from the message loop after the
// current recreation has finished. A control is queued once, however often it asks.
void TThemeManager::AddPendingRecreation(TControl* Control) {
  if (IsPendingRecreation(Control)) return;
  FPendingRecreationList.push_back(Control);
  if (fHookWindow) plat::PostWindowMsg(fHookWindow, plat::wm::Null, 0, 0);
}

// Works off the forms first and then the recreated windows, and goes on until both queues are
// empty, including whatever is added on the way.
void TThemeManager::DoDeferredWork() {
  while (!FPendingFormsList.empty()) {
    TCustomForm* form = FPendingFormsList.front();
    // Taken off before the work starts, so a nested call made during that work begins with the
    // next form.
    FPendingFormsList.erase(FPendingFormsList.begin());
    List(TThemedList::Form).Add(form);
    if (IsMainManager()) CollectControls(form);
    if (FOptions & (ThemeOption(toResetMouseCapture) | ThemeOption(toSetTransparency)))
      ApplyFormOptions(form);
    if (form->HandleAllocated())
      plat::RedrawWindowWith(form->Handle(), plat::rdw::Invalidate | plat::rdw::Validate |
                                                 plat::rdw::AllChildren | plat::rdw::UpdateNow);
  }
  while (!FPendingRecreationList.empty()) {
    TControl* c = FPendingRecreationList.front();
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      // The children's windows were destroyed with the old one and, having no pending recreation
      // of their own, the children left their lists. Once the window is back they are collected
      // again.
      w->HandleNeeded();
      CollectControls(w);
    }
    // Removed by value and not as the front item, because creating windows may have changed the
    // queue meanwhile.
    FPendingRecreationList.erase(
        std::remove(FPendingRecreationList.begin(), FPendingRecreationList.end(), c),
        FPendingRecreationList.end());
  }
}

// Returns false for every message, the take-over included. As MainManager is tested under the
// lock, only the first manager reached by the take-over message claims the role; the rest find it
// filled.
bool TThemeManager::AppHook(TMessage& M) {
  if (M.Msg == plat::wm::ThemeChanged) {
    UpdateThemeState();
    DoOnThemeChange();
  } else if (M.Msg == ThemeMgrTakeOverMessage) {
    std::lock_guard<std::recursive_mutex> g(Lock());
    if (!MainManager) {
      MainManager = this;
      FSubclassingDisabled = false;
      CollectForms(nullptr);
    }
  }
  return false;
}

// Reads the system's three application properties back over the same option bits and leaves the
// others alone: options 0xF24DC7 with properties 1 become 0xF24DC1.
void TThemeManager::UpdateThemeState() {
  plat::IThemes& t = plat::Themes();
  t.UpdateThemes();
  if (!t.ThemesAvailable() || IsDesigning(this)) return;
  uint32_t props = t.GetThemeAppProperties();
  // Bits 1, 2 and 4 are the three lowest options.
  FOptions = (FOptions & ~ThemeAppPropertyOptions) | (props & ThemeAppPropertyOptions);
}

// The options live in the main manager, whichever manager is asked. They are stored even if themes
// are unavailable or subclassing is off; only the calls to the system and the repainting are left
// out then.
void TThemeManager::SetOptions(TThemeOptions Value) {
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (MainManager && MainManager != this) {
    MainManager->SetOptions(Value);
    return;
  }
  if (Value == FOptions) return;
  FOptions = Value;
  plat::IThemes& t = plat::Themes();
  if (!t.ThemesAvailable() || FSubclassingDisabled || IsDesigning(this)) return;
  t.SetThemeAppProperties(FOptions & ThemeAppPropertyOptions);
  // While loading, the properties are set but no window is told; Loaded collects the forms
  // afterwards.
  if (HasState(csLoading | csReading)) return;
  UpdateThemeState();
  if (!Screen) return;
  for (int32_t i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (!f->HandleAllocated()) continue;
    f->Perform(plat::wm::ThemeChanged);
    ForEachWindowedChild(f, [](TWinControl* W) {
      W->Perform(plat::wm::ThemeChanged);
      // A list view gets a new window instead of only the message, and the walk does not go below
      // it.
      if (dynamic_cast<TCustomListView*>(W)) {
        W->RecreateWnd();
        return false;
      }
      return true;
    });
  }
  // If this manager's hook is installed, the message comes back through AppHook, so a change of
  // options raises OnThemeChange as well.
  if (Application && Application->HandleAllocated())
    plat::SendWindowMsg(Application->Handle(), plat::wm::ThemeChanged, 0, 0);
  using namespace plat::rdw;
  // A second pass, so that painting starts only after every form and the application window have
  // had the message.
  for (int32_t i = 0; i < Screen->FormCount(); ++i)
    if (TCustomForm* f = Screen->Forms(i); f->HandleAllocated())
      plat::RedrawWindowWith(f->Handle(), Invalidate | InternalPaint | Erase | AllChildren |
                                              UpdateNow | EraseNow | Frame);
}

// With a form, only that form is added; with null, the lists are cleared and filled again from the
// screen. Forms go straight into their list here, not through SubclassControl, so neither
// OnAllowSubclassing nor the control query can keep them out.
void TThemeManager::CollectForms(TCustomForm* Form) {
  if (FSubclassingDisabled || IsDesigning(this)) return;
  if (Form) {
    List(TThemedList::Form).Add(Form);
    CollectControls(Form);
  } else {
    ClearLists();
    if (Screen)
      for (int32_t i = 0; i < Screen->FormCount(); ++i) {
        List(TThemedList::Form).Add(Screen->Forms(i));
        CollectControls(Screen->Forms(i));
      }
  }
  if (FOptions & (ThemeOption(toResetMouseCapture) | ThemeOption(toSetTransparency))) {
    if (Form)
      ApplyFormOptions(Form);
    else if (Screen)
      for (int32_t i = 0; i < Screen->FormCount(); ++i) ApplyFormOptions(Screen->Forms(i));
  }
}

void TThemeManager::CollectControls(TWinControl* Parent) {
  if (FSubclassingDisabled || IsDesigning(this) || !Parent) return;
  for (int32_t i = 0; i < Parent->ControlCount(); ++i) {
    TControl* child = Parent->Controls(i);
    // SubclassControl goes through the children itself when it accepts a control, so only refused
    // ones are entered here. Themed controls inside an unthemed parent are found this way.
    if (!SubclassControl(child, true))
      if (auto* w = dynamic_cast<TWinControl*>(child); w && w->ControlCount() > 0)
        CollectControls(w);
  }
}

// With themes disabled only the list views are released. The other lists keep their items until a
// later clearing, at the latest the one in the destructor.
void TThemeManager::ClearLists() {
  List(TThemedList::ListView).Clear();
  if (!plat::Themes().ThemesEnabled()) return;
  for (int32_t i = 0; i < ThemedListCount; ++i)
    if (static_cast<TThemedList>(i) != TThemedList::ListView) FLists[i]->Clear();
}

// Tells whether the control is subclassed in the end. Every other outcome runs Remove on the
// chosen list, so a refusal with Subclass true also undoes an earlier subclassing.
bool TThemeManager::SubclassControl(TControl* Control, bool Subclass) {
  if (!XPFlag || !Control) return false;
  bool enabled = plat::Themes().ThemesEnabled();
  TThemedList kind = ChooseThemedList(ThemedClassesOf(Control), FOptions, enabled, Subclass);
  if (kind == TThemedList::None) return false;
  TWindowProcList& list = List(kind);
  auto* windowed = dynamic_cast<TWinControl*>(Control);
  // A list view that already has a window needs a new one on entering its list. The request is
  // posted and so arrives after this call, when the control has been added and its messages pass
  // through the list.
  if (kind == TThemedList::ListView && Subclass && !list.Contains(Control) && windowed &&
      windowed->HandleAllocated())
    plat::PostWindowMsg(windowed->Handle(), CM_RECREATEWND, 0, 0);
  // The form is dealt with now, so its deferred turn is dropped.
  if (kind == TThemedList::Form && Subclass) {
    auto* form = static_cast<TCustomForm*>(Control);
    FPendingFormsList.erase(std::remove(FPendingFormsList.begin(), FPendingFormsList.end(), form),
                            FPendingFormsList.end());
  }
  // Tested from left to right: with Subclass false neither the event nor the query is run. A
  // control refuses by answering ThemeControlQuery with anything but 0.
  bool answer = Subclass && DoAllowSubclassing(Control) &&
                Control->Perform(ThemeControlQuery, 0, 0) == 0 && !Control->HasState(csDestroying);
  if (answer) {
    list.Add(Control);
    if (windowed && windowed->ControlCount() > 0) CollectControls(windowed);
  } else {
    list.Remove(Control);
  }
  return answer;
}

bool TThemeManager::DoAllowSubclassing(TControl* Control) {
  bool allow = true;
  if (OnAllowSubclassing) OnAllowSubclassing(this, Control, allow);
  return allow;
}

// OnControlMessage comes first, then the listeners in the order of registration, until one of them
// sets handled.
bool TThemeManager::DoControlMessage(TControl* Control, TMessage& Message) {
  bool handled = false;
  if (OnControlMessage) OnControlMessage(this, Control, Message, handled);
  for (size_t i = 0; !handled && i < FListeners.size();) {
    // A copy, since the handler may unregister itself and would otherwise destroy the function
    // that is running.
    TControlMessageEvent listener = FListeners[i];
    try {
      listener.Handler(this, Control, Message, handled);
      ++i;
    } catch (...) {
      // A listener that raises is dropped; the next one is now at the same place.
      UnregisterListener(listener);
      // The listener may have set this before it raised; the message must still reach the ones
      // after it.
      handled = false;
    }
  }
  return handled;
}

// Listeners are told apart by Code alone, so a second handler under a known Code is ignored and
// the first one stays.
void TThemeManager::RegisterListener(const TControlMessageEvent& Listener) {
  for (const auto& l : FListeners)
    if (l.Code == Listener.Code) return;
  FListeners.push_back(Listener);
}

void TThemeManager::UnregisterListener(const TControlMessageEvent& Listener) {
  auto it = std::find_if(FListeners.begin(), FListeners.end(),
                         [&](const auto& l) { return l.Code == Listener.Code; });
  if (it != FListeners.end()) FListeners.erase(it);
}

void TThemeManager::DoOnThemeChange() {
  if (OnThemeChange) OnThemeChange(this);
}

// With themes enabled, the former main manager gives the procedures back before this one collects
// the forms, so no control is wrapped by both.
void TThemeManager::BecomeMainManager() {
  if (IsMainManager()) return;
  std::lock_guard<std::recursive_mutex> g(Lock());
  if (MainManager) {
    MainManager->FSubclassingDisabled = true;
    MainManager->ClearLists();
  }
  MainManager = this;
  FSubclassingDisabled = false;
  CollectForms(nullptr);
}

bool TThemeManager::IsScrollingControl(TControl* Control) {
  // The framework's forms scroll as its frames do.
  return dynamic_cast<TScrollingWinControl*>(Control) || dynamic_cast<TCustomForm*>(Control);
}

void TThemeManager::Notification(TComponent* AComponent, TOperation Operation) {
  if (!IsDesigning(this)) {
    if (Operation == TOperation::opInsert) {
      // A component just inserted is whole.
      if (auto* form = dynamic_cast<TCustomForm*>(AComponent)) {
        if (MainManager == this) {
          // Queued and not subclassed at once; a form that is inserted repeatedly still waits only
          // once.
          if (!IsPendingForm(form)) {
            FPendingFormsList.push_back(form);
            if (fHookWindow) plat::PostWindowMsg(fHookWindow, plat::wm::Null, 0, 0);
          }
        } else if (MainManager) {
          MainManager->Notification(AComponent, Operation);
        }
      }
    } else {
      // The component is being freed: only its address is compared, and the control's
      // WindowProc, gone with it, is not put back. Any manager forgets it: one that was the
      // main manager may still hold it (its lists are not all cleared without styles).
      FPendingFormsList.erase(
          std::remove_if(FPendingFormsList.begin(), FPendingFormsList.end(),
                         [&](TCustomForm* F) { return static_cast<TComponent*>(F) == AComponent; }),
          FPendingFormsList.end());
      FPendingRecreationList.erase(
          std::remove_if(FPendingRecreationList.begin(), FPendingRecreationList.end(),
                         [&](TControl* C) { return static_cast<TComponent*>(C) == AComponent; }),
          FPendingRecreationList.end());
      for (auto& l : FLists)
        if (l) l->Forget(AComponent);
    }
  }
  TComponent::Notification(AComponent, Operation);
}

void TThemeManager::Loaded() {
  // SetOptions stops short of the windows during loading, so the main manager fills its lists
  // here, with the loaded options in place.
  if (IsMainManager() && !IsDesigning(this)) CollectForms(nullptr);
  TComponent::Loaded();
}

namespace {

// The form options on a control and everything below it: the tab texture on windows with
// children; with toSetTransparency labels of the parent's colour go transparent and
// standard check lists measure their items again.
void ApplyFormOptionsBelow(TControl* Top, bool Transparency, bool TopIsChild) {
  bool enabled = plat::Themes().ThemesEnabled();
  auto treatChild = [&](TControl* c) {
    if (!Transparency) return;
    if (auto* label = dynamic_cast<TCustomLabel*>(c); label && label->ParentColor())
      label->Transparent = true;
    if (auto* clb = dynamic_cast<TCheckListBox*>(c);
        clb && clb->Style == TListBoxStyle::lbStandard && clb->HandleAllocated()) {
      intptr_t h = plat::SendWindowMsg(clb->Handle(), plat::lb::GetItemHeight, 0, 0);
      plat::SendWindowMsg(clb->Handle(), plat::lb::SetItemHeight, 0, h);
    }
  };
  std::function<void(TWinControl*)> apply = [&](TWinControl* W) {
    if (enabled && W->HandleAllocated())
      plat::Themes().EnableThemeDialogTexture(W->Handle(), plat::EtdtEnableTab);
    for (int32_t i = 0; i < W->ControlCount(); ++i) {
      TControl* c = W->Controls(i);
      treatChild(c);
      // Only windows with children are entered, so a panel that holds an edit gets the texture,
      // but neither the edit nor an empty panel does.
      if (auto* w = dynamic_cast<TWinControl*>(c); w && w->ControlCount() > 0) apply(w);
    }
  };
  if (TopIsChild) treatChild(Top);
  auto* w = dynamic_cast<TWinControl*>(Top);
  // A form at the top is treated even without children; a control at the top follows the same rule
  // as those below it.
  if (w && (!TopIsChild || w->ControlCount() > 0)) apply(w);
}

} // namespace

void TThemeManager::ApplyFormOptions(TCustomForm* Form) {
  ApplyFormOptionsBelow(Form, FOptions & ThemeOption(toSetTransparency), false);
}

// Tests the options itself, which the callers of ApplyFormOptions do beforehand, and treats the
// control as a child, so a label passed in can go transparent too.
void TThemeManager::ApplyFormOptionsTo(TControl* Control) {
  if (!Control ||
      !(FOptions & (ThemeOption(toResetMouseCapture) | ThemeOption(toSetTransparency))))
    return;
  ApplyFormOptionsBelow(Control, FOptions & ThemeOption(toSetTransparency), true);
}

TThemeManager* MainThemeManager() { return MainManager; }

// Has the parent paint its background into the control's DC. The parent draws in its own
// coordinates, so the origin is shifted by the control's position: for a control at (10, 20) and
// an origin of (0, 0) it becomes (10, 20), and that point of the parent falls on the control's
// corner.
void TThemeManager::PerformEraseBackground(TControl* Control, void* DC) {
  if (!Control || !Control->Parent()) return;
  plat::IGdi& gdi = plat::Gdi();
  TPoint org{};
  gdi.GetWindowOrgEx(DC, org);
  gdi.SetWindowOrgEx(DC, org.X + Control->Left(), org.Y + Control->Top(), nullptr);
  Control->Parent()->Perform(plat::wm::EraseBkgnd, reinterpret_cast<uintptr_t>(DC), 0);
  gdi.SetWindowOrgEx(DC, org.X, org.Y, nullptr);
}

// Reacts to key presses only, and only to keys that call for cues. The form gets the new state
// first; the static texts and buttons below it are redrawn after that, at any depth.
void ShowKeyboardCues(TControl* Control, const TMessage& M) {
  if (M.Msg != plat::wm::KeyDown && M.Msg != plat::wm::SysKeyDown && M.Msg != CN_KEYDOWN) return;
  const uint32_t cues = plat::KeyboardCuesOf(static_cast<uint32_t>(M.WParam));
  TCustomForm* form = cues ? GetParentForm(Control) : nullptr;
  if (!form) return;
  form->Perform(plat::wm::ChangeUIState, plat::ShowCuesParam(cues), 0);
  std::function<void(TWinControl*)> invalidate = [&](TWinControl* W) {
    for (int32_t i = 0; i < W->ControlCount(); ++i) {
      TControl* c = W->Controls(i);
      if (dynamic_cast<TCustomStaticText*>(c) || ThemedClassesOf(c) & ThemedClass(tcButtonControl))
        c->Invalidate();
      if (auto* w = dynamic_cast<TWinControl*>(c)) invalidate(w);
    }
  };
  invalidate(form);
}

TPoint CheckBoxCellSize() { return CheckBoxCell; }
bool ThemesPossible() { return XPFlag; }

void InitThemeMgr() {
  if (!UnitLock) UnitLock = new std::recursive_mutex;
  TPoint size = plat::SystemBitmapSize(ObmCheckBoxes);
  // The bitmap holds four columns and three rows of images, so one of 52 by 39 pixels gives cells
  // of 13 by 13.
  CheckBoxCell = TPoint{size.X / 4, size.Y / 3};
  plat::TOsVersion v = plat::OsVersion();
  XPFlag = IsXPOrLater(v.Major, v.Minor);
}

// Afterwards Lock() falls back to its static mutex. Nobody may hold the lock at this point; a
// second call does nothing.
void DoneThemeMgr() {
  delete UnitLock;
  UnitLock = nullptr;
}
